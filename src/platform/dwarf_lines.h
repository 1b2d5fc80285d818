#pragma once
// Line numbers from a module's DWARF line tables (.debug_line, versions 2
// to 5), for the Line and Source columns of a traceback. Only the table
// itself is read: the row that covers an address gives its file and line
// (for code inlined from elsewhere, the place it was inlined from).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qmr::platform {

struct SourceLine {
  std::string file;  // the file name without its directory
  std::uint32_t line = 0;
};

// The row of the line programs in `debugLine` that covers `value` (an
// address as the tables state it). `lineStrings` and `strings` are the
// .debug_line_str and .debug_str sections that names may point into. Never
// reads outside the spans, whatever they hold.
std::optional<SourceLine> LookUpSourceLine(std::span<const std::uint8_t> debugLine,
                                           std::span<const std::uint8_t> lineStrings,
                                           std::span<const std::uint8_t> strings, std::uint64_t value);

// The source line of `address` in the module file at `path`, loaded at
// `loadAddress`; nothing when the file has no line tables or none covers it.
std::optional<SourceLine> FindSourceLine(const char* path, std::uintptr_t loadAddress,
                                         std::uintptr_t address);

}  // namespace qmr::platform
