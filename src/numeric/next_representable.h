#pragma once
// The representable value next to x in the direction of y, for the three
// real kinds, and the "nearest" operations that take their direction from the
// sign bit of a second argument.
//
// Results are made on the integer encoding: x is stepped by one unit of its
// magnitude, and the stepped encoding is returned unchanged, so flush-to-zero
// and denormals-are-zero can never alter it (Nearest32(0, 1) is the subnormal
// 2^-149, encoding 00000001, in every mode).
//
// Rules, the same for the three kinds:
//   - a NaN x or y gives a quiet NaN made from x if x is a NaN, else from y;
//   - x equal to y as numbers (+0 equals -0) gives y;
//   - a zero x gives the smallest subnormal with the sign of y, signalling
//     underflow;
//   - otherwise the magnitude of x moves one unit toward y. An infinite
//     result signals overflow, a subnormal or zero result underflow.
// Overflow and underflow raise the IEEE flags (overflow or underflow, with
// inexact) by an auxiliary multiplication, and set errno to ERANGE (34): for
// binary32 and binary64 in both cases, for binary128 only on overflow (why
// errno at all: next_representable.cpp, where it is set).
//
// The names are the project's own, not the C library's nextafterf, nextafter
// and nextafterq: the rules above are this file's, made on the encoding, and
// a call must never be taken for (or resolve to) the library's function,
// whose flags and errno under flush-to-zero are the library's business.
#include "numeric/binary128.h"

namespace qmr {

// Example: NextRepresentable32(1.0f, 2.0f) is 1 + 2^-23 (3F800001).
float NextRepresentable32(float x, float y);
double NextRepresentable64(double x, double y);
Binary128 NextRepresentable128(Binary128 x, Binary128 y);

// The step toward the infinity whose sign bit is that of s. s is never
// compared with zero: -0.0 and a NaN with its sign bit set point downward.
// Example: Nearest32(1.0f, -0.0f) is 1 - 2^-24 (3F7FFFFF).
float Nearest32(float x, float s);
double Nearest64(double x, double s);
Binary128 Nearest128(Binary128 x, Binary128 s);

}  // namespace qmr
