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
std::uint32_t RoundingSelector(RoundingRequest rounding);

// Ew.d, Ew.dEe, Dw.d, Fw.d, Gw.d, Gw.dEe, ENw.d[Ee] and ESw.d[Ee]; nothing for
// any other category. EN and ES state an exponent width by a nonzero e. A
// formatted G of a zero takes the fixed branch (ZeroAsFixed); the G and F
// fixed forms are limited to w digits before the point, except binary128 F,
// which has no limit. The scale factor is passed as it stands: the editor
// ignores it for EN and ES.
std::optional<EditRequest> EditRequestFor(const FormatItem& descriptor, RealKind kind,
                                          const FieldModes& modes);

}  // namespace qmr
