// Parking the main thread from another one: it stops where it is and stays
// stopped; the thread that was remembered cannot park itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread_parking.h"

namespace qmr::platform {
namespace {

std::atomic<long> g_steps{0};

TEST(ThreadParking, AnotherThreadStopsTheMainThread) {
  EXPECT_EXIT(
      {
        if (!PrepareParking()) ::_exit(90);
        if (ParkPreparedThread(std::chrono::milliseconds(10))) ::_exit(91);  // itself: refused
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (!ParkPreparedThread(std::chrono::seconds(5))) ::_exit(92);
          const long parkedAt = g_steps.load();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ::_exit(g_steps.load() == parkedAt && parkedAt > 0 ? 0 : 93);
        }).detach();
        for (;;) g_steps.fetch_add(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qmr::platform
