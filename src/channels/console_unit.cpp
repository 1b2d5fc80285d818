/*
 * Connects the console unit to standard output and writes its records in bounded pieces: the unit
 * is set up, its record geometry applied and its connection finished before it joins the unit
 * table.
 */
#include "channels/console_unit.h"

#include <algorithm>

#include "channels/run_time_error_numbers.h"
#include "channels/unit_open_steps.h"
#include "platform/file_system.h"

namespace qmr {

IoResult connectConsoleUnit() {
  auto unit = std::make_unique<OutputUnit>();
  unit->unitNumber = kConsoleUnit;
  unit->fileName = "CONOUT$";
  unit->handle = 1;
  unit->isStandardHandle = true;
  unit->isConsole = true;
  if (IoResult geometry = ApplyRecordGeometry(*unit)) {
    return geometry;
  }
  // Console records are never held, so each one goes out when it ends.
  if (IoResult finished = FinishConnection(*unit, /*mayHoldRecords=*/false)) {
    ReleaseUnit(*unit);
    return finished;
  }
  AddUnit(std::move(unit));
  return {};
}

IoResult WriteConsoleBytes(OutputUnit& unit, const char* data, std::size_t size) {
  // A chunk of zero or less counts as 1, so each write still moves forward.
  const auto chunk = static_cast<std::size_t>(std::max(unit.writeChunk, 1));
  while (size > 0) {
    const platform::WriteOutcome outcome = platform::WriteOnce(unit.handle, data, std::min(size, chunk));
    if (outcome.error != 0) {
      return {kErrorWrite, outcome.error};
    }
    // A write that reports neither an error nor any bytes would otherwise loop forever.
    if (outcome.written == 0) {
      return {kErrorWrite, 0};
    }
    data += outcome.written;
    size -= outcome.written;
  }
  return {};
}

}  // namespace qmr
