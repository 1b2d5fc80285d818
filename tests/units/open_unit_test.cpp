// The open of a named unit: names, statuses and how failures are numbered.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "common/unit_fixture.h"
#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "units/emit_record.h"
#include "units/open_unit.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "units/unit_table.h"

namespace qmr::test {
namespace {

class OpenUnitTest : public UnitFileTest {
 protected:
  IoFailure OpenNamed(const std::string& name, const std::string& status, std::string* failed = nullptr) {
    std::string ignored;
    return OpenUnit(1, name.data(), name.size(), status.data(), status.size(), failed ? failed : &ignored);
  }
};

TEST_F(OpenUnitTest, BlankPaddedNameBecomesTheAbsolutePath) {
  const std::string padded = "  " + PathOf("a.rez").string() + std::string(100, ' ');
  ASSERT_FALSE(OpenNamed(padded, "unknown"));
  EXPECT_EQ(FindUnit(1)->fileName, PathOf("a.rez").string());
  EXPECT_FALSE(FindUnit(1)->readOnly);
  EXPECT_TRUE(std::filesystem::exists(PathOf("a.rez")));
}

TEST_F(OpenUnitTest, RelativeNameIsJoinedWithTheCurrentDirectory) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const IoFailure result = OpenNamed("rel.rez", "UNKNOWN   ");
  std::filesystem::current_path(previous);
  ASSERT_FALSE(result);
  EXPECT_EQ(FindUnit(1)->fileName, (std::filesystem::canonical(dir_) / "rel.rez").string());
}

TEST_F(OpenUnitTest, FailuresAreNumbered) {
  std::filesystem::create_directory(PathOf("dir.rez"));
  { std::ofstream(PathOf("exists.rez")) << "x"; }
  const struct {
    std::string name;
    std::string status;
    int number;
  } cases[] = {
      {PathOf("missing/x.rez").string(), "unknown", kErrorFileNotFound},
      {PathOf("dir.rez").string(), "unknown", kErrorAccessDenied},
      {PathOf("exists.rez").string(), "new", kErrorFileExists},
      {PathOf("absent.rez").string(), "old", kErrorFileNotFound},
      {PathOf("x.rez").string(), "sometimes", kErrorOpenKeyword},
      // Relative, so the joined path passes 256 characters and the name is
      // used as it is: a file name longer than the system allows.
      {std::string(256, 'n'), "unknown", kErrorFileName},
      // Printer and serial devices have nothing to connect to.
      {"PRN", "unknown", kErrorNoSuchDevice},
      {"lpt1.txt", "unknown", kErrorNoSuchDevice},
      {"Com4", "unknown", kErrorNoSuchDevice},
      {"Aux.dat", "unknown", kErrorNoSuchDevice},
  };
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  for (const auto& c : cases) {
    std::string failed;
    EXPECT_EQ(OpenNamed(c.name, c.status, &failed).number, c.number) << c.name << " " << c.status;
    EXPECT_EQ(FindUnit(1), nullptr);
    EXPECT_FALSE(failed.empty());
  }
  std::filesystem::current_path(previous);
}

TEST_F(OpenUnitTest, NullDeviceTakesRecordsAndCreatesNoFile) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const IoFailure result = OpenNamed("Nul.txt", "unknown");
  std::filesystem::current_path(previous);
  ASSERT_FALSE(result);
  OutputUnit* unit = FindUnit(1);
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(unit->isStandardHandle);
  for (int record = 0; record < 3; ++record) {
    unit->area.Begin();
    EXPECT_FALSE(EmitRecord(*unit));
  }
  EXPECT_EQ(CloseAllUnits().result.number, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(OpenUnitTest, FileLockedByAnotherWriterConnectsReadOnlyAndRefusesRecords) {
  { std::ofstream(PathOf("held.rez")) << "keep"; }
  const int fd = ::open(PathOf("held.rez").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_FALSE(OpenNamed(PathOf("held.rez").string(), "unknown"));
  OutputUnit* unit = FindUnit(1);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->readOnly);
  unit->area.Begin();
  EXPECT_EQ(EmitRecord(*unit).number, kErrorReadOnly);
  CloseAllUnits();
  ::close(fd);
  EXPECT_EQ(Contents("held.rez"), "keep");
}

TEST_F(OpenUnitTest, ReplaceCutsTheFileAtOnce) {
  { std::ofstream(PathOf("r.rez")) << "old contents"; }
  ASSERT_FALSE(OpenNamed(PathOf("r.rez").string(), "replace"));
  EXPECT_EQ(Contents("r.rez"), "");
}

// The fstat calls of an open on its own file, counted; the one numbered
// `failAt` fails with EIO. (Those of the standard streams, which the open
// compares the file with, are left alone.)
int g_fstatCalls = 0;
int g_fstatFailAt = 0;
int CountedFstat(int fd, struct stat* info) {
  if (fd > 2 && ++g_fstatCalls == g_fstatFailAt) {
    errno = EIO;
    return -1;
  }
  return ::fstat(fd, info);
}

TEST_F(OpenUnitTest, AFileThatCannotBeExaminedIsAnOpenFailureAndStaysUntouched) {
  const std::string old(5000, 'o');
  const platform::SystemCalls saved = platform::Calls();
  platform::Calls().fstat = &CountedFstat;
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE(::testing::Message() << "fstat call " << failAt << " fails");
    { std::ofstream(PathOf("r.rez")) << old; }
    g_fstatCalls = 0;
    g_fstatFailAt = failAt;
    std::string failed;
    const IoFailure result = OpenNamed(PathOf("r.rez").string(), "unknown", &failed);
    if (g_fstatCalls < failAt) {
      // Every call of this open has failed once: now it succeeds.
      EXPECT_FALSE(result);
      break;
    }
    EXPECT_EQ(result.number, kErrorOpenFailure);
    EXPECT_EQ(result.systemError, EIO);
    EXPECT_EQ(failed, PathOf("r.rez").string());
    ASSERT_EQ(FindUnit(1), nullptr);
    // Nothing connected, so the finish writes nothing into the old file.
    EXPECT_EQ(CloseAllUnits().result.number, 0);
    EXPECT_EQ(Contents("r.rez"), old);
    // Released: the file is not left locked.
    const int fd = ::open(PathOf("r.rez").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
  }
  platform::Calls() = saved;
  EXPECT_GE(failAt, 3) << "the open examines the file to lock it and to cut it";
}

}  // namespace
}  // namespace qmr::test
