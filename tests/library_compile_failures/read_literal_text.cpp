// Literal text in a format for reading does not compile.
#include <qmr/records.h>
int main() {
  int n = 0;
  return static_cast<int>(qmr::Read("x= 12", "('x=', I3)", n)) + n;
}
