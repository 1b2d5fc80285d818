#pragma once
// EditReal: one real value into one output field of exactly w characters, in
// the E, D, ES, EN, F or G shape (the shape comes from the flags).
#include <cstdint>

#include "numeric/real_value.h"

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

// Writes exactly w characters at `out` (nothing outside them), except that a
// bad request or a failed workspace allocation leaves the field untouched.
// A w of 0 or less writes nothing and gives EditOverflow (EditBadRequest
// still comes first); more than one shape bit is a bad request.
// gWidth: limit on the digits before the point in fixed forms, 0 = none.
EditStatus EditReal(const RealValue& value, std::int32_t w, std::int8_t k, std::int16_t d,
                    std::int32_t gWidth, std::int16_t e, EditFlags flags, EditOptions options, char* out);

}  // namespace qmr
