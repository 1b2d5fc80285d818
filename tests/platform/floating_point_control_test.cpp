/*
 * Checks the floating-point control layer from two sides. Pure functions classify a processor from
 * its identification bits and compute new x87 control words and MXCSR values from an option word.
 * Other calls read and write the live registers. Each test that writes a register saves both
 * registers first and writes them back within its body, so the process's modes are restored
 * whether or not its checks pass.
 */
#include "platform/floating_point_control.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "platform/processor_class.h"

namespace qmr::platform {
namespace {

// Builds an identification marked available, with the vendor copied by snprintf, which truncates
// to the field and always ends it with a NUL.
ProcessorIdentification Identification(const char* vendor, std::uint32_t ecx, std::uint32_t edx) {
  ProcessorIdentification id;
  id.available = true;
  std::snprintf(id.vendor, sizeof id.vendor, "%s", vendor);
  id.leaf1Ecx = ecx;
  id.leaf1Edx = edx;
  return id;
}

// CPUID leaf 1 EDX bits: SSE at 25, SSE2 at 26.
constexpr std::uint32_t kSse = 1u << 25, kSse2 = 1u << 26;
// CPUID leaf 1 ECX bits for SSE3, SSSE3, SSE4.1 and SSE4.2.
constexpr std::uint32_t kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19, kSse42 = 1u << 20;

// Only GenuineIntel earns a level: an AMD identification with every bit set stays Generic. A level
// also needs all those below it, so SSE3 with SSE2 clear gives Sse, the highest unbroken level.
TEST(ClassifyProcessor, OneVendorsLevelsOnly) {
  struct Case {
    const char* label;
    ProcessorIdentification id;
    ProcessorClass expected;
  };
  const Case cases[] = {
      {"no identification", ProcessorIdentification{}, ProcessorClass::Generic},
      {"other vendor with every level",
       Identification("AuthenticAMD", kSse3 | kSsse3 | kSse41 | kSse42, kSse | kSse2),
       ProcessorClass::Generic},
      {"no SSE", Identification("GenuineIntel", 0, 0), ProcessorClass::Generic},
      {"SSE", Identification("GenuineIntel", 0, kSse), ProcessorClass::Sse},
      {"SSE2", Identification("GenuineIntel", 0, kSse | kSse2), ProcessorClass::Sse2},
      {"SSE3", Identification("GenuineIntel", kSse3, kSse | kSse2), ProcessorClass::Sse3},
      {"SSE4.2", Identification("GenuineIntel", kSse3 | kSsse3 | kSse41 | kSse42, kSse | kSse2),
       ProcessorClass::Sse42},
      {"a level counts only above the ones below it", Identification("GenuineIntel", kSse3, kSse),
       ProcessorClass::Sse},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyProcessor(c.id), c.expected) << c.label;
}

// On x86-64 the vendor must be twelve printable characters with SSE2 present. On any processor,
// the per-process class must match a fresh classification and repeat across calls.
TEST(ProcessorIdentification, ThisProcessor) {
  const ProcessorIdentification id = IdentifyProcessor();
#if defined(__x86_64__)
  ASSERT_TRUE(id.available);
  EXPECT_EQ(std::strlen(id.vendor), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(id.vendor[i])));
  EXPECT_NE(id.leaf1Edx & kSse2, 0u) << "every x86-64 processor has SSE2";
#endif
  EXPECT_EQ(ProcessorClassOfThisProcess(), ClassifyProcessor(id));
  EXPECT_EQ(ProcessorClassOfThisProcess(), ProcessorClassOfThisProcess());
}

// 0x1F80 sets all six MXCSR exception masks, and 0x4000 sets the rounding field to round up.
TEST(ControlRegisters, WriteAndReadBack) {
  const std::uint32_t savedMxcsr = ReadMxcsr();
  const std::uint16_t savedControlWord = ReadX87ControlWord();
  WriteMxcsr(0x1F80 | kMxcsrFlushToZero | 0x4000);
  // Exception flags are sticky status bits that earlier arithmetic may have set, so only the
  // control bits are compared.
  EXPECT_EQ(ReadMxcsr() & ~kMxcsrExceptionFlags, 0x1F80u | kMxcsrFlushToZero | 0x4000);
  // 0x0E7F sets all six x87 masks, precision field 10 (53-bit) and rounding field 11 (toward
  // zero).
  WriteX87ControlWord(0x0E7F);
  EXPECT_EQ(ReadX87ControlWord() & 0x1F3F, 0x0E3F);  // bit 6 is reserved and reads as 1
  // Reading the saved values back exactly, flags included, shows that a write replaces the whole
  // register.
  WriteMxcsr(savedMxcsr);
  WriteX87ControlWord(savedControlWord);
  EXPECT_EQ(ReadMxcsr(), savedMxcsr);
  EXPECT_EQ(ReadX87ControlWord(), savedControlWord);
}

TEST(ControlRegisters, MxcsrMaskHasTheArchitecturalBits) {
#if defined(__x86_64__)
  const std::uint32_t mask = ReadMxcsrMask();
  // The field is left 0 only by processors older than any x86-64 one; every
  // x86-64 processor accepts at least the default mask 0xFFBF.
  EXPECT_EQ(mask & 0xFFBFu, 0xFFBFu);
#else
  GTEST_SKIP() << "not an x86-64 processor";
#endif
}

// The result holds one bit per exception in bits 0..4, set while masked. Option bits 0..4 clear
// underflow (bit 1), overflow (2), zero-divide (3), invalid (4) and inexact (0). Option bit 16
// adds 0x01000000, but not when bit 9 is also set.
TEST(RunTimeControlValue, OptionBits) {
  struct Case {
    std::uint32_t options, expected;
  };
  const Case cases[] = {
      {0, 0x1F},
      {1u << 0, 0x1D},         // unmask underflow
      {1u << 1, 0x1B},         // overflow
      {1u << 2, 0x17},         // zero-divide
      {1u << 3, 0x0F},         // invalid
      {1u << 4, 0x1E},         // inexact
      {1u << 16, 0x0100001F},  // flush denormals
      {(1u << 16) | (1u << 9), 0x1F},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunTimeControlValue(c.options), c.expected) << "options " << c.options;
}

// Tracing the first case: value 0x1F sets x87 bits 0, 2, 3, 4 and 5 (0x3D) while denormal bit 1
// stays clear, so 0x0C40 becomes 0x0C7D.
TEST(ChangedControlWords, TheMaskedFieldsOnly) {
  // x87: the five masks follow the value; denormal mask, precision and
  // rounding stay as they were.
  EXPECT_EQ(ChangedX87ControlWord(0x0C40, 0x1F, kRunTimeControlMask), 0x0C7D);
  // 0x037F has every mask set; underflow is x87 bit 4 and invalid is bit 0.
  EXPECT_EQ(ChangedX87ControlWord(0x037F, 0x1D, kRunTimeControlMask), 0x036F);  // underflow unmasked
  EXPECT_EQ(ChangedX87ControlWord(0x037F, 0x0F, kRunTimeControlMask), 0x037E);  // invalid unmasked
  // The change mask names only the invalid field, so the other masks in the value are ignored.
  EXPECT_EQ(ChangedX87ControlWord(0x0040, 0x1F, kControlInvalid), 0x0041);      // only invalid in the mask

  // MXCSR: keeping denormals clears FTZ and DAZ; the denormal-operand mask
  // and the rounding field stay.
  EXPECT_EQ(ChangedMxcsr(0x9FC0, 0x1F, kRunTimeControlMask, 0xFFFF), 0x1F80u);
  // 0x6000 is round toward zero. Masks at bits 7, 9, 10, 11 and 12 add 0x1E80, and the denormal
  // mask (bit 8) stays clear.
  EXPECT_EQ(ChangedMxcsr(0x6000, 0x1F, kRunTimeControlMask, 0xFFFF), 0x7E80u);
  EXPECT_EQ(ChangedMxcsr(0x1F80, 0x1E, kRunTimeControlMask, 0xFFFF), 0x0F80u);  // inexact unmasked
  // Flushing sets FTZ (0x8000), and DAZ (0x40) only when the processor mask has bit 6; 0xFFBF
  // lacks it.
  EXPECT_EQ(ChangedMxcsr(0x1F80, 0x0100001F, kRunTimeControlMask, 0xFFFF), 0x9FC0u);
  EXPECT_EQ(ChangedMxcsr(0x1F80, 0x0100001F, kRunTimeControlMask, 0xFFBF), 0x9F80u);
}

// Unlike ChangedMxcsr, this step also sets the denormal-operand mask 0x0100, as 0x6000 becoming
// 0x7F80 shows. Generic leaves the register untouched, and Sse never gets DAZ even when the mask
// allows it.
TEST(MxcsrAfterRunTimeSseStep, ByClassAndOptions) {
  struct Case {
    const char* label;
    std::uint32_t mxcsr, options;
    ProcessorClass cls;
    std::uint32_t mask, expected;
  };
  const Case cases[] = {
      {"generic: nothing", 0x0000, 0, ProcessorClass::Generic, 0xFFFF, 0x0000},
      {"all masks set", 0x0000, 0, ProcessorClass::Sse2, 0xFFFF, 0x1F80},
      {"bits 0..4 unmask five, denormal stays masked", 0x0000, 0x1F, ProcessorClass::Sse2, 0xFFFF, 0x0100},
      {"bit 16 on SSE2 with DAZ", 0x0000, 1u << 16, ProcessorClass::Sse2, 0xFFFF, 0x9FC0},
      {"bit 16 on SSE2 without DAZ", 0x0000, 1u << 16, ProcessorClass::Sse2, 0xFFBF, 0x9F80},
      {"bit 16 on SSE", 0x0000, 1u << 16, ProcessorClass::Sse, 0xFFFF, 0x9F80},
      {"other bits untouched", 0x6000, 0, ProcessorClass::Sse42, 0xFFFF, 0x7F80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MxcsrAfterRunTimeSseStep(c.mxcsr, c.options, c.cls, c.mask), c.expected) << c.label;
  }
}

TEST(ApplyRunTimeFloatingPointSettings, OptionWordZero) {
  const std::uint32_t savedMxcsr = ReadMxcsr();
  const std::uint16_t savedControlWord = ReadX87ControlWord();
  // DAZ is written only when the processor mask reports it, since setting an unsupported MXCSR bit
  // raises a general-protection fault.
  const bool dazSupported = (ReadMxcsrMask() & kMxcsrDenormalsAreZero) != 0;

  // A Linux start: x87 at 64-bit precision; SSE with flush modes on and the
  // rounding field moved, which the settings must leave alone.
  WriteX87ControlWord(0x037F);
  WriteMxcsr(0x1F80 | kMxcsrFlushToZero | (dazSupported ? kMxcsrDenormalsAreZero : 0) | 0x2000);
  ApplyRunTimeFloatingPointSettings(0);
  // Both registers are read before restoring, so the checks below judge the settings while the
  // process's own modes are already back.
  const std::uint16_t controlWord = ReadX87ControlWord();
  const std::uint32_t mxcsr = ReadMxcsr();
  WriteMxcsr(savedMxcsr);
  WriteX87ControlWord(savedControlWord);

  // 0x037F becomes 0x027F: only the precision field changes, from 11 (64-bit) to 10 (53-bit).
  EXPECT_EQ(controlWord, 0x027F) << "all masked, 53-bit precision, round to nearest";
  EXPECT_EQ(mxcsr & ~kMxcsrExceptionFlags, 0x1F80u | 0x2000) << "all masked, FTZ and DAZ off";
}

}  // namespace
}  // namespace qmr::platform
