#include "tools/value_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "tools/exact_decimal.h"
#include "tools/read_binary128.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The value of a number's text: 0.digits x base^point, the digits without
// leading or trailing zeros (none at all for a zero). For hexadecimal text
// the point counts hex digits and `binaryShift` the power of two after it.
struct ScannedNumber {
  enum class Form { Decimal, Hex, Infinity, NaN } form = Form::Decimal;
  std::string digits;
  std::int64_t point = 0;
  std::int64_t binaryShift = 0;
};

// Exponents are read saturating, so that an absurd one still reads as
// overflow or underflow instead of wrapping.
std::int64_t ReadExponent(std::string_view s, std::size_t* at) {
  bool negative = false;
  if (*at < s.size() && (s[*at] == '+' || s[*at] == '-')) negative = s[(*at)++] == '-';
  std::int64_t value = 0;
  while (*at < s.size() && IsDigit(s[*at])) {
    value = std::min<std::int64_t>(value * 10 + (s[*at] - '0'), 1'000'000'000);
    ++*at;
  }
  return negative ? -value : value;
}

// Reads `body` (the text after an optional sign) or says what is wrong.
std::optional<ScannedNumber> Scan(std::string_view body, std::string_view whole, std::string* error) {
  ScannedNumber n;
  const auto fail = [&](const std::string& what) {
    *error = "error: " + what + " in " + Quoted(whole);
    return std::nullopt;
  };
  if (EqualsIgnoringCase(body, "inf") || EqualsIgnoringCase(body, "infinity")) {
    n.form = ScannedNumber::Form::Infinity;
    return n;
  }
  if (EqualsIgnoringCase(body, "nan")) {
    n.form = ScannedNumber::Form::NaN;
    return n;
  }
  const bool hex = body.size() >= 2 && body[0] == '0' && Lower(body[1]) == 'x';
  const auto isDigit = hex ? IsHexDigit : IsDigit;
  std::size_t at = hex ? 2 : 0;
  std::string digits;
  std::int64_t integerDigits = 0;
  while (at < body.size() && isDigit(body[at])) digits += body[at++], ++integerDigits;
  if (at < body.size() && body[at] == '.') {
    ++at;
    while (at < body.size() && isDigit(body[at])) digits += body[at++];
  }
  if (digits.empty()) {
    if (hex) return fail("expected hex digits after \"0x\"");
    *error = "error: expected a number, inf, nan or #bits, got " + Quoted(whole);
    return std::nullopt;
  }
  std::int64_t exponent = 0;
  // A decimal exponent may be written with D, as in a program's source.
  const auto isExponentLetter = [hex](char c) {
    return hex ? Lower(c) == 'p' : Lower(c) == 'e' || Lower(c) == 'd';
  };
  if (at < body.size() && isExponentLetter(body[at])) {
    ++at;
    const std::size_t start = at + (at < body.size() && (body[at] == '+' || body[at] == '-') ? 1 : 0);
    exponent = ReadExponent(body, &at);
    if (at == start)
      return fail("expected the exponent's digits after \"" + std::string(1, body[start - 1]) + "\"");
  }
  if (at != body.size()) {
    return fail("unexpected " + Quoted(body.substr(at)) + " after the number " + Quoted(body.substr(0, at)));
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return n;  // a zero: no digits
  const std::size_t last = digits.find_last_not_of('0');
  n.form = hex ? ScannedNumber::Form::Hex : ScannedNumber::Form::Decimal;
  n.digits = digits.substr(first, last - first + 1);
  n.point = integerDigits - static_cast<std::int64_t>(first) + (hex ? 0 : exponent);
  n.binaryShift = hex ? exponent : 0;
  return n;
}

// Whether the finite nonzero `value` is exactly the number that was read.
bool IsExact(const ScannedNumber& n, const RealValue& value) {
  const DecodedReal d = Decode(value);
  uint128 m = d.significand;
  std::int64_t mExponent = d.exponent;
  while ((m & 1) == 0) m >>= 1, ++mExponent;
  if (n.form == ScannedNumber::Form::Decimal) {
    // m * 2^mExponent with m odd ends exactly -mExponent places after the
    // point; a decimal that ends elsewhere differs, and the long expansion
    // is needed only when the places agree.
    if (static_cast<std::int64_t>(n.digits.size()) - n.point != -mExponent) return false;
    std::string error;
    const std::string exact = ExactDecimal(value);
    const std::string_view magnitude = std::string_view(exact).substr(exact[0] == '-' ? 1 : 0);
    const std::optional<ScannedNumber> e = Scan(magnitude, magnitude, &error);
    return e && e->digits == n.digits && e->point == n.point;
  }
  // Hexadecimal: compare significand and power of two with trailing zero
  // bits taken off both. A value of a kind has at most 113 significant bits.
  if (n.digits.size() > 30) return false;
  uint128 h = 0;
  for (char c : n.digits) h = (h << 4) | static_cast<unsigned>(IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10);
  std::int64_t hExponent = 4 * (n.point - static_cast<std::int64_t>(n.digits.size())) + n.binaryShift;
  while ((h & 1) == 0) h >>= 1, ++hExponent;
  return h == m && hExponent == mExponent;
}

RealValue Convert(RealKind kind, const std::string& text) {
  switch (kind) {
    case RealKind::Binary32: return RealValue::FromFloat(std::strtof(text.c_str(), nullptr));
    case RealKind::Binary64: return RealValue::FromDouble(std::strtod(text.c_str(), nullptr));
    case RealKind::Binary128: break;
  }
  return RealValue::FromBinary128(ReadBinary128(text.c_str()));
}

}  // namespace

const char* KindName(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return "binary32";
    case RealKind::Binary64: return "binary64";
    case RealKind::Binary128: break;
  }
  return "binary128";
}

std::optional<ValueText> ParseValueText(std::string_view text, RealKind defaultKind, std::string* error,
                                        bool kindGiven) {
  std::string_view body = text;
  RealKind kind = defaultKind;
  if (const std::size_t underscore = text.rfind('_'); underscore != std::string_view::npos) {
    const std::optional<RealKind> suffixKind = ParseRealKind(text.substr(underscore + 1));
    if (!suffixKind) {
      *error = "error: unknown kind " + Quoted(text.substr(underscore)) + " in " + Quoted(text) +
               " (want _4, _8 or _16)";
      return std::nullopt;
    }
    kind = *suffixKind;
    body = text.substr(0, underscore);
  }

  if (!body.empty() && body[0] == '#') {
    // The pattern's length says its kind; a suffix or --kind may only agree.
    const std::string_view hex = body.substr(1);
    const std::optional<RealKind> lengthKind = hex.size() == 8    ? std::optional(RealKind::Binary32)
                                               : hex.size() == 16 ? std::optional(RealKind::Binary64)
                                               : hex.size() == 32 ? std::optional(RealKind::Binary128)
                                                                  : std::nullopt;
    const std::optional<RealValue> bits = lengthKind ? ParseBitPattern(*lengthKind, hex) : std::nullopt;
    if (!bits) {
      *error =
          "error: a bit pattern is 8, 16 or 32 hex digits after \"#\" (binary32, binary64, binary128), got " +
          Quoted(text);
      return std::nullopt;
    }
    const bool suffixGiven = body.size() != text.size();
    if ((suffixGiven || kindGiven) && kind != *lengthKind) {
      *error = "error: " + Quoted(body) + " is " + std::to_string(hex.size()) + " hex digits, a " +
               KindName(*lengthKind) + " pattern, but " +
               (suffixGiven ? Quoted(text.substr(body.size())) + " asks" : std::string("--kind asks")) +
               " for " + KindName(kind);
      return std::nullopt;
    }
    return ValueText{*bits, ""};
  }

  std::string_view unsigned_ = body;
  if (!unsigned_.empty() && (unsigned_[0] == '+' || unsigned_[0] == '-')) unsigned_.remove_prefix(1);
  const std::optional<ScannedNumber> scanned = Scan(unsigned_, text, error);
  if (!scanned) return std::nullopt;

  std::string converted(body);
  if (scanned->form == ScannedNumber::Form::Decimal || scanned->digits.empty()) {
    std::replace_if(
        converted.begin(), converted.end(), [](char c) { return c == 'd' || c == 'D'; }, 'e');
  }
  ValueText result{Convert(kind, converted), ""};
  if (scanned->form == ScannedNumber::Form::Infinity || scanned->form == ScannedNumber::Form::NaN ||
      scanned->digits.empty()) {
    return result;
  }
  const DecodedReal d = Decode(result.value);
  const std::string name = KindName(kind);
  if (d.cls == RealClass::Infinity) {
    result.note =
        "overflow: beyond the largest " + name + ", rounded to " + (d.negative ? "-" : "") + "Infinity";
  } else if (d.cls == RealClass::Zero) {
    result.note = "underflow: below the smallest " + name + ", rounded to " + (d.negative ? "-0" : "0");
  } else {
    const auto biased = static_cast<int>(((ToBits(result.value.bits) >> FormatOf(kind).fractionBits) &
                                          ((uint128{1} << FormatOf(kind).exponentBits) - 1)));
    if (biased == 0 && !IsExact(*scanned, result.value)) {
      result.note = "underflow: rounded to a subnormal " + name;
    }
  }
  return result;
}

}  // namespace qmr::tools
