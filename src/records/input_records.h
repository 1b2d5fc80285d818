#pragma once
// InputRecords: the records a read takes, one after another, from the
// caller's text (records separated by LF or CR LF) or from an array of
// records, without copying them.
//
// Example: the text "12\r\n3.5\n" is the two records "12" and "3.5"; a text
// that does not end with LF has a last record all the same ("a" is one
// record), and the empty text has none.
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/write_items.h"

namespace qmr {

// Where an item read from a record goes: the item's own storage, of
// `length` characters for a character item.
struct InputItem {
  ItemKind kind = ItemKind::Character;
  std::int32_t length = 0;
  void* address = nullptr;
};

class InputRecords {
 public:
  enum class Form : std::uint8_t { Text, StringViews, Strings };

  static InputRecords FromText(std::string_view text) { return InputRecords(Form::Text, text.data(), text.size()); }
  static InputRecords FromViews(const std::string_view* records, std::size_t count) {
    return InputRecords(Form::StringViews, records, count);
  }
  static InputRecords FromStrings(const std::string* records, std::size_t count) {
    return InputRecords(Form::Strings, records, count);
  }

  // The next record, or false when there is none.
  bool Next(std::string_view* record) {
    switch (form_) {
      case Form::Text: {
        if (offset_ >= count_) return false;
        const char* text = static_cast<const char*>(data_);
        const std::string_view rest(text + offset_, count_ - offset_);
        const std::size_t newline = NewlineIn(rest);
        std::string_view line = rest.substr(0, newline);
        offset_ = newline == rest.size() ? count_ : offset_ + newline + 1;
        if (newline != rest.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        *record = line;
        return true;
      }
      case Form::StringViews:
        if (offset_ >= count_) return false;
        *record = static_cast<const std::string_view*>(data_)[offset_++];
        return true;
      case Form::Strings:
        if (offset_ >= count_) return false;
        *record = static_cast<const std::string*>(data_)[offset_++];
        return true;
    }
    return false;
  }

 private:
  // Where the first LF of `text` stands, or its size: eight bytes at a
  // time, for a record is mostly a few words long and a call of memchr
  // costs as much as the search.
  static std::size_t NewlineIn(std::string_view text) {
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p + i, 8);
      // A byte of the LF's bits becomes zero; the lowest flagged byte is the
      // first zero one (borrows flag only bytes above a zero).
      const std::uint64_t x = chunk ^ 0x0A0A0A0A0A0A0A0A;
      const std::uint64_t zero = (x - 0x0101010101010101) & ~x & 0x8080808080808080;
      if (zero != 0) return i + static_cast<std::size_t>(std::countr_zero(zero) / 8);
    }
    for (; i < text.size(); ++i) {
      if (p[i] == '\n') return i;
    }
    return text.size();
  }

  InputRecords(Form form, const void* data, std::size_t count) : form_(form), data_(data), count_(count) {}
  Form form_;
  const void* data_;
  std::size_t count_;   // characters of the text, or records of the array
  std::size_t offset_ = 0;
};

}  // namespace qmr
