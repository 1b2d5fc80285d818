#pragma once
// Field placement for the real-number editor: the text of a field is built as
// a short list of pieces (runs of digits, repeated characters, the point, the
// exponent) so that its length is known before a single character is written.
// Widths and digit counts reach 2^31 (w) and 32767 (d, e), so lengths are
// 64-bit and nothing is ever materialised in a temporary buffer.
#include <array>
#include <cassert>
#include <cstdint>

#include "digits/decimal_digits.h"
#include "editing/edit_request.h"

namespace qmr::edit {

class FieldText {
 public:
  FieldText() = default;
  FieldText(const FieldText&) = delete;  // pieces may point into the inline buffer
  FieldText& operator=(const FieldText&) = delete;

  // Inline, with Push: a field appends up to ten pieces.
  void Append(const char* chars, std::int64_t count) { Push({chars, '\0', count}); }
  void AppendRepeat(char c, std::int64_t count) { Push({nullptr, c, count}); }
  void AppendChar(char c) {
    assert(inlineUsed_ < static_cast<int>(inline_.size()));
    inline_[static_cast<std::size_t>(inlineUsed_)] = c;
    Push({&inline_[static_cast<std::size_t>(inlineUsed_)], '\0', 1});
    ++inlineUsed_;
  }
  // Copies a few characters (an exponent's digits) into the text itself.
  void AppendCopy(const char* chars, int count);
  // Digits `from` .. `from + count - 1` of a digit result; positions past the
  // generated digits read as '0'.
  void AppendDigits(const DigitResult& digits, std::int64_t from, std::int64_t count);

  std::int64_t Length() const { return length_; }
  void WriteTo(char* destination) const;

 private:
  struct Piece {
    const char* chars;  // nullptr: `fill` repeated
    char fill;
    std::int64_t count;
  };
  // A field has at most: integer digits (2 pieces), point, leading zeros,
  // fraction digits (2), letter, exponent sign, exponent zeros, exponent
  // digits = 10 pieces; a few spare. Only the first used_ pieces and
  // inlineUsed_ characters are ever read, so the arrays start unset: clearing
  // them cost as much as the rest of the field's assembly.
  std::array<Piece, 14> pieces_;
  int used_ = 0;
  std::array<char, 16> inline_;  // single characters and exponent digits
  int inlineUsed_ = 0;
  std::int64_t length_ = 0;

  void Push(const Piece& piece) {
    if (piece.count <= 0) return;
    assert(used_ < static_cast<int>(pieces_.size()));
    pieces_[static_cast<std::size_t>(used_++)] = piece;
    length_ += piece.count;
  }
};

// What goes in front of the body.
struct Lead {
  char sign = '\0';           // '\0', '-' or '+'
  bool optionalZero = false;  // a '0' before the point, written only if it fits
};

// Lays `lead` and `body` into the first `width` characters of the w-character
// field at `out` (width <= w; the G fixed branch keeps its trailing blanks
// outside `width`), right-aligned or, with fromStart, from the first position.
// Every one of the w characters is written. A text longer than `width` gives
// a field of w asterisks and EditOverflow.
EditStatus PlaceText(char* out, std::int32_t w, std::int32_t width, bool fromStart, Lead lead,
                     const FieldText& body);

void FillWith(char* out, std::int32_t w, char c);

// A field that cannot hold its value: w asterisks, EditOverflow.
EditStatus FieldOverflow(char* out, std::int32_t w);

// The sign of a value: '-' for a negative value, except that a value shown as
// zero is signed only under NegativeZeroSign; '+' for everything else under
// PlusSign.
// Without a branch on the sign bit: in a column of values it changes from
// one value to the next, and a mispredicted branch costs more than a field.
inline char SignFor(bool negative, bool shownAsZero, EditFlags flags, EditOptions options) {
  const bool minus = negative & (!shownAsZero | ((options & NegativeZeroSign) != 0));
  const unsigned plus = (flags & PlusSign) != 0 ? '+' : 0;
  // The compiler turns a choice between '-' and plus into a branch; a mask does not.
  return static_cast<char>(plus ^ ((plus ^ '-') & (0u - static_cast<unsigned>(minus))));
}

inline char DecimalPoint(EditOptions options) { return (options & DecimalComma) != 0 ? ',' : '.'; }

}  // namespace qmr::edit
