// Writes into memory: the report's statements give the report's records and
// the same records a unit gets, failures name their record and item, column
// moves and literal text, and two threads writing at once.
#include "records/memory_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/format_assembly.h"
#include "common/unit_fixture.h"
#include "numeric/binary128.h"
#include "numeric/model_constants.h"
#include "records/statement_options.h"
#include "units/unit_closing.h"
#include "statements/formatted_write.h"
#include "statements/list_write.h"
#include "report/report_formats.h"

namespace qmr::test {
namespace {

// One item of a statement, owning its bytes.
struct TestItem {
  // Character items use `text` and ignore `value`; every other kind uses `value` and ignores
  // `text`.
  ItemKind kind = ItemKind::Character;
  std::string text;
  // Sixteen bytes hold the widest kind, Real16. The alignment lets the buffer's address be read as
  // any of the value kinds.
  alignas(16) unsigned char value[16] = {};

  // The returned item points into this TestItem's own storage. It is only good while the TestItem
  // lives and its text is unchanged. Non-character items carry length 0 and point at `value`.
  OutputItem Item() const {
    if (kind == ItemKind::Character) {
      return {kind, static_cast<std::int32_t>(text.size()), text.data()};
    }
    return {kind, 0, value};
  }
};

TestItem T(std::string text) { return {ItemKind::Character, std::move(text), {}}; }

template <class V>
TestItem ValueItem(ItemKind kind, V bits) {
  // The brace initialization leaves `value` all zero, so a narrower kind such as Int1 fills only
  // its first bytes and the rest stay zero.
  TestItem item{kind, {}, {}};
  // The bytes are copied as they are, so reals are given as bit patterns and reach the writer
  // exactly, with no conversion from a floating literal.
  std::memcpy(item.value, &bits, sizeof bits);
  return item;
}
TestItem I1(std::int8_t v) { return ValueItem(ItemKind::Int1, v); }
TestItem I2(std::int16_t v) { return ValueItem(ItemKind::Int2, v); }
TestItem I4(std::int32_t v) { return ValueItem(ItemKind::Int4, v); }
TestItem I8(std::int64_t v) { return ValueItem(ItemKind::Int8, v); }
TestItem R4(std::uint32_t bits) { return ValueItem(ItemKind::Real4, bits); }
TestItem R8(std::uint64_t bits) { return ValueItem(ItemKind::Real8, bits); }
TestItem R16(Binary128 bits) { return ValueItem(ItemKind::Real16, bits); }

using Records = std::vector<std::string>;

// The views point into `items`, so `items` must outlive the returned vector. Here both live
// through one call of WriteInMemory.
std::vector<OutputItem> ItemsOf(const std::vector<TestItem>& items) {
  std::vector<OutputItem> out;
  for (const TestItem& item : items) out.push_back(item.Item());
  return out;
}

// A statement: list-directed when `program` is empty.
struct Statement {
  Bytes program;
  std::vector<TestItem> items;
};

// An empty program selects list-directed writing. New records are appended after whatever
// `records` already holds. A recordLength of 0 is the default; in the failure cases below, 0 sets
// no growth limit.
MemoryWriteFailure WriteInMemory(const Statement& s, Records& records, std::int32_t recordLength = 0) {
  const std::vector<OutputItem> items = ItemsOf(s.items);
  const MemoryRecordOptions options{recordLength};
  return s.program.empty()
             ? WriteListRecords(items.data(), items.size(), options, records)
             : WriteFormattedRecords(s.program.data(), items.data(), items.size(), options, records);
}

// EXPECT rather than ASSERT, so on a failure the records written so far are still returned and
// compared. That gives two messages instead of one.
Records InMemory(const Statement& s, std::int32_t recordLength = 0) {
  Records records;
  const MemoryWriteFailure failure = WriteInMemory(s, records, recordLength);
  EXPECT_FALSE(failure) << "error " << failure.number;
  return records;
}

Bytes Of(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

// kOnePlus128 below differs from this value only in the low word, which is 1 instead of 0.
const Binary128 kOne128 = MakeBinary128(0x3FFF000000000000, 0);
const Binary128 kOnePlus128 = MakeBinary128(0x3FFF000000000000, 1);

struct ReportCase {
  Statement statement;
  Records records;
};

// Statements of the report with the records the result file holds for them.
std::vector<ReportCase> ReportCases() {
  const auto& r4 = kReal4Model;
  const auto& r8 = kReal8Model;
  const auto& r16 = kReal16Model;
  // The expected list-directed records begin with a blank. The empty statement still gives one
  // record, " ". The kFormat7 statement gives two records, the first of them empty.
  return {
      {{{}, {T("1.0_4 : "), R4(r4.one)}}, {" 1.0_4 :    1.000000    "}},
      {{{}, {T("1.0_8 : "), R8(r8.one)}}, {" 1.0_8 :    1.00000000000000     "}},
      {{{}, {T("1.0_16 : "), R16(kOne128)}}, {" 1.0_16 :    1.00000000000000000000000000000000      "}},
      {{{}, {}}, {" "}},
      {{{}, {T("digits(integer*1)="), I4(kInt1Model.digits)}}, {" digits(integer*1)=           7"}},
      {{{}, {T("huge(integer*1)="), I1(127)}}, {" huge(integer*1)=  127"}},
      {{{}, {T("huge(integer*2)="), I2(32767)}}, {" huge(integer*2)=  32767"}},
      {{{}, {T("huge(integer*8)="), I8(kInt8Model.huge)}}, {" huge(integer*8)=   9223372036854775807"}},
      {{{}, {T("epsilon(r*4)="), R4(r4.epsilon)}}, {" epsilon(r*4)=  1.1920929E-07"}},
      {{{}, {T("huge(r*8)="), R8(r8.huge)}}, {" huge(r*8)=  1.797693134862316E+308"}},
      {{{}, {T("tiny(r*16)="), R16(r16.tiny)}}, {" tiny(r*16)=  3.362103143112093506262677817321753E-4932"}},
      {{Of(formats::kFormat1), {T(" nearest(1., +)="), R4(0x3F800001)}}, {" nearest(1., +)=   1.000000E+00"}},
      {{Of(formats::kFormat4), {T(" nearest(1.D0, -)="), R8(0x3FEFFFFFFFFFFFFF)}},
       {" nearest(1.D0, -)=   9.999999999999999D-01"}},
      {{Of(formats::kFormat5), {T(" nearest(1.Q0, +)="), R16(kOnePlus128)}},
       {" nearest(1.Q0, +)=     1.000000000000000000000000000000000D+00"}},
      {{Of(formats::kFormat7), {T(" Fisier de rezultate: "), T("Dorurerur-QMR.rez")}},
       {"", " Fisier de rezultate: Dorurerur-QMR.rez"}},
      {{Of(formats::kFormat8), {T(" Apasa orice tasta")}}, {" Apasa orice tasta"}},
  };
}

TEST(MemoryWrite, ReportStatementsGiveTheReportsRecords) {
  for (const ReportCase& c : ReportCases()) {
    // The last expected record labels each case, so a failing case can be found in the output.
    SCOPED_TRACE(c.records.back());
    EXPECT_EQ(InMemory(c.statement), c.records);
  }
}

// Records already in the vector stay; the new ones follow them.
TEST(MemoryWrite, RecordsAreAppended) {
  // The pre-filled record checks that writing appends: "new" must follow "kept" rather than
  // replace it.
  Records records{"kept"};
  EXPECT_FALSE(WriteInMemory({Of(formats::kFormat8), {T("new")}}, records));
  EXPECT_EQ(records, (Records{"kept", "new"}));
}

// The same statement through a unit: its item list one entry per call, the
// records read back from the file.
class MemoryAndUnit : public UnitFileTest {
 protected:
  // The same statement is written to unit 1. The first item begins the statement, and each later
  // item is transmitted by itself with its own item list. Only the last item's list is marked
  // kEndOfStatement. The file is then split back into records.
  Records OnUnit(const Statement& s) {
    Open(1);
    // The vector is sized once, before the loop, so no element moves while the addresses of
    // earlier elements are in use.
    std::vector<CharacterArgument> texts(s.items.size());
    // With no items, the statement is still begun, with a list that only ends the statement and a
    // null address, so that its records are written.
    if (s.items.empty()) {
      const std::uint8_t list[] = {kEndOfStatement, 0};
      if (s.program.empty()) {
        ListWrite::Begin(1, kStatementOptions, list, nullptr);
      } else {
        FormattedWrite::Begin(1, kStatementOptions, list, nullptr, s.program.data());
      }
    }
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      const TestItem& item = s.items[i];
      const bool character = item.kind == ItemKind::Character;
      // Each list holds the item's kind, then how it is passed, then whether more items follow,
      // ended by 0. For example, a lone Int4 item gives {Int4, kFormValue, kEndOfStatement, 0}.
      const std::uint8_t list[] = {static_cast<std::uint8_t>(item.kind),
                                   character ? kFormLengthAndAddress : kFormValue,
                                   i + 1 == s.items.size() ? kEndOfStatement : kMoreItems, 0};
      texts[i] = {static_cast<std::int32_t>(item.text.size()), item.text.data()};
      // A character item is passed as the address of its length-and-pointer pair. Any other item
      // is passed as the address of its value bytes.
      const void* address = character ? static_cast<const void*>(&texts[i]) : item.value;
      if (i > 0) {
        (s.program.empty() ? ListWrite::Transmit : FormattedWrite::Transmit)(list, address);
      } else if (s.program.empty()) {
        ListWrite::Begin(1, kStatementOptions, list, address);
      } else {
        FormattedWrite::Begin(1, kStatementOptions, list, address, s.program.data());
      }
    }
    // Units are closed before the file is read back, so the file is complete when Contents() reads
    // it.
    CloseAllUnits();
    Records records;
    const std::string bytes = Contents();
    std::size_t start = 0;
    // Each record must end with "\r\n", and the terminator is dropped.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      records.push_back(bytes.substr(start, end - start));
    }
    // This check fails if any bytes follow the last "\r\n". For "ab\r\ncd", the loop stops with
    // start at 4 while the size is 6.
    EXPECT_EQ(start, bytes.size());
    return records;
  }
};

TEST_F(MemoryAndUnit, SameRecordsAsOnAUnit) {
  std::vector<Statement> statements;
  for (const ReportCase& c : ReportCases()) statements.push_back(c.statement);
  // Records split at the line limit, reversion, "/", moves and text.
  statements.push_back({{}, {T(std::string(70, 'a')), I8(-1), T(std::string(200, 'b')), R16(kOne128)}});
  statements.push_back({Program({FormatBegin(), AItem(), SlashItem(2), AwItem(3), FormatEnd()}),
                        {T("x"), T("yz"), T("abcdef")}});
  statements.push_back({Program({FormatBegin(), Literal("<"), AItem(), ShortU16(0x41, 9), Literal(">"),
                                 ShortU16(0x42, 4), AItem(), FormatEnd()}),
                        {T("ab"), T("c")}});
  for (const Statement& s : statements) {
    const Records memory = InMemory(s);
    // This makes sure every statement gives at least one record, so memory.front() in the message
    // below is valid.
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(OnUnit(s), memory) << memory.front();
  }
}

struct FailureCase {
  const char* name;
  Statement statement;
  std::int32_t recordLength;
  MemoryWriteFailure failure;
  Records recordsBefore;  // the records finished before the failure
};

TEST(MemoryWrite, FailuresNameTheRecordAndTheItem) {
  const Bytes a = Program({FormatBegin(), AItem(), FormatEnd()});
  // Indices count from 0. In the first case, the third item and the third record are both index 2,
  // and the two finished records stay in the vector. In the "/" case, one empty record is finished
  // before the item fails at record 1.
  const FailureCase cases[] = {
      {"the third record passes the given length",
       {a, {T("12345"), T("1234567890"), T("12345678901")}},
       10,
       {66, 2, 2},
       {"12345", "1234567890"}},
      {"the second record of one item passes it",
       {Program({FormatBegin(), AItem(), SlashItem(), AItem(), FormatEnd()}), {T("abc"), T("0123456789X")}},
       10,
       {66, 1, 1},
       {"abc"}},
      {"text after the last item passes it",
       {Program({FormatBegin(), AItem(), Literal("!!"), FormatEnd()}), {T("123456789")}},
       10,
       {66, -1, 0},
       {}},
      {"a move passes it",
       {Program({FormatBegin(), ShortU16(0x41, 12), AItem(), FormatEnd()}), {T("x")}},
       10,
       {66, 0, 0},
       {}},
      {"no growth limit without a given length",
       {a, {T(std::string(5000, 'x')), T("")}},
       0,
       {},
       {std::string(5000, 'x'), ""}},
      {"a real under A", {a, {T("ok"), R8(0)}}, 0, {61, 1, 1}, {"ok"}},
      {"an integer under E",
       {Program({FormatBegin(), EItem(15, 6), FormatEnd()}), {I2(1)}},
       0,
       {61, 0, 0},
       {}},
      {"Q", {Program({FormatBegin(), Short(0x44), FormatEnd()}), {}}, 0, {62, -1, 0}, {}},
      {"items left and no data edit descriptor",
       {Program({FormatBegin(), SlashItem(), FormatEnd()}), {T("x")}},
       0,
       {105, 0, 1},
       {""}},
      {"a line limit past 16 bits", {{}, {T("x")}}, 65535, {41, -1, 0}, {}},
      {"a negative record length", {{}, {T("x")}}, -1, {99, -1, 0}, {}},
  };
  for (const FailureCase& c : cases) {
    Records records;
    // Each case starts from an empty vector, so `records` ends up holding only what was finished
    // before the failure.
    const MemoryWriteFailure failure = WriteInMemory(c.statement, records, c.recordLength);
    EXPECT_EQ(failure.number, c.failure.number) << c.name;
    EXPECT_EQ(failure.item, c.failure.item) << c.name;
    EXPECT_EQ(failure.record, c.failure.record) << c.name;
    EXPECT_EQ(records, c.recordsBefore) << c.name;
  }
}

// A given record length fixes the limits as on a unit: a list-directed record
// is ended at n + 1 characters, a formatted one may reach n.
TEST(MemoryWrite, GivenRecordLengthSetsTheLimits) {
  // List-directed output with a length of 10: each record starts with a blank and carries 10
  // characters, 11 in all. The 25 x's become records of 10, 10 and 5 characters. Formatted output
  // fills exactly 10 columns in a single record.
  EXPECT_EQ(InMemory({{}, {T(std::string(25, 'x'))}}, 10), (Records{" xxxxxxxxxx", " xxxxxxxxxx", " xxxxx"}));
  EXPECT_EQ(InMemory({Program({FormatBegin(), AItem(), FormatEnd()}), {T(std::string(10, 'y'))}}, 10),
            (Records{std::string(10, 'y')}));
}

struct PositionCase {
  const char* name;
  Bytes program;
  std::vector<TestItem> items;
  Records records;
};

// Each helper wraps one column move with its count. TabRight takes a 32-bit count, through the
// long form.
Bytes X(std::uint16_t n) { return ShortU16(0x40, n); }
Bytes Tab(std::uint16_t n) { return ShortU16(0x41, n); }
Bytes TabLeft(std::uint16_t n) { return ShortU16(0x42, n); }
Bytes TabRight(std::int32_t n) { return Long(0x0E, 1, n); }

TEST(MemoryWrite, ColumnMovesAndLiteralText) {
  const Bytes a = AItem();
  // Columns count from 1, and a move only sets the position, so later fields and text overwrite
  // what is there. In "columns never written stay blank", T6 puts x in column 6 and T2 then puts y
  // in column 2. Columns 1, 3, 4 and 5 stay blank, giving " y   x". In "T0 is column 1", c
  // overwrites a in "ab", giving "cb".
  const PositionCase cases[] = {
      {"nX skips blank columns",
       Program({FormatBegin(), a, X(3), a, FormatEnd()}),
       {T("ab"), T("cd")},
       {"ab   cd"}},
      {"TRn as nX", Program({FormatBegin(), a, TabRight(2), a, FormatEnd()}), {T("ab"), T("cd")}, {"ab  cd"}},
      {"Tn to column n", Program({FormatBegin(), Tab(5), a, FormatEnd()}), {T("x")}, {"    x"}},
      {"T0 is column 1", Program({FormatBegin(), a, Tab(0), a, FormatEnd()}), {T("ab"), T("c")}, {"cb"}},
      {"TLn back, a field overwrites",
       Program({FormatBegin(), a, TabLeft(3), a, FormatEnd()}),
       {T("abcdef"), T("XY")},
       {"abcXYf"}},
      {"TLn stops at column 1",
       Program({FormatBegin(), a, TabLeft(9), a, FormatEnd()}),
       {T("ab"), T("X")},
       {"Xb"}},
      {"text overwrites too",
       Program({FormatBegin(), a, Tab(3), Literal("XY"), FormatEnd()}),
       {T("abcdef")},
       {"abXYef"}},
      {"columns never written stay blank",
       Program({FormatBegin(), Tab(6), a, Tab(2), a, FormatEnd()}),
       {T("x"), T("y")},
       {" y   x"}},
      {"a move alone does not lengthen the record",
       Program({FormatBegin(), a, X(5), Tab(40), FormatEnd()}),
       {T("ab")},
       {"ab"}},
      {"literal text at the position",
       Program({FormatBegin(), Literal("Hello"), X(1), a, FormatEnd()}),
       {T("world")},
       {"Hello world"}},
      {"text after the last item is written",
       Program({FormatBegin(), a, Literal(" end"), FormatEnd()}),
       {T("x")},
       {"x end"}},
      {"text in each pass of reversion",
       Program({FormatBegin(), a, Literal("|"), FormatEnd()}),
       {T("a"), T("b")},
       {"a|", "b|"}},
      {"a group of text alone repeats",
       Program({FormatBegin(), GroupBegin(3), Literal("ab"), GroupEnd(), FormatEnd()}),
       {},
       {"ababab"}},
      {"/ starts the next record at column 1",
       Program({FormatBegin(), a, X(4), SlashItem(), TabLeft(2), a, FormatEnd()}),
       {T("ab"), T("c")},
       {"ab", "c"}},
      {"a move past the limit grows the area",
       Program({FormatBegin(), Tab(200), a, FormatEnd()}),
       {T("x")},
       {std::string(199, ' ') + "x"}},
      // Without skipping a pass that changed nothing, the next three would
      // walk some 4e9 passes.
      {"a pass that moves and comes back is not repeated in vain",
       Program({FormatBegin(), GroupBegin(65535), GroupBegin(65535), TabRight(1), TabLeft(1), GroupEnd(),
                GroupEnd(), a, FormatEnd()}),
       {T("x")},
       {"x"}},
      {"text put again in the same columns",
       Program({FormatBegin(), GroupBegin(65535), GroupBegin(65535), Literal("ab"), TabLeft(2), GroupEnd(),
                GroupEnd(), a, FormatEnd()}),
       {T("x")},
       {"xb"}},
      {"moves left that stop at column 1",
       Program({FormatBegin(), Tab(5), GroupBegin(65535), GroupBegin(65535), TabLeft(1), GroupEnd(),
                GroupEnd(), a, FormatEnd()}),
       {T("x")},
       {"x"}},
      {"passes that move on are all made",
       Program({FormatBegin(), GroupBegin(3), X(1), GroupEnd(), a, FormatEnd()}),
       {T("x")},
       {"   x"}},
      {"passes that end records are all made",
       Program({FormatBegin(), GroupBegin(3), SlashItem(), GroupEnd(), a, FormatEnd()}),
       {T("x")},
       {"", "", "", "x"}},
      {"text past the limit grows it",
       Program({FormatBegin(), Tab(130), Literal("0123456789"), FormatEnd()}),
       {},
       {std::string(129, ' ') + "0123456789"}},
  };
  // No record length is given, so each record may grow past its first size, as the "grows the
  // area" and "grows it" cases need.
  for (const PositionCase& c : cases) {
    EXPECT_EQ(InMemory({c.program, c.items}), c.records) << c.name;
  }
}

// Two threads write at once, each many statements whose records are known
// from a write before they start; they share nothing, so each gets exactly
// those records, in its own order.
TEST(MemoryWrite, TwoThreadsAtOnce) {
  std::vector<Statement> statements;
  for (const ReportCase& c : ReportCases()) statements.push_back(c.statement);
  statements.push_back(
      {Program({FormatBegin(), AItem(), GroupBegin(2), Tab(30), EItem(15, 6), GroupEnd(), FormatEnd()}),
       {T("values"), R8(0x400921FB54442D18), R4(0x3F800000), R8(0x7FEFFFFFFFFFFFFF)}});
  std::vector<Records> expected;
  // The expected records are written on one thread before any worker starts. The workers therefore
  // compare against results untouched by any overlap.
  for (const Statement& s : statements) expected.push_back(InMemory(s));

  constexpr int kRounds = 200;
  std::atomic<int> ready{0};
  // Each worker appends only to its own vector, so the two threads write to no common object. Both
  // only read `statements`.
  auto work = [&](std::size_t offset, std::vector<Records>* got) {
    // Each thread counts itself in and then spins until both have arrived, so their writes overlap
    // instead of one thread finishing before the other starts.
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int round = 0; round < kRounds; ++round) {
      // With offsets 0 and 7, the threads write different statements in the same round, as long as
      // there are more than 7 statements. The index wraps around the statement list.
      const std::size_t i = (static_cast<std::size_t>(round) + offset) % statements.size();
      Records records;
      (void)WriteInMemory(statements[i], records);
      got->push_back(std::move(records));
    }
  };
  std::vector<Records> first;
  std::vector<Records> second;
  std::thread a(work, 0, &first);
  std::thread b(work, 7, &second);
  a.join();
  b.join();
  // The sizes are asserted first, so the indexing in the loop below stays in range.
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(second.size(), static_cast<std::size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round) {
    // Round r of a thread with offset k must give exactly the records of statement (r + k) modulo
    // the count, which is the order that thread wrote them in.
    EXPECT_EQ(first[round], expected[static_cast<std::size_t>(round) % statements.size()]);
    EXPECT_EQ(second[round], expected[(static_cast<std::size_t>(round) + 7) % statements.size()]);
  }
}

}  // namespace
}  // namespace qmr::test
