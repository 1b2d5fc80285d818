// Reading records: every descriptor family's fields, the format walk over
// records, list-directed values, the errors with where they stand, and the
// round trip of what the library writes.
#include <qmr/records.h>

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/sweep.h"
#include "e2e/harness.h"

namespace qmr {
namespace {

using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::int8_t;

static_assert(Readable<double&> && Readable<bool&> && Readable<int8_t&> && Readable<std::string&> &&
              Readable<__float128&> && Readable<std::vector<double>&> && Readable<std::span<int32_t>> &&
              Readable<std::array<float, 3>&> && Readable<int64_t (&)[4]> && Readable<std::vector<std::string>&>);
static_assert(!Readable<const double&> && !Readable<double> && !Readable<std::string_view&> &&
              !Readable<const char*&> && !Readable<const std::vector<double>&> && !Readable<std::vector<double>> &&
              !Readable<std::span<const int32_t>> && !Readable<unsigned&> && !Readable<char&> &&
              !Readable<long double&> && !Readable<Item&>);
static_assert(RecordInput<std::string_view> && RecordInput<std::string> && RecordInput<const char*> &&
              RecordInput<std::vector<std::string>> && RecordInput<std::array<std::string_view, 2>> &&
              !RecordInput<std::vector<const char*>> && !RecordInput<int>);

std::array<std::uint64_t, 2> Bits(__float128 value) {
  std::array<std::uint64_t, 2> words;
  std::memcpy(words.data(), &value, sizeof value);
  return words;
}

__float128 Q(std::uint64_t high, std::uint64_t low) {
  const std::uint64_t words[2] = {low, high};
  __float128 value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

template <class T>
T ReadOne(std::string_view format, std::string_view record) {
  T value{};
  Read(record, Runtime(format), value);
  return value;
}

// The error a read throws, or a failure when it throws none.
template <class F>
Error Failure(F&& read) {
  try {
    read();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return Error("none", Errc::invalid_argument, 0, 0, 0);
}

TEST(ReadFields, IntegerFields) {
  const struct {
    const char* format;
    const char* record;
    int64_t value;
  } cases[] = {
      {"(I5)", "  -12", -12},
      {"(I5)", "+0012", 12},
      {"(I5)", " 1 2 ", 12},          // BN: blanks inside ignored
      {"(BZ, I5)", " 1 2 ", 1020},    // BZ: blanks after the first digit are zeros, trailing ones too
      {"(BZ, I5)", " 12", 12},        // the padding of a short record is no data
      {"(I5)", "     ", 0},           // all blank
      {"(2X, I5)", " ", 0},           // past the record's end
      {"(I3)", "12345", 123},         // the field is w columns
      {"(I20)", "-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"(I20)", " 9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"(G5.2)", "   -7", -7},        // G of an integer is I
      {"(Z4)", "  fF", 255},
      {"(Z16)", "FFFFFFFFFFFFFFFF", -1},
      {"(Z16)", "8000000000000000", std::numeric_limits<int64_t>::min()},
      {"(B8)", "101", 5},
      {"(O4)", " 777", 511},
      {"(BZ, Z4)", "1 ", 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadOne<int64_t>(c.format, c.record), c.value) << c.format << " of \"" << c.record << '"';
  }
  // Two's complement of the item's own size.
  EXPECT_EQ(ReadOne<int8_t>("(B8)", "11111111"), -1);
  EXPECT_EQ(ReadOne<int16_t>("(Z4)", "8000"), -32768);
  EXPECT_EQ(ReadOne<int8_t>("(I4)", "-128"), -128);
  EXPECT_EQ(ReadOne<int32_t>("(I11)", "-2147483648"), std::numeric_limits<int32_t>::min());
}

TEST(ReadFields, LogicalAndCharacterFields) {
  const struct {
    const char* record;
    bool value;
  } logicals[] = {{"T", true}, {"  .false.", false}, {" f", false}, {".Tx", true}, {"   tall", true}};
  for (const auto& c : logicals) {
    EXPECT_EQ(ReadOne<bool>("(L9)", c.record), c.value) << c.record;
    EXPECT_EQ(ReadOne<bool>("(G9.1)", c.record), c.value) << c.record;
  }
  const struct {
    const char* format;
    const char* record;
    const char* value;  // into a string of 3 characters
  } texts[] = {
      {"(A5)", "abcde", "cde"},  // w > length: the rightmost characters
      {"(A2)", "abcde", "ab "},  // w < length: from the left, padded
      {"(A)", "abcde", "abc"},   // A: the item's length
      {"(A)", "x", "x  "},       // past the record's end: blanks
      {"(A5)", "abc", "c  "},    // the columns past the end are blanks too
      {"(2X, A)", "abcde", "cde"},
      {"(G3.1)", "a b", "a b"},
  };
  for (const auto& c : texts) {
    std::string item = "???";
    Read(c.record, Runtime(c.format), item);
    EXPECT_EQ(item, c.value) << c.format << " of \"" << c.record << '"';
  }
  std::string empty;
  EXPECT_EQ(Read("abc", "(A)", empty), 1u);
  EXPECT_EQ(empty, "");
}

TEST(ReadFields, RealFieldsOfEveryForm) {
  const struct {
    const char* format;
    const char* record;
    double value;
  } cases[] = {
      {"(F6.2)", "  1234", 12.34},       // no point: the last d digits are the fraction
      {"(F6.2)", " 1.5  ", 1.5},         // a point overrides d
      {"(F6.2)", "    .5", 0.5},
      {"(F6.2)", "    5.", 5.0},
      {"(F6.2)", "-12", -0.12},
      {"(E10.3)", "  1.5E+03", 1500.0},
      {"(E10.3)", "    1.5+3", 1500.0},   // a signed exponent without its letter
      {"(E10.3)", "    1.5-3", 0.0015},
      {"(D10.3)", "    1.5d3", 1500.0},
      {"(E10.3)", "    1.5Q3", 1500.0},
      {"(E10.3)", "   15 E 2", 1.5},      // BN: blanks ignored; no point: d = 3
      {"(ES10.3)", "  2e-1", 0.0002},   // no point: d = 3 with the exponent too
      {"(EN10.3)", "  1.0E+03", 1000.0},
      {"(G10.3)", "   0.25", 0.25},
      {"(F6.2)", "      ", 0.0},
      {"(BZ, F6.2)", "  12", 0.12},      // the short record's padding is not zeros
      {"(BZ, F6.2)", "  12  ", 12.0},    // the field's own trailing blanks are: 0012.00
      {"(BZ, E8.1)", "1.0E1 ", 1e10},   // in the exponent too
      {"(2P, F6.2)", "  1234", 0.1234},   // kP: the field's value times 10^-k
      {"(-2P, F6.2)", "  1234", 1234.0},
      {"(2P, E10.2)", "  1.0E+01", 10.0},  // not when the field has an exponent
      {"(2P, F6.2, 0P, F6.2)", "  1234", 0.1234},
      {"(DC, F6.2)", "   1,5", 1.5},
      {"(DC, E10.2)", "1,5E1", 15.0},
      {"(F40.0)", "0.1000000000000000055511151231257827021181", 0.1},  // more digits than any kind holds
      {"(F8.0)", "1e400", std::numeric_limits<double>::infinity()},
      {"(F8.0)", "-1e-400", -0.0},
      {"(F8.0)", "inf", std::numeric_limits<double>::infinity()},
      {"(F10.0)", " -Infinity", -std::numeric_limits<double>::infinity()},
      {"(F10.0)", "  +INF", std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    const double value = ReadOne<double>(c.format, c.record);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value))
        << c.format << " of \"" << c.record << "\" gives " << value;
  }
  // Signs of zeros, and NaN of every kind is its default quiet NaN.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadOne<double>("(F4.1)", "-0")), 0x8000000000000000u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadOne<double>("(F4.1)", "-0.0")), 0x8000000000000000u);
  for (const char* nan : {"NaN", "  nan", "NAN(0x1f)", "-nan", "nan()"}) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadOne<double>("(F12.1)", nan)), 0x7FF8000000000000u) << nan;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadOne<float>("(F12.1)", nan)), 0x7FC00000u) << nan;
    EXPECT_EQ(Bits(ReadOne<__float128>("(F12.1)", nan)), Bits(Q(0x7FFF800000000000, 0))) << nan;
  }
  // The item's kind rounds: 0.1 to binary32 and binary128.
  EXPECT_EQ(ReadOne<float>("(F5.1)", "0.1"), 0.1f);
  EXPECT_EQ(Bits(ReadOne<__float128>("(F5.1)", "0.1")), Bits(Q(0x3FFB999999999999, 0x999999999999999A)));
  // B, O and Z give a real its encoding.
  EXPECT_EQ(ReadOne<float>("(Z8)", "3F800000"), 1.0f);
  EXPECT_EQ(ReadOne<double>("(Z16)", "bff0000000000000"), -1.0);
  EXPECT_EQ(Bits(ReadOne<__float128>("(Z32)", "3FFF0000000000000000000000000001")),
            Bits(Q(0x3FFF000000000000, 1)));
}

TEST(ReadFields, RoundingModesRoundTheFieldsValue) {
  // 0.1 lies between two binary64 values; 2^-1075 x 3 (halfway above the
  // smallest subnormal's double) and 1e400 test the ends of the range.
  const struct {
    const char* mode;
    std::uint64_t tenth;         // 0.1
    std::uint64_t negativeTenth;  // -0.1
    std::uint64_t huge;          // 1e400
    std::uint64_t tiny;          // 1e-400
  } cases[] = {
      {"", 0x3FB999999999999A, 0xBFB999999999999A, 0x7FF0000000000000, 0},
      {"RN,", 0x3FB999999999999A, 0xBFB999999999999A, 0x7FF0000000000000, 0},
      {"RC,", 0x3FB999999999999A, 0xBFB999999999999A, 0x7FF0000000000000, 0},
      {"RP,", 0x3FB999999999999A, 0xBFB999999999999A, 0x7FF0000000000000, 0},
      {"RU,", 0x3FB999999999999A, 0xBFB9999999999999, 0x7FF0000000000000, 1},
      {"RD,", 0x3FB9999999999999, 0xBFB999999999999A, 0x7FEFFFFFFFFFFFFF, 0},
      {"RZ,", 0x3FB9999999999999, 0xBFB9999999999999, 0x7FEFFFFFFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    const std::string format = std::string("(") + c.mode + "4F10.0)";
    double values[4];
    Read("       0.1      -0.1     1e400    1e-400", Runtime(format), values);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[0]), c.tenth) << format;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[1]), c.negativeTenth) << format;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[2]), c.huge) << format;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[3]), c.tiny) << format;
  }
  // Ties: 2^53 + 1 lies halfway; RN to even, RC away.
  EXPECT_EQ(ReadOne<double>("(F20.0)", "9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(ReadOne<double>("(RC, F20.0)", "9007199254740993"), 9007199254740994.0);
  EXPECT_EQ(ReadOne<double>("(RC, F20.0)", "-9007199254740993"), -9007199254740994.0);
}

TEST(ReadFields, BadFieldsSayWhyAndWhere) {
  const struct {
    const char* format;
    const char* record;
    const char* message;
  } cases[] = {
      {"(I4)", "  +", "the field \"  +\" is not an integer (error 1004), item 0 (int32_t), record 0, column 1"},
      {"(I4)", "1.5", "the field \"1.5\" is not an integer"},
      {"(I4)", "12-", "the field \"12-\" is not an integer"},
      {"(I11)", "2147483648", "the field \"2147483648\" is out of the item's range"},
      {"(I11)", "-2147483649", "the field \"-2147483649\" is out of the item's range"},
      {"(Z9)", "100000000", "the field \"100000000\" has more bits than the item"},
      {"(Z3)", "-1", "the field \"-1\" is not digits of its base"},
      {"(O3)", "8", "the field \"8\" is not digits of its base"},
      {"(B3)", "2", "the field \"2\" is not digits of its base"},
      {"(Z3)", "g", "the field \"g\" is not digits of its base"},
  };
  for (const auto& c : cases) {
    const Error e = Failure([&] { (void)ReadOne<int32_t>(c.format, c.record); });
    EXPECT_EQ(e.code(), Errc::bad_field) << c.format << " of " << c.record;
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  for (const char* record : {"+", "-", ".", "+.", "1E", "1E+", "1.5.2", "E5", "1.5x", "abc", "1-", "in f", "nan(",
                             "1,5", "--1", "1e5e5"}) {
    const Error e = Failure([&] { (void)ReadOne<double>("(F8.2)", record); });
    EXPECT_EQ(e.code(), Errc::bad_field) << record;
    EXPECT_NE(std::string(e.what()).find("is not a real number"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Failure([] { (void)ReadOne<double>("(DC, F8.2)", "1.5"); }).code(), Errc::bad_field);
  for (const char* record : {" ", "   ", " .", "x", "1"}) {
    EXPECT_EQ(Failure([&] { (void)ReadOne<bool>("(L4)", record); }).code(), Errc::bad_field) << record;
  }
  // Where: the field's first column in its record, the item, the record.
  int32_t a = 0;
  int32_t b = 0;
  const Error e = Failure([&] { Read("  1\n  2  x3", "(I3 / I3, 2X, I3)", a, b, a); });
  EXPECT_EQ(e.record(), 1);
  EXPECT_EQ(e.item(), 2);
  EXPECT_EQ(e.column(), 6);
  EXPECT_EQ(a, 1);  // the items before the failure have their values
  EXPECT_EQ(b, 2);
  EXPECT_STREQ(e.what(),
               "qmr::Read: the field \"x3\" is not an integer (error 1004), item 2 (int32_t), record 1, column 6, "
               "format \"(I3 / I3, 2X, I3)\"");
}


TEST(ReadRecords, TheFormatWalksTheRecordsAsAWriteWould) {
  // Repeat counts, groups, and reversion to the last top-level group.
  int32_t v[5] = {};
  EXPECT_EQ(Read("1 2 3\n 4 5", "(I1, 2(1X, I1))", v), 2u);
  EXPECT_EQ(std::vector<int32_t>(v, v + 5), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // Moves: a column read twice, TL stopping at column 1.
  std::string c[5] = {" ", " ", " ", " ", " "};
  Read("abcdef", "(T4, A1, TL3, A1, TR1, A1, T1, A1, TL9, A1)", c);
  EXPECT_EQ(c[0] + c[1] + c[2] + c[3] + c[4], "dbdaa");
  // "/" begins a record; after the last item the walk goes on through "/"
  // up to a data edit descriptor, ":" or the end; no items take one record.
  int32_t a = 0;
  int32_t b = 0;
  EXPECT_EQ(Read("12\n34\n56", "(I2 / I2)", a, b), 2u);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(Read("12\n34\n56", "(I2, 2(/), I2)", a), 3u);
  EXPECT_EQ(Read("12\n34\n56", "(I2, :, /, I2)", a), 1u);
  EXPECT_EQ(Read("12\n34\n56", "(I2)"), 1u);
  EXPECT_EQ(Read("12\n34\n56", "(//)"), 3u);
  // The modes carry across reversion: BZ here.
  EXPECT_EQ(Read("1 \n2 1", "(BZ, (I3))", a, b), 2u);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 201);
  // Records end at LF or CR LF; a lone CR is a character of its record.
  std::string text(3, ' ');
  EXPECT_EQ(Read("12\r\n34\r\n", "(I2 / I2)", a, b), 2u);
  EXPECT_EQ(b, 34);
  Read("a\rb\r\n", "(A3)", text);
  EXPECT_EQ(text, "a\rb");
}

TEST(ReadRecords, AFileIsReadRecordGroupByRecordGroup) {
  const std::vector<std::string> file{"name  x", "  1.5", "name  y", "  2.5", "name  z"};
  std::span<const std::string> rest(file);
  std::string name(1, ' ');
  double value = 0;
  std::string seen;
  for (;;) {
    try {
      rest = rest.subspan(Read(rest, "(6X, A / F5.1)", name, value));
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), Errc::end_of_records);
      EXPECT_EQ(e.record(), 1);  // of the group that began at "name  z"
      break;
    }
    seen += name + "=" + std::to_string(value).substr(0, 3) + ";";
  }
  EXPECT_EQ(seen, "x=1.5;y=2.5;");
  const std::array<std::string_view, 2> views{"7", "8"};
  int32_t a = 0;
  EXPECT_EQ(Read(views, "(I1)", a), 1u);
  EXPECT_EQ(a, 7);
}

TEST(ReadRecords, ErrorsOfTheFormatAndTheRecords) {
  int32_t a = 0;
  double x = 0;
  const struct {
    Error error;
    Errc code;
    int32_t column;
    int32_t item;
    int32_t record;
    const char* message;
  } cases[] = {
      {Failure([&] { Read("1", "(I1 / I1)", a, a); }), Errc::end_of_records, 0, 1, 1,
       "qmr::Read: the records ran out (error 1003), item 1 (int32_t), record 1, format \"(I1 / I1)\""},
      {Failure([&] { Read("", "(I1)", a); }), Errc::end_of_records, 0, 0, 0,
       "qmr::Read: the records ran out (error 1003), item 0 (int32_t), record 0, format \"(I1)\""},
      {Failure([&] { ReadList("", a); }), Errc::end_of_records, 0, 0, 0,
       "qmr::ReadList: the records ran out (error 1003), item 0 (int32_t), record 0"},
      {Failure([&] { Read("1", Runtime("(I1, 'x')"), a); }), Errc::format_text, 6, -1, -1,
       "qmr::Read: literal text cannot be read at column 6 of \"(I1, 'x')\""},
      {Failure([&] { Read("1", Runtime("(I1"), a); }), Errc::format_text, 4, -1, -1,
       "qmr::Read: expected ')' to close the format at column 4 of \"(I1\""},
      {Failure([&] { Read("1", Runtime("(F1.0)"), a); }), Errc::item_kind, 0, 0, 0,
       "qmr::Read: the item's type does not fit its edit descriptor (error 61), item 0 (int32_t), record 0, "
       "format \"(F1.0)\""},
      {Failure([&] { Read("1", Format("(I1)"), x); }), Errc::item_kind, 0, 0, 0,
       "qmr::Read: the item's type does not fit its edit descriptor (error 61), item 0 (double), record 0, "
       "format \"(I1)\""},
      {Failure([&] { Read("1", Runtime("(1X)"), a); }), Errc::no_data_edit_descriptor, 0, 0, 0,
       "qmr::Read: items remain but the format has no data edit descriptor (error 105), item 0 (int32_t), "
       "record 0, format \"(1X)\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.code(), c.code) << c.message;
    EXPECT_EQ(c.error.column(), c.column) << c.message;
    EXPECT_EQ(c.error.item(), c.item) << c.message;
    EXPECT_EQ(c.error.record(), c.record) << c.message;
    EXPECT_STREQ(c.error.what(), c.message);
  }
}

// The items of the list-directed table, each set to a value no case reads
// before a case, so that a null value shows as the value left.
struct ListItems {
  int32_t a = -1;
  double x = -1;
  std::string s = "????";
  bool l = false;
  int8_t b = -1;
  bool operator==(const ListItems&) const = default;
};

TEST(ReadList, SeparatorsRepeatsNullsQuotesAndSlashes) {
  const struct {
    const char* records;
    ListItems expected;
    std::size_t begun;
  } cases[] = {
      {"1 2.5 abcd T 7", {1, 2.5, "abcd", true, 7}, 1},
      {"1,2.5,'ab',.false.,7", {1, 2.5, "ab  ", false, 7}, 1},
      {"  1 ,  2.5 ,\"x\"\"y\" , F ,7  ", {1, 2.5, "x\"y ", false, 7}, 1},
      {"1 2.5 'it''s' t 3 and what follows is not looked at", {1, 2.5, "it's", true, 3}, 1},
      {"1\n2.5\n\nab  \n  T\n7", {1, 2.5, "ab  ", true, 7}, 6},  // the end of a record is a blank
      {"1\n,2.5,ab,\nT,7", {1, 2.5, "ab  ", true, 7}, 3},        // a comma after it still one separator
      {"1,,ab,,7", {1, -1, "ab  ", false, 7}, 1},                // empty places: null values
      {",2.5 /", {-1, 2.5, "????", false, -1}, 1},              // a comma first: a null value
      {"1 , , ab /", {1, -1, "ab  ", false, -1}, 1},               // blanks around commas: nulls all the same
      {"1 2* T 7", {1, -1, "????", true, 7}, 1},                 // r*: r null values
      {"2*5 3*", {5, 5.0, "????", false, -1}, 1},                // r*v into items of different kinds
      {"1 2.5 'a b c d e' T 7", {1, 2.5, "a b ", true, 7}, 1},   // long text keeps its leftmost characters
      {"1 2.5 'ab\ncd' T 7", {1, 2.5, "abcd", true, 7}, 2},      // quoted text goes on into the next record
      {"1 2.5 xy/ 9", {1, 2.5, "xy  ", false, -1}, 1},           // a slash ends the read
      {"1 2.5/", {1, 2.5, "????", false, -1}, 1},
      {"/\n1", {-1, -1, "????", false, -1}, 1},
      {"-7 -Inf 'x,/' .t. +12", {-7, -std::numeric_limits<double>::infinity(), "x,/ ", true, 12}, 1},
      {"1 1.5e-3 ab T 1\n", {1, 0.0015, "ab  ", true, 1}, 1},
      {"1 1.5-3 ab T 1\n", {1, 0.0015, "ab  ", true, 1}, 1},
  };
  for (const auto& c : cases) {
    ListItems items;
    EXPECT_EQ(ReadList(c.records, items.a, items.x, items.s, items.l, items.b), c.begun) << c.records;
    EXPECT_EQ(items.a, c.expected.a) << c.records;
    EXPECT_EQ(items.x, c.expected.x) << c.records;
    EXPECT_EQ(items.s, c.expected.s) << c.records;
    EXPECT_EQ(items.l, c.expected.l) << c.records;
    EXPECT_EQ(items.b, c.expected.b) << c.records;
  }
  // Arrays take a value each.
  std::vector<double> values(4, 0.0);
  ReadList("1 2\n2*0.5", values);
  EXPECT_EQ(values, (std::vector<double>{1, 2, 0.5, 0.5}));
}

TEST(ReadList, ErrorsSayWhichValue) {
  const struct {
    const char* records;
    Errc code;
    int32_t item;
    int32_t record;
    int32_t column;
    const char* message;
  } cases[] = {
      {"1.5", Errc::bad_field, 0, 0, 1, "the field \"1.5\" is not an integer (error 1004), item 0 (int32_t), record 0, column 1"},
      {"'1'", Errc::bad_field, 0, 0, 1, "the quoted value \"1\" is not a number or logical"},
      {"1 x", Errc::bad_field, 1, 0, 3, "the field \"x\" is not a real number"},
      {"1 2 ab maybe", Errc::bad_field, 3, 0, 8, "the field \"maybe\" is not a logical"},
      {"1 2 ab 'T'", Errc::bad_field, 3, 0, 8, "the quoted value \"T\" is not a number or logical"},
      {"1 2 ab T 128", Errc::bad_field, 4, 0, 10, "the field \"128\" is out of the item's range (error 1004), item 4 (int8_t)"},
      {"1 2 ab T\n\n  x", Errc::bad_field, 4, 2, 3, "the field \"x\" is not an integer"},
      {"6*1", Errc::bad_field, 0, 0, 1, "the repeat count is larger than the items left"},
      {"1 5*", Errc::bad_field, 1, 0, 3, "the repeat count is larger than the items left"},
      {"0*1", Errc::bad_field, 0, 0, 1, "the repeat count of \"0*\" is zero"},
      {"1 2*x", Errc::bad_field, 1, 0, 3, "the field \"x\" is not a real number"},  // the column of r*
      {"1 2.5", Errc::end_of_records, 2, 1, 0, "the records ran out (error 1003), item 2 (string), record 1"},
      {"1 2.5 'abc\nd", Errc::end_of_records, 2, 2, 0, "the records ran out"},
  };
  for (const auto& c : cases) {
    ListItems items;
    const Error e = Failure([&] { ReadList(c.records, items.a, items.x, items.s, items.l, items.b); });
    EXPECT_EQ(e.code(), c.code) << c.records;
    EXPECT_EQ(e.item(), c.item) << c.records;
    EXPECT_EQ(e.record(), c.record) << c.records;
    EXPECT_EQ(e.column(), c.column) << c.records;
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}


// A random value of every binade, subnormals and zeros of both signs among
// them, infinities now and then; no NaN (it reads back as the default one).
template <class T>
T RandomFinite(std::mt19937_64& random) {
  for (;;) {
    if constexpr (sizeof(T) == 16) {
      const T value = Q(random(), random());
      if (!__builtin_isnan(value)) return value;
    } else {
      using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
      const T value = std::bit_cast<T>(static_cast<Bits>(random()));
      if (!std::isnan(value)) return value;
    }
  }
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each value written under one of the edits whose digits determine it (in
// turn) and read back under the same format is the same bits.
template <class T>
void SweepRoundTrip(const std::array<const char*, 5>& formats, std::uint64_t count, std::uint64_t seed) {
  std::vector<Format> compiled;
  for (const char* text : formats) compiled.emplace_back(text);
  std::mt19937_64 random(seed);
  Options options;
  options.terminator = "";
  char buffer[128];
  for (std::uint64_t i = 0; i < count; ++i) {
    const T value = RandomFinite<T>(random);
    const Format& format = compiled[i % compiled.size()];
    char* end = WriteTo(options, buffer, format, value);
    const std::string_view record(buffer, static_cast<std::size_t>(end - buffer));
    T back{};
    Read(record, format, back);
    if (!SameBits(back, value)) {
      ADD_FAILURE() << "\"" << record << "\" under " << format.text() << " read back as other bits, value " << i;
      return;
    }
  }
}

TEST(ReadRoundTrip, Binary32EditsReadBackToTheSameBits) {
  SweepRoundTrip<float>({"(E16.9)", "(ES16.8)", "(EN17.8)", "(D16.9)", "(G16.9)"}, test::SweepCount(1'000'000), 1);
}
TEST(ReadRoundTrip, Binary64EditsReadBackToTheSameBits) {
  const std::uint64_t count = test::SweepCount(1'000'000);
  SweepRoundTrip<double>({"(E26.17)", "(ES26.16)", "(EN27.16)", "(1P, D26.16)", "(G26.17)"}, count, 2);
}
TEST(ReadRoundTrip, Binary128EditsReadBackToTheSameBits) {
  const std::uint64_t count = test::SweepCount(1'000'000);
  SweepRoundTrip<__float128>({"(E46.36)", "(ES46.35)", "(EN47.35)", "(D46.36)", "(G46.36E4)"}, count, 3);
}

// List-directed output has fewer digits than a value needs in general; what
// it writes reads back to a value that it writes the same way.
template <class T>
void SweepListRecords(std::uint64_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    const T value = RandomFinite<T>(random);
    const std::vector<std::string> first = WriteList(value);
    T back{};
    ReadList(first, back);
    if (WriteList(back) != first) {
      ADD_FAILURE() << "\"" << first.front() << "\" read back to a value written otherwise";
      return;
    }
  }
}

TEST(ReadRoundTrip, ListDirectedRecordsReadBackToWhatTheyShow) {
  const std::uint64_t count = test::SweepCount(100'000);
  SweepListRecords<float>(count, 4);
  SweepListRecords<double>(count, 5);
  SweepListRecords<__float128>(count, 6);
}


template <class T>
  requires std::is_integral_v<T>
std::string Shown(T value) {
  if constexpr (std::is_same_v<T, bool>) return value ? "true" : "false";
  else return std::to_string(value);
}
std::string Shown(const std::string& value) { return '"' + value + '"'; }
std::string Shown(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}
std::string Shown(const std::array<int32_t, 4>& v) {
  return "{" + Shown(v[0]) + ", " + Shown(v[1]) + ", " + Shown(v[2]) + ", " + Shown(v[3]) + "}";
}

const char* ErrcName(Errc code) {
  switch (code) {
    case Errc::bad_field: return "Errc::bad_field";
    case Errc::end_of_records: return "Errc::end_of_records";
    case Errc::format_text: return "Errc::format_text";
    default: break;
  }
  return "Errc::other";
}

struct ReadExample {
  const char* call;
  std::function<std::string()> run;
};

// The call as the document writes it, run with the document's items; shows
// what it returned and the items it names, or what it threw.
#define READ_EXAMPLE(call, ...)                                                                    \
  ReadExample {                                                                                    \
    #call, [] {                                                                                    \
      [[maybe_unused]] int32_t n = 0, m = 0;                                                       \
      [[maybe_unused]] int8_t b = 0;                                                               \
      [[maybe_unused]] double x = 0, y = 0;                                                        \
      [[maybe_unused]] bool t = false, u = false;                                                  \
      [[maybe_unused]] std::string s = "???", r = "???";                                           \
      [[maybe_unused]] std::array<int32_t, 4> v{};                                                 \
      try {                                                                                        \
        const std::size_t count = call;                                                            \
        std::string shown = std::to_string(count) + ";";                                           \
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{__VA_ARGS__}) { \
          shown += std::string(shown.back() == ';' ? " " : ", ") + name + " = " + value;           \
        }                                                                                          \
        return shown;                                                                              \
      } catch (const Error& e) {                                                                   \
        return std::string("throws ") + ErrcName(e.code()) + ", record " + std::to_string(e.record()) + \
               ", column " + std::to_string(e.column());                                           \
      }                                                                                            \
    }                                                                                              \
  }
#define V(name) std::pair<const char*, std::string>(#name, Shown(name))

TEST(Read, TheDocumentsExamplesShowWhatTheCallsDo) {
  const ReadExample examples[] = {
      READ_EXAMPLE(qmr::Read(" -12+0034", "(I4, I5)", n, m), V(n), V(m)),
      READ_EXAMPLE(qmr::Read("ff 101", "(Z2, 1X, B3)", n, m), V(n), V(m)),
      READ_EXAMPLE(qmr::Read("300", "(I3)", b)),
      READ_EXAMPLE(qmr::Read("  1234 1.5", "(F6.2, F4.2)", x, y), V(x), V(y)),
      READ_EXAMPLE(qmr::Read("  1.5D3 25-1", "(E7.1, E5.1)", x, y), V(x), V(y)),
      READ_EXAMPLE(qmr::Read("  1234  1.0E2", "(2P, F6.2, E7.1)", x, y), V(x), V(y)),
      READ_EXAMPLE(qmr::Read(" -inf  NaN", "(2F5.1)", x, y), V(x), V(y)),
      READ_EXAMPLE(qmr::Read("0.1 0.1", "(RD, F3.1, 1X, RU, F3.1)", x, y), V(x), V(y)),
      READ_EXAMPLE(qmr::Read("  3,25", "(DC, F6.2)", x), V(x)),
      READ_EXAMPLE(qmr::Read(" 1 2\n  12", "(I4 / BZ, F6.2)", n, x), V(n), V(x)),
      READ_EXAMPLE(qmr::Read("1 2     ", "(BZ, I4, F4.1)", n, x), V(n), V(x)),
      READ_EXAMPLE(qmr::Read("  +", "(F3.1)", x)),
      READ_EXAMPLE(qmr::Read(" .true. F", "(L7, L2)", t, u), V(t), V(u)),
      READ_EXAMPLE(qmr::Read("abcdef", "(A5, A2)", s, r), V(s), V(r)),
      READ_EXAMPLE(qmr::Read("1 2\n3 4", "(T3, I1, TL3, I1)", v), V(v)),
      READ_EXAMPLE(qmr::Read("1", "(I1 / I1)", n, m)),
      READ_EXAMPLE(qmr::Read("x=1", qmr::Runtime("('x=', I1)"), n)),
      READ_EXAMPLE(qmr::ReadList("1, 2.5 'it''s' T", n, x, s, t), V(n), V(x), V(s), V(t)),
      READ_EXAMPLE(qmr::ReadList("2*7,,1.5", n, m, x, y), V(n), V(m), V(x), V(y)),
      READ_EXAMPLE(qmr::ReadList("1 2 / 3", n, m, x), V(n), V(m), V(x)),
      READ_EXAMPLE(qmr::ReadList("1\n\n2", n, m), V(n), V(m)),
      READ_EXAMPLE(qmr::ReadList("abc,de", s, r), V(s), V(r)),
      READ_EXAMPLE(qmr::ReadList("1.5", n)),
      READ_EXAMPLE(qmr::ReadList("3*", n, m)),
  };
  std::ifstream in(std::string(QMR_SOURCE_DIR) + "/docs/LIBRARY.md");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> documented;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with("qmr::Read") && line.find("  // ") != std::string::npos) documented.push_back(line);
  }
  ASSERT_EQ(documented.size(), std::size(examples));
  for (std::size_t i = 0; i < documented.size(); ++i) {
    const std::string& line = documented[i];
    // The document writes "\n" inside a literal as the source does.
    EXPECT_EQ(line.substr(0, line.find("  // ")), examples[i].call) << "line: " << line;
    EXPECT_EQ(line.substr(line.find("  // ") + 5), examples[i].run()) << examples[i].call;
  }
}


// The report's numbers, the last word of each of its records, read back to
// the values they print: glibc's correctly rounded strtof, strtod and
// strtof128 of the same digits (an exponent without its letter given one)
// are the oracle.
TEST(ReadRoundTrip, TheReportsNumbersReadBackToTheValuesTheyPrint) {
  const std::string report = test::ExpectedReport();
  int numbers = 0;
  for (std::size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string record = report.substr(start, end - start);
    const std::size_t last = record.find_last_not_of(' ');
    if (last == std::string::npos) continue;
    const std::size_t first = record.find_last_of(' ', last) + 1;
    const std::string word = record.substr(first, last + 1 - first);
    std::string plain = word;
    for (char& c : plain) {
      if (c == 'D' || c == 'd') c = 'E';
    }
    const std::size_t sign = plain.find_last_of("+-");
    if (sign != std::string::npos && sign > 0 && plain[sign - 1] >= '0' && plain[sign - 1] <= '9') {
      plain.insert(sign, "E");
    }
    char* parsed = nullptr;
    const __float128 expected128 = strtof128(plain.c_str(), &parsed);
    if (parsed != plain.c_str() + plain.size() || plain.find_first_of("0123456789") == std::string::npos) continue;
    ++numbers;
    float f = 0;
    double d = 0;
    __float128 q = 0;
    ReadList(word, f);
    ReadList(word, d);
    ReadList(word, q);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(std::strtof(plain.c_str(), nullptr)))
        << record;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(std::strtod(plain.c_str(), nullptr)))
        << record;
    EXPECT_EQ(Bits(q), Bits(expected128)) << record;
  }
  EXPECT_GE(numbers, 60);  // the report prints 65
}

}  // namespace
}  // namespace qmr
