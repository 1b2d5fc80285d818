// The format walk on hand-assembled programs: reversion, groups, control
// items, and the programs it refuses; the inline step against the walk.
#include "formats/format_cursor.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/format_assembly.h"
#include "report/report_formats.h"

namespace qmr {
namespace {

using namespace qmr::test;

// Turns a decoded item into a short token so that whole walks can be compared as one string.
// Categories without a case of their own show as "#" and their number. A repeat above 1 is
// appended, so AItem(3) gives "Ax3".
std::string Token(const FormatItem& item) {
  std::string out;
  switch (item.category) {
    case FormatCategory::FormatEnd: out = "END"; break;
    case FormatCategory::Slash: out = "/"; break;
    case FormatCategory::Colon: out = ":"; break;
    case FormatCategory::A: out = "A"; break;
    case FormatCategory::AWidth: out = "A" + std::to_string(item.width); break;
    case FormatCategory::EWidth:
      out = "E" + std::to_string(item.width) + "." + std::to_string(item.digits);
      break;
    case FormatCategory::DWidth:
      out = "D" + std::to_string(item.width) + "." + std::to_string(item.digits);
      break;
    case FormatCategory::LiteralText:
      // For literal text the width field holds the byte count, so exactly that many bytes of
      // item.text are taken; Literal("ab") gives 'ab'.
      out = "'" + std::string(item.text, static_cast<std::size_t>(item.width)) + "'";
      break;
    case FormatCategory::SkipColumns: out = std::to_string(item.width) + "X"; break;
    case FormatCategory::Tab: out = "T" + std::to_string(item.width); break;
    case FormatCategory::TabLeft: out = "TL" + std::to_string(item.width); break;
    case FormatCategory::TabRight: out = "TR" + std::to_string(item.width); break;
    case FormatCategory::Q: out = "Q"; break;
    case FormatCategory::Dollar: out = "$"; break;
    default: out = "#" + std::to_string(static_cast<int>(item.category)); break;
  }
  if (item.repeat > 1) out += "x" + std::to_string(item.repeat);
  return out;
}

// The items the walk returns in `steps` calls, or up to its error.
std::string Walk(const Bytes& program, int steps) {
  FormatCursor cursor;
  ResetFormatCursor(cursor, program.data());
  std::string out;
  for (int i = 0; i < steps; ++i) {
    if (i > 0) out += ' ';
    if (!NextFormatItem(cursor)) {
      // A refusal ends the walk, so a case may ask for more steps than it gets: "opcode 0x34" asks
      // for 3 and gets "A ERR".
      return out + "ERR";
    }
    // The walk hands out an item once with its whole repeat count rather than once per repetition,
    // so repeatLeft must equal the item's repeat just after it is returned.
    EXPECT_EQ(cursor.repeatLeft, cursor.current.repeat);
    out += Token(cursor.current);
  }
  return out;
}

// Copies one of the report's fixed byte arrays into Bytes, so it can stand in a WalkCase beside
// hand-assembled programs.
Bytes Of(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

struct WalkCase {
  const char* name;
  Bytes program;
  int steps;
  const char* expected;
};

TEST(NextFormatItemTest, WalkTable) {
  const Bytes e = EItem(15, 6);
  const Bytes d = DItem(24, 15);
  // Traces: format 1 has no group, so after END it starts again at A. The third program ends in
  // the group (D24.15), so after END only that group runs again: "D24.15 END D24.15 END". In the
  // control-only case the two groups hold nothing but a kP, so their 2e9 × 2e9 passes return no
  // item and must be passed over to reach the second A. "7X" shows n taken from the r field of
  // long opcode 0x0B.
  const WalkCase cases[] = {
      {"format 1 reverts to the start", Of(formats::kFormat1), 6, "A E15.6 END A E15.6 END"},
      {"format 7", Of(formats::kFormat7), 5, "/ A A END /"},
      {"reversion to the last top-level group",
       Program({FormatBegin(), AItem(), GroupBegin(2), e, GroupEnd(), AItem(), GroupBegin(1), d, GroupEnd(),
                FormatEnd()}),
       8, "A E15.6 E15.6 A D24.15 END D24.15 END"},
      {"nested groups revert to the outer group",
       Program({FormatBegin(), AItem(), GroupBegin(2), e, GroupBegin(2), d, GroupEnd(), GroupEnd(), AItem(),
                FormatEnd()}),
       17, "A E15.6 D24.15 D24.15 E15.6 D24.15 D24.15 A END E15.6 D24.15 D24.15 E15.6 D24.15 D24.15 A END"},
      {"repeat count comes with the item", Program({FormatBegin(), AItem(3), FormatEnd()}), 3, "Ax3 END Ax3"},
      {"long group begin", Program({FormatBegin(), Long(0x03, 2, 0), AItem(), Long(0x04, 1, 0), FormatEnd()}),
       4, "A A END A"},
      // Without skipping a pass that returns nothing this would walk 4e18 passes.
      {"control-only group passes are skipped",
       Program({FormatBegin(), AItem(), Long(0x03, 2000000000, 0), Long(0x03, 2000000000, 0), ScaleFactor(1),
                GroupEnd(), GroupEnd(), AItem(), FormatEnd()}),
       5, "A A END A END"},
      {"text, Q and $ go to the statement",
       Program({FormatBegin(), Literal("ab"), Short(0x44), Short(0x45), ColonItem(), FormatEnd()}), 5,
       "'ab' Q $ : END"},
      {"control items are passed over",
       Program({FormatBegin(), Short(0x3A), Short(0x3B), Short(0x3C), Short(0x64), Short(0x6A),
                ScaleFactor(2), AItem(), FormatEnd()}),
       2, "A END"},
      {"opcode 0x34", Program({FormatBegin(), AItem(), Short(0x34), FormatEnd()}), 3, "A ERR"},
      {"opcode 0x74", Program({FormatBegin(), AItem(), Short(0x74), FormatEnd()}), 3, "A ERR"},
      {"short category 0", Program({FormatBegin(), Short(0x35), FormatEnd()}), 1, "ERR"},
      {"long category 0", Program({FormatBegin(), Long(0x00, 1, 1), FormatEnd()}), 1, "ERR"},
      {"group end with no group", Program({FormatBegin(), AItem(), GroupEnd(), FormatEnd()}), 2, "A ERR"},
      {"format end inside a group", Program({FormatBegin(), AItem(), GroupBegin(1), AItem(), FormatEnd()}), 3,
       "A A ERR"},
      {"column moves go to the statement, n where the width goes",
       Program({FormatBegin(), ShortU16(0x40, 3), ShortU16(0x41, 4), ShortU16(0x42, 5), Long(0x0E, 1, 6),
                Long(0x0B, 7, 0), AItem(), FormatEnd()}),
       6, "3X T4 TL5 TR6 7X A"},
      {"negative column count", Program({FormatBegin(), Long(0x0C, 1, -3), AItem(), FormatEnd()}), 1, "ERR"},
      {"repeat 0 on A", Program({FormatBegin(), AItem(0), FormatEnd()}), 1, "ERR"},
      {"repeat 0 on a long E", Program({FormatBegin(), EItem(15, 6, 0), FormatEnd()}), 1, "ERR"},
      {"negative repeat on a group",
       Program({FormatBegin(), Long(0x03, -1, 0), AItem(), GroupEnd(), FormatEnd()}), 1, "ERR"},
      {"expression flags", Program({FormatBegin(), Long(0x1F, 1, 15, 6, 0, 2), FormatEnd()}), 1, "ERR"},
      {"negative width", Program({FormatBegin(), Long(0x1F, 1, -15, 6), FormatEnd()}), 1, "ERR"},
      {"kP beyond a signed byte", Program({FormatBegin(), ScaleFactor(128), AItem(), FormatEnd()}), 1, "ERR"},
      {"kP at the signed byte's ends",
       Program({FormatBegin(), ScaleFactor(-128), ScaleFactor(127), AItem(), FormatEnd()}), 1, "A"},
  };
  // The case name goes with each failure, since one test holds every case.
  for (const WalkCase& c : cases) {
    EXPECT_EQ(Walk(c.program, c.steps), c.expected) << c.name;
  }
}

TEST(NextFormatItemTest, GroupsNestSixteenDeep) {
  // Wraps A in depth groups of repeat 1, each one inside the last, by joining the pieces with
  // Program.
  auto nested = [](int depth) {
    Bytes program = FormatBegin();
    for (int i = 0; i < depth; ++i) program = Program({program, GroupBegin(1)});
    program = Program({program, AItem()});
    for (int i = 0; i < depth; ++i) program = Program({program, GroupEnd()});
    return Program({program, FormatEnd()});
  };
  // Sixteen levels walk normally, and END reverts to the outermost group. Seventeen are refused on
  // the very first call, before any item is returned.
  EXPECT_EQ(Walk(nested(16), 3), "A END A");
  EXPECT_EQ(Walk(nested(17), 1), "ERR");
}

// k stays until the statement ends (reversion to a group does not run the kP
// before it again) and is 0 after a reset.
TEST(NextFormatItemTest, ScaleFactorKeptUntilReset) {
  const Bytes program = Program(
      {FormatBegin(), ScaleFactor(1), GroupBegin(1), EItem(15, 6), GroupEnd(), ScaleFactor(-3), FormatEnd()});
  FormatCursor cursor;
  ResetFormatCursor(cursor, program.data());
  EXPECT_EQ(cursor.scaleFactor, 0);
  // Trace: the first call passes over 1P and returns E15.6 with k=1. The second passes over -3P
  // and returns END with k=-3. The third reverts to the group, not to the start, so 1P does not
  // run again and E15.6 comes back with k=-3. The fourth returns END, still with -3.
  const int expected[] = {1, -3, -3, -3};
  for (int k : expected) {
    ASSERT_TRUE(NextFormatItem(cursor));
    EXPECT_EQ(cursor.scaleFactor, k) << Token(cursor.current);
  }
  ResetFormatCursor(cursor, program.data());
  EXPECT_EQ(cursor.scaleFactor, 0);
}

struct ModeCase {
  Bytes item;
  SignMode sign;
  RoundingRequest rounding;
  DecimalMode decimal;
};

TEST(NextFormatItemTest, ModeItems) {
  using R = RoundingRequest;
  // BN and BZ change none of the three modes checked here, and DP leaves the default point. Long
  // 0x6E is the 12-byte form of the same round-to-zero as short 0x66.
  const ModeCase cases[] = {
      {Short(0x3C), SignMode::Plus, R::None, DecimalMode::Point},              // SP
      {Short(0x3D), SignMode::Suppress, R::None, DecimalMode::Point},          // SS
      {Short(0x3E), SignMode::ProcessorDefault, R::None, DecimalMode::Point},  // S
      {Short(0x3A), SignMode::ProcessorDefault, R::None, DecimalMode::Point},  // BN
      {Short(0x3B), SignMode::ProcessorDefault, R::None, DecimalMode::Point},  // BZ
      {Short(0x64), SignMode::ProcessorDefault, R::Up, DecimalMode::Point},
      {Short(0x65), SignMode::ProcessorDefault, R::Down, DecimalMode::Point},
      {Short(0x66), SignMode::ProcessorDefault, R::Zero, DecimalMode::Point},
      {Short(0x67), SignMode::ProcessorDefault, R::Nearest, DecimalMode::Point},
      {Short(0x68), SignMode::ProcessorDefault, R::Compatible, DecimalMode::Point},
      {Short(0x69), SignMode::ProcessorDefault, R::Processor, DecimalMode::Point},
      {Long(0x6E, 1, 0), SignMode::ProcessorDefault, R::Zero, DecimalMode::Point},
      {Short(0x6A), SignMode::ProcessorDefault, R::None, DecimalMode::Comma},
      {Short(0x6B), SignMode::ProcessorDefault, R::None, DecimalMode::Point},
  };
  for (const ModeCase& c : cases) {
    // A fresh program and cursor for each case, so only its one mode item comes before E15.6. The
    // first call passes over the mode item and returns the E.
    const Bytes program = Program({FormatBegin(), c.item, EItem(15, 6), FormatEnd()});
    FormatCursor cursor;
    ResetFormatCursor(cursor, program.data());
    ASSERT_TRUE(NextFormatItem(cursor));
    EXPECT_EQ(cursor.current.category, FormatCategory::EWidth);
    // The opcode is printed so a failure names its case.
    EXPECT_EQ(cursor.sign, c.sign) << int{c.item[0]};
    EXPECT_EQ(cursor.rounding, c.rounding) << int{c.item[0]};
    EXPECT_EQ(cursor.decimal, c.decimal) << int{c.item[0]};
  }
  // A later item changes the mode back within the same statement.
  const Bytes program = Program({FormatBegin(), Short(0x3C), AItem(), Short(0x3D), Short(0x6A), AItem(),
                                 Short(0x3E), Short(0x6B), AItem(), FormatEnd()});
  FormatCursor cursor;
  ResetFormatCursor(cursor, program.data());
  // Each call passes over the mode items before the next A, so the modes seen are those of the
  // items just passed.
  ASSERT_TRUE(NextFormatItem(cursor));
  EXPECT_EQ(cursor.sign, SignMode::Plus);
  ASSERT_TRUE(NextFormatItem(cursor));
  EXPECT_EQ(cursor.sign, SignMode::Suppress);
  EXPECT_EQ(cursor.decimal, DecimalMode::Comma);
  ASSERT_TRUE(NextFormatItem(cursor));
  EXPECT_EQ(cursor.sign, SignMode::ProcessorDefault);
  EXPECT_EQ(cursor.decimal, DecimalMode::Point);
}

// Whether a data edit descriptor was met since the reversion point was last
// entered, seen after each item the walk returns.
std::string MetFlags(const Bytes& program, int steps) {
  FormatCursor cursor;
  ResetFormatCursor(cursor, program.data());
  std::string out;
  for (int i = 0; i < steps; ++i) {
    if (!NextFormatItem(cursor)) return out + "ERR";
    // "+" or "-" after each token tells whether dataDescriptorMet is set once that item is
    // returned.
    out += Token(cursor.current) + (cursor.dataDescriptorMet ? "+ " : "- ");
  }
  return out;
}

TEST(NextFormatItemTest, DataDescriptorMetSinceReentry) {
  // The flag is clear at "/", set by A, and still set at END. Reverting to the start clears it
  // again, so the next "/" shows "-".
  EXPECT_EQ(MetFlags(Program({FormatBegin(), SlashItem(), AItem(), FormatEnd()}), 4), "/- A+ END+ /- ");
  // With no data descriptor anywhere, the flag never sets, across reversion too.
  EXPECT_EQ(MetFlags(Program({FormatBegin(), SlashItem(), FormatEnd()}), 3), "/- END- /- ");
  // A top-level group is where the next pass starts: it has no descriptor.
  EXPECT_EQ(
      MetFlags(Program({FormatBegin(), AItem(), GroupBegin(1), SlashItem(), GroupEnd(), FormatEnd()}), 3),
      "A+ /- END- ");
  // A nested group is part of the top-level group's pass.
  EXPECT_EQ(MetFlags(Program({FormatBegin(), GroupBegin(1), AItem(), GroupBegin(1), SlashItem(), GroupEnd(),
                              GroupEnd(), FormatEnd()}),
                     4),
            "A+ /+ END+ A+ ");
}


// The cursor as the walk leaves it, every field a statement may read.
std::string State(const FormatCursor& c, bool ok) {
  // Prints "ok" or "ERR" and then every cursor field as a number. Two cursors then match only if
  // their whole states are equal, failure included.
  std::string out = ok ? "ok" : "ERR";
  for (const std::int64_t v :
       {std::int64_t(c.position), std::int64_t(c.reversionPoint), std::int64_t(c.current.category),
        std::int64_t(c.current.opcode), std::int64_t(c.current.expressionFlags), std::int64_t(c.current.size),
        std::int64_t(c.current.repeat), std::int64_t(c.current.width), std::int64_t(c.current.digits),
        std::int64_t(c.current.exponent), std::int64_t(c.repeatLeft), std::int64_t(c.depth),
        std::int64_t(c.scaleFactor), std::int64_t(c.sign), std::int64_t(c.dataDescriptorMet),
        std::int64_t(c.dataReturned), std::int64_t(c.move.shift), std::int64_t(c.move.floor),
        std::int64_t(c.move.absolute), std::int64_t(c.steps)}) {
    out += " " + std::to_string(v);
  }
  // Only the depth entries now in use are part of the state.
  for (std::size_t g = 0; g < c.depth; ++g) {
    out += " g" + std::to_string(c.groups[g].repeatLeft) + "," + std::to_string(c.groups[g].afterBegin);
  }
  return out;
}

// A random program of the items walks meet, the ones the inline step takes
// and the ones it leaves to NextFormatItem, with now and then a repeat
// count below 1, a negative width, expression flags or an unbalanced group.
Bytes RandomProgram(std::mt19937_64& random) {
  // One program in eight opens with the 12-byte format begin, with -1 or 0 in its width field,
  // instead of the short one.
  Bytes program = random() % 8 == 0 ? Long(0x01, 1, random() % 2 == 0 ? -1 : 0) : FormatBegin();
  const int count = 1 + static_cast<int>(random() % 8);
  int open = 0;
  for (int i = 0; i < count; ++i) {
    Bytes item;
    // From 0 to 3, less 2 one time in ten, so -2..3. It becomes the E's repeat, and values below 1
    // must be refused.
    const auto small = static_cast<std::int32_t>(random() % 4) - (random() % 10 == 0 ? 2 : 0);
    switch (random() % 11) {
      // The width runs 0..19, less 25 one time in ten, which gives a negative width.
      case 0: item = EItem(static_cast<std::int32_t>(random() % 20) - (random() % 10 == 0 ? 25 : 0), 3, small); break;
      case 1: item = AItem(static_cast<std::uint16_t>(random() % 4)); break;
      case 2: item = AwItem(static_cast<std::uint16_t>(random() % 9), static_cast<std::uint8_t>(random() % 4)); break;
      case 3: item = SlashItem(static_cast<std::uint16_t>(random() % 3)); break;
      case 4: item = Literal(random() % 2 == 0 ? "ab" : ""); break;
      case 5: item = ColonItem(); break;
      case 6: item = ScaleFactor(static_cast<std::int32_t>(random() % 5) - 2); break;
      // The last operand is 0 or 1, so half of these E items carry expression flags.
      case 7: item = Long(0x1F, 1, 10, 2, 0, static_cast<std::uint8_t>(random() % 2)); break;
      case 8: item = Long(0x0B, 1 + static_cast<std::int32_t>(random() % 3), 0); break;  // nX
      case 9:
        item = GroupBegin(static_cast<std::uint16_t>(random() % 3));
        ++open;
        break;
      default:
        // A group end is written while a group is open, and also one time in six when none is. In
        // that case open goes negative and the program is unbalanced.
        if (open > 0 || random() % 6 == 0) {
          item = GroupEnd();
          --open;
        } else {
          item = FormatEnd();
        }
        break;
    }
    program.insert(program.end(), item.begin(), item.end());
  }
  // Closes the groups still open. When open is zero or negative, nothing is added.
  while (open-- > 0) {
    const Bytes end = GroupEnd();
    program.insert(program.end(), end.begin(), end.end());
  }
  const Bytes end = FormatEnd();
  program.insert(program.end(), end.begin(), end.end());
  return program;
}

// The inline step leaves the cursor exactly as NextFormatItem does, item by
// item, over random programs walked past reversion and up to their errors.
TEST(NextFormatItemTest, InlineStepWalksAsTheWalk) {
  // A fixed seed makes each round number name the same program on every run.
  std::mt19937_64 random(0x57E9'0001);
  int refused = 0;
  for (int round = 0; round < 4000; ++round) {
    const Bytes program = RandomProgram(random);
    FormatCursor walk;
    FormatCursor step;
    ResetFormatCursor(walk, program.data());
    ResetFormatCursor(step, program.data());
    // Up to 30 items, enough to walk most of these short programs past format end and into
    // reversion.
    for (int i = 0; i < 30; ++i) {
      const bool walked = NextFormatItem(walk);
      const bool stepped = StepFormatWalk(step);
      // The states are compared after every item, so the first field where the two walks part is
      // reported with its round and item.
      ASSERT_EQ(State(step, stepped), State(walk, walked)) << "round " << round << ", item " << i;
      if (!walked) {
        ++refused;
        break;
      }
    }
  }
  // Both the accepted and the refused programs come up often.
  EXPECT_GT(refused, 400);
  // Checks that the generator's mix yields both kinds: fewer than 400 or more than 3600 refusals
  // in 4000 rounds fails the test.
  EXPECT_LT(refused, 3600);
}

}  // namespace
}  // namespace qmr
