// Reading records: every descriptor family's fields, the format walk over
// records, list-directed values, the errors with where they stand, and the
// round trip of what the library writes.
#include <qmr/records.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/sweep.h"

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

}  // namespace
}  // namespace qmr
