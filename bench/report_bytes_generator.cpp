// Writes the report's bytes, as the end-to-end tests expect them, as a C++
// string literal, so the minimal writer and the whole-run comparison carry
// them as constant data.
#include <cstdio>
#include <string>

#include "e2e/harness.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string bytes = qmr::test::ExpectedReport();
  std::fputs("\"", out);
  for (const unsigned char c : bytes) {
    if (c == '\n') {
      std::fputs("\\n\"\n\"", out);
    } else if (c == '"' || c == '\\') {
      std::fprintf(out, "\\%c", c);
    } else if (c < 0x20 || c >= 0x7f) {
      std::fprintf(out, "\\%03o", c);
    } else {
      std::fputc(c, out);
    }
  }
  std::fputs("\"\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
