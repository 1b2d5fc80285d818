#include "conversion/decimal_to_binary.h"

#include <cstddef>
#include <cstdint>

#include "conversion/decimal_to_binary_exact.h"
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
  if (leadingPower >= decimal_bounds::kOverflowLeadingPower) {
    return ValueOf(kind, RoundPackBinary(format, number.negative, 17000, 1, false, rounding));
  }
  if (leadingPower < decimal_bounds::kTinyLeadingPower) {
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
  return ValueOf(kind, DecimalToBinaryExact(decimal, format, rounding));
}

}  // namespace qmr
