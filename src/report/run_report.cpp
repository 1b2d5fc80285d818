#include "report/run_report.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/processor_features.h"
#include "platform/sleep_until_ended.h"
#include "records/statement_options.h"
#include "records/write_items.h"
#include "units/emit_record.h"
#include "units/open_unit.h"
#include "units/output_unit.h"
#include "units/report_completion.h"
#include "units/unit_table.h"
#include "console/console_unit.h"
#include "console/key_poll.h"
#include "run/control_events.h"
#include "run/run_time_error.h"
#include "statements/formatted_write.h"
#include "report/report_formats.h"
#include "report/report_statements.h"
#include "report/trim_trailing_blanks.h"

namespace qmr {

namespace {

constexpr std::size_t kFileNameLength = 260;

// The report's arithmetic runs with results and operands below the normal
// range taken as zero, where the processor supports it.
constexpr std::uint32_t kReportProcessorFeatures =
    platform::kFeatureFlushToZero | platform::kFeatureDenormalsAreZero;

// A fixed-length text: the literal, then blanks up to the full length.
std::array<char, kFileNameLength> FixedLengthText(std::string_view literal) {
  std::array<char, kFileNameLength> text;
  text.fill(' ');
  std::memcpy(text.data(), literal.data(), literal.size());
  return text;
}

void OpenResultFile(const std::array<char, kFileNameLength>& fileName) {
  constexpr std::string_view kStatus = "unknown";
  std::string failedName;
  const IoFailure result =
      OpenUnit(kResultUnit, fileName.data(), fileName.size(), kStatus.data(), kStatus.size(), &failedName);
  if (result) {
    FailIoStatement(kResultUnit, failedName, result.number, result.systemError);
  }
}

// Records held back for fewer writes go out before the console tells the
// user where the results are: the file is complete for the whole key wait,
// and a run killed during it keeps its report.
void WriteOutHeldRecords() {
  OutputUnit* unit = FindUnit(kResultUnit);
  if (unit == nullptr) {
    return;
  }
  if (const IoFailure result = FlushUnit(*unit)) {
    FailIoStatement(kResultUnit, unit->fileName, result.number, result.systemError);
  }
}

void WriteConsoleLines(const std::array<char, kFileNameLength>& fileName) {
  constexpr std::uint8_t kTextThenMore[] = {static_cast<std::uint8_t>(ItemKind::Character),
                                            kFormLengthAndAddress, kMoreItems, 0};
  constexpr std::uint8_t kTextThenEnd[] = {static_cast<std::uint8_t>(ItemKind::Character),
                                           kFormLengthAndAddress, kEndOfStatement, 0};
  constexpr std::string_view kWhere = " Fisier de rezultate: ";
  constexpr std::string_view kPrompt = " Apasa orice tasta";

  std::array<char, kFileNameLength> trimmed{};
  const std::size_t kept =
      TrimTrailingBlanks(trimmed.data(), trimmed.size(), fileName.data(), fileName.size());
  const CharacterArgument where{static_cast<std::int32_t>(kWhere.size()), kWhere.data()};
  const CharacterArgument name{static_cast<std::int32_t>(kept), trimmed.data()};
  FormattedWrite::Begin(kConsoleUnit, kStatementOptions, kTextThenMore, &where, formats::kFormat7.data());
  FormattedWrite::Transmit(kTextThenEnd, &name);

  const CharacterArgument prompt{static_cast<std::int32_t>(kPrompt.size()), kPrompt.data()};
  const ReportCompletion completion;
  FormattedWrite::Begin(kConsoleUnit, kStatementOptions, kTextThenEnd, &prompt, formats::kFormat8.data());
}

}  // namespace

int RunReport() {
  platform::InitProcessorFeatures(kReportProcessorFeatures);
  platform::EnableFlushToZero();
  // The run time's units are guarded by their own lock; there is no separate
  // thread-safe mode to switch on.

  const std::array<char, kFileNameLength> resultFileName = FixedLengthText("Dorurerur-QMR.rez");
  OpenResultFile(resultFileName);
  WriteReportStatements();
  WriteOutHeldRecords();
  WriteConsoleLines(resultFileName);
  // The key that ends the wait is left unread for whoever reads the console next.
  while ((KeyPending() & kKeyWaiting) == 0) {
    if (!KeyCanArrive()) {
      // No terminal at all, or one that has hung up: polling could never
      // end, it would only burn a processor until the process is ended from
      // outside (a hang-up ends it by itself unless ignored). The control
      // signals still end it from their own thread, as they do a poll.
      platform::SleepUntilEnded();
    }
    // A background job neither reads nor switches the terminal: it sleeps
    // until it is brought to the foreground.
    SleepWhileInBackground();
  }
  return 1;
}

}  // namespace qmr
