// EditReal: reads the shape and the rounding selector from the flags, sends
// NaN and infinities to their placements, provides the digit workspace and
// hands the finite value to the shape's editor.
#include "editing/edit_real.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <new>

#include "editing/edit_context.h"
#include "editing/fixed_field.h"
#include "editing/scientific_field.h"

namespace qmr {
namespace {

using edit::Shape;

constexpr EditFlags kShapeBits = ExponentForm | FixedForm | Engineering | Scientific;

// More than one shape bit names no shape the editor knows: rather than guess
// which one the caller meant, the request is refused with the field untouched.
bool ReadShape(EditFlags flags, Shape& shape) {
  const EditFlags bits = flags & kShapeBits;
  switch (bits) {
    case 0: shape = Shape::General; return true;
    case ExponentForm: shape = Shape::Exponent; return true;
    case FixedForm: shape = Shape::Fixed; return true;
    case Engineering: shape = Shape::Engineering; return true;
    case Scientific: shape = Shape::Scientific; return true;
    default: return false;
  }
}

// The mode of each selector value: 1 toward zero, 2 and 3 down, 4 and 5
// up, 6 and 7 to nearest with ties away, 0 to nearest with ties to even.
constexpr RoundingMode kModeOfSelector[] = {RoundingMode::NearestEven, RoundingMode::TowardZero,
                                            RoundingMode::Down,        RoundingMode::Down,
                                            RoundingMode::Up,          RoundingMode::Up,
                                            RoundingMode::NearestAway, RoundingMode::NearestAway};

// The selector is honoured unless RoundingValid and the selector's low bit
// are both clear: a caller that sets an odd selector without RoundingValid
// still asks for that mode, while 2, 4 and 6 alone read as no request.
constexpr EditFlags kSelectorLowBit = 1u << RoundingSelectorShift;

RoundingMode ReadRounding(EditFlags flags) {
  if ((flags & (RoundingValid | kSelectorLowBit)) == 0) return RoundingMode::NearestEven;
  return kModeOfSelector[(flags & RoundingSelectorMask) >> RoundingSelectorShift];
}

constexpr std::size_t kFixedWorkspace = 128;

// A field's digit requests ask for at most max(w, d + 2) digits and two spare
// positions (ComputeDigits); below these bounds that is at most 66
// characters, which the fixed workspace holds without touching the heap.
constexpr std::int32_t kFixedWorkspaceWidthLimit = 62;  // w below this
constexpr std::int32_t kFixedWorkspaceProbeLimit = 64;  // d + 2 up to this
static_assert(2 + std::max(kFixedWorkspaceWidthLimit - 1, kFixedWorkspaceProbeLimit) <= kFixedWorkspace);

// The heap workspace, only for fields too wide for the fixed one: twice the
// larger of the field's request (w digits and two spare positions) and the
// G probe's digits, and a few bytes more. Generous rather than exact.
constexpr std::int64_t kHeapWorkspaceSpare = 2;
constexpr std::int64_t kHeapWorkspaceSlack = 4;

EditStatus EditFinite(const edit::EditContext& ctx) {
  switch (ctx.shape) {
    case Shape::Exponent: return edit::EditExponentForm(ctx, ctx.k, ctx.d);
    case Shape::Scientific: return edit::EditExponentForm(ctx, 1, ctx.d);
    case Shape::Engineering: return edit::EditEngineeringForm(ctx);
    case Shape::Fixed: return edit::EditFixedShape(ctx);
    case Shape::General: break;
  }
  return edit::EditGeneralForm(ctx);
}

}  // namespace

namespace edit {

std::int32_t ProbeFractionDigits(RealKind kind, std::int32_t d) {
  const std::int32_t base = kind == RealKind::Binary32 ? 9 : kind == RealKind::Binary64 ? 17 : 35;
  return d > base ? d + 2 : base;
}

std::int32_t ExponentFormDigits(std::int32_t k, std::int32_t d) {
  if (d < 0 || k > d + 1) return 0;
  if (d == 0) return k >= 1 ? 1 : 0;
  return k <= 0 ? d + k : d + 1;
}

DigitResult ComputeDigits(const EditContext& ctx, const RealValue& value, bool fixed,
                          std::int32_t maxSignificant, std::int32_t fractionDigits) {
  assert(maxSignificant >= 1);
  assert(static_cast<std::int64_t>(maxSignificant) + 2 <= static_cast<std::int64_t>(ctx.workspace.size()));
  DigitRequest request;
  request.value = value;
  request.fixed = fixed;
  request.maxSignificant = maxSignificant;
  request.fractionDigits = fractionDigits;
  request.rounding = ctx.rounding;
  // Only as much workspace as the request may fill: the generator sets the
  // rest of what it is given to '0', and every shape reads past `count`
  // through ProbeDigit or AppendDigits, never from the workspace.
  return GenerateDigits(request, ctx.workspace.first(static_cast<std::size_t>(maxSignificant) + 2));
}

}  // namespace edit

namespace {

// The shapes' editors, once the shape is read and the width is positive.
// Never inlined: its workspace and heap fallback would weigh on every call
// of EditReal, the one-pass fields included.
[[gnu::noinline]] EditStatus EditWithShapes(Shape shape, const RealValue& value, const EditRequest& request, char* out) {
  edit::EditContext ctx;
  static_cast<EditRequest&>(ctx) = request;
  ctx.shape = shape;
  ctx.value = value;
  ctx.rounding = ReadRounding(request.flags);
  ctx.out = out;
  const std::int32_t w = request.w;
  const std::int16_t d = request.d;

  const RealClass cls = Decode(value).cls;
  if (cls == RealClass::NaN || cls == RealClass::Infinity) return edit::EditSpecialValue(ctx);

  std::array<char, kFixedWorkspace> fixedArea;
  std::unique_ptr<char[]> heapArea;
  if (w < kFixedWorkspaceWidthLimit && d + 2 <= kFixedWorkspaceProbeLimit) {
    ctx.workspace = std::span<char>(fixedArea);
  } else {
    const std::int64_t probe = edit::ProbeFractionDigits(value.kind, d);
    const std::int64_t size =
        2 * std::max<std::int64_t>(std::int64_t{w} + kHeapWorkspaceSpare, probe) + kHeapWorkspaceSlack;
    heapArea.reset(new (std::nothrow) char[static_cast<std::size_t>(size)]);
    if (!heapArea) return EditStatus::EditOverflow;
    ctx.workspace = std::span<char>(heapArea.get(), static_cast<std::size_t>(size));
  }
  return EditFinite(ctx);
}

}  // namespace

EditStatus EditReal(const RealValue& value, const EditRequest& request, char* out) {
  // The one-pass fields' requests are told by their shape bits alone, one
  // shape and a field of some width, before the shape is read: a bad request
  // or an empty field is never among them.
  const EditFlags shapeBits = request.flags & kShapeBits;
  if (request.w > 0) {
    if (shapeBits == FixedForm) {
      if (edit::FixedDirectTakes(value, request) &&
          edit::EditFixedDirect(value, request, ReadRounding(request.flags), out)) {
        return EditStatus::EditDone;
      }
    } else if (shapeBits == Scientific && edit::ScientificDirectTakes(value, request) &&
               edit::EditScientificDirect(value, request, ReadRounding(request.flags), out)) {
      return EditStatus::EditDone;
    }
  }
  Shape shape = Shape::General;
  if (!ReadShape(request.flags, shape)) return EditStatus::EditBadRequest;
  // A field of no characters can show nothing; nothing is written.
  if (request.w <= 0) return EditStatus::EditOverflow;
  return EditWithShapes(shape, value, request, out);
}

namespace edit {

EditStatus EditRealThroughShapes(const RealValue& value, const EditRequest& request, char* out) {
  Shape shape = Shape::General;
  if (!ReadShape(request.flags, shape)) return EditStatus::EditBadRequest;
  if (request.w <= 0) return EditStatus::EditOverflow;
  return EditWithShapes(shape, value, request, out);
}

}  // namespace edit

}  // namespace qmr
