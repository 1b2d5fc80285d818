// Feeds arbitrary bytes to the line-table reader as .debug_line (and as the
// string sections its names may point into). A module file on disk can hold
// anything; the traceback must never read outside it or loop forever.
// Beyond memory errors it traps when an answer breaks the reader's promise
// of a name without directory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/dwarf_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t address;
  std::memcpy(&address, data, sizeof address);
  const std::span<const std::uint8_t> bytes(data + 8, size - 8);
  const std::span<const std::uint8_t> strings = bytes.subspan(bytes.size() / 2);
  if (const auto line = qmr::platform::LookUpSourceLine(bytes, strings, strings, address)) {
    if (line->file.find('/') != std::string::npos) __builtin_trap();
  }
  return 0;
}
