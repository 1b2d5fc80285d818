// An integer under a real descriptor does not compile, after an array of
// known length too.
#include <qmr/records.h>
#include <array>
int main() { return static_cast<int>(qmr::Write("(2F8.2, F8.2)", std::array{1.0, 2.0}, 42).size()); }
