#pragma once
// FormattedWrite: the write statement under a compiled format program.
//
// Begin starts the statement on the unit with its first item; each further
// item comes with one Transmit. The item list's terminator 1 ends the
// statement (there is no separate end call).
#include <cstdint>

#include "records/write_items.h"

namespace qmr {

// The two calls of the statement; a type rather than a namespace only so
// that its name keeps the casing the calls are known by.
struct FormattedWrite {
  static void Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                    const void* itemAddress, const std::uint8_t* format);
  static void Transmit(ItemList itemList, const void* itemAddress);
};

}  // namespace qmr
