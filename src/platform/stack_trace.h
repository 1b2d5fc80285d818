#pragma once
// Stack walking and symbol lookup for the traceback of a run-time message.
//
// A walk yields return addresses, innermost first. Each is described by the
// module (executable or shared library) it lies in, its offset from the
// module's load address, the routine whose symbol covers it (from the
// dynamic symbol table, the executable being linked with -rdynamic, else
// from the module file's full symbol table), and the line and source file
// from the module's line tables when it was built with them. What cannot be
// found stays empty.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qmr::platform {

struct StackWalk {
  std::size_t count = 0;  // addresses stored
  bool complete = false;  // false when the walk found nothing or ran out of room before the outermost frame
};

// Stores the return addresses of the calling thread's frames, innermost
// first, starting with the frame that called CaptureStack.
StackWalk CaptureStack(void** addresses, std::size_t capacity);

struct FrameDescription {
  std::string image;                 // file name of the module, without its directory; empty when unknown
  std::uintptr_t address = 0;        // the return address, or the interrupted instruction's
  std::uintptr_t imageBase = 0;      // load address of the module, 0 when unknown
  std::uintptr_t pc = 0;             // address - imageBase (the address itself when the module is unknown)
  std::string routine;               // demangled routine name; empty when no symbol covers the address
  std::uintptr_t routineOffset = 0;  // from the routine's start, when the routine is known
  std::string line;                  // line number as text; empty when unknown
  std::string source;                // source file without its directory; empty when unknown
};

// Describes one return address of a walk. A frame interrupted by a signal
// shows the address of the interrupted instruction itself, not a return
// address: `returnAddress` false looks that address up as it is.
FrameDescription DescribeFrame(void* address, bool returnAddress = true);

}  // namespace qmr::platform
