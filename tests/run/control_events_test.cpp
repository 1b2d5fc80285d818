// A console control event while the main thread is in the middle of
// writing records: the run ends with message 200 and the event's status,
// the file holds whole records only, and nothing crashes.
#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <cstring>
#include <string>

#include "run/control_events.h"
#include "common/failing_calls.h"
#include "common/unit_fixture.h"
#include "platform/file_system.h"
#include "units/emit_record.h"
#include "units/output_unit.h"
#include "run/run_time.h"

namespace qmr::test {
namespace {

constexpr const char* kRecord = "a record of the report, written over and over";

// Writes records without end; the signal arrives after `before` of them.
[[noreturn]] void WriteRecordsUntilStopped(OutputUnit& unit, int signal, int before) {
  for (int n = 0;; ++n) {
    if (n == before) ::kill(::getpid(), signal);
    unit.area.Begin();
    (void)unit.area.Put(kRecord, static_cast<std::int32_t>(std::strlen(kRecord)));
    (void)EmitRecord(unit);
  }
}

// Only whole copies of the record, at least `before` of them.
void ExpectWholeRecords(const std::string& contents, int before, const std::string& name) {
  const std::string record = std::string(kRecord) + "\r\n";
  EXPECT_EQ(contents.size() % record.size(), 0u) << name;
  EXPECT_GE(contents.size(), before * record.size()) << name;
  for (std::size_t at = 0; at + record.size() <= contents.size(); at += record.size()) {
    ASSERT_EQ(contents.compare(at, record.size(), record), 0) << name << " at " << at;
  }
}

class ControlEventTest : public UnitFileTest {};

TEST_F(ControlEventTest, EventDuringTheReportEndsBetweenRecords) {
  for (const auto& [signal, status, name] :
       {std::tuple{SIGINT, kInterruptedStatus, "control-C"}, std::tuple{SIGQUIT, 1, "control-BREAK"},
        std::tuple{SIGHUP, 2, "window-CLOSE"}}) {
    for (int before : {0, 1, 100}) {
      std::remove(PathOf("r.txt").c_str());
      EXPECT_EXIT(
          {
            RunTimeInit(0, nullptr);
            WriteRecordsUntilStopped(Open(1, "r.txt"), signal, before);
          },
          ::testing::ExitedWithCode(status),
          ::testing::StartsWith(std::string("trovik: error (200): program aborting due to ") + name +
                                " event\r\r\n"))
          << name << " after " << before;
      ExpectWholeRecords(Contents("r.txt"), before, name);
    }
  }
}

TEST_F(ControlEventTest, TerminationEndsBetweenRecordsByTheSignalWithoutAMessage) {
  for (int before : {0, 100}) {
    std::remove(PathOf("r.txt").c_str());
    EXPECT_EXIT(
        {
          ::setenv("TROV_BUFFERED", "yes", 1);  // held records must be written too
          RunTimeInit(0, nullptr);
          WriteRecordsUntilStopped(Open(1, "r.txt"), SIGTERM, before);
        },
        ::testing::KilledBySignal(SIGTERM), ::testing::Eq(std::string()))
        << "after " << before;
    ExpectWholeRecords(Contents("r.txt"), before, "SIGTERM");
  }
}

// Leaves the process no threads to start: RLIMIT_NPROC of 1, as a user of
// its own when it runs as root (whom the limit does not hold). False when
// that cannot be set up.
bool NoThreadsLeft(const std::filesystem::path& dir) {
  const rlimit one{1, 1};
  if (::geteuid() == 0) {
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    const auto user = static_cast<uid_t>(61000 + ::getpid() % 3000);
    return ::setrlimit(RLIMIT_NPROC, &one) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
  }
  return ::setrlimit(RLIMIT_NPROC, &one) == 0;
}

// Without the console-control thread the events are handled where they
// land, between two records: the same endings, message 200 without its
// traceback (which would allocate in signal context).
TEST_F(ControlEventTest, WithoutTheThreadAnEventDuringTheReportEndsBetweenRecords) {
  const pid_t probe = ::fork();
  ASSERT_GE(probe, 0);
  if (probe == 0) ::_exit(NoThreadsLeft(dir_) ? 0 : 1);
  int probed = 0;
  ASSERT_EQ(::waitpid(probe, &probed, 0), probe);
  if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0) GTEST_SKIP() << "no user to limit here";
  for (const auto& [signal, status, name] :
       {std::tuple{SIGINT, kInterruptedStatus, "control-C"}, std::tuple{SIGQUIT, 1, "control-BREAK"},
        std::tuple{SIGHUP, 2, "window-CLOSE"}, std::tuple{SIGTERM, -1, ""}}) {
    for (int before : {0, 100}) {
      SCOPED_TRACE(::testing::Message() << "signal " << signal << " after " << before);
      std::remove(PathOf("r.txt").c_str());
      const auto body = [&] {
        if (!NoThreadsLeft(dir_)) ::_exit(77);
        ::setenv("TROV_BUFFERED", "yes", 1);
        RunTimeInit(0, nullptr);
        WriteRecordsUntilStopped(Open(1, "r.txt"), signal, before);
      };
      if (status >= 0) {
        EXPECT_EXIT(body(), ::testing::ExitedWithCode(status),
                    ::testing::Eq(std::string("trovik: error (200): program aborting due to ") + name +
                                  " event\r\r\n"));
      } else {
        EXPECT_EXIT(body(), ::testing::KilledBySignal(SIGTERM), ::testing::Eq(std::string()));
      }
      ExpectWholeRecords(Contents("r.txt"), before, name);
    }
  }
}

using test::FailingClose;
using test::FullDiskWrite;

// The result file's last write or its close fails as the run ends: after a
// key in the wait (the finish) and after Ctrl+C or Ctrl+\ alike, the failure
// has its message and its number is the status; an event's message 200
// comes first.
TEST_F(ControlEventTest, AFailedLastWriteOrCloseIsReportedHoweverTheRunEnds) {
  const std::string path = PathOf("r.txt").string();
  const struct {
    const char* failure;
    int status;
    std::string messages;
  } failures[] = {
      {"close", 28, "trovik: severe (28): CLOSE error, unit 1, file " + path + "\r\r\n"},
      {"held write", 38,
       "trovik: No space left on device\r\ntrovik: severe (38): error during write, unit 1, file " + path +
           "\r\r\n"},
  };
  const struct {
    const char* ending;
    int signal;  // 0: the finish after a key
    std::string first;
  } endings[] = {
      {"key", 0, ""},
      {"Ctrl+C", SIGINT, "trovik: error (200): program aborting due to control-C event\r\r\n"},
      {"Ctrl+\\", SIGQUIT, "trovik: error (200): program aborting due to control-BREAK event\r\r\n"},
  };
  for (const auto& f : failures) {
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(e.ending) + ", " + f.failure + " fails");
      std::remove(path.c_str());
      const bool held = f.status == 38;
      EXPECT_EXIT(
          {
            ::setenv("TRV_DISABLE_STACK_TRACE", "yes", 1);
            if (held) ::setenv("TROV_BUFFERED", "yes", 1);
            RunTimeInit(0, nullptr);
            OutputUnit& unit = Open(1, "r.txt");
            unit.area.Begin();
            (void)EmitRecord(unit);
            if (held) {
              platform::Calls().write = &FullDiskWrite;
            } else {
              platform::Calls().close = &FailingClose;
            }
            if (e.signal == 0) ::_exit(RunTimeFinish());
            ::kill(::getpid(), e.signal);
            for (;;) ::pause();
          },
          ::testing::ExitedWithCode(f.status), ::testing::Eq(e.first + f.messages));
    }
  }
}

}  // namespace
}  // namespace qmr::test
