// qmr-edit: shows how a real value is edited into a field. Answers the
// requests of its command line, or else those of standard input, one answer
// per value, in order. Exit status 0 when every request was answered, 1
// when any answer was an error, the answers could not be written (said on
// standard error) or memory ran out beyond what an answer can say, 2 for a
// bad command line.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tools/command_line.h"
#include "tools/request_stream.h"

namespace {

constexpr int kAllAnswered = 0;
constexpr int kSomeErrors = 1;
constexpr int kBadCommandLine = 2;
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// A line on standard error; nothing more can be done if that fails too.
void Complain(std::string_view text) { (void)qmr::tools::WriteAll(kStandardError, text); }

// Writes `bytes` on standard output; a failure is said on standard error.
int WriteOutput(std::string_view bytes, std::string_view what) {
  const int error = qmr::tools::WriteAll(kStandardOutput, bytes);
  if (error == 0) return kAllAnswered;
  Complain("qmr-edit: cannot write the " + std::string(what) + ": " + qmr::platform::SystemErrorText(error) +
           "\n");
  return kSomeErrors;
}

int Run(int argc, char** argv) {
  using namespace qmr::tools;
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  if (!commandLine.error.empty()) {
    Complain("qmr-edit: " + commandLine.error + "\n" + UsageText());
    return kBadCommandLine;
  }
  if (commandLine.help) return WriteOutput(UsageText(), "usage");
  if (commandLine.version) return WriteOutput("qmr-edit " QMR_VERSION "\n", "version");

  if (!commandLine.operands.empty()) {
    const std::vector<std::string_view> words(commandLine.operands.begin(), commandLine.operands.end());
    DescriptorMemo memo;
    std::string answers;
    const bool anyError = AppendHumanAnswers(words, commandLine.settings, &memo, &answers);
    const int written = WriteOutput(answers, "answers");
    return anyError ? kSomeErrors : written;
  }
  // Someone typing at qmr-edit would otherwise meet a silent wait.
  if (qmr::platform::IsTerminal(kStandardInput)) {
    Complain("qmr-edit: type a request a line, such as ES15.6 0.1 (qmr-edit --help for more); Ctrl+D ends\n");
  }
  RequestAnswerer answerer(commandLine.settings);
  const StreamOutcome outcome = AnswerRequestStream(kStandardInput, kStandardOutput, answerer);
  if (outcome.WriteFailed()) {
    Complain("qmr-edit: cannot write the answers: " + qmr::platform::SystemErrorText(outcome.writeError) +
             "\n");
    return kSomeErrors;
  }
  return outcome.anyError ? kSomeErrors : kAllAnswered;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A literal: saying it takes no memory.
    Complain("qmr-edit: out of memory\n");
    return kSomeErrors;
  }
}
