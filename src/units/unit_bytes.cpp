/*
 * Sends a unit's record bytes to the console write path when isConsole is set, otherwise to the
 * chunked file write.
 */
#include "units/unit_bytes.h"

#include "units/chunked_write.h"
#include "units/console_write.h"

namespace qmr {

IoFailure WriteUnitBytes(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written) {
  return unit.isConsole ? WriteConsoleBytes(unit, data, size, written)
                        : WriteInChunks(unit, data, size, written);
}

}  // namespace qmr
