// Feeds arbitrary bytes to the parsers of the environment settings: the
// terminator rules and the integer syntax with its per-variable checks.
// Beyond memory errors (the sanitizers) it traps on any result that breaks
// the parsers' promises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/integer_setting.h"
#include "settings/switch_value.h"
#include "settings/terminator_rules.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckTerminatorRules(std::string_view value) {
  const qmr::TerminatorRules rules = qmr::ParseTerminatorRules(value);
  Check(rules.rangeCount >= 0 && rules.rangeCount <= qmr::TerminatorRules::kMaxRanges);
  if (rules.malformed) {
    Check(!rules.defaultTerminator && !rules.listTerminator && rules.rangeCount == 0);
  }
  Check(rules.listTerminator.has_value() == (rules.rangeCount > 0));
  if (rules.listTerminator) Check(rules.listTerminator != rules.defaultTerminator);
  for (int i = 0; i < rules.rangeCount; ++i) {
    const qmr::UnitRange& r = rules.ranges[static_cast<std::size_t>(i)];
    Check(0 <= r.low && r.low <= r.high);
    Check(qmr::SelectTerminator(rules, r.low) == rules.listTerminator);
    Check(qmr::SelectTerminator(rules, r.high) == rules.listTerminator);
  }
  Check(qmr::SelectTerminator(rules, -1) == rules.defaultTerminator);
}

void CheckIntegerSetting(const char* text) {
  using State = qmr::IntegerSetting::State;
  const qmr::IntegerSetting parsed = qmr::ParseIntegerSetting(text);
  Check(parsed.state != State::Absent);
  const qmr::IntegerSetting recl = qmr::RecordLengthSetting(parsed);
  if (recl.state == State::Value) Check(recl.value > 0 && recl.value == parsed.value);
  const qmr::IntegerSetting block = qmr::BlockSizeSetting(parsed);
  if (block.state == State::Value) {
    Check(block.value % 512 == 0 && block.value >= parsed.value && block.value - parsed.value < 512);
    Check(block.value <= qmr::kMaxBlockSize);
  }
  const qmr::IntegerSetting count = qmr::BufferCountSetting(parsed);
  if (count.state == State::Value) Check(count.value >= 1 && count.value <= 127);
  (void)qmr::SwitchIsOn(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckTerminatorRules(bytes);
  // The environment hands over C strings: the integer syntax sees the bytes
  // up to the first NUL.
  const std::string text(bytes);
  CheckIntegerSetting(text.c_str());
  return 0;
}
