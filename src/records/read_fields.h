#pragma once
// The value of one input field: the characters of a formatted field, or
// one value of a list-directed record, made into an item's value.
//
// A field is the characters that stand in the record: when a record is
// shorter than the field, the columns past its end are not passed here and
// count as nothing, under BZ too (so "  12" under BZ and F6.2 is 0.12, not
// 12.00). Under BN blanks inside a numeric field are ignored, under BZ the
// blanks after the first non-blank are zeros; a field of blanks alone is
// zero. Examples, with d = 2: "1.5" is 1.5, "150" is 1.50, "15E1" is 150,
// "1.5+3" is 1500, "-0" is -0.0, "inf" is +Infinity.
#include <cstdint>
#include <string_view>

#include "digits/digit_request.h"
#include "formats/format_cursor.h"
#include "numeric/real_value.h"

namespace qmr {

// Why a field gives no value.
enum class FieldProblem : std::uint8_t {
  None,
  NotInteger,      // not an optional sign and decimal digits
  IntegerRange,    // more than the item holds
  NotBits,         // not digits of the base (a sign included)
  BitsRange,       // more significant bits than the item has
  NotLogical,      // no T or F after optional blanks and a point
  NotReal,         // not a real number, infinity or NaN
};

// The modes a numeric input field is read under.
struct NumericInputModes {
  BlankMode blank = BlankMode::Null;
  DecimalMode decimal = DecimalMode::Point;
  std::int32_t scaleFactor = 0;  // k: a value without exponent is the field's times 10^-k
  RoundingMode rounding = RoundingMode::NearestEven;
};

// The rounding mode a rounding request reads under: RN, RP and none round
// to nearest, ties to even.
RoundingMode InputRounding(RoundingRequest request);

// A real of `kind`: an optional sign, digits with or without the decimal
// symbol, an optional exponent (E, D or Q in either case with an optional
// sign, or a sign alone, then digits); without the symbol the last
// `fractionDigits` digits are the fraction. INF, INFINITY, NAN and NAN(...)
// in either case; a NaN is the kind's default quiet NaN.
FieldProblem ReadRealField(std::string_view field, std::int32_t fractionDigits, const NumericInputModes& modes,
                           RealKind kind, RealValue* value);

// ReadRealField with the value stored at `address` as StoreReal stores it;
// nothing is stored when the field gives no value.
FieldProblem ReadRealFieldTo(std::string_view field, std::int32_t fractionDigits, const NumericInputModes& modes,
                             RealKind kind, void* address);

// A decimal integer of `bytes` bytes (1, 2, 4 or 8).
FieldProblem ReadIntegerField(std::string_view field, BlankMode blank, std::int32_t bytes, std::int64_t* value);

// The digits of base 2^log2Base (1, 3 or 4; hexadecimal digits in either
// case) as a bit pattern of `bytes` bytes (1 to 16).
FieldProblem ReadBitsField(std::string_view field, BlankMode blank, int log2Base, std::int32_t bytes,
                           uint128* bits);

// Optional blanks, an optional point, then T or F in either case; the rest
// is not looked at.
FieldProblem ReadLogicalField(std::string_view field, bool* value);

// Stores the low `bytes` bytes of `value` (two's complement) at `address`.
void StoreInteger(void* address, std::int32_t bytes, std::int64_t value);
void StoreBits(void* address, std::int32_t bytes, uint128 bits);
void StoreReal(void* address, const RealValue& value);

}  // namespace qmr
