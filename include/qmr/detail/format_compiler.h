#pragma once
// The format-text compiler, usable in a constant expression: a format as
// people write it, "(A, 1P, E15.6)", into the byte code the run time's format
// walk executes. qmr's own formats and the library's formats, literal or
// built at run time, all go through this one compiler. Not part of the
// library's interface: include <qmr/records.h>.
//
// Byte code: items start with an opcode; multi-byte fields are little-endian.
// A long item is 12 bytes (opcode, expression flags, e, d, r as int32, w as
// int32; kP keeps k in w, nX keeps n in r, Tn/TLn/TRn keep n in w); a short
// item is 4 (opcode, 0, a 16-bit repeat count); literal text is a 4-byte
// header (0x1C, 0, the length as u16) and the text padded to a multiple of 4.
// An item that carries only a repeat count (or nothing) is short while the
// count fits in 16 bits. So "(A, 1P, E15.6)" is
//   36000000 48000100 0A000000 01000000 01000000 1F000006 01000000 0F000000 37000000
//
// Letters may be in either case and blanks are ignored outside literal text,
// inside numbers and keywords too ("(I 1 0)" is "(I10)", "(R U)" is "(RU)").
// Items are separated by commas; the comma may be left out after kP and on
// either side of "/" and ":".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <qmr/version.h>

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {
namespace detail {

// The descriptor an item stands for, numbered as the byte code numbers it:
// the compiler's codes and the run time's categories are this one list.
// Gaps in it are categories the byte code names but nothing edits.
enum class FormatCode : std::uint8_t {
  None = 0,
  FormatBegin = 1,
  FormatEnd = 2,
  GroupBegin = 3,
  GroupEnd = 4,
  BlankNull = 5,     // BN
  BlankZero = 6,     // BZ
  SignPlus = 7,      // SP
  SignSuppress = 8,  // SS
  SignDefault = 9,   // S
  ScaleFactor = 10,  // kP
  SkipColumns = 11,  // nX
  Tab = 12,          // Tn
  TabLeft = 13,      // TLn
  TabRight = 14,     // TRn
  Q = 15,
  Dollar = 16,  // "$" or backslash
  Colon = 17,
  Slash = 18,
  A = 19,  // 19 to 27: descriptors without width
  D = 20,
  E = 21,
  F = 22,
  G = 23,
  I = 24,
  L = 25,
  O = 26,
  Z = 27,
  LiteralText = 28,
  AWidth = 29,          // Aw
  DWidth = 30,          // Dw.d
  EWidth = 31,          // Ew.d
  EWidthExponent = 32,  // Ew.dEe
  FWidth = 33,          // Fw.d
  GWidth = 34,          // Gw.d
  GWidthExponent = 35,  // Gw.dEe
  ListInteger = 36,     // the integer field of list-directed output
  IWidth = 37,          // Iw.m
  LWidth = 38,          // Lw
  OFirst = 39,          // 39, 40: Ow, Ow.m
  ZFirst = 41,          // 41, 42: Zw, Zw.m
  BFirst = 43,          // 43 to 45: Bw, Bw.m
  ENFirst = 46,         // 46 to 48: ENw.d, ENw.dEe
  ESFirst = 49,         // 49 to 51: ESw.d, ESw.dEe
  ESLast = 51,
  RoundUp = 108,          // RU
  RoundDown = 109,        // RD
  RoundZero = 110,        // RZ
  RoundNearest = 111,     // RN
  RoundCompatible = 112,  // RC
  RoundProcessor = 113,   // RP
  DecimalComma = 114,     // DC
  DecimalPoint = 115,     // DP
  // Not in the byte code: the format walk's own item for the remaining
  // passes of a group that only moved, made into one move.
  ColumnMoves = 255,
};

inline constexpr std::uint8_t kLiteralTextOpcode = 0x1C;
inline constexpr std::int64_t kMaxFormatCount = 2147483647;  // r, w, n: int32 fields
inline constexpr std::int64_t kMaxShortOperand = 0xFFFF;      // u16 of a short item
inline constexpr std::int64_t kMaxFormatDigits = 0xFF;        // d, m and e: one byte each
inline constexpr std::int64_t kMinScaleFactor = -128;         // k is a signed byte to the editor
inline constexpr std::int64_t kMaxScaleFactor = 127;
inline constexpr std::size_t kMaxGroupDepth = 16;

// What is wrong with a format text. The names are the compile-time message:
// a literal format with a mistake fails to compile reading one element past
// the array `<mistake>_at_column` at the column, which the diagnostic shows
// ("array subscript value '4' is outside the bounds of array
// 'expected_a_closing_parenthesis_at_column'").
#define QMR_FORMAT_MISTAKES(X) \
  X(expected_an_opening_parenthesis) \
  X(expected_a_closing_parenthesis) \
  X(unexpected_text_after_the_closing_parenthesis) \
  X(expected_an_edit_descriptor_after_a_comma) \
  X(expected_a_comma_or_a_closing_parenthesis) \
  X(number_too_large) \
  X(expected_a_number)  /* `quantity` says which */ \
  X(number_out_of_range)  /* `quantity` says which, `value` and `bound` how */ \
  X(expected_a_scale_factor_after_the_sign) \
  X(the_count_of_x_must_be_at_least_1) \
  X(a_repeat_count_must_be_at_least_1) \
  X(a_repeat_count_cannot_stand_before_literal_text) \
  X(expected_an_edit_descriptor_after_the_repeat_count) \
  X(expected_an_edit_descriptor)  /* `found` is the character, 0 at the end */ \
  X(the_scale_factor_must_be_between_minus_128_and_127) \
  X(groups_nested_more_than_16_deep) \
  X(expected_a_closing_parenthesis_for_the_group)  /* `bound` is the group's column */ \
  X(literal_text_not_closed)  /* `found` is the quote */ \
  X(literal_text_longer_than_65535_characters) \
  X(a_repeat_count_cannot_stand_before_this_descriptor)  /* `name` */ \
  X(expected_a_count_before_x) \
  X(expected_a_scale_factor_before_p) \
  X(unknown_edit_descriptor)  /* `found` */ \
  X(the_minimum_digits_exceed_the_width)  /* `value` m, `bound` w */ \
  X(expected_a_point_and_the_digits)  /* after `name` and `width` */ \

#define QMR_FORMAT_MISTAKE_ENUMERATOR(name) name,
enum class FormatMistake : std::uint8_t { none, QMR_FORMAT_MISTAKES(QMR_FORMAT_MISTAKE_ENUMERATOR) };
#undef QMR_FORMAT_MISTAKE_ENUMERATOR

namespace format_mistakes {
#define QMR_FORMAT_MISTAKE_ARRAY(name) inline constexpr char name##_at_column[1] = {};
QMR_FORMAT_MISTAKES(QMR_FORMAT_MISTAKE_ARRAY)
#undef QMR_FORMAT_MISTAKE_ARRAY
}  // namespace format_mistakes

// Stops a constant evaluation with the mistake and the column in the message.
constexpr char FormatTextIsWrongAtColumn(std::int32_t column, FormatMistake mistake) {
  const auto at = static_cast<std::size_t>(column);
  switch (mistake) {
#define QMR_FORMAT_MISTAKE_CASE(name) \
  case FormatMistake::name: return format_mistakes::name##_at_column[at];
    QMR_FORMAT_MISTAKES(QMR_FORMAT_MISTAKE_CASE)
#undef QMR_FORMAT_MISTAKE_CASE
    case FormatMistake::none: break;
  }
  return 0;
}
#undef QMR_FORMAT_MISTAKES

// The numbers a descriptor carries, for the messages.
enum class FormatQuantity : std::uint8_t { none, width, minimum_digits, digits, exponent_digits, column_count };

struct FormatFault {
  FormatMistake mistake = FormatMistake::none;
  std::int32_t column = 0;  // 1-based, of the character where the text went wrong
  FormatQuantity quantity = FormatQuantity::none;
  char name[3] = {};        // the descriptor's letters ("I", "EN", "TL")
  std::int64_t width = 0;   // the w before ".m" or ".d"
  std::int64_t value = 0;
  std::int64_t bound = 0;
  char found = 0;
};

class FormatCompiler {
 public:
  constexpr FormatCompiler(std::string_view text, std::vector<std::uint8_t>& program)
      : text_(text), program_(program) {}

  // Compiles the whole text. On a mistake returns false, leaves the fault
  // and an empty program.
  constexpr bool Run() {
    SkipBlanks();
    if (!Take('(')) {
      Fail(Column(), FormatMistake::expected_an_opening_parenthesis);
    } else {
      EmitShort(FormatCode::FormatBegin);
      if (List()) {
        SkipBlanks();
        if (AtEnd()) {
          Fail(Column(), FormatMistake::expected_a_closing_parenthesis);
        } else {
          ++at_;  // the list stops only at ')' or the end
          SkipBlanks();
          if (!AtEnd()) {
            Fail(Column(), FormatMistake::unexpected_text_after_the_closing_parenthesis);
          } else {
            EmitShort(FormatCode::FormatEnd);
          }
        }
      }
    }
    if (!ok()) program_.clear();
    return ok();
  }

  constexpr const FormatFault& fault() const { return fault_; }

 private:
  // What an item was, for the rule that lets a comma be left out.
  enum class Kind { Other, Slash, Colon, ScaleFactor };

  constexpr bool ok() const { return fault_.mistake == FormatMistake::none; }
  constexpr bool AtEnd() const { return at_ >= text_.size(); }
  static constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  constexpr void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[at_])) ++at_;
  }
  // The `ahead`-th character from here that is not a blank, in upper case
  // (read the same in every locale); 0 past the end.
  constexpr char Peek(std::size_t ahead = 0) const {
    std::size_t at = at_;
    for (;; ++at) {
      while (at < text_.size() && IsBlank(text_[at])) ++at;
      if (at >= text_.size()) return '\0';
      if (ahead-- == 0) break;
    }
    const char c = text_[at];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // Steps past the next character that is not a blank.
  constexpr void Advance(std::size_t count = 1) {
    for (; count > 0; --count) {
      SkipBlanks();
      ++at_;
    }
  }
  constexpr std::int32_t Column() const { return static_cast<std::int32_t>(at_) + 1; }
  constexpr bool Take(char c) {
    if (Peek() != c) return false;
    Advance();
    return true;
  }
  static constexpr bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
  constexpr bool IsDigit() const {
    const char c = Peek();
    return c >= '0' && c <= '9';
  }

  constexpr bool Fail(std::int32_t column, FormatMistake mistake) {
    if (ok()) {
      fault_.mistake = mistake;
      fault_.column = column;
    }
    return false;
  }
  constexpr void Name(const char* name) {
    fault_.name[0] = name[0];
    fault_.name[1] = name[0] != 0 ? name[1] : '\0';
  }

  // An unsigned number here (blanks between its digits ignored); nothing
  // when there is no digit. Values past kMaxFormatCount fail.
  constexpr std::optional<std::int64_t> Number() {
    if (!IsDigit()) return std::nullopt;
    SkipBlanks();
    const std::int32_t column = Column();
    std::int64_t value = 0;
    while (IsDigit()) {
      SkipBlanks();
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      if (value > kMaxFormatCount) {
        Fail(column, FormatMistake::number_too_large);
        return std::nullopt;
      }
    }
    return value;
  }

  // A number that must be there, of `quantity` after the descriptor `name`.
  constexpr bool Required(FormatQuantity quantity, const char* name, std::int64_t width, std::int64_t min,
                          std::int64_t max, std::int64_t& out) {
    SkipBlanks();
    const std::int32_t column = Column();
    const std::optional<std::int64_t> value = Number();
    if (!ok()) return false;
    if (!value || *value < min || *value > max) {
      Fail(column, value ? FormatMistake::number_out_of_range : FormatMistake::expected_a_number);
      fault_.quantity = quantity;
      Name(name);
      fault_.width = width;
      if (value) {
        fault_.value = *value;
        fault_.bound = *value < min ? min : max;
      }
      return false;
    }
    out = *value;
    return true;
  }

  constexpr void Put(std::uint8_t byte) { program_.push_back(byte); }
  constexpr void PutU16(std::int64_t value) {
    Put(static_cast<std::uint8_t>(value & 0xFF));
    Put(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  constexpr void PutI32(std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (int i = 0; i < 4; ++i) Put(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  // Short opcodes count from 0x35 for codes 0 to 27; the rounding and
  // decimal modes have their own short run from 0x64. Long opcodes are the
  // code itself.
  static constexpr std::uint8_t ShortOpcode(FormatCode code) {
    const int c = static_cast<int>(code);
    const int roundUp = static_cast<int>(FormatCode::RoundUp);
    return static_cast<std::uint8_t>(c >= roundUp ? 0x64 + c - roundUp : 0x35 + c);
  }
  constexpr void EmitShort(FormatCode code, std::int64_t repeat = 0) {
    Put(ShortOpcode(code));
    Put(0);
    PutU16(repeat);
  }
  constexpr void EmitRepeated(FormatCode code, std::int64_t repeat) {
    if (repeat <= kMaxShortOperand) {
      EmitShort(code, repeat);
    } else {
      EmitLong(code, repeat, 0);
    }
  }
  constexpr void EmitLong(FormatCode code, std::int64_t repeat, std::int64_t width, std::int64_t digits = 0,
                          std::int64_t exponent = 0) {
    Put(static_cast<std::uint8_t>(code));
    Put(0);  // no expression flags: every number is in the text
    Put(static_cast<std::uint8_t>(exponent));
    Put(static_cast<std::uint8_t>(digits));
    PutI32(repeat);
    PutI32(width);
  }

  // The items up to the ')' that closes the list (not consumed), or the end.
  constexpr bool List() {
    if (Peek() == ')') {
      SkipBlanks();
      return true;
    }
    for (;;) {
      Kind kind = Kind::Other;
      if (!Item(kind)) return false;
      SkipBlanks();
      const char next = Peek();
      if (AtEnd() || next == ')') return true;
      if (next == ',') {
        ++at_;
        SkipBlanks();
        if (AtEnd() || Peek() == ')' || Peek() == ',')
          return Fail(Column(), FormatMistake::expected_an_edit_descriptor_after_a_comma);
        continue;
      }
      const bool optional = kind != Kind::Other || next == '/' || next == ':';
      if (!optional) return Fail(Column(), FormatMistake::expected_a_comma_or_a_closing_parenthesis);
    }
  }

  constexpr bool Item(Kind& kind) {
    SkipBlanks();
    const std::int32_t column = Column();
    const char c = Peek();
    if (c == '\'' || c == '"') return Literal();
    if (c == ':') {
      ++at_;
      EmitShort(FormatCode::Colon);
      kind = Kind::Colon;
      return true;
    }
    if (c == '-' || c == '+') {
      ++at_;
      SkipBlanks();
      const std::int32_t numberColumn = Column();
      const std::optional<std::int64_t> k = Number();
      if (!ok()) return false;
      if (!k || !Take('P')) return Fail(numberColumn, FormatMistake::expected_a_scale_factor_after_the_sign);
      return ScaleFactorItem(c == '-' ? -*k : *k, column, kind);
    }
    const std::optional<std::int64_t> count = Number();
    if (!ok()) return false;
    if (count) {
      SkipBlanks();
      const char after = Peek();
      if (after == 'P') {
        ++at_;
        return ScaleFactorItem(*count, column, kind);
      }
      if (after == 'X') {
        ++at_;
        if (*count < 1) return Fail(column, FormatMistake::the_count_of_x_must_be_at_least_1);
        EmitLong(FormatCode::SkipColumns, *count, 0);
        return true;
      }
      if (*count < 1) return Fail(column, FormatMistake::a_repeat_count_must_be_at_least_1);
      if (after == '(') return Group(*count);
      if (after == '/') {
        ++at_;
        EmitRepeated(FormatCode::Slash, *count);
        kind = Kind::Slash;
        return true;
      }
      if (after == '\'' || after == '"')
        return Fail(Column(), FormatMistake::a_repeat_count_cannot_stand_before_literal_text);
      if (!IsLetter(after)) return Fail(Column(), FormatMistake::expected_an_edit_descriptor_after_the_repeat_count);
      return Descriptor(*count, true);
    }
    if (c == '(') return Group(1);
    if (c == '/') {
      ++at_;
      EmitRepeated(FormatCode::Slash, 1);
      kind = Kind::Slash;
      return true;
    }
    if (!IsLetter(c)) {
      Fail(column, FormatMistake::expected_an_edit_descriptor);
      fault_.found = AtEnd() ? '\0' : text_[at_];
      return false;
    }
    return Descriptor(1, false);
  }

  constexpr bool ScaleFactorItem(std::int64_t k, std::int32_t column, Kind& kind) {
    if (k < kMinScaleFactor || k > kMaxScaleFactor)
      return Fail(column, FormatMistake::the_scale_factor_must_be_between_minus_128_and_127);
    EmitLong(FormatCode::ScaleFactor, 1, k);
    kind = Kind::ScaleFactor;
    return true;
  }

  constexpr bool Group(std::int64_t repeat) {
    const std::int32_t column = Column();
    ++at_;  // '('
    if (++depth_ > kMaxGroupDepth) return Fail(column, FormatMistake::groups_nested_more_than_16_deep);
    EmitRepeated(FormatCode::GroupBegin, repeat);
    if (!List()) return false;
    SkipBlanks();
    if (AtEnd()) {
      Fail(Column(), FormatMistake::expected_a_closing_parenthesis_for_the_group);
      fault_.bound = column;
      return false;
    }
    ++at_;
    --depth_;
    EmitShort(FormatCode::GroupEnd);
    return true;
  }

  constexpr bool Literal() {
    const std::int32_t column = Column();
    const char quote = text_[at_++];
    // First the length (a doubled quote stands for one), then the text.
    std::size_t length = 0;
    std::size_t end = at_;
    for (;; ++length) {
      if (end >= text_.size()) {
        Fail(column, FormatMistake::literal_text_not_closed);
        fault_.found = quote;
        return false;
      }
      if (text_[end] == quote) {
        if (end + 1 < text_.size() && text_[end + 1] == quote) {
          end += 2;
          continue;
        }
        break;
      }
      ++end;
    }
    if (static_cast<std::int64_t>(length) > kMaxShortOperand)
      return Fail(column, FormatMistake::literal_text_longer_than_65535_characters);
    Put(kLiteralTextOpcode);
    Put(0);
    PutU16(static_cast<std::int64_t>(length));
    for (; at_ < end; ++at_) {
      if (text_[at_] == quote) ++at_;
      Put(static_cast<std::uint8_t>(text_[at_]));
    }
    ++at_;  // the closing quote
    while (program_.size() % 4 != 0) Put(0);
    return true;
  }

  // A descriptor named by letters here; `repeat` was written before it when
  // `repeated`.
  constexpr bool Descriptor(std::int64_t repeat, bool repeated) {
    SkipBlanks();
    const std::int32_t column = Column();
    const char first = Peek();
    const char second = Peek(1);
    struct Control {
      char first, second;
      FormatCode code;
    };
    constexpr Control kControls[] = {
        {'S', 'P', FormatCode::SignPlus},       {'S', 'S', FormatCode::SignSuppress},
        {'R', 'U', FormatCode::RoundUp},        {'R', 'D', FormatCode::RoundDown},
        {'R', 'Z', FormatCode::RoundZero},      {'R', 'N', FormatCode::RoundNearest},
        {'R', 'C', FormatCode::RoundCompatible}, {'R', 'P', FormatCode::RoundProcessor},
        {'D', 'C', FormatCode::DecimalComma},   {'D', 'P', FormatCode::DecimalPoint},
        {'B', 'N', FormatCode::BlankNull},      {'B', 'Z', FormatCode::BlankZero},
    };
    for (const Control& control : kControls) {
      if (first == control.first && second == control.second) {
        if (repeated) return NoRepeatBefore(column, first, second);
        Advance(2);
        EmitShort(control.code);
        return true;
      }
    }
    if (first == 'T') {
      if (repeated) return NoRepeatBefore(column, 'T', '\0');
      FormatCode code = FormatCode::Tab;
      const char name[3] = {'T', second == 'L' || second == 'R' ? second : '\0', '\0'};
      if (name[1] != '\0') {
        code = second == 'L' ? FormatCode::TabLeft : FormatCode::TabRight;
        Advance();
      }
      Advance();
      std::int64_t n = 0;
      if (!Required(FormatQuantity::column_count, name, 0, 1, kMaxFormatCount, n)) return false;
      EmitLong(code, 1, n);
      return true;
    }
    if (first == 'S') {
      if (repeated) return NoRepeatBefore(column, 'S', '\0');
      Advance();
      EmitShort(FormatCode::SignDefault);
      return true;
    }
    if (first == 'X') return Fail(column, FormatMistake::expected_a_count_before_x);
    if (first == 'P') return Fail(column, FormatMistake::expected_a_scale_factor_before_p);
    if (first == 'E' && (second == 'N' || second == 'S')) {
      Advance(2);
      return RealDescriptor(second == 'N' ? FormatCode::ENFirst : FormatCode::ESFirst,
                            second == 'N' ? "EN" : "ES", repeat, true);
    }
    Advance();
    switch (first) {
      case 'A': {
        if (!IsDigit()) {
          EmitRepeated(FormatCode::A, repeat);
          return true;
        }
        std::int64_t w = 0;
        if (!Required(FormatQuantity::width, "A", 0, 1, kMaxFormatCount, w)) return false;
        EmitLong(FormatCode::AWidth, repeat, w);
        return true;
      }
      case 'I': return IntegerDescriptor(FormatCode::IWidth, FormatCode::IWidth, "I", repeat);
      case 'B': return IntegerDescriptor(FormatCode::BFirst, Next(FormatCode::BFirst), "B", repeat);
      case 'O': return IntegerDescriptor(FormatCode::OFirst, Next(FormatCode::OFirst), "O", repeat);
      case 'Z': return IntegerDescriptor(FormatCode::ZFirst, Next(FormatCode::ZFirst), "Z", repeat);
      case 'L': {
        std::int64_t w = 0;
        if (!Required(FormatQuantity::width, "L", 0, 1, kMaxFormatCount, w)) return false;
        EmitLong(FormatCode::LWidth, repeat, w);
        return true;
      }
      case 'F': return RealDescriptor(FormatCode::FWidth, "F", repeat, false);
      case 'D': return RealDescriptor(FormatCode::DWidth, "D", repeat, false);
      case 'E': return RealDescriptor(FormatCode::EWidth, "E", repeat, true);
      case 'G': return RealDescriptor(FormatCode::GWidth, "G", repeat, true);
      default: break;
    }
    Fail(column, FormatMistake::unknown_edit_descriptor);
    fault_.found = text_[static_cast<std::size_t>(column - 1)];
    return false;
  }

  constexpr bool NoRepeatBefore(std::int32_t column, char first, char second) {
    Fail(column, FormatMistake::a_repeat_count_cannot_stand_before_this_descriptor);
    const char name[3] = {first, second, '\0'};
    Name(name);
    return false;
  }

  static constexpr FormatCode Next(FormatCode code) {
    return static_cast<FormatCode>(static_cast<int>(code) + 1);
  }

  // Iw[.m], Bw[.m], Ow[.m], Zw[.m]: without .m the first code and m = 1 for
  // I (Iw is Iw.1), 0 for the others; with it the second. m may not exceed w.
  constexpr bool IntegerDescriptor(FormatCode widthOnly, FormatCode withDigits, const char* name,
                                   std::int64_t repeat) {
    std::int64_t w = 0;
    if (!Required(FormatQuantity::width, name, 0, 1, kMaxFormatCount, w)) return false;
    if (!Take('.')) {
      EmitLong(widthOnly, repeat, w, widthOnly == FormatCode::IWidth ? 1 : 0);
      return true;
    }
    SkipBlanks();
    const std::int32_t column = Column();
    std::int64_t m = 0;
    if (!Required(FormatQuantity::minimum_digits, name, w, 0, kMaxFormatDigits, m)) return false;
    if (m > w) {
      Fail(column, FormatMistake::the_minimum_digits_exceed_the_width);
      fault_.value = m;
      fault_.bound = w;
      return false;
    }
    EmitLong(withDigits, repeat, w, m);
    return true;
  }

  // Fw.d, Dw.d, Ew.d[Ee], ENw.d[Ee], ESw.d[Ee], Gw.d[Ee]: the exponent width
  // picks the next code.
  constexpr bool RealDescriptor(FormatCode code, const char* name, std::int64_t repeat, bool exponentAllowed) {
    std::int64_t w = 0;
    if (!Required(FormatQuantity::width, name, 0, 1, kMaxFormatCount, w)) return false;
    SkipBlanks();
    if (!Take('.')) {
      Fail(Column(), FormatMistake::expected_a_point_and_the_digits);
      Name(name);
      fault_.width = w;
      return false;
    }
    std::int64_t d = 0;
    if (!Required(FormatQuantity::digits, name, w, 0, kMaxFormatDigits, d)) return false;
    std::int64_t e = 0;
    SkipBlanks();
    if (exponentAllowed && Peek() == 'E') {
      Advance();
      if (!Required(FormatQuantity::exponent_digits, "E", 0, 1, kMaxFormatDigits, e)) return false;
      code = Next(code);
    }
    EmitLong(code, repeat, w, d, e);
    return true;
  }

  std::string_view text_;
  std::vector<std::uint8_t>& program_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  FormatFault fault_;
};

}  // namespace detail
}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
