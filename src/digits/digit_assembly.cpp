#include "digits/digit_assembly.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "digits/rounding_decision.h"
#include "digits/short_bytes.h"

namespace qmr::digit_assembly {
namespace {

// The workspace is a leading spare '0', the digits, and '0's after them, so a
// caller that reads past the digits finds zeros. What follows the digits is
// mostly the two spare positions, so it is filled without a call to memset.
char* PrepareWorkspace(std::span<char> workspace, std::size_t keep) {
  assert(!workspace.empty());
  workspace[0] = '0';
  if (workspace.size() > keep + 1) {
    FillShort(workspace.data() + 1 + keep, '0', workspace.size() - 1 - keep);
  }
  return workspace.data() + 1;
}

std::int32_t ToExponent(std::int64_t x) {
  assert(x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max());
  x = std::clamp<std::int64_t>(x, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(x);
}

// What the digits after a cut describe: the first dropped digit says
// whether half was reached, any other nonzero digit (or a first one other
// than 0 and 5) that it was not exactly zero or half.
Discarded DroppedDigits(const char* digits, std::int64_t count, std::int64_t keep) {
  if (keep >= count) return {};
  const char first = digits[keep];
  bool rest = false;
  for (std::int64_t i = keep + 1; i < count && !rest; ++i) rest = digits[i] != '0';
  return {first >= '5', rest || (first != '0' && first != '5')};
}

}  // namespace

bool CutRoundsUp(const char* digits, std::int64_t count, std::int64_t keep, RoundingMode mode,
                 bool negative) {
  assert(keep >= 0);
  const Discarded dropped = DroppedDigits(digits, count, keep);
  // Nothing kept is the even number 0; past the digits every kept one is 0.
  const bool odd = keep > 0 && keep <= count && ((digits[keep - 1] - '0') & 1) != 0;
  return RoundsUp(mode, dropped.round, dropped.sticky, odd, negative);
}

bool CutDigits(char* digits, std::int64_t count, std::int64_t keep, RoundingMode mode, bool negative) {
  assert(keep >= 0 && keep <= count);
  if (!CutRoundsUp(digits, count, keep, mode, negative)) return false;
  return AddUnitInLastPlace(digits, keep);
}

DigitResult SpecialResult(const DecodedReal& v, std::span<char> workspace) {
  DigitResult r;
  switch (v.cls) {
    case RealClass::Infinity:
      r.status = DigitStatus::InfinityText;
      r.negative = v.negative;
      r.digits = "Infinity";
      r.count = 8;
      return r;
    case RealClass::NaN:
      r.status = DigitStatus::NaNText;
      r.negative = false;
      r.digits = "NaN";
      r.count = 3;
      return r;
    case RealClass::Zero:
    case RealClass::Finite: break;
  }
  r.status = DigitStatus::ZeroResult;
  r.negative = v.negative;
  r.exponent = 0;
  r.digits = workspace.empty() ? nullptr : PrepareWorkspace(workspace, 0);
  r.count = 0;
  return r;
}

void FinishDigits(const DigitRequest& request, bool negative, std::int32_t x0, std::int64_t n, int c,
                  bool round, bool sticky, std::span<char> workspace, DigitResult& result) {
  char* out = workspace.data() + 1;
  const bool odd = ((out[c - 1] - '0') & 1) != 0;
  std::int64_t x = x0;
  std::int64_t count = n;
  if (RoundsUp(request.rounding, round, sticky, odd, negative) && AddUnitInLastPlace(out, c)) {
    // 99..9 became 100..0: a new leading digit. In fixed-point mode the last
    // requested place is still where it was, one position further away.
    out[0] = '1';
    ++x;
    if (request.fixed) ++count;
  }
  // The caller sized the workspace for the request (see decimal_digits.h).
  assert(static_cast<std::size_t>(count) + 1 <= workspace.size());
  count = std::min<std::int64_t>(count, static_cast<std::int64_t>(workspace.size()) - 1);
  PrepareWorkspace(workspace, static_cast<std::size_t>(c));

  result.status = DigitStatus::DigitsReady;
  result.negative = negative;
  result.exponent = ToExponent(x);
  result.digits = out;
  result.count = static_cast<std::int32_t>(count);
}

void PlaceRounded(const RoundedDigits& rounded, int c, bool negative, std::span<char> workspace,
                  DigitResult& result) {
  assert(c >= 1 && c <= 19 && static_cast<std::size_t>(c) + 1 <= workspace.size());
  char* out = PrepareWorkspace(workspace, static_cast<std::size_t>(c));
  WriteDigits(rounded.q, c, out);
  result.status = DigitStatus::DigitsReady;
  result.negative = negative;
  result.exponent = rounded.exponent;
  result.digits = out;
  result.count = c;
}

void PlaceRounded(uint128 q, std::int32_t exponent, std::int32_t zeros, int c, std::int64_t count, bool negative,
                  std::span<char> workspace, DigitResult& result) {
  assert(c >= 1 && c <= kMaxComputedDigits && count >= c);
  assert(static_cast<std::size_t>(count) + 1 <= workspace.size());
  count = std::min<std::int64_t>(count, static_cast<std::int64_t>(workspace.size()) - 1);
  assert(zeros >= -1 && zeros < c && static_cast<std::size_t>(c) + 2 <= workspace.size());
  // The zeros after q's digits are the workspace's own, filled first. A q
  // of c + 1 digits (zeros = -1) puts its last zero in the place after the
  // c, over the fill's first, so that the fill starts after the c either
  // way and its branches depend on the request alone, not on the decade a
  // value falls in: for a request of c digits that is a byte or two, where
  // the digits' whole place would be a dozen stores. A whole number's
  // zeros (zeros > 0) start where its digits end, which varies from one
  // number to the next: there the whole workspace is filled, for the same
  // reason.
  char* out = PrepareWorkspace(workspace, zeros > 0 ? 0 : static_cast<std::size_t>(c));
  WriteDigits128(q, c - zeros, out);
  result.status = DigitStatus::DigitsReady;
  result.negative = negative;
  result.exponent = exponent;
  result.digits = out;
  result.count = static_cast<std::int32_t>(count);
}

DigitResult BelowLastPlace(const DigitRequest& request, bool negative, std::int32_t x0, std::int64_t n,
                           bool round, bool sticky, std::span<char> workspace) {
  DigitResult r;
  r.negative = negative;
  // Nothing is kept: q = 0, which is even.
  if (!RoundsUp(request.rounding, round, sticky, false, negative)) {
    r.status = DigitStatus::ZeroResult;
    r.digits = PrepareWorkspace(workspace, 0);
    return r;
  }
  assert(workspace.size() >= 2);
  char* out = PrepareWorkspace(workspace, 1);
  out[0] = '1';
  r.status = DigitStatus::DigitsReady;
  // One unit in the last requested place, which lies -n places below the
  // position of the value's first digit.
  r.exponent = ToExponent(1 + static_cast<std::int64_t>(x0) - n);
  r.digits = out;
  r.count = 1;
  return r;
}

}  // namespace qmr::digit_assembly
