// The public interface: the report's own records written through it, the
// errors it throws, its options, threads sharing a format, and the worked
// examples of docs/LIBRARY.md.
#include <qmr/records.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "e2e/harness.h"
#include <array>
#include <functional>
#include <iterator>
#include <span>

namespace qmr {
namespace {

using Records = std::vector<std::string>;

// What compiles as an item, through the one concept: the documented types
// and contiguous arrays of them; anything else fails with its own message
// (tests/library/compile_failures checks those messages).
static_assert(Writable<bool> && Writable<signed char> && Writable<long long> && Writable<float> &&
              Writable<__float128> && Writable<const char*> && Writable<char[4]> && Writable<std::string> &&
              Writable<Item> && Writable<std::vector<double>> && Writable<std::array<std::int16_t, 3>> &&
              Writable<int[5]> && Writable<std::span<const Item>> && Writable<std::vector<std::string>>);
static_assert(!Writable<char> && !Writable<unsigned char> && !Writable<std::size_t> && !Writable<long double> &&
              !Writable<wchar_t> && !Writable<int*> && !Writable<std::nullptr_t> && !Writable<std::vector<bool>> &&
              !Writable<std::vector<unsigned>> && !Writable<std::byte>);
__float128 Q(std::uint64_t high, std::uint64_t low) {
  const std::uint64_t words[2] = {low, high};
  __float128 value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

Records ReportRecords() {
  const std::string bytes = test::ExpectedReport();
  Records records;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    records.push_back(bytes.substr(start, end - start));
  }
  return records;
}

// Rows of the report rebuilt from their caption and value: each expected
// record is a record of the report.
TEST(Records, TheReportsRecordsByteForByte) {
  constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
  const Records report = ReportRecords();
  const struct {
    Records written;
    std::string record;
  } cases[] = {
      {WriteList(), " "},
      {WriteList("digits(integer*8)=", std::int32_t{63}), " digits(integer*8)=          63"},
      {WriteList("huge(integer*1)=", std::int8_t{127}), " huge(integer*1)=  127"},
      {WriteList("huge(integer*2)=", std::int16_t{32767}), " huge(integer*2)=  32767"},
      {WriteList("huge(integer*4)=", std::numeric_limits<std::int32_t>::max()),
       " huge(integer*4)=  2147483647"},
      {WriteList("huge(integer*8)=", kMax64), " huge(integer*8)=   9223372036854775807"},
      {WriteList("huge(r*4)=", std::numeric_limits<float>::max()), " huge(r*4)=  3.4028235E+38"},
      {WriteList("huge(r*8)=", std::numeric_limits<double>::max()), " huge(r*8)=  1.797693134862316E+308"},
      {WriteList("huge(r*16)=", Q(0x7FFEFFFFFFFFFFFF, ~0ULL)),
       " huge(r*16)=  1.189731495357231765085759326628007E+4932"},
      {WriteList("tiny(r*16)=", Q(0x0001000000000000, 0)),
       " tiny(r*16)=  3.362103143112093506262677817321753E-4932"},
      {WriteList("nearest(0., -)=", -std::numeric_limits<float>::denorm_min()),
       " nearest(0., -)= -1.4012985E-45"},
      {WriteList("nearest(1.Q0, -) -1.Q0 =", Q(0xBF8E000000000000, 0)),
       " nearest(1.Q0, -) -1.Q0 = -9.629649721936179265279889712924637E-0035"},
      {WriteList("fraction(1.0_8)=", 0.5), " fraction(1.0_8)=  0.500000000000000     "},
      {WriteList("rrspacing(real*4)=", 8388608.0f), " rrspacing(real*4)=   8388608.    "},
      {WriteList("1.0_16 : ", Q(0x3FFF000000000000, 0)),
       " 1.0_16 :    1.00000000000000000000000000000000      "},
      {Write("(A, 1P, E15.6)", " nearest(1., +)=", std::nextafter(1.0f, 2.0f)),
       " nearest(1., +)=   1.000000E+00"},
      {Write("(A, 1P, E15.6)", " nearest(1., -)=", std::nextafter(1.0f, 0.0f)),
       " nearest(1., -)=   9.999999E-01"},
      {Write("(A, 1P, D24.15)", " nearest(1.D0, +)=", std::nextafter(1.0, 2.0)),
       " nearest(1.D0, +)=   1.000000000000000D+00"},
      {Write("(A, 1P, D24.15)", " nearest(1.D0, -)=", std::nextafter(1.0, 0.0)),
       " nearest(1.D0, -)=   9.999999999999999D-01"},
      {Write("(A, 1P, D44.33)", " nearest(1.Q0, +)=", Q(0x3FFF000000000000, 1)),
       " nearest(1.Q0, +)=     1.000000000000000000000000000000000D+00"},
      {Write("(A, 1P, D44.33)", " nearest(1.Q0, -)=", Q(0x3FFEFFFFFFFFFFFF, ~0ULL)),
       " nearest(1.Q0, -)=     9.999999999999999999999999999999999D-01"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(std::find(report.begin(), report.end(), c.record), report.end()) << c.record;
    EXPECT_EQ(c.written, Records{c.record});
  }
}

TEST(Records, FormatsAreReusableAndRecordsSplitAsTheFormatSays) {
  const Format twoPerRecord("(2(I4, :, ','))");
  EXPECT_EQ(Write(twoPerRecord, 1, 2, 3), (Records{"   1,   2,", "   3"}));
  EXPECT_EQ(Write(twoPerRecord, std::int64_t{-5}), Records{"  -5"});
  EXPECT_EQ(Write("(A, /, A)", "one", "two"), (Records{"one", "two"}));
  EXPECT_EQ(Write("(A)", std::string("text"), std::string_view("view"), "chars"),
            (Records{"text", "view", "chars"}));
  EXPECT_EQ(Write("(L2, G3.1, G3.1, G3.1)", true, false, 42, "ab"), Records{" T  F 42 ab"});
}

struct ErrorCase {
  std::function<void()> call;
  Errc code;
  std::int32_t column, item, record;
  std::string message;
};

void ExpectError(const ErrorCase& c) {
  try {
    c.call();
    ADD_FAILURE() << "no error: " << c.message;
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), c.code) << error.what();
    EXPECT_EQ(error.number(), static_cast<int>(c.code)) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
    EXPECT_EQ(error.item(), c.item) << error.what();
    EXPECT_EQ(error.record(), c.record) << error.what();
    EXPECT_EQ(error.what(), c.message);
  }
}

// Formats made at run time are checked when the call runs; a literal with
// the same mistake would not compile.
TEST(Records, ErrorsSayWhatAndWhere) {
  const ErrorCase cases[] = {
      {[] { Format("(I4"); }, Errc::format_text, 4, -1, -1,
       "qmr::Format: expected ')' to close the format at column 4 of \"(I4\""},
      {[] { (void)Write(Runtime("(I4"), 1); }, Errc::format_text, 4, -1, -1,
       "qmr::Write: expected ')' to close the format at column 4 of \"(I4\""},
      {[] { (void)Write(Runtime("(A, I4)"), "n=", "four"); }, Errc::item_kind, 0, 1, 0,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 1 (string), record 0, "
       "format \"(A, I4)\""},
      {[] { (void)Write(Runtime("(A, /, F8.2)"), "x", true); }, Errc::item_kind, 0, 1, 1,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 1 (bool), record 1, "
       "format \"(A, /, F8.2)\""},
      // Integers are not reals here, nor reals integers, whatever their size.
      {[] { (void)Write(Runtime("(F8.2)"), 42); }, Errc::item_kind, 0, 0, 0,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 0 (int32_t), record 0, "
       "format \"(F8.2)\""},
      {[] { (void)Write(Format("(I20)"), std::vector{1.0, 2.0}); }, Errc::item_kind, 0, 0, 0,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 0 (double), record 0, "
       "format \"(I20)\""},
      // Past the first array the items' positions are known only at run time.
      {[] { (void)Write("(I4)", std::vector{1, 2}, 3.0); }, Errc::item_kind, 0, 2, 2,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 2 (double), record 2, "
       "format \"(I4)\""},
      {[] { (void)Write("('x')", 1); }, Errc::no_data_edit_descriptor, 0, 0, 0,
       "qmr::Write: items remain but the format has no data edit descriptor (error 105), item 0 (int32_t), "
       "record 0, format \"('x')\""},
      {[] { (void)Write(Options{.recordLength = 10}, "(A)", "longer than ten"); }, Errc::record_too_long, 0, 0, 0,
       "qmr::Write: the record is longer than the record length (10) (error 66), item 0 (string), record 0, "
       "format \"(A)\""},
      // No record length set: the record is longer than any the run time
      // can hold, not than a record length nobody gave. Under the default
      // cap the field alone is more than one call may write.
      {[] { (void)Write("(A2147483647)", "x"); }, Errc::output_limit, 0, 0, 0,
       "qmr::Write: the records would pass Options::maxBytes (1073741824 bytes) (error 1001), item 0 (string), "
       "record 0, format \"(A2147483647)\""},
      {[] { (void)Write(Options{.maxBytes = std::numeric_limits<std::uint64_t>::max()}, "(A2147483647)", "x"); },
       Errc::record_too_long, 0, 0, 0,
       "qmr::Write: the record is longer than any record the run time can hold (error 66), item 0 (string), "
       "record 0, format \"(A2147483647)\""},
      // A bad argument is its own error, not "insufficient memory".
      {[] { (void)WriteList(Options{.recordLength = -1}, 1); }, Errc::invalid_argument, 0, -1, -1,
       "qmr::WriteList: Options::recordLength must be 0 (none) or from 1 to 65534, not -1"},
      {[] { (void)WriteList(Options{.recordLength = 65535}, 1); }, Errc::invalid_argument, 0, -1, -1,
       "qmr::WriteList: Options::recordLength must be 0 (none) or from 1 to 65534, not 65535"},
      {[] {
         const char* none = nullptr;
         (void)Write("(A, A)", "x", none);
       },
       Errc::invalid_argument, 0, 1, -1, "qmr::Write: item 1 is a null const char*"},
      {[] {
         const std::vector<const char*> texts = {"a", nullptr};
         (void)WriteList(1, texts);
       },
       Errc::invalid_argument, 0, 2, -1, "qmr::WriteList: item 2 is a null const char*"},
      // Control and non-ASCII bytes of the text are shown, not written raw
      // (a NUL no longer cuts the message).
      {[] { (void)Write(Runtime(std::string_view("(A\0\xFF\t", 5)), "x"); }, Errc::format_text, 3, -1, -1,
       "qmr::Write: expected ',' or ')' at column 3 of \"(A\\x00\\xFF\\x09\""},
      {[] { (void)Write(Runtime("(\x01)"), "x"); }, Errc::format_text, 2, -1, -1,
       "qmr::Write: expected an edit descriptor, found '\\x01' at column 2 of \"(\\x01)\""},
      {[] { (void)Write(Runtime("(I4, A)"), 1, 2); }, Errc::item_kind, 0, 1, 0,
       "qmr::Write: the item's type does not fit its edit descriptor (error 61), item 1 (int32_t), record 0, "
       "format \"(I4, A)\""},
      {[] { (void)Write(Options{.maxBytes = 25}, "(I4)", std::vector{1, 2, 3, 4, 5, 6}); }, Errc::output_limit, 0,
       4, 4,
       "qmr::Write: the records would pass Options::maxBytes (25 bytes) (error 1001), item 4 (int32_t), record 4, "
       "format \"(I4)\""},
  };
  for (const ErrorCase& c : cases) ExpectError(c);
}

TEST(Records, RecordLengthSetsTheListLineAndTheFormattedLimit) {
  // A list-directed record breaks before an item that would pass n + 1
  // characters, as on a unit with TROV_FMT_RECL=n.
  const Records records = WriteList(Options{.recordLength = 20}, "n=", 1, 2);
  EXPECT_EQ(records, (Records{" n=           1", "           2"}));
  EXPECT_EQ(Write(Options{.recordLength = 10}, "(A)", "ten chars!"), Records{"ten chars!"});
  // Without the option a formatted record grows as far as it needs.
  EXPECT_EQ(Write("(A)", std::string(1000, 'x')), Records{std::string(1000, 'x')});
}

// An array is its elements in order: written as an array of each shape, or
// mixed with scalars, the records are those of the same values passed one
// by one as qmr::Items (the run-time list), over seeded random values and
// lengths, so that reversion splits them across records.
TEST(Records, ArraysAreTheirElementsInOrder) {
  std::mt19937_64 random(0xA22A'0029);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = random() % 40;
    std::vector<double> reals(n);
    std::vector<std::int16_t> integers(n);
    std::vector<std::string> texts(n);
    for (std::size_t i = 0; i < n; ++i) {
      reals[i] = std::ldexp(static_cast<double>(static_cast<std::int64_t>(random() >> 11)) - 0x1p52,
                            static_cast<int>(random() % 40) - 60);
      integers[i] = static_cast<std::int16_t>(random());
      texts[i] = std::string(random() % 4, static_cast<char>('a' + random() % 26));
    }
    std::vector<Item> each = {Item("row")};
    for (const double value : reals) each.emplace_back(value);
    EXPECT_EQ(Write("(A, (5ES12.4))", "row", reals),
              Write(Runtime("(A, (5ES12.4))"), std::span<const Item>(each)));
    EXPECT_EQ(WriteList("row", reals), WriteList(std::span<const Item>(each)));
    each.assign(1, Item("row"));
    for (const std::int16_t value : integers) each.emplace_back(value);
    EXPECT_EQ(Write("(A, (3I7))", "row", std::span<const std::int16_t>(integers)),
              Write(Format("(A, (3I7))"), each));
    each.assign(1, Item("row"));
    for (const std::string& text : texts) each.emplace_back(text);
    EXPECT_EQ(WriteList("row", texts), WriteList(each));
  }
  // Fixed-size arrays, C arrays and arrays of string kinds.
  const int c[3] = {1, 2, 3};
  const char* names[] = {"ab", "c"};
  const std::string_view views[] = {"x", "yz"};
  EXPECT_EQ(Write("(A, 3I4)", "row", std::array{1, 2, 3}), Records{"row   1   2   3"});
  EXPECT_EQ(Write("(3I2, A)", c, "!"), Records{" 1 2 3!"});
  EXPECT_EQ(Write("(A, A3)", names, views), (Records{"ab  c", "x yz"}));
  EXPECT_EQ(Write("(2L2)", std::array{true, false, true}), (Records{" T F", " T"}));
  EXPECT_EQ(Write("(I2)", std::vector<int>{}, 7), Records{" 7"});
  EXPECT_EQ(WriteList(std::vector<float>{}), Records{" "});
}

// WriteTo and WriteListTo write exactly the vector form's records, each
// followed by the terminator, into any output iterator of char.
TEST(Records, WriteToPutsTheRecordsAndTerminatorsWhereTheCallerWants) {
  const std::vector<double> values = {1.5, -2.25, 1e10, 0.1, 7.0, 3.0, -0.0};
  std::string joined;
  for (const std::string& record : Write("(5F10.3)", values)) joined += record + "\r\n";
  char buffer[256];
  char* end = WriteTo(buffer, "(5F10.3)", values);
  EXPECT_EQ(std::string(buffer, end), joined);
  std::string text;
  WriteTo(Options{.terminator = "\n"}, std::back_inserter(text), Format("(A, I3)"), "n=", 5);
  WriteListTo(Options{.terminator = ""}, std::back_inserter(text), "x", 1.0f);
  WriteListTo(std::back_inserter(text), true);
  EXPECT_EQ(text, "n=  5\n x   1.000000     T\r\n");
}

// maxBytes caps one call, each record counted with the terminator, in the
// vector forms too, where a record of nothing still costs its terminator.
TEST(Records, MaxBytesCountsEveryRecordWithItsTerminator) {
  const auto capped = [](std::uint64_t maxBytes, std::string_view terminator) {
    return Options{.terminator = terminator, .maxBytes = maxBytes};
  };
  EXPECT_EQ(Write(capped(12, "\r\n"), "(I4)", 1, 2).size(), 2u);
  EXPECT_THROW((void)Write(capped(11, "\r\n"), "(I4)", 1, 2), Error);
  EXPECT_EQ(Write(capped(4, "\n"), "(3/)"), Records(4));
  EXPECT_THROW((void)Write(capped(3, "\n"), "(3/)"), Error);
  EXPECT_THROW((void)Write(capped(1u << 20, "\r\n"), "(2000000000/)"), Error);
  // Without a terminator a record still counts one byte, so that empty
  // records cannot run on for free.
  EXPECT_THROW((void)WriteList(capped(24, ""), 1.0), Error);
  EXPECT_EQ(WriteList(capped(25, ""), 1.0).size(), 1u);
  EXPECT_EQ(Write(capped(3, ""), "(2/)"), Records(3));
  EXPECT_THROW((void)Write(capped(2, ""), "(2/)"), Error);
  EXPECT_THROW((void)Write(capped(1u << 20, ""), "(2000000000/)"), Error);
}

// A literal format is compiled while the program compiles: its byte code
// travels with the call and nothing is compiled when it runs.
TEST(Records, ALiteralFormatCarriesItsByteCode) {
  constexpr FormatString<double> literal("(ES24.16)");
  ASSERT_NE(literal.Reference().program, nullptr);
  EXPECT_EQ(literal.Reference().program[0], 0x36);  // format begin
  EXPECT_EQ(FormatString<double>(Runtime("(ES24.16)")).Reference().program, nullptr);
  EXPECT_EQ(std::string(QMR_VERSION), std::to_string(QMR_VERSION_MAJOR) + "." +
                                          std::to_string(QMR_VERSION_MINOR) + "." +
                                          std::to_string(QMR_VERSION_PATCH));
}

// What a write of one number gives, records or error, with the error's
// every field.
struct Outcome {
  Records records;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

template <class Call>
Outcome OutcomeOf(Call call) {
  Outcome outcome;
  try {
    outcome.records = call();
  } catch (const Error& e) {
    outcome.error = std::to_string(e.number()) + "/" + std::to_string(e.item()) + "/" +
                    std::to_string(e.record()) + ": " + e.what();
  }
  return outcome;
}

// A call of one number takes a path of its own; the same number as an Item
// takes the path of any list of items. Over kept and run-time formats,
// plain and not, numbers of every kind and options that make the record
// too long or pass the cap, both give the same records and the same error.
TEST(Records, OneNumberWritesAsAnyListOfItems) {
  const char* const kFormats[] = {"(ES24.16)", "('x=', F10.3, ' m')", "(I6)", "(E12.4E3)", "(G14.6)",
                                  "(EN12.3)",  "(Z20)",                "(L3)", "('a', 2X, D20.12)", "(1P, E15.6)",
                                  "(F4.1)",    "(A)",                  "()"};
  std::mt19937_64 random(0x0e'1ab3);
  int compared = 0;
  for (const char* text : kFormats) {
    const Format kept(text);
    for (int round = 0; round < 40; ++round) {
      const std::uint64_t bits = random();
      double real;
      std::memcpy(&real, &bits, sizeof real);
      if (round % 2 == 0) real = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(random() % 80) - 70);
      Options options;
      if (round % 5 == 1) options.recordLength = static_cast<std::int32_t>(1 + random() % 30);
      if (round % 5 == 2) options.maxBytes = random() % 40;
      const Item items[] = {Item(real), Item(static_cast<float>(real)), Item(static_cast<std::int32_t>(bits)),
                            Item(static_cast<std::int64_t>(bits)), Item((bits & 1) != 0), Item(Q(bits, ~bits))};
      for (const Item& item : items) {
        const auto alone = [&](const auto& format) {
          return OutcomeOf([&] {
            switch (item.kind()) {
              case Item::Kind::Real4: return Write(options, format, static_cast<float>(real));
              case Item::Kind::Real8: return Write(options, format, real);
              case Item::Kind::Int4: return Write(options, format, static_cast<std::int32_t>(bits));
              case Item::Kind::Int8: return Write(options, format, static_cast<std::int64_t>(bits));
              case Item::Kind::Logical: return Write(options, format, (bits & 1) != 0);
              default: return Write(options, format, Q(bits, ~bits));
            }
          });
        };
        const auto asItem = [&](const auto& format) {
          return OutcomeOf([&] { return Write(options, format, std::span<const Item>(&item, 1)); });
        };
        const Outcome expected = asItem(Runtime(text));
        ASSERT_EQ(alone(Runtime(text)), expected) << text;
        ASSERT_EQ(alone(kept), expected) << text;
        ASSERT_EQ(asItem(kept), expected) << text;
        ++compared;
      }
    }
  }
  // A literal takes the same path as a kept format.
  const double value = 1.0 / 3.0;
  EXPECT_EQ(Write("('x=', F10.3, ' m')", value), Records{"x=     0.333 m"});
  EXPECT_EQ(Write(Format("('x=', F10.3, ' m')"), value), Records{"x=     0.333 m"});
  EXPECT_THROW((void)Write(Options{.recordLength = 12}, "('x=', F10.3, ' m')", value), Error);
  EXPECT_EQ(compared, static_cast<int>(std::size(kFormats)) * 40 * 6);
}

// Threads share one compiled format and write at once; each gets exactly the
// records it would get alone.
TEST(Records, ThreadsShareAFormat) {
  const Format format("(I6, 1X, ES24.16, 1X, A)");
  auto run = [&format](int seed, Records* out) {
    for (int i = 0; i < 2000; ++i) {
      const double value = seed + i / 7.0;
      const Records records = Write(format, seed * 10000 + i, value, "t");
      out->push_back(records.at(0));
    }
  };
  Records alone;
  run(1, &alone);
  std::vector<Records> results(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(run, t, &results[static_cast<std::size_t>(t)]);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results[1], alone);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(results[static_cast<std::size_t>(t)].size(), 2000u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%6d %24.16E t", t * 10000 + 1999, t + 1999 / 7.0);
    EXPECT_EQ(results[static_cast<std::size_t>(t)].back(), expected);
  }
}

// Through the format text and the item of each size, against glibc's printf:
// I, O, Z and B with and without .m for integers of 1 to 8 bytes (B, O and Z
// show the bits of the item's own size), and F of float, double and
// __float128 (values a double holds exactly) in each directed rounding
// mode, printf rounding under the same mode of the floating-point
// environment.
std::string Fit(std::string field, std::int32_t w) {
  if (field.size() > static_cast<std::size_t>(w)) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - field.size(), ' ') + field;
}

template <class T>
void ExpectIntegerForms(std::mt19937_64& random) {
  const auto value = static_cast<T>(static_cast<std::int64_t>(random()) >> (random() % 64));
  const auto bits = static_cast<unsigned long long>(static_cast<std::make_unsigned_t<T>>(value));
  const auto w = static_cast<std::int32_t>(1 + random() % 70);
  const bool withM = random() % 3 != 0;
  const std::int32_t m = withM ? static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(w + 1)) : 1;
  std::string binary;
  for (unsigned long long b = bits; b != 0; b >>= 1)
    binary.insert(binary.begin(), static_cast<char>('0' + (b & 1)));
  if (binary.size() < static_cast<std::size_t>(m))
    binary.insert(0, static_cast<std::size_t>(m) - binary.size(), '0');
  char text[160];
  for (const char letter : {'I', 'O', 'Z', 'B'}) {
    const std::string format =
        std::string("(") + letter + std::to_string(w) + (withM ? "." + std::to_string(m) : "") + ")";
    if (letter == 'I') std::snprintf(text, sizeof text, "%.*lld", m, static_cast<long long>(value));
    if (letter == 'O') std::snprintf(text, sizeof text, "%.*llo", m, bits);
    if (letter == 'Z') std::snprintf(text, sizeof text, "%.*llX", m, bits);
    if (letter == 'B') std::snprintf(text, sizeof text, "%s", binary.c_str());
    ASSERT_EQ(Write(Runtime(format), value), Records{Fit(text, w)})
        << format << " of " << static_cast<long long>(value);
  }
}

template <class T>
void ExpectFixedForm(std::mt19937_64& random, const char* mode, int environmentMode) {
  const double value = static_cast<double>(static_cast<T>(std::ldexp(
      static_cast<double>(static_cast<std::int64_t>(random())), -static_cast<int>(random() % 100))));
  const auto d = static_cast<std::int32_t>(random() % 30);
  const auto w = static_cast<std::int32_t>(d + 2 + random() % 30);
  char text[160];
  std::fesetround(environmentMode);
  std::snprintf(text, sizeof text, "%#.*f", d, value);
  std::fesetround(FE_TONEAREST);
  std::string field = text;
  // No "-" on a value that rounds to zero; the "0" before the point goes
  // first when the field is short of room.
  if (field[0] == '-' && field.find_first_of("123456789") == std::string::npos) field.erase(0, 1);
  const std::size_t zero = field[0] == '-' ? 1 : 0;
  if (field.size() > static_cast<std::size_t>(w) && field.compare(zero, 2, "0.") == 0) field.erase(zero, 1);
  const std::string format =
      std::string("(") + mode + ", F" + std::to_string(w) + "." + std::to_string(d) + ")";
  ASSERT_EQ(Write(Runtime(format), static_cast<T>(value)), Records{Fit(field, w)}) << format << " of " << value;
}

TEST(Records, DescriptorsAgreeWithPrintf) {
  std::mt19937_64 random(0x5EED'0024);
#ifdef QMR_SANITIZED_BUILD
  constexpr int kCases = 2000;
#else
  constexpr int kCases = 20000;
#endif
  const std::pair<const char*, int> modes[] = {
      {"RU", FE_UPWARD}, {"RD", FE_DOWNWARD}, {"RZ", FE_TOWARDZERO}, {"RN", FE_TONEAREST}};
  for (int i = 0; i < kCases; ++i) {
    ExpectIntegerForms<std::int8_t>(random);
    ExpectIntegerForms<std::int16_t>(random);
    ExpectIntegerForms<std::int32_t>(random);
    ExpectIntegerForms<std::int64_t>(random);
    for (const auto& [mode, environmentMode] : modes) {
      ExpectFixedForm<float>(random, mode, environmentMode);
      ExpectFixedForm<double>(random, mode, environmentMode);
      ExpectFixedForm<__float128>(random, mode, environmentMode);
    }
    if (HasFatalFailure()) return;
  }
}

// docs/LIBRARY.md: every line of its examples that calls qmr::Write or
// qmr::WriteList is one of these calls, and shows its records as written here.
#define EXAMPLE(call)          \
  Example {                    \
#call, [] { return call; } \
  }
struct Example {
  std::string call;
  std::function<Records()> run;
};

std::string Shown(const Records& records) {
  std::string out = "{";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + records[i] + "\"";
  }
  return out + "}";
}

TEST(Records, TheDocumentsExamplesShowWhatTheCallsReturn) {
  using std::int64_t;
  using std::int8_t;
  const Example examples[] = {
      EXAMPLE(qmr::Write("(A, 1P, E15.6)", "x=", 1.0f)),
      EXAMPLE(qmr::Write("(ES24.16)", 0.1)),
      EXAMPLE(qmr::Write("(RU, F6.2, RD, F6.2)", 1.001, 1.009)),
      EXAMPLE(qmr::Write("(2(I4, 1X), A)", 12, -3, "end")),
      EXAMPLE(qmr::Write("(I6.3, Z6, B10.8, L3)", -7, 255, int8_t{5}, true)),
      EXAMPLE(qmr::Write("('x=', SP, F8.3, SS, F8.3)", 1.5, 1.5)),
      EXAMPLE(qmr::Write("(I4)", 1, 2, 3)),
      EXAMPLE(qmr::Write("(E16.6)", 1e100)),
      EXAMPLE(qmr::Write("(EN12.3, G12.3)", 0.1, 999.5)),
      EXAMPLE(qmr::WriteList("n=", int64_t{63})),
      EXAMPLE(qmr::WriteList(1.0f, 0.5, true, "x")),
      EXAMPLE(qmr::WriteList("inf=", std::numeric_limits<double>::infinity())),
      EXAMPLE(qmr::Write("(A, 3I4)", "row", std::array{1, 2, 3})),
      EXAMPLE(qmr::Write("(5F6.1)", std::vector{1.0, 2.0, 3.0, 4.0, 5.0, 6.0})),
      EXAMPLE(qmr::Write("(I 1 0, R U, F6.2)", 7, 1.001)),
  };
  std::ifstream in(std::string(QMR_SOURCE_DIR) + "/docs/LIBRARY.md");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> documented;
  for (std::string line; std::getline(text, line);) {
    const std::size_t call = line.find("qmr::Write");
    if (call != std::string::npos && line.find("  // ") != std::string::npos && line.starts_with("qmr::")) {
      documented.push_back(line);
    }
  }
  ASSERT_EQ(documented.size(), std::size(examples));
  for (std::size_t i = 0; i < documented.size(); ++i) {
    const std::string& line = documented[i];
    const std::string call = line.substr(0, line.find("  // "));
    const std::string shown = line.substr(line.find("  // ") + 5);
    EXPECT_EQ(call.substr(0, call.find_last_not_of(' ') + 1), examples[i].call) << "line: " << line;
    EXPECT_EQ(shown, Shown(examples[i].run())) << examples[i].call;
  }
}

// docs/LIBRARY.md's block of a kept format, a buffer and a failure, compiled
// here as it stands in the document, with the names it takes from around it.
// The document's other blocks: the one-line examples are the test above, the
// CMake lines are what tests/library_consumer does, and the synopsis under
// "The interface" declares and runs nothing.
TEST(Records, TheDocumentsLoopBufferAndFailureRun) {
  const std::map<std::string, float> table{{"x=", 1.0f}, {"y=", -0.5f}};
  std::ostringstream out;
  const std::vector<double> values{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  const std::string text_from_a_file = "(I4";
  std::string failure;
#include "library_document_block.inc"
  EXPECT_EQ(out.str(), "x=   1.000000E+00\r\ny=  -5.000000E-01\r\n");
  EXPECT_EQ(std::string(buffer, end),
            "     1.000     2.000     3.000     4.000     5.000\r\n     6.000     7.000\r\n");
  EXPECT_EQ(failure, "qmr::Format: expected ')' to close the format at column 4 of \"(I4\"");
}

}  // namespace
}  // namespace qmr
