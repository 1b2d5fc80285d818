/*
 * Compiles format text into the walk's byte code with the shared compiler and, when the text is
 * not a format, turns the compiler's fault into a sentence ending with its column. Words picks the
 * wording from the fault's mistake, filling in the descriptor name, numbers or found character the
 * fault carries. QuantityName supplies the phrase for which number was missing or out of range.
 * CompileFormatText leaves the column at 0 on success, which is what ok() tests.
 */
#include "formats/format_text.h"

#include "formats/format_cursor.h"
#include "formats/format_program.h"

namespace qmr {

namespace {

// The compiler's nesting limit and the cursor's group array must agree, so a program the compiler
// accepts never nests deeper than the walk can hold.
static_assert(detail::kMaxGroupDepth == kMaxFormatGroupDepth);

std::string Quoted(const char* name) { return std::string("'") + name + "'"; }

// The number a fault's quantity names: "a width after 'I'", "the digits
// after 'E10.'".
std::string QuantityName(const detail::FormatFault& fault, bool expected) {
  using enum detail::FormatQuantity;
  // For name "E" and width 10 this is 'E10.', the prefix for the digits quantities.
  const std::string withWidth = Quoted((fault.name + std::to_string(fault.width) + ".").c_str());
  switch (fault.quantity) {
    case width: return "a width after " + Quoted(fault.name);
    case minimum_digits: return "the minimum digits after " + withWidth;
    case digits: return "the digits after " + withWidth;
    case exponent_digits: return "the exponent digits after " + Quoted(fault.name);
    case column_count: return "a column count after " + Quoted(fault.name);
    case none: break;
  }
  // Reached for none: "expected a number" when a number was missing, "the number must be ..." when
  // one was out of range.
  return expected ? "a number" : "the number";
}

std::string Words(const detail::FormatFault& fault) {
  using enum detail::FormatMistake;
  switch (fault.mistake) {
    case expected_an_opening_parenthesis: return "expected '(' to open the format";
    case expected_a_closing_parenthesis: return "expected ')' to close the format";
    case unexpected_text_after_the_closing_parenthesis: return "unexpected text after the format's closing ')'";
    case expected_an_edit_descriptor_after_a_comma: return "expected an edit descriptor after ','";
    case expected_a_comma_or_a_closing_parenthesis: return "expected ',' or ')'";
    case number_too_large: return "number too large (above " + std::to_string(detail::kMaxFormatCount) + ")";
    case expected_a_number: return "expected " + QuantityName(fault, true);
    // The direction comes from comparing value with bound: value 0 and bound 1 give "the digits
    // after 'E10.' must be at least 1, not 0"; a value above the bound gives "at most".
    case number_out_of_range:
      return QuantityName(fault, false) + " must be " + (fault.value < fault.bound ? "at least " : "at most ") +
             std::to_string(fault.bound) + ", not " + std::to_string(fault.value);
    case expected_a_scale_factor_after_the_sign: return "expected a scale factor (a number and 'P') after the sign";
    case the_count_of_x_must_be_at_least_1: return "the count of 'X' must be at least 1";
    case a_repeat_count_must_be_at_least_1: return "a repeat count must be at least 1";
    case a_repeat_count_cannot_stand_before_literal_text: return "a repeat count cannot stand before literal text";
    case expected_an_edit_descriptor_after_the_repeat_count:
      return "expected an edit descriptor after the repeat count";
    case expected_an_edit_descriptor:
      // A found character of '\0' leaves the character out of the message.
      if (fault.found == '\0') return "expected an edit descriptor";
      return "expected an edit descriptor, found '" + std::string(1, fault.found) + "'";
    case the_scale_factor_must_be_between_minus_128_and_127:
      return "the scale factor must be between -128 and 127";
    case groups_nested_more_than_16_deep:
      return "groups nested more than " + std::to_string(detail::kMaxGroupDepth) + " deep";
    case expected_a_closing_parenthesis_for_the_group:
      // For this mistake `bound` carries the column where the group opened.
      return "expected ')' to close the group opened at column " + std::to_string(fault.bound);
    case literal_text_not_closed:
      return std::string("literal text not closed: no ") + fault.found + " ends the text begun";
    case literal_text_longer_than_65535_characters:
      return "literal text longer than " + std::to_string(detail::kMaxShortOperand) + " characters";
    case a_repeat_count_cannot_stand_before_this_descriptor:
      return "a repeat count cannot stand before " + Quoted(fault.name);
    case expected_a_count_before_x: return "expected a count before 'X'";
    case expected_a_scale_factor_before_p: return "expected a scale factor before 'P'";
    case unknown_edit_descriptor: return "unknown edit descriptor '" + std::string(1, fault.found) + "'";
    case the_minimum_digits_exceed_the_width:
      return "the minimum digits (" + std::to_string(fault.value) + ") exceed the width (" +
             std::to_string(fault.bound) + ")";
    case expected_a_point_and_the_digits:
      return "expected '.' and the digits after " + Quoted((fault.name + std::to_string(fault.width)).c_str());
    case none: break;
  }
  // Reached for none and for any value the switch does not list.
  return "the format cannot be read";
}

}  // namespace

std::string FormatFaultMessage(const detail::FormatFault& fault) {
  // Every message gets this suffix, for instance "expected ',' or ')' at column 7".
  return Words(fault) + " at column " + std::to_string(fault.column);
}

FormatCompilation CompileFormatText(std::string_view text) {
  FormatCompilation result;
  detail::FormatCompiler compiler(text, result.program);
  if (!compiler.Run()) {
    // A nonzero column is what ok() reads as failure.
    result.column = compiler.fault().column;
    result.message = FormatFaultMessage(compiler.fault());
  }
  return result;
}

}  // namespace qmr
