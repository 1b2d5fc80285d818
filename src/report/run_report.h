#pragma once

namespace qmr {

// Writes the report to unit 1, tells the user on the console where it is and
// waits for a key. Returns 1.
int RunReport();

}  // namespace qmr
