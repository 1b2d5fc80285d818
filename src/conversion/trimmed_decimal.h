#pragma once
// A decimal number as the conversion's paths take it: the digits without
// leading or trailing zeros, their count bounded, and the decimal exponent
// bounded, so that every path works with fixed sizes whatever the input.
#include <cstdint>
#include <string_view>

namespace qmr {

// The value is (-1)^negative x (D + f) x 10^exponent, D the digits read as an
// integer (first and last digit not zero), f = 0 when `truncated` is false
// and 0 < f < 1 when it is true. leadingPower = exponent + digits.size() - 1,
// so 10^leadingPower <= |value| < 10^(leadingPower + 1).
struct TrimmedDecimal {
  bool negative = false;
  bool truncated = false;
  std::string_view digits;
  std::int32_t exponent = 0;
  std::int32_t leadingPower = 0;
};

namespace decimal_bounds {

// Outside these leading powers every kind's answer is known without the
// digits: 10^4941 > 2^16384 overflows every kind in every direction, and
// 10^-4969 < 2^-16496, a quarter of binary128's smallest subnormal, lies
// strictly between zero and the halfway point to it for every kind.
inline constexpr std::int32_t kOverflowLeadingPower = 4941;
inline constexpr std::int32_t kTinyLeadingPower = -4970;

// Digits beyond the first kMaxSignificantDigits never change a result, so a
// longer input keeps those and only says that something non-zero followed.
//
// Proof. Let |value| lie in [10^p, 10^(p+1)) with kTinyLeadingPower <= p <
// kOverflowLeadingPower, P the kind's precision in bits and E = floor(log2
// |value|). The points where the rounding of |value| can change (the
// representable values and the halfway points around it, the largest
// finite value's halfway point to overflow, and the powers of two that bound
// its binade) are all multiples of 2^(q-1), q = max(E - P + 1, the
// exponent of the smallest subnormal), which are integers when q >= 1 and
// multiples of 10^(q-1) = 2^(q-1) x 5^(1-q) otherwise. Keeping N digits cuts
// the value at a unit u = 10^(p-N+1), so the kept value V and V + u are
// consecutive multiples of u. When u divides every such point, none lies
// strictly between V and V + u, and the true value, strictly inside that
// interval, rounds as V plus any positive fraction of u. u divides an
// integer when p - N + 1 <= 0, that is N >= p + 1, at most 4941; and 10^(q-1)
// when p - N + 1 <= q - 1, for which p - N + 1 <= E - P suffices. With
// E > p log2(10) - 1 that holds when N >= P + 2 - p (log2(10) - 1), at most
// 113 + 2 + 4970 x 2.3220 = 11656 at the smallest p and the widest kind.
inline constexpr std::int32_t kMaxSignificantDigits = 11700;
static_assert(kMaxSignificantDigits >= kOverflowLeadingPower);
static_assert(kMaxSignificantDigits >= 113 + 2 + (-kTinyLeadingPower * 23220 + 9999) / 10000);

}  // namespace decimal_bounds

}  // namespace qmr
