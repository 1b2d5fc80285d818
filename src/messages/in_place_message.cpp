/*
 * Run-time messages are written here from static buffers instead of the stack or the heap, so that
 * they can be reported from signal context. A message line is built into one shared MessageText
 * and appended to the diagnostic log when one is set. It is then turned into text-mode bytes for
 * standard error unless display is disabled. Both reports reuse the same buffers, so two of them
 * must never run at once.
 */
#include "messages/in_place_message.h"

#include <mutex>
#include <string_view>

#include "platform/diagnostic_output.h"
#include "platform/file_system.h"
#include "settings/diagnostic_settings.h"
#include "units/unit_closing.h"
#include "messages/message_line.h"
#include "messages/message_text.h"
#include "messages/text_mode.h"

namespace qmr {

namespace {

// Buffers of their own, outside any stack: the main thread may be stopped
// inside the allocator, or halfway through building another message.
MessageText g_inPlaceMessage;
char g_inPlaceDisplayBytes[TextModeCapacity(kMessageLimit)];

// With logged false, both the log and the display-disabled check are skipped, so the system-error
// line always reaches standard error.
void WriteInPlace(std::string_view text, bool logged) {
  if (logged) {
    if (const char* log = DiagnosticLogFile()) {
      (void)platform::AppendToFile(log, text.data(), text.size());
    }
    if (DiagnosticDisplayDisabled()) {
      return;
    }
  }
  const std::size_t size = TextModeBytes(text, g_inPlaceDisplayBytes);
  platform::WriteStandardError(g_inPlaceDisplayBytes, size);
}

}  // namespace

void PrepareMessageStream() {
  static std::once_flag once;
  // call_once makes the redirect happen at most once per process; a failed redirect is ignored and
  // messages stay on the old stream.
  std::call_once(once, [] {
    if (const char* file = StandardErrorFile()) {
      (void)platform::RedirectStandardError(file);
    }
  });
}

void ReportRunTimeErrorInPlace(int number, const MessageArguments& arguments) {
  PrepareMessageStream();
  g_inPlaceMessage.Clear();
  AppendMessageLine(g_inPlaceMessage, number, arguments);
  WriteInPlace(g_inPlaceMessage.View(), /*logged=*/true);
}

void ReportCloseFailureInPlace(const CloseFailure& failure) {
  if (failure.result.systemError != 0) {
    g_inPlaceMessage.Clear();
    const char* text = platform::SystemErrorTextInPlace(failure.result.systemError);
    g_inPlaceMessage.Append("trovik: ");
    g_inPlaceMessage.Append(text != nullptr ? text : "Unknown error");
    g_inPlaceMessage.Append("\n");
    WriteInPlace(g_inPlaceMessage.View(), /*logged=*/false);
  }
  ReportRunTimeErrorInPlace(failure.result.number,
                            MessageArguments{failure.unitNumber, failure.fileName, {}});
}

}  // namespace qmr
