/*
 * Fills a ProcessorIdentification from CPUID on x86 builds without the portable switch; every
 * other build returns the default identification, with nothing available.
 */
#include "platform/processor_identification.h"

// Same switch as floating_point_control.cpp: the portable build identifies
// nothing, on any host.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(QMR_PORTABLE_FLOATING_POINT)
#include <cpuid.h>

#include <cstring>
#define QMR_X86 1
#else
#define QMR_X86 0
#endif

namespace qmr::platform {

#if QMR_X86

ProcessorIdentification IdentifyProcessor() {
  ProcessorIdentification id;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid returns zero when leaf 0 is beyond reach, leaving the identification unavailable
  // and empty.
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return id;
  id.available = true;
  const unsigned maxLeaf = eax;
  // Leaf 0 spells the vendor across EBX, EDX, ECX in that order, four bytes each.
  std::memcpy(id.vendor + 0, &ebx, 4);
  std::memcpy(id.vendor + 4, &edx, 4);
  std::memcpy(id.vendor + 8, &ecx, 4);
  id.vendor[12] = '\0';
  if (maxLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
    id.leaf1Ecx = ecx;
    id.leaf1Edx = edx;
  }
  return id;
}

#else

ProcessorIdentification IdentifyProcessor() { return ProcessorIdentification{}; }

#endif

}  // namespace qmr::platform
