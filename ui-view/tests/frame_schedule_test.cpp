#include "window/frame_schedule_p.h"

#include <gtest/gtest.h>

namespace vorn::ui {
namespace {

using namespace std::chrono_literals;
using Clock = FrameSchedule::Clock;

// Draws every frame that is due at `now` with the given look changes; returns how many were drawn.
int draw_while_due(FrameSchedule& schedule, Clock::time_point now, bool changing) {
  int drawn = 0;
  while (schedule.due(now) && drawn < 100) {
    schedule.drawn(now, changing);
    ++drawn;
  }
  return drawn;
}

TEST(FrameSchedule, NothingAskedMeansWaitingForEvents) {
  FrameSchedule schedule;
  const Clock::time_point t = Clock::now();
  EXPECT_FALSE(schedule.due(t));
  EXPECT_FALSE(schedule.wake_at());
  // An event draws a few frames for the toolkit to settle, then the loop waits again.
  schedule.note_event();
  EXPECT_TRUE(schedule.due(t));
  EXPECT_EQ(draw_while_due(schedule, t, false), FrameSchedule::kFramesAfterEvent);
  EXPECT_FALSE(schedule.wake_at());
}

TEST(FrameSchedule, ChangingFramesAskForMoreUpToTheLimit) {
  FrameSchedule schedule;
  const Clock::time_point t = Clock::now();
  schedule.note_event();
  // The frame after the last change is drawn too; a look that never settles
  // stops at the limit.
  EXPECT_EQ(draw_while_due(schedule, t, true), FrameSchedule::kSettleLimit + 1);
  EXPECT_FALSE(schedule.due(t));
  schedule.note_event();
  EXPECT_GT(draw_while_due(schedule, t, true), FrameSchedule::kFramesAfterEvent);
}

// A requested frame starts the count of changing frames anew, like an event:
// after the limit was reached, a job's frame that looks different still gets
// the frame after it.
TEST(FrameSchedule, ARequestedFrameRestartsTheSettleCount) {
  FrameSchedule schedule;
  const Clock::time_point t = Clock::now();
  schedule.note_event();
  EXPECT_EQ(draw_while_due(schedule, t, true), FrameSchedule::kSettleLimit + 1);
  ASSERT_FALSE(schedule.due(t));
  schedule.request_within(t, 50ms);
  ASSERT_TRUE(schedule.due(t + 50ms));
  schedule.drawn(t + 50ms, true);
  EXPECT_TRUE(schedule.due(t + 50ms));
  EXPECT_EQ(draw_while_due(schedule, t + 50ms, true), FrameSchedule::kSettleLimit);
}

TEST(FrameSchedule, ARequestWakesTheLoopInTime) {
  FrameSchedule schedule;
  const Clock::time_point t = Clock::now();
  schedule.request_within(t, 100ms);
  schedule.request_within(t, 300ms);  // the earlier request stands
  EXPECT_FALSE(schedule.due(t + 99ms));
  ASSERT_TRUE(schedule.wake_at());
  EXPECT_EQ(*schedule.wake_at(), t + 100ms);
  EXPECT_TRUE(schedule.due(t + 100ms));
  schedule.drawn(t + 100ms, false);
  EXPECT_FALSE(schedule.due(t + 200ms));
  EXPECT_FALSE(schedule.wake_at());
}

}  // namespace
}  // namespace vorn::ui
