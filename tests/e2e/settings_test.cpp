// The channel settings as a user meets them: qmr run with TROV_FMT_RECL,
// TROV_BLOCKSIZE, TROV_BUFFERCOUNT, TROV_BUFFERED or TRV_FMT_TERMINATOR set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

namespace fs = std::filesystem;

const char* const kSettings[] = {"TROV_FMT_RECL", "TROV_BLOCKSIZE", "TROV_BUFFERCOUNT", "TROV_BUFFERED",
                                 "TRV_FMT_TERMINATOR"};

// A run that reaches the key wait: on a terminal with a key already typed,
// its standard output captured. Only the settings given are in effect.
RunOptions Qmr(std::vector<std::pair<std::string, std::string>> set) {
  RunOptions options = RunOptions::Of({QMR_BINARY}).OnTerminal("k").StdoutCaptured();
  for (const char* name : kSettings) {
    bool given = false;
    for (const auto& [variable, value] : set) given |= variable == name;
    if (!given) options.unset.emplace_back(name);
  }
  options.set = std::move(set);
  return options;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// ---------------------------------------------------------------------------
// Malformed numeric settings end the open of unit 1.

TEST(SettingsEndToEnd, MalformedRecordLengthEndsWith99BeforeTheFileIsTouched) {
  for (const char* value : {"abc", "-1", "1\t", "2147483648"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), Qmr({{"TROV_FMT_RECL", value}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 99);
    EXPECT_EQ(FirstLine(run.err),
              "trovik: severe (99): TROV_FMT_RECL environment variable has erroneous syntax\r\r\n")
        << run.err;
    EXPECT_NE(run.err.find("Image              PC"), std::string::npos) << "a severe error has its traceback";
    EXPECT_FALSE(fs::exists(dir / kResultFile));
    EXPECT_EQ(run.out, "");
  }
}

struct BufferSettingCase {
  const char* variable;
  const char* value;
  int status;
  const char* message;
};

// The file is created or opened first, then the open fails; nothing is
// written to it, so an older file keeps its contents and a new one is empty.
TEST(SettingsEndToEnd, MalformedBufferSettingsEndAfterTheFileIsOpened) {
  const BufferSettingCase cases[] = {
      {"TROV_BLOCKSIZE", "-1", 106, "TROV_BLOCKSIZE environment variable has erroneous syntax"},
      {"TROV_BLOCKSIZE", "2147467265", 106, "TROV_BLOCKSIZE environment variable has erroneous syntax"},
      {"TROV_BUFFERCOUNT", "128", 107, "TROV_BUFFERCOUNT environment variable has erroneous syntax"},
      {"TROV_BUFFERCOUNT", "x", 107, "TROV_BUFFERCOUNT environment variable has erroneous syntax"},
  };
  for (const BufferSettingCase& c : cases) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(c.variable) + "=" + c.value + (existing ? ", existing file" : ", no file"));
      TempDir dir;
      const std::string older = "an older report\r\nof two records\r\n";
      if (existing) WriteFileBytes(dir / kResultFile, older);
      const RunResult run = RunProgram(dir.path(), Qmr({{c.variable, c.value}}));
      ASSERT_TRUE(run.exited);
      EXPECT_EQ(run.exitStatus, c.status);
      EXPECT_EQ(FirstLine(run.err),
                "trovik: severe (" + std::to_string(c.status) + "): " + c.message + "\r\r\n")
          << run.err;
      ASSERT_TRUE(fs::exists(dir / kResultFile));
      EXPECT_EQ(ReadFileBytes(dir / kResultFile), existing ? older : "");
    }
  }
}

// Well-formed settings that leave the report as it is: a record length long
// enough for every record, buffer geometry, and holding records (also in a
// buffer so small that it is written many times over).
TEST(SettingsEndToEnd, SettingsThatKeepTheReport) {
  const std::vector<std::pair<std::string, std::string>> cases[] = {
      {{"TROV_FMT_RECL", "200"}},
      {{"TROV_FMT_RECL", "0"}},
      {{"TROV_FMT_RECL", " "}},
      {{"TROV_BLOCKSIZE", "1"}},
      {{"TROV_BLOCKSIZE", "0"}, {"TROV_BUFFERCOUNT", "127"}},
      {{"TROV_BUFFERED", "yes"}},
      {{"TROV_BUFFERED", "1"}, {"TROV_BLOCKSIZE", "512"}},
      {{"TROV_BUFFERED", "TRUE"}, {"TROV_FMT_RECL", "100"}, {"TROV_BUFFERCOUNT", "3"}},
      {{"TROV_BUFFERED", "no"}},
  };
  for (const auto& set : cases) {
    std::string label;
    for (const auto& [variable, value] : set) label += variable + "=\"" + value + "\" ";
    SCOPED_TRACE(label);
    TempDir dir;
    WriteFileBytes(dir / kResultFile, std::string(20000, 'x'));
    const RunResult run = RunProgram(dir.path(), Qmr(set));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
    EXPECT_EQ(run.out, kConsoleRecords);
  }
}

// ---------------------------------------------------------------------------
// A record length shorter than the report's records.
//
// The report's statements, recovered from its records: the list-directed
// field width of the numeric item each record ends with (0: the record is a
// caption only or empty; kFormatted: a formatted record).
constexpr int kFormatted = -1;

int FieldWidth(int statement) {
  switch (statement) {
    case 64:
    case 65:
    case 69:
    case 70:
    case 74:
    case 75: return kFormatted;
    case 46: return 5;   // Int1
    case 47: return 7;   // Int2
    case 49: return 22;  // Int8
    case 1:
    case 26:
    case 31:
    case 51:
    case 56:
    case 61:
    case 62:
    case 66:
    case 67:
    case 97:
    case 102: return 15;  // Real4
    case 2:
    case 27:
    case 32:
    case 52:
    case 57:
    case 71:
    case 72:
    case 98:
    case 103: return 24;  // Real8
    case 3:
    case 28:
    case 33:
    case 53:
    case 58:
    case 76:
    case 77:
    case 99:
    case 104: return 43;  // Real16
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 21:
    case 22:
    case 23:
    case 36:
    case 37:
    case 38:
    case 41:
    case 42:
    case 43:
    case 48:
    case 80:
    case 81:
    case 82:
    case 87:
    case 88:
    case 89:
    case 90:
    case 92:
    case 93:
    case 94: return 12;  // Int4
    default: return 0;
  }
}

// The records one list-directed statement (a caption, then possibly one
// numeric field) gives under the line limit `limit`, by the placement rules
// in their simplest form: the caption is the first item, so no separator.
std::vector<std::string> ListRecords(const std::string& caption, const std::string& field, int limit) {
  std::vector<std::string> out;
  std::string record;
  int room = limit;
  bool blankPending = true;
  if (!caption.empty()) {
    const int n = static_cast<int>(caption.size());
    if (room >= n) {
      record += ' ';
      --room;
      blankPending = false;
    }
    std::string rest = caption;
    while (static_cast<int>(rest.size()) > room) {
      if (blankPending) {
        record += ' ';
        --room;
        blankPending = false;
      }
      record += rest.substr(0, static_cast<std::size_t>(room));
      rest.erase(0, static_cast<std::size_t>(room));
      out.push_back(record);
      record.clear();
      room = limit;
      blankPending = true;
    }
    if (blankPending) {
      record += ' ';
      --room;
      blankPending = false;
    }
    record += rest;
    room -= static_cast<int>(rest.size());
  }
  if (!field.empty()) {
    if (static_cast<int>(field.size()) > room) {
      out.push_back(record);
      record.clear();
    }
    record += field;
  }
  if (record.empty()) record = " ";
  out.push_back(record);
  return out;
}

struct Broken {
  std::string file;     // the records the file must hold
  bool formattedFails;  // a formatted record longer than the record length ends the run
};

Broken ReportUnderRecordLength(int recordLength) {
  const std::vector<std::string> records = SplitRecords(ExpectedReport());
  Broken broken{"", false};
  for (int statement = 1; statement <= static_cast<int>(records.size()); ++statement) {
    const std::string& record = records[static_cast<std::size_t>(statement - 1)];
    const int width = FieldWidth(statement);
    std::vector<std::string> lines;
    if (width == kFormatted) {
      if (static_cast<int>(record.size()) > recordLength) {
        broken.formattedFails = true;
        return broken;
      }
      lines = {record};
    } else if (record == " ") {
      lines = ListRecords("", "", recordLength + 1);
    } else {
      const std::size_t captionEnd = record.size() - static_cast<std::size_t>(width);
      lines = ListRecords(record.substr(1, captionEnd - 1), record.substr(captionEnd), recordLength + 1);
    }
    for (const std::string& line : lines) broken.file += line + "\r\n";
  }
  return broken;
}

TEST(SettingsEndToEnd, TheOracleKeepsTheReportAtTheDefaultLineLimit) {
  // The line limit 80 with no record length given: every statement one record.
  const std::vector<std::string> records = SplitRecords(ExpectedReport());
  std::string rebuilt;
  for (int statement = 1; statement <= static_cast<int>(records.size()); ++statement) {
    const std::string& record = records[static_cast<std::size_t>(statement - 1)];
    const int width = FieldWidth(statement);
    if (width == kFormatted || record == " ") {
      rebuilt += record + "\r\n";
      continue;
    }
    const std::size_t captionEnd = record.size() - static_cast<std::size_t>(width);
    const std::vector<std::string> lines =
        ListRecords(record.substr(1, captionEnd - 1), record.substr(captionEnd), 80);
    ASSERT_EQ(lines.size(), 1u) << statement;
    rebuilt += lines[0] + "\r\n";
  }
  EXPECT_EQ(rebuilt, ExpectedReport());
}

// 62 leaves room for every formatted record (the longest has 62 characters)
// and breaks the longer list-directed ones at the line limit 63: captions
// split after 62 characters with the rest on a record of its own, captions of
// exactly 63 characters split after 62 as well, and Real16 fields moved to a
// record of their own. 73 breaks only the longest caption (74 characters).
TEST(SettingsEndToEnd, ShortRecordLengthBreaksListDirectedRecords) {
  for (const int recordLength : {62, 65, 73}) {
    SCOPED_TRACE(recordLength);
    const Broken expected = ReportUnderRecordLength(recordLength);
    ASSERT_FALSE(expected.formattedFails);
    ASSERT_TRUE(expected.file != ExpectedReport()) << "the record length must break some record";
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), Qmr({{"TROV_FMT_RECL", std::to_string(recordLength)}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> got = SplitRecords(ReadFileBytes(dir / kResultFile));
    const std::vector<std::string> want = SplitRecords(expected.file);
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      ASSERT_EQ(got[i], want[i]) << "record " << i + 1;
    }
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), expected.file);
    EXPECT_EQ(run.out, kConsoleRecords);
  }
}

// A formatted record may not pass the record length: error 66 on the first
// one that does, after every record before it (broken at the line limit n + 1,
// including Real16 fields wider than the line limit on records of their own).
TEST(SettingsEndToEnd, RecordLengthTooShortForAFormattedRecordEndsWith66) {
  for (const int recordLength : {40, 61}) {
    SCOPED_TRACE(recordLength);
    const Broken expected = ReportUnderRecordLength(recordLength);
    ASSERT_TRUE(expected.formattedFails);
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), Qmr({{"TROV_FMT_RECL", std::to_string(recordLength)}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 66);
    EXPECT_EQ(FirstLine(run.err), "trovik: severe (66): output statement overflows record, unit 1, file " +
                                      ResultPath(dir.path()) + "\r\r\n")
        << run.err;
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), expected.file);
    EXPECT_EQ(run.out, "");
  }
}

// ---------------------------------------------------------------------------
// Record terminators.

struct TerminatorCase {
  const char* value;
  const char* fileTerminator;
  const char* consoleTerminator;
};

TEST(SettingsEndToEnd, TerminatorRules) {
  const TerminatorCase cases[] = {
      {"LF", "\n", "\n"},          {"CR", "\r", "\r"},
      {"LF:1", "\n", "\r\n"},      {"CRLF;LF:0-5", "\n", "\r\n"},
      {"LF;CRLF:2-9", "\n", "\n"}, {"CRLF", "\r\n", "\r\n"},
      {"LF;LF:1", "\n", "\n"},
  };
  for (const TerminatorCase& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), Qmr({{"TRV_FMT_TERMINATOR", c.value}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), Replaced(ExpectedReport(), "\r\n", c.fileTerminator));
    EXPECT_EQ(run.out, Replaced(kConsoleRecords, "\r\n", c.consoleTerminator));
  }
}

TEST(SettingsEndToEnd, MalformedTerminatorWarnsOnceAndChangesNothing) {
  for (const char* value : {"LF;", "lf", "1,", "5-2", "LF:1,"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), Qmr({{"TRV_FMT_TERMINATOR", value}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    // One line, no traceback, although both units were opened.
    EXPECT_EQ(run.err,
              "trovik: warning (180): TRV_FMT_TERMINATOR environment variable has erroneous syntax, "
              "it is ignored\r\r\n");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
    EXPECT_EQ(run.out, kConsoleRecords);
  }
}

// On the terminal an LF terminator still ends the line: the text-mode write
// puts a CR before it (the terminal's own output processing is off here, so
// the bytes are the program's).
TEST(SettingsEndToEnd, LfTerminatorOnTheTerminalStillEndsLines) {
  TempDir dir;
  RunOptions options = Qmr({{"TRV_FMT_TERMINATOR", "LF"}});
  options.stdoutOnTerminal = true;
  options.argv = {"/bin/sh", "-c", std::string("stty -onlcr; exec ") + QMR_BINARY};
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.terminal, "k" + kConsoleRecords);
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), Replaced(ExpectedReport(), "\r\n", "\n"));
}

}  // namespace
}  // namespace qmr::test
