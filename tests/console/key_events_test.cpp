// Which key events end the key wait: the extended-key table column by
// column, the choice of column, and the events that never count.
#include "console/key_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace qmr {
namespace {

// The scan codes of each column, written as the key table lists them, and
// read back by a parser that has nothing in common with the code under test.
std::set<std::uint16_t> ParseCodes(const std::string& text) {
  // Splits the text at commas and reads each item as either an inclusive hex range or a single hex
  // code, so "47-49" inserts 0x47, 0x48 and 0x49. An item that parses as neither fails the
  // surrounding test instead of being skipped quietly.
  std::set<std::uint16_t> codes;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    unsigned first = 0;
    unsigned last = 0;
    // sscanf returns 2 only when both ends of a range were read; a lone code such as "4B" returns
    // 1 and becomes a range of one.
    if (std::sscanf(item.c_str(), " %x-%x", &first, &last) != 2) {
      EXPECT_EQ(std::sscanf(item.c_str(), " %x", &first), 1) << item;
      last = first;
    }
    for (unsigned code = first; code <= last; ++code) codes.insert(static_cast<std::uint16_t>(code));
    at = end + 1;
  }
  return codes;
}

const std::set<std::uint16_t> kEnhanced = ParseCodes("1C, 35, 47, 48, 49, 4B, 4D, 4F, 50, 51, 52, 53");
const std::set<std::uint16_t> kNone = ParseCodes("3B-44, 47-49, 4B, 4D, 4F-53, 57, 58");
const std::set<std::uint16_t> kShift = ParseCodes("0F, 3B-44, 57, 58");
const std::set<std::uint16_t> kCtrl = ParseCodes("03, 0F, 3B-44, 47-49, 4B, 4D, 4F-53, 57, 58");
const std::set<std::uint16_t> kAlt = ParseCodes("01-1C, 1E-29, 2C-35, 3B-44, 57, 58");

// Pairs a modifier state with the column that should decide it; taken together, the labels state
// the precedence being checked: enhanced over alt, alt over ctrl, ctrl over shift, and lock bits
// choosing no column at all.
struct StateCase {
  const char* label;
  std::uint32_t state;
  const std::set<std::uint16_t>* column;
};

const StateCase kStates[] = {
    {"no modifier", 0, &kNone},
    {"lock keys on (no column of their own)", kCapsLockOn | kNumLockOn | kScrollLockOn, &kNone},
    {"shift", kShiftPressed, &kShift},
    {"shift, caps lock on", kShiftPressed | kCapsLockOn, &kShift},
    {"left ctrl", kLeftCtrlPressed, &kCtrl},
    {"right ctrl", kRightCtrlPressed, &kCtrl},
    {"ctrl wins over shift", kLeftCtrlPressed | kShiftPressed, &kCtrl},
    {"left alt", kLeftAltPressed, &kAlt},
    {"right alt", kRightAltPressed, &kAlt},
    {"alt wins over ctrl", kRightAltPressed | kLeftCtrlPressed, &kAlt},
    {"alt wins over ctrl and shift", kLeftAltPressed | kRightCtrlPressed | kShiftPressed, &kAlt},
    {"enhanced", kEnhancedKey, &kEnhanced},
    {"enhanced wins over alt", kEnhancedKey | kLeftAltPressed, &kEnhanced},
    {"enhanced wins over ctrl and shift", kEnhancedKey | kRightCtrlPressed | kShiftPressed, &kEnhanced},
    {"enhanced, every other bit", 0x01FF, &kEnhanced},
};

// Every 16-bit scan code with no character must count exactly when its column holds it. The
// counter is 32 bits wide so that the loop can end after 0xFFFF, and ASSERT stops at the first
// mismatch instead of reporting thousands.
TEST(KeyEvents, ExtendedCodesFollowTheColumnOfTheModifierState) {
  for (const StateCase& c : kStates) {
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
      const KeyEvent event{true, 0, static_cast<std::uint16_t>(code), c.state};
      const bool want = c.column->count(static_cast<std::uint16_t>(code)) != 0;
      ASSERT_EQ(IsPendingKey(event), want) << c.label << ", scan code 0x" << std::hex << code;
    }
  }
}

// None of these codes is in any column, so each must be rejected in every state; EXPECT keeps
// going, so every failing pair is reported.
TEST(KeyEvents, ScanCodesAboveF12NeverCountWithoutACharacter) {
  for (const StateCase& c : kStates) {
    for (std::uint16_t code : {0x59, 0x5B, 0x5C, 0x5D, 0x7F, 0x80, 0xC8, 0x100, 0x148, 0xFFFF}) {
      EXPECT_FALSE(IsPendingKey({true, 0, code, c.state})) << c.label << ", 0x" << std::hex << code;
    }
  }
}

// Characters are included because, on a key-down, a character alone would be enough to count.
TEST(KeyEvents, KeyUpNeverCounts) {
  for (const StateCase& c : kStates) {
    for (std::uint32_t code = 0; code <= 0x1FF; ++code) {
      for (char character : {'\0', 'a', ' ', '\r'}) {
        ASSERT_FALSE(IsPendingKey({false, character, static_cast<std::uint16_t>(code), c.state}))
            << c.label << ", scan code 0x" << std::hex << code;
      }
    }
  }
}

// The characters include 0x80 and 0xFF, which are negative where char is signed, so the message
// prints them as 0 to 255.
TEST(KeyEvents, AnyCharacterCountsWhateverTheScanCodeAndState) {
  for (const StateCase& c : kStates) {
    for (char character : {'a', ' ', '\r', '\x1b', '\x01', '\x7f', '\x80', '\xff'}) {
      for (std::uint16_t code : {0x00, 0x1E, 0x2A, 0x59, 0xFFFF}) {
        EXPECT_TRUE(IsPendingKey({true, character, code, c.state}))
            << c.label << ", character " << int(static_cast<unsigned char>(character));
      }
    }
  }
}

// Modifier keys produce no character; each is shown with the state bits it
// sets itself while it is down, and with the other modifiers held.
TEST(KeyEvents, ModifierOnlyKeysNeverEndTheWait) {
  // Right ctrl and right alt share their scan codes with the left keys and differ only by the
  // enhanced bit, so the enhanced column, which lacks 0x1D and 0x38, must reject them too.
  struct Modifier {
    const char* label;
    std::uint16_t scanCode;
    std::uint32_t ownState;
  };
  const Modifier modifiers[] = {
      {"left shift", 0x2A, kShiftPressed},   {"right shift", 0x36, kShiftPressed},
      {"left ctrl", 0x1D, kLeftCtrlPressed}, {"right ctrl", 0x1D, kRightCtrlPressed | kEnhancedKey},
      {"left alt", 0x38, kLeftAltPressed},   {"right alt", 0x38, kRightAltPressed | kEnhancedKey},
      {"caps lock", 0x3A, kCapsLockOn},      {"num lock", 0x45, kNumLockOn | kEnhancedKey},
      {"scroll lock", 0x46, kScrollLockOn},
  };
  for (const Modifier& m : modifiers) {
    for (std::uint32_t others : {0u, kShiftPressed, kLeftCtrlPressed, kRightAltPressed,
                                 kLeftAltPressed | kLeftCtrlPressed | kShiftPressed}) {
      EXPECT_FALSE(IsPendingKey({true, 0, m.scanCode, m.ownState | others})) << m.label << " with " << others;
    }
  }
}

TEST(KeyEvents, EverydayKeysEndTheWait) {
  struct Key {
    const char* label;
    KeyEvent event;
  };
  const Key keys[] = {
      {"a", {true, 'a', 0x1E, 0}},
      {"Space", {true, ' ', 0x39, 0}},
      {"Enter", {true, '\r', 0x1C, 0}},
      {"Esc", {true, '\x1b', 0x01, 0}},
      {"F1", {true, 0, 0x3B, 0}},
      {"F12", {true, 0, 0x58, 0}},
      {"Up (the separate key)", {true, 0, 0x48, kEnhancedKey}},
      {"keypad Left with Num Lock off", {true, 0, 0x4B, 0}},
      {"Alt+X", {true, 0, 0x2D, kLeftAltPressed}},
      {"Shift+Tab", {true, 0, 0x0F, kShiftPressed}},
      {"Ctrl+2", {true, 0, 0x03, kLeftCtrlPressed}},
  };
  for (const Key& k : keys) {
    EXPECT_TRUE(IsPendingKey(k.event)) << k.label;
  }
  // Near misses: the backslash key with Alt, Tab without a modifier, Ctrl+1.
  EXPECT_FALSE(IsPendingKey({true, 0, 0x2B, kLeftAltPressed}));
  EXPECT_FALSE(IsPendingKey({true, 0, 0x0F, 0}));
  EXPECT_FALSE(IsPendingKey({true, 0, 0x02, kLeftCtrlPressed}));
}

}  // namespace
}  // namespace qmr
