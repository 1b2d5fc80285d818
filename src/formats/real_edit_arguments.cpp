#include "formats/real_edit_arguments.h"

namespace qmr {

namespace {

bool InRange(FormatCategory category, FormatCategory first, int count) {
  const int c = static_cast<int>(category);
  const int f = static_cast<int>(first);
  return c >= f && c < f + count;
}

}  // namespace

FieldModes FieldModesOf(const FormatCursor& cursor) {
  return FieldModes{cursor.scaleFactor, cursor.sign, cursor.rounding, cursor.decimal};
}

std::uint32_t RoundingSelector(RoundingRequest rounding) {
  switch (rounding) {
    case RoundingRequest::Up: return 4;
    case RoundingRequest::Down: return 2;
    case RoundingRequest::Zero: return 1;
    case RoundingRequest::Compatible: return 6;
    case RoundingRequest::None:
    case RoundingRequest::Nearest:
    case RoundingRequest::Processor: break;
  }
  return 0;
}

std::optional<EditRequest> EditRequestFor(const FormatItem& descriptor, RealKind kind,
                                          const FieldModes& modes) {
  EditRequest a;
  a.w = descriptor.width;
  a.k = static_cast<std::int8_t>(modes.scaleFactor);
  a.d = descriptor.digits;
  a.e = descriptor.exponent;
  a.flags = RoundingValid | (RoundingSelector(modes.rounding) << RoundingSelectorShift);
  switch (descriptor.category) {
    case FormatCategory::DWidth: a.flags |= ExponentForm | LetterD; break;
    case FormatCategory::EWidth: a.flags |= ExponentForm; break;
    case FormatCategory::EWidthExponent: a.flags |= ExponentForm | ExponentDigitsGiven; break;
    case FormatCategory::FWidth:
      a.flags |= FixedForm;
      a.gWidth = kind == RealKind::Binary128 ? 0 : descriptor.width;
      break;
    case FormatCategory::GWidth:
      a.flags |= ZeroAsFixed;
      a.gWidth = descriptor.width;
      break;
    case FormatCategory::GWidthExponent:
      a.flags |= ZeroAsFixed | ExponentDigitsGiven;
      a.gWidth = descriptor.width;
      break;
    default:
      if (InRange(descriptor.category, FormatCategory::ENFirst, 3)) {
        a.flags |= Engineering;
      } else if (InRange(descriptor.category, FormatCategory::ESFirst, 3)) {
        a.flags |= Scientific;
      } else {
        return std::nullopt;
      }
      if (descriptor.exponent > 0) a.flags |= ExponentDigitsGiven;
      break;
  }
  if (modes.sign == SignMode::Plus) a.flags |= PlusSign;
  if (modes.decimal == DecimalMode::Comma) a.options |= DecimalComma;
  return a;
}

}  // namespace qmr
