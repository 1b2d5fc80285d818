#pragma once
// Write statements into memory: the records a formatted or list-directed
// write statement makes on a unit, collected as strings, with no unit, no
// lock and no process-wide state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/write_items.h"

namespace qmr {

struct MemoryRecordOptions {
  // 0: the geometry of a unit without TROV_FMT_RECL; n > 0: the geometry
  // TROV_FMT_RECL=n gives a unit (same limits, same growth rules, same errors).
  std::int32_t recordLength = 0;
  // As the program's own statements do: a 4- or 8-byte integer under a real
  // descriptor is taken as the real with the same bits, and the other way
  // round. Off, such an item is error 61 (what a caller who is not the
  // program expects: F8.2 of 42 is a mistake, not 2^-149 x 42).
  bool mapKindBySize = true;
};

struct MemoryWriteFailure {
  int number = 0;           // 0: the write succeeded; otherwise the run-time error number
  std::int32_t item = -1;   // index of the item being transmitted when it failed; -1 when none
  std::int32_t record = 0;  // 0-based index of the record in progress when it failed
  explicit operator bool() const { return number != 0; }
};

// A formatted write of items[0..count) under the compiled format `program`
// (the byte code of formats/format_program.h). Each finished record, without
// a terminator, is appended to `records`; records finished before a failure
// stay there. Touches no unit, no lock, no global or static mutable state: two
// threads may call it at once.
MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         std::vector<std::string>& records);

// The same for a list-directed write: the records exactly as a list-directed
// write statement would make them on a unit of that geometry.
MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, std::vector<std::string>& records);

}  // namespace qmr
