/*
 * Builds the single record of a plain formatted write directly in a caller's buffer, and returns
 * -1 whenever the result might not match the format walk's. StraightRecord appends literal texts
 * and edited fields in order, uses one item per data descriptor and keeps the length below
 * kStraightRecordBytes. MakeStraightRecord decodes and checks each format item itself, while
 * MakePlainRecord takes pieces already found plain as they are. Both end with Length, which also
 * refuses items left over.
 */
#include "records/straight_record.h"

#include <cstring>
#include <optional>

#include <qmr/detail/plain_format.h>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "formats/real_edit_arguments.h"
#include "records/formatted_field.h"

namespace qmr {

namespace {

constexpr std::int32_t kNotStraight = -1;

// The modes a statement starts with: a plain format never changes them.
constexpr FormatCursor kStartModes{};

// The record as its pieces are added, each refused when the record would
// not be the walk's.
class StraightRecord {
 public:
  StraightRecord(const OutputItem* items, std::size_t count, std::uint32_t statementOptions, char* record)
      : items_(items), count_(count), statementOptions_(statementOptions), record_(record) {}

  bool Text(const char* text, std::size_t width) {
    // The record must stay under kStraightRecordBytes: at length 250 a width of 5 fits (255) and a
    // width of 6 is refused.
    if (width >= kStraightRecordBytes - length_) return false;
    std::memcpy(record_ + length_, text, width);
    length_ += width;
    return true;
  }

  bool Field(const FormatItem& descriptor) {
    // A descriptor with no item left refuses the record.
    if (next_ == count_) return false;
    const OutputItem& item = items_[next_++];
    const FormattedFieldPlan plan = PlanFormattedField(descriptor, item, statementOptions_);
    // Negative widths, and widths that would bring the record to kStraightRecordBytes, are refused
    // as in Text.
    if (plan.error != 0 || plan.width < 0 ||
        static_cast<std::size_t>(plan.width) >= kStraightRecordBytes - length_) {
      return false;
    }
    char* out = record_ + length_;
    length_ += static_cast<std::size_t>(plan.width);
    if (plan.edit == FieldEdit::Real) {
      // The common field asks the editor directly, under the start modes.
      const std::optional<EditRequest> request = EditRequestFor(descriptor, plan.realKind, FieldModes{});
      return request && WritePlannedRealField(plan.realKind, *request, item.address, out);
    }
    return WriteFormattedField(plan, descriptor, item, kStartModes, out);
  }

  // Items left over mean there are fewer data descriptors than items, so the record is refused.
  std::int32_t Length() const { return next_ == count_ ? static_cast<std::int32_t>(length_) : kNotStraight; }

 private:
  const OutputItem* items_;
  std::size_t count_;
  std::uint32_t statementOptions_;
  char* record_;
  std::size_t length_ = 0;
  std::size_t next_ = 0;
};

static_assert(FieldModes{} == FieldModes{kStartModes.scaleFactor, kStartModes.sign, kStartModes.rounding,
                                         kStartModes.decimal},
              "a plain field is edited under the modes a statement starts with");

}  // namespace

std::int32_t MakeStraightRecord(const std::uint8_t* program, const OutputItem* items, std::size_t count,
                                std::uint32_t statementOptions, char* record) {
  FormatItem descriptor;
  // The program must open with FormatBegin, and its encoded size gives the offset of the first
  // inner item.
  if (!DecodeFormatItem(program, &descriptor) || descriptor.category != FormatCategory::FormatBegin) {
    return kNotStraight;
  }
  StraightRecord straight(items, count, statementOptions, record);
  std::size_t at = static_cast<std::size_t>(descriptor.size);
  for (;;) {
    // A decode failure or any expression flag refuses the record.
    if (!DecodeFormatItem(program + at, &descriptor) || descriptor.expressionFlags != 0) {
      return kNotStraight;
    }
    at += static_cast<std::size_t>(descriptor.size);
    const FormatCategory category = descriptor.category;
    if (category == FormatCategory::FormatEnd) {
      return straight.Length();
    }
    if (category == FormatCategory::LiteralText) {
      if (!straight.Text(descriptor.text, static_cast<std::size_t>(descriptor.width))) return kNotStraight;
      continue;
    }
    // Anything other than a data edit descriptor with a repeat of 1 and a width of zero or more
    // refuses the record, for example a group or a control descriptor.
    if (!IsDataEditDescriptor(category) || descriptor.repeat != 1 || descriptor.width < 0 ||
        !straight.Field(descriptor)) {
      return kNotStraight;
    }
  }
}

std::int32_t MakePlainRecord(const std::uint8_t* program, const OutputItem* items, std::size_t count,
                             std::uint32_t statementOptions, char* record) {
  StraightRecord straight(items, count, statementOptions, record);
  // Pieces carry their own size, and nothing is checked here beyond what Text and Field refuse.
  for (const std::uint8_t* at = program + 4;;) {
    const detail::PlainPiece piece = detail::ReadPlainPiece(at);
    if (piece.code == FormatCategory::FormatEnd) return straight.Length();
    if (piece.code == FormatCategory::LiteralText) {
      // A literal's characters begin 4 bytes into its piece.
      if (!straight.Text(reinterpret_cast<const char*>(at + 4), static_cast<std::size_t>(piece.width))) {
        return kNotStraight;
      }
    } else {
      // Only category, width, digits and exponent are taken from the piece; the rest of the
      // descriptor keeps its defaults.
      FormatItem descriptor;
      descriptor.category = piece.code;
      descriptor.width = piece.width;
      descriptor.digits = piece.digits;
      descriptor.exponent = piece.exponent;
      if (!straight.Field(descriptor)) return kNotStraight;
    }
    at += piece.size;
  }
}

}  // namespace qmr
