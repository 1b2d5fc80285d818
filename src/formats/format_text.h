#pragma once
// The format-text compiler for the run time: a format as people write it,
// "(A, 1P, E15.6)", into the byte code of format_program.h that the walk
// executes, with a message when the text is not a format. The rules of the
// text and the byte code it gives are those of the one compiler in
// <qmr/detail/format_compiler.h>, which the library's literal formats run
// while a program compiles; so "(A, 1P, E15.6)" compiles to the report's
// own program:
//   36000000 48000100 0A000000 01000000 01000000 1F000006 01000000 0F000000 37000000
//
// Accepted, letters in either case, blanks ignored outside literal text
// (inside numbers and keywords too: "(I 1 0)" is "(I10)"):
//   [r]A  [r]Aw  [r]Iw[.m]  [r]Bw[.m]  [r]Ow[.m]  [r]Zw[.m]  [r]Lw
//   [r]Fw.d  [r]Ew.d[Ee]  [r]Dw.d  [r]ENw.d[Ee]  [r]ESw.d[Ee]  [r]Gw.d[Ee]
//   nX  Tn  TLn  TRn  'text' or "text" (a doubled quote stands for one)
//   [r]/  :  kP  SP  SS  S  RU RD RZ RN RC RP  DC DP  BN BZ
//   [r](...) groups, nested at most kMaxFormatGroupDepth deep.
// Items are separated by commas; as usual the comma may be left out after
// kP and before or after "/" and ":" ("(1PE15.6)", "(A/A)").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <qmr/detail/format_compiler.h>

namespace qmr {

struct FormatCompilation {
  std::vector<std::uint8_t> program;  // empty when the text is not a format
  // 1-based column of the character where the text went wrong, 0 when it
  // compiled; `message` says what is wrong and ends "at column N".
  std::int32_t column = 0;
  std::string message;
  bool ok() const { return column == 0; }
};

FormatCompilation CompileFormatText(std::string_view text);

// What a fault of the compiler means, in words, ending "at column N".
std::string FormatFaultMessage(const detail::FormatFault& fault);

}  // namespace qmr
