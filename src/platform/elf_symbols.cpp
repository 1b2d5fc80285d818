#include "platform/elf_symbols.h"

#include <array>

#include "platform/elf_file.h"

namespace qmr::platform {

std::optional<ElfSymbol> FindFunctionSymbol(const char* path, std::uintptr_t loadAddress,
                                            std::uintptr_t address) {
  const ElfFile file(path);
  if (!file.Valid()) {
    return std::nullopt;
  }
  // Symbol values of a position-independent module (a shared library, a PIE
  // executable) are offsets from its load address; those of a fixed-address
  // executable are addresses.
  const std::uintptr_t bias = file.Header().e_type == ET_DYN ? loadAddress : 0;
  if (address < bias) {
    return std::nullopt;
  }
  const std::uintptr_t value = address - bias;
  const std::vector<Elf64_Shdr>& sections = file.Sections();
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(Elf64_Sym) ||
        table.sh_link >= sections.size()) {
      continue;
    }
    // The table is read in slices, so a large one costs no large buffer.
    constexpr std::size_t kSlice = 512;
    std::array<Elf64_Sym, kSlice> symbols;
    const std::uint64_t count = table.sh_size / sizeof(Elf64_Sym);
    for (std::uint64_t first = 0; first < count; first += kSlice) {
      const std::size_t n = static_cast<std::size_t>(count - first < kSlice ? count - first : kSlice);
      if (!file.Read(symbols.data(), n * sizeof(Elf64_Sym), table.sh_offset + first * sizeof(Elf64_Sym))) {
        return std::nullopt;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const Elf64_Sym& symbol = symbols[i];
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_size == 0) {
          continue;
        }
        if (value >= symbol.st_value && value - symbol.st_value < symbol.st_size) {
          return ElfSymbol{file.ReadString(sections[table.sh_link], symbol.st_name), bias + symbol.st_value};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace qmr::platform
