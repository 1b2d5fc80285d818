// The header says so when the compiler is not in C++20 mode.
#include <qmr/records.h>
int main() { return 0; }
