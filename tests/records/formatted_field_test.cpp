// The fields of the data edit descriptors for every item kind: a table per
// family, the kind mismatches, and the integer forms against printf.
#include "records/formatted_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "formats/format_cursor.h"
#include "formats/format_text.h"
#include "record_area/run_time_error_numbers.h"
#include "records/integer_forms.h"
#include "records/list_fields.h"
#include "records/statement_options.h"

namespace qmr {
namespace {

// One item with its value stored as the write statements read it.
struct Item {
  ItemKind kind = ItemKind::Character;
  std::string bytes;  // the value's bytes, or the characters
  OutputItem Output() const {
    return OutputItem{kind, static_cast<std::int32_t>(bytes.size()), bytes.data()};
  }
};

template <class T>
Item Of(ItemKind kind, T value) {
  Item item{kind, std::string(sizeof value, '\0')};
  std::memcpy(item.bytes.data(), &value, sizeof value);
  return item;
}
Item I1(std::int8_t v) { return Of(ItemKind::Int1, v); }
Item I2(std::int16_t v) { return Of(ItemKind::Int2, v); }
Item I4(std::int32_t v) { return Of(ItemKind::Int4, v); }
Item I8(std::int64_t v) { return Of(ItemKind::Int8, v); }
Item R4(float v) { return Of(ItemKind::Real4, v); }
Item R8(double v) { return Of(ItemKind::Real8, v); }
Item R16(__float128 v) { return Of(ItemKind::Real16, v); }
Item L(bool v) { return Of(ItemKind::Logical1, static_cast<unsigned char>(v ? 1 : 0)); }
Item C(std::string text) { return Item{ItemKind::Character, std::move(text)}; }

// The field the first data edit descriptor of `format` gives the item, with
// the modes the items before it set: the field text, "*" + text when the
// editing reported a value that does not fit, or "error N".
std::string Field(const char* format, const Item& item, std::uint32_t options = kOptionNoConversionError) {
  const FormatCompilation compiled = CompileFormatText(format);
  if (!compiled.ok()) return "bad format: " + compiled.message;
  FormatCursor cursor;
  ResetFormatCursor(cursor, compiled.program.data());
  do {
    if (!NextFormatItem(cursor)) return "walk failed";
  } while (!IsDataEditDescriptor(cursor.current.category));
  const OutputItem output = item.Output();
  const FormattedFieldPlan plan = PlanFormattedField(cursor.current, output, options);
  if (plan.error != 0) return "error " + std::to_string(plan.error);
  std::string field(static_cast<std::size_t>(plan.width), '?');
  const bool fits = WriteFormattedField(plan, cursor.current, output, cursor, field.data());
  return fits ? field : "*" + field;
}

struct FieldCase {
  const char* format;
  Item item;
  std::string field;
};

void ExpectFields(std::initializer_list<FieldCase> cases, std::uint32_t options = kOptionNoConversionError) {
  for (const FieldCase& c : cases) {
    EXPECT_EQ(Field(c.format, c.item, options), c.field) << c.format;
  }
}

TEST(FormattedField, IntegerForm) {
  constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
  ExpectFields({
      {"(I4)", I4(42), "  42"},
      {"(I6.3)", I4(-7), "  -007"},
      {"(I4)", I4(12345), "*****"},  // does not fit: asterisks, a conversion error
      {"(I4)", I1(-128), "-128"},
      {"(I3)", I1(-128), "****"},
      {"(I7)", I2(-32768), " -32768"},
      {"(I21)", I8(kMin64), " -9223372036854775808"},
      {"(I5.5)", I4(-1), "******"},  // the sign does not fit beside five digits
      {"(SP, I4)", I2(5), "  +5"},
      {"(SP, I4)", I4(0), "  +0"},
      {"(SP, SS, I3)", I4(7), "  7"},
      {"(SP, S, I3)", I4(7), "  7"},
      {"(I4.0)", I4(0), "    "},  // m = 0 and a zero: blanks, whatever the sign mode
      {"(SP, I4.0)", I8(0), "    "},
      {"(I4.0)", I4(3), "   3"},
      {"(I1)", I4(0), "0"},
      {"(G6.2)", I4(-15), "   -15"},  // G of an integer is I
      {"(G3.1)", I8(1000), "****"},
  });
}

TEST(FormattedField, BitForms) {
  ExpectFields({
      {"(B8)", I1(5), "     101"},
      {"(B8.8)", I1(5), "00000101"},
      {"(B8)", I1(-1), "11111111"},  // the two's complement pattern of the item's size
      {"(B7)", I1(-1), "********"},
      {"(O6)", I2(-1), "177777"},
      {"(O3)", I4(0), "  0"},
      {"(Z4)", I2(-1), "FFFF"},
      {"(Z10.8)", I4(255), "  000000FF"},
      {"(Z3)", I4(4096), "****"},
      {"(SP, Z4)", I4(10), "   A"},  // no sign: a pattern, not a number
      {"(B4.0)", I4(0), "    "},
      {"(Z16)", I8(-2), "FFFFFFFFFFFFFFFE"},
      {"(Z8)", R4(1.0f), "3F800000"},  // reals as their encoding
      {"(Z16)", R8(-2.0), "C000000000000000"},
      {"(Z32)", R16(1), "3FFF0000000000000000000000000000"},
      {"(B2)", R4(0.0f), " 0"},
  });
}

TEST(FormattedField, LogicalAndCharacterForms) {
  ExpectFields({
      {"(L1)", L(true), "T"},
      {"(L3)", L(false), "  F"},
      {"(G4.1)", L(true), "   T"},  // G of a logical is L
      {"(A)", C("abc"), "abc"},
      {"(A)", C("ab "), "ab "},  // trailing blanks are the item's
      {"(A)", C(""), ""},
      {"(A5)", C("abc"), "  abc"},
      {"(A2)", C("abc"), "ab"},
      {"(G5.1)", C("abc"), "  abc"},  // G of characters is Aw
  });
}

TEST(FormattedField, RealForms) {
  ExpectFields({
      {"(F8.2)", R8(123.45), "  123.45"},
      {"(F5.2)", R8(123.45), "******"},
      {"(RU, F6.2)", R8(1.001), "  1.01"},
      {"(RD, F6.2)", R8(-1.001), " -1.01"},
      {"(RZ, F6.2)", R8(1.009), "  1.00"},
      {"(RC, F6.1)", R8(0.25), "   0.3"},
      {"(RN, F6.1)", R8(0.25), "   0.2"},
      {"(E12.4E3)", R8(1.5), " 0.1500E+001"},
      {"(D12.4)", R8(1.5), "  0.1500D+01"},
      {"(1P, E15.6)", R4(1.0f), "   1.000000E+00"},
      {"(EN12.3)", R8(1500), "   1.500E+03"},
      {"(EN10.0)", R8(12.5), "   13.E+00"},
      {"(EN12.3E3)", R8(1500), "  1.500E+003"},
      {"(ES12.4)", R8(1.5), "  1.5000E+00"},
      {"(ES24.16)", R8(0.1), "  1.0000000000000001E-01"},
      {"(ES12.4E1)", R8(1.5), "   1.5000E+0"},
      {"(G12.3)", R8(0.999), "   0.999    "},
      {"(1P, G12.3)", R8(999.5), "   9.995E+02"},
      {"(G12.3E3)", R8(0.1), "  0.100     "},
      {"(F7.1)", R4(-INFINITY), "   -Inf"},
      {"(DC, F8.3)", R8(1.5), "   1,500"},
      {"(SP, F8.3)", R8(1.5), "  +1.500"},
      {"(E15.6)", R16(1), "   0.100000E+01"},
      {"(F12.3)", R16(__float128{-1} / 3), "      -0.333"},
  });
}

TEST(FormattedField, KindsThatDoNotFitTheirDescriptorAre61) {
  ExpectFields({
      {"(I4)", R8(1), "error 61"},
      {"(I4)", L(true), "error 61"},
      {"(I4)", C("1"), "error 61"},
      {"(Z8)", L(true), "error 61"},
      {"(B8)", C("x"), "error 61"},
      {"(L2)", I4(1), "error 61"},
      {"(L2)", R4(1), "error 61"},
      {"(A)", I4(1), "error 61"},
      {"(A3)", L(false), "error 61"},
      {"(F8.2)", I4(1), "error 61"},
      {"(E10.3)", C("1.5"), "error 61"},
      {"(ES10.3)", L(true), "error 61"},
      {"(G10.3)", C("abc"), "       abc"},  // G takes every kind
  });
}

// With the statement option that maps kinds by size, as the report's
// statements pass it, a 4- or 8-byte integer under a real form is the real of
// the same bits, and binary32/64 under I the integer of the same bits.
TEST(FormattedField, KindsMappedBySize) {
  const std::uint32_t options = kOptionNoConversionError | kOptionMapKindBySize;
  ExpectFields(
      {
          {"(F8.2)", I4(0x3FC00000), "    1.50"},
          {"(E10.3)", I8(0x3FF8000000000000), " 0.150E+01"},
          {"(I20)", R8(1.0), " 4607182418800017408"},
          {"(I11)", R4(-0.0f), "-2147483648"},
          {"(I4)", R16(1), "error 61"},  // no integer of 16 bytes
          {"(F8.2)", I2(1), "error 61"},
          {"(G10.3)", I4(12), "        12"},  // G is no real form here: the integer
          {"(L2)", R4(1), "error 61"},
      },
      options);
}

TEST(FormattedField, DescriptorsWithoutWidthAre62) {
  for (const FormatCategory category :
       {FormatCategory::D, FormatCategory::E, FormatCategory::F, FormatCategory::G, FormatCategory::I,
        FormatCategory::L, FormatCategory::O, FormatCategory::Z, FormatCategory::ListInteger}) {
    FormatItem descriptor;
    descriptor.category = category;
    descriptor.width = 10;
    const Item item = I4(1);
    EXPECT_EQ(PlanFormattedField(descriptor, item.Output(), 0).error, kErrorFormatSyntax)
        << static_cast<int>(category);
  }
}

// Iw.m means what printf's "%w.mlld" means (m zero-filled digits, a zero
// with m = 0 has none, "+" under SP) as long as the text fits, except that a
// zero without digits is all blanks, "+" or not; Z and O the
// same as "%w.mllX" and "%w.mllo" of the unsigned pattern.
TEST(FormattedField, IntegerFormsAgreeWithPrintf) {
  std::mt19937_64 random(24);
#ifdef QMR_SANITIZED_BUILD
  constexpr int kCases = 20000;
#else
  constexpr int kCases = 200000;
#endif
  char expected[64];
  char field[64];
  for (int i = 0; i < kCases; ++i) {
    // Values of every size, small ones often so that m and zeros matter.
    const int shift = static_cast<int>(random() % 64);
    std::int64_t value = static_cast<std::int64_t>(random()) >> shift;
    if (i % 7 == 0) value = 0;
    const auto w = static_cast<std::int32_t>(1 + random() % 24);
    const auto m = static_cast<std::int32_t>(random() % (w + 1));
    const bool plus = random() % 2 == 0;
    int length = std::snprintf(expected, sizeof expected, plus ? "%+*.*lld" : "%*.*lld", w, m,
                               static_cast<long long>(value));
    // printf keeps the "+" of a zero without digits; the field is blank.
    if (value == 0 && m == 0) length = std::snprintf(expected, sizeof expected, "%*s", w, "");
    bool fits = EditIntegerForm(value, w, m, plus, field);
    if (length > w) {
      ASSERT_FALSE(fits) << value << " I" << w << "." << m;
      ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)),
                std::string(static_cast<std::size_t>(w), '*'));
    } else {
      ASSERT_TRUE(fits) << value;
      ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), expected) << value << " I" << w << "." << m;
    }
    const auto bits = static_cast<unsigned long long>(value);
    for (const auto& [log2Base, conversion] : {std::pair{4, "%*.*llX"}, std::pair{3, "%*.*llo"}}) {
      length = std::snprintf(expected, sizeof expected, conversion, w, m, bits);
      fits = EditBitForm(bits, log2Base, w, m, field);
      ASSERT_EQ(fits, length <= w) << bits;
      if (fits) {
        ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), expected) << bits << conversion;
      }
    }
  }
}

TEST(ListFields, LogicalIsALetterAfterABlank) {
  const ListField field = ListFieldOf(ItemKind::Logical1);
  ASSERT_EQ(field.width, 2);
  for (const auto& [value, text] : {std::pair{true, " T"}, std::pair{false, " F"}}) {
    const Item item = L(value);
    char out[2];
    ASSERT_TRUE(EditListField(item.Output(), field, out));
    EXPECT_EQ(std::string(out, 2), text);
  }
}

}  // namespace
}  // namespace qmr
