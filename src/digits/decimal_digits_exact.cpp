#include "digits/decimal_digits_exact.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "digits/big_integer.h"
#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_64.h"
#include "digits/powers_of_five.h"
#include "numeric/binary128.h"

namespace qmr {
namespace {

// One division step yields up to nineteen digits: 10^19 < 2^64.
constexpr int kDigitsPerStep = 19;

}  // namespace

DigitResult GenerateDigitsExact(const DigitRequest& request, std::span<char> workspace) {
  using namespace digit_assembly;
  const DecodedReal v = Decode(request.value);
  if (v.cls != RealClass::Finite) return SpecialResult(v, workspace);

  // |v| lies in [2^(b-1), 2^b), so 10^(k-1) <= |v| < 10^(k+1) for this k:
  // the decimal exponent is k or k + 1, settled by one comparison below.
  const int b = BitLength(v.significand) + v.exponent;
  std::int32_t k = FloorLog10Pow2(b - 1) + 1;

  // num / den = |v| / 10^k, with 10^k = 5^k * 2^k and the twos cancelled.
  BigInteger num;
  BigInteger den;
  if (k <= 0) {
    AssignTimesPowerOfFive(num, v.significand, -k);
    den.Assign(1);
  } else {
    num.Assign(v.significand);
    AssignTimesPowerOfFive(den, 1, k);
  }
  const std::int32_t twos = v.exponent - k;
  if (twos > 0) {
    num.ShiftLeft(twos);
  } else {
    den.ShiftLeft(-twos);
  }
  if (Compare(num, den) >= 0) {
    den.MultiplySmall(10);
    ++k;
  }
  const std::int32_t x0 = k;  // now 1/10 <= num / den < 1

  // Long division wants the divisor's top limb to have its top bit set.
  const int normalise = den.TopLimbLeadingZeros();
  num.ShiftLeft(normalise);
  den.ShiftLeft(normalise);

  const std::int64_t n = RequestedCount(request, x0);
  if (n <= 0) {
    // The discarded part is (num / den) / 10^-n: below 1/10 unless n == 0.
    bool round = false;
    bool sticky = true;
    if (n == 0) {
      num.ShiftLeft(1);
      const int cmp = Compare(num, den);
      round = cmp >= 0;
      sticky = cmp != 0;
    }
    return BelowLastPlace(request, v.negative, x0, n, round, sticky, workspace);
  }

  const int c = static_cast<int>(std::min<std::int64_t>(n, kMaxComputedDigits));
  assert(static_cast<std::size_t>(c) + 1 <= workspace.size());
  char* out = workspace.data() + 1;
  for (int produced = 0; produced < c;) {
    const int step = std::min(kDigitsPerStep, c - produced);
    num.MultiplySmall(kPowersOfTen64[static_cast<std::size_t>(step)]);
    std::uint64_t chunk = num.DivideRemainder(den);
    for (int i = step - 1; i >= 0; --i) {
      out[produced + i] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
    produced += step;
  }

  bool round = false;
  bool sticky = false;
  if (!num.IsZero()) {
    num.ShiftLeft(1);
    const int cmp = Compare(num, den);
    round = cmp >= 0;
    sticky = cmp != 0;
  }
  DigitResult result;
  FinishDigits(request, v.negative, x0, n, c, round, sticky, workspace, result);
  return result;
}

}  // namespace qmr
