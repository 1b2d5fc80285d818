// The console lines and the key wait as a user meets them: qmr on a
// pseudo-terminal that is its controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kConsoleOnTerminal =
    "\r\r\n Fisier de rezultate: Dorurerur-QMR.rez\r\r\n Apasa orice tasta\r\r\n";

RunOptions OnTerminal(const std::string& typedBeforeStart) {
  return RunOptions::Of({QMR_BINARY}).OnTerminal(typedBeforeStart);
}

// qmr under a shell on the same terminal, followed by `after`.
RunOptions InShell(const std::string& before, const std::string& after, const std::string& typedBeforeStart) {
  RunOptions options = OnTerminal(typedBeforeStart);
  options.argv = {"/bin/sh", "-c", before + std::string(QMR_BINARY) + "; " + after};
  return options;
}

TEST(Console, KeyTypedBeforeTheStartEndsTheWaitAtOnce) {
  TempDir dir;
  // Output processing off on the terminal, so the test sees the bytes the
  // program wrote: CR CR LF for each record.
  const RunResult run = RunProgram(dir.path(), InShell("stty -onlcr; exec ", "", "k"));
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal, "k" + kConsoleOnTerminal);  // the key's echo, then the lines
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, RedirectedStandardOutputGetsThePlainRecords) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.stdoutOnTerminal = false;
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, kConsoleRecords);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal.find(kPrompt), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// Standard output redirected to a file: the console lines replace what
// follows the position they are written at, and a file opened for appending
// (">>") keeps everything it held.
TEST(Console, StandardOutputInAFileKeepsWhatComesBeforeTheLines) {
  const std::string old = "earlier lines\n" + std::string(500, '.');
  const struct {
    const char* command;  // qmr's place in it, then where its output goes
    std::string expected;
  } cases[] = {
      {"{ QMR; } >> out.txt", old + kConsoleRecords},
      {"{ echo first; QMR; } > out.txt", "first\n" + kConsoleRecords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    WriteFileBytes(dir / "out.txt", old);
    std::string command = c.command;
    command.replace(command.find("QMR"), 3, QMR_BINARY);
    RunOptions options = OnTerminal("k");
    options.argv = {"/bin/sh", "-c", command};
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), c.expected);
  }
}

// The wait does not end by itself; a key typed a second later ends it, and
// that key stays unread for the next program on the terminal.
TEST(Console, WaitGoesOnUntilAKeyAndLeavesTheKeyUnread) {
  TempDir dir;
  bool promptShown = false;
  bool endedWithoutKey = true;
  RunOptions options = InShell("", "echo END-OF-QMR; dd bs=1 count=1 2>/dev/null | od -An -c", "");
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(10));
    std::this_thread::sleep_for(milliseconds(1000));
    terminal.Drain();
    endedWithoutKey = terminal.output().find("END-OF-QMR") != std::string::npos;
    terminal.Type("z");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal;
  EXPECT_FALSE(endedWithoutKey) << run.terminal;
  ASSERT_FALSE(run.timedOut) << run.terminal;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  // The key was not echoed while waiting; the next reader got it.
  const std::string afterWait = After(run.terminal, "END-OF-QMR");
  EXPECT_NE(afterWait.find('z'), std::string::npos) << run.terminal;
  const std::string duringWait = After(run.terminal, kPrompt);
  EXPECT_EQ(duringWait.substr(0, duringWait.find("END-OF-QMR")).find('z'), std::string::npos) << run.terminal;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, ArrowKeyEndsTheWait) {
  TempDir dir;
  bool promptShown = false;
  RunOptions options = InShell("", "echo END-OF-QMR", "");
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(10));
    terminal.Type("\x1b[A");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal;
  ASSERT_FALSE(run.timedOut) << run.terminal;
  EXPECT_NE(run.terminal.find("END-OF-QMR"), std::string::npos);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(Console, KeyEndsTheWaitWhenNoDescriptorIsLeftForTheTerminal) {
  TempDir dir;
  // Four descriptors: the standard three and the result file. The terminal
  // is still the standard input.
  bool promptShown = false;
  RunOptions options = InShell("ulimit -n 4 && exec ", "", "");
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(10));
    terminal.Type("k");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal << run.err;
  ASSERT_FALSE(run.timedOut) << "the key was not seen\n" << run.terminal;
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, PrintFileTakesTheLinesAndTheTerminalShowsNone) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.set = {{"TRV_PRINT", "console.txt"}};
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFileBytes(dir / "console.txt"), kConsoleRecords);
  EXPECT_EQ(run.terminal, "k");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, PrintToTheNullDeviceDiscardsTheLines) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.set = {{"TRV_PRINT", "nul.lst"}};  // the device word is the part before the last "."
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal, "k");
  EXPECT_FALSE(std::filesystem::exists(dir / "nul.lst"));
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, PrintFileThatCannotBeOpenedIsReportedWithItsName) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.set = {{"TRV_PRINT", "missing/console.txt"}};
  options.stdoutOnTerminal = false;
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 29);
  const std::string path = (std::filesystem::canonical(dir.path()) / "missing/console.txt").string();
  EXPECT_NE(run.err.find("trovik: severe (29): file not found, unit -1, file " + path), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// A name the user gave is quoted with its control characters escaped: a
// line end in it must not forge a message line of its own.
TEST(Console, ControlCharactersOfAPrintFileNameAreEscapedInTheMessage) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.set = {{"TRV_PRINT", "missing/a\r\ntrovik: severe (0): forged\x1b[2J\x7f"}};
  options.stdoutOnTerminal = false;
  options.set.push_back({"TRV_DISABLE_STACK_TRACE", "yes"});
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 29);
  const std::string path = (std::filesystem::canonical(dir.path()) / "missing/a").string();
  EXPECT_EQ(run.err, "trovik: severe (29): file not found, unit -1, file " + path +
                         "\\x0D\\x0Atrovik: severe (0): forged\\x1B[2J\\x7F\r\r\n");
}

// A TRV_PRINT name is at most 256 characters once its surrounding blanks
// are gone. A longer one is refused whole: cut to 256 it would name another
// file, here one that exists and must stay as it was.
TEST(Console, PrintFileNameThatDoesNotFitEndsWithFortyThreeAndTouchesNoFile) {
  TempDir dir;
  const std::string folders = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  std::filesystem::create_directories(dir / folders);
  const std::string cut = folders + std::string(256 - folders.size(), 'f');
  const std::string fits = folders + std::string(256 - folders.size(), 'h');
  WriteFileBytes(dir / cut, "precious");

  const std::string tooLong = cut + std::string(300 - cut.size(), 'g');
  RunOptions options = OnTerminal("k");
  options.set = {{"TRV_PRINT", tooLong}};
  options.stdoutOnTerminal = false;
  RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 43);
  EXPECT_NE(
      run.err.find("trovik: severe (43): file name specification error, unit -1, file " + tooLong + "\r\r\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFileBytes(dir / cut), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir / tooLong));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());

  // Blanks around a name of exactly 256 characters do not count.
  options.set = {{"TRV_PRINT", "   " + fits + "  "}};
  run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / fits), kConsoleRecords);
  EXPECT_EQ(ReadFileBytes(dir / cut), "precious");
}

TEST(Console, NoStandardOutputDropsTheLinesAndKeepsThemOutOfTheReport) {
  TempDir dir;
  RunOptions options = OnTerminal("k");
  options.closeStdout = true;
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Console, TerminalModeIsRestoredAfterANormalEnd) {
  TempDir dir;
  const RunResult run = RunProgram(dir.path(), InShell("", "stty -a", "k"));
  ASSERT_FALSE(run.timedOut);
  const std::string stty = After(run.terminal, kPrompt);
  ASSERT_NE(stty.find("icanon"), std::string::npos) << run.terminal;
  EXPECT_TRUE(FlagOn(stty, "icanon")) << stty;
  EXPECT_TRUE(FlagOn(stty, "echo")) << stty;
  EXPECT_TRUE(FlagOn(stty, "isig")) << stty;
}

TEST(Console, CtrlCDuringTheWaitEndsTheRunAndRestoresTheTerminal) {
  TempDir dir;
  bool promptShown = false;
  // The shell keeps running after the interrupt to look at the terminal.
  RunOptions options = InShell("trap : INT; ", "stty -a", "");
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(10));
    terminal.Type("\x03");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal;
  ASSERT_FALSE(run.timedOut) << run.terminal;
  const std::string stty = After(run.terminal, kPrompt);
  EXPECT_TRUE(FlagOn(stty, "icanon")) << stty;
  EXPECT_TRUE(FlagOn(stty, "echo")) << stty;
}

}  // namespace
}  // namespace qmr::test
