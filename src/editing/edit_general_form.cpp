// General form (G): the fixed form for magnitudes that show d significant
// digits without an exponent, the exponent form otherwise. The choice is made
// on a probe, the value rounded to a fixed number of fraction digits, so that
// a value just below a power of ten that rounds up to it is judged by what
// the field would show.
#include "digits/digit_assembly.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

// 1 <= |value| < 10^7, on the binary value itself.
bool InFixedRange(const DecodedReal& v) {
  constexpr uint128 kUpper = 10'000'000;
  if (v.exponent >= 0) {
    // Below 2^24 > 10^7 the shifted significand is the value.
    if (v.exponent >= 24) return false;
    const uint128 integer = v.significand << v.exponent;
    return integer < kUpper;
  }
  const std::int32_t shift = -v.exponent;
  const uint128 integer = shift >= 128 ? 0 : v.significand >> shift;
  return integer >= 1 && integer < kUpper;
}

}  // namespace

EditStatus EditGeneralForm(const EditContext& ctx) {
  const std::int32_t d = ctx.d;
  const std::int64_t trailing = ctx.Has(ExponentDigitsGiven) ? std::int64_t{ctx.e} + 2 : 4;
  const std::int64_t branchWidth = std::int64_t{ctx.w} - trailing;
  const auto fixedBranch = [&](std::int32_t fractionDigits) {
    if (branchWidth < 1 || branchWidth > ctx.w) return FieldOverflow(ctx.out, ctx.w);
    return EditFixedForm(ctx, ctx.value, static_cast<std::int32_t>(branchWidth), fractionDigits);
  };

  const DecodedReal decoded = Decode(ctx.value);
  const bool zeroAsFixed = ctx.Has(ZeroAsFixed);
  const bool fixedRange = ctx.HasOption(FixedRangeG);
  if (decoded.cls == RealClass::Zero) {
    if (!zeroAsFixed) return EditExponentForm(ctx, ctx.k, d);
    if (fixedRange) return EditFixedForm(ctx, ctx.value, ctx.w, d);
    return fixedBranch(d - 1);
  }
  if (fixedRange && !zeroAsFixed) {
    if (InFixedRange(decoded)) return EditFixedForm(ctx, ctx.value, ctx.w, d);
    return EditExponentForm(ctx, ctx.k, d);
  }

  const DigitResult probe =
      ComputeDigits(ctx, ctx.value, true, ctx.w, ProbeFractionDigits(ctx.value.kind, d));
  if (probe.status != DigitStatus::DigitsReady) return EditExponentForm(ctx, ctx.k, d);
  const std::int32_t x = probe.exponent;
  if (x < -1 || x > d) return EditExponentForm(ctx, ctx.k, d);

  // The magnitude rule compares half-up whatever the request's mode: half
  // away from zero on the probe's digits, positions past them read as "0".
  // A d below zero leaves only x = -1 here, which is the exponent form
  // either way.
  const bool carries = d >= 0 && digit_assembly::CutCarriesOut(probe.digits, probe.count, d,
                                                               RoundingMode::NearestAway, probe.negative);
  if (carries) {
    // Rounding to d significant digits would make a new leading digit.
    if (x < d) return fixedBranch(d - x - 1);
    return EditExponentForm(ctx, ctx.k, d);
  }
  if (x == -1) return EditExponentForm(ctx, ctx.k, d);
  return fixedBranch(d - x);
}

}  // namespace qmr::edit
