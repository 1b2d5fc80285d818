#pragma once
// The on/off rule of switch-like environment values: TROV_BUFFERED and the
// run-time switches read the same way.
//
// True when the first character is "t", "T", "y" or "Y", or when the whole
// text is decimal digits, at least one of them not 0. Otherwise false, as
// for an absent variable (nullptr) and an empty text.
//
//   "yes", "True", "1", "007", "99999999999999999999"  -> true
//   "0", "0000", "", "no", "-1", "+1", " 1", "1 "        -> false
//
// A sign or a blank is not a decimal digit, so "-1" and " 1" are false; the
// number's size does not matter, only whether it is 0.
namespace qmr {

bool SwitchIsOn(const char* text);

}  // namespace qmr
