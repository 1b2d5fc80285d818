#pragma once
// The traceback text that follows the message line of an error or a severe
// error: a header and one line per frame, innermost first,
//
//   Image              PC        Routine            Line        Source
//   qmr                0001A2B4  qmr::FailIoState     Unknown  Unknown
//
// (fields of 17 characters, 8 hexadecimal digits, 17, 10 right-justified,
// then the source without a width), or in the verbose form a block of
// labelled lines per frame. Empty frame fields read "Unknown".
#include <cstddef>
#include <span>

#include "platform/stack_trace.h"
#include "messages/message_text.h"

namespace qmr {

// Appends the traceback of `frames`. `walkComplete` false adds the line
// saying that the walk broke off.
void AppendTraceback(MessageText& out, std::span<const platform::FrameDescription> frames, bool walkComplete,
                     bool verbose);

// Walks the calling thread's stack and appends its traceback, the frames of
// the walk itself left out. With `startAt`, the traceback starts at that
// address's frame and the frames below it (the reporting, or the handling of
// a signal) are left out too; an address the walk does not meet leaves them
// in. `startAt` is a return address into the routine that raised the failure,
// or, with `startIsInterrupted`, the address of an instruction that a signal
// interrupted. Throws std::bad_alloc when the frames cannot be described for
// want of memory (the caller then goes without a traceback).
void AppendCurrentTraceback(MessageText& out, bool verbose, const void* startAt = nullptr,
                            bool startIsInterrupted = false);

}  // namespace qmr
