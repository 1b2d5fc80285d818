#pragma once
// IoFailure: how an operation on a record area or a unit failed, if it did.
namespace qmr {

// A run-time error number and the operating-system error that caused it (0
// when there is none); a default IoFailure, number 0, is no failure. It
// converts to true when there is one, so the usual form reads as it means:
//   if (IoFailure failure = area.Put(text, count)) return failure;
struct IoFailure {
  int number = 0;
  int systemError = 0;
  explicit operator bool() const { return number != 0; }
};

}  // namespace qmr
