// Processor exceptions of a program built on the run time: a program that
// really faults ends with the severe "Program Exception" message of its
// fault, a traceback down to the faulting routine, its units closed (held
// records written) and the terminal put back.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

const std::string kRecords = "first record\r\nsecond record\r\n";

struct FaultCase {
  const char* fault;
  int number;
  const char* description;
};

constexpr FaultCase kFaults[] = {
    {"access", 110, "access violation"},       {"stack", 111, "stack overflow"}, {"bus", 112, "bus error"},
    {"illegal", 113, "illegal instruction"},
#if defined(__x86_64__) || defined(__i386__)  // elsewhere an integer division by zero does not trap
    {"divide", 114, "integer divide by zero"},
#endif
};

RunOptions FaultRun(const std::string& fault) {
  // The records are still held when the fault strikes.
  return RunOptions::Of({QMR_FAULT_PROGRAM, fault}, std::chrono::seconds(60))
      .WithEnvironment({{"TROV_BUFFERED", "yes"}});
}

std::string MessageLine(const FaultCase& c) {
  return "trovik: severe (" + std::to_string(c.number) + "): Program Exception - " + c.description + "\r\r\n";
}

TEST(ProcessorException, EachFaultEndsWithItsMessageTracebackStatusAndClosedFile) {
  for (const FaultCase& c : kFaults) {
    TempDir dir;
    const RunResult run = RunProgram(dir.path(), FaultRun(c.fault));
    ASSERT_FALSE(run.timedOut) << c.fault;
    ASSERT_TRUE(run.exited) << c.fault << " ended by signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitStatus, c.number) << c.fault;
    EXPECT_EQ(run.err.rfind(MessageLine(c), 0), 0u) << c.fault << "\n" << run.err;
    // The traceback begins at the routine that faulted, not in the handling.
    const std::size_t header = run.err.find("\r\nImage              PC        Routine");
    ASSERT_NE(header, std::string::npos) << run.err;
    const std::size_t frame = run.err.find("\r\n", header + 2) + 2;
    const std::string firstFrame = run.err.substr(frame, run.err.find("\r\n", frame) - frame);
    EXPECT_EQ(firstFrame.rfind("qmr_fault_program  ", 0), 0u) << c.fault << "\n" << run.err;
    EXPECT_TRUE(firstFrame.ends_with("fault_program.cpp")) << c.fault << "\n" << run.err;
    EXPECT_EQ(ReadFileBytes(dir / "fault.rez"), kRecords) << c.fault;
  }
}

TEST(ProcessorException, WithoutTracebackTheMessageLineIsAllThatIsWritten) {
  TempDir dir;
  RunOptions options = FaultRun("access");
  options.set.push_back({"TRV_DISABLE_STACK_TRACE", "true"});
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(run.exited) << run.signal;
  EXPECT_EQ(run.exitStatus, 110);
  EXPECT_EQ(run.err, MessageLine(kFaults[0]));
  EXPECT_EQ(ReadFileBytes(dir / "fault.rez"), kRecords);
}

TEST(ProcessorException, TerminalModeIsRestored) {
  TempDir dir;
  const RunOptions options =
      RunOptions::Of({"/bin/sh", "-c", std::string(QMR_FAULT_PROGRAM) + " access; echo status=$?; stty -a"},
                     std::chrono::seconds(60))
          .OnTerminal();
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut) << run.terminal;
  const std::size_t at = run.terminal.find("status=110");
  ASSERT_NE(at, std::string::npos) << run.terminal;
  const std::string stty = run.terminal.substr(at);
  EXPECT_TRUE(FlagOn(stty, "icanon")) << stty;
  EXPECT_TRUE(FlagOn(stty, "echo")) << stty;
}

}  // namespace
}  // namespace qmr::test
