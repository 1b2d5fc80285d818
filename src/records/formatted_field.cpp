#include "records/formatted_field.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "channels/run_time_error_numbers.h"
#include "numeric/binary128.h"
#include "editing/edit_real.h"
#include "formats/real_edit_arguments.h"
#include "records/statement_options.h"

namespace qmr {

namespace {

bool IsExponentDescriptor(FormatCategory category) {
  return category == FormatCategory::DWidth || category == FormatCategory::EWidth ||
         category == FormatCategory::EWidthExponent;
}

// The real kind an item is edited as under a real descriptor, if any.
std::optional<RealKind> RealKindFor(ItemKind kind, std::uint32_t statementOptions) {
  const bool mapBySize = (statementOptions & kOptionMapKindBySize) != 0;
  switch (kind) {
    case ItemKind::Real4: return RealKind::Binary32;
    case ItemKind::Real8: return RealKind::Binary64;
    case ItemKind::Real16: return RealKind::Binary128;
    case ItemKind::Int4:
      if (mapBySize) return RealKind::Binary32;
      break;
    case ItemKind::Int8:
      if (mapBySize) return RealKind::Binary64;
      break;
    case ItemKind::Int1:
    case ItemKind::Int2:
    case ItemKind::Character: break;
  }
  return std::nullopt;
}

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

bool WriteRealField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const OutputItem& item,
                    const FormatCursor& cursor, char* out) {
  // The plan admits only the descriptors the mapping knows.
  const std::optional<EditRequest> request = EditRequestFor(descriptor, plan.realKind, FieldModesOf(cursor));
  if (!request) return false;
  const EditStatus status = EditReal(LoadReal(plan.realKind, item.address), *request, out);
  return status == EditStatus::EditDone || status == EditStatus::EditNaN ||
         status == EditStatus::EditInfinity;
}

}  // namespace

FormattedFieldPlan PlanFormattedField(const FormatItem& descriptor, const OutputItem& item,
                                      std::uint32_t statementOptions) {
  FormattedFieldPlan plan;
  switch (descriptor.category) {
    case FormatCategory::A:
      if (item.kind != ItemKind::Character) {
        plan.error = kErrorFormatKind;
      }
      plan.width = std::max(item.length, 0);
      return plan;
    case FormatCategory::AWidth:
      if (item.kind != ItemKind::Character) {
        plan.error = kErrorFormatKind;
      }
      plan.width = descriptor.width;
      return plan;
    default: break;
  }
  if (!IsExponentDescriptor(descriptor.category)) {
    plan.error = kErrorFormatSyntax;
    return plan;
  }
  const std::optional<RealKind> kind = RealKindFor(item.kind, statementOptions);
  if (!kind) {
    plan.error = kErrorFormatKind;
    return plan;
  }
  plan.realKind = *kind;
  plan.width = descriptor.width;
  return plan;
}

bool WriteFormattedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const OutputItem& item,
                         const FormatCursor& cursor, char* out) {
  const auto* text = static_cast<const char*>(item.address);
  switch (descriptor.category) {
    case FormatCategory::A:
      if (plan.width > 0) {
        std::memcpy(out, text, static_cast<std::size_t>(plan.width));
      }
      return true;
    case FormatCategory::AWidth: {
      const std::int32_t length = std::max(item.length, 0);
      const std::int32_t shown = std::min(plan.width, length);
      std::memset(out, ' ', static_cast<std::size_t>(plan.width - shown));
      if (shown > 0) {
        std::memcpy(out + (plan.width - shown), text, static_cast<std::size_t>(shown));
      }
      return true;
    }
    default: break;
  }
  return WriteRealField(plan, descriptor, item, cursor, out);
}

}  // namespace qmr
