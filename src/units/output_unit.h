#pragma once
// OutputUnit: a connected output unit (1, the result file; -1, the console)
// with its record area and its terminator.
//
// The types alone: the operations on units have a header each, unit_table.h
// (the connected units and their lock), open_unit.h, console_unit.h,
// emit_record.h (a unit's records handed to its file or the console),
// unit_bytes.h with console_write.h and chunked_write.h (where a record's
// bytes go) and unit_closing.h. The record in progress is written only
// through the unit's RecordArea (record_area.h, which states the lock rule).
#include <cstdint>
#include <string>

#include "record_area/io_failure.h"
#include "record_area/record_area.h"
#include "settings/record_type.h"
#include "units/unit_mutex.h"

namespace qmr {

// The console unit's number.
inline constexpr std::int32_t kConsoleUnit = -1;

// The longest file name a unit can be connected to.
inline constexpr std::size_t kMaxFileNameLength = 256;

enum class CarriageControl : std::uint8_t { List, None };

// The buffer of a unit without TROV_BLOCKSIZE or TROV_BUFFERCOUNT, and how
// much of it goes to the connection in one write.
inline constexpr std::int32_t kDefaultBufferCapacity = 8192;
inline constexpr std::int32_t kDefaultWriteChunk = 131072;

struct OutputUnit {
  std::int32_t unitNumber = 0;
  std::string fileName;
  int handle = -1;
  bool isStandardHandle = false;
  bool isConsole = false;  // written through the console's write path
  bool deleteOnClose = false;
  RecordType recordType = RecordType::StreamCrLf;
  CarriageControl carriageControl = CarriageControl::List;
  bool readOnly = false;
  bool truncatePending = false;
  bool holdRecords = false;
  std::int32_t writeChunk = kDefaultWriteChunk;

  // The record in progress and the records held behind it, under the unit lock.
  RecordArea area{RecordLock::For(UnitLock())};
  bool connected = false;
};

}  // namespace qmr
