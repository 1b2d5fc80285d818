#include "conversion/decimal_to_binary.h"

#include <cstddef>
#include <cstdint>

#include "conversion/decimal_to_binary_exact.h"
#include "conversion/decimal_to_binary_fast.h"
#include "conversion/decimal_to_binary_wide.h"
#include "conversion/trimmed_decimal.h"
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

// Up to nineteen digits, which never overflow 64 bits.
std::uint64_t DigitsValue(const char* digits, std::size_t count) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  return v;
}

// The paths that may decline, for a significand of at most 38 digits.
bool ConvertShort(const TrimmedDecimal& decimal, RealKind kind, RealFormat format, Binary128Rounding rounding,
                  PackedBinary& packed) {
  const std::size_t count = decimal.digits.size();
  if (count <= 19) {
    const std::uint64_t w = DigitsValue(decimal.digits.data(), count);
    if (kind != RealKind::Binary128 &&
        DecimalToBinaryFast(decimal.negative, w, decimal.exponent, format, rounding, packed)) {
      return true;
    }
    return DecimalToBinaryWide(decimal.negative, w, decimal.exponent, format, rounding, packed);
  }
  if (count <= 38) {
    const std::size_t high = count - 19;
    const uint128 w = static_cast<uint128>(DigitsValue(decimal.digits.data(), high)) * 10'000'000'000'000'000'000ull +
                      DigitsValue(decimal.digits.data() + high, 19);
    return DecimalToBinaryWide(decimal.negative, w, decimal.exponent, format, rounding, packed);
  }
  return false;
}

}  // namespace

RealValue DecimalToBinary(const DecimalNumber& number, RealKind kind, RoundingMode mode) noexcept {
  const RealFormat format = FormatOf(kind);
  const Binary128Rounding rounding = BinaryRoundingOf(mode);
  const std::string_view digits = number.digits;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    return ValueOf(kind, RoundPackBinary(format, number.negative, 0, 0, false, rounding));
  }
  const std::size_t last = digits.find_last_not_of('0');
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

}  // namespace qmr
