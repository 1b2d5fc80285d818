#pragma once
// Write statements into memory: the records a formatted or list-directed
// write statement makes on a unit, handed one by one to the caller, with no
// unit, no lock and no process-wide state.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <qmr/detail/plain_format.h>

#include "records/write_items.h"

namespace qmr {

// Where the records of a write into memory go, each as it is finished.
struct RecordReceiver {
  void* context = nullptr;
  // One finished record, without terminator. May throw: the write then ends
  // by that exception, leaking nothing.
  void (*take)(void* context, const char* data, std::size_t size) = nullptr;
};

struct MemoryRecordOptions {
  // 0: the geometry of a unit without TROV_FMT_RECL; n > 0: the geometry
  // TROV_FMT_RECL=n gives a unit (same limits, same growth rules, same errors).
  std::int32_t recordLength = 0;
  // As the program's own statements do: a 4- or 8-byte integer under a real
  // descriptor is taken as the real with the same bits, and the other way
  // round. Off, such an item is error 61 (what a caller who is not the
  // program expects: F8.2 of 42 is a mistake, not 2^-149 x 42).
  bool mapKindBySize = true;
  // The most bytes one write may produce, each record counted with
  // `terminatorLength` more. A write that would pass it fails with
  // kErrorOutputLimit before a record past it is handed on, and before its
  // record in progress has taken much more memory than the cap. A formatted
  // write under a cap also fails so when its format walk takes more than
  // two steps for each byte of the cap (and a generous allowance): only a
  // format that writes the same columns over and over walks that long, and
  // with this the time of any write is proportional to the cap. With a
  // terminator length of 0 an empty record costs nothing: only a length of
  // 1 or more bounds how many records a format such as "(2000000000/)" may
  // make.
  std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t terminatorLength = 0;
};

// A library-only error number (not one of the run time's catalog): the write would pass maxBytes.
inline constexpr int kErrorOutputLimit = 1001;

struct MemoryWriteFailure {
  int number = 0;           // 0: the write succeeded; otherwise the run-time error number
  std::int32_t item = -1;   // index of the item being transmitted when it failed; -1 when none
  std::int32_t record = 0;  // 0-based index of the record in progress when it failed
  explicit operator bool() const { return number != 0; }
};

// A formatted write of items[0..count) under the compiled format `program`
// (the byte code of formats/format_program.h). Each finished record, without
// a terminator, goes to `receiver` as soon as it is finished; records handed
// on before a failure stay with the receiver. Touches no unit, no lock, no
// global or static mutable state: two threads may call it at once. Records
// that fit a few hundred bytes take no allocation.
MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         RecordReceiver receiver);

// WriteFormattedRecords of a program whose plainness was decided
// beforehand (qmr/detail/plain_format.h): a plain program's record is made
// without checking the program again, one known not to be plain goes to the
// walk at once. The records and the failure are the same as without it.
MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, detail::Plainness plainness,
                                         const OutputItem* items, std::size_t count,
                                         const MemoryRecordOptions& options, RecordReceiver receiver);

// The same, always by the format walk: what WriteFormattedRecords does for
// a write that is not one plain record (records/straight_record.h).
MemoryWriteFailure WriteFormattedRecordsByWalk(const std::uint8_t* program, const OutputItem* items,
                                               std::size_t count, const MemoryRecordOptions& options,
                                               RecordReceiver receiver);

// The same for a list-directed write: the records exactly as a list-directed
// write statement would make them on a unit of that geometry.
MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, RecordReceiver receiver);

// The two writes with each record appended to `records` as a string. A
// string that cannot be allocated ends the write with error 41 (item -1).
MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         std::vector<std::string>& records);
MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, std::vector<std::string>& records);

}  // namespace qmr
