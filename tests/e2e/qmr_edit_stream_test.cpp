// qmr-edit on pipes: a partner that writes one request and waits for its
// answer gets it (the answers are gathered, but never held back while the
// next request is awaited), and a long stream cut into odd pieces is answered
// exactly as line after line answered alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "tools/edit_driver.h"

namespace qmr::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// qmr-edit as a coprocess: its standard input and output are our pipes.
class Coprocess {
 public:
  Coprocess() {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(QMR_EDIT_BINARY, QMR_EDIT_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~Coprocess() {
    CloseInput();
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0) WaitWithDeadline(pid_, seconds(30));
  }
  Coprocess(const Coprocess&) = delete;
  Coprocess& operator=(const Coprocess&) = delete;

  bool started() const { return pid_ > 0 && toChild_ >= 0; }

  void Write(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(toChild_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads until `lines` line ends have come, the output ends or `patience` is up.
  std::string ReadLines(int lines, milliseconds patience) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int seen = 0;
    while (seen < lines) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fromChild_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) seen += buf[i] == '\n';
      text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
  }

  void CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  // The exit status once the input is closed, -1 when it did not end.
  int Finish() {
    CloseInput();
    const Ending ending = WaitWithDeadline(pid_, seconds(30));
    pid_ = -1;
    return ending.ended && WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};

TEST(QmrEditStream, EachAnswerComesBeforeTheNextRequest) {
  Coprocess editor;
  ASSERT_TRUE(editor.started());
  // The input stays open all along: only an answer written without waiting
  // for more input can arrive. The patience is long for a loaded machine; a
  // held answer never comes at all.
  const struct {
    std::string request;
    int lines;
    std::string answer;
  } exchanges[] = {
      {"ES15.6 0.1\n", 1, "\"   1.000000E-01\"\n"},
      {"# a comment has no answer, so the next request answers first\nD 8 3FB999999999999A 0 20 0 0\n", 1,
       "0 0 0 10000000000000000555\n"},
      {"F6.2 1 2\n", 2, "\"  1.00\"\n\"  2.00\"\n"},
      {"E15\n", 1, "error: expected an edit descriptor and a value (or a D or E request), got \"E15\"\n"},
  };
  for (const auto& x : exchanges) {
    editor.Write(x.request);
    EXPECT_EQ(editor.ReadLines(x.lines, seconds(20)), x.answer) << x.request;
  }
  // A request cut in two is answered once its line is whole.
  editor.Write("F6.");
  EXPECT_EQ(editor.ReadLines(1, milliseconds(300)), "");
  editor.Write("2 3\n");
  EXPECT_EQ(editor.ReadLines(1, seconds(20)), "\"  3.00\"\n");
  EXPECT_EQ(editor.Finish(), 1);  // one answer was an error
}

TEST(QmrEditStream, LongStreamInOddPiecesMatchesLineByLine) {
  std::mt19937_64 rng(2112);
  const char* descriptors[] = {"ES25.17", "F12.3", "EN14.4", "G15.6", "E12.3E3", "RU, F8.2", "2P,F10.3"};
  std::string input;
  std::string expected;
  for (int i = 0; i < 40000; ++i) {
    std::string line;
    switch (rng() % 10) {
      case 0: line = "# comment " + std::to_string(i); break;
      case 1: line = ""; break;
      case 2:
        line = "D 8 " + std::string("3FB999999999999A") + " 0 " + std::to_string(1 + rng() % 40) + " 0 0";
        break;
      case 3: line = "ES12.3 nonsense"; break;
      default: {
        const double x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 100);
        char value[40];
        std::snprintf(value, sizeof value, "%.17g", rng() % 2 ? x : -x);
        line = std::string(descriptors[rng() % std::size(descriptors)]) + " " + value;
        if (rng() % 8 == 0) line += " 1.5D0";
      }
    }
    if (rng() % 7 == 0) line += '\r';
    const std::string answer = tools::AnswerRequestLine(line);
    if (!answer.empty()) expected += answer + "\n";
    input += line + "\n";
  }
  input += "F6.2 7";  // the last line without its line end
  expected += "\"  7.00\"\n";

  Coprocess editor;
  ASSERT_TRUE(editor.started());
  std::string output;
  std::thread reader([&] { output = editor.ReadLines(1 << 30, seconds(120)); });
  // Pieces of every size, so that lines are cut anywhere, some across reads.
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t piece = std::min<std::size_t>(input.size() - at, 1 + rng() % 9000);
    editor.Write(input.substr(at, piece));
    at += piece;
  }
  editor.CloseInput();
  reader.join();
  const std::size_t differ = static_cast<std::size_t>(
      std::mismatch(output.begin(), output.end(), expected.begin(), expected.end()).first - output.begin());
  EXPECT_EQ(output.size(), expected.size());
  EXPECT_EQ(output.substr(differ, 200), expected.substr(differ, 200))
      << "first difference at byte " << differ;
  EXPECT_EQ(editor.Finish(), 1);
}

}  // namespace
}  // namespace qmr::test

namespace qmr::test {
namespace {

// Typed at, qmr-edit says on standard error what it wants and how to end;
// on a pipe (every other test here) it says nothing.
TEST(QmrEditStream, OnATerminalItSaysWhatItExpects) {
  TempDir dir;
  RunOptions options = RunOptions::Of({QMR_EDIT_BINARY}).OnTerminal().StdoutCaptured();
  // A request, then Ctrl+D at the start of a line: the end of the input.
  options.interact = [](Terminal& terminal) { terminal.Type("ES15.6 0.1\n\x04"); };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "\"   1.000000E-01\"\n");
  EXPECT_EQ(run.err,
            "qmr-edit: type a request a line, such as ES15.6 0.1 (qmr-edit --help for more); Ctrl+D ends\n");
}

}  // namespace
}  // namespace qmr::test
