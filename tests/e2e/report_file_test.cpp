// The report as a user gets it: qmr run in an empty directory.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

// The run ends with a key wait: it runs on a terminal with a key already
// typed, and its standard output stays captured.
RunOptions Qmr() { return RunOptions::Of({QMR_BINARY}).OnTerminal("k").StdoutCaptured(); }

TEST(ReportFile, FreshDirectoryGetsTheWholeReport) {
  TempDir dir;
  const RunResult run = RunProgram(dir.path(), Qmr());
  ASSERT_FALSE(run.timedOut);
  const std::vector<std::string> got = SplitRecords(ReadFileBytes(dir / kResultFile));
  const std::vector<std::string> want = SplitRecords(ExpectedReport());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "record " << i + 1;
  }
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(ReportFile, LongerExistingFileIsCutAtTheFirstRecord) {
  TempDir dir;
  WriteFileBytes(dir / kResultFile, std::string(100000, 'x'));
  RunProgram(dir.path(), Qmr());
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(ReportFile, ShorterExistingFileIsReplacedWhole) {
  TempDir dir;
  WriteFileBytes(dir / kResultFile, "old\r\n");
  RunProgram(dir.path(), Qmr());
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(ReportFile, DirectoryInTheWayEndsWithAccessDenied) {
  TempDir dir;
  std::filesystem::create_directory(dir / kResultFile);
  const RunResult run = RunProgram(dir.path(), Qmr());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 9);
  const std::string path = ResultPath(dir.path());
  EXPECT_NE(run.err.find("trovik: severe (9): permission to access file denied, unit 1, file " + path),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(ReportFile, SecondCopyWhileTheFirstHoldsTheFileEndsWithReadOnlyAndLeavesItIntact) {
  TempDir dir;
  RunResult second;
  // The first copy is left in its key wait, still holding the file, while a
  // second copy runs in the same directory; then the first one's key comes.
  RunOptions first = Qmr();
  first.typedBeforeStart.clear();
  first.stdoutOnTerminal = true;
  first.interact = [&](Terminal& terminal) {
    ASSERT_TRUE(terminal.WaitForOutput("Apasa orice tasta", std::chrono::seconds(10)));
    second = RunProgram(dir.path(), Qmr());
    terminal.Type("k");
  };
  const RunResult run = RunProgram(dir.path(), first);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_TRUE(second.exited);
  EXPECT_EQ(second.exitStatus, 47);
  EXPECT_NE(second.err.find("trovik: severe (47): write to READONLY file, unit 1, file "), std::string::npos)
      << second.err;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(ReportFile, FileHeldByAnotherWriterIsLeftAsItWas) {
  TempDir dir;
  const std::string otherWriters = "another writer's records\r\n";
  WriteFileBytes(dir / kResultFile, otherWriters);
  const int fd = ::open((dir / kResultFile).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const RunResult run = RunProgram(dir.path(), Qmr());
  ::close(fd);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 47);
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), otherWriters);
}

}  // namespace
}  // namespace qmr::test
