#pragma once
// BigInteger: a non-negative integer of fixed capacity that lives on the
// stack, for the exact scaling of digit generation. No heap, ever.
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
//   31 bits  the normalising shift that sets the top bit of D's top limb,
//   30 bits  one step of nine digits (N * 10^9 < 2^30 * D),
//   32 bits  one limb of room in a product before it is trimmed.
// The power of five itself never exceeds 5^4967 (11533 bits) times M (113).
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
inline constexpr int kNeededBits = kDenominatorBits + 4 + 31 + 30 + 32;
inline constexpr int kLargestPowerOfFive = 4967;  // 5^-k for k = -4966, one below 2^-16494's exponent
inline constexpr int kLargestPowerOfFiveBits = 11533;  // bit length of 5^4967
}  // namespace big_integer_limits

class BigInteger {
 public:
  static constexpr int kLimbs = (big_integer_limits::kNeededBits + 31) / 32;
  static_assert(big_integer_limits::kDenominatorBits == 11565);
  static_assert(kLimbs * 32 >= big_integer_limits::kLargestPowerOfFiveBits +
                                   big_integer_limits::kSignificandBits + 32,
                "M * 5^p and its product temporary must fit");

  BigInteger() = default;

  void Assign(uint128 v) {
    size_ = 0;
    while (v != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
  }

  void AssignLimbs(const std::uint32_t* limbs, int n) {
    assert(n <= kLimbs);
    std::memcpy(limbs_, limbs, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    size_ = n;
    Trim();
  }

  int size() const { return size_; }
  std::uint32_t limb(int i) const { return i < size_ ? limbs_[i] : 0; }
  const std::uint32_t* data() const { return limbs_; }
  bool IsZero() const { return size_ == 0; }

  void MultiplySmall(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) * m + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) {
      assert(size_ < kLimbs);
      limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }
  }

  // *this *= b (b has bn limbs, least significant first; b must not alias *this).
  void Multiply(const std::uint32_t* b, int bn) {
    if (size_ == 0 || bn == 0) {
      size_ = 0;
      return;
    }
    const int n = size_ + bn;
    assert(n <= kLimbs);
    std::uint32_t product[kLimbs];
    std::memset(product, 0, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t a = limbs_[i];
      std::uint64_t carry = 0;
      for (int j = 0; j < bn; ++j) {
        const std::uint64_t t = a * b[j] + product[i + j] + carry;
        product[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      product[i + bn] = static_cast<std::uint32_t>(carry);
    }
    std::memcpy(limbs_, product, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    size_ = n;
    Trim();
  }

  void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / 32;
    const int part = bits % 32;
    assert(size_ + whole + 1 <= kLimbs);
    if (part == 0) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + whole] = limbs_[i];
    } else {
      limbs_[size_ + whole] = limbs_[size_ - 1] >> (32 - part);
      for (int i = size_ - 1; i > 0; --i) {
        limbs_[i + whole] = (limbs_[i] << part) | (limbs_[i - 1] >> (32 - part));
      }
      limbs_[whole] = limbs_[0] << part;
    }
    for (int i = 0; i < whole; ++i) limbs_[i] = 0;
    size_ += whole + (part != 0 ? 1 : 0);
    Trim();
  }

  // *this -= d; requires *this >= d.
  void Subtract(const BigInteger& d) {
    std::uint32_t borrow = 0;
    int i = 0;
    for (; i < d.size_; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) - d.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint32_t>(t);
      borrow = static_cast<std::uint32_t>(t >> 63);
    }
    for (; borrow != 0; ++i) {
      assert(i < size_);
      borrow = limbs_[i] == 0 ? 1 : 0;
      --limbs_[i];
    }
    Trim();
  }

  // *this -= q * d; requires *this >= q * d.
  void SubtractMultiple(const BigInteger& d, std::uint32_t q) {
    std::uint64_t carry = 0;
    std::uint32_t borrow = 0;
    int i = 0;
    for (; i < d.size_; ++i) {
      const std::uint64_t p = static_cast<std::uint64_t>(d.limbs_[i]) * q + carry;
      carry = p >> 32;
      const std::uint64_t t =
          static_cast<std::uint64_t>(limbs_[i]) - static_cast<std::uint32_t>(p) - borrow;
      limbs_[i] = static_cast<std::uint32_t>(t);
      borrow = static_cast<std::uint32_t>(t >> 63);
    }
    for (; carry != 0 || borrow != 0; ++i) {
      assert(i < size_);
      const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) - static_cast<std::uint32_t>(carry) - borrow;
      limbs_[i] = static_cast<std::uint32_t>(t);
      borrow = static_cast<std::uint32_t>(t >> 63);
      carry >>= 32;
    }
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
  // quotient, which must be below 2^32. d's top limb must have its top bit set.
  // The quotient digit is estimated from the top three limbs (the classical
  // long-division step), which is exact or one too large; a too-large digit
  // shows as a borrow and is undone by adding d back. The final comparison
  // loop only guards the invariant remainder < d.
  std::uint32_t DivideRemainder(const BigInteger& d) {
    const int n = d.size_;
    assert(n > 0 && (d.limbs_[n - 1] >> 31) != 0);
    assert(size_ <= n + 1);
    if (size_ < n) return 0;
    const std::uint64_t v1 = d.limbs_[n - 1];
    const std::uint64_t v0 = n >= 2 ? d.limbs_[n - 2] : 0;
    const std::uint64_t top = (static_cast<std::uint64_t>(limb(n)) << 32) | limbs_[n - 1];
    const std::uint64_t u0 = n >= 2 ? limbs_[n - 2] : 0;
    std::uint64_t q = top / v1;
    std::uint64_t r = top % v1;
    while (q > 0xFFFFFFFFu || q * v0 > ((r << 32) | u0)) {
      --q;
      r += v1;
      if (r > 0xFFFFFFFFu) break;
    }
    if (q != 0 && SubtractMultipleMayBorrow(d, static_cast<std::uint32_t>(q))) {
      AddBack(d);
      --q;
    }
    while (Compare(*this, d) >= 0) {
      Subtract(d);
      ++q;
    }
    return static_cast<std::uint32_t>(q);
  }

  // Bits of room the top limb has (0..31); 32 for zero.
  int TopLimbLeadingZeros() const {
    if (size_ == 0) return 32;
    return __builtin_clz(limbs_[size_ - 1]);
  }

 private:
  // *this -= q * d over the limbs 0 .. d.size_ (d.size_ + 1 limbs, the most a
  // partial remainder has). Returns true when the result went below zero, in
  // which case the limbs hold it modulo 2^(32 (d.size_ + 1)) until AddBack.
  bool SubtractMultipleMayBorrow(const BigInteger& d, std::uint32_t q) {
    const int n = d.size_;
    assert(n + 1 <= kLimbs);
    for (int i = size_; i <= n; ++i) limbs_[i] = 0;
    std::uint64_t carry = 0;
    std::uint32_t borrow = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t p = static_cast<std::uint64_t>(d.limbs_[i]) * q + carry;
      carry = p >> 32;
      const std::uint64_t t =
          static_cast<std::uint64_t>(limbs_[i]) - static_cast<std::uint32_t>(p) - borrow;
      limbs_[i] = static_cast<std::uint32_t>(t);
      borrow = static_cast<std::uint32_t>(t >> 63);
    }
    const std::uint64_t t = static_cast<std::uint64_t>(limbs_[n]) - carry - borrow;
    limbs_[n] = static_cast<std::uint32_t>(t);
    size_ = n + 1;
    const bool negative = (t >> 63) != 0;
    if (!negative) Trim();
    return negative;
  }

  // Undoes one subtraction too many: adds d to the n + 1 limbs, dropping the carry out.
  void AddBack(const BigInteger& d) {
    const int n = d.size_;
    std::uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) + d.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    limbs_[n] = static_cast<std::uint32_t>(limbs_[n] + carry);
    size_ = n + 1;
    Trim();
  }

  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  int size_ = 0;
  std::uint32_t limbs_[kLimbs];
};

}  // namespace qmr
