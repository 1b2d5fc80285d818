/*
 * Answers one request line. Answer wraps AnswerWords so that an allocation failure becomes one
 * no-memory answer line. AnswerWords skips blank and "#" lines and splits the rest into words. It
 * sends D and E requests to their answerers, and anything else to AppendHumanAnswers with the
 * answerer's settings and memo. The result tells whether the line produced an error answer;
 * AnswerRequestLine uses a fresh answerer for one line and strips the final line end.
 */
#include "tools/edit_driver.h"

#include <array>
#include <new>
#include <span>
#include <vector>

#include "tools/digit_request.h"
#include "tools/edit_request.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

// More words than any request has; the rest of a longer line are values.
constexpr std::size_t kWordsAtOnce = 16;

}  // namespace

bool RequestAnswerer::Answer(std::string_view line, std::string* out, const AnswerDrain* drain) {
  try {
    return AnswerWords(line, out, drain);
  } catch (const std::bad_alloc&) {
    // Splitting the words or reading the descriptor found no memory: the
    // line has this one answer.
    *out += kNoMemoryAnswer;
    *out += '\n';
    return true;
  }
}

bool RequestAnswerer::AnswerWords(std::string_view line, std::string* out, const AnswerDrain* drain) {
  // A CR LF line end leaves "\r" on the line; dropping it keeps the last word clean.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(" \t");
  // Blank and comment lines answer nothing and count as no error.
  if (first == std::string_view::npos || line[first] == '#') return false;

  // Most lines have two words: split them without a heap allocation.
  std::array<std::string_view, kWordsAtOnce> few;
  std::vector<std::string_view> many;
  std::size_t count = 0;
  for (std::size_t i = first; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Reached only when the line ends in blanks, so no empty word is recorded.
    if (i == start) break;
    const std::string_view word = line.substr(start, i - start);
    if (count < few.size()) {
      few[count] = word;
    } else {
      // At the 17th word the first 16 are copied to the heap, and every later word follows them
      // there.
      if (many.empty()) many.assign(few.begin(), few.end());
      many.push_back(word);
    }
    ++count;
  }
  const std::span<const std::string_view> words = many.empty()
                                                      ? std::span<const std::string_view>(few.data(), count)
                                                      : std::span<const std::string_view>(many);

  std::string answer;
  // words is never empty here, because the line has a non-blank character at first.
  if (words[0] == "D" || words[0] == "E") {
    answer = words[0] == "D" ? AnswerDigitRequest(words.subspan(1)) : AnswerEditRequest(words.subspan(1));
    *out += answer;
    *out += '\n';
    // D and E answers are one line each, and an error is recognised by its "error: " prefix.
    return IsErrorAnswer(answer);
  }
  if (words.size() == 1) {
    *out += "error: expected an edit descriptor and a value (or a D or E request), got " + Quoted(words[0]) +
            '\n';
    return true;
  }
  return AppendHumanAnswers(words, settings_, &memo_, out, drain);
}

std::string AnswerRequestLine(std::string_view line, const HumanSettings& settings) {
  RequestAnswerer answerer(settings);
  std::string answers;
  answerer.Answer(line, &answers);
  // Drops the final "\n"; an empty result means the line was blank or a comment.
  if (!answers.empty()) answers.pop_back();
  return answers;
}

bool IsErrorAnswer(std::string_view answer) { return answer.starts_with("error: "); }

}  // namespace qmr::tools
