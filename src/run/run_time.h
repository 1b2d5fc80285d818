#pragma once
// The run time around the program: initialisation before the report and the
// finish after it.

namespace qmr {

// In this order: the traceback context, the console control handler (and
// the signals that must not end the process), the floating-point settings,
// the channel settings from the environment. The arguments are not used.
void RunTimeInit(int argc, char** argv);

// The normal end: closes the traceback context, then every unit, restores
// the terminal and returns the process exit status (0). A unit whose held
// records cannot be written ends the run with error 38 (after the system's
// text), one that fails to close with error 28; neither has a traceback.
int RunTimeFinish();

}  // namespace qmr
