#pragma once
// The built-in message catalog: number, severity and text of every run-time
// message this program can raise, ordered by number.
#include "messages/message_arguments.h"
#include "messages/message_text.h"

namespace qmr {

struct CatalogEntry {
  int number;
  Severity severity;
  const char* text;  // printf-style: %d the unit number, %s the file name or text
};

// The entry of `number`, or nullptr when the catalog has none.
const CatalogEntry* FindMessage(int number);

// Appends the entry's text with its placeholders filled in.
void AppendMessageText(MessageText& out, const CatalogEntry& entry, const MessageArguments& arguments);

}  // namespace qmr
