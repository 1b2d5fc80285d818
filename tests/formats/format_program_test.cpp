// Decoding of format byte code, and the bytes of the eight programs the
// report carries.
#include "formats/format_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/format_assembly.h"
#include "report/report_formats.h"

namespace qmr {
namespace {

using test::Bytes;

// Two uppercase hex digits per byte, with a space after every 4 bytes: {0x36,0,0,0,0x48} gives
// "36000000 48".
std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
    out += buffer;
  }
  return out;
}

// The programs written out in 4-byte groups, the bytes of each group in
// memory order, against the byte code spelled out by hand.
TEST(FormatProgramsTest, EveryByteMatchesTheTable) {
  // The parts of e15_6: format begin; A with repeat 1 in bytes 2 and 3; 0A, the long scale factor,
  // with repeat 1 and k=1; 1F, the long E, with d=6 in byte 3, repeat 1 and width 0x0F=15; then
  // format end. The D programs differ only in the opcode 1E and in the d and w bytes.
  const std::string e15_6 =
      "36000000 48000100 0A000000 01000000 01000000 1F000006 01000000 0F000000 37000000";
  const std::string d24_15 =
      "36000000 48000100 0A000000 01000000 01000000 1E00000F 01000000 18000000 37000000";
  const std::string d44_33 =
      "36000000 48000100 0A000000 01000000 01000000 1E000021 01000000 2C000000 37000000";
  EXPECT_EQ(Hex(formats::kFormat1), e15_6);
  EXPECT_EQ(Hex(formats::kFormat2), e15_6);
  EXPECT_EQ(Hex(formats::kFormat3), d24_15);
  EXPECT_EQ(Hex(formats::kFormat4), d24_15);
  EXPECT_EQ(Hex(formats::kFormat5), d44_33);
  EXPECT_EQ(Hex(formats::kFormat6), d44_33);
  EXPECT_EQ(Hex(formats::kFormat7), "36000000 47000100 48000100 48000100 37000000");
  EXPECT_EQ(Hex(formats::kFormat8), "36000000 48000100 37000000");
  // Each statement has its own copy of its program.
  EXPECT_NE(formats::kFormat1.data(), formats::kFormat2.data());
}

// Decodes a whole program into "category:size" tokens up to format end.
std::string Decoded(const std::uint8_t* program) {
  std::string out;
  // Steps from item to item by each decoded size, and stops only at format end or at a refused
  // item. kFormat1 reads 4+4+12+12+4 = 36 bytes, its nine 4-byte groups.
  for (std::size_t at = 0;;) {
    FormatItem item;
    if (!DecodeFormatItem(program + at, &item)) return out + "bad";
    out += std::to_string(static_cast<int>(item.category)) + ":" + std::to_string(item.size) + " ";
    if (item.category == FormatCategory::FormatEnd) return out;
    at += static_cast<std::size_t>(item.size);
  }
}

TEST(FormatProgramsTest, ProgramsDecodeToTheirDescriptors) {
  EXPECT_EQ(Decoded(formats::kFormat1.data()), "1:4 19:4 10:12 31:12 2:4 ");
  EXPECT_EQ(Decoded(formats::kFormat3.data()), "1:4 19:4 10:12 30:12 2:4 ");
  EXPECT_EQ(Decoded(formats::kFormat5.data()), "1:4 19:4 10:12 30:12 2:4 ");
  EXPECT_EQ(Decoded(formats::kFormat7.data()), "1:4 18:4 19:4 19:4 2:4 ");
  EXPECT_EQ(Decoded(formats::kFormat8.data()), "1:4 19:4 2:4 ");

  FormatItem item;
  // Offset 20 is 4 (begin) + 4 (A) + 12 (scale factor), which is the start of the D item.
  ASSERT_TRUE(DecodeFormatItem(formats::kFormat5.data() + 20, &item));
  EXPECT_EQ(item.category, FormatCategory::DWidth);
  EXPECT_EQ(item.width, 44);
  EXPECT_EQ(item.digits, 33);
  EXPECT_EQ(item.exponent, 0);
  EXPECT_EQ(item.repeat, 1);
  ASSERT_TRUE(DecodeFormatItem(formats::kFormat1.data() + 8, &item));
  EXPECT_EQ(item.category, FormatCategory::ScaleFactor);
  // The scale factor's k is decoded into the width field.
  EXPECT_EQ(item.width, 1);  // k
}

struct OpcodeCase {
  std::uint8_t opcode;
  int category;  // -1: not an item
  int size;
};

// The boundaries of every opcode range.
TEST(FormatItemDecodeTest, OpcodeRanges) {
  // Long opcodes 0x01..0x33 take the category of the same number and are 12 bytes. Short
  // 0x36..0x63 map to categories by a table, with gaps such as 28 and 32. 0x64..0x6B give
  // categories 108..115 as short items, and 0x6C..0x73 give the same as long ones. 0x00, 0x34,
  // 0x35 and everything from 0x74 up are refused.
  const OpcodeCase cases[] = {
      {0x00, -1, 0},  // category 0
      {0x01, 1, 12},  {0x02, 2, 12},  {0x1B, 27, 12},  {0x1D, 29, 12},  {0x1E, 30, 12}, {0x1F, 31, 12},
      {0x20, 32, 12}, {0x33, 51, 12}, {0x34, -1, 0},   {0x35, -1, 0},  // short category 0
      {0x36, 1, 4},   {0x37, 2, 4},   {0x47, 18, 4},   {0x48, 19, 4},   {0x50, 27, 4},  {0x51, 29, 4},
      {0x52, 30, 4},  {0x53, 31, 4},  {0x54, 33, 4},   {0x55, 34, 4},   {0x56, 36, 4},  {0x57, 37, 4},
      {0x58, 38, 4},  {0x59, 39, 4},  {0x5A, 40, 4},   {0x5B, 41, 4},   {0x5C, 42, 4},  {0x5D, 43, 4},
      {0x5E, 44, 4},  {0x5F, 45, 4},  {0x60, 46, 4},   {0x61, 47, 4},   {0x62, 49, 4},  {0x63, 50, 4},
      {0x64, 108, 4}, {0x6B, 115, 4}, {0x6C, 108, 12}, {0x73, 115, 12}, {0x74, -1, 0},  {0x80, -1, 0},
      {0xFF, -1, 0},
  };
  for (const OpcodeCase& c : cases) {
    // Operands zero apart from a repeat count of 1 where a layout reads one.
    Bytes bytes = {c.opcode, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    FormatItem item;
    const bool decoded = DecodeFormatItem(bytes.data(), &item);
    EXPECT_EQ(decoded, c.category >= 0) << "opcode " << int{c.opcode};
    // Only opcodes the table expects to decode have their category and size checked.
    if (decoded && c.category >= 0) {
      EXPECT_EQ(static_cast<int>(item.category), c.category) << "opcode " << int{c.opcode};
      EXPECT_EQ(item.size, c.size) << "opcode " << int{c.opcode};
    }
  }
}

TEST(FormatItemDecodeTest, EveryOpcodeOutsideTheRangesIsRejected) {
  int items = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    Bytes bytes(12, 0);
    bytes[0] = static_cast<std::uint8_t>(opcode);
    FormatItem item;
    if (DecodeFormatItem(bytes.data(), &item)) {
      ++items;
      // Every accepted opcode must give one of the two item sizes and a real category.
      EXPECT_TRUE(item.size == 4 || item.size == 12) << opcode;
      EXPECT_NE(item.category, FormatCategory::None) << opcode;
    } else {
      EXPECT_TRUE(opcode == 0x00 || opcode == 0x34 || opcode == 0x35 || opcode >= 0x74) << opcode;
    }
  }
  // 0x01..0x33, 0x36..0x73.
  EXPECT_EQ(items, 0x33 + (0x73 - 0x36 + 1));
}

struct LayoutCase {
  const char* name;
  Bytes bytes;
  FormatCategory category;
  std::int32_t repeat, width;
  std::int16_t digits, exponent;
  std::int32_t size;
};

// Long X takes n from the r field and long T from the w field. The short X, P and tab items carry
// n in their 16-bit field, and it is decoded into the width. A literal's size is its 4-byte header
// plus the text padded to 4: "abcd" is 8 and "abcde" is 12.
TEST(FormatItemDecodeTest, OperandLayouts) {
  const LayoutCase cases[] = {
      {"long E15.6", {0x1F, 0, 0, 6, 1, 0, 0, 0, 15, 0, 0, 0}, FormatCategory::EWidth, 1, 15, 6, 0, 12},
      {"long E20.10E3 x 300", test::Long(0x20, 300, 20, 10, 3), FormatCategory::EWidthExponent, 300, 20, 10,
       3, 12},
      {"long -2P", test::Long(0x0A, 1, -2), FormatCategory::ScaleFactor, 1, -2, 0, 0, 12},
      {"long 7X: n is the r field", test::Long(0x0B, 7, 0), FormatCategory::SkipColumns, 1, 7, 0, 0, 12},
      {"long T12: n is the w field", test::Long(0x0C, 1, 12), FormatCategory::Tab, 1, 12, 0, 0, 12},
      {"short A x 300", test::ShortU16(0x48, 300), FormatCategory::A, 300, 0, 0, 0, 4},
      {"short / x 2", test::ShortU16(0x47, 2), FormatCategory::Slash, 2, 0, 0, 0, 4},
      {"short group begin x 513", test::ShortU16(0x38, 513), FormatCategory::GroupBegin, 513, 0, 0, 0, 4},
      {"short 3X", test::ShortU16(0x40, 3), FormatCategory::SkipColumns, 1, 3, 0, 0, 4},
      {"short 5P", test::ShortU16(0x3F, 5), FormatCategory::ScaleFactor, 1, 5, 0, 0, 4},
      {"short TL300", test::ShortU16(0x42, 300), FormatCategory::TabLeft, 1, 300, 0, 0, 4},
      {"short 3A272", test::ShortU16(0x51, 272, 3), FormatCategory::AWidth, 3, 272, 0, 0, 4},
      {"short 2L9", test::ShortU16(0x58, 9, 2), FormatCategory::LWidth, 2, 9, 0, 0, 4},
      {"short 2D24.15", test::Short(0x52, 2, 24, 15), FormatCategory::DWidth, 2, 24, 15, 0, 4},
      {"short E15.6", test::Short(0x53, 1, 15, 6), FormatCategory::EWidth, 1, 15, 6, 0, 4},
      {"short I8.3", test::Short(0x57, 1, 8, 3), FormatCategory::IWidth, 1, 8, 3, 0, 4},
      // Operand bytes of items without operands are not read.
      {"short format begin", test::Short(0x36, 9, 9, 9), FormatCategory::FormatBegin, 1, 0, 0, 0, 4},
      {"short SP", test::Short(0x3C, 9, 9, 9), FormatCategory::SignPlus, 1, 0, 0, 0, 4},
      {"short DC", test::Short(0x6A, 9, 9, 9), FormatCategory::DecimalComma, 1, 0, 0, 0, 4},
      {"long RZ", test::Long(0x6E, 1, 0), FormatCategory::RoundZero, 1, 0, 0, 0, 12},
      // Literal text: header plus the text padded to a multiple of 4.
      {"literal empty", test::Literal(""), FormatCategory::LiteralText, 1, 0, 0, 0, 4},
      {"literal abcd", test::Literal("abcd"), FormatCategory::LiteralText, 1, 4, 0, 0, 8},
      {"literal abcde", test::Literal("abcde"), FormatCategory::LiteralText, 1, 5, 0, 0, 12},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    // Short items are padded with zeros to 12 bytes, the size of a long item.
    bytes.resize(std::max<std::size_t>(bytes.size(), 12), 0);
    FormatItem item;
    ASSERT_TRUE(DecodeFormatItem(bytes.data(), &item));
    EXPECT_EQ(item.category, c.category);
    EXPECT_EQ(item.repeat, c.repeat);
    EXPECT_EQ(item.width, c.width);
    EXPECT_EQ(item.digits, c.digits);
    EXPECT_EQ(item.exponent, c.exponent);
    EXPECT_EQ(item.size, c.size);
  }
  const Bytes literal = test::Literal("abcde");
  FormatItem item;
  ASSERT_TRUE(DecodeFormatItem(literal.data(), &item));
  // item.text points into the program's bytes, and the width gives the length; the five characters
  // come back unpadded.
  EXPECT_EQ(std::string(item.text, static_cast<std::size_t>(item.width)), "abcde");
}

TEST(FormatItemDecodeTest, DataEditDescriptors) {
  for (int c = 0; c <= 115; ++c) {
    // Data edit descriptors are categories 19..27 and 29..51. Category 28, which literal text
    // decodes to, falls between the two runs, and 18 (the slash) falls outside them.
    const bool expected = (c >= 19 && c <= 27) || (c >= 29 && c <= 51);
    EXPECT_EQ(IsDataEditDescriptor(static_cast<FormatCategory>(c)), expected) << c;
  }
}

}  // namespace
}  // namespace qmr
