#pragma once
// The processor class: which SSE feature level the run time may rely on.
//
// Only one vendor's feature levels are recognised ("GenuineIntel"); a
// processor of any other vendor is classed Generic, without SSE, whatever it
// supports. Nothing depends on the class for its results: it only decides
// whether the SSE control register is set up at all.
#include <cstdint>

#include "platform/processor_identification.h"

namespace qmr::platform {

// Each level includes the ones before it.
enum class ProcessorClass : std::uint8_t { Generic, Sse, Sse2, Sse3, Ssse3, Sse41, Sse42 };

constexpr bool HasSse(ProcessorClass c) { return c >= ProcessorClass::Sse; }
constexpr bool HasSse2(ProcessorClass c) { return c >= ProcessorClass::Sse2; }

// The class of a processor from its identification.
ProcessorClass ClassifyProcessor(const ProcessorIdentification& id);

// The class of the processor this process runs on, classified on the first
// call and kept for the life of the process.
ProcessorClass ProcessorClassOfThisProcess();

}  // namespace qmr::platform
