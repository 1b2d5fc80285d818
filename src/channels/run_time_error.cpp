#include "channels/run_time_error.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "channels/message_catalog.h"
#include "channels/output_unit.h"
#include "platform/file_system.h"

namespace qmr {

namespace {

void WriteToStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string Prefix(Severity severity, int number) {
  switch (severity) {
    case Severity::None: return "trovik: ";
    case Severity::Info: return "trovik: info (" + std::to_string(number) + "): ";
    case Severity::Warning: return "trovik: warning (" + std::to_string(number) + "): ";
    case Severity::Error: return "trovik: error (" + std::to_string(number) + "): ";
    case Severity::Severe: break;
  }
  return "trovik: severe (" + std::to_string(number) + "): ";
}

}  // namespace

void ReportRunTimeError(int number, const MessageArguments& arguments) {
  const CatalogEntry* entry = FindMessage(number);
  const Severity severity = entry != nullptr ? entry->severity : Severity::Severe;
  std::string line = Prefix(severity, number);
  line += entry != nullptr ? FormatMessageText(*entry, arguments) : "unknown run-time error";
  line += "\r\n";
  WriteToStandardError(line);
  if (severity == Severity::Severe) {
    closeAllUnits();
    ::_exit(number);
  }
}

void FailIoStatement(std::int32_t unitNumber, std::string_view fileName, int number, int systemError) {
  if (systemError != 0) {
    WriteToStandardError("trovik: " + platform::SystemErrorText(systemError) + "\n");
  }
  ReportRunTimeError(number, MessageArguments{unitNumber, fileName, {}});
}

}  // namespace qmr
