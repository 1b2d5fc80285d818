// Handing a unit's records to its file or the console.
#include "units/emit_record.h"

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "units/output_unit.h"
#include "units/report_completion.h"
#include "units/unit_bytes.h"

namespace qmr {

// The terminator follows the record type: CR LF takes two bytes, LF or CR alone one; mayHold
// copies the unit's holdRecords.
RecordEnding UnitRecordSink::Ending() const {
  RecordEnding ending;
  switch (unit_.recordType) {
    case RecordType::StreamCrLf:
      ending.terminator[0] = '\r';
      ending.terminator[1] = '\n';
      ending.terminatorLength = 2;
      break;
    case RecordType::StreamLf:
      ending.terminator[0] = '\n';
      ending.terminatorLength = 1;
      break;
    case RecordType::StreamCr:
      ending.terminator[0] = '\r';
      ending.terminatorLength = 1;
      break;
  }
  ending.mayHold = unit_.holdRecords;
  return ending;
}

IoFailure UnitRecordSink::Take(const char* data, std::size_t size, std::span<const std::int32_t> heldEnds) {
  // The flag is cleared before the cut, so the cut is tried only once even when it fails.
  if (unit_.truncatePending) {
    unit_.truncatePending = false;
    if (const int error = platform::SetEndOfFile(unit_.handle)) {
      return {kErrorWrite, error};
    }
  }
  std::size_t written = 0;
  const IoFailure result = WriteUnitBytes(unit_, data, size, &written);
  // With held ends 40, 90 and 130 and 100 bytes written, whole ends as 90 and the 10 bytes past it
  // are cut back; with no held ends, all written bytes are.
  if (result && written > 0) {
    std::size_t whole = 0;
    for (const std::int32_t end : heldEnds) {
      if (static_cast<std::size_t>(end) <= written) {
        whole = static_cast<std::size_t>(end);
      }
    }
    (void)platform::CutBackBy(unit_.handle, written - whole);
  }
  if (unit_.isConsole && !result) {
    // Console records are never held: this is the record just emitted.
    NoteConsoleRecordWritten();
  }
  return result;
}

IoFailure EmitRecord(OutputUnit& unit) {
  // Checked before any sink exists, so nothing of the record is handed on.
  if (unit.readOnly) {
    return {kErrorReadOnly, 0};
  }
  UnitRecordSink sink(unit);
  return unit.area.Emit(sink);
}

// Unlike EmitRecord, there is no read-only check here.
IoFailure FlushUnit(OutputUnit& unit) {
  UnitRecordSink sink(unit);
  return unit.area.Flush(sink);
}

}  // namespace qmr
