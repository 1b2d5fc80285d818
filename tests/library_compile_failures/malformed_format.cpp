// A literal format that is not a format does not compile.
#include <qmr/records.h>
int main() { return static_cast<int>(qmr::Write("(I4", 42).size()); }
