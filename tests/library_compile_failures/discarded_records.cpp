// Records asked for and dropped are a mistake the compiler names.
#include <qmr/records.h>
int main() {
  qmr::Write("(I4)", 42);
  return 0;
}
