// SIGTERM and SIGINT as a request to close the window. While a QuitSignals
// lives, either signal makes a watcher thread call `ask_to_quit` (which posts
// the toolkit's quit event, waking an event wait); if the program has not
// ended `grace` later, for example because the frame it was drawing takes
// long, the watcher calls `give_up`. A second signal ends the process at once.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vorn::ui {

class QuitSignals {
 public:
  QuitSignals(std::function<void()> ask_to_quit, std::chrono::milliseconds grace,
              std::function<void()> give_up);
  // Restores the previous handlers and stops the watcher.
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  void watch();

  std::function<void()> ask_to_quit_;
  std::chrono::milliseconds grace_;
  std::function<void()> give_up_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
};

}  // namespace vorn::ui
