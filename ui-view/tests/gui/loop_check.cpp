// Runs the window's own event loop (no frame limit) under a virtual X server:
// with a drawing open and no input it draws no frames; an event wakes it; a
// running opening job keeps frames coming until its outcome; a quit request
// ends the run at once, also while a job is stuck in its read.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "vorn/ui/viewer_state.h"
#include "vorn/ui/window.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

void push(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = 300;
    event.motion.y = 300;
  }
  SDL_PushEvent(&event);
}

struct Counts {
  std::atomic<std::uint32_t> frames{0};
  std::atomic<bool> opened{false};
};

// Waits for `ready` (at most 30 s), then gives the loop a moment to settle.
bool wait_for(const std::atomic<bool>& ready) {
  const Clock::time_point until = Clock::now() + 30s;
  while (!ready.load() && Clock::now() < until) std::this_thread::sleep_for(10ms);
  return ready.load();
}

void idle_window_draws_nothing(const std::filesystem::path& drawing) {
  Counts counts;
  std::uint32_t idle_start = 0, idle_end = 0, woken = 0;
  Clock::time_point quit_at;
  vorn::ui::WindowRun run;
  run.files = {drawing};
  run.probe_pixels = false;
  run.probe = [&](vorn::ui::FrameProbe& probe) {
    counts.frames = probe.frame + 1;
    if (!probe.app.documents.empty()) counts.opened = true;
  };
  std::thread driver([&] {
    const bool opened = wait_for(counts.opened);
    std::this_thread::sleep_for(1s);
    idle_start = counts.frames;
    std::this_thread::sleep_for(1500ms);
    idle_end = counts.frames;
    push(SDL_MOUSEMOTION);
    std::this_thread::sleep_for(500ms);
    woken = counts.frames;
    check(opened, "the drawing opened");
    quit_at = Clock::now();
    push(SDL_QUIT);
  });
  const vorn::ui::WindowOutcome outcome = vorn::ui::run_viewer_window(run);
  const auto quit_took = Clock::now() - quit_at;
  driver.join();
  check(outcome.status == 0 && outcome.open_documents == 1, "the window ran with the drawing");
  check(idle_end == idle_start,
        "no frames are drawn while nothing happens (" + std::to_string(idle_end - idle_start) + " in 1.5 s)");
  check(woken > idle_end && woken - idle_end <= 12,
        "a pointer event draws a few frames (" + std::to_string(woken - idle_end) + ")");
  check(quit_took < 1s,
        "the quit event ends the run (" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(quit_took).count()) +
            " ms)");
}

// The job reads a FIFO that has no writer yet, so it stays in its read.
void quit_while_job_runs(const std::filesystem::path& dir, Uint32 quit_event) {
  const std::filesystem::path fifo = dir / ("stuck-" + std::to_string(quit_event) + ".dxf");
  std::filesystem::remove(fifo);
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    check(false, "a FIFO can be made");
    return;
  }
  Counts counts;
  std::uint32_t before = 0, after = 0;
  Clock::time_point quit_at;
  vorn::ui::WindowRun run;
  run.files = {fifo};
  run.probe_pixels = false;
  std::atomic<bool> job{false};
  run.probe = [&](vorn::ui::FrameProbe& probe) {
    counts.frames = probe.frame + 1;
    if (probe.app.opening_job) job = true;
  };
  std::thread driver([&] {
    wait_for(job);
    std::this_thread::sleep_for(500ms);
    before = counts.frames;
    std::this_thread::sleep_for(1s);
    after = counts.frames;
    quit_at = Clock::now();
    if (quit_event == SDL_WINDOWEVENT) {
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      close.window.windowID = 0;
      // The window's id: the only window of the process.
      for (Uint32 id = 1; id < 16 && close.window.windowID == 0; ++id)
        if (SDL_GetWindowFromID(id) != nullptr) close.window.windowID = id;
      SDL_PushEvent(&close);
    } else {
      push(quit_event);
    }
  });
  const vorn::ui::WindowOutcome outcome = vorn::ui::run_viewer_window(run);
  const auto quit_took = Clock::now() - quit_at;
  driver.join();
  const std::string how = quit_event == SDL_QUIT ? "quit event" : "window close";
  check(outcome.job_running, "the job was still reading at the " + how);
  check(after - before >= 5 && after - before <= 40,
        "a running job is polled about every 100 ms (" + std::to_string(after - before) + " frames in 1 s)");
  check(quit_took < 1s,
        "the " + how + " ends the run while the job reads (" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(quit_took).count()) +
            " ms)");
  // Lets the abandoned job finish its read.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "loop_check";
  std::filesystem::create_directories(dir);
  const std::filesystem::path drawing = dir / "square.dxf";
  std::ofstream(drawing, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
         "10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n0\nENDSEC\n0\nEOF\n";
  idle_window_draws_nothing(drawing);
  quit_while_job_runs(dir, SDL_QUIT);
  quit_while_job_runs(dir, SDL_WINDOWEVENT);
  return failures == 0 ? 0 : 1;
}
