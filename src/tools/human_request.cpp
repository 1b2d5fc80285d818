#include "tools/human_request.h"

#include <optional>
#include <vector>

#include "editing/edit_real.h"
#include "records/real_edit_arguments.h"
#include "tools/descriptor_text.h"
#include "tools/exact_decimal.h"
#include "tools/value_text.h"

namespace qmr::tools {
namespace {

std::string BitPattern(const RealValue& value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const int digits = FormatOf(value.kind).storageBits / 4;
  const uint128 bits = ToBits(value.bits);
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = 0; i < digits; ++i)
    text[static_cast<std::size_t>(digits - 1 - i)] = kHex[(bits >> (4 * i)) & 15];
  return text;
}

}  // namespace

std::string AnswerHumanRequest(std::string_view descriptor, std::string_view value,
                               const HumanSettings& settings) {
  std::string error;
  const std::optional<DescriptorText> edit = ParseDescriptorText(descriptor, &error);
  if (!edit) return error;
  const std::optional<ValueText> read = ParseValueText(value, settings.kind, &error);
  if (!read) return error;
  const std::optional<RealEditArguments> a = RealEditArgumentsFor(edit->item, read->value.kind, edit->modes);
  if (!a) return "error: no real field for this descriptor";  // the parser makes only real descriptors

  // A field the editor left untouched holds this byte, which it never writes:
  // the editor refused the request or found no memory for its workspace.
  constexpr char kUntouched = '\0';
  std::vector<char> field(static_cast<std::size_t>(a->w), kUntouched);
  const EditStatus status =
      EditReal(read->value, a->w, a->k, a->d, a->gWidth, a->e, a->flags, a->options, field.data());
  if (status == EditStatus::EditBadRequest) return "error: the editor refuses this request";
  if (field.front() == kUntouched) return "error: no memory for a field of this width";
  std::string answer = "\"";
  answer.append(field.data(), field.size());
  answer += '"';
  if (!read->note.empty()) answer += "  " + read->note;
  if (settings.verbose) {
    answer += "\n    value " + ExactDecimal(read->value);
    answer += "\n    bits  #" + BitPattern(read->value) + " (" + KindName(read->value.kind) + ")";
  }
  return answer;
}

}  // namespace qmr::tools
