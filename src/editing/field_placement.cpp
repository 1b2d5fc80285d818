/*
 * FieldText keeps a list of pieces: pointers to caller or inline characters, or runs of one
 * repeated character. Its total length is known before any output. PlaceText checks that length
 * against the field, blanks all w characters, then writes sign, optional zero and body in order
 * through WriteTo.
 */
#include "editing/field_placement.h"

#include <cassert>
#include <cstring>

namespace qmr::edit {

// The characters are copied into inline_ so the piece survives its source, such as
// AppendExponentField's local array.
void FieldText::AppendCopy(const char* chars, int count) {
  if (count <= 0) return;
  assert(inlineUsed_ + count <= static_cast<int>(inline_.size()));
  std::memcpy(&inline_[static_cast<std::size_t>(inlineUsed_)], chars, static_cast<std::size_t>(count));
  Push({&inline_[static_cast<std::size_t>(inlineUsed_)], '\0', count});
  inlineUsed_ += count;
}

void FieldText::AppendDigits(const DigitResult& digits, std::int64_t from, std::int64_t count) {
  if (count <= 0) return;
  // Digits that are not ready count as none, so every position becomes '0'.
  const std::int64_t available = digits.status == DigitStatus::DigitsReady ? digits.count : 0;
  std::int64_t fromDigits = 0;
  // Example: available 5, from 3, count 4 gives two digits, then two zeros.
  if (from < available) fromDigits = count < available - from ? count : available - from;
  if (fromDigits > 0) Append(digits.digits + from, fromDigits);
  AppendRepeat('0', count - fromDigits);
}

void FieldText::WriteTo(char* destination) const {
  for (int i = 0; i < used_; ++i) {
    const Piece& p = pieces_[static_cast<std::size_t>(i)];
    // Half the pieces of a field are single characters (point, letter,
    // exponent sign): stored directly, not through a library call.
    if (p.count == 1) {
      *destination++ = p.chars != nullptr ? *p.chars : p.fill;
      continue;
    }
    if (p.chars != nullptr) {
      std::memcpy(destination, p.chars, static_cast<std::size_t>(p.count));
    } else {
      std::memset(destination, p.fill, static_cast<std::size_t>(p.count));
    }
    destination += p.count;
  }
}

void FillWith(char* out, std::int32_t w, char c) {
  if (w > 0) std::memset(out, c, static_cast<std::size_t>(w));
}

EditStatus FieldOverflow(char* out, std::int32_t w) {
  FillWith(out, w, '*');
  return EditStatus::EditOverflow;
}

EditStatus PlaceText(char* out, std::int32_t w, std::int32_t width, bool fromStart, Lead lead,
                     const FieldText& body) {
  const std::int64_t signLength = lead.sign != '\0' ? 1 : 0;
  const std::int64_t length = signLength + body.Length();
  if (width > w || length > width) return FieldOverflow(out, w);
  // The zero needs one spare column: width 4 and "-.50" (length 4) leave it out.
  const bool zero = lead.optionalZero && length + 1 <= width;
  const std::int64_t total = length + (zero ? 1 : 0);
  FillWith(out, w, ' ');
  // Example: width 6 and total 4 start the text at offset 2.
  char* p = out + (fromStart ? 0 : width - total);
  if (lead.sign != '\0') *p++ = lead.sign;
  if (zero) *p++ = '0';
  body.WriteTo(p);
  return EditStatus::EditDone;
}

}  // namespace qmr::edit
