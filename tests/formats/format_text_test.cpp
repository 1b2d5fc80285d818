// The format-text compiler: descriptors to byte code, malformed texts to
// their messages, and the report's own formats compiled from their text.
#include "formats/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "formats/format_cursor.h"
#include "report/report_formats.h"

namespace qmr {
namespace {

// The program as 4-byte groups of hex digits, the way the byte code is
// written down elsewhere: "36000000 48000100 37000000" is (A).
std::string Hex(std::span<const std::uint8_t> program) {
  std::string out;
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02X", program[i]);
    out += byte;
  }
  return out;
}

constexpr const char* kBegin = "36000000 ";
constexpr const char* kEnd = " 37000000";

struct CodeCase {
  const char* text;
  const char* body;  // between format begin and format end
};

TEST(FormatText, DescriptorsCompileToTheirByteCode) {
  const CodeCase cases[] = {
      // Characters: A short with its repeat, long beyond 16 bits; Aw long.
      {"(A)", "48000100"},
      {"(2A)", "48000200"},
      {"(70000A)", "13000000 70110100 00000000"},
      {"(A10)", "1D000000 01000000 0A000000"},
      // Integers: Iw is Iw.1; the O, Z and B forms without m are the
      // first category of each, with m the second.
      {"(I4)", "25000001 01000000 04000000"},
      {"(I6.3)", "25000003 01000000 06000000"},
      {"(3I4)", "25000001 03000000 04000000"},
      {"(I5.0)", "25000000 01000000 05000000"},
      {"(B8)", "2B000000 01000000 08000000"},
      {"(B16.12)", "2C00000C 01000000 10000000"},
      {"(O6)", "27000000 01000000 06000000"},
      {"(O6.6)", "28000006 01000000 06000000"},
      {"(Z4)", "29000000 01000000 04000000"},
      {"(Z8.8)", "2A000008 01000000 08000000"},
      {"(L2)", "26000000 01000000 02000000"},
      // Reals: long items, e in byte 2 and d in byte 3.
      {"(F6.2)", "21000002 01000000 06000000"},
      {"(E15.6)", "1F000006 01000000 0F000000"},
      {"(E12.4E3)", "20000304 01000000 0C000000"},
      {"(D24.15)", "1E00000F 01000000 18000000"},
      {"(EN12.3)", "2E000003 01000000 0C000000"},
      {"(EN12.3E2)", "2F000203 01000000 0C000000"},
      {"(ES24.16)", "31000010 01000000 18000000"},
      {"(ES10.2E3)", "32000302 01000000 0A000000"},
      {"(G12.3)", "22000003 01000000 0C000000"},
      {"(G12.3E3)", "23000303 01000000 0C000000"},
      {"(4F8.3)", "21000003 04000000 08000000"},
      // Positioning: nX carries n as its repeat, the tabs as w.
      {"(5X)", "0B000000 05000000 00000000"},
      {"(T10)", "0C000000 01000000 0A000000"},
      {"(TL3)", "0D000000 01000000 03000000"},
      {"(TR2)", "0E000000 01000000 02000000"},
      // Literal text, padded to four bytes; a doubled quote is one quote.
      {"('x=', I3)", "1C000200 783D0000 25000001 01000000 03000000"},
      {"('it''s')", "1C000400 69742773"},
      {"(\"say \"\"hi\"\"\")", "1C000800 73617920 22686922"},
      {"('')", "1C000000"},
      // Records and control items.
      {"(/)", "47000100"},
      {"(3/)", "47000300"},
      {"(:)", "46000000"},
      {"(SP, SS, S)", "3C000000 3D000000 3E000000"},
      {"(RU, RD, RZ, RN, RC, RP)", "64000000 65000000 66000000 67000000 68000000 69000000"},
      {"(DC, DP, BN, BZ)", "6A000000 6B000000 3A000000 3B000000"},
      {"(-2P)", "0A000000 01000000 FEFFFFFF"},
      {"(+3P)", "0A000000 01000000 03000000"},
      // Groups, nesting, and the commas that may be left out.
      {"(2(I4, 1X), A)", "38000200 25000001 01000000 04000000 0B000000 01000000 00000000 39000000 48000100"},
      {"(2(3(A)))", "38000200 38000300 48000100 39000000 39000000"},
      {"()", ""},
      {"(1PE15.6)", "0A000000 01000000 01000000 1F000006 01000000 0F000000"},
      {"(A/A:A)", "48000100 47000100 48000100 46000000 48000100"},
      {"  ( rU , f 6 . 2 )  ", "64000000 21000002 01000000 06000000"},
  };
  for (const CodeCase& c : cases) {
    const FormatCompilation compiled = CompileFormatText(c.text);
    ASSERT_TRUE(compiled.ok()) << c.text << ": " << compiled.message;
    const std::string body = c.body;
    EXPECT_EQ(Hex(compiled.program), std::string(kBegin) + body + (body.empty() ? "37000000" : kEnd))
        << c.text;
  }
}

// Blanks are ignored everywhere outside literal text, inside a number or a
// keyword as much as between items: each text compiles to the same bytes as
// the text without its blanks. Inside literal text they are kept.
TEST(FormatText, BlanksInsideNumbersAndKeywordsAreIgnored) {
  const std::pair<const char*, const char*> cases[] = {
      {"(I 1 0)", "(I10)"},
      {"(R U, F6.2)", "(RU, F6.2)"},
      {"(E N 1 2 . 3 E 2)", "(EN12.3E2)"},
      {"(E S24.16)", "(ES24.16)"},
      {"(1 P E15.6)", "(1PE15.6)"},
      {"(- 2 P, F8.3)", "(-2P, F8.3)"},
      {"(2 (I 4, 1 X), A)", "(2(I4, 1X), A)"},
      {"(T L 3, T R\t2, T 1 0)", "(TL3, TR2, T10)"},
      {"(S P, S S, S, D C, D P, B N, B Z)", "(SP, SS, S, DC, DP, BN, BZ)"},
      {"(I6 . 3, Z 8 . 8, A 1 0, L 2, G1 2.3E 3)", "(I6.3, Z8.8, A10, L2, G12.3E3)"},
      {"(7 0 0 0 0 A, 3 /)", "(70000A, 3/)"},
      {"(' a b ' , I 4)", "(' a b ', I4)"},
  };
  for (const auto& [spaced, plain] : cases) {
    const FormatCompilation withBlanks = CompileFormatText(spaced);
    const FormatCompilation without = CompileFormatText(plain);
    ASSERT_TRUE(without.ok()) << plain << ": " << without.message;
    EXPECT_TRUE(withBlanks.ok()) << spaced << ": " << withBlanks.message;
    EXPECT_EQ(Hex(withBlanks.program), Hex(without.program)) << spaced;
  }
  // A literal keeps its blanks: two literals apart are two items, not one.
  EXPECT_EQ(CompileFormatText("('a' 'b')").message, "expected ',' or ')' at column 6");
}

// The same compiler runs in a constant expression (a literal format of the
// library is compiled while the program compiles) and gives the same bytes.
constexpr std::size_t CompiledSize(std::string_view text) {
  std::vector<std::uint8_t> program;
  detail::FormatCompiler compiler(text, program);
  return compiler.Run() ? program.size() : 0;
}
static_assert(CompiledSize("(A, 1P, E15.6)") == 36 && CompiledSize("(I 1 0)") == 20 && CompiledSize("(I4") == 0);

struct ErrorCase {
  std::string text;
  const char* message;
};

TEST(FormatText, MalformedTextsSayWhatAndWhere) {
  const ErrorCase cases[] = {
      {"", "expected '(' to open the format at column 1"},
      {"A", "expected '(' to open the format at column 1"},
      {"(I)", "expected a width after 'I' at column 3"},
      {"(I4", "expected ')' to close the format at column 4"},
      {"(I4))", "unexpected text after the format's closing ')' at column 5"},
      {"(I4 I5)", "expected ',' or ')' at column 5"},
      {"(I4,)", "expected an edit descriptor after ',' at column 5"},
      {"(,A)", "expected an edit descriptor, found ',' at column 2"},
      {"(F6)", "expected '.' and the digits after 'F6' at column 4"},
      {"(G10)", "expected '.' and the digits after 'G10' at column 5"},
      {"(E10.)", "expected the digits after 'E10.' at column 6"},
      {"(E10.3E)", "expected the exponent digits after 'E' at column 8"},
      {"(E10.3E0)", "the exponent digits after 'E' must be at least 1, not 0 at column 8"},
      {"(E10.300)", "the digits after 'E10.' must be at most 255, not 300 at column 6"},
      {"(I4.5)", "the minimum digits (5) exceed the width (4) at column 5"},
      {"(I0)", "a width after 'I' must be at least 1, not 0 at column 3"},
      {"(0I4)", "a repeat count must be at least 1 at column 2"},
      {"(I99999999999)", "number too large (above 2147483647) at column 3"},
      {"(200P)", "the scale factor must be between -128 and 127 at column 2"},
      {"(-P)", "expected a scale factor (a number and 'P') after the sign at column 3"},
      {"('abc)", "literal text not closed: no ' ends the text begun at column 2"},
      {"(2'ab')", "a repeat count cannot stand before literal text at column 3"},
      {"(2SP)", "a repeat count cannot stand before 'SP' at column 3"},
      {"(2T5)", "a repeat count cannot stand before 'T' at column 3"},
      {"(X)", "expected a count before 'X' at column 2"},
      {"(0X)", "the count of 'X' must be at least 1 at column 2"},
      {"(P)", "expected a scale factor before 'P' at column 2"},
      {"(T)", "expected a column count after 'T' at column 3"},
      {"(Q)", "unknown edit descriptor 'Q' at column 2"},
      {"(D10.3E2)", "expected ',' or ')' at column 7"},
      {"(2(A", "expected ')' to close the group opened at column 3 at column 5"},
      {"(" + std::string(17, '(') + "A" + std::string(18, ')'),
       "groups nested more than 16 deep at column 18"},
  };
  for (const ErrorCase& c : cases) {
    const FormatCompilation compiled = CompileFormatText(c.text);
    EXPECT_FALSE(compiled.ok()) << c.text;
    EXPECT_EQ(compiled.message, c.message) << c.text;
    EXPECT_TRUE(compiled.program.empty()) << c.text;
    EXPECT_EQ(compiled.message, std::string(compiled.message).substr(0, compiled.message.rfind(' ') + 1) +
                                    std::to_string(compiled.column))
        << c.text;
  }
}

TEST(FormatText, SixteenNestedGroupsAreAccepted) {
  const std::string text = "(" + std::string(16, '(') + "A" + std::string(17, ')');
  const FormatCompilation compiled = CompileFormatText(text);
  ASSERT_TRUE(compiled.ok()) << compiled.message;
  FormatCursor cursor;
  ResetFormatCursor(cursor, compiled.program.data());
  ASSERT_TRUE(NextFormatItem(cursor));
  EXPECT_EQ(cursor.current.category, FormatCategory::A);
}

// The report carries its eight formats as byte code; written as text they
// compile to exactly those bytes.
TEST(FormatText, TheReportsFormatsCompileToTheReportsByteCode) {
  struct ReportFormat {
    const char* text;
    std::span<const std::uint8_t> program;
  };
  const ReportFormat formats[] = {
      {"(A, 1P, E15.6)", formats::kFormat1},  {"(A, 1P, E15.6)", formats::kFormat2},
      {"(A, 1P, D24.15)", formats::kFormat3}, {"(A, 1P, D24.15)", formats::kFormat4},
      {"(A, 1P, D44.33)", formats::kFormat5}, {"(A, 1P, D44.33)", formats::kFormat6},
      {"(/, A, A)", formats::kFormat7},       {"(A)", formats::kFormat8},
  };
  for (const ReportFormat& f : formats) {
    const FormatCompilation compiled = CompileFormatText(f.text);
    ASSERT_TRUE(compiled.ok()) << f.text << ": " << compiled.message;
    EXPECT_EQ(Hex(compiled.program), Hex(f.program)) << f.text;
  }
}

// What the compiler accepts, the walk executes: the items come back in the
// order written, with their numbers, and format end returns to the last
// top-level group.
TEST(FormatText, TheWalkReturnsWhatTheTextSays) {
  const FormatCompilation compiled = CompileFormatText("(SP, 'v=', 2(I6.3, :, ES12.4E3), RU, F6.2)");
  ASSERT_TRUE(compiled.ok()) << compiled.message;
  FormatCursor cursor;
  ResetFormatCursor(cursor, compiled.program.data());
  std::vector<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(NextFormatItem(cursor)) << i;
    const FormatItem& item = cursor.current;
    seen.push_back(std::to_string(static_cast<int>(item.category)) + ":" + std::to_string(item.width) + "." +
                   std::to_string(item.digits) + "e" + std::to_string(item.exponent));
  }
  const std::vector<std::string> expected = {
      "28:2.0e0",                           // 'v='
      "37:6.3e0", "17:0.0e0", "50:12.4e3",  // first pass of the group
      "37:6.3e0", "17:0.0e0", "50:12.4e3",  // second pass
      "33:6.2e0", "2:0.0e0",                // F6.2, format end
      "37:6.3e0", "17:0.0e0", "50:12.4e3",  // reversion to the group
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(cursor.sign, SignMode::Plus);
  EXPECT_EQ(cursor.rounding, RoundingRequest::Up);
}

}  // namespace
}  // namespace qmr
