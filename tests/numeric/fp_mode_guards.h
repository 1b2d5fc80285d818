#pragma once
// Scoped changes of the processor's floating-point modes for tests; each
// restores the register it changed when it goes out of scope.
#include <cstdint>

#include "platform/floating_point_control.h"

namespace qmr::test {

// Flush-to-zero and (where the processor accepts it) denormals-are-zero on.
class FlushAndDenormalsAreZero {
 public:
  FlushAndDenormalsAreZero() : saved_(platform::ReadMxcsr()) {
    set_ = platform::kMxcsrFlushToZero;
    if ((platform::ReadMxcsrMask() & platform::kMxcsrDenormalsAreZero) != 0) {
      set_ |= platform::kMxcsrDenormalsAreZero;
    }
    platform::WriteMxcsr(saved_ | set_);
  }
  ~FlushAndDenormalsAreZero() { platform::WriteMxcsr(saved_); }
  FlushAndDenormalsAreZero(const FlushAndDenormalsAreZero&) = delete;
  FlushAndDenormalsAreZero& operator=(const FlushAndDenormalsAreZero&) = delete;
  std::uint32_t bitsSet() const { return set_; }

 private:
  std::uint32_t saved_;
  std::uint32_t set_ = 0;
};

// A rounding direction (0 nearest, 1 down, 2 up, 3 toward zero) in both the
// x87 control word and MXCSR, as fesetround sets it; the compiler's
// __float128 arithmetic follows MXCSR. The software binary128 arithmetic
// follows neither: it takes its direction as an argument.
class RoundingDirection {
 public:
  explicit RoundingDirection(unsigned direction)
      : savedControlWord_(platform::ReadX87ControlWord()), savedMxcsr_(platform::ReadMxcsr()) {
    platform::WriteX87ControlWord(static_cast<std::uint16_t>(
        (savedControlWord_ & ~platform::kX87RoundingField) | ((direction & 3) << 10)));
    platform::WriteMxcsr((savedMxcsr_ & ~platform::kMxcsrRoundingField) | ((direction & 3) << 13));
  }
  ~RoundingDirection() {
    platform::WriteX87ControlWord(savedControlWord_);
    platform::WriteMxcsr(savedMxcsr_);
  }
  RoundingDirection(const RoundingDirection&) = delete;
  RoundingDirection& operator=(const RoundingDirection&) = delete;

 private:
  std::uint16_t savedControlWord_;
  std::uint32_t savedMxcsr_;
};

}  // namespace qmr::test
