#pragma once
// A list-directed read: the items' values from the values of records.
//
// Values are separated by a comma, by blanks, or by both (blanks around a
// comma make one separator; the end of a record counts as a blank); a
// slash ends the read and leaves the remaining items as they were. "r*v"
// is r values v, "r*" r null values, and an empty place before a comma (a
// comma first in the read included) one null value: a null value leaves
// its item as it was. Character values are quoted with ' or " (a doubled
// quote stands for one; a quoted value may go on into the next record) or,
// without separators in them, unquoted. The read goes on into the next
// records until every item has its value; what is left of the last record
// is not looked at.
//
// Example: the records "1, 2*3.5 'it''s'" and "/" give an integer 1, two
// reals 3.5, the text "it's", and leave the items after that as they were.
#include <cstddef>

#include "records/input_records.h"
#include "records/read_outcome.h"

namespace qmr {

ReadOutcome ReadListRecords(const InputItem* items, std::size_t count, InputRecords& records);

}  // namespace qmr
