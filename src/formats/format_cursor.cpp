#include "formats/format_cursor.h"

namespace qmr {

void ResetFormatCursor(FormatCursor& cursor, const std::uint8_t* program) {
  cursor = FormatCursor{};
  cursor.program = program;
}

namespace {

// Checks what the walk relies on before it acts on an item.
bool Acceptable(const FormatItem& item) {
  if (item.expressionFlags != 0 || item.repeat < 1) {
    return false;
  }
  switch (item.category) {
    case FormatCategory::ScaleFactor:
      // The editor takes k as a signed byte.
      return item.width >= -128 && item.width <= 127;
    default: return item.width >= 0;
  }
}

}  // namespace

bool NextFormatItem(FormatCursor& cursor) {
  for (;;) {
    const std::size_t at = cursor.position;
    FormatItem item;
    if (!DecodeFormatItem(cursor.program + at, &item)) {
      return false;
    }
    if (!Acceptable(item)) {
      return false;
    }
    cursor.position = at + static_cast<std::size_t>(item.size);

    switch (item.category) {
      case FormatCategory::FormatBegin:
        cursor.reversionPoint = 0;
        cursor.dataDescriptorMet = false;
        continue;
      case FormatCategory::GroupBegin: {
        if (cursor.depth == kMaxFormatGroupDepth) {
          return false;
        }
        if (cursor.depth == 0) {
          cursor.reversionPoint = at;
          cursor.dataDescriptorMet = false;
        }
        cursor.groups[cursor.depth++] = FormatGroup{item.repeat, cursor.position, cursor.returned};
        continue;
      }
      case FormatCategory::GroupEnd: {
        if (cursor.depth == 0) {
          return false;
        }
        FormatGroup& group = cursor.groups[cursor.depth - 1];
        if (group.repeatLeft <= 1 || group.returnedAtPass == cursor.returned) {
          --cursor.depth;
        } else {
          --group.repeatLeft;
          group.returnedAtPass = cursor.returned;
          cursor.position = group.afterBegin;
        }
        continue;
      }
      case FormatCategory::ScaleFactor: cursor.scaleFactor = item.width; continue;
      case FormatCategory::SignPlus: cursor.sign = SignMode::Plus; continue;
      case FormatCategory::SignSuppress: cursor.sign = SignMode::Suppress; continue;
      case FormatCategory::SignDefault: cursor.sign = SignMode::ProcessorDefault; continue;
      case FormatCategory::RoundUp: cursor.rounding = RoundingRequest::Up; continue;
      case FormatCategory::RoundDown: cursor.rounding = RoundingRequest::Down; continue;
      case FormatCategory::RoundZero: cursor.rounding = RoundingRequest::Zero; continue;
      case FormatCategory::RoundNearest: cursor.rounding = RoundingRequest::Nearest; continue;
      case FormatCategory::RoundCompatible: cursor.rounding = RoundingRequest::Compatible; continue;
      case FormatCategory::RoundProcessor: cursor.rounding = RoundingRequest::Processor; continue;
      case FormatCategory::DecimalComma: cursor.decimal = DecimalMode::Comma; continue;
      case FormatCategory::DecimalPoint: cursor.decimal = DecimalMode::Point; continue;
      case FormatCategory::BlankNull:
      case FormatCategory::BlankZero: continue;  // input only
      case FormatCategory::FormatEnd:
        if (cursor.depth != 0) {
          return false;
        }
        cursor.position = cursor.reversionPoint;
        break;
      default: break;
    }
    if (IsDataEditDescriptor(item.category)) {
      cursor.dataDescriptorMet = true;
    }
    ++cursor.returned;
    cursor.current = item;
    cursor.repeatLeft = item.repeat;
    return true;
  }
}

}  // namespace qmr
