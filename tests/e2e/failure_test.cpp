// How qmr ends when something goes wrong, seen as a user sees it: the
// messages on the standard error stream (or where the environment sends
// them), the exit status, the result file, and the terminal afterwards.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "common/traceback_layout.h"
#include "e2e/harness.h"

namespace qmr::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader =
    "Image              PC        Routine            Line        Source             \r\n";

// A run that stops before the key wait needs no terminal.
RunOptions Qmr(std::vector<std::pair<std::string, std::string>> set = {}) {
  return RunOptions::Of({QMR_BINARY}).WithEnvironment(std::move(set));
}

// A run that reaches the key wait: on a terminal, the console lines shown there.
RunOptions OnTerminal() { return Qmr().OnTerminal(); }

// Checks that `text` is a traceback as the standard error stream shows it:
// the header, then frame lines ending CR LF, at least one of them in qmr's
// own code with its routine's name.
void ExpectTraceback(const std::string& text) {
  ASSERT_EQ(text.substr(0, std::string(kHeader).size()), kHeader) << text;
  std::size_t frames = 0;
  bool ownRoutine = false;
  for (std::size_t start = std::string(kHeader).size(), end; start < text.size(); start = end + 2) {
    end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated line in\n" << text;
    const std::string line = text.substr(start, end - start);
    if (line.empty() || line == "Stack trace terminated abnormally.") continue;
    EXPECT_TRUE(IsTracebackFrameLine(line)) << line;
    ownRoutine |= line.rfind("qmr                ", 0) == 0 && line.find("  qmr::") != std::string::npos;
    ++frames;
  }
  EXPECT_GE(frames, 3u) << text;
  EXPECT_TRUE(ownRoutine) << text;
}

// The first frame line of a traceback.
std::string FirstFrameLine(const std::string& text) {
  const std::size_t start = std::string(kHeader).size();
  return text.substr(start, text.find("\r\n", start) - start);
}

class DirectoryInTheWay : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(dir_ / kResultFile); }
  std::string Line() const {
    return "trovik: severe (9): permission to access file denied, unit 1, file " + ResultPath(dir_.path()) +
           "\r\r\n";
  }
  TempDir dir_;
};

TEST_F(DirectoryInTheWay, MessageLineThenTracebackAndStatusNine) {
  const RunResult run = RunProgram(dir_.path(), Qmr());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_EQ(run.out, "") << "nothing reaches the console";
  ASSERT_EQ(run.err.substr(0, Line().size()), Line()) << run.err;
  ExpectTraceback(run.err.substr(Line().size()));
  // The open is the report's own step: the reporting frames are not listed,
  // the traceback begins in the report's code where the open failed
  // (whichever of its routines the compiler kept as a frame of its own).
  const std::string first = FirstFrameLine(run.err.substr(Line().size()));
  const std::string source = "  run_report.cpp";
  EXPECT_TRUE(first.size() > source.size() && first.substr(first.size() - source.size()) == source)
      << run.err;
}

TEST_F(DirectoryInTheWay, StackTraceSwitchedOffLeavesTheLineAlone) {
  const RunResult run = RunProgram(dir_.path(), Qmr({{"TRV_DISABLE_STACK_TRACE", "true"}}));
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_EQ(run.err, Line());
}

TEST_F(DirectoryInTheWay, DisplaySwitchedOffShowsNothingAndStillEndsWithNine) {
  const RunResult run = RunProgram(dir_.path(), Qmr({{"TRV_DISABLE_DIAGNOSTIC_DISPLAY", "y"}}));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

TEST_F(DirectoryInTheWay, Trov0TakesTheMessagesAppended) {
  const fs::path file = dir_ / "messages.txt";
  WriteFileBytes(file, "earlier run\r\n");
  const RunResult run = RunProgram(dir_.path(), Qmr({{"TROV0", "messages.txt"}}));
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_EQ(run.err, "");
  const std::string text = ReadFileBytes(file);
  const std::string before = "earlier run\r\n" + Line();
  ASSERT_EQ(text.substr(0, before.size()), before) << text;
  ExpectTraceback(text.substr(before.size()));
}

TEST_F(DirectoryInTheWay, LogFileGetsACopy) {
  const fs::path log = dir_ / "diagnostics.log";
  const RunResult run = RunProgram(dir_.path(), Qmr({{"TRV_DIAGNOSTIC_LOG_FILE", log.string()}}));
  EXPECT_EQ(run.exitStatus, 9);
  ASSERT_EQ(run.err.substr(0, Line().size()), Line());
  // The log holds the text before the stream's CR insertion.
  std::string logged = ReadFileBytes(log);
  std::string shown;
  for (char c : logged) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  EXPECT_EQ(shown, run.err);
}

TEST_F(DirectoryInTheWay, VerboseTraceback) {
  const RunResult run = RunProgram(dir_.path(), Qmr({{"TBK_ENABLE_VERBOSE_STACK_TRACE", "1"}}));
  EXPECT_EQ(run.exitStatus, 9);
  const std::string verbose =
      Line() + "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n--------- Frame # 0\r\n";
  EXPECT_EQ(run.err.substr(0, verbose.size()), verbose) << run.err;
  EXPECT_NE(run.err.find("--------- Frame # 3\r\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Routine:        qmr::"), std::string::npos) << run.err;
}

// The offset just past the record that ends at or after `atLeast`.
std::size_t RecordBoundary(const std::string& report, std::size_t atLeast) {
  const std::size_t end = report.find("\r\n", atLeast >= 2 ? atLeast - 2 : 0);
  return end + 2;
}

TEST(FailedWrite, FileSizeLimitIsErrorThirtyEightWithTheSystemText) {
  const std::string report = ExpectedReport();
  // One limit on a record boundary, one in the middle of a record: either way
  // the records before the failing one are all in the file, and no part of
  // the failing one.
  const std::size_t boundary = RecordBoundary(report, 1000);
  for (const std::size_t limit : {boundary, boundary + 7}) {
    TempDir dir;
    RunOptions options = Qmr();
    options.fileSizeLimit = limit;
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_TRUE(run.exited) << "the size limit's signal must not end the run";
    EXPECT_EQ(run.exitStatus, 38);
    const std::string lines =
        "trovik: File too large\r\ntrovik: severe (38): error during write, unit 1, file " +
        ResultPath(dir.path()) + "\r\r\n";
    ASSERT_EQ(run.err.substr(0, lines.size()), lines) << run.err;
    ExpectTraceback(run.err.substr(lines.size()));
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), report.substr(0, boundary)) << "limit " << limit;
    EXPECT_EQ(run.out, "");
  }
}

TEST(FailedWrite, ConsoleOnAFullDeviceAfterTheWholeReport) {
  TempDir dir;
  const RunResult run = RunProgram(dir.path(), Qmr({{"TRV_PRINT", "/dev/full"}}));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 38);
  const std::string lines =
      "trovik: No space left on device\r\ntrovik: severe (38): error during write, unit -1, file "
      "/dev/full\r\r\n";
  ASSERT_EQ(run.err.substr(0, lines.size()), lines) << run.err;
  ExpectTraceback(run.err.substr(lines.size()));
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(FailedWrite, WithoutStandardErrorTheMessagesNeverReachTheResultFile) {
  // Started without descriptor 2, the result file would be opened as 2 and
  // receive the message and traceback of the failure that follows.
  TempDir dir;
  RunOptions options = Qmr({{"TRV_PRINT", "/dev/full"}});
  options.closeStderr = true;
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 38);
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// The standard output or error sent to the result file itself (appending,
// so that the shell cuts nothing): the run ends with 30 before the report,
// and the file keeps what it held, followed only by what the user sent
// there (the message, when it is the standard error).
TEST(StandardStreamOnTheResultFile, EndsWithThirtyAndWritesNoReport) {
  const std::string old = "an old report\r\n";
  for (const std::string stream : {"", "2"}) {
    SCOPED_TRACE("descriptor " + stream);
    TempDir dir;
    WriteFileBytes(dir / kResultFile, old);
    RunOptions options = Qmr({{"TRV_DISABLE_STACK_TRACE", "yes"}});
    options.argv = {"/bin/sh", "-c", "exec " + std::string(QMR_BINARY) + " " + stream + ">> " + kResultFile};
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_TRUE(run.exited) << run.signal;
    EXPECT_EQ(run.exitStatus, 30);
    const std::string messages =
        "trovik: The file is the standard output or standard error of this run.\r\n"
        "trovik: severe (30): open failure, unit 1, file " +
        ResultPath(dir.path()) + "\r\r\n";
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), stream == "2" ? old + messages : old);
    EXPECT_EQ(run.err, stream == "2" ? "" : messages);
    EXPECT_EQ(run.out, "");
  }
}

TEST(NormalEnd, NothingOnStandardErrorAndStatusZero) {
  TempDir dir;
  RunOptions options = OnTerminal();
  options.typedBeforeStart = "k";
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// Polls the terminal's local modes until `done` says yes or the time is up.
template <typename Done>
bool WaitForMode(int master, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    termios mode{};
    if (::tcgetattr(master, &mode) == 0 && done(mode.c_lflag)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct ControlEvent {
  const char* name;
  const char* typed;  // nullptr: the terminal is closed instead
  int status;
};

// Shown in test listings by name, not as the bytes of the struct.
void PrintTo(const ControlEvent& event, std::ostream* out) { *out << event.name; }

class ControlEventTest : public ::testing::TestWithParam<ControlEvent> {};

TEST_P(ControlEventTest, DuringTheKeyWait) {
  const ControlEvent event = GetParam();
  TempDir dir;
  RunOptions options = OnTerminal();
  bool waiting = false;
  bool restored = false;
  options.interact = [&](Terminal& terminal) {
    ASSERT_TRUE(terminal.WaitForOutput(kPrompt, std::chrono::seconds(15))) << terminal.output();
    // The key wait reads single keys without echo; wait until it does.
    waiting = WaitForMode(terminal.master(), [](tcflag_t flags) { return (flags & (ICANON | ECHO)) == 0; });
    if (event.typed == nullptr) {
      terminal.Hangup();
      return;
    }
    terminal.Type(event.typed);
    restored = WaitForMode(terminal.master(),
                           [](tcflag_t flags) { return (flags & (ICANON | ECHO)) == (ICANON | ECHO); });
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exitStatus, event.status);
  EXPECT_TRUE(waiting) << "the key wait never switched the terminal";
  if (event.typed != nullptr) {
    EXPECT_TRUE(restored) << "the terminal's mode was not restored";
  }
  const std::string line =
      std::string("trovik: error (200): program aborting due to ") + event.name + " event\r\r\n";
  ASSERT_EQ(run.err.substr(0, line.size()), line) << run.err;
  ExpectTraceback(run.err.substr(line.size()));
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

INSTANTIATE_TEST_SUITE_P(Events, ControlEventTest,
                         ::testing::Values(ControlEvent{"control-C", "\x03", 0},
                                           ControlEvent{"control-BREAK", "\x1c", 1},
                                           ControlEvent{"window-CLOSE", nullptr, 2}),
                         [](const auto& param) {
                           return std::string(param.param.typed == nullptr ? "Hangup"
                                              : param.param.status == 0    ? "ControlC"
                                                                           : "ControlBackslash");
                         });

}  // namespace
}  // namespace qmr::test
