#include "tools/edit_request.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "editing/edit_real.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

// A field wider than this is refused, so that a mistyped width never makes
// the editor allocate gigabytes for its workspace.
constexpr std::int64_t kMaxWidth = 100'000;

}  // namespace

std::string AnswerEditRequest(std::span<const std::string_view> fields) {
  if (fields.size() != 9) {
    return "error: E wants 9 fields (kind hex w k d gWidth e flags options), got " +
           std::to_string(fields.size());
  }
  std::string error;
  const std::optional<RealValue> value = ParseKindAndBits(fields[0], fields[1], &error);
  if (!value) return error;
  constexpr std::int64_t kInt32Min = INT32_MIN;
  constexpr std::int64_t kInt32Max = INT32_MAX;
  const std::optional<std::int64_t> w = ParseDecimal(fields[2], kInt32Min, kMaxWidth);
  if (!w) return RangeError("w", kInt32Min, kMaxWidth, fields[2]);
  const std::optional<std::int64_t> k = ParseDecimal(fields[3], INT8_MIN, INT8_MAX);
  if (!k) return RangeError("k", INT8_MIN, INT8_MAX, fields[3]);
  const std::optional<std::int64_t> d = ParseDecimal(fields[4], INT16_MIN, INT16_MAX);
  if (!d) return RangeError("d", INT16_MIN, INT16_MAX, fields[4]);
  const std::optional<std::int64_t> gWidth = ParseDecimal(fields[5], kInt32Min, kInt32Max);
  if (!gWidth) return RangeError("gWidth", kInt32Min, kInt32Max, fields[5]);
  const std::optional<std::int64_t> e = ParseDecimal(fields[6], INT16_MIN, INT16_MAX);
  if (!e) return RangeError("e", INT16_MIN, INT16_MAX, fields[6]);
  const std::optional<std::uint32_t> flags = ParseHexWord(fields[7]);
  if (!flags) return "error: flags must be 0x and 1 to 8 hex digits, got " + Quoted(fields[7]);
  const std::optional<std::uint32_t> options = ParseHexWord(fields[8]);
  if (!options) return "error: options must be 0x and 1 to 8 hex digits, got " + Quoted(fields[8]);

  // A width of 0 or less has no characters to show.
  std::vector<char> field(static_cast<std::size_t>(*w > 0 ? *w : 0), ' ');
  EditRequest request;
  request.w = static_cast<std::int32_t>(*w);
  request.k = static_cast<std::int8_t>(*k);
  request.d = static_cast<std::int16_t>(*d);
  request.gWidth = static_cast<std::int32_t>(*gWidth);
  request.e = static_cast<std::int16_t>(*e);
  request.flags = *flags;
  request.options = *options;
  const EditStatus status = EditReal(*value, request, field.data());
  // A refused request or a refused workspace leaves the field as it was:
  // blanks, still exactly w characters between the quotes.
  std::string answer = std::to_string(static_cast<int>(status));
  answer += " \"";
  answer.append(field.data(), field.size());
  answer += '"';
  return answer;
}

}  // namespace qmr::tools
