#pragma once
// Processor exceptions (a bad memory access, a stack overflow, a bus error,
// an illegal instruction, an arithmetic trap) delivered to a handler of the
// run time instead of ending the process with the signal.
//
// The handler runs in signal context on the faulting thread, on an
// alternate stack (a stack overflow leaves no room on the thread's own). It
// must not return: the instruction would only fault again.
namespace qmr::platform {

enum class ProcessorException {
  AccessViolation,
  StackOverflow,
  BusError,
  IllegalInstruction,
  IntegerDivideByZero,
  ArithmeticTrap,  // every other arithmetic fault: overflow, floating-point traps
};

// `instruction` is the address of the instruction that faulted (nullptr
// when the platform does not say).
using ProcessorExceptionHandler = void (*)(ProcessorException exception, const void* instruction);

// Gives the calling thread its alternate stack and sends SIGSEGV, SIGBUS,
// SIGILL and SIGFPE to `handler` when the processor raised them; the same
// signals sent by a process go to ForwardSignalFromOutside. The handler may fault again while it runs
// (the signals are not blocked in it); it is then entered once more. Returns
// false when a part could not be set up; the rest stays in place.
bool InstallProcessorExceptionHandler(ProcessorExceptionHandler handler);

}  // namespace qmr::platform
