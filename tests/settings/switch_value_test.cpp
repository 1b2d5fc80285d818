/*
 * Checks SwitchIsOn over a table: as the rows show, text starting with t, T, y or Y is on whatever
 * follows, text of decimal digits only is on unless every digit is 0, however long it is, and
 * absent, empty, signed, blank-padded or other text is off.
 */
#include "settings/switch_value.h"

#include <gtest/gtest.h>

namespace qmr {
namespace {

TEST(SwitchValueTest, Texts) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, false}, {"", false},      {"t", true},    {"T", true},
      {"y", true},      {"Y", true},      {"true", true}, {"yes", true},
      {"Yes", true},    {"tomato", true}, {"1", true},    {"7", true},
      {"007", true},    {"10", true},     {"0", false},   {"0000", false},
      {"no", false},    {"false", false}, {"N", false},   {"on", false},
      {"-1", false},    {"+1", false},    {" 1", false},  {"1 ", false},
      {"1a", false},    {" yes", false},  {"\ty", false}, {"99999999999999999999999", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchIsOn(c.text), c.expected) << (c.text ? c.text : "(absent)");
  }
}

}  // namespace
}  // namespace qmr
