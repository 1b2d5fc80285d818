// The formatted statement on a record area of its own: what it costs in
// memory when the format moves the position without writing, and items
// handed over together against the same items one call each.
#include "records/formatted_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "formats/format_text.h"
#include "record_area/record_area.h"
#include "records/memory_write.h"
#include "records/statement_options.h"

namespace qmr::test {
namespace {

class Collect final : public RecordSink {
 public:
  Collect() : RecordSink(*this) {}
  RecordEnding Ending() const { return {}; }
  IoFailure Take(const char* data, std::size_t size, std::span<const std::int32_t>) {
    records.emplace_back(data, size);
    return {};
  }
  std::vector<std::string> records;
};

struct MoveCase {
  const char* format;
  std::vector<std::string> records;
};

// A move writes nothing and so grows nothing: a far move alone, or one that
// comes back before the next field, leaves the area at its first size (it
// used to grow to the position, some 2 GB here, filled with blanks).
TEST(FormattedRecords, MovesFarPastTheLimitTakeNoRoom) {
  const MoveCase cases[] = {
      {"(A, TR2000000000)", {"ab", "cd"}},
      {"(A, 2000000000X, T3, A)", {"abcd"}},
      {"(A, T2000000000, T5, A)", {"ab  cd"}},
      {"(A, TR2000000000, TL1999999999, '', A)", {"ab cd"}},
  };
  for (const MoveCase& c : cases) {
    const FormatCompilation program = CompileFormatText(c.format);
    ASSERT_TRUE(program.ok()) << c.format << ": " << program.message;
    RecordArea area(RecordLock::None());
    ASSERT_FALSE(area.Open(kDefaultGeometry.recordBufferLength + kRecordTailRoom));
    const std::int32_t capacity = area.Capacity();
    Collect sink;
    FormattedRecordWriter writer(area, sink, program.program.data(), kStatementOptions);
    const OutputItem items[] = {{ItemKind::Character, 2, "ab"}, {ItemKind::Character, 2, "cd"}};
    IoFailure result = writer.Take(&items[0], false);
    if (!result) result = writer.Take(&items[1], true);
    EXPECT_FALSE(result) << c.format << ": error " << result.number;
    EXPECT_EQ(sink.records, c.records) << c.format;
    EXPECT_EQ(area.Capacity(), capacity) << c.format;
  }
}


// A random format of the pieces a write meets: data edit descriptors of
// every family with repeat counts, text, moves, "/", ":", the modes, and
// nested groups, so that reversion, held descriptors and kind mismatches
// all come up. `expanded` gets the same format with each repeated
// descriptor written out that many times ("3F8.2" as "F8.2, F8.2, F8.2"),
// which writes the same records.
std::string RandomFormat(std::mt19937_64& random, std::string& expanded, int depth = 0) {
  static const char* const kPieces[] = {"I4",  "I6.3", "F8.2",  "F10.3", "E12.4", "ES12.4E3", "EN11.3", "D10.2",
                                        "G10.3", "A",  "A3",    "L2",    "Z6",    "B9",       "O5",     "'ab'",
                                        "''",  "/",    ":",     "2X",    "T5",    "TL2",      "TR1",    "1P",
                                        "-1P", "SP",   "SS",    "RU",    "RZ",    "DC",       "DP",     "TR3"};
  std::string text;
  const int count = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) {
      text += ", ";
      expanded += ", ";
    }
    if (depth < 2 && random() % 5 == 0) {
      const std::string repeat = std::to_string(1 + random() % 3) + "(";
      text += repeat;
      expanded += repeat;
      text += RandomFormat(random, expanded, depth + 1) + ")";
      expanded += ")";
      continue;
    }
    const char* piece = kPieces[random() % std::size(kPieces)];
    const bool repeatable = piece[0] != '\'' && piece[0] != ':' && std::strchr("0123456789-TSRD", piece[0]) == nullptr;
    const int repeat = repeatable && random() % 2 == 0 ? 1 + static_cast<int>(random() % 5) : 1;
    if (repeat > 1) text += std::to_string(repeat);
    text += piece;
    for (int r = 0; r < repeat; ++r) expanded += (r > 0 ? ", " : "") + std::string(piece);
  }
  return text;
}

struct Written {
  std::vector<std::string> records;
  int number = 0;
  bool onItem = false;
  std::size_t item = 0;
  std::int32_t emitted = 0;
  int deferredError = 0;
  std::uint64_t steps = 0;
  std::uint64_t stepLimit = 0;
  bool operator==(const Written&) const = default;
};

// One write of `items`, either one Take for each (as a unit statement's
// calls) or all in one, on an area capped at `cap` bytes of `recordLength`.
Written WriteItems(const std::vector<std::uint8_t>& program, const std::vector<OutputItem>& items, bool together,
                   std::uint64_t cap, std::int32_t recordLength) {
  RecordArea area(RecordLock::None());
  RecordGeometry geometry = kDefaultGeometry;
  if (recordLength > 0) {
    EXPECT_FALSE(GeometryForRecordLength(recordLength, geometry));
  }
  area.SetGeometry(geometry);
  area.LimitOutput(cap, 1, kErrorOutputLimit);
  EXPECT_FALSE(area.Open(geometry.recordBufferLength + kRecordTailRoom));
  Collect sink;
  FormattedRecordWriter writer(area, sink, program.data(), kStatementOptions & ~kOptionNoConversionError);
  Written written;
  IoFailure result;
  if (together || items.empty()) {
    result = writer.Take(items.data(), items.size(), true);
    written.item = writer.FailedItem();
  } else {
    for (std::size_t i = 0; i < items.size() && !result; ++i) {
      result = writer.Take(&items[i], i + 1 == items.size());
      written.item = i;
    }
  }
  written.records = std::move(sink.records);
  written.number = result.number;
  written.onItem = writer.FailedOnItem();
  if (!written.onItem) written.item = 0;
  written.emitted = writer.RecordsEmitted();
  written.deferredError = writer.DeferredError();
  written.steps = writer.WalkSteps();
  written.stepLimit = writer.StepLimit();
  return written;
}

// Over random formats and items: the items handed over together write what
// one call each writes, walking as many steps under the same bound, and
// what the format with its repeats written out writes.
TEST(FormattedRecords, ItemsTogetherWriteWhatOneCallEachWrites) {
  std::mt19937_64 random(0x7057'0001);
  alignas(16) static const double kReals[] = {0.0, -1.5, 3.25e7, 1e-300, 123456.789};
  alignas(16) static const float kFloats[] = {2.5f, -0.125f};
  alignas(16) static const std::int64_t kInt8 = -1234567;
  alignas(16) static const std::int32_t kInt4 = 42;
  alignas(16) static const std::int16_t kInt2 = -7;
  alignas(16) static const unsigned char kTrue = 1;
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string expandedText = "(";
    const std::string text = "(" + RandomFormat(random, expandedText) + ")";
    expandedText += ")";
    const FormatCompilation program = CompileFormatText(text);
    ASSERT_TRUE(program.ok()) << text << ": " << program.message;
    const FormatCompilation expanded = CompileFormatText(expandedText);
    ASSERT_TRUE(expanded.ok()) << expandedText << ": " << expanded.message;
    std::vector<OutputItem> items(random() % 12);
    // Runs of one kind, as an array brings them, and mixtures.
    ItemKind kind = ItemKind::Real8;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (random() % 3 == 0) {
        static const ItemKind kKinds[] = {ItemKind::Real8, ItemKind::Real4, ItemKind::Int8, ItemKind::Int4,
                                          ItemKind::Int2,  ItemKind::Logical1, ItemKind::Character};
        kind = kKinds[random() % std::size(kKinds)];
      }
      switch (kind) {
        case ItemKind::Real8: items[i] = {kind, 0, &kReals[random() % std::size(kReals)]}; break;
        case ItemKind::Real4: items[i] = {kind, 0, &kFloats[random() % std::size(kFloats)]}; break;
        case ItemKind::Int8: items[i] = {kind, 0, &kInt8}; break;
        case ItemKind::Int4: items[i] = {kind, 0, &kInt4}; break;
        case ItemKind::Int2: items[i] = {kind, 0, &kInt2}; break;
        case ItemKind::Logical1: items[i] = {kind, 0, &kTrue}; break;
        default: items[i] = {ItemKind::Character, static_cast<std::int32_t>(random() % 4), "wxyz"}; break;
      }
    }
    // Now and then a cap or a record length small enough to stop the write.
    const std::uint64_t cap = random() % 4 == 0 ? random() % 200 : std::uint64_t{1} << 40;
    const std::int32_t recordLength = random() % 4 == 0 ? static_cast<std::int32_t>(10 + random() % 30) : 0;
    const Written each = WriteItems(program.program, items, false, cap, recordLength);
    const Written together = WriteItems(program.program, items, true, cap, recordLength);
    ASSERT_EQ(together, each) << text << " of " << items.size() << " items: error " << each.number << " vs "
                              << together.number;
    // Written out, each repeat is a descriptor of its own, planned afresh.
    const Written apart = WriteItems(expanded.program, items, true, cap, recordLength);
    ASSERT_EQ(together.records, apart.records) << text << " against " << expandedText;
    ASSERT_EQ(together.number, apart.number) << text << " against " << expandedText;
    ASSERT_EQ(together.item, apart.item) << text << " against " << expandedText;
    failures += each.number != 0 ? 1 : 0;
  }
  // The formats are meant to fail now and then, and mostly not.
  EXPECT_GT(failures, 100);
  EXPECT_LT(failures, 2500);
}

}  // namespace
}  // namespace qmr::test
