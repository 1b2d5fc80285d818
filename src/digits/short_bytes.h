#pragma once
// Copies and fills of a few bytes whose count is known only at run time: the
// digits of one field, the blanks before it, the zeros of an exponent. A call
// to the C library's memcpy or memset costs more than such a copy itself, so
// these move 8, 4, 2 and 1 bytes at a time through fixed-size copies, which
// the compiler turns into plain loads and stores. Not one byte outside
// [to, to + n) is written, nor outside [from, from + n) read. Long runs (a
// wide field's blanks) still go to the C library, which is faster there.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qmr {

constexpr std::size_t kShortBytes = 64;

// n below 8: the digits of an exponent.
inline void CopyFew(char* to, const char* from, std::size_t n) {
  assert(n < 8);
  if ((n & 4) != 0) {
    std::memcpy(to, from, 4);
    to += 4;
    from += 4;
  }
  if ((n & 2) != 0) {
    std::memcpy(to, from, 2);
    to += 2;
    from += 2;
  }
  if ((n & 1) != 0) *to = *from;
}

inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n > kShortBytes) {
    std::memcpy(to, from, n);
    return;
  }
  for (; n >= 8; n -= 8, to += 8, from += 8) std::memcpy(to, from, 8);
  CopyFew(to, from, n);
}

inline void FillShort(char* to, char c, std::size_t n) {
  if (n > kShortBytes) {
    std::memset(to, c, n);
    return;
  }
  const std::uint64_t eight = 0x0101010101010101ull * static_cast<unsigned char>(c);
  for (; n >= 8; n -= 8, to += 8) std::memcpy(to, &eight, 8);
  if ((n & 4) != 0) {
    std::memcpy(to, &eight, 4);
    to += 4;
  }
  if ((n & 2) != 0) {
    std::memcpy(to, &eight, 2);
    to += 2;
  }
  if ((n & 1) != 0) *to = c;
}

}  // namespace qmr
