#include "channels/channel_settings.h"

#include "channels/integer_setting.h"
#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "channels/terminator_rules.h"
#include "channels/true_ish.h"
#include "platform/environment.h"

namespace qmr {

namespace {

ChannelSettings g_settings;

TerminatorRules LoadTerminatorRules() {
  const char* value = platform::GetEnvironmentVariable("TRV_FMT_TERMINATOR");
  TerminatorRules rules = ParseTerminatorRules(value == nullptr ? "" : value);
  // A warning only: the units keep their default terminator and the open
  // goes on.
  if (rules.malformed) ReportRunTimeError(kWarningTerminatorSyntax, MessageArguments{});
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

const ChannelSettings& CurrentChannelSettings() { return g_settings; }

bool HoldingRequested() { return ReadsAsTrue(platform::GetEnvironmentVariable("TROV_BUFFERED")); }

std::optional<RecordType> TerminatorFor(std::int32_t unitNumber) {
  // Parsed at the first formatted open and fixed from then on; a function
  // static is initialised exactly once even if the console-control thread
  // opened a unit at the same time as the main thread.
  static const TerminatorRules rules = LoadTerminatorRules();
  return SelectTerminator(rules, unitNumber);
}

}  // namespace qmr
