// The qmr-edit program itself: its command line and its exit status. The
// documents' examples are run by tests/e2e/document_examples_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CommandRun {
  std::string output;  // standard output and standard error together
  int status = -1;
};

// Runs a shell command in which the word qmr-edit names the built program.
CommandRun RunCommand(const std::string& command) {
  std::string shell;
  for (std::size_t i = 0; i < command.size();) {
    const bool wordStart = i == 0 || command[i - 1] == ' ' || command[i - 1] == '|';
    if (wordStart && command.compare(i, 8, "qmr-edit") == 0 &&
        (i + 8 == command.size() || command[i + 8] == ' ')) {
      shell += std::string("'") + QMR_EDIT_BINARY + "'";
      i += 8;
    } else {
      shell += command[i++];
    }
  }
  // Standard input is the empty file unless the command pipes into it.
  shell = "(" + shell + ") 2>&1 </dev/null";
  CommandRun run;
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(QmrEditBinary, CommandLineAndExitStatus) {
  struct Case {
    const char* command;
    int status;
    const char* output;  // the whole output, or its start when it ends in "..."
  };
  const Case cases[] = {
      {"qmr-edit ES15.6 0.1", 0, "\"   1.000000E-01\"\n"},
      {"qmr-edit --kind 16 RU,F40.35 0.1", 0, "\"   0.10000000000000000000000000000000001\"\n"},
      {"qmr-edit --kind=4 E15.6 0.1 0.1_8", 0, "\"   0.100000E+00\"\n\"   0.100000E+00\"\n"},
      {"qmr-edit -1P,E15.6 -0.5", 0, "\"  -0.050000E+01\"\n"},
      {"qmr-edit F10.1 -inf -- -nan", 0, "\" -Infinity\"\n\"       NaN\"\n"},
      {"qmr-edit ES15.6 0.1 -v", 0,
       "\"   1.000000E-01\"\n    value 0.1000000000000000055511151231257827021181583404541015625\n"
       "    bits  #3FB999999999999A (binary64)\n"},
      {"qmr-edit E15 1", 1, "error: expected \".\" after the width in \"E15\"\n"},
      {"qmr-edit --kind 16 ES12.4 '#3F800000' 1", 1,
       "error: \"#3F800000\" is 8 hex digits, a binary32 pattern, but --kind asks for binary128\n"
       "\"  1.0000E+00\"\n"},
      {"qmr-edit RU, F4.0 1.5 '#4004000000000000'", 0, "\"  2.\"\n\"  3.\"\n"},
      {"qmr-edit E15.6 1 x 2", 1,
       "\"   0.100000E+01\"\nerror: expected a number, inf, nan or #bits, got \"x\"\n\"   0.200000E+01\"\n"},
      {"qmr-edit ES15.6", 2, "qmr-edit: a descriptor wants at least one value after it\nusage: ..."},
      {"qmr-edit --kind 2 ES15.6 1", 2, "qmr-edit: --kind wants 4, 8 or 16, got \"2\"\nusage: ..."},
      {"qmr-edit --kind", 2, "qmr-edit: --kind wants 4, 8 or 16\nusage: ..."},
      {"qmr-edit --frobnicate", 2, "qmr-edit: unknown option \"--frobnicate\"\nusage: ..."},
      {"qmr-edit --help", 0, "usage: qmr-edit ..."},
      {"printf 'ES15.6 0.1\\n\\n  # note\\nD 8 3FB999999999999A 0 2 0 0\\n' | qmr-edit", 0,
       "\"   1.000000E-01\"\n0 0 0 10\n"},
      {"printf 'F8.2 1 x\\n' | qmr-edit", 1,
       "\"    1.00\"\nerror: expected a number, inf, nan or #bits, got \"x\"\n"},
      // Bit 22 alone honours the selector: 1 is toward zero.
      {"printf 'E 8 3FD8000000000000 12 0 2 0 0 0x00400001 0x0\\n' | qmr-edit", 0, "0 \"    0.37E+00\"\n"},
      // Output that cannot be written is said on standard error, whatever it is.
      {"qmr-edit F8.2 1 >/dev/full", 1, "qmr-edit: cannot write the answers: No space left on device\n"},
      {"printf 'F8.2 1\\n' | qmr-edit >/dev/full", 1,
       "qmr-edit: cannot write the answers: No space left on device\n"},
      {"qmr-edit --help >/dev/full", 1, "qmr-edit: cannot write the usage: No space left on device\n"},
      {"qmr-edit --version >/dev/full", 1, "qmr-edit: cannot write the version: No space left on device\n"},
      {"printf 'ES15.6 0.1_4\\nE15.6 2\\n' | qmr-edit --kind 16 -v", 0,
       "\"   1.000000E-01\"\n    value 0.100000001490116119384765625\n    bits  #3DCCCCCD (binary32)\n"
       "\"   0.200000E+01\"\n    value 2\n    bits  #40000000000000000000000000000000 (binary128)\n"},
  };
  for (const Case& c : cases) {
    const CommandRun run = RunCommand(c.command);
    EXPECT_EQ(run.status, c.status) << c.command;
    const std::string expected = c.output;
    if (expected.ends_with("...")) {
      const std::string start = expected.substr(0, expected.size() - 3);
      EXPECT_EQ(run.output.substr(0, start.size()), start) << c.command;
    } else {
      EXPECT_EQ(run.output, expected) << c.command;
    }
  }
}

}  // namespace

namespace {

// `count` bytes of `c` in the shell, through a pipe.
std::string Repeated(std::size_t count, char c) {
  return "head -c " + std::to_string(count) + " /dev/zero | tr '\\0' '" + std::string(1, c) + "'";
}

constexpr std::size_t kCap = std::size_t{1} << 20;

// A line is held up to 1 MiB before its line end; one byte more is answered
// with an error that shows its start, and the next line is answered. The
// cap counts the bytes before the line end wherever the reads cut the line,
// and a long last line without its line end is answered the same way.
TEST(QmrEditBinary, RequestLinesAreCappedAtOneMebibyte) {
  const std::string tooLong =
      "error: a request line is at most 1048576 bytes; this one is longer, starting \"F8.2 1" +
      std::string(34, ' ') + "...\"\n";
  const struct {
    std::string command;
    std::string output;
  } cases[] = {
      {"{ printf 'F8.2 1'; " + Repeated(kCap - 6, ' ') + "; printf '\\nF8.2 2\\n'; } | qmr-edit",
       "\"    1.00\"\n\"    2.00\"\n"},
      {"{ printf 'F8.2 1'; " + Repeated(kCap - 5, ' ') + "; printf '\\nF8.2 2\\n'; } | qmr-edit",
       tooLong + "\"    2.00\"\n"},
      {"{ printf 'F8.2 2\\nF8.2 1'; " + Repeated(3 * kCap, ' ') + "; } | qmr-edit",
       "\"    2.00\"\n" + tooLong},
  };
  for (const auto& c : cases) {
    const CommandRun run = RunCommand(c.command);
    EXPECT_EQ(run.output, c.output) << c.command.substr(0, 60);
    EXPECT_EQ(run.status, c.output.find("error: ") == std::string::npos ? 0 : 1) << c.command.substr(0, 60);
  }
}

#if !defined(QMR_SANITIZED_BUILD)  // the sanitizers' shadow memory needs the address space
// Under a 250 MB address space, a 100 MB request line (held whole, it took
// three times that) is answered with an error and the request after it with
// its field.
TEST(QmrEditBinary, LongLineUnderAMemoryLimitIsAnsweredAndTheNextToo) {
  const CommandRun run = RunCommand("{ printf 'ES15.6 '; " + Repeated(100'000'000, '7') +
                                    "; printf '\\nF8.2 1\\n'; } | (ulimit -v 250000 && qmr-edit )");
  EXPECT_EQ(run.output,
            "error: a request line is at most 1048576 bytes; this one is longer, starting "
            "\"ES15.6 777777777777777777777777777777777...\"\n\"    1.00\"\n");
  EXPECT_EQ(run.status, 1);
}
#endif

}  // namespace
