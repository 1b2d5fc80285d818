#pragma once
// BigInteger: a non-negative integer of fixed capacity that lives on the
// stack, for the exact scaling of digit generation. No heap, ever. Limbs are
// 64 bits, products and quotient estimates go through unsigned __int128.
//
// Capacity, derived once here. Digit generation holds |v| / 10^k as N / D with
// the common powers of two cancelled (v = M * 2^E, M < 2^113):
//   k <= 0:  N = M * 5^-k * 2^max(E-k, 0),   D = 2^max(k-E, 0)
//   k >  0:  N = M * 2^max(E-k, 0),          D = 5^k * 2^max(k-E, 0)
// and k is at most one below the decimal exponent, so N < 10 * D throughout.
// D is largest for the smallest binary128 exponent, E = -16494: there
// |v| < 2^(113+E), so k <= 0.30103 * (113 + E) + 1 and
//   k - E <= 36.02 + 0.69897 * 16494 = 11564.8 bits;
// for k > 0 the power 5^k stays below 5^4933 (11454 bits, the largest finite
// binary128 is 1.19e4932) and 2^(k-E) only appears for |v| < 2^(113+k), where
// D = 10^k * 2^-E <= 10 * M. So D < 2^11565. On top of that the work needs:
//   4 bits   one decade of correction of k (D *= 10),
//   63 bits  the normalising shift that sets the top bit of D's top limb,
//   64 bits  one step of nineteen digits (N * 10^19 < 2^64 * D),
//   64 bits  one limb of room in a product before it is trimmed.
// The power of five itself never exceeds 5^4967 (11534 bits) times M (113).
#include <cassert>
#include <cstdint>
#include <cstring>

#include "numeric/binary128.h"

namespace qmr {

namespace big_integer_limits {
inline constexpr int kSmallestBinaryExponent = 16494;  // binary128 subnormal: 2^-16494
inline constexpr int kSignificandBits = 113;
// 0.69898 > 1 - log10(2); ceiling division keeps the bound an upper bound.
inline constexpr int kDenominatorBits = 36 + (kSmallestBinaryExponent * 69898 + 99999) / 100000;
inline constexpr int kNeededBits = kDenominatorBits + 4 + 63 + 64 + 64;
inline constexpr int kLargestPowerOfFive = 4967;       // 5^-k for k = -4966, one below 2^-16494's exponent
inline constexpr int kLargestPowerOfFiveBits = 11534;  // bit length of 5^4967
}  // namespace big_integer_limits

class BigInteger {
 public:
  using Limb = std::uint64_t;
  static constexpr int kLimbBits = 64;
  static constexpr int kLimbs = (big_integer_limits::kNeededBits + kLimbBits - 1) / kLimbBits;
  static_assert(big_integer_limits::kDenominatorBits == 11565);
  static_assert(kLimbs * kLimbBits >= big_integer_limits::kLargestPowerOfFiveBits +
                                          big_integer_limits::kSignificandBits + kLimbBits,
                "M * 5^p and its product temporary must fit");

  BigInteger() = default;

  void Assign(uint128 v) {
    size_ = 0;
    while (v != 0) {
      limbs_[size_++] = static_cast<Limb>(v);
      v >>= 64;
    }
  }

  void AssignLimbs(const Limb* limbs, int n) {
    assert(n <= kLimbs);
    std::memcpy(limbs_, limbs, static_cast<std::size_t>(n) * sizeof(Limb));
    size_ = n;
    Trim();
  }

  int size() const { return size_; }
  Limb limb(int i) const { return i < size_ ? limbs_[i] : 0; }
  bool IsZero() const { return size_ == 0; }

  void MultiplySmall(Limb m) {
    Limb carry = 0;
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

  // *this *= b (b has bn limbs, least significant first; b must not alias *this).
  void Multiply(const Limb* b, int bn) {
    if (size_ == 0 || bn == 0) {
      size_ = 0;
      return;
    }
    const int n = size_ + bn;
    assert(n <= kLimbs);
    Limb product[kLimbs];
    std::memset(product, 0, static_cast<std::size_t>(n) * sizeof(Limb));
    for (int i = 0; i < size_; ++i) {
      const Limb a = limbs_[i];
      Limb carry = 0;
      for (int j = 0; j < bn; ++j) {
        const uint128 t = static_cast<uint128>(a) * b[j] + product[i + j] + carry;
        product[i + j] = static_cast<Limb>(t);
        carry = static_cast<Limb>(t >> 64);
      }
      product[i + bn] = carry;
    }
    std::memcpy(limbs_, product, static_cast<std::size_t>(n) * sizeof(Limb));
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

  // *this -= d; requires *this >= d.
  void Subtract(const BigInteger& d) {
    Limb borrow = 0;
    int i = 0;
    for (; i < d.size_; ++i) {
      const Limb a = limbs_[i];
      const Limb t = a - d.limbs_[i];
      const Limb b1 = t > a ? 1 : 0;
      limbs_[i] = t - borrow;
      borrow = b1 | (t < borrow ? 1 : 0);
    }
    for (; borrow != 0; ++i) {
      assert(i < size_);
      borrow = limbs_[i] == 0 ? 1 : 0;
      --limbs_[i];
    }
    Trim();
  }

  // *this -= q * d; requires *this >= q * d.
  void SubtractMultiple(const BigInteger& d, Limb q) {
    const int n = d.size_;
    assert(n + 1 <= kLimbs);
    for (int i = size_; i <= n; ++i) limbs_[i] = 0;
    if (size_ < n + 1) size_ = n + 1;
    const bool negative = SubtractMultipleRaw(d, q);
    assert(!negative);
    (void)negative;
    Trim();
  }

  friend int Compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // Divides *this by d, leaving the remainder in *this, and returns the
  // quotient, which must be below 2^64. d's top limb must have its top bit set.
  // The quotient digit is estimated from the top three limbs (the classical
  // long-division step), which is exact or one too large; a too-large digit
  // shows as a borrow and is undone by adding d back. The final comparison
  // loop only guards the invariant remainder < d.
  Limb DivideRemainder(const BigInteger& d) {
    const int n = d.size_;
    assert(n > 0 && (d.limbs_[n - 1] >> 63) != 0);
    assert(size_ <= n + 1);
    assert(n + 1 <= kLimbs);
    if (size_ < n) return 0;
    for (int i = size_; i <= n; ++i) limbs_[i] = 0;
    size_ = n + 1;
    const Limb v1 = d.limbs_[n - 1];
    const Limb v0 = n >= 2 ? d.limbs_[n - 2] : 0;
    const uint128 top = (static_cast<uint128>(limbs_[n]) << 64) | limbs_[n - 1];
    const Limb u0 = n >= 2 ? limbs_[n - 2] : 0;
    uint128 q = top / v1;
    uint128 r = top % v1;
    for (;;) {
      if ((q >> 64) == 0 && static_cast<uint128>(static_cast<Limb>(q)) * v0 <= ((r << 64) | u0)) break;
      --q;
      r += v1;
      if ((r >> 64) != 0) break;
    }
    if (q != 0 && SubtractMultipleRaw(d, static_cast<Limb>(q))) {
      AddBack(d);
      --q;
    }
    Trim();
    while (Compare(*this, d) >= 0) {
      Subtract(d);
      ++q;
    }
    return static_cast<Limb>(q);
  }

  // Bits of room the top limb has (0..63); 64 for zero.
  int TopLimbLeadingZeros() const {
    if (size_ == 0) return kLimbBits;
    return __builtin_clzll(limbs_[size_ - 1]);
  }

 private:
  // *this -= q * d over the limbs 0 .. d.size_, which the caller has made
  // valid (size_ == d.size_ + 1). Returns true when the result went below zero;
  // the limbs then hold it modulo 2^(64 (d.size_ + 1)) until AddBack.
  bool SubtractMultipleRaw(const BigInteger& d, Limb q) {
    const int n = d.size_;
    Limb carry = 0;
    Limb borrow = 0;
    for (int i = 0; i < n; ++i) {
      const uint128 p = static_cast<uint128>(d.limbs_[i]) * q + carry;
      carry = static_cast<Limb>(p >> 64);
      const Limb a = limbs_[i];
      const Limb low = static_cast<Limb>(p);
      const Limb t = a - low;
      const Limb b1 = t > a ? 1 : 0;
      limbs_[i] = t - borrow;
      borrow = b1 | (t < borrow ? 1 : 0);
    }
    const Limb a = limbs_[n];
    const Limb t = a - carry;
    const Limb b1 = t > a ? 1 : 0;
    limbs_[n] = t - borrow;
    return (b1 | (t < borrow ? 1 : 0)) != 0;
  }

  // Undoes one subtraction too many: adds d to the n + 1 limbs, dropping the carry out.
  void AddBack(const BigInteger& d) {
    const int n = d.size_;
    Limb carry = 0;
    for (int i = 0; i < n; ++i) {
      const uint128 t = static_cast<uint128>(limbs_[i]) + d.limbs_[i] + carry;
      limbs_[i] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    limbs_[n] += carry;
  }

  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  int size_ = 0;
  Limb limbs_[kLimbs];
};

}  // namespace qmr
