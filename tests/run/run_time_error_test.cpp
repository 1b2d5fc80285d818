// Reporting run-time errors in a process of their own (death tests): what
// reaches the standard error stream, the log and the TROV0 file, the exit
// status of a severe error, and the finish's close failure.
#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/failing_calls.h"
#include "common/unit_fixture.h"
#include "platform/file_system.h"
#include "units/emit_record.h"
#include "units/output_unit.h"
#include "units/unit_table.h"
#include "messages/traceback_context.h"
#include "run/run_time.h"
#include "run/run_time_error.h"

namespace qmr::test {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The traceback's header line as it shows on the standard error stream, ended by CR LF. Several
// tests expect it right after the message line.
constexpr const char* kHeaderOnStream =
    "Image              PC        Routine            Line        Source             \r\n";

// Reads the whole file as raw bytes, so the CR and LF endings survive to be compared.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class RunTimeErrorTest : public UnitFileTest {
 protected:
  // Clears every variable that redirects, silences or changes the report, so each death test
  // starts from the defaults. Then it opens the traceback context, so that reports carry a
  // traceback unless a test turns it off.
  void SetUp() override {
    UnitFileTest::SetUp();
    for (const char* name :
         {"TROV0", "TRV_DIAGNOSTIC_LOG_FILE", "TRV_DISABLE_DIAGNOSTIC_DISPLAY", "TRV_DISABLE_STACK_TRACE",
          "TRV_ENABLE_VERBOSE_STACK_TRACE", "TBK_ENABLE_VERBOSE_STACK_TRACE"}) {
      ::unsetenv(name);
    }
    OpenTracebackContext();
  }
};

// Reports a message that returns, then leaves with a status of its own, so
// the death test can look at what the message wrote.
[[noreturn]] void ReportAndLeave(int number, const MessageArguments& arguments) {
  // Messages that return reach _exit(77). Exit code 77 tells the parent that the report came back
  // instead of ending the run.
  ReportRunTimeError(number, arguments);
  ::_exit(77);
}

// A severe error ends the run with its own number as the status. Its line ends CR CR LF and is
// followed by the traceback header.
TEST_F(RunTimeErrorTest, SevereErrorWritesLineAndTracebackAndEndsWithItsNumber) {
  EXPECT_EXIT(
      ReportRunTimeError(38, {1, "/r/Dorurerur-QMR.rez", {}}), ExitedWithCode(38),
      StartsWith(
          std::string("trovik: severe (38): error during write, unit 1, file /r/Dorurerur-QMR.rez\r\r\n") +
          kHeaderOnStream));
  // Only the low byte of a status reaches the parent; 257 is still a severe end.
  EXPECT_EXIT(ReportRunTimeError(257, {1, "f", {}}), ExitedWithCode(257 & 0xFF), HasSubstr("severe (257)"));
}

// TROV_BUFFERED holds "kept" in the unit. The file still holds it after the severe end, so the
// error's exit closes the units and writes their held records first.
TEST_F(RunTimeErrorTest, SevereErrorClosesTheUnitsWithTheirHeldRecords) {
  const std::string path = PathOf("held.txt").string();
  EXPECT_EXIT(
      {
        ::setenv("TROV_BUFFERED", "yes", 1);
        OutputUnit& unit = Open(3, "held.txt");
        unit.area.Begin();
        (void)unit.area.Put("kept", 4);
        (void)EmitRecord(unit);
        ReportRunTimeError(66, {3, path, {}});
      },
      ExitedWithCode(66), HasSubstr("severe (66)"));
  EXPECT_EQ(Contents("held.txt"), "kept\r\n");
}

// Error 63 returns to the caller (status 77) but still prints a traceback. Warning 180 returns
// without any traceback line.
TEST_F(RunTimeErrorTest, ErrorReturnsWithTracebackWarningWithout) {
  EXPECT_EXIT(
      ReportAndLeave(63, {-1, "CONOUT$", {}}), ExitedWithCode(77),
      StartsWith(std::string("trovik: error (63): output conversion error, unit -1, file CONOUT$\r\r\n") +
                 kHeaderOnStream));
  EXPECT_EXIT(ReportAndLeave(180, {}), ExitedWithCode(77),
              AllOf(StartsWith("trovik: warning (180): "), EndsWith("\r\r\n"), Not(HasSubstr("Image")),
                    Not(HasSubstr("\n\r\n"))));
}

// Three cases. The switch set to "true" drops the traceback, a closed traceback context drops it
// as well, and "no" keeps it.
TEST_F(RunTimeErrorTest, NoTracebackOutsideTheContextOrWhenSwitchedOff) {
  const std::string line = "trovik: severe (9): permission to access file denied, unit 1, file /d\r\r\n";
  EXPECT_EXIT(
      {
        ::setenv("TRV_DISABLE_STACK_TRACE", "true", 1);
        ReportRunTimeError(9, {1, "/d", {}});
      },
      ExitedWithCode(9), ::testing::Eq(line));
  EXPECT_EXIT(
      {
        CloseTracebackContext();
        ReportRunTimeError(9, {1, "/d", {}});
      },
      ExitedWithCode(9), ::testing::Eq(line));
  // A switch that does not read as true leaves the traceback on.
  EXPECT_EXIT(
      {
        ::setenv("TRV_DISABLE_STACK_TRACE", "no", 1);
        ReportRunTimeError(9, {1, "/d", {}});
      },
      ExitedWithCode(9), StartsWith(line + kHeaderOnStream));
}

// Either variable set to "Y" replaces the table header with the verbose dump, which starts at
// frame 0.
TEST_F(RunTimeErrorTest, VerboseTracebackEitherVariable) {
  for (const char* name : {"TRV_ENABLE_VERBOSE_STACK_TRACE", "TBK_ENABLE_VERBOSE_STACK_TRACE"}) {
    EXPECT_EXIT(
        {
          ::setenv(name, "Y", 1);
          ReportRunTimeError(29, {1, "/f", {}});
        },
        ExitedWithCode(29),
        StartsWith(
            "trovik: severe (29): file not found, unit 1, file /f\r\r\n"
            "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n--------- Frame # 0\r\nImage:"))
        << name;
  }
}

// With the display off, nothing reaches the standard error stream, yet the run still ends with
// status 9 and the log gets the message.
TEST_F(RunTimeErrorTest, DisplayOffStillEndsTheRunAndStillLogs) {
  const std::filesystem::path log = PathOf("diag.log");
  EXPECT_EXIT(
      {
        ::setenv("TRV_DISABLE_DIAGNOSTIC_DISPLAY", "y", 1);
        ::setenv("TRV_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
        ReportRunTimeError(9, {1, "/d", {}});
      },
      ExitedWithCode(9), ::testing::Eq(""));
  const std::string logged = ReadAll(log);
  // The log holds the text as built: the line ends CR LF, traceback lines LF.
  EXPECT_THAT(
      logged,
      StartsWith("trovik: severe (9): permission to access file denied, unit 1, file /d\r\n"
                 "Image              PC        Routine            Line        Source             \n"));
  // The doubled CR shows up only on the stream, never in the log.
  EXPECT_THAT(logged, Not(HasSubstr("\r\r\n")));
}

// The log's earlier content is kept. The warning and then the severe message are added after it,
// and the severe one ends the run with 41.
TEST_F(RunTimeErrorTest, LogIsAppendedToAndCreated) {
  const std::filesystem::path log = PathOf("diag.log");
  { std::ofstream(log, std::ios::binary) << "earlier\n"; }
  EXPECT_EXIT(
      {
        ::setenv("TRV_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
        ::setenv("TRV_DISABLE_STACK_TRACE", "1", 1);
        ReportRunTimeError(180, {});
        ReportRunTimeError(41, {});
      },
      ExitedWithCode(41), HasSubstr("trovik: severe (41): insufficient virtual memory\r\r\n"));
  const std::string logged = ReadAll(log);
  EXPECT_THAT(logged, StartsWith("earlier\ntrovik: warning (180): "));
  EXPECT_THAT(logged, EndsWith("\r\ntrovik: severe (41): insufficient virtual memory\r\n"));
}

// TROV0 sends the standard error stream to the file, added after its existing "before".
// FailIoStatement takes the unit, the file, the message number and the system errno.
TEST_F(RunTimeErrorTest, Trov0MovesTheStreamOnceAndAppends) {
  const std::filesystem::path file = PathOf("stderr.txt");
  { std::ofstream(file, std::ios::binary) << "before\n"; }
  EXPECT_EXIT(
      {
        ::setenv("TROV0", file.c_str(), 1);
        ::setenv("TRV_DISABLE_STACK_TRACE", "t", 1);
        ReportRunTimeError(180, {});
        // Only the first message redirects: a later change of TROV0 does nothing.
        ::setenv("TROV0", (file.string() + ".other").c_str(), 1);
        FailIoStatement(1, "/x", 38, ENOSPC);
      },
      ExitedWithCode(38), ::testing::Eq(""));
  const std::string text = ReadAll(file);
  EXPECT_THAT(text, StartsWith("before\ntrovik: warning (180): "));
  EXPECT_THAT(text, EndsWith("\r\r\ntrovik: No space left on device\r\n"
                             "trovik: severe (38): error during write, unit 1, file /x\r\r\n"));
  // The later TROV0 value never created a file.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".other"));
}

// A nonzero errno puts its system text line before the severe line. That line still reaches the
// stream with the display off, and the log starts with the severe line itself.
TEST_F(RunTimeErrorTest, SystemTextLineComesFirstShowsEvenWithDisplayOffAndIsNotLogged) {
  EXPECT_EXIT(
      FailIoStatement(1, "/r/f", 38, EFBIG), ExitedWithCode(38),
      StartsWith(
          "trovik: File too large\r\ntrovik: severe (38): error during write, unit 1, file /r/f\r\r\n"));
  const std::filesystem::path log = PathOf("diag.log");
  EXPECT_EXIT(
      {
        ::setenv("TRV_DISABLE_DIAGNOSTIC_DISPLAY", "1", 1);
        ::setenv("TRV_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
        FailIoStatement(1, "/r/f", 30, EIO);
      },
      ExitedWithCode(30), ::testing::Eq("trovik: Input/output error\r\n"));
  EXPECT_THAT(ReadAll(log), StartsWith("trovik: severe (30): open failure, unit 1, file /r/f\r\n"));
  // No system error, no system-text line.
  EXPECT_EXIT(FailIoStatement(1, "/r/f", 47, 0), ExitedWithCode(47),
              StartsWith("trovik: severe (47): write to READONLY file, unit 1, file /r/f\r\r\n"));
}

// Variables that only claim a debugger change nothing. Error 200 still returns (status 77), and
// severe 9 still ends the run.
TEST_F(RunTimeErrorTest, DebuggerClaimedByTheEnvironmentAloneStopsNothing) {
  EXPECT_EXIT(
      {
        ::setenv("TRV_DEBUGGER_IS_PRESENT", "1", 1);
        ::setenv("TRV__IS_DEBUGGER_PRESENT", "true", 1);
        ReportAndLeave(200, {0, {}, "control-C"});
      },
      ExitedWithCode(77), StartsWith("trovik: error (200): program aborting due to control-C event\r\r\n"));
  EXPECT_EXIT(
      {
        ::setenv("TRV_DEBUGGER_IS_PRESENT", "1", 1);
        ReportRunTimeError(9, {1, "/d", {}});
      },
      ExitedWithCode(9), StartsWith("trovik: severe (9)"));
}

// The child asks to be traced, so this parent is its debugger. Exit 3 means the system refused the
// tracing.
TEST_F(RunTimeErrorTest, ErrorStopsInAnAttachedDebuggerAndGoesOn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::setenv("TRV_DISABLE_DIAGNOSTIC_DISPLAY", "1", 1);
    ReportRunTimeError(63, {1, "f", {}});
    ::_exit(77);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "this system does not allow tracing";
  // The error stops the traced child with SIGTRAP instead of going on.
  ASSERT_TRUE(WIFSTOPPED(status)) << "no breakpoint for an error under a debugger";
  EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
  // The debugger lets it go on, without the signal.
  ASSERT_EQ(::ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 77);
}

using test::FailingClose;
using test::FullDiskWrite;

// The record is held in the unit, and writes start failing only after it was emitted, so the
// finish is the first to try writing it. That failure ends the process with 38 before _exit(0).
TEST_F(RunTimeErrorTest, FinishThatCannotWriteTheHeldRecordsEndsWithThirtyEight) {
  const std::string path = PathOf("r.txt").string();
  EXPECT_EXIT(
      {
        OutputUnit& unit = Open(1, "r.txt");
        unit.holdRecords = true;
        unit.area.Begin();
        (void)EmitRecord(unit);
        platform::Calls().write = &FullDiskWrite;
        (void)RunTimeFinish();
        ::_exit(0);
      },
      ExitedWithCode(38),
      ::testing::Eq(
          "trovik: No space left on device\r\ntrovik: severe (38): error during write, unit 1, file " + path +
          "\r\r\n"));
}

// With no unit open, the finish returns 0 and prints nothing. Exit code 5 reports that outcome.
TEST_F(RunTimeErrorTest, FinishWithNothingConnectedReturnsZero) {
  EXPECT_EXIT(::_exit(RunTimeFinish() == 0 ? 5 : 6), ExitedWithCode(5), ::testing::Eq(""));
}

// The finish closes unit 1, so FindUnit no longer finds it. The empty record reaches the file as
// CR LF.
TEST_F(RunTimeErrorTest, FinishClosesTheUnitsAndReturnsZero) {
  EXPECT_EXIT(
      {
        OutputUnit& unit = Open(1, "r.txt");
        unit.area.Begin();
        (void)EmitRecord(unit);
        ::_exit(RunTimeFinish() == 0 && FindUnit(1) == nullptr ? 5 : 6);
      },
      ExitedWithCode(5), ::testing::Eq(""));
  EXPECT_EQ(Contents("r.txt"), "\r\n");
}

// Even though SetUp opened the traceback context, the close failure at the finish prints only its
// message line and ends with 28.
TEST_F(RunTimeErrorTest, CloseFailureAtTheFinishIsSevereWithoutTraceback) {
  const std::string path = PathOf("r.txt").string();
  EXPECT_EXIT(
      {
        Open(1, "r.txt");
        platform::Calls().close = &FailingClose;
        (void)RunTimeFinish();
        ::_exit(0);
      },
      ExitedWithCode(28), ::testing::Eq("trovik: severe (28): CLOSE error, unit 1, file " + path + "\r\r\n"));
}

}  // namespace
}  // namespace qmr::test
