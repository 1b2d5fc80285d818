#pragma once
#include <cstddef>

namespace qmr {

// Copies `source` without its trailing blanks (code 32 only) to `destination`
// and returns the number of characters kept. The destination must be at least
// as long as the source; its length is not used to limit the copy.
std::size_t TrimTrailingBlanks(char* destination, std::size_t destinationLength, const char* source,
                               std::size_t sourceLength);

}  // namespace qmr
