#pragma once
// qmr::records: the formatted and list-directed records of qmr's run time,
// byte for byte, from any C++ program.
//
//   qmr::Write("(A, 1P, E15.6)", "x=", 1.0f)          -> {"x=   1.000000E+00"}
//   qmr::WriteList("n=", std::int64_t{63})             -> {" n=                    63"}
//   qmr::WriteTo(out, "(5F10.3)", values)              -> one record per five values into `out`
//
// A format written as a literal is compiled while the program compiles: a
// mistake in it, or an item its descriptor cannot take, is a compile error.
// qmr::Runtime(text) takes a format made at run time, qmr::Format keeps one
// compiled. Items are bool, signed integers of 1, 2, 4 or 8 bytes, float,
// double, __float128, strings, qmr::Item, and contiguous arrays of any of
// these (their elements in order). Nothing is read from the environment:
// every call is independent and any number of threads may call at once.
// Failures throw qmr::Error. docs/LIBRARY.md has the rules of every
// descriptor and the errors.
#include <qmr/version.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <qmr/detail/descriptor_pairing.h>
#include <qmr/detail/format_compiler.h>
#include <qmr/detail/plain_format.h>

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {

// The errors a call can end with; Error::number() is the value.
enum class Errc : int {
  out_of_memory = 41,
  item_kind = 61,               // an item its descriptor does not take
  format_text = 62,             // a format text that cannot be read
  record_too_long = 66,         // longer than Options::recordLength, or than any record can be
  no_data_edit_descriptor = 105,  // items left and the format has no descriptor to take them
  output_limit = 1001,          // the call would write more than Options::maxBytes
  invalid_argument = 1002,      // an option out of range, a null string, a string over 2^31 - 1
  end_of_records = 1003,        // a read ran out of records before its items had their values
  bad_field = 1004,             // a read's field or value that gives its item no value
};

class Error : public std::runtime_error {
 public:
  Error(const std::string& message, Errc code, std::int32_t column, std::int32_t item, std::int32_t record);
  Errc code() const noexcept { return code_; }
  int number() const noexcept { return static_cast<int>(code_); }
  // Where: the 1-based column of the format text (0 when not a format text
  // error; for Errc::bad_field the column of the record where the field
  // begins), the 0-based index of the item being written or read (-1 when
  // none), the 0-based index of the record in progress (-1 when none).
  std::int32_t column() const noexcept { return column_; }
  std::int32_t item() const noexcept { return item_; }
  std::int32_t record() const noexcept { return record_; }

 private:
  Errc code_;
  std::int32_t column_;
  std::int32_t item_;
  std::int32_t record_;
};

struct Options {
  // 0: records of a unit without a record length setting: a list-directed
  // record is ended before an item would take it past 80 characters, a
  // formatted one grows as far as it needs. n > 0: the geometry
  // TROV_FMT_RECL=n gives a unit: the list-directed line limit is n + 1, and
  // a formatted record longer than n characters is Errc::record_too_long.
  // n must be below 65535.
  std::int32_t recordLength = 0;
  // What WriteTo and WriteListTo put after each record.
  std::string_view terminator = "\r\n";
  // The most one call may produce, each record counted with the terminator
  // (in the vector forms too); past it the call throws Errc::output_limit.
  std::uint64_t maxBytes = std::uint64_t{1} << 30;
};

// One item, of any item type but an array, chosen at run time. A string is
// referred to, not copied: an Item from a temporary string does not compile.
class Item {
 public:
  enum class Kind : std::uint8_t { Logical, Int1, Int2, Int4, Int8, Real4, Real8, Real16, Character };

  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, Item>)
  Item(T&& value) noexcept;

  Kind kind() const noexcept { return kind_; }
  // The value's bytes (a logical as one byte) or the characters.
  const void* address() const noexcept {
    return kind_ == Kind::Character ? static_cast<const void*>(text_) : static_cast<const void*>(value_);
  }
  std::size_t length() const noexcept { return length_; }
  // A null const char*: no string; writing it throws Errc::invalid_argument.
  bool null() const noexcept { return kind_ == Kind::Character && text_ == nullptr; }

 private:
  Kind kind_ = Kind::Logical;
  std::size_t length_ = 0;
  const char* text_ = nullptr;
  alignas(16) unsigned char value_[16] = {};
};

class Format;
namespace detail {
struct FormatAccess;
}

// A format made at run time, checked when the call runs.
struct RuntimeFormat {
  std::string_view text;
};
[[nodiscard]] inline RuntimeFormat Runtime(std::string_view text) noexcept { return {text}; }

namespace detail {

// How the header hands items to the library: `count` values of one kind
// from `data`, or one string.
enum class ArgumentKind : std::uint8_t {
  Logical, Int1, Int2, Int4, Int8, Real4, Real8, Real16,
  Text,           // one string: `data` the characters (null: a null pointer), `count` the length
  CStrings,       // `count` const char* from `data`
  StringViews,    // `count` std::string_view from `data`
  Strings,        // `count` std::string from `data`
  Items,          // `count` qmr::Item from `data`
};
struct Argument {
  const void* data = nullptr;
  std::size_t count = 0;
  ArgumentKind kind = ArgumentKind::Logical;
};

template <class T>
inline constexpr bool kIsCharacter =
    std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;
template <class T>
inline constexpr bool kIsSignedInteger = std::is_integral_v<T> && std::is_signed_v<T> && !kIsCharacter<T> &&
                                         (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
template <class T>
inline constexpr bool kIsReal = std::same_as<T, float> || std::same_as<T, double>
#ifdef __SIZEOF_FLOAT128__
                                || std::same_as<T, __float128>
#endif
    ;
template <class T>
inline constexpr bool kIsString = std::same_as<T, const char*> || std::same_as<T, char*> ||
                                  std::same_as<T, std::string_view> || std::same_as<T, std::string> ||
                                  (std::is_array_v<T> && std::same_as<std::remove_cv_t<std::remove_extent_t<T>>, char>);

// Item types that are one item (T without const or reference).
template <class T>
concept ScalarItem = std::same_as<T, bool> || kIsSignedInteger<T> || kIsReal<T> || kIsString<T> ||
                     std::same_as<T, Item>;

template <class R>
using Element = std::remove_cv_t<std::ranges::range_value_t<const R&>>;

template <class R>
concept ArrayItem = !ScalarItem<R> && std::ranges::contiguous_range<const R&> &&
                    std::ranges::sized_range<const R&> && ScalarItem<Element<R>> && !std::is_array_v<Element<R>>;

}  // namespace detail

// What a write takes as one argument: one item, or a contiguous array of
// items (std::span, std::vector, std::array, a C array) that is its
// elements in order.
template <class T>
concept Writable = detail::ScalarItem<std::remove_cvref_t<T>> || detail::ArrayItem<std::remove_cvref_t<T>>;

namespace detail {

// One message for each kind of argument that is not an item, saying what to
// pass instead.
template <class T>
consteval bool RequireItem() {
  using U = std::remove_cvref_t<T>;
  if constexpr (!ScalarItem<U> && std::ranges::contiguous_range<const U&> && std::ranges::sized_range<const U&>) {
    return RequireItem<Element<U>>();
  } else {
    static_assert(!std::same_as<U, char>,
                  "qmr: a char is no item: pass std::string_view(&c, 1) for the character or std::int8_t{c}");
    static_assert(!(kIsCharacter<U> && !std::same_as<U, char>),
                  "qmr: a wide character is no item: pass its code as a signed integer or the text as UTF-8");
    static_assert(!(std::is_integral_v<U> && std::is_unsigned_v<U> && !std::same_as<U, bool> && !kIsCharacter<U>),
                  "qmr: an unsigned integer is no item: pass a signed type of the same or a larger size");
    static_assert(!std::same_as<U, long double>, "qmr: long double is no item: pass double or __float128");
    static_assert(!std::is_enum_v<U>, "qmr: an enumeration is no item: pass std::to_underlying(value)");
    static_assert(!std::same_as<U, std::nullptr_t>, "qmr: nullptr is no item: pass a string");
    static_assert(!(std::is_pointer_v<U> && !kIsString<U>),
                  "qmr: a pointer is no item (only char pointers are strings): pass the value it points to");
    static_assert(ScalarItem<U> || kIsCharacter<U> || std::is_integral_v<U> || std::same_as<U, long double> ||
                      std::is_enum_v<U> || std::is_pointer_v<U> || std::same_as<U, std::nullptr_t>,
                  "qmr: not an item: pass bool, a signed integer, float, double, __float128, a string, "
                  "qmr::Item or a contiguous array of them");
    return true;  // the assertion above has said what is wrong
  }
}

template <class T>
constexpr ItemClass ClassOfItem() {
  if constexpr (std::same_as<T, bool>) return ItemClass::logical;
  else if constexpr (kIsSignedInteger<T>) return ItemClass::integer;
  else if constexpr (kIsReal<T>) return ItemClass::real;
  else if constexpr (kIsString<T>) return ItemClass::characters;
  else return ItemClass::unknown;
}

template <class T>
constexpr ArgumentKind NumberKind() {
  if constexpr (std::same_as<T, bool>) return ArgumentKind::Logical;
  else if constexpr (std::same_as<T, float>) return ArgumentKind::Real4;
  else if constexpr (std::same_as<T, double>) return ArgumentKind::Real8;
  else if constexpr (sizeof(T) == 16) return ArgumentKind::Real16;
  else if constexpr (sizeof(T) == 1) return ArgumentKind::Int1;
  else if constexpr (sizeof(T) == 2) return ArgumentKind::Int2;
  else if constexpr (sizeof(T) == 4) return ArgumentKind::Int4;
  else return ArgumentKind::Int8;
}

// How many items an argument is, when the type says so: 1 for a scalar, N
// for std::array<T, N>, T[N] and std::span<T, N>; 0 when only the value
// knows.
template <class T>
constexpr std::size_t StaticCount() {
  if constexpr (ScalarItem<T>) {
    return 1;
  } else if constexpr (std::is_bounded_array_v<T>) {
    return std::extent_v<T>;
  } else if constexpr (requires { std::tuple_size<T>::value; }) {
    return std::tuple_size<T>::value;
  } else if constexpr (requires { T::extent; }) {
    return T::extent == std::dynamic_extent ? 0 : T::extent;
  } else {
    return 0;
  }
}

template <class T>
constexpr ItemClass ClassOfArgument() {
  if constexpr (ScalarItem<T>) return ClassOfItem<T>();
  else if constexpr (Writable<T>) return ClassOfItem<Element<T>>();
  else return ItemClass::unknown;
}

// The items of a literal format whose classes the types fix, paired with its
// descriptors; an item its descriptor cannot take is a compile error. The
// pairing stops at the first array whose length only its value knows.
template <class... Items>
constexpr void CheckPairing(const std::vector<std::uint8_t>& program) {
  const DescriptorPairing pairing(program);
  const ItemClass classes[] = {ClassOfArgument<std::remove_cvref_t<Items>>()..., ItemClass::unknown};
  const std::size_t counts[] = {StaticCount<std::remove_cvref_t<Items>>()..., 0};
  constexpr std::size_t kMaxChecked = 4096;  // enough for any table written out in a call
  std::size_t index = 0;
  for (std::size_t a = 0; a < sizeof...(Items); ++a) {
    if (counts[a] == 0) return;
    for (std::size_t i = 0; i < counts[a]; ++i, ++index) {
      if (index >= kMaxChecked) return;
      if (classes[a] == ItemClass::unknown) continue;
      const DescriptorClass descriptor = pairing.For(index);
      if (!Takes(descriptor, classes[a])) ItemDoesNotFitItsEditDescriptor(index, classes[a], descriptor);
    }
  }
}

// A literal format's byte code lives in the call's argument; a longer one
// (rare) is compiled again when the call runs.
inline constexpr std::size_t kInlineProgramBytes = 96;

struct FormatReference {
  std::string_view text;
  const std::uint8_t* program = nullptr;  // null: compile `text` first
  Plainness plainness = Plainness::unknown;  // of `program`
};

}  // namespace detail

// A format compiled once at run time and kept: "(A, 1P, E15.6)". Immutable:
// threads may share one. Throws qmr::Error (Errc::format_text and the
// column) when the text is not a format.
class Format {
 public:
  explicit Format(std::string_view text);
  const std::string& text() const noexcept { return text_; }

 private:
  friend struct detail::FormatAccess;
  std::string text_;
  std::vector<std::uint8_t> program_;
  detail::Plainness plainness_ = detail::Plainness::unknown;
};

namespace detail {
struct FormatAccess {
  static FormatReference Of(const Format& format) noexcept {
    return {format.text_, format.program_.data(), format.plainness_};
  }
  static const std::uint8_t* PlainProgram(const Format& format) noexcept {
    return format.plainness_ == Plainness::plain ? format.program_.data() : nullptr;
  }
};
}  // namespace detail

// The format argument of Write and WriteTo: a literal (compiled and checked
// against the items' types while the program compiles), a qmr::Format, or
// qmr::Runtime(text).
template <class... Items>
class FormatString {
 public:
  template <class S>
    requires std::convertible_to<const S&, std::string_view>
  consteval FormatString(const S& literal) : text_(literal), program_() {
    std::vector<std::uint8_t> program;
    detail::FormatCompiler compiler(text_, program);
    if (!compiler.Run()) {
      detail::FormatTextIsWrongAtColumn(compiler.fault().column, compiler.fault().mistake);
    }
    detail::CheckPairing<Items...>(program);
    // The bytes past the program are never read. They are not zero: a
    // constant that is mostly zeros is made on the caller's stack by a
    // string store, which the call's first reads of the program would wait
    // for.
    for (std::uint8_t& byte : program_) byte = kUnusedByte;
    if (program.size() <= detail::kInlineProgramBytes) {
      for (std::size_t i = 0; i < program.size(); ++i) program_[i] = program[i];
      inline_ = true;
      plainness_ = detail::PlainnessOf(program.data());
    }
  }
  // The program's bytes are left as they are: only a literal's are read.
  FormatString(const Format& format) noexcept : text_(format.text()), format_(&format) {}
  FormatString(RuntimeFormat format) noexcept : text_(format.text) {}
  // Not trivial, so that a call takes the argument where the caller made it
  // instead of a copy of its bytes.
  constexpr FormatString(const FormatString& other) noexcept
      : text_(other.text_), format_(other.format_), inline_(other.inline_), plainness_(other.plainness_) {
    if (inline_) program_ = other.program_;
  }

  detail::FormatReference Reference() const noexcept {
    if (format_ != nullptr) return detail::FormatAccess::Of(*format_);
    if (!inline_) return {text_, nullptr};
    return {text_, program_.data(), plainness_};
  }

 private:
  std::string_view text_;
  const Format* format_ = nullptr;
  bool inline_ = false;
  detail::Plainness plainness_ = detail::Plainness::unknown;
  static constexpr std::uint8_t kUnusedByte = 0xFF;
  alignas(4) std::array<std::uint8_t, detail::kInlineProgramBytes> program_;
};

namespace detail {

template <class T>
Argument ArgumentOf(const T& item) noexcept {
  if constexpr (std::same_as<T, Item>) {
    return {&item, 1, ArgumentKind::Items};
  } else if constexpr (std::same_as<T, std::string> || std::same_as<T, std::string_view>) {
    return {item.data(), item.size(), ArgumentKind::Text};
  } else if constexpr (kIsString<T>) {
    const char* text = item;
    return {text, text == nullptr ? 0 : std::strlen(text), ArgumentKind::Text};
  } else if constexpr (ScalarItem<T>) {
    return {&item, 1, NumberKind<T>()};
  } else {
    using E = Element<T>;
    const std::size_t count = std::ranges::size(item);
    const void* data = std::ranges::data(item);
    if constexpr (std::same_as<E, Item>) return {data, count, ArgumentKind::Items};
    else if constexpr (std::same_as<E, std::string>) return {data, count, ArgumentKind::Strings};
    else if constexpr (std::same_as<E, std::string_view>) return {data, count, ArgumentKind::StringViews};
    else if constexpr (kIsString<E>) return {data, count, ArgumentKind::CStrings};
    else return {data, count, NumberKind<E>()};
  }
}

// Where finished records go: called once for each, without terminator.
struct RecordReceiver {
  void* context = nullptr;
  void (*take)(void* context, const char* data, std::size_t size) = nullptr;
};

// The library's entry: a formatted write when `format` is given, else a
// list-directed one.
void WriteRecords(const Options& options, const FormatReference* format, std::span<const Argument> arguments,
                  RecordReceiver receiver);

// Records into strings; the records of a failed write are dropped.
inline void TakeString(void* context, const char* data, std::size_t size) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(data, size);
}

template <class Out>
struct OutputTarget {
  Out out;
  std::string_view terminator;
  static void Take(void* context, const char* data, std::size_t size) {
    auto* target = static_cast<OutputTarget*>(context);
    Out out = std::copy(data, data + size, std::move(target->out));
    // A terminator is a byte or two: a loop, not a call of memmove.
    for (const char c : target->terminator) *out++ = c;
    target->out = std::move(out);
  }
};

template <class... Items>
std::vector<std::string> Records(const Options& options, const FormatReference* format, const Items&... items) {
  static_assert((RequireItem<Items>() && ...));
  const Argument arguments[] = {ArgumentOf(items)..., Argument{}};
  std::vector<std::string> records;
  WriteRecords(options, format, std::span<const Argument>(arguments, sizeof...(Items)),
               RecordReceiver{&records, &TakeString});
  return records;
}

template <class Out, class... Items>
Out RecordsTo(const Options& options, Out out, const FormatReference* format, const Items&... items) {
  static_assert((RequireItem<Items>() && ...));
  const Argument arguments[] = {ArgumentOf(items)..., Argument{}};
  OutputTarget<Out> target{std::move(out), options.terminator};
  WriteRecords(options, format, std::span<const Argument>(arguments, sizeof...(Items)),
               RecordReceiver{&target, &OutputTarget<Out>::Take});
  return std::move(target.out);
}

}  // namespace detail

// The records of a formatted write, without terminators.
template <class... Items>
[[nodiscard]] std::vector<std::string> Write(FormatString<std::type_identity_t<Items>...> format,
                                             const Items&... items) {
  const detail::FormatReference reference = format.Reference();
  return detail::Records(Options{}, &reference, items...);
}
template <class... Items>
[[nodiscard]] std::vector<std::string> Write(const Options& options,
                                             FormatString<std::type_identity_t<Items>...> format,
                                             const Items&... items) {
  const detail::FormatReference reference = format.Reference();
  return detail::Records(options, &reference, items...);
}

// The records of a list-directed write, without terminators.
template <class... Items>
[[nodiscard]] std::vector<std::string> WriteList(const Items&... items) {
  return detail::Records(Options{}, nullptr, items...);
}
template <class... Items>
[[nodiscard]] std::vector<std::string> WriteList(const Options& options, const Items&... items) {
  return detail::Records(options, nullptr, items...);
}

// The records of a formatted write into `out`, each followed by
// options.terminator (CR LF unless set); returns the iterator past them.
// No allocation per record.
template <std::output_iterator<char> Out, class... Items>
Out WriteTo(Out out, FormatString<std::type_identity_t<Items>...> format, const Items&... items) {
  const detail::FormatReference reference = format.Reference();
  return detail::RecordsTo(Options{}, std::move(out), &reference, items...);
}
template <std::output_iterator<char> Out, class... Items>
Out WriteTo(const Options& options, Out out, FormatString<std::type_identity_t<Items>...> format,
            const Items&... items) {
  const detail::FormatReference reference = format.Reference();
  return detail::RecordsTo(options, std::move(out), &reference, items...);
}

// The records of a list-directed write into `out`, as WriteTo.
template <std::output_iterator<char> Out, class... Items>
Out WriteListTo(Out out, const Items&... items) {
  return detail::RecordsTo(Options{}, std::move(out), nullptr, items...);
}
template <std::output_iterator<char> Out, class... Items>
Out WriteListTo(const Options& options, Out out, const Items&... items) {
  return detail::RecordsTo(options, std::move(out), nullptr, items...);
}

template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, Item>)
Item::Item(T&& value) noexcept {
  using U = std::remove_cvref_t<T>;
  static_assert(!(std::same_as<U, std::string> && !std::is_lvalue_reference_v<T>),
                "qmr: an Item from a temporary std::string would dangle: keep the string in a variable "
                "that outlives the write");
  static_assert(!(!detail::ScalarItem<U> && Writable<U>),
                "qmr: an Item is one item: pass the array to the write itself");
  if constexpr (detail::RequireItem<U>() && detail::ScalarItem<U>) {
    if constexpr (detail::kIsString<U>) {
      const detail::Argument text = detail::ArgumentOf<U>(value);
      kind_ = Kind::Character;
      text_ = static_cast<const char*>(text.data);
      length_ = text.count;
    } else {
      kind_ = static_cast<Kind>(detail::NumberKind<U>());
      std::memcpy(value_, &value, sizeof value);
    }
  }
}

}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr

#include <qmr/read.h>
