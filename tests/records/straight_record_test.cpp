// The straight record of a plain write against the format walk: over
// seeded random plain and nearly plain formats, items of every kind,
// record lengths and caps, a write gives exactly the walk's records and
// failure, whether the format's plainness was decided beforehand or not,
// and plain writes do go straight.
#include "records/straight_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/format_text.h"
#include "records/memory_write.h"
#include "records/statement_options.h"

namespace qmr::test {
namespace {

struct Written {
  std::vector<std::string> records;
  MemoryWriteFailure failure;
};

// How a write is made: by the walk alone, or as a write into memory is,
// with the program's plainness unknown or decided beforehand.
enum class Path { Walk, Undecided, Decided };

Written Write(Path path, const std::vector<std::uint8_t>& program, const std::vector<OutputItem>& items,
              const MemoryRecordOptions& options) {
  Written written;
  const RecordReceiver receiver{&written.records, [](void* context, const char* data, std::size_t size) {
                                  static_cast<std::vector<std::string>*>(context)->emplace_back(data, size);
                                }};
  switch (path) {
    case Path::Walk:
      written.failure = WriteFormattedRecordsByWalk(program.data(), items.data(), items.size(), options, receiver);
      break;
    case Path::Undecided:
      written.failure = WriteFormattedRecords(program.data(), items.data(), items.size(), options, receiver);
      break;
    case Path::Decided:
      written.failure = WriteFormattedRecords(program.data(), detail::PlainnessOf(program.data()), items.data(),
                                              items.size(), options, receiver);
      break;
  }
  return written;
}

// Every data edit descriptor form, some wide enough to pass the straight
// record's length with a few of them.
constexpr const char* kDescriptors[] = {
    "A",      "A1",     "A7",     "A90",    "I1",      "I6",     "I6.3",    "I25",   "B9",     "B70.3",
    "O5",     "O24.2",  "Z6",     "Z40.40", "L1",      "L4",     "F8.2",    "F1.0",  "F45.30", "E12.4",
    "E9.2E1", "E30.20", "D10.2",  "EN11.3", "EN14.4E4", "ES12.4", "ES24.16", "ES8.1", "G10.3",  "G12.4E2"};
// What makes a format not plain: modes, moves, record ends, repeats, groups.
constexpr const char* kNotPlain[] = {"/", ":", "2X", "T5", "TL2", "TR1", "1P", "0P", "SP", "S", "BN", "BZ",
                                     "RU", "RN", "DC", "DP", "2I4", "2(I4)", "(A)"};

// A literal text of any length up to past the straight record.
std::string Literal(std::mt19937_64& random) {
  const std::size_t length = random() % 8 == 0 ? random() % 300 : random() % 5;
  std::string text = "'";
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + random() % 26));
  return text + "'";
}

TEST(StraightRecord, WritesExactlyWhatTheWalkWrites) {
  std::mt19937_64 random(0x57a1'6470);
  alignas(16) static const double kReals[] = {0.0, -1.5, 3.25e7, 1e-300, 123456.789, 1e300, -0.0};
  alignas(16) static const float kFloats[] = {2.5f, -0.125f, 3.4e38f};
  static const char kText[] = "the quick brown fox jumps over the lazy dog";
  std::string longText(400, 'q');
  int straight = 0;
  constexpr int kRounds = 6000;
  for (int round = 0; round < kRounds; ++round) {
    // Storage for this round's values: random bits bring NaNs, infinities
    // and subnormals too.
    alignas(16) unsigned char values[16][16];
    std::string text = "(";
    int descriptors = 0;
    const int pieces = static_cast<int>(random() % 6);
    const bool nearlyPlain = random() % 3 == 0;
    const int odd = nearlyPlain ? static_cast<int>(random() % (pieces + 1)) : -1;
    for (int i = 0; i <= pieces; ++i) {
      std::string piece;
      if (i == odd) {
        piece = kNotPlain[random() % std::size(kNotPlain)];
        if (piece == "2I4" || piece == "2(I4)") descriptors += 2;
        if (piece == "(A)") descriptors += 1;
      } else if (i == pieces) {
        continue;
      } else if (random() % 3 == 0) {
        piece = Literal(random);
      } else {
        piece = kDescriptors[random() % std::size(kDescriptors)];
        ++descriptors;
      }
      text += (text.size() > 1 ? ", " : "") + piece;
    }
    text += ")";
    const FormatCompilation program = CompileFormatText(text);
    ASSERT_TRUE(program.ok()) << text << ": " << program.message;

    // As many items as descriptors, now and then one more or one fewer.
    std::size_t count = static_cast<std::size_t>(descriptors);
    if (random() % 8 == 0) count = count + 1;
    if (count > 0 && random() % 8 == 0) count = count - 1;
    std::vector<OutputItem> items(count);
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char* value = values[i % 16];
      for (int b = 0; b < 16; ++b) value[b] = static_cast<unsigned char>(random());
      switch (random() % 10) {
        case 0: items[i] = {ItemKind::Real8, 0, &kReals[random() % std::size(kReals)]}; break;
        case 1: items[i] = {ItemKind::Real4, 0, &kFloats[random() % std::size(kFloats)]}; break;
        case 2: items[i] = {ItemKind::Real8, 0, value}; break;
        case 3: items[i] = {ItemKind::Real16, 0, value}; break;
        case 4: {
          static const ItemKind kIntegers[] = {ItemKind::Int1, ItemKind::Int2, ItemKind::Int4, ItemKind::Int8,
                                               ItemKind::Real4};
          items[i] = {kIntegers[random() % std::size(kIntegers)], 0, value};
          break;
        }
        case 5: value[0] &= 1; items[i] = {ItemKind::Logical1, 0, value}; break;
        case 6: items[i] = {ItemKind::Character, static_cast<std::int32_t>(random() % 300), longText.data()}; break;
        default:
          items[i] = {ItemKind::Character, static_cast<std::int32_t>(random() % (sizeof kText)), kText};
          break;
      }
    }

    MemoryRecordOptions options;
    options.mapKindBySize = random() % 2 == 0;
    options.terminatorLength = static_cast<std::uint32_t>(random() % 3);
    if (random() % 4 == 0) options.recordLength = static_cast<std::int32_t>(1 + random() % 120);
    if (random() % 4 == 0) options.maxBytes = random() % 150;

    // The compiler's programs are always decided: plain exactly when no
    // piece that is not plain was put in.
    const detail::Plainness plainness = detail::PlainnessOf(program.program.data());
    ASSERT_EQ(plainness, nearlyPlain ? detail::Plainness::not_plain : detail::Plainness::plain) << text;

    const Written walked = Write(Path::Walk, program.program, items, options);
    for (const Path path : {Path::Undecided, Path::Decided}) {
      const Written written = Write(path, program.program, items, options);
      ASSERT_EQ(written.records, walked.records) << text << " of " << count << " items";
      ASSERT_EQ(written.failure.number, walked.failure.number) << text;
      ASSERT_EQ(written.failure.item, walked.failure.item) << text;
      ASSERT_EQ(written.failure.record, walked.failure.record) << text;
    }

    char record[kStraightRecordBuffer];
    const std::uint32_t statementOptions =
        options.mapKindBySize ? kStatementOptions : kStatementOptions & ~kOptionMapKindBySize;
    const std::int32_t length =
        MakeStraightRecord(program.program.data(), items.data(), items.size(), statementOptions, record);
    if (!nearlyPlain) {
      char plainRecord[kStraightRecordBuffer];
      const std::int32_t plainLength =
          MakePlainRecord(program.program.data(), items.data(), items.size(), statementOptions, plainRecord);
      ASSERT_EQ(plainLength, length) << text;
      if (length >= 0) {
        ASSERT_EQ(std::string(plainRecord, static_cast<std::size_t>(length)),
                  std::string(record, static_cast<std::size_t>(length)))
            << text;
      }
    }
    const bool fits = length >= 0 && (options.recordLength == 0 || length < options.recordLength) &&
                      static_cast<std::uint64_t>(length) + options.terminatorLength < options.maxBytes;
    if (fits) {
      ++straight;
      // Made straight and within the options: the walk made this one
      // record without failing.
      ASSERT_FALSE(nearlyPlain) << text;
      ASSERT_EQ(walked.failure.number, 0) << text;
      ASSERT_EQ(walked.records, std::vector<std::string>{std::string(record, static_cast<std::size_t>(length))})
          << text;
    }
  }
  // The plain writes that fit do go straight: a fair share of the rounds.
  EXPECT_GT(straight, kRounds / 8);
}

// Byte code the compiler does not write is left undecided, for the run
// time's own decoder; what no plain format holds is not plain in any form.
TEST(StraightRecord, PlainnessOfByteCodeForms) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> program;
    detail::Plainness plainness;
  };
  using enum detail::Plainness;
  const Case cases[] = {
      {"()", {0x36, 0, 0, 0, 0x37, 0, 0, 0}, plain},
      {"short A", {0x36, 0, 0, 0, 0x48, 0, 1, 0, 0x37, 0, 0, 0}, plain},
      {"short 2A", {0x36, 0, 0, 0, 0x48, 0, 2, 0, 0x37, 0, 0, 0}, not_plain},
      {"long E15.6", {0x36, 0, 0, 0, 0x1F, 0, 0, 6, 1, 0, 0, 0, 15, 0, 0, 0, 0x37, 0, 0, 0}, plain},
      {"long E15.6 x 2", {0x36, 0, 0, 0, 0x1F, 0, 0, 6, 2, 0, 0, 0, 15, 0, 0, 0, 0x37, 0, 0, 0}, not_plain},
      {"long E with expression flags", {0x36, 0, 0, 0, 0x1F, 1, 0, 6, 1, 0, 0, 0, 15, 0, 0, 0, 0x37, 0, 0, 0},
       not_plain},
      {"long E of width -1",
       {0x36, 0, 0, 0, 0x1F, 0, 0, 6, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x37, 0, 0, 0}, not_plain},
      {"long D without width", {0x36, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x37, 0, 0, 0}, not_plain},
      {"list-directed integer", {0x36, 0, 0, 0, 0x24, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0x37, 0, 0, 0}, not_plain},
      {"text, then 1P", {0x36, 0, 0, 0, 0x1C, 0, 2, 0, 'x', '=', 0, 0, 0x3F, 0, 1, 0, 0x37, 0, 0, 0}, not_plain},
      {"no item 0x34", {0x36, 0, 0, 0, 0x34, 0, 0, 0, 0x37, 0, 0, 0}, not_plain},
      {"short E15.6", {0x36, 0, 0, 0, 0x53, 1, 15, 6, 0x37, 0, 0, 0}, unknown},
      {"long format begin", {0x01, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x37, 0, 0, 0}, unknown},
      {"long format end", {0x36, 0, 0, 0, 0x02, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::PlainnessOf(c.program.data()), c.plainness) << c.what;
  }
  // What the compiler writes is decided while a program compiles, too.
  static_assert([] {
    std::vector<std::uint8_t> program;
    detail::FormatCompiler("('x=', ES24.16)", program).Run();
    return detail::PlainnessOf(program.data()) == detail::Plainness::plain;
  }());
}

}  // namespace
}  // namespace qmr::test
