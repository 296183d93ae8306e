/*
 * Packs and unpacks the messages exchanged with a conversion worker: a request with its limits,
 * label and payload, and a reply that carries either an error text or notices and a payload.
 * Numbers travel in little-endian order, and each variable part but the last has its length in
 * front. The parsers check a length against the bytes that remain before using it, so a message
 * cut short within its fields is refused instead of read past its end. Sizes are also put into
 * words here for messages to the user.
 */
#include "vorn/dwg/protocol.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vorn/base/utf8.h"

namespace vorn::dwg {
namespace {

// Shifting the value instead of copying its memory gives the same bytes on every host; the 32-bit
// value 0x01020304 goes out as 04 03 02 01.
template <typename T>
void append_le(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no bounds check: the caller must have made sure that sizeof(T) bytes lie at the offset.
template <typename T>
T read_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[at + i]) << (8 * i));
  return value;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Error unreadable() { return make_error(std::string(kUnreadableRequest)); }

// Returns 0 or an errno value. A write may take only part of the data, so it repeats until nothing
// is left.
int write_all(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing without an error is turned into EIO, since repeating it could
    // loop forever.
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

// Lays out the version at byte 0, the kind at 1, the input limit at 2, the output limit at 10, the
// label length at 18 and then the label. The payload is not included. The label length has a
// single byte, hence the bound of 255.
std::vector<std::uint8_t> build_request_header(RequestKind kind, std::uint64_t max_input_bytes,
                                               std::uint64_t max_output_bytes, std::string_view label) {
  const std::size_t length = std::min<std::size_t>(label.size(), 255);
  std::vector<std::uint8_t> out;
  out.reserve(kRequestHeaderSize + length);
  out.push_back(kProtocolVersion);
  out.push_back(static_cast<std::uint8_t>(kind));
  append_le(out, max_input_bytes);
  append_le(out, max_output_bytes);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), label.begin(), label.begin() + static_cast<std::ptrdiff_t>(length));
  return out;
}

// Reads the layout that build_request_header writes, followed by the parts that depend on the
// kind; whatever doesn't fit gives the same unreadable-request error.
Result<BridgeRequest> parse_worker_request(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] != kProtocolVersion) return unreadable();
  if (bytes.size() < 18) return unreadable();
  if (bytes.size() < kRequestHeaderSize) return unreadable();
  BridgeRequest request;
  const std::uint8_t kind = bytes[1];
  request.max_input_bytes = read_le<std::uint64_t>(bytes, 2);
  request.max_output_bytes = read_le<std::uint64_t>(bytes, 10);
  const std::size_t label_length = bytes[18];
  // Subtracting is sound because the size was checked above; with 5 bytes after the fixed header,
  // a label length of 6 is refused.
  if (bytes.size() - kRequestHeaderSize < label_length) return unreadable();
  request.label = as_text(bytes.subspan(kRequestHeaderSize, label_length));
  if (!utf8_is_valid(request.label)) return unreadable();
  std::size_t at = kRequestHeaderSize + label_length;
  // The raw byte is compared with the known kinds, so an unknown number is refused and never
  // becomes a RequestKind.
  switch (kind) {
    case static_cast<std::uint8_t>(RequestKind::DwgToDxf):
      request.kind = RequestKind::DwgToDxf;
      request.payload = bytes.subspan(at);
      return request;
    case static_cast<std::uint8_t>(RequestKind::DxfToDwg): {
      request.kind = RequestKind::DxfToDwg;
      // The length byte of the version floor must be there even when it is 0, which leaves
      // version_floor unset.
      if (at >= bytes.size()) return unreadable();
      const std::size_t floor_length = bytes[at++];
      if (bytes.size() - at < floor_length) return unreadable();
      const std::string_view floor = as_text(bytes.subspan(at, floor_length));
      if (!utf8_is_valid(floor)) return unreadable();
      if (floor_length > 0) request.version_floor = floor;
      request.payload = bytes.subspan(at + floor_length);
      return request;
    }
    case static_cast<std::uint8_t>(RequestKind::Abort):
      request.kind = RequestKind::Abort;
      return request;
    default:
      return unreadable();
  }
}

// Returns 0 or the errno value of the first write that failed. A failure goes out as status 1 and
// the message up to the end of the stream, with no length. A success goes out as status 0, a
// 32-bit notice count, each notice behind its 32-bit length, then a 64-bit payload length and the
// payload.
int write_worker_reply(int fd, const ConversionResult& result) {
  if (!result.ok()) {
    const std::uint8_t status = 1;
    if (int err = write_all(fd, &status, 1)) return err;
    const std::string& message = result.error().message;
    return write_all(fd, message.data(), message.size());
  }
  const ConversionOutput& output = result.value();
  // Status, counts and lengths are gathered in one small buffer; notice texts
  // and the payload go out from where they are.
  std::vector<std::uint8_t> head;
  head.push_back(0);
  append_le(head, static_cast<std::uint32_t>(std::min<std::size_t>(output.notices.size(), UINT32_MAX)));
  if (int err = write_all(fd, head.data(), head.size())) return err;
  std::size_t written = 0;
  for (const std::string& notice : output.notices) {
    // Stops at the same bound as the count written above, so the count and the notices that follow
    // agree.
    if (written++ == UINT32_MAX) break;
    // A notice longer than the length field can say is cut to fit it.
    const std::size_t length = std::min<std::size_t>(notice.size(), UINT32_MAX);
    std::vector<std::uint8_t> size;
    append_le(size, static_cast<std::uint32_t>(length));
    if (int err = write_all(fd, size.data(), size.size())) return err;
    if (int err = write_all(fd, notice.data(), length)) return err;
  }
  std::vector<std::uint8_t> size;
  append_le(size, static_cast<std::uint64_t>(output.payload.size()));
  if (int err = write_all(fd, size.data(), size.size())) return err;
  return write_all(fd, output.payload.data(), output.payload.size());
}

// Takes the reply by value so that its buffer can be reused for the payload. Only status 0 and 1
// are known.
BridgeReply parse_worker_reply(std::vector<std::uint8_t> reply) {
  if (reply.empty()) return InvalidReply{};
  const std::span<const std::uint8_t> bytes(reply);
  if (reply[0] == 1) return WorkerMessage{utf8_repair(as_text(bytes.subspan(1)))};
  if (reply[0] != 0) return InvalidReply{};
  if (reply.size() < 5) return InvalidReply{};
  const std::uint32_t count = read_le<std::uint32_t>(bytes, 1);
  std::size_t at = 5;
  ConversionOutput output;
  // The count is not used to reserve memory; each notice needs at least 4 bytes, so a count that
  // is too large ends at the check below.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (reply.size() - at < 4) return InvalidReply{};
    const std::uint32_t length = read_le<std::uint32_t>(bytes, at);
    at += 4;
    if (reply.size() - at < length) return InvalidReply{};
    output.notices.push_back(utf8_repair(as_text(bytes.subspan(at, length))));
    at += length;
  }
  if (reply.size() - at < 8) return InvalidReply{};
  const std::uint64_t payload_length = read_le<std::uint64_t>(bytes, at);
  at += 8;
  // The payload must fill the rest exactly. Without notices, a payload of 10 bytes makes a reply
  // of 1 + 4 + 8 + 10 = 23 bytes; one byte more or less is invalid.
  if (reply.size() - at != payload_length) return InvalidReply{};
  // The receive buffer becomes the payload: its head is moved out of the way.
  std::memmove(reply.data(), reply.data() + at, payload_length);
  reply.resize(payload_length);
  output.payload = std::move(reply);
  return output;
}

std::string format_megabytes(std::uint64_t bytes) {
  // A megabyte is 1024 * 1024 bytes here: 1572864 bytes print as 1.5 MB and 157286400 as 150 MB.
  const double megabytes = static_cast<double>(bytes) / 1048576.0;
  if (megabytes < 100.0) {
    // Rounded to one decimal, a value just under 100 may print as 100.0.
    return fmt::format("{:.1f} MB", megabytes);
  }
  return fmt::format("{:.0f} MB", megabytes);
}

std::string oversize_input_message(std::uint64_t input_bytes, std::uint64_t max_input_bytes) {
  return fmt::format("DWG: the file is {}, larger than the {} {}", format_megabytes(input_bytes),
                     format_megabytes(max_input_bytes), bridge_phrase(BridgePhrase::AcceptedInput));
}

}  // namespace vorn::dwg
