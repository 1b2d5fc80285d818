/*
 * Turns qmr-edit's argv into a CommandLine in one left-to-right pass, stopping at the first bad
 * word with the error text set. Words that are not options collect as operands in order: "-",
 * everything after "--", and words that look like negative numbers. After the pass, --help and
 * --version must be the only argument, and a lone descriptor without values is an error.
 */
#include "tools/command_line.h"

#include <cctype>
#include <string_view>

#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

bool LooksLikeNegativeOperand(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  // The second character is lower-cased, so "-Inf" and "-NaN" count too; "-1", "-.5" and "-inf"
  // are operands, while "-v" is not.
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == 'i' || c == 'n';
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // Tested before the option names, so after "--" even "-v" is kept as an operand.
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-" || LooksLikeNegativeOperand(word)) {
      line.operands.emplace_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "-v" || word == "--verbose") {
      line.settings.verbose = true;
    } else if (word == "-h" || word == "--help") {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else if (word == "--kind" || word.starts_with("--kind=")) {
      std::string_view value;
      if (word == "--kind") {
        if (i + 1 >= argc) {
          line.error = "--kind wants 4, 8 or 16";
          return line;
        }
        // Takes the next word as the value, so "--kind 16" uses up two arguments.
        value = argv[++i];
      } else {
        // Skips the seven characters of "--kind="; an empty value after it goes to ParseRealKind
        // like any other.
        value = word.substr(7);
      }
      const std::optional<RealKind> kind = ParseRealKind(value);
      if (!kind) {
        line.error = "--kind wants 4, 8 or 16, got " + Quoted(value);
        return line;
      }
      line.settings.kind = *kind;
      line.settings.kindGiven = true;
    } else {
      line.error = "unknown option " + Quoted(word);
      return line;
    }
  }
  // argc 2 means the program name and that one option only, so "-h -v" or "-h ES15.6 1" fails
  // here.
  if ((line.help || line.version) && argc != 2) {
    line.error = "--help and --version stand alone";
    return line;
  }
  // No operands means the requests come from standard input, and one operand is a descriptor with
  // no value.
  if (line.operands.size() == 1) line.error = "a descriptor wants at least one value after it";
  return line;
}

std::string UsageText() {
  return "usage: qmr-edit [-v] [--kind 4|8|16] [DESCRIPTOR VALUE...]\n"
         "       qmr-edit --help | --version\n"
         "  Shows how a real value is edited into a field, e.g. qmr-edit ES15.6 0.1\n"
         "  DESCRIPTOR  [RN|RZ|RU|RD|RC|SP|SS|S,]...[kP,]Ew.d[Ee] Dw.d ESw.d[Ee] ENw.d[Ee] Fw.d Gw.d[Ee]\n"
         "  VALUE       0.1  -1e-40  1.0D0  0x1.8p-3  inf  nan, optional kind suffix _4 _8 _16,\n"
         "              or a bit pattern whose length is its kind: #3F800000 #3FB999999999999A\n"
         "  -v          also show the value's exact decimal expansion and its bit pattern\n"
         "  --kind K    4, 8 or 16: binary32, binary64 (the default) or binary128\n"
         "  Without a descriptor, requests are read from standard input, one a line:\n"
         "  DESCRIPTOR VALUE..., or the D and E requests of scripts; blank lines and\n"
         "  lines beginning with # are skipped.\n"
         "  Exit status: 0 every request answered, 1 some answer was an error, 2 bad command line.\n";
}

}  // namespace qmr::tools
