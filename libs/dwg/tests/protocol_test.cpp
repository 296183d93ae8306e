/*
 * Checks the byte formats that pass between a converting program and its worker, in both
 * directions. Requests are put together from build_request_header plus a tail and read back by
 * parse_worker_request; replies go through write_worker_reply into a pipe, and parse_worker_reply
 * decodes them. A malformed request must give one fixed message, and a malformed reply an
 * InvalidReply. Several cases compare raw bytes or buffer addresses, so a change of field order,
 * field width or buffer reuse shows up here.
 */
#include "vorn/dwg/protocol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace vorn::dwg {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes protocol_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Builds a whole request, well formed or not. The header function writes its own version, so byte
// 0 is overwritten afterwards, and the cast lets kinds such as 0 or 7 through. The tail follows
// the label directly: for kind 2 a length byte and the version floor, then the payload.
Bytes request(std::uint8_t version, std::uint8_t kind, std::string_view label, std::string_view rest = {}) {
  Bytes out = build_request_header(static_cast<RequestKind>(kind), 0x0102030405060708ULL, 42, label);
  out[0] = version;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(BuildRequestHeader, LaysOutVersionKindLimitsAndLabel) {
  const Bytes header = build_request_header(RequestKind::DxfToDwg, 0x0102030405060708ULL, 0x1122, "AC1032");
  // Numbers are little-endian: 0x1122 becomes 22 11 and six zeros. The fixed part is 1 + 1 + 8 + 8
  // + 1 = 19 bytes, the last one being the label length, here 6.
  const Bytes expected = {2,    2, 8, 7, 6, 5, 4, 3, 2, 1, 0x22, 0x11, 0, 0, 0, 0, 0, 0,
                          6,    'A', 'C', '1', '0', '3', '2'};
  EXPECT_EQ(header, expected);
}

struct RequestCase {
  const char* name;
  Bytes bytes;
  bool readable;
};

TEST(ParseWorkerRequest, RefusesEveryMalformedFormWithOneMessage) {
  // With an empty label the request is 19 bytes long, so cutting it to 18 takes away just the
  // label length.
  Bytes exactly18 = request(2, 1, "");
  exactly18.resize(18);
  Bytes label_overruns = request(2, 1, "");
  label_overruns[18] = 1;  // 19 bytes announcing a one-byte label
  // The string literals are split after a hex escape because a following A or C would be read as
  // more hex digits. Those holding a NUL need an explicit size, or the view would end there.
  const RequestCase cases[] = {
      {"empty", {}, false},
      {"version only", {2}, false},
      {"version 1", request(1, 1, ""), false},
      {"version 3", request(3, 1, ""), false},
      {"18 bytes", exactly18, false},
      {"label overruns", label_overruns, false},
      {"label not UTF-8", request(2, 1, "\xff\xfe"), false},
      {"kind 7", request(2, 7, ""), false},
      {"kind 0", request(2, 0, ""), false},
      {"kind 2 without floor length", request(2, 2, "AC1032"), false},
      {"kind 2 floor overruns", request(2, 2, "AC1032", "\x05" "AC1"), false},
      {"kind 2 floor not UTF-8", request(2, 2, "AC1032", std::string_view("\x01\xff", 2)), false},
      {"kind 1 exactly 19 bytes", request(2, 1, ""), true},
      {"kind 255", request(2, 255, "x", "anything"), true},
      {"kind 2 empty floor", request(2, 2, "AC1032", std::string_view("\0DXF", 4)), true},
  };
  for (const RequestCase& c : cases) {
    auto parsed = parse_worker_request(c.bytes);
    EXPECT_EQ(parsed.ok(), c.readable) << c.name;
    if (!parsed.ok()) {
      EXPECT_EQ(parsed.error().message, kUnreadableRequest) << c.name;
    }
  }
}

TEST(ParseWorkerRequest, ReadsFieldsAndPayloadAsViews) {
  const Bytes dwg = request(2, 1, "", "AC1015payload");
  auto one = parse_worker_request(dwg);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->kind, RequestKind::DwgToDxf);
  EXPECT_EQ(one->max_input_bytes, 0x0102030405060708ULL);
  EXPECT_EQ(one->max_output_bytes, 42u);
  // The payload is a view into the request, which must therefore outlive it. Kind 1 has no floor
  // field, so AC1015 belongs to the payload: 6 + 7 = 13 bytes.
  EXPECT_EQ(one->payload.data(), dwg.data() + 19);
  EXPECT_EQ(one->payload.size(), 13u);

  // The 17 bytes are the floor length 6, the six letters of AC1018 and ten bytes of payload.
  const Bytes dxf = request(2, 2, "AC1032", std::string_view("\x06" "AC1018" "0\r\nSECTION", 17));
  auto two = parse_worker_request(dxf);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->label, "AC1032");
  ASSERT_TRUE(two->version_floor.has_value());
  EXPECT_EQ(*two->version_floor, "AC1018");
  EXPECT_EQ(std::string(two->payload.begin(), two->payload.end()), "0\r\nSECTION");

  // The request is a temporary and gone after this statement, so only the floor's presence and the
  // payload's size are looked at, not its bytes. A floor length of 0 means no floor, not an empty
  // one.
  auto no_floor = parse_worker_request(request(2, 2, "AC1032", std::string_view("\0DXF", 4)));
  ASSERT_TRUE(no_floor.ok());
  EXPECT_FALSE(no_floor->version_floor.has_value());
  EXPECT_EQ(no_floor->payload.size(), 3u);
}

TEST(ParseWorkerReply, DecodesExactRepliesAndRefusesTheRest) {
  // Status, a 4-byte notice count of 0 and an 8-byte payload length of 0: 13 bytes are the least a
  // converted reply can have.
  const Bytes smallest = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto parsed = parse_worker_reply(smallest);
  ASSERT_TRUE(std::holds_alternative<ConversionOutput>(parsed));
  EXPECT_EQ(std::get<ConversionOutput>(parsed), ConversionOutput{});

  Bytes trailing = smallest;
  trailing.push_back(7);
  Bytes short_one = smallest;
  short_one.pop_back();
  // One notice whose length runs past the end, although a payload would fit.
  const Bytes notice_overruns = {0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // In order: no status, an unknown status, one byte too many, one too few, the overrunning
  // notice, and a notice count cut off after three of its four bytes.
  const Bytes invalid[] = {{}, {2}, trailing, short_one, notice_overruns, {0, 0, 0, 0}};
  for (const Bytes& reply : invalid) {
    EXPECT_TRUE(std::holds_alternative<InvalidReply>(parse_worker_reply(reply))) << reply.size();
  }

  EXPECT_EQ(std::get<WorkerMessage>(parse_worker_reply({1})).text, "");
  const Bytes bad_utf8 = {1, 'a', 0xff, 'b'};
  EXPECT_EQ(std::get<WorkerMessage>(parse_worker_reply(bad_utf8)).text, "a\xEF\xBF\xBD" "b");

  // A notice's invalid UTF-8 is repaired the same way; the payload's bytes stay.
  const Bytes bad_notice = {0, 1, 0, 0, 0, 3, 0, 0, 0, 'n', 0xC3, '!', 1, 0, 0, 0, 0, 0, 0, 0, 0xFF};
  // 0xC3 announces a two-byte character but '!' cannot continue it, so just the 0xC3 is replaced
  // and the '!' survives.
  const BridgeReply repaired = parse_worker_reply(bad_notice);
  ASSERT_TRUE(std::holds_alternative<ConversionOutput>(repaired));
  EXPECT_EQ(std::get<ConversionOutput>(repaired).notices, std::vector<std::string>{"n\xEF\xBF\xBD!"});
  EXPECT_EQ(std::get<ConversionOutput>(repaired).payload, Bytes{0xFF});
}

// Collects what the writer sends for a result. The whole reply is written before anything is read,
// so it must fit into the pipe's buffer; a larger one would block here. Closing the write end is
// what lets the read loop see the end.
Bytes reply_bytes(const ConversionResult& result) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(write_worker_reply(fds[1], result), 0);
  ::close(fds[1]);
  Bytes out;
  std::uint8_t buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
  ::close(fds[0]);
  return out;
}

TEST(WriteWorkerReply, RoundTripsThroughTheParser) {
  ConversionOutput output{protocol_bytes("  0\r\nEOF\r\n"), {"first", "", "DWG: \u00d7 second"}};
  Bytes written = reply_bytes(output);
  EXPECT_EQ(written[0], 0);
  EXPECT_EQ(std::get<ConversionOutput>(parse_worker_reply(written)), output);

  // An error is status 1 followed by the bare text, with no length: the message runs to the end of
  // the reply.
  Bytes message = reply_bytes(make_error("DWG: no"));
  EXPECT_EQ(message, protocol_bytes("\x01" "DWG: no"));
}

// A converted reply byte for byte: status 0, the notice count and each notice's
// length little-endian, then the 64-bit payload length and the payload. Parsed,
// the payload stays in the receive buffer.
TEST(WriteWorkerReply, ConvertedReplyLayoutAndPayloadInPlace) {
  const ConversionOutput output{protocol_bytes("ab"), {"n", "xyz"}};
  const Bytes expected = {0,                                    // converted
                          2, 0, 0, 0,                           // two notices
                          1, 0, 0, 0, 'n',                      // the first
                          3, 0, 0, 0, 'x', 'y', 'z',            // the second
                          2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};  // the payload
  EXPECT_EQ(reply_bytes(output), expected);

  Bytes reply = expected;
  // Moving a vector keeps its buffer, so this address can still be compared after the move. The
  // payload starts at byte 25 of the reply and must end up at the front of the same buffer.
  const std::uint8_t* buffer = reply.data();
  BridgeReply parsed = parse_worker_reply(std::move(reply));
  ASSERT_TRUE(std::holds_alternative<ConversionOutput>(parsed));
  const ConversionOutput& got = std::get<ConversionOutput>(parsed);
  EXPECT_EQ(got, output);
  EXPECT_EQ(got.payload.data(), buffer);
}

TEST(WriteWorkerReply, ReportsAClosedOutput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which would end the test program; ignored,
  // the write fails with an error that the function can return.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_NE(write_worker_reply(fds[1], ConversionOutput{protocol_bytes("x"), {}}), 0);
  std::signal(SIGPIPE, previous);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vorn::dwg
