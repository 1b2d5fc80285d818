#pragma once
// The D requests of qmr-edit: the digits of one value, straight from the
// digit generator.
//   D <kind> <hex> <fixed> <maxSignificant> <fractionDigits> <mode>
//   -> <status> <negative> <exponent> <digits>
// <digits> is exactly what the generator returned (zeros beyond the 37th digit
// and a fixed-point carry digit included), "NaN", "Infinity", or "-" for a
// zero result. The exponent of NaN and Infinity is printed as 0.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qmr::tools {

// The largest maxSignificant a D request may ask for; it sizes the workspace.
inline constexpr std::int64_t kMaxRequestDigits = 100000;
// fractionDigits is limited so that every exponent of the answer fits 32 bits.
inline constexpr std::int64_t kMaxFractionDigits = 1000000000;

// `fields` are the request's words after the leading "D". Returns the answer
// line without its line end, or a line beginning "error: ".
std::string AnswerDigitRequest(std::span<const std::string_view> fields);

}  // namespace qmr::tools
