// The pacing schedule of a window without vsync: deadlines on a fixed grid, so that oversleeping
// does not slow the frame rate, and a new grid after a long frame. Pure arithmetic on time points:
// no clock is read and nothing sleeps.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/engine.h"

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

namespace {
const Clock::duration kPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);
}  // namespace

TEST(FramePacing, OversleepingDoesNotAddUpTheRateStaysOnTheGrid) {
  Clock::time_point deadline{};
  Clock::time_point frameStart = kStart;
  for (int k = 1; k <= 600; ++k) {
    Clock::time_point workEnd = frameStart + microseconds(4000 + (k * 37) % 5000);  // 4 to 9 ms of work
    deadline = fh::nextFrameDeadline(deadline, frameStart, workEnd, kPeriod);
    ASSERT_EQ(deadline, kStart + k * kPeriod) << "frame " << k;
    frameStart = deadline + microseconds(50 + (k * 131) % 1500);  // the sleep ends up to 1.5 ms late
  }
  // 600 frames at 60 a second: ten seconds, whatever the oversleeps were.
  EXPECT_EQ(deadline - kStart, 600 * kPeriod);
}

TEST(FramePacing, AFrameLateByLessThanAPeriodIsCaughtUpByTheNext) {
  Clock::time_point first = fh::nextFrameDeadline({}, kStart, kStart + microseconds(5000), kPeriod);
  EXPECT_EQ(first, kStart + kPeriod);
  // The second frame's work runs past its deadline by half a period: no wait, and the third
  // frame's deadline stays on the grid.
  Clock::time_point second = fh::nextFrameDeadline(first, first, first + kPeriod + kPeriod / 2, kPeriod);
  EXPECT_EQ(second, kStart + 2 * kPeriod);
  Clock::time_point third = fh::nextFrameDeadline(second, first + kPeriod + kPeriod / 2, first + 2 * kPeriod, kPeriod);
  EXPECT_EQ(third, kStart + 3 * kPeriod);
}

TEST(FramePacing, AFrameLateByMoreThanAPeriodStartsANewGrid) {
  Clock::time_point d = fh::nextFrameDeadline({}, kStart, kStart + microseconds(3000), kPeriod);
  // A level loads: the frame takes four periods.
  Clock::time_point stalled = d + 4 * kPeriod;
  Clock::time_point next = fh::nextFrameDeadline(d, d, stalled, kPeriod);
  EXPECT_EQ(next, stalled) << "no wait, and no burst of frames to catch up";
  EXPECT_EQ(fh::nextFrameDeadline(next, stalled, stalled + microseconds(2000), kPeriod), stalled + kPeriod);
}
