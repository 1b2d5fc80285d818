#pragma once
// The text-mode view of the standard error stream: every LF written goes out
// as CR LF. The conversion looks at nothing but the LF itself, so a message
// line that already ends in CR LF goes out as CR CR LF, and those are the
// bytes a reader of the stream receives.
#include <cstddef>
#include <string_view>

namespace qmr {

// The most bytes TextModeBytes can produce from `size` bytes.
constexpr std::size_t TextModeCapacity(std::size_t size) { return 2 * size; }

// Writes the text-mode form of `text` to `out` (room for
// TextModeCapacity(text.size()) bytes) and returns its length.
std::size_t TextModeBytes(std::string_view text, char* out);

}  // namespace qmr
