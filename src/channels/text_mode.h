#pragma once
// The text-mode view of the standard error stream: every LF written goes out
// as CR LF. A message line that already ends in CR LF therefore goes out as
// CR CR LF; that is how the stream has always shown it.
#include <cstddef>
#include <string_view>

namespace qmr {

// The most bytes TextModeBytes can produce from `size` bytes.
constexpr std::size_t TextModeCapacity(std::size_t size) { return 2 * size; }

// Writes the text-mode form of `text` to `out` (room for
// TextModeCapacity(text.size()) bytes) and returns its length.
std::size_t TextModeBytes(std::string_view text, char* out);

}  // namespace qmr
