// The exponent field against its rule written out with snprintf, for every
// exponent value the kinds and scale factors can reach, every small width
// and each flag that changes it; the usual field's shortcut and the rule
// itself must give the same characters.
#include "editing/exponent_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/sweep.h"

namespace qmr::edit {
namespace {

// "" when the field cannot hold y.
std::string Expected(EditFlags flags, std::int32_t e, std::int32_t y) {
  char digits[16];
  const int i = std::snprintf(digits, sizeof digits, "%d", std::abs(y));
  const char letter = (flags & LetterD) != 0 ? 'D' : 'E';
  const char sign = y < 0 ? '-' : '+';
  int width = 0;
  bool withLetter = true;
  if ((flags & ExponentDigitsGiven) != 0) {
    if (i > e) return "";
    width = e;
  } else {
    width = e >= i ? e : std::max(i, 2);
    withLetter = e > 0 || i <= 2;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s%c%0*d", withLetter ? std::string(1, letter).c_str() : "", sign, width,
                std::abs(y));
  return text;
}

std::string Written(const ExponentParts& parts) {
  if (!parts.fits) return "";
  std::string out(static_cast<std::size_t>(parts.Length()) + 2, '#');
  WriteExponentField(parts, out.data() + 1);
  // Nothing outside the field's own characters.
  if (out.front() != '#' || out.back() != '#') return "wrote outside: " + out;
  return out.substr(1, out.size() - 2);
}

TEST(ExponentField, EveryValueAgainstTheRule) {
  const EditFlags flagSets[] = {0, LetterD, ExponentDigitsGiven, ExponentDigitsGiven | LetterD};
  // Every y in the optimised build; a stride that still meets each digit
  // count, sign and carry under the sanitizers.
  const std::int32_t step = test::SweepCount(10) == 10 ? 1 : 7;
  for (const EditFlags flags : flagSets) {
    for (std::int32_t e = -1; e <= 7; ++e) {
      for (std::int32_t y = -99999; y <= 99999; y += step) {
        const std::string want = Expected(flags, e, y);
        const std::string usual = Written(LayOutExponent(flags, e, y));
        const std::string general = Written(LayOutExponentInGeneral(flags, e, y));
        if (usual != want || general != want) {
          FAIL() << "y " << y << ", e " << e << ", flags " << flags << ": want \"" << want << "\", got \""
                 << usual << "\" and by the rule itself \"" << general << "\"";
        }
      }
    }
  }
}

// The usual field is exactly the one the one-pass ES field stores whole.
TEST(ExponentField, UsualFieldIsFourCharacters) {
  for (const EditFlags flags : {EditFlags{0}, EditFlags{LetterD}}) {
    for (std::int32_t y = -999; y <= 999; ++y) {
      ASSERT_TRUE(IsUsualExponent(flags, 0, y));
      const std::uint32_t text = UsualExponentText(flags, y);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(&text), kUsualExponentLength),
                Expected(flags, 0, y))
          << y;
    }
  }
  EXPECT_FALSE(IsUsualExponent(0, 0, 1000));
  EXPECT_FALSE(IsUsualExponent(0, 0, -1000));
  EXPECT_FALSE(IsUsualExponent(0, 1, 5));
  EXPECT_FALSE(IsUsualExponent(ExponentDigitsGiven, 0, 5));
}

}  // namespace
}  // namespace qmr::edit
