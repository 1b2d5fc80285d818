#pragma once
// qmr::Read and qmr::ReadList: the values of items from records of qmr's
// run time, formatted or list-directed, the other direction of qmr::Write
// and qmr::WriteList (qmr/records.h, which includes this header).
//
//   double x; std::int32_t n;
//   qmr::Read(" 12  1234", "(I3, 2X, F5.2)", n, x)      -> 1 record; n = 12, x = 12.34
//   qmr::ReadList("3*1.5, 'a b'", values, name)        -> values[0..2] = 1.5, name = "a b  ..."
//
// `records` is one text (records separated by LF or CR LF) or a contiguous
// array of std::string or std::string_view records. Items are references to
// bool, signed integers, float, double, __float128, std::string (its size
// at the call is the item's length) and contiguous arrays of them. Both
// return the number of records the read began; failures throw qmr::Error,
// Errc::end_of_records when the records run out and Errc::bad_field for a
// field that gives no value. docs/LIBRARY.md has the rules of every field.
#include <qmr/records.h>

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {

namespace detail {

template <class T>
concept ReadScalar = std::same_as<T, bool> || kIsSignedInteger<T> || kIsReal<T> || std::same_as<T, std::string>;

template <class R>
using ReadElement = std::remove_reference_t<std::ranges::range_reference_t<R&>>;

template <class R>
concept ReadArray = !ReadScalar<R> && std::ranges::contiguous_range<R&> && std::ranges::sized_range<R&> &&
                    ReadScalar<std::remove_cv_t<ReadElement<R>>> && !std::is_const_v<ReadElement<R>>;

}  // namespace detail

// What a read takes as one argument (T as deduced for a forwarding
// reference): a modifiable item variable, or a contiguous array of them
// (a variable, or a view such as std::span that refers to one).
template <class T>
concept Readable =
    (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>> &&
     detail::ReadScalar<std::remove_cvref_t<T>>) ||
    (detail::ReadArray<std::remove_reference_t<T>> &&
     (std::is_lvalue_reference_v<T> || std::ranges::borrowed_range<T>));

// The records a read takes: one text of records separated by LF or CR LF,
// or a contiguous array of records.
template <class R>
concept RecordInput =
    std::convertible_to<const R&, std::string_view> ||
    (std::ranges::contiguous_range<const R&> && std::ranges::sized_range<const R&> &&
     (std::same_as<detail::Element<R>, std::string> || std::same_as<detail::Element<R>, std::string_view>));

namespace detail {

template <class T>
consteval bool RequireReadable() {
  using U = std::remove_cvref_t<T>;
  static_assert(!(kIsString<U> && !std::same_as<U, std::string>),
                "qmr: a read fills a std::string (its size is the item's length), not a view or a pointer");
  static_assert(!std::is_const_v<std::remove_reference_t<T>> || !ReadScalar<U>,
                "qmr: a read item must be modifiable: pass a variable, not a constant");
  static_assert(!(ReadScalar<U> && !std::is_lvalue_reference_v<T>),
                "qmr: a read item must be a variable that takes the value, not a temporary");
  if constexpr (!ReadScalar<U> && std::ranges::contiguous_range<U&> && std::ranges::sized_range<U&>) {
    static_assert(!std::is_const_v<ReadElement<U>>, "qmr: a read fills an array whose elements are modifiable");
    static_assert(std::is_lvalue_reference_v<T> || std::ranges::borrowed_range<T>,
                  "qmr: a read fills an array variable or a view of one (std::span), not a temporary");
    return RequireReadable<std::remove_cv_t<ReadElement<U>>&>();
  } else {
    static_assert(!std::same_as<U, Item>, "qmr: a read cannot fill a qmr::Item: pass the variable itself");
    // What a type that is no item at all is not, in the words of a write.
    if constexpr (!ScalarItem<U>) return RequireItem<U>();
    return true;
  }
}

// How the header hands a read's items to the library: `count` values of
// one kind at `data` (Strings: `count` std::string).
struct ReadTarget {
  void* data = nullptr;
  std::size_t count = 0;
  ArgumentKind kind = ArgumentKind::Logical;
};

template <class T>
ReadTarget TargetOf(T&& item) noexcept {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::same_as<U, std::string>) {
    return {&item, 1, ArgumentKind::Strings};
  } else if constexpr (ReadScalar<U>) {
    return {&item, 1, NumberKind<U>()};
  } else {
    using E = std::remove_cv_t<ReadElement<U>>;
    void* data = std::ranges::data(item);
    const std::size_t count = std::ranges::size(item);
    if constexpr (std::same_as<E, std::string>) return {data, count, ArgumentKind::Strings};
    else return {data, count, NumberKind<E>()};
  }
}

struct RecordSource {
  enum class Form : std::uint8_t { Text, StringViews, Strings };
  const void* data = nullptr;
  std::size_t count = 0;  // characters of the text, or records
  Form form = Form::Text;
};

template <class R>
RecordSource SourceOf(const R& records) noexcept {
  if constexpr (std::convertible_to<const R&, std::string_view>) {
    const std::string_view text = records;
    return {text.data(), text.size(), RecordSource::Form::Text};
  } else if constexpr (std::same_as<Element<R>, std::string>) {
    return {std::ranges::data(records), std::ranges::size(records), RecordSource::Form::Strings};
  } else {
    return {std::ranges::data(records), std::ranges::size(records), RecordSource::Form::StringViews};
  }
}

// Why a literal format cannot be read with: the evaluation reads past the
// array named after the mistake at the column of the format text.
namespace read_mistakes {
inline constexpr char literal_text_cannot_be_read_at_column[1] = {};
}
constexpr char LiteralTextCannotBeRead(std::size_t column) {
  return read_mistakes::literal_text_cannot_be_read_at_column[column];
}

// The column (1-based) of the first literal text of a format text, 0 when
// it has none: quotes stand nowhere else in a format that compiled.
constexpr std::size_t LiteralTextColumn(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'' || text[i] == '"') return i + 1;
  }
  return 0;
}

// The library's entry for one number under a plain program: the records the
// read began, or -1 when it is left to ReadRecords (which then reads again
// from the start, and reports what went wrong).
std::ptrdiff_t ReadPlainNumber(const std::uint8_t* program, ArgumentKind kind, void* item, const void* records,
                               std::size_t count, RecordSource::Form form);

// The library's entry: a formatted read when `format` is given, else a
// list-directed one. Returns the records the read began.
std::size_t ReadRecords(const FormatReference* format, std::span<const ReadTarget> targets,
                        const RecordSource& records);

}  // namespace detail

// The format argument of Read: a literal (compiled and checked against the
// items' types while the program compiles; literal text in it does not
// compile), a qmr::Format, or qmr::Runtime(text).
template <class... Items>
class ReadFormatString {
 public:
  template <class S>
    requires std::convertible_to<const S&, std::string_view>
  consteval ReadFormatString(const S& literal) : text_(literal), program_() {
    std::vector<std::uint8_t> program;
    detail::FormatCompiler compiler(text_, program);
    if (!compiler.Run()) {
      detail::FormatTextIsWrongAtColumn(compiler.fault().column, compiler.fault().mistake);
    }
    if (const std::size_t column = detail::LiteralTextColumn(text_); column != 0) {
      detail::LiteralTextCannotBeRead(column);
    }
    detail::CheckPairing<Items...>(program);
    // Not zeros past the program, as for a write's format: a constant that
    // is mostly zeros is made on the caller's stack by a string store.
    for (std::uint8_t& byte : program_) byte = kUnusedByte;
    if (program.size() <= detail::kInlineProgramBytes) {
      for (std::size_t i = 0; i < program.size(); ++i) program_[i] = program[i];
      inline_ = true;
      plainness_ = detail::PlainnessOf(program.data());
    }
  }
  ReadFormatString(const Format& format) noexcept : text_(format.text()), format_(&format) {}
  ReadFormatString(RuntimeFormat format) noexcept : text_(format.text) {}
  // Not trivial, so that a call takes the argument where the caller made it.
  constexpr ReadFormatString(const ReadFormatString& other) noexcept
      : text_(other.text_), format_(other.format_), inline_(other.inline_), plainness_(other.plainness_) {
    if (inline_) program_ = other.program_;
  }

  detail::FormatReference Reference() const noexcept {
    if (format_ != nullptr) return detail::FormatAccess::Of(*format_);
    if (!inline_) return {text_, nullptr};
    return {text_, program_.data(), plainness_};
  }
  // The program when it is plain, else null: what a read of one number
  // needs, without the text, which only a failure's message reads.
  const std::uint8_t* PlainProgram() const noexcept {
    if (format_ != nullptr) return detail::FormatAccess::PlainProgram(*format_);
    return inline_ && plainness_ == detail::Plainness::plain ? program_.data() : nullptr;
  }

 private:
  std::string_view text_;
  const Format* format_ = nullptr;
  bool inline_ = false;
  detail::Plainness plainness_ = detail::Plainness::unknown;
  static constexpr std::uint8_t kUnusedByte = 0xFF;
  alignas(4) std::array<std::uint8_t, detail::kInlineProgramBytes> program_;
};

// Reads the items from `records` under `format`; returns the number of
// records the read began. A failed read leaves the items before the
// failing one with their values.
template <RecordInput Records, class... Items>
std::size_t Read(const Records& records, ReadFormatString<std::type_identity_t<Items>...> format,
                 Items&&... items) {
  static_assert((detail::RequireReadable<Items>() && ...));
  if constexpr (sizeof...(Items) == 1 && ((detail::ReadScalar<std::remove_cvref_t<Items>> &&
                                           !std::same_as<std::remove_cvref_t<Items>, std::string>) && ...)) {
    // One number under a plain format, the most common read: no list of
    // items, no format text.
    if (const std::uint8_t* program = format.PlainProgram(); program != nullptr) {
      const detail::RecordSource source = detail::SourceOf(records);
      const std::ptrdiff_t begun =
          detail::ReadPlainNumber(program, detail::TargetOf(items...).kind, (&items, ...), source.data,
                                  source.count, source.form);
      if (begun >= 0) return static_cast<std::size_t>(begun);
    }
  }
  const detail::FormatReference reference = format.Reference();
  const detail::ReadTarget targets[] = {detail::TargetOf(items)..., detail::ReadTarget{}};
  return detail::ReadRecords(&reference, std::span<const detail::ReadTarget>(targets, sizeof...(Items)),
                             detail::SourceOf(records));
}

// Reads the items from `records` by the list-directed rules; returns the
// number of records the read began.
template <RecordInput Records, class... Items>
std::size_t ReadList(const Records& records, Items&&... items) {
  static_assert((detail::RequireReadable<Items>() && ...));
  const detail::ReadTarget targets[] = {detail::TargetOf(items)..., detail::ReadTarget{}};
  return detail::ReadRecords(nullptr, std::span<const detail::ReadTarget>(targets, sizeof...(Items)),
                             detail::SourceOf(records));
}

}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
