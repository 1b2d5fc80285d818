// Every example of the README and of both manual pages, run as written there,
// so that the documents cannot drift from the programs. An example is a
// "$ command" line in a code block (README: indented four blanks; manual
// pages: .nf/.fi or .EX/.EE) followed by the output it shows. Every other
// code block is named in one table, as checked here another way or as not
// run, with the reason; a block in neither place fails the test, and so does
// a table entry that no longer matches a block. Claims made in running text
// have a table of their own: the words must stand in each document named,
// and the behaviour they state is checked here or by the test named.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::seconds;

struct Block {
  std::string document;
  int line = 0;                    // of the block's first line
  std::vector<std::string> lines;  // as a reader sees them
};

std::string ReadText(const std::string& relative) {
  std::ifstream in(std::string(QMR_SOURCE_DIR) + "/" + relative);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Markdown code blocks: runs of lines indented four blanks, after a blank line.
std::vector<Block> ReadmeBlocks() {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = Lines(ReadText("README.md"));
  bool inBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const bool indented = text.starts_with("    ");
    if (indented && !inBlock && (i == 0 || lines[i - 1].empty())) {
      blocks.push_back({"README.md", static_cast<int>(i + 1), {}});
      inBlock = true;
    }
    if (inBlock && indented) {
      blocks.back().lines.push_back(text.substr(4));
    } else if (!indented) {
      inBlock = false;
    }
  }
  return blocks;
}

// The few escapes the manual pages' code blocks use, as a reader sees them.
std::string Unescape(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    const char next = roff[++i];
    if (next == '-') {
      text += '-';
    } else if (next == 'e') {
      text += '\\';
    } else if (next == '~') {
      text += ' ';
    } else if (next == '&' || next == '%') {
    } else if (next == 'f') {
      ++i;  // a font change: \fB, \fI, \fP, \fR
    } else if (next == '(' && i + 2 < roff.size()) {
      const std::string name = roff.substr(i + 1, 2);
      i += 2;
      text += name == "aq" ? "'" : name == "dq" ? "\"" : name == "en" ? "-" : name == "bu" ? "" : "?";
    } else {
      text += '\\';
      text += next;
    }
  }
  return text;
}

std::vector<Block> ManualBlocks(const std::string& page) {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = Lines(ReadText(page));
  bool inBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    if (text == ".nf" || text == ".EX") {
      blocks.push_back({page, static_cast<int>(i + 2), {}});
      inBlock = true;
    } else if (text == ".fi" || text == ".EE") {
      inBlock = false;
    } else if (inBlock && !text.starts_with(".")) {
      blocks.back().lines.push_back(Unescape(text));
    }
  }
  return blocks;
}

// Blanks and line ends as one blank: running text is compared as a reader
// sees it, wherever a line happens to break.
std::string CollapseBlanks(const std::string& text) {
  std::string collapsed;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank) {
      collapsed += c;
    } else if (!collapsed.empty() && collapsed.back() != ' ') {
      collapsed += ' ';
    }
  }
  return collapsed;
}

// The arguments of a roff request: words, or "quoted words" with "" for a quote.
std::vector<std::string> RequestArguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (line[i] == '"') {
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') {
          argument += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < line.size() && line[i] != ' ') argument += line[i++];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// A document's running text as a reader sees it: Markdown without its code
// and emphasis marks, a manual page without its requests and font changes
// (the alternating-font requests join their arguments without a blank).
std::string ReaderText(const std::string& document) {
  const std::string source = ReadText(document);
  if (!document.ends_with(".1")) {
    std::string plain;
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '`') continue;
      if (source.compare(i, 2, "**") == 0) {
        ++i;
        continue;
      }
      plain += source[i];
    }
    return CollapseBlanks(plain);
  }
  std::string text;
  for (const std::string& line : Lines(source)) {
    if (!line.starts_with(".")) {
      text += Unescape(line) + "\n";
      continue;
    }
    const std::string request = line.substr(1, line.find(' ') == std::string::npos ? std::string::npos
                                                                                     : line.find(' ') - 1);
    const std::vector<std::string> arguments =
        RequestArguments(line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1));
    const bool alternating = request.size() == 2 && std::string("BIR").find(request[0]) != std::string::npos &&
                             std::string("BIR").find(request[1]) != std::string::npos;
    if (request == "B" || request == "I" || request == "SH" || request == "SS" || alternating) {
      for (std::size_t i = 0; i < arguments.size(); ++i) {
        text += (i > 0 && !alternating ? " " : "") + Unescape(arguments[i]);
      }
      text += "\n";
    }
  }
  return CollapseBlanks(text);
}

struct Example {
  std::string where;
  std::string command;
  std::string output;
};

std::vector<Example> ExamplesOf(const Block& block) {
  std::vector<Example> examples;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const std::string& text = block.lines[i];
    if (text.starts_with("$ ")) {
      examples.push_back(
          {block.document + ":" + std::to_string(block.line + static_cast<int>(i)), text.substr(2), ""});
    } else if (!examples.empty()) {
      examples.back().output += text + "\n";
    }
  }
  return examples;
}

struct ShellRun {
  std::string output;  // standard output and standard error together
  int status = -1;
};

// Runs a command as a user types it, with both programs on PATH, in a fresh
// directory, standard input empty unless the command pipes into it.
ShellRun RunInShell(const std::string& command, const std::filesystem::path& dir) {
  const std::string path = std::filesystem::path(QMR_EDIT_BINARY).parent_path().string() + ":" +
                           std::filesystem::path(QMR_BINARY).parent_path().string() + ":/usr/bin:/bin";
  std::ofstream(dir / "example.sh") << command << "\n";
  const std::string shell = "cd '" + dir.string() + "' && PATH='" + path + "' sh example.sh 2>&1 </dev/null";
  ShellRun run;
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A run of qmr with a key already typed, standard output captured.
RunResult RunWithKey(const std::filesystem::path& dir,
                     std::vector<std::pair<std::string, std::string>> set = {},
                     bool stdoutOnTerminal = false) {
  RunOptions options =
      RunOptions::Of({QMR_BINARY}, seconds(60)).WithEnvironment(std::move(set)).OnTerminal("k");
  options.stdoutOnTerminal = stdoutOnTerminal;
  return RunProgram(dir, options);
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The console lines a block shows are those of a run, after the empty line.
void CheckConsoleLines(const Block& block) {
  TempDir dir;
  const RunResult run = RunWithKey(dir.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "\r\n" + Joined(block.lines, "\r\n"));
}

// The message of a failed open, with the documents' /home/me as this run's directory.
void CheckPermissionMessage(const Block& block) {
  ASSERT_EQ(block.lines.size(), 1u);
  TempDir dir;
  // A directory where the result file should be is refused like a file
  // without permission, even for root.
  std::filesystem::create_directory(dir / kResultFile);
  const RunResult run = RunWithKey(dir.path());
  EXPECT_EQ(run.exitStatus, 9);
  std::string expected = block.lines[0];
  expected.replace(expected.find("/home/me"), 8, dir.path().string());
  EXPECT_EQ(run.err.substr(0, run.err.find('\r')), expected);
}

// The README's package line, with stand-ins for the tools it calls on PATH:
// cpack makes an empty package where cpack -G DEB puts one, dpkg and sudo
// note how they were called, id says who runs it. As root the line must do
// without sudo, which a fresh Debian does not have; as a user it goes
// through sudo.
void CheckPackageLine(const Block& block) {
  ASSERT_EQ(block.lines.size(), 1u);
  for (const bool root : {true, false}) {
    SCOPED_TRACE(root ? "as root, without sudo" : "as a user, with sudo");
    TempDir dir;
    std::filesystem::create_directories(dir / "build/program");
    std::filesystem::create_directory(dir / "tools");
    const std::string calls = (dir / "calls").string();
    const std::map<std::string, std::string> tools = {
        {"cpack", ": > qmr_1.0.0-1_amd64.deb"},
        {"dpkg", "echo \"dpkg $*\" >> '" + calls + "'"},
        {"id", std::string("echo ") + (root ? "0" : "1000")},
        // A fresh Debian has no sudo: as root, one that is not there.
        {"sudo", root ? "echo 'sudo: not found' >&2; exit 127" : "echo sudo >> '" + calls + "'; exec \"$@\""},
    };
    for (const auto& [name, body] : tools) {
      const std::filesystem::path tool = dir / "tools" / name;
      std::ofstream(tool) << "#!/bin/sh\n" << body << "\n";
      std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }
    // The stand-ins come first on PATH.
    const ShellRun run = RunInShell("PATH='" + (dir / "tools").string() + ":/bin'\n" + block.lines[0], dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(calls),
              std::string(root ? "" : "sudo\n") + "dpkg -i build/program/qmr_1.0.0-1_amd64.deb\n");
  }
}

using Check = std::function<void(const Block&)>;

struct Listed {
  std::string firstLine;  // the block's first line, as a reader sees it
  Check check;            // empty: not run
  std::string reason;     // why it is not run, or how it is checked
};

const std::vector<Listed>& ListedBlocks() {
  static const std::vector<Listed> listed = {
      {"./scripts/install-deps && cmake --preset program >/dev/null && cmake --build --preset program && "
       "./build/program/src/qmr",
       {},
       "installs packages and builds; .ci/run takes these steps on every CI run"},
      {"./scripts/install-deps --tests && ./scripts/run-tests",
       {},
       "the test command itself, which .ci/run runs"},
      {"cmake --install build/program --prefix ~/.local",
       {},
       "installs into a home; tests/packaging checks the tree"},
      {"(cd build/program && cpack -G DEB) && $([ \"$(id -u)\" -eq 0 ] || echo sudo) dpkg -i "
       "build/program/qmr_*.deb",
       CheckPackageLine,
       "run with stand-ins for cpack, dpkg and sudo, as root and as a user; tests/packaging checks the "
       "package itself"},
      {"cmake --build --preset release -j4", {}, "builds and runs the tests themselves"},
      {" Fisier de rezultate: Dorurerur-QMR.rez", CheckConsoleLines, "compared with a run's console"},
      {"trovik: severe (9): permission to access file denied, unit 1, file /home/me/Dorurerur-QMR.rez",
       CheckPermissionMessage, "compared with a run's message"},
      {"trovik: severity (number): text", {}, "the form of a message, not a command"},
      {"D kind hex fixed maxSignificant fractionDigits mode", {}, "the form of a request, not a command"},
      {"status negative exponent digits", {}, "the form of an answer, not a command"},
      {"E kind hex w k d gWidth e flags options", {}, "the form of a request, not a command"},
      {"status \"field\"", {}, "the form of an answer, not a command"},
      {"printf x | script -qc qmr /dev/null",
       [](const Block& block) {
         TempDir dir;
         const ShellRun run = RunInShell(block.lines[0], dir.path());
         EXPECT_EQ(run.status, 0) << run.output;
         EXPECT_NE(run.output.find(kPrompt), std::string::npos) << run.output;
         EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
       },
       "run under script's own terminal: the report is written, the typed key ends the wait"},
      {"TRV_PRINT=NUL qmr",
       [](const Block&) {
         TempDir dir;
         const RunResult run = RunWithKey(dir.path(), {{"TRV_PRINT", "NUL"}}, true);
         EXPECT_EQ(run.exitStatus, 0);
         EXPECT_EQ(run.terminal.find("Fisier"), std::string::npos) << run.terminal;
         EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
       },
       "run on a terminal with a key typed: no console lines, the report written"},
  };
  return listed;
}

TEST(DocumentExamples, EveryExampleShowsWhatTheProgramsSay) {
  std::vector<Block> blocks = ReadmeBlocks();
  for (const char* page : {"man/qmr.1", "man/qmr-edit.1"}) {
    const std::vector<Block> more = ManualBlocks(page);
    blocks.insert(blocks.end(), more.begin(), more.end());
  }
  std::map<std::string, int> listedUses;
  int examples = 0;
  for (const Block& block : blocks) {
    ASSERT_FALSE(block.lines.empty()) << block.document << ":" << block.line;
    const std::string where = block.document + ":" + std::to_string(block.line);
    const std::vector<Example> shown = ExamplesOf(block);
    if (!shown.empty()) {
      EXPECT_TRUE(block.lines[0].starts_with("$ ")) << where << ": output before the first command";
      for (const Example& e : shown) {
        ++examples;
        TempDir dir;
        EXPECT_EQ(RunInShell(e.command, dir.path()).output, e.output) << e.where << ": $ " << e.command;
      }
      continue;
    }
    bool found = false;
    for (const Listed& l : ListedBlocks()) {
      if (l.firstLine != block.lines[0]) continue;
      found = true;
      ++listedUses[l.firstLine];
      SCOPED_TRACE(where + ": " + l.reason);
      if (l.check) l.check(block);
    }
    EXPECT_TRUE(found) << where
                       << ": a code block that is neither an example nor listed here: " << block.lines[0];
  }
  for (const Listed& l : ListedBlocks()) {
    EXPECT_GT(listedUses[l.firstLine], 0) << "listed, but in no document any more: " << l.firstLine;
  }
  EXPECT_GT(examples, 0);
}

struct Claim {
  std::vector<std::string> documents;  // each must say it, in these words
  std::string words;                   // as a reader sees them (see ReaderText)
  std::function<void()> check;         // empty: `how` names the test that checks it
  std::string how;
};

const std::string kNoTerminalRecipe = "printf x | script -qc ./build/program/src/qmr /dev/null";

const std::vector<Claim>& Claims() {
  static const std::vector<Claim> claims = {
      {{"README.md"},
       "Without a terminal (a script, CI, ssh without -t, cron) this command never returns",
       {},
       "DocumentExamples.LineEndsAsTheDocumentsSay and NoTerminal.WaitSleepsAndInterruptStillEndsIt run qmr "
       "without a terminal"},
      {{"README.md"},
       "by ending the command with " + kNoTerminalRecipe,
       [] {
         // Run from a clone's root, where the set-up command built qmr.
         TempDir dir;
         std::filesystem::create_directories(dir / "build/program/src");
         std::filesystem::create_symlink(QMR_BINARY, dir / "build/program/src/qmr");
         const ShellRun run = RunInShell(kNoTerminalRecipe, dir.path());
         EXPECT_EQ(run.status, 0) << run.output;
         EXPECT_NE(run.output.find(kPrompt), std::string::npos) << run.output;
         EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
       },
       ""},
      {{"README.md", "docs/LIBRARY.md"},
       "PKG_CONFIG_PATH=~/.local/lib/pkgconfig",
       {},
       "packaging.library_consumer builds through pkg-config with PKG_CONFIG_PATH set to its prefix's "
       "lib/pkgconfig"},
      {{"README.md"}, "qmr --help (or qmr -h)", {}, "QmrCommandLine.HelpAndVersionAnswerAtOnceAndLeaveTheResultFileAlone"},
      {{"man/qmr.1"},
       "65535 or more is error 41 (\"insufficient virtual memory\")",
       [] {
         TempDir dir;
         const std::string old = "an old report\r\n";
         WriteFileBytes(dir / kResultFile, old);
         const RunResult tooLong = RunWithKey(dir.path(), {{"TROV_FMT_RECL", "65535"}});
         EXPECT_EQ(tooLong.exitStatus, 41) << tooLong.err;
         EXPECT_EQ(ReadFileBytes(dir / kResultFile), old) << "the result file must not be touched";
         EXPECT_EQ(RunWithKey(dir.path(), {{"TROV_FMT_RECL", "65534"}}).exitStatus, 0);
       },
       ""},
      // Status 47, whose text names read-only files only.
      {{"README.md", "man/qmr.1"},
       "A second qmr writing in the same directory while the first still runs gets it too",
       {},
       "ReportFile.SecondCopyWhileTheFirstHoldsTheFileEndsWithReadOnlyAndLeavesItIntact"},
      // The changes from the run time's behaviour, one list in each document.
      {{"README.md", "man/qmr.1"},
       "Held records are written before the console lines.",
       {},
       "Settings/Buffering.FileIsCompleteWhileTheConsoleNamesIt"},
      {{"README.md", "man/qmr.1"},
       "An existing result file is cut when it is opened, not after the first record is written.",
       [] {
         TempDir dir;
         WriteFileBytes(dir / kResultFile, ExpectedReport());
         RunOptions options = RunOptions::Of({QMR_BINARY}).OnTerminal("k").StdoutCaptured();
         options.fileSizeLimit = 0;
         const RunResult run = RunProgram(dir.path(), options);
         EXPECT_EQ(run.exitStatus, 38) << run.err;
         EXPECT_EQ(ReadFileBytes(dir / kResultFile), "") << "under ulimit -f 0 the old report is lost";
       },
       ""},
      {{"README.md", "man/qmr.1"},
       "A failed write leaves whole records.",
       {},
       "Settings/Buffering.FileSizeLimitLeavesWholeRecordsAndEndsWithThirtyEight"},
      {{"README.md", "man/qmr.1"},
       "Ctrl+C before the report is complete ends with status 130, not 0",
       {},
       "ControlStress.EventAtTheVeryStartEndsBeforeTheReportWithItsStatus"},
      {{"README.md", "man/qmr.1"},
       "The outcome of the last write is reported after message 200.",
       {},
       "ControlEventTest.AFailedLastWriteOrCloseIsReportedHoweverTheRunEnds"},
      {{"README.md", "man/qmr.1"},
       "Message 200 comes without its traceback when no thread can be made",
       {},
       "ControlEventTest.WithoutTheThreadAnEventDuringTheReportEndsBetweenRecords"},
      {{"README.md", "man/qmr.1"},
       "The standard output or standard error as the result file is error 30",
       {},
       "StandardStreamOnTheResultFile.EndsWithThirtyAndWritesNoReport"},
      {{"README.md", "man/qmr.1"},
       "A TRV_PRINT name too long for the system is error 43",
       {},
       "Console.PrintFileNameThatDoesNotFitEndsWithFortyThreeAndTouchesNoFile"},
      {{"README.md", "man/qmr.1"},
       "Without any terminal the key wait sleeps",
       {},
       "NoTerminal.WaitSleepsAndInterruptStillEndsIt"},
  };
  return claims;
}

TEST(DocumentExamples, EveryClaimStandsInItsDocumentsAndHolds) {
  std::map<std::string, std::string> texts;
  for (const Claim& claim : Claims()) {
    SCOPED_TRACE(claim.words);
    for (const std::string& document : claim.documents) {
      if (!texts.contains(document)) texts[document] = ReaderText(document);
      EXPECT_NE(texts[document].find(claim.words), std::string::npos) << document << " no longer says it";
    }
    EXPECT_NE(static_cast<bool>(claim.check), !claim.how.empty()) << "checked here, or by the test named";
    if (claim.check) claim.check();
  }
}

// The claims about what each file gets that the examples do not show.
TEST(DocumentExamples, LineEndsAsTheDocumentsSay) {
  TempDir dir;
  // On a terminal: CR CR LF from qmr, and the terminal's LF to CR LF adds one CR more.
  const RunResult onTerminal = RunWithKey(dir.path(), {}, true);
  EXPECT_NE(onTerminal.terminal.find(" Apasa orice tasta\r\r\r\n"), std::string::npos) << onTerminal.terminal;

  // A failure's message: standard error and TROV0 alike, the diagnostic log its own way.
  const std::string stderrFile = (dir / "trov0.txt").string();
  const std::string logFile = (dir / "log.txt").string();
  const RunResult failed = RunWithKey(
      dir.path(), {{"TROV_FMT_RECL", "-1"}, {"TROV0", stderrFile}, {"TRV_DIAGNOSTIC_LOG_FILE", logFile}});
  EXPECT_EQ(failed.exitStatus, 99);
  const std::string trov0 = ReadFileBytes(stderrFile);
  const std::string log = ReadFileBytes(logFile);
  const std::string message = "trovik: severe (99): TROV_FMT_RECL environment variable has erroneous syntax";
  EXPECT_TRUE(trov0.starts_with(message + "\r\r\nImage ")) << trov0;
  EXPECT_TRUE(log.starts_with(message + "\r\nImage ")) << log;
  const std::string trov0Trace = trov0.substr(trov0.find("Image"));
  const std::string logTrace = log.substr(log.find("Image"));
  EXPECT_NE(trov0Trace.find("\r\n"), std::string::npos);
  EXPECT_EQ(trov0Trace.find("\r\n"), trov0Trace.find('\n') - 1) << "the traceback's lines end CR LF";
  EXPECT_EQ(logTrace.find('\r'), std::string::npos) << "the log's traceback lines end LF";

  // Without a terminal, TRV_PRINT=NUL still waits: the run is still going
  // well after its report is complete.
  TempDir quiet;
  const RunOptions options = RunOptions::Of({QMR_BINARY}, seconds(6)).WithEnvironment({{"TRV_PRINT", "NUL"}});
  const RunResult waiting = RunProgram(quiet.path(), options);
  EXPECT_TRUE(waiting.timedOut);
  EXPECT_EQ(waiting.out, "");
  EXPECT_EQ(ReadFileBytes(quiet / kResultFile), ExpectedReport());
}

}  // namespace
}  // namespace qmr::test
