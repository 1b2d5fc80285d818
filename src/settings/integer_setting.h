#pragma once
// The integer syntax of the numeric channel settings and the checks each
// variable adds to it.
//
// Syntax: leading blanks are skipped, an optional "+" or "-" follows, then
// decimal digits among which blanks are ignored. A tab, any other character,
// or a value outside the 32-bit signed range makes the text malformed. An
// empty text, blanks only, or a sign without digits ("-", " + ") read as 0:
// none of them holds a character the syntax forbids.
//
//   ParseIntegerSetting(nullptr)        -> Absent
//   ParseIntegerSetting("  -1 024 ")    -> Value -1024
//   ParseIntegerSetting("")             -> Value 0
//   ParseIntegerSetting("12\t")         -> Invalid
//   ParseIntegerSetting("2147483648")   -> Invalid
#include <cstdint>

namespace qmr {

// An integer setting as read: absent (or 0 where 0 means "default"), a value, or malformed.
struct IntegerSetting {
  enum class State : std::uint8_t { Absent, Value, Invalid };
  State state = State::Absent;
  std::int32_t value = 0;
};

// The text as read: Absent for nullptr (variable not set), Invalid when
// malformed, else Value with the number (0 included).
IntegerSetting ParseIntegerSetting(const char* text);

// The checks of each variable, applied to what ParseIntegerSetting gave.
// In their results "0 = default" is folded into Absent, so a Value is always a
// usable setting and an open needs to look at nothing but the state:
//
// TROV_FMT_RECL: Value n > 0; Absent for 0 or unset; Invalid when negative
// or malformed.
IntegerSetting RecordLengthSetting(IntegerSetting parsed);
// TROV_BLOCKSIZE: 1..2147467264 raised to the next multiple of 512 (a Value
// is a multiple of 512 from 512 to 2147467264); Absent for 0 or unset;
// Invalid when negative, larger or malformed.
IntegerSetting BlockSizeSetting(IntegerSetting parsed);
// TROV_BUFFERCOUNT: Value 1..127; Absent for 0 or unset; Invalid when
// negative, 128 or more, or malformed.
IntegerSetting BufferCountSetting(IntegerSetting parsed);

// The largest block size: 16384 bytes short of 2^31, itself a multiple of 512.
inline constexpr std::int32_t kMaxBlockSize = 2147467264;
inline constexpr std::int32_t kBlockSizeGranule = 512;
inline constexpr std::int32_t kMaxBufferCount = 127;

}  // namespace qmr
