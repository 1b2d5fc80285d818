/*
 * Finds or connects the unit a write statement addresses, and reports statement failures on that
 * unit.
 */
#include "statements/statement_unit.h"

#include <string>

#include "units/open_unit.h"
#include "units/unit_table.h"
#include "console/console_unit.h"
#include "run/run_time_error.h"

namespace qmr {

OutputUnit* UnitForStatement(std::int32_t unitNumber) {
  if (OutputUnit* unit = FindUnit(unitNumber)) {
    return unit;
  }
  // failedName goes to the connect calls to hold the name the failure is reported under; the
  // console starts with its device name.
  std::string failedName = unitNumber == kConsoleUnit ? "CONOUT$" : "";
  IoFailure result;
  if (unitNumber == kConsoleUnit) {
    result = ConnectConsoleUnit(&failedName);
  } else {
    const std::string name = "fort." + std::to_string(unitNumber);
    result = OpenUnit(unitNumber, name.data(), name.size(), "UNKNOWN", 7, &failedName);
  }
  if (result) {
    FailIoStatement(unitNumber, failedName, result.number, result.systemError);
    return nullptr;
  }
  // Looked up again because the connect calls return only a failure result, not the unit.
  return FindUnit(unitNumber);
}

// Reports for the write statement's routine that calls it.
__attribute__((noinline)) void FailStatement(StatementState& statement, IoFailure result) {
  // noinline keeps a real frame here, so the return address taken belongs to the write statement
  // routine that called FailStatement.
  const RaisingFrame raising(__builtin_return_address(0));
  statement.failed = true;
  FailIoStatement(statement.unit->unitNumber, statement.unit->fileName, result.number, result.systemError);
}

}  // namespace qmr
