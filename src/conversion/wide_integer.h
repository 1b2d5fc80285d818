#pragma once
// WideInteger: a non-negative integer of fixed capacity on the stack, for the
// exact decimal-to-binary path. No heap, ever. Limbs are 64 bits, least
// significant first; products go through unsigned __int128.
//
// Capacity, derived once here (TrimmedDecimal states the bounds). The exact
// path holds D (at most kMaxSignificantDigits digits) and powers 5^f:
//   D < 10^11700                       38867 bits
//   10^e >= 1: D x 10^e < 10^4941      16414 bits
//   10^e < 1:  f = -e <= 11699 + 4970 = 16669, 5^f < 2^38705, and the
//              quotient D x 2^t / 5^f (or D / (5^f x 2^-t)) is made 127 or
//              128 bits long, so the dividend is at most
//              max(38867, 38705 + 128) bits;
// the division's normalising shift adds at most 63 bits and its quotient
// step one limb of room.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/trimmed_decimal.h"
#include "digits/big_integer.h"
#include "digits/powers_of_five.h"
#include "numeric/binary128.h"

namespace qmr {

namespace wide_integer_limits {
// 3.32193 > log2(10), 2.32193 > log2(5); ceiling divisions keep the bounds upper bounds.
inline constexpr int kDigitsBits =
    static_cast<int>((std::int64_t{decimal_bounds::kMaxSignificantDigits} * 332193 + 99999) / 100000);
inline constexpr int kLargestFivePower = decimal_bounds::kMaxSignificantDigits - 1 - decimal_bounds::kTinyLeadingPower;
inline constexpr int kFivePowerBits = static_cast<int>((std::int64_t{kLargestFivePower} * 232193 + 99999) / 100000);
inline constexpr int kDividendBits = kDigitsBits > kFivePowerBits + 128 ? kDigitsBits : kFivePowerBits + 128;
inline constexpr int kNeededBits = kDividendBits + 63 + 64;
}  // namespace wide_integer_limits

class WideInteger {
 public:
  using Limb = std::uint64_t;
  static constexpr int kLimbBits = 64;
  static constexpr int kLimbs = (wide_integer_limits::kNeededBits + kLimbBits - 1) / kLimbBits;
  static_assert(wide_integer_limits::kDigitsBits == 38867);
  static_assert(wide_integer_limits::kFivePowerBits == 38705);

  WideInteger() = default;

  int size() const { return size_; }
  const Limb* limbs() const { return limbs_; }
  Limb* limbs() { return limbs_; }
  bool IsZero() const { return size_ == 0; }

  // Digits '0'..'9', nineteen at a time.
  void AssignDigits(std::string_view digits) {
    size_ = 0;
    std::size_t at = 0;
    std::size_t chunk = digits.size() % 19;
    if (chunk == 0) chunk = 19;
    while (at < digits.size()) {
      Limb value = 0;
      Limb scale = 1;
      for (std::size_t i = 0; i < chunk; ++i) {
        value = value * 10 + static_cast<Limb>(digits[at + i] - '0');
        scale *= 10;
      }
      MultiplyAdd(scale, value);
      at += chunk;
      chunk = 19;
    }
  }

  // *this = *this * m + add.
  void MultiplyAdd(Limb m, Limb add) {
    Limb carry = add;
    for (int i = 0; i < size_; ++i) {
      const uint128 t = static_cast<uint128>(limbs_[i]) * m + carry;
      limbs_[i] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    if (carry != 0) {
      assert(size_ < kLimbs);
      limbs_[size_++] = carry;
    }
  }

  // *this *= 5^k, through the digit generator's tables of powers of five a
  // block at a time.
  void MultiplyPowerOfFive(int k) {
    BigInteger power;
    while (k > 0) {
      const int step = k < big_integer_limits::kLargestPowerOfFive ? k : big_integer_limits::kLargestPowerOfFive;
      AssignTimesPowerOfFive(power, 1, step);
      Multiply(power);
      k -= step;
    }
  }

  // *this *= b.
  void Multiply(const BigInteger& b) {
    const int bn = b.size();
    if (size_ == 0) return;
    const int n = size_ + bn;
    assert(n <= kLimbs);
    Limb product[static_cast<std::size_t>(kLimbs)];
    for (int i = 0; i < n; ++i) product[i] = 0;
    for (int j = 0; j < bn; ++j) {
      const Limb m = b.limb(j);
      Limb carry = 0;
      for (int i = 0; i < size_; ++i) {
        const uint128 t = static_cast<uint128>(limbs_[i]) * m + product[i + j] + carry;
        product[i + j] = static_cast<Limb>(t);
        carry = static_cast<Limb>(t >> 64);
      }
      product[size_ + j] = carry;
    }
    for (int i = 0; i < n; ++i) limbs_[i] = product[i];
    size_ = n;
    Trim();
  }

  void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / kLimbBits;
    const int part = bits % kLimbBits;
    assert(size_ + whole + 1 <= kLimbs);
    if (part == 0) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + whole] = limbs_[i];
    } else {
      limbs_[size_ + whole] = limbs_[size_ - 1] >> (kLimbBits - part);
      for (int i = size_ - 1; i > 0; --i) {
        limbs_[i + whole] = (limbs_[i] << part) | (limbs_[i - 1] >> (kLimbBits - part));
      }
      limbs_[whole] = limbs_[0] << part;
    }
    for (int i = 0; i < whole; ++i) limbs_[i] = 0;
    size_ += whole + (part != 0 ? 1 : 0);
    Trim();
  }

  int BitLength() const {
    if (size_ == 0) return 0;
    return (size_ - 1) * kLimbBits + (kLimbBits - __builtin_clzll(limbs_[size_ - 1]));
  }

  // The 128 bits below bit `end` (exclusive), end >= 128.
  uint128 BitsBelow(int end) const {
    assert(end >= 128);
    const int low = end - 128;
    const int whole = low / kLimbBits;
    const int part = low % kLimbBits;
    const uint128 l0 = LimbAt(whole);
    const uint128 l1 = LimbAt(whole + 1);
    const uint128 l2 = LimbAt(whole + 2);
    uint128 bits = (l0 >> part) | (l1 << (kLimbBits - part));
    if (part != 0) bits |= l2 << (2 * kLimbBits - part);
    return bits;
  }

  // Whether any of the bits below bit `end` is set.
  bool AnyBitBelow(int end) const {
    const int whole = end / kLimbBits;
    for (int i = 0; i < whole && i < size_; ++i) {
      if (limbs_[i] != 0) return true;
    }
    const int part = end % kLimbBits;
    return part != 0 && (LimbAt(whole) & ((Limb{1} << part) - 1)) != 0;
  }

  void SetSize(int size) {
    assert(size <= kLimbs);
    size_ = size;
    Trim();
  }

 private:
  Limb LimbAt(int i) const { return i < size_ ? limbs_[i] : 0; }
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  int size_ = 0;
  Limb limbs_[static_cast<std::size_t>(kLimbs)];
};

}  // namespace qmr
