/*
 * Keeps the run-time messages in a table sorted by number, finds an entry by binary search, and
 * turns an entry's text into message text by filling in its %d and %s placeholders. FindMessage
 * gives the entry, or nullptr, that AppendMessageText then expands; the static_assert keeps the
 * table in the order the search relies on.
 */
#include "channels/message_catalog.h"

#include <algorithm>
#include <array>

namespace qmr {

namespace {

// Numbers must stay ascending and distinct: the lookup below takes the first entry not below the
// number sought.
constexpr std::array kCatalog{
    CatalogEntry{9, Severity::Severe, "permission to access file denied, unit %d, file %s"},
    CatalogEntry{10, Severity::Severe, "cannot overwrite existing file, unit %d, file %s"},
    CatalogEntry{28, Severity::Severe, "CLOSE error, unit %d, file %s"},
    CatalogEntry{29, Severity::Severe, "file not found, unit %d, file %s"},
    CatalogEntry{30, Severity::Severe, "open failure, unit %d, file %s"},
    CatalogEntry{38, Severity::Severe, "error during write, unit %d, file %s"},
    CatalogEntry{41, Severity::Severe, "insufficient virtual memory"},
    CatalogEntry{42, Severity::Severe, "no such device, unit %d, file %s"},
    CatalogEntry{43, Severity::Severe, "file name specification error, unit %d, file %s"},
    CatalogEntry{45, Severity::Severe, "keyword value error in OPEN statement, unit %d, file %s"},
    CatalogEntry{47, Severity::Severe, "write to READONLY file, unit %d, file %s"},
    CatalogEntry{61, Severity::Severe, "format/variable-type mismatch, unit %d, file %s"},
    CatalogEntry{62, Severity::Severe, "syntax error in format, unit %d, file %s"},
    CatalogEntry{63, Severity::Error, "output conversion error, unit %d, file %s"},
    CatalogEntry{66, Severity::Severe, "output statement overflows record, unit %d, file %s"},
    CatalogEntry{99, Severity::Severe, "TROV_FMT_RECL environment variable has erroneous syntax"},
    CatalogEntry{105, Severity::Severe, "there is no data-edit-descriptor in a format, unit %d, file %s"},
    CatalogEntry{106, Severity::Severe, "TROV_BLOCKSIZE environment variable has erroneous syntax"},
    CatalogEntry{107, Severity::Severe, "TROV_BUFFERCOUNT environment variable has erroneous syntax"},
    CatalogEntry{110, Severity::Severe, "Program Exception - access violation"},
    CatalogEntry{111, Severity::Severe, "Program Exception - stack overflow"},
    CatalogEntry{112, Severity::Severe, "Program Exception - bus error"},
    CatalogEntry{113, Severity::Severe, "Program Exception - illegal instruction"},
    CatalogEntry{114, Severity::Severe, "Program Exception - integer divide by zero"},
    CatalogEntry{115, Severity::Severe, "Program Exception - arithmetic trap"},
    CatalogEntry{180, Severity::Warning, "TRV_FMT_TERMINATOR environment variable has erroneous syntax, it is ignored"},
    CatalogEntry{200, Severity::Error, "program aborting due to %s event"},
    CatalogEntry{257, Severity::Severe, "formatted I/O to unit open for unformatted transfers, unit %d, file %s"},
    CatalogEntry{259, Severity::Severe, "sequential-access I/O to unit open for direct access, unit %d, file %s"},
};

// Checked at compile time, so an entry added out of order stops the build instead of making
// lookups miss.
static_assert(std::is_sorted(kCatalog.begin(), kCatalog.end(),
                             [](const CatalogEntry& a, const CatalogEntry& b) { return a.number < b.number; }));

}  // namespace

const CatalogEntry* FindMessage(int number) {
  // For 40 this lands on the entry for 41, and for any number above 259 on end().
  const auto* it = std::lower_bound(kCatalog.begin(), kCatalog.end(), number,
                                    [](const CatalogEntry& e, int n) { return e.number < n; });
  // The number must match exactly, so 40 gives nullptr, as does any number not in the table.
  return it != kCatalog.end() && it->number == number ? it : nullptr;
}

void AppendMessageText(MessageText& out, const CatalogEntry& entry, const MessageArguments& arguments) {
  const char* literal = entry.text;
  const char* p = entry.text;
  for (; *p != '\0'; ++p) {
    // Only %d and %s are placeholders; any other '%' stays in the literal run, and a '%' just
    // before the terminator is safe because p[1] is then '\0'.
    if (p[0] != '%' || (p[1] != 'd' && p[1] != 's')) {
      continue;
    }
    out.Append(std::string_view(literal, static_cast<std::size_t>(p - literal)));
    if (p[1] == 'd') {
      out.AppendFormatted("%d", static_cast<int>(arguments.unitNumber));
    } else {
      // For example, "program aborting due to %s event" gets `text`, while a unit message with
      // empty `text` gets the file name.
      out.Append(arguments.text.empty() ? arguments.fileName : arguments.text);
    }
    ++p;
    // Skips the placeholder's letter. For "CLOSE error, unit %d, file %s" with unit 1, the output
    // so far is "CLOSE error, unit 1".
    literal = p + 1;
  }
  // The run after the last placeholder; it is empty when the text ends with one.
  out.Append(std::string_view(literal, static_cast<std::size_t>(p - literal)));
}

}  // namespace qmr
