// qmr-edit: shows how a real value is edited into a field. Answers the
// requests of its command line, or else those of standard input, one answer
// per request, in order. Exit status 0 when every request was answered, 1
// when any answer was an error (or the answers could not be written), 2 for
// a bad command line.
#include <iostream>
#include <string>
#include <string_view>

#include "tools/command_line.h"
#include "tools/edit_driver.h"

namespace {

constexpr int kAllAnswered = 0;
constexpr int kSomeErrors = 1;
constexpr int kBadCommandLine = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace qmr::tools;
  std::ios::sync_with_stdio(false);
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  if (!commandLine.error.empty()) {
    std::cerr << "qmr-edit: " << commandLine.error << '\n' << UsageText();
    return kBadCommandLine;
  }
  if (commandLine.help) {
    std::cout << UsageText();
    return std::cout.flush() ? kAllAnswered : kSomeErrors;
  }
  if (commandLine.version) {
    std::cout << "qmr-edit " QMR_VERSION "\n";
    return std::cout.flush() ? kAllAnswered : kSomeErrors;
  }

  bool anyError = false;
  const auto answer = [&](const std::string& text) {
    anyError = anyError || IsErrorAnswer(text);
    std::cout << text << '\n';
  };
  if (!commandLine.operands.empty()) {
    const std::string& descriptor = commandLine.operands.front();
    for (std::size_t i = 1; i < commandLine.operands.size(); ++i) {
      answer(AnswerHumanRequest(descriptor, commandLine.operands[i], commandLine.settings));
    }
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      answer(AnswerRequestLine(line, commandLine.settings));
      // Flush whenever no more input is waiting, so an interactive user or a
      // pipe partner sees each answer without waiting for the end.
      if (std::cin.rdbuf()->in_avail() <= 0) std::cout.flush();
    }
  }
  std::cout.flush();
  if (!std::cout) return kSomeErrors;
  return anyError ? kSomeErrors : kAllAnswered;
}
