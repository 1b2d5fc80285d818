// The text-mode form of the standard error stream: each LF goes out as CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/text_mode.h"

namespace qmr {
namespace {

std::string TextMode(const std::string& text) {
  std::vector<char> out(TextModeCapacity(text.size()) + 1, '#');
  const std::size_t size = TextModeBytes(text, out.data());
  EXPECT_LE(size, TextModeCapacity(text.size()));
  EXPECT_EQ(out[TextModeCapacity(text.size())], '#') << "wrote past the capacity";
  return std::string(out.data(), size);
}

TEST(TextMode, EveryLineFeedGetsACarriageReturn) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"message\r\n", "message\r\r\n"},  // the message line ends CR CR LF
      {"line\n", "line\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb\nc", "a\r\r\nb\r\nc"},
      {"\r", "\r"},
      {std::string("nul\0\n", 5), std::string("nul\0\r\n", 6)},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(TextMode(in), out);
  }
}

TEST(TextMode, AllLineFeedsFillTheCapacity) {
  const std::string in(1000, '\n');
  std::string want;
  for (int i = 0; i < 1000; ++i) want += "\r\n";
  EXPECT_EQ(TextMode(in), want);
}

}  // namespace
}  // namespace qmr
