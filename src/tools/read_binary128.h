#pragma once
// Decimal or hexadecimal text into binary128, rounded to nearest, ties to
// even, by the C library's strtof128. Kept apart because glibc declares that
// function only for the compilers whose _Float128 it recognises, while the
// library holds it for every caller.
#include "numeric/binary128.h"

namespace qmr::tools {

// `text` is a whole number in the C library's grammar (the caller has checked
// it); an unreadable one gives +0.
Binary128 ReadBinary128(const char* text);

}  // namespace qmr::tools
