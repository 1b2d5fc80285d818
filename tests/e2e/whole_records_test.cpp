// The result file when the report cannot be written whole (a file-size
// limit, a full file system) and while an older file is replaced: at every
// instant it is the old file untouched or a prefix of whole records of the
// report, and a failed write ends the run with 38 whatever the buffering.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

namespace fs = std::filesystem;

using Settings = std::vector<std::pair<std::string, std::string>>;

// A run that stops before the key wait needs no terminal.
RunOptions Qmr(Settings set) { return RunOptions::Of({QMR_BINARY}).WithEnvironment(std::move(set)); }

// The longest run of whole records at the start of `report` that fits in
// `limit` bytes.
std::string WholeRecordsWithin(const std::string& report, std::size_t limit) {
  if (limit < 2) return "";
  const std::size_t end = report.rfind("\r\n", limit - 2);
  return end == std::string::npos ? "" : report.substr(0, end + 2);
}

bool IsWholeRecordPrefix(const std::string& bytes, const std::string& report) {
  return bytes.size() <= report.size() && report.compare(0, bytes.size(), bytes) == 0 &&
         (bytes.empty() || bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
}

// The buffering of the result file: records written one by one, held in the
// default buffer (the whole report fits: its only write comes after the
// last record), and held in small blocks written during the report.
const Settings kBufferings[] = {
    {{"TROV_BUFFERED", "no"}},
    {{"TROV_BUFFERED", "yes"}},
    {{"TROV_BUFFERED", "yes"}, {"TROV_BLOCKSIZE", "512"}},
};

std::string NameOf(const Settings& settings) {
  std::string name;
  for (const auto& [variable, value] : settings) name += (name.empty() ? "" : "_") + variable + "_" + value;
  return name;
}

class Buffering : public ::testing::TestWithParam<Settings> {};

// The size limit falls inside records and on their boundaries, and on the
// boundaries of the 512-byte blocks: the file ends with the last record that
// fitted whole. (The unit level tries the boundaries of every record, in
// EmitRecordTest.)
TEST_P(Buffering, FileSizeLimitLeavesWholeRecordsAndEndsWithThirtyEight) {
  const std::string report = ExpectedReport();
  std::vector<std::size_t> ends;
  for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) {
    ends.push_back(at + 2);
  }
  ASSERT_GT(ends.size(), 3u);
  const std::size_t middle = ends[ends.size() / 2];
  struct Boundary {
    const char* where;
    std::size_t limit;
  };
  const Boundary boundaries[] = {
      {"nothing fits", 0},
      {"inside the first record", 1},
      {"one short of the first record's end", ends[0] - 1},
      {"the first record's end", ends[0]},
      {"one past the first record's end", ends[0] + 1},
      {"one short of a middle record's end", middle - 1},
      {"a middle record's end", middle},
      {"one past a middle record's end", middle + 1},
      {"one short of the first block's end", 511},
      {"the first block's end", 512},
      {"one past the first block's end", 513},
      {"the second block's end", 1024},
      {"all but the last record", ends[ends.size() - 2]},
      {"all but the last byte", report.size() - 1},
  };
  for (const auto& [where, limit] : boundaries) {
    SCOPED_TRACE(where);
    ASSERT_LT(limit, report.size());
    TempDir dir;
    RunOptions options = Qmr(GetParam());
    options.fileSizeLimit = limit;
    const RunResult run = RunProgram(dir.path(), options);
    ASSERT_TRUE(run.exited) << "limit " << limit;
    ASSERT_EQ(run.exitStatus, 38) << "limit " << limit << "\n" << run.err;
    const std::string lines =
        "trovik: File too large\r\ntrovik: severe (38): error during write, unit 1, file " +
        ResultPath(dir.path()) + "\r\r\n";
    ASSERT_EQ(run.err.substr(0, lines.size()), lines) << "limit " << limit;
    ASSERT_EQ(ReadFileBytes(dir / kResultFile), WholeRecordsWithin(report, limit)) << "limit " << limit;
    ASSERT_EQ(run.out, "") << "the console must not name a file that failed";
  }
}

// A file system with no room left: the run is abandoned with 38 after the
// system's text, and the file stays empty. The file system is a small tmpfs
// in a mount namespace of the run's own; where none can be made, the test is
// skipped.
TEST_P(Buffering, FullFileSystemEndsWithThirtyEightAndAnEmptyFile) {
  constexpr const char* kUnshare = "/usr/bin/unshare";
  if (::access(kUnshare, X_OK) != 0) GTEST_SKIP() << "no " << kUnshare;
  TempDir dir;
  fs::create_directory(dir / "fs");
  // The tmpfs exists only inside the namespace: the file is copied out
  // before the namespace ends. 125 tells that no tmpfs could be mounted.
  const std::string script =
      "mount -t tmpfs -o size=4k tmpfs fs 2>/dev/null || exit 125\n"
      "cd fs && head -c 4096 /dev/zero > filler || exit 125\n"
      "\"$0\"; status=$?\n"
      "cp Dorurerur-QMR.rez ../result\n"
      "exit $status\n";
  RunOptions options = Qmr(GetParam());
  options.argv = {kUnshare, "--user", "--map-root-user", "--mount", "/bin/sh", "-c", script, QMR_BINARY};
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  if (run.exitStatus == 125 || run.err.rfind("unshare: ", 0) == 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << run.err;
  }
  ASSERT_EQ(run.exitStatus, 38) << run.err;
  const std::string lines =
      "trovik: No space left on device\r\ntrovik: severe (38): error during write, unit 1, file " +
      (fs::canonical(dir.path()) / "fs" / kResultFile).string() + "\r\r\n";
  EXPECT_EQ(run.err.substr(0, lines.size()), lines) << run.err;
  EXPECT_NE(run.err.find("Image "), std::string::npos) << "a traceback: the report was still running";
  ASSERT_TRUE(fs::exists(dir / "result"));
  EXPECT_EQ(ReadFileBytes(dir / "result"), "");
  EXPECT_EQ(run.out, "");
}

// The file is watched while the run replaces a longer old file, with every
// write and the cut slowed down by a tracer so that each state lasts long
// enough to be seen. Skipped without strace.
TEST_P(Buffering, OldLongerFileNeverShowsBehindNewRecords) {
  constexpr const char* kStrace = "/usr/bin/strace";
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "no " << kStrace;
  const std::string report = ExpectedReport();
  const std::string old(100000, 'x');
  TempDir dir;
  WriteFileBytes(dir / kResultFile, old);

  std::atomic<bool> done{false};
  std::string wrong;
  bool sawOld = false;
  bool sawPart = false;
  std::thread watcher([&] {
    while (!done) {
      const std::string now = ReadFileBytes(dir / kResultFile);
      if (now == old) {
        sawOld = true;
      } else if (now.size() < old.size() && old.compare(0, now.size(), now) == 0) {
        // A read that overlapped the cut: reads and cuts of a file are not
        // atomic with respect to each other, so part of the old file shows.
      } else if (IsWholeRecordPrefix(now, report)) {
        sawPart |= !now.empty() && now != report;
      } else if (wrong.empty()) {
        wrong = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  RunOptions options = Qmr(GetParam());
  options.argv = {kStrace,
                  "-f",
                  "-qq",
                  "-o",
                  "/dev/null",
                  "-e",
                  "trace=write,ftruncate",
                  "-e",
                  "inject=write:delay_exit=5000",
                  "-e",
                  "inject=ftruncate:delay_enter=200000",
                  QMR_BINARY};
  options.onTerminal = true;
  options.stdoutOnTerminal = false;
  options.typedBeforeStart = "k";
#if defined(QMR_SANITIZED_BUILD)
  // The leak checker cannot run under a tracer and would fail the exit.
  options.set.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
  const RunResult run = RunProgram(dir.path(), options);
  done = true;
  watcher.join();
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(wrong.substr(0, 200), "")
      << "a file that is neither the old one nor whole new records (" << wrong.size() << " bytes)";
  EXPECT_TRUE(sawOld) << "the old file must stay as it was until the cut";
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), report);
  if (GetParam().size() == 1 && GetParam()[0].second == "no") {
    EXPECT_TRUE(sawPart) << "records written one by one were never seen in between";
  }
}

// Records held back go out before the console names the file: while the
// console invites the user to open it, it is complete.
TEST_P(Buffering, FileIsCompleteWhileTheConsoleNamesIt) {
  TempDir dir;
  RunOptions options = Qmr(GetParam());
  options.onTerminal = true;
  std::string duringWait;
  options.interact = [&](Terminal& terminal) {
    ASSERT_TRUE(terminal.WaitForOutput(kPrompt, std::chrono::seconds(10)));
    duringWait = ReadFileBytes(dir / kResultFile);
    terminal.Type("k");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(duringWait, ExpectedReport());
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

INSTANTIATE_TEST_SUITE_P(Settings, Buffering, ::testing::ValuesIn(kBufferings),
                         [](const ::testing::TestParamInfo<Settings>& param) { return NameOf(param.param); });

}  // namespace
}  // namespace qmr::test
