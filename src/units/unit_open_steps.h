#pragma once
// The steps of a unit's open that the result file and the console share.
#include "units/output_unit.h"

namespace qmr {

// Record geometry from the record-length setting: the defaults, or the given
// length (error 99 for a malformed setting, 41 for one whose line limit or
// buffer cannot be represented). Runs before any file is touched.
IoFailure ApplyRecordGeometry(OutputUnit& unit);

// The steps after the connection was made: file type (the first-record cut
// for a disk file; error 30 when the handle cannot be examined), buffer sizes
// (errors 106, 107, 41), holding records (only
// when `mayHoldRecords`), the record terminator, and the buffer itself. On
// success the unit is marked connected.
IoFailure FinishConnection(OutputUnit& unit, bool mayHoldRecords);

}  // namespace qmr
