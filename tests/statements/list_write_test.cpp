// The layout of list-directed records: leading blank, separators, the integer
// rule, the line limit, breaking before a text and splitting a long text.
#include "statements/list_write.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "common/unit_fixture.h"
#include "records/statement_options.h"
#include "records/write_items.h"
#include "units/unit_closing.h"

namespace qmr::test {
namespace {

using Item = std::variant<std::string, std::int8_t, std::int16_t, std::int32_t, std::int64_t>;

// Fixture whose Write helper sends the given items as one list-directed statement to unit 1 and
// splits the written bytes back into records; each test below gets a fresh unit file.
class ListWriteTest : public UnitFileTest {
 protected:
  // Writes one statement with these items to unit 1 and returns the records
  // it produced (terminators removed).
  std::vector<std::string> Write(const std::vector<Item>& items, std::uint16_t lineLimit = 80) {
    // The geometry is read, changed and set back before Begin, so the whole statement is laid out
    // under the requested line limit rather than the unit's default.
    OutputUnit& unit = Open(1);
    RecordGeometry geometry = unit.area.Geometry();
    geometry.lineLimit = lineLimit;
    unit.area.SetGeometry(geometry);
    // A statement with no items still has to be opened and ended: the list holds only the
    // end-of-statement byte and its trailing zero, with no address. The loop below then does
    // nothing.
    if (items.empty()) {
      const std::uint8_t list[] = {kEndOfStatement, 0};
      ListWrite::Begin(1, kStatementOptions, list, nullptr);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Only the last item carries kEndOfStatement, so the statement ends with the call that sends
      // it. Every earlier item says more items follow.
      const std::uint8_t terminator = i + 1 == items.size() ? kEndOfStatement : kMoreItems;
      // Each item's list is four bytes: kind, form, terminator and a closing zero. The kind and,
      // for text, the form are filled in by the visitor below.
      std::uint8_t list[4] = {0, kFormValue, terminator, 0};
      // The argument and the address live outside the visitor so that they are still valid when
      // Begin or Transmit is called after it returns.
      CharacterArgument text;
      const void* address = nullptr;
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
              list[0] = static_cast<std::uint8_t>(ItemKind::Character);
              list[1] = kFormLengthAndAddress;
              // Text goes by length and address through a CharacterArgument, so the item's address
              // points at that descriptor and not at the characters.
              text = {static_cast<std::int32_t>(value.size()), value.data()};
              address = &text;
            } else {
              // Indexed by the integer's size minus one: int8_t gives slot 0 (Int1), int16_t slot
              // 1 (Int2), int32_t slot 3 (Int4) and int64_t slot 7 (Int8). The remaining slots are
              // only filler.
              constexpr ItemKind kKinds[] = {ItemKind::Int1, ItemKind::Int2, ItemKind::Int1, ItemKind::Int4,
                                             ItemKind::Int1, ItemKind::Int1, ItemKind::Int1, ItemKind::Int8};
              list[0] = static_cast<std::uint8_t>(kKinds[sizeof(T) - 1]);
              // The address is that of the value held inside the caller's variant, which outlives
              // the Begin or Transmit call below.
              address = &value;
            }
          },
          items[i]);
      // The first item opens the statement together with its own data, and each later item is sent
      // with Transmit.
      if (i == 0) {
        ListWrite::Begin(1, kStatementOptions, list, address);
      } else {
        ListWrite::Transmit(list, address);
      }
    }
    // Closing the units writes out the last record before the file contents are read back.
    CloseAllUnits();
    std::vector<std::string> records;
    const std::string bytes = Contents();
    std::size_t start = 0;
    // Each record ends at a CR LF, and start moves past the two terminator bytes. For
    // "a\r\nb\r\n", this gives "a" and "b" with start ending at 6.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      records.push_back(bytes.substr(start, end - start));
    }
    // If start stops short of the end, the statement left bytes that no terminator closed.
    EXPECT_EQ(start, bytes.size()) << "bytes after the last terminator";
    return records;
  }
};

using Records = std::vector<std::string>;

// A statement without items still gives one record, holding only the record's leading blank.
TEST_F(ListWriteTest, StatementWithoutItemsWritesOneBlank) { EXPECT_EQ(Write({}), Records{" "}); }

// The text follows the leading blank, and the 32-bit integer's 12-column field comes right after
// it: 1 + 18 + 12 = 31 characters.
TEST_F(ListWriteTest, CaptionThenIntegerHasNoSeparator) {
  EXPECT_EQ(Write({std::string("digits(integer*1)="), std::int32_t{7}}),
            Records{" digits(integer*1)=           7"});
}

TEST_F(ListWriteTest, IntegerFieldsOfEveryKind) {
  struct Case {
    Item value;
    std::string field;
  };
  // Field widths by kind: 5 for int8_t, 7 for int16_t, 12 for int32_t and 22 for int64_t. Each one
  // is wide enough for the most negative value plus at least one blank.
  const Case cases[] = {
      {std::int8_t{127}, "  127"},
      {std::int8_t{-128}, " -128"},
      {std::int8_t{0}, "    0"},
      {std::int16_t{32767}, "  32767"},
      {std::int16_t{-32768}, " -32768"},
      {std::int32_t{-125}, "        -125"},
      {std::int32_t{2147483647}, "  2147483647"},
      {std::int32_t{-2147483647 - 1}, " -2147483648"},
      {std::int64_t{9223372036854775807}, "   9223372036854775807"},
      {std::int64_t{-9223372036854775807 - 1}, "  -9223372036854775808"},
  };
  for (const Case& c : cases) {
    // A number as the first item starts the record directly with its field.
    EXPECT_EQ(Write({c.value}), Records{c.field});
    // Tearing down and setting up again between cases gives each Write a fresh unit file, so one
    // case's records do not pile up in the next.
    TearDown();
    SetUp();
  }
}

// Each int8_t field is 5 columns wide, so the record is 5 + 5 + 1 separator + 4 = 15 characters.
TEST_F(ListWriteTest, SeparatorsBetweenItemKinds) {
  // number then number: adjacent; number then text: one blank; text then text: none.
  EXPECT_EQ(Write({std::int8_t{1}, std::int8_t{2}, std::string("ab"), std::string("cd")}),
            Records{"    1    2 abcd"});
}

// A leading blank plus 80 characters would make 81, which exceeds the limit of 80. So the first
// record holds the blank and 79 characters, and the continuation record starts with its own blank
// before the last character.
TEST_F(ListWriteTest, TextAsLongAsTheLineLimitIsSplitAfterItsLeadingBlank) {
  const std::string text(80, 'a');
  EXPECT_EQ(Write({text}), (Records{" " + std::string(79, 'a'), " a"}));
}

// For 159 characters, the first record takes 1 + 79 = 80 and the second takes 1 + 80 = 81. The
// last record is allowed to exceed the limit by one.
TEST_F(ListWriteTest, LongTextSpreadsOverRecordsAndTheLastMayPassTheLimitByOne) {
  std::string text;
  for (int i = 0; i < 159; ++i) text += static_cast<char>('a' + i % 26);
  const Records records = Write({text});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], " " + text.substr(0, 79));
  EXPECT_EQ(records[1], " " + text.substr(79));
  EXPECT_EQ(records[1].size(), 81u);
}

// The first record is 1 + 60 + 12 = 73 columns plus a separator, which makes 74. The 80-character
// text does not fit in the 6 columns left, so it is not split; it starts the next record whole,
// after a blank.
TEST_F(ListWriteTest, TextThatDoesNotFitAfterANumberMovesWholeToANewRecord) {
  const std::string text(80, 'x');
  const Records records = Write({std::string(60, 'c'), std::int32_t{5}, text});
  ASSERT_EQ(records.size(), 2u);
  // The separator blank stays at the end of the first record.
  EXPECT_EQ(records[0], " " + std::string(60, 'c') + "           5 ");
  EXPECT_EQ(records[1], " " + text);
}

// After 1 + 74 = 75 columns, a 12-column field would reach 87, so it moves to the next record.
// That record starts directly with the field and has no leading blank.
TEST_F(ListWriteTest, NumberThatDoesNotFitStartsANewRecordWithItsField) {
  const std::string caption(74, 'h');
  EXPECT_EQ(Write({caption, std::int32_t{42}}), (Records{" " + caption, "          42"}));
}

// Under a limit of 21, the caption's record is 1 + 18 = 19 columns, and adding a 12-column field
// would need 31.
TEST_F(ListWriteTest, SmallerLineLimitBreaksTheReportsLongerRecords) {
  // With a line limit of 21, the caption fills the first record and the
  // field goes on the next.
  EXPECT_EQ(Write({std::string("digits(integer*1)="), std::int32_t{7}}, 21),
            (Records{" digits(integer*1)=", "           7"}));
}

}  // namespace
}  // namespace qmr::test
