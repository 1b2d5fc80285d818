#include "platform/processor_class.h"

#include <cstring>

namespace qmr::platform {

namespace {

constexpr std::uint32_t kEdxSse = 1u << 25;
constexpr std::uint32_t kEdxSse2 = 1u << 26;
constexpr std::uint32_t kEcxSse3 = 1u << 0;
constexpr std::uint32_t kEcxSsse3 = 1u << 9;
constexpr std::uint32_t kEcxSse41 = 1u << 19;
constexpr std::uint32_t kEcxSse42 = 1u << 20;

}  // namespace

ProcessorClass ClassifyProcessor(const ProcessorIdentification& id) {
  if (!id.available || std::strcmp(id.vendor, "GenuineIntel") != 0) return ProcessorClass::Generic;
  // A level counts only when every level below it is there too.
  struct Level {
    bool present;
    ProcessorClass cls;
  };
  const Level levels[] = {
      {(id.leaf1Edx & kEdxSse) != 0, ProcessorClass::Sse},
      {(id.leaf1Edx & kEdxSse2) != 0, ProcessorClass::Sse2},
      {(id.leaf1Ecx & kEcxSse3) != 0, ProcessorClass::Sse3},
      {(id.leaf1Ecx & kEcxSsse3) != 0, ProcessorClass::Ssse3},
      {(id.leaf1Ecx & kEcxSse41) != 0, ProcessorClass::Sse41},
      {(id.leaf1Ecx & kEcxSse42) != 0, ProcessorClass::Sse42},
  };
  ProcessorClass result = ProcessorClass::Generic;
  for (const Level& level : levels) {
    if (!level.present) break;
    result = level.cls;
  }
  return result;
}

ProcessorClass ProcessorClassOfThisProcess() {
  // Every thread computes the same value, so a racing first call is harmless;
  // the function-local static makes it happen once anyway.
  static const ProcessorClass cls = ClassifyProcessor(IdentifyProcessor());
  return cls;
}

}  // namespace qmr::platform
