/*
 * Forwards the formatted write statement's two calls to the single shared UnitStatement over
 * FormattedRecordWriter; Begin passes the format program and the options on to the writer's
 * constructor.
 */
#include "statements/formatted_write.h"

#include "records/formatted_records.h"
#include "statements/unit_statement.h"

namespace qmr {

void FormattedWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                           const void* itemAddress, const std::uint8_t* format) {
  UnitStatement<FormattedRecordWriter>::Current().Begin(unitNumber, itemList, itemAddress, format, options);
}

void FormattedWrite::Transmit(ItemList itemList, const void* itemAddress) {
  UnitStatement<FormattedRecordWriter>::Current().Transmit(itemList, itemAddress);
}

}  // namespace qmr
