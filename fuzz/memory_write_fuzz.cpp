// A fuzzed format text of at most 1 KiB, compiled, writes a few fuzzed items
// into memory under a cap of 16 MiB: whatever the text, the write returns
// (records or a numbered failure) within the fuzzer's time limit and memory
// limit, and the records handed on never pass the cap.
//
// Input: the format text, a zero byte, then the items: one byte of kind
// (the low three bits: character, the integers of 1, 2, 4, 8 bytes, the
// reals of 4, 8, 16; bit 3 a logical instead) followed by its value bytes,
// or for a character item a length byte and that many characters. Run it
// with -timeout=1 -rss_limit_mb=512 as the "fuzz-speed" preset builds it
// (the sanitizers of the "fuzz" preset make every input several times
// slower; the smoke run there gives it no time limit).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/format_text.h"
#include "records/memory_write.h"
#include "records/write_items.h"

namespace {

constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxItems = 6;
constexpr std::uint64_t kCap = std::uint64_t{16} << 20;
// Every record costs at least its terminator, so the cap bounds the number
// of records too (an empty record would cost nothing without one).
constexpr std::uint32_t kTerminator = 1;

struct Produced {
  std::uint64_t bytes = 0;
  std::int32_t records = 0;
  static void Take(void* context, const char*, std::size_t size) {
    auto* self = static_cast<Produced*>(context);
    self->bytes += size + kTerminator;
    ++self->records;
  }
};

// The value bytes of each item live here, 16-byte aligned like the caller's
// own variables.
struct alignas(16) Value {
  unsigned char bytes[16];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t textSize = end != nullptr ? static_cast<std::size_t>(end - data) : size;
  if (textSize > kMaxTextBytes) return 0;
  const qmr::FormatCompilation compiled =
      qmr::CompileFormatText(std::string_view(reinterpret_cast<const char*>(data), textSize));
  if (!compiled.ok()) return 0;

  static constexpr qmr::ItemKind kKinds[] = {qmr::ItemKind::Character, qmr::ItemKind::Int1,
                                             qmr::ItemKind::Int2,      qmr::ItemKind::Int4,
                                             qmr::ItemKind::Int8,      qmr::ItemKind::Real4,
                                             qmr::ItemKind::Real8,     qmr::ItemKind::Real16};
  static constexpr std::size_t kSizes[] = {0, 1, 2, 4, 8, 4, 8, 16};
  Value values[kMaxItems] = {};
  std::vector<qmr::OutputItem> items;
  std::size_t at = textSize + 1;
  bool mapKindBySize = false;
  while (at < size && items.size() < kMaxItems) {
    const std::uint8_t kind = data[at++];
    mapKindBySize = (kind & 0x80) != 0;
    const std::size_t k = kind & 7;
    if (k == 0) {
      const std::size_t length = at < size ? std::min<std::size_t>(data[at++], size - at) : 0;
      items.push_back({qmr::ItemKind::Character, static_cast<std::int32_t>(length),
                       reinterpret_cast<const char*>(data + at)});
      at += length;
      continue;
    }
    Value& value = values[items.size()];
    const std::size_t taken = std::min(kSizes[k], size - at);
    std::memcpy(value.bytes, data + at, taken);
    at += taken;
    items.push_back({(kind & 8) != 0 ? qmr::ItemKind::Logical1 : kKinds[k], 0, value.bytes});
  }

  qmr::MemoryRecordOptions options;
  options.mapKindBySize = mapKindBySize;
  options.maxBytes = kCap;
  options.terminatorLength = kTerminator;
  Produced produced;
  const qmr::MemoryWriteFailure failure = qmr::WriteFormattedRecords(
      compiled.program.data(), items.data(), items.size(), options, {&produced, &Produced::Take});
  if (produced.bytes > kCap) std::abort();
  if (failure) {
    if (failure.item >= static_cast<std::int32_t>(items.size())) std::abort();
    if (failure.record != produced.records) std::abort();
  } else if (produced.records == 0) {
    std::abort();  // a write that succeeds ends with a record
  }
  return 0;
}
