/*
 * Opens a module file once and reads everything by offset with pread, so no call depends on a
 * shared file position. The constructor reads and checks the ELF header and the whole section
 * header table. FindSection resolves names through the section-name table with ReadString, and
 * ReadSection and ReadString both read through Read.
 */
#include "platform/elf_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qmr::platform {

ElfFile::ElfFile(const char* path) {
  do {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  // Files that are not 64-bit ELF, whose section entries have another size, or that have no
  // sections leave valid_ false. The descriptor still stays open until the destructor.
  if (fd_ < 0 || !Read(&header_, sizeof header_, 0) || std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0 ||
      header_.e_ident[EI_CLASS] != ELFCLASS64 || header_.e_shentsize != sizeof(Elf64_Shdr) ||
      header_.e_shnum == 0) {
    return;
  }
  sections_.resize(header_.e_shnum);
  valid_ = Read(sections_.data(), sections_.size() * sizeof(Elf64_Shdr), header_.e_shoff);
  if (!valid_) {
    // After a short read Sections() is empty, so no caller sees a partly read table.
    sections_.clear();
  }
}

ElfFile::~ElfFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ElfFile::Read(void* into, std::size_t size, std::uint64_t offset) const {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before `size` bytes, which counts as a shortfall.
    if (n <= 0) return false;
    p += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

const Elf64_Shdr* ElfFile::FindSection(std::string_view name) const {
  if (!valid_ || header_.e_shstrndx >= sections_.size()) {
    return nullptr;
  }
  const Elf64_Shdr& names = sections_[header_.e_shstrndx];
  for (const Elf64_Shdr& section : sections_) {
    if (ReadString(names, section.sh_name) == name) {
      return &section;
    }
  }
  return nullptr;
}

std::vector<std::uint8_t> ElfFile::ReadSection(const Elf64_Shdr& section, std::uint64_t limit) const {
  std::vector<std::uint8_t> bytes;
  // SHT_NOBITS sections occupy no bytes in the file, and compressed ones would need unpacking, so
  // both give an empty result.
  if (section.sh_type == SHT_NOBITS || (section.sh_flags & SHF_COMPRESSED) != 0 || section.sh_size > limit) {
    return bytes;
  }
  bytes.resize(static_cast<std::size_t>(section.sh_size));
  if (!Read(bytes.data(), bytes.size(), section.sh_offset)) {
    bytes.clear();
  }
  return bytes;
}

std::string ElfFile::ReadString(const Elf64_Shdr& strings, std::uint64_t at) const {
  if (at >= strings.sh_size) return {};
  std::array<char, 1024> window{};
  const std::uint64_t room = strings.sh_size - at;
  const std::size_t size = room < window.size() ? static_cast<std::size_t>(room) : window.size();
  if (!Read(window.data(), size, strings.sh_offset + at)) return {};
  // strnlen cuts an unterminated string at the window or the section's end. For example, `at` 10
  // in a 15-byte section reads 5 bytes.
  return std::string(window.data(), strnlen(window.data(), size));
}

}  // namespace qmr::platform
