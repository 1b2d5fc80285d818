#include "records/read_fields.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "conversion/decimal_to_binary.h"

namespace qmr {

namespace {

// Exponents are kept within this bound while they are read: a field holds
// at most 2^31 digits, so a value with an exponent past it is far beyond
// the range of every kind either way, and sums of it with the digit counts
// and the scale factor stay exact in 64 bits.
constexpr std::int64_t kExponentBound = std::int64_t{1} << 50;

// The digits of a mantissa that fit here take no allocation: every field
// the library writes fits, binary128's 36-digit ones with room to spare.
constexpr std::size_t kInlineDigits = 128;

char Lower(char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `text` is `word` in either case.
bool Is(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != word[i]) return false;
  }
  return true;
}

RealValue Zero(RealKind kind, bool negative) {
  RealValue value{kind, Binary128{0, 0}};
  if (negative) {
    switch (kind) {
      case RealKind::Binary32: value.bits.lo = std::uint64_t{1} << 31; break;
      case RealKind::Binary64: value.bits.lo = std::uint64_t{1} << 63; break;
      case RealKind::Binary128: value.bits.hi = std::uint64_t{1} << 63; break;
    }
  }
  return value;
}

RealValue Special(RealKind kind, bool nan, bool negative) {
  RealValue value{kind, Binary128{0, 0}};
  switch (kind) {
    case RealKind::Binary32:
      value.bits.lo = nan ? 0x7FC00000u : (negative ? 0xFF800000u : 0x7F800000u);
      break;
    case RealKind::Binary64:
      value.bits.lo = nan ? 0x7FF8000000000000u : (negative ? 0xFFF0000000000000u : 0x7FF0000000000000u);
      break;
    case RealKind::Binary128:
      value.bits.hi = nan ? 0x7FFF800000000000u : (negative ? 0xFFFF000000000000u : 0x7FFF000000000000u);
      break;
  }
  return value;
}

// INF, INFINITY, NAN and NAN(...) after an optional sign; `text` has no
// blanks at either end.
bool ReadSpecial(std::string_view text, RealKind kind, RealValue* value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (Is(text, "inf") || Is(text, "infinity")) {
    *value = Special(kind, false, negative);
    return true;
  }
  if (text.size() >= 3 && Is(text.substr(0, 3), "nan")) {
    const std::string_view rest = text.substr(3);
    if (rest.empty() || (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')' &&
                         rest.substr(1, rest.size() - 2).find_first_of("() ") == std::string_view::npos)) {
      *value = Special(kind, true, false);
      return true;
    }
  }
  return false;
}

// The significant digits of a mantissa, leading zeros dropped.
class DigitBuffer {
 public:
  void Push(char c) {
    if (size_ == capacity_) Grow();
    data_[size_++] = c;
  }
  std::string_view View() const { return {data_, size_}; }
  bool Empty() const { return size_ == 0; }

 private:
  void Grow() {
    const std::size_t capacity = capacity_ * 2;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), data_, size_);
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }
  char inline_[kInlineDigits];
  char* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInlineDigits;
  std::unique_ptr<char[]> heap_;
};

// The exponent after the mantissa: a letter and an optional sign, or a
// sign, then digits, to the end of `text`.
bool ReadExponent(std::string_view text, std::int64_t* exponent) {
  std::size_t at = 0;
  const char letter = Lower(text[0]);
  if (letter == 'e' || letter == 'd' || letter == 'q') {
    ++at;
  } else if (text[0] != '+' && text[0] != '-') {
    return false;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) return false;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (!IsDigit(text[at])) return false;
    if (value < kExponentBound) value = value * 10 + (text[at] - '0');
  }
  *exponent = negative ? -value : value;
  return true;
}

// Each byte 0x30..0x39: its high nibble 3, and adding 6 does not carry
// into the high nibble.
bool EightDigitBytes(std::uint64_t chunk) {
  return ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
         0x3333333333333333;
}

// Eight digits, the first in the lowest byte, combined pairwise by three
// multiplications.
std::uint64_t CombineEightDigits(std::uint64_t chunk) {
  chunk = ((chunk & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
  chunk = ((chunk & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  return ((chunk & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

constexpr auto kTens = [] {
  std::array<std::uint64_t, 20> tens{};
  std::uint64_t p = 1;
  for (std::uint64_t& ten : tens) {
    ten = p;
    p *= 10;
  }
  return tens;
}();

// Digits gathered into integers as they are met: up to 19 in each of two
// words, so that binary128's widest fields take no text at all (at least
// 31 significant digits always fit, 38 when they fall well).
struct GatheredDigits {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  int highCount = 0;
  int lowCount = 0;

  // The digits from `p` on, up to the first other character; null when
  // there are more significant digits than the words hold.
  // The second word takes digits once the first would overflow with eight
  // more, so that eight at a time go on as long as they stand there.
  [[gnu::always_inline]] const char* Take(const char* p, const char* end) {
    while (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (!EightDigitBytes(chunk)) break;
      const std::uint64_t eight = CombineEightDigits(chunk);
      if (lowCount == 0 && highCount <= 11) {
        high = high * 100'000'000 + eight;
        highCount += 8;
      } else if (lowCount <= 11) {
        low = low * 100'000'000 + eight;
        lowCount += 8;
      } else {
        break;
      }
      p += 8;
    }
    for (; p < end && IsDigit(*p); ++p) {
      const auto digit = static_cast<std::uint64_t>(*p - '0');
      if (lowCount == 0 && highCount < 19) {
        high = high * 10 + digit;
        ++highCount;
      } else if (lowCount < 19) {
        low = low * 10 + digit;
        ++lowCount;
      } else {
        return nullptr;
      }
    }
    return p;
  }
  int Count() const { return highCount + lowCount; }
  uint128 Value() const {
    if (lowCount == 0) return high;
    return static_cast<uint128>(high) * kTens[static_cast<std::size_t>(lowCount)] + low;
  }
};

// The common field, in one pass: no blanks between its first and last
// character and at most 38 significant digits, gathered into one integer
// as they are met, with the exponent counted alongside. Nothing when the
// field is not of that kind; the readings after this one take it then.
[[gnu::always_inline]] inline bool ReadShortReal(std::string_view text, std::int32_t fractionDigits,
                                                 const NumericInputModes& modes, RealKind kind, Binary128* bits) {
  const char point = modes.decimal == DecimalMode::Comma ? ',' : '.';
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const digitsFrom = p;
  // Leading zeros are no significant digits, but still digits of the field.
  while (p < end && *p == '0') ++p;
  GatheredDigits digits;
  p = digits.Take(p, end);
  if (p == nullptr) return false;
  std::int64_t exponent = -static_cast<std::int64_t>(fractionDigits);
  bool sawDigit = p != digitsFrom;
  if (p < end && *p == point) {
    const char* const fraction = ++p;
    if (digits.Count() == 0) {
      while (p < end && *p == '0') ++p;
    }
    p = digits.Take(p, end);
    if (p == nullptr) return false;
    exponent = -static_cast<std::int64_t>(p - fraction);
    sawDigit |= p != fraction;
  }
  if (!sawDigit) return false;
  if (p < end) {
    // The exponent: a letter and an optional sign, or a sign, then digits
    // to the end, at most a few of them.
    const char letter = Lower(*p);
    if (letter == 'e' || letter == 'd' || letter == 'q') {
      ++p;
    } else if (*p != '+' && *p != '-') {
      return false;
    }
    bool exponentNegative = false;
    if (p < end && (*p == '+' || *p == '-')) {
      exponentNegative = *p == '-';
      ++p;
    }
    // More digits (leading zeros, or far beyond every range) are left to
    // the reading that bounds them.
    if (p == end || end - p > 9) return false;
    std::int64_t written = 0;
    for (; p < end; ++p) {
      if (!IsDigit(*p)) return false;
      written = written * 10 + (*p - '0');
    }
    exponent += exponentNegative ? -written : written;
  } else {
    exponent -= modes.scaleFactor;
  }
  *bits = DecimalToBinary(negative, digits.Value(), exponent, kind, modes.rounding);
  return true;
}

// A field without blanks between its first and last character, as every
// field the library writes is: its digits are passed where they stand, or
// copied once around the point, without looking at any character twice.
// Nothing when the field has blanks inside or more digits around a point
// than the copy holds: the general reading takes those.
std::optional<FieldProblem> ReadPlainReal(std::string_view text, std::int32_t fractionDigits,
                                          const NumericInputModes& modes, RealKind kind, RealValue* value) {
  const char point = modes.decimal == DecimalMode::Comma ? ',' : '.';
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const integer = p;
  while (p < end && IsDigit(*p)) ++p;
  const char* const integerEnd = p;
  const char* fraction = p;
  bool sawPoint = false;
  if (p < end && *p == point) {
    sawPoint = true;
    fraction = ++p;
    while (p < end && IsDigit(*p)) ++p;
  }
  const char* const fractionEnd = p;
  const std::size_t integerDigits = static_cast<std::size_t>(integerEnd - integer);
  const std::size_t fractionDigitsSeen = static_cast<std::size_t>(fractionEnd - fraction);
  if (integerDigits + fractionDigitsSeen == 0) {
    if (std::memchr(text.data(), ' ', text.size()) != nullptr) return std::nullopt;
    return FieldProblem::NotReal;
  }
  std::int64_t exponent = 0;
  const bool hasExponent = p < end;
  if (hasExponent && !ReadExponent(std::string_view(p, static_cast<std::size_t>(end - p)), &exponent)) {
    if (std::memchr(text.data(), ' ', text.size()) != nullptr) return std::nullopt;
    return FieldProblem::NotReal;
  }
  char copy[kInlineDigits];
  std::string_view digits(integer, integerDigits);
  if (fractionDigitsSeen != 0) {
    if (integerDigits == 0) {
      digits = std::string_view(fraction, fractionDigitsSeen);
    } else if (integerDigits + fractionDigitsSeen <= sizeof copy) {
      std::memcpy(copy, integer, integerDigits);
      std::memcpy(copy + integerDigits, fraction, fractionDigitsSeen);
      digits = std::string_view(copy, integerDigits + fractionDigitsSeen);
    } else {
      return std::nullopt;
    }
  }
  exponent -= sawPoint ? static_cast<std::int64_t>(fractionDigitsSeen) : fractionDigits;
  if (!hasExponent) exponent -= modes.scaleFactor;
  *value = DecimalToBinary(DecimalNumber{negative, digits, exponent}, kind, modes.rounding);
  return FieldProblem::None;
}

}  // namespace

RoundingMode InputRounding(RoundingRequest request) {
  switch (request) {
    case RoundingRequest::Up: return RoundingMode::Up;
    case RoundingRequest::Down: return RoundingMode::Down;
    case RoundingRequest::Zero: return RoundingMode::TowardZero;
    case RoundingRequest::Compatible: return RoundingMode::NearestAway;
    default: break;
  }
  return RoundingMode::NearestEven;
}

namespace {

// Every field but the common one. Out of line, so that the common field's
// frame stays small.
[[gnu::noinline]] FieldProblem ReadRealFieldInGeneral(std::string_view field, std::int32_t fractionDigits,
                                                      const NumericInputModes& modes, RealKind kind,
                                                      RealValue* value) {
  std::size_t begin = 0;
  std::size_t end = field.size();
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  if (begin == end) {
    *value = Zero(kind, false);
    return FieldProblem::None;
  }
  const std::size_t first = begin + (field[begin] == '+' || field[begin] == '-' ? 1 : 0);
  if (first < end && !IsDigit(field[first]) && field[first] != '.' && field[first] != ',') {
    return ReadSpecial(field.substr(begin, end - begin), kind, value) ? FieldProblem::None : FieldProblem::NotReal;
  }
  const bool blankZero = modes.blank == BlankMode::Zero;
  // Under BZ trailing blanks are digits: only the general reading sees them.
  if (!blankZero || end == field.size()) {
    if (const std::optional<FieldProblem> plain =
            ReadPlainReal(field.substr(begin, end - begin), fractionDigits, modes, kind, value)) {
      return *plain;
    }
  }
  // Under BZ the blanks after the first non-blank, trailing ones included,
  // are zeros.
  if (blankZero) end = field.size();
  const char point = modes.decimal == DecimalMode::Comma ? ',' : '.';

  std::size_t at = begin;
  // The next character that counts: blanks skipped under BN, zeros under BZ.
  const auto next = [&]() -> int {
    while (at < end) {
      const char c = field[at];
      if (c != ' ') return static_cast<unsigned char>(c);
      if (blankZero) return '0';
      ++at;
    }
    return -1;
  };

  bool negative = false;
  int c = next();
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++at;
    c = next();
  }
  DigitBuffer digits;
  bool sawDigit = false;
  bool sawPoint = false;
  std::int64_t fraction = 0;  // digits after the point
  for (;; ++at, c = next()) {
    if (c >= '0' && c <= '9') {
      sawDigit = true;
      if (sawPoint) ++fraction;
      if (c != '0' || !digits.Empty()) digits.Push(static_cast<char>(c));
    } else if (c == point && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return FieldProblem::NotReal;

  bool hasExponent = false;
  std::int64_t exponent = 0;
  if (c != -1) {
    const char letter = Lower(static_cast<char>(c));
    if (letter == 'e' || letter == 'd' || letter == 'q') {
      ++at;
      c = next();
    } else if (c != '+' && c != '-') {
      return FieldProblem::NotReal;
    }
    bool exponentNegative = false;
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      ++at;
      c = next();
    }
    bool exponentDigit = false;
    for (; c >= '0' && c <= '9'; ++at, c = next()) {
      exponentDigit = true;
      if (exponent < kExponentBound) exponent = exponent * 10 + (c - '0');
    }
    if (!exponentDigit || c != -1) return FieldProblem::NotReal;
    if (exponentNegative) exponent = -exponent;
    hasExponent = true;
  }
  if (!sawPoint) fraction = fractionDigits;
  exponent -= fraction;
  if (!hasExponent) exponent -= modes.scaleFactor;
  if (digits.Empty()) {
    *value = Zero(kind, negative);
    return FieldProblem::None;
  }
  *value = DecimalToBinary(DecimalNumber{negative, digits.View(), exponent}, kind, modes.rounding);
  return FieldProblem::None;
}

}  // namespace

FieldProblem ReadRealField(std::string_view field, std::int32_t fractionDigits, const NumericInputModes& modes,
                           RealKind kind, RealValue* value) {
  std::size_t begin = 0;
  std::size_t end = field.size();
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  // Under BZ trailing blanks are digits: only the general reading sees them.
  Binary128 bits;
  if (begin < end && (modes.blank != BlankMode::Zero || end == field.size()) &&
      ReadShortReal(field.substr(begin, end - begin), fractionDigits, modes, kind, &bits)) [[likely]] {
    value->kind = kind;
    value->bits = bits;
    return FieldProblem::None;
  }
  return ReadRealFieldInGeneral(field, fractionDigits, modes, kind, value);
}

FieldProblem ReadRealFieldTo(std::string_view field, std::int32_t fractionDigits, const NumericInputModes& modes,
                             RealKind kind, void* address) {
  std::size_t begin = 0;
  std::size_t end = field.size();
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  Binary128 bits;
  if (begin < end && (modes.blank != BlankMode::Zero || end == field.size()) &&
      ReadShortReal(field.substr(begin, end - begin), fractionDigits, modes, kind, &bits)) [[likely]] {
    switch (kind) {
      case RealKind::Binary32: {
        const auto low = static_cast<std::uint32_t>(bits.lo);
        std::memcpy(address, &low, 4);
        break;
      }
      case RealKind::Binary64: std::memcpy(address, &bits.lo, 8); break;
      case RealKind::Binary128: std::memcpy(address, &bits, 16); break;
    }
    return FieldProblem::None;
  }
  RealValue value;
  const FieldProblem problem = ReadRealFieldInGeneral(field, fractionDigits, modes, kind, &value);
  if (problem == FieldProblem::None) StoreReal(address, value);
  return problem;
}

FieldProblem ReadIntegerField(std::string_view field, BlankMode blank, std::int32_t bytes, std::int64_t* value) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
    negative = field[at] == '-';
    ++at;
  } else if (at == field.size()) {
    *value = 0;
    return FieldProblem::None;
  }
  // The magnitude may reach 2^63 for the most negative value.
  const std::uint64_t limit = (std::uint64_t{1} << (8 * bytes - 1)) - (negative ? 0 : 1);
  std::uint64_t magnitude = 0;
  bool sawDigit = false;
  bool tooLarge = false;
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c == ' ') {
      if (blank == BlankMode::Null) continue;
      c = '0';
    }
    if (!IsDigit(c)) return FieldProblem::NotInteger;
    sawDigit = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) {
      tooLarge = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (!sawDigit) return FieldProblem::NotInteger;
  if (tooLarge) return FieldProblem::IntegerRange;
  *value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return FieldProblem::None;
}

FieldProblem ReadBitsField(std::string_view field, BlankMode blank, int log2Base, std::int32_t bytes,
                           uint128* bits) {
  const int width = 8 * bytes;
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  uint128 pattern = 0;
  bool tooLarge = false;
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c == ' ') {
      if (blank == BlankMode::Null) continue;
      c = '0';
    }
    const char lower = Lower(c);
    int digit = -1;
    if (IsDigit(c)) digit = c - '0';
    else if (lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
    if (digit < 0 || digit >= (1 << log2Base)) return FieldProblem::NotBits;
    // A digit that would shift a set bit out of the item is one too many.
    if (pattern != 0 && BitLength(pattern) + log2Base > width) {
      tooLarge = true;
    } else {
      pattern = (pattern << log2Base) | static_cast<uint128>(digit);
    }
  }
  if (tooLarge) return FieldProblem::BitsRange;
  *bits = pattern;
  return FieldProblem::None;
}

FieldProblem ReadLogicalField(std::string_view field, bool* value) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at < field.size() && field[at] == '.') ++at;
  if (at < field.size()) {
    const char letter = Lower(field[at]);
    if (letter == 't' || letter == 'f') {
      *value = letter == 't';
      return FieldProblem::None;
    }
  }
  return FieldProblem::NotLogical;
}

void StoreInteger(void* address, std::int32_t bytes, std::int64_t value) {
  switch (bytes) {
    case 1: {
      const auto v = static_cast<std::int8_t>(value);
      std::memcpy(address, &v, 1);
      break;
    }
    case 2: {
      const auto v = static_cast<std::int16_t>(value);
      std::memcpy(address, &v, 2);
      break;
    }
    case 4: {
      const auto v = static_cast<std::int32_t>(value);
      std::memcpy(address, &v, 4);
      break;
    }
    default: std::memcpy(address, &value, 8); break;
  }
}

void StoreBits(void* address, std::int32_t bytes, uint128 bits) {
  if (bytes == 16) {
    const Binary128 value = FromBits(bits);
    std::memcpy(address, &value, 16);
    return;
  }
  StoreInteger(address, bytes, static_cast<std::int64_t>(static_cast<std::uint64_t>(bits)));
}

void StoreReal(void* address, const RealValue& value) {
  switch (value.kind) {
    case RealKind::Binary32: {
      const auto bits = static_cast<std::uint32_t>(value.bits.lo);
      std::memcpy(address, &bits, 4);
      break;
    }
    case RealKind::Binary64: std::memcpy(address, &value.bits.lo, 8); break;
    case RealKind::Binary128: std::memcpy(address, &value.bits, 16); break;
  }
}

}  // namespace qmr
