#include "platform/elf_symbols.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qmr::platform {

namespace {

// Closes the descriptor on every way out.
class File {
 public:
  explicit File(const char* path) {
    do {
      fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Read(void* into, std::size_t size, std::uint64_t offset) const {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
      const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReadHeader(const File& file, Elf64_Ehdr& header) {
  return file.Open() && file.Read(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS64;
}

// A name of the string table, up to its terminating zero (names longer
// than the window are cut; a traceback shows 17 characters of them).
std::string ReadName(const File& file, const Elf64_Shdr& strings, std::uint32_t at) {
  if (at >= strings.sh_size) return {};
  std::array<char, 1024> window{};
  const std::uint64_t room = strings.sh_size - at;
  const std::size_t size = room < window.size() ? static_cast<std::size_t>(room) : window.size();
  if (!file.Read(window.data(), size, strings.sh_offset + at)) return {};
  return std::string(window.data(), strnlen(window.data(), size));
}

}  // namespace

std::optional<ElfSymbol> FindFunctionSymbol(const char* path, std::uintptr_t loadAddress, std::uintptr_t address) {
  const File file(path);
  Elf64_Ehdr header{};
  if (!ReadHeader(file, header) || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0) {
    return std::nullopt;
  }
  // Symbol values of a position-independent module (a shared library, a PIE
  // executable) are offsets from its load address; those of a fixed-address
  // executable are addresses.
  const std::uintptr_t bias = header.e_type == ET_DYN ? loadAddress : 0;
  if (address < bias) {
    return std::nullopt;
  }
  const std::uintptr_t value = address - bias;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!file.Read(sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) {
    return std::nullopt;
  }
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= sections.size()) {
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
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0) {
          continue;
        }
        if (value >= symbol.st_value && value - symbol.st_value < symbol.st_size) {
          return ElfSymbol{ReadName(file, sections[table.sh_link], symbol.st_name), bias + symbol.st_value};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace qmr::platform
