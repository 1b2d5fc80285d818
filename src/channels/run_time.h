#pragma once
// The run time around the program: initialisation before the report and the
// finish after it.

namespace qmr {

void RunTimeInit(int argc, char** argv);

// Closes every unit and returns the process exit status (0 after a normal run).
int RunTimeFinish();

}  // namespace qmr
