/*
 * Builds reference answers for the digit generators by exact decimal arithmetic on strings and
 * base-10^9 limbs, without sharing any of their shortcuts. OracleDigits splits the encoding into
 * sign, significand and a power of two, and answers NaN, infinity and zero directly. Finite values
 * go to ExpandExactly, which writes out every decimal digit, and then to RoundByHand, which keeps
 * up to 37 digits, classifies the discarded tail and applies the rounding mode. Describe formats a
 * request for failure messages.
 */
#include "digits/decimal_oracle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qmr::test {
namespace {

constexpr std::uint32_t kBase = 1000000000;  // one limb holds nine decimal digits

// Little-endian base-10^9 integer, multiplied in place by a factor below 2^32.
void MultiplyBy(std::vector<std::uint32_t>& x, std::uint32_t factor) {
  // Each product fits in 64 bits because limbs stay below 10^9 and factor is below 2^32; the final
  // carry can exceed one limb, so it is split over as many new limbs as it needs.
  std::uint64_t carry = 0;
  for (auto& limb : x) {
    const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(t % kBase);
    carry = t / kBase;
  }
  while (carry != 0) {
    x.push_back(static_cast<std::uint32_t>(carry % kBase));
    carry /= kBase;
  }
}

// x must hold at least one limb. The top limb is printed without leading zeros and every lower
// limb as exactly nine digits, e.g. limbs {5, 12} give "12000000005".
std::string ToDecimal(const std::vector<std::uint32_t>& x) {
  std::string s = std::to_string(x.back());
  for (std::size_t i = x.size() - 1; i-- > 0;) {
    char nine[9];
    std::uint32_t limb = x[i];
    for (int k = 8; k >= 0; --k) {
      nine[k] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    s.append(nine, 9);
  }
  return s;
}

// The raw encoding of one format together with the widths of its exponent and fraction fields.
struct Fields {
  bool negative;
  int exponentBits;
  int fractionBits;
  unsigned __int128 bits;
};

Fields FieldsOf(const RealValue& v) {
  // Binary32 and binary64 sit in the low bits, so the same shifts and masks work for all three
  // formats.
  const unsigned __int128 all = (static_cast<unsigned __int128>(v.bits.hi) << 64) | v.bits.lo;
  switch (v.kind) {
    case RealKind::Binary32: return {((all >> 31) & 1) != 0, 8, 23, all};
    case RealKind::Binary64: return {((all >> 63) & 1) != 0, 11, 52, all};
    case RealKind::Binary128: break;
  }
  return {((all >> 127) & 1) != 0, 15, 112, all};
}

enum class Special { None, Zero, Infinity, NaN };

// The value as significand * 2^power, read straight off the encoding.
Special Split(const RealValue& v, bool& negative, unsigned __int128& significand, int& power) {
  const Fields f = FieldsOf(v);
  negative = f.negative;
  const unsigned __int128 fraction = f.bits & ((static_cast<unsigned __int128>(1) << f.fractionBits) - 1);
  const int maxBiased = (1 << f.exponentBits) - 1;
  const int biased = static_cast<int>((f.bits >> f.fractionBits) & static_cast<unsigned>(maxBiased));
  // For example, binary64 has maxBiased 2047 and bias 1023.
  const int bias = maxBiased / 2;
  if (biased == maxBiased) return fraction == 0 ? Special::Infinity : Special::NaN;
  if (biased == 0 && fraction == 0) return Special::Zero;
  // Subnormals use exponent 1 with no hidden bit, so the smallest binary64 subnormal is 1 * 2^(1 -
  // 1023 - 52) = 2^-1074.
  if (biased == 0) {
    significand = fraction;
    power = 1 - bias - f.fractionBits;
  } else {
    significand = fraction | (static_cast<unsigned __int128>(1) << f.fractionBits);
    power = biased - bias - f.fractionBits;
  }
  return Special::None;
}

// Returns true when from is at or past the end.
bool IsAll(const std::string& s, std::size_t from, char c) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] != c) return false;
  }
  return true;
}

}  // namespace

// The result reads as 0.digits * 10^exponent, with trailing zeros removed. For 0.125 = 1 * 2^-3,
// multiplying by 5^3 gives "125" with 3 - 3 = 0 integer digits, so the digits are "125" at
// exponent 0; 1.25 = 5 * 2^-2 gives "125" at exponent 1.
DecimalExpansion ExpandExactly(const RealValue& value) {
  DecimalExpansion e;
  unsigned __int128 m = 0;
  int power = 0;
  Split(value, e.negative, m, power);
  std::vector<std::uint32_t> x;
  while (m != 0) {
    x.push_back(static_cast<std::uint32_t>(m % kBase));
    m /= kBase;
  }
  // m * 2^power: for a negative power, m * 5^-power carries the same digits
  // with the decimal point -power places from the right.
  // Repeated multiplication, thirteen fives or twenty-nine twos at a time
  // (the most that keep a limb times the factor below 2^64).
  for (int left = std::abs(power); left > 0;) {
    const int step = std::min(left, power > 0 ? 29 : 13);
    std::uint32_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= power > 0 ? 2 : 5;
    MultiplyBy(x, factor);
    left -= step;
  }
  std::string s = ToDecimal(x);
  // This is computed before trailing zeros are stripped, because stripping does not move the
  // decimal point.
  const int integerDigits = static_cast<int>(s.size()) + std::min(power, 0);
  while (!s.empty() && s.back() == '0') s.pop_back();
  e.digits = s;
  e.exponent = integerDigits;
  return e;
}

// n counts the significant digits asked for. In fixed mode it counts down to 10^-fractionDigits,
// capped by maxSignificant. For example, 0.004 (digits "4", exponent -2) with 2 fraction digits
// gives n = 0, so no digit reaches the last place.
OracleAnswer RoundByHand(const DecimalExpansion& e, const DigitRequest& request) {
  const std::int64_t x0 = e.exponent;
  std::int64_t n = request.maxSignificant;
  if (request.fixed) n = std::min<std::int64_t>(x0 + request.fractionDigits, request.maxSignificant);
  // At most 37 digits are really rounded; any further requested digits are appended as zeros
  // below.
  const std::int64_t kept = std::max<std::int64_t>(0, std::min<std::int64_t>(n, 37));

  // The kept digits (padded with zeros) and a description of the discarded tail.
  const std::string& all = e.digits;
  std::string keptDigits = all.substr(
      0, static_cast<std::size_t>(std::min<std::int64_t>(kept, static_cast<std::int64_t>(all.size()))));
  keptDigits.append(static_cast<std::size_t>(kept) - keptDigits.size(), '0');
  bool nothingDiscarded = false;
  bool exactlyHalf = false;
  bool aboveHalf = false;
  // With the last place above 10^x0 the tail is nonzero but under half, so all three flags stay
  // false: nearest modes keep zero and directed modes see a discarded remainder.
  if (n < 0) {
    // The tail is -n zeros followed by all the digits: nonzero, below a tenth.
  } else if (static_cast<std::size_t>(kept) >= all.size()) {
    nothingDiscarded = true;
  } else {
    const std::size_t first = static_cast<std::size_t>(kept);
    exactlyHalf = all[first] == '5' && IsAll(all, first + 1, '0');
    aboveHalf = all[first] >= '5' && !exactlyHalf;
  }
  // An empty kept string counts as even, so an exact half at n = 0 rounds to zero under
  // NearestEven, as with 0.5 and 0 fraction digits.
  const bool odd = !keptDigits.empty() && ((keptDigits.back() - '0') % 2 == 1);

  bool up = false;
  switch (request.rounding) {
    case RoundingMode::NearestEven: up = aboveHalf || (exactlyHalf && odd); break;
    case RoundingMode::NearestAway: up = aboveHalf || exactlyHalf; break;
    case RoundingMode::TowardZero: up = false; break;
    case RoundingMode::Up: up = !nothingDiscarded && !e.negative; break;
    case RoundingMode::Down: up = !nothingDiscarded && e.negative; break;
  }

  OracleAnswer a;
  a.negative = e.negative;
  // A rounded-up result is a single "1" in the last place: 0.006 has x0 = -2 and n = 0, giving
  // exponent -1, i.e. 0.01.
  if (n <= 0) {
    if (!up) return a;  // ZeroResult
    a.status = DigitStatus::DigitsReady;
    a.digits = "1";
    a.exponent = static_cast<std::int32_t>(1 + x0 - n);
    return a;
  }
  std::int64_t exponent = x0;
  std::int64_t total = n;
  // A run of nines becomes a leading 1 and the exponent rises. Fixed mode also grows total, so the
  // last place stays at 10^-fractionDigits: 9.996 with 2 fraction digits becomes "1000" at
  // exponent 2.
  if (up) {
    // Add one in the last kept place, by hand.
    std::int64_t i = kept - 1;
    while (i >= 0 && keptDigits[static_cast<std::size_t>(i)] == '9')
      keptDigits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++keptDigits[static_cast<std::size_t>(i)];
    } else {
      keptDigits.insert(keptDigits.begin(), '1');
      keptDigits.pop_back();
      ++exponent;
      if (request.fixed) ++total;
    }
  }
  keptDigits.append(static_cast<std::size_t>(total - kept), '0');
  a.status = DigitStatus::DigitsReady;
  a.exponent = static_cast<std::int32_t>(exponent);
  a.digits = keptDigits;
  return a;
}

OracleAnswer OracleDigits(const DigitRequest& request) {
  bool negative = false;
  unsigned __int128 m = 0;
  int power = 0;
  OracleAnswer a;
  switch (Split(request.value, negative, m, power)) {
    case Special::NaN:
      a.status = DigitStatus::NaNText;
      a.digits = "NaN";
      return a;
    case Special::Infinity:
      a.status = DigitStatus::InfinityText;
      a.negative = negative;
      a.digits = "Infinity";
      return a;
    // Zero keeps its sign but returns a default answer. NaN, above, always reports a positive
    // sign.
    case Special::Zero: a.negative = negative; return a;
    case Special::None: break;
  }
  return RoundByHand(ExpandExactly(request.value), request);
}

// Prints the raw bits in hex so that a failing value can be rebuilt exactly from them.
std::string Describe(const DigitRequest& request) {
  char buf[200];
  const char* kinds[] = {"binary32", "binary64", "binary128"};
  std::snprintf(
      buf, sizeof buf, "%s bits hi=0x%016llx lo=0x%016llx, %s, maxSignificant %d, fractionDigits %d, mode %d",
      kinds[static_cast<int>(request.value.kind)], static_cast<unsigned long long>(request.value.bits.hi),
      static_cast<unsigned long long>(request.value.bits.lo), request.fixed ? "fixed" : "significant",
      request.maxSignificant, request.fractionDigits, static_cast<int>(request.rounding));
  return buf;
}

}  // namespace qmr::test
