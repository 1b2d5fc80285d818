/*
 * Reads the words of a request line as kinds, bit patterns, integers and hex words, each parser
 * taking the whole word or returning an empty optional. SplitFields yields views into the caller's
 * line, so its words live only as long as that line. ParseKindAndBits and RangeError turn failures
 * into "error: " answers, showing the offending word through Quoted, which cuts it short and
 * escapes it so the answer stays one readable line.
 */
#include "tools/request_fields.h"

#include <cctype>
#include <charconv>

namespace qmr::tools {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length is checked before any digit is read, so at most maxDigits * 4 bits are shifted in; 32
// digits fill the 128 bits exactly, and "3ff0" reads as 0x3FF0.
std::optional<uint128> ParseHexDigits(std::string_view word, std::size_t minDigits, std::size_t maxDigits) {
  if (word.size() < minDigits || word.size() > maxDigits) return std::nullopt;
  uint128 value = 0;
  for (char c : word) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = (value << 4) | static_cast<unsigned>(d);
  }
  return value;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view line) {
  // Only one carriage return is dropped, so a line ended by CR LF splits like one ended by LF.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave nothing to take here: "  F4.0\t1 " gives just "F4.0" and "1".
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

std::optional<RealKind> ParseRealKind(std::string_view word) {
  if (word == "4") return RealKind::Binary32;
  if (word == "8") return RealKind::Binary64;
  if (word == "16") return RealKind::Binary128;
  return std::nullopt;
}

std::optional<RealValue> ParseBitPattern(RealKind kind, std::string_view word) {
  // storageBits / 4 gives the digit count; passing it as both bounds demands exactly that many
  // digits.
  const auto digits = static_cast<std::size_t>(FormatOf(kind).storageBits / 4);
  const std::optional<uint128> bits = ParseHexDigits(word, digits, digits);
  if (!bits) return std::nullopt;
  return RealValue{kind, FromBits(*bits)};
}

std::optional<std::int64_t> ParseDecimal(std::string_view word, std::int64_t min, std::int64_t max) {
  // from_chars takes a leading '-' but not '+', so one '+' is dropped here and a second, as in
  // "++5", is refused; a value past the int64 range fails inside from_chars.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty() || word.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseHexWord(std::string_view word) {
  if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return std::nullopt;
  // At most 8 digits fit in 32 bits, so the narrowing cast keeps every bit.
  const std::optional<uint128> v = ParseHexDigits(word.substr(2), 1, 8);
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::string Quoted(std::string_view word) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  for (char c : word.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    // The quote and backslash are escaped too, so the quoted word cannot seem to end early; a tab
    // shows as \x09.
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      q += c;
    } else {
      // Control bytes and the like would garble the one-line answer.
      constexpr char kHex[] = "0123456789ABCDEF";
      q += "\\x";
      q += kHex[byte >> 4];
      q += kHex[byte & 15];
    }
  }
  if (word.size() > kShown) q += "...";
  q += "\"";
  return q;
}

std::optional<RealValue> ParseKindAndBits(std::string_view kindWord, std::string_view bitsWord,
                                          std::string* error) {
  const std::optional<RealKind> kind = ParseRealKind(kindWord);
  if (!kind) {
    *error = "error: kind must be 4, 8 or 16, got " + Quoted(kindWord);
    return std::nullopt;
  }
  std::optional<RealValue> value = ParseBitPattern(*kind, bitsWord);
  if (!value) {
    *error = "error: bit pattern must be exactly " + std::to_string(FormatOf(*kind).storageBits / 4) +
             " hex digits for kind " + std::string(kindWord) + ", got " + Quoted(bitsWord);
  }
  return value;
}

std::string RangeError(std::string_view name, std::int64_t min, std::int64_t max, std::string_view word) {
  return "error: " + std::string(name) + " must be an integer from " + std::to_string(min) + " to " +
         std::to_string(max) + ", got " + Quoted(word);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes above 0x7F from reaching tolower as negative values.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace qmr::tools
