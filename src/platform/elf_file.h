#pragma once
// Read-only access to a 64-bit ELF module file on disk: its header, its
// sections by index or name, and pieces of their contents. For the
// traceback's symbol and line lookups, which run at most a few times per
// run, so nothing is mapped or cached.
#include <elf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmr::platform {

class ElfFile {
 public:
  // Opens and checks the file; Valid() says whether that worked.
  explicit ElfFile(const char* path);
  ~ElfFile();
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  bool Valid() const { return valid_; }
  const Elf64_Ehdr& Header() const { return header_; }
  const std::vector<Elf64_Shdr>& Sections() const { return sections_; }

  // The section of that name, or nullptr.
  const Elf64_Shdr* FindSection(std::string_view name) const;

  // Reads `size` bytes at `offset` of the file; false on any shortfall.
  bool Read(void* into, std::size_t size, std::uint64_t offset) const;

  // A whole section's contents (empty when it cannot be read, is
  // compressed, or is larger than `limit`).
  std::vector<std::uint8_t> ReadSection(const Elf64_Shdr& section, std::uint64_t limit) const;

  // The zero-terminated string at `at` in a string section, cut at 1024
  // characters; empty when out of range.
  std::string ReadString(const Elf64_Shdr& strings, std::uint64_t at) const;

 private:
  int fd_ = -1;
  bool valid_ = false;
  Elf64_Ehdr header_{};
  std::vector<Elf64_Shdr> sections_;
};

}  // namespace qmr::platform
