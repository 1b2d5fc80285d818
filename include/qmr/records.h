#pragma once
// qmr::records: the formatted and list-directed records of qmr's run time,
// byte for byte, from any C++ program.
//
//   qmr::Write("(A, 1P, E15.6)", "x=", 1.0f)  -> {"x=   1.000000E+00"}
//   qmr::WriteList("n=", std::int64_t{63})     -> {" n=                    63"}
//
// Records come back without terminators. Nothing is read from the
// environment and nothing is written anywhere: every call is independent,
// and any number of threads may call at once (a Format is immutable and may
// be shared). Failures throw qmr::Error. docs/LIBRARY.md has the rules of
// every descriptor and the errors.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmr {

// A failure: a format text that cannot be read, an item its descriptor cannot
// edit, a record longer than the record length.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, int number, std::int32_t column, std::int32_t item, std::int32_t record);
  // The run time's error number (61 kind mismatch, 62 format, 66 record too
  // long, 105 no data edit descriptor, ...), or 0 when none applies.
  int number() const noexcept { return number_; }
  // Where: the 1-based column of the format text (0 when not a format text
  // error), the 0-based index of the item being written (-1 when none), the
  // 0-based index of the record in progress (-1 when none).
  std::int32_t column() const noexcept { return column_; }
  std::int32_t item() const noexcept { return item_; }
  std::int32_t record() const noexcept { return record_; }

 private:
  int number_;
  std::int32_t column_;
  std::int32_t item_;
  std::int32_t record_;
};

// A format compiled once: "(A, 1P, E15.6)", "(2(I4, 1X), A)", "(RU, F6.2)".
// Throws qmr::Error (number 62, the column) when the text is not a format.
class Format {
 public:
  explicit Format(std::string_view text);
  const std::string& text() const noexcept { return text_; }
  // The compiled program, as the run time executes it.
  std::span<const std::uint8_t> program() const noexcept { return program_; }

 private:
  std::string text_;
  std::vector<std::uint8_t> program_;
};

struct Options {
  // 0: records of a unit without a record length setting: a list-directed
  // record is ended before an item would take it past 80 characters, a
  // formatted one grows as far as it needs. n > 0: the geometry
  // TROV_FMT_RECL=n gives a unit: the list-directed line limit is n + 1, and
  // a formatted record longer than n characters fails with error 66. n must
  // be below 65535.
  std::int32_t recordLength = 0;
};

// One item of a write, seen by value (strings by reference: they must live
// until the call returns, which a temporary argument does).
class Item {
 public:
  Item(bool value) noexcept;
  Item(signed char value) noexcept;
  Item(short value) noexcept;
  Item(int value) noexcept;
  Item(long value) noexcept;
  Item(long long value) noexcept;
  Item(float value) noexcept;
  Item(double value) noexcept;
  Item(__float128 value) noexcept;
  Item(const char* text) noexcept;
  Item(std::string_view text) noexcept;
  Item(const std::string& text) noexcept;
  // A char is neither a one-character string nor a small integer here: say
  // which (std::string_view(&c, 1) or std::int8_t{c}).
  Item(char) = delete;
  // A null pointer is no string: std::string_view would read through it.
  Item(std::nullptr_t) = delete;

  enum class Kind : std::uint8_t { Logical, Int1, Int2, Int4, Int8, Real4, Real8, Real16, Character };
  Kind kind() const noexcept { return kind_; }
  // The value's bytes (integers and reals as stored, a logical as one byte)
  // or the characters.
  const void* address() const noexcept {
    return kind_ == Kind::Character ? static_cast<const void*>(text_) : static_cast<const void*>(value_);
  }
  std::size_t length() const noexcept { return length_; }

 private:
  Kind kind_;
  std::size_t length_ = 0;
  const char* text_ = nullptr;
  alignas(16) unsigned char value_[16] = {};
};

// The records of a formatted write of `items` under `format`.
std::vector<std::string> Write(const Format& format, std::span<const Item> items,
                               const Options& options = {});
// The records of a list-directed write of `items`.
std::vector<std::string> WriteList(std::span<const Item> items, const Options& options = {});

template <class... Items>
std::vector<std::string> Write(const Format& format, const Items&... items) {
  const Item list[] = {Item(items)..., Item(false)};  // the last one is never written
  return Write(format, std::span<const Item>(list, sizeof...(Items)));
}
template <class... Items>
std::vector<std::string> Write(std::string_view format, const Items&... items) {
  return Write(Format(format), items...);
}
template <class... Items>
std::vector<std::string> Write(const Options& options, const Format& format, const Items&... items) {
  const Item list[] = {Item(items)..., Item(false)};
  return Write(format, std::span<const Item>(list, sizeof...(Items)), options);
}
template <class... Items>
std::vector<std::string> Write(const Options& options, std::string_view format, const Items&... items) {
  return Write(options, Format(format), items...);
}

template <class... Items>
std::vector<std::string> WriteList(const Items&... items) {
  const Item list[] = {Item(items)..., Item(false)};
  return WriteList(std::span<const Item>(list, sizeof...(Items)));
}
template <class... Items>
std::vector<std::string> WriteList(const Options& options, const Items&... items) {
  const Item list[] = {Item(items)..., Item(false)};
  return WriteList(std::span<const Item>(list, sizeof...(Items)), options);
}

}  // namespace qmr
