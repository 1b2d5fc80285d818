/*
 * Reads a switch-like text as on or off: on for a t, T, y or Y first letter, or for all-digit text
 * with a nonzero digit.
 */
#include "settings/switch_value.h"

namespace qmr {

bool SwitchIsOn(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  switch (*text) {
    case 't':
    case 'T':
    case 'y':
    case 'Y': return true;
    default: break;
  }
  bool nonZero = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (*p != '0') nonZero = true;
  }
  return nonZero;
}

}  // namespace qmr
