#pragma once
// The case runner the digit paths' tests share: a request through a path
// that may decline and through the exact path, which always answers and is
// the oracle, in one rounding mode or in all five.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "digits/decimal_digits_exact.h"
#include "digits/digit_request.h"

namespace qmr::test {

inline constexpr RoundingMode kEveryMode[] = {RoundingMode::NearestEven, RoundingMode::TowardZero,
                                              RoundingMode::Up, RoundingMode::Down, RoundingMode::NearestAway};

// An answer as one comparable line: status, sign, exponent, digits.
inline std::string DigitText(const DigitResult& r) {
  std::string s = std::to_string(static_cast<int>(r.status)) + (r.negative ? " - " : " + ") +
                  std::to_string(r.exponent) + " ";
  if (r.status != DigitStatus::ZeroResult) s.append(r.digits, static_cast<std::size_t>(r.count));
  return s;
}

inline unsigned __int128 Power(unsigned __int128 base, int exponent) {
  unsigned __int128 p = 1;
  for (int i = 0; i < exponent; ++i) p *= base;
  return p;
}

using DigitPath = bool (*)(const DigitRequest&, std::span<char>, DigitResult&);

// How a path is held to the exact path.
struct PathUnderTest {
  DigitPath path;
  const char* name;
  // A decline is a failure (a path that promises to answer every request
  // of its domain).
  bool mustAnswer = false;
  // Requests whose exact answer is a zero or an overflow are left out.
  bool digitsOnly = true;
  // Requests this path answers are left to it and not counted.
  DigitPath leaveTo = nullptr;
};

struct PathCounts {
  std::uint64_t requests = 0;  // requests given to the path
  std::uint64_t answered = 0;  // ... that it answered
  std::uint64_t tiesSeen = 0;  // values whose nearest-even and nearest-away answers differ: exact ties
};

// The spare place before the digits and every place after them up to the
// workspace's end read '0'.
inline bool ZerosFollow(const DigitResult& r, std::span<const char> workspace) {
  if (r.status != DigitStatus::DigitsReady) return true;
  if (r.digits[-1] != '0') return false;
  for (const char* p = r.digits + r.count; p < workspace.data() + workspace.size(); ++p) {
    if (*p != '0') return false;
  }
  return true;
}

// `request` in its own mode. Adds a failure that names the value, the request,
// `note` and both answers at a disagreement (or a decline where the path must
// answer), and returns false; true otherwise. `expected`, when given,
// receives the exact answer's text.
inline bool AgreesInMode(const PathUnderTest& run, const DigitRequest& request, PathCounts& counts,
                         const std::string& note = {}, std::string* expected = nullptr) {
  thread_local std::array<char, 128> mine;
  thread_local std::array<char, 128> exact;
  const DigitResult want = GenerateDigitsExact(request, exact);
  const std::string wantText = DigitText(want);
  if (expected != nullptr) *expected = wantText;
  if (run.digitsOnly && want.status != DigitStatus::DigitsReady) return true;
  DigitResult got;
  if (run.leaveTo != nullptr && run.leaveTo(request, mine, got)) return true;
  ++counts.requests;
  // Whatever an earlier request left must not pass for the zeros that
  // callers read past the digits.
  mine.fill('#');
  const bool answered = run.path(request, mine, got);
  if (!answered && !run.mustAnswer) return true;
  if (answered) ++counts.answered;
  if (answered && DigitText(got) == wantText && ZerosFollow(got, mine)) return true;
  char bits[40];
  std::snprintf(bits, sizeof bits, "%016llx%016llx", static_cast<unsigned long long>(request.value.bits.hi),
                static_cast<unsigned long long>(request.value.bits.lo));
  ADD_FAILURE() << "kind " << static_cast<int>(request.value.kind) << " bits 0x" << bits << " " << note
                << " fixed " << request.fixed << " maxSignificant " << request.maxSignificant
                << " fractionDigits " << request.fractionDigits << " mode " << static_cast<int>(request.rounding)
                << (answered && DigitText(got) == wantText ? "\n not '0' around the digits" : "") << "\n " << run.name << " " << (answered ? DigitText(got) : "declined") << "\n exact "
                << wantText;
  return false;
}

// `request` in each of the five modes; false at the first failure.
inline bool AgreesInEveryMode(const PathUnderTest& run, DigitRequest request, PathCounts& counts,
                              const std::string& note = {}) {
  std::string nearest[2];
  for (RoundingMode mode : kEveryMode) {
    request.rounding = mode;
    std::string* keep = mode == RoundingMode::NearestEven   ? &nearest[0]
                        : mode == RoundingMode::NearestAway ? &nearest[1]
                                                            : nullptr;
    if (!AgreesInMode(run, request, counts, note, keep)) return false;
  }
  if (nearest[0] != nearest[1]) ++counts.tiesSeen;
  return true;
}

}  // namespace qmr::test
