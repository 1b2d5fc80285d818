// The short copies and fills write exactly [to, to + n) and nothing around
// it, for every length up to past the point where they hand over to the C
// library, at every alignment of the destination.
#include "digits/short_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace qmr {
namespace {

constexpr std::size_t kGuard = 16;

TEST(ShortBytes, CopyAndFillTouchExactlyTheirRange) {
  std::string source(200, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 26);
  for (std::size_t n = 0; n <= kShortBytes + 9; ++n) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " offset=" << offset);
      std::string copied(kGuard + offset + n + kGuard, '#');
      CopyShort(copied.data() + kGuard + offset, source.data() + offset, n);
      std::string expected(kGuard + offset, '#');
      expected += source.substr(offset, n) + std::string(kGuard, '#');
      EXPECT_EQ(copied, expected);

      std::string filled(kGuard + offset + n + kGuard, '#');
      FillShort(filled.data() + kGuard + offset, '0', n);
      EXPECT_EQ(filled, std::string(kGuard + offset, '#') + std::string(n, '0') + std::string(kGuard, '#'));

      if (n < 8) {
        std::string few(kGuard + offset + n + kGuard, '#');
        CopyFew(few.data() + kGuard + offset, source.data() + offset, n);
        EXPECT_EQ(few, expected);
      }
    }
  }
}

}  // namespace
}  // namespace qmr
