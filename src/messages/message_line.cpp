/*
 * Builds the message line of a run-time error from the catalog. AppendMessageLine looks the number
 * up once, writes the severity prefix through AppendSeverityPrefix, then the catalog text or a
 * fixed fallback, and ends with CR LF. SeverityOf makes the same severity decision without writing
 * anything.
 */
#include "messages/message_line.h"

#include "messages/message_catalog.h"

namespace qmr {

Severity SeverityOf(int number) {
  const CatalogEntry* entry = FindMessage(number);
  return entry != nullptr ? entry->severity : Severity::Severe;
}

void AppendSeverityPrefix(MessageText& out, Severity severity, int number) {
  switch (severity) {
    case Severity::None: out.Append("trovik: "); return;
    case Severity::Info: out.AppendFormatted("trovik: info (%i): ", number); return;
    case Severity::Warning: out.AppendFormatted("trovik: warning (%i): ", number); return;
    case Severity::Error: out.AppendFormatted("trovik: error (%i): ", number); return;
    case Severity::Severe: out.AppendFormatted("trovik: severe (%i): ", number); return;
  }
}

Severity AppendMessageLine(MessageText& out, int number, const MessageArguments& arguments) {
  const CatalogEntry* entry = FindMessage(number);
  // Same fallback as SeverityOf: a number missing from the catalog is reported as severe, with the
  // fallback text in place of the catalog text.
  const Severity severity = entry != nullptr ? entry->severity : Severity::Severe;
  AppendSeverityPrefix(out, severity, number);
  if (entry != nullptr) {
    AppendMessageText(out, *entry, arguments);
  } else {
    out.Append("unknown run-time error");
  }
  out.Append("\r\n");
  return severity;
}

}  // namespace qmr
