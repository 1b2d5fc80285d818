#pragma once
// The one record of a plain formatted read, read without the format walk.
//
// Under a plain format (only data edit descriptors without a repeat count,
// and literal text, which a read refuses) a read of at most as many items
// as the format has descriptors takes one record: each item's field lies
// where the widths before it end, under the modes a statement starts with.
// Example: "(I3, ES25.17)" over " 12  -1.23456789012345678E-05" gives 12 and
// the binary64 nearest -1.23456789012345678e-5 from columns 1-3 and 4-28.
#include <cstddef>
#include <cstdint>

#include "records/input_records.h"

namespace qmr {

// Reads the items of a read under `program`, which detail::PlainnessOf
// found plain, from the first of `records`; returns the records begun (1).
// Returns -1 whenever the walk's answer could differ or is an error: literal
// text, more items than descriptors, no record, an item its descriptor does
// not take, a field that gives no value. The walk then reads again from the
// start, and finds the same values for the items stored here before.
std::int32_t ReadPlainRecord(const std::uint8_t* program, const InputItem* items, std::size_t count,
                             InputRecords& records);

}  // namespace qmr
