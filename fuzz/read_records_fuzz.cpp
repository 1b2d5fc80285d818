// A fuzzed format text of at most 1 KiB and a few fuzzed items read from
// fuzzed records, formatted and list-directed: whatever the text and the
// records, each read returns (the items' values or a numbered failure)
// within the fuzzer's time and memory limits, never writes outside an
// item, and never reports more records begun than there are.
//
// Input: the format text, a zero byte, the item kinds (one byte each, at
// most six: the low three bits a character item, the integers of 1, 2, 4, 8
// bytes, the reals of 4, 8, 16; bit 3 a logical instead; a character
// item's length the next byte), a zero byte, then the records' text. Run it
// with -rss_limit_mb=512 (and -timeout=1 in the "fuzz-speed" build).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/format_text.h"
#include "records/formatted_reading.h"
#include "records/input_records.h"
#include "records/list_reading.h"

namespace {

constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxItems = 6;

struct alignas(16) Value {
  unsigned char bytes[16];
};

std::size_t RecordCount(std::string_view text) {
  std::size_t count = 0;
  qmr::InputRecords records = qmr::InputRecords::FromText(text);
  for (std::string_view record; records.Next(&record);) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t textEnd = input.find('\0');
  if (textEnd == std::string_view::npos || textEnd > kMaxTextBytes) return 0;
  const std::size_t kindsEnd = input.find('\0', textEnd + 1);
  if (kindsEnd == std::string_view::npos) return 0;
  const std::string_view text = input.substr(0, textEnd);
  const std::string_view kinds = input.substr(textEnd + 1, kindsEnd - textEnd - 1);
  const std::string_view recordText = input.substr(kindsEnd + 1);

  static constexpr qmr::ItemKind kKinds[] = {qmr::ItemKind::Character, qmr::ItemKind::Int1,  qmr::ItemKind::Int2,
                                             qmr::ItemKind::Int4,      qmr::ItemKind::Int8,  qmr::ItemKind::Real4,
                                             qmr::ItemKind::Real8,     qmr::ItemKind::Real16};
  Value values[kMaxItems];
  // Each character item in an allocation of exactly its length, so that the
  // address sanitizer sees a write past it.
  std::unique_ptr<char[]> texts[kMaxItems];
  qmr::InputItem items[kMaxItems];
  std::size_t count = 0;
  for (std::size_t i = 0; i < kinds.size() && count < kMaxItems; ++i) {
    const auto byte = static_cast<std::uint8_t>(kinds[i]);
    qmr::InputItem item;
    item.kind = (byte & 8) != 0 ? qmr::ItemKind::Logical1 : kKinds[byte & 7];
    if (item.kind == qmr::ItemKind::Character) {
      const std::int32_t length = i + 1 < kinds.size() ? static_cast<std::uint8_t>(kinds[++i]) : 0;
      texts[count] = std::make_unique<char[]>(static_cast<std::size_t>(length));
      item.length = length;
      item.address = texts[count].get();
    } else {
      item.address = values[count].bytes;
    }
    items[count++] = item;
  }
  const std::size_t recordCount = RecordCount(recordText);

  qmr::InputRecords listRecords = qmr::InputRecords::FromText(recordText);
  const qmr::ReadOutcome list = qmr::ReadListRecords(items, count, listRecords);
  if (static_cast<std::size_t>(list.recordsBegun) > recordCount) std::abort();

  const qmr::FormatCompilation compiled = qmr::CompileFormatText(text);
  if (!compiled.ok()) return 0;
  qmr::InputRecords formattedRecords = qmr::InputRecords::FromText(recordText);
  const qmr::ReadOutcome formatted = qmr::ReadFormattedRecords(compiled.program.data(), items, count, formattedRecords);
  if (static_cast<std::size_t>(formatted.recordsBegun) > recordCount) std::abort();
  return 0;
}
