/*
 * Turns feature options into MXCSR bits and sets them on processors with SSE.
 * ProcessorFeatureMxcsrBits maps the options to bits, and InitProcessorFeatures reads the
 * processor's mask only when an optional bit is requested, then ORs the result into the current
 * MXCSR. EnableFlushToZero sets flush-to-zero with no SSE check.
 */
#include "numeric/processor_features.h"

#include "platform/floating_point_control.h"
#include "platform/processor_class.h"

namespace qmr {

// Flush-to-zero is taken as requested, and the two optional bits only where mxcsrMask has them.
// Example: asking for flush-to-zero and denormals-are-zero with a mask lacking denormals-are-zero
// yields the flush-to-zero bit alone.
std::uint32_t ProcessorFeatureMxcsrBits(std::uint32_t options, std::uint32_t mxcsrMask) {
  std::uint32_t bits = 0;
  if ((options & kFeatureFlushToZero) != 0) bits |= platform::kMxcsrFlushToZero;
  if ((options & kFeatureDenormalsAreZero) != 0 && (mxcsrMask & platform::kMxcsrDenormalsAreZero) != 0) {
    bits |= platform::kMxcsrDenormalsAreZero;
  }
  if ((options & kFeatureMisalignedMask) != 0 && (mxcsrMask & platform::kMxcsrMisalignedExceptionMask) != 0) {
    bits |= platform::kMxcsrMisalignedExceptionMask;
  }
  return bits;
}

void InitProcessorFeatures(std::uint32_t options) {
  if (!platform::HasSse(platform::ProcessorClassOfThisProcess())) return;
  // Writing an MXCSR bit the processor does not support faults, so the two
  // optional bits are checked against the processor's mask first.
  const bool needsMask = (options & (kFeatureDenormalsAreZero | kFeatureMisalignedMask)) != 0;
  const std::uint32_t mxcsrMask = needsMask ? platform::ReadMxcsrMask() : 0;
  const std::uint32_t bits = ProcessorFeatureMxcsrBits(options, mxcsrMask);
  // OR keeps every bit already set, and the write is skipped when nothing is requested.
  if (bits != 0) platform::WriteMxcsr(platform::ReadMxcsr() | bits);
}

void EnableFlushToZero() { platform::WriteMxcsr(platform::ReadMxcsr() | platform::kMxcsrFlushToZero); }

}  // namespace qmr
