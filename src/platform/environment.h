#pragma once
// The one place the program reads its environment, so that settings and
// run-time switches see the same values and tests have a single seam.

namespace qmr::platform {

// The value of the environment variable `name`, or nullptr when it is not
// set. The text belongs to the environment: copy it before the environment
// can change (nothing in the program changes it).
const char* GetEnvironmentVariable(const char* name);

}  // namespace qmr::platform
