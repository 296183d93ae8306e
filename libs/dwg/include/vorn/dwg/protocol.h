// The messages between the viewer and its DWG worker process. One request
// travels on the worker's standard input and one reply on its standard output;
// neither has a length field: each ends at end of file. Integers are unsigned
// little-endian.
//
// Request: version byte 2, kind byte, max input bytes (u64), max output bytes
// (u64), label length L (u8), L bytes of UTF-8 label; for kind 2 a floor length
// M (u8) and M bytes of UTF-8 version floor; then the payload to end of file.
//
// Reply: status 0, notice count (u32), per notice its length (u32) and bytes,
// payload length (u64) and exactly that many payload bytes; or status 1 and a
// UTF-8 message to end of file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::dwg {

inline constexpr std::uint8_t kProtocolVersion = 2;
inline constexpr std::size_t kRequestHeaderSize = 19;

enum class RequestKind : std::uint8_t {
  DwgToDxf = 1,
  DxfToDwg = 2,
  Abort = 255,
};

// The result of a successful conversion on either side of the pipe: the
// converted bytes and the notices of what was left out or changed, in order.
struct ConversionOutput {
  std::vector<std::uint8_t> payload;
  std::vector<std::string> notices;

  friend bool operator==(const ConversionOutput&, const ConversionOutput&) = default;
};

// A conversion gives its output or one message.
using ConversionResult = Result<ConversionOutput>;

// The phrases by which the bridge's messages name the bridge itself. Every
// message that names the bridge is written with one of them, so a program that
// shows the messages under its own name replaces each phrase by its own
// wording, keyed by the phrase.
enum class BridgePhrase : std::uint8_t {
  AcceptedInput,     // the DWG input size limit
  UnkeptTypes,       // object types left out of the conversion
  WrittenVersions,   // the DWG versions a DXF-to-DWG conversion writes
  AcceptedDxfInput,  // the DXF input size limit of a DXF-to-DWG conversion
};
inline constexpr BridgePhrase kBridgePhrases[] = {BridgePhrase::AcceptedInput, BridgePhrase::UnkeptTypes,
                                                  BridgePhrase::WrittenVersions, BridgePhrase::AcceptedDxfInput};

constexpr std::string_view bridge_phrase(BridgePhrase phrase) {
  switch (phrase) {
    case BridgePhrase::AcceptedInput:
      return "accepted by this bridge";
    case BridgePhrase::UnkeptTypes:
      return "types this bridge can't preserve";
    case BridgePhrase::WrittenVersions:
      return "this bridge writes";
    case BridgePhrase::AcceptedDxfInput:
      return "accepted for DWG conversion";
  }
  return {};
}

// A byte count for messages: "10.0 MB" below 100 MB, "512 MB" from 100 MB on.
std::string format_megabytes(std::uint64_t bytes);

// The refusal of an input larger than the bridge accepts, given at once by the
// parent and by the worker alike.
std::string oversize_input_message(std::uint64_t input_bytes, std::uint64_t max_input_bytes);

inline constexpr std::string_view kUnreadableRequest =
    "the DWG worker got a request it can't read (a different bridge version?)";

// A request as the worker reads it; the texts and the payload are views into
// the buffer that was parsed.
struct BridgeRequest {
  RequestKind kind = RequestKind::DwgToDxf;
  std::uint64_t max_input_bytes = 0;
  std::uint64_t max_output_bytes = 0;
  std::string_view label;
  // Kind 2 only; none when its length byte is 0.
  std::optional<std::string_view> version_floor;
  std::span<const std::uint8_t> payload;
};

// The 19-byte header and the label (at most 255 bytes; the caller keeps to
// that). The payload is sent after it from the caller's own buffer.
std::vector<std::uint8_t> build_request_header(RequestKind kind, std::uint64_t max_input_bytes,
                                               std::uint64_t max_output_bytes, std::string_view label);

// The request, or kUnreadableRequest for every fault.
Result<BridgeRequest> parse_worker_request(std::span<const std::uint8_t> request);

// The reply bytes of a result, written to a file descriptor as they are built
// (the payload straight from the output); returns 0 or the errno of the first
// failed write. Interrupted writes are repeated.
int write_worker_reply(int fd, const ConversionResult& result);

// What the parent makes of the reply bytes.
struct InvalidReply {
  friend bool operator==(const InvalidReply&, const InvalidReply&) = default;
};
struct WorkerMessage {
  std::string text;
  friend bool operator==(const WorkerMessage&, const WorkerMessage&) = default;
};
using BridgeReply = std::variant<InvalidReply, WorkerMessage, ConversionOutput>;

// Takes the reply buffer over; a converted payload reuses it (the bytes in
// front of the payload are moved out of the way).
BridgeReply parse_worker_reply(std::vector<std::uint8_t> reply);

}  // namespace vorn::dwg
