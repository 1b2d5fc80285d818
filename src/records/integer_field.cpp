/*
 * Edits an integer for list-directed output by writing its decimal digits backwards from the end
 * of a local buffer, then right-justifying them in w characters.
 */
#include "records/integer_field.h"

#include <cstring>

namespace qmr {

bool EditInteger(std::int64_t value, std::int32_t w, char* out) {
  if (w <= 0) {
    return false;
  }
  // The magnitude of the most negative value does not fit in int64_t.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Twenty-one places hold the 19 digits of the largest magnitude plus the minus sign.
  char text[21];
  int length = 0;
  // A do-while so zero still gives one digit. For example, -42 with w = 4 has length 3 and becomes
  // " -42".
  do {
    text[sizeof text - 1 - static_cast<std::size_t>(length++)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    text[sizeof text - 1 - static_cast<std::size_t>(length++)] = '-';
  }
  const auto width = static_cast<std::size_t>(w);
  if (static_cast<std::size_t>(length) > width) {
    std::memset(out, '*', width);
    return false;
  }
  std::memset(out, ' ', width - static_cast<std::size_t>(length));
  std::memcpy(out + width - static_cast<std::size_t>(length), text + sizeof text - length,
              static_cast<std::size_t>(length));
  return true;
}

}  // namespace qmr
