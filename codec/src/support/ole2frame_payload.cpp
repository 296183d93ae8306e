// OLE2FRAME payload: frame header recognition and rebuilding.
#include "support/ole2frame_payload.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kestrand {

namespace {

constexpr std::size_t kHeaderSize = 98;

double read_f64(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

void write_f64(std::vector<std::uint8_t>& out, double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) {
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    bits >>= 8;
  }
}

bool near(double a, double b) { return std::fabs(a - b) <= (std::max(std::fabs(a), std::fabs(b)) + 1.0) * 1e-6; }

// Whether two coordinates differ only by the rounding of a value written as
// DXF text (16 or more significant digits).
bool same_as_text(double a, double b) { return a == b || std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * 1e-12; }

bool same_corner(const Vector3& a, const Vector3& b) {
  return same_as_text(a.x, b.x) && same_as_text(a.y, b.y) && same_as_text(a.z, b.z);
}

}  // namespace

Ole2FramePayload with_frame_corners(Ole2FramePayload payload, const Vector3& upper_left,
                                    const Vector3& lower_right) {
  if (!same_corner(payload.upper_left, upper_left)) payload.upper_left = upper_left;
  if (!same_corner(payload.lower_right, lower_right)) payload.lower_right = lower_right;
  return payload;
}

// `compound` is the compound-file reader's CompoundPayload, the name that reader gives its result.
Ole2FramePayload parse_ole2frame_payload(const std::vector<std::uint8_t>& data) {
  Ole2FramePayload payload;
  payload.compound = read_compound_file(data);
  const std::vector<std::uint8_t> prefix = collect_entry_refs(payload.compound.prefix);
  if (prefix.size() >= kHeaderSize) {
    const auto header_word = static_cast<std::int16_t>(prefix[0] | (prefix[1] << 8));
    double v[12];
    bool frame = true;
    for (int i = 0; i < 12; ++i) {
      v[i] = read_f64(prefix.data() + 2 + 8 * i);
      if (!std::isfinite(v[i]) || !(std::fabs(v[i]) < 1e15)) frame = false;
    }
    frame = frame && near(v[1], v[4]) && near(v[7], v[10]) && near(v[0], v[9]) && near(v[3], v[6]);
    if (frame) {
      payload.prefix.kind = OleFramePrefix::Kind::Parsed;
      payload.prefix.header_word = header_word;
      payload.prefix.tail = split_into_chunks(prefix.data() + kHeaderSize, prefix.size() - kHeaderSize);
      payload.compound.prefix.clear();
      payload.upper_left = {v[0], v[1], v[2]};
      payload.lower_right = {v[6], v[7], v[8]};
      return payload;
    }
  }
  payload.prefix.kind = OleFramePrefix::Kind::Raw;
  payload.prefix.chunks = std::move(payload.compound.prefix);
  payload.compound.prefix.clear();
  payload.upper_left = {1.0, 1.0, 0.0};
  payload.lower_right = {0.0, 0.0, 0.0};
  return payload;
}

std::vector<std::uint8_t> build_ole2frame_payload(const Ole2FramePayload& payload) {
  std::vector<std::uint8_t> out;
  switch (payload.prefix.kind) {
    case OleFramePrefix::Kind::Empty:
      break;
    case OleFramePrefix::Kind::Raw:
      out = collect_entry_refs(payload.prefix.chunks);
      break;
    case OleFramePrefix::Kind::Parsed: {
      const Vector3& a = payload.upper_left;
      const Vector3& b = payload.lower_right;
      const auto word = static_cast<std::uint16_t>(payload.prefix.header_word);
      out.push_back(static_cast<std::uint8_t>(word & 0xFF));
      out.push_back(static_cast<std::uint8_t>(word >> 8));
      const double corners[12] = {a.x, a.y, a.z, b.x, a.y, a.z, b.x, b.y, b.z, a.x, b.y, b.z};
      for (const double c : corners) write_f64(out, c);
      const std::vector<std::uint8_t> tail = collect_entry_refs(payload.prefix.tail);
      out.insert(out.end(), tail.begin(), tail.end());
      break;
    }
  }
  const std::vector<std::uint8_t> compound = build_compound_file(payload.compound);
  out.insert(out.end(), compound.begin(), compound.end());
  return out;
}

}  // namespace kestrand
