/*
 * The run-time message catalog is a constant array sorted by error number, and entries are found
 * in it by binary search. FindMessage gives the entry for a number, or null when the number has
 * none. AppendMessageText then expands that entry's text into a MessageText, filling %d with the
 * unit number and %s with a text or a file name.
 */
#include "messages/message_catalog.h"

#include <algorithm>
#include <array>

#include "record_area/run_time_error_numbers.h"

namespace qmr {

namespace {

// Entries must stay in ascending number order, because FindMessage relies on lower_bound. The
// static_assert below rejects an unsorted table at compile time, so a new message has to go at its
// numeric place.
constexpr std::array kCatalog{
    CatalogEntry{kErrorAccessDenied, Severity::Severe, "permission to access file denied, unit %d, file %s"},
    CatalogEntry{kErrorFileExists, Severity::Severe, "cannot overwrite existing file, unit %d, file %s"},
    CatalogEntry{kErrorClose, Severity::Severe, "CLOSE error, unit %d, file %s"},
    CatalogEntry{kErrorFileNotFound, Severity::Severe, "file not found, unit %d, file %s"},
    CatalogEntry{kErrorOpenFailure, Severity::Severe, "open failure, unit %d, file %s"},
    CatalogEntry{kErrorWrite, Severity::Severe, "error during write, unit %d, file %s"},
    CatalogEntry{kErrorInsufficientMemory, Severity::Severe, "insufficient virtual memory"},
    CatalogEntry{kErrorNoSuchDevice, Severity::Severe, "no such device, unit %d, file %s"},
    CatalogEntry{kErrorFileName, Severity::Severe, "file name specification error, unit %d, file %s"},
    CatalogEntry{kErrorOpenKeyword, Severity::Severe,
                 "keyword value error in OPEN statement, unit %d, file %s"},
    CatalogEntry{kErrorReadOnly, Severity::Severe, "write to READONLY file, unit %d, file %s"},
    CatalogEntry{kErrorFormatKind, Severity::Severe, "format/variable-type mismatch, unit %d, file %s"},
    CatalogEntry{kErrorFormatSyntax, Severity::Severe, "syntax error in format, unit %d, file %s"},
    CatalogEntry{kErrorOutputConversion, Severity::Error, "output conversion error, unit %d, file %s"},
    CatalogEntry{kErrorRecordOverflow, Severity::Severe,
                 "output statement overflows record, unit %d, file %s"},
    CatalogEntry{kErrorRecordLengthSyntax, Severity::Severe,
                 "TROV_FMT_RECL environment variable has erroneous syntax"},
    CatalogEntry{kErrorFormatNoDataDescriptor, Severity::Severe,
                 "there is no data-edit-descriptor in a format, unit %d, file %s"},
    CatalogEntry{kErrorBlockSizeSyntax, Severity::Severe,
                 "TROV_BLOCKSIZE environment variable has erroneous syntax"},
    CatalogEntry{kErrorBufferCountSyntax, Severity::Severe,
                 "TROV_BUFFERCOUNT environment variable has erroneous syntax"},
    CatalogEntry{kExceptionAccessViolation, Severity::Severe, "Program Exception - access violation"},
    CatalogEntry{kExceptionStackOverflow, Severity::Severe, "Program Exception - stack overflow"},
    CatalogEntry{kExceptionBusError, Severity::Severe, "Program Exception - bus error"},
    CatalogEntry{kExceptionIllegalInstruction, Severity::Severe, "Program Exception - illegal instruction"},
    CatalogEntry{kExceptionIntegerDivideByZero, Severity::Severe,
                 "Program Exception - integer divide by zero"},
    CatalogEntry{kExceptionArithmeticTrap, Severity::Severe, "Program Exception - arithmetic trap"},
    CatalogEntry{kWarningTerminatorSyntax, Severity::Warning,
                 "TRV_FMT_TERMINATOR environment variable has erroneous syntax, it is ignored"},
    CatalogEntry{kErrorControlEvent, Severity::Error, "program aborting due to %s event"},
    CatalogEntry{kErrorUnformattedUnit, Severity::Severe,
                 "formatted I/O to unit open for unformatted transfers, unit %d, file %s"},
    CatalogEntry{kErrorDirectAccessUnit, Severity::Severe,
                 "sequential-access I/O to unit open for direct access, unit %d, file %s"},
};

static_assert(std::is_sorted(kCatalog.begin(), kCatalog.end(),
                             [](const CatalogEntry& a, const CatalogEntry& b) {
                               return a.number < b.number;
                             }));

}  // namespace

// lower_bound finds the first entry whose number is not below the one asked for, and that entry is
// a hit only if its number is equal. A number missing from the table lands on the next larger
// entry, or on the end, and gives nullptr.
const CatalogEntry* FindMessage(int number) {
  const auto* it = std::lower_bound(kCatalog.begin(), kCatalog.end(), number,
                                    [](const CatalogEntry& e, int n) { return e.number < n; });
  return it != kCatalog.end() && it->number == number ? it : nullptr;
}

// The text is walked once, copying the literal runs between placeholders. Only %d and %s are
// placeholders; any other % is copied as is, and a % at the very end is too, since p[1] is then
// the terminator. %s takes arguments.text when it is non-empty and the file name otherwise. For
// example, "file not found, unit %d, file %s" with unit 7 gives "file not found, unit 7, file "
// followed by the name as AppendEscaped writes it.
void AppendMessageText(MessageText& out, const CatalogEntry& entry, const MessageArguments& arguments) {
  const char* literal = entry.text;
  const char* p = entry.text;
  for (; *p != '\0'; ++p) {
    if (p[0] != '%' || (p[1] != 'd' && p[1] != 's')) {
      continue;
    }
    out.Append(std::string_view(literal, static_cast<std::size_t>(p - literal)));
    if (p[1] == 'd') {
      out.AppendFormatted("%d", static_cast<int>(arguments.unitNumber));
    } else {
      out.AppendEscaped(arguments.text.empty() ? arguments.fileName : arguments.text);
    }
    // This steps past the placeholder's letter, so the next literal run starts just after it. The
    // final run is appended after the loop.
    ++p;
    literal = p + 1;
  }
  out.Append(std::string_view(literal, static_cast<std::size_t>(p - literal)));
}

}  // namespace qmr
