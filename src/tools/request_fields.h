#pragma once
// The words of a qmr-edit request line and how each kind of field is read.
// Every parser reads the whole word or fails; none throws. The callers turn a
// failure into their "error: " answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/real_value.h"

namespace qmr::tools {

// Splits a line at runs of blanks and tabs; a trailing carriage return is
// ignored. Empty words never appear.
std::vector<std::string_view> SplitFields(std::string_view line);

// "4", "8" or "16": the byte size of binary32, binary64 or binary128.
std::optional<RealKind> ParseRealKind(std::string_view word);

// The bit pattern of a value of `kind`, most significant bit first: exactly
// 8, 16 or 32 hex digits (either case), no prefix.
std::optional<RealValue> ParseBitPattern(RealKind kind, std::string_view word);

// A decimal integer (optional sign) within [min, max].
std::optional<std::int64_t> ParseDecimal(std::string_view word, std::int64_t min, std::int64_t max);

// "0x" or "0X" followed by 1 to 8 hex digits.
std::optional<std::uint32_t> ParseHexWord(std::string_view word);

// The <kind> and <hex> words that every request begins with. On failure the
// result is empty and `error` holds the "error: " answer.
std::optional<RealValue> ParseKindAndBits(std::string_view kindWord, std::string_view bitsWord,
                                          std::string* error);

// The "error: " answer for a decimal field outside [min, max].
std::string RangeError(std::string_view name, std::int64_t min, std::int64_t max, std::string_view word);

// An ASCII decimal digit, whatever the locale.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Equal but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A word quoted for an error message, cut short if it is very long; bytes
// other than printable ASCII (and the quote and backslash) appear as \xHH.
std::string Quoted(std::string_view word);

}  // namespace qmr::tools
