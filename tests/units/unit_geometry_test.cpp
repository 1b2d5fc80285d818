// Record geometry and buffer sizes from the settings, up to the limits where
// they can no longer be represented.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "record_area/run_time_error_numbers.h"
#include "settings/channel_settings.h"
#include "units/output_unit.h"
#include "units/unit_open_steps.h"
#include "units/unit_table.h"

namespace qmr::test {
namespace {

class UnitGeometryTest : public ::testing::Test {
 protected:
  // Clears all three variables and reloads the settings so that no case leaks its values into the
  // next test.
  void TearDown() override {
    for (const char* name : {"TROV_FMT_RECL", "TROV_BLOCKSIZE", "TROV_BUFFERCOUNT"}) ::unsetenv(name);
    LoadChannelSettings();
  }
  // A null argument unsets its variable rather than setting it empty. The reload afterwards makes
  // the new environment take effect.
  static void Settings(const char* recl, const char* blockSize, const char* bufferCount) {
    const std::pair<const char*, const char*> values[] = {
        {"TROV_FMT_RECL", recl}, {"TROV_BLOCKSIZE", blockSize}, {"TROV_BUFFERCOUNT", bufferCount}};
    for (const auto& [name, value] : values) {
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    LoadChannelSettings();
  }
};

// Each case sets only the record length. An absent value or "0" keeps the defaults of 133 and 80
// with lengthGiven false. Otherwise the line limit is the record length plus one, so 65534 gives
// 65535, while 65535 would need 65536 and fails as insufficient memory.
TEST_F(UnitGeometryTest, RecordLengthSetsEveryLimit) {
  const struct {
    const char* recl;
    int number;
    std::int32_t recordLimit;
    std::uint16_t lineLimit;
    bool given;
  } cases[] = {
      {nullptr, 0, 133, 80, false},
      {"0", 0, 133, 80, false},
      {"200", 0, 200, 201, true},
      {"65534", 0, 65534, 65535, true},  // the largest line limit of 16 bits
      {"65535", kErrorInsufficientMemory, 0, 0, false},
      {"2147483647", kErrorInsufficientMemory, 0, 0, false},
      {"-5", kErrorRecordLengthSyntax, 0, 0, false},
  };
  for (const auto& c : cases) {
    Settings(c.recl, nullptr, nullptr);
    OutputUnit unit;
    const IoFailure result = ApplyRecordGeometry(unit);
    // The streamed text names the failing case, with "(absent)" when the variable is unset.
    EXPECT_EQ(result.number, c.number) << (c.recl ? c.recl : "(absent)");
    if (c.number == 0) {
      const RecordGeometry& geometry = unit.area.Geometry();
      EXPECT_EQ(geometry.recordLimit, c.recordLimit);
      // The record buffer is always one byte longer than the record limit.
      EXPECT_EQ(geometry.recordBufferLength, c.recordLimit + 1);
      EXPECT_EQ(geometry.lineLimit, c.lineLimit);
      EXPECT_EQ(geometry.lengthGiven, c.given);
    }
  }
}

// Capacity is the block size times the buffer count. For "1000" and "3" the expected capacity is 3
// * 1024 and the write chunk is 1024, so a block size of 1000 is held as 1024.
TEST_F(UnitGeometryTest, BufferCapacityThatDoesNotFitIsInsufficientMemory) {
  const struct {
    const char* blockSize;
    const char* bufferCount;
    int number;
    std::int32_t capacity;
    std::int32_t writeChunk;
  } cases[] = {
      {nullptr, nullptr, 0, 8192, 131072},
      {"1000", "3", 0, 3 * 1024, 1024},
      // Two buffers of the largest block size pass 2^31 - 1 bytes: refused
      // before anything is obtained.
      {"2147467264", "2", kErrorInsufficientMemory, 0, 0},
      {"-1", nullptr, kErrorBlockSizeSyntax, 0, 0},
      {nullptr, "128", kErrorBufferCountSyntax, 0, 0},
  };
  for (const auto& c : cases) {
    Settings(nullptr, c.blockSize, c.bufferCount);
    OutputUnit unit;
    unit.handle = -1;  // not a disk file
    // Geometry uses no variable under test, so it must succeed; the buffer settings are checked
    // only by FinishConnection.
    ASSERT_FALSE(ApplyRecordGeometry(unit));
    const IoFailure result = FinishConnection(unit, false);
    EXPECT_EQ(result.number, c.number)
        << (c.blockSize ? c.blockSize : "-") << " " << (c.bufferCount ? c.bufferCount : "-");
    if (c.number == 0) {
      EXPECT_EQ(unit.area.Capacity(), c.capacity);
      EXPECT_EQ(unit.writeChunk, c.writeChunk);
      // Releases the unit only when the connection succeeded.
      ReleaseUnit(unit);
    }
  }
}

}  // namespace
}  // namespace qmr::test
