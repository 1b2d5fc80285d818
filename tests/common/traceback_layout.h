#pragma once
// Checks one traceback frame line (without its line end) against the fixed
// layout "%-17.17s  %8.8X  %-17.17s  %10.10s  %s": image, two blanks, eight
// upper-case hexadecimal digits, two blanks, routine, two blanks, the line
// right-justified in ten, two blanks, the source.
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace qmr::test {

inline bool IsTracebackFrameLine(std::string_view line) {
  constexpr std::size_t kSourceColumn = 17 + 2 + 8 + 2 + 17 + 2 + 10 + 2;
  if (line.size() < kSourceColumn) return false;
  for (std::size_t gap : {17u, 27u, 46u, 58u}) {
    if (line.substr(gap, 2) != "  ") return false;
  }
  for (char c : line.substr(19, 8)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  // Justification: the image and routine start in their first column, the
  // line field ends in its last.
  return line[0] != ' ' && line[29] != ' ' && line[57] != ' ' &&
         line.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace qmr::test
