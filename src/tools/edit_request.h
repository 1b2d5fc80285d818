#pragma once
// The E requests of qmr-edit: "E <kind> <hex> <w> <k> <d> <gWidth> <e> <flags> <options>".
#include <span>
#include <string>
#include <string_view>

namespace qmr::tools {

// `fields` are the request's words after the leading "E". Returns the answer
// line without its line end: `<status> "<field>"`, or a line beginning "error: ".
std::string AnswerEditRequest(std::span<const std::string_view> fields);

}  // namespace qmr::tools
