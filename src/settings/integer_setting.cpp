/*
 * Parses a setting's text into Absent, Value or Invalid; the per-variable checks then narrow a
 * Value: negatives and out-of-range numbers become Invalid, 0 becomes Absent, and block sizes
 * round up to the granule. Each check passes Absent and Invalid through unchanged.
 */
#include "settings/integer_setting.h"

#include <cstdint>
#include <limits>

namespace qmr {

namespace {

constexpr IntegerSetting Absent() { return IntegerSetting{}; }
constexpr IntegerSetting Invalid() { return IntegerSetting{IntegerSetting::State::Invalid, 0}; }
constexpr IntegerSetting Value(std::int32_t v) { return IntegerSetting{IntegerSetting::State::Value, v}; }

}  // namespace

IntegerSetting ParseIntegerSetting(const char* text) {
  if (text == nullptr) return Absent();
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // The magnitude is kept below 2^31 + 1 at every step, so it never wraps:
  // -2147483648 is the one value whose magnitude exceeds INT32_MAX.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *p != '\0'; ++p) {
    if (*p == ' ') continue;
    if (*p < '0' || *p > '9') return Invalid();
    magnitude = magnitude * 10 + (*p - '0');
    // Checking after every digit keeps the int64 product far from overflow on a long digit run:
    // "2147483649" reaches 2147483649, above kLimit, and is Invalid.
    if (magnitude > kLimit) return Invalid();
  }
  // Only a negative sign may reach kLimit: "-2147483648" gives INT32_MIN, "2147483648" is Invalid.
  if (!negative && magnitude == kLimit) return Invalid();
  return Value(static_cast<std::int32_t>(negative ? -magnitude : magnitude));
}

IntegerSetting RecordLengthSetting(IntegerSetting parsed) {
  if (parsed.state != IntegerSetting::State::Value) return parsed;
  if (parsed.value < 0) return Invalid();
  if (parsed.value == 0) return Absent();
  return parsed;
}

IntegerSetting BlockSizeSetting(IntegerSetting parsed) {
  if (parsed.state != IntegerSetting::State::Value) return parsed;
  if (parsed.value < 0 || parsed.value > kMaxBlockSize) return Invalid();
  if (parsed.value == 0) return Absent();
  // kMaxBlockSize is itself a multiple of the granule, so rounding up stays
  // within it and within 32 bits.
  static_assert(kMaxBlockSize % kBlockSizeGranule == 0);
  const std::int32_t rest = parsed.value % kBlockSizeGranule;
  // Rounds up to the granule: 1000 leaves rest 488, so it becomes 1000 + 24 = 1024; 512 stays 512.
  return Value(rest == 0 ? parsed.value : parsed.value + (kBlockSizeGranule - rest));
}

IntegerSetting BufferCountSetting(IntegerSetting parsed) {
  if (parsed.state != IntegerSetting::State::Value) return parsed;
  if (parsed.value < 0 || parsed.value > kMaxBufferCount) return Invalid();
  if (parsed.value == 0) return Absent();
  return parsed;
}

}  // namespace qmr
