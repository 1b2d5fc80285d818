#pragma once
// OutputUnit: a connected output unit (1, the result file; -1, the console)
// with its record area, its record limits and its terminator.
//
// The buffer holds the record in progress at `recordStart` and, when records
// are held, the finished records before it. Record positions are counted from
// `recordStart`.
//
// The types alone: the operations on units have a header each, unit_table.h
// (the connected units and their lock), open_unit.h, console_unit.h,
// emit_record.h (the record area: the statements write a record only
// through it), unit_bytes.h with console_write.h and chunked_write.h (where
// a record's bytes go) and unit_closing.h.
#include <cstdint>
#include <string>
#include <vector>

#include "channels/record_type.h"

namespace qmr {

// The console unit's number.
inline constexpr std::int32_t kConsoleUnit = -1;

// The longest file name a unit can be connected to.
inline constexpr std::size_t kMaxFileNameLength = 256;

enum class CarriageControl : std::uint8_t { List, None };

// Bytes the buffer keeps free after the record in progress: the terminator
// (two bytes at most) is appended in place, with margin to spare.
inline constexpr std::int32_t kRecordTailRoom = 4;

// The record geometry of a unit without TROV_FMT_RECL, which a fresh unit
// starts with and an open without the setting sets again.
struct RecordGeometry {
  std::int32_t recordLength;
  std::int32_t recordLimit;
  std::int32_t recordBufferLength;
  std::uint16_t lineLimit;
};
inline constexpr RecordGeometry kDefaultGeometry{132, 133, 134, 80};

// The buffer of a unit without TROV_BLOCKSIZE or TROV_BUFFERCOUNT, and how
// much of it goes to the connection in one write.
inline constexpr std::int32_t kDefaultBufferCapacity = 8192;
inline constexpr std::int32_t kDefaultWriteChunk = 131072;

// The outcome of a unit operation: 0 or a run-time error number, and the
// operating-system error that caused it (0 when there is none).
struct IoResult {
  int number = 0;
  int systemError = 0;
  explicit operator bool() const { return number != 0; }
};

struct OutputUnit {
  std::int32_t unitNumber = 0;
  std::string fileName;
  int handle = -1;
  bool isStandardHandle = false;
  bool isConsole = false;  // written through the console's write path
  bool deleteOnClose = false;
  RecordType recordType = RecordType::StreamCrLf;
  CarriageControl carriageControl = CarriageControl::List;
  std::int32_t recordLength = kDefaultGeometry.recordLength;
  std::int32_t recordLimit = kDefaultGeometry.recordLimit;
  std::int32_t recordBufferLength = kDefaultGeometry.recordBufferLength;
  std::uint16_t lineLimit = kDefaultGeometry.lineLimit;
  bool recordLengthGiven = false;
  bool readOnly = false;
  bool truncatePending = false;
  bool holdRecords = false;
  std::int32_t bufferCapacity = kDefaultBufferCapacity;
  std::int32_t writeChunk = kDefaultWriteChunk;

  // The buffer (owned; released at close) and the record in progress.
  char* buffer = nullptr;
  std::int32_t recordStart = 0;
  std::int32_t position = 0;  // current position in the record
  std::int32_t furthest = 0;  // furthest position reached in the record
  // Where each record held before `recordStart` ends in the buffer, in
  // order: a write that fails part-way is cut back to the last of them that
  // reached the file whole.
  std::vector<std::int32_t> heldRecordEnds;
  bool connected = false;

  char* Record() { return buffer + recordStart; }
};

}  // namespace qmr
