/*
 * Keeps a count of frames owed and one optional deadline: events and requests raise them, due and
 * wake_at read them, and drawn pays them off.
 */
#include "frame_schedule_p.h"

#include <algorithm>

namespace vorn::ui {

void FrameSchedule::note_event() {
  owed_ = std::max(owed_, kFramesAfterEvent);
  settled_ = 0;
}

void FrameSchedule::request_within(Clock::time_point now, Clock::duration delay) {
  const Clock::time_point when = now + delay;
  // Only the earliest pending deadline is kept.
  if (!requested_ || when < *requested_) requested_ = when;
}

bool FrameSchedule::due(Clock::time_point now) const {
  return owed_ > 0 || (requested_ && now >= *requested_);
}

std::optional<FrameSchedule::Clock::time_point> FrameSchedule::wake_at() const {
  if (owed_ > 0) return Clock::time_point::min();
  return requested_;
}

void FrameSchedule::drawn(Clock::time_point now, bool changed) {
  if (owed_ > 0) --owed_;
  if (requested_ && now >= *requested_) {
    requested_.reset();
    settled_ = 0;
  }
  // After 10 such follow-ups, only an event or a reached deadline allows more.
  if (changed && settled_ < kSettleLimit) {
    owed_ = std::max(owed_, 1);
    ++settled_;
  }
}

}  // namespace vorn::ui
