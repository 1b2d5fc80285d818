#include "platform/processor_exceptions.h"

#include <signal.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/signal_forwarding.h"

namespace qmr::platform {

namespace {

ProcessorExceptionHandler g_handler = nullptr;

// Room for the handler and the traceback's walk on top of a full stack;
// static, so a thread short of memory still has it.
constexpr std::size_t kAlternateStackSize = 512 * 1024;
alignas(16) char g_alternateStack[kAlternateStackSize];

// A stack grows down; its overflow faults close to the stack pointer (a
// call's push just below it, or the first store into a new frame just above
// it), while a stray pointer lands anywhere else.
constexpr std::uintptr_t kStackReach = 256 * 1024;

const void* FaultingInstruction(const void* context) {
  const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(machine->gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(machine->pc);
#else
  (void)machine;
  return nullptr;
#endif
}

std::uintptr_t StackPointer(const void* context) {
  const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(machine->gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(machine->sp);
#else
  (void)machine;
  return 0;  // unknown: every access fault reads as an access violation
#endif
}

ProcessorException Classify(int signal, const siginfo_t* info, const void* context) {
  switch (signal) {
    case SIGSEGV: {
      const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const std::uintptr_t sp = StackPointer(context);
      const bool nearStackTop = sp != 0 && address < sp + 4096 && address + kStackReach >= sp;
      return nearStackTop ? ProcessorException::StackOverflow : ProcessorException::AccessViolation;
    }
    case SIGBUS: return ProcessorException::BusError;
    case SIGILL: return ProcessorException::IllegalInstruction;
    default:
      return info->si_code == FPE_INTDIV ? ProcessorException::IntegerDivideByZero
                                         : ProcessorException::ArithmeticTrap;
  }
}

void OnProcessorException(int signal, siginfo_t* info, void* context) {
  // The same signal sent by a process (kill, sigqueue) is no fault: nothing
  // went wrong in this one, which ends by the signal as by any other sent
  // from outside.
  if (SentByAProcess(info)) {
    ForwardSignalFromOutside(signal);
    return;
  }
  g_handler(Classify(signal, info, context), FaultingInstruction(context));
}

}  // namespace

bool InstallProcessorExceptionHandler(ProcessorExceptionHandler handler) {
  g_handler = handler;
  stack_t stack{};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  bool complete = ::sigaltstack(&stack, nullptr) == 0;
  struct sigaction action {};
  action.sa_sigaction = OnProcessorException;
  // SA_NODEFER: a fault inside the handler comes back to it rather than
  // ending the process on the spot with the units still open. SA_RESTART:
  // the same signal sent from outside is only passed on, and the call it
  // interrupted goes on as if nothing had come.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
    complete = ::sigaction(signal, &action, nullptr) == 0 && complete;
  }
  return complete;
}

}  // namespace qmr::platform
