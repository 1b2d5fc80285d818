#pragma once
// ChannelSettings: the process-wide settings that the environment can give
// the formatted units (record length, buffering, record terminator).
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/integer_setting.h"
#include "settings/record_type.h"

namespace qmr {

// "0 = default" is folded into Absent when the settings are loaded, so a
// Value is always a usable setting: recordLength n > 0, blockSize a multiple
// of 512 up to 2147467264, bufferCount 1..127 (channels/integer_setting.h).
struct ChannelSettings {
  IntegerSetting recordLength;  // TROV_FMT_RECL
  IntegerSetting blockSize;     // TROV_BLOCKSIZE
  IntegerSetting bufferCount;   // TROV_BUFFERCOUNT
};

// Reads the numeric settings from the environment; the run-time
// initialisation calls it once. Until then every setting is absent.
void LoadChannelSettings();
const ChannelSettings& CurrentChannelSettings();

// The holding request (TROV_BUFFERED), read anew at every open.
bool HoldingRequested();

// The record terminator that the terminator rules (TRV_FMT_TERMINATOR) give
// the formatted unit `unitNumber`, or nothing when no rule applies. The rules
// are parsed at the first call; a malformed value is reported as a warning
// then (through the reporter below) and gives no rules.
std::optional<RecordType> TerminatorFor(std::int32_t unitNumber);

// How a malformed setting that is only a warning is reported. The messages
// stand above the units that read these settings, so the run time's start
// hands its reporter down here; until then such a warning is not reported.
using SettingWarningReporter = void (*)(int number);
void SetSettingWarningReporter(SettingWarningReporter reporter);

}  // namespace qmr
