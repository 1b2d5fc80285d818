#pragma once
// The exponent field of E, D, ES, EN and the G exponent branch, laid out
// before a character is written. Without a stated width the field grows by
// dropping the letter: "E+99", "+100", "+1000". The shapes and the one-pass
// ES field (scientific_field.h) lay out their exponents through it.
#include <cstdint>
#include <cstring>

#include "digits/digit_assembly.h"
#include "digits/short_bytes.h"
#include "editing/edit_request.h"

namespace qmr::edit {

// The exponent field of exponent value y: the letter (when shown) and the
// sign, `zeros` zeros, then the digits of |y|. The letter, the sign and the
// digits are the bytes of `text`, the first in the lowest, at most 7 of
// them, so that the parts travel in registers and the usual field ("E+05",
// "+100") is one store. `fits` is false when the field cannot hold y (more
// digits than e under ExponentDigitsGiven).
struct ExponentParts {
  std::uint64_t text = 0;
  std::int32_t zeros = 0;  // between the sign and the digits
  std::int8_t head = 0;    // the letter and the sign: 2, or 1 without the letter
  std::int8_t count = 0;   // the digits of |y|, 1 to 5 (the usual field counts its zero: "05")
  bool fits = true;

  std::int64_t Length() const { return std::int64_t{head} + zeros + count; }
};

// The field by the rule itself, for any y (exponent_field.cpp);
// LayOutExponent takes the usual field's shortcut.
ExponentParts LayOutExponentInGeneral(EditFlags flags, std::int32_t e, std::int32_t y);

// Whether the field for y is the usual one: no stated width, and |y| below
// 1000. The rule then gives the letter, the sign and two digits under 100,
// the sign and three digits from 100 on: always four characters.
inline bool IsUsualExponent(EditFlags flags, std::int32_t e, std::int32_t y) {
  return (flags & ExponentDigitsGiven) == 0 && e <= 0 && y > -1000 && y < 1000;
}
inline constexpr int kUsualExponentLength = 4;

// The four characters of the usual field ("E+05", "D-99", "+100"), the
// first in the lowest byte. The one-pass ES field stores them as they come.
inline std::uint32_t UsualExponentText(EditFlags flags, std::int32_t y) {
  const auto magnitude = static_cast<std::uint32_t>(y < 0 ? -y : y);
  const std::uint32_t sign = y < 0 ? '-' : '+';
  std::uint16_t pair = 0;
  if (magnitude < 100) {
    std::memcpy(&pair, digit_assembly::kDigitPairs + 2 * magnitude, 2);
    const std::uint32_t letter = (flags & LetterD) != 0 ? 'D' : 'E';
    return letter | sign << 8 | std::uint32_t{pair} << 16;
  }
  std::memcpy(&pair, digit_assembly::kDigitPairs + 2 * (magnitude % 100), 2);
  const std::uint32_t hundreds = '0' + magnitude / 100;
  return sign | hundreds << 8 | std::uint32_t{pair} << 16;
}

// The field for exponent value y under the request's flags (LetterD,
// ExponentDigitsGiven) and exponent width e.
// Example: y = -5, no flags, e = 0 gives "E-05"; y = 100 gives "+100".
inline ExponentParts LayOutExponent(EditFlags flags, std::int32_t e, std::int32_t y) {
  if (!IsUsualExponent(flags, e, y)) return LayOutExponentInGeneral(flags, e, y);
  ExponentParts parts;
  parts.text = UsualExponentText(flags, y);
  parts.head = y > -100 && y < 100 ? 2 : 1;
  parts.count = static_cast<std::int8_t>(kUsualExponentLength - parts.head);
  return parts;
}

// The first n (< 8) bytes of `word`, lowest first, at `out`.
inline void WriteLowBytes(char* out, std::uint64_t word, int n) {
  if ((n & 4) != 0) {
    const auto four = static_cast<std::uint32_t>(word);
    std::memcpy(out, &four, 4);
    out += 4;
    word >>= 32;
  }
  if ((n & 2) != 0) {
    const auto two = static_cast<std::uint16_t>(word);
    std::memcpy(out, &two, 2);
    out += 2;
    word >>= 16;
  }
  if ((n & 1) != 0) *out = static_cast<char>(word);
}

// Writes the Length() characters of a field that fits at `out`.
inline void WriteExponentField(const ExponentParts& parts, char* out) {
  if (parts.zeros == 0) {
    WriteLowBytes(out, parts.text, parts.head + parts.count);
    return;
  }
  WriteLowBytes(out, parts.text, parts.head);
  out += parts.head;
  FillShort(out, '0', static_cast<std::size_t>(parts.zeros));
  WriteLowBytes(out + parts.zeros, parts.text >> (8 * parts.head), parts.count);
}

}  // namespace qmr::edit
