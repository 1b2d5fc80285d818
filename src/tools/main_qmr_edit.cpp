// qmr-edit: answers digit (D) and edit (E) requests read from standard input,
// one answer line per request line, in order.
#include <iostream>
#include <string>

#include "tools/edit_driver.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << qmr::tools::AnswerRequestLine(line) << '\n';
    // Flush whenever no more input is waiting, so an interactive user or a
    // pipe partner sees each answer without waiting for the end.
    if (std::cin.rdbuf()->in_avail() <= 0) std::cout.flush();
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
