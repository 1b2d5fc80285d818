#include "platform/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/dwarf_lines.h"
#include "platform/elf_symbols.h"

namespace qmr::platform {

namespace {

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The executable's own entry may carry an empty file name; the kernel knows it.
std::string ExecutableName() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? BaseName(std::string_view(path, static_cast<std::size_t>(n))) : std::string();
}

std::string Demangled(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || demangled == nullptr) {
    return name;  // a C name, or no memory to demangle it: the raw name still says where
  }
  std::string text(demangled);
  std::free(demangled);
  return text;
}

// The loaded module whose segments hold an address. Found from the program
// headers of every loaded module rather than by the dynamic loader's own
// lookup, which knows nothing in a statically linked program.
struct Module {
  std::uintptr_t address = 0;
  bool found = false;
  bool isExecutable = false;  // the first module reported is the program itself
  std::uintptr_t loadBias = 0;
  const char* name = nullptr;
  std::size_t visited = 0;
};

int MatchModule(dl_phdr_info* info, std::size_t, void* argument) {
  auto* module = static_cast<Module*>(argument);
  const std::size_t index = module->visited++;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) {
      continue;
    }
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (module->address >= start && module->address - start < segment.p_memsz) {
      module->found = true;
      module->isExecutable = index == 0;
      module->loadBias = info->dlpi_addr;
      module->name = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

Module ModuleOf(std::uintptr_t address) {
  Module module;
  module.address = address;
  (void)::dl_iterate_phdr(MatchModule, &module);
  return module;
}

struct FrameCollector {
  void** addresses;
  std::size_t capacity;
  std::size_t count;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
  auto* collector = static_cast<FrameCollector*>(argument);
  collector->addresses[collector->count] = reinterpret_cast<void*>(::_Unwind_GetIP(context));
  return ++collector->count == collector->capacity ? _URC_END_OF_STACK : _URC_NO_REASON;
}

}  // namespace

__attribute__((noinline)) StackWalk CaptureStack(void** addresses, std::size_t capacity) {
  // The walk begins inside the machinery (this function, and whatever a
  // build's instrumentation puts around it); the caller's frame is the one
  // whose return address is ours.
  void* const caller = __builtin_return_address(0);
  constexpr std::size_t kLocal = 256;
  constexpr std::size_t kMachinery = 4;
  void* local[kLocal + kMachinery];
  const std::size_t asked = capacity < kLocal ? capacity : kLocal;
  FrameCollector collector{local, asked + kMachinery, 0};
  // The unwinder is linked into the program: nothing is loaded now, in the
  // middle of a failure that may be short of memory.
  (void)::_Unwind_Backtrace(CollectFrame, &collector);
  // The outermost frame may report no address at all.
  std::size_t total = collector.count;
  if (total > 1 && local[total - 1] == nullptr) {
    --total;
  }
  StackWalk walk;
  if (total == 0) {
    return walk;
  }
  std::size_t first = 0;
  while (first < total && first < kMachinery && local[first] != caller) {
    ++first;
  }
  if (first == total || local[first] != caller) {
    first = 1;  // no frame matched: leave out this function's own only
  }
  const std::size_t available = total > first ? total - first : 0;
  walk.count = available < asked ? available : asked;
  // A full array means the walk stopped for want of room, not at the outermost frame.
  walk.complete = walk.count > 0 && total < asked + kMachinery && available <= asked;
  for (std::size_t i = 0; i < walk.count; ++i) {
    addresses[i] = local[first + i];
  }
  return walk;
}

FrameDescription DescribeFrame(void* address, bool returnAddress) {
  FrameDescription frame;
  frame.address = reinterpret_cast<std::uintptr_t>(address);
  frame.pc = frame.address;
  // The call instruction lies before the return address; a call at the very
  // end of a routine (to a routine that never returns) would otherwise be
  // charged to the next one.
  const std::uintptr_t at = returnAddress ? frame.address - 1 : frame.address;
  void* const lookup = reinterpret_cast<void*>(at);
  const Module module = ModuleOf(at);
  if (!module.found) {
    return frame;
  }
  frame.imageBase = module.loadBias;
  frame.pc = frame.address - frame.imageBase;
  const bool named = module.name != nullptr && module.name[0] != '\0';
  frame.image = named ? BaseName(module.name) : ExecutableName();
  // The executable's entry may name it relative to a directory the program
  // has left; the kernel's link always leads to it.
  const char* path = module.isExecutable ? "/proc/self/exe" : module.name;
  const bool haveFile = path != nullptr && path[0] != '\0';
  // Exported names, where the program is dynamically linked at all.
  Dl_info info{};
  if (::dladdr(lookup, &info) == 0) {
    info = Dl_info{};
  }
  // The C library names a symbol only when the address lies within its
  // extent, so a routine that is not exported is not charged to the
  // exported one before it; the module's full symbol table may know it.
  if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
    frame.routine = Demangled(info.dli_sname);
    frame.routineOffset = frame.address - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
  } else if (haveFile) {
    if (const std::optional<ElfSymbol> symbol = FindFunctionSymbol(path, frame.imageBase, at)) {
      frame.routine = Demangled(symbol->name.c_str());
      frame.routineOffset = frame.address - symbol->start;
    }
  }
  if (haveFile) {
    if (const std::optional<SourceLine> source = FindSourceLine(path, frame.imageBase, at)) {
      frame.line = source->line != 0 ? std::to_string(source->line) : std::string();
      frame.source = source->file;
    }
  }
  return frame;
}

}  // namespace qmr::platform
