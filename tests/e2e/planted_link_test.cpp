// Run as root in a shared directory (sticky, writable by everyone, as /tmp)
// where another user planted symbolic links under the names the run opens:
// the result file, TRV_PRINT, TROV0 and the diagnostic log. Each link leads
// to a file only root may write; none of them is followed, whatever the
// system's own fs.protected_symlinks says, and the file keeps its bytes. A
// link of root's own there is followed as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::seconds;

constexpr uid_t kAnotherUser = 65534;
const std::string kVictimBytes = "root's own, mode 0600\n";

struct Row {
  const char* label;
  const char* linkName;  // the name the link is planted under
  std::vector<std::pair<std::string, std::string>> environment;
  int status;
  std::string messageStart;  // the first line on standard error starts so ("" for none)
};

TEST(PlantedLink, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the link must belong to another user (lchown)";
  const std::string refusedResult = "trovik: severe (9): permission to access file denied, unit 1, file ";
  const std::string refusedConsole = "trovik: severe (9): permission to access file denied, unit -1, file ";
  const std::string badLength = "trovik: severe (99): TROV_FMT_RECL environment variable has erroneous syntax";
  const Row rows[] = {
      {"result file", kResultFile, {}, 9, refusedResult},
      {"TRV_PRINT", "console.txt", {{"TRV_PRINT", "console.txt"}}, 9, refusedConsole},
      // The message goes where it goes without the file: standard error.
      {"TROV0", "messages.txt", {{"TROV0", "messages.txt"}, {"TROV_FMT_RECL", "x"}}, 99, badLength},
      {"diagnostic log",
       "log.txt",
       {{"TRV_DIAGNOSTIC_LOG_FILE", "log.txt"}, {"TROV_FMT_RECL", "x"}},
       99,
       badLength},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    WriteFileBytes(dir / "victim", kVictimBytes);
    ASSERT_EQ(::chmod((dir / "victim").c_str(), 0600), 0);
    const std::filesystem::path link = dir / row.linkName;
    std::filesystem::create_symlink(dir / "victim", link);
    ASSERT_EQ(::lchown(link.c_str(), kAnotherUser, kAnotherUser), 0);

    // On a terminal with a key typed: a run that got past the open would
    // end its wait with status 0.
    RunOptions options = RunOptions::Of({QMR_BINARY}, seconds(20)).OnTerminal("k").StdoutCaptured();
    options.set = row.environment;
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, row.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(row.messageStart)) << run.err;
    EXPECT_EQ(ReadFileBytes(dir / "victim"), kVictimBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
  }
}

TEST(PlantedLink, RootsOwnLinkInASharedDirectoryIsFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to compare with the link of another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  WriteFileBytes(dir / "report.txt", kVictimBytes);
  std::filesystem::create_symlink(dir / "report.txt", dir / kResultFile);
  const RunResult run = RunProgram(dir.path(), RunOptions::Of({QMR_BINARY}).OnTerminal("k").StdoutCaptured());
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / "report.txt"), ExpectedReport());
}

}  // namespace
}  // namespace qmr::test
