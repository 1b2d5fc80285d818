// Record emission: terminators, the first-record cut, holding records and
// writing in pieces, and how failed writes are reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "channels/output_unit.h"
#include "channels/run_time_error_numbers.h"
#include "common/unit_fixture.h"
#include "platform/file_system.h"

namespace qmr::test {
namespace {

// Counts the write calls, can cut each one short, and can fail them.
struct WriteSpy {
  // These are static so that the plain function installed in platform::Calls() can reach them;
  // SetUp resets each one before every test.
  static inline int calls = 0;
  static inline std::size_t maxPerCall = 0;  // 0: no limit
  static inline int failWith = 0;
  static inline bool writeNothing = false;
  static ssize_t Write(int fd, const void* data, std::size_t size) {
    ++calls;
    // A planned failure wins over the other settings and sets errno as a real failed write would.
    if (failWith != 0) {
      errno = failWith;
      return -1;
    }
    if (writeNothing) return 0;
    if (maxPerCall != 0 && size > maxPerCall) size = maxPerCall;
    return ::write(fd, data, size);
  }
};

class EmitRecordTest : public UnitFileTest {
 protected:
  void SetUp() override {
    UnitFileTest::SetUp();
    saved_ = platform::Calls();
    platform::Calls().write = &WriteSpy::Write;
    WriteSpy::calls = 0;
    WriteSpy::maxPerCall = 0;
    WriteSpy::failWith = 0;
    WriteSpy::writeNothing = false;
  }
  void TearDown() override {
    // The call table is restored before the base TearDown closes the units, so writes made at that
    // close go through the real write.
    platform::Calls() = saved_;
    UnitFileTest::TearDown();
  }

  static IoResult Put(OutputUnit& unit, const std::string& text) {
    beginRecord(unit);
    // The text must fit the record buffer, because nothing else bounds the memcpy.
    EXPECT_LE(static_cast<std::int32_t>(text.size()), unit.recordBufferLength);
    std::memcpy(unit.Record(), text.data(), text.size());
    unit.position = static_cast<std::int32_t>(text.size());
    return emitRecord(unit);
  }

  platform::SystemCalls saved_{};
};

TEST_F(EmitRecordTest, TerminatorOfEachRecordType) {
  // Each expected string is "ab" with its terminator, followed by the empty record's terminator
  // alone: StreamCr gives "ab\r\r".
  const struct {
    RecordType type;
    const char* bytes;
  } cases[] = {{RecordType::StreamCrLf, "ab\r\n\r\n"}, {RecordType::StreamLf, "ab\n\n"}, {RecordType::StreamCr, "ab\r\r"}};
  for (const auto& c : cases) {
    OutputUnit& unit = Open(1);
    unit.recordType = c.type;
    EXPECT_FALSE(Put(unit, "ab"));
    EXPECT_FALSE(Put(unit, ""));  // an empty record is just its terminator
    closeAllUnits();
    EXPECT_EQ(Contents(), c.bytes);
  }
}

TEST_F(EmitRecordTest, FurthestPositionCountsWhenTheRecordWentBack) {
  OutputUnit& unit = Open(1);
  beginRecord(unit);
  std::memcpy(unit.Record(), "abcdef", 6);
  // Bytes were written out to 6 and the position then moved back to 2; the emitted length follows
  // the larger mark, so all six bytes appear.
  unit.furthest = 6;
  unit.position = 2;
  EXPECT_FALSE(emitRecord(unit));
  closeAllUnits();
  EXPECT_EQ(Contents(), "abcdef\r\n");
}

TEST_F(EmitRecordTest, FirstRecordCutsAnOlderLongerFile) {
  {
    // An older file of 5000 bytes, longer than anything this test writes.
    std::ofstream old(PathOf("unit.txt"), std::ios::binary);
    old << std::string(5000, 'z');
  }
  OutputUnit& unit = Open(1);
  // Opening a disk file only marks the cut as pending; it is done when the first record goes out.
  EXPECT_TRUE(unit.truncatePending);
  EXPECT_FALSE(Put(unit, "new"));
  EXPECT_FALSE(unit.truncatePending);
  EXPECT_EQ(Contents(), "new\r\n");  // cut at once, not only at close
  EXPECT_FALSE(Put(unit, "second"));
  closeAllUnits();
  EXPECT_EQ(Contents(), "new\r\nsecond\r\n");
}

TEST_F(EmitRecordTest, HeldRecordsReachTheFileInFewerWritesAndAllAtClose) {
  OutputUnit& unit = Open(1);
  unit.holdRecords = true;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    const std::string text = "record " + std::to_string(i) + std::string(40, '.');
    EXPECT_FALSE(Put(unit, text));
    expected += text + "\r\n";
  }
  const int callsBeforeClose = WriteSpy::calls;
  // About 10000 bytes in all exceed the 8192-byte buffer, so some writes must come before close;
  // fewer than ten shows that records were batched.
  EXPECT_GT(callsBeforeClose, 0);
  EXPECT_LT(callsBeforeClose, 10);  // 200 records of 49 bytes in an 8192-byte buffer
  closeAllUnits();
  EXPECT_EQ(Contents(), expected);
}

TEST_F(EmitRecordTest, LargeRecordsGoOutInPiecesAndShortWritesAreContinued) {
  OutputUnit& unit = Open(1);
  unit.writeChunk = 7;
  WriteSpy::maxPerCall = 3;
  const std::string text(100, 'q');
  EXPECT_FALSE(Put(unit, text));
  // Every call is cut to three bytes, so the 102 bytes (100 plus CR LF) take ceil(102 / 3) = 34
  // calls, computed as (102 + 2) / 3.
  EXPECT_EQ(WriteSpy::calls, (102 + 2) / 3);
  closeAllUnits();
  EXPECT_EQ(Contents(), text + "\r\n");
}

TEST_F(EmitRecordTest, FailedWriteIsErrorDuringWriteWithTheSystemError) {
  OutputUnit& unit = Open(1);
  WriteSpy::failWith = ENOSPC;
  const IoResult result = Put(unit, "lost");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, ENOSPC);
}

TEST_F(EmitRecordTest, WriteThatWritesNothingIsAFailureNotSuccess) {
  OutputUnit& unit = Open(1);
  // A write that accepts nothing without an error is reported as kErrorWrite rather than counted
  // as written.
  WriteSpy::writeNothing = true;
  EXPECT_EQ(Put(unit, "lost").number, kErrorWrite);
}

TEST_F(EmitRecordTest, FormattedRecordGrowsUnlessItsLengthWasGiven) {
  OutputUnit& unit = Open(1);
  EXPECT_FALSE(growRecordArea(unit, 700));
  // Growing to 700 adds 567 to the default limit of 133; the buffer stays one byte longer than the
  // limit, 134 + 567 = 701.
  EXPECT_EQ(unit.recordLimit, 133 + 567);
  EXPECT_EQ(unit.recordBufferLength, 134 + 567);
  const std::string text(700, 'g');
  EXPECT_FALSE(Put(unit, text));
  closeAllUnits();
  EXPECT_EQ(Contents(), text + "\r\n");

  OutputUnit& fixed = Open(2, "fixed.txt");
  // Once the record length is given, the area may not grow, so asking for 134 (one past the
  // default limit) is an overflow.
  fixed.recordLengthGiven = true;
  EXPECT_EQ(growRecordArea(fixed, 134).number, kErrorRecordOverflow);
}

}  // namespace
}  // namespace qmr::test
