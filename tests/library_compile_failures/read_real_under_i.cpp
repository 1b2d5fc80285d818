// A real read under I does not compile.
#include <qmr/records.h>
int main() {
  int n = 0;
  double x = 0;
  return static_cast<int>(qmr::Read(" 1 2", "(2I2)", n, x)) + n;
}
