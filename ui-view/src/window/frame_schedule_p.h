// When the window draws its next frame. Input and window events (expose,
// resize, focus) ask for a frame at once and a couple after it, so the
// toolkit's hover and click states settle; a frame that looks different from
// the one before asks for one more, up to a limit; a running job asks for one
// within a delay. With nothing asked the loop waits for events without a limit.
#pragma once

#include <chrono>
#include <optional>

namespace vorn::ui {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFramesAfterEvent = 3;
  static constexpr int kSettleLimit = 10;

  void note_event();
  void request_within(Clock::time_point now, Clock::duration delay);
  bool due(Clock::time_point now) const;
  // When the loop has to wake without an event; none: only an event wakes it.
  std::optional<Clock::time_point> wake_at() const;
  // After a frame is drawn; `changed`: it looked different from the one before.
  void drawn(Clock::time_point now, bool changed);

 private:
  int owed_ = 0;
  int settled_ = 0;  // frames owed to changes since the last event or request
  std::optional<Clock::time_point> requested_;
};

}  // namespace vorn::ui
