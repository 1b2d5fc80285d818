#pragma once
// The traceback context: open from the run-time initialisation until the
// finish begins. Messages reported while it is closed carry no traceback.
namespace qmr {

void OpenTracebackContext();
void CloseTracebackContext();
bool TracebackContextOpen();

}  // namespace qmr
