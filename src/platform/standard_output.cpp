#include "platform/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

namespace qmr::platform {

namespace {

// Looked at before main, while no file of the program's own can hold the
// descriptor yet.
const bool g_startedWithStandardOutput = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;

}  // namespace

int StandardOutputHandle() { return g_startedWithStandardOutput ? STDOUT_FILENO : -1; }

}  // namespace qmr::platform
