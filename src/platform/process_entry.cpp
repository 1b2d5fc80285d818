// The control keys and the ending signals held from the program's first
// instructions: Ctrl+Backslash or a hang-up in the first millisecond,
// before the run time has its handlers, would otherwise end the run by the
// signal's default action, without its message and status.
//
// This file is linked only into the program that asks for it by name (the
// link's entry point, or an undefined symbol), never into a library user or
// a test: it changes how a process starts.
//
// On x86-64 the program's entry point is the stub below, which blocks the
// signals with one system call and goes on to the C library's _start as if
// the kernel had called that: the registers _start reads (the stack
// pointer, and %rdx with the loader's exit function) are as the kernel left
// them, and the system call clobbers only %rax, %rcx and %r11. Elsewhere,
// and where a loader runs before the entry point (a dynamic link), the
// pre-initialisation entry holds them: it runs before any static
// constructor of the program, after the C library's own set-up.
#include <signal.h>

#include <cstdint>

#include "platform/control_signals.h"

#if defined(__x86_64__)
namespace {

constexpr std::uint64_t HeldAtEntry() {
  std::uint64_t mask = 0;
  for (int signal : qmr::platform::kControlSignalsHeldFromStart) mask |= std::uint64_t{1} << (signal - 1);
  return mask;
}

// rt_sigprocmask is system call 14 on x86-64, and the kernel's mask is the
// 8 bytes of the signals 1 to 64.
static_assert(SIG_BLOCK == 0);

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
#endif

namespace {

void HoldControlSignals(int, char**, char**) {
#if defined(__x86_64__)
  qmr::platform::HoldControlSignalsFromStart(qmr_entry_ran != 0 ? &qmr_entry_inherited_mask : nullptr);
#else
  qmr::platform::HoldControlSignalsFromStart();
#endif
}

}  // namespace

// The symbol a program names to have this file linked in.
extern "C" {
[[gnu::used, gnu::section(".preinit_array")]] void (*qmr_hold_control_signals)(int, char**, char**) =
    HoldControlSignals;
}
