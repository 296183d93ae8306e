#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/protocol.h"

namespace vorn::dwg {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const Bytes kHeader = build_request_header(RequestKind::DwgToDxf, 100, 100, "");

// Returns a marker instead of failing, so that a comparison with the expected sentence prints what
// happened when the worker unexpectedly succeeded.
std::string failure_of(const WorkerOutcome& outcome) {
  if (const auto* failed = std::get_if<WorkerFailed>(&outcome)) return failed->message;
  return "<no failure>";
}

WorkerOutcome run_stand_in(std::string_view mode, const RunLimits& limits, std::uint64_t read_limit = 1 << 20,
                           const Bytes& payload = Bytes(16, 'p')) {
  use_worker(VORN_STAND_IN_WORKER, {std::string(mode)});
  return run_in_worker(kHeader, payload, read_limit, "reading this file", limits);
}

TEST(RunInWorker, WithoutConfigurationStartsNothing) {
  // Runs first: the configuration is process-wide and only ever replaced.
  const std::vector<std::uint8_t> dwg = {'A', 'C', '1', '0', '1', '5', 0};
  auto result = convert_dwg(dwg, 100, 100);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "DWG: no worker is configured, so this file was not converted; call use_worker or use_own_worker at "
            "startup, or allow_in_process for input that is trusted");
  EXPECT_EQ(result.error().message.size(), 153u);
}

// Without a worker, an in-process conversion that was allowed takes the input
// and its limits; taken away again, the read is refused as before.
TEST(RunInWorker, WithoutConfigurationUsesTheAllowedInProcessConversion) {
  // Static, so the lambda can write to it without capturing anything.
  static std::uint64_t seen_limits[2];
  set_in_process_conversion(
      [](std::span<const std::uint8_t> input, std::uint64_t max_input, std::uint64_t max_output) -> ConversionResult {
        seen_limits[0] = max_input;
        seen_limits[1] = max_output;
        ConversionOutput output;
        output.payload.assign(input.begin(), input.end());
        output.notices.push_back("in process");
        return output;
      });
  const std::vector<std::uint8_t> dwg = {'A', 'C', '1', '0', '1', '5', 0};
  auto result = convert_dwg(dwg, 100, 200);
  // Taken away before the first assertion: ASSERT_TRUE leaves the test on failure, and the
  // conversion would otherwise stay allowed for the tests that follow.
  set_in_process_conversion(nullptr);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().payload, dwg);
  EXPECT_EQ(result.value().notices, std::vector<std::string>{"in process"});
  EXPECT_EQ(seen_limits[0], 100u);
  EXPECT_EQ(seen_limits[1], 200u);
  EXPECT_FALSE(convert_dwg(dwg, 100, 200).ok());
}

TEST(RunInWorker, ReportsEveryWayTheWorkerFails) {
  RunLimits quick;
  quick.deadline = 1500ms;
  quick.linger = 300ms;
  const std::string stopped = "the DWG worker stopped while reading this file; nothing else is affected";
  struct Case {
    const char* mode;
    std::string message;
  };
  // However a worker dies, the caller gets the same sentence. Only a timeout has its own, and a
  // message sent by the worker is passed on as it is.
  const Case cases[] = {
      {"sleep", "reading this file took too long, so the DWG worker was stopped; nothing else is affected"},
      {"crash", stopped},
      {"exit0", stopped},
      {"reply-then-3", stopped},
      {"linger", stopped},
      {"unknown-mode", stopped},
      {"message", "the worker says no"},
  };
  // Only the sleeping worker meets the short deadline; the others end by
  // themselves and get a long one, so a slow start on a busy machine is not
  // mistaken for a timeout.
  RunLimits patient = quick;
  // Copied from quick, so the short linger of 300 ms still holds; just the deadline is raised.
  patient.deadline = 30s;
  for (const Case& c : cases) {
    const bool sleeps = std::string_view(c.mode) == "sleep";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of(run_stand_in(c.mode, sleeps ? quick : patient)), c.message) << c.mode;
    // 20 s is less than the 30 s deadline, so a worker that was ended only by the deadline fails
    // here as well as by its message.
    EXPECT_LT(std::chrono::steady_clock::now() - start, sleeps ? 5s : 20s) << c.mode;
  }
}

TEST(RunInWorker, RefusesAFloodAtTheReadLimit) {
  RunLimits quick;
  quick.deadline = 5s;
  // The expected sentence is the one for a stopped worker, not the one for a timeout. This shows
  // that the limit of 1 MiB ended the run and not the deadline of 5 s.
  EXPECT_EQ(failure_of(run_stand_in("flood", quick, 1 << 20)),
            "the DWG worker stopped while reading this file; nothing else is affected");
}

TEST(RunInWorker, WritesALargeRequestWhileReadingTheReply) {
  // 8 MiB in and 8 MiB back: far past any pipe buffer in both directions.
  Bytes payload(8 << 20);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 31);
  RunLimits limits;
  limits.deadline = 60s;
  // If the parent wrote the whole request before reading, both processes would wait on full pipes
  // until the deadline. The reply has to be taken in while the request is still going out.
  WorkerOutcome outcome = run_stand_in("echo", limits, 64 << 20, payload);
  ASSERT_TRUE(std::holds_alternative<ConversionOutput>(outcome)) << failure_of(outcome);
  const ConversionOutput& output = std::get<ConversionOutput>(outcome);
  EXPECT_EQ(output.notices, std::vector<std::string>{"echo"});
  // The echo returns all that reached the worker, so the header comes first and the payload
  // follows without a gap.
  Bytes expected = kHeader;
  expected.insert(expected.end(), payload.begin(), payload.end());
  EXPECT_TRUE(output.payload == expected);
}

TEST(RunInWorker, StoppingTheRunningWorkersEndsTheConversionAtOnce) {
  // A quitting program kills the workers from another thread without waiting.
  RunLimits limits;
  limits.deadline = 60s;
  const auto start = std::chrono::steady_clock::now();
  // The pause gives the worker time to start. A stop that came too early would find nothing
  // running, and the sleeping worker would then last until the deadline of 60 s.
  std::thread quitter([] {
    std::this_thread::sleep_for(300ms);
    stop_running_workers();
  });
  EXPECT_EQ(failure_of(run_stand_in("sleep", limits)),
            "the DWG worker stopped while reading this file; nothing else is affected");
  // A thread must be joined before its object is destroyed, or the program is terminated.
  quitter.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  stop_running_workers();  // with none running it does nothing
}

TEST(RunInWorker, AMissingProgramIsReportedAndLogged) {
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  use_worker("/nonexistent/vorn-worker", {"--dwg-worker"});
  // The logger exists once the bridge has logged; attach before the second run.
  (void)run_in_worker(kHeader, {}, 100, "reading this file");
  spdlog::get("velto_dwg::worker")->sinks().push_back(sink);
  const WorkerOutcome outcome = run_in_worker(kHeader, {}, 100, "reading this file");
  // The sink writes into the local stream by reference, so it has to be off the logger before the
  // stream goes. Clearing takes any other sink of that logger away too.
  spdlog::get(kWorkerLogTarget)->sinks().clear();
  // The system's text for the error differs between platforms, so it is asked for and not spelled
  // out.
  const std::string missing = os_error_text(ENOENT);
  EXPECT_EQ(failure_of(outcome), "the DWG worker could not start (" + missing + "); nothing else is affected");
  EXPECT_NE(log.str().find("DWG worker: can't start it: " + missing), std::string::npos);
}

TEST(ConvertDwg, ReadLimitIsTheOutputLimitPlus64MiBSaturating) {
  // 64 MiB is 67108864. UINT64_MAX less that amount still reaches UINT64_MAX exactly; one more
  // would wrap round to 0 and refuse every reply, so the sum stops at the maximum.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {1'073'741'824, 1'140'850'688},
      {0, 67'108'864},
      {UINT64_MAX - 67'108'864, UINT64_MAX},
      {UINT64_MAX - 67'108'863, UINT64_MAX},
      {UINT64_MAX, UINT64_MAX},
  };
  for (const auto& [output_limit, read_limit] : cases) {
    EXPECT_EQ(worker_read_limit(output_limit), read_limit) << output_limit;
  }
}

TEST(ConvertDwg, RefusesOversizeInputWithoutAWorker) {
  use_worker("/nonexistent/vorn-worker", {});
  // One byte over the limit of 10. The worker's path does not exist, so getting the size message
  // and not a failed start shows that the check comes first. Both sizes round to 0.0 MB.
  const Bytes input(11, 'A');
  auto refused = convert_dwg(input, 10, 100);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge");
  // Exactly at the limit the input goes to the worker (which here can't start).
  auto sent = convert_dwg(Bytes(10, 'A'), 10, 100);
  ASSERT_FALSE(sent.ok());
  EXPECT_NE(sent.error().message.find("could not start"), std::string::npos);
}

// The parent names its operation "reading this file" in its own sentences.
TEST(ConvertDwg, NamesTheReadInItsOwnMessages) {
  use_worker(VORN_STAND_IN_WORKER, {"crash"});
  auto crashed = convert_dwg(Bytes(16, 'A'), 1 << 20, 1 << 20);
  ASSERT_FALSE(crashed.ok());
  EXPECT_EQ(crashed.error().message, "the DWG worker stopped while reading this file; nothing else is affected");
  // Passed to the conversion as its last argument; the call before leaves it out and runs with the
  // default limits.
  RunLimits quick;
  quick.deadline = 1500ms;
  use_worker(VORN_STAND_IN_WORKER, {"sleep"});
  auto late = convert_dwg(Bytes(16, 'A'), 1 << 20, 1 << 20, quick);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message,
            "reading this file took too long, so the DWG worker was stopped; nothing else is affected");
}

TEST(ConvertDwg, TheRealWorkerAnswersThroughThePipes) {
  use_worker(VORN_STAND_IN_WORKER, {"--dwg-worker"});
  // A version tag and three zero bytes: enough to look like a DWG at the start, with no drawing
  // behind it.
  const Bytes not_a_drawing = {'A', 'C', '1', '0', '3', '2', 0, 0, 0};
  auto result = convert_dwg(not_a_drawing, 1 << 20, 1 << 20);
  ASSERT_FALSE(result.ok());
  // The worker's own message passes through unchanged.
  EXPECT_TRUE(result.error().message.starts_with("DWG: ")) << result.error().message;
}

}  // namespace
}  // namespace vorn::dwg
