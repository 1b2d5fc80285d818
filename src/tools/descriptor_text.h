#pragma once
// An edit descriptor as people write it in format text, read into the item a
// format program would hold and the modes that stand before it:
//   [mode,]... [kP[,]] descriptor
// with the modes RN RZ RU RD RC (rounding) and SP SS S (sign), a scale factor
// kP (k from -128 to 127, the comma after it optional as in format text), and
// one of Ew.d, Ew.dEe, Dw.d, ESw.d[Ee], ENw.d[Ee], Fw.d, Gw.d[Ee]. Letters may
// be in either case; blanks are not part of it. A later mode or kP replaces
// an earlier one, as in a format.
// Example: "RU,1P,E15.6E3" is category Ew.dEe with w 15, d 6, e 3, k 1 and
// rounding up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/format_program.h"
#include "formats/real_edit_arguments.h"

namespace qmr::tools {

// The widest field a human request may ask for, so that a mistyped width never
// makes the editor allocate gigabytes for its workspace.
inline constexpr std::int32_t kMaxDescriptorWidth = 100000;
inline constexpr std::int32_t kMaxExponentWidth = 9999;

struct DescriptorText {
  FormatItem item;   // category, width, digits and exponent (0 when not given)
  FieldModes modes;  // scale factor, sign and rounding modes
};

// On failure the result is empty and `error` holds the answer line, beginning
// "error: " and saying what is wrong and where, e.g.
// error: expected "." after the width in "E15"
std::optional<DescriptorText> ParseDescriptorText(std::string_view text, std::string* error);

}  // namespace qmr::tools
