// The least a program can do to give qmr's results: write the report's bytes
// to the result file and the console lines to standard output (as qmr shows
// them on a terminal), then exit. The yardstick of the whole-run comparison.
#include <cstdio>

namespace {

constexpr char kReport[] =
#include "report_bytes.inc"
    ;
constexpr char kConsole[] = "\r\r\n Fisier de rezultate: Dorurerur-QMR.rez\r\r\n Apasa orice tasta\r\r\n";

}  // namespace

int main() {
  std::FILE* file = std::fopen("Dorurerur-QMR.rez", "wb");
  if (file == nullptr) {
    return 1;
  }
  std::fwrite(kReport, 1, sizeof kReport - 1, file);
  if (std::fclose(file) != 0) {
    return 1;
  }
  std::fwrite(kConsole, 1, sizeof kConsole - 1, stdout);
  return 0;
}
