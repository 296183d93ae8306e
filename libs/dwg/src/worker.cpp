/*
 * Runs DWG and DXF conversions as a worker process that takes one request on standard input and
 * writes one reply to standard output. run_worker_if_requested acts only when the first argument
 * asks for the worker; it reads the whole request, has answer_request parse and dispatch it, and
 * writes the result, be it output or error. The DXF to DWG direction first turns the version label
 * into a target number. An abort request ends the process without a reply.
 */
#include "vorn/dwg/worker.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dxf_to_dwg_p.h"
#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/dwg_to_dxf.h"

namespace vorn::dwg {
namespace {

// The most request bytes read: a 2 GiB payload and its header.
constexpr std::uint64_t kMaxRequestBytes = 2'147'483'904;

// Reads standard input to its end, but never past the limit; 0 or errno.
int read_request(std::vector<std::uint8_t>& out) {
  std::size_t size = 0;
  while (size < kMaxRequestBytes) {
    // The buffer starts at 1 MiB and doubles when less than 64 KiB is free, up to the limit. As
    // the loop runs only below the limit, room is above 0 and a read of 0 bytes means the end of
    // the input.
    if (out.size() - size < 65536) out.resize(std::min<std::uint64_t>(std::max<std::size_t>(out.size() * 2, 1 << 20),
                                                                      kMaxRequestBytes));
    const std::size_t room = out.size() - size;
    const ssize_t n = ::read(STDIN_FILENO, out.data() + size, room);
    if (n < 0) {
      // A signal that interrupts the read is no failure, and the same read is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  out.resize(size);
  return 0;
}

ConversionResult run_dxf_to_dwg_request(std::span<const std::uint8_t> payload, std::string_view label,
                                        std::optional<std::string_view> version_floor) {
  const std::uint8_t floor = parse_version_floor(version_floor);
  auto target = parse_dwg_target_version(label);
  if (!target.ok()) return make_error(target.error().message);
  auto converted = dxf_to_dwg(payload, target.value(), floor);
  if (!converted.ok()) return converted.error();
  ConversionOutput output;
  output.payload = std::move(converted.value().bytes);
  // What the conversion left out doesn't make it fail; it reaches the caller as notices beside the
  // bytes.
  output.notices = census_to_notices(converted.value().left_out);
  return output;
}

}  // namespace

// A null function pointer turns the in-process conversion off.
void set_allow_in_process(bool allow) { set_in_process_conversion(allow ? &dwg_to_dxf : nullptr); }

Result<std::uint8_t> parse_dwg_target_version(std::string_view text) {
  const std::string name = ascii_uppercase(trim_unicode_space(text));
  constexpr std::string_view kNames[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  for (std::uint8_t i = 0; i < 6; ++i) {
    // The number follows from the place in the list, so the order of kNames matters: AC1015 gives
    // 4, AC1024 at index 3 gives 7 and AC1032 gives 9.
    if (name == kNames[i]) return static_cast<std::uint8_t>(4 + i);
  }
  return make_error("DWG version `" + std::string(text) + "` can't be written (" +
                    std::string(bridge_phrase(BridgePhrase::WrittenVersions)) + " 2000, 2004, 2007, 2010, 2013, 2018)");
}

ConversionResult answer_request(std::span<const std::uint8_t> bytes) {
  auto request = parse_worker_request(bytes);
  if (!request.ok()) return make_error(request.error().message);
  switch (request->kind) {
    case RequestKind::DwgToDxf:
      return dwg_to_dxf(request->payload, request->max_input_bytes, request->max_output_bytes);
    case RequestKind::DxfToDwg:
      return run_dxf_to_dwg_request(request->payload, request->label, request->version_floor);
    case RequestKind::Abort:
      std::abort();
  }
  return make_error(std::string(kUnreadableRequest));
}

WorkerRun run_worker_if_requested(int argc, const char* const* argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--dwg-worker") return {};
  // A parent that stops reading makes the reply's write fail instead of
  // killing the worker silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::uint8_t> request;
  ConversionResult result = make_error(std::string());
  if (const int err = read_request(request)) {
    result = make_error("the DWG worker could not read its request: " + os_error_text(err));
  } else {
    result = answer_request(request);
  }
  request = {};
  WorkerRun run;
  run.is_worker = true;
  // A request that failed is still answered, with its error; write_failed tells only whether the
  // reply itself went out.
  run.write_failed = write_worker_reply(STDOUT_FILENO, result) != 0;
  return run;
}

}  // namespace vorn::dwg
