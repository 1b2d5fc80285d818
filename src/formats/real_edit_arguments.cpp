/*
 * Reads the cursor's modes into the FieldModes an edit request needs.
 */
#include "formats/real_edit_arguments.h"

namespace qmr {

FieldModes FieldModesOf(const FormatCursor& cursor) {
  return FieldModes{cursor.scaleFactor, cursor.sign, cursor.rounding, cursor.decimal};
}

}  // namespace qmr
