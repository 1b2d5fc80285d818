// Oracle sweep of the E, ES, EN, F and G shapes over seeded random values of the
// three kinds: the expected field is built from an independent digit source
// (glibc's snprintf for binary32 and binary64 under ties-to-even, the plain
// big-integer decimal oracle otherwise) and laid out by a deliberately
// simple second implementation of the field rules. The F scale factor is
// checked against the compiler's floating point (double, __float128), which
// rounds each step to nearest even as the editor must.
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/sweep.h"
#include "digits/decimal_oracle.h"
#include "editing/edit_real.h"

namespace qmr {
namespace {

// A rounded decimal: |value| = 0.digits x 10^exponent; zero when digits is empty.
struct Decimal {
  bool negative = false;
  std::string digits;
  std::int32_t exponent = 0;
};

// Rounding modes in the order of the flag word's selector values 0, 1, 2, 4, 6.
constexpr RoundingMode kModes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Down,
                                   RoundingMode::Up, RoundingMode::NearestAway};
constexpr std::uint32_t kSelectors[] = {0, 1, 2, 4, 6};

double AsDouble(const RealValue& v) {
  if (v.kind == RealKind::Binary32) {
    float f;
    const auto bits = static_cast<std::uint32_t>(v.bits.lo);
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  double d;
  std::memcpy(&d, &v.bits.lo, sizeof d);
  return d;
}

// "%.*e" / "%.*f" text -> Decimal (digits without leading zeros).
Decimal FromPrintf(const char* text) {
  Decimal r;
  const char* p = text;
  if (*p == '-') r.negative = true, ++p;
  std::string mantissa;
  std::int32_t integerDigits = 0;
  bool seenPoint = false;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p == '.') {
      seenPoint = true;
      continue;
    }
    mantissa += *p;
    if (!seenPoint) ++integerDigits;
  }
  std::int32_t exponent = integerDigits;
  if (*p == 'e') exponent += std::atoi(p + 1);
  std::size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{r.negative, "", 0};
  r.digits = mantissa.substr(first);
  r.exponent = exponent - static_cast<std::int32_t>(first);
  return r;
}

Decimal FromOracle(const RealValue& value, bool fixed, std::int32_t count, RoundingMode mode) {
  DigitRequest request;
  request.value = value;
  request.fixed = fixed;
  request.maxSignificant = fixed ? 1000 : count;
  request.fractionDigits = fixed ? count : 0;
  request.rounding = mode;
  const test::OracleAnswer a = test::OracleDigits(request);
  Decimal r;
  r.negative = a.negative;
  if (a.status == DigitStatus::DigitsReady) {
    r.digits = a.digits;
    r.exponent = a.exponent;
  }
  return r;
}

// g significant digits (fixed = false) or `count` fraction digits.
Decimal IndependentDigits(const RealValue& value, bool fixed, std::int32_t count, RoundingMode mode) {
  if (value.kind == RealKind::Binary128 || mode != RoundingMode::NearestEven) {
    return FromOracle(value, fixed, count, mode);
  }
  char text[512];
  std::snprintf(text, sizeof text, fixed ? "%.*f" : "%.*e", fixed ? count : count - 1, AsDouble(value));
  return FromPrintf(text);
}

struct Request {
  RealValue value;
  std::int32_t w = 0, k = 0, d = 0, gWidth = 0, e = 0;
  bool scientific = false, fixed = false, general = false, engineering = false;
  bool plus = false, letterD = false, exponentGiven = false, negativeZeroSign = false, comma = false;
  int mode = 0;  // index into kModes

  EditFlags Flags() const {
    EditFlags f = RoundingValid | (kSelectors[mode] << RoundingSelectorShift);
    f |= general       ? 0u
         : engineering ? Engineering
         : fixed       ? FixedForm
         : scientific  ? Scientific
                       : ExponentForm;
    if (plus) f |= PlusSign;
    if (letterD) f |= LetterD;
    if (exponentGiven) f |= ExponentDigitsGiven;
    return f;
  }
  EditOptions Options() const {
    return (negativeZeroSign ? NegativeZeroSign : 0u) | (comma ? DecimalComma : 0u);
  }
};

std::string Describe(const Request& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "kind %d bits hi=0x%016llx lo=0x%016llx shape %s w=%d k=%d d=%d gWidth=%d e=%d flags=0x%08x "
                "options=0x%x",
                static_cast<int>(r.value.kind), static_cast<unsigned long long>(r.value.bits.hi),
                static_cast<unsigned long long>(r.value.bits.lo),
                r.general       ? "G"
                : r.engineering ? "EN"
                : r.fixed       ? "F"
                : r.scientific  ? "ES"
                                : "E",
                r.w, r.k, r.d, r.gWidth, r.e, r.Flags(), r.Options());
  return text;
}

// The text of a field laid out simply: sign, then body, with a '0' put in
// front of the body when `zeroFirst` and the field has room.
struct Text {
  bool fits = true;
  std::string sign, body;
  bool zeroFirst = false;
};

std::string Lay(const Text& t, std::int32_t w) {
  if (!t.fits) return std::string(static_cast<std::size_t>(w), '*');
  std::string s = t.sign + t.body;
  if (t.zeroFirst && static_cast<std::int32_t>(s.size()) + 1 <= w) s = t.sign + "0" + t.body;
  if (static_cast<std::int32_t>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::optional<std::string> ExponentText(std::int32_t y, const Request& r) {
  const std::string digits = std::to_string(y < 0 ? -y : y);
  const auto i = static_cast<std::int32_t>(digits.size());
  const std::string sign = y < 0 ? "-" : "+";
  const std::string letter = r.letterD ? "D" : "E";
  auto padded = [&](std::int32_t n) { return std::string(static_cast<std::size_t>(n - i), '0') + digits; };
  if (r.exponentGiven) {
    if (i > r.e) return std::nullopt;
    return letter + sign + padded(r.e);
  }
  if (r.e >= i) return (r.e > 0 ? letter : "") + sign + padded(r.e);
  return (r.e > 0 || i <= 2 ? letter : "") + sign + padded(i < 2 ? 2 : i);
}

// Expected text of E / ES; nullopt for "the field overflows whatever w is".
Text ExpectedExponent(const Request& r, std::int32_t* significant) {
  const std::int32_t k = r.scientific ? 1 : r.k;
  const std::int32_t d = r.d;
  std::int32_t g = 0;
  if (d > 0) g = k <= 0 ? d + k : d + 1;
  if (d == 0) g = k >= 1 ? 1 : 0;
  *significant = g;
  if (g < 1 || k > d + 1) return Text{false, "", "", false};
  const Decimal digits = IndependentDigits(r.value, false, g, kModes[r.mode]);
  const std::string point = r.comma ? "," : ".";
  Text t;
  t.sign = digits.negative ? "-" : r.plus ? "+" : "";
  if (k <= 0) {
    t.body = point + std::string(static_cast<std::size_t>(-k), '0') + digits.digits;
    t.zeroFirst = true;
  } else {
    t.body = digits.digits.substr(0, static_cast<std::size_t>(k)) + point +
             digits.digits.substr(static_cast<std::size_t>(k));
  }
  const auto exponent = ExponentText(digits.exponent - k, r);
  if (!exponent) return Text{false, "", "", false};
  t.body += *exponent;
  return t;
}

// Expected text of EN: d + 3 significant digits, then, when fewer than three
// digits stand before the point, the string itself rounded half up to fewer.
Text ExpectedEngineering(const Request& r) {
  Decimal digits = IndependentDigits(r.value, false, r.d + 3, kModes[r.mode]);
  const std::int32_t m = ((digits.exponent - 1) % 3 + 3) % 3 + 1;
  std::string kept = digits.digits.substr(0, static_cast<std::size_t>(m + r.d));
  if (m < 3 && digits.digits[static_cast<std::size_t>(m + r.d)] >= '5') {
    // Add one in the last place by long addition on the string.
    int carry = 1;
    for (std::size_t i = kept.size(); i-- > 0 && carry != 0;) {
      const int digit = kept[i] - '0' + carry;
      kept[i] = static_cast<char>('0' + digit % 10);
      carry = digit / 10;
    }
    if (carry != 0) kept.insert(kept.begin(), '1');
  }
  const std::size_t before = kept.size() - static_cast<std::size_t>(r.d);
  Text t;
  t.sign = digits.negative ? "-" : r.plus ? "+" : "";
  t.body = kept.substr(0, before) + (r.comma ? "," : ".") + kept.substr(before);
  const auto exponent = ExponentText(digits.exponent - m, r);
  if (!exponent) return Text{false, "", "", false};
  t.body += *exponent;
  return t;
}

// The value multiplied by 10^k with the compiler's arithmetic: binary32 and
// binary64 in double (53 bits, each step rounded to nearest even) and one
// final rounding; binary128 in __float128.
RealValue ScaledByCompiler(const RealValue& v, std::int32_t k) {
  if (v.kind == RealKind::Binary128) {
    __float128 q = std::bit_cast<__float128>(ToBits(v.bits));
    for (std::int32_t i = 0; i < k; ++i) q = q * 10;
    for (std::int32_t i = 0; i > k; --i) q = q / 10;
    return RealValue::FromBinary128(FromBits(std::bit_cast<uint128>(q)));
  }
  double x = AsDouble(v);
  for (std::int32_t i = 0; i < k; ++i) x = x * 10.0;
  for (std::int32_t i = 0; i > k; --i) x = x / 10.0;
  return v.kind == RealKind::Binary32 ? RealValue::FromFloat(static_cast<float>(x))
                                      : RealValue::FromDouble(x);
}

bool IsInfinite(const RealValue& v) { return Decode(v).cls == RealClass::Infinity; }

// Expected fixed-form text of `value` (already scaled) with `fraction`
// digits, laid out in `width` characters; nullopt when the case needs more
// than the 37 computed digits, which the sweep leaves to the tables.
std::optional<std::string> ExpectedFixedText(const Request& r, const RealValue& value, std::int32_t width,
                                             std::int32_t fraction) {
  const Decimal digits = IndependentDigits(value, true, fraction, kModes[r.mode]);
  const auto x = static_cast<std::int32_t>(digits.exponent);
  if (!digits.digits.empty() && x + fraction > 37) return std::nullopt;
  const std::string point = r.comma ? "," : ".";
  Text t;
  std::string integer, fractionText;
  if (digits.digits.empty()) {
    fractionText.assign(static_cast<std::size_t>(fraction), '0');
    t.sign = digits.negative && r.negativeZeroSign ? "-" : r.plus ? "+" : "";
  } else {
    std::string all = digits.digits;
    if (x > 0) {
      all.resize(static_cast<std::size_t>(x + fraction), '0');
      integer = all.substr(0, static_cast<std::size_t>(x));
      fractionText = all.substr(static_cast<std::size_t>(x));
    } else {
      fractionText = std::string(static_cast<std::size_t>(-x), '0') + all;
      fractionText.resize(static_cast<std::size_t>(fraction), '0');
    }
    t.sign = digits.negative ? "-" : r.plus ? "+" : "";
    if (r.gWidth > 0 && x > r.gWidth) t.fits = false;
  }
  t.body = integer + point + fractionText;
  t.zeroFirst = integer.empty();
  return Lay(t, width);
}

// Expected F field (the whole w characters).
std::optional<std::string> ExpectedFixed(const Request& r) {
  const RealValue scaled = r.k == 0 ? r.value : ScaledByCompiler(r.value, r.k);
  if (IsInfinite(scaled)) {
    const bool negative = Decode(scaled).negative;
    const std::string sign = negative ? "-" : r.plus ? "+" : "";
    std::string text;
    if (static_cast<std::int32_t>(sign.size()) + 8 <= r.w) {
      text = sign + "Infinity";
    } else if (static_cast<std::int32_t>(sign.size()) + 3 <= r.w) {
      text = sign + "Inf";
    } else {
      return std::string(static_cast<std::size_t>(r.w), '*');
    }
    return std::string(static_cast<std::size_t>(r.w) - text.size(), ' ') + text;
  }
  return ExpectedFixedText(r, scaled, r.w, r.d);
}

// a < b for decimals 0.digits x 10^exponent with nonzero leading digits.
bool DecimalLess(const Decimal& a, const Decimal& b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  const std::size_t n = std::max(a.digits.size(), b.digits.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char da = i < a.digits.size() ? a.digits[i] : '0';
    const char db = i < b.digits.size() ? b.digits[i] : '0';
    if (da != db) return da < db;
  }
  return false;
}

// Expected G field, by the magnitude rule: with the probe p (the value to a
// fixed number of fraction digits, at most w significant), the fixed form is
// used when 0.1 - 0.5 x 10^(-d-1) <= p < 10^d - 0.5, with as many fraction
// digits as leave d significant digits once p is rounded half up to d digits.
std::optional<std::string> ExpectedGeneral(const Request& r) {
  const std::int32_t base = r.value.kind == RealKind::Binary32   ? 9
                            : r.value.kind == RealKind::Binary64 ? 17
                                                                 : 35;
  DigitRequest probeRequest;
  probeRequest.value = r.value;
  probeRequest.fixed = true;
  probeRequest.maxSignificant = r.w;
  probeRequest.fractionDigits = r.d > base ? r.d + 2 : base;
  probeRequest.rounding = kModes[r.mode];
  const test::OracleAnswer probe = test::OracleDigits(probeRequest);
  const std::int32_t trailing = r.exponentGiven ? r.e + 2 : 4;
  bool fixed = false;
  std::int32_t fraction = 0;
  if (probe.status == DigitStatus::DigitsReady) {
    const Decimal p{false, probe.digits, probe.exponent};
    const std::string bound = std::string(static_cast<std::size_t>(r.d), '9') + "5";
    const Decimal lower{false, bound, -1};
    const Decimal upper{false, bound, r.d};
    fixed = !DecimalLess(p, lower) && DecimalLess(p, upper);
    if (fixed && r.d > 0) {
      std::int32_t magnitude = p.exponent;  // of p rounded half up to d digits
      const Decimal roundingUp{false, bound, p.exponent};
      if (!DecimalLess(p, roundingUp)) ++magnitude;
      fraction = r.d - magnitude;
    }
  }
  if (!fixed) {
    std::int32_t g = 0;
    Request exponentRequest = r;
    exponentRequest.scientific = false;
    return Lay(ExpectedExponent(exponentRequest, &g), r.w);
  }
  if (r.w - trailing < 1) return std::string(static_cast<std::size_t>(r.w), '*');
  const auto text = ExpectedFixedText(r, r.value, r.w - trailing, fraction);
  if (!text) return std::nullopt;
  if ((*text)[0] == '*') return std::string(static_cast<std::size_t>(r.w), '*');
  return *text + std::string(static_cast<std::size_t>(trailing), ' ');
}

// Random finite values: every bit pattern for the exponent forms; a band of
// magnitudes for F so that the fields stay within the 37 computed digits,
// with a few at both ends of the range (scaled overflow, subnormals).
RealValue RandomValue(std::mt19937_64& rng, RealKind kind, bool band) {
  const RealFormat f = FormatOf(kind);
  const int maxBiased = (1 << f.exponentBits) - 2;
  int biased;
  const std::uint64_t pick = rng() % 100;
  if (band && pick < 3) {
    biased = maxBiased - static_cast<int>(rng() % 4);  // the scale factor may overflow
  } else if (band && pick < 6 && kind == RealKind::Binary32) {
    biased = static_cast<int>(rng() % 4);  // subnormals and the smallest normals
  } else if (band) {
    biased = f.exponentBias + static_cast<int>(rng() % 61) - 20;  // about 2^-20 .. 2^40
  } else if (kind == RealKind::Binary128 && rng() % 50 != 0) {
    // The plain oracle expands every digit; most binary128 values stay within
    // 2^±3000 to keep it quick, a few take the whole range.
    biased = f.exponentBias + static_cast<int>(rng() % 6001) - 3000;
  } else {
    biased = static_cast<int>(rng() % static_cast<std::uint64_t>(maxBiased + 1));  // 0 = subnormal
  }
  const uint128 fraction =
      ((static_cast<uint128>(rng()) << 64) | rng()) & ((static_cast<uint128>(1) << f.fractionBits) - 1);
  uint128 bits = (static_cast<uint128>(biased) << f.fractionBits) | fraction;
  if (bits == 0) bits = 1;
  if (rng() & 1) bits |= static_cast<uint128>(1) << (f.storageBits - 1);
  return RealValue{kind, FromBits(bits)};
}

std::int32_t Pick(std::mt19937_64& rng, std::int32_t lo, std::int32_t hi) {
  return lo + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
}

// Just too narrow, just wide enough, one more, or a roomy field.
std::int32_t PickWidth(std::mt19937_64& rng, std::int32_t length) {
  switch (rng() % 4) {
    case 0: return length > 1 ? length - 1 : 1;
    case 1: return length;
    case 2: return length + 1;
    default: return length + Pick(rng, 2, 8);
  }
}

// Runs one request between guard bytes and compares it with the expected field.
void CheckField(std::uint64_t n, const Request& r, const std::string& expected) {
  std::vector<char> buffer(static_cast<std::size_t>(r.w) + 8, '#');
  const EditStatus status = EditReal(r.value,
                                     {r.w, static_cast<std::int8_t>(r.k), static_cast<std::int16_t>(r.d),
                                      r.gWidth, static_cast<std::int16_t>(r.e), r.Flags(), r.Options()},
                                     buffer.data() + 4);
  const std::string field(buffer.data() + 4, static_cast<std::size_t>(r.w));
  const bool guardsIntact =
      std::string(buffer.data(), 4) == "####" && std::string(buffer.data() + 4 + r.w, 4) == "####";
  const bool starred = !expected.empty() && expected.find_first_not_of('*') == std::string::npos;
  const bool infinite = expected.find("Inf") != std::string::npos;
  const EditStatus expectedStatus = infinite  ? EditStatus::EditInfinity
                                    : starred ? EditStatus::EditOverflow
                                              : EditStatus::EditDone;
  ASSERT_TRUE(field == expected && status == expectedStatus && guardsIntact)
      << "case " << n << ": " << Describe(r) << "\n  got      \"" << field << "\" status "
      << static_cast<int>(status) << "\n  expected \"" << expected << "\" status "
      << static_cast<int>(expectedStatus) << (guardsIntact ? "" : "\n  guard bytes changed");
}

void Sweep(RealKind kind, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const std::uint64_t count = test::SweepCount(100'000);
  const std::int32_t maxD = kind == RealKind::Binary32 ? 12 : kind == RealKind::Binary64 ? 20 : 36;
  std::uint64_t checked = 0;
  for (std::uint64_t n = 0; n < count; ++n) {
    Request r;
    const int shape = static_cast<int>(rng() % 4);
    r.scientific = shape == 1;
    r.fixed = shape == 2;
    r.engineering = shape == 3;
    r.value = RandomValue(rng, kind, r.fixed);
    r.plus = rng() % 4 == 0;
    r.negativeZeroSign = rng() % 4 == 0;
    r.comma = rng() % 8 == 0;
    const bool nearestOnly = kind != RealKind::Binary128 && rng() % 4 != 0;
    r.mode = nearestOnly ? 0 : static_cast<int>(rng() % 5);
    std::string expected;
    if (r.fixed) {
      r.d = Pick(rng, 0, 10);
      r.k = Pick(rng, -2, r.d + 2);
      r.w = 40;
      const auto probe = ExpectedFixed(r);  // its length sets the width
      if (!probe) continue;
      std::size_t first = probe->find_first_not_of(' ');
      if (first == std::string::npos || (*probe)[0] == '*') first = 0;
      const auto length = static_cast<std::int32_t>(probe->size() - first);
      r.w = PickWidth(rng, length - (rng() % 2 == 0 ? 1 : 0));
      r.gWidth = rng() % 4 == 0 ? Pick(rng, 1, 8) : (rng() % 2 == 0 ? r.w : 0);
      expected = *ExpectedFixed(r);
    } else {
      r.d = Pick(rng, 0, maxD);
      r.k = Pick(rng, -2, r.d + 2);
      r.letterD = rng() % 4 == 0;
      r.exponentGiven = rng() % 2 == 0;
      r.e = Pick(rng, r.exponentGiven ? 1 : 0, 4);
      std::int32_t g = 0;
      r.w = 1;
      if (r.engineering) r.d = std::min(r.d, 34);  // d + 3 digits within the 37 computed
      const Text probe = r.engineering ? ExpectedEngineering(r) : ExpectedExponent(r, &g);
      const auto length = static_cast<std::int32_t>(probe.sign.size() + probe.body.size());
      r.w = probe.fits ? PickWidth(rng, length) : Pick(rng, 1, 60);
      expected = Lay(r.engineering ? ExpectedEngineering(r) : ExpectedExponent(r, &g), r.w);
    }
    ASSERT_NO_FATAL_FAILURE(CheckField(n, r, expected));
    ++checked;
  }
  EXPECT_GT(checked, count * 9 / 10);
}

// G over values around the fixed range and over every magnitude.
void SweepGeneral(RealKind kind, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const std::uint64_t count = test::SweepCount(50'000);
  const std::int32_t maxD = kind == RealKind::Binary32 ? 9 : kind == RealKind::Binary64 ? 17 : 34;
  std::uint64_t checked = 0;
  for (std::uint64_t n = 0; n < count; ++n) {
    Request r;
    r.general = true;
    if (rng() % 2 == 0) {
      r.value = RandomValue(rng, kind, false);
    } else {
      const RealFormat f = FormatOf(kind);
      const int biased = f.exponentBias + static_cast<int>(rng() % 43) - 12;  // about 2^-12 .. 2^30
      const uint128 fraction =
          ((static_cast<uint128>(rng()) << 64) | rng()) & ((static_cast<uint128>(1) << f.fractionBits) - 1);
      uint128 bits = (static_cast<uint128>(biased) << f.fractionBits) | fraction;
      if (rng() & 1) bits |= static_cast<uint128>(1) << (f.storageBits - 1);
      r.value = RealValue{kind, FromBits(bits)};
    }
    r.plus = rng() % 4 == 0;
    r.comma = rng() % 8 == 0;
    r.letterD = rng() % 8 == 0;
    r.mode = kind != RealKind::Binary128 && rng() % 4 != 0 ? 0 : static_cast<int>(rng() % 5);
    r.d = Pick(rng, 0, maxD);
    r.k = rng() % 4 == 0 ? Pick(rng, -2, r.d + 2) : Pick(rng, 0, 1);
    r.exponentGiven = rng() % 2 == 0;
    r.e = Pick(rng, r.exponentGiven ? 1 : 0, 4);
    r.w = std::max(1, r.d + (rng() % 8 == 0 ? Pick(rng, -1, 2) : Pick(rng, 3, 14)));
    r.gWidth = rng() % 8 == 0 ? Pick(rng, 1, 6) : (rng() % 4 == 0 ? 0 : r.w);
    const auto expected = ExpectedGeneral(r);
    if (!expected) continue;
    ASSERT_NO_FATAL_FAILURE(CheckField(n, r, *expected));
    ++checked;
  }
  EXPECT_GT(checked, count * 9 / 10);
}

TEST(EditRealSweepTest, Binary32) { Sweep(RealKind::Binary32, 0x5EED'0032); }
TEST(EditRealSweepTest, Binary64) { Sweep(RealKind::Binary64, 0x5EED'0064); }
TEST(EditRealSweepTest, Binary128) { Sweep(RealKind::Binary128, 0x5EED'0128); }
TEST(EditRealSweepTest, GeneralBinary32) { SweepGeneral(RealKind::Binary32, 0x6EED'0032); }
TEST(EditRealSweepTest, GeneralBinary64) { SweepGeneral(RealKind::Binary64, 0x6EED'0064); }
TEST(EditRealSweepTest, GeneralBinary128) { SweepGeneral(RealKind::Binary128, 0x6EED'0128); }

}  // namespace
}  // namespace qmr
