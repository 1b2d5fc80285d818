/*
 * Formats stack frames as traceback text. AppendCurrentTraceback captures return addresses, drops
 * the frames below startAt, describes each remaining frame and hands them to AppendTraceback.
 * AppendTraceback writes a header or a banner, then one line or one block per frame through the
 * helpers. Every write goes through MessageText, so text past its limit is cut rather than
 * growing.
 */
#include "messages/traceback.h"

#include <array>
#include <vector>

namespace qmr {

namespace {

// Empty fields print as "Unknown"; the returned pointer is valid only while text lives.
const char* OrUnknown(const std::string& text) { return text.empty() ? "Unknown" : text.c_str(); }

void AppendHeader(MessageText& out) {
  // Header widths 19, 10, 19 and 12 equal each frame-line field plus its two-space gap: 17+2, 8+2,
  // 17+2 and 10+2.
  out.AppendFormatted("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line",
                      "Source");
}

void AppendLine(MessageText& out, const platform::FrameDescription& frame) {
  out.AppendFormatted("%-17.17s  %8.8llX  %-17.17s  %10.10s  %s\n", OrUnknown(frame.image),
                      static_cast<unsigned long long>(frame.pc), OrUnknown(frame.routine),
                      OrUnknown(frame.line), OrUnknown(frame.source));
}

void AppendBlock(MessageText& out, std::size_t number, const platform::FrameDescription& frame) {
  out.AppendFormatted("--------- Frame # %zu\n", number);
  out.AppendFormatted("Image:          %s\n", OrUnknown(frame.image));
  out.AppendFormatted("Image base:     %016llX\n", static_cast<unsigned long long>(frame.imageBase));
  out.AppendFormatted("PC:             %8.8llX\n", static_cast<unsigned long long>(frame.pc));
  out.AppendFormatted("Address:        %016llX\n", static_cast<unsigned long long>(frame.address));
  if (frame.routine.empty()) {
    out.Append("Routine:        Unknown\n");
  } else {
    out.AppendFormatted("Routine:        %s + 0x%llX\n", frame.routine.c_str(),
                        static_cast<unsigned long long>(frame.routineOffset));
  }
  out.AppendFormatted("Line:           %s\n", OrUnknown(frame.line));
  out.AppendFormatted("Source:         %s\n\n", OrUnknown(frame.source));
}

}  // namespace

void AppendTraceback(MessageText& out, std::span<const platform::FrameDescription> frames, bool walkComplete,
                     bool verbose) {
  if (verbose) {
    out.Append("\n\nTraceback symbolic or hex stack dump follows:\n\n");
  } else {
    AppendHeader(out);
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (verbose) {
      AppendBlock(out, i, frames[i]);
    } else {
      AppendLine(out, frames[i]);
    }
  }
  // A false walkComplete means the capture stopped early; the note follows whatever frames were
  // shown.
  if (!walkComplete) {
    out.Append("\nStack trace terminated abnormally.\n");
  }
}

void AppendCurrentTraceback(MessageText& out, bool verbose, const void* startAt, bool startIsInterrupted) {
  // More frames than a message of 16384 bytes can show in either form.
  constexpr std::size_t kMaxFrames = 256;
  std::array<void*, kMaxFrames> addresses;
  const platform::StackWalk walk = platform::CaptureStack(addresses.data(), addresses.size());
  std::size_t first = 0;
  if (startAt != nullptr) {
    // Linear search for the first captured address equal to startAt; when none matches, first goes
    // back to 0 and every frame is kept.
    while (first < walk.count && addresses[first] != startAt) {
      ++first;
    }
    if (first == walk.count) {
      first = 0;
    }
  }
  std::vector<platform::FrameDescription> frames;
  frames.reserve(walk.count - first);
  for (std::size_t i = first; i < walk.count; ++i) {
    // Only the startAt frame is described as an interrupted instruction; every other frame is
    // described as a return address.
    const bool interrupted = startIsInterrupted && addresses[i] == startAt;
    frames.push_back(platform::DescribeFrame(addresses[i], /*returnAddress=*/!interrupted));
  }
  AppendTraceback(out, frames, walk.complete, verbose);
}

}  // namespace qmr
