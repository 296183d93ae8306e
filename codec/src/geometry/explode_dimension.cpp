// Explode of dimensions.
#include "geometry/explode_dimension.h"

#include <cmath>
#include <algorithm>
#include <charconv>

#include "core/transform_math.h"
#include "geometry/dimension_transform.h"
#include "geometry/explode_primitives.h"

namespace kestrand {

namespace {

// Breaks a dimension into lines, filled arrowheads and at most one text. explode_dimension adds
// the lines for the kind at hand while arrow tips gather in a separate list, then appends the
// arrowheads and last the text, so the output order is fixed. The text is worked out by
// dimension_display_text and given its look by dimension_explode_text. This constant sets both the
// arrow length and the text height, so changing it alters both.
constexpr double kArrowSize = 2.5;

void add_line(std::vector<CadEntity>& out, const Dimension& dimension, const Vector3& a, const Vector3& b) {
  Line line;
  line.common = clone_entity_common(dimension.common());
  line.start = a;
  line.end = b;
  line.normal = dimension.data().normal;
  out.emplace_back(std::move(line));
}

// The buffer fits the longest fixed form of a double: a sign, 309 digits, the point and 4 decimals
// come to 315 characters. to_chars ignores the locale, so the decimal separator stays a point.
std::string four_decimals(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  return std::string(buffer, result.ptr);
}

// Extension lines, dimension-line halves and arrowhead tips of the aligned and
// linear kinds.
template <class Kind>
void aligned_like_lines(const Dimension& dimension, const Kind& d, const Vector3& direction, bool chord,
                        std::vector<std::pair<Vector3, Vector3>>& arrows, std::vector<CadEntity>& out) {
  const Vector3 u = direction.normalized_or_self();
  Vector3 x1 = d.first_point;
  Vector3 x2 = d.second_point;
  // Drops both measured points onto the line through dimension_line_point along u. With points
  // (0,0) and (10,0), line point (10,5) and u = (1,0), the feet are (0,5) and (10,5). Without a
  // usable direction the feet stay at the measured points.
  if (u.length_squared() > 1e-20) {
    const Vector3& origin = d.dimension_line_point;
    x1 = origin + u * (d.first_point - origin).dot(u);
    x2 = origin + u * (d.second_point - origin).dot(u);
  }
  add_line(out, dimension, d.first_point, x1);
  add_line(out, dimension, d.second_point, x2);
  if (chord) add_line(out, dimension, d.first_point, d.second_point);
  const Vector3 span = x2 - x1;
  double t = 0.5;
  if (span.length_squared() > 1e-20) {
    // The dimension line is split where the text middle projects onto it. For feet (0,5) and
    // (10,5) and text at (4,7), t is 40/100 = 0.4 and the split falls at (4,5). The clamp keeps
    // text placed outside the feet from stretching the line past them.
    t = std::clamp((dimension.data().text_middle_point - x1).dot(span) / span.length_squared(), 0.0, 1.0);
  }
  const Vector3 middle = x1 + span * t;
  add_line(out, dimension, x1, middle);
  add_line(out, dimension, middle, x2);
  // Each pair is the tip and the point the arrow's body extends towards, so the two arrows lie
  // inside the dimension line with their tips at its ends.
  arrows.emplace_back(x1, x2);
  arrows.emplace_back(x2, x1);
}

}  // namespace

std::array<Vector3, 4> ordinate_leader_points(const DimensionOrdinate& d) {
  const OcsAxes axes = ocs_axes(d.data.normal);
  const double h = d.data.horizontal_direction;
  // The axes are turned by minus horizontal_direction, in radians, within the plane of the normal.
  const Vector3 x = axes.ax * std::cos(h) - axes.ay * std::sin(h);
  const Vector3 y = axes.ax * std::sin(h) + axes.ay * std::cos(h);
  const Vector3 e = d.x_type ? y : x;
  const Vector3 v = d.leader_end - d.feature_point;
  // The foot is the leader vector projected onto the chosen axis. With no turn, a Z normal and
  // x_type off, a feature at (0,0) and a leader end at (10,3) give (0,0), (10,0), (10,3), (10,3).
  return {d.feature_point, d.feature_point + e * v.dot(e), d.leader_end, d.leader_end};
}

std::optional<std::string> dimension_display_text(const Dimension& dimension) {
  const DimensionData& data = dimension.data();
  std::optional<std::string> given;
  // A user text that is set wins over the stored text.
  if (data.user_text) {
    given = *data.user_text;
  } else if (!data.text.empty()) {
    given = data.text;
  }
  // A single space is the mark for suppressed text, which explode_dimension answers by adding no
  // text at all.
  if (given && *given == " ") return std::nullopt;
  const std::string measurement = four_decimals(dimension_measurement(dimension));
  if (!given) return measurement;
  std::string text;
  text.reserve(given->size() + measurement.size());
  for (std::size_t i = 0; i < given->size(); ++i) {
    // Every "<>" is replaced, not just the first: "<> mm" with 12.5 becomes "12.5000 mm". The
    // extra increment steps over the ">", and a lone "<" at the end is copied as it is.
    if (given->compare(i, 2, "<>") == 0) {
      text += measurement;
      ++i;
    } else {
      text.push_back((*given)[i]);
    }
  }
  return text;
}

MText dimension_explode_text(const Dimension& dimension, std::string text) {
  const DimensionData& data = dimension.data();
  // An alignment code already at the front is kept; otherwise one is added, so "12.5000" becomes
  // "\A1;12.5000".
  if (!(text.size() >= 2 && text.compare(0, 2, "\\A") == 0)) text = "\\A1;" + text;
  MText mtext = MText::from_owned_text(std::move(text), data.text_middle_point);
  mtext.height = kArrowSize;
  mtext.reference_width = 0.0;
  mtext.common = clone_entity_common(dimension.common());
  mtext.style_name = data.style_name;
  mtext.rotation = data.text_rotation;
  mtext.normal = data.normal;
  mtext.attachment_point = data.attachment_point;
  return mtext;
}

std::vector<CadEntity> explode_dimension(const Dimension& dimension) {
  std::vector<CadEntity> out;
  std::vector<std::pair<Vector3, Vector3>> arrows;
  const DimensionData& data = dimension.data();
  switch (dimension.kind()) {
    case Dimension::Kind::Aligned: {
      const auto& d = std::get<DimensionAligned>(dimension.value);
      aligned_like_lines(dimension, d, d.second_point - d.first_point, true, arrows, out);
      break;
    }
    case Dimension::Kind::Linear: {
      const auto& d = std::get<DimensionLinear>(dimension.value);
      const OcsAxes axes = ocs_axes(data.normal);
      // The measuring direction is the rotation, in radians, from the X axis of the plane given by
      // the normal, not the direction between the two points as in the aligned kind.
      aligned_like_lines(dimension, d, axes.ax * std::cos(d.rotation) + axes.ay * std::sin(d.rotation), false, arrows,
                         out);
      break;
    }
    case Dimension::Kind::Radius: {
      const auto& d = std::get<DimensionRadius>(dimension.value);
      add_line(out, dimension, d.center, d.chord_point);
      break;
    }
    case Dimension::Kind::Diameter: {
      const auto& d = std::get<DimensionDiameter>(dimension.value);
      // From the group-15 point to the group-10 definition point, which the record names far_chord_point.
      add_line(out, dimension, d.chord_point, d.far_chord_point);
      break;
    }
    case Dimension::Kind::Angular2Line: {
      const auto& d = std::get<DimensionAngular2Line>(dimension.value);
      add_line(out, dimension, d.second_line_start, d.first_line_start);
      add_line(out, dimension, d.second_line_start, d.first_line_end);
      break;
    }
    case Dimension::Kind::Angular3Point: {
      const auto& d = std::get<DimensionAngular3Point>(dimension.value);
      add_line(out, dimension, d.vertex, d.first_point);
      add_line(out, dimension, d.vertex, d.second_point);
      break;
    }
    case Dimension::Kind::Ordinate: {
      const auto points = ordinate_leader_points(std::get<DimensionOrdinate>(dimension.value));
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // The leader end comes twice in the array, so this test drops the last pair, along with
        // any other step of no length.
        if (points[i].distance(points[i + 1]) > 1e-12) add_line(out, dimension, points[i], points[i + 1]);
      }
      break;
    }
    case Dimension::Kind::Arc: {
      const auto& d = std::get<ArcDimension>(dimension.value);
      add_line(out, dimension, d.arc_center, d.first_point);
      add_line(out, dimension, d.arc_center, d.second_point);
      // The record keeps the leader flag as a boolean (set by any non-zero 71), so "exactly 1" means set.
      if (d.has_leader) add_line(out, dimension, d.leader_point1, d.leader_point2);
      break;
    }
    case Dimension::Kind::LargeRadial: {
      const auto& d = std::get<LargeRadialDimension>(dimension.value);
      add_line(out, dimension, d.center, d.chord_point);
      add_line(out, dimension, d.chord_point, d.jog_point);
      break;
    }
  }
  // Only the aligned and linear kinds fill this list; for the others the loop does nothing.
  for (const auto& [tip, towards] : arrows) {
    Solid solid;
    const Vector3 d = (towards - tip).normalized_or_self();
    if (d.length_squared() <= 1e-20) {
      solid.corner1 = solid.corner2 = solid.corner3 = solid.corner4 = tip;
    } else {
      solid.common = clone_entity_common(dimension.common());
      const Vector3 n = data.normal.normalized_or_self();
      const Vector3 w = n.cross(d).normalized_or_self();
      const double half = kArrowSize / 6.0;
      const Vector3 base = tip + d * kArrowSize;
      solid.corner1 = tip;
      solid.corner2 = base + w * half;
      solid.corner3 = base - w * half;
      // Repeating the third corner makes the four-cornered solid a triangle. A tip at (0,5)
      // pointing along +X with a Z normal has its base at (2.5,5) and its base corners about
      // 0.4167 above and below.
      solid.corner4 = base - w * half;
    }
    solid.normal = {0, 0, 1};
    out.emplace_back(std::move(solid));
  }
  if (std::optional<std::string> text = dimension_display_text(dimension)) {
    out.emplace_back(dimension_explode_text(dimension, std::move(*text)));
  }
  return out;
}

}  // namespace kestrand
