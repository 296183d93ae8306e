// Shared pieces of the evaluation of a dynamic block reference: the
// representation tag of an entity, the three views of a node's value, the
// stretch-frame test and the readable transform of single-line texts.
#include <cmath>
#include <cstdint>

#include "style_text_p.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace st = style_text;

// DynValue is the stored-value type, RepresentationValue: it has no state-only
// variant, since neither the stored values nor a node's definition value is ever one.

std::optional<std::int64_t> block_representation_etag(std::span<const RawGroup> groups) {
  // The tag counts only inside the section that its own 1001 group opens, so the scan first finds
  // that group by name, in any letter case.
  std::size_t i = 0;
  for (; i < groups.size(); ++i) {
    if (groups[i].code == 1001 && groups[i].text.size() == 16 && equals_ignoring_ascii_case(groups[i].text, "AcDbBlockRepETag"))
      break;
  }
  if (i == groups.size()) return std::nullopt;
  for (++i; i < groups.size(); ++i) {
    // The next 1001 opens another application's data, and a 1071 found there would belong to that
    // one.
    if (groups[i].code == 1001) return std::nullopt;
    if (groups[i].code == 1071) return parse_int64(trim_unicode_space(groups[i].text));
  }
  return std::nullopt;
}

const DynParameter* context_parameter(const DynEvalContext& context, std::int32_t id) {
  return find_parameter_node(context.graph, &context.parameter_index, id);
}

std::optional<DynValue> definition_value(const DynEvalContext& context, std::int32_t id) {
  const DynParameter* node = context_parameter(context, id);
  if (node == nullptr) return std::nullopt;
  return dynblock_node_value(context.graph, context.definition_overrides, *node);
}

// A result already computed in this pass wins. An id without one falls back to the definition, and
// stored_values is not consulted here.
std::optional<DynValue> evaluated_node_value(const DynEvalContext& context, std::int32_t id) {
  if (auto it = context.evaluated_values.find(id); it != context.evaluated_values.end()) return it->second;
  return definition_value(context, id);
}

std::optional<DynValue> stored_or_definition_value(const DynEvalContext& context, std::int32_t id) {
  if (auto it = context.stored_values.find(id); it != context.stored_values.end()) return it->second;
  return definition_value(context, id);
}

// Fewer than two corners put no limit on the point, two are opposite corners of a box in either
// order, and three or more form a polygon under the even-odd rule. Points on the border count as
// inside.
bool point_in_frame(std::span<const Vec2> frame, double x, double y) {
  const std::size_t n = frame.size();
  if (n < 2) return true;
  if (n == 2) {
    return std::min(frame[0].x, frame[1].x) <= x && x <= std::max(frame[0].x, frame[1].x) &&
           std::min(frame[0].y, frame[1].y) <= y && y <= std::max(frame[0].y, frame[1].y);
  }
  bool inside = false;
  for (std::size_t k = 0; k < n; ++k) {
    // For k = 0 this pairs the last corner with the first, so the frame need not repeat its first
    // point.
    const Vec2 a = k == 0 ? frame[n - 1] : frame[k - 1];
    const Vec2 b = frame[k];
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = 0.0;
    if (len2 > 0.0) t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / len2, 0.0, 1.0);
    const double px = a.x + t * ex;
    const double py = a.y + t * ey;
    // The tolerance grows with the edge: a length of 1000 allows a distance of 1e-6. A zero-length
    // edge matches only its exact point.
    if (std::hypot(x - px, y - py) <= std::sqrt(len2) * 1e-9) return true;
    // The half-open comparison counts a corner level with the point once, and it skips horizontal
    // edges, whose division below would be by zero.
    if ((b.y > y) != (a.y > y)) {
      const double xi = (y - b.y) * (a.x - b.x) / (a.y - b.y) + b.x;
      if (xi > x) inside = !inside;
    }
  }
  return inside;
}

std::vector<std::int32_t> frame_point_indices(std::span<const Vec2> frame, std::span<const Vec2> points,
                                              std::uint32_t first) {
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint64_t index = std::uint64_t{first} + i;
    // Results are 32-bit signed, so numbering stops at 2^31. The sum is 64-bit and cannot wrap
    // before this test.
    if (index >= (std::uint64_t{1} << 31)) break;
    if (point_in_frame(frame, points[i].x, points[i].y)) out.push_back(static_cast<std::int32_t>(index));
  }
  return out;
}

void apply_action_transform(Text& text, const geom::Affine2& m) {
  Entity entity;
  entity.kind = text;
  transform_entity(entity, m);
  const Text* moved = entity.get_if<Text>();
  if (moved == nullptr) return;
  // True for a negative determinant: a = -1, d = 1, b = c = 0 gives 0 > -1.
  const bool mirrors = m.b * m.c > m.a * m.d;
  if (!mirrors) {
    text = *moved;
    return;
  }
  const double theta = text.rotation;
  // The old baseline direction carried through the linear part of the matrix. Its length can reach
  // zero, which leaves no angle to derive.
  const Vec2 u{m.a * std::cos(theta) + m.c * std::sin(theta), m.b * std::cos(theta) + m.d * std::sin(theta)};
  if (std::hypot(u.x, u.y) <= 1e-12) {
    text = *moved;
    return;
  }
  const std::uint8_t h = text.horizontal_alignment;
  const std::uint8_t v = text.vertical_alignment;
  const bool aligned_or_fit = h == 3 || h == 5;
  Text result = *moved;
  Point3 anchor = moved->insertion;
  if (!((h == 0 && v == 0) || aligned_or_fit) && moved->alignment_point) anchor = *moved->alignment_point;

  std::uint8_t new_h = h;
  std::uint8_t new_v = v;
  // The baseline still runs roughly its old way, so the flip is across it, and top and bottom
  // alignment trade places. With a = 1, d = -1 and rotation 0, u is (1, 0), the rotation stays 0
  // and vertical 3 becomes 1.
  if (u.x * std::cos(theta) + u.y * std::sin(theta) >= 0.0) {
    result.rotation = normalize_angle_n(std::atan2(u.y, u.x));
    static constexpr std::uint8_t kVertical[4] = {3, 3, 2, 1};
    if (v < 4) new_v = kVertical[v];
  } else {
    // The baseline was reversed. Negating u keeps the text upright, and left and right alignment
    // swap to cover the same side of the anchor.
    result.rotation = normalize_angle_n(std::atan2(-u.y, -u.x));
    if (h == 0) new_h = 2;
    else if (h == 2) new_h = 0;
    // Aligned and fit texts span two points, so their ends are exchanged to match the negated
    // direction.
    if (aligned_or_fit && moved->alignment_point) {
      result.insertion = *moved->alignment_point;
      result.alignment_point = moved->insertion;
    }
  }
  result.horizontal_alignment = new_h;
  result.vertical_alignment = new_v;
  if (!aligned_or_fit) {
    const Point3 placed{anchor.x, anchor.y, moved->insertion.z};
    result.insertion = placed;
    // Only left-baseline text, with both alignments 0, goes without an alignment point.
    if (new_v != 0 || new_h != 0) result.alignment_point = placed;
    else result.alignment_point.reset();
  }
  text = std::move(result);
}

}  // namespace vorn::doc
