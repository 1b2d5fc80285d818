// The traceback text: its fixed header, the layout of a frame line (widths,
// cutting, "Unknown"), the verbose blocks, the broken-walk line, and a walk
// of this very thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/traceback_layout.h"
#include "messages/message_text.h"
#include "messages/traceback.h"

namespace qmr {

// A routine that raises a failure and the reporting helper it calls, kept out
// of line and outside the anonymous namespace so that their frames and names
// show plainly.
std::size_t g_tracebackSink = 0;

// Kept out of line so it has a frame of its own. The second argument asks for the verbose form.
// The third is the address the walk should begin at. Given its own return address, which points
// into TracebackTestRaiser, the walk begins at the raiser.
__attribute__((noinline)) std::string TracebackTestReporter(bool nameTheRaiser) {
  MessageText text;
  // Its address lies in data rather than among the stack's return addresses, so the walk never
  // meets it and drops no frames.
  static const int elsewhere = 0;
  AppendCurrentTraceback(text, true, nameTheRaiser ? __builtin_return_address(0) : &elsewhere);
  return std::string(text.View());
}

// The frame the traceback should begin at when nameTheRaiser is true.
__attribute__((noinline)) std::string TracebackTestRaiser(bool nameTheRaiser) {
  std::string text = TracebackTestReporter(nameTheRaiser);
  // Without work after the call, the compiler could turn it into a tail jump. The raiser's frame
  // would then vanish and the return address would point into the test instead.
  g_tracebackSink += text.size();  // keeps the call from becoming a jump
  return text;
}

namespace {

using platform::FrameDescription;

// The column widths are 19, 10, 19, 12 and 19, which sum to 79; the line feed makes 80, the offset
// where the walk test starts reading frame lines.
constexpr const char* kHeader =
    "Image              PC        Routine            Line        Source             \n";

// The image base is fixed and the address is the base plus pc. The PC column must show the pc, the
// offset in the image: pc 0x1A2B4 prints as 0001A2B4, not 0041A2B4.
FrameDescription Frame(std::string image, std::uintptr_t pc, std::string routine, std::string line,
                       std::string source) {
  FrameDescription frame;
  frame.image = std::move(image);
  frame.pc = pc;
  frame.imageBase = 0x400000;
  frame.address = 0x400000 + pc;
  frame.routine = std::move(routine);
  frame.line = std::move(line);
  frame.source = std::move(source);
  return frame;
}

// The static text is cleared on each call and copied out, so the results of earlier calls are not
// disturbed.
std::string Traceback(const std::vector<FrameDescription>& frames, bool complete, bool verbose) {
  static MessageText text;
  text.Clear();
  AppendTraceback(text, frames, complete, verbose);
  return std::string(text.View());
}

// With no frames and a complete walk, only the header is written.
TEST(Traceback, HeaderIsSeventyNineCharactersAndALineFeed) {
  const std::string text = Traceback({}, true, false);
  EXPECT_EQ(text, kHeader);
  EXPECT_EQ(text.size(), 80u);
}

TEST(Traceback, FrameLinesKeepTheirColumns) {
  struct Case {
    FrameDescription frame;
    const char* line;
  };
  // Each column is the field plus two spaces. The image and routine are cut to 17 and
  // left-aligned, the PC is 8 hex digits, and the line number is right-aligned in 10. The source
  // column is last and uncut.
  const Case cases[] = {
      {Frame("qmr", 0x1A2B4, "main", "42", "main.cpp"),
       "qmr                0001A2B4  main                       42  main.cpp\n"},
      // Image and routine are cut to 17 characters, the line to 10; the
      // source keeps its whole length.
      {Frame("libverylongname.so.6", 0xABCDEF01, "qmr::ReportRunTimeError(int)", "12345678901234",
             "a_source_file_with_a_long_name.cpp"),
       "libverylongname.s  ABCDEF01  qmr::ReportRunTim  1234567890  a_source_file_with_a_long_name.cpp\n"},
      // Nothing known but the module and the offset.
      {Frame("libc.so.6", 0x2724A, "", "", ""),
       "libc.so.6          0002724A  Unknown               Unknown  Unknown\n"},
      {Frame("", 0, "", "", ""), "Unknown            00000000  Unknown               Unknown  Unknown\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Traceback({c.frame}, true, false), std::string(kHeader) + c.line);
  }
}

// Frames print in the order given. An incomplete walk adds a blank line and the termination line,
// even with no frames at all.
TEST(Traceback, FramesInOrderAndTheBrokenWalk) {
  const std::vector<FrameDescription> frames = {Frame("qmr", 0x10, "inner", "", ""),
                                                Frame("qmr", 0x20, "outer", "", "")};
  const std::string complete = Traceback(frames, true, false);
  const std::string lines = std::string(kHeader) +
                            "qmr                00000010  inner                 Unknown  Unknown\n"
                            "qmr                00000020  outer                 Unknown  Unknown\n";
  EXPECT_EQ(complete, lines);
  EXPECT_EQ(Traceback(frames, false, false), lines + "\nStack trace terminated abnormally.\n");
  EXPECT_EQ(Traceback({}, false, false), std::string(kHeader) + "\nStack trace terminated abnormally.\n");
}

// The verbose form drops the header. It numbers blocks from 0 and shows Unknown without an offset
// for a routine with no name. After the last block's Source line come two blank lines, then the
// termination line.
TEST(Traceback, VerboseFormHasABlockPerFrame) {
  const std::vector<FrameDescription> frames = {Frame("qmr", 0x10, "inner", "7", "a.cpp"),
                                                Frame("libc.so.6", 0x20, "", "", "")};
  const std::string text = Traceback(frames, false, true);
  const std::string intro = "\n\nTraceback symbolic or hex stack dump follows:\n\n";
  ASSERT_EQ(text.substr(0, intro.size()), intro);
  EXPECT_EQ(text.find("Image              PC"), std::string::npos) << "no header in the verbose form";
  const std::size_t first = text.find("--------- Frame # 0\n");
  const std::size_t second = text.find("--------- Frame # 1\n");
  // The first block starts immediately after the introduction, with nothing between them.
  ASSERT_EQ(first, intro.size());
  ASSERT_NE(second, std::string::npos);
  const std::string block0 = text.substr(first, second - first);
  const std::string block1 = text.substr(second);
  EXPECT_NE(block0.find("Image:          qmr\n"), std::string::npos) << block0;
  EXPECT_NE(block0.find("PC:             00000010\n"), std::string::npos) << block0;
  EXPECT_NE(block0.find("Routine:        inner + 0x0\n"), std::string::npos) << block0;
  EXPECT_NE(block0.find("Line:           7\n"), std::string::npos) << block0;
  EXPECT_NE(block0.find("Source:         a.cpp\n"), std::string::npos) << block0;
  EXPECT_NE(block1.find("Image:          libc.so.6\n"), std::string::npos) << block1;
  EXPECT_NE(block1.find("Routine:        Unknown\n"), std::string::npos) << block1;
  const std::string broken = "Source:         Unknown\n\n\nStack trace terminated abnormally.\n";
  EXPECT_EQ(text.substr(text.size() - broken.size()), broken);
}

// 400 frames of the header form exceed the limit. Both forms stop exactly at kMessageLimit, and
// the header form is the uncut text's prefix, cut mid-line with no marker.
TEST(Traceback, ADeepStackIsCutAtTheMessageLimit) {
  std::vector<FrameDescription> frames;
  std::string uncut = kHeader;
  for (int i = 0; i < 400; ++i) {
    frames.push_back(Frame("qmr", 0x1000 + i, "f", "", ""));
    char line[128];
    std::snprintf(line, sizeof line, "qmr                %08X  f                     Unknown  Unknown\n",
                  0x1000 + i);
    uncut += line;
  }
  for (const bool verbose : {false, true}) {
    const std::string text = Traceback(frames, false, verbose);
    ASSERT_EQ(text.size(), kMessageLimit) << verbose;
    if (!verbose) {
      EXPECT_EQ(text, uncut.substr(0, kMessageLimit));
    }
  }
  // The line of the message counts against the same limit.
  MessageText text;
  // Text already holding limit minus 10 bytes takes only the header's first 10 bytes.
  text.Append(std::string(kMessageLimit - 10, 'm'));
  AppendTraceback(text, frames, true, false);
  EXPECT_EQ(text.View().substr(kMessageLimit - 10), std::string(kHeader).substr(0, 10));
}

// The routine in the first frame block of a verbose traceback.
std::string FirstRoutine(const std::string& verbose) {
  const std::string label = "Routine:        ";
  const std::size_t at = verbose.find(label);
  if (at == std::string::npos) return "";
  const std::size_t start = at + label.size();
  // If no " + 0x" follows, find gives npos and substr takes the rest of the text.
  return verbose.substr(start, verbose.find(" + 0x", start) - start);
}

TEST(Traceback, StartsAtTheRoutineThatRaisedTheFailure) {
  const std::string raised = TracebackTestRaiser(true);
  // The routine is matched by prefix because the printed name may carry its parameter list.
  EXPECT_EQ(FirstRoutine(raised).rfind("qmr::TracebackTestRaiser", 0), 0u) << raised;
  // An address the walk does not meet leaves the reporting frames in.
  const std::string unmet = TracebackTestRaiser(false);
  // Without a met address, the walk begins inside the reporting code, at AppendCurrentTraceback
  // itself.
  EXPECT_EQ(FirstRoutine(unmet).rfind("qmr::AppendCurrentTraceback(", 0), 0u) << unmet;
}

TEST(Traceback, WalkOfThisThread) {
  MessageText text;
  AppendCurrentTraceback(text, false);
  const std::string trace(text.View());
  ASSERT_EQ(trace.substr(0, 80), kHeader);
  std::size_t lines = 0;
  bool sawTestProgram = false;
  bool sawLibc = false;
  // Lines after the 80-byte header are read one at a time. Blank lines and the termination line
  // are skipped, and a last piece without a line feed is never read.
  for (std::size_t start = 80, end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string one = trace.substr(start, end - start);
    if (one.empty() || one == "Stack trace terminated abnormally.") continue;
    EXPECT_TRUE(test::IsTracebackFrameLine(one)) << one;
    // The image column holds at most 17 characters, so the test program's image is matched by its
    // first 17.
    sawTestProgram |= one.rfind("messages_tracebac", 0) == 0;
    sawLibc |= one.rfind("libc.so", 0) == 0;
    ++lines;
  }
  // This test, gtest's runner, main and the C library's start at least.
  EXPECT_GE(lines, 4u) << trace;
  EXPECT_TRUE(sawTestProgram) << trace;
  EXPECT_TRUE(sawLibc) << trace;
}

}  // namespace
}  // namespace qmr
