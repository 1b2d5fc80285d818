// A read cannot fill a constant.
#include <qmr/records.h>
int main() {
  const double x = 0;
  return static_cast<int>(qmr::ReadList("1.5", x));
}
