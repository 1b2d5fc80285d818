/*
 * Reads the one record of a plain formatted read directly from the record text, without the format
 * walk. TakesItems vets the program first. ReadPlainRecord then steps through pieces and items
 * together, keeping a running column so that each field starts where the widths before it end.
 * Real items under the common real descriptors go straight to ReadRealFieldTo, and every other
 * item is planned and read through the formatted-field code; any refusal returns kNotStraight.
 */
#include "records/straight_read.h"

#include <algorithm>
#include <string_view>

#include <qmr/detail/plain_format.h>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "records/formatted_field.h"
#include "records/formatted_reading.h"
#include "records/read_fields.h"

namespace qmr {

namespace {

// Sends the read back to the format walk; ReadPlainRecord's only other result is 1.
constexpr std::int32_t kNotStraight = -1;

// The modes a statement starts with: a plain format never changes them.
constexpr FormatCursor kStartModes{};

// The modes of a numeric field under the start modes.
const NumericInputModes kStartNumericModes{kStartModes.blank, kStartModes.decimal, kStartModes.scaleFactor,
                                           InputRounding(kStartModes.rounding)};

// A real item under a real descriptor other than G, the common field: read
// without planning it.
bool IsRealField(const detail::PlainPiece& piece, ItemKind kind) {
  using enum detail::FormatCode;
  const FormatCategory c = piece.code;
  // Treats the D to F width codes and the EN to ES codes as two contiguous ranges of
  // FormatCategory.
  return ((c >= DWidth && c <= FWidth) || (c >= ENFirst && c <= ESLast)) &&
         (kind == ItemKind::Real4 || kind == ItemKind::Real8 || kind == ItemKind::Real16);
}

// The descriptors of a plain program take at least `count` items, and no
// literal text stands among them (a read refuses it before any item).
bool TakesItems(const std::uint8_t* program, std::size_t count) {
  // Literal text anywhere refuses the read, even after the last descriptor an item uses.
  std::size_t descriptors = 0;
  for (const std::uint8_t* at = program + 4;;) {
    const detail::PlainPiece piece = detail::ReadPlainPiece(at);
    if (piece.code == FormatCategory::FormatEnd) return descriptors >= count;
    if (piece.code == FormatCategory::LiteralText) return false;
    ++descriptors;
    at += piece.size;
  }
}

}  // namespace

std::int32_t ReadPlainRecord(const std::uint8_t* program, const InputItem* items, std::size_t count,
                             InputRecords& records) {
  // Checked before a record is taken, so a refused program never calls records.Next.
  if (!TakesItems(program, count)) return kNotStraight;
  std::string_view record;
  if (!records.Next(&record)) return kNotStraight;
  // Signed, so size - column cannot wrap. Example: a 10-character record at column 8 with width 6
  // gives substr(8, 2), the column moves to 14, and any later field gets an empty view.
  const auto size = static_cast<std::int64_t>(record.size());
  std::int64_t column = 0;
  const std::uint8_t* at = program + 4;
  for (std::size_t next = 0; next < count; ++next) {
    const detail::PlainPiece piece = detail::ReadPlainPiece(at);
    at += piece.size;
    const InputItem& item = items[next];
    if (IsRealField(piece, item.kind)) {
      const std::int64_t width = piece.width;
      const std::string_view field =
          column < size ? record.substr(static_cast<std::size_t>(column),
                                        static_cast<std::size_t>(std::min(width, size - column)))
                        : std::string_view();
      column = std::min(column + width, kColumnPositionBound);
      const RealKind kind = item.kind == ItemKind::Real4   ? RealKind::Binary32
                            : item.kind == ItemKind::Real8 ? RealKind::Binary64
                                                           : RealKind::Binary128;
      // A field that gives no value refuses the read, and the items stored before it are not
      // undone.
      if (ReadRealFieldTo(field, piece.digits, kStartNumericModes, kind, item.address) != FieldProblem::None) {
        return kNotStraight;
      }
      continue;
    }
    FormatItem descriptor;
    descriptor.category = piece.code;
    descriptor.width = piece.width;
    descriptor.digits = piece.digits;
    descriptor.exponent = piece.exponent;
    // The output planner supplies the width and checks the item against the descriptor, with no
    // statement option bits set.
    const FormattedFieldPlan plan =
        PlanFormattedField(descriptor, OutputItem{item.kind, item.length, item.address}, 0);
    if (plan.error != 0) return kNotStraight;
    // The planned width, not the descriptor's, is what moves the column.
    const std::int64_t width = plan.width;
    const std::string_view field =
        column < size ? record.substr(static_cast<std::size_t>(column),
                                      static_cast<std::size_t>(std::min(width, size - column)))
                      : std::string_view();
    column = std::min(column + width, kColumnPositionBound);
    if (ReadPlannedField(plan, descriptor, item, field, kStartModes) != FieldProblem::None) return kNotStraight;
  }
  return 1;
}

}  // namespace qmr
