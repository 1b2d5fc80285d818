// The command lines of both programs: qmr's and qmr-edit's --help and
// --version, qmr ignoring every other argument list, and qmr-edit refusing
// stray arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::seconds;

// Builds the argv list with the program path first and the given arguments after it, in order; for
// example, WithArguments(QMR_BINARY, {"-h", "x"}) gives {QMR_BINARY, "-h", "x"}, and an empty list
// gives the program alone.
std::vector<std::string> WithArguments(const char* program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

TEST(QmrCommandLine, HelpAndVersionAnswerAtOnceAndLeaveTheResultFileAlone) {
  const struct {
    std::vector<std::string> arguments;
    // For --help and -h only the start of standard output is compared; for --version the whole
    // output must equal it.
    std::string expectedStart;
  } cases[] = {
      {{"--help"}, "Usage: qmr [--help | -h | --version]\n"},
      {{"-h"}, "Usage: qmr [--help | -h | --version]\n"},
      {{"--version"}, std::string("qmr ") + QMR_VERSION + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // Each case gets a fresh directory, so a result file left by one case cannot hide a write by
    // the next.
    TempDir dir;
    // The older report is a sentinel: it must read back byte for byte the same once the run is
    // over.
    WriteFileBytes(dir / kResultFile, "an older report\r\n");
    // On a terminal, so a run that went on to the key wait would never end.
    const RunOptions options =
        RunOptions::Of(WithArguments(QMR_BINARY, c.arguments), seconds(15)).OnTerminal().StdoutCaptured();
    const RunResult run = RunProgram(dir.path(), options);
    // Asserted, so a run cut off at 15 seconds skips the other checks; the terminal text it
    // printed shows where it stopped.
    ASSERT_FALSE(run.timedOut) << run.terminal;
    EXPECT_EQ(run.exitStatus, 0);
    // If the output is shorter than expected, substr returns all of it and the comparison fails.
    EXPECT_EQ(run.out.substr(0, c.expectedStart.size()), c.expectedStart) << run.out;
    if (c.arguments[0] == "--version") {
      EXPECT_EQ(run.out, c.expectedStart);
    }
    EXPECT_EQ(run.err, "");
    // Nothing on the terminal: neither the console lines nor the prompt reached it.
    EXPECT_EQ(run.terminal, "");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), "an older report\r\n");
  }
}

// An answer lost on a full disk is a failure: said on standard error, and
// a status that is not 0.
TEST(QmrCommandLine, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    TempDir dir;
    const RunOptions options = RunOptions::Of(
        {"/bin/sh", "-c", std::string("exec ") + QMR_BINARY + " " + argument + " >/dev/full"}, seconds(15));
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "qmr: cannot write to standard output: No space left on device\n");
    // No result file at all: the failed answer did not go on to write the report.
    EXPECT_FALSE(std::filesystem::exists(dir / kResultFile));
  }
}

TEST(QmrCommandLine, EveryOtherArgumentListWritesTheReportAndWaits) {
  // These lists are near the recognized forms: both flags together, a flag plus an extra word, the
  // wrong case, a longer name and an empty string.
  const std::vector<std::string> argumentLists[] = {
      {"foo"}, {"--help", "--version"}, {"-h", "x"}, {"--HELP"}, {"--versions"}, {""},
  };
  for (const auto& arguments : argumentLists) {
    SCOPED_TRACE(arguments[0]);
    TempDir dir;
    bool promptShown = false;
    RunOptions options = RunOptions::Of(WithArguments(QMR_BINARY, arguments)).OnTerminal();
    // Runs while qmr is on the terminal: it waits up to 15 seconds for the prompt, then types a
    // key to end the wait.
    options.interact = [&](Terminal& terminal) {
      promptShown = terminal.WaitForOutput(kPrompt, seconds(15));
      terminal.Type("k");
    };
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_TRUE(promptShown) << run.terminal;
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
  }
}

TEST(QmrEditCommandLine, HelpVersionAndStrayArguments) {
  const std::string usage = "usage: qmr-edit [-v] [--kind 4|8|16] [DESCRIPTOR VALUE...]\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // exact, or the start of it when `outIsPrefix`
    bool outIsPrefix;
    std::string err;  // the start of standard error
  } cases[] = {
      {{"--help"}, 0, usage, true, ""},
      {{"-h"}, 0, usage, true, ""},
      {{"--version"}, 0, std::string("qmr-edit ") + QMR_VERSION + "\n", false, ""},
      {{"-x"}, 2, "", false, "qmr-edit: unknown option \"-x\"\n" + usage},
      {{"ES15.6"}, 2, "", false, "qmr-edit: a descriptor wants at least one value after it\n" + usage},
      {{"--help", "more"}, 2, "", false, "qmr-edit: --help and --version stand alone\n" + usage},
      {{"--version", "--help"}, 2, "", false, "qmr-edit: --help and --version stand alone\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempDir dir;
    const RunOptions options = RunOptions::Of(WithArguments(QMR_EDIT_BINARY, c.arguments), seconds(15));
    const RunResult run = RunProgram(dir.path(), options);
    // Asserted, because the exit status means nothing for a run ended by a signal.
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, c.status);
    if (c.outIsPrefix) {
      EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
      // The help text must go on past the usage line.
      EXPECT_GT(run.out.size(), c.out.size());
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    // Standard error is checked only by its start, the message followed by the usage text; a
    // status of 0 also requires it to be empty.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    }
  }
}

}  // namespace
}  // namespace qmr::test
