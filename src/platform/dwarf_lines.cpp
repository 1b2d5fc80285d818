#include "platform/dwarf_lines.h"

#include <string_view>
#include <vector>

#include "platform/elf_file.h"

namespace qmr::platform {

namespace {

// DWARF constants used by line tables.
constexpr std::uint8_t kLnsCopy = 1, kLnsAdvancePc = 2, kLnsAdvanceLine = 3, kLnsSetFile = 4,
                       kLnsConstAddPc = 8, kLnsFixedAdvancePc = 9;
constexpr std::uint8_t kLneEndSequence = 1, kLneSetAddress = 2, kLneDefineFile = 3;
constexpr std::uint64_t kLnctPath = 1;
constexpr std::uint64_t kFormBlock = 0x09, kFormData1 = 0x0b, kFormData2 = 0x05, kFormData4 = 0x06,
                        kFormData8 = 0x07, kFormData16 = 0x1e, kFormString = 0x08, kFormStrp = 0x0e,
                        kFormUdata = 0x0f, kFormLineStrp = 0x1f, kFormSdata = 0x0d, kFormStrx = 0x1a,
                        kFormStrx1 = 0x25, kFormStrx2 = 0x26, kFormStrx4 = 0x28;

// Reads little-endian values and LEB128 numbers from a byte range; any
// read past the end sets `ok` false and yields 0.
struct Cursor {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool ok = true;

  bool Has(std::uint64_t n) {
    if (ok && static_cast<std::uint64_t>(end - p) >= n) return true;
    ok = false;
    return false;
  }
  std::uint64_t Fixed(unsigned size) {
    if (!Has(size)) return 0;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value |= std::uint64_t{p[i]} << (8 * i);
    p += size;
    return value;
  }
  void Skip(std::uint64_t n) {
    if (Has(n)) p += n;
  }
  std::uint64_t Uleb() {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      if (!Has(1)) return 0;
      const std::uint8_t byte = *p++;
      if (shift < 64) value |= std::uint64_t{byte & 0x7fu} << shift;
      if ((byte & 0x80) == 0) return value;
    }
  }
  std::int64_t Sleb() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte = 0;
    do {
      if (!Has(1)) return 0;
      byte = *p++;
      if (shift < 64) value |= std::uint64_t{byte & 0x7fu} << shift;
      shift += 7;
    } while ((byte & 0x80) != 0);
    if (shift < 64 && (byte & 0x40) != 0) value |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(value);
  }
  std::string_view CString() {
    const std::uint8_t* start = p;
    while (p < end && *p != 0) ++p;
    if (p == end) {
      ok = false;
      return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    ++p;
    return text;
  }
};

std::string_view StringAt(std::span<const std::uint8_t> section, std::uint64_t offset) {
  if (offset >= section.size()) return {};
  Cursor cursor{section.data() + offset, section.data() + section.size()};
  return cursor.CString();
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

struct Sections {
  std::span<const std::uint8_t> lineStrings;
  std::span<const std::uint8_t> strings;
};

// Reads one attribute value of the given form; returns the text for string
// forms (empty for the others, and for indexed strings, which would need
// the string offsets of the compile unit).
std::string_view ReadForm(Cursor& cursor, std::uint64_t form, unsigned offsetSize, const Sections& sections) {
  switch (form) {
    case kFormString: return cursor.CString();
    case kFormLineStrp: return StringAt(sections.lineStrings, cursor.Fixed(offsetSize));
    case kFormStrp: return StringAt(sections.strings, cursor.Fixed(offsetSize));
    case kFormData1:
    case kFormStrx1: cursor.Skip(1); return {};
    case kFormData2:
    case kFormStrx2: cursor.Skip(2); return {};
    case kFormData4:
    case kFormStrx4: cursor.Skip(4); return {};
    case kFormData8: cursor.Skip(8); return {};
    case kFormData16: cursor.Skip(16); return {};
    case kFormUdata:
    case kFormStrx: cursor.Uleb(); return {};
    case kFormSdata: cursor.Sleb(); return {};
    case kFormBlock: cursor.Skip(cursor.Uleb()); return {};
    default: cursor.ok = false; return {};
  }
}

// The file names of a version 5 header's directory and file tables (the
// directories are read past; a traceback shows names without them).
bool ReadEntryTable(Cursor& cursor, unsigned offsetSize, const Sections& sections,
                    std::vector<std::string>* names) {
  const std::uint8_t formatCount = static_cast<std::uint8_t>(cursor.Fixed(1));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> formats;
  for (unsigned i = 0; i < formatCount && cursor.ok; ++i) {
    const std::uint64_t content = cursor.Uleb();
    const std::uint64_t form = cursor.Uleb();
    formats.emplace_back(content, form);
  }
  const std::uint64_t count = cursor.Uleb();
  if (formats.empty()) {
    // Entries of no fields take no bytes: a damaged count could not be
    // checked against the data and would run on for ever.
    return cursor.ok && count == 0;
  }
  for (std::uint64_t i = 0; i < count && cursor.ok; ++i) {
    std::string name;
    for (const auto& [content, form] : formats) {
      const std::string_view text = ReadForm(cursor, form, offsetSize, sections);
      if (content == kLnctPath) name = BaseName(text);
    }
    if (names != nullptr) names->push_back(std::move(name));
  }
  return cursor.ok;
}

struct LineHeader {
  std::uint16_t version = 0;
  std::uint8_t addressSize = 8;
  std::uint8_t minInstructionLength = 1;
  std::int8_t lineBase = 0;
  std::uint8_t lineRange = 0;
  std::uint8_t opcodeBase = 0;
  const std::uint8_t* standardLengths = nullptr;  // opcodeBase - 1 of them
  std::vector<std::string> files;                 // by file number (version 5 counts from 0, earlier from 1)
};

bool ReadHeader(Cursor& cursor, unsigned offsetSize, const Sections& sections, LineHeader& header) {
  header.version = static_cast<std::uint16_t>(cursor.Fixed(2));
  if (header.version < 2 || header.version > 5) return false;
  if (header.version >= 5) {
    header.addressSize = static_cast<std::uint8_t>(cursor.Fixed(1));
    cursor.Fixed(1);  // segment selector size
  }
  const std::uint64_t headerLength = cursor.Fixed(offsetSize);
  if (!cursor.Has(headerLength)) return false;
  Cursor program{cursor.p + headerLength, cursor.end};
  header.minInstructionLength = static_cast<std::uint8_t>(cursor.Fixed(1));
  if (header.version >= 4) cursor.Fixed(1);  // maximum operations per instruction: 1 on this processor
  cursor.Fixed(1);                           // default is_stmt
  header.lineBase = static_cast<std::int8_t>(cursor.Fixed(1));
  header.lineRange = static_cast<std::uint8_t>(cursor.Fixed(1));
  header.opcodeBase = static_cast<std::uint8_t>(cursor.Fixed(1));
  if (header.lineRange == 0 || header.opcodeBase == 0 || !cursor.Has(header.opcodeBase - 1u)) return false;
  header.standardLengths = cursor.p;
  cursor.Skip(header.opcodeBase - 1u);
  if (header.version >= 5) {
    if (!ReadEntryTable(cursor, offsetSize, sections, nullptr) ||
        !ReadEntryTable(cursor, offsetSize, sections, &header.files)) {
      return false;
    }
  } else {
    while (cursor.ok && !cursor.CString().empty()) {
    }
    header.files.emplace_back();  // file numbers count from 1
    for (;;) {
      const std::string_view name = cursor.CString();
      if (!cursor.ok || name.empty()) break;
      header.files.push_back(BaseName(name));
      cursor.Uleb();
      cursor.Uleb();
      cursor.Uleb();
    }
  }
  if (!cursor.ok) return false;
  cursor = program;
  return true;
}

// Line numbers come from the file: a damaged table may step them anywhere,
// so they wrap instead of overflowing (a wrapped line is later shown as 0).
void AdvanceLine(std::int64_t& line, std::int64_t delta) {
  line = static_cast<std::int64_t>(static_cast<std::uint64_t>(line) + static_cast<std::uint64_t>(delta));
}

// Runs one unit's line program; true (and `found`) when a row covers `value`.
bool RunProgram(Cursor cursor, LineHeader& header, std::uint64_t value, SourceLine& found) {
  std::uint64_t address = 0;
  std::uint64_t file = 1;
  std::int64_t line = 1;
  bool previousValid = false;
  std::uint64_t previousAddress = 0;
  std::uint64_t previousFile = 0;
  std::int64_t previousLine = 0;

  // A row covers the addresses from its own up to the next row's.
  auto row = [&](bool endOfSequence) {
    if (previousValid && previousAddress <= value && value < address) {
      found.file = previousFile < header.files.size() ? header.files[previousFile] : std::string();
      found.line =
          previousLine > 0 && previousLine <= 0xffffffff ? static_cast<std::uint32_t>(previousLine) : 0;
      return true;
    }
    previousValid = !endOfSequence;
    previousAddress = address;
    previousFile = file;
    previousLine = line;
    return false;
  };

  while (cursor.ok && cursor.p < cursor.end) {
    const std::uint8_t opcode = static_cast<std::uint8_t>(cursor.Fixed(1));
    if (opcode >= header.opcodeBase) {
      const unsigned adjusted = opcode - header.opcodeBase;
      address += (adjusted / header.lineRange) * header.minInstructionLength;
      AdvanceLine(line, header.lineBase + static_cast<int>(adjusted % header.lineRange));
      if (row(false)) return true;
      continue;
    }
    switch (opcode) {
      case 0: {
        const std::uint64_t length = cursor.Uleb();
        if (length == 0 || !cursor.Has(length)) return false;
        Cursor operands{cursor.p + 1, cursor.p + length};
        const std::uint8_t extended = cursor.p[0];
        cursor.p += length;
        if (extended == kLneEndSequence) {
          if (row(true)) return true;
          address = 0;
          file = 1;
          line = 1;
        } else if (extended == kLneSetAddress) {
          address = operands.Fixed(static_cast<unsigned>(length - 1 <= 8 ? length - 1 : 8));
        } else if (extended == kLneDefineFile) {
          header.files.push_back(BaseName(operands.CString()));
        }
        break;
      }
      case kLnsCopy:
        if (row(false)) return true;
        break;
      case kLnsAdvancePc: address += cursor.Uleb() * header.minInstructionLength; break;
      case kLnsAdvanceLine: AdvanceLine(line, cursor.Sleb()); break;
      case kLnsSetFile: file = cursor.Uleb(); break;
      case kLnsConstAddPc:
        address += ((255u - header.opcodeBase) / header.lineRange) * header.minInstructionLength;
        break;
      case kLnsFixedAdvancePc: address += cursor.Fixed(2); break;
      default:
        // Other standard opcodes (columns, flags, ISA) do not move the row;
        // their operands are LEB128 numbers, as many as the header says.
        for (unsigned i = 0; i < header.standardLengths[opcode - 1]; ++i) cursor.Uleb();
        break;
    }
  }
  return false;
}

}  // namespace

std::optional<SourceLine> LookUpSourceLine(std::span<const std::uint8_t> debugLine,
                                           std::span<const std::uint8_t> lineStrings,
                                           std::span<const std::uint8_t> strings, std::uint64_t value) {
  const Sections sections{lineStrings, strings};
  Cursor units{debugLine.data(), debugLine.data() + debugLine.size()};
  while (units.ok && units.p < units.end) {
    unsigned offsetSize = 4;
    std::uint64_t length = units.Fixed(4);
    if (length == 0xffffffff) {
      offsetSize = 8;
      length = units.Fixed(8);
    }
    if (!units.Has(length) || length == 0) break;
    Cursor unit{units.p, units.p + length};
    units.p += length;
    LineHeader header;
    if (!ReadHeader(unit, offsetSize, sections, header)) continue;
    SourceLine found;
    if (RunProgram(unit, header, value, found)) return found;
  }
  return std::nullopt;
}

std::optional<SourceLine> FindSourceLine(const char* path, std::uintptr_t loadAddress,
                                         std::uintptr_t address) {
  const ElfFile file(path);
  if (!file.Valid()) return std::nullopt;
  const Elf64_Shdr* lines = file.FindSection(".debug_line");
  if (lines == nullptr) return std::nullopt;
  // Far larger than any table of this program; a limit keeps a damaged
  // header from asking for gigabytes.
  constexpr std::uint64_t kLimit = 256u << 20;
  const std::vector<std::uint8_t> debugLine = file.ReadSection(*lines, kLimit);
  std::vector<std::uint8_t> lineStrings;
  std::vector<std::uint8_t> strings;
  if (const Elf64_Shdr* section = file.FindSection(".debug_line_str"))
    lineStrings = file.ReadSection(*section, kLimit);
  if (const Elf64_Shdr* section = file.FindSection(".debug_str"))
    strings = file.ReadSection(*section, kLimit);
  const std::uintptr_t bias = file.Header().e_type == ET_DYN ? loadAddress : 0;
  if (address < bias) return std::nullopt;
  return LookUpSourceLine(debugLine, lineStrings, strings, address - bias);
}

}  // namespace qmr::platform
