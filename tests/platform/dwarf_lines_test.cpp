// Line tables: hand-assembled version 4 and 5 units (rows, file switches,
// the end of a sequence, names through the string sections), cut programs,
// and the line of a call in this very test program.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dwarf_lines.h"
#include "platform/stack_trace.h"

namespace qmr::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutString(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// The program shared by both versions: rows at 0x1000 (file 1, line 10),
// 0x1004 (line 12, a special opcode), 0x100C (file 2, line 5), end at 0x1010.
Bytes Program() {
  Bytes p;
  p.insert(p.end(), {0x00, 0x09, 0x02});  // set_address
  Put(p, 0x1000, 8);
  p.insert(p.end(), {0x03, 0x09});        // advance_line +9
  p.push_back(0x01);                      // copy
  p.push_back(13 + (4 * 14) + (2 + 5));   // special: address +4, line +2
  p.insert(p.end(), {0x04, 0x02});        // set_file 2
  p.insert(p.end(), {0x02, 0x08});        // advance_pc 8
  p.insert(p.end(), {0x03, 0x79});        // advance_line -7
  p.push_back(0x01);                      // copy
  p.insert(p.end(), {0x02, 0x04});        // advance_pc 4
  p.insert(p.end(), {0x00, 0x01, 0x01});  // end_sequence
  return p;
}

void PutStandardHeaderFields(Bytes& h) {
  h.insert(h.end(), {1, 1, 1, static_cast<std::uint8_t>(-5), 14,
                     13});  // min inst, max ops, is_stmt, base, range, opcode base
  h.insert(h.end(), {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1});  // standard opcode lengths
}

Bytes Unit(std::uint16_t version, const Bytes& afterHeaderLength, const Bytes& program) {
  Bytes body;
  Put(body, version, 2);
  if (version >= 5) body.insert(body.end(), {8, 0});
  Put(body, afterHeaderLength.size(), 4);
  body.insert(body.end(), afterHeaderLength.begin(), afterHeaderLength.end());
  body.insert(body.end(), program.begin(), program.end());
  Bytes unit;
  Put(unit, body.size(), 4);
  unit.insert(unit.end(), body.begin(), body.end());
  return unit;
}

Bytes Version4(const Bytes& program) {
  Bytes h;
  PutStandardHeaderFields(h);
  PutString(h, "/src");
  h.push_back(0);  // end of directories
  for (const char* name : {"/src/a.cpp", "b.h"}) {
    PutString(h, name);
    h.insert(h.end(), {1, 0, 0});
  }
  h.push_back(0);  // end of files
  return Unit(4, h, program);
}

struct Version5 {
  Bytes lineStrings;
  Bytes unit;
};

Version5 MakeVersion5(const Bytes& program) {
  Version5 v;
  PutString(v.lineStrings, "/src");
  const std::uint64_t a = v.lineStrings.size();
  PutString(v.lineStrings, "/src/sub/a.cpp");
  const std::uint64_t b = v.lineStrings.size();
  PutString(v.lineStrings, "b.h");
  Bytes h;
  PutStandardHeaderFields(h);
  h.insert(h.end(), {1, 0x01, 0x1f});  // directories: path as line_strp
  h.push_back(1);
  Put(h, 0, 4);
  h.insert(h.end(), {3, 0x01, 0x1f, 0x02, 0x0b, 0x05, 0x1e});  // files: path, directory index (data1), MD5
  h.push_back(3);  // file 0 and 1 both name the primary source, as compilers write them
  for (const std::uint64_t name : {a, a, b}) {
    Put(h, name, 4);
    h.push_back(0);
    Put(h, 0, 8);
    Put(h, 0, 8);
  }
  v.unit = Unit(5, h, program);
  return v;
}

std::string Answer(const std::optional<SourceLine>& line) {
  return line ? line->file + ":" + std::to_string(line->line) : "none";
}

const std::pair<std::uint64_t, const char*> kQueries[] = {
    {0x0FFF, "none"},     {0x1000, "a.cpp:10"}, {0x1003, "a.cpp:10"}, {0x1004, "a.cpp:12"},
    {0x100B, "a.cpp:12"}, {0x100C, "b.h:5"},    {0x100F, "b.h:5"},    {0x1010, "none"},
};

TEST(DwarfLines, Version4Rows) {
  const Bytes unit = Version4(Program());
  for (const auto& [address, want] : kQueries) {
    EXPECT_EQ(Answer(LookUpSourceLine(unit, {}, {}, address)), want) << std::hex << address;
  }
}

TEST(DwarfLines, Version5RowsWithNamesInTheLineStrings) {
  const Version5 v = MakeVersion5(Program());
  for (const auto& [address, want] : kQueries) {
    EXPECT_EQ(Answer(LookUpSourceLine(v.unit, v.lineStrings, {}, address)), want) << std::hex << address;
  }
  // Without the string section the rows are still found, the names are not.
  EXPECT_EQ(Answer(LookUpSourceLine(v.unit, {}, {}, 0x1004)), ":12");
}

TEST(DwarfLines, LaterUnitsAreSearchedToo) {
  Bytes other = Program();
  other[3 + 2] = 0x20;  // the first unit's addresses start at 0x201000
  Bytes both = Version4(other);
  const Bytes second = Version4(Program());
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(Answer(LookUpSourceLine(both, {}, {}, 0x100C)), "b.h:5");
  EXPECT_EQ(Answer(LookUpSourceLine(both, {}, {}, 0x201004)), "a.cpp:12");
}

TEST(DwarfLines, CutProgramAnswersLessButNeverWrong) {
  const Bytes program = Program();
  for (std::size_t cut = 0; cut <= program.size(); ++cut) {
    const Bytes unit = Version4(Bytes(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (const auto& [address, want] : kQueries) {
      const std::string got = Answer(LookUpSourceLine(unit, {}, {}, address));
      EXPECT_TRUE(got == "none" || got == want) << "cut " << cut << " address " << address << ": " << got;
    }
    // The whole unit bytes cut anywhere (its length then promises more than
    // there is): nothing found, nothing read beyond the end.
    const Bytes whole = Version4(program);
    const Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() - cut));
    if (cut > 0) {
      EXPECT_EQ(Answer(LookUpSourceLine(truncated, {}, {}, 0x1004)), "none");
    }
  }
}

TEST(DwarfLines, EntryTableWithoutFieldsButAHugeCountIsRefused) {
  Version5 v = MakeVersion5(Program());
  // Replace the directory table's format list (one field) by none and its
  // count by the largest LEB128 number: nothing to read per entry.
  Bytes h;
  PutStandardHeaderFields(h);
  h.push_back(0);
  h.insert(h.end(), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
  h.insert(h.end(), {1, 0x01, 0x1f, 1});
  Put(h, 5, 4);
  EXPECT_EQ(Answer(LookUpSourceLine(Unit(5, h, Program()), v.lineStrings, {}, 0x1004)), "none");
}

TEST(DwarfLines, LineStepsNearTheLimitWrapInsteadOfOverflowing) {
  // Found by fuzzing: an advance-line step of nearly 2^63 after a positive
  // line. The reader must not overflow (the sanitizer build traps on it).
  const Bytes input{0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x26, 0xb9, 0x02, 0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x80, 0x08, 0x01, 0x01, 0x0a, 0x26, 0xff, 0xff, 0xb9, 0x0a, 0x03, 0xfd,
                    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x58, 0xff, 0xff, 0xff, 0xff, 0x32, 0x00,
                    0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0a, 0xb9, 0x04, 0x00, 0x00, 0x00};
  std::uint64_t address;
  std::memcpy(&address, input.data(), sizeof address);
  const Bytes bytes(input.begin() + 8, input.end());
  const Bytes strings(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end());
  const auto line = LookUpSourceLine(bytes, strings, strings, address);
  if (line) {
    EXPECT_EQ(line->file.find('/'), std::string::npos);
  }
}

TEST(DwarfLines, LineOfACallInThisProgram) {
  std::array<void*, 8> addresses{};
  const int line = __LINE__ + 1;
  const StackWalk walk = CaptureStack(addresses.data(), addresses.size());
  ASSERT_GE(walk.count, 1u);
  const FrameDescription frame = DescribeFrame(addresses[0]);
  if (frame.line.empty()) GTEST_SKIP() << "built without line tables";
  EXPECT_EQ(frame.source, "dwarf_lines_test.cpp");
  EXPECT_EQ(frame.line, std::to_string(line));
}

}  // namespace
}  // namespace qmr::platform
