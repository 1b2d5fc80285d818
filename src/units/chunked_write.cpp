#include "units/chunked_write.h"

#include <algorithm>

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"

namespace qmr {

IoFailure WriteInChunks(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written) {
  const auto chunk = static_cast<std::size_t>(std::max(unit.writeChunk, 1));
  std::size_t done = 0;
  IoFailure result;
  while (done < size) {
    const platform::WriteOutcome outcome =
        platform::WriteOnce(unit.handle, data + done, std::min(size - done, chunk));
    if (outcome.error != 0) {
      result = {kErrorWrite, outcome.error};
      break;
    }
    if (outcome.written == 0) {
      // A call that writes nothing would leave the record half written with
      // no error to show for it; report it as the failed write it is.
      result = {kErrorWrite, 0};
      break;
    }
    done += outcome.written;
  }
  if (written != nullptr) {
    *written = done;
  }
  return result;
}

}  // namespace qmr
