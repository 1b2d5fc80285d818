// Stack walking and symbol lookup: the walk starts at its caller and tells
// when it ran out of room, routines are named with their module whether
// exported or not, and an address outside every module has no names.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/stack_trace.h"

namespace qmr::platform {
namespace {

// A routine that no dynamic symbol table exports (this test program is not
// linked with -rdynamic, and the routine is in an unnamed namespace).
__attribute__((noinline)) int LocalRoutine(int x) { return x * 3 + 1; }

TEST(StackTrace, RoutineOutsideTheDynamicTableFromTheFileSymbolTable) {
  const auto address = reinterpret_cast<std::uintptr_t>(&LocalRoutine) + 1;
  const FrameDescription frame = DescribeFrame(reinterpret_cast<void*>(address));
  EXPECT_EQ(frame.routine, "qmr::platform::(anonymous namespace)::LocalRoutine(int)");
  EXPECT_EQ(frame.routineOffset, 1u);
  EXPECT_EQ(frame.image, "platform_stack_trace_test");
  EXPECT_EQ(LocalRoutine(2), 7);
}

TEST(StackTrace, ExportedRoutineOfALibraryIsNamed) {
  // getpid lives in the C library; its second byte is inside it.
  const auto address = reinterpret_cast<std::uintptr_t>(&::getpid) + 2;
  const FrameDescription frame = DescribeFrame(reinterpret_cast<void*>(address));
  EXPECT_EQ(frame.image.rfind("libc.so", 0), 0u) << frame.image;
  // The C library exports the routine under more than one name.
  EXPECT_NE(frame.routine.find("getpid"), std::string::npos) << frame.routine;
  EXPECT_EQ(frame.routineOffset, 2u);
  EXPECT_EQ(frame.address, address);
  EXPECT_NE(frame.imageBase, 0u);
  EXPECT_EQ(frame.pc, address - frame.imageBase);
  EXPECT_TRUE(frame.line.empty());
  EXPECT_TRUE(frame.source.empty());
}

TEST(StackTrace, AddressPastARoutineIsNotChargedToIt) {
  // Past a routine's end (padding, or a routine that is not exported) the
  // nearest exported symbol below is not the routine of the address.
  Dl_info info{};
  void* entry = nullptr;
  ASSERT_NE(::dladdr1(reinterpret_cast<void*>(&::getpid), &info, &entry, RTLD_DL_SYMENT), 0);
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  ASSERT_NE(symbol, nullptr);
  const auto end = reinterpret_cast<std::uintptr_t>(info.dli_saddr) + symbol->st_size;
  // A return address just past the end: its call instruction is the last
  // byte of the routine, which still belongs to it.
  EXPECT_NE(DescribeFrame(reinterpret_cast<void*>(end)).routine.find("getpid"), std::string::npos);
  // One further: the byte looked up lies outside.
  EXPECT_EQ(DescribeFrame(reinterpret_cast<void*>(end + 1)).routine.find("getpid"), std::string::npos);
}

TEST(StackTrace, NoModuleNoNames) {
  const FrameDescription frame = DescribeFrame(reinterpret_cast<void*>(std::uintptr_t{0x10}));
  EXPECT_TRUE(frame.image.empty());
  EXPECT_TRUE(frame.routine.empty());
  EXPECT_EQ(frame.pc, 0x10u);
}

TEST(StackTrace, WalkStartsAtTheCallerAndReportsARunOutOfRoom) {
  std::array<void*, 64> addresses{};
  const StackWalk walk = CaptureStack(addresses.data(), addresses.size());
  ASSERT_GE(walk.count, 3u);
  EXPECT_TRUE(walk.complete);
  const FrameDescription first = DescribeFrame(addresses[0]);
  // The first frame is this test's body, in this program, not the walk's own
  // routine in the platform library (which is linked into this program too,
  // so the image alone cannot tell them apart; the return address can).
  const FrameDescription own = DescribeFrame(reinterpret_cast<void*>(&CaptureStack));
  EXPECT_NE(first.pc, own.pc);

  std::array<void*, 2> few{};
  const StackWalk cut = CaptureStack(few.data(), few.size());
  EXPECT_EQ(cut.count, 2u);
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(few[1], addresses[1]) << "the same caller chain";
}

}  // namespace
}  // namespace qmr::platform
