#pragma once
// The editor's request for one real data edit descriptor: how a descriptor
// of a format and the statement's modes become the w, k, d, gWidth, e, flags
// and options of an EditRequest. Formatted records and qmr-edit both ask here, so a
// descriptor means the same field wherever it is written.
//
// Example: 1P,E15.6 under the default modes gives w 15, k 1, d 6, gWidth 0,
// e 0, flags ExponentForm | RoundingValid, options 0.
#include <cstdint>
#include <optional>

#include "editing/edit_request.h"
#include "numeric/real_value.h"
#include "formats/format_cursor.h"
#include "formats/format_program.h"

namespace qmr {

// The modes in force where the descriptor stands.
struct FieldModes {
  std::int32_t scaleFactor = 0;  // k of the last kP
  SignMode sign = SignMode::ProcessorDefault;
  RoundingRequest rounding = RoundingRequest::None;
  DecimalMode decimal = DecimalMode::Point;
  bool operator==(const FieldModes&) const = default;
};

FieldModes FieldModesOf(const FormatCursor& cursor);

// The rounding selector (bits 22-24 of the flags) for a rounding request.
inline std::uint32_t RoundingSelector(RoundingRequest rounding) {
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

// Ew.d, Ew.dEe, Dw.d, Fw.d, Gw.d, Gw.dEe, ENw.d[Ee] and ESw.d[Ee]; nothing for
// any other category. EN and ES state an exponent width by a nonzero e. A
// formatted G of a zero takes the fixed branch (ZeroAsFixed); the G and F
// fixed forms are limited to w digits before the point, except binary128 F,
// which has no limit. The scale factor is passed as it stands: the editor
// ignores it for EN and ES. Inline: a caller that knows the modes (the
// straight record's are the start modes) pays only for the descriptor.
inline std::optional<EditRequest> EditRequestFor(const FormatItem& descriptor, RealKind kind,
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
    default: {
      const int c = static_cast<int>(descriptor.category);
      if (c >= static_cast<int>(FormatCategory::ENFirst) &&
          c < static_cast<int>(FormatCategory::ENFirst) + 3) {
        a.flags |= Engineering;
      } else if (c >= static_cast<int>(FormatCategory::ESFirst) &&
                 c < static_cast<int>(FormatCategory::ESFirst) + 3) {
        a.flags |= Scientific;
      } else {
        return std::nullopt;
      }
      if (descriptor.exponent > 0) a.flags |= ExponentDigitsGiven;
      break;
    }
  }
  if (modes.sign == SignMode::Plus) a.flags |= PlusSign;
  if (modes.decimal == DecimalMode::Comma) a.options |= DecimalComma;
  return a;
}

}  // namespace qmr
