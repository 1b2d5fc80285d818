#pragma once
// Which console key events mean "a key was pressed" for the key wait.
//
// A key event counts when its key went down and it either carries a
// character or is one of the keys that produce an extended code instead
// (function keys, the cursor block, Alt with most keys, ...). Keys that only
// change the modifier state (Shift, Ctrl, Alt, the lock keys) never count, so
// pressing one of them alone does not end the wait.
//
//   {keyDown, 'a', 0x1E, 0}                      -> counts (a character)
//   {keyDown, 0,   0x48, kEnhancedKey}           -> counts (the separate Up key)
//   {keyDown, 0,   0x2A, kShiftPressed}          -> does not (Shift alone)
//   {keyUp,   'a', 0x1E, 0}                      -> does not (a release)
#include <cstdint>

namespace qmr {

// The control-key state bits of a key event.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kNumLockOn = 0x0020;
inline constexpr std::uint32_t kScrollLockOn = 0x0040;
inline constexpr std::uint32_t kCapsLockOn = 0x0080;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

struct KeyEvent {
  bool keyDown = false;
  char character = 0;  // 0 when the key produces no character
  std::uint16_t virtualScanCode = 0;
  std::uint32_t controlKeyState = 0;  // the bits above
};

// True when the event is a pressed key that ends the key wait.
bool IsPendingKey(const KeyEvent& event);

}  // namespace qmr
