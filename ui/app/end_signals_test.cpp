#include "ui/app/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vx {
namespace {

TEST(EndSignals, ASignalIsNotedAndWakesTheLoop) {
  static std::atomic<int> wakes{0};
  watch_for_end_signals([] { ++wakes; });
  ASSERT_EQ(take_end_signal(), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);  // handled: the test goes on
  for (int i = 0; i < 500 && wakes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(wakes.load(), 1);
  EXPECT_TRUE(end_signal_pending());  // looking leaves it for the frame
  EXPECT_EQ(take_end_signal(), SIGTERM);
  EXPECT_EQ(take_end_signal(), 0);  // taken once
  EXPECT_FALSE(end_signal_pending());
}

}  // namespace
}  // namespace vx
