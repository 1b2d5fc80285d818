// qmr-edit's request lines: D answers, malformed lines, and the binary itself.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/edit_driver.h"
#include "common/line_case.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

using test::LineCase;

// Each D request has a kind in bytes, the hex bit pattern, and four numbers; rows labelled fixed
// have 1 in the first of them, and the last is a rounding selector. The answer has four fields, a
// status, a sign flag, a decimal exponent and the digits; for example, 1.0 with three digits gives
// exponent 1 and digits 100, that is 0.100 times 10.
TEST(EditDriver, DigitRequests) {
  const LineCase cases[] = {
      {"binary64 0.125, tie to even", "D 8 3FC0000000000000 0 2 0 0", "0 0 0 12"},
      {"binary64 0.375, tie to even", "D 8 3FD8000000000000 0 2 0 0", "0 0 0 38"},
      {"binary32 1/3 shows the stored value", "D 4 3EAAAAAB 0 9 0 0", "0 0 0 333333343"},
      {"largest binary128", "D 16 7FFEFFFFFFFFFFFFFFFFFFFFFFFFFFFF 0 34 0 0",
       "0 0 4933 1189731495357231765085759326628007"},
      {"smallest binary128 subnormal, lower-case hex", "D 16 00000000000000000000000000000001 0 34 0 0",
       "0 0 -4965 6475175119438025110924438958227647"},
      {"smallest binary32 subnormal", "D 4 00000001 0 8 0 0", "0 0 -44 14012985"},
      {"zeros beyond the 37th digit", "D 8 3FD5555555555555 0 50 0 0",
       "0 0 0 33333333333333331482961625624739099290000000000000"},
      {"fixed: negative value below half the last place", "D 8 BF70624DD2F1A9FC 1 10 2 0", "11 1 0 -"},
      {"fixed: one unit in the last place", "D 8 3F789374BC6A7EFA 1 10 2 0", "0 0 -1 1"},
      {"fixed: carry brings its extra digit", "D 8 4023FDF3B645A1CB 1 10 2 0", "0 0 2 1000"},
      {"fixed: tie to even", "D 8 40934A0000000000 1 10 0 0", "0 0 4 1234"},
      {"fixed: ties away", "D 8 40934A0000000000 1 10 0 4", "0 0 4 1235"},
      {"toward zero", "D 8 BFE5555555555555 0 3 0 1", "0 1 0 666"},
      {"up, negative value", "D 8 BFE5555555555555 0 3 0 2", "0 1 0 666"},
      {"down, negative value", "D 8 BFE5555555555555 0 3 0 3", "0 1 0 667"},
      {"NaN never negative", "D 8 FFF8000000000000 0 5 0 0", "10 0 0 NaN"},
      {"negative infinity", "D 4 FF800000 1 5 2 0", "12 1 0 Infinity"},
      {"negative zero", "D 16 80000000000000000000000000000000 0 5 0 0", "11 1 0 -"},
      {"blanks, tabs and a carriage return", "  D\t8  3FF0000000000000 0 +3 0 0 \r", "0 0 1 100"},
  };
  // The label and the line are streamed to name a failing row.
  for (const LineCase& c : cases) EXPECT_EQ(AnswerRequestLine(c.line), c.answer) << c.label << ": " << c.line;
}

// Each line breaks one rule: an unknown or lower-case letter, a wrong field count, an unknown
// kind, a hex length that differs from the kind's, a 0x prefix, a non-hex digit, an out-of-range
// number, or a stray sign.
TEST(EditDriver, MalformedLinesAreAnsweredWithErrors) {
  const char* lines[] = {
      "X 8 3FF0000000000000 0 1 0 0",
      "d 8 3FF0000000000000 0 1 0 0",
      "D",
      "D 8 3FF0000000000000 0 1 0",
      "D 8 3FF0000000000000 0 1 0 0 0",
      "D 2 3FF0 0 1 0 0",
      "D 8 3FF000000000000 0 1 0 0",    // 15 hex digits
      "D 8 3FF00000000000000 0 1 0 0",  // 17
      "D 4 3FF0000000000000 0 1 0 0",   // binary64 pattern for binary32
      "D 8 0x3FF0000000000 0 1 0 0",
      "D 8 3FF000000000000G 0 1 0 0",
      "D 8 3FF0000000000000 2 1 0 0",
      "D 8 3FF0000000000000 0 0 0 0",  // fewer than one significant digit
      "D 8 3FF0000000000000 0 -1 0 0",
      "D 8 3FF0000000000000 0 100001 0 0",
      "D 8 3FF0000000000000 1 -100001 0 0",
      "D 8 3FF0000000000000 0 99999999999999999999999 0 0",
      "D 8 3FF0000000000000 0 1x 0 0",
      "D 8 3FF0000000000000 0 1 1000000001 0",
      "D 8 3FF0000000000000 0 1 0 5",
      "D 8 3FF0000000000000 0 1 0 -1",
      "D 8 3FF0000000000000 0 ++1 0 0",
      "D 8 3FF0000000000000 0 - 0 0",
  };
  for (const char* line : lines) {
    // rfind from position 0 finds "error: " only at the start, so this checks that the answer
    // begins with it.
    EXPECT_EQ(AnswerRequestLine(line).rfind("error: ", 0), 0u) << '"' << line << '"';
  }
  // A very long line is answered, and its word quoted short.
  const std::string longLine = "D 8 " + std::string(1000000, 'F') + " 0 1 0 0";
  const std::string answer = AnswerRequestLine(longLine);
  EXPECT_EQ(answer.rfind("error: ", 0), 0u);
  EXPECT_LT(answer.size(), 200u);
  // Control bytes are shown escaped, so the answer stays one readable line.
  EXPECT_EQ(
      AnswerRequestLine(std::string("\x01\r\xff\"z", 5)),
      "error: expected an edit descriptor and a value (or a D or E request), got \"\\x01\\x0D\\xFF\\x22z\"");
}

// Blank and comment lines get an empty answer. A line with several values gets one answer per
// value, joined by line ends with none after the last, and an error for one value leaves the
// others answered.
TEST(EditDriver, LinesAsPeopleTypeThem) {
  const LineCase cases[] = {
      {"blank line: no answer", "", ""},
      {"blanks and a tab: no answer", "   \t \r", ""},
      {"comment: no answer", "# ES15.6 0.1", ""},
      {"indented comment: no answer", "  \t# note", ""},
      {"several values, one answer each", "F6.2 1 -2.5 0.125", "\"  1.00\"\n\" -2.50\"\n\"  0.12\""},
      {"an error among values keeps the others", "F6.2 1 x 2",
       "\"  1.00\"\nerror: expected a number, inf, nan or #bits, got \"x\"\n\"  2.00\""},
      {"a blank after a comma", "RU, F4.0 1.5", "\"  2.\""},
      {"blanks around commas", "RU , 1P , E10.2 0.125", "\"  1.25E-01\""},
      {"a D exponent", "F6.2 1.5D0", "\"  1.50\""},
      {"a bit pattern's length is its kind", "ES12.4 #3F800000 #3FF8000000000000",
       "\"  1.0000E+00\"\n\"  1.5000E+00\""},
      {"value and descriptor swapped", "0.1 ES15.6",
       "error: expected \"P\" after the scale factor 0 in \"0.1\" (0.1 is a value and ES15.6 a descriptor: "
       "write the descriptor first, as in \"ES15.6 0.1\")"},
      {"a bad descriptor answers each value", "E15 1 2",
       "error: expected \".\" after the width in \"E15\"\nerror: expected \".\" after the width in \"E15\""},
      {"a descriptor alone", "RU, F4.0",
       "error: expected an edit descriptor and a value (or a D or E request), got \"RU,F4.0\""},
  };
  for (const LineCase& c : cases) EXPECT_EQ(AnswerRequestLine(c.line), c.answer) << c.label;
  // The descriptor read for one line is not carried over to a line that differs.
  RequestAnswerer answerer({});
  std::string out;
  EXPECT_FALSE(answerer.Answer("F6.2 1", &out));
  EXPECT_TRUE(answerer.Answer("F6 1", &out));
  EXPECT_FALSE(answerer.Answer("E10.2 1", &out));
  EXPECT_EQ(out, "\"  1.00\"\nerror: expected \".\" after the width in \"F6\"\n\"  0.10E+01\"\n");
}

TEST(EditDriver, FieldParsers) {
  // ParseHexWord needs a 0x or 0X prefix and at least one digit, and it rejects nine digits.
  EXPECT_EQ(ParseHexWord("0x8384FF00"), 0x8384FF00u);
  EXPECT_EQ(ParseHexWord("0X1"), 1u);
  EXPECT_EQ(ParseHexWord("0x"), std::nullopt);
  EXPECT_EQ(ParseHexWord("8384FF00"), std::nullopt);
  EXPECT_EQ(ParseHexWord("0x123456789"), std::nullopt);
  // ParseDecimal's bounds are inclusive and it accepts a leading plus sign. The kind is given in
  // bytes, so "32" is refused.
  EXPECT_EQ(ParseDecimal("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
  EXPECT_EQ(ParseDecimal("2147483648", INT32_MIN, INT32_MAX), std::nullopt);
  EXPECT_EQ(ParseDecimal("+7", 0, 9), 7);
  EXPECT_EQ(ParseDecimal("", 0, 9), std::nullopt);
  EXPECT_EQ(ParseRealKind("16"), RealKind::Binary128);
  EXPECT_EQ(ParseRealKind("32"), std::nullopt);
  // The pattern is read without regard to case and split into the high and low 64-bit halves.
  const auto v = ParseBitPattern(RealKind::Binary128, "3fff0000000000000000000000000001");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->bits.hi, 0x3FFF000000000000u);
  EXPECT_EQ(v->bits.lo, 1u);
  // Fields are split on blanks, tabs and CR, and empty fields are dropped.
  const std::vector<std::string_view> words = SplitFields(" a\tbb  c \r");
  EXPECT_EQ(words, (std::vector<std::string_view>{"a", "bb", "c"}));
}

TEST(EditDriver, BinaryAnswersEveryLineInOrder) {
  const std::string input = ::testing::TempDir() + "qmr_edit_input.txt";
  {
    // The file mixes a blank line, a CR LF line end and a final line with no line end. The blank
    // line gets no answer, which leaves four output lines.
    std::ofstream in(input, std::ios::binary);
    in << "D 8 3FC0000000000000 0 2 0 0\n"
       << "nonsense\n"
       << "\n"
       << "D 4 00000001 0 8 0 0\r\n"
       << "D 8 3FF0000000000000 0 1 0 0";  // no final line end
  }
  // The binary's path comes from QMR_EDIT_BINARY, and the shell feeds it the file on standard
  // input.
  const std::string command = std::string(QMR_EDIT_BINARY) + " < " + input;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) output += buf;
  // Two of the answers are errors: the status says so.
  const int status = pclose(pipe);
  // Exit status 1 reports that an error was answered, yet every other line was still answered.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output,
            "0 0 0 12\n"
            "error: expected an edit descriptor and a value (or a D or E request), got \"nonsense\"\n"
            "0 0 -44 14012985\n"
            "0 0 1 1\n");
}

#if !defined(QMR_SANITIZED_BUILD)  // the sanitizers' shadow memory needs the address space
// In a child whose address space is capped at what it uses, with the heap's
// free top given back, the wide field's buffer cannot be had: that value is
// answered with the no-memory error, the values beside it and the next line
// with their fields, and nothing aborts.
TEST(EditDriverDeathTest, ValueWithoutMemoryIsAnsweredAndTheRestToo) {
  // The block runs in a child process. It exits with 3 if statm cannot be read, 4 if the limit
  // cannot be set, 1 on a wrong result and 0 on success.
  EXPECT_EXIT(
      {
        RequestAnswerer answerer({});
        std::string answers;
        answers.reserve(4096);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
          // The first field of /proc/self/statm is the process's total size in pages.
          if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
          std::fclose(statm);
        }
        if (pages == 0) std::_Exit(3);
        malloc_trim(0);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
        const bool anyError = answerer.Answer("F8.2 1 #3FF0000000000000", &answers) |
                              answerer.Answer("F100000.2 1", &answers) | answerer.Answer("F8.2 2", &answers);
        const std::string expected =
            "\"    1.00\"\n\"    1.00\"\nerror: no memory to answer this request\n\"    2.00\"\n";
        std::_Exit(anyError && answers == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace qmr::tools
