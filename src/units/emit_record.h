#pragma once
// A unit's records handed on: the sink that takes them to the unit's file or
// the console, emitting the record in progress and writing the held ones.
#include <cstddef>
#include <cstdint>
#include <span>

#include "units/output_unit.h"

namespace qmr {

// The unit's sink: records end with the unit's terminator and may be held
// when the unit holds records. An existing file is cut before the first
// bytes go out, so at no instant does it show new records followed by old
// bytes. A write that fails part-way is cut back to the end of the last
// record that reached the file whole (if that cut fails too, the write's
// own failure is still the one reported).
class UnitRecordSink final : public RecordSink {
 public:
  explicit UnitRecordSink(OutputUnit& unit) : RecordSink(*this), unit_(unit) {}
  RecordEnding Ending() const;
  IoFailure Take(const char* data, std::size_t size, std::span<const std::int32_t> heldEnds);

 private:
  OutputUnit& unit_;
};

// Ends the unit's record in progress: appends the terminator and hands the
// bytes on. Error 47 on a read-only unit; nothing once it is closed.
IoFailure EmitRecord(OutputUnit& unit);

// Writes the records the unit holds (nothing when it holds none). A failure
// is error 38 with the system error; the file then ends with the last record
// that reached it whole.
IoFailure FlushUnit(OutputUnit& unit);

}  // namespace qmr
