// Formatted write statements on real units: the report's eight formatted
// records, the walk as the records show it, and the statement's errors.
#include "statements/formatted_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/format_assembly.h"
#include "numeric/binary128.h"
#include "records/formatted_field.h"
#include "records/statement_options.h"
#include "records/write_items.h"
#include "units/open_unit.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "units/unit_table.h"
#include "console/console_unit.h"
#include "report/report_formats.h"

namespace qmr {
namespace {

using namespace qmr::test;

// One call of a statement: its item list and the item it passes.
struct Call {
  // Item list bytes handed to Begin or Transmit: a kind code, a second byte, the terminator
  // telling whether more items follow, then 0; a call without an item puts the terminator first
  // instead.
  std::uint8_t list[4] = {};
  // Text of a character item; RunStatement passes its size and data, so no terminating NUL is
  // relied on.
  std::string text;
  // Raw bytes of a numeric item, aligned to 16 so a 16-byte real can be read from them in place.
  alignas(16) unsigned char value[16] = {};
};

// Kind code 56 is the one RunStatement treats as a character item, passing a CharacterArgument
// instead of the value bytes.
Call Text(std::string text, std::uint8_t terminator) {
  Call call;
  const std::uint8_t list[4] = {56, 4, terminator, 0};
  std::memcpy(call.list, list, 4);
  call.text = std::move(text);
  return call;
}

template <class T>
Call Value(ItemKind kind, T value, std::uint8_t terminator) {
  // The item is copied bytewise into value, so it may be at most 16 bytes.
  static_assert(sizeof(T) <= 16);
  Call call;
  const std::uint8_t list[4] = {static_cast<std::uint8_t>(kind), 1, terminator, 0};
  std::memcpy(call.list, list, 4);
  std::memcpy(call.value, &value, sizeof value);
  return call;
}

Call R4(float v, std::uint8_t t) { return Value(ItemKind::Real4, v, t); }
Call R8(double v, std::uint8_t t) { return Value(ItemKind::Real8, v, t); }
Call R16(Binary128 v, std::uint8_t t) { return Value(ItemKind::Real16, v, t); }
// No item: list[0] holds the terminator itself, and the other list bytes stay zero.
Call NoItem(std::uint8_t terminator) {
  Call call;
  call.list[0] = terminator;
  return call;
}

constexpr std::uint8_t kMore = kMoreItems;
constexpr std::uint8_t kEnd = kEndOfStatement;

// The first Call begins the statement on unit with options and the format program, and each later
// Call passes one more item; the calls' terminators decide where the statement ends, so the last
// one should carry kEnd.
void RunStatement(std::int32_t unit, const Bytes& program, const std::vector<Call>& calls,
                  std::uint32_t options = kStatementOptions) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    // Rebuilt for each call, so the address passed for a character item points at it only during
    // that call.
    CharacterArgument argument{static_cast<std::int32_t>(call.text.size()), call.text.data()};
    // Character items are passed as the address of their size and data pair, numeric ones as the
    // address of their raw bytes.
    const void* address = call.list[0] == 56 ? static_cast<const void*>(&argument) : call.value;
    if (i == 0) {
      FormattedWrite::Begin(unit, options, call.list, address, program.data());
    } else {
      FormattedWrite::Transmit(call.list, address);
    }
  }
}

Bytes Of(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Reads the whole file in binary, so CRLF terminators come back unchanged; the tests compare every
// record written so far.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The file unit every test writes to; the messages name it "unit 12".
constexpr std::int32_t kUnit = 12;

class FormattedWriteTest : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp and connects unit 12 to records.txt in it, with
  // the status UNKNOWN given as text and length.
  void SetUp() override {
    char pattern[] = "/tmp/qmr-formatted-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    path_ = directory_ + "/records.txt";
    std::string failedName;
    const IoFailure result = OpenUnit(kUnit, path_.data(), path_.size(), "UNKNOWN", 7, &failedName);
    // A false IoFailure means success; otherwise its number is printed.
    ASSERT_FALSE(result) << result.number;
    // The table entry lets tests reach the unit's record area and read-only flag directly.
    unit_ = FindUnit(kUnit);
    ASSERT_NE(unit_, nullptr);
  }
  // Units are closed before the directory, and with it every file the test wrote, is removed.
  void TearDown() override {
    CloseAllUnits();
    std::filesystem::remove_all(directory_);
  }
  std::string Records() const { return ReadFile(path_); }
  // The unit's limits as TROV_FMT_RECL would make them fixed.
  void FixRecordLength() {
    // Only lengthGiven changes: the current limit stays, but it may no longer grow, which the
    // tests against a given length rely on.
    RecordGeometry geometry = unit_->area.Geometry();
    geometry.lengthGiven = true;
    unit_->area.SetGeometry(geometry);
  }

  std::string directory_;
  std::string path_;
  OutputUnit* unit_ = nullptr;
};

// Binary128 items for the fifth and sixth report records, each built from two 64-bit halves.
const Binary128 kOnePlus128 = MakeBinary128(0x3FFF000000000000, 1);
const Binary128 kOneMinus128 = MakeBinary128(0x3FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF);

struct ReportRecordCase {
  Bytes program;
  std::vector<Call> calls;
  std::string record;
};

// The six nearest records as the report writes them: the caption with the
// terminator 2, then the value with the terminator 1.
TEST_F(FormattedWriteTest, NearestRecordsOfTheReport) {
  // Each case is one statement whose record follows those of the cases before it, so expected
  // grows by one CRLF-ended record per case.
  const ReportRecordCase cases[] = {
      {Of(formats::kFormat1),
       {Text(" nearest(1., +)=", kMore), R4(std::nextafter(1.0f, 2.0f), kEnd)},
       " nearest(1., +)=   1.000000E+00"},
      {Of(formats::kFormat2),
       {Text(" nearest(1., -)=", kMore), R4(std::nextafter(1.0f, 0.0f), kEnd)},
       " nearest(1., -)=   9.999999E-01"},
      {Of(formats::kFormat3),
       {Text(" nearest(1.D0, +)=", kMore), R8(std::nextafter(1.0, 2.0), kEnd)},
       " nearest(1.D0, +)=   1.000000000000000D+00"},
      {Of(formats::kFormat4),
       {Text(" nearest(1.D0, -)=", kMore), R8(std::nextafter(1.0, 0.0), kEnd)},
       " nearest(1.D0, -)=   9.999999999999999D-01"},
      {Of(formats::kFormat5),
       {Text(" nearest(1.Q0, +)=", kMore), R16(kOnePlus128, kEnd)},
       " nearest(1.Q0, +)=     1." + std::string(33, '0') + "D+00"},
      {Of(formats::kFormat6),
       {Text(" nearest(1.Q0, -)=", kMore), R16(kOneMinus128, kEnd)},
       " nearest(1.Q0, -)=     9." + std::string(33, '9') + "D-01"},
  };
  std::string expected;
  for (const ReportRecordCase& c : cases) {
    RunStatement(kUnit, c.program, c.calls);
    expected += c.record + "\r\n";
    EXPECT_EQ(Records(), expected);
  }
  // Each record is caption plus field: 16 + 15 = 31, 18 + 24 = 42 and 18 + 44 = 62.
  EXPECT_EQ(cases[0].record.size(), 31u);
  EXPECT_EQ(cases[2].record.size(), 42u);
  EXPECT_EQ(cases[4].record.size(), 62u);
}

// On a unit with a given record length (the area of TROV_FMT_RECL), a move
// alone past the limit writes nothing and so is no error; a field after it
// still is (RecordMayNotGrowPastAGivenLength).
TEST_F(FormattedWriteTest, AMoveAlonePastAGivenLengthIsNoError) {
  // The first statement writes "x" and moves to 300, yet the record ends after "x"; in the second,
  // the move back to 2 puts "c" over "b", so that record is "ac".
  FixRecordLength();
  RunStatement(kUnit, Program({FormatBegin(), AItem(), ShortU16(0x41, 300), FormatEnd()}), {Text("x", kEnd)});
  RunStatement(
      kUnit, Program({FormatBegin(), AItem(), ShortU16(0x41, 300), ShortU16(0x41, 2), AItem(), FormatEnd()}),
      {Text("ab", kMore), Text("c", kEnd)});
  EXPECT_EQ(Records(), "x\r\nac\r\n");
}

// A record begins blank where the records before it wrote, whether they
// went out or wait in the area.
TEST_F(FormattedWriteTest, ANewRecordIsBlankWhereTheLastOneWrote) {
  // The first record is "abcdef"; after the slash, the move to 5 leaves four blanks before "x",
  // and the next statement's move to 3 leaves two blanks, not the "ab" of the longer record
  // before.
  RunStatement(kUnit, Program({FormatBegin(), AItem(), SlashItem(), ShortU16(0x41, 5), AItem(), FormatEnd()}),
               {Text("abcdef", kMore), Text("x", kEnd)});
  RunStatement(kUnit, Program({FormatBegin(), ShortU16(0x41, 3), AItem(), FormatEnd()}), {Text("y", kEnd)});
  EXPECT_EQ(Records(), "abcdef\r\n    x\r\n  y\r\n");
}

TEST_F(FormattedWriteTest, ConsoleFormatsOnAFileUnit) {
  // Format 7 starts with an empty record, then writes caption and file name as one record; format
  // 8 writes its text alone.
  RunStatement(kUnit, Of(formats::kFormat7),
               {Text(" Fisier de rezultate: ", kMore), Text("Dorurerur-QMR.rez", kEnd)});
  RunStatement(kUnit, Of(formats::kFormat8), {Text(" Apasa orice tasta", kEnd)});
  EXPECT_EQ(Records(), "\r\n Fisier de rezultate: Dorurerur-QMR.rez\r\n Apasa orice tasta\r\n");
}

// The console unit is connected by the first statement addressed to it.
TEST_F(FormattedWriteTest, ConsoleUnitConnectedAtFirstUse) {
  const std::string capture = directory_ + "/console.txt";
  // Standard output is flushed before fd 1 is moved to the capture file, so earlier buffered
  // output stays out of it; the saved copy puts fd 1 back afterwards.
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ::dup2(fd, 1);
  RunStatement(kConsoleUnit, Of(formats::kFormat7),
               {Text(" Fisier de rezultate: ", kMore), Text("Dorurerur-QMR.rez", kEnd)});
  RunStatement(kConsoleUnit, Of(formats::kFormat8), {Text(" Apasa orice tasta", kEnd)});
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fd);
  // The console unit gives the same bytes as the file unit, CRLF included.
  EXPECT_EQ(ReadFile(capture), "\r\n Fisier de rezultate: Dorurerur-QMR.rez\r\n Apasa orice tasta\r\n");
}

struct StatementCase {
  const char* name;
  Bytes program;
  std::vector<Call> calls;
  std::string records;  // what the file holds after the statement
};

TEST_F(FormattedWriteTest, WalkAsTheRecordsShowIt) {
  // e is E15.6 without a scale factor; the cases share one file, so each case's records follow
  // those of the cases before it.
  const Bytes e = EItem(15, 6);
  // In the reversion case k = 1 still applies after reversion, so 2.0 prints as 2.000000E+00 in a
  // second record, like 1.0 in the first.
  const StatementCase cases[] = {
      {"a descriptor held pending across calls",
       Of(formats::kFormat1),
       {NoItem(kMore), Text(" nearest(1., +)=", kMore), NoItem(kMore), R4(1.5f, kEnd)},
       " nearest(1., +)=   1.500000E+00\r\n"},
      {"format end held pending, leftover items start a new record",
       Program({FormatBegin(), AItem(), FormatEnd()}),
       {Text("ab", kMore), Text("cd", kMore), Text("ef", kEnd)},
       "ab\r\ncd\r\nef\r\n"},
      {"reversion to the top-level group keeps k",
       Program({FormatBegin(), AItem(), ScaleFactor(1), GroupBegin(1), e, GroupEnd(), FormatEnd()}),
       {Text("x", kMore), R8(1.0, kMore), R8(2.0, kEnd)},
       "x   1.000000E+00\r\n   2.000000E+00\r\n"},
      {"/ gives an empty record",
       Program({FormatBegin(), AItem(), SlashItem(2), AItem(), FormatEnd()}),
       {Text("x", kMore), Text("y", kEnd)},
       "x\r\n\r\ny\r\n"},
      {"/ after the last item still ends a record",
       Program({FormatBegin(), AItem(), SlashItem(), AItem(), FormatEnd()}),
       {Text("x", kEnd)},
       "x\r\n\r\n"},
      {": stops when the list is done",
       Program({FormatBegin(), AItem(), ColonItem(), SlashItem(), AItem(), FormatEnd()}),
       {Text("x", kEnd)},
       "x\r\n"},
      {": held pending, then passed",
       Program({FormatBegin(), AItem(), ColonItem(), AItem(), FormatEnd()}),
       {Text("x", kMore), Text("y", kEnd)},
       "xy\r\n"},
      {"descriptors outnumber the items: nothing after the first unused one",
       Program({FormatBegin(), AItem(), e, Literal("never"), SlashItem(), FormatEnd()}),
       {Text("x", kEnd)},
       "x\r\n"},
      {"a statement without items writes an empty record", Of(formats::kFormat8), {NoItem(kEnd)}, "\r\n"},
      {"A of length 0 writes nothing",
       Program({FormatBegin(), AItem(), AItem(), FormatEnd()}),
       {Text("", kMore), Text("x", kEnd)},
       "x\r\n"},
      {"A keeps trailing blanks", Of(formats::kFormat8), {Text("ab  ", kEnd)}, "ab  \r\n"},
      {"Aw pads on the left and cuts on the right",
       Program({FormatBegin(), AwItem(5), AwItem(3), FormatEnd()}),
       {Text("ab", kMore), Text("abcdef", kEnd)},
       "   ababc\r\n"},
      {"a field overflow under the system's options",
       Program({FormatBegin(), EItem(5, 2), FormatEnd()}),
       {R8(1.0, kEnd)},
       "*****\r\n"},
      {"Ew.dEe",
       Program({FormatBegin(), Long(0x20, 1, 12, 3, 3), FormatEnd()}),
       {R8(1.0, kEnd)},
       "  0.100E+001\r\n"},
      {"binary32 under D",
       Program({FormatBegin(), DItem(24, 15), FormatEnd()}),
       {R4(1.5f, kEnd)},
       "   0.150000000000000D+01\r\n"},
  };
  std::string expected;
  for (const StatementCase& c : cases) {
    // Standard error is captured for each case, and none may print a message, not even the field
    // overflow, which the system's options leave silent.
    testing::internal::CaptureStderr();
    RunStatement(kUnit, c.program, c.calls);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    expected += c.records;
    // ASSERT stops at the first wrong case, since every later comparison contains its records.
    ASSERT_EQ(Records(), expected) << c.name;
  }
}

// k is 0 again at the next statement on the unit.
TEST_F(FormattedWriteTest, ScaleFactorEndsWithTheStatement) {
  // Under scale factor 2, 1.0 shows as 10.00000E-01; the next statement, without one, gives
  // 0.100000E+01.
  RunStatement(kUnit, Program({FormatBegin(), ScaleFactor(2), EItem(15, 6), FormatEnd()}), {R8(1.0, kEnd)});
  RunStatement(kUnit, Program({FormatBegin(), EItem(15, 6), FormatEnd()}), {R8(1.0, kEnd)});
  EXPECT_EQ(Records(), "   10.00000E-01\r\n   0.100000E+01\r\n");
}

struct ModeCase {
  Bytes modes;
  double value;
  const char* field;
};

// Sign, rounding and decimal modes reach the editor (E12.2 unless noted).
TEST_F(FormattedWriteTest, ModesReachTheField) {
  // RD is tried on -0.125 and 0.125, giving -0.13 and 0.12, so its direction depends on the sign;
  // DC prints a decimal comma, and DP after it gives the point back.
  const ModeCase cases[] = {
      {Bytes{}, 0.125, "    0.12E+00"},
      {Short(0x3C), 0.125, "   +0.12E+00"},                          // SP
      {Program({Short(0x3C), Short(0x3D)}), 0.125, "    0.12E+00"},  // SP, SS
      {Program({Short(0x3C), Short(0x3E)}), 0.125, "    0.12E+00"},  // SP, S
      {Short(0x64), 0.125, "    0.13E+00"},                          // RU
      {Short(0x65), -0.125, "   -0.13E+00"},                         // RD
      {Short(0x65), 0.125, "    0.12E+00"},
      {Short(0x66), 0.375, "    0.37E+00"},                         // RZ
      {Short(0x67), 0.125, "    0.12E+00"},                         // RN
      {Short(0x68), 0.125, "    0.13E+00"},                         // RC
      {Short(0x69), 0.375, "    0.38E+00"},                         // RP
      {Short(0x6A), -1.25, "   -0,12E+01"},                         // DC
      {Program({Short(0x6A), Short(0x6B)}), 1.25, "    0.12E+01"},  // DC, DP
  };
  std::string expected;
  for (const ModeCase& c : cases) {
    // The mode items go before E12.2 in a single program; the empty modes entry gives the program
    // without any.
    RunStatement(kUnit, Program({FormatBegin(), c.modes, EItem(12, 2), FormatEnd()}), {R8(c.value, kEnd)});
    expected += std::string(c.field) + "\r\n";
    ASSERT_EQ(Records(), expected) << c.field;
  }
}

// Option bit 24: integers under a real descriptor are the real of their size.
TEST_F(FormattedWriteTest, IntegersOfRealSizeUnderE) {
  // Both integers print 0.150000E+01, the record E15.6 gives the real 1.5.
  const Bytes program = Program({FormatBegin(), EItem(15, 6), FormatEnd()});
  RunStatement(kUnit, program, {Value(ItemKind::Int4, std::uint32_t{0x3FC00000}, kEnd)});
  RunStatement(kUnit, program, {Value(ItemKind::Int8, std::uint64_t{0x3FF8000000000000}, kEnd)});
  EXPECT_EQ(Records(), "   0.150000E+01\r\n   0.150000E+01\r\n");
}

TEST_F(FormattedWriteTest, CharacterItemGrowsTheRecord) {
  // 300 characters and a 15-wide field make a 315-character record on a unit whose length was not
  // given, so the area grows instead of the statement failing.
  const std::string caption(300, 'c');
  RunStatement(kUnit, Program({FormatBegin(), AItem(), ScaleFactor(1), EItem(15, 6), FormatEnd()}),
               {Text(caption, kMore), R8(1.0, kEnd)});
  EXPECT_EQ(Records(), caption + "   1.000000E+00\r\n");
  // 300 passes 133 by 167: the area grows by the largest of 167, 512 and 134 / 8.
  EXPECT_EQ(unit_->area.Geometry().recordLimit, 133 + 512);
  EXPECT_EQ(unit_->area.Geometry().recordBufferLength, 134 + 512);
  // A record exactly as long as the limit needs no growth.
  const std::int32_t limit = unit_->area.Geometry().recordLimit;
  RunStatement(kUnit, Of(formats::kFormat8), {Text(std::string(static_cast<std::size_t>(limit), 'x'), kEnd)});
  EXPECT_EQ(unit_->area.Geometry().recordLimit, limit);
  EXPECT_EQ(Records(),
            caption + "   1.000000E+00\r\n" + std::string(static_cast<std::size_t>(limit), 'x') + "\r\n");
}

TEST_F(FormattedWriteTest, FieldUpToTheGivenRecordLength) {
  FixRecordLength();
  // 118 caption characters and format 1's 15-wide field fill the given length 133 exactly, which
  // is allowed; one character more ends with 66 in RecordMayNotGrowPastAGivenLength.
  const std::string caption(133 - 15, 'c');
  RunStatement(kUnit, Of(formats::kFormat1), {Text(caption, kMore), R4(1.0f, kEnd)});
  EXPECT_EQ(Records(), caption + "   1.000000E+00\r\n");
}

// Deferred conversion error: only with option bit 25 clear, reported after
// the record is out, and the run goes on.
TEST_F(FormattedWriteTest, ConversionErrorWhenNotSwitchedOff) {
  // E5.2 cannot hold 1.0 and writes five asterisks, as in the walk case, but with
  // kOptionNoConversionError cleared a message numbered 63 is printed too, while the record is
  // still completed with "b".
  const Bytes program = Program({FormatBegin(), AItem(), EItem(5, 2), AItem(), FormatEnd()});
  testing::internal::CaptureStderr();
  RunStatement(kUnit, program, {Text("a", kMore), R8(1.0, kMore), Text("b", kEnd)},
               kStatementOptions & ~kOptionNoConversionError);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("(63)"), std::string::npos) << messages;
  EXPECT_NE(messages.find("output conversion error, unit 12"), std::string::npos) << messages;
  EXPECT_EQ(Records(), "a*****b\r\n");
  // The next statement runs normally.
  RunStatement(kUnit, Of(formats::kFormat8), {Text("next", kEnd)});
  EXPECT_EQ(Records(), "a*****b\r\nnext\r\n");
}

using FormattedWriteDeathTest = FormattedWriteTest;

TEST_F(FormattedWriteDeathTest, ReadOnlyUnitFailsBeforeAnyText) {
  // The flag is set in the child only; the parent's file stays empty because the child stops
  // before writing any text.
  EXPECT_EXIT(
      {
        unit_->readOnly = true;
        RunStatement(kUnit, Of(formats::kFormat8), {Text("text", kEnd)});
      },
      testing::ExitedWithCode(47), "severe \\(47\\): write to READONLY file, unit 12");
  EXPECT_EQ(Records(), "");
}

TEST_F(FormattedWriteDeathTest, RecordMayNotGrowPastAGivenLength) {
  // Both children end with 66: 134 characters under format 8, and 119 + 15 = 134 under format 1,
  // each one past the given length 133.
  EXPECT_EXIT(
      {
        FixRecordLength();
        RunStatement(kUnit, Of(formats::kFormat8), {Text(std::string(134, 'x'), kEnd)});
      },
      testing::ExitedWithCode(66), "severe \\(66\\): output statement overflows record, unit 12");
  EXPECT_EXIT(
      {
        FixRecordLength();
        RunStatement(kUnit, Of(formats::kFormat1), {Text(std::string(119, 'c'), kMore), R4(1.0f, kEnd)});
      },
      testing::ExitedWithCode(66), "severe \\(66\\)");
}

struct FailureCase {
  const char* name;
  Bytes program;
  std::vector<Call> calls;
  std::uint32_t options;
  int number;
  std::string recordsBefore;  // what reached the file before the failure
};

TEST_F(FormattedWriteDeathTest, StatementFailures) {
  // e is E15.6 alone; noMapping clears kOptionMapKindBySize, so a 4-byte integer under E becomes
  // an error, unlike in IntegersOfRealSizeUnderE.
  const Bytes e = Program({FormatBegin(), EItem(15, 6), FormatEnd()});
  const std::uint32_t noMapping = kStatementOptions & ~kOptionMapKindBySize;
  const FailureCase cases[] = {
      {"character item under E", e, {Text("x", kEnd)}, kStatementOptions, 61, ""},
      {"1-byte integer under E", e, {Value(ItemKind::Int1, std::int8_t{1}, kEnd)}, kStatementOptions, 61, ""},
      {"2-byte integer under E",
       e,
       {Value(ItemKind::Int2, std::int16_t{1}, kEnd)},
       kStatementOptions,
       61,
       ""},
      {"4-byte integer under E without mapping",
       e,
       {Value(ItemKind::Int4, std::int32_t{1}, kEnd)},
       noMapping,
       61,
       ""},
      {"real under A", Of(formats::kFormat8), {R8(1.0, kEnd)}, kStatementOptions, 61, ""},
      {"Q", Program({FormatBegin(), Short(0x44), FormatEnd()}), {NoItem(kEnd)}, kStatementOptions, 62, ""},
      {"F without a width is not edited",
       Program({FormatBegin(), ShortU16(0x4B, 1), FormatEnd()}),
       {R8(1.0, kEnd)},
       kStatementOptions,
       62,
       ""},
      {"no item opcode",
       Program({FormatBegin(), Short(0x74), FormatEnd()}),
       {NoItem(kEnd)},
       kStatementOptions,
       62,
       ""},
      {"items left and no data edit descriptor",
       Program({FormatBegin(), SlashItem(), FormatEnd()}),
       {Text("x", kEnd)},
       kStatementOptions,
       105,
       "\r\n"},
      {"items left and none in the group reverted to",
       Program({FormatBegin(), AItem(), GroupBegin(1), SlashItem(), GroupEnd(), FormatEnd()}),
       {Text("x", kMore), Text("y", kEnd)},
       kStatementOptions,
       105,
       "x\r\n"},
  };
  // Each case's child must exit with the failure's number, and its message must contain that
  // number as "severe (n)".
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const FailureCase& c = cases[i];
    // Each failure runs on a unit of its own file, opened in the child.
    const std::string path = directory_ + "/failure" + std::to_string(i) + ".txt";
    // The child closes the fixture's unit and opens unit 12 on the case's own file, so the parent
    // can read what the failure left by path; if opening fails, no statement runs and the expected
    // exit cannot happen.
    EXPECT_EXIT(
        {
          CloseAllUnits();
          std::string failedName;
          if (!OpenUnit(kUnit, path.data(), path.size(), "UNKNOWN", 7, &failedName)) {
            RunStatement(kUnit, c.program, c.calls, c.options);
          }
        },
        testing::ExitedWithCode(c.number), "severe \\(" + std::to_string(c.number) + "\\)")
        << c.name;
    // recordsBefore holds the records the statement finished before failing: the slash case leaves
    // one empty record, the reversion case leaves "x".
    EXPECT_EQ(ReadFile(path), c.recordsBefore) << c.name;
  }
}

}  // namespace
}  // namespace qmr
