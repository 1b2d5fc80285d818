#include "tools/exact_decimal.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "tools/limb_split.h"

namespace qmr::tools {
namespace {

constexpr int kLimbDigits = 18;

// The longest number built is M * 5^16494 for binary128's smallest
// exponent, M < 2^113: below 10^(34.02 + 11528.81), 11563 digits, 643 limbs.
// The largest, M * 2^16271, has 4933 digits.
constexpr std::size_t kCapacity = 643;
constexpr std::size_t kMaxDigits = kCapacity * kLimbDigits;

// The largest number squared is 5^8247, the last square on the way to
// 5^16494: 5765 digits, 321 limbs. A column of its square sums at most 160
// products twice, one square and the carry from below, all in 128 bits.
constexpr std::size_t kMaxSquared = 321;
static_assert(2 * kMaxSquared <= kCapacity);
static_assert(uint128{kMaxSquared + 1} * (kLimbBase - 1) * (kLimbBase - 1) <=
              ~uint128{0} - ~uint128{0} / kLimbBase);

// A non-negative integer in base 10^18, least significant limb first, with
// no leading zero limb (zero itself is never built).
struct Decimal {
  std::size_t size = 0;
  std::uint64_t limbs[kCapacity];
};

// n * m in place, m <= 5: each step's value stays below 2^64.
void MultiplySmall(Decimal& n, std::uint64_t m) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n.size; ++i) {
    const std::uint64_t x = n.limbs[i] * m + carry;
    carry = x / kLimbBase;
    n.limbs[i] = x - carry * kLimbBase;
  }
  if (carry != 0) n.limbs[n.size++] = carry;
}

// r = a * a by columns. Each product a[i] * a[j] with i != j is taken once and
// the column's sum of them doubled, which halves the work of a general product.
void Square(const Decimal& a, Decimal& r) {
  const std::size_t n = a.size;
  const std::uint64_t* x = a.limbs;
  uint128 carry = 0;
  for (std::size_t c = 0; c + 1 < 2 * n; ++c) {
    // The pairs x[i] * x[c - i] with i < c - i, from the lowest i the column has.
    const std::size_t first = c >= n ? c - n + 1 : 0;
    const std::uint64_t* low = x + first;
    const std::uint64_t* high = x + (c - first);
    const std::size_t pairs = (c + 1 - 2 * first) / 2;
    uint128 twice = 0;
#pragma GCC unroll 4
    for (std::size_t t = 0; t < pairs; ++t) twice += uint128{low[t]} * *(high - t);
    uint128 sum = carry + 2 * twice;
    if (c % 2 == 0) sum += uint128{x[c / 2]} * x[c / 2];
    const LimbSplit s = SplitLimb(sum);
    r.limbs[c] = s.remainder;
    carry = s.quotient;
  }
  // a^2 < 10^(36 n), so the last carry is a limb.
  r.limbs[2 * n - 1] = static_cast<std::uint64_t>(carry);
  r.size = carry != 0 ? 2 * n : 2 * n - 1;
}

// r = a * m for the significand m < 2^113 < 10^36: one or two limbs.
void MultiplySignificand(const Decimal& a, uint128 m, Decimal& r) {
  const std::uint64_t m0 = static_cast<std::uint64_t>(m % kLimbBase);
  const std::uint64_t m1 = static_cast<std::uint64_t>(m / kLimbBase);
  uint128 carry = 0;
  for (std::size_t i = 0; i < a.size; ++i) {
    uint128 sum = carry + uint128{a.limbs[i]} * m0;
    if (i > 0) sum += uint128{a.limbs[i - 1]} * m1;
    const LimbSplit s = SplitLimb(sum);
    r.limbs[i] = s.remainder;
    carry = s.quotient;
  }
  carry += uint128{a.limbs[a.size - 1]} * m1;
  r.size = a.size;
  while (carry != 0) {
    const LimbSplit s = SplitLimb(carry);
    r.limbs[r.size++] = s.remainder;
    carry = s.quotient;
  }
}

// base^k for base 2 or 5, by squaring from the top bit of k, which costs
// about the last squaring; the leading bits are taken at once as long as
// their power fits one limb. The answer is in *one or *two; returns which.
const Decimal& Power(std::uint64_t base, int k, Decimal& one, Decimal& two) {
  const int smallLimit = base == 2 ? 59 : 25;  // the largest power below 10^18
  int shift = 0;
  while ((k >> shift) > smallLimit) ++shift;
  std::uint64_t start = 1;
  for (int i = 0; i < (k >> shift); ++i) start *= base;
  Decimal* now = &one;
  Decimal* next = &two;
  now->limbs[0] = start;
  now->size = 1;
  for (int bit = shift - 1; bit >= 0; --bit) {
    Square(*now, *next);
    Decimal* const t = now;
    now = next;
    next = t;
    if (((k >> bit) & 1) != 0) MultiplySmall(*now, base);
  }
  return *now;
}

// The eight digits of v < 10^8 as eight characters, in one 64-bit word:
// v is split into two halves of four digits, one in each 32-bit lane, each
// lane into two pairs in 16-bit lanes, each pair into two digits in bytes.
// The divisions by 100 and 10 are multiplications by 10486 / 2^20 and
// 103 / 2^10, exact for lane values below 10^4 and 100; no lane's product
// reaches the next lane, and the masks drop what a shift brings down from it.
void WriteEight(std::uint32_t v, char* out) {
  const std::uint64_t halves = (v / 10'000) | (std::uint64_t{v % 10'000} << 32);
  const std::uint64_t hundreds = ((halves * 10'486) >> 20) & 0x0000'007F'0000'007F;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F'000F'000F'000F;
  std::uint64_t text = (tens | ((pairs - tens * 10) << 8)) + 0x3030'3030'3030'3030;
  // The first digit is in the lowest byte.
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  std::memcpy(out, &text, 8);
}

// The eighteen digits of a limb, leading zeros included.
void WriteLimb(std::uint64_t limb, char* out) {
  const auto head = static_cast<std::uint32_t>(limb / 10'000'000'000'000'000);
  const std::uint64_t rest = limb % 10'000'000'000'000'000;
  out[0] = static_cast<char>('0' + head / 10);
  out[1] = static_cast<char>('0' + head % 10);
  WriteEight(static_cast<std::uint32_t>(rest / 100'000'000), out + 2);
  WriteEight(static_cast<std::uint32_t>(rest % 100'000'000), out + 10);
}

int DigitCount(std::uint64_t limb) {
  int count = 1;
  for (std::uint64_t p = 10; count < kLimbDigits && limb >= p; p *= 10) ++count;
  return count;
}

// All digits of n, most significant first, without leading zeros; returns
// their count.
std::size_t WriteDigits(const Decimal& n, char* out) {
  char top[kLimbDigits];
  WriteLimb(n.limbs[n.size - 1], top);
  const int head = DigitCount(n.limbs[n.size - 1]);
  std::memcpy(out, top + kLimbDigits - head, static_cast<std::size_t>(head));
  char* p = out + head;
  for (std::size_t i = n.size - 1; i-- > 0; p += kLimbDigits) WriteLimb(n.limbs[i], p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::string ExactDecimal(const RealValue& value) {
  const DecodedReal d = Decode(value);
  if (d.cls == RealClass::NaN) return "NaN";
  const std::string sign = d.negative ? "-" : "";
  if (d.cls == RealClass::Infinity) return sign + "Infinity";
  if (d.cls == RealClass::Zero) return sign + "0";

  // M * 2^E = M * 2^E for E >= 0, and M * 5^-E / 10^-E for E < 0.
  Decimal one;
  Decimal two;
  const std::size_t places = d.exponent < 0 ? static_cast<std::size_t>(-d.exponent) : 0;
  const Decimal& power = d.exponent >= 0 ? Power(2, d.exponent, one, two) : Power(5, -d.exponent, one, two);
  Decimal& n = &power == &one ? two : one;
  MultiplySignificand(power, d.significand, n);

  char digits[kMaxDigits];
  const std::size_t count = WriteDigits(n, digits);
  // The text is the digits with a point `places` from their end, and "0."
  // and zeros before them when they are fewer than that.
  const std::size_t whole = count > places ? count - places : 0;
  std::size_t end = count;
  while (end > whole && digits[end - 1] == '0') --end;
  const std::size_t fraction = end - whole + (places > count ? places - count : 0);

  std::string text;
  text.reserve(sign.size() + (whole == 0 ? 1 : whole) + 1 + fraction);
  text += sign;
  if (whole == 0) {
    text += '0';
  } else {
    text.append(digits, whole);
  }
  if (fraction != 0) {
    text += '.';
    if (places > count) text.append(places - count, '0');
    text.append(digits + whole, end - whole);
  }
  return text;
}

}  // namespace qmr::tools
