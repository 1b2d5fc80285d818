#include "tools/field_notes.h"

#include <algorithm>
#include <optional>

#include "tools/exact_decimal.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

// The editor computes this many significant digits; more are shown as zeros.
constexpr std::size_t kComputedDigits = 37;

// The number a field shows: its digits as one integer (leading zeros kept, so
// that they line up with the field's digit positions) times 10^lastPower.
struct ShownNumber {
  std::string digits;
  std::int64_t lastPower = 0;
  std::size_t integerDigits = 0;  // before the point
};

// Reads "[sign]digits[.digits][letter][sign]digits" out of a field; nothing
// when the field holds no digits (Infinity, NaN) or anything else.
std::optional<ShownNumber> ReadField(std::string_view field) {
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  if (field[at] == '+' || field[at] == '-') ++at;
  ShownNumber n;
  std::int64_t fractionDigits = 0;
  bool afterPoint = false;
  for (; at < field.size(); ++at) {
    const char c = field[at];
    if (IsDigit(c)) {
      n.digits += c;
      if (afterPoint) ++fractionDigits;
    } else if ((c == '.' || c == ',') && !afterPoint) {
      afterPoint = true;
    } else {
      break;
    }
  }
  if (n.digits.empty()) return std::nullopt;
  n.integerDigits = n.digits.size() - static_cast<std::size_t>(fractionDigits);
  std::int64_t exponent = 0;
  if (at < field.size() && (field[at] == 'E' || field[at] == 'D')) ++at;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
    const bool negative = field[at++] == '-';
    for (; at < field.size() && IsDigit(field[at]); ++at) exponent = exponent * 10 + (field[at] - '0');
    if (negative) exponent = -exponent;
  }
  if (field.find_first_not_of(' ', at) != std::string_view::npos) return std::nullopt;
  n.lastPower = exponent - fractionDigits;
  return n;
}

std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

// The exact value rounded at 10^lastPower (times 10^shift, for F's scale
// factor), as an integer of units of 10^lastPower without leading zeros.
std::string ExactlyRounded(const RealValue& value, std::int64_t shift, std::int64_t lastPower,
                           RoundingRequest rounding) {
  std::string exact = ExactDecimal(value);
  const bool negative = exact[0] == '-';
  if (negative) exact.erase(0, 1);
  // 0.digits x 10^point
  const std::size_t dot = exact.find('.');
  std::string all = exact;
  std::int64_t point = static_cast<std::int64_t>(exact.size());
  if (dot != std::string::npos) {
    all.erase(dot, 1);
    point = static_cast<std::int64_t>(dot);
  }
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return "";
  point -= static_cast<std::int64_t>(first);
  all.erase(0, first);
  point += shift;

  const std::int64_t keep = point - lastPower;  // digits at or above 10^lastPower
  std::string kept;
  // What is cut off, compared with half a unit.
  int cut = 0;  // -1 below half, 0 exactly half, 1 above half
  bool cutNonzero = true;
  if (keep >= static_cast<std::int64_t>(all.size())) {
    kept = all + std::string(static_cast<std::size_t>(keep) - all.size(), '0');
    cutNonzero = false;
  } else if (keep < 0) {
    cut = -1;
  } else {
    kept = all.substr(0, static_cast<std::size_t>(keep));
    const std::string_view rest = std::string_view(all).substr(static_cast<std::size_t>(keep));
    // A whole value's expansion ends in its zeros: cutting only those cuts nothing.
    cutNonzero = rest.find_first_not_of('0') != std::string_view::npos;
    if (rest[0] > '5') {
      cut = 1;
    } else if (rest[0] < '5') {
      cut = -1;
    } else {
      cut = rest.find_first_not_of('0', 1) == std::string_view::npos ? 0 : 1;
    }
  }
  bool up = false;
  if (cutNonzero) {
    switch (rounding) {
      case RoundingRequest::Zero: break;
      case RoundingRequest::Up: up = !negative; break;
      case RoundingRequest::Down: up = negative; break;
      case RoundingRequest::Compatible: up = cut >= 0; break;
      default: up = cut > 0 || (cut == 0 && !kept.empty() && (kept.back() - '0') % 2 == 1); break;
    }
  }
  if (up) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  return WithoutLeadingZeros(kept);
}

// The field with its digits replaced by `digits` (leading zeros added); a
// carry past the first digit widens the integer part, as a wider field would
// show it ("-9.E+00" becomes "-10.E+00", ".99" "1.00").
std::string InFieldShape(std::string_view field, const ShownNumber& shown, const std::string& digits) {
  const std::string trimmed(field.substr(field.find_first_not_of(' ')));
  std::string text = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
  if (digits.size() > shown.digits.size()) {
    const std::size_t extra = digits.size() - shown.digits.size();
    const std::size_t at =
        shown.integerDigits > 0 ? text.find_first_of("0123456789") : text.find_first_of(".,");
    text.insert(at, extra, '0');
  }
  std::string padded =
      std::string(std::max(shown.digits.size(), digits.size()) - digits.size(), '0') + digits;
  std::size_t next = 0;
  for (char& c : text) {
    if (next == padded.size()) break;
    if (IsDigit(c)) c = padded[next++];
  }
  // A carry the exact value does not have leaves a zero in front: "099.9" is 99.9.
  const std::size_t first = text.find_first_of("0123456789");
  while (first != std::string::npos && first + 1 < text.size() && text[first] == '0' &&
         IsDigit(text[first + 1])) {
    text.erase(first, 1);
  }
  return text;
}

}  // namespace

std::string DigitNotes(const NotedField& f) {
  // Most fields can have no note: neither EN nor a scaled F, and too narrow
  // to show more digits than are computed. They are told apart before the
  // field is read.
  const bool mayBeEngineering = f.category >= FormatCategory::ENFirst && f.category < FormatCategory::ESFirst;
  const bool scaledFixed = f.category == FormatCategory::FWidth && f.scaleFactor != 0;
  if (!mayBeEngineering && !scaledFixed && f.field.size() <= kComputedDigits) return "";

  const std::optional<ShownNumber> shown = ReadField(f.field);
  if (!shown) return "";
  // EN rounds a second time only when fewer than three digits stand before
  // the point, or when that rounding carried into a third ("100.0").
  const bool carried =
      shown->digits.find_first_not_of('0', 1) == std::string::npos && shown->digits[0] == '1';
  const bool engineering = mayBeEngineering && (shown->integerDigits < 3 || carried);
  const std::string shownDigits = WithoutLeadingZeros(shown->digits);
  const bool pastComputed = shownDigits.size() > kComputedDigits;
  if (!engineering && !scaledFixed && !pastComputed) return "";

  const std::int64_t shift = scaledFixed ? f.scaleFactor : 0;
  const std::string exact = ExactlyRounded(f.value, shift, shown->lastPower, f.rounding);
  if (exact == shownDigits) return "";
  const std::string exactText = "exactly rounded: " + InFieldShape(f.field, *shown, exact);
  if (pastComputed) {
    std::string note = "  digits after the 37th shown as zeros";
    note += f.verbose ? "; " + exactText : " (-v shows the exact digits)";
    return note;
  }
  if (engineering) return "  EN's second rounding changed the digits; " + exactText;
  return "  the scale factor, applied in binary arithmetic, changed the digits; " + exactText;
}

std::string OverflowNote(const std::function<std::optional<std::string>(std::int32_t)>& editAt,
                         std::int32_t width, std::int32_t maxWidth) {
  // The widest field shows the text the value needs, right-aligned: a field
  // of the text's length holds it. Narrower ones may still hold it when they
  // leave out an optional leading zero, so a few steps down find the narrowest.
  const std::optional<std::string> widest = maxWidth > width ? editAt(maxWidth) : std::nullopt;
  if (!widest)
    return "  too narrow at any width: the exponent (or the scale factor) does not suit the descriptor";
  const std::size_t blanks = widest->find_first_not_of(' ');
  auto needed =
      static_cast<std::int32_t>(blanks == std::string::npos ? widest->size() : widest->size() - blanks);
  if (needed <= width || !editAt(needed)) {
    // Not the usual layout: look for the narrowest by halving the gap.
    std::int32_t low = width;
    std::int32_t high = maxWidth;
    while (high - low > 1) {
      const std::int32_t middle = low + (high - low) / 2;
      (editAt(middle) ? high : low) = middle;
    }
    needed = high;
  }
  while (needed - 1 > width && editAt(needed - 1)) --needed;
  return "  too narrow: the value needs a width of " + std::to_string(needed);
}

}  // namespace qmr::tools
