/*
 * Copies text into out with a CR before every LF, so the length at most doubles.
 */
#include "messages/text_mode.h"

namespace qmr {

std::size_t TextModeBytes(std::string_view text, char* out) {
  std::size_t size = 0;
  for (const char c : text) {
    if (c == '\n') {
      out[size++] = '\r';
    }
    out[size++] = c;
  }
  return size;
}

}  // namespace qmr
