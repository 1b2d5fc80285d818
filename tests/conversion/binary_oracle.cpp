/*
 * Computes the exact binary encodings that a decimal string should round to in each of the five
 * modes, and generates seeded decimal inputs to check them against. OracleEncodings holds the
 * value as an exact GMP fraction, finds its binade, sets the unit of the last place (no lower than
 * the smallest subnormal's), and splits the value into a floor and a remainder before packing
 * sign, exponent and fraction. DecimalCaseSource::Next cycles through input families, building
 * exact dyadic values with DecimalOfDyadic and then trimming them with Cut. PowerOfTen is a cache
 * shared by both paths, and Hex and Describe format the failure messages.
 */
#include "conversion/binary_oracle.h"

#include <gmp.h>

#include <cstdio>
#include <memory>
#include <vector>
#include <string>

namespace qmr::test {

namespace {

// Owns one mpz_t for its lifetime; copying is deleted because two copies would clear the same
// limbs twice.
class Mpz {
 public:
  Mpz() { mpz_init(v_); }
  ~Mpz() { mpz_clear(v_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }

 private:
  mpz_t v_;
};

// Folds limbs from the most significant down, shifting 64 bits per limb, so only the low 128 bits
// survive and the sign is never read.
uint128 ToUint128(mpz_srcptr v) {
  uint128 r = 0;
  for (int i = static_cast<int>(mpz_size(v)) - 1; i >= 0; --i) r = (r << 64) | mpz_getlimbn(v, i);
  return r;
}

void SetUint128(mpz_ptr v, uint128 x) {
  mpz_set_ui(v, static_cast<unsigned long>(x >> 64));
  mpz_mul_2exp(v, v, 64);
  mpz_add_ui(v, v, static_cast<unsigned long>(static_cast<std::uint64_t>(x)));
}

// 10^n, computed once each: the sweeps ask for the same few thousand powers
// millions of times.
mpz_srcptr PowerOfTen(unsigned long n) {
  // Each power is held through a unique_ptr, so a pointer returned earlier stays valid when a
  // later, larger n resizes the vector.
  static std::vector<std::unique_ptr<Mpz>> powers;
  if (powers.size() <= n) powers.resize(n + 1);
  if (!powers[n]) {
    powers[n] = std::make_unique<Mpz>();
    mpz_ui_pow_ui(powers[n]->get(), 10, n);
  }
  return powers[n]->get();
}

struct KindParameters {
  int precision;       // P: bits of the significand, the implicit one included
  int bias;            // the largest finite binade's exponent
  int fractionBits;
  int storageBits;
  std::int64_t qmin;   // exponent of the smallest subnormal
};

// Binary128 and any other value leave the switch and take the return after it.
KindParameters ParametersOf(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return {24, 127, 23, 32, -149};
    case RealKind::Binary64: return {53, 1023, 52, 64, -1074};
    case RealKind::Binary128: break;
  }
  return {113, 16383, 112, 128, -16494};
}

// The infinity pattern is an all-ones exponent field with a zero fraction; for binary32 that is
// (2^8 - 1) << 23 = 0x7F800000, and one less is the largest finite magnitude. Nearest modes go to
// infinity, Up and Down go there only when rounding away from zero, and TowardZero never does; the
// caller adds the sign.
uint128 OverflowEncoding(const KindParameters& k, bool negative, RoundingMode mode) {
  const uint128 infinity = ((static_cast<uint128>(1) << (k.storageBits - 1 - k.fractionBits)) - 1)
                           << k.fractionBits;
  bool toInfinity = mode == RoundingMode::NearestEven || mode == RoundingMode::NearestAway ||
                    (mode == RoundingMode::Up && !negative) || (mode == RoundingMode::Down && negative);
  return toInfinity ? infinity : infinity - 1;
}

}  // namespace

std::array<uint128, 5> OracleEncodings(bool negative, std::string_view digits, std::int64_t exponent,
                                       RealKind kind) {
  const KindParameters k = ParametersOf(kind);
  const uint128 sign = negative ? static_cast<uint128>(1) << (k.storageBits - 1) : 0;
  std::array<uint128, 5> out{};
  Mpz num;
  Mpz den;
  // An empty digit string is read as zero, and a zero value returns a signed zero in every mode.
  const std::string text(digits.empty() ? std::string("0") : std::string(digits));
  mpz_set_str(num.get(), text.c_str(), 10);
  if (mpz_sgn(num.get()) == 0) {
    out.fill(sign);
    return out;
  }
  mpz_set_ui(den.get(), 1);
  // The value is num / den, with den either 1 or 10^-exponent, so both stay integers.
  if (exponent >= 0) {
    mpz_mul(num.get(), num.get(), PowerOfTen(static_cast<unsigned long>(exponent)));
  } else {
    mpz_set(den.get(), PowerOfTen(static_cast<unsigned long>(-exponent)));
  }
  // The binade: 2^E <= value < 2^(E+1).
  std::int64_t e = static_cast<std::int64_t>(mpz_sizeinbase(num.get(), 2)) -
                   static_cast<std::int64_t>(mpz_sizeinbase(den.get(), 2));
  // The bit-length difference is either the binade or one above it; if the scaled quotient is
  // below 1, the estimate was one too high. For example, 3 = 3/1 gives 2 - 1 = 1 and 3/2 >= 1, so
  // E = 1; 0.5 = 5/10 gives 3 - 4 = -1 and 10/10 >= 1, so E = -1.
  Mpz a;
  Mpz b;
  auto scaleTo = [&](std::int64_t q) {  // a / b = value / 2^q
    mpz_set(a.get(), num.get());
    mpz_set(b.get(), den.get());
    if (q >= 0) {
      mpz_mul_2exp(b.get(), b.get(), static_cast<mp_bitcnt_t>(q));
    } else {
      mpz_mul_2exp(a.get(), a.get(), static_cast<mp_bitcnt_t>(-q));
    }
  };
  scaleTo(e);
  if (mpz_cmp(a.get(), b.get()) < 0) --e;
  // A binade above the largest finite one overflows in every mode before any rounding.
  if (e > k.bias) {
    for (std::size_t i = 0; i < kAllModes.size(); ++i) out[i] = sign | OverflowEncoding(k, negative, kAllModes[i]);
    return out;
  }
  // Leaves P significant bits above the unit, clamped to the subnormal unit; for the value 1 in
  // binary32, e = 0 gives q = -23 and a floor of 2^23.
  const std::int64_t q = e - k.precision + 1 > k.qmin ? e - k.precision + 1 : k.qmin;
  scaleTo(q);
  Mpz m;
  Mpz r;
  mpz_fdiv_qr(m.get(), r.get(), a.get(), b.get());
  const bool exact = mpz_sgn(r.get()) == 0;
  // Doubling the remainder lets half be compared without fractions: below zero means under half a
  // unit, zero means an exact tie, above zero means over half.
  mpz_mul_2exp(r.get(), r.get(), 1);
  const int half = mpz_cmp(r.get(), b.get());  // the remainder against half a unit
  const uint128 floor = ToUint128(m.get());
  for (std::size_t i = 0; i < kAllModes.size(); ++i) {
    bool up = false;
    switch (kAllModes[i]) {
      case RoundingMode::NearestEven: up = half > 0 || (half == 0 && (floor & 1) != 0); break;
      case RoundingMode::NearestAway: up = half >= 0; break;
      case RoundingMode::TowardZero: break;
      case RoundingMode::Up: up = !exact && !negative; break;
      case RoundingMode::Down: up = !exact && negative; break;
    }
    uint128 significand = floor + (up ? 1 : 0);
    std::int64_t lsb = q;
    // Rounding 2^P - 1 up carries into a P+1-bit significand, so it is halved and the unit moves
    // up one; that carry can itself overflow, which the next check catches.
    if (significand == static_cast<uint128>(1) << k.precision) {
      significand >>= 1;
      ++lsb;
    }
    if (lsb + k.precision - 1 > k.bias) {
      out[i] = sign | OverflowEncoding(k, negative, kAllModes[i]);
      continue;
    }
    const uint128 hidden = static_cast<uint128>(1) << k.fractionBits;
    uint128 bits = significand;  // subnormal: biased exponent 0
    // A significand below the hidden bit is subnormal and keeps exponent field 0. Otherwise the
    // biased exponent is lsb + fractionBits + bias: the value 1 in binary32 gives -23 + 23 + 127 =
    // 127, that is 0x3F800000, and the smallest normal, at lsb -149, gets field 1.
    if (significand >= hidden) {
      const auto biased = static_cast<uint128>(lsb + k.fractionBits + k.bias);
      bits = (biased << k.fractionBits) | (significand - hidden);
    }
    out[i] = sign | bits;
  }
  return out;
}

// The cases ------------------------------------------------------------------

namespace {

// The unsigned value is digits x 10^exponent.
struct Decimal {
  std::string digits;
  std::int64_t exponent = 0;
  bool longer = false;  // the value has more digits than these, all cut off
};

// k x 2^q exactly, in decimal.
Decimal DecimalOfDyadic(uint128 k, std::int64_t q) {
  Mpz v;
  SetUint128(v.get(), k);
  Decimal d;
  if (q >= 0) {
    mpz_mul_2exp(v.get(), v.get(), static_cast<mp_bitcnt_t>(q));
  } else {
    Mpz five;
    mpz_ui_pow_ui(five.get(), 5, static_cast<unsigned long>(-q));
    mpz_mul(v.get(), v.get(), five.get());
    d.exponent = q;
  }
  // Only the leading digits are ever used: the rest is cut off here,
  // which spares writing out thousands of digits.
  const std::size_t length = mpz_sizeinbase(v.get(), 10);
  // longer is set only when the dropped digits are not all zero.
  if (length > 140) {
    const unsigned long drop = static_cast<unsigned long>(length - 140);
    d.longer = !mpz_divisible_p(v.get(), PowerOfTen(drop));
    mpz_tdiv_q(v.get(), v.get(), PowerOfTen(drop));
    d.exponent += static_cast<std::int64_t>(drop);
  }
  // mpz_sizeinbase in base 10 can count one digit too many, so the buffer has room for that and
  // the terminator, and resize trims the string back to what mpz_get_str actually wrote.
  std::string text(mpz_sizeinbase(v.get(), 10) + 2, '\0');
  mpz_get_str(text.data(), 10, v.get());
  text.resize(std::string(text.c_str()).size());
  d.digits = text;
  return d;
}

// At most `length` digits: the longer ones cut (just below the value), and
// then, when `above`, one unit of the last kept digit added (just above it).
Decimal Cut(Decimal d, std::size_t length, bool above) {
  // If the digits were already marked longer but fit, length shrinks to their size, so nothing is
  // dropped but above still adds one unit, since the true value is larger.
  if (d.digits.size() > length || d.longer) {
    if (d.digits.size() < length) length = d.digits.size();
    d.exponent += static_cast<std::int64_t>(d.digits.size() - length);
    d.digits.resize(length);
    if (above) {
      std::size_t i = d.digits.size();
      while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
      // An all-nines run carries into a new leading digit, so "999" becomes "1000" with the
      // exponent unchanged: the same value, with one digit more than length.
      if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
      } else {
        ++d.digits[i - 1];
      }
    }
  }
  return d;
}

struct Range {
  KindParameters k;
  std::int64_t qmaxLsb;      // the lsb exponent of the largest binade
  std::int64_t lowestPower;  // the decade of the smallest subnormal
  std::int64_t highestPower; // the decade of the largest finite value
};

Range RangeOf(RealKind kind) {
  const KindParameters k = ParametersOf(kind);
  switch (kind) {
    case RealKind::Binary32: return {k, 127 - 23, -46, 38};
    case RealKind::Binary64: return {k, 1023 - 52, -324, 308};
    case RealKind::Binary128: break;
  }
  return {k, 16383 - 112, -4966, 4932};
}

}  // namespace

// The same seed always replays the same sequence of cases.
DecimalCaseSource::DecimalCaseSource(RealKind kind, std::uint64_t seed) : kind_(kind), state_(seed) {}

// Advances the state by a fixed odd step, then mixes it with xor-shifts and multiplies; the only
// state is state_.
std::uint64_t DecimalCaseSource::Random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

DecimalCase DecimalCaseSource::Next() {
  const Range range = RangeOf(kind_);
  const KindParameters& k = range.k;
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(Random() % static_cast<std::uint64_t>(hi - lo + 1));
  };
  // A normal significand has its top bit set, so binary32 draws from [2^23, 2^24); a subnormal one
  // draws from 1 to 2^23 - 1 and is never zero.
  auto significand = [&](bool subnormal) {
    const uint128 r = (static_cast<uint128>(Random()) << 64) | Random();
    const uint128 top = static_cast<uint128>(1) << (k.precision - 1);
    return subnormal ? 1 + r % (top - 1) : top | (r & (top - 1));
  };
  // Lsb exponents whose halfway points have at most about 120 digits.
  const std::int64_t fitsLow = -static_cast<std::int64_t>((120 - (k.precision * 0.30103 + 1)) / 0.69897) + 1;
  // log10 2 and log10 5 estimate the digit count: a negative lsb puts 5^-q into the digits.
  // Binary64 gives -(103.05 / 0.69897) + 1 = -146 at the low end, and 395 x 0.30103 is about 119
  // digits at the high end.
  const std::int64_t fitsHigh = 395 - k.precision;
  // Half the draws stay inside that window, so their exact halfway points survive the cut to 120
  // digits untouched.
  auto anyLsb = [&]() {
    if (Random() % 2 == 0) {
      return uniform(fitsLow > k.qmin ? fitsLow : k.qmin, fitsHigh < range.qmaxLsb ? fitsHigh : range.qmaxLsb);
    }
    return uniform(k.qmin, range.qmaxLsb);
  };
  auto randomDigits = [&](std::int64_t leadingPower) {
    const std::size_t n = Random() % 4 == 0 ? 1 + Random() % 120 : 1 + Random() % 25;
    Decimal d;
    d.digits.resize(n);
    for (char& c : d.digits) c = static_cast<char>('0' + Random() % 10);
    d.digits[0] = static_cast<char>('1' + Random() % 9);
    // Puts the leading digit at 10^leadingPower: three digits with leading power 5 give exponent
    // 3, so "123e3" is 123000.
    d.exponent = leadingPower - static_cast<std::int64_t>(n) + 1;
    return d;
  };
  auto nearby = [&](const Decimal& exact) {  // exact, or cut below or above at some length
    const std::size_t shortest = static_cast<std::size_t>(k.precision * 0.30103) + 1;
    std::size_t length = 120;
    // Two thirds of the cases keep up to 120 digits; the rest are cut at a random length from the
    // shortest round-tripping length up to 120.
    if (Random() % 3 == 0) length = shortest + Random() % (120 - shortest + 1);
    return Cut(exact, length, Random() % 2 == 0);
  };

  DecimalCase c;
  Decimal d;
  // Halfway gets two of the six slots, so it is drawn twice as often as each other family.
  switch (count_++ % 6) {
    case 0:
      c.family = "random";
      d = randomDigits(uniform(range.lowestPower - 3, range.highestPower + 3));
      break;
    case 1:
    case 2: {
      c.family = "halfway";
      const bool subnormal = Random() % 8 == 0;
      const std::int64_t q = subnormal ? k.qmin : anyLsb();
      // 2s + 1 units of 2^(q-1) is exactly the midpoint between s x 2^q and (s + 1) x 2^q.
      d = nearby(DecimalOfDyadic(2 * significand(subnormal) + 1, q - 1));
      break;
    }
    case 3:
      c.family = "representable";
      d = nearby(DecimalOfDyadic(significand(false), anyLsb()));
      break;
    case 4:
      c.family = "subnormal";
      if (Random() % 3 == 0) {
        d = randomDigits(uniform(range.lowestPower, range.lowestPower + k.precision * 0.30103 + 1));
      } else {
        const uint128 s = significand(true);
        d = nearby(Random() % 2 == 0 ? DecimalOfDyadic(s, k.qmin) : DecimalOfDyadic(2 * s + 1, k.qmin - 1));
      }
      break;
    default: {
      c.family = "edge";
      const uint128 top = static_cast<uint128>(1) << (k.precision - 1);
      switch (Random() % 8) {
        case 0: d = nearby(DecimalOfDyadic(2 * top - 1, range.qmaxLsb)); break;          // largest finite
        case 1: d = nearby(DecimalOfDyadic(4 * top - 1, range.qmaxLsb - 1)); break;      // its halfway to overflow
        // qmaxLsb + P equals bias + 1, the first power of two past the finite range.
        case 2: d = nearby(DecimalOfDyadic(1, range.qmaxLsb + k.precision)); break;      // 2^(emax+1)
        case 3: d = nearby(DecimalOfDyadic(1, k.qmin)); break;                           // smallest subnormal
        case 4: d = nearby(DecimalOfDyadic(1, k.qmin - 1)); break;                       // half of it
        // Exactly the midpoint between the largest subnormal and the smallest normal, which is
        // 2top units of 2^(qmin-1).
        case 5: d = nearby(DecimalOfDyadic(2 * top - 1, k.qmin - 1)); break;             // below the smallest normal
        case 6: d = randomDigits(uniform(range.highestPower + 1, range.highestPower + 40)); break;
        default: d = randomDigits(uniform(range.lowestPower - 40, range.lowestPower - 1)); break;
      }
      break;
    }
  }
  // Leading zeros, or a trailing zero with the exponent lowered ("15e-1" to "150e-2"), change the
  // spelling but not the value.
  if (Random() % 16 == 0) d.digits.insert(0, "00");
  if (Random() % 16 == 0) {
    d.digits += "0";
    --d.exponent;
  }
  c.negative = Random() % 2 == 0;
  c.digits = d.digits;
  c.exponent = d.exponent;
  return c;
}

std::string Hex(uint128 bits, RealKind kind) {
  // The width is fixed at storage bits / 4, so a binary32 encoding always prints as 8 digits,
  // written from the last nibble backwards.
  const int nibbles = FormatOf(kind).storageBits / 4;
  std::string s(static_cast<std::size_t>(nibbles), '0');
  for (int i = nibbles - 1; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[static_cast<unsigned>(bits & 15)];
    bits >>= 4;
  }
  return s;
}

std::string Describe(const DecimalCase& c, RealKind kind, RoundingMode mode) {
  // The name tables are indexed by the enums' integer values, so their order must follow the
  // enumerators; a case prints like "halfway: -15e-1 to binary64 in Up".
  static const char* const kModes[] = {"NearestEven", "TowardZero", "Up", "Down", "NearestAway"};
  static const char* const kKinds[] = {"binary32", "binary64", "binary128"};
  return std::string(c.family) + ": " + (c.negative ? "-" : "") + c.digits + "e" + std::to_string(c.exponent) +
         " to " + kKinds[static_cast<int>(kind)] + " in " + kModes[static_cast<int>(mode)];
}

}  // namespace qmr::test
