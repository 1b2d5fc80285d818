#pragma once
// The layout of nearly every exponent field, ES's always, and of the
// commonest F fields: [sign] k digits, the point, the other g - k digits,
// the exponent field (none for F), written straight into the field with the
// placement's rules (blanks before it, or after it with WidthFromContent).
// The shapes' exponent form (edit_exponent_form.cpp) and the one-pass ES and
// F fields (scientific_field.cpp, fixed_field.cpp) all write through it, so
// the layout is stated once; the exponent field's characters come from
// exponent_field.h. The pieces of a FieldText cost more than the
// characters here, and every run is a few bytes, too short to be worth a
// call to memcpy or memset.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "digits/digit_assembly.h"
#include "digits/short_bytes.h"
#include "editing/exponent_field.h"
#include "numeric/binary128.h"

namespace qmr::edit {

// Writes the w-character field at `out` for 0 <= k <= g and returns true;
// returns false having written nothing when the text is longer than w.
// writeDigits(to) writes the g digits at `to`, one after the other, and
// writeExponent(to) the exponentLength characters of the exponent field.
// Example: sign '-', k = 1, g = 3, digits "125", point '.', exponent "E+01",
// w = 11: "  -1.25E+01". F's "0.25" is k = 1, g = 3, digits "025", no
// exponent; its ".25" k = 0, g = 2.
template <class WriteDigits, class WriteExponent>
[[gnu::always_inline]] inline bool WriteDigitsFirstField(char* out, std::int32_t w, bool fromStart, char sign, std::int32_t k,
                                  std::int32_t g, char point, std::int64_t exponentLength,
                                  const WriteDigits& writeDigits, const WriteExponent& writeExponent) {
  const std::int64_t length = (sign != '\0' ? 1 : 0) + std::int64_t{g} + 1 + exponentLength;
  if (length > w) return false;
  const auto blanks = static_cast<std::size_t>(w - length);
  char* p = out;
  // Fewer than eight blanks, nearly every field's, go in one store of eight
  // at the field's blank end, which the text then partly overwrites: the
  // branches on the count would cost more.
  if (blanks < 8 && w >= 8) {
    const std::uint64_t eightBlanks = 0x2020202020202020ull;
    std::memcpy(fromStart ? out + w - 8 : out, &eightBlanks, 8);
  } else if (fromStart) {
    FillShort(p + length, ' ', blanks);
  } else {
    FillShort(p, ' ', blanks);
  }
  if (!fromStart) p += blanks;
  // The sign's place is stored in any case (the first digit or the point
  // lands on it when there is no sign): a sign that changes from value to
  // value in a column would mispredict a branch.
  // The sign's place is stored in any case (the first digit or the point
  // lands on it when there is no sign): a sign that changes from value to
  // value in a column would mispredict a branch.
  *p = sign;
  p += sign != '\0' ? 1 : 0;
  // All g digits one place to the right of the first digit's place, then the
  // k before the point moved back over it and the point written after them.
  writeDigits(p + 1);
  if (k == 1) {
    p[0] = p[1];
  } else if (k > 1) {
    std::memmove(p, p + 1, static_cast<std::size_t>(k));
  }
  p[k] = point;
  writeExponent(p + g + 1);
  return true;
}

namespace digits_first {

inline constexpr int kShortField = 16;

// Entry n: blanks in the 16 - n lowest bytes, zeros above them.
inline constexpr auto kBlanksBefore = [] {
  std::array<uint128, kShortField + 1> masks{};
  for (int n = 0; n < kShortField; ++n) {
    for (int i = 0; i < kShortField - n; ++i) masks[static_cast<std::size_t>(n)] |= static_cast<uint128>(' ') << (8 * i);
  }
  return masks;
}();

// The field through the general layout, for the one-pass fields' requests
// that the register does not hold.
template <int kExponentLength>
[[gnu::always_inline]] inline bool WriteInGeneral(char* out, std::int32_t w, bool fromStart, char sign, std::int32_t k, std::int32_t g,
                           char point, std::uint64_t q, std::uint32_t exponentText) {
  const auto writeDigits = [q, g](char* to) { digit_assembly::WriteDigits(q, g, to); };
  const auto writeExponent = [exponentText](char* to) { WriteLowBytes(to, exponentText, kExponentLength); };
  return WriteDigitsFirstField(out, w, fromStart, sign, k, g, point, kExponentLength, writeDigits, writeExponent);
}

// The same, never inlined, for a caller whose own work is so small that the
// general layout's registers and frame would weigh on every field it writes.
template <int kExponentLength>
[[gnu::noinline]] bool WriteInGeneralApart(char* out, std::int32_t w, bool fromStart, char sign, std::int32_t k,
                                           std::int32_t g, char point, std::uint64_t q, std::uint32_t exponentText) {
  return WriteInGeneral<kExponentLength>(out, w, fromStart, sign, k, g, point, q, exponentText);
}

}  // namespace digits_first

// The same layout when the digits are those of one integer, q < 10^g with
// g <= 19 (leading zeros included), and the exponent field, if any, is the
// kExponentLength (0 or 4) bytes of exponentText, first in the lowest: the
// one-pass ES and F fields. A right-aligned field of 8 to 16 characters
// with at most 8 digits is put together in a register and stored at once:
// its sign and its blanks vary from value to value, and branches on them
// would cost more than the whole field. The register holds the field's
// last character in its highest byte, so every piece is placed from the
// field's end, where its place does not depend on the sign or the blanks.
// kGeneralApart: the fields the register does not hold are written by a
// call rather than inline (the F field's choice: its own work is small;
// the ES field's wide fields, ES24.16 among them, are its common case).
template <int kExponentLength, bool kGeneralApart>
[[gnu::always_inline]] inline bool WriteDigitsFirstFieldOf(char* out, std::int32_t w, bool fromStart, char sign,
                                                           std::int32_t k, std::int32_t g, char point,
                                                           std::uint64_t q, std::uint32_t exponentText) {
  static_assert(kExponentLength == 0 || kExponentLength == 4);
  const int text = g + 1 + kExponentLength;  // all but the sign
  if (fromStart || w < 8 || w > digits_first::kShortField || g > 8) {
    if constexpr (kGeneralApart) {
      return digits_first::WriteInGeneralApart<kExponentLength>(out, w, fromStart, sign, k, g, point, q,
                                                                exponentText);
    } else {
      return digits_first::WriteInGeneral<kExponentLength>(out, w, fromStart, sign, k, g, point, q, exponentText);
    }
  }
  if ((sign != '\0' ? 1 : 0) + text > w) return false;
  // The eight digits of q, the first in the lowest byte; the 8 - g leading
  // zeros cleared, and the f = g - k after the point apart from the k before it.
  std::uint64_t digits = digit_assembly::EightDigits(static_cast<std::uint32_t>(q));
  digits = g == 0 ? 0 : digits & (~std::uint64_t{0} << (8 * (8 - g)));
  const int f = g - k;
  const std::uint64_t after = f == 0 ? 0 : digits & (~std::uint64_t{0} << (8 * (8 - f)));
  // The digits after the point end where the exponent field starts; those
  // before it one byte lower, and the point between them; blanks in every
  // byte before the text.
  uint128 field = (static_cast<uint128>(after) << 64 | static_cast<uint128>(digits ^ after) << 56 |
                   static_cast<uint128>(static_cast<unsigned char>(point)) << (8 * (15 - f))) >>
                  (8 * kExponentLength);
  if constexpr (kExponentLength != 0) field |= static_cast<uint128>(exponentText) << (8 * (16 - kExponentLength));
  field |= digits_first::kBlanksBefore[static_cast<std::size_t>(text)];
  // The field is the last w bytes: its last eight the register's high word.
  const auto first = static_cast<std::uint64_t>(field >> (8 * (16 - w)));
  const auto last = static_cast<std::uint64_t>(field >> 64);
  std::memcpy(out, &first, 8);
  std::memcpy(out + w - 8, &last, 8);
  // The sign in the blank just before the text, which is left blank without one.
  if (text < w) out[w - text - 1] = sign != '\0' ? sign : ' ';
  return true;
}

// The same layout for 19 <= g <= 37 digits, past what a 64-bit word holds
// (the long one-pass ES field): the first g of the g - zeros digits of
// q < 10^(g - zeros), leading zeros included, then `zeros` zeros
// (LongRoundedDigits, zeros >= -1: a digit past the g lands where the
// exponent field goes afterwards). All g places are zeros first and q's
// digits go over the front: the count of zeros, which changes from one
// whole number to the next, then steers no branch. Five stores of eight,
// at 0, 8, max(g - 24, 0), g - 16 and g - 8, cover g places for
// 16 <= g <= 40 without passing them.
template <int kExponentLength>
[[gnu::always_inline]] inline bool WriteLongDigitsFirstField(char* out, std::int32_t w, bool fromStart, char sign,
                                                             std::int32_t k, std::int32_t g, char point, uint128 q,
                                                             std::int32_t zeros, std::uint32_t exponentText) {
  static_assert(kExponentLength >= 1, "the digit past the g needs the exponent's place");
  assert(g >= 19 && g <= 37 && zeros >= -1 && zeros < g);
  const auto writeDigits = [q, g, zeros](char* to) {
    constexpr std::uint64_t kEightZeros = 0x3030303030303030ull;
    for (const std::int32_t at : {0, 8, std::max(g - 24, 0), g - 16, g - 8}) std::memcpy(to + at, &kEightZeros, 8);
    digit_assembly::WriteDigits128(q, g - zeros, to);
  };
  const auto writeExponent = [exponentText](char* to) { WriteLowBytes(to, exponentText, kExponentLength); };
  return WriteDigitsFirstField(out, w, fromStart, sign, k, g, point, kExponentLength, writeDigits, writeExponent);
}

}  // namespace qmr::edit
