/*
 * Parses one human-written edit descriptor with its leading modes into a DescriptorText, or into
 * an error line. Read splits the text at commas. Each piece may be a mode keyword, a scale factor
 * (possibly joined to the descriptor, as in "1PE15.6"), or the descriptor, which must come last.
 * ReadNumber saturates, so oversize numbers fail the range checks instead of wrapping. Every
 * failure goes through Fail, which writes the message and the quoted whole text into the caller's
 * string, and the first failure ends parsing.
 */
#include "tools/descriptor_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Reads the digits at `at`, saturating far above every limit, so that a long
// run of digits reads as "too large" rather than wrapping.
std::optional<std::int64_t> ReadNumber(std::string_view s, std::size_t* at) {
  const std::size_t start = *at;
  std::int64_t value = 0;
  while (*at < s.size() && IsDigit(s[*at])) {
    // Clamped to INT32_MAX at each step, so value * 10 stays far from 64-bit overflow;
    // "99999999999" reads as 2147483647.
    value = std::min<std::int64_t>(value * 10 + (s[*at] - '0'), INT32_MAX);
    ++*at;
  }
  if (*at == start) return std::nullopt;
  return value;
}

class Reader {
 public:
  Reader(std::string_view text, std::string* error) : text_(text), error_(error) {}

  bool Fail(const std::string& what) {
    *error_ = "error: " + what + " in " + Quoted(text_);
    return false;
  }

  // A mode keyword; false when `piece` is not one.
  bool ReadMode(std::string_view piece, FieldModes* modes) const {
    struct Mode {
      const char* name;
      bool isSign;
      SignMode sign;
      RoundingRequest rounding;
    };
    static constexpr Mode kModes[] = {
        {"RN", false, {}, RoundingRequest::Nearest},    {"RZ", false, {}, RoundingRequest::Zero},
        {"RU", false, {}, RoundingRequest::Up},         {"RD", false, {}, RoundingRequest::Down},
        {"RC", false, {}, RoundingRequest::Compatible}, {"SP", true, SignMode::Plus, {}},
        {"SS", true, SignMode::Suppress, {}},           {"S", true, SignMode::ProcessorDefault, {}},
    };
    for (const Mode& m : kModes) {
      // A piece must match a keyword whole, in either case, so "sp" is a mode but "SPX" is not and
      // goes on to the descriptor reader.
      if (!EqualsIgnoringCase(piece, m.name)) continue;
      if (m.isSign) {
        modes->sign = m.sign;
      } else {
        modes->rounding = m.rounding;
      }
      return true;
    }
    return false;
  }

  // kP at the start of `piece`; `rest` receives what follows the P.
  bool ReadScaleFactor(std::string_view piece, FieldModes* modes, std::string_view* rest) {
    std::size_t at = 0;
    // piece is never empty here, since Read rejects empty pieces before calling this.
    const bool negative = piece[0] == '-';
    if (piece[0] == '-' || piece[0] == '+') ++at;
    const std::optional<std::int64_t> k = ReadNumber(piece, &at);
    if (!k) return Fail("expected digits after the sign of the scale factor");
    // The P must be in the same piece: in "1,E15.6" the piece "1" fails here.
    if (at == piece.size() || Upper(piece[at]) != 'P') {
      return Fail("expected \"P\" after the scale factor " + std::string(piece.substr(0, at)));
    }
    const std::int64_t value = negative ? -*k : *k;
    // Checked on the 64-bit value, so a saturated run of digits fails here too; "-128P" and "127P"
    // pass.
    if (value < INT8_MIN || value > INT8_MAX) return Fail("the scale factor must be from -128 to 127");
    modes->scaleFactor = static_cast<std::int32_t>(value);
    *rest = piece.substr(at + 1);
    return true;
  }

  bool ReadDescriptor(std::string_view piece, FormatItem* item) {
    std::size_t at = 0;
    std::string name;
    const char first = Upper(piece[0]);
    const char second = piece.size() > 1 ? Upper(piece[1]) : '\0';
    // The two-letter names are tried first, so "ES15.6" is not read as E followed by an unexpected
    // "S".
    if (first == 'E' && (second == 'N' || second == 'S')) {
      name = {first, second};
    } else if (first == 'E' || first == 'D' || first == 'F' || first == 'G') {
      name = {first};
    } else {
      return Fail("unknown edit descriptor " + Quoted(piece) + " (want E, D, ES, EN, F or G)");
    }
    at = name.size();
    // A saturated width from a long digit run fails the maximum check below rather than wrapping.
    const std::optional<std::int64_t> w = ReadNumber(piece, &at);
    if (!w) return Fail("expected the width after \"" + name + "\"");
    if (*w < 1) return Fail("the width must be at least 1");
    if (*w > kMaxDescriptorWidth)
      return Fail("the width must be at most " + std::to_string(kMaxDescriptorWidth));
    if (at == piece.size() || piece[at] != '.') return Fail("expected \".\" after the width");
    ++at;
    const std::optional<std::int64_t> d = ReadNumber(piece, &at);
    if (!d) return Fail("expected the digits after \".\"");
    // d may equal w, and d 0 is allowed, e.g. "F5.0".
    if (*d > *w) {
      return Fail("d (" + std::to_string(*d) + ") is larger than the width (" + std::to_string(*w) + ")");
    }
    // Reachable because w may be up to 100000: "E40000.33000" fails here.
    if (*d > INT16_MAX) return Fail("d must be at most " + std::to_string(INT16_MAX));
    std::int64_t e = 0;
    // D and F take no exponent part, so in "F10.3E2" the "E2" is left over and fails as unexpected
    // text.
    const bool takesExponent = name != "D" && name != "F";
    if (takesExponent && at < piece.size() && Upper(piece[at]) == 'E') {
      ++at;
      const std::optional<std::int64_t> digits = ReadNumber(piece, &at);
      if (!digits) return Fail("expected the exponent width after \"E\"");
      if (*digits < 1) return Fail("the exponent width must be at least 1");
      if (*digits > kMaxExponentWidth) {
        return Fail("the exponent width must be at most " + std::to_string(kMaxExponentWidth));
      }
      e = *digits;
    }
    if (at != piece.size()) {
      return Fail("unexpected " + Quoted(piece.substr(at)) + " after " + Quoted(piece.substr(0, at)));
    }
    // A given exponent width is at least 1, so e 0 means none was given.
    const bool withE = e > 0;
    if (name == "E") {
      item->category = withE ? FormatCategory::EWidthExponent : FormatCategory::EWidth;
    } else if (name == "D") {
      item->category = FormatCategory::DWidth;
    } else if (name == "F") {
      item->category = FormatCategory::FWidth;
    } else if (name == "G") {
      item->category = withE ? FormatCategory::GWidthExponent : FormatCategory::GWidth;
    } else {
      const FormatCategory base = name == "EN" ? FormatCategory::ENFirst : FormatCategory::ESFirst;
      // Adds 1 to ENFirst or ESFirst for the Ee form, so each Ee category must directly follow its
      // base in the enum.
      item->category = static_cast<FormatCategory>(static_cast<int>(base) + (withE ? 1 : 0));
    }
    item->width = static_cast<std::int32_t>(*w);
    item->digits = static_cast<std::int16_t>(*d);
    item->exponent = static_cast<std::int16_t>(e);
    return true;
  }

  std::optional<DescriptorText> Read() {
    if (text_.empty()) {
      Fail("expected an edit descriptor");
      return std::nullopt;
    }
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
      const std::size_t comma = text_.find(',', start);
      // For the last piece comma is npos, which substr takes as "to the end"; "RU,,E9.2" yields an
      // empty middle piece.
      pieces.push_back(text_.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    DescriptorText result;
    bool haveDescriptor = false;
    for (std::string_view piece : pieces) {
      // Checked at the next piece, so anything after the descriptor fails, even a mode such as
      // "E9.2,RU".
      if (haveDescriptor) {
        Fail("unexpected " + Quoted(piece) + " after the edit descriptor");
        return std::nullopt;
      }
      if (piece.empty()) {
        Fail("empty item between commas");
        return std::nullopt;
      }
      if (ReadMode(piece, &result.modes)) continue;
      if (IsDigit(piece[0]) || piece[0] == '-' || piece[0] == '+') {
        if (!ReadScaleFactor(piece, &result.modes, &piece)) return std::nullopt;
        // A kP alone, as in "1P,E15.6", is a whole piece; otherwise the remainder must be the
        // descriptor.
        if (piece.empty()) continue;
      }
      if (!ReadDescriptor(piece, &result.item)) return std::nullopt;
      haveDescriptor = true;
    }
    // Text made only of modes, e.g. "RU,SP", fails here.
    if (!haveDescriptor) {
      Fail("expected an edit descriptor after the modes");
      return std::nullopt;
    }
    return result;
  }

 private:
  std::string_view text_;
  std::string* error_;
};

}  // namespace

std::optional<DescriptorText> ParseDescriptorText(std::string_view text, std::string* error) {
  return Reader(text, error).Read();
}

}  // namespace qmr::tools
