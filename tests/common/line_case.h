#pragma once
// One line of a request script with the answer it must get, labelled for
// the failure message.
namespace qmr::test {

struct LineCase {
  const char* label;
  const char* line;
  const char* answer;
};

}  // namespace qmr::test
