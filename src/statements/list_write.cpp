/*
 * Forwards the list-directed write statement's two calls to the single shared UnitStatement over
 * ListRecordWriter; Begin passes only the options on to the writer's constructor.
 */
#include "statements/list_write.h"

#include "records/list_records.h"
#include "statements/unit_statement.h"

namespace qmr {

void ListWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                      const void* itemAddress) {
  UnitStatement<ListRecordWriter>::Current().Begin(unitNumber, itemList, itemAddress, options);
}

void ListWrite::Transmit(ItemList itemList, const void* itemAddress) {
  UnitStatement<ListRecordWriter>::Current().Transmit(itemList, itemAddress);
}

}  // namespace qmr
