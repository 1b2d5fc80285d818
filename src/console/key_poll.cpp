#include "console/key_poll.h"

#include <mutex>

#include "platform/terminal.h"
#include "units/window_close_event.h"
#include "console/key_events.h"

namespace qmr {

namespace {

std::mutex& ConsoleLock() {
  static std::mutex lock;
  return lock;
}

// A terminal found hung up by the poll sent no hang-up signal unless this
// process leads its session; the window is closed all the same.
void EndIfHungUp() {
  if (platform::ConsoleInputHungUp()) {
    (void)RaiseWindowCloseEvent();
  }
}

}  // namespace

std::uint32_t KeyPending() {
  std::lock_guard guard(ConsoleLock());
  if (!platform::PrepareConsoleInput()) {
    EndIfHungUp();
    return 0;
  }
  if (platform::ConsoleInBackground()) {
    return 0;
  }
  // A terminal's input cannot be looked at without taking it away from the
  // next reader, so only the number of pending bytes is known. Each byte is a
  // key that went down and produced a character; which character is not
  // visible here (a NUL typed as Ctrl+@ counts as well). The classification
  // still goes through the same rule as any other console's key events.
  const std::uint32_t pending = platform::PendingConsoleInputBytes();
  if (pending == 0) {
    EndIfHungUp();
  }
  for (std::uint32_t i = 0; i < pending; ++i) {
    const KeyEvent typed{.keyDown = true, .character = '?', .virtualScanCode = 0, .controlKeyState = 0};
    if (IsPendingKey(typed)) {
      return 1;
    }
  }
  return 0;
}

void SleepWhileInBackground() {
  std::lock_guard guard(ConsoleLock());
  platform::SleepWhileConsoleInBackground();
}

bool KeyCanArrive() {
  std::lock_guard guard(ConsoleLock());
  return !platform::ConsoleInputAbsent();
}

}  // namespace qmr
