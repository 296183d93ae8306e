// SIGTERM and SIGINT as a request to close the window: the first signal asks
// to quit, and gives up on the program when it has not ended within the grace
// time; a second signal ends the process at once.
#include "window/quit_signals_p.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorn::ui {
namespace {

using namespace std::chrono_literals;

// Waits up to two seconds for the flag.
bool becomes_set(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!flag.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  return flag.load();
}

TEST(QuitSignals, TheFirstSignalAsksAndGivesUpAfterTheGraceTime) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::atomic<bool> asked{false}, gave_up{false};
    QuitSignals quit([&] { asked = true; }, 50ms, [&] { gave_up = true; });
    ::raise(signal);
    EXPECT_TRUE(becomes_set(asked));
    EXPECT_TRUE(becomes_set(gave_up));
  }
}

TEST(QuitSignals, AProgramThatEndsInTimeIsNotGivenUpOn) {
  std::atomic<bool> asked{false}, gave_up{false};
  {
    QuitSignals quit([&] { asked = true; }, 10s, [&] { gave_up = true; });
    ::raise(SIGTERM);
    ASSERT_TRUE(becomes_set(asked));
  }
  EXPECT_FALSE(gave_up.load());
}

// In a child process: the second SIGTERM ends it by the signal, while the
// first one only asked to quit.
TEST(QuitSignals, ASecondSignalEndsTheProcess) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<bool> asked{false};
    QuitSignals quit([&] { asked = true; }, 10s, [] {});
    ::raise(SIGTERM);
    if (!becomes_set(asked)) ::_exit(2);
    ::raise(SIGTERM);
    std::this_thread::sleep_for(500ms);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace vorn::ui
