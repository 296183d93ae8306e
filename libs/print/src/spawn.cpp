/*
 * Starts a program with pipes on its three standard streams and moves all their data in one poll
 * loop, so neither side can block forever on a full pipe. The loop runs until both outputs reach
 * end of file or the deadline passes; after that the child is waited for, and killed if it is
 * late. Both phases measure from the same start time, so the deadline covers them together. A
 * failure before the child exists is returned as text, with started left false.
 */
#include "spawn_p.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace vorn::print {
namespace {

// The child's environment: ours with the locale forced to C, so the tools'
// messages (which we parse) are never translated.
std::vector<std::string> c_locale_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    // The LC_ prefix covers LC_ALL and the single categories. The equals sign in the other two
    // keeps longer names that merely begin with LANG.
    if (entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=")) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C");
  env.emplace_back("LANG=C");
  return env;
}

// Owns one descriptor. close_now() resets it to -1, so an early close followed by the destructor
// closes it once, and the poll loop reads -1 as "this stream is done".
struct Fd {
  int fd = -1;
  ~Fd() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, std::span<const std::uint8_t> input,
                       std::optional<std::chrono::milliseconds> deadline) {
  ProgramRun run;
  // A child that exits before reading all its input must not kill us.
  static std::once_flag ignore_sigpipe;
  std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });

  int in_pipe[2], out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps our ends out of the child. If it inherited the write end of its own input, it
  // would never see end of file there.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
    run.start_error = std::strerror(errno);
    return run;
  }
  // Wrapped before the next pipe is made, so an early return closes what is already open.
  Fd in_r{in_pipe[0]}, in_w{in_pipe[1]};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    run.start_error = std::strerror(errno);
    return run;
  }
  Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    run.start_error = std::strerror(errno);
    return run;
  }
  Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_r.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, SIGPIPE included.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text = c_locale_environment();
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawnp returns the error number instead of setting errno. An empty argv has no args[0]
  // to run and gets EINVAL here.
  const int rc = argv.empty() ? EINVAL : posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    run.start_error = std::strerror(rc);
    return run;
  }
  run.started = true;
  // The child has its own copies of these ends. While ours stayed open, reading its output would
  // never reach end of file.
  in_r.close_now();
  out_w.close_now();
  err_w.close_now();
  ::fcntl(in_w.fd, F_SETFL, O_NONBLOCK);
  if (input.empty()) in_w.close_now();

  const auto start = std::chrono::steady_clock::now();
  std::size_t written = 0;
  char buf[8192];
  while (out_r.fd >= 0 || err_r.fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_r.fd >= 0) fds[n++] = {out_r.fd, POLLIN, 0};
    if (err_r.fd >= 0) fds[n++] = {err_r.fd, POLLIN, 0};
    if (in_w.fd >= 0) fds[n++] = {in_w.fd, POLLOUT, 0};
    int timeout = -1;
    if (deadline) {
      // Whole elapsed milliseconds are subtracted: 120.7 ms into a 300 ms deadline, 180 are left.
      // Recomputing this each round keeps interrupted polls from extending the deadline.
      const auto left = *deadline - std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start);
      if (left.count() <= 0) {
        run.timed_out = true;
        break;
      }
      timeout = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(n), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_w.fd) {
        // The pipe is non-blocking, so a large input goes out in parts, with output read in
        // between.
        const ssize_t w = ::write(in_w.fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) in_w.close_now();
        continue;
      }
      Fd& src = fds[i].fd == out_r.fd ? out_r : err_r;
      std::string& dst = fds[i].fd == out_r.fd ? run.out : run.err;
      // Reading goes on after the stored text is full; otherwise the child would block on a full
      // pipe.
      const ssize_t r = ::read(src.fd, buf, sizeof buf);
      if (r > 0) {
        // Keep at most 1 MiB of each stream: the tools' answers are short.
        if (dst.size() < (1u << 20)) dst.append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        src.close_now();
      }
    }
  }
  in_w.close_now();
  if (run.timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  bool reaped = false;
  for (;;) {
    // Polls only while a deadline can still expire. With none, or after SIGKILL, it blocks until
    // the child ends.
    const pid_t r = ::waitpid(pid, &status, deadline && !run.timed_out ? WNOHANG : 0);
    if (r == pid) {
      reaped = true;
      break;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The child closed its output but has not ended: wait up to the deadline.
    if (std::chrono::steady_clock::now() - start >= *deadline) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      continue;
    }
    ::usleep(5000);
  }
  // Without the child's status (SIGCHLD ignored by whoever started us lets the system reap it) the
  // outcome is unknown: report it as a failure, not as exit status 0.
  run.exit_status = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vorn::print
