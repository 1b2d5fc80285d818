// A console control event while the main thread is in the middle of
// writing records: the run ends with message 200 and the event's status,
// the file holds whole records only, and nothing crashes.
#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "channels/control_events.h"
#include "channels/output_unit.h"
#include "channels/run_time.h"
#include "common/unit_fixture.h"

namespace qmr::test {
namespace {

constexpr const char* kRecord = "a record of the report, written over and over";

// Writes records without end; the signal arrives after `before` of them.
[[noreturn]] void WriteRecordsUntilStopped(OutputUnit& unit, int signal, int before) {
  for (int n = 0;; ++n) {
    if (n == before) ::kill(::getpid(), signal);
    beginRecord(unit);
    std::memcpy(unit.Record(), kRecord, std::strlen(kRecord));
    unit.position = static_cast<std::int32_t>(std::strlen(kRecord));
    (void)emitRecord(unit);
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

}  // namespace
}  // namespace qmr::test
