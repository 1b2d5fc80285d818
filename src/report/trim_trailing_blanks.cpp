/*
 * Copies a text without its trailing blanks and returns the count kept; an empty or all-blank
 * source copies nothing and returns 0.
 */
#include "report/trim_trailing_blanks.h"

#include <cstring>

namespace qmr {

std::size_t TrimTrailingBlanks(char* destination, std::size_t, const char* source, std::size_t sourceLength) {
  std::size_t kept = sourceLength;
  while (kept > 0 && source[kept - 1] == ' ') {
    --kept;
  }
  if (kept > 0) {
    std::memcpy(destination, source, kept);
  }
  return kept;
}

}  // namespace qmr
