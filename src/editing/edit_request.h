#pragma once
// The words of a request to the real-number editor and its answer: the
// shape and rounding flags, the options, and the status.
#include <cstdint>

namespace qmr {

// EditFlags bits.
enum EditFlag : std::uint32_t {
  ExponentForm = 1u << 0,
  FixedForm = 1u << 1,
  LetterD = 1u << 2,
  PlusSign = 1u << 4,
  ExponentDigitsGiven = 1u << 6,
  WidthFromContent = 1u << 8,
  Engineering = 1u << 9,
  Scientific = 1u << 10,
  ZeroAsFixed = 1u << 20,
  RoundingSelectorShift = 22,  // bits 22..24
  RoundingSelectorMask = 7u << 22,
  RoundingValid = 1u << 31,
};
using EditFlags = std::uint32_t;

// EditOptions bits.
enum EditOption : std::uint32_t {
  FixedRangeG = 1u << 0,
  NegativeZeroSign = 1u << 1,
  DecimalComma = 1u << 2,
};
using EditOptions = std::uint32_t;

enum class EditStatus : std::uint8_t {
  EditDone = 0,
  EditOverflow = 2,
  EditBadRequest = 4,
  EditNaN = 10,
  EditInfinity = 12,
};

}  // namespace qmr
