// A program that faults on purpose, for the end-to-end tests of processor
// exceptions: it starts the run time, writes two records to unit 1
// ("fault.rez"), switches the terminal to single-key input when it has one
// (as the key wait does), then commits the fault its argument names:
// access, stack, bus, illegal or divide.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "units/emit_record.h"
#include "units/open_unit.h"
#include "units/output_unit.h"
#include "units/unit_table.h"
#include "console/key_poll.h"
#include "run/run_time.h"

namespace {

// The faults are meant; the sanitizers would otherwise report them first.
#define QMR_REAL_FAULT __attribute__((noinline, no_sanitize("address", "undefined")))

int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;
volatile int g_one = 1;
volatile bool g_forever = true;

QMR_REAL_FAULT void AccessNowhere() { *g_nowhere = 1; }

QMR_REAL_FAULT int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return g_forever ? Recurse(depth + 1) + frame[0] : 0;
}

QMR_REAL_FAULT void ReadPastMappedFile() {
  char path[] = "/tmp/qmr-fault-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return;
  ::unlink(path);
  // A page mapped over an empty file: touching it is a bus error.
  auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (page == MAP_FAILED) return;
  (void)page[0];
}

QMR_REAL_FAULT void ExecuteIllegalInstruction() {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("ud2");
#elif defined(__aarch64__)
  asm volatile(".inst 0x00000000");  // permanently undefined
#endif
}

QMR_REAL_FAULT void DivideByZero() {
  volatile int quotient = g_one / g_zero;
  (void)quotient;
}

void WriteRecord(qmr::OutputUnit& unit, std::string_view text) {
  unit.area.Begin();
  (void)unit.area.Put(text.data(), static_cast<std::int32_t>(text.size()));
  (void)qmr::EmitRecord(unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  qmr::RunTimeInit(argc, argv);
  const std::string name = "fault.rez";
  const std::string status = "unknown";
  std::string failed;
  if (qmr::OpenUnit(1, name.data(), name.size(), status.data(), status.size(), &failed)) return 65;
  qmr::OutputUnit& unit = *qmr::FindUnit(1);
  WriteRecord(unit, "first record");
  WriteRecord(unit, "second record");
  (void)qmr::KeyPending();

  const std::string_view fault = argv[1];
  if (fault == "access") AccessNowhere();
  if (fault == "stack") (void)Recurse(0);
  if (fault == "bus") ReadPastMappedFile();
  if (fault == "illegal") ExecuteIllegalInstruction();
  if (fault == "divide") DivideByZero();
  return 66;  // no fault happened
}
