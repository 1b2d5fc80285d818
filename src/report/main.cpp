// The process entry of qmr: processor features, the run time, the report,
// and the run time's finish, whose status is the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/control_signals.h"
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

// The answer goes out whole or the run says so: a help text lost on a full
// disk or a closed pipe is a failure, not a success with nothing to show.
// Returns the exit status.
int WriteAnswer(const char* text) {
  errno = 0;
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (written) return 0;
  const int error = errno;
  std::fprintf(stderr, "qmr: cannot write to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write failed");
  return 1;
}

// --help, -h and --version answer only as the sole argument; every other
// command line runs the report, so scripts that pass arguments see no change.
// Returns the exit status of an answer, or -1 when the report is to run.
int AnswerInformationRequest(int argc, char** argv) {
  if (argc != 2) return -1;
  // An answer runs no report: the signals keep their usual actions while
  // it is written (a Ctrl+C while a pager holds it).
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "--version") == 0) {
    qmr::platform::LetHeldControlSignalsThrough();
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    return WriteAnswer(kUsage);
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    return WriteAnswer("qmr " QMR_VERSION "\n");
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = AnswerInformationRequest(argc, argv); answered >= 0) return answered;
  qmr::platform::InitProcessorFeatures(0);
  qmr::RunTimeInit(argc, argv);
  // Every floating-point exception is masked, so the report cannot trap; a
  // run that ends early does so through the run time's own failure path.
  (void)qmr::RunReport();
  return qmr::RunTimeFinish();
}
