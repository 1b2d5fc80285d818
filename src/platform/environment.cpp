/*
 * Passes each lookup straight to std::getenv.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace qmr::platform {

const char* GetEnvironmentVariable(const char* name) { return std::getenv(name); }

}  // namespace qmr::platform
