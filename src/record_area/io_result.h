#pragma once
// IoResult: the outcome of an operation on a record area or a unit.
namespace qmr {

// 0 or a run-time error number, and the operating-system error that caused
// it (0 when there is none).
struct IoResult {
  int number = 0;
  int systemError = 0;
  explicit operator bool() const { return number != 0; }
};

}  // namespace qmr
