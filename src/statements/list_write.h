#pragma once
// ListWrite: the list-directed write statement. Each item has a fixed field;
// a record starts with a blank, and a record that would pass the unit's line
// limit is ended and a new one begun.
//
// A statement is Begin with its first item (or none), then one Transmit per
// further item; the item list's terminator 1 ends it. Statements never
// interleave.
#include <cstdint>

#include "records/write_items.h"

namespace qmr {

// The two calls of the statement; a type rather than a namespace only so
// that its name keeps the casing the calls are known by.
struct ListWrite {
  static void Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                    const void* itemAddress);
  static void Transmit(ItemList itemList, const void* itemAddress);
};

}  // namespace qmr
