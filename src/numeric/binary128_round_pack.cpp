/*
 * Binds the generic rounding rule to binary128 and raises its report as an IEEE flag; also reads
 * the x87 rounding field.
 */
#include "numeric/binary128_round_pack.h"

#include <cstdint>

#include "numeric/ieee_flags.h"

namespace qmr {

Binary128Rounding RoundingFromX87ControlWord(std::uint16_t controlWord) {
  return static_cast<Binary128Rounding>((controlWord >> 10) & 3);
}

Binary128 RoundPackBinary128(bool negative, std::int32_t exponent, uint128 significand, bool sticky,
                             Binary128Rounding mode) {
  const PackedBinary packed =
      RoundPackBinary<FormatOf(RealKind::Binary128)>(negative, exponent, significand, sticky, mode);
  // One flag is raised per result, in priority order; overflow and underflow are only reported
  // together with inexact.
  if (packed.overflow) {
    RaiseOverflow();
  } else if (packed.underflow) {
    RaiseUnderflow();
  } else if (packed.inexact) {
    RaiseInexact();
  }
  return FromBits(packed.bits);
}

}  // namespace qmr
