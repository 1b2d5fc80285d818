#pragma once
// The formatted fields of whole numbers: Iw.m (the value in decimal with its
// sign) and Bw.m, Ow.m, Zw.m (the bit pattern in base 2, 8 or 16, unsigned).
//
// Both write the digits right-justified in exactly w characters with at least
// m digits (leading zeros make up the rest). With m = 0 a zero value has no
// digit at all and the field is all blanks, whatever the sign mode. A field
// that cannot hold the text is all asterisks and the result is false.
// Examples: I6.3 of -7 -> "  -007"; I4 of 12345 -> "****"; SP,I4 of 5 ->
// "  +5"; Z4 of int16 -1 -> "FFFF"; B8.8 of int8 5 -> "00000101".
#include <cstdint>

namespace qmr {

bool EditIntegerForm(std::int64_t value, std::int32_t w, std::int32_t m, bool plusSign, char* out);

// `bits` holds the item's pattern (its size's bits, zero above them).
// `log2Base` is 1 for B, 3 for O, 4 for Z.
bool EditBitForm(unsigned __int128 bits, int log2Base, std::int32_t w, std::int32_t m, char* out);

}  // namespace qmr
