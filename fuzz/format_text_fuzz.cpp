// Feeds arbitrary text to the format-text compiler. It never crashes; a text
// it refuses names a column inside the text (or just past its end) and yields
// no program; a program it accepts walks without a format error, and its
// every item decodes within the program's bytes. A program of modest size
// (the records it can make stay small) then writes one item of every kind
// into memory: the write succeeds or fails with a number, and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "formats/format_text.h"
#include "records/memory_write.h"
#include "records/write_items.h"

namespace {

// Widths and counts below these keep every record small, and the product of
// the repeat counts of nested groups and "/" keeps their number small.
constexpr std::int64_t kMaxWidth = 4096;
constexpr std::int64_t kMaxRepeats = 256;

bool Modest(const std::vector<std::uint8_t>& program) {
  std::vector<std::int64_t> repeats{1};
  for (std::size_t at = 0; at < program.size();) {
    qmr::FormatItem item;
    if (!qmr::DecodeFormatItem(program.data() + at, &item)) return false;
    at += static_cast<std::size_t>(item.size);
    if (item.width > kMaxWidth) return false;
    const std::int64_t repeated = repeats.back() * item.repeat;
    if (repeated > kMaxRepeats) return false;
    if (item.category == qmr::FormatCategory::GroupBegin) repeats.push_back(repeated);
    if (item.category == qmr::FormatCategory::GroupEnd && repeats.size() > 1) repeats.pop_back();
  }
  return true;
}

// One item of every kind, the values taken from the text's bytes.
void WriteEveryKind(const std::vector<std::uint8_t>& program, std::string_view text) {
  unsigned char bytes[16] = {};
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes[i % 16] = static_cast<unsigned char>(bytes[i % 16] ^ text[i]);
  const qmr::ItemKind kinds[] = {qmr::ItemKind::Int1,   qmr::ItemKind::Int2,    qmr::ItemKind::Int4,
                                 qmr::ItemKind::Int8,   qmr::ItemKind::Real4,   qmr::ItemKind::Real8,
                                 qmr::ItemKind::Real16, qmr::ItemKind::Logical1};
  std::vector<qmr::OutputItem> items;
  for (const qmr::ItemKind kind : kinds) items.push_back({kind, 0, bytes});
  items.push_back({qmr::ItemKind::Character, static_cast<std::int32_t>(text.size() % 40), text.data()});
  std::vector<std::string> records;
  const qmr::MemoryWriteFailure failure =
      qmr::WriteFormattedRecords(program.data(), items.data(), items.size(), {}, records);
  if (!failure && records.empty()) std::abort();
  if (failure && failure.item >= static_cast<std::int32_t>(items.size())) std::abort();
}

void Check(std::string_view text) {
  const std::size_t size = text.size();
  const qmr::FormatCompilation compiled = qmr::CompileFormatText(text);
  if (!compiled.ok()) {
    if (compiled.column < 1 || static_cast<std::size_t>(compiled.column) > size + 1) std::abort();
    if (!compiled.program.empty() || compiled.message.empty()) std::abort();
    const std::string suffix = " at column " + std::to_string(compiled.column);
    if (!compiled.message.ends_with(suffix)) std::abort();
    return;
  }
  const std::size_t length = compiled.program.size();
  if (length < 8 || length % 4 != 0) std::abort();
  // Every item decodes and the items tile the program exactly.
  for (std::size_t at = 0; at < length;) {
    qmr::FormatItem item;
    if (!qmr::DecodeFormatItem(compiled.program.data() + at, &item)) std::abort();
    at += static_cast<std::size_t>(item.size);
    if (at > length) std::abort();
  }
  // Walk until the second format end or a bounded number of items: a repeat
  // count can make the walk as long as anyone likes.
  qmr::FormatCursor cursor;
  qmr::ResetFormatCursor(cursor, compiled.program.data());
  int ends = 0;
  for (int step = 0; step < 4096 && ends < 2; ++step) {
    if (!qmr::NextFormatItem(cursor)) std::abort();
    if (cursor.position >= length) std::abort();
    if (cursor.current.category == qmr::FormatCategory::FormatEnd) ++ends;
  }
  if (Modest(compiled.program)) WriteEveryKind(compiled.program, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text);
  // Most texts lack the parentheses; wrapped, the same bytes reach the
  // descriptors far more often.
  Check("(" + std::string(text) + ")");
  return 0;
}
