#pragma once
// A value as people write it, read into a real kind:
//   decimal       0.1  -1e-40  6.5e4931  .5  +2  1.0D0  (E or D before the exponent)
//   hexadecimal   0x1.8p-3  (p and the binary exponent optional)
//   special       inf  infinity  nan  (either case, optional sign)
//   bit pattern   #3FB999999999999A  (8, 16 or 32 hex digits: binary32, binary64, binary128)
// optionally followed by a kind suffix _4, _8 or _16 that overrides the
// default kind. A bit pattern's length is its kind: a suffix, or a default
// kind the user gave (`kindGiven`), that names another kind is an error. Decimal and hexadecimal input is
// rounded to nearest, ties to even, by the C library's conversion for the kind.
//
// A finite input that comes out infinite, or a nonzero one that comes out
// zero or as an inexact subnormal, is told in `note` ("overflow: ...",
// "underflow: ..."); the value is still the rounded one.
#include <optional>
#include <string>
#include <string_view>

#include "numeric/real_value.h"

namespace qmr::tools {

struct ValueText {
  RealValue value;
  std::string note;  // empty, or what the rounding into the kind did
};

// On failure the result is empty and `error` holds the answer line, beginning
// "error: ".
std::optional<ValueText> ParseValueText(std::string_view text, RealKind defaultKind, std::string* error,
                                        bool kindGiven = false);

// "binary32", "binary64" or "binary128".
const char* KindName(RealKind kind);

}  // namespace qmr::tools
