#include "platform/floating_point_control.h"

#include <cstring>

#include "platform/processor_class.h"
#include "platform/processor_identification.h"

// QMR_PORTABLE_FLOATING_POINT builds the emulated variant on an x86 host too,
// so that it is compiled and checked where the project is developed.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(QMR_PORTABLE_FLOATING_POINT)
#include <cpuid.h>
#define QMR_X86 1
#else
#define QMR_X86 0
#endif

namespace qmr::platform {

#if QMR_X86

std::uint32_t ReadMxcsr() {
  std::uint32_t value = 0;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
  return value;
}

void WriteMxcsr(std::uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }

std::uint16_t ReadX87ControlWord() {
  std::uint16_t value = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(value));
  return value;
}

void WriteX87ControlWord(std::uint16_t value) { __asm__ __volatile__("fldcw %0" : : "m"(value)); }

std::uint32_t ReadMxcsrMask() {
  // FXSAVE leaves the mask field zero on processors that do not report it, so
  // the image must start zeroed for that to be readable.
  struct alignas(16) Image {
    unsigned char bytes[512];
  } image{};
  __asm__ __volatile__("fxsave %0" : "+m"(image));
  std::uint32_t mask = 0;
  std::memcpy(&mask, image.bytes + 28, sizeof mask);
  return mask;
}

namespace {
bool SseUnitPresent() {
#if defined(__x86_64__)
  return true;
#else
  return (IdentifyProcessor().leaf1Edx & (1u << 25)) != 0;
#endif
}
}  // namespace

#else  // no x86 control registers: an emulated per-thread state

namespace {
thread_local std::uint32_t emulatedMxcsr = 0x1F80;
thread_local std::uint16_t emulatedControlWord = 0x037F;
bool SseUnitPresent() { return false; }
}  // namespace

std::uint32_t ReadMxcsr() { return emulatedMxcsr; }
void WriteMxcsr(std::uint32_t value) { emulatedMxcsr = value; }
std::uint16_t ReadX87ControlWord() { return emulatedControlWord; }
void WriteX87ControlWord(std::uint16_t value) { emulatedControlWord = value; }
std::uint32_t ReadMxcsrMask() { return 0; }

#endif

namespace {

// The five exception masks: where each sits in the control-function word,
// in the x87 control word and in MXCSR.
struct ExceptionMaskPlace {
  std::uint32_t control;
  std::uint16_t x87;
  std::uint32_t mxcsr;
};
constexpr ExceptionMaskPlace kExceptionMaskPlaces[] = {
    {kControlInexact, kX87InexactMask, kMxcsrInexactMask},
    {kControlUnderflow, kX87UnderflowMask, kMxcsrUnderflowMask},
    {kControlOverflow, kX87OverflowMask, kMxcsrOverflowMask},
    {kControlZeroDivide, kX87ZeroDivideMask, kMxcsrZeroDivideMask},
    {kControlInvalid, kX87InvalidMask, kMxcsrInvalidMask},
};

}  // namespace

std::uint32_t RunTimeControlValue(std::uint32_t exceptionOptions) {
  // Option bits 0..4 unmask underflow, overflow, zero-divide, invalid and
  // inexact; bit 16 without bit 9 asks for denormals to be flushed.
  std::uint32_t m =
      kControlInexact | kControlUnderflow | kControlOverflow | kControlZeroDivide | kControlInvalid;
  if ((exceptionOptions & (1u << 4)) != 0) m &= ~kControlInexact;
  if ((exceptionOptions & (1u << 0)) != 0) m &= ~kControlUnderflow;
  if ((exceptionOptions & (1u << 1)) != 0) m &= ~kControlOverflow;
  if ((exceptionOptions & (1u << 2)) != 0) m &= ~kControlZeroDivide;
  if ((exceptionOptions & (1u << 3)) != 0) m &= ~kControlInvalid;
  if ((exceptionOptions & (1u << 16)) != 0 && (exceptionOptions & (1u << 9)) == 0) {
    m |= kControlDenormalFlush;
  }
  return m;
}

std::uint16_t ChangedX87ControlWord(std::uint16_t controlWord, std::uint32_t value, std::uint32_t mask) {
  for (const ExceptionMaskPlace& place : kExceptionMaskPlaces) {
    if ((mask & place.control) == 0) continue;
    if ((value & place.control) != 0) {
      controlWord = static_cast<std::uint16_t>(controlWord | place.x87);
    } else {
      controlWord = static_cast<std::uint16_t>(controlWord & ~place.x87);
    }
  }
  return controlWord;  // the x87 unit has no denormal-handling field
}

std::uint32_t ChangedMxcsr(std::uint32_t mxcsr, std::uint32_t value, std::uint32_t mask,
                           std::uint32_t mxcsrMask) {
  for (const ExceptionMaskPlace& place : kExceptionMaskPlaces) {
    if ((mask & place.control) == 0) continue;
    if ((value & place.control) != 0) {
      mxcsr |= place.mxcsr;
    } else {
      mxcsr &= ~place.mxcsr;
    }
  }
  if ((mask & kControlDenormalField) != 0) {
    if ((value & kControlDenormalField) == kControlDenormalFlush) {
      mxcsr |= kMxcsrFlushToZero;
      if ((mxcsrMask & kMxcsrDenormalsAreZero) != 0) mxcsr |= kMxcsrDenormalsAreZero;
    } else {
      mxcsr &= ~(kMxcsrFlushToZero | kMxcsrDenormalsAreZero);
    }
  }
  return mxcsr;
}

void ApplyRunTimeFloatingPointSettings(std::uint32_t exceptionOptions) {
  const std::uint32_t m = RunTimeControlValue(exceptionOptions);

  // A Linux process starts with the x87 unit at 64-bit precision; the
  // program's arithmetic expects the 53 bits a Windows process starts with.
  std::uint16_t controlWord = ChangedX87ControlWord(ReadX87ControlWord(), m, kRunTimeControlMask);
  controlWord = static_cast<std::uint16_t>((controlWord & ~kX87PrecisionField) | kX87Precision53);
  WriteX87ControlWord(controlWord);

  if (!SseUnitPresent()) return;
  // The DAZ bit may only be written where the processor accepts it.
  const bool needsMask =
      (m & kControlDenormalField) == kControlDenormalFlush || (exceptionOptions & (1u << 16)) != 0;
  const std::uint32_t mxcsrMask = needsMask ? ReadMxcsrMask() : 0;
  std::uint32_t mxcsr = ChangedMxcsr(ReadMxcsr(), m, kRunTimeControlMask, mxcsrMask);
  mxcsr = MxcsrAfterRunTimeSseStep(mxcsr, exceptionOptions, ProcessorClassOfThisProcess(), mxcsrMask);
  WriteMxcsr(mxcsr);
}

std::uint32_t MxcsrAfterRunTimeSseStep(std::uint32_t mxcsr, std::uint32_t exceptionOptions,
                                       ProcessorClass processorClass, std::uint32_t mxcsrMask) {
  if (!HasSse(processorClass)) return mxcsr;
  mxcsr |= kMxcsrAllExceptionMasks;
  struct Unmask {
    std::uint32_t optionBit;
    std::uint32_t mask;
  };
  constexpr Unmask unmasks[] = {
      {1u << 0, kMxcsrUnderflowMask}, {1u << 1, kMxcsrOverflowMask}, {1u << 2, kMxcsrZeroDivideMask},
      {1u << 3, kMxcsrInvalidMask},   {1u << 4, kMxcsrInexactMask},
  };
  for (const Unmask& u : unmasks) {
    if ((exceptionOptions & u.optionBit) != 0) mxcsr &= ~u.mask;
  }
  if ((exceptionOptions & (1u << 16)) != 0) {
    mxcsr |= kMxcsrFlushToZero | kMxcsrUnderflowMask;
    if (HasSse2(processorClass) && (mxcsrMask & kMxcsrDenormalsAreZero) != 0) {
      mxcsr |= kMxcsrDenormalsAreZero;
    }
  }
  return mxcsr;
}

}  // namespace qmr::platform
