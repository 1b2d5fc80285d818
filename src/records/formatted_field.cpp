/*
 * Plans and writes one output field of a formatted write. PlanAnyFormattedField matches the
 * descriptor's category to the item's kind and picks an edit, a field width and the byte size to
 * load, or returns an error number: 61 when the kinds clash, 62 when the descriptor edits no data.
 * WritePlannedField then writes the field into the caller's buffer from that plan. For a real
 * field it also takes the edit request that RealFieldRequest builds from the cursor's modes, and
 * WriteFormattedField does both steps in one call. Items are read from their address with memcpy,
 * so the address need not be aligned for the item's type.
 */
#include "records/formatted_field.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "numeric/binary128.h"
#include "editing/edit_real.h"
#include "formats/real_edit_arguments.h"
#include "record_area/run_time_error_numbers.h"
#include "records/integer_forms.h"
#include "records/statement_options.h"

namespace qmr {

namespace {

using enum detail::FormatCode;

// Half-open range by enum value: with count 3, it is true for `first` and the two categories after
// it.
bool InRange(FormatCategory category, FormatCategory first, int count) {
  const int c = static_cast<int>(category);
  const int f = static_cast<int>(first);
  return c >= f && c < f + count;
}

// The descriptors whose item is a real number (G apart: it takes any kind).
bool IsRealDescriptor(FormatCategory category) {
  return category == DWidth || category == EWidth || category == EWidthExponent || category == FWidth ||
         InRange(category, ENFirst, 3) || InRange(category, ESFirst, 3);
}

bool IsGeneralDescriptor(FormatCategory category) { return category == GWidth || category == GWidthExponent; }

// B, O and Z: the bits each digit stands for, 0 for any other category.
int Log2BaseOf(FormatCategory category) {
  // Bits per digit. A 4-byte item therefore has at most 32 binary, 11 octal or 8 hexadecimal
  // digits.
  if (InRange(category, BFirst, 3)) return 1;
  if (InRange(category, OFirst, 2)) return 3;
  if (InRange(category, ZFirst, 2)) return 4;
  return 0;
}

// The minimum digits of an integer or bit form: the first B, O and Z forms
// carry a width alone and mean at least one digit.
std::int32_t MinimumDigits(const FormatItem& descriptor) {
  const FormatCategory c = descriptor.category;
  if (c == BFirst || c == OFirst || c == ZFirst) return 1;
  return descriptor.digits;
}

// Only the integer kinds yield a size; the planner reads no size as "not an integer item".
std::optional<std::int32_t> IntegerBytes(ItemKind kind) {
  switch (kind) {
    case ItemKind::Int1: return 1;
    case ItemKind::Int2: return 2;
    case ItemKind::Int4: return 4;
    case ItemKind::Int8: return 8;
    default: break;
  }
  return std::nullopt;
}

std::optional<RealKind> RealKindOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::Real4: return RealKind::Binary32;
    case ItemKind::Real8: return RealKind::Binary64;
    case ItemKind::Real16: return RealKind::Binary128;
    default: break;
  }
  return std::nullopt;
}

std::int32_t BytesOf(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return 4;
    case RealKind::Binary64: return 8;
    case RealKind::Binary128: break;
  }
  return 16;
}

// The bits are copied out rather than read through a cast pointer, so the item needs no alignment.
RealValue LoadReal(RealKind kind, const void* address) {
  switch (kind) {
    case RealKind::Binary32: {
      std::uint32_t bits;
      std::memcpy(&bits, address, sizeof bits);
      return RealValue::FromBits32(bits);
    }
    case RealKind::Binary64: {
      std::uint64_t bits;
      std::memcpy(&bits, address, sizeof bits);
      return RealValue::FromBits64(bits);
    }
    case RealKind::Binary128: break;
  }
  Binary128 value;
  std::memcpy(&value, address, sizeof value);
  return RealValue::FromBinary128(value);
}

// The item's value sign-extended from its size (little-endian, as stored).
std::int64_t LoadInteger(const void* address, std::int32_t bytes) {
  // Any size other than 1, 2 or 4 reads 8 bytes. Example: a 1-byte item holding 0xFF loads as -1.
  switch (bytes) {
    case 1: {
      std::int8_t v;
      std::memcpy(&v, address, 1);
      return v;
    }
    case 2: {
      std::int16_t v;
      std::memcpy(&v, address, 2);
      return v;
    }
    case 4: {
      std::int32_t v;
      std::memcpy(&v, address, 4);
      return v;
    }
    default: break;
  }
  std::int64_t v;
  std::memcpy(&v, address, 8);
  return v;
}

// The item's bits, zero above its size.
unsigned __int128 LoadBits(const void* address, std::int32_t bytes) {
  // The value is zeroed first and only `bytes` are copied in, so a 2-byte 0xFFFF gives 65535, not
  // a sign-extended value. On a little-endian machine the copied bytes are the low ones.
  unsigned __int128 bits = 0;
  std::memcpy(&bits, address, static_cast<std::size_t>(bytes));
  return bits;
}

bool WriteRealField(const FormattedFieldPlan& plan, const std::optional<EditRequest>& request,
                    const OutputItem& item, char* out) {
  // The plan admits only the descriptors the mapping knows.
  if (!request) return false;
  // NaN and infinity count as written fields; any other status reports the field as failed.
  const EditStatus status = EditReal(LoadReal(plan.realKind, item.address), *request, out);
  return status == EditStatus::EditDone || status == EditStatus::EditNaN ||
         status == EditStatus::EditInfinity;
}

FormattedFieldPlan Planned(FieldEdit edit, std::int32_t width) {
  FormattedFieldPlan plan;
  plan.edit = edit;
  plan.width = width;
  return plan;
}

FormattedFieldPlan KindMismatch() {
  FormattedFieldPlan plan;
  plan.error = kErrorFormatKind;
  return plan;
}

// A, Aw and G of a character item.
FormattedFieldPlan PlanCharacters(const FormatItem& descriptor, const OutputItem& item) {
  // A and Aw take only character items; anything else is error 61.
  if (item.kind != ItemKind::Character) return KindMismatch();
  const bool whole = descriptor.category == A;
  // A sizes the field by the item's own length, with a negative length giving 0; Aw uses the
  // descriptor's width.
  return Planned(FieldEdit::Characters, whole ? std::max(item.length, 0) : descriptor.width);
}

}  // namespace

FormattedFieldPlan PlanAnyFormattedField(const FormatItem& descriptor, const OutputItem& item,
                                         std::uint32_t statementOptions) {
  const FormatCategory category = descriptor.category;
  // With this option, a 4- or 8-byte real may take I, and a 4- or 8-byte integer may take a real
  // descriptor, matched by byte size.
  const bool mapBySize = (statementOptions & kOptionMapKindBySize) != 0;
  const std::optional<std::int32_t> integerBytes = IntegerBytes(item.kind);
  const std::optional<RealKind> realKind = RealKindOf(item.kind);

  if (category == A || category == AWidth) return PlanCharacters(descriptor, item);

  if (category == IWidth) {
    std::optional<std::int32_t> bytes = integerBytes;
    if (!bytes && mapBySize && realKind && *realKind != RealKind::Binary128) bytes = BytesOf(*realKind);
    if (!bytes) return KindMismatch();
    FormattedFieldPlan plan = Planned(FieldEdit::Integer, descriptor.width);
    plan.valueBytes = *bytes;
    return plan;
  }

  if (Log2BaseOf(category) != 0) {
    std::optional<std::int32_t> bytes = integerBytes;
    // B, O and Z take any real as raw bits, 16-byte ones included, with or without the option.
    if (!bytes && realKind) bytes = BytesOf(*realKind);
    if (!bytes) return KindMismatch();
    FormattedFieldPlan plan = Planned(FieldEdit::Bits, descriptor.width);
    plan.valueBytes = *bytes;
    return plan;
  }

  if (category == LWidth) {
    if (item.kind != ItemKind::Logical1) return KindMismatch();
    return Planned(FieldEdit::Logical, descriptor.width);
  }

  // G of a character, logical or integer item is edited as Aw, Lw or Iw with the descriptor's
  // width. G of any other kind falls through to the real path below.
  if (IsGeneralDescriptor(category)) {
    if (item.kind == ItemKind::Character) return Planned(FieldEdit::Characters, descriptor.width);
    if (item.kind == ItemKind::Logical1) return Planned(FieldEdit::Logical, descriptor.width);
    if (integerBytes) {
      FormattedFieldPlan plan = Planned(FieldEdit::Integer, descriptor.width);
      plan.valueBytes = *integerBytes;
      return plan;
    }
  } else if (!IsRealDescriptor(category)) {
    FormattedFieldPlan plan;
    plan.error = kErrorFormatSyntax;
    return plan;
  }

  std::optional<RealKind> kind = realKind;
  // G never maps by size: integers under G were already planned above, so only real items reach a
  // G real field.
  if (!kind && mapBySize && !IsGeneralDescriptor(category)) {
    if (item.kind == ItemKind::Int4) kind = RealKind::Binary32;
    if (item.kind == ItemKind::Int8) kind = RealKind::Binary64;
  }
  if (!kind) return KindMismatch();
  FormattedFieldPlan plan = Planned(FieldEdit::Real, descriptor.width);
  plan.realKind = *kind;
  return plan;
}

std::optional<EditRequest> RealFieldRequest(const FormattedFieldPlan& plan, const FormatItem& descriptor,
                                            const FormatCursor& cursor) {
  if (plan.error != 0 || plan.edit != FieldEdit::Real) return std::nullopt;
  return EditRequestFor(descriptor, plan.realKind, FieldModesOf(cursor));
}

bool WriteFormattedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const OutputItem& item,
                         const FormatCursor& cursor, char* out) {
  return WritePlannedField(plan, RealFieldRequest(plan, descriptor, cursor), descriptor, item, cursor, out);
}

bool WritePlannedField(const FormattedFieldPlan& plan, const std::optional<EditRequest>& request,
                       const FormatItem& descriptor, const OutputItem& item, const FormatCursor& cursor,
                       char* out) {
  if (plan.edit == FieldEdit::Real) return WriteRealField(plan, request, item, out);
  // A negative width is clamped to zero, so no blanks or text are written.
  const auto width = static_cast<std::size_t>(std::max(plan.width, 0));
  switch (plan.edit) {
    case FieldEdit::Characters: {
      // Fewer characters than the width are right-justified after blanks;
      // more are cut to the first ones. A takes the item's own length.
      const auto* text = static_cast<const char*>(item.address);
      const std::size_t length = static_cast<std::size_t>(std::max(item.length, 0));
      const std::size_t shown = std::min(width, length);
      std::memset(out, ' ', width - shown);
      if (shown > 0) std::memcpy(out + (width - shown), text, shown);
      return true;
    }
    case FieldEdit::Integer: {
      // G of an integer is Iw: at least one digit.
      const std::int32_t m = IsGeneralDescriptor(descriptor.category) ? 1 : MinimumDigits(descriptor);
      // A leading plus is requested only when the cursor's sign mode is Plus.
      return EditIntegerForm(LoadInteger(item.address, plan.valueBytes), plan.width, m,
                             cursor.sign == SignMode::Plus, out);
    }
    case FieldEdit::Bits:
      // The value holds only the item's own bytes; the base is passed as bits per digit.
      return EditBitForm(LoadBits(item.address, plan.valueBytes), Log2BaseOf(descriptor.category), plan.width,
                         MinimumDigits(descriptor), out);
    case FieldEdit::Logical: {
      // A zero width writes nothing. Otherwise T (any nonzero byte) or F follows width - 1 blanks:
      // width 3 with value 2 gives "  T".
      if (width == 0) return true;
      unsigned char value;
      std::memcpy(&value, item.address, 1);
      std::memset(out, ' ', width - 1);
      out[width - 1] = value != 0 ? 'T' : 'F';
      return true;
    }
    case FieldEdit::Real: break;
  }
  return false;  // a real field was written above
}

}  // namespace qmr
