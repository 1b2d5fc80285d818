#include "tools/value_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "conversion/decimal_to_binary.h"
#include "tools/exact_decimal.h"
#include "tools/read_binary128.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A number's text in its pieces, views into the text, so that reading it
// takes no memory: the digits before and after the point and the exponent
// written after them (a power of ten, for hexadecimal text of two).
struct ScannedNumber {
  enum class Form { Decimal, Hex, Infinity, NaN } form = Form::Decimal;
  std::string_view integer;
  std::string_view fraction;
  std::int64_t exponent = 0;
  bool zero = true;  // no digit but 0
};

// The value of a scanned number as 0.digits x base^point, the digits without
// leading or trailing zeros (none at all for a zero); for hexadecimal text
// the point counts hex digits and the written exponent is a power of two
// after it. Only the rare checks of exactness need this form.
struct SignificantDigits {
  std::string digits;
  std::int64_t point = 0;
};

SignificantDigits Significant(const ScannedNumber& n) {
  SignificantDigits s;
  std::string all(n.integer);
  all += n.fraction;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return s;
  const std::size_t last = all.find_last_not_of('0');
  s.digits = all.substr(first, last - first + 1);
  s.point = static_cast<std::int64_t>(n.integer.size()) - static_cast<std::int64_t>(first) +
            (n.form == ScannedNumber::Form::Hex ? 0 : n.exponent);
  return s;
}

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
  const bool hex = body.size() >= 2 && body[0] == '0' && Lower(body[1]) == 'x';
  // Decimal digits are told apart inline: the common case costs no call.
  const auto isDigit = [hex](char c) { return IsDigit(c) || (hex && IsHexDigit(c)); };
  std::size_t at = hex ? 2 : 0;
  const auto digitsFrom = [&](std::size_t from) {
    for (; at < body.size() && isDigit(body[at]); ++at) n.zero = n.zero && body[at] == '0';
    return body.substr(from, at - from);
  };
  n.integer = digitsFrom(at);
  if (at < body.size() && body[at] == '.') {
    ++at;
    n.fraction = digitsFrom(at);
  }
  if (n.integer.empty() && n.fraction.empty()) {
    if (EqualsIgnoringCase(body, "inf") || EqualsIgnoringCase(body, "infinity")) {
      n.form = ScannedNumber::Form::Infinity;
      return n;
    }
    if (EqualsIgnoringCase(body, "nan")) {
      n.form = ScannedNumber::Form::NaN;
      return n;
    }
    if (hex) return fail("expected hex digits after \"0x\"");
    *error = "error: expected a number, inf, nan or #bits, got " + Quoted(whole);
    return std::nullopt;
  }
  // A decimal exponent may be written with D, as in a program's source.
  const auto isExponentLetter = [hex](char c) {
    return hex ? Lower(c) == 'p' : Lower(c) == 'e' || Lower(c) == 'd';
  };
  if (at < body.size() && isExponentLetter(body[at])) {
    ++at;
    const std::size_t start = at + (at < body.size() && (body[at] == '+' || body[at] == '-') ? 1 : 0);
    n.exponent = ReadExponent(body, &at);
    if (at == start)
      return fail("expected the exponent's digits after \"" + std::string(1, body[start - 1]) + "\"");
  }
  if (at != body.size()) {
    return fail("unexpected " + Quoted(body.substr(at)) + " after the number " + Quoted(body.substr(0, at)));
  }
  n.form = hex ? ScannedNumber::Form::Hex : ScannedNumber::Form::Decimal;
  return n;
}

// Whether the finite nonzero `value` is exactly the number that was read.
bool IsExact(const ScannedNumber& n, const RealValue& value) {
  const DecodedReal d = Decode(value);
  uint128 m = d.significand;
  std::int64_t mExponent = d.exponent;
  while ((m & 1) == 0) m >>= 1, ++mExponent;
  const SignificantDigits read = Significant(n);
  if (n.form == ScannedNumber::Form::Decimal) {
    // m * 2^mExponent with m odd ends exactly -mExponent places after the
    // point; a decimal that ends elsewhere differs, and the long expansion
    // is needed only when the places agree.
    if (static_cast<std::int64_t>(read.digits.size()) - read.point != -mExponent) return false;
    std::string error;
    const std::string exact = ExactDecimal(value);
    const std::string_view magnitude = std::string_view(exact).substr(exact[0] == '-' ? 1 : 0);
    const std::optional<ScannedNumber> e = Scan(magnitude, magnitude, &error);
    if (!e) return false;
    const SignificantDigits expansion = Significant(*e);
    return expansion.digits == read.digits && expansion.point == read.point;
  }
  // Hexadecimal: compare significand and power of two with trailing zero
  // bits taken off both. A value of a kind has at most 113 significant bits.
  if (read.digits.size() > 30) return false;
  uint128 h = 0;
  for (char c : read.digits) h = (h << 4) | static_cast<unsigned>(IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10);
  std::int64_t hExponent = 4 * (read.point - static_cast<std::int64_t>(read.digits.size())) + n.exponent;
  while ((h & 1) == 0) h >>= 1, ++hExponent;
  return h == m && hExponent == mExponent;
}

// Decimal text, correctly rounded to nearest, ties to even. The digits
// before and after the point are one integer; short ones are joined on the
// stack.
RealValue ConvertDecimal(RealKind kind, bool negative, const ScannedNumber& n) {
  const auto convert = [&](std::string_view digits) {
    return DecimalToBinary({negative, digits, n.exponent - static_cast<std::int64_t>(n.fraction.size())},
                           kind, RoundingMode::NearestEven);
  };
  if (n.fraction.empty()) return convert(n.integer);
  if (n.integer.empty()) return convert(n.fraction);
  constexpr std::size_t kJoinedOnStack = 128;
  const std::size_t size = n.integer.size() + n.fraction.size();
  if (size <= kJoinedOnStack) {
    std::array<char, kJoinedOnStack> joined;
    std::copy(n.fraction.begin(), n.fraction.end(),
              std::copy(n.integer.begin(), n.integer.end(), joined.begin()));
    return convert(std::string_view(joined.data(), size));
  }
  std::string joined(n.integer);
  joined += n.fraction;
  return convert(joined);
}

// Hexadecimal text and the special values, by the C library's conversion
// for the kind, which reads them exactly.
RealValue ConvertByLibrary(RealKind kind, std::string_view body) {
  const std::string text(body);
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
  const bool negative = !unsigned_.empty() && unsigned_[0] == '-';
  if (!unsigned_.empty() && (unsigned_[0] == '+' || unsigned_[0] == '-')) unsigned_.remove_prefix(1);
  const std::optional<ScannedNumber> scanned = Scan(unsigned_, text, error);
  if (!scanned) return std::nullopt;

  const bool decimal = scanned->form == ScannedNumber::Form::Decimal;
  ValueText result{decimal ? ConvertDecimal(kind, negative, *scanned) : ConvertByLibrary(kind, body), {}};
  if (scanned->form == ScannedNumber::Form::Infinity || scanned->form == ScannedNumber::Form::NaN ||
      scanned->zero) {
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
