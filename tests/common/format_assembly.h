/*
 * Builds the bytes of format items for tests. Short items are four bytes: an opcode and three
 * operand bytes. Long items add a repeat count and a width as little-endian 32-bit words. Literals
 * are padded to a four-byte boundary, and Program joins the items in order.
 */
#pragma once
// Hand assembly of format programs for tests: each helper gives the bytes of
// one item, and Program() concatenates them.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qmr::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Short(std::uint8_t opcode, std::uint8_t b1 = 0, std::uint8_t b2 = 0, std::uint8_t b3 = 0) {
  return {opcode, b1, b2, b3};
}

// A short item with an unsigned 16-bit operand at offset 2.
inline Bytes ShortU16(std::uint8_t opcode, std::uint16_t value, std::uint8_t b1 = 0) {
  // The low byte comes first: ShortU16(0x38, 0x0102) gives 38 00 02 01.
  return {opcode, b1, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

inline Bytes Long(std::uint8_t opcode, std::int32_t r, std::int32_t w, std::uint8_t d = 0, std::uint8_t e = 0,
                  std::uint8_t flags = 0) {
  // The header is opcode, flags, e, d, followed by r and w; EItem(10, 3) gives 1F 00 00 03, then
  // 01 00 00 00, then 0A 00 00 00.
  Bytes out{opcode, flags, e, d};
  for (std::int32_t v : {r, w}) {
    // A negative value is cast to unsigned first, so a width of -1 becomes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
      out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
  }
  return out;
}

inline Bytes Literal(std::string_view text) {
  Bytes out = ShortU16(0x1C, static_cast<std::uint16_t>(text.size()));
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
  }
  // The length operand counts only the text; the padding brings "abc" to 4 + 3 + 1 = 8 bytes.
  while (out.size() % 4 != 0) {
    out.push_back(0);
  }
  return out;
}

// Items the tests use most, under the names of the descriptors.
inline Bytes FormatBegin() { return Short(0x36); }
inline Bytes FormatEnd() { return Short(0x37); }
inline Bytes GroupBegin(std::uint16_t repeat) { return ShortU16(0x38, repeat); }
inline Bytes GroupEnd() { return Short(0x39); }
inline Bytes SlashItem(std::uint16_t repeat = 1) { return ShortU16(0x47, repeat); }
inline Bytes AItem(std::uint16_t repeat = 1) { return ShortU16(0x48, repeat); }
inline Bytes ColonItem() { return Short(0x46); }
// The scale factor travels in the width slot, with a repeat of one.
inline Bytes ScaleFactor(std::int32_t k) { return Long(0x0A, 1, k); }
inline Bytes EItem(std::int32_t w, std::uint8_t d, std::int32_t r = 1) { return Long(0x1F, r, w, d); }
inline Bytes DItem(std::int32_t w, std::uint8_t d, std::int32_t r = 1) { return Long(0x1E, r, w, d); }
// The width is the 16-bit operand and the repeat takes byte 1, so the repeat can be at most 255.
inline Bytes AwItem(std::uint16_t w, std::uint8_t repeat = 1) { return ShortU16(0x51, w, repeat); }

inline Bytes Program(std::initializer_list<Bytes> items) {
  Bytes out;
  for (const Bytes& item : items) {
    for (std::uint8_t byte : item) {
      out.push_back(byte);
    }
  }
  return out;
}

}  // namespace qmr::test
