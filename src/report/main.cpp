// The process entry of qmr: processor features, the run time, the report,
// and the run time's finish, whose status is the exit status.
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/control_signals.h"
#include "platform/processor_features.h"
#include "run/run_time.h"
#include "report/run_report.h"

namespace {

constexpr const char kUsage[] =
    "Usage: qmr [--help | --version]\n"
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

// The control keys and the ending signals are held from the program's
// first instructions: Ctrl+Backslash or a hang-up in the first millisecond,
// before the run time has its handlers, would otherwise end the run by the
// signal's default action, without its message and status.
//
// On x86-64 the program's entry point is the stub below (the link names it),
// which blocks them with one system call and goes on to the C library's
// _start as if the kernel had called that: the registers _start reads
// (the stack pointer, and %rdx with the loader's exit function) are as the
// kernel left them. The system call clobbers only %rax, %rcx and %r11.
// Elsewhere, and where a loader runs before the entry point (a dynamic
// link), the pre-initialisation entry holds them: it runs before any
// static constructor of the program, after the C library's own set-up.
#if defined(QMR_HOLD_SIGNALS_AT_ENTRY)
constexpr std::uint64_t HeldAtEntry() {
  std::uint64_t mask = 0;
  for (int signal : qmr::platform::kControlSignalsHeldFromStart) mask |= std::uint64_t{1} << (signal - 1);
  return mask;
}
}  // namespace

extern "C" {
extern const std::uint64_t qmr_entry_held_mask;
[[gnu::used]] const std::uint64_t qmr_entry_held_mask = HeldAtEntry();
[[gnu::used]] std::uint64_t qmr_entry_inherited_mask = 0;
[[gnu::used]] std::uint8_t qmr_entry_ran = 0;
}

asm(R"(
  .pushsection .text
  .globl qmr_process_entry
  .type qmr_process_entry, @function
qmr_process_entry:
  mov %rdx, %r8
  mov $14, %eax
  xor %edi, %edi
  lea qmr_entry_held_mask(%rip), %rsi
  lea qmr_entry_inherited_mask(%rip), %rdx
  mov $8, %r10d
  syscall
  test %rax, %rax
  jnz 1f
  movb $1, qmr_entry_ran(%rip)
1:
  mov %r8, %rdx
  jmp _start
  .size qmr_process_entry, . - qmr_process_entry
  .popsection
)");

namespace {
// rt_sigprocmask is system call 14 and SIG_BLOCK 0 on x86-64; the kernel's
// mask is 8 bytes.
static_assert(SIG_BLOCK == 0);

void HoldControlSignals(int, char**, char**) {
  qmr::platform::HoldControlSignalsFromStart(qmr_entry_ran != 0 ? &qmr_entry_inherited_mask : nullptr);
}
#else
void HoldControlSignals(int, char**, char**) { qmr::platform::HoldControlSignalsFromStart(); }
#endif
[[gnu::section(".preinit_array"), gnu::used]] void (*kHoldControlSignals)(int, char**, char**) =
    HoldControlSignals;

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
