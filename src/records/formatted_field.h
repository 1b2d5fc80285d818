#pragma once
// The field one item gets under one data edit descriptor of a format.
//
// Editing goes in two steps, so that the record can be made long enough
// before anything is written: PlanFormattedField works out the field's width
// (or why the item cannot be edited), WriteFormattedField writes exactly that
// many characters. Example: a binary64 item under D24.15 with k = 1 plans 24
// characters and writes "   1.000000000000000D+00" for 1 + 2^-52.
//
// Which items each descriptor takes:
//   A, Aw            characters
//   Iw.m             integers (1 to 8 bytes)
//   Bw.m, Ow.m, Zw.m integers and reals, as the bit pattern of their size
//   Lw               logicals
//   F, E, D, EN, ES  reals
//   Gw.d[Ee]         reals; integers as Iw, logicals as Lw, characters as Aw
// Any other pairing is error 61, except that with kOptionMapKindBySize a
// 4- or 8-byte integer under a real form other than G is edited as the real
// of the same size and bits, and a binary32 or binary64 item under I as the
// integer of the same size and bits. Data edit descriptors without a width
// other than A, and the list-directed integer form, are error 62.
#include <cstdint>
#include <cstring>
#include <optional>

#include "editing/edit_real.h"
#include "editing/edit_request.h"
#include "numeric/real_value.h"
#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "records/write_items.h"

namespace qmr {

// How a planned field is written.
enum class FieldEdit : std::uint8_t { Characters, Integer, Bits, Logical, Real };

struct FormattedFieldPlan {
  int error = 0;  // 61 (kind does not fit) or 62 (descriptor not edited here)
  std::int32_t width = 0;
  FieldEdit edit = FieldEdit::Real;
  RealKind realKind = RealKind::Binary64;  // the kind a real field is edited as
  std::int32_t valueBytes = 0;             // the size an integer or bit field reads
};

// PlanFormattedField of any field but the common one.
FormattedFieldPlan PlanAnyFormattedField(const FormatItem& descriptor, const OutputItem& item,
                                         std::uint32_t statementOptions);

// Inline for the common field, a real item under a real descriptor other
// than G, which every write plans at each item.
inline FormattedFieldPlan PlanFormattedField(const FormatItem& descriptor, const OutputItem& item,
                                             std::uint32_t statementOptions) {
  using enum detail::FormatCode;
  const FormatCategory c = descriptor.category;
  const bool realDescriptor = (c >= DWidth && c <= FWidth) || (c >= ENFirst && c <= ESLast);
  if (realDescriptor &&
      (item.kind == ItemKind::Real4 || item.kind == ItemKind::Real8 || item.kind == ItemKind::Real16)) {
    FormattedFieldPlan plan;
    plan.width = descriptor.width;
    plan.realKind = item.kind == ItemKind::Real4   ? RealKind::Binary32
                    : item.kind == ItemKind::Real8 ? RealKind::Binary64
                                                   : RealKind::Binary128;
    return plan;
  }
  return PlanAnyFormattedField(descriptor, item, statementOptions);
}

// Writes plan.width characters at `out` with the cursor's scale factor and
// modes. Returns false for an output conversion error (the field keeps what
// the editing wrote into it: asterisks when the value did not fit).
bool WriteFormattedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const OutputItem& item,
                         const FormatCursor& cursor, char* out);

// The editor's request of a planned real field (nothing for any other
// field): what WriteFormattedField asks for at each item, for a caller that
// writes several items under one descriptor and the same modes.
std::optional<EditRequest> RealFieldRequest(const FormattedFieldPlan& plan, const FormatItem& descriptor,
                                            const FormatCursor& cursor);

// WriteFormattedField of a planned real field with that request: inline for
// a caller that writes many values under one descriptor.
inline bool WritePlannedRealField(RealKind kind, const EditRequest& request, const void* address, char* out) {
  RealValue value{kind, Binary128{0, 0}};
  switch (kind) {
    case RealKind::Binary32: {
      std::uint32_t bits;
      std::memcpy(&bits, address, sizeof bits);
      value.bits.lo = bits;
      break;
    }
    case RealKind::Binary64: std::memcpy(&value.bits.lo, address, sizeof value.bits.lo); break;
    case RealKind::Binary128: std::memcpy(&value.bits, address, sizeof value.bits); break;
  }
  const EditStatus status = EditReal(value, request, out);
  return status == EditStatus::EditDone || status == EditStatus::EditNaN || status == EditStatus::EditInfinity;
}

// WriteFormattedField with that request worked out beforehand.
bool WritePlannedField(const FormattedFieldPlan& plan, const std::optional<EditRequest>& request,
                       const FormatItem& descriptor, const OutputItem& item, const FormatCursor& cursor,
                       char* out);

}  // namespace qmr
