#include "messages/traceback_context.h"

#include <atomic>

namespace qmr {

namespace {
// Read in signal context by a processor exception's report.
std::atomic<bool> g_tracebackContext{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
}  // namespace

void OpenTracebackContext() { g_tracebackContext = true; }

void CloseTracebackContext() { g_tracebackContext = false; }

bool TracebackContextOpen() { return g_tracebackContext.load(); }

}  // namespace qmr
