#include "console/console_unit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "record_area/run_time_error_numbers.h"
#include "units/console_write.h"
#include "units/open_unit.h"
#include "units/unit_open_steps.h"
#include "units/unit_table.h"

namespace qmr {

namespace {

// The console as a file named by TRV_PRINT, opened the way the result file
// is. An empty value names no file and leaves the console on the screen.
const char* PrintFileName() {
  const char* name = platform::GetEnvironmentVariable("TRV_PRINT");
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}

IoFailure ConnectPrintFile(const char* value, std::string* failedFileName) {
  constexpr const char kStatus[] = "UNKNOWN";
  // The open would keep only the first 256 characters, a name the user
  // never gave, and write over whatever file has it; a name that does not
  // fit is refused whole instead, before any file is touched.
  std::string_view name(value);
  while (!name.empty() && name.front() == ' ') {
    name.remove_prefix(1);
  }
  while (!name.empty() && name.back() == ' ') {
    name.remove_suffix(1);
  }
  if (name.size() > kMaxFileNameLength) {
    if (failedFileName != nullptr) {
      *failedFileName = name;
    }
    return {kErrorFileName, 0};
  }
  if (IoFailure opened =
          OpenUnit(kConsoleUnit, name.data(), name.size(), kStatus, sizeof kStatus - 1, failedFileName)) {
    return opened;
  }
  OutputUnit* unit = FindUnit(kConsoleUnit);
  // Console lines are never held back, whatever the holding request says.
  unit->holdRecords = false;
  unit->isConsole = true;
  if (unit->isStandardHandle && unit->handle == 1) {
    // A device name for the screen: the standard output as the process got
    // it, not whatever file took its descriptor since.
    unit->handle = platform::StandardOutputHandle();
  }
  return {};
}

}  // namespace

IoFailure ConnectConsoleUnit(std::string* failedFileName) {
  if (const char* name = PrintFileName()) {
    return ConnectPrintFile(name, failedFileName);
  }
  auto unit = std::make_unique<OutputUnit>();
  unit->unitNumber = kConsoleUnit;
  unit->fileName = kConsoleName;
  unit->handle = platform::StandardOutputHandle();
  unit->isStandardHandle = true;
  unit->isConsole = true;
  if (IoFailure geometry = ApplyRecordGeometry(*unit)) {
    return geometry;
  }
  if (IoFailure finished = FinishConnection(*unit, /*mayHoldRecords=*/false)) {
    ReleaseUnit(*unit);
    return finished;
  }
  AddUnit(std::move(unit));
  return {};
}

}  // namespace qmr
