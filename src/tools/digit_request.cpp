/*
 * Answers a D request. It checks the six fields in order and returns the first failure's error
 * line. It then builds a DigitRequest, runs GenerateDigits on a workspace sized from
 * maxSignificant, and formats the status, the sign, the exponent and the digits as one line.
 */
#include "tools/digit_request.h"

#include <algorithm>
#include <vector>

#include "digits/decimal_digits.h"
#include "tools/request_fields.h"

namespace qmr::tools {

std::string AnswerDigitRequest(std::span<const std::string_view> fields) {
  if (fields.size() != 6) {
    return "error: D wants 6 fields (kind hex fixed maxSignificant fractionDigits mode), got " +
           std::to_string(fields.size());
  }
  std::string error;
  const std::optional<RealValue> value = ParseKindAndBits(fields[0], fields[1], &error);
  if (!value) return error;
  const std::optional<std::int64_t> fixed = ParseDecimal(fields[2], 0, 1);
  if (!fixed) return "error: fixed must be 0 or 1, got " + Quoted(fields[2]);
  // In fixed mode maxSignificant may be zero or negative, down to -kMaxRequestDigits; otherwise it
  // must be at least 1.
  const std::int64_t minSignificant = *fixed != 0 ? -kMaxRequestDigits : 1;
  const std::optional<std::int64_t> maxSignificant =
      ParseDecimal(fields[3], minSignificant, kMaxRequestDigits);
  if (!maxSignificant) {
    return RangeError("maxSignificant", minSignificant, kMaxRequestDigits, fields[3]);
  }
  const std::optional<std::int64_t> fraction =
      ParseDecimal(fields[4], -kMaxFractionDigits, kMaxFractionDigits);
  if (!fraction) {
    return RangeError("fractionDigits", -kMaxFractionDigits, kMaxFractionDigits, fields[4]);
  }
  const std::optional<std::int64_t> mode = ParseDecimal(fields[5], 0, 4);
  if (!mode) return "error: mode must be 0 to 4, got " + Quoted(fields[5]);

  DigitRequest request;
  request.value = *value;
  request.fixed = *fixed != 0;
  request.maxSignificant = static_cast<std::int32_t>(*maxSignificant);
  request.fractionDigits = static_cast<std::int32_t>(*fraction);
  // The mode number 0 to 4 is cast straight to RoundingMode, so the enum's order gives each number
  // its meaning.
  request.rounding = static_cast<RoundingMode>(*mode);

  // At least one place plus two: maxSignificant -5 gets 3 chars, and 37 gets 39.
  std::vector<char> workspace(static_cast<std::size_t>(std::max<std::int64_t>(*maxSignificant, 1)) + 2);
  const DigitResult r = GenerateDigits(request, workspace);

  // The status is printed as its numeric enum value.
  std::string answer = std::to_string(static_cast<int>(r.status));
  answer += r.negative ? " 1 " : " 0 ";
  const bool special = r.status == DigitStatus::NaNText || r.status == DigitStatus::InfinityText;
  answer += std::to_string(special ? 0 : r.exponent);
  answer += ' ';
  // A zero result prints "-" in the digits place instead of an empty word, so the line always has
  // four words.
  if (r.status == DigitStatus::ZeroResult) {
    answer += '-';
  } else {
    answer.append(r.digits, static_cast<std::size_t>(r.count));
  }
  return answer;
}

}  // namespace qmr::tools
