// qmr-edit: answers digit (D) and edit (E) requests read from standard input,
// one answer line per request line, in order.
#include <iostream>
#include <string>
#include <string_view>

#include "tools/edit_driver.h"

namespace {

constexpr const char kUsageLine[] = "usage: qmr-edit [--help | --version] < requests\n";
constexpr const char kRequestForms[] =
    "Answers one line per request line read from standard input:\n"
    "  D <kind> <hex> <fixed> <maxSignificant> <fractionDigits> <mode>\n"
    "  E <kind> <hex> <w> <k> <d> <gWidth> <e> <flags> <options>\n"
    "<kind> is 4, 8 or 16; <hex> the value's bit pattern. See qmr-edit(1).\n";

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }
bool IsVersion(std::string_view argument) { return argument == "--version"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && IsHelp(argv[1])) {
    std::cout << kUsageLine << kRequestForms << std::flush;
    return std::cout ? 0 : 1;
  }
  if (argc == 2 && IsVersion(argv[1])) {
    std::cout << "qmr-edit " QMR_VERSION "\n" << std::flush;
    return std::cout ? 0 : 1;
  }
  if (argc > 1) {
    // The options stand alone, so after one of them the next word is the stray one.
    const int stray = IsHelp(argv[1]) || IsVersion(argv[1]) ? 2 : 1;
    std::cerr << "qmr-edit: unexpected argument '" << argv[stray] << "'\n" << kUsageLine;
    return 2;
  }

  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << qmr::tools::AnswerRequestLine(line) << '\n';
    // Flush whenever no more input is waiting, so an interactive user or a
    // pipe partner sees each answer without waiting for the end.
    if (std::cin.rdbuf()->in_avail() <= 0) std::cout.flush();
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
