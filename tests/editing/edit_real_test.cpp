// Tables of the real-number editor's fields: every shape, the scale factor,
// the exponent widths, the optional zero, the special values and the fields
// the report prints. Each row names the edit and the value it exercises.
#include "editing/edit_real.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qmr {
namespace {

// Shorthand constructors that keep each table row on one line. D wraps a binary64 value and F a
// binary32 value; Q builds a binary128 value from its high and low 64-bit words, for example
// Q(kOneHi, 0) for the "list binary128 1.0" row.
RealValue D(double v) { return RealValue::FromDouble(v); }
RealValue F(float v) { return RealValue::FromFloat(v); }
RealValue Q(std::uint64_t hi, std::uint64_t lo) { return RealValue::FromBinary128(MakeBinary128(hi, lo)); }

constexpr EditFlags kList = ExponentDigitsGiven | RoundingValid;
constexpr EditFlags kE = ExponentForm | RoundingValid;
constexpr EditFlags kD = ExponentForm | LetterD | RoundingValid;
constexpr EditFlags kF = FixedForm | RoundingValid;
constexpr EditFlags kEN = Engineering | RoundingValid;
constexpr EditFlags kES = Scientific | RoundingValid;
// No form bit is set, so the editor takes the general form. It chooses between a fixed placement
// and an exponent placement from the rounded value, as the GeneralForm table shows.
constexpr EditFlags kG = RoundingValid;

// Puts a rounding selector number in the bits starting at RoundingSelectorShift and sets
// RoundingValid beside it. The rows use 1 for toward zero, 2 and 3 for down, 4 and 5 for up, and 6
// and 7 for compatible.
EditFlags Selector(std::uint32_t s) { return RoundingValid | (s << RoundingSelectorShift); }

// One test case. The fields from w to options are passed to EditReal in this order as a braced
// request. field is the exact w characters expected, and status is what the call must return; it
// defaults to EditDone.
struct Row {
  const char* label;
  RealValue value;
  // Field width. Every expected field string must be exactly this long, because Check compares w
  // characters.
  std::int32_t w;
  // Scale factor. The rows show it moves digits in the E and F forms and is ignored by ES, by
  // zero, and by the fixed branch of G.
  std::int8_t k;
  // Digits after the point in most forms. A negative value is always rejected with EditOverflow
  // and a field of stars.
  std::int16_t d;
  // Cap on the fixed placement's integer part, with 0 meaning no cap. "F10.3 1234.5 gWidth 3"
  // overflows while 123.5 fits, and the exponent-form rows pass 0.
  std::int32_t gWidth;
  // Exponent digits, with 0 meaning the editor chooses. The rows show e sets the digit count even
  // without ExponentDigitsGiven ("E12.3 e=1" gives "E+2"). In G and list rows it also sets the
  // trailing blanks.
  std::int16_t e;
  EditFlags flags;
  // Options kept apart from flags: DecimalComma, NegativeZeroSign and FixedRangeG, or 0 for none.
  EditOptions options;
  std::string field;
  EditStatus status = EditStatus::EditDone;
};

// Blank and star runs for the expected fields. Stars(w) is what every overflowing request leaves
// in its field.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// Runs one row with guard bytes on both sides of the field.
void Check(const Row& r) {
  // The field starts 8 bytes into a buffer of w + 16 '#' bytes, leaving 8 guard bytes on each
  // side. For w = 12 the buffer holds 28 bytes, the field is bytes 8 to 19, and the guards are 0
  // to 7 and 20 to 27.
  std::vector<char> buffer(static_cast<std::size_t>(r.w) + 16, '#');
  // The braced request follows Row's member order, so a row's columns map one to one onto the
  // request. Only the field start, past the front guard, is passed; the editor is never given the
  // guards.
  const EditStatus status =
      EditReal(r.value, {r.w, r.k, r.d, r.gWidth, r.e, r.flags, r.options}, buffer.data() + 8);
  // Exactly w characters are compared. The editor must therefore write every position of the
  // field, including padding blanks; a skipped position would show up as a '#'.
  const std::string field(buffer.data() + 8, static_cast<std::size_t>(r.w));
  EXPECT_EQ(field, r.field) << r.label;
  // Both statuses are printed as integers, with the label and the actual field, so a wrong status
  // can be told apart from a wrong field.
  EXPECT_EQ(static_cast<int>(status), static_cast<int>(r.status)) << r.label << " field \"" << field << "\"";
  // Each pass checks one byte from the front guard and the matching byte from the back guard. Any
  // write outside [0, w) fails here.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(buffer[static_cast<std::size_t>(i)], '#') << r.label << " wrote before the field";
    EXPECT_EQ(buffer[buffer.size() - 1 - static_cast<std::size_t>(i)], '#')
        << r.label << " wrote after the field";
  }
}

// EXPECT rather than ASSERT is used throughout, so every row of a table runs and reports even
// after an earlier row fails.
void CheckAll(const std::vector<Row>& rows) {
  for (const Row& r : rows) Check(r);
}

// Binary128 encodings used below.
constexpr std::uint64_t kOneHi = 0x3FFF'0000'0000'0000;
// Used as the low word of the largest finite binary128 values and of the value just below 1.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Pins the list fields that the report prints for binary32, binary64 and binary128. Values whose
// digits fit d print fixed, such as 2^23 as "8388608." with seven digits. Values that need more
// digits switch to 1P exponent form, such as 2^52, which has sixteen digits against d = 15.
TEST(EditRealTest, FieldsOfTheReport) {
  // The last six rows take the neighbours of 1 one unit above and half a unit below. Under 1P they
  // must print as 1.000… and 9.999…, so the digit generator has to tell each neighbour apart from
  // 1 at the full d.
  CheckAll({
      {"list binary32 1.0", F(1.0f), 15, 1, 7, 15, 2, kList, 0, "   1.000000    "},
      {"list binary32 0.5", F(0.5f), 15, 1, 7, 15, 2, kList, 0, "  0.5000000    "},
      {"list binary32 2^-23", F(0x1p-23f), 15, 1, 7, 15, 2, kList, 0, "  1.1920929E-07"},
      {"list binary32 huge", F(0x1.fffffep127f), 15, 1, 7, 15, 2, kList, 0, "  3.4028235E+38"},
      {"list binary32 tiny", F(0x1p-126f), 15, 1, 7, 15, 2, kList, 0, "  1.1754944E-38"},
      {"list binary32 -2^-149", F(-0x1p-149f), 15, 1, 7, 15, 2, kList, 0, " -1.4012985E-45"},
      {"list binary32 2^23", F(0x1p23f), 15, 1, 7, 15, 2, kList, 0, "   8388608.    "},
      {"list binary64 1.0", D(1.0), 24, 1, 15, 24, 3, kList, 0, "   1.00000000000000     "},
      {"list binary64 0.5", D(0.5), 24, 1, 15, 24, 3, kList, 0, "  0.500000000000000     "},
      {"list binary64 2^-52", D(0x1p-52), 24, 1, 15, 24, 3, kList, 0, "  2.220446049250313E-016"},
      {"list binary64 huge", D(0x1.fffffffffffffp1023), 24, 1, 15, 24, 3, kList, 0,
       "  1.797693134862316E+308"},
      {"list binary64 -2^-53", D(-0x1p-53), 24, 1, 15, 24, 3, kList, 0, " -1.110223024625157E-016"},
      {"list binary64 2^52", D(0x1p52), 24, 1, 15, 24, 3, kList, 0, "  4.503599627370496E+015"},
      {"list binary128 1.0", Q(kOneHi, 0), 43, 1, 33, 43, 4, kList, 0,
       "   1.00000000000000000000000000000000      "},
      {"list binary128 2^-112", Q(0x3F8F'0000'0000'0000, 0), 43, 1, 33, 43, 4, kList, 0,
       "  1.925929944387235853055977942584927E-0034"},
      {"list binary128 huge", Q(0x7FFE'FFFF'FFFF'FFFF, kAllOnes), 43, 1, 33, 43, 4, kList, 0,
       "  1.189731495357231765085759326628007E+4932"},
      {"list binary128 2^-16382", Q(0x0001'0000'0000'0000, 0), 43, 1, 33, 43, 4, kList, 0,
       "  3.362103143112093506262677817321753E-4932"},
      {"list binary128 2^112", Q(0x406F'0000'0000'0000, 0), 43, 1, 33, 43, 4, kList, 0,
       "  5.192296858534827628530496329220096E+0033"},
      {"1P,E15.6 1+2^-23", F(1.0f + 0x1p-23f), 15, 1, 6, 0, 0, kE, 0, "   1.000000E+00"},
      {"1P,E15.6 1-2^-24", F(1.0f - 0x1p-24f), 15, 1, 6, 0, 0, kE, 0, "   9.999999E-01"},
      {"1P,D24.15 1+2^-52", D(1.0 + 0x1p-52), 24, 1, 15, 0, 0, kD, 0, "   1.000000000000000D+00"},
      {"1P,D24.15 1-2^-53", D(1.0 - 0x1p-53), 24, 1, 15, 0, 0, kD, 0, "   9.999999999999999D-01"},
      {"1P,D44.33 1+2^-112", Q(kOneHi, 1), 44, 1, 33, 0, 0, kD, 0,
       "     1.000000000000000000000000000000000D+00"},
      {"1P,D44.33 1-2^-113", Q(0x3FFE'FFFF'FFFF'FFFF, kAllOnes), 44, 1, 33, 0, 0, kD, 0,
       "     9.999999999999999999999999999999999D-01"},
  });
}

// With k > 0 the scale factor puts k digits before the point and d - k + 1 after, and lowers the
// exponent by k. For 12.345 with k = 2 that gives "12.34500E+00". With k ≤ 0 it writes -k zeros
// after the point, then d + k significant digits. For k = -5 that gives "0.000001E+07", and k = -6
// leaves no digit, so the field is stars.
TEST(EditRealTest, ExponentFormScaleFactor) {
  // k must stay within -d < k < d + 2. That is why k = 8 and k = -6 fail for d = 6, and why d = 0
  // accepts only k = 1.
  CheckAll({
      {"E15.6 k=0", D(12.345), 15, 0, 6, 0, 0, kE, 0, "   0.123450E+02"},
      {"E15.6 k=1", D(12.345), 15, 1, 6, 0, 0, kE, 0, "   1.234500E+01"},
      {"E15.6 k=2", D(12.345), 15, 2, 6, 0, 0, kE, 0, "   12.34500E+00"},
      {"E15.6 k=7 (d+1, all digits before the point)", D(12.345), 15, 7, 6, 0, 0, kE, 0, "   1234500.E-05"},
      {"E15.6 k=-5 (one digit left)", D(12.345), 15, -5, 6, 0, 0, kE, 0, "   0.000001E+07"},
      {"E15.6 k=-6 (no digit left)", D(12.345), 15, -6, 6, 0, 0, kE, 0, Stars(15), EditStatus::EditOverflow},
      {"E15.6 k=8 (k > d+1)", D(12.345), 15, 8, 6, 0, 0, kE, 0, Stars(15), EditStatus::EditOverflow},
      {"E10.0 k=0 (d=0 needs k=1)", D(5.0), 10, 0, 0, 0, 0, kE, 0, Stars(10), EditStatus::EditOverflow},
      {"E10.0 k=1", D(5.0), 10, 1, 0, 0, 0, kE, 0, "    5.E+00"},
      {"E10.-1 (negative d)", D(5.0), 10, 1, -1, 0, 0, kE, 0, Stars(10), EditStatus::EditOverflow},
      {"D15.6 letter", D(12.345), 15, 1, 6, 0, 0, kD, 0, "   1.234500D+01"},
      {"ES12.3 ignores k", D(12.5), 12, -3, 3, 0, 0, kES, 0, "   1.250E+01"},
      {"ES12.3 of 0", D(0.0), 12, 0, 3, 0, 0, kES, 0, "   0.000E+00"},
      {"E12.3E4 stated exponent width", D(12.5), 12, 0, 3, 0, 4, kE | ExponentDigitsGiven, 0, " 0.125E+0002"},
      {"ES12.3E1 exponent too wide for e", D(1.25e10), 12, 0, 3, 0, 1, kES | ExponentDigitsGiven, 0,
       Stars(12), EditStatus::EditOverflow},
      {"DecimalComma E12.3", D(-1.25), 12, 0, 3, 0, 0, kE, DecimalComma, "  -0,125E+01"},
  });
}

// Without a stated width, exponents up to 99 in magnitude use the letter and two digits. From 100
// the letter is dropped for a sign and three digits, and binary128 extremes need four. With
// ExponentDigitsGiven, an exponent wider than e fills the field with stars instead.
TEST(EditRealTest, ExponentFieldWidths) {
  // 1e-100 has exponent -99 in 0.d form, so it still fits two digits with the letter. 1e-101 gives
  // -100 and so loses the letter.
  CheckAll({
      {"E16.6 1e100: sign and three digits, no letter", D(1e100), 16, 0, 6, 0, 0, kE, 0, "    0.100000+101"},
      {"E16.6 1e-100: exponent -99 keeps the letter", D(1e-100), 16, 0, 6, 0, 0, kE, 0, "    0.100000E-99"},
      {"E16.6 1e-101", D(1e-101), 16, 0, 6, 0, 0, kE, 0, "    0.100000-100"},
      {"E16.6E2 1e-101", D(1e-101), 16, 0, 6, 0, 2, kE | ExponentDigitsGiven, 0, Stars(16),
       EditStatus::EditOverflow},
      {"E44.33 binary128 huge: four digits", Q(0x7FFE'FFFF'FFFF'FFFF, kAllOnes), 44, 0, 33, 0, 0, kE, 0,
       "    0.118973149535723176508575932662801+4933"},
      {"E16.6E3 binary128 huge", Q(0x7FFE'FFFF'FFFF'FFFF, kAllOnes), 16, 0, 6, 0, 3, kE | ExponentDigitsGiven,
       0, Stars(16), EditStatus::EditOverflow},
      {"E12.3 e=1 without stated width: one digit", D(12.5), 12, 0, 3, 0, 1, kE, 0, "    0.125E+2"},
      {"E12.3 e=3 without stated width", D(12.5), 12, 0, 3, 0, 3, kE, 0, "  0.125E+002"},
      {"list binary128 2^-16494", Q(0, 1), 43, 1, 33, 43, 4, kList, 0,
       "  6.475175119438025110924438958227647E-4966"},
  });
}

// EN keeps the exponent a multiple of three, with one to three digits before the point and d
// after. For 0.1 that is "100.000E-03".
TEST(EditRealTest, EngineeringForm) {
  // The rounding carry can move the value into the next group. 999.9995 rounds to 1000.000 and is
  // printed again as 1.000E+03. At d = 1, 99.96 rounds to "100.0E+00".
  CheckAll({
      {"EN14.3 1", D(1.0), 14, 0, 3, 0, 0, kEN, 0, "     1.000E+00"},
      {"EN14.3 12", D(12.0), 14, 0, 3, 0, 0, kEN, 0, "    12.000E+00"},
      {"EN14.3 0.1", D(0.1), 14, 0, 3, 0, 0, kEN, 0, "   100.000E-03"},
      {"EN14.3 -12345", D(-12345.0), 14, 0, 3, 0, 0, kEN, 0, "   -12.345E+03"},
      {"EN14.3 999.9995 carries in the generator", D(999.9995), 14, 0, 3, 0, 0, kEN, 0, "     1.000E+03"},
      {"EN10.0 12.5 second rounding half up", D(12.5), 10, 0, 0, 0, 0, kEN, 0, "   13.E+00"},
      {"EN10.0 99.96", D(99.96), 10, 0, 0, 0, 0, kEN, 0, "  100.E+00"},
      {"EN10.1 99.96 carry out of the first digit", D(99.96), 10, 0, 1, 0, 0, kEN, 0, " 100.0E+00"},
      {"EN12.3 0 keeps its zero", D(0.0), 12, 5, 3, 0, 0, kEN, 0, "   0.000E+00"},
      {"EN9.3 0: the zero is mandatory", D(-0.0), 9, 0, 3, 0, 0, kEN, NegativeZeroSign, Stars(9),
       EditStatus::EditOverflow},
      {"EN12.3 1e-7 negative exponent", D(1.5e-7), 12, 0, 3, 0, 0, kEN, 0, " 150.000E-09"},
  });
}

// Zero ignores k, except that k must still pass the -d < k < d + 2 check (k = -3 with d = 3
// fails). A negative zero prints without its sign unless NegativeZeroSign is set.
TEST(EditRealTest, ZeroInExponentForms) {
  // The last two rows show the zero before the point is optional: E8.3 drops it to fit ".000E+00"
  // in eight columns.
  CheckAll({
      {"E12.3 of 0", D(0.0), 12, 0, 3, 0, 0, kE, 0, "   0.000E+00"},
      {"E15.6 of -0", D(-0.0), 15, 0, 6, 0, 0, kE, 0, "   0.000000E+00"},
      {"E15.6 of -0 NegativeZeroSign", D(-0.0), 15, 0, 6, 0, 0, kE, NegativeZeroSign, "  -0.000000E+00"},
      {"E15.6 of 0 PlusSign", D(0.0), 15, 0, 6, 0, 0, kE | PlusSign, 0, "  +0.000000E+00"},
      {"E12.3 k=2 of 0 ignores k", D(0.0), 12, 2, 3, 0, 0, kE, 0, "   0.000E+00"},
      {"E12.3 k=-3 of 0 (g < 1)", D(0.0), 12, -3, 3, 0, 0, kE, 0, Stars(12), EditStatus::EditOverflow},
      {"G15.7E2 k=1 of 0", D(0.0), 15, 1, 7, 15, 2, kG | ExponentDigitsGiven, 0, "  0.0000000E+00"},
      {"E9.3 of 0 with room for the zero", F(0.0f), 9, 0, 3, 0, 0, kE, 0, "0.000E+00"},
      {"E8.3 of 0 without room for the zero", F(0.0f), 8, 0, 3, 0, 0, kE, 0, ".000E+00"},
  });
}

// Fixed form rounds at d decimals and right-aligns the field. A result that rounds to zero loses
// its minus sign unless NegativeZeroSign or PlusSign applies. The zero before the point is dropped
// when the field is one short: "-.01" fits F4.2, and F1.0 of 0.001 leaves only ".".
TEST(EditRealTest, FixedForm) {
  // The F60.50 row shows the digit generator yields at most 37 significant digits. The rest of the
  // field is filled with zeros, not with more of the binary value's exact expansion.
  CheckAll({
      {"F8.2 123.45", D(123.45), 8, 0, 2, 8, 0, kF, 0, "  123.45"},
      {"F8.2 -0.001 rounds to zero, loses its sign", D(-0.001), 8, 0, 2, 8, 0, kF, 0, "    0.00"},
      {"F4.2 -0.005 no room for the zero", D(-0.005), 4, 0, 2, 4, 0, kF, 0, "-.01"},
      {"F5.2 9.999 carry", D(9.999), 5, 0, 2, 5, 0, kF, 0, "10.00"},
      {"F1.0 0.001", D(0.001), 1, 0, 0, 1, 0, kF, 0, "."},
      {"F5.2 123.45 too wide", D(123.45), 5, 0, 2, 5, 0, kF, 0, Stars(5), EditStatus::EditOverflow},
      {"F12.2 1.25 tie to even", D(1.25), 12, 0, 2, 12, 0, kF, 0, "        1.25"},
      {"F12.3 -0.0001", D(-0.0001), 12, 0, 3, 12, 0, kF, 0, "       0.000"},
      {"F12.3 -0.0001 NegativeZeroSign", D(-0.0001), 12, 0, 3, 12, 0, kF, NegativeZeroSign, "      -0.000"},
      {"F12.3 -0.0001 PlusSign", D(-0.0001), 12, 0, 3, 12, 0, kF | PlusSign, 0, "      +0.000"},
      {"F12.3 -0 NegativeZeroSign", D(-0.0), 12, 0, 3, 12, 0, kF, NegativeZeroSign, "      -0.000"},
      {"F10.3 1234.5 gWidth 3", D(1234.5), 10, 0, 3, 3, 0, kF, 0, Stars(10), EditStatus::EditOverflow},
      {"F10.3 123.5 gWidth 3", D(123.5), 10, 0, 3, 3, 0, kF, 0, "   123.500"},
      {"F10.3 1234.5 gWidth 0 = no limit", D(1234.5), 10, 0, 3, 0, 0, kF, 0, "  1234.500"},
      {"F60.50 1/3: zeros past the 37th digit", D(1.0 / 3.0), 60, 0, 50, 60, 0, kF, 0,
       "        0.33333333333333331482961625624739099290000000000000"},
      {"F8.-1 negative d", D(1.5), 8, 0, -1, 8, 0, kF, 0, Stars(8), EditStatus::EditOverflow},
      {"F10.2 DecimalComma", D(-2.5), 10, 0, 2, 10, 0, kF, DecimalComma, "     -2,50"},
  });
}

// In F form, k multiplies the value by 10^k in the value's own format before editing, so the
// result can overflow or underflow there. 1.13e37f times 10^5 exceeds binary32 and prints
// "+Infinity" with status EditInfinity. 1e-30f times 10^-50 prints as zero.
TEST(EditRealTest, FixedFormScaleFactor) {
  // The binary32 -1/3 row prints -33333.336, the binary32 quotient scaled, not the decimal 1/3.
  CheckAll({
      {"F12.3 k=5 binary32 -1/3 (rounded once to binary32)", F(-1.0f / 3.0f), 12, 5, 3, 12, 0, kF, 0,
       "  -33333.336"},
      {"F49.20 k=5 binary32 1.13e37 overflows to infinity", F(1.13e37f), 49, 5, 20, 49, 0, kF | PlusSign, 0,
       Blanks(40) + "+Infinity", EditStatus::EditInfinity},
      {"F12.3 k=2 binary64 1.5", D(1.5), 12, 2, 3, 12, 0, kF, 0, "     150.000"},
      {"F12.5 k=-2 binary64 1.5", D(1.5), 12, -2, 5, 12, 0, kF, 0, "     0.01500"},
      {"F12.3 k=3 of -0", D(-0.0), 12, 3, 3, 12, 0, kF, 0, "       0.000"},
      {"F12.1 k=3 binary128 1.5", Q(0x3FFF'8000'0000'0000, 0), 12, 3, 1, 0, 0, kF, 0, "      1500.0"},
      {"F12.4 k=-3 binary128 1.5", Q(0x3FFF'8000'0000'0000, 0), 12, -3, 4, 0, 0, kF, 0, "      0.0015"},
      {"F12.1 k=1 binary128 huge overflows", Q(0xFFFE'FFFF'FFFF'FFFF, kAllOnes), 12, 1, 1, 0, 0, kF, 0,
       "   -Infinity", EditStatus::EditInfinity},
      {"F12.3 k=-50 binary32 underflows to zero", F(1e-30f), 12, -50, 3, 12, 0, kF, 0, "       0.000"},
      {"F12.1 k=2 binary32 subnormal", F(0x1p-149f), 12, 2, 1, 12, 0, kF, 0, "         0.0"},
  });
}

// G prints fixed when the rounded value lies in [0.1, 10^d). It then uses d minus the integer
// digit count decimals, followed by e + 2 blanks, or 4 blanks when e is 0. Otherwise it prints as
// E. For d = 3, 999.49 gives "999." and 999.5 rounds to 1000, which takes the exponent branch.
TEST(EditRealTest, GeneralForm) {
  // A probe rounds the value half up before choosing a branch, and its digit count depends on the
  // field. The stored 9.995 lies just below 9.995. At w = 12 the probe carries it to 10.0, while
  // at w = 20 the probe keeps enough digits to see 9.99.
  CheckAll({
      {"G12.3 0.09995 (stored below; the probe rounds first)", D(0.09995), 12, 0, 3, 12, 0, kG, 0,
       "   0.100    "},
      {"G12.3 0.099949", D(0.099949), 12, 0, 3, 12, 0, kG, 0, "   0.999E-01"},
      {"G12.3 0.999", D(0.999), 12, 0, 3, 12, 0, kG, 0, "   0.999    "},
      {"G12.3 0.9995", D(0.9995), 12, 0, 3, 12, 0, kG, 0, "    1.00    "},
      {"G12.3 999.49 upper boundary, fixed", D(999.49), 12, 0, 3, 12, 0, kG, 0, "    999.    "},
      {"G12.3 999.5 upper boundary, exponent", D(999.5), 12, 0, 3, 12, 0, kG, 0, "   0.100E+04"},
      {"G12.3 0.01", D(0.01), 12, 0, 3, 12, 0, kG, 0, "   0.100E-01"},
      {"G12.3E3 0.1", D(0.1), 12, 0, 3, 12, 3, kG | ExponentDigitsGiven, 0, "  0.100     "},
      {"G12.3 k=1 999.5", D(999.5), 12, 1, 3, 12, 0, kG, 0, "   9.995E+02"},
      {"G12.3 9.995: 12-digit probe sees the carry", D(9.995), 12, 0, 3, 12, 0, kG, 0, "    10.0    "},
      {"G20.3 9.995: 18-digit probe does not", D(9.995), 20, 0, 3, 20, 0, kG, 0, "            9.99    "},
      {"G10.0 0.3 fixed", D(0.3), 10, 0, 0, 10, 0, kG, 0, "    0.    "},
      {"G10.0 0.7 k=0", D(0.7), 10, 0, 0, 10, 0, kG, 0, Stars(10), EditStatus::EditOverflow},
      {"G10.0 5 k=0", D(5.0), 10, 0, 0, 10, 0, kG, 0, Stars(10), EditStatus::EditOverflow},
      {"G10.0 0.7 k=1", D(0.7), 10, 1, 0, 10, 0, kG, 0, "    7.E-01"},
      {"G10.0 5 k=1", D(5.0), 10, 1, 0, 10, 0, kG, 0, "    5.E+00"},
      {"G12.3 DecimalComma", D(-1.25), 12, 0, 3, 12, 0, kG, DecimalComma, "   -1,25    "},
      {"G5.3 fixed branch narrower than 1", D(1.5), 4, 0, 3, 4, 0, kG, 0, Stars(4), EditStatus::EditOverflow},
      {"G8.3 fixed branch does not fit w-n", D(-1.5), 8, 0, 3, 8, 0, kG, 0, Stars(8),
       EditStatus::EditOverflow},
      {"G12.3 k=2: scale factor ignored in the fixed branch", D(1.5), 12, 2, 3, 12, 0, kG, 0, "    1.50    "},
      {"G12.3 gWidth 1: fixed branch integer part", D(12.5), 12, 0, 3, 1, 0, kG, 0, Stars(12),
       EditStatus::EditOverflow},
      {"G12.3 0 ZeroAsFixed", D(0.0), 12, 0, 3, 12, 0, kG | ZeroAsFixed, 0, "    0.00    "},
      {"G12.3 0 ZeroAsFixed FixedRangeG", D(0.0), 12, 0, 3, 12, 0, kG | ZeroAsFixed, FixedRangeG,
       "       0.000"},
      {"G12.3 0 without ZeroAsFixed", D(0.0), 12, 0, 3, 12, 0, kG, 0, "   0.000E+00"},
      {"G14.3 FixedRangeG 1000", D(1000.0), 14, 0, 3, 14, 0, kG, FixedRangeG, "      1000.000"},
      {"G14.3 FixedRangeG -1/3", D(-1.0 / 3.0), 14, 0, 3, 14, 0, kG, FixedRangeG, "    -0.333E+00"},
      {"G14.3 FixedRangeG 1e7", D(1e7), 14, 0, 3, 14, 0, kG, FixedRangeG, "     0.100E+08"},
      {"G14.3 FixedRangeG just below 1e7", D(9999999.75), 14, 0, 3, 14, 0, kG, FixedRangeG, "   9999999.750"},
      {"G14.3 FixedRangeG 1", D(1.0), 14, 3, 3, 14, 0, kG, FixedRangeG, "         1.000"},
      {"G14.3 FixedRangeG just below 1", D(0.9999999), 14, 0, 3, 14, 0, kG, FixedRangeG, "     0.100E+01"},
      {"G14.3 FixedRangeG with ZeroAsFixed takes the probe", D(1000.0), 14, 0, 3, 14, 0, kG | ZeroAsFixed,
       FixedRangeG, "     0.100E+04"},
  });
}

// The zero before the point is printed only when the field has room, and a sign takes precedence
// over it. E11.6 of -1 therefore overflows rather than dropping the minus. WidthFromContent
// left-aligns the content and pads the rest of w with blanks.
TEST(EditRealTest, OptionalZeroAndWidthFromContent) {
  // In the WidthFromContent rows the zero is kept for 0.5 and for 0 but not for 0.05. G of 5 drops
  // the usual trailing blanks and writes "5.00".
  CheckAll({
      {"E12.6 of 1", D(1.0), 12, 0, 6, 0, 0, kE, 0, "0.100000E+01"},
      {"E11.6 of 1", D(1.0), 11, 0, 6, 0, 0, kE, 0, ".100000E+01"},
      {"E12.6 of -1", D(-1.0), 12, 0, 6, 0, 0, kE, 0, "-.100000E+01"},
      {"E11.6 of -1", D(-1.0), 11, 0, 6, 0, 0, kE, 0, Stars(11), EditStatus::EditOverflow},
      {"E12.6 PlusSign of 1", D(1.0), 12, 0, 6, 0, 0, kE | PlusSign, 0, "+.100000E+01"},
      {"F20.3 WFC of 0.5", D(0.5), 20, 0, 3, 20, 0, kF | WidthFromContent, 0, "0.500" + Blanks(15)},
      {"F20.3 WFC of 0.05", D(0.05), 20, 0, 3, 20, 0, kF | WidthFromContent, 0, ".050" + Blanks(16)},
      {"F20.3 WFC of 0", D(0.0), 20, 0, 3, 20, 0, kF | WidthFromContent, 0, "0.000" + Blanks(15)},
      {"F20.3 WFC of -12.5", D(-12.5), 20, 0, 3, 20, 0, kF | WidthFromContent, 0, "-12.500" + Blanks(13)},
      {"G20.3 WFC of 0.05", D(0.05), 20, 0, 3, 20, 0, kG | WidthFromContent, 0, ".500E-01" + Blanks(12)},
      {"ES20.3 WFC of -1234.5", D(-1234.5), 20, 0, 3, 0, 0, kES | WidthFromContent, 0,
       "-1.234E+03" + Blanks(10)},
      {"2PE12.4 WFC of 1234.5", D(1234.5), 12, 2, 4, 0, 0, kE | WidthFromContent, 0, "12.345E+02  "},
      {"2PE12.4 of 1234.5", D(1234.5), 12, 2, 4, 0, 0, kE, 0, "  12.345E+02"},
      {"2PE9.4 of 1234.5: one too narrow", D(1234.5), 9, 2, 4, 0, 0, kE, 0, Stars(9),
       EditStatus::EditOverflow},
      {"G20.3 WFC of 5 drops the trailing blanks", D(5.0), 20, 0, 3, 20, 0, kG | WidthFromContent, 0,
       "5.00" + Blanks(16)},
      {"G20.3 WFC of 0.5", D(0.5), 20, 0, 3, 20, 0, kG | WidthFromContent, 0, "0.500" + Blanks(15)},
  });
}

// 0.125 and 0.375 are exact in binary, so these rows are true ties. Without a selector, ties round
// to even. Selectors 2 and 3 round toward minus infinity, so -0.125 gives -0.13, and 4 and 5 round
// toward plus infinity.
TEST(EditRealTest, RoundingSelector) {
  // The rows without RoundingValid show that the lowest bit of the selector field enables on its
  // own. Selectors 1, 3 and 5 take effect, while 4 and 6 fall back to nearest even.
  CheckAll({
      {"E12.2 0.125 nearest even, down", D(0.125), 12, 0, 2, 0, 0, kE, 0, "    0.12E+00"},
      {"E12.2 0.375 nearest even, up", D(0.375), 12, 0, 2, 0, 0, kE, 0, "    0.38E+00"},
      {"E12.2 1.25 nearest even", D(1.25), 12, 0, 2, 0, 0, kE, 0, "    0.12E+01"},
      {"E12.2 3/8 toward zero (1)", D(0.375), 12, 0, 2, 0, 0, ExponentForm | Selector(1), 0, "    0.37E+00"},
      {"E12.2 3/8 compatible (6)", D(0.375), 12, 0, 2, 0, 0, ExponentForm | Selector(6), 0, "    0.38E+00"},
      {"E12.2 3/8 compatible (7)", D(0.375), 12, 0, 2, 0, 0, ExponentForm | Selector(7), 0, "    0.38E+00"},
      {"E12.2 -1/8 down (2)", D(-0.125), 12, 0, 2, 0, 0, ExponentForm | Selector(2), 0, "   -0.13E+00"},
      {"E12.2 -1/8 down (3)", D(-0.125), 12, 0, 2, 0, 0, ExponentForm | Selector(3), 0, "   -0.13E+00"},
      {"E12.2 -1/8 up (4)", D(-0.125), 12, 0, 2, 0, 0, ExponentForm | Selector(4), 0, "   -0.12E+00"},
      {"E12.2 1/8 up (5)", D(0.125), 12, 0, 2, 0, 0, ExponentForm | Selector(5), 0, "    0.13E+00"},
      {"E12.2 3/8 selector 1 without RoundingValid: bit 22 alone honours it", D(0.375), 12, 0, 2, 0, 0,
       ExponentForm | (1u << RoundingSelectorShift), 0, "    0.37E+00"},
      {"E12.2 -1/8 selector 3 without RoundingValid: down", D(-0.125), 12, 0, 2, 0, 0,
       ExponentForm | (3u << RoundingSelectorShift), 0, "   -0.13E+00"},
      {"E12.2 1/8 selector 5 without RoundingValid: up", D(0.125), 12, 0, 2, 0, 0,
       ExponentForm | (5u << RoundingSelectorShift), 0, "    0.13E+00"},
      {"E12.2 1/8 selector 6 without RoundingValid: bit 22 clear, nearest even", D(0.125), 12, 0, 2, 0, 0,
       ExponentForm | (6u << RoundingSelectorShift), 0, "    0.12E+00"},
      {"E12.2 1/8 selector 4 without RoundingValid: nearest even", D(0.125), 12, 0, 2, 0, 0,
       ExponentForm | (4u << RoundingSelectorShift), 0, "    0.12E+00"},
      {"F12.2 1/8 up", D(0.125), 12, 0, 2, 12, 0, FixedForm | Selector(4), 0, "        0.13"},
      {"F12.2 0.001 up: one unit in the last place", D(0.001), 12, 0, 2, 12, 0, FixedForm | Selector(4), 0,
       "        0.01"},
      {"G12.3 0.99951 toward zero: the probe compares half up, the branch truncates", D(0.99951), 12, 0, 3,
       12, 0, Selector(1), 0, "    0.99    "},
      {"G12.3 0.99949 toward zero", D(0.99949), 12, 0, 3, 12, 0, Selector(1), 0, "   0.999    "},
  });
}

TEST(EditRealTest, SpecialValues) {
  // Infinities and NaNs for each format. nnan64 carries the sign bit and must still print as an
  // unsigned NaN.
  const RealValue inf64 = D(__builtin_inf());
  const RealValue ninf64 = D(-__builtin_inf());
  const RealValue nan64 = D(__builtin_nan(""));
  const RealValue nnan64 = RealValue::FromBits64(0xFFF8'0000'0000'0001);
  const RealValue inf32 = F(__builtin_inff());
  const RealValue nan32 = F(__builtin_nanf(""));
  const RealValue inf128 = Q(0x7FFF'0000'0000'0000, 0);
  const RealValue nan128 = Q(0xFFFF'8000'0000'0000, 0);
  // Each special value reports EditInfinity or EditNaN even when its field ends up as stars,
  // except where the request itself fails its parameter check.
  constexpr EditStatus kInf = EditStatus::EditInfinity;
  constexpr EditStatus kNaN = EditStatus::EditNaN;
  // Fixed placements right-align "Infinity", fall back to "Inf" when the signed word does not fit,
  // and never sign a NaN. Exponent placements, including G and list with d < 8, write a leading
  // blank and left-align with no short form. So E8.1 of -Inf gives stars, and PlusSign adds
  // nothing there.
  CheckAll({
      {"list binary64 +Inf", inf64, 24, 1, 15, 24, 3, kList, 0, " Infinity" + Blanks(15), kInf},
      {"list binary64 -Inf", ninf64, 24, 1, 15, 24, 3, kList, 0, " -Infinity" + Blanks(14), kInf},
      {"list binary64 NaN", nan64, 24, 1, 15, 24, 3, kList, 0, " NaN" + Blanks(20), kNaN},
      {"list binary64 negative NaN is unsigned", nnan64, 24, 1, 15, 24, 3, kList, 0, " NaN" + Blanks(20),
       kNaN},
      {"list binary32 +Inf (d=7 < 8: exponent placement)", inf32, 15, 1, 7, 15, 2, kList, 0,
       " Infinity" + Blanks(6), kInf},
      {"list binary32 NaN", nan32, 15, 1, 7, 15, 2, kList, 0, " NaN" + Blanks(11), kNaN},
      {"list binary128 +Inf", inf128, 43, 1, 33, 43, 4, kList, 0, " Infinity" + Blanks(34), kInf},
      {"list binary128 NaN", nan128, 43, 1, 33, 43, 4, kList, 0, " NaN" + Blanks(39), kNaN},
      {"F10.1 +Inf", inf64, 10, 0, 1, 10, 0, kF, 0, "  Infinity", kInf},
      {"F10.1 -Inf", ninf64, 10, 0, 1, 10, 0, kF, 0, " -Infinity", kInf},
      {"F10.1 NaN", nan64, 10, 0, 1, 10, 0, kF, 0, "       NaN", kNaN},
      {"F7.1 +Inf", inf64, 7, 0, 1, 7, 0, kF, 0, "    Inf", kInf},
      {"F7.1 -Inf", ninf64, 7, 0, 1, 7, 0, kF, 0, "   -Inf", kInf},
      {"F10.1 PlusSign +Inf", inf64, 10, 0, 1, 10, 0, kF | PlusSign, 0, " +Infinity", kInf},
      {"F9.1 PlusSign +Inf", inf64, 9, 0, 1, 9, 0, kF | PlusSign, 0, "+Infinity", kInf},
      {"F8.1 PlusSign +Inf", inf64, 8, 0, 1, 8, 0, kF | PlusSign, 0, "    +Inf", kInf},
      {"F3.1 -Inf", ninf64, 3, 0, 1, 3, 0, kF, 0, Stars(3), kInf},
      {"F2.1 NaN", nan64, 2, 0, 1, 2, 0, kF, 0, Stars(2), kNaN},
      {"F3.1 NaN PlusSign", nan64, 3, 0, 1, 3, 0, kF | PlusSign, 0, "NaN", kNaN},
      {"E15.6 +Inf", inf64, 15, 0, 6, 0, 0, kE, 0, " Infinity" + Blanks(6), kInf},
      {"E15.6 +Inf PlusSign adds nothing", inf64, 15, 0, 6, 0, 0, kE | PlusSign, 0, " Infinity" + Blanks(6),
       kInf},
      {"E9.1 -Inf exactly w", ninf64, 9, 0, 1, 0, 0, kE, 0, "-Infinity", kInf},
      {"E8.1 -Inf too long", ninf64, 8, 0, 1, 0, 0, kE, 0, Stars(8), kInf},
      {"E10.0 k=0 Inf fails the parameter check", inf64, 10, 0, 0, 0, 0, kE, 0, Stars(10),
       EditStatus::EditOverflow},
      {"E10.0 ES Inf uses k=1", inf64, 10, 0, 0, 0, 0, kES, 0, " Infinity ", kInf},
      {"EN12.0 NaN", nan64, 12, 0, 0, 0, 0, kEN, 0, " NaN" + Blanks(8), kNaN},
      {"E15.6 WFC -Inf", ninf64, 15, 0, 6, 0, 0, kE | WidthFromContent, 0, "-Infinity" + Blanks(6), kInf},
      {"G12.3 NaN: fixed placement right-aligned in the whole field", nan64, 12, 0, 3, 12, 0, kG, 0,
       Blanks(9) + "NaN", kNaN},
      {"G12.3 Inf: d < 8, exponent placement", inf64, 12, 0, 3, 12, 0, kG, 0, " Infinity   ", kInf},
      {"G12.8 Inf: fits w-n", inf64, 12, 1, 8, 12, 0, kG, 0, "    Infinity", kInf},
      {"G12.8 -Inf: Inf fits w-n", ninf64, 12, 1, 8, 12, 0, kG, 0, "        -Inf", kInf},
      {"G12.8 +Inf PlusSign", inf64, 12, 1, 8, 12, 0, kG | PlusSign, 0, "        +Inf", kInf},
      {"G4.8 Inf: no fixed branch", inf64, 4, 1, 8, 4, 0, kG, 0, Stars(4), EditStatus::EditOverflow},
      {"G6.3E2 NaN: w-n below 3", nan64, 6, 1, 3, 6, 2, kList, 0, Stars(6), kNaN},
      {"G7.3E2 NaN: w-n of 3", nan64, 7, 1, 3, 7, 2, kList, 0, " NaN   ", kNaN},
      {"G14.3 FixedRangeG NaN", nan64, 14, 0, 3, 14, 0, kG, FixedRangeG, " NaN" + Blanks(10), kNaN},
  });
}

// Wide fields and large d push the editor past its small fixed buffers into a larger workspace.
// The digit limit still holds: 1/3 shows its 37 generated digits and then zeros, and -1e60 shows
// 37 digits followed by zeros before the point.
TEST(EditRealTest, LargeWorkspace) {
  // The expected significant digits shared by the E and G rows below.
  const std::string thirds = "3333333333333333148296162562473909929";  // 1/3 to 37 digits
  // ES20.62 needs d + 2 characters of digits plus the exponent, far more than 20, so it must
  // report overflow rather than write a partial field.
  CheckAll({
      {"E120.100 1/3", D(1.0 / 3.0), 120, 0, 100, 0, 0, kE, 0,
       Blanks(14) + "0." + thirds + std::string(63, '0') + "E+00"},
      {"G200.80 1/3 fixed branch", D(1.0 / 3.0), 200, 0, 80, 200, 0, kG, 0,
       Blanks(114) + "0." + thirds + std::string(43, '0') + Blanks(4)},
      {"F70.2 -1e60 (w >= 62)", D(-1e60), 70, 0, 2, 70, 0, kF, 0,
       Blanks(6) + "-9999999999999999493871352970740188670" + std::string(23, '0') + ".00"},
      {"ES20.62 (d + 2 > 64) too narrow", D(2.0), 20, 0, 62, 0, 0, kES, 0, Stars(20),
       EditStatus::EditOverflow},
  });
}

// A request with conflicting form bits returns EditBadRequest, and a width of zero or less returns
// EditOverflow. In both cases no byte is written, not even stars. Designated initializers leave k,
// gWidth, e and options at zero.
TEST(EditRealTest, RequestsThatWriteNothing) {
  for (const EditFlags flags : {ExponentForm | FixedForm, Engineering | Scientific, FixedForm | Engineering,
                                ExponentForm | Scientific | RoundingValid}) {
    // Twenty bytes leave four guard bytes before and after the 12-character field at offset 4.
    char buffer[20];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(EditReal(D(1.5), {.w = 12, .d = 3, .flags = flags}, buffer + 4), EditStatus::EditBadRequest)
        << flags;
    // The whole buffer, field included, must still be '#'.
    for (char c : buffer) EXPECT_EQ(c, '#') << flags;
  }
  for (const std::int32_t w : {0, -1, -100000}) {
    // With w ≤ 0 there is no field at all, so the editor may write nothing anywhere in the eight
    // bytes.
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(EditReal(D(1.5), {.w = w, .d = 3, .flags = kE}, buffer + 4), EditStatus::EditOverflow) << w;
    for (char c : buffer) EXPECT_EQ(c, '#') << w;
  }
}

#if !defined(QMR_SANITIZED_BUILD)  // the sanitizers' shadow memory needs the address space
// In a child process whose address space is capped just above what it uses,
// a wide field's workspace cannot be allocated: the editor must say overflow
// and leave the caller's field exactly as it was. An E field: the one-pass F
// field needs no workspace at all.
TEST(EditRealDeathTest, RefusedWorkspaceLeavesTheFieldUntouched) {
  // The block runs in a child process, so lowering RLIMIT_AS there leaves the test runner
  // unaffected. A 64 MiB field gives a workspace of about 128 MiB, while the cap allows only 32
  // MiB above the child's current size, so the allocation must fail. Exit codes 3 and 4 flag setup
  // failures apart from the real check, which exits 0 only for EditOverflow with every byte still
  // '#'. Only the soft limit changes; the hard limit is kept from getrlimit.
  EXPECT_EXIT(
      {
        const std::int32_t w = 64 << 20;  // workspace 2 x (w + 2) + 4: 128 MiB
        std::vector<char> field(static_cast<std::size_t>(w), '#');
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
          // The first field of /proc/self/statm is the process's total virtual size in pages, and
          // it is multiplied by the page size below. A failed read leaves pages at 0, which makes
          // the child exit with code 3.
          if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
          std::fclose(statm);
        }
        if (pages == 0) std::_Exit(3);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
        const EditStatus status = EditReal(D(1.5), {.w = w, .d = 3, .flags = kE}, field.data());
        const bool untouched = std::all_of(field.begin(), field.end(), [](char c) { return c == '#'; });
        std::_Exit(status == EditStatus::EditOverflow && untouched ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace qmr
