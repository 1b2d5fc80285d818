#pragma once
// The SSE control modes the report asks for at the start of its run.
#include <cstdint>

namespace qmr::platform {

// Option bits of InitProcessorFeatures.
inline constexpr std::uint32_t kFeatureFlushToZero = 1;       // MXCSR 0x8000
inline constexpr std::uint32_t kFeatureDenormalsAreZero = 2;  // MXCSR 0x40, where supported
inline constexpr std::uint32_t kFeatureMisalignedMask = 4;    // MXCSR 0x20000, where supported

// Classifies the processor (once per process; see processor_class.h)
// and, on a processor whose class includes SSE, ORs the modes the option bits
// ask for into MXCSR. Other bits of MXCSR stay as they are. On any other
// processor it changes nothing. Nothing is printed and no processor is
// refused. Options 0 only classifies.
void InitProcessorFeatures(std::uint32_t options);

// The MXCSR bits InitProcessorFeatures sets for `options` on an SSE processor
// whose MXCSR mask is `mxcsrMask`: bit 2 needs mask bit 6, bit 4 needs mask
// bit 17; bit 1 needs nothing.
std::uint32_t ProcessorFeatureMxcsrBits(std::uint32_t options, std::uint32_t mxcsrMask);

// Switches flush-to-zero on for SSE arithmetic on this thread, whatever the
// processor class: reads MXCSR, sets 0x8000, writes it back.
void EnableFlushToZero();

}  // namespace qmr::platform
