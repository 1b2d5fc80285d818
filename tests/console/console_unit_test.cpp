// The console unit: its connection (standard output or the TRV_PRINT file)
// and its write path (CR inserted before LF on a terminal, plain bytes
// elsewhere, dropped lines without a standard output, error 38 otherwise).
#include "console/console_unit.h"
#include "units/console_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/unit_fixture.h"
#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "settings/channel_settings.h"
#include "units/emit_record.h"
#include "units/output_unit.h"
#include "units/unit_table.h"

namespace qmr::test {
namespace {

// Records every write call instead of making it; each call can be cut short
// or failed by a plan given per call.
struct FakeWrite {
  struct Call {
    int fd;
    std::string bytes;
  };
  struct Step {
    int error = 0;                    // errno for a failed call
    std::size_t maxBytes = SIZE_MAX;  // a short write
  };
  static inline std::vector<Call> calls;
  static inline std::vector<Step> plan;  // step i applies to call i; later calls succeed
  static ssize_t Write(int fd, const void* data, std::size_t size) {
    const Step step = calls.size() < plan.size() ? plan[calls.size()] : Step{};
    if (step.error != 0) {
      calls.push_back({fd, ""});
      errno = step.error;
      return -1;
    }
    size = std::min(size, step.maxBytes);
    calls.push_back({fd, std::string(static_cast<const char*>(data), size)});
    return static_cast<ssize_t>(size);
  }
  static std::string All() {
    std::string all;
    for (const Call& c : calls) all += c.bytes;
    return all;
  }
};

// Puts another file on descriptor 1 for the life of the object (a pty's
// terminal side, or /dev/null), so the test does not depend on where the
// test runner's output goes. Nothing may be printed while it is in place.
class StandardOutputSwap {
 public:
  explicit StandardOutputSwap(int fd) : saved_(::dup(STDOUT_FILENO)) { ::dup2(fd, STDOUT_FILENO); }
  ~StandardOutputSwap() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  StandardOutputSwap(const StandardOutputSwap&) = delete;
  StandardOutputSwap& operator=(const StandardOutputSwap&) = delete;

 private:
  int saved_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ExpandLineFeeds(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ConsoleWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::Calls();
    platform::Calls().write = &FakeWrite::Write;
    FakeWrite::calls.clear();
    FakeWrite::plan.clear();
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_, 0);
    console_.unitNumber = kConsoleUnit;
    console_.fileName = "CONOUT$";
    console_.handle = STDOUT_FILENO;
    console_.isStandardHandle = true;
    console_.isConsole = true;
  }
  void TearDown() override {
    platform::Calls() = saved_;
    ::close(master_);
    ::close(slave_);
    ::close(null_);
  }

  IoFailure WriteOnTerminal(const std::string& bytes) {
    StandardOutputSwap swap(slave_);
    return WriteConsoleBytes(console_, bytes.data(), bytes.size());
  }
  IoFailure WriteRedirected(const std::string& bytes) {
    StandardOutputSwap swap(null_);
    return WriteConsoleBytes(console_, bytes.data(), bytes.size());
  }

  platform::SystemCalls saved_{};
  int master_ = -1;
  int slave_ = -1;
  int null_ = -1;
  OutputUnit console_;
};

TEST_F(ConsoleWriteTest, TerminalGetsACarriageReturnBeforeEveryLineFeed) {
  struct Case {
    const char* label;
    std::string record;
    std::string shown;
  };
  const Case cases[] = {
      {"CR LF record", " Apasa orice tasta\r\n", " Apasa orice tasta\r\r\n"},
      {"empty CR LF record", "\r\n", "\r\r\n"},
      {"LF record", " text\n", " text\r\n"},
      {"CR record", " text\r", " text\r"},
      {"LF inside the text", "a\nb\r\n", "a\r\nb\r\r\n"},
      {"only line feeds", "\n\n\n", "\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    FakeWrite::calls.clear();
    const IoFailure result = WriteOnTerminal(c.record);
    EXPECT_FALSE(result) << c.label;
    EXPECT_EQ(FakeWrite::All(), c.shown) << c.label;
    for (const FakeWrite::Call& call : FakeWrite::calls) EXPECT_EQ(call.fd, STDOUT_FILENO) << c.label;
  }
}

TEST_F(ConsoleWriteTest, RedirectedOutputGetsTheBytesUnchanged) {
  for (const char* record : {" Apasa orice tasta\r\n", "\r\n", "a\nb\n"}) {
    FakeWrite::calls.clear();
    EXPECT_FALSE(WriteRedirected(record));
    ASSERT_EQ(FakeWrite::calls.size(), 1u);
    EXPECT_EQ(FakeWrite::calls[0].bytes, record);
  }
}

TEST_F(ConsoleWriteTest, LongRecordOnTerminalIsExpandedWholeAcrossPiecesAndShortWrites) {
  std::string record;
  for (int i = 0; i < 3000; ++i) record += (i % 7 == 3) ? '\n' : static_cast<char>('a' + i % 26);
  record += "\r\n";
  FakeWrite::plan.assign(40, FakeWrite::Step{0, 97});
  EXPECT_FALSE(WriteOnTerminal(record));
  EXPECT_EQ(FakeWrite::All(), ExpandLineFeeds(record));
}

TEST_F(ConsoleWriteTest, FailedTextModeWriteFallsBackToThePlainBytesNotYetShown) {
  struct Case {
    const char* label;
    std::string record;
    std::vector<FakeWrite::Step> plan;
    std::string shown;
  };
  const std::string longText(700, 'x');  // two pieces of text-mode output
  const Case cases[] = {
      {"first call fails", " text\r\n", {{EIO, SIZE_MAX}}, " text\r\n"},
      {"fails after the inserted CR", "ab\ncd\r\n", {{0, 3}, {EIO, SIZE_MAX}}, "ab\r\ncd\r\n"},
      {"fails after the LF", "ab\ncd\r\n", {{0, 4}, {EIO, SIZE_MAX}}, "ab\r\ncd\r\n"},
      {"fails in the second piece",
       longText + "\r\n",
       {{0, SIZE_MAX}, {EIO, SIZE_MAX}},
       std::string(512, 'x') + std::string(188, 'x') + "\r\n"},
      {"writes nothing", " text\r\n", {{0, 0}}, " text\r\n"},
  };
  for (const Case& c : cases) {
    FakeWrite::calls.clear();
    FakeWrite::plan = c.plan;
    EXPECT_FALSE(WriteOnTerminal(c.record)) << c.label;
    EXPECT_EQ(FakeWrite::All(), c.shown) << c.label;
  }
}

TEST_F(ConsoleWriteTest, NoStandardOutputDropsTheRecordSilently) {
  FakeWrite::plan = {{EBADF, SIZE_MAX}};
  const IoFailure redirected = WriteRedirected(" text\r\n");
  EXPECT_EQ(redirected.number, 0);
  EXPECT_EQ(FakeWrite::calls.size(), 1u);

  // A terminal that goes bad under both writes is treated the same.
  FakeWrite::calls.clear();
  FakeWrite::plan = {{EBADF, SIZE_MAX}, {EBADF, SIZE_MAX}};
  EXPECT_EQ(WriteOnTerminal(" text\r\n").number, 0);
  EXPECT_EQ(FakeWrite::calls.size(), 2u);
}

TEST_F(ConsoleWriteTest, ConsoleStartedWithoutStandardOutputWritesNothingAndSucceeds) {
  platform::Calls() = saved_;  // the real write: a handle of -1 fails with EBADF
  console_.handle = -1;
  const std::string record = " text\r\n";
  EXPECT_EQ(WriteConsoleBytes(console_, record.data(), record.size()).number, 0);
}

TEST_F(ConsoleWriteTest, OtherFailuresAreError38WithTheSystemError) {
  FakeWrite::plan = {{EIO, SIZE_MAX}};
  IoFailure result = WriteRedirected(" text\r\n");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, EIO);

  FakeWrite::calls.clear();
  FakeWrite::plan = {{EIO, SIZE_MAX}, {ENOSPC, SIZE_MAX}};
  result = WriteOnTerminal(" text\r\n");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, ENOSPC);

  // A console on a named file (TRV_PRINT) has no such excuse for EBADF.
  FakeWrite::calls.clear();
  FakeWrite::plan = {{EBADF, SIZE_MAX}};
  console_.fileName = "/tmp/print.txt";
  console_.handle = null_;
  console_.isStandardHandle = false;
  result = WriteRedirected(" text\r\n");
  EXPECT_EQ(result.number, kErrorWrite);
  EXPECT_EQ(result.systemError, EBADF);
}

// Filled to the brim with non-blocking writes.
void Fill(int fd) {
  const std::string block(512, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
}

// The real write, topping the descriptor up first (a terminal moves bytes on
// to its reading side in the background, making room again), and telling
// the reader when it found the descriptor full.
std::atomic<bool> g_foundFull{false};
std::atomic<bool> g_writeDone{false};
ssize_t FillThenWrite(int fd, const void* data, std::size_t size) {
  if (!g_foundFull) Fill(fd);
  const ssize_t n = ::write(fd, data, size);
  if (n < 0 && errno == EAGAIN) g_foundFull = true;
  return n;
}

// Reads `fd` once the write found it full, until what was read ends with
// `tail` (or ten seconds pass).
std::string DrainOnceFull(int fd, const std::string& tail) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!g_foundFull && !g_writeDone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string read;
  while (!read.ends_with(tail) && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n > 0) read.append(bytes, static_cast<std::size_t>(n));
  }
  return read;
}

// A descriptor that another program left non-blocking, found full (a
// terminal stopped with Ctrl+S, a pipe nobody reads yet): the line waits
// until it can go out, as with a blocking write, instead of failing.
TEST_F(ConsoleWriteTest, FullNonBlockingOutputIsWaitedForNotAFailure) {
  platform::Calls() = saved_;
  platform::Calls().write = &FillThenWrite;
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &raw), 0);
  const struct {
    const char* label;
    int writeEnd;
    int readEnd;
    std::string shown;
  } cases[] = {
      {"terminal", slave_, master_, " text\r\r\n"},
      {"pipe", pipeEnds[1], pipeEnds[0], " text\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(::fcntl(c.writeEnd, F_SETFL, ::fcntl(c.writeEnd, F_GETFL) | O_NONBLOCK), 0);
    // Room can appear between the topping up and the write; then the write
    // did not meet a full descriptor, and the case is tried again.
    for (int attempt = 0; attempt < 20; ++attempt) {
      g_foundFull = false;
      g_writeDone = false;
      std::string drained;
      std::thread reader([&] { drained = DrainOnceFull(c.readEnd, c.shown); });
      IoFailure result;
      {
        StandardOutputSwap swap(c.writeEnd);
        result = WriteConsoleBytes(console_, " text\r\n", 7);
      }
      g_writeDone = true;
      reader.join();
      EXPECT_EQ(result.number, 0);
      EXPECT_TRUE(drained.ends_with(c.shown)) << drained.size() << " bytes read";
      if (g_foundFull) break;
    }
    EXPECT_TRUE(g_foundFull.load()) << "never found the descriptor full";
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A terminal closed under the run (its hang-up is what ends the run) takes
// the line with it. EIO from a terminal that is still there, or from a file
// or a pipe, is still a failed write.
// Sets SIGHUP's disposition and blocks it in this (the only) thread for the
// scope, so that a hang-up the write sends the process stays pending.
class HangupSignalScope {
 public:
  explicit HangupSignalScope(void (*disposition)(int)) {
    sigemptyset(&hangup_);
    sigaddset(&hangup_, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &hangup_, &savedMask_);
    ::sigaction(SIGHUP, nullptr, &savedAction_);
    ::signal(SIGHUP, disposition);
  }
  ~HangupSignalScope() {
    timespec none{0, 0};
    while (::sigtimedwait(&hangup_, nullptr, &none) == SIGHUP) {
    }
    ::sigaction(SIGHUP, &savedAction_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  static bool Pending() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
  }

 private:
  sigset_t hangup_;
  sigset_t savedMask_;
  struct sigaction savedAction_ {};
};

TEST_F(ConsoleWriteTest, TerminalThatHungUpIsTheWindowCloseUnlessTheHangupIsIgnored) {
  FakeWrite::plan = {{EIO, SIZE_MAX}, {EIO, SIZE_MAX}};
  IoFailure result = WriteOnTerminal(" text\r\n");
  EXPECT_EQ(result.number, kErrorWrite) << "live terminal";
  EXPECT_EQ(result.systemError, EIO);

  FakeWrite::calls.clear();
  FakeWrite::plan = {{EIO, SIZE_MAX}};
  result = WriteRedirected(" text\r\n");
  EXPECT_EQ(result.number, kErrorWrite) << "redirected";

  // The real write on the terminal side of a pty whose other side is closed.
  platform::Calls() = saved_;
  ::close(master_);
  master_ = -1;
  const std::string record = " Apasa orice tasta\r\n";
  std::size_t written = 0;
  {
    // Ignored (nohup): the run goes on and the lost line is a failed write.
    const HangupSignalScope ignored(SIG_IGN);
    StandardOutputSwap swap(slave_);
    result = WriteConsoleBytes(console_, record.data(), record.size(), &written);
    EXPECT_EQ(result.number, kErrorWrite) << "hang-up ignored";
    EXPECT_EQ(result.systemError, EIO);
    EXPECT_FALSE(HangupSignalScope::Pending());
  }
  {
    // Otherwise the line is dropped and the process has its hang-up signal,
    // which ends the run as a closed window.
    const HangupSignalScope taken(SIG_DFL);
    {
      StandardOutputSwap swap(slave_);
      result = WriteConsoleBytes(console_, record.data(), record.size(), &written);
    }
    EXPECT_EQ(result.number, 0) << "hung-up terminal, system error " << result.systemError;
    EXPECT_TRUE(HangupSignalScope::Pending());

    // The same terminal named by TRV_PRINT, not as the standard output.
    console_.fileName = "/dev/pts/0";
    console_.handle = slave_;
    console_.isStandardHandle = false;
    result = WriteRedirected(record);
    EXPECT_EQ(result.number, 0) << "hung-up terminal as a named file, system error " << result.systemError;
  }
}

TEST_F(ConsoleWriteTest, PlainWritesGoInPiecesOfTheWriteChunk) {
  console_.writeChunk = 4;
  EXPECT_FALSE(WriteRedirected("0123456789\r\n"));
  ASSERT_EQ(FakeWrite::calls.size(), 3u);
  EXPECT_EQ(FakeWrite::calls[0].bytes, "0123");
  EXPECT_EQ(FakeWrite::calls[2].bytes, "89\r\n");
}

// The connection, through the environment as the program sees it.
class ConsoleConnectionTest : public UnitFileTest {
 protected:
  void TearDown() override {
    ::unsetenv("TRV_PRINT");
    ::unsetenv("TROV_BUFFERED");
    LoadChannelSettings();
    UnitFileTest::TearDown();
  }
  static OutputUnit* Connect() {
    LoadChannelSettings();
    const IoFailure result = ConnectConsoleUnit();
    EXPECT_EQ(result.number, 0);
    return FindUnit(kConsoleUnit);
  }
};

TEST_F(ConsoleConnectionTest, StandardOutputByDefaultAndNeverHeld) {
  ::unsetenv("TRV_PRINT");
  ::setenv("TROV_BUFFERED", "1", 1);
  OutputUnit* unit = Connect();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, "CONOUT$");
  EXPECT_EQ(unit->handle, STDOUT_FILENO);
  EXPECT_TRUE(unit->isStandardHandle);
  EXPECT_FALSE(unit->holdRecords);
  EXPECT_EQ(unit->recordType, RecordType::StreamCrLf);
  EXPECT_EQ(unit->area.Geometry().lineLimit, 80);
}

TEST_F(ConsoleConnectionTest, EmptyPrintFileNameLeavesTheConsoleOnStandardOutput) {
  ::setenv("TRV_PRINT", "", 1);
  OutputUnit* unit = Connect();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, "CONOUT$");
}

TEST_F(ConsoleConnectionTest, PrintFileReceivesPlainRecordsAndIsCutAfterTheFirst) {
  const std::string path = PathOf("print.txt").string();
  WriteFile(path, std::string(500, 'o'));
  ::setenv("TRV_PRINT", ("  " + path + "   ").c_str(), 1);
  ::setenv("TROV_BUFFERED", "yes", 1);
  OutputUnit* unit = Connect();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, path);
  EXPECT_FALSE(unit->isStandardHandle);
  EXPECT_FALSE(unit->holdRecords);
  for (const char* text : {"", " Apasa orice tasta"}) {
    unit->area.Begin();
    EXPECT_FALSE(unit->area.Put(text, static_cast<std::int32_t>(std::strlen(text))));
    EXPECT_FALSE(EmitRecord(*unit));
  }
  // Written when each record ended, not at close.
  EXPECT_EQ(Contents("print.txt"), "\r\n Apasa orice tasta\r\n");
}

TEST_F(ConsoleConnectionTest, PrintFileThatCannotBeOpenedFailsTheConnection) {
  ::setenv("TRV_PRINT", PathOf("missing/print.txt").c_str(), 1);
  LoadChannelSettings();
  std::string failedName;
  EXPECT_EQ(ConnectConsoleUnit(&failedName).number, kErrorFileNotFound);
  EXPECT_EQ(failedName, PathOf("missing/print.txt").string());
  EXPECT_EQ(FindUnit(kConsoleUnit), nullptr);
}

}  // namespace
}  // namespace qmr::test
