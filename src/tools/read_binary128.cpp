#include "tools/read_binary128.h"

#include <bit>
#include <cstdlib>

#if defined(__clang__)
// glibc's headers declare strtof128 for GCC only; clang's __float128 has the
// same representation and calling convention on the targets that have it.
extern "C" __float128 strtof128(const char* __restrict text, char** __restrict end) noexcept;
#endif

namespace qmr::tools {

Binary128 ReadBinary128(const char* text) {
  static_assert(sizeof(strtof128(text, nullptr)) == sizeof(Binary128));
  return FromBits(std::bit_cast<uint128>(strtof128(text, nullptr)));
}

}  // namespace qmr::tools
