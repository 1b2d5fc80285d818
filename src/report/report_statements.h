#pragma once
// The report: the write statements to the result file, in order.
#include <cstddef>
#include <cstdint>

namespace qmr {

inline constexpr std::int32_t kResultUnit = 1;

// The report is one record per statement, in a layout readers of the file
// rely on: its length is part of the format.
inline constexpr std::size_t kReportRecords = 112;

// Issues the report's kReportRecords write statements to unit 1.
void WriteReportStatements();

}  // namespace qmr
