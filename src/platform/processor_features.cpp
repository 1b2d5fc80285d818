#include "platform/processor_features.h"

#include "platform/floating_point_control.h"
#include "platform/processor_class.h"

namespace qmr::platform {

std::uint32_t ProcessorFeatureMxcsrBits(std::uint32_t options, std::uint32_t mxcsrMask) {
  std::uint32_t bits = 0;
  if ((options & kFeatureFlushToZero) != 0) bits |= kMxcsrFlushToZero;
  if ((options & kFeatureDenormalsAreZero) != 0 && (mxcsrMask & kMxcsrDenormalsAreZero) != 0) {
    bits |= kMxcsrDenormalsAreZero;
  }
  if ((options & kFeatureMisalignedMask) != 0 && (mxcsrMask & kMxcsrMisalignedExceptionMask) != 0) {
    bits |= kMxcsrMisalignedExceptionMask;
  }
  return bits;
}

void InitProcessorFeatures(std::uint32_t options) {
  if (!HasSse(ProcessorClassOfThisProcess())) return;
  // Writing an MXCSR bit the processor does not support faults, so the two
  // optional bits are checked against the processor's mask first.
  const bool needsMask = (options & (kFeatureDenormalsAreZero | kFeatureMisalignedMask)) != 0;
  const std::uint32_t mxcsrMask = needsMask ? ReadMxcsrMask() : 0;
  const std::uint32_t bits = ProcessorFeatureMxcsrBits(options, mxcsrMask);
  if (bits != 0) WriteMxcsr(ReadMxcsr() | bits);
}

void EnableFlushToZero() { WriteMxcsr(ReadMxcsr() | kMxcsrFlushToZero); }

}  // namespace qmr::platform
