// Record emission: terminators, the first-record cut, holding records and
// writing in pieces, and how failed writes are reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/unit_fixture.h"
#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "units/emit_record.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "units/unit_table.h"

namespace qmr::test {
namespace {

// Counts the write calls, can cut each one short, and can fail them. With a
// budget it behaves as a file-size limit or a full disk does: it writes
// what still fits (a short write), then fails with `failWith`.
struct WriteSpy {
  static inline int calls = 0;
  static inline std::size_t maxPerCall = 0;  // 0: no limit
  static inline int failWith = 0;
  static inline bool writeNothing = false;
  static inline bool budgeted = false;
  static inline std::size_t budget = 0;
  static inline std::string watched;  // a file whose size is noted at the first call
  static inline off_t sizeAtFirstCall = -1;
  static ssize_t Write(int fd, const void* data, std::size_t size) {
    if (++calls == 1 && !watched.empty()) {
      struct stat info {};
      sizeAtFirstCall = ::stat(watched.c_str(), &info) == 0 ? info.st_size : -1;
    }
    if (budgeted) {
      if (budget == 0) {
        errno = failWith;
        return -1;
      }
      size = std::min(size, budget);
      budget -= size;
      return ::write(fd, data, size);
    }
    if (failWith != 0) {
      errno = failWith;
      return -1;
    }
    if (writeNothing) return 0;
    if (maxPerCall != 0 && size > maxPerCall) size = maxPerCall;
    return ::write(fd, data, size);
  }
};

int FailingTruncate(int, off_t) {
  errno = EIO;
  return -1;
}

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
    WriteSpy::budgeted = false;
    WriteSpy::budget = 0;
    WriteSpy::watched.clear();
    WriteSpy::sizeAtFirstCall = -1;
  }
  void TearDown() override {
    platform::Calls() = saved_;
    UnitFileTest::TearDown();
  }

  static IoFailure Put(OutputUnit& unit, const std::string& text) {
    unit.area.Begin();
    EXPECT_LE(static_cast<std::int32_t>(text.size()), unit.area.Geometry().recordBufferLength);
    EXPECT_FALSE(unit.area.Put(text.data(), static_cast<std::int32_t>(text.size())));
    return EmitRecord(unit);
  }

  platform::SystemCalls saved_{};
};

TEST_F(EmitRecordTest, TerminatorOfEachRecordType) {
  const struct {
    RecordType type;
    const char* bytes;
  } cases[] = {{RecordType::StreamCrLf, "ab\r\n\r\n"},
               {RecordType::StreamLf, "ab\n\n"},
               {RecordType::StreamCr, "ab\r\r"}};
  for (const auto& c : cases) {
    OutputUnit& unit = Open(1);
    unit.recordType = c.type;
    EXPECT_FALSE(Put(unit, "ab"));
    EXPECT_FALSE(Put(unit, ""));  // an empty record is just its terminator
    CloseAllUnits();
    EXPECT_EQ(Contents(), c.bytes);
  }
}

// The record ends at the furthest column written: not where the position
// went back to, nor where a move alone went past it.
TEST_F(EmitRecordTest, RecordEndsAtTheFurthestColumnWritten) {
  OutputUnit& unit = Open(1);
  unit.area.Begin();
  EXPECT_FALSE(unit.area.Put("abcdef", 6));
  unit.area.MoveTo(2);
  EXPECT_FALSE(EmitRecord(unit));
  unit.area.Begin();
  EXPECT_FALSE(unit.area.Put("ab", 2));
  unit.area.MoveTo(40);
  EXPECT_EQ(unit.area.Length(), 2);
  EXPECT_FALSE(EmitRecord(unit));
  CloseAllUnits();
  EXPECT_EQ(Contents(), "abcdef\r\nab\r\n");
}

// The old file is cut before the first record's bytes go out, so it is
// never seen with new records in front of its old tail; until then (records
// held back) it stays as it was.
TEST_F(EmitRecordTest, OlderLongerFileIsCutJustBeforeTheFirstWrite) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "records held" : "records written at once");
    const std::string old(5000, 'z');
    {
      std::ofstream file(PathOf("unit.txt"), std::ios::binary);
      file << old;
    }
    WriteSpy::calls = 0;
    WriteSpy::watched = PathOf("unit.txt").string();
    OutputUnit& unit = Open(1);
    unit.holdRecords = hold;
    EXPECT_TRUE(unit.truncatePending);
    EXPECT_FALSE(Put(unit, "new"));
    if (hold) {
      EXPECT_EQ(Contents(), old);
      EXPECT_FALSE(FlushUnit(unit));
    }
    EXPECT_FALSE(unit.truncatePending);
    EXPECT_EQ(WriteSpy::sizeAtFirstCall, 0);
    EXPECT_EQ(Contents(), "new\r\n");  // cut at once, not only at close
    EXPECT_FALSE(Put(unit, "second"));
    CloseAllUnits();
    EXPECT_EQ(Contents(), "new\r\nsecond\r\n");
  }
}

// The abort path's close writes held records by the same rules as any other
// write: the older, longer file is cut first, and a write that stops part-way
// leaves whole records only.
TEST_F(EmitRecordTest, ClosingInPlaceWritesHeldRecordsAsAnyWrite) {
  const std::string old(5000, 'z');
  const struct {
    std::size_t budget;  // bytes the file takes before the write fails; 0: no limit
    std::string expected;
  } cases[] = {{0, "new\r\nsecond\r\n"}, {7, "new\r\n"}, {3, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.budget);
    {
      std::ofstream file(PathOf("unit.txt"), std::ios::binary);
      file << old;
    }
    WriteSpy::budgeted = c.budget != 0;
    WriteSpy::budget = c.budget;
    WriteSpy::failWith = c.budget != 0 ? EFBIG : 0;
    OutputUnit& unit = Open(1);
    unit.holdRecords = true;
    EXPECT_FALSE(Put(unit, "new"));
    EXPECT_FALSE(Put(unit, "second"));
    EXPECT_EQ(Contents(), old);
    {
      std::lock_guard guard(UnitLock());
      CloseUnitsInPlace();
    }
    EXPECT_EQ(Contents(), c.expected);
    unit.area.Release();  // left in place for the process's end, which a test does not reach
    WriteSpy::budgeted = false;
    WriteSpy::failWith = 0;
  }
}

TEST_F(EmitRecordTest, FailedFirstCutWritesNothingAndIsErrorDuringWrite) {
  {
    std::ofstream file(PathOf("unit.txt"), std::ios::binary);
    file << "old contents";
  }
  OutputUnit& unit = Open(1);
  platform::Calls().ftruncate = &FailingTruncate;
  const IoFailure result = Put(unit, "new");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, EIO);
  EXPECT_EQ(WriteSpy::calls, 0);
  CloseAllUnits();
  EXPECT_EQ(Contents(), "old contents");
}

// A write that stops part-way (a file-size limit, a full disk) leaves the
// file ending with the last record that reached it whole, whatever the
// limit and whether records were held; the error is the write's own. The
// limits are the record boundaries: nothing, and one short of, at and one
// past every record's end (held writes end at record ends too).
TEST_F(EmitRecordTest, WriteFailingPartWayLeavesWholeRecordsOnly) {
  std::vector<std::string> records;
  std::vector<std::size_t> ends;  // where each record ends in the output
  std::string all;
  for (int i = 0; i < 60; ++i) {
    records.push_back(std::string(static_cast<std::size_t>(i * 37 % 90), static_cast<char>('a' + i % 26)));
    all += records.back() + "\r\n";
    ends.push_back(all.size());
  }
  std::vector<std::size_t> limits = {0};
  for (const std::size_t end : ends) {
    for (const std::size_t limit : {end - 1, end, end + 1}) {
      if (limit > limits.back() && limit < all.size()) limits.push_back(limit);
    }
  }
  for (const bool hold : {false, true}) {
    for (const int error : {EFBIG, ENOSPC}) {
      for (const std::size_t limit : limits) {
        SCOPED_TRACE(testing::Message()
                     << (hold ? "held" : "at once") << ", errno " << error << ", limit " << limit);
        std::filesystem::remove(PathOf("unit.txt"));
        OutputUnit& unit = Open(1);
        unit.holdRecords = hold;
        ASSERT_FALSE(unit.area.Open(1024));  // several held writes, each of several records
        WriteSpy::budgeted = true;
        WriteSpy::budget = limit;
        WriteSpy::failWith = error;
        IoFailure result;
        for (const std::string& record : records) {
          if ((result = Put(unit, record))) break;
        }
        if (!result) result = FlushUnit(unit);
        EXPECT_EQ(result.number, kErrorWrite);
        EXPECT_EQ(result.systemError, error);
        CloseAllUnits();
        const std::string got = Contents();
        std::size_t whole = 0;
        for (const std::size_t end : ends) {
          if (end <= limit) whole = end;
        }
        ASSERT_EQ(got, all.substr(0, whole));
      }
    }
  }
}

TEST_F(EmitRecordTest, FailedCutBackChangesNeitherTheErrorNorWhatWasWritten) {
  OutputUnit& unit = Open(1);
  EXPECT_FALSE(Put(unit, "first"));
  platform::Calls().ftruncate = &FailingTruncate;
  WriteSpy::budgeted = true;
  WriteSpy::budget = 3;
  WriteSpy::failWith = EFBIG;
  const IoFailure result = Put(unit, "second");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, EFBIG);
  CloseAllUnits();
  EXPECT_EQ(Contents(), "first\r\nsec");
}

// Held records that cannot be written when the units are closed are a
// failure to report like any other, and the file keeps whole records.
TEST_F(EmitRecordTest, ClosingReportsTheFailedLastWriteOfHeldRecords) {
  OutputUnit& unit = Open(1);
  unit.holdRecords = true;
  EXPECT_FALSE(Put(unit, "one"));
  EXPECT_FALSE(Put(unit, "two"));
  WriteSpy::budgeted = true;
  WriteSpy::budget = 7;
  WriteSpy::failWith = ENOSPC;
  const CloseFailure failure = CloseAllUnits();
  EXPECT_EQ(failure.result.number, kErrorWrite);
  EXPECT_EQ(failure.result.systemError, ENOSPC);
  EXPECT_EQ(failure.unitNumber, 1);
  EXPECT_EQ(failure.fileName, PathOf("unit.txt").string());
  EXPECT_EQ(FindUnit(1), nullptr);
  EXPECT_EQ(Contents(), "one\r\n");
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
  EXPECT_GT(callsBeforeClose, 0);
  EXPECT_LT(callsBeforeClose, 10);  // 200 records of 49 bytes in an 8192-byte buffer
  CloseAllUnits();
  EXPECT_EQ(Contents(), expected);
}

TEST_F(EmitRecordTest, LargeRecordsGoOutInPiecesAndShortWritesAreContinued) {
  OutputUnit& unit = Open(1);
  unit.writeChunk = 7;
  WriteSpy::maxPerCall = 3;
  const std::string text(100, 'q');
  EXPECT_FALSE(Put(unit, text));
  EXPECT_EQ(WriteSpy::calls, (102 + 2) / 3);
  CloseAllUnits();
  EXPECT_EQ(Contents(), text + "\r\n");
}

TEST_F(EmitRecordTest, FailedWriteIsErrorDuringWriteWithTheSystemError) {
  OutputUnit& unit = Open(1);
  WriteSpy::failWith = ENOSPC;
  const IoFailure result = Put(unit, "lost");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, ENOSPC);
}

TEST_F(EmitRecordTest, WriteThatWritesNothingIsAFailureNotSuccess) {
  OutputUnit& unit = Open(1);
  WriteSpy::writeNothing = true;
  EXPECT_EQ(Put(unit, "lost").number, kErrorWrite);
}

TEST_F(EmitRecordTest, FormattedRecordGrowsUnlessItsLengthWasGiven) {
  OutputUnit& unit = Open(1);
  EXPECT_FALSE(unit.area.Grow(700));
  EXPECT_EQ(unit.area.Geometry().recordLimit, 133 + 567);
  EXPECT_EQ(unit.area.Geometry().recordBufferLength, 134 + 567);
  const std::string text(700, 'g');
  EXPECT_FALSE(Put(unit, text));
  CloseAllUnits();
  EXPECT_EQ(Contents(), text + "\r\n");

  OutputUnit& fixed = Open(2, "fixed.txt");
  RecordGeometry given = fixed.area.Geometry();
  given.lengthGiven = true;
  fixed.area.SetGeometry(given);
  EXPECT_EQ(fixed.area.Grow(134).number, kErrorRecordOverflow);
}

}  // namespace
}  // namespace qmr::test
