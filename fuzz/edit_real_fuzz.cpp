// Feeds arbitrary bit patterns and edit parameters to EditReal. The field
// sits between guard bytes and starts out filled with a byte the editor never
// writes, so each call can be checked to write exactly its w characters:
// every one of them when it reports a field, none when it refuses the request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editing/edit_real.h"

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr unsigned char kUntouched = 0x01;
constexpr std::size_t kGuardBytes = 32;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T>
  T Take() {
    T v{};
    const std::size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
};

bool Printable(char c) { return (c >= '0' && c <= '9') || std::strchr(" .,+-*EDInfityNa", c) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const auto kindByte = in.Take<std::uint8_t>();
  const auto lo = in.Take<std::uint64_t>();
  const auto hi = in.Take<std::uint64_t>();
  // Widths up to a few thousand (and a few non-positive ones) keep every
  // call's allocation small while reaching the heap workspace.
  qmr::EditRequest request;
  request.w = static_cast<std::int32_t>(in.Take<std::uint16_t>() % 4112) - 16;
  request.k = in.Take<std::int8_t>();
  request.d = in.Take<std::int16_t>();
  request.gWidth = in.Take<std::int32_t>();
  request.e = in.Take<std::int16_t>();
  request.flags = in.Take<std::uint32_t>();
  request.options = in.Take<std::uint32_t>();
  const std::int32_t w = request.w;

  qmr::RealValue value;
  switch (kindByte % 3) {
    case 0: value = qmr::RealValue::FromBits32(static_cast<std::uint32_t>(lo)); break;
    case 1: value = qmr::RealValue::FromBits64(lo); break;
    default: value = qmr::RealValue::FromBinary128(qmr::MakeBinary128(hi, lo)); break;
  }

  const std::size_t fieldSize = w > 0 ? static_cast<std::size_t>(w) : 0;
  std::vector<unsigned char> buffer(fieldSize + 2 * kGuardBytes, kGuard);
  std::memset(buffer.data() + kGuardBytes, kUntouched, fieldSize);
  char* const field = reinterpret_cast<char*>(buffer.data() + kGuardBytes);
  const qmr::EditStatus status = qmr::EditReal(value, request, field);

  for (std::size_t i = 0; i < kGuardBytes; ++i) {
    if (buffer[i] != kGuard || buffer[kGuardBytes + fieldSize + i] != kGuard) std::abort();
  }
  std::size_t untouched = 0;
  for (std::size_t i = 0; i < fieldSize; ++i) untouched += field[i] == static_cast<char>(kUntouched) ? 1 : 0;
  switch (status) {
    case qmr::EditStatus::EditBadRequest:
      if (untouched != fieldSize) std::abort();
      return 0;
    case qmr::EditStatus::EditOverflow:
      // Untouched only when the field is empty or a heap workspace was refused.
      if (untouched == fieldSize && (fieldSize == 0 || (w >= 62 || request.d + 2 > 64))) return 0;
      for (std::size_t i = 0; i < fieldSize; ++i) {
        if (field[i] != '*') std::abort();
      }
      return 0;
    case qmr::EditStatus::EditDone:
      if (std::memchr(field, '*', fieldSize) != nullptr) std::abort();
      [[fallthrough]];
    case qmr::EditStatus::EditNaN:
    case qmr::EditStatus::EditInfinity:
      if (w <= 0) std::abort();
      for (std::size_t i = 0; i < fieldSize; ++i) {
        if (!Printable(field[i])) std::abort();
      }
      return 0;
  }
  std::abort();  // no other status exists
}
