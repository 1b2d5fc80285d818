// A read fills a std::string, not a view.
#include <qmr/records.h>
#include <string_view>
int main() {
  std::string_view text;
  return static_cast<int>(qmr::ReadList("'a'", text));
}
