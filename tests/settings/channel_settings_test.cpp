#include "settings/channel_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace qmr {
namespace {

using State = IntegerSetting::State;

class ChannelSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"TROV_FMT_RECL", "TROV_BLOCKSIZE", "TROV_BUFFERCOUNT", "TROV_BUFFERED"}) {
      unsetenv(name);
    }
    LoadChannelSettings();
  }
};

TEST_F(ChannelSettingsTest, UnsetVariablesGiveDefaults) {
  for (const char* name : {"TROV_FMT_RECL", "TROV_BLOCKSIZE", "TROV_BUFFERCOUNT"}) unsetenv(name);
  LoadChannelSettings();
  const ChannelSettings& s = CurrentChannelSettings();
  EXPECT_EQ(s.recordLength.state, State::Absent);
  EXPECT_EQ(s.blockSize.state, State::Absent);
  EXPECT_EQ(s.bufferCount.state, State::Absent);
}

TEST_F(ChannelSettingsTest, EachVariableGoesToItsSetting) {
  setenv("TROV_FMT_RECL", " 2 00", 1);
  setenv("TROV_BLOCKSIZE", "1000", 1);
  setenv("TROV_BUFFERCOUNT", "127", 1);
  LoadChannelSettings();
  const ChannelSettings& s = CurrentChannelSettings();
  EXPECT_EQ(s.recordLength.state, State::Value);
  EXPECT_EQ(s.recordLength.value, 200);
  EXPECT_EQ(s.blockSize.state, State::Value);
  EXPECT_EQ(s.blockSize.value, 1024);
  EXPECT_EQ(s.bufferCount.state, State::Value);
  EXPECT_EQ(s.bufferCount.value, 127);

  setenv("TROV_FMT_RECL", "abc", 1);
  setenv("TROV_BLOCKSIZE", "0", 1);
  setenv("TROV_BUFFERCOUNT", "128", 1);
  // Read once: a change of the environment shows only after the next load.
  EXPECT_EQ(CurrentChannelSettings().recordLength.value, 200);
  LoadChannelSettings();
  EXPECT_EQ(s.recordLength.state, State::Invalid);
  EXPECT_EQ(s.blockSize.state, State::Absent);
  EXPECT_EQ(s.bufferCount.state, State::Invalid);
}

TEST_F(ChannelSettingsTest, HoldingIsReadAtEachCall) {
  unsetenv("TROV_BUFFERED");
  EXPECT_FALSE(HoldingRequested());
  setenv("TROV_BUFFERED", "yes", 1);
  EXPECT_TRUE(HoldingRequested());
  setenv("TROV_BUFFERED", "0", 1);
  EXPECT_FALSE(HoldingRequested());
  setenv("TROV_BUFFERED", "12", 1);
  EXPECT_TRUE(HoldingRequested());
}

// Stands for the run time's reporter: one line per warning on standard error.
void WriteWarningNumber(int number) { std::fprintf(stderr, "warning %d\n", number); }

// The terminator rules are fixed at the first call in a process, so each case
// runs in a child process of its own; the parent never parses them.
void ExpectTerminatorsInChild(const char* value, std::optional<RecordType> unit1,
                              std::optional<RecordType> console) {
  SetSettingWarningReporter(WriteWarningNumber);
  if (value != nullptr) {
    setenv("TRV_FMT_TERMINATOR", value, 1);
  } else {
    unsetenv("TRV_FMT_TERMINATOR");
  }
  const bool ok = TerminatorFor(1) == unit1 && TerminatorFor(-1) == console;
  // A change after the first call is not seen.
  setenv("TRV_FMT_TERMINATOR", "CR", 1);
  const bool fixed = TerminatorFor(1) == unit1 && TerminatorFor(-1) == console;
  std::exit(ok && fixed ? 0 : 1);
}

TEST(TerminatorForTest, RulesFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr auto kLf = RecordType::StreamLf;
  constexpr auto kCrLf = RecordType::StreamCrLf;
  EXPECT_EXIT(ExpectTerminatorsInChild(nullptr, std::nullopt, std::nullopt), ::testing::ExitedWithCode(0),
              "");
  EXPECT_EXIT(ExpectTerminatorsInChild("LF", kLf, kLf), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExpectTerminatorsInChild("LF:1", kLf, std::nullopt), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExpectTerminatorsInChild("CRLF", kCrLf, kCrLf), ::testing::ExitedWithCode(0), "");
}

// Malformed rules: warning 180 reported once (the whole of standard error,
// although the rules are asked for again) and no rules. The message's words
// are the run time's (tests/e2e/settings_test.cpp).
TEST(TerminatorForTest, MalformedValueWarnsOnceAndGivesNoRules) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const kWarning = "^warning 180\n$";
  for (const char* value : {"LF;", "lf", "1,", "LF;CR:2-1"}) {
    SCOPED_TRACE(value);
    EXPECT_EXIT(ExpectTerminatorsInChild(value, std::nullopt, std::nullopt), ::testing::ExitedWithCode(0),
                kWarning);
  }
}

}  // namespace
}  // namespace qmr
