// qmr-edit's E requests: the answer line for each shape, the exact width of
// the quoted field, and the errors for malformed fields.
#include "tools/edit_request.h"

#include <gtest/gtest.h>

#include <string>

#include "common/line_case.h"
#include "tools/edit_driver.h"

namespace qmr::tools {
namespace {

using test::LineCase;

// Each E request has a kind, a hex pattern, w, k, d, the G width, e, flags and options, as the
// error rows below name them. The answer is a status followed by the quoted field: 0 for a normal
// field, 2 for overflow or w = 0, 4 for a refusal, 10 for NaN and 12 for infinity.
TEST(EditRequest, AnswersCarryStatusAndField) {
  const LineCase cases[] = {
      {"list binary32 1.0", "E 4 3F800000 15 1 7 15 2 0x80000040 0x0", "0 \"   1.000000    \""},
      {"list binary64 2^-52", "E 8 3CB0000000000000 24 1 15 24 3 0x80000040 0x0",
       "0 \"  2.220446049250313E-016\""},
      {"list binary128 huge", "E 16 7FFEFFFFFFFFFFFFFFFFFFFFFFFFFFFF 43 1 33 43 4 0x80000040 0x0",
       "0 \"  1.189731495357231765085759326628007E+4932\""},
      {"1P,D24.15 1-2^-53", "E 8 3FEFFFFFFFFFFFFF 24 1 15 0 0 0x80000005 0x0",
       "0 \"   9.999999999999999D-01\""},
      {"F5.2 overflow", "E 8 405EDCCCCCCCCCCD 5 0 2 5 0 0x80000002 0x0", "2 \"*****\""},
      {"F10.1 -Infinity", "E 8 FFF0000000000000 10 0 1 10 0 0x2 0x0", "12 \" -Infinity\""},
      {"list NaN", "E 8 7FF8000000000000 24 1 15 24 3 0x80000040 0x0", "10 \" NaN                    \""},
      {"E12.2 -1/8 rounding down", "E 8 BFC0000000000000 12 0 2 0 0 0x80800001 0x0", "0 \"   -0.13E+00\""},
      {"E12.2 3/8 selector 1 without bit 31: toward zero", "E 8 3FD8000000000000 12 0 2 0 0 0x00400001 0x0",
       "0 \"    0.37E+00\""},
      {"E12.2 1/8 selector 4 without bit 31: nearest even", "E 8 3FC0000000000000 12 0 2 0 0 0x01000001 0x0",
       "0 \"    0.12E+00\""},
      {"G12.3 decimal comma", "E 8 BFF4000000000000 12 0 3 12 0 0x80000000 0x4", "0 \"   -1,25    \""},
      {"two shapes: refused, field left blank", "E 8 3FF0000000000000 6 0 2 0 0 0x3 0x0", "4 \"      \""},
      {"w = 0", "E 8 3FF0000000000000 0 0 2 0 0 0x1 0x0", "2 \"\""},
  };
  // The label and the line are streamed to name a failing row.
  for (const LineCase& c : cases) EXPECT_EQ(AnswerRequestLine(c.line), c.answer) << c.label << ": " << c.line;
}

TEST(EditRequest, WideFieldsAreWrittenInFull) {
  // The answer is the status, a blank, a quote, exactly 100000 field characters and a closing
  // quote. Its last 53 characters are the 52-character value followed by that quote.
  const std::string answer = AnswerRequestLine("E 8 3FD5555555555555 100000 0 50 0 0 0x2 0x0");
  ASSERT_EQ(answer.size(), 2u + 1u + 100000u + 1u);
  EXPECT_EQ(answer.substr(0, 3), "0 \"");
  EXPECT_EQ(answer.substr(answer.size() - 53), "0.33333333333333331482961625624739099290000000000000\"");
}

// Each line breaks one field: its count, the kind, the pattern, a bound (w at most 100000, k
// within 8 bits, d and e within 16, the G width within 32), or the form of the flags or options.
TEST(EditRequest, MalformedFieldsAreErrors) {
  const char* lines[] = {
      "E",
      "E 8 3FF0000000000000 12 0 3 0 0 0x1",          // 8 fields
      "E 8 3FF0000000000000 12 0 3 0 0 0x1 0x0 0x0",  // 10 fields
      "E 2 3FF0 12 0 3 0 0 0x1 0x0",                  // kind
      "E 4 3FF0000000000000 12 0 3 0 0 0x1 0x0",      // 16 digits for binary32
      "E 8 3FF000000000000G 12 0 3 0 0 0x1 0x0",      // not hex
      "E 8 3FF0000000000000 100001 0 3 0 0 0x1 0x0",  // w beyond the bound
      "E 8 3FF0000000000000 12x 0 3 0 0 0x1 0x0",     // w not a number
      "E 8 3FF0000000000000 12 128 3 0 0 0x1 0x0",    // k beyond 8 bits
      "E 8 3FF0000000000000 12 -129 3 0 0 0x1 0x0",
      "E 8 3FF0000000000000 12 0 32768 0 0 0x1 0x0",       // d beyond 16 bits
      "E 8 3FF0000000000000 12 0 3 2147483648 0 0x1 0x0",  // gWidth beyond 32 bits
      "E 8 3FF0000000000000 12 0 3 0 -32769 0x1 0x0",      // e beyond 16 bits
      "E 8 3FF0000000000000 12 0 3 0 0 1 0x0",             // flags without 0x
      "E 8 3FF0000000000000 12 0 3 0 0 0x100000000 0x0",   // flags beyond 32 bits
      "E 8 3FF0000000000000 12 0 3 0 0 0x1 zero",          // options
  };
  for (const char* line : lines) {
    const std::string answer = AnswerRequestLine(line);
    // The answer is streamed to show what a line got instead of an error.
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << line << " -> " << answer;
  }
}

}  // namespace
}  // namespace qmr::tools
