// qmr-edit: shows how a real value is edited into a field. Answers the
// requests of its command line, or else those of standard input, one answer
// per value, in order. Exit status 0 when every request was answered, 1
// when any answer was an error (or the answers could not be written), 2 for
// a bad command line.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command_line.h"
#include "tools/request_stream.h"

namespace {

constexpr int kAllAnswered = 0;
constexpr int kSomeErrors = 1;
constexpr int kBadCommandLine = 2;
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

}  // namespace

int main(int argc, char** argv) {
  using namespace qmr::tools;
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  if (!commandLine.error.empty()) {
    std::cerr << "qmr-edit: " << commandLine.error << '\n' << UsageText();
    return kBadCommandLine;
  }
  if (commandLine.help) return WriteAll(kStandardOutput, UsageText()) ? kAllAnswered : kSomeErrors;
  if (commandLine.version) {
    return WriteAll(kStandardOutput, "qmr-edit " QMR_VERSION "\n") ? kAllAnswered : kSomeErrors;
  }

  RequestAnswerer answerer(commandLine.settings);
  StreamOutcome outcome;
  if (!commandLine.operands.empty()) {
    const std::vector<std::string_view> words(commandLine.operands.begin(), commandLine.operands.end());
    DescriptorMemo memo;
    std::string answers;
    outcome.anyError = AppendHumanAnswers(words, commandLine.settings, &memo, &answers);
    outcome.writeFailed = !WriteAll(kStandardOutput, answers);
  } else {
    outcome = AnswerRequestStream(kStandardInput, kStandardOutput, answerer);
  }
  if (outcome.writeFailed) return kSomeErrors;
  return outcome.anyError ? kSomeErrors : kAllAnswered;
}
