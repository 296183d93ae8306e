// A stand-in for the DWG worker in the runner tests. Its first argument says
// how it behaves; "--dwg-worker" makes it the real worker.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "vorn/dwg/protocol.h"
#include "vorn/dwg/worker.h"

namespace {

std::vector<std::uint8_t> read_all() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    // End of input and a read error both end the loop, so the caller gets the bytes read so far.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

void sleep_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

int reply(const vorn::dwg::ConversionResult& result) { return vorn::dwg::write_worker_reply(STDOUT_FILENO, result); }

}  // namespace

int main(int argc, char** argv) {
  // Runs before any mode is looked at, since "--dwg-worker" is itself the first argument.
  const vorn::dwg::WorkerRun run = vorn::dwg::run_worker_if_requested(argc, argv);
  if (run.is_worker) return run.write_failed ? 1 : 0;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  // With SIGPIPE ignored, writing to a closed pipe returns -1 instead of killing the process;
  // "flood" needs this to reach its return 1.
  std::signal(SIGPIPE, SIG_IGN);
  if (mode == "sleep") sleep_forever();
  if (mode == "crash") std::raise(SIGSEGV);
  if (mode == "exit0") return 0;
  if (mode == "flood") {
    std::vector<std::uint8_t> bytes(1 << 16, 'x');
    for (;;) {
      if (::write(STDOUT_FILENO, bytes.data(), bytes.size()) < 0) return 1;
    }
  }
  if (mode == "reply-then-3") {
    // The reply goes out before the failing status, so the two disagree.
    reply(vorn::dwg::ConversionOutput{{'o', 'k'}, {}});
    return 3;
  }
  if (mode == "message") {
    // Reads to end of input first, so the sender can finish writing its request.
    read_all();
    reply(vorn::make_error("the worker says no"));
    return 0;
  }
  if (mode == "linger") {
    read_all();
    reply(vorn::dwg::ConversionOutput{{'o', 'k'}, {}});
    ::close(STDOUT_FILENO);
    // Standard output is already closed: its reader can see the end of the reply while the process
    // lives on.
    sleep_forever();
  }
  if (mode == "echo") {
    // Answers before reading: the reply carries the request it then reads.
    std::vector<std::uint8_t> request = read_all();
    return reply(vorn::dwg::ConversionOutput{std::move(request), {"echo"}}) == 0 ? 0 : 1;
  }
  // An unknown mode, or no argument at all, ends here.
  return 2;
}
