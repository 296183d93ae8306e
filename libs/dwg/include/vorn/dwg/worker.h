// Worker mode: the same executable, started with "--dwg-worker" as its first
// argument, reads one request from standard input, converts it, writes one
// reply to standard output and ends. It opens no window.
#pragma once

#include <string>
#include <string_view>

#include "vorn/dwg/protocol.h"

namespace vorn::dwg {

struct WorkerRun {
  bool is_worker = false;
  // Writing the reply failed (the process then exits with status 1).
  bool write_failed = false;
};

// Does nothing unless argv[1] is exactly "--dwg-worker". A request of kind 255
// ends the process by SIGABRT without a reply. The entry passes the process's
// own arguments, so tests can run it with arguments of their own.
WorkerRun run_worker_if_requested(int argc, const char* const* argv);

// Answers one request: the conversion it names, or the message for a request
// that can't be read. Kind 255 aborts the process.
ConversionResult answer_request(std::span<const std::uint8_t> request);

// With it on, a conversion for which no worker is configured runs in this
// process (see set_in_process_conversion). Off at start; the viewer never
// turns it on.
void set_allow_in_process(bool allow);

// The target DWG version of a DXF-to-DWG request (4 to 9, AC1015 to AC1032),
// or the refusal sentence.
Result<std::uint8_t> parse_dwg_target_version(std::string_view text);

}  // namespace vorn::dwg
