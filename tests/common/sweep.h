#pragma once
// Oracle sweeps run their full count in the optimised build and a tenth of it
// under the sanitizers, where every operation costs many times more. Never 0.
#include <cstdint>

namespace qmr::test {

constexpr std::uint64_t SweepCount(std::uint64_t full) {
#if defined(QMR_SANITIZED_BUILD)
  return full / 10 > 0 ? full / 10 : 1;
#else
  return full;
#endif
}

}  // namespace qmr::test
