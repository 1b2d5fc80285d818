#pragma once
// A fixture that connects a unit to a file in a fresh temporary directory,
// so tests can write records and read back exactly what reached the file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "units/open_unit.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "units/unit_table.h"

namespace qmr::test {

class UnitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qmr-unit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    CloseAllUnits();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path PathOf(const std::string& name) const { return dir_ / name; }

  // Opens `unitNumber` on `name` in the test directory with status "unknown".
  OutputUnit& Open(std::int32_t unitNumber, const std::string& name = "unit.txt") {
    const std::string path = PathOf(name).string();
    std::string failed;
    const IoFailure result = OpenUnit(unitNumber, path.data(), path.size(), "unknown", 7, &failed);
    EXPECT_EQ(result.number, 0) << "open of " << path;
    OutputUnit* unit = FindUnit(unitNumber);
    if (unit == nullptr) {
      ADD_FAILURE() << "unit not connected";
      static OutputUnit none;
      return none;
    }
    return *unit;
  }

  std::string Contents(const std::string& name = "unit.txt") const {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path dir_;
};

}  // namespace qmr::test
