#pragma once
#include <cstdint>

namespace qmr {

// The record terminator of a unit.
enum class RecordType : std::uint8_t { StreamCrLf, StreamLf, StreamCr };

}  // namespace qmr
