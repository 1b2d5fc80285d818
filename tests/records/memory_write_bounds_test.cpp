// Writes into memory handed to a receiver: each record as it is finished, a
// receiver that throws, and the cap on the bytes one write may produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_text.h"
#include "records/memory_write.h"

namespace qmr::test {
namespace {

using Records = std::vector<std::string>;

// The item refers to the text's characters, which must outlive the write.
OutputItem Text(std::string_view text) {
  return {ItemKind::Character, static_cast<std::int32_t>(text.size()), text.data()};
}

// What a receiver saw: the records, and the record count at each call.
struct Received {
  Records records;
  // Throw instead of taking the record with this index (-1: never).
  int throwAt = -1;
  static void Take(void* context, const char* data, std::size_t size) {
    auto* self = static_cast<Received*>(context);
    if (static_cast<int>(self->records.size()) == self->throwAt) throw std::runtime_error("receiver");
    self->records.emplace_back(data, size);
  }
  RecordReceiver Receiver() { return {this, &Received::Take}; }
};

std::vector<std::uint8_t> Compiled(const char* text) {
  FormatCompilation compiled = CompileFormatText(text);
  EXPECT_TRUE(compiled.ok()) << text << ": " << compiled.message;
  return compiled.program;
}

// A format (list-directed when null) with character items.
struct Write {
  const char* format;
  std::vector<std::string> items;
};

MemoryWriteFailure WriteTo(const Write& w, const MemoryRecordOptions& options, Received& received) {
  std::vector<OutputItem> items;
  for (const std::string& item : w.items) items.push_back(Text(item));
  if (w.format == nullptr) return WriteListRecords(items.data(), items.size(), options, received.Receiver());
  const std::vector<std::uint8_t> program = Compiled(w.format);
  return WriteFormattedRecords(program.data(), items.data(), items.size(), options, received.Receiver());
}

// Records reach the receiver one by one as they are finished, so those
// before a failure are there; a receiver's exception ends the write, and a
// record area that had grown onto the heap is freed (the sanitizer build
// finds the leak otherwise).
TEST(MemoryWriteReceiver, TakesEachRecordAsItIsFinishedAndMayThrow) {
  const std::string longText(3000, 'x');
  Received received;
  const std::vector<std::uint8_t> program = Compiled("(A)");
  const double real = 1.0;
  const OutputItem items[] = {Text("ab"), Text(longText), {ItemKind::Real8, 0, &real}};
  const MemoryWriteFailure failure = WriteFormattedRecords(program.data(), items, 3, {}, received.Receiver());
  EXPECT_EQ(failure.number, 61);
  EXPECT_EQ(failure.item, 2);
  EXPECT_EQ(received.records, (Records{"ab", longText}));

  Received throwing;
  throwing.throwAt = 1;
  EXPECT_THROW((void)WriteFormattedRecords(program.data(), items, 3, {}, throwing.Receiver()),
               std::runtime_error);
  EXPECT_EQ(throwing.records, (Records{"ab"}));
  Received throwingList;
  throwingList.throwAt = 0;
  const OutputItem listItems[] = {Text(longText)};
  EXPECT_THROW((void)WriteListRecords(listItems, 1, {}, throwingList.Receiver()), std::runtime_error);
}

struct CapCase {
  const char* name;
  Write write;
  std::uint64_t maxBytes;
  std::uint32_t terminatorLength;
  std::int32_t recordLength;
  MemoryWriteFailure failure;
  Records records;  // those handed on, before the failure if any
};

Records Empty(std::size_t n) { return Records(n, ""); }

// The cap counts each record with its terminator; a write that would pass
// it fails before the record that passes it is handed on, however that
// record grows (field, text, a field far right) and however many records
// the format could still make.
TEST(MemoryWriteCap, AWriteStopsAtTheCap) {
  const std::string long200(200, 'y');
  const CapCase cases[] = {
      {"records that reach the cap exactly", {"(A)", {"abc", "de"}}, 7, 1, 0, {}, {"abc", "de"}},
      {"one byte less", {"(A)", {"abc", "de"}}, 6, 1, 0, {kErrorOutputLimit, 1, 1}, {"abc"}},
      {"without a terminator", {"(A)", {"abc", "de"}}, 5, 0, 0, {}, {"abc", "de"}},
      {"text after the last field", {"(A, 'xyz')", {"ab"}}, 4, 0, 0, {kErrorOutputLimit, -1, 0}, {}},
      {"empty records count their terminator",
       {"(2000000000/)", {}},
       100,
       2,
       0,
       {kErrorOutputLimit, -1, 50},
       Empty(50)},
      {"records of nested groups", {"(16(99(99(99(/)))))", {}}, 1000, 1, 0, {kErrorOutputLimit, -1, 1000}, Empty(1000)},
      {"text repeated in one record", {"(2000000000('ab'))", {}}, 1000, 0, 0, {kErrorOutputLimit, -1, 0}, {}},
      {"a field far right", {"(A, T2000000000, A)", {"a", "b"}}, 1 << 24, 2, 0, {kErrorOutputLimit, 1, 0}, {}},
      {"a growing record of a given length stops at the length first",
       {"(A)", {long200}},
       100,
       0,
       150,
       {66, 0, 0},
       {}},
      // Without the bound on the walk this would make a record of 300001
      // characters, in 300000 passes of nine steps that rewrite one column.
      {"a walk that rewrites the same columns stops as if it passed the cap",
       {"(T300000, 2000000000('x', TL2, 1P, 1P, 1P, 1P, 1P, 1P))", {}},
       310000,
       0,
       0,
       {kErrorOutputLimit, -1, 0},
       {}},
      {"list-directed: the second line passes", {nullptr, {long200}}, 100, 2, 0, {kErrorOutputLimit, 0, 1}, {" " + long200.substr(0, 79)}},
      {"list-directed: the blank of an empty list", {nullptr, {}}, 1, 0, 0, {}, {" "}},
      {"list-directed: not even that", {nullptr, {}}, 2, 2, 0, {kErrorOutputLimit, -1, 0}, {}},
  };
  for (const CapCase& c : cases) {
    MemoryRecordOptions options;
    options.recordLength = c.recordLength;
    options.maxBytes = c.maxBytes;
    options.terminatorLength = c.terminatorLength;
    Received received;
    const MemoryWriteFailure failure = WriteTo(c.write, options, received);
    EXPECT_EQ(failure.number, c.failure.number) << c.name;
    EXPECT_EQ(failure.item, c.failure.item) << c.name;
    EXPECT_EQ(failure.record, c.failure.record) << c.name;
    EXPECT_EQ(received.records, c.records) << c.name;
  }
}

struct MoveCase {
  const char* name;
  Write write;
  std::int32_t recordLength;
  MemoryWriteFailure failure;
  Records records;
};

std::string Nested(int depth, const std::string& inner) {
  std::string text = inner;
  for (int i = 0; i < depth; ++i) text = "99(" + text + ")";
  return text;
}

// A move is no record: only a field or text written past a given record
// length is an error, and without one a column may lie as far as a 64-bit
// position reaches; the passes of a group that only moves are made at once.
TEST(MemoryWriteMoves, MovesAreNotRecords) {
  const std::string farRight = "(A, " + Nested(16, "TR1") + ", A)";
  const std::string farAndBack = "(A, " + Nested(4, "TR1") + ", " + Nested(4, "TL1") + ", A)";
  const MoveCase cases[] = {
      {"a move alone past the length", {"(A, T7)", {"A"}}, 5, {}, {"A"}},
      {"far right and back to column 1", {"(A, T50, T1, A)", {"A", "B"}}, 5, {}, {"B"}},
      {"right, then left within the length", {"(A, 10X, TL8, A)", {"ab", "c"}}, 5, {}, {"ab  c"}},
      {"a field past the length names its item", {"(A, T50, A)", {"A", "B"}}, 5, {66, 1, 0}, {}},
      {"text past it names none", {"(A, T7, 'x')", {"A"}}, 5, {66, -1, 0}, {}},
      {"a move past the length before a new record", {"(A, TR9, /, A)", {"A", "B"}}, 5, {}, {"A", "B"}},
      {"a move past 2^31 and back", {"(A, 2147483647X, TL2147483647, A)", {"a", "b"}}, 0, {}, {"ab"}},
      {"two moves past 2^31 and back",
       {"(A, 2147483647X, 2147483647X, TL2147483647, TL2147483647, A)", {"a", "b"}},
       0,
       {},
       {"ab"}},
      {"a group of moves repeated 2000000000 times", {"(A, 2000000000(TR1), T3, A)", {"a", "b"}}, 0, {}, {"a b"}},
      {"99^4 passes right and as many left", {farAndBack.c_str(), {"a", "b"}}, 0, {}, {"ab"}},
      {"a column past 2^62", {farRight.c_str(), {"a", "b"}}, 0, {66, -1, 0}, {}},
  };
  for (const MoveCase& c : cases) {
    MemoryRecordOptions options;
    options.recordLength = c.recordLength;
    Received received;
    const MemoryWriteFailure failure = WriteTo(c.write, options, received);
    EXPECT_EQ(failure.number, c.failure.number) << c.name;
    EXPECT_EQ(failure.item, c.failure.item) << c.name;
    EXPECT_EQ(failure.record, c.failure.record) << c.name;
    EXPECT_EQ(received.records, c.records) << c.name;
  }
}

// Moves in nested repeated groups, against the same moves made one pass at
// a time by a plain interpreter of the format text: "(A, moves, A)" of "a",
// "b" puts b at the column the moves end at.
class MoveText {
 public:
  explicit MoveText(std::uint32_t seed) : state_(seed) {}
  // Random moves with their text and where they take the column from p.
  std::string Moves(int depth, std::int64_t& p) {
    std::string text;
    const int count = 1 + static_cast<int>(Next() % 3);
    for (int i = 0; i < count; ++i) {
      if (!text.empty()) text += ", ";
      const int n = 1 + static_cast<int>(Next() % 6);
      switch (depth < 3 ? Next() % 5 : Next() % 4) {
        case 0: text += std::to_string(n) + "X"; p += n; break;
        case 1: text += "TR" + std::to_string(n); p += n; break;
        case 2: text += "TL" + std::to_string(n); p = std::max<std::int64_t>(p - n, 0); break;
        case 3: text += "T" + std::to_string(n); p = std::max(n - 1, 0); break;
        default: {
          const int repeat = 1 + static_cast<int>(Next() % 4);
          // The group's text once; its effect made `repeat` times.
          const std::uint64_t saved = state_;
          std::int64_t first = p;
          text += std::to_string(repeat) + "(" + Moves(depth + 1, first) + ")";
          for (int r = 1; r < repeat; ++r) {
            const std::uint64_t after = state_;
            state_ = saved;
            (void)Moves(depth + 1, first);
            state_ = after;
          }
          p = first;
        }
      }
    }
    return text;
  }

 private:
  std::uint64_t Next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return state_ >> 33;
  }
  std::uint64_t state_;
};

TEST(MemoryWriteMoves, GroupsOfMovesAgainstPassByPass) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    MoveText generator(seed);
    std::int64_t column = 1;
    const std::string text = "(A, " + generator.Moves(0, column) + ", A)";
    std::string expected = column == 0 ? "b" : "a" + std::string(static_cast<std::size_t>(column - 1), ' ') + "b";
    Received received;
    const MemoryWriteFailure failure = WriteTo({text.c_str(), {"a", "b"}}, {}, received);
    ASSERT_FALSE(failure) << text << ": error " << failure.number;
    ASSERT_EQ(received.records, Records{expected}) << text;
  }
}

}  // namespace
}  // namespace qmr::test
