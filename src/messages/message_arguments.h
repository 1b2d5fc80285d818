#pragma once
// What a run-time message is made of besides its number: the severity the
// catalog gives it and the values its placeholders are filled with.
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

}  // namespace qmr
