#include "units/unit_open_steps.h"

#include <algorithm>
#include <limits>

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "settings/channel_settings.h"

namespace qmr {

IoFailure ApplyRecordGeometry(OutputUnit& unit) {
  const IntegerSetting& recl = CurrentChannelSettings().recordLength;
  if (recl.state == IntegerSetting::State::Invalid) {
    return {kErrorRecordLengthSyntax, 0};
  }
  if (recl.state == IntegerSetting::State::Value && recl.value > 0) {
    RecordGeometry geometry = kDefaultGeometry;
    if (IoFailure failure = GeometryForRecordLength(recl.value, geometry)) {
      return failure;
    }
    unit.area.SetGeometry(geometry);
  } else {
    unit.area.SetGeometry(kDefaultGeometry);
  }
  return {};
}

IoFailure FinishConnection(OutputUnit& unit, bool mayHoldRecords) {
  // A disk file is cut before its first record. A handle that cannot be
  // examined is not taken for anything else: writing into a file that was
  // not cut would leave the tail of an older, longer one behind the report.
  // (No handle at all, a console without standard output, is no file.)
  bool disk = false;
  if (unit.handle >= 0) {
    if (const int error = platform::IsDiskFile(unit.handle, disk)) {
      return {kErrorOpenFailure, error};
    }
  }
  unit.truncatePending = disk;

  const ChannelSettings& settings = CurrentChannelSettings();
  if (settings.bufferCount.state == IntegerSetting::State::Invalid) {
    return {kErrorBufferCountSyntax, 0};
  }
  if (settings.blockSize.state == IntegerSetting::State::Invalid) {
    return {kErrorBlockSizeSyntax, 0};
  }
  const std::int64_t bufferCount =
      settings.bufferCount.state == IntegerSetting::State::Value && settings.bufferCount.value > 0
          ? settings.bufferCount.value
          : 1;
  const bool blockSizeGiven =
      settings.blockSize.state == IntegerSetting::State::Value && settings.blockSize.value > 0;
  const std::int64_t blockUnit = blockSizeGiven ? settings.blockSize.value : kDefaultBufferCapacity;
  unit.writeChunk = blockSizeGiven ? settings.blockSize.value : kDefaultWriteChunk;
  const std::int64_t capacity = std::max<std::int64_t>(
      std::int64_t{unit.area.Geometry().recordBufferLength} + kRecordTailRoom, bufferCount * blockUnit);
  if (capacity > std::numeric_limits<std::int32_t>::max()) {
    return {kErrorInsufficientMemory, 0};
  }
  unit.holdRecords = mayHoldRecords && HoldingRequested();

  if (const std::optional<RecordType> terminator = TerminatorFor(unit.unitNumber)) {
    unit.recordType = *terminator;
    unit.carriageControl = CarriageControl::None;
  }

  if (IoFailure failure = unit.area.Open(static_cast<std::int32_t>(capacity))) {
    return failure;
  }
  unit.connected = true;
  return {};
}

}  // namespace qmr
