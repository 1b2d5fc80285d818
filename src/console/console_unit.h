#pragma once
// The console unit -1: connected at its first use to the standard output (or
// to the file named by TRV_PRINT). Its write path is console_write.h.
#include <cstddef>

#include "units/output_unit.h"

namespace qmr {

// Connects the console unit -1 on its first use (console_unit.cpp). When the
// console goes to a TRV_PRINT file that cannot be opened, `failedFileName`
// (if given) receives that file's name for the message.
IoFailure ConnectConsoleUnit(std::string* failedFileName = nullptr);

}  // namespace qmr
