#include "platform/sleep_until_ended.h"

#include <unistd.h>

namespace qmr::platform {

void SleepUntilEnded() {
  // pause returns after each handler that returns; only the process's end
  // ends the sleep.
  for (;;) {
    ::pause();
  }
}

}  // namespace qmr::platform
