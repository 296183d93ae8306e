// Entity records: kind names, copy-on-write access and the helpers that work
// on raw entity data (proxy-graphics extraction, polyface faces, point lists).
#include "vorn/doc/entity.h"

#include <algorithm>
#include <cstdlib>

#include "vorn/base/text.h"

namespace vorn::doc {

// The kind list expands to one case per kind. The macro is undefined afterwards so that the next
// function can expand the same list with its other argument. A value outside the list gives an
// empty name.
std::string_view entity_type_name(EntityType type) {
  switch (type) {
#define VORN_X(kind, dxf) \
  case EntityType::kind:  \
    return #kind;
    VORN_ENTITY_KINDS(VORN_X)
#undef VORN_X
  }
  return "";
}

std::string_view entity_dxf_name(EntityType type) {
  switch (type) {
#define VORN_X(kind, dxf) \
  case EntityType::kind:  \
    return dxf;
    VORN_ENTITY_KINDS(VORN_X)
#undef VORN_X
  }
  return "";
}

// A null pointer is replaced by a default Entity, so the result always refers to an object. Call
// this again after sharing the record: writes through an older reference would show in every
// holder.
Entity& Entity::make_mut(SharedEntity& shared) {
  // Records are created non-const (make_shared<Entity>), so writing through the
  // sole reference is well defined. With other references, the caller switches
  // to a private deep copy and the shared record loses one reference.
  if (!shared || shared.use_count() != 1) {
    shared = shared ? std::make_shared<Entity>(*shared) : std::make_shared<Entity>();
  }
  return const_cast<Entity&>(*shared);
}

bool is_ole_frame(std::string_view type_name) { return equals_ignoring_ascii_case(type_name, "ole2frame"); }

namespace {

// The decimal byte count of a size group: an optional "+", then digits only.
// Anything else (a "-", other characters, empty, overflow) gives 0.
std::uint64_t parse_byte_count(std::string_view text) {
  // One sign at most is dropped: "+12" gives 12, while "++12" fails on the second sign and gives
  // 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tested before multiplying, since unsigned overflow wraps silently. 18446744073709551615
    // still passes, and the same number ending in 6 gives 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

constexpr std::uint64_t kMaxProxyBytes = 16u * 1024u * 1024u;

}  // namespace

// Bytes are appended as they are decoded, so a failure leaves the earlier ones in the buffer:
// "1F2" adds 0x1F and then returns false. Callers must discard the buffer on false. Empty text
// succeeds and adds nothing.
bool append_hex_chunk(std::vector<std::uint8_t>& buffer, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (i + 1 >= text.size()) return false;
    const int hi = hex_digit_value(text[i]);
    const int lo = hex_digit_value(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    buffer.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::vector<std::uint8_t> extract_proxy_graphics(std::string_view type_name, std::span<const RawGroup> groups) {
  std::size_t size_index = groups.size();
  if (equals_ignoring_ascii_case(type_name, "ACAD_PROXY_ENTITY")) {
    // Without the subclass marker the search for the size group covers the whole record.
    std::size_t start = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].code == 100 && groups[i].text == "AcDbProxyEntity") {
        start = i + 1;
        break;
      }
    }
    for (std::size_t i = start; i < groups.size(); ++i) {
      if (groups[i].code == 92 || groups[i].code == 160) {
        size_index = i;
        break;
      }
    }
  } else {
    std::size_t marker = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].code == 100 && groups[i].text == "AcDbEntity") {
        marker = i;
        break;
      }
    }
    if (marker == groups.size()) return {};
    for (std::size_t i = marker + 1; i < groups.size(); ++i) {
      // The size must stand in the AcDbEntity section. A 92 or 160 after the next marker is
      // subclass data with another meaning.
      if (groups[i].code == 100) return {};
      if (groups[i].code == 92 || groups[i].code == 160) {
        size_index = i;
        break;
      }
    }
  }
  if (size_index >= groups.size()) return {};

  // A malformed size reads as 0, which ends in an empty result through the final resize.
  const std::uint64_t wanted = std::min(parse_byte_count(groups[size_index].text), kMaxProxyBytes);
  const std::size_t first = size_index + 1;
  if (first >= groups.size() || groups[first].code != 310) return {};

  std::uint64_t run_text = 0;
  for (std::size_t i = first; i < groups.size() && groups[i].code == 310; ++i) run_text += groups[i].text.size();
  std::vector<std::uint8_t> buffer;
  // The reservation follows the smaller of the claimed size and what the text can hold: a claim of
  // 1000000 with 200 hex characters reserves 100 bytes.
  buffer.reserve(static_cast<std::size_t>(std::min(wanted, run_text / 2)));

  if (!append_hex_chunk(buffer, groups[first].text)) return {};
  // Decoding stops once enough bytes are there, so bad hex in later chunks goes unnoticed, while
  // bad hex before that point drops the whole result.
  for (std::size_t i = first + 1; i < groups.size() && groups[i].code == 310 && buffer.size() < wanted; ++i) {
    if (!append_hex_chunk(buffer, groups[i].text)) return {};
  }
  // Surplus bytes are cut off, but a short run is returned as it is: 8 bytes decoded for a claim
  // of 10 give 8.
  if (buffer.size() >= wanted) buffer.resize(static_cast<std::size_t>(wanted));
  return buffer;
}

std::optional<std::string> dimension_block_name(std::span<const RawGroup> groups) {
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 100 && groups[i].text == "AcDbDimension")) ++i;
  if (i == groups.size()) return std::nullopt;
  for (++i; i < groups.size(); ++i) {
    // The name must come before the next subclass marker, because code 2 can mean something else
    // there.
    if (groups[i].code == 100) return std::nullopt;
    if (groups[i].code == 2) {
      if (groups[i].text.empty()) return std::nullopt;
      return groups[i].text;
    }
  }
  return std::nullopt;
}

std::vector<Vec2> close_polyline_points(const std::vector<Vec2>& points) {
  if (points.size() < 2) return points;
  const Vec2 first = points.front();
  const Vec2 last = points.back();
  // The comparison is exact, so an end point that misses the start by a rounding error still gets
  // a closing point.
  if (first.x == last.x && first.y == last.y) return points;
  std::vector<Vec2> closed;
  closed.reserve(points.size() + 1);
  closed = points;
  closed.push_back(first);
  return closed;
}

std::optional<PolyfaceFace::Resolved> PolyfaceFace::resolve(const PolyfaceFace& face,
                                                           const std::vector<Point3>& vertices) {
  const auto m = static_cast<std::int64_t>(vertices.size());
  // Indices count from 1 and their sign is only a flag, so with 4 vertices the range is 1 to 4 and
  // -1 to -4. Widening to 64 bits first keeps the absolute value of the smallest 32-bit number
  // representable.
  auto in_range = [m](std::int32_t k) { return k != 0 && std::llabs(static_cast<std::int64_t>(k)) <= m; };
  auto vertex = [&](std::int32_t k) {
    return vertices[static_cast<std::size_t>(std::llabs(static_cast<std::int64_t>(k)) - 1)];
  };
  const auto& k = face.indices;
  if (!in_range(k[0]) || !in_range(k[1]) || !in_range(k[2])) return std::nullopt;
  Resolved out;
  // A zero fourth index marks a triangle. Its third corner is repeated, and bit 8 copies that
  // corner's sign: {1, 2, -3, 0} gives corners 1, 2, 3, 3 and edge bits 12.
  if (k[3] == 0) {
    out.corners = {vertex(k[0]), vertex(k[1]), vertex(k[2]), vertex(k[2])};
    out.edge_bits = static_cast<std::uint8_t>((k[0] < 0 ? 1 : 0) | (k[1] < 0 ? 2 : 0) | (k[2] < 0 ? 4 : 0) |
                                              (k[2] < 0 ? 8 : 0));
    return out;
  }
  // Zero was handled above, so only the upper limit remains to be checked.
  if (std::llabs(static_cast<std::int64_t>(k[3])) > m) return std::nullopt;
  out.corners = {vertex(k[0]), vertex(k[1]), vertex(k[2]), vertex(k[3])};
  out.edge_bits = static_cast<std::uint8_t>((k[0] < 0 ? 1 : 0) | (k[1] < 0 ? 2 : 0) | (k[2] < 0 ? 4 : 0) |
                                            (k[3] < 0 ? 8 : 0));
  return out;
}

// Fields are copied one by one, and any Hatch field not assigned here keeps its default. A field
// added to both types needs its own line.
Hatch mpolygon_as_hatch(const MPolygon& mpolygon) {
  Hatch hatch;
  hatch.pattern_name = mpolygon.pattern_name;
  hatch.loops = mpolygon.loops;
  hatch.pattern_lines = mpolygon.pattern_lines;
  hatch.pattern_scale = mpolygon.pattern_scale;
  hatch.pattern_angle = mpolygon.pattern_angle;
  hatch.origin = mpolygon.origin;
  hatch.elevation = mpolygon.elevation;
  hatch.solid = mpolygon.solid;
  return hatch;
}

}  // namespace vorn::doc
