#pragma once
// The report: the write statements to the result file, in order.
#include <cstdint>

namespace qmr {

inline constexpr std::int32_t kResultUnit = 1;

// Issues the report's 112 write statements to unit 1.
void WriteReportStatements();

}  // namespace qmr
