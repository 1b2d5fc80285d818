// An Item from a temporary string would dangle.
#include <qmr/records.h>
#include <string>
int main() {
  qmr::Item item(std::to_string(1000) + " units");
  return static_cast<int>(item.length());
}
