#include "channels/run_time.h"

#include "channels/channel_settings.h"
#include "channels/output_unit.h"
#include "channels/run_time_error.h"

namespace qmr {

void RunTimeInit(int, char**) { LoadChannelSettings(); }

int RunTimeFinish() {
  const CloseFailure failure = closeAllUnits();
  if (failure.result) {
    FailIoStatement(failure.unitNumber, failure.fileName, failure.result.number, 0);
  }
  return 0;
}

}  // namespace qmr
