// An unsigned integer is no item.
#include <qmr/records.h>
#include <cstdint>
int main() { return static_cast<int>(qmr::WriteList(std::uint8_t{200}).size()); }
