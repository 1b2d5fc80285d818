#pragma once
// The option word of an open or write statement: the bits the statements
// read, and the word every statement of the program passes.
#include <cstdint>

namespace qmr {

// List-directed output: a blank follows each numeric field...
inline constexpr std::uint32_t kOptionBlankAfterNumber = 1u << 18;
// ...unless this bit says no (it wins over bit 18).
inline constexpr std::uint32_t kOptionNoBlankAfterNumber = 1u << 26;
// Formatted output: an item whose kind does not fit the descriptor is first
// taken as the kind of the same size (4-byte integer <-> binary32, 8-byte
// integer <-> binary64).
inline constexpr std::uint32_t kOptionMapKindBySize = 1u << 24;
// Formatted output: output conversion errors are not reported.
inline constexpr std::uint32_t kOptionNoConversionError = 1u << 25;

// The option word that every open and write statement of the program passes.
inline constexpr std::uint32_t kStatementOptions = 0x8384FF00;
static_assert((kStatementOptions & kOptionBlankAfterNumber) != 0 &&
                  (kStatementOptions & kOptionNoBlankAfterNumber) == 0,
              "the report's list-directed numbers are followed by a blank");
static_assert((kStatementOptions & kOptionMapKindBySize) != 0 &&
                  (kStatementOptions & kOptionNoConversionError) != 0,
              "the report's formatted statements map kinds by size and report no conversion error");

}  // namespace qmr
