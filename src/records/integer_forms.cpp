#include "records/integer_forms.h"

#include <algorithm>
#include <cstring>

namespace qmr {

namespace {

// The most characters a text can need before padding: 128 binary digits.
constexpr int kMaxDigits = 128;

// Right-justifies sign + max(m, digits) digits in w characters. `digits`
// holds `count` digits, most significant first.
bool Place(const char* digits, int count, char sign, std::int32_t w, std::int32_t m, char* out) {
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  const std::int64_t shown = std::max<std::int64_t>(count, m);
  const std::int64_t length = shown + (sign != 0 ? 1 : 0);
  if (length > w) {
    std::memset(out, '*', width);
    return false;
  }
  char* at = out + (width - static_cast<std::size_t>(length));
  std::memset(out, ' ', width - static_cast<std::size_t>(length));
  if (sign != 0) *at++ = sign;
  const auto zeros = static_cast<std::size_t>(shown - count);
  std::memset(at, '0', zeros);
  std::memcpy(at + zeros, digits, static_cast<std::size_t>(count));
  return true;
}

}  // namespace

bool EditIntegerForm(std::int64_t value, std::int32_t w, std::int32_t m, bool plusSign, char* out) {
  if (value == 0 && m == 0) {
    std::memset(out, ' ', static_cast<std::size_t>(std::max(w, 0)));
    return true;
  }
  // The magnitude of the most negative value does not fit in int64_t.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char text[kMaxDigits];
  int start = kMaxDigits;
  while (magnitude != 0) {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  const char sign = value < 0 ? '-' : (plusSign ? '+' : 0);
  return Place(text + start, kMaxDigits - start, sign, w, m, out);
}

bool EditBitForm(unsigned __int128 bits, int log2Base, std::int32_t w, std::int32_t m, char* out) {
  if (bits == 0 && m == 0) {
    std::memset(out, ' ', static_cast<std::size_t>(std::max(w, 0)));
    return true;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned mask = (1u << log2Base) - 1;
  char text[kMaxDigits];
  int start = kMaxDigits;
  while (bits != 0) {
    text[--start] = kDigits[static_cast<unsigned>(bits) & mask];
    bits >>= log2Base;
  }
  return Place(text + start, kMaxDigits - start, 0, w, m, out);
}

}  // namespace qmr
