#include "records/straight_record.h"

#include <cstring>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "records/formatted_field.h"

namespace qmr {

namespace {

// The modes a statement starts with: a plain format never changes them.
const FormatCursor kStartModes{};

}  // namespace

std::int32_t MakeStraightRecord(const std::uint8_t* program, const OutputItem* items, std::size_t count,
                                std::uint32_t statementOptions, char* record) {
  constexpr std::int32_t kNotPlain = -1;
  FormatItem descriptor;
  if (!DecodeFormatItem(program, &descriptor) || descriptor.category != FormatCategory::FormatBegin) {
    return kNotPlain;
  }
  std::size_t at = static_cast<std::size_t>(descriptor.size);
  std::size_t length = 0;
  std::size_t next = 0;
  for (;;) {
    if (!DecodeFormatItem(program + at, &descriptor) || descriptor.expressionFlags != 0) {
      return kNotPlain;
    }
    at += static_cast<std::size_t>(descriptor.size);
    const FormatCategory category = descriptor.category;
    if (category == FormatCategory::FormatEnd) {
      break;
    }
    if (category == FormatCategory::LiteralText) {
      const auto width = static_cast<std::size_t>(descriptor.width);
      if (width >= kStraightRecordBytes - length) {
        return kNotPlain;
      }
      std::memcpy(record + length, descriptor.text, width);
      length += width;
      continue;
    }
    if (!IsDataEditDescriptor(category) || descriptor.repeat != 1 || descriptor.width < 0 || next == count) {
      return kNotPlain;
    }
    const OutputItem& item = items[next++];
    const FormattedFieldPlan plan = PlanFormattedField(descriptor, item, statementOptions);
    if (plan.error != 0 || plan.width < 0 || static_cast<std::size_t>(plan.width) >= kStraightRecordBytes - length) {
      return kNotPlain;
    }
    if (!WriteFormattedField(plan, descriptor, item, kStartModes, record + length)) {
      return kNotPlain;
    }
    length += static_cast<std::size_t>(plan.width);
  }
  return next == count ? static_cast<std::int32_t>(length) : kNotPlain;
}

}  // namespace qmr
