#pragma once
// The one record of a plain formatted write, made without the format walk.
//
// A format is plain when, between its begin and end, it holds only data edit
// descriptors without a repeat count and literal text: no group, no "/",
// ":", move, scale factor or mode. Given exactly one item for each of its
// descriptors, such a write makes one record, its fields and texts side by
// side. Example: "('x=', ES24.16)" over one binary64 is "x=" and the ES field.
#include <cstddef>
#include <cstdint>

#include "records/write_items.h"

namespace qmr {

// The longest record made here; a longer one is left to the walk. The
// buffer has room past it for a field of no characters, which the editor is
// handed a place for all the same.
inline constexpr std::size_t kStraightRecordBytes = 256;
inline constexpr std::size_t kStraightRecordBuffer = kStraightRecordBytes + 16;

// Makes the record of a plain write in `record` (kStraightRecordBuffer
// bytes) and returns its length, below kStraightRecordBytes. Returns -1
// whenever the write is not plain or its record is not certain to be the
// walk's: a field the item does not fit, a field that reports a conversion
// error, a record of kStraightRecordBytes or more. `statementOptions` are
// the write's (statement_options.h).
std::int32_t MakeStraightRecord(const std::uint8_t* program, const OutputItem* items, std::size_t count,
                                std::uint32_t statementOptions, char* record);

// The same for a program that detail::PlainnessOf found plain: its pieces
// are read without checking them again.
std::int32_t MakePlainRecord(const std::uint8_t* program, const OutputItem* items, std::size_t count,
                             std::uint32_t statementOptions, char* record);

}  // namespace qmr
