#pragma once
// OutputUnit: a connected output unit (1, the result file; -1, the console)
// with its record area, its record limits and its terminator.
//
// The buffer holds the record in progress at `recordStart` and, when records
// are held, the finished records before it. Record positions are counted from
// `recordStart`.
//
// Implemented in unit_table.cpp (the connected units, their lock, closing
// them), open_unit.cpp (openUnit), console_unit.cpp (connectConsoleUnit) and
// emit_record.cpp (the record area and the bytes of each record).
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "channels/record_type.h"

namespace qmr {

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

// The unit lock: held around every record emission and every close, so that
// the console-control thread never closes a unit in the middle of a write.
// Timed: the abort paths give up on it when a write to a pipe, FIFO or
// terminal that nobody drains keeps it held. While it is held, control
// signals handled in place (without the thread) wait: their ending would
// interrupt the very thread that changes the unit.
class UnitMutex {
 public:
  void lock();
  bool try_lock();
  bool try_lock_until(std::chrono::steady_clock::time_point deadline);
  void unlock();

 private:
  std::recursive_timed_mutex mutex_;
};
UnitMutex& UnitLock();

// The connected unit with this number, or nullptr.
OutputUnit* FindUnit(std::int32_t unitNumber);

// Connects `unitNumber` to the named file. `name` and `status` are texts of
// the given lengths (blank padded texts are fine). On failure the unit stays
// unconnected; `failedFileName` then holds the name the message should show.
IoResult openUnit(std::int32_t unitNumber, const char* name, std::size_t nameLength, const char* status,
                  std::size_t statusLength, std::string* failedFileName);

// Connects the console unit -1 on its first use (console_unit.cpp). When the
// console goes to a TRV_PRINT file that cannot be opened, `failedFileName`
// (if given) receives that file's name for the message.
IoResult connectConsoleUnit(std::string* failedFileName = nullptr);

// Starts a new record: the record area blank-filled, the position at its start.
void beginRecord(OutputUnit& unit);

// Ends the current record: appends the terminator and hands the bytes on.
IoResult emitRecord(OutputUnit& unit);

// Grows the record area of a formatted record so that `needed` characters
// fit (by the largest of the shortfall, 512 and an eighth of the area);
// error 66 when the record length was given, 41 when memory runs out.
IoResult growRecordArea(OutputUnit& unit, std::int32_t needed);

// Makes sure the buffer has room for `characters` characters of the record in
// progress (and its terminator), growing it blank-filled if needed; error 41
// when memory runs out. The record limits do not change.
IoResult ReserveRecordSpace(OutputUnit& unit, std::int32_t characters);

// Writes the records the unit holds (nothing when it holds none). A failure
// is error 38 with the system error; the file then ends with the last record
// that reached it whole.
IoResult flushUnit(OutputUnit& unit);

// Writes what every unit still holds and closes it. Returns the first
// failure, of that last write (error 38, with its system error) or of a
// close (error 28), for the caller to report; every unit is closed anyway
// and its buffer released. `fileName` views the unit's own name, which
// outlives the close. The abort paths use CloseUnitsInPlace instead.
struct CloseFailure {
  IoResult result;
  std::int32_t unitNumber = 0;
  std::string_view fileName;
};
CloseFailure closeAllUnits();

// The closing of a run that ends abnormally: what every unit holds is
// written and its handle closed, and nothing else. It allocates and frees
// nothing (buffers and names stay where they are until the process is
// gone), so it may run while another thread is stopped inside the
// allocator, and in a signal handler. The caller holds the unit lock.
// Returns the first failure as closeAllUnits does.
CloseFailure CloseUnitsInPlace();

// Hands bytes to the unit's connection: the console's write path for the
// console, otherwise WriteInChunks. `written` (if given) receives how many
// of the bytes reached the connection, also when the write fails.
IoResult WriteUnitBytes(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written = nullptr);

// Writes bytes to the unit's handle in pieces of at most writeChunk bytes,
// continuing after short writes; error 38 with the system error on failure.
// `written` as for WriteUnitBytes.
IoResult WriteInChunks(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written = nullptr);

// Releases a unit's resources without writing anything (a failed open).
void ReleaseUnit(OutputUnit& unit);

// Registers a freshly connected unit in the unit table; the number must not
// be connected already.
OutputUnit& AddUnit(std::unique_ptr<OutputUnit> unit);

}  // namespace qmr
