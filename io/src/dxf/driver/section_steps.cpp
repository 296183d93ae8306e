// Small conversion steps shared by the DXF section readers.
#include <cmath>

#include "dxf/entities/record_helpers_p.h"
#include "dxf/driver/section_steps_p.h"
#include "vorn/base/utf8.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {

// Converts values already read from records into the drawing's frame or storage form, one
// independent function per conversion. The geometry steps work on plain coordinates and give x and
// y only, while the list steps build new vectors and leave their input spans untouched. No state
// is kept between calls except the caller's code queue, which number_of_group shortens from the
// front.
std::vector<geom::Vec2> image_clip_to_world(std::span<const geom::Vec2> clip, geom::Point3 insertion, geom::Point3 u,
                                            geom::Point3 v) {
  std::vector<geom::Vec2> out;
  out.reserve(clip.size());
  for (const geom::Vec2& p : clip) {
    const double a = p.x + 0.5, b = 0.5 - p.y;
    out.push_back({insertion.x + a * u.x + b * v.x, insertion.y + a * u.y + b * v.y});
  }
  return out;
}

std::vector<geom::PolylineVertex> ocs_vertices_to_world(std::vector<geom::PolylineVertex> vertices,
                                                        const geom::Mat4& m, double elevation) {
  for (geom::PolylineVertex& v : vertices) {
    const double x = v.x, y = v.y, z = elevation;
    double w = m(3, 0) * x + m(3, 1) * y + m(3, 2) * z + m(3, 3);
    // A w this close to zero would blow up the division; with 1 the undivided coordinates are
    // kept.
    if (std::fabs(w) < 1e-300) w = 1.0;
    v.x = (m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3)) / w;
    v.y = (m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3)) / w;
  }
  return vertices;
}

std::vector<doc::PatternLine> normalize_pattern_lines(std::span<const doc::PatternLine> lines, geom::Vec2 origin,
                                                      double pattern_angle, double scale) {
  std::vector<doc::PatternLine> out;
  out.reserve(lines.size());
  const double c = std::cos(pattern_angle), s = std::sin(pattern_angle);
  for (const doc::PatternLine& line : lines) {
    const bool finite = std::isfinite(line.angle) && std::isfinite(line.origin_x) && std::isfinite(line.origin_y) &&
                        std::isfinite(line.offset_x) && std::isfinite(line.offset_y);
    bool dashes_finite = true;
    for (double d : line.dashes) dashes_finite = dashes_finite && std::isfinite(d);
    // One non-finite value drops the whole line, so the result can be shorter than the input and
    // indexes need not match.
    if (!finite || !dashes_finite) continue;
    doc::PatternLine p;
    p.dashes.reserve(line.dashes.size());
    for (double d : line.dashes) p.dashes.push_back(d / scale);
    // The line's angle is in degrees but pattern_angle is in radians, hence the conversion.
    p.angle = line.angle - pattern_angle * kDegreesPerRadian;
    const double tx = line.origin_x - origin.x, ty = line.origin_y - origin.y;
    // Turns by minus pattern_angle: at 90 degrees and scale 2, a base point (0, 2) relative to the
    // origin becomes (1, 0).
    p.origin_x = (c * tx + s * ty) / scale;
    p.origin_y = (c * ty - s * tx) / scale;
    const double theta = line.angle * kRadiansPerDegree;
    const double ct = std::cos(theta), st = std::sin(theta);
    // The offset turns by the line's own full angle, not the pattern's: at 90 degrees and scale 1,
    // (-3, 0) becomes 0 along and 3 across.
    p.offset_x = (line.offset_x * ct + line.offset_y * st) / scale;
    p.offset_y = (line.offset_y * ct - line.offset_x * st) / scale;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::string> cut_names_to_255(std::span<const std::string> names, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size() && i < count; ++i) {
    // Cut at a character boundary: the first byte of the 256th character.
    out.emplace_back(utf8_prefix(names[i], 255));
  }
  return out;
}

double number_of_group(std::span<const dxf::DxfTag> tags, std::deque<std::int32_t>& codes) {
  if (codes.empty()) return 0.0;
  const std::int32_t code = codes.front();
  // The code is consumed even when no tag carries it, so an absent number doesn't shift later
  // ones.
  codes.pop_front();
  return tag_real_or(tags, code, 0.0);
}

std::vector<doc::Face3d> faces_to_3dface_payloads(std::span<const doc::Face3d> faces) {
  return {faces.begin(), faces.end()};
}

}  // namespace vorn::io
