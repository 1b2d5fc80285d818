#pragma once
// The processor's floating-point control state: the SSE control and status
// register (MXCSR) and the x87 control word. Every processor-specific
// instruction of the program is behind this header or
// processor_identification.h; on a processor without them the functions keep an emulated per-thread state
// so the callers' logic still runs.
#include <cstdint>

#include "platform/processor_class.h"

namespace qmr::platform {

// MXCSR fields.
inline constexpr std::uint32_t kMxcsrInvalidMask = 0x0080;
inline constexpr std::uint32_t kMxcsrDenormalMask = 0x0100;
inline constexpr std::uint32_t kMxcsrZeroDivideMask = 0x0200;
inline constexpr std::uint32_t kMxcsrOverflowMask = 0x0400;
inline constexpr std::uint32_t kMxcsrUnderflowMask = 0x0800;
inline constexpr std::uint32_t kMxcsrInexactMask = 0x1000;
inline constexpr std::uint32_t kMxcsrAllExceptionMasks = 0x1F80;
inline constexpr std::uint32_t kMxcsrExceptionFlags = 0x003F;
inline constexpr std::uint32_t kMxcsrDenormalsAreZero = 0x0040;
inline constexpr std::uint32_t kMxcsrFlushToZero = 0x8000;
inline constexpr std::uint32_t kMxcsrRoundingField = 0x6000;  // 0 nearest, 1 down, 2 up, 3 toward zero
inline constexpr std::uint32_t kMxcsrMisalignedExceptionMask = 0x20000;

// x87 control word fields.
inline constexpr std::uint16_t kX87InvalidMask = 0x0001;
inline constexpr std::uint16_t kX87DenormalMask = 0x0002;
inline constexpr std::uint16_t kX87ZeroDivideMask = 0x0004;
inline constexpr std::uint16_t kX87OverflowMask = 0x0008;
inline constexpr std::uint16_t kX87UnderflowMask = 0x0010;
inline constexpr std::uint16_t kX87InexactMask = 0x0020;
inline constexpr std::uint16_t kX87PrecisionField = 0x0300;  // 0 24 bits, 2 53 bits, 3 64 bits
inline constexpr std::uint16_t kX87Precision53 = 0x0200;
inline constexpr std::uint16_t kX87RoundingField = 0x0C00;  // 0 nearest, 1 down, 2 up, 3 toward zero

std::uint32_t ReadMxcsr();
void WriteMxcsr(std::uint32_t value);
std::uint16_t ReadX87ControlWord();
void WriteX87ControlWord(std::uint16_t value);

// The MXCSR mask field of an FXSAVE image that was zero-filled first: the
// MXCSR bits this processor accepts. 0 when the processor leaves the field
// empty (the oldest SSE processors, which support neither DAZ nor bit 17).
std::uint32_t ReadMxcsrMask();

// The floating-point settings the run-time initialisation applies before the
// report, from the program's exception-option word (0 in this program: every
// exception masked in both units, flush-to-zero and denormals-are-zero off,
// the x87 unit at 53-bit precision, rounding left as it is).
void ApplyRunTimeFloatingPointSettings(std::uint32_t exceptionOptions);

// The pieces of ApplyRunTimeFloatingPointSettings as pure functions of the
// register contents, so every option combination can be checked without
// touching the processor.
//
// The control-function word: 0x01 inexact, 0x02 underflow, 0x04 overflow,
// 0x08 zero-divide, 0x10 invalid masks; 0x03000000 the denormal handling
// (0 keep, 0x01000000 flush).
inline constexpr std::uint32_t kControlInexact = 0x01;
inline constexpr std::uint32_t kControlUnderflow = 0x02;
inline constexpr std::uint32_t kControlOverflow = 0x04;
inline constexpr std::uint32_t kControlZeroDivide = 0x08;
inline constexpr std::uint32_t kControlInvalid = 0x10;
inline constexpr std::uint32_t kControlDenormalField = 0x03000000;
inline constexpr std::uint32_t kControlDenormalFlush = 0x01000000;
// The mask the run time changes the control word with. Bit 19 is the
// denormal-operand mask's place in the control-function word; the run time
// leaves that mask alone in both units, so ChangedX87ControlWord and
// ChangedMxcsr act on the five exception masks and the denormal field only.
inline constexpr std::uint32_t kRunTimeControlMask = 0x0308001F;

// The value m that the exception-option word asks for.
std::uint32_t RunTimeControlValue(std::uint32_t exceptionOptions);
// The registers after changing the control-function word's fields under mask.
std::uint16_t ChangedX87ControlWord(std::uint16_t controlWord, std::uint32_t value, std::uint32_t mask);
std::uint32_t ChangedMxcsr(std::uint32_t mxcsr, std::uint32_t value, std::uint32_t mask,
                           std::uint32_t mxcsrMask);

// The SSE step of the run-time settings: on a processor whose class includes
// SSE, all six exception masks are set, the masks that option bits 0..4 ask
// for are cleared again, and option bit 16 adds flush-to-zero with underflow
// masked (plus denormals-are-zero on SSE2 processors that accept it). On other
// processors the register is returned as it was.
std::uint32_t MxcsrAfterRunTimeSseStep(std::uint32_t mxcsr, std::uint32_t exceptionOptions,
                                       ProcessorClass processorClass, std::uint32_t mxcsrMask);

}  // namespace qmr::platform
