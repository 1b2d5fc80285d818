#include "tools/exact_decimal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qmr::tools {
namespace {

constexpr std::uint32_t kLimbBase = 1'000'000'000;

// A non-negative integer in base 10^9, least significant limb first.
using Decimal = std::vector<std::uint32_t>;

// Multiplies in place by m; m * (10^9 - 1) plus the carry must fit 64 bits.
void Multiply(Decimal& n, std::uint64_t m) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t t = limb * m + carry;
    limb = static_cast<std::uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

std::string ToText(const Decimal& n) {
  if (n.empty()) return "0";
  std::string text = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    text.append(9 - limb.size(), '0');
    text += limb;
  }
  return text;
}

}  // namespace

std::string ExactDecimal(const RealValue& value) {
  const DecodedReal d = Decode(value);
  if (d.cls == RealClass::NaN) return "NaN";
  const std::string sign = d.negative ? "-" : "";
  if (d.cls == RealClass::Infinity) return sign + "Infinity";
  if (d.cls == RealClass::Zero) return sign + "0";

  Decimal n;
  for (uint128 m = d.significand; m != 0; m /= kLimbBase)
    n.push_back(static_cast<std::uint32_t>(m % kLimbBase));
  // 2^29 and 5^13 are the largest powers that keep a limb product in 64 bits.
  constexpr int kTwoStep = 29;
  constexpr int kFiveStep = 13;
  constexpr std::uint64_t kFivePower = 1'220'703'125;  // 5^13
  int places = 0;
  if (d.exponent >= 0) {
    for (int left = d.exponent; left > 0; left -= kTwoStep) {
      Multiply(n, std::uint64_t{1} << std::min(left, kTwoStep));
    }
  } else {
    places = -d.exponent;
    int left = places;
    for (; left >= kFiveStep; left -= kFiveStep) Multiply(n, kFivePower);
    std::uint64_t rest = 1;
    for (; left > 0; --left) rest *= 5;
    Multiply(n, rest);
  }

  std::string digits = ToText(n);
  if (places == 0) return sign + digits;
  if (digits.size() <= static_cast<std::size_t>(places)) {
    digits.insert(0, static_cast<std::size_t>(places) - digits.size() + 1, '0');
  }
  std::string text = sign + digits.substr(0, digits.size() - static_cast<std::size_t>(places)) + "." +
                     digits.substr(digits.size() - static_cast<std::size_t>(places));
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace qmr::tools
