#include "tools/human_request.h"

#include <array>
#include <new>
#include <vector>

#include "editing/edit_real.h"
#include "formats/real_edit_arguments.h"
#include "tools/exact_decimal.h"
#include "tools/field_notes.h"
#include "tools/request_fields.h"
#include "tools/value_text.h"

namespace qmr::tools {
namespace {

void AppendBitPattern(const RealValue& value, std::string* out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const int digits = FormatOf(value.kind).storageBits / 4;
  const uint128 bits = ToBits(value.bits);
  for (int i = digits - 1; i >= 0; --i) *out += kHex[(bits >> (4 * i)) & 15];
}

// Appends the answer to one value and its line end; returns whether it is an error.
bool AppendAnswer(const DescriptorText& edit, std::string_view valueText, const HumanSettings& settings,
                  std::string* out) {
  std::string error;
  const std::optional<ValueText> read = ParseValueText(valueText, settings.kind, &error, settings.kindGiven);
  if (!read) {
    *out += error;
    *out += '\n';
    return true;
  }
  const std::optional<EditRequest> a = EditRequestFor(edit.item, read->value.kind, edit.modes);
  if (!a) {
    *out += "error: no real field for this descriptor\n";  // the parser makes only real descriptors
    return true;
  }

  // A field the editor left untouched holds this byte, which it never writes:
  // the editor refused the request or found no memory for its workspace.
  constexpr char kUntouched = '\0';
  const auto width = static_cast<std::size_t>(a->w);
  std::array<char, 128> small;
  std::vector<char> large;
  char* field = small.data();
  if (width > small.size()) {
    large.resize(width);
    field = large.data();
  }
  std::fill(field, field + width, kUntouched);
  const EditStatus status = EditReal(read->value, *a, field);
  if (status == EditStatus::EditBadRequest) {
    *out += "error: the editor refuses this request\n";
    return true;
  }
  if (field[0] == kUntouched) {
    *out += "error: no memory for a field of this width\n";
    return true;
  }
  const std::string_view fieldText(field, width);
  *out += '"';
  *out += fieldText;
  *out += '"';
  if (!read->note.empty()) {
    *out += "  ";
    *out += read->note;
  }
  if (status == EditStatus::EditOverflow) {
    const auto editAt = [&](std::int32_t w) -> std::optional<std::string> {
      FormatItem wider = edit.item;
      wider.width = w;
      const std::optional<EditRequest> b = EditRequestFor(wider, read->value.kind, edit.modes);
      std::string trial(static_cast<std::size_t>(w), ' ');
      if (!b || EditReal(read->value, *b, trial.data()) == EditStatus::EditOverflow) {
        return std::nullopt;
      }
      return trial;
    };
    // The widest text a descriptor can need: F the integer part of the
    // largest binary128 (4933 digits) and d digits; the exponent shapes d
    // digits, up to three before the point, and the exponent.
    constexpr std::int32_t kWidestIntegerPart = 4940;
    constexpr std::int32_t kExponentShapeExtra = 24;
    const std::int32_t widest =
        edit.item.category == FormatCategory::FWidth
            ? std::int32_t{a->d} + kWidestIntegerPart
            : std::int32_t{a->d} + std::max<std::int32_t>(a->e, 4) + kExponentShapeExtra;
    *out += OverflowNote(editAt, a->w, std::min(kMaxDescriptorWidth, widest));
  } else if (status == EditStatus::EditDone) {
    *out += DigitNotes({read->value, edit.item.category, edit.modes.scaleFactor, edit.modes.rounding,
                        fieldText, settings.verbose});
  }
  if (settings.verbose) {
    *out += "\n    value ";
    *out += ExactDecimal(read->value);
    *out += "\n    bits  #";
    AppendBitPattern(read->value, out);
    *out += " (";
    *out += KindName(read->value.kind);
    *out += ')';
  }
  *out += '\n';
  return false;
}

// The hint for words that read as a value and then a descriptor.
std::string SwappedHint(std::string_view first, std::span<const std::string_view> rest) {
  std::string ignored;
  if (rest.empty() || !ParseValueText(first, RealKind::Binary64, &ignored)) return "";
  for (std::string_view word : rest) {
    if (ParseDescriptorText(word, &ignored)) {
      return " (" + std::string(first) + " is a value and " + std::string(word) +
             " a descriptor: write the descriptor first, as in \"" + std::string(word) + " " +
             std::string(first) + "\")";
    }
  }
  return "";
}

}  // namespace

bool AppendHumanAnswers(std::span<const std::string_view> words, const HumanSettings& settings,
                        DescriptorMemo* memo, std::string* out, const AnswerDrain* drain) {
  if (words.empty()) return false;
  // "RU, F4.0" and "RU ,F4.0" are one descriptor, whether the blank split
  // the words or sits inside one ('RU, F4.0' quoted on a command line).
  std::size_t next = 1;
  while (next < words.size() && (words[next - 1].ends_with(',') || words[next].starts_with(','))) ++next;
  std::string_view descriptor = words[0];
  std::string joined;
  if (next > 1 || descriptor.find_first_of(" \t") != std::string_view::npos) {
    for (std::size_t i = 0; i < next; ++i) {
      for (char c : words[i]) {
        if (c != ' ' && c != '\t') joined += c;
      }
    }
    descriptor = joined;
  }
  if (memo->text != descriptor || (!memo->descriptor && memo->error.empty())) {
    memo->text = descriptor;
    memo->error.clear();
    memo->descriptor = ParseDescriptorText(descriptor, &memo->error);
  }
  const std::span<const std::string_view> values = words.subspan(next);
  if (values.empty()) {
    *out += "error: expected an edit descriptor and a value (or a D or E request), got " +
            Quoted(descriptor) + '\n';
    return true;
  }
  if (!memo->descriptor) {
    const std::string answer = memo->error + SwappedHint(words[0], values) + '\n';
    for (std::size_t i = 0; i < values.size(); ++i) *out += answer;
    return true;
  }
  bool anyError = false;
  for (std::string_view value : values) {
    const std::size_t before = out->size();
    try {
      anyError = AppendAnswer(*memo->descriptor, value, settings, out) || anyError;
    } catch (const std::bad_alloc&) {
      // The answers before this one stay; this one's part is taken back.
      out->resize(before);
      *out += kNoMemoryAnswer;
      *out += '\n';
      anyError = true;
    }
    if (drain != nullptr) (*drain)(out);
  }
  return anyError;
}

std::string AnswerHumanRequest(std::string_view descriptor, std::string_view value,
                               const HumanSettings& settings) {
  const std::string_view words[] = {descriptor, value};
  DescriptorMemo memo;
  std::string answer;
  AppendHumanAnswers(words, settings, &memo, &answer);
  if (!answer.empty()) answer.pop_back();
  return answer;
}

}  // namespace qmr::tools
