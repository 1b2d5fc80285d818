#pragma once
// The process's standard output handle.

namespace qmr::platform {

// The standard output (descriptor 1) when the process started with one, or
// -1 when it started without: then descriptor 1 may later be handed to a file
// the program opens itself, and console lines must not end up in that file.
// Any of descriptors 0 to 2 that the process started without is held on
// /dev/null from before main on.
int StandardOutputHandle();

}  // namespace qmr::platform
