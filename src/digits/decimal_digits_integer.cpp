#include "digits/decimal_digits_integer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_128.h"
#include "digits/powers_of_ten_64.h"
#include "digits/rounding_decision.h"
#include "digits/short_bytes.h"
#include "numeric/binary128.h"

namespace qmr {
namespace {

int TrailingZeros(uint128 v) {
  const auto low = static_cast<std::uint64_t>(v);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<std::uint64_t>(v >> 64));
}

// |v| as an integer below 2^128, when it is one. v = m * 2^e exactly: with
// e >= 0 it is whole, and fits while m's bits and e add up to at most 128;
// with e < 0 it is whole when the e lowest bits of m are all zero.
bool WholeValue(const DecodedReal& v, uint128& whole) {
  if (v.exponent >= 0) {
    if (BitLength(v.significand) + v.exponent > 128) return false;
    whole = v.significand << v.exponent;
    return true;
  }
  if (v.exponent < -127 || TrailingZeros(v.significand) < -v.exponent) return false;
  whole = v.significand >> -v.exponent;
  return true;
}

// What lies below the cut r in units of 10^d, 1 <= d <= 38, 0 <= r < 10^d:
// 10^d is even, so one half is the integer 10^d / 2 and both tests are exact.
digit_assembly::Discarded Below(uint128 r, int d) {
  const uint128 half = kPowersOfTen128[static_cast<std::size_t>(d)] / 2;
  return {r >= half, r != 0 && r != half};
}

// whole / unit and its remainder; one 64-bit division when both fit in 64
// bits (every binary32 whole number, many binary64 ones), which costs a
// fraction of the library's 128-bit division.
void Divide(uint128 whole, uint128 unit, uint128& quotient, uint128& remainder) {
  if ((whole >> 64) == 0 && (unit >> 64) == 0) {
    const auto w = static_cast<std::uint64_t>(whole);
    const auto u = static_cast<std::uint64_t>(unit);
    quotient = w / u;
    remainder = w % u;
    return;
  }
  quotient = whole / unit;
  remainder = whole - quotient * unit;
}

// 2^(b-1) <= whole < 2^b and 10^(k-1) <= 2^(b-1) < 10^k, so whole has k or
// k + 1 digits; k <= FloorLog10Pow2(127) + 1 = 39, and 10^39 > 2^128 > whole.
std::int32_t DigitCount(uint128 whole) {
  const int b = BitLength(whole);
  std::int32_t x0 = FloorLog10Pow2(b - 1) + 1;
  if (x0 < 39 && whole >= kPowersOfTen128[static_cast<std::size_t>(x0)]) ++x0;
  return x0;
}

}  // namespace

bool RoundDigitsInteger(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out) {
  assert(v.cls == RealClass::Finite && c >= 1 && c <= 19);
  uint128 whole = 0;
  if (!WholeValue(v, whole)) return false;
  const std::int32_t x0 = DigitCount(whole);
  if (c >= x0) {
    // Every digit is kept, and c - x0 zeros after them: q < 10^c fits 64 bits.
    out.q = static_cast<std::uint64_t>(whole) * kPowersOfTen64[static_cast<std::size_t>(c - x0)];
    out.exponent = x0;
    return true;
  }
  // 1 <= d <= 38: the cut is one exact division.
  const int d = x0 - c;
  uint128 q = 0;
  uint128 r = 0;
  Divide(whole, kPowersOfTen128[static_cast<std::size_t>(d)], q, r);
  const digit_assembly::Discarded below = Below(r, d);
  // q is below 10^c.
  out = digit_assembly::RoundKept(rounding, v.negative, below, static_cast<std::uint64_t>(q), c, x0);
  return true;
}

bool RoundDigitsInteger(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out) {
  assert(v.cls == RealClass::Finite && c >= 1 && c <= digit_assembly::kMaxComputedDigits);
  uint128 whole = 0;
  if (!WholeValue(v, whole)) return false;
  const std::int32_t x0 = DigitCount(whole);
  if (c >= x0) {
    // Every digit is kept, and c - x0 zeros after them.
    out = {whole, x0, c - x0};
    return true;
  }
  const int d = x0 - c;
  uint128 q = 0;
  uint128 r = 0;
  Divide(whole, kPowersOfTen128[static_cast<std::size_t>(d)], q, r);
  out = digit_assembly::RoundKept(rounding, v.negative, Below(r, d), q, c, x0);
  return true;
}

bool GenerateDigitsInteger(const DigitRequest& request, std::span<char> workspace, DigitResult& result) {
  using namespace digit_assembly;
  const DecodedReal v = Decode(request.value);
  if (v.cls != RealClass::Finite) return false;
  uint128 whole = 0;
  if (!WholeValue(v, whole)) return false;

  const std::int32_t x0 = DigitCount(whole);

  const std::int64_t n = RequestedCount(request, x0);
  if (n <= 0) {
    // The whole value is discarded: in units of the last place it is
    // whole / 10^(x0 - n), below 1/10 when n < 0, and in [1/10, 1) when n = 0,
    // where it is compared with one half (10^39 / 2 exceeds every whole).
    Discarded below{false, true};
    if (n == 0 && x0 <= 38) below = Below(whole, x0);
    result = BelowLastPlace(request, v.negative, x0, n, below.round, below.sticky, workspace);
    return true;
  }

  const int c = static_cast<int>(std::min<std::int64_t>(n, kMaxComputedDigits));
  assert(static_cast<std::size_t>(c) + 1 <= workspace.size());
  char* out = workspace.data() + 1;
  Discarded below;
  if (c >= x0) {
    // Every digit is kept; the places after them are zeros, filled first
    // and the digits written over them, so that the fill's branches depend
    // on c alone, not on the number's length.
    FillShort(out, '0', static_cast<std::size_t>(c));
    WriteDigits128(whole, x0, out);
  } else {
    // 1 <= d <= 38: the cut is one exact division.
    const int d = x0 - c;
    uint128 q = 0;
    uint128 r = 0;
    Divide(whole, kPowersOfTen128[static_cast<std::size_t>(d)], q, r);
    below = Below(r, d);
    WriteDigits128(q, c, out);
  }
  FinishDigits(request, v.negative, x0, n, c, below.round, below.sticky, workspace, result);
  return true;
}

}  // namespace qmr
