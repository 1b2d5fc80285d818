#include "tools/exact_decimal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qmr::tools {
namespace {

constexpr std::uint32_t kLimbBase = 1'000'000'000;

// A non-negative integer in base 10^9, least significant limb first.
using Decimal = std::vector<std::uint32_t>;

// Multiplies in place by m < 10^9. Each limb's product splits into a low
// part and a high part below 10^9 without waiting for the previous limb;
// only the sum of the low part, the previous high part and a carry of 0 or 1
// (below 2 * 10^9 + 1) is chained from limb to limb, so the loop runs at the
// pace of its multiplications rather than of one long chain of divisions.
void Multiply(Decimal& n, std::uint32_t m) {
  std::uint32_t high = 0;
  std::uint32_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t t = std::uint64_t{limb} * m;  // < 10^18
    const auto nextHigh = static_cast<std::uint32_t>(t / kLimbBase);
    const auto low = static_cast<std::uint32_t>(t - std::uint64_t{nextHigh} * kLimbBase);
    std::uint32_t x = low + high + carry;  // < 2 * 10^9 + 1 < 2^32
    carry = x >= kLimbBase ? 1 : 0;
    limb = x - carry * kLimbBase;
    high = nextHigh;
  }
  const std::uint32_t top = high + carry;  // < 10^9 + 1
  if (top >= kLimbBase) {
    n.push_back(top - kLimbBase);
    n.push_back(1);
  } else if (top != 0) {
    n.push_back(top);
  }
}

// a * b by columns: each column's products (each below 10^18) and the carry
// from the column below are summed in 128 bits, below 2^71 for any operands
// this file builds, and the sum is cut into one limb and the next carry.
Decimal Product(const Decimal& a, const Decimal& b) {
  if (a.empty() || b.empty()) return {};
  Decimal r(a.size() + b.size());
  uint128 carry = 0;
  for (std::size_t c = 0; c < r.size(); ++c) {
    uint128 sum = carry;
    const std::size_t first = c >= b.size() ? c - b.size() + 1 : 0;
    const std::size_t last = std::min(c, a.size() - 1);
    for (std::size_t i = first; i <= last; ++i) sum += std::uint64_t{a[i]} * b[c - i];
    carry = sum / kLimbBase;
    r[c] = static_cast<std::uint32_t>(sum - carry * kLimbBase);
  }
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

// a * a: the same columns, each product a[i] * a[j] with i != j taken once
// and doubled, which halves the work of Product(a, a).
Decimal Square(const Decimal& a) {
  Decimal r(2 * a.size());
  uint128 carry = 0;
  for (std::size_t c = 0; c < r.size(); ++c) {
    const std::size_t first = c >= a.size() ? c - a.size() + 1 : 0;
    uint128 twice = 0;
    for (std::size_t i = first; i < c - i; ++i) twice += std::uint64_t{a[i]} * a[c - i];
    uint128 sum = carry + 2 * twice;
    if (c % 2 == 0) sum += std::uint64_t{a[c / 2]} * a[c / 2];
    carry = sum / kLimbBase;
    r[c] = static_cast<std::uint32_t>(sum - carry * kLimbBase);
  }
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

// base^k for a base below 10^9, by squaring: the work is about that of the
// last squaring, where one factor at a time would cost k / log(10^9) passes
// over a number that grows to the full length.
Decimal Power(std::uint32_t base, int k) {
  Decimal r{1};
  for (int bit = 31; bit >= 0; --bit) {
    if (r.size() > 1 || r[0] != 1) r = Square(r);
    if (((k >> bit) & 1) != 0) Multiply(r, base);
  }
  return r;
}

// The nine digits of a limb, leading zeros included.
void WriteNine(std::uint32_t limb, char* out) {
  for (int i = 8; i >= 0; --i) {
    out[i] = static_cast<char>('0' + limb % 10);
    limb /= 10;
  }
}

std::string ToText(const Decimal& n) {
  if (n.empty()) return "0";
  std::string text = std::to_string(n.back());
  const std::size_t head = text.size();
  text.resize(head + 9 * (n.size() - 1));
  char* out = text.data() + head;
  for (std::size_t i = n.size() - 1; i-- > 0; out += 9) WriteNine(n[i], out);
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
  // M * 2^E = M * 2^E for E >= 0, and M * 5^-E / 10^-E for E < 0.
  const int places = d.exponent < 0 ? -d.exponent : 0;
  n = Product(n, d.exponent >= 0 ? Power(2, d.exponent) : Power(5, places));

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
