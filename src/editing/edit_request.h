#pragma once
// EditRequest: what the real-number editor is asked for, one field at a time,
// and the status it answers with. Callers (a format's descriptor, the
// list-directed rules, qmr-edit) build one request and pass it by reference.
#include <cstdint>

namespace qmr {

// The flag bits of a request. At most one of ExponentForm, FixedForm,
// Engineering and Scientific; none of them is the G shape.
enum EditFlag : std::uint32_t {
  // The E shape, or D with LetterD: E12.4 of 1.5 -> "  0.1500E+01".
  ExponentForm = 1u << 0,
  // The F shape: F8.3 of 1.5 -> "   1.500".
  FixedForm = 1u << 1,
  // An exponent shape's letter is D instead of E: D12.4 of 1.5 -> "  0.1500D+01".
  LetterD = 1u << 2,
  // Non-negative values get a '+' (SP): F8.3 of 1.5 -> "  +1.500".
  PlusSign = 1u << 4,
  // The exponent has e digits (Ee): E12.4E3 of 1.5 -> " 0.1500E+001".
  ExponentDigitsGiven = 1u << 6,
  // The field's text starts at its first character, blanks after it instead
  // of before: G12.4 of 1.5 -> "1.500       ".
  WidthFromContent = 1u << 8,
  // The EN shape, an exponent that is a multiple of 3: EN12.3 of 1500 -> "   1.500E+03".
  Engineering = 1u << 9,
  // The ES shape, one nonzero digit before the point: ES12.4 of 1.5 -> "  1.5000E+00".
  Scientific = 1u << 10,
  // A G field of a zero takes the fixed branch: G12.4 of 0 -> "   0.000    ".
  ZeroAsFixed = 1u << 20,
  // The rounding selector, read unless RoundingValid and bit 22 are both
  // clear: 1 toward zero (RZ), 2 or 3 down (RD), 4 or 5 up (RU), 6 or 7 to
  // nearest, ties away (RC); 0 to nearest, ties to even.
  RoundingSelectorShift = 22,  // bits 22..24
  RoundingSelectorMask = 7u << 22,
  // The selector applies; without this bit an even selector (bit 22 clear)
  // rounds to nearest, ties to even, and an odd one still applies.
  RoundingValid = 1u << 31,
};
using EditFlags = std::uint32_t;

// The option bits of a request.
enum EditOption : std::uint32_t {
  // G edits a magnitude in [1, 10^7) in the fixed form over the whole field,
  // any other in the exponent form: G12.4 of 1.5 -> "      1.5000", of 0.5
  // -> "  0.5000E+00".
  FixedRangeG = 1u << 0,
  // A negative value that shows as zero keeps its '-': F5.1 of -0.01 -> " -0.0".
  NegativeZeroSign = 1u << 1,
  // A comma for the decimal point (DC): F8.3 of 1.5 -> "   1,500".
  DecimalComma = 1u << 2,
};
using EditOptions = std::uint32_t;

struct EditRequest {
  std::int32_t w = 0;       // the field's width: E15.6 -> 15
  std::int8_t k = 0;        // the scale factor: 1P -> 1 (F scales by 10^k; EN and ES ignore it)
  std::int16_t d = 0;       // digits after the point: E15.6 -> 6
  std::int32_t gWidth = 0;  // the most digits before the point in the fixed forms, 0 for no limit
  std::int16_t e = 0;       // the exponent's digits under ExponentDigitsGiven: E15.6E3 -> 3
  EditFlags flags = 0;
  EditOptions options = 0;
};

enum class EditStatus : std::uint8_t {
  EditDone = 0,
  EditOverflow = 2,
  EditBadRequest = 4,
  EditNaN = 10,
  EditInfinity = 12,
};

}  // namespace qmr
