#include "conversion/decimal_to_binary.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/decimal_to_binary_exact.h"
#include "conversion/decimal_to_binary_fast.h"
#include "conversion/decimal_to_binary_wide.h"
#include "conversion/trimmed_decimal.h"
#include "digits/powers_of_ten_64.h"
#include "numeric/binary_round_pack.h"

namespace qmr {

namespace {

constexpr Binary128Rounding BinaryRoundingOf(RoundingMode mode) {
  switch (mode) {
    case RoundingMode::NearestEven: return Binary128Rounding::NearestEven;
    case RoundingMode::TowardZero: return Binary128Rounding::TowardZero;
    case RoundingMode::Up: return Binary128Rounding::Up;
    case RoundingMode::Down: return Binary128Rounding::Down;
    case RoundingMode::NearestAway: return Binary128Rounding::NearestAway;
  }
  return Binary128Rounding::NearestEven;
}

RealValue ValueOf(RealKind kind, const PackedBinary& packed) { return RealValue{kind, FromBits(packed.bits)}; }

// The kind's own bounds, within decimal_bounds': 10^p at or above them
// overflows in every direction (3.4e38, 1.8e308 and 1.2e4932 are the largest
// finite values); 10^(p+1) at or below them lies under half the smallest
// subnormal (7.0e-46, 2.5e-324 and 3.2e-4966).
constexpr std::int32_t OverflowLeadingPower(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return 39;
    case RealKind::Binary64: return 309;
    case RealKind::Binary128: break;
  }
  return 4933;
}
constexpr std::int32_t TinyLeadingPower(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return -46;
    case RealKind::Binary64: return -324;
    case RealKind::Binary128: break;
  }
  return -4966;
}
static_assert(OverflowLeadingPower(RealKind::Binary128) <= decimal_bounds::kOverflowLeadingPower);
static_assert(TinyLeadingPower(RealKind::Binary128) >= decimal_bounds::kTinyLeadingPower);

// Eight digits loaded as one word, the first in the lowest byte: their low
// nibbles combined pairwise into two-digit, four-digit and eight-digit
// numbers by three multiplications. A zero byte reads as a zero digit.
static_assert(std::endian::native == std::endian::little);
[[gnu::always_inline]] inline std::uint64_t CombineEightDigits(std::uint64_t chunk) {
  chunk = ((chunk & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
  chunk = ((chunk & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  return ((chunk & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

[[gnu::always_inline]] inline std::uint64_t EightDigits(const char* digits) {
  std::uint64_t chunk;
  std::memcpy(&chunk, digits, 8);
  return CombineEightDigits(chunk);
}

// The last k digits (1 <= k <= 8) of the eight that end at `end`, the bytes
// before them cleared.
[[gnu::always_inline]] inline std::uint64_t LastDigits(const char* end, std::size_t k) {
  std::uint64_t chunk;
  std::memcpy(&chunk, end - 8, 8);
  const unsigned cleared = static_cast<unsigned>(8 - k) * 8;
  return CombineEightDigits(cleared == 0 ? chunk : chunk & ~((std::uint64_t{1} << cleared) - 1));
}

// Up to nineteen digits, which never overflow 64 bits. From eight digits
// on, every byte is read in groups of eight without a loop: the last group
// overlaps the ones before it and keeps only its own digits.
[[gnu::always_inline]] inline std::uint64_t DigitsValue(const char* digits, std::size_t count) {
  if (count >= 16) {
    const std::uint64_t first = EightDigits(digits) * 100'000'000 + EightDigits(digits + 8);
    if (count == 16) return first;
    return first * kPowersOfTen64[count - 16] + LastDigits(digits + count, count - 16);
  }
  if (count >= 8) {
    if (count == 8) return EightDigits(digits);
    return EightDigits(digits) * kPowersOfTen64[count - 8] + LastDigits(digits + count, count - 8);
  }
  std::uint64_t v = 0;
  for (; count > 0; --count) v = v * 10 + static_cast<std::uint64_t>(*digits++ - '0');
  return v;
}

// Up to 38 digits.
uint128 WideDigitsValue(const char* digits, std::size_t count) {
  if (count <= 19) return DigitsValue(digits, count);
  const std::size_t high = count - 19;
  return static_cast<uint128>(DigitsValue(digits, high)) * kPowersOfTen64[19] + DigitsValue(digits + high, 19);
}

// The paths that may decline, for a significand of at most 38 digits.
bool ConvertShort(const TrimmedDecimal& decimal, RealKind kind, RealFormat format, Binary128Rounding rounding,
                  PackedBinary& packed) {
  const std::size_t count = decimal.digits.size();
  if (count <= 19) {
    const std::uint64_t w = DigitsValue(decimal.digits.data(), count);
    if (kind == RealKind::Binary64 &&
        DecimalToBinaryFast<FormatOf(RealKind::Binary64)>(decimal.negative, w, decimal.exponent, rounding, packed)) {
      return true;
    }
    if (kind == RealKind::Binary32 &&
        DecimalToBinaryFast<FormatOf(RealKind::Binary32)>(decimal.negative, w, decimal.exponent, rounding, packed)) {
      return true;
    }
    return DecimalToBinaryWide(decimal.negative, w, decimal.exponent, format, rounding, packed);
  }
  if (count <= 38) {
    const uint128 w = WideDigitsValue(decimal.digits.data(), count);
    return DecimalToBinaryWide(decimal.negative, w, decimal.exponent, format, rounding, packed);
  }
  return false;
}

// Everything but the common case: trimming, the bounds, the wide path and
// the exact one. Kept out of line so that the common case's frame stays small.
[[gnu::noinline]] RealValue ConvertInGeneral(const DecimalNumber& number, RealKind kind,
                                            Binary128Rounding rounding) {
  const RealFormat format = FormatOf(kind);
  const std::string_view digits = number.digits;
  std::size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  if (first == digits.size()) {
    return ValueOf(kind, RoundPackBinary(format, number.negative, 0, 0, false, rounding));
  }
  std::size_t last = digits.size() - 1;
  while (digits[last] == '0') --last;
  const std::size_t count = last - first + 1;
  // In 128 bits, so that no exponent and no length can overflow it.
  const __int128 leadingPower = static_cast<__int128>(number.exponent) +
                                static_cast<__int128>(digits.size() - 1 - first);
  if (leadingPower >= OverflowLeadingPower(kind)) {
    return ValueOf(kind, RoundPackBinary(format, number.negative, 17000, 1, false, rounding));
  }
  if (leadingPower < TinyLeadingPower(kind)) {
    // Any value strictly between zero and a quarter of the smallest
    // subnormal rounds alike; this one stands for it.
    return ValueOf(kind, RoundPackBinary(format, number.negative, -17200, static_cast<uint128>(1) << 127, true,
                                         rounding));
  }
  TrimmedDecimal decimal;
  decimal.negative = number.negative;
  decimal.leadingPower = static_cast<std::int32_t>(leadingPower);
  std::size_t kept = count;
  if (count > static_cast<std::size_t>(decimal_bounds::kMaxSignificantDigits)) {
    // The last digit is not zero, so what is cut off is not zero either.
    kept = decimal_bounds::kMaxSignificantDigits;
    decimal.truncated = true;
  }
  decimal.digits = digits.substr(first, kept);
  decimal.exponent = static_cast<std::int32_t>(leadingPower + 1 - static_cast<__int128>(kept));
  PackedBinary packed;
  if (!decimal.truncated && ConvertShort(decimal, kind, format, rounding, packed)) return ValueOf(kind, packed);
  return ValueOf(kind, DecimalToBinaryExact(decimal, format, rounding));
}

}  // namespace

RealValue DecimalToBinary(const DecimalNumber& number, RealKind kind, RoundingMode mode) noexcept {
  const Binary128Rounding rounding = BinaryRoundingOf(mode);
  const std::string_view digits = number.digits;
  if (kind != RealKind::Binary128 && digits.size() <= 19 && number.exponent >= -1000 && number.exponent <= 1000) {
    // The common case: no trimming needed, for leading and trailing zeros
    // change neither the fast path's product nor its proof.
    const std::uint64_t w = DigitsValue(digits.data(), digits.size());
    const auto q = static_cast<std::int32_t>(number.exponent);
    PackedBinary packed;
    if (w != 0 && (kind == RealKind::Binary64
                       ? DecimalToBinaryFast<FormatOf(RealKind::Binary64)>(number.negative, w, q, rounding, packed)
                       : DecimalToBinaryFast<FormatOf(RealKind::Binary32)>(number.negative, w, q, rounding, packed))) {
      return ValueOf(kind, packed);
    }
  }
  return ConvertInGeneral(number, kind, rounding);
}

Binary128 SignificandToBinaryInGeneral(bool negative, uint128 significand, std::int64_t exponent, RealKind kind,
                                       RoundingMode mode) noexcept {
  const Binary128Rounding rounding = BinaryRoundingOf(mode);
  // Within this exponent every value of at most 39 digits lies well inside
  // binary128's range, so the wide path's answer needs no bounds first.
  if (significand != 0 && exponent >= -1000 && exponent <= 1000) {
    const auto q = static_cast<std::int32_t>(exponent);
    PackedBinary packed;
    if (kind == RealKind::Binary128) {
      if (DecimalToBinaryWide(negative, significand, q, FormatOf(kind), rounding, packed)) {
        return FromBits(packed.bits);
      }
    } else if (significand >> 64 == 0) {
      const auto w = static_cast<std::uint64_t>(significand);
      if (kind == RealKind::Binary64
              ? DecimalToBinaryFast<FormatOf(RealKind::Binary64)>(negative, w, q, rounding, packed)
              : DecimalToBinaryFast<FormatOf(RealKind::Binary32)>(negative, w, q, rounding, packed)) {
        return FromBits(packed.bits);
      }
    }
  }
  // Everything else as text, the one place bounds and trimming are decided.
  // In two words of at most 19 digits: one 128-bit division, not one a digit.
  char text[40];
  char* first = text + sizeof text;
  constexpr std::uint64_t kTen19 = 10'000'000'000'000'000'000u;
  auto low = static_cast<std::uint64_t>(significand % kTen19);
  auto high = static_cast<std::uint64_t>(significand / kTen19);
  for (int i = 0; i < 19 && (high != 0 || low != 0 || first == text + sizeof text); ++i) {
    *--first = static_cast<char>('0' + low % 10);
    low /= 10;
  }
  while (high != 0) {
    *--first = static_cast<char>('0' + high % 10);
    high /= 10;
  }
  const std::string_view digits(first, static_cast<std::size_t>(text + sizeof text - first));
  return ConvertInGeneral(DecimalNumber{negative, digits, exponent}, kind, rounding).bits;
}

}  // namespace qmr
