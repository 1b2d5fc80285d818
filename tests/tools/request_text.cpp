/*
 * Builds test inputs. RandomBits draws a bit pattern in a kind's format, weighted toward the
 * exponent ends, zeros, subnormals, infinities and NaNs. BitsText writes the pattern as uppercase
 * hex. DecimalText writes the value with a given count of significant digits: through
 * GenerateDigits for binary128, and through snprintf for binary32 and binary64, which a double
 * holds exactly.
 */
#include "tools/request_text.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "digits/decimal_digits.h"

namespace qmr::test {

RealValue RandomBits(std::mt19937_64& rng, RealKind kind) {
  const RealFormat f = FormatOf(kind);
  const uint128 fraction =
      ((static_cast<uint128>(rng()) << 64) | rng()) & ((uint128{1} << f.fractionBits) - 1);
  const std::uint32_t maxExponent = (1u << f.exponentBits) - 1;
  std::uint32_t exponent = 0;
  // Each of cases 0 to 3 takes one eighth of the draws, and the remaining half is spread uniformly
  // over every exponent, the all-ones one included.
  switch (rng() % 8) {
    case 0: exponent = 0; break;                                          // zero or subnormal
    case 1: exponent = maxExponent; break;                                // infinity or NaN
    case 2: exponent = static_cast<std::uint32_t>(rng() % 4) + 1; break;  // the smallest normals
    case 3: exponent = maxExponent - 1 - static_cast<std::uint32_t>(rng() % 4); break;  // the largest
    default: exponent = static_cast<std::uint32_t>(rng() % (maxExponent + 1)); break;
  }
  uint128 frac = fraction;
  if (rng() % 8 == 0)
    frac &= ~((uint128{1} << (rng() % f.fractionBits)) - 1);  // trailing zeros: short decimals
  const uint128 sign = static_cast<uint128>(rng() & 1) << (f.storageBits - 1);
  const uint128 bits = sign | (static_cast<uint128>(exponent) << f.fractionBits) | frac;
  return RealValue{kind, FromBits(bits)};
}

int KindBytes(RealKind kind) { return FormatOf(kind).storageBits / 8; }

std::string BitsText(const RealValue& value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // One hex digit per four storage bits, most significant first: 8 for binary32, 16 for binary64
  // and 32 for binary128.
  const int digits = FormatOf(value.kind).storageBits / 4;
  const uint128 bits = ToBits(value.bits);
  std::string s;
  for (int i = digits - 1; i >= 0; --i) s += kHex[(bits >> (4 * i)) & 15];
  return s;
}

std::string DecimalText(const RealValue& value, int digits, bool suffix) {
  const DecodedReal d = Decode(value);
  std::string text;
  if (d.cls == RealClass::NaN) {
    text = "nan";
  } else if (d.cls == RealClass::Infinity) {
    text = d.negative ? "-inf" : "inf";
  } else if (value.kind == RealKind::Binary128) {
    if (d.cls == RealClass::Zero) {
      text = d.negative ? "-0" : "0";
    } else {
      std::vector<char> workspace(static_cast<std::size_t>(digits) + 2);
      DigitRequest request;
      request.value = value;
      request.maxSignificant = digits;
      const DigitResult r = GenerateDigits(request, workspace);
      // One digit, the point, the rest, then an exponent one less than r.exponent; with count 1
      // the text is like "1.e-1".
      text = std::string(r.negative ? "-" : "") + r.digits[0] + "." + std::string(r.digits + 1, r.count - 1) +
             "e" + std::to_string(r.exponent - 1);
    }
  } else {
    char buf[64];
    const double v =
        value.kind == RealKind::Binary32
            ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(value.bits.lo)))
            : std::bit_cast<double>(value.bits.lo);
    // A precision of digits - 1 after the point plus the digit before it gives `digits`
    // significant digits; 17 gives "%.16e".
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    text = buf;
  }
  // The suffix is the storage size in bytes, for example "_8" for binary64.
  if (suffix) text += "_" + std::to_string(KindBytes(value.kind));
  return text;
}

}  // namespace qmr::test
