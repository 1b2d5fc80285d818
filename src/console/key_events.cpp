#include "console/key_events.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace qmr {

namespace {

// Scan codes up to 0x58 (F12) can produce an extended code; anything above
// never counts, so a column is one flag per code from 0 to 0x58.
constexpr std::uint16_t kLastExtendedScanCode = 0x58;
using ScanSet = std::array<bool, kLastExtendedScanCode + 1>;

// Builds a column from inclusive ranges of scan codes.
constexpr ScanSet Codes(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> ranges) {
  ScanSet set{};
  for (const auto& [first, last] : ranges) {
    for (std::uint16_t code = first; code <= last; ++code) {
      set[code] = true;
    }
  }
  return set;
}

// The separate cursor block, keypad Enter and keypad "/", whatever the
// modifiers.
constexpr ScanSet kEnhanced =
    Codes({{0x1C, 0x1C}, {0x35, 0x35}, {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x53}});
// F1-F10, the keypad navigation keys with Num Lock off, F11, F12.
constexpr ScanSet kPlain =
    Codes({{0x3B, 0x44}, {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x53}, {0x57, 0x58}});
// Shift+Tab, Shift+F1-F12.
constexpr ScanSet kShift = Codes({{0x0F, 0x0F}, {0x3B, 0x44}, {0x57, 0x58}});
// Ctrl+2, Ctrl+Tab, Ctrl+F1-F12, Ctrl+keypad navigation keys.
constexpr ScanSet kCtrl = Codes({{0x03, 0x03},
                                 {0x0F, 0x0F},
                                 {0x3B, 0x44},
                                 {0x47, 0x49},
                                 {0x4B, 0x4B},
                                 {0x4D, 0x4D},
                                 {0x4F, 0x53},
                                 {0x57, 0x58}});
// Alt with Esc, the digit row, Backspace, Tab, the letter rows, Enter and the
// punctuation keys except the backslash key (0x2B), Alt+F1-F12. Ctrl (0x1D),
// the Shift keys (0x2A, 0x36), Alt itself (0x38) and the lock keys are
// outside every column.
constexpr ScanSet kAlt = Codes({{0x01, 0x1C}, {0x1E, 0x29}, {0x2C, 0x35}, {0x3B, 0x44}, {0x57, 0x58}});

// The one column that applies: enhanced keys have their own list; otherwise
// Alt wins over Ctrl, and Ctrl over Shift.
const ScanSet& ColumnFor(std::uint32_t state) {
  if ((state & kEnhancedKey) != 0) return kEnhanced;
  if ((state & (kLeftAltPressed | kRightAltPressed)) != 0) return kAlt;
  if ((state & (kLeftCtrlPressed | kRightCtrlPressed)) != 0) return kCtrl;
  if ((state & kShiftPressed) != 0) return kShift;
  return kPlain;
}

}  // namespace

bool IsPendingKey(const KeyEvent& event) {
  if (!event.keyDown) {
    return false;
  }
  if (event.character != 0) {
    return true;
  }
  if (event.virtualScanCode > kLastExtendedScanCode) {
    return false;
  }
  return ColumnFor(event.controlKeyState)[event.virtualScanCode];
}

}  // namespace qmr
