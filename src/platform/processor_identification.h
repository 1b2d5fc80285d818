#pragma once
// What the processor says about itself through its identification
// instruction: the vendor and the feature words the run time looks at.
#include <cstdint>

namespace qmr::platform {

// What the identification instruction says: the vendor string and the
// feature words of leaf 1. `available` is false where there is no such
// instruction; then everything else is empty.
struct ProcessorIdentification {
  bool available = false;
  char vendor[13] = {};  // 12 characters and a terminating zero
  std::uint32_t leaf1Ecx = 0;
  std::uint32_t leaf1Edx = 0;
};
ProcessorIdentification IdentifyProcessor();

}  // namespace qmr::platform
