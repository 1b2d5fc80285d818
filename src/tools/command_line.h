#pragma once
// qmr-edit's command line:
//   qmr-edit [-v] [--kind 4|8|16] [DESCRIPTOR VALUE...]
//   qmr-edit --help | --version   (each alone)
// With a descriptor and values, each value is edited under the descriptor
// and answered on its own; without them the requests come from standard input,
// one a line. The options may stand anywhere; "--" ends them. A word that
// begins with "-" and then a digit, a point, "inf" or "nan" is a negative
// value or scale factor, not an option.
#include <string>
#include <vector>

#include "tools/human_request.h"

namespace qmr::tools {

struct CommandLine {
  HumanSettings settings;
  bool help = false;
  bool version = false;
  std::vector<std::string> operands;  // the descriptor, then the values
  std::string error;                  // not empty: the command line is bad
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage lines, each ended by a line end.
std::string UsageText();

}  // namespace qmr::tools
