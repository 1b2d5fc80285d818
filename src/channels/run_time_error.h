#pragma once
// Numbered run-time errors: the message line, the traceback, and the end of
// the run for severe errors.
#include <cstdint>
#include <string_view>

namespace qmr {

enum class Severity : std::uint8_t { None = 0, Info = 1, Warning = 2, Error = 3, Severe = 4 };

// What a catalog text's placeholders are filled with: %d the unit number,
// %s the unit's file name or, for messages about no unit, `text`.
struct MessageArguments {
  std::int32_t unitNumber = 0;
  std::string_view fileName;
  std::string_view text;
};

// Writes the message of `number` (severity from the catalog); a severe error
// closes all units and ends the process with `number` as its status.
void ReportRunTimeError(int number, const MessageArguments& arguments);

// The failure path of an open or write statement: the system's text for
// `systemError` first (when nonzero), then the message for the unit.
void FailIoStatement(std::int32_t unitNumber, std::string_view fileName, int number, int systemError);

}  // namespace qmr
