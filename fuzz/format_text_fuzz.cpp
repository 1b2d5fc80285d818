// Feeds arbitrary text to the format-text compiler. It never crashes; a text
// it refuses names a column inside the text (or just past its end) and yields
// no program; a program it accepts walks without a format error, and its
// every item decodes within the program's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "formats/format_text.h"

namespace {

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
