// Starting, growing and ending records, and handing their bytes on.
#include "channels/emit_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "channels/report_completion.h"
#include "channels/output_unit.h"
#include "channels/run_time_error_numbers.h"
#include "channels/unit_table.h"
#include "channels/unit_bytes.h"
#include "platform/file_system.h"

namespace qmr {

namespace {

std::size_t TerminatorOf(RecordType type, char* out) {
  switch (type) {
    case RecordType::StreamCrLf:
      out[0] = '\r';
      out[1] = '\n';
      return 2;
    case RecordType::StreamLf: out[0] = '\n'; return 1;
    case RecordType::StreamCr: out[0] = '\r'; return 1;
  }
  return 0;
}

// Grows the buffer by `by` bytes; the new bytes are blank.
bool GrowBuffer(OutputUnit& unit, std::int64_t by) {
  const std::int64_t capacity = std::int64_t{unit.bufferCapacity} + by;
  if (capacity > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  // Under the unit lock: the abort path writes held records out of this
  // buffer after stopping this thread, which must not happen in the middle
  // of moving it.
  std::lock_guard guard(UnitLock());
  auto* grown = static_cast<char*>(std::realloc(unit.buffer, static_cast<std::size_t>(capacity)));
  if (grown == nullptr) {
    return false;
  }
  std::memset(grown + unit.bufferCapacity, ' ', static_cast<std::size_t>(by));
  unit.buffer = grown;
  unit.bufferCapacity = static_cast<std::int32_t>(capacity);
  return true;
}

}  // namespace

void BeginRecord(OutputUnit& unit) {
  const std::int32_t room = unit.bufferCapacity - unit.recordStart;
  std::memset(unit.Record(), ' ', static_cast<std::size_t>(std::min(unit.recordBufferLength, room)));
  unit.position = 0;
  unit.furthest = 0;
}

std::int32_t RecordPosition(const OutputUnit& unit) { return unit.position; }

IoResult PutRecordText(OutputUnit& unit, const char* text, std::int32_t count) {
  if (count <= 0) {
    return {};
  }
  return PlaceRecordField(unit, count,
                          [&](char* at) { std::memcpy(at, text, static_cast<std::size_t>(count)); });
}

IoResult GrowRecordArea(OutputUnit& unit, std::int32_t needed) {
  if (needed <= unit.recordLimit) {
    return {};
  }
  if (unit.recordLengthGiven) {
    return {kErrorRecordOverflow, 0};
  }
  const std::int64_t growth =
      std::max<std::int64_t>({std::int64_t{needed} - unit.recordLimit, 512, unit.recordBufferLength / 8});
  if (std::int64_t{unit.recordBufferLength} + growth > std::numeric_limits<std::int32_t>::max() - 8) {
    return {kErrorInsufficientMemory, 0};
  }
  const std::int64_t end =
      std::int64_t{unit.recordStart} + unit.recordBufferLength + growth + kRecordTailRoom;
  if (end > unit.bufferCapacity && !GrowBuffer(unit, end - unit.bufferCapacity)) {
    return {kErrorInsufficientMemory, 0};
  }
  std::memset(unit.Record() + unit.recordBufferLength, ' ', static_cast<std::size_t>(growth));
  unit.recordLimit += static_cast<std::int32_t>(growth);
  unit.recordBufferLength += static_cast<std::int32_t>(growth);
  unit.recordLength += static_cast<std::int32_t>(growth);
  return {};
}

IoResult ReserveRecordSpace(OutputUnit& unit, std::int32_t characters) {
  const std::int64_t end = std::int64_t{unit.recordStart} + characters + kRecordTailRoom;
  if (end > unit.bufferCapacity &&
      !GrowBuffer(unit, std::max<std::int64_t>(512, end - unit.bufferCapacity))) {
    return {kErrorInsufficientMemory, 0};
  }
  return {};
}

namespace {

// Writes the first `size` bytes of the buffer: held records, then possibly
// the record just ended. An existing file is cut first, so at no instant
// does it show new records followed by old bytes. When the write fails
// part-way, the file is cut back to the end of the last record that reached
// it whole; if that cut fails too, the write's own failure is still the one
// reported.
IoResult WriteBufferedRecords(OutputUnit& unit, std::size_t size) {
  if (unit.truncatePending) {
    unit.truncatePending = false;
    if (const int error = platform::SetEndOfFile(unit.handle)) {
      unit.heldRecordEnds.clear();
      return {kErrorWrite, error};
    }
  }
  std::size_t written = 0;
  const IoResult result = WriteUnitBytes(unit, unit.buffer, size, &written);
  if (result && written > 0) {
    std::size_t whole = 0;
    for (const std::int32_t end : unit.heldRecordEnds) {
      if (static_cast<std::size_t>(end) <= written) {
        whole = static_cast<std::size_t>(end);
      }
    }
    (void)platform::CutBackBy(unit.handle, written - whole);
  }
  unit.heldRecordEnds.clear();
  return result;
}

// A record whose end cannot be noted is not held: it goes out at once with
// those before it.
bool NoteHeldRecordEnd(OutputUnit& unit, std::int32_t end) {
  try {
    unit.heldRecordEnds.push_back(end);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

IoResult FlushUnit(OutputUnit& unit) {
  std::lock_guard guard(UnitLock());
  if (!unit.connected || unit.recordStart == 0) {
    return {};
  }
  const IoResult result = WriteBufferedRecords(unit, static_cast<std::size_t>(unit.recordStart));
  unit.recordStart = 0;
  return result;
}

IoResult EmitRecord(OutputUnit& unit) {
  std::lock_guard guard(UnitLock());
  if (!unit.connected) {
    return {};
  }
  if (unit.readOnly) {
    return {kErrorReadOnly, 0};
  }
  const std::int32_t length = std::max(unit.position, unit.furthest);
  char terminator[2];
  const std::size_t terminatorLength = TerminatorOf(unit.recordType, terminator);

  const std::int64_t needed = std::int64_t{unit.recordStart} + length + kRecordTailRoom;
  if (needed > unit.bufferCapacity) {
    if (unit.recordLengthGiven) {
      return {kErrorRecordOverflow, 0};
    }
    const std::int64_t shortfall = needed - unit.bufferCapacity;
    if (!GrowBuffer(unit, std::max<std::int64_t>(512, shortfall)) && !GrowBuffer(unit, shortfall)) {
      return {kErrorRecordOverflow, 0};
    }
  }
  char* const text = unit.Record();
  std::memcpy(text + length, terminator, terminatorLength);
  const std::int32_t end = unit.recordStart + length + static_cast<std::int32_t>(terminatorLength);

  IoResult result;
  if (unit.holdRecords &&
      std::int64_t{unit.recordStart} + length + 2 * std::int64_t{unit.recordBufferLength} <
          unit.bufferCapacity &&
      NoteHeldRecordEnd(unit, end)) {
    unit.recordStart = end;
  } else {
    result = WriteBufferedRecords(unit, static_cast<std::size_t>(end));
    unit.recordStart = 0;
    if (unit.isConsole && !result) {
      NoteConsoleRecordWritten();
    }
  }
  unit.position = 0;
  unit.furthest = 0;
  return result;
}

}  // namespace qmr
