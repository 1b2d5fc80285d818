// The process entry of qmr: processor features, the run time, the report,
// and the run time's finish, whose status is the exit status.
#include <cstdio>
#include <cstring>

#include "platform/processor_features.h"
#include "run/run_time.h"
#include "report/run_report.h"

namespace {

constexpr const char kUsage[] =
    "Usage: qmr [--help | -h | --version]\n"
    "Writes the numeric model report to Dorurerur-QMR.rez in the current directory,\n"
    "names the file on standard output and waits for a key on the terminal.\n"
    "Any other arguments are ignored: the report is written, replacing the file,\n"
    "and the key wait follows. See qmr(1).\n";

// --help, -h and --version answer only as the sole argument; every other
// command line runs the report, so scripts that pass arguments see no change.
bool AnswerInformationRequest(int argc, char** argv) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qmr " QMR_VERSION "\n", stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInformationRequest(argc, argv)) return 0;
  qmr::platform::InitProcessorFeatures(0);
  qmr::RunTimeInit(argc, argv);
  // Every floating-point exception is masked, so the report cannot trap; a
  // run that ends early does so through the run time's own failure path.
  (void)qmr::RunReport();
  return qmr::RunTimeFinish();
}
