// The parent's half of the DWG bridge: which program serves as the DWG worker,
// and one conversion in a fresh worker process under a deadline. Every way the
// worker can fail reaches the caller as one sentence.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/dwg/protocol.h"

namespace vorn::dwg {

// Log target of the bridge's warnings.
inline constexpr const char* kWorkerLogTarget = "velto_dwg::worker";

// Replaces the worker program and its arguments (for this process).
void use_worker(std::filesystem::path program, std::vector<std::string> args);
// Makes this program itself, with "--dwg-worker", the worker. When the running
// executable can't be found, logs a warning and leaves the configuration.
void use_own_worker();

// The DWG-to-DXF conversion a worker runs, called in this process for a
// conversion for which no worker is configured. None at start (such a
// conversion is refused); the worker side sets it (set_allow_in_process in
// "vorn/dwg/worker.h"), so this half of the bridge needs no codec.
using InProcessConversion = ConversionResult (*)(std::span<const std::uint8_t> input, std::uint64_t max_input_bytes,
                                                 std::uint64_t max_output_bytes);
void set_in_process_conversion(InProcessConversion conversion);

struct NotConfigured {};
struct WorkerFailed {
  std::string message;
};
using WorkerOutcome = std::variant<NotConfigured, WorkerFailed, ConversionOutput>;

struct RunLimits {
  // From the start of the worker, on the monotonic clock.
  std::chrono::milliseconds deadline = std::chrono::seconds(1800);
  // How long a worker may take to exit once its reply has ended.
  std::chrono::milliseconds linger = std::chrono::seconds(10);
};

// Runs the configured worker once: writes the header and the payload to its
// standard input while reading at most `read_limit` bytes of its standard
// output; kills it at the deadline and always reaps it. `what`
// names the operation in the messages ("reading this file").
WorkerOutcome run_in_worker(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload,
                            std::uint64_t read_limit, std::string_view what, const RunLimits& limits = {});

// Kills every worker process that a conversion of this process is waiting
// for; those conversions end as failed. For a program that is quitting and
// waits for nothing.
void stop_running_workers();

// The most bytes read from the worker for a conversion: the output limit
// plus 64 MiB for the reply's framing and notices, saturating.
std::uint64_t worker_read_limit(std::uint64_t max_output_bytes);

// The DWG file as DXF text with notices, converted in a worker process, or one
// message. The viewer passes 512 MiB and 1 GiB as the limits.
ConversionResult convert_dwg(std::span<const std::uint8_t> input, std::uint64_t max_input_bytes,
                             std::uint64_t max_output_bytes, const RunLimits& limits = {});

}  // namespace vorn::dwg
