#include "formats/format_text.h"

#include <limits>
#include <optional>

#include "formats/format_cursor.h"
#include "formats/format_program.h"

namespace qmr {

namespace {

using enum FormatCategory;

// The byte code's limits on the numbers a format text can carry.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();  // r, w, n: int32 fields
constexpr std::int64_t kMaxShortOperand = 0xFFFF;                             // u16 of a short item
constexpr std::int64_t kMaxDigitsByte = 0xFF;                                 // d, m and e: one byte each
constexpr std::int64_t kMinScaleFactor = -128;  // the editor's k is a signed byte
constexpr std::int64_t kMaxScaleFactor = 127;

// Short opcodes count from 0x35 for categories 0 to 27; the rounding and
// decimal modes (108 to 115) have their own short run from 0x64.
std::uint8_t ShortOpcode(FormatCategory category) {
  const int c = static_cast<int>(category);
  if (c >= static_cast<int>(RoundUp)) return static_cast<std::uint8_t>(0x64 + c - static_cast<int>(RoundUp));
  return static_cast<std::uint8_t>(0x35 + c);
}

// Long opcodes below 0x34 are the category's own number.
std::uint8_t LongOpcode(FormatCategory category) { return static_cast<std::uint8_t>(category); }

class Compiler {
 public:
  explicit Compiler(std::string_view text) : text_(text) {}

  FormatCompilation Run() {
    SkipBlanks();
    if (!Take('(')) {
      Fail(Column(), "expected '(' to open the format");
    } else {
      EmitShort(FormatBegin);
      if (List()) {
        SkipBlanks();
        if (AtEnd()) {
          Fail(Column(), "expected ')' to close the format");
        } else {
          ++at_;  // the list stops only at ')' or the end
          SkipBlanks();
          if (!AtEnd()) {
            Fail(Column(), "unexpected text after the format's closing ')'");
          } else {
            EmitShort(FormatEnd);
          }
        }
      }
    }
    if (!result_.ok()) result_.program.clear();
    return std::move(result_);
  }

 private:
  // What an item was, for the rule that lets a comma be left out.
  enum class Kind { Other, Slash, Colon, ScaleFactor };

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    // Letters in either case, read the same in every locale.
    if (at_ + ahead >= text_.size()) return '\0';
    const char c = text_[at_ + ahead];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::int32_t Column() const { return static_cast<std::int32_t>(at_) + 1; }
  void SkipBlanks() {
    while (!AtEnd() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  // `c` as Peek gives it: upper case.
  static bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
  bool IsDigit() const { return !AtEnd() && text_[at_] >= '0' && text_[at_] <= '9'; }

  bool Fail(std::int32_t column, const std::string& what) {
    if (result_.ok()) {
      result_.column = column;
      result_.message = what + " at column " + std::to_string(column);
    }
    return false;
  }

  // An unsigned number at the current position (after blanks); nothing when
  // there is no digit. Values past kMaxCount fail.
  std::optional<std::int64_t> Number() {
    SkipBlanks();
    if (!IsDigit()) return std::nullopt;
    const std::int32_t column = Column();
    std::int64_t value = 0;
    while (IsDigit()) {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      if (value > kMaxCount) {
        Fail(column, "number too large (above " + std::to_string(kMaxCount) + ")");
        return std::nullopt;
      }
    }
    return value;
  }

  // A number that must be there: `what` names it in the message.
  bool Required(const std::string& what, std::int64_t min, std::int64_t max, std::int64_t& out) {
    SkipBlanks();
    const std::int32_t column = Column();
    const std::optional<std::int64_t> value = Number();
    if (!result_.ok()) return false;
    if (!value) return Fail(column, "expected " + what);
    if (*value < min || *value > max) {
      return Fail(column,
                  what + " must be " +
                      (*value < min ? "at least " + std::to_string(min) : "at most " + std::to_string(max)) +
                      ", not " + std::to_string(*value));
    }
    out = *value;
    return true;
  }

  void Put(std::uint8_t byte) { result_.program.push_back(byte); }
  void PutU16(std::int64_t value) {
    Put(static_cast<std::uint8_t>(value & 0xFF));
    Put(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  void PutI32(std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (int i = 0; i < 4; ++i) Put(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void EmitShort(FormatCategory category) {
    Put(ShortOpcode(category));
    Put(0);
    PutU16(0);
  }
  // Items that carry only a repeat count: short while it fits in 16 bits.
  void EmitRepeated(FormatCategory category, std::int64_t repeat) {
    if (repeat <= kMaxShortOperand) {
      Put(ShortOpcode(category));
      Put(0);
      PutU16(repeat);
    } else {
      EmitLong(category, repeat, 0);
    }
  }
  void EmitLong(FormatCategory category, std::int64_t repeat, std::int64_t width, std::int64_t digits = 0,
                std::int64_t exponent = 0) {
    Put(LongOpcode(category));
    Put(0);  // no expression flags: every number is in the text
    Put(static_cast<std::uint8_t>(exponent));
    Put(static_cast<std::uint8_t>(digits));
    PutI32(repeat);
    PutI32(width);
  }

  // The items up to the ')' that closes the list (not consumed), or the end.
  bool List() {
    SkipBlanks();
    if (Peek() == ')') return true;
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
          return Fail(Column(), "expected an edit descriptor after ','");
        continue;
      }
      // The comma is optional after kP and on either side of "/" and ":".
      const bool optional = kind != Kind::Other || next == '/' || next == ':';
      if (!optional) return Fail(Column(), "expected ',' or ')'");
    }
  }

  bool Item(Kind& kind) {
    SkipBlanks();
    const std::int32_t column = Column();
    const char c = Peek();
    if (c == '\'' || c == '"') return Literal();
    if (c == ':') {
      ++at_;
      EmitShort(Colon);
      kind = Kind::Colon;
      return true;
    }
    if (c == '-' || c == '+') {
      ++at_;
      SkipBlanks();
      const std::int32_t numberColumn = Column();
      const std::optional<std::int64_t> k = Number();
      if (!result_.ok()) return false;
      if (!k || !Take('P'))
        return Fail(numberColumn, "expected a scale factor (a number and 'P') after the sign");
      return ScaleFactorItem(c == '-' ? -*k : *k, column, kind);
    }
    const std::optional<std::int64_t> count = Number();
    if (!result_.ok()) return false;
    if (count) {
      SkipBlanks();
      const char after = Peek();
      if (after == 'P') {
        ++at_;
        return ScaleFactorItem(*count, column, kind);
      }
      if (after == 'X') {
        ++at_;
        if (*count < 1) return Fail(column, "the count of 'X' must be at least 1");
        EmitLong(SkipColumns, *count, 0);
        return true;
      }
      if (*count < 1) return Fail(column, "a repeat count must be at least 1");
      if (after == '(') return Group(*count);
      if (after == '/') {
        ++at_;
        EmitRepeated(Slash, *count);
        kind = Kind::Slash;
        return true;
      }
      if (after == '\'' || after == '"')
        return Fail(Column(), "a repeat count cannot stand before literal text");
      if (!IsLetter(after)) return Fail(Column(), "expected an edit descriptor after the repeat count");
      return Descriptor(*count, true);
    }
    if (c == '(') return Group(1);
    if (c == '/') {
      ++at_;
      EmitRepeated(Slash, 1);
      kind = Kind::Slash;
      return true;
    }
    if (!IsLetter(c)) {
      return Fail(column, AtEnd()
                              ? std::string("expected an edit descriptor")
                              : "expected an edit descriptor, found '" + std::string(1, text_[at_]) + "'");
    }
    return Descriptor(1, false);
  }

  bool ScaleFactorItem(std::int64_t k, std::int32_t column, Kind& kind) {
    if (k < kMinScaleFactor || k > kMaxScaleFactor)
      return Fail(column, "the scale factor must be between -128 and 127");
    EmitLong(ScaleFactor, 1, k);
    kind = Kind::ScaleFactor;
    return true;
  }

  bool Group(std::int64_t repeat) {
    const std::int32_t column = Column();
    ++at_;  // '('
    if (++depth_ > kMaxFormatGroupDepth)
      return Fail(column, "groups nested more than " + std::to_string(kMaxFormatGroupDepth) + " deep");
    EmitRepeated(GroupBegin, repeat);
    if (!List()) return false;
    SkipBlanks();
    if (AtEnd())
      return Fail(Column(), "expected ')' to close the group opened at column " + std::to_string(column));
    ++at_;
    --depth_;
    EmitShort(GroupEnd);
    return true;
  }

  bool Literal() {
    const std::int32_t column = Column();
    const char quote = text_[at_++];
    std::string body;
    for (;;) {
      if (AtEnd())
        return Fail(column, std::string("literal text not closed: no ") + quote + " ends the text begun");
      const char c = text_[at_++];
      if (c == quote) {
        if (!AtEnd() && text_[at_] == quote) {
          ++at_;  // a doubled quote stands for one
        } else {
          break;
        }
      }
      body.push_back(c);
    }
    if (static_cast<std::int64_t>(body.size()) > kMaxShortOperand)
      return Fail(column, "literal text longer than " + std::to_string(kMaxShortOperand) + " characters");
    Put(0x1C);
    Put(0);
    PutU16(static_cast<std::int64_t>(body.size()));
    for (char c : body) Put(static_cast<std::uint8_t>(c));
    while (result_.program.size() % 4 != 0) Put(0);
    return true;
  }

  // A descriptor named by letters at the current position; `repeat` was
  // written before it when `repeated`.
  bool Descriptor(std::int64_t repeat, bool repeated) {
    const std::int32_t column = Column();
    const char first = Peek();
    const char second = Peek(1);
    // Control descriptors named by two letters (one for S).
    struct Control {
      char first, second;
      FormatCategory category;
      const char* name;
    };
    static constexpr Control kControls[] = {
        {'S', 'P', SignPlus, "SP"},        {'S', 'S', SignSuppress, "SS"},   {'R', 'U', RoundUp, "RU"},
        {'R', 'D', RoundDown, "RD"},       {'R', 'Z', RoundZero, "RZ"},      {'R', 'N', RoundNearest, "RN"},
        {'R', 'C', RoundCompatible, "RC"}, {'R', 'P', RoundProcessor, "RP"}, {'D', 'C', DecimalComma, "DC"},
        {'D', 'P', DecimalPoint, "DP"},    {'B', 'N', BlankNull, "BN"},      {'B', 'Z', BlankZero, "BZ"},
    };
    for (const Control& control : kControls) {
      if (first == control.first && second == control.second) {
        if (repeated)
          return Fail(column, std::string("a repeat count cannot stand before '") + control.name + "'");
        at_ += 2;
        EmitShort(control.category);
        return true;
      }
    }
    if (first == 'T') {
      if (repeated) return Fail(column, "a repeat count cannot stand before 'T'");
      FormatCategory category = Tab;
      std::string name = "T";
      if (second == 'L' || second == 'R') {
        category = second == 'L' ? TabLeft : TabRight;
        name += second;
        ++at_;
      }
      ++at_;
      std::int64_t n = 0;
      if (!Required("a column count after '" + name + "'", 1, kMaxCount, n)) return false;
      EmitLong(category, 1, n);
      return true;
    }
    if (first == 'S') {
      if (repeated) return Fail(column, "a repeat count cannot stand before 'S'");
      ++at_;
      EmitShort(SignDefault);
      return true;
    }
    if (first == 'X') return Fail(column, "expected a count before 'X'");
    if (first == 'P') return Fail(column, "expected a scale factor before 'P'");
    if (first == 'E' && (second == 'N' || second == 'S')) {
      at_ += 2;
      return RealDescriptor(second == 'N' ? ENFirst : ESFirst, std::string("E") + second, repeat, true);
    }
    ++at_;
    switch (first) {
      case 'A': {
        SkipBlanks();
        if (!IsDigit()) {
          EmitRepeated(A, repeat);
          return true;
        }
        std::int64_t w = 0;
        if (!Required("a width after 'A'", 1, kMaxCount, w)) return false;
        EmitLong(AWidth, repeat, w);
        return true;
      }
      case 'I': return IntegerDescriptor(IWidth, IWidth, "I", repeat);
      case 'B': return IntegerDescriptor(BFirst, After(BFirst), "B", repeat);
      case 'O': return IntegerDescriptor(OFirst, After(OFirst), "O", repeat);
      case 'Z': return IntegerDescriptor(ZFirst, After(ZFirst), "Z", repeat);
      case 'L': {
        std::int64_t w = 0;
        if (!Required("a width after 'L'", 1, kMaxCount, w)) return false;
        EmitLong(LWidth, repeat, w);
        return true;
      }
      case 'F': return RealDescriptor(FWidth, "F", repeat, false);
      case 'D': return RealDescriptor(DWidth, "D", repeat, false);
      case 'E': return RealDescriptor(EWidth, "E", repeat, true);
      case 'G': return RealDescriptor(GWidth, "G", repeat, true);
      default: break;
    }
    return Fail(column,
                std::string("unknown edit descriptor '") + text_[static_cast<std::size_t>(column - 1)] + "'");
  }

  static FormatCategory After(FormatCategory first) {
    return static_cast<FormatCategory>(static_cast<int>(first) + 1);
  }

  // Iw[.m], Bw[.m], Ow[.m], Zw[.m]: without .m the first category and m = 1
  // (Iw is Iw.1), with it the second. m may not exceed w.
  bool IntegerDescriptor(FormatCategory widthOnly, FormatCategory withDigits, const std::string& name,
                         std::int64_t repeat) {
    std::int64_t w = 0;
    if (!Required("a width after '" + name + "'", 1, kMaxCount, w)) return false;
    if (!Take('.')) {
      EmitLong(widthOnly, repeat, w, widthOnly == IWidth ? 1 : 0);
      return true;
    }
    SkipBlanks();
    const std::int32_t column = Column();
    std::int64_t m = 0;
    if (!Required("the minimum digits after '" + name + std::to_string(w) + ".'", 0, kMaxDigitsByte, m))
      return false;
    if (m > w)
      return Fail(column, "the minimum digits (" + std::to_string(m) + ") exceed the width (" +
                              std::to_string(w) + ")");
    EmitLong(withDigits, repeat, w, m);
    return true;
  }

  // Fw.d, Dw.d, Ew.d[Ee], ENw.d[Ee], ESw.d[Ee], Gw.d[Ee]. The exponent width
  // picks the next category for E and G, the next form for EN and ES.
  bool RealDescriptor(FormatCategory category, const std::string& name, std::int64_t repeat,
                      bool exponentAllowed) {
    std::int64_t w = 0;
    if (!Required("a width after '" + name + "'", 1, kMaxCount, w)) return false;
    const std::string written = name + std::to_string(w);
    SkipBlanks();
    if (!Take('.')) return Fail(Column(), "expected '.' and the digits after '" + written + "'");
    std::int64_t d = 0;
    if (!Required("the digits after '" + written + ".'", 0, kMaxDigitsByte, d)) return false;
    std::int64_t e = 0;
    SkipBlanks();
    if (exponentAllowed && Peek() == 'E') {
      ++at_;
      if (!Required("the exponent digits after 'E'", 1, kMaxDigitsByte, e)) return false;
      category = After(category);
    }
    EmitLong(category, repeat, w, d, e);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  FormatCompilation result_;
};

}  // namespace

FormatCompilation CompileFormatText(std::string_view text) { return Compiler(text).Run(); }

}  // namespace qmr
