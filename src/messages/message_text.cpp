#include "messages/message_text.h"

#include <cstdio>
#include <cstring>

namespace qmr {

void MessageText::Append(std::string_view text) {
  const std::size_t room = kMessageLimit - size_;
  const std::size_t count = text.size() < room ? text.size() : room;
  if (count > 0) {
    std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
  }
}

void MessageText::AppendEscaped(std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c != 0x7F) {
      continue;
    }
    Append(text.substr(plain, at - plain));
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    Append(std::string_view(escaped, sizeof escaped));
    plain = at + 1;
  }
  Append(text.substr(plain));
}

void MessageText::AppendFormatted(const char* format, ...) {
  const std::size_t room = kMessageLimit - size_;
  if (room == 0) {
    return;
  }
  // The window is one byte larger than the room: vsnprintf's terminating
  // zero may land just past the limit, in the spare byte, never in the text.
  va_list arguments;
  va_start(arguments, format);
  const int wanted = std::vsnprintf(data_ + size_, room + 1, format, arguments);
  va_end(arguments);
  if (wanted > 0) {
    size_ += static_cast<std::size_t>(wanted) < room ? static_cast<std::size_t>(wanted) : room;
  }
}

}  // namespace qmr
