#pragma once
// Messages written without allocating or taking a lock, for an end that runs
// in signal context on a thread that may be stopped anywhere; and the one
// preparation every message stream needs first.
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "messages/message_arguments.h"

namespace qmr {

// Moves the standard error stream to the file TROV0 names, once per process,
// before the run's first message. When the file cannot be opened the
// messages stay on the old stream.
void PrepareMessageStream();

// The message line of `number` (no traceback), written and logged from
// buffers of its own.
void ReportRunTimeErrorInPlace(int number, const MessageArguments& arguments);

// The messages of a failed closing, as FailIoStatement writes them at the
// normal finish (the system's text first, then the message line; no
// traceback), from buffers of their own.
void ReportCloseFailureInPlace(const CloseFailure& failure);

}  // namespace qmr
