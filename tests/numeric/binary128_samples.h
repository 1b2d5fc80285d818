#pragma once
// Seeded random binary128 operands weighted towards the cases where
// rounding, alignment and range handling go wrong: equal and nearly equal
// exponents, near-cancellation, exact ties, subnormals, results that
// overflow, infinities, NaNs and signed zeros.
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "numeric/binary128.h"

namespace qmr::test {

using Rng = std::mt19937_64;

Binary128 MakeFields(bool negative, std::uint32_t biasedExponent, uint128 fraction);

// One operand, for the unary operations.
Binary128 RandomOperand(Rng& rng);

// An operand pair for subtraction.
std::pair<Binary128, Binary128> RandomSubtractOperands(Rng& rng);

// A random binary32/binary64/binary128 encoding for the next-representable
// sweeps: x drawn like RandomOperand, y often equal to or next to x.
std::pair<std::uint32_t, std::uint32_t> RandomNextafterOperands32(Rng& rng);
std::pair<std::uint64_t, std::uint64_t> RandomNextafterOperands64(Rng& rng);
std::pair<Binary128, Binary128> RandomNextafterOperands128(Rng& rng);

// "3FFF0000 00000000 00000000 00000000".
std::string Hex(Binary128 v);

// Equal encodings, or both NaN.
bool SameResult(Binary128 x, Binary128 y);

}  // namespace qmr::test
