#pragma once
// The message line of a run-time error: the severity prefix with the
// number, the catalog text with its arguments, and CR LF.
//
//   severe 38, unit 1, "/tmp/r/Dorurerur-QMR.rez" ->
//   "trovik: severe (38): error during write, unit 1, file /tmp/r/Dorurerur-QMR.rez\r\n"
#include "messages/message_arguments.h"
#include "messages/message_text.h"

namespace qmr {

// The catalog severity of `number`; a number the catalog lacks counts as
// severe, so that nothing unknown lets the run go on.
Severity SeverityOf(int number);

// Appends the severity prefix alone: "trovik: " for severity 0, else
// "trovik: <word> (<number>): ".
void AppendSeverityPrefix(MessageText& out, Severity severity, int number);

// Appends the whole message line and returns the message's severity.
Severity AppendMessageLine(MessageText& out, int number, const MessageArguments& arguments);

}  // namespace qmr
