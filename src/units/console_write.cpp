#include "units/console_write.h"

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "units/chunked_write.h"
#include "units/window_close_event.h"

namespace qmr {

namespace {

// The bytes of [data, data + size) that a text-mode write of `written`
// expanded bytes delivered whole (an inserted CR without its LF delivered no
// source byte).
std::size_t SourceBytesDelivered(const char* data, std::size_t size, std::size_t written) {
  std::size_t expanded = 0;
  std::size_t source = 0;
  while (source < size) {
    const std::size_t width = data[source] == '\n' ? 2 : 1;
    if (expanded + width > written) {
      break;
    }
    expanded += width;
    ++source;
  }
  return source;
}

struct TextModeOutcome {
  std::size_t delivered = 0;  // source bytes that reached the terminal
  bool failed = false;
};

// The standard output's text-mode write: a CR goes before every LF, so a
// record ended by CR LF reaches the terminal as CR CR LF. The expansion is
// done in pieces on the stack.
TextModeOutcome WriteTextMode(int fd, const char* data, std::size_t size) {
  char piece[512];
  std::size_t consumed = 0;
  while (consumed < size) {
    std::size_t used = 0;
    std::size_t taken = 0;
    while (consumed + taken < size) {
      const char c = data[consumed + taken];
      const std::size_t width = c == '\n' ? 2 : 1;
      if (used + width > sizeof piece) {
        break;
      }
      if (c == '\n') {
        piece[used++] = '\r';
      }
      piece[used++] = c;
      ++taken;
    }
    std::size_t sent = 0;
    while (sent < used) {
      const platform::WriteOutcome outcome = platform::WriteOnce(fd, piece + sent, used - sent);
      if (outcome.error != 0 || outcome.written == 0) {
        return {consumed + SourceBytesDelivered(data + consumed, taken, sent), true};
      }
      sent += outcome.written;
    }
    consumed += taken;
  }
  return {size, false};
}

}  // namespace

IoFailure WriteConsoleBytes(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written) {
  const int standardOutput = platform::StandardOutputHandle();
  std::size_t delivered = 0;
  if (unit.handle >= 0 && unit.handle == standardOutput && platform::IsTerminal(unit.handle)) {
    const TextModeOutcome textMode = WriteTextMode(unit.handle, data, size);
    if (!textMode.failed) {
      if (written != nullptr) {
        *written = size;
      }
      return {};
    }
    // The rest goes out as it is, without the inserted CRs.
    delivered = textMode.delivered;
  }
  std::size_t rest = 0;
  const IoFailure result = WriteInChunks(unit, data + delivered, size - delivered, &rest);
  if (written != nullptr) {
    *written = delivered + rest;
  }
  if (result.systemError == EBADF && unit.fileName == kConsoleName) {
    // No standard output: console lines have nowhere to go and are dropped.
    return {};
  }
  if (result.systemError == EIO && platform::TerminalHungUp(unit.handle) && RaiseWindowCloseEvent()) {
    // The terminal was closed under the run: the window-close event ends it
    // (status 2). Reporting the lost line as a failed write would race that
    // end and give the same closed window another status. Where the hang-up
    // is ignored the run goes on, and the lost line is a failed write.
    return {};
  }
  return result;
}

}  // namespace qmr
