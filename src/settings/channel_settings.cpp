#include "settings/channel_settings.h"

#include <atomic>

#include "platform/environment.h"
#include "record_area/run_time_error_numbers.h"
#include "settings/integer_setting.h"
#include "settings/switch_value.h"
#include "settings/terminator_rules.h"

namespace qmr {

namespace {

ChannelSettings g_settings;
// Set once at the run time's start, before any unit is opened; an atomic
// because the console-control thread may open a unit too.
std::atomic<SettingWarningReporter> g_warningReporter{nullptr};

TerminatorRules LoadTerminatorRules() {
  const char* value = platform::GetEnvironmentVariable("TRV_FMT_TERMINATOR");
  TerminatorRules rules = ParseTerminatorRules(value == nullptr ? "" : value);
  // A warning only: the units keep their default terminator and the open
  // goes on.
  if (rules.malformed) {
    if (const SettingWarningReporter report = g_warningReporter.load()) report(kWarningTerminatorSyntax);
  }
  return rules;
}

}  // namespace

void LoadChannelSettings() {
  using platform::GetEnvironmentVariable;
  ChannelSettings settings;
  settings.recordLength = RecordLengthSetting(ParseIntegerSetting(GetEnvironmentVariable("TROV_FMT_RECL")));
  settings.blockSize = BlockSizeSetting(ParseIntegerSetting(GetEnvironmentVariable("TROV_BLOCKSIZE")));
  settings.bufferCount = BufferCountSetting(ParseIntegerSetting(GetEnvironmentVariable("TROV_BUFFERCOUNT")));
  g_settings = settings;
}

void SetSettingWarningReporter(SettingWarningReporter reporter) { g_warningReporter.store(reporter); }

const ChannelSettings& CurrentChannelSettings() { return g_settings; }

bool HoldingRequested() { return SwitchIsOn(platform::GetEnvironmentVariable("TROV_BUFFERED")); }

std::optional<RecordType> TerminatorFor(std::int32_t unitNumber) {
  // Parsed at the first formatted open and fixed from then on; a function
  // static is initialised exactly once even if the console-control thread
  // opened a unit at the same time as the main thread.
  static const TerminatorRules rules = LoadTerminatorRules();
  return SelectTerminator(rules, unitNumber);
}

}  // namespace qmr
