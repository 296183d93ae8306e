// The parent side: one worker process per conversion. The request is written
// and the reply read at the same time in one poll loop on the calling thread,
// which does the work of a writer and a reader thread without starting any, so
// a large payload never deadlocks against a worker that answers early; the
// loop also watches the monotonic deadline. The child is always reaped before
// the call returns.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "vorn/base/file.h"
#include "vorn/dwg/bridge.h"

extern char** environ;

namespace vorn::dwg {
namespace {

using Clock = std::chrono::steady_clock;

struct WorkerConfig {
  std::filesystem::path program;
  std::vector<std::string> args;
};

std::mutex g_config_mutex;
std::optional<WorkerConfig> g_config;
std::atomic<InProcessConversion> g_in_process{nullptr};
// The workers started and not yet reaped; a pid leaves the list before it is
// reaped, so a pid in it always names our own child.
std::mutex g_running_mutex;
std::vector<pid_t> g_running;

void note_running(pid_t pid) {
  std::lock_guard lock(g_running_mutex);
  g_running.push_back(pid);
}

void forget_running(pid_t pid) {
  std::lock_guard lock(g_running_mutex);
  std::erase(g_running, pid);
}

std::shared_ptr<spdlog::logger> worker_logger() {
  auto logger = spdlog::get(kWorkerLogTarget);
  if (logger) return logger;
  // No sink of our own: whoever wants the lines attaches one.
  logger = std::make_shared<spdlog::logger>(kWorkerLogTarget);
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    if (auto existing = spdlog::get(kWorkerLogTarget)) return existing;
  }
  return logger;
}

// A worker that closes its input early must not kill the viewer by SIGPIPE.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { close(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// The request still to send: the header, then the payload, straight from the
// caller's buffers.
struct PendingRequest {
  std::span<const std::uint8_t> parts[2];
  std::size_t part = 0;
  std::size_t sent = 0;

  std::span<const std::uint8_t> rest() {
    while (part < 2 && sent == parts[part].size()) {
      ++part;
      sent = 0;
    }
    return part < 2 ? parts[part].subspan(sent) : std::span<const std::uint8_t>();
  }
};

// One write of the request to the worker's standard input, once the pipe
// takes bytes. The pipe is closed after the last byte (the worker's end of
// file) and when the worker stops reading: what it answers then decides the
// outcome.
void send_request_to_worker(Fd& input, PendingRequest& request) {
  const std::span<const std::uint8_t> bytes = request.rest();
  const ssize_t n = ::write(input.get(), bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
  if (n > 0) {
    request.sent += static_cast<std::size_t>(n);
    if (request.rest().empty()) input.close();
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // Any other error, or a write that takes no bytes, ends the request.
    input.close();
  }
}

enum class ReplyRead { Pending, Ended, Failed };

// Reads what the worker has written so far into the reply, up to the read
// limit (bytes past it are never read): Ended at end of file or at the limit,
// Failed on a read error, Pending when the worker has more to write.
ReplyRead read_worker_reply(const Fd& output, std::vector<std::uint8_t>& reply, std::vector<std::uint8_t>& chunk,
                            std::uint64_t read_limit) {
  for (;;) {
    if (reply.size() >= read_limit) return ReplyRead::Ended;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(read_limit - reply.size(), chunk.size()));
    const ssize_t n = ::read(output.get(), chunk.data(), want);
    if (n > 0) {
      reply.insert(reply.end(), chunk.begin(), chunk.begin() + n);
      continue;
    }
    if (n == 0) return ReplyRead::Ended;
    if (errno == EINTR) continue;
    return errno == EAGAIN ? ReplyRead::Pending : ReplyRead::Failed;
  }
}

int make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pipe.read = Fd(fds[0]);
  pipe.write = Fd(fds[1]);
  return 0;
}

void set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Starts the program with the pipes as its standard input and output and the
// null device as its standard error; no shell is involved. 0 or errno.
int spawn_worker(const WorkerConfig& config, int stdin_fd, int stdout_fd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int err = posix_spawn_file_actions_init(&actions)) return err;
  if (int err = posix_spawnattr_init(&attributes)) {
    posix_spawn_file_actions_destroy(&actions);
    return err;
  }
  posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The worker starts with no blocked signals, whatever the calling thread blocks.
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  const std::string program = config.program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : config.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int err = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

struct ChildExit {
  bool exited_cleanly = false;  // exited normally with status 0
};

// Waits for the child until `until`; past it the child is killed and reaped.
ChildExit reap(pid_t pid, Clock::time_point until) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return {};
    if (Clock::now() >= until) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

std::string stopped_message(std::string_view what) {
  return "the DWG worker stopped while " + std::string(what) + "; nothing else is affected";
}

}  // namespace

void use_worker(std::filesystem::path program, std::vector<std::string> args) {
  std::lock_guard lock(g_config_mutex);
  g_config = WorkerConfig{std::move(program), std::move(args)};
}

void use_own_worker() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    worker_logger()->warn("DWG worker: can't find this program: {}", os_error_text(ec.value()));
    return;
  }
  use_worker(std::move(self), {"--dwg-worker"});
}

void set_in_process_conversion(InProcessConversion conversion) { g_in_process.store(conversion); }

WorkerOutcome run_in_worker(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload,
                            std::uint64_t read_limit, std::string_view what, const RunLimits& limits) {
  WorkerConfig config;
  {
    std::lock_guard lock(g_config_mutex);
    if (!g_config) return NotConfigured{};
    config = *g_config;
  }
  ignore_sigpipe_once();

  Pipe input;
  Pipe output;
  int err = make_pipe(input);
  if (err == 0) err = make_pipe(output);
  pid_t pid = -1;
  if (err == 0) err = spawn_worker(config, input.read.get(), output.write.get(), pid);
  if (err != 0) {
    const std::string text = os_error_text(err);
    worker_logger()->warn("DWG worker: can't start it: {}", text);
    return WorkerFailed{"the DWG worker could not start (" + text + "); nothing else is affected"};
  }
  note_running(pid);
  // The child's ends belong to the child now.
  input.read.close();
  output.write.close();
  const Clock::time_point deadline = Clock::now() + limits.deadline;
  set_nonblocking(input.write.get());
  set_nonblocking(output.read.get());

  PendingRequest request{{header, payload}};
  if (request.rest().empty()) input.write.close();

  std::vector<std::uint8_t> reply;
  std::vector<std::uint8_t> chunk(1 << 16);
  bool reply_ended = false;
  bool read_failed = false;
  bool timed_out = false;
  while (!reply_ended) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      timed_out = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    const int wait_ms = static_cast<int>(std::clamp<long long>(left, 1, 100));
    pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = {output.read.get(), POLLIN, 0};
    if (input.write.open()) fds[count++] = {input.write.get(), POLLOUT, 0};
    const int ready = ::poll(fds, count, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      read_failed = true;
      break;
    }
    if (count == 2 && fds[1].revents != 0) send_request_to_worker(input.write, request);
    if (fds[0].revents != 0) {
      const ReplyRead read = read_worker_reply(output.read, reply, chunk, read_limit);
      reply_ended = read != ReplyRead::Pending;
      read_failed = read == ReplyRead::Failed;
    }
  }
  input.write.close();
  output.read.close();

  forget_running(pid);
  ChildExit exit;
  if (timed_out || read_failed) {
    ::kill(pid, SIGKILL);
    exit = reap(pid, Clock::time_point::max());
  } else {
    // A worker that closed its output but never exits would hold the caller
    // forever: it gets a short grace time, then it is killed like a late one.
    exit = reap(pid, std::min(deadline, Clock::now() + limits.linger));
  }
  if (timed_out) {
    return WorkerFailed{std::string(what) + " took too long, so the DWG worker was stopped; nothing else is affected"};
  }
  if (read_failed || !exit.exited_cleanly) return WorkerFailed{stopped_message(what)};
  BridgeReply parsed = parse_worker_reply(std::move(reply));
  if (auto* message = std::get_if<WorkerMessage>(&parsed)) return WorkerFailed{std::move(message->text)};
  if (auto* converted = std::get_if<ConversionOutput>(&parsed)) return std::move(*converted);
  return WorkerFailed{stopped_message(what)};
}

void stop_running_workers() {
  std::lock_guard lock(g_running_mutex);
  for (const pid_t pid : g_running) ::kill(pid, SIGKILL);
}

std::uint64_t worker_read_limit(std::uint64_t max_output_bytes) {
  constexpr std::uint64_t kReplyOverhead = 67'108'864;
  return max_output_bytes > UINT64_MAX - kReplyOverhead ? UINT64_MAX : max_output_bytes + kReplyOverhead;
}

ConversionResult convert_dwg(std::span<const std::uint8_t> input, std::uint64_t max_input_bytes,
                             std::uint64_t max_output_bytes, const RunLimits& limits) {
  // Oversize input gets the size message at once, without a worker: the same
  // refusal the DWG-to-DXF driver gives, made here since this half links no codec.
  if (input.size() > max_input_bytes) return make_error(oversize_input_message(input.size(), max_input_bytes));
  const std::vector<std::uint8_t> header =
      build_request_header(RequestKind::DwgToDxf, max_input_bytes, max_output_bytes, "");
  WorkerOutcome outcome =
      run_in_worker(header, input, worker_read_limit(max_output_bytes), "reading this file", limits);
  if (std::holds_alternative<NotConfigured>(outcome)) {
    if (const InProcessConversion in_process = g_in_process.load()) {
      return in_process(input, max_input_bytes, max_output_bytes);
    }
    return make_error(
        "DWG: no worker is configured, so this file was not converted; call use_worker or use_own_worker at "
        "startup, or allow_in_process for input that is trusted");
  }
  if (auto* failed = std::get_if<WorkerFailed>(&outcome)) return make_error(std::move(failed->message));
  return std::move(std::get<ConversionOutput>(outcome));
}

}  // namespace vorn::dwg
