#pragma once
// The record area of a unit: starting a record, making room in it, and
// handing each finished record's bytes on.
#include <algorithm>
#include <cstdint>

#include "channels/output_unit.h"

namespace qmr {

// Starts a new record: the record area blank-filled, the position at its start.
void BeginRecord(OutputUnit& unit);

// Ends the current record: appends the terminator and hands the bytes on.
IoResult EmitRecord(OutputUnit& unit);

// Grows the record area of a formatted record so that `needed` characters
// fit (by the largest of the shortfall, 512 and an eighth of the area);
// error 66 when the record length was given, 41 when memory runs out.
IoResult GrowRecordArea(OutputUnit& unit, std::int32_t needed);

// Makes sure the buffer has room for `characters` characters of the record in
// progress (and its terminator), growing it blank-filled if needed; error 41
// when memory runs out. The record limits do not change.
IoResult ReserveRecordSpace(OutputUnit& unit, std::int32_t characters);

// The statements write the record in progress only through the three below:
// they read where the position stands, and put text or place a field there,
// which moves the position past it.
std::int32_t RecordPosition(const OutputUnit& unit);

// Copies `count` characters (none when `count` is 0 or less) to the position
// after making room for them as ReserveRecordSpace does.
IoResult PutRecordText(OutputUnit& unit, const char* text, std::int32_t count);

// Makes room for `width` characters at the position as ReserveRecordSpace
// does, lets `fill` write exactly those characters at the pointer it is
// given, and moves the position past them.
template <class Fill>
IoResult PlaceRecordField(OutputUnit& unit, std::int32_t width, Fill fill) {
  if (IoResult result = ReserveRecordSpace(unit, unit.position + width)) {
    return result;
  }
  fill(unit.Record() + unit.position);
  unit.position += width;
  unit.furthest = std::max(unit.furthest, unit.position);
  return {};
}

// Writes the records the unit holds (nothing when it holds none). A failure
// is error 38 with the system error; the file then ends with the last record
// that reached it whole.
IoResult FlushUnit(OutputUnit& unit);

}  // namespace qmr
