#pragma once
// The steps that every digit generation path shares once it knows the value's
// decimal exponent: how many digits the request wants, the special results,
// and turning kept digits plus the description of the discarded part into the
// final result (rounding, carry into a new leading digit, trailing zeros).
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/real_value.h"
#include "digits/digit_request.h"
#include "digits/powers_of_ten_128.h"
#include "digits/powers_of_ten_64.h"
#include "digits/rounding_decision.h"

namespace qmr::digit_assembly {

// At most this many significant digits are ever computed.
inline constexpr int kMaxComputedDigits = 37;

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(std::uint32_t pair, char* out) {
  out[0] = kDigitPairs[2 * pair];
  out[1] = kDigitPairs[2 * pair + 1];
}

// The 8 digits of x < 10^8 as eight characters in one word, the first digit
// in the lowest byte (the order memory has on a little-endian machine). The
// number is split in lanes that never carry into each other: two halves of
// four digits in 32-bit lanes, each into two pairs in 16-bit lanes, each pair
// into two digits in bytes. The divisions are multiplications, exact in
// their range: floor(y * 5243 / 2^19) = floor(y / 100) for y < 43699 (a lane
// holds y < 10^4, so y * 5243 < 2^26 stays inside it), and
// floor(y * 103 / 2^10) = floor(y / 10) for y < 179 (y < 100 here,
// y * 103 < 2^14). The unit tests compare every x below 10^8 with plain
// division.
inline std::uint64_t EightDigits(std::uint32_t x) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t v = (x / 10000) | (std::uint64_t{x % 10000} << 32);
  const std::uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007F0000007Full;
  v = hundreds | ((v - hundreds * 100) << 16);
  const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Full;
  v = tens | ((v - tens * 10) << 8);
  return v + 0x3030303030303030ull;
}

// The c decimal digits of q (q < 10^c, c <= 19), leading zeros included.
// Inline: the fast paths write every digit through it. Eight digits at a
// time from the right, each eight one store; the first c mod 8 digits are the
// last bytes of their eight-digit word, stored 4, 2 and 1 at a time.
inline void WriteDigits(std::uint64_t q, int c, char* out) {
  int i = c;
  while (i >= 8) {
    i -= 8;
    const std::uint64_t eight = EightDigits(static_cast<std::uint32_t>(q % 100000000));
    std::memcpy(out + i, &eight, 8);
    q /= 100000000;
  }
  if (i == 0) return;
  // One digit left (ES's d = 16 and d = 8 leave one before the point): the
  // eight-digit word below would cost a dozen times as much.
  if (i == 1) {
    *out = static_cast<char>('0' + q);
    return;
  }
  // q < 10^i, i < 8: its eight-digit word starts with 8 - i zeros.
  std::uint64_t rest = EightDigits(static_cast<std::uint32_t>(q)) >> (8 * (8 - i));
  if ((i & 4) != 0) {
    const auto four = static_cast<std::uint32_t>(rest);
    std::memcpy(out, &four, 4);
    out += 4;
    rest >>= 32;
  }
  if ((i & 2) != 0) {
    const auto two = static_cast<std::uint16_t>(rest);
    std::memcpy(out, &two, 2);
    out += 2;
    rest >>= 16;
  }
  if ((i & 1) != 0) *out = static_cast<char>(rest);
}

namespace reciprocal {

// floor(q / 10^d) = floor(floor(q / 2^d) / 5^d), and for n = floor(q / 2^d)
// below 2^b the division by 5^d is a multiplication by m = ceil(2^k / 5^d):
// floor(n * m / 2^k) = floor(n / 5^d) for every n < 2^b when
// m * 5^d - 2^k <= 2^(k - b) (Granlund and Montgomery, division by invariant
// integers). m = high * 2^64 + low, with k >= 128 and high below 2^63.
struct Reciprocal {
  std::uint64_t high;
  std::uint64_t low;
  std::uint64_t fivePower;  // 5^d
  int d;
  int k;
};

// m * 5^d = t * 2^64 + u with u < 2^64; it lies in [2^k, 2^k + 2^(k-b)]
// exactly when t = 2^(k-64) and u <= 2^(k-b).
constexpr bool HoldsTheBound(const Reciprocal& r, int b) {
  const uint128 low = static_cast<uint128>(r.low) * r.fivePower;
  const uint128 t = static_cast<uint128>(r.high) * r.fivePower + (low >> 64);
  return t == (static_cast<uint128>(1) << (r.k - 64)) &&
         static_cast<std::uint64_t>(low) <= (std::uint64_t{1} << (r.k - b));
}

// d = 19 for q < 2^127: n < 2^108, 5^19 has 45 bits, m 109.
inline constexpr Reciprocal kTenTo19{0x1D83C94FB6D2ull, 0xAC34A5663D3C7A0Eull, 19073486328125ull, 19, 153};
static_assert(HoldsTheBound(kTenTo19, 108));
// d = 16 for q < 2^127: n < 2^111, 5^16 has 38 bits, m 112.
inline constexpr Reciprocal kTenTo16{0xE69594BEC44Dull, 0xE15B4C2EBE68798Aull, 152587890625ull, 16, 149};
static_assert(HoldsTheBound(kTenTo16, 111));

// floor(q / 10^r.d) for q < 2^127: a 128-bit division is a library call
// several times as slow.
inline uint128 Divide(uint128 q, const Reciprocal& r) {
  assert((q >> 127) == 0);
  const uint128 n = q >> r.d;
  const auto n0 = static_cast<std::uint64_t>(n);
  const auto n1 = static_cast<std::uint64_t>(n >> 64);
  const uint128 p00 = static_cast<uint128>(n0) * r.low;
  const uint128 p01 = static_cast<uint128>(n0) * r.high;
  const uint128 p10 = static_cast<uint128>(n1) * r.low;
  const uint128 p11 = static_cast<uint128>(n1) * r.high;
  // n * m = p11 2^128 + (p01 + p10) 2^64 + p00, below 2^(b + 112) <= 2^223.
  const uint128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  const uint128 high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
  return high >> (r.k - 128);
}

}  // namespace reciprocal

// floor(q / 10^19) for q < 2^127.
inline std::uint64_t DivideByTenTo19(uint128 q) {
  return static_cast<std::uint64_t>(reciprocal::Divide(q, reciprocal::kTenTo19));
}

// floor(q / 10^16) for q < 2^127; below 2^74.
inline uint128 DivideByTenTo16(uint128 q) { return reciprocal::Divide(q, reciprocal::kTenTo16); }

// The 16 digits of x < 10^16, leading zeros included: two eight-digit words.
// With SSE2 the two words are made side by side, the same lane splits as
// EightDigits's in the two halves of one 16-byte register: the vector
// multiplications do eight lanes at once where the scalar ones do two, and
// a long request writes two sixteens. The divisions are again exact
// multiplications: floor(y * 109951163 / 2^40) = floor(y / 10^4) for
// y < 10^8 (109951163 * 10^4 - 2^40 = 2224, and 2224 y < 2^40);
// floor(y * 5243 / 2^19) = floor(y / 100) for y < 10^4 as above, the high
// half of the 16-bit product shifted by 3 more; floor(z * 6554 / 2^16) =
// floor(z / 10) for z < 100 (6554 * 10 - 2^16 = 4, and 4 z < 2^16). The unit
// tests write every x below 10^8 in both halves.
inline void WriteSixteen(std::uint64_t x, char* out) {
  const std::uint64_t high = x / 100000000;
  const std::uint64_t low = x - high * 100000000;
#if defined(__SSE2__)
  static_assert(std::endian::native == std::endian::little);
  // Two 64-bit lanes, the first digits in the lower: y < 10^8 each.
  const __m128i y = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
  const __m128i fours = _mm_srli_epi64(_mm_mul_epu32(y, _mm_set1_epi64x(109951163)), 40);
  const __m128i lastFours = _mm_sub_epi64(y, _mm_mul_epu32(fours, _mm_set1_epi64x(10000)));
  // Four 32-bit lanes of four digits each.
  const __m128i v4 = _mm_or_si128(fours, _mm_slli_epi64(lastFours, 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(v4, _mm_set1_epi32(5243)), 3);
  const __m128i lastTwos = _mm_sub_epi16(v4, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100)));
  // Eight 16-bit lanes of two digits each.
  const __m128i v2 = _mm_or_si128(hundreds, _mm_slli_epi32(lastTwos, 16));
  const __m128i tens = _mm_mulhi_epu16(v2, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(v2, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i digits = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_set1_epi8('0')));
#else
  const std::uint64_t first = EightDigits(static_cast<std::uint32_t>(high));
  const std::uint64_t second = EightDigits(static_cast<std::uint32_t>(low));
  std::memcpy(out, &first, 8);
  std::memcpy(out + 8, &second, 8);
#endif
}

// The c digits of q < 10^c, c <= 38: the last 16 apart, then the next 16
// when more than 19 are left, and what is left in one 64-bit number. Every
// piece of the 37 digits is then a sixteen but the first, of 4 to 6 digits.
inline void WriteDigits128(uint128 q, int c, char* out) {
  constexpr std::uint64_t kTen16 = 10000000000000000ull;
  if (c <= 19) {
    WriteDigits(static_cast<std::uint64_t>(q), c, out);
    return;
  }
  const uint128 high = DivideByTenTo16(q);
  const auto low = static_cast<std::uint64_t>(q - high * kTen16);
  if (c <= 35) {
    WriteSixteen(low, out + (c - 16));
    WriteDigits(static_cast<std::uint64_t>(high), c - 16, out);
    return;
  }
  // high < 10^22 < 2^74: high / 2^16 fits 64 bits, and the division by 5^16 is a 64-bit one.
  const std::uint64_t top = static_cast<std::uint64_t>(high >> 16) / reciprocal::kTenTo16.fivePower;
  const auto middle = static_cast<std::uint64_t>(high - static_cast<uint128>(top) * kTen16);
  // The first i = c - 32 digits, 4 <= i <= 6, are the last i of top's
  // eight-digit word: stored whole at the start, its bytes past the i are
  // written over by the sixteens after it. One store, where a store of 4,
  // 2 and 1 bytes would branch on the decade a value falls in.
  const int i = c - 32;
  const std::uint64_t first = EightDigits(static_cast<std::uint32_t>(top)) >> (8 * (8 - i));
  std::memcpy(out, &first, 8);
  WriteSixteen(middle, out + i);
  WriteSixteen(low, out + i + 16);
}

// What was discarded below the last kept digit, for the rounding decision:
// round = the discarded part is at least one half, sticky = it is neither 0
// nor one half.
struct Discarded {
  bool round = false;
  bool sticky = false;
};

// The fast paths see the discarded part as g / 2^128 (g: the 128 bits below
// the last kept digit's place). With `below` set, bits under g are not zero.
inline Discarded FromExactFraction(uint128 g, bool below) {
  constexpr uint128 kHalf = static_cast<uint128>(1) << 127;
  return {g >= kHalf, below || (g != 0 && g != kHalf)};
}

// The same when the true fraction is only known to lie in [g, g + slack)
// units of 2^-128: false when that interval could hold 0, one half or 1 (an
// exact cut, a tie, a carry into the kept digits), where only the exact path
// can decide.
inline bool FromFractionInterval(uint128 g, uint128 slack, Discarded& out) {
  constexpr uint128 kHalf = static_cast<uint128>(1) << 127;
  if (g == 0 || g > ~slack) return false;
  if (g + slack <= kHalf) {
    out = {false, true};
  } else if (g > kHalf) {
    out = {true, true};
  } else {
    return false;
  }
  return true;
}

// Applies the rounding decision to `kept`, the c digits (1 <= c <= 19) of
// decimal exponent x that were kept, and gives them as one integer: 99..9
// rounded up becomes the c digits 10..0 one decade higher.
inline RoundedDigits RoundKept(RoundingMode rounding, bool negative, Discarded below, std::uint64_t kept,
                               int c, std::int32_t x) {
  if (RoundsUp(rounding, below.round, below.sticky, (kept & 1) != 0, negative)) {
    ++kept;
    if (kept == kPowersOfTen64[static_cast<std::size_t>(c)]) {
      kept = kPowersOfTen64[static_cast<std::size_t>(c - 1)];
      ++x;
    }
  }
  return {kept, x};
}

// The same for c digits, 1 <= c <= 37, kept in one 128-bit integer.
inline LongRoundedDigits RoundKept(RoundingMode rounding, bool negative, Discarded below, uint128 kept, int c,
                                   std::int32_t x) {
  if (RoundsUp(rounding, below.round, below.sticky, (kept & 1) != 0, negative)) {
    ++kept;
    if (kept == kPowersOfTen128[static_cast<std::size_t>(c)]) {
      kept = kPowersOfTen128[static_cast<std::size_t>(c - 1)];
      ++x;
    }
  }
  return {kept, x, 0};
}

// The same decision for a fixed-point cut: `kept` counts units of the last
// place asked for, however many digits that is, so a carry needs no new
// decade, only one unit more. Added, not branched on: the decision goes
// either way from one value to the next.
inline std::uint64_t RoundKeptUnits(RoundingMode rounding, bool negative, Discarded below, std::uint64_t kept) {
  return kept + static_cast<std::uint64_t>(RoundsUp(rounding, below.round, below.sticky, (kept & 1) != 0, negative));
}

// Adds one unit in the last place of the c digits at `digits`, the carry
// running through nines. Returns true when it ran out of the first digit:
// the c digits were all nines, are now all zeros, and the carry is a new
// leading "1" that the caller places.
inline bool AddUnitInLastPlace(char* digits, std::int64_t c) {
  std::int64_t i = c - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i < 0) return true;
  ++digits[i];
  return false;
}

// Rounding a string of digits already made to fewer of them: the `count`
// digits at `digits` (positions past them read '0'), cut after the first
// `keep` (0 <= keep). The dropped digits are all that is discarded, so they
// alone make round and sticky; `mode` and the sign decide through RoundsUp.
// Example: "9996" cut after 3, NearestAway: rounds up, the carry runs out.
//
// Whether the cut rounds up, the digits unchanged.
bool CutRoundsUp(const char* digits, std::int64_t count, std::int64_t keep, RoundingMode mode, bool negative);

// Whether the cut rounds up and the carry runs out of the first digit (the
// kept digits all nines), without changing the digits. Inline: G asks it of
// every probe, and nearly every probe answers at its first digit.
inline bool CutCarriesOut(const char* digits, std::int64_t count, std::int64_t keep, RoundingMode mode,
                          bool negative) {
  assert(keep >= 0);
  for (std::int64_t i = 0; i < keep; ++i) {
    if (i >= count || digits[i] != '9') return false;
  }
  return CutRoundsUp(digits, count, keep, mode, negative);
}

// The cut applied in place to the first `keep` digits (keep <= count);
// returns true when the carry ran out of the first digit (see
// AddUnitInLastPlace).
bool CutDigits(char* digits, std::int64_t count, std::int64_t keep, RoundingMode mode, bool negative);

// NaN, infinities and zeros: the results that need no digits.
DigitResult SpecialResult(const DecodedReal& v, std::span<char> workspace);

// n: the digits from the first significant one down to the last one asked
// for, given the decimal exponent x0 (10^(x0-1) <= |v| < 10^x0). May be <= 0
// in fixed-point mode.
// Inline: every path asks it once or twice per request.
inline std::int64_t RequestedCount(const DigitRequest& request, std::int32_t x0) {
  if (!request.fixed) {
    // Fewer than one significant digit is never asked for; answer one.
    assert(request.maxSignificant >= 1);
    return std::max<std::int64_t>(request.maxSignificant, 1);
  }
  return std::min<std::int64_t>(static_cast<std::int64_t>(x0) + request.fractionDigits,
                                request.maxSignificant);
}

// The kept digits are in workspace[1 .. c]; round and sticky describe what was
// discarded below the last of them. Applies the rounding decision and the
// carry, fills the positions after the c digits with '0' and builds the
// result in place (a result returned by value and copied on cost the fast
// paths a stalled load of what had just been stored).
void FinishDigits(const DigitRequest& request, bool negative, std::int32_t x0, std::int64_t n, int c,
                  bool round, bool sticky, std::span<char> workspace, DigitResult& result);

// The result of c significant digits already rounded as one integer
// (RoundedDigits): the digits written in workspace[1 .. c], the workspace
// prepared as FinishDigits leaves it.
void PlaceRounded(const RoundedDigits& rounded, int c, bool negative, std::span<char> workspace,
                  DigitResult& result);
// The same for 1 <= c <= 37 digits of a request for `count` >= c of them:
// the count past c are the zeros after them (decimal_digits.h). Its parts
// come by value: a 16-byte load of q from the struct the caller's path has
// just stored in two halves would wait for both stores.
void PlaceRounded(uint128 q, std::int32_t exponent, std::int32_t zeros, int c, std::int64_t count, bool negative,
                  std::span<char> workspace, DigitResult& result);

// Fixed-point mode with n <= 0: nothing is kept, the whole value is the
// discarded part. Either one unit in the last requested place or zero.
DigitResult BelowLastPlace(const DigitRequest& request, bool negative, std::int32_t x0, std::int64_t n,
                           bool round, bool sticky, std::span<char> workspace);

}  // namespace qmr::digit_assembly
