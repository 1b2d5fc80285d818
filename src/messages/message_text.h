#pragma once
// MessageText: the text of one run-time message (message line and
// traceback), built in a fixed buffer of 16384 bytes. Whatever would pass the
// limit is cut, so a deep stack can never make a message unbounded, and
// building one needs no memory of its own (a message about memory running
// out must still get through).
#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace qmr {

inline constexpr std::size_t kMessageLimit = 16384;

class MessageText {
 public:
  void Clear() { size_ = 0; }
  // Drops everything after the first `size` bytes.
  void Truncate(std::size_t size) {
    if (size < size_) size_ = size;
  }
  // Appends text; what does not fit is cut.
  void Append(std::string_view text);
  // Appends a value the user gave (a file name, a setting) with every
  // control character (below 0x20, and DEL) shown as \xHH: a name holding a
  // line end would otherwise forge message lines of its own.
  void AppendEscaped(std::string_view text);
  // Appends printf-formatted text; what does not fit is cut.
  void AppendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string_view View() const { return std::string_view(data_, size_); }
  std::size_t Size() const { return size_; }

 private:
  // One byte more than the limit for the zero that vsnprintf always writes.
  char data_[kMessageLimit + 1];
  std::size_t size_ = 0;
};

}  // namespace qmr
