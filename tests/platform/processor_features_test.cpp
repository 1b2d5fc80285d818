/*
 * Checks how option bits become MXCSR mode bits, and that the live setters apply them. A pure
 * mapping is gated by the processor's MXCSR mask, then InitProcessorFeatures and EnableFlushToZero
 * run against the real register, each restored by a fixture.
 */
#include "platform/processor_features.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/floating_point_control.h"
#include "platform/processor_class.h"

namespace qmr::platform {
namespace {

// Option bit 0 always gives FTZ 0x8000. Bit 1 gives DAZ 0x40, and bit 2 gives bit 17, only where
// the mask has that bit. So options 7 with mask 0x2FFFF give 0x28040.
TEST(ProcessorFeatureMxcsrBits, OptionalBitsNeedTheProcessorMask) {
  struct Case {
    std::uint32_t options, mxcsrMask, expected;
  };
  const Case cases[] = {
      {0, 0xFFFF, 0},        {1, 0, 0x8000},  // flush-to-zero needs no mask bit
      {2, 0xFFBF, 0},                         // no denormals-are-zero in the mask
      {2, 0xFFFF, 0x40},     {3, 0xFFFF, 0x8040},
      {3, 0xFFBF, 0x8000},   {4, 0xFFFF, 0},  // bit 17 not in the mask
      {4, 0x2FFFF, 0x20000}, {7, 0x2FFFF, 0x28040},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessorFeatureMxcsrBits(c.options, c.mxcsrMask), c.expected)
        << "options " << c.options << ", mask " << std::hex << c.mxcsrMask;
  }
}

// saved_ is read when the fixture is built, before the test body, and TearDown writes it back
// whatever the body did.
class MxcsrRestored : public testing::Test {
 protected:
  void TearDown() override { WriteMxcsr(saved_); }
  const std::uint32_t saved_ = ReadMxcsr();
};

constexpr std::uint32_t kModeBits = kMxcsrFlushToZero | kMxcsrDenormalsAreZero;

TEST_F(MxcsrRestored, InitProcessorFeaturesSetsWhatTheClassAllows) {
  // Clearing both mode bits first shows which ones each call turns on.
  WriteMxcsr(saved_ & ~kModeBits);
  const std::uint32_t before = ReadMxcsr();

  InitProcessorFeatures(0);
  EXPECT_EQ(ReadMxcsr(), before) << "options 0 only classifies";

  InitProcessorFeatures(3);
  std::uint32_t expected = before;
  // Only an SSE class gets the bits, and only those the live MXCSR mask allows.
  if (HasSse(ProcessorClassOfThisProcess())) {
    expected |= ProcessorFeatureMxcsrBits(3, ReadMxcsrMask());
  }
  EXPECT_EQ(ReadMxcsr(), expected);
}

TEST_F(MxcsrRestored, EnableFlushToZeroChangesOnlyBit15) {
  // The rounding field is set first to show it survives; the second call shows that repeating the
  // change alters nothing.
  WriteMxcsr((saved_ & ~kModeBits) | kMxcsrRoundingField);
  const std::uint32_t before = ReadMxcsr();
  EnableFlushToZero();
  EXPECT_EQ(ReadMxcsr(), before | kMxcsrFlushToZero);
  EnableFlushToZero();
  EXPECT_EQ(ReadMxcsr(), before | kMxcsrFlushToZero);
}

}  // namespace
}  // namespace qmr::platform
