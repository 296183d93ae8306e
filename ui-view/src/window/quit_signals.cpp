#include "quit_signals_p.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace vorn::ui {
namespace {

constexpr char kSignalled = 1;
constexpr char kStop = 0;
constexpr int kQuitSignals[] = {SIGTERM, SIGINT};

// The write end of the current watcher's pipe; the handler only writes to it.
std::atomic<int> g_quit_pipe{-1};
struct sigaction g_previous[2];

void on_quit_signal(int) {
  const int saved = errno;
  const int fd = g_quit_pipe.load();
  if (fd >= 0) {
    const char byte = kSignalled;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

// One byte from the pipe, waiting at most `timeout_ms` (-1: without a limit);
// -1 when the time ran out.
int read_byte(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    char byte = kStop;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? byte : kStop;
  }
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> ask_to_quit, std::chrono::milliseconds grace,
                         std::function<void()> give_up)
    : ask_to_quit_(std::move(ask_to_quit)), grace_(grace), give_up_(std::move(give_up)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // The watcher reads with poll; only the handler's end must never block.
  ::fcntl(pipe_[0], F_SETFL, ::fcntl(pipe_[0], F_GETFL) & ~O_NONBLOCK);
  g_quit_pipe.store(pipe_[1]);
  watcher_ = std::thread([this] { watch(); });
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume; the first signal puts the default back,
  // so a second one ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals() {
  if (pipe_[1] < 0) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  g_quit_pipe.store(-1);
  const char byte = kStop;
  while (::write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void QuitSignals::watch() {
  if (read_byte(pipe_[0], -1) != kSignalled) return;
  ask_to_quit_();
  // Further signals before the stop byte change nothing: the first one counts.
  const auto until = std::chrono::steady_clock::now() + grace_;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const int got = read_byte(pipe_[0], static_cast<int>(std::max<long long>(left.count(), 0)));
    if (got == kStop) return;
    if (got < 0) {
      give_up_();
      return;
    }
  }
}

}  // namespace vorn::ui
