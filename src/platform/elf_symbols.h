#pragma once
// The full symbol table (.symtab) of a module file, for the routines that
// the dynamic symbol table does not export: functions in unnamed
// namespaces, static functions, and everything of an executable that was
// not linked with -rdynamic. Read from the file on disk; a stripped module
// has none.
#include <cstdint>
#include <optional>
#include <string>

namespace qmr::platform {

struct ElfSymbol {
  std::string name;          // as stored (mangled for C++)
  std::uintptr_t start = 0;  // the routine's address in the running process
};

// The function symbol of the module file at `path`, loaded at
// `loadAddress`, whose extent holds `address`. Nothing when the file cannot
// be read, has no symbol table, or no function symbol covers the address.
std::optional<ElfSymbol> FindFunctionSymbol(const char* path, std::uintptr_t loadAddress,
                                            std::uintptr_t address);

}  // namespace qmr::platform
