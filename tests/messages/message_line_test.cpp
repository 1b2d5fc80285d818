// The message line of a run-time error: severity prefixes, the catalog texts
// with their arguments, the CR LF at its end, and the catalog itself.
#include <gtest/gtest.h>

#include <string>

#include "messages/message_catalog.h"
#include "messages/message_line.h"
#include "messages/message_text.h"

namespace qmr {
namespace {

std::string Line(int number, const MessageArguments& arguments) {
  static MessageText text;
  text.Clear();
  AppendMessageLine(text, number, arguments);
  return std::string(text.View());
}

TEST(MessageLine, PrefixTextAndArguments) {
  struct Case {
    int number;
    MessageArguments arguments;
    const char* line;
  };
  const Case cases[] = {
      {9,
       {1, "/home/u/Dorurerur-QMR.rez", {}},
       "trovik: severe (9): permission to access file denied, unit 1, file /home/u/Dorurerur-QMR.rez\r\n"},
      {38, {-1, "CONOUT$", {}}, "trovik: severe (38): error during write, unit -1, file CONOUT$\r\n"},
      {63,
       {-2147483647 - 1, "x", {}},
       "trovik: error (63): output conversion error, unit -2147483648, file x\r\n"},
      {200, {0, {}, "control-BREAK"}, "trovik: error (200): program aborting due to control-BREAK event\r\n"},
      {41, {}, "trovik: severe (41): insufficient virtual memory\r\n"},
      {99, {}, "trovik: severe (99): TROV_FMT_RECL environment variable has erroneous syntax\r\n"},
      // An empty name stays empty; nothing else is put in its place.
      {28, {7, "", {}}, "trovik: severe (28): CLOSE error, unit 7, file \r\n"},
      // Control characters of a quoted value are escaped, other bytes kept.
      {30,
       {1, "a\nb\tc\x7f\\x\xc3\xa9", {}},
       "trovik: severe (30): open failure, unit 1, file a\\x0Ab\\x09c\\x7F\\x\xc3\xa9\r\n"},
      // A number the catalog lacks is severe, so nothing unknown lets the run go on.
      {4321, {}, "trovik: severe (4321): unknown run-time error\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.number, c.arguments), c.line) << c.number;
  }
}

TEST(MessageLine, SeverityPrefixes) {
  const std::pair<Severity, const char*> cases[] = {
      {Severity::None, "trovik: "},
      {Severity::Info, "trovik: info (12): "},
      {Severity::Warning, "trovik: warning (12): "},
      {Severity::Error, "trovik: error (12): "},
      {Severity::Severe, "trovik: severe (12): "},
  };
  for (const auto& [severity, prefix] : cases) {
    MessageText text;
    AppendSeverityPrefix(text, severity, 12);
    EXPECT_EQ(text.View(), prefix);
  }
}

TEST(MessageLine, TerminatorWarningIsASeverityTwoEntry) {
  // The settings raise their terminator warning under this number; the run
  // must go on after it.
  const std::string line = Line(180, {});
  EXPECT_EQ(line.rfind("trovik: warning (180): TRV_FMT_TERMINATOR", 0), 0u) << line;
  EXPECT_EQ(SeverityOf(180), Severity::Warning);
}

// Every message the program can meet, as users and scripts know them.
TEST(MessageCatalog, EntriesTheProgramCanRaise) {
  struct Entry {
    int number;
    Severity severity;
    const char* text;
  };
  const Entry entries[] = {
      {9, Severity::Severe, "permission to access file denied, unit %d, file %s"},
      {10, Severity::Severe, "cannot overwrite existing file, unit %d, file %s"},
      {28, Severity::Severe, "CLOSE error, unit %d, file %s"},
      {29, Severity::Severe, "file not found, unit %d, file %s"},
      {30, Severity::Severe, "open failure, unit %d, file %s"},
      {38, Severity::Severe, "error during write, unit %d, file %s"},
      {41, Severity::Severe, "insufficient virtual memory"},
      {42, Severity::Severe, "no such device, unit %d, file %s"},
      {43, Severity::Severe, "file name specification error, unit %d, file %s"},
      {45, Severity::Severe, "keyword value error in OPEN statement, unit %d, file %s"},
      {47, Severity::Severe, "write to READONLY file, unit %d, file %s"},
      {63, Severity::Error, "output conversion error, unit %d, file %s"},
      {66, Severity::Severe, "output statement overflows record, unit %d, file %s"},
      {99, Severity::Severe, "TROV_FMT_RECL environment variable has erroneous syntax"},
      {106, Severity::Severe, "TROV_BLOCKSIZE environment variable has erroneous syntax"},
      {107, Severity::Severe, "TROV_BUFFERCOUNT environment variable has erroneous syntax"},
      {200, Severity::Error, "program aborting due to %s event"},
  };
  for (const Entry& e : entries) {
    const CatalogEntry* found = FindMessage(e.number);
    ASSERT_NE(found, nullptr) << e.number;
    EXPECT_EQ(found->severity, e.severity) << e.number;
    EXPECT_STREQ(found->text, e.text) << e.number;
  }
  // The format and connection errors of formatted statements end the run too.
  for (int number : {61, 62, 105, 257, 259}) {
    ASSERT_NE(FindMessage(number), nullptr) << number;
    EXPECT_EQ(FindMessage(number)->severity, Severity::Severe) << number;
  }
  EXPECT_EQ(FindMessage(0), nullptr);
  EXPECT_EQ(FindMessage(39), nullptr);
  EXPECT_EQ(FindMessage(100000), nullptr);
}

TEST(MessageText, CutAtTheLimit) {
  MessageText text;
  const std::string name(kMessageLimit, 'n');
  AppendMessageLine(text, 29, {1, name, {}});
  ASSERT_EQ(text.Size(), kMessageLimit);
  const std::string prefix = "trovik: severe (29): file not found, unit 1, file ";
  EXPECT_EQ(text.View().substr(0, prefix.size()), prefix);
  EXPECT_EQ(text.View().substr(prefix.size()), name.substr(0, kMessageLimit - prefix.size()));
  // A full text takes nothing more, formatted or not.
  text.Append("more");
  text.AppendFormatted("%d", 5);
  EXPECT_EQ(text.Size(), kMessageLimit);
  EXPECT_EQ(text.View().back(), 'n');
}

TEST(MessageText, FormattedTextCutOneByteBeforeTheLimit) {
  // The formatted piece is cut exactly where the room ends, not one short
  // (vsnprintf's terminating zero has to go somewhere).
  MessageText text;
  text.Append(std::string(kMessageLimit - 3, 'a'));
  text.AppendFormatted("%s", "xyzw");
  ASSERT_EQ(text.Size(), kMessageLimit);
  EXPECT_EQ(text.View().substr(kMessageLimit - 4), "axyz");
}

}  // namespace
}  // namespace qmr
