// Interface bodies of DIMENSION, HATCH, LEADER, MULTILEADER, MLINE, LIGHT and
// ACAD_TABLE.
#include <cmath>
#include <limits>

#include "entities/entity_operations.h"
#include "geometry/annotation_transforms.h"
#include "support/hatch_origin.h"
#include "geometry/polyline_transforms.h"
#include "geometry/dimension_transform.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

using entity_detail::box_of_points;
using entity_detail::BoxFold;
using entity_detail::ocs_box_to_world;
using entity_detail::world_vector_to_ocs;
using entity_detail::zero_box;

namespace {

// Calls f with every point of the active dimension kind that its box covers.
template <class F>
void for_each_box_point(const Dimension& dimension, F f) {
  // The calls in a branch run from left to right. An ordinate dimension passes the feature point
  // and the leader end alone, and the text middle point is not passed for any kind, so a box built
  // from these points leaves the text out.
  std::visit(
      [&f](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, DimensionAligned> || std::is_same_v<K, DimensionLinear>) {
          f(kind.first_point), f(kind.second_point), f(kind.dimension_line_point);
        } else if constexpr (std::is_same_v<K, DimensionRadius>) {
          f(kind.chord_point), f(kind.center);
        } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
          f(kind.far_chord_point), f(kind.chord_point);
        } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
          f(kind.arc_point), f(kind.first_line_start), f(kind.first_line_end), f(kind.second_line_start),
              f(kind.second_line_end);
        } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
          f(kind.arc_point), f(kind.first_point), f(kind.second_point), f(kind.vertex);
        } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
          f(kind.feature_point), f(kind.leader_end);
        } else if constexpr (std::is_same_v<K, ArcDimension>) {
          f(kind.arc_point), f(kind.first_point), f(kind.second_point), f(kind.arc_center), f(kind.leader_point1),
              f(kind.leader_point2);
        } else {
          // The assertion keeps the last branch exact: a kind added to the variant without a
          // branch of its own stops the build here instead of being read as a large radial
          // dimension.
          static_assert(std::is_same_v<K, LargeRadialDimension>);
          f(kind.center), f(kind.chord_point), f(kind.jog_point), f(kind.override_center);
        }
      },
      dimension.value);
}

// Calls f with every point of the kind other than its definition point.
template <class F>
void for_each_other_point(Dimension& dimension, F f) {
  // The point left out here is moved by translate_dimension through definition_point(); passing it
  // as well would shift it twice. Measured against the box list, aligned and linear kinds omit
  // dimension_line_point, radius omits chord_point, diameter omits far_chord_point and the
  // two-line angle omits second_line_end, while ordinate omits nothing because its definition
  // point is not in the box list.
  std::visit(
      [&f](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, DimensionAligned> || std::is_same_v<K, DimensionLinear>) {
          f(kind.first_point), f(kind.second_point);
        } else if constexpr (std::is_same_v<K, DimensionRadius>) {
          f(kind.center);
        } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
          f(kind.chord_point);
        } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
          f(kind.arc_point), f(kind.first_line_start), f(kind.first_line_end), f(kind.second_line_start);
        } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
          f(kind.first_point), f(kind.second_point), f(kind.vertex);
        } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
          f(kind.feature_point), f(kind.leader_end);
        } else if constexpr (std::is_same_v<K, ArcDimension>) {
          f(kind.first_point), f(kind.second_point), f(kind.arc_center), f(kind.leader_point1), f(kind.leader_point2);
        } else {
          static_assert(std::is_same_v<K, LargeRadialDimension>);
          f(kind.chord_point), f(kind.jog_point), f(kind.override_center);
        }
      },
      dimension.value);
}

// dx and dy are OCS components; translate_hatch adds the third component to the elevation instead.
void move_point2d(Point2d& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

}  // namespace

// ---- DIMENSION ---------------------------------------------------------------

BoundingBox entity_bounding_box(const Dimension& dimension) {
  // The fold starts without a value because seeding it with the origin would stretch the box:
  // points (5,5,0) and (8,6,0) must give just that range, not one reaching down to (0,0,0).
  std::optional<BoxFold> fold;
  for_each_box_point(dimension, [&fold](const Vector3& p) {
    if (fold) {
      fold->add(p);
    } else {
      fold.emplace(p);
    }
  });
  // The fold holds a value by now because every branch of for_each_box_point passes at least two
  // points. A new kind that passed none would make this dereference undefined.
  return fold->box();
}
void translate_dimension(Dimension& dimension, const Vector3& offset) {
  // The reference leads into the active kind, so the addition changes the stored point itself. The
  // result is then copied to the common data, which keeps its own definition point; without the
  // copy the two would differ after a move.
  Vector3& definition = dimension.definition_point();
  definition += offset;
  dimension.data().definition_point = definition;
  dimension.data().text_middle_point += offset;
  for_each_other_point(dimension, [&offset](Vector3& p) { p += offset; });
}
void entity_translate(Dimension& dimension, const Vector3& offset) { translate_dimension(dimension, offset); }
void entity_transform(Dimension& dimension, const Matrix4& m) {
  transform_dimension(dimension, m);
}
// The mirror options have no effect on a dimension; among the operations here only those of HATCH
// read them.
void entity_apply_matrix(Dimension& dimension, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(dimension, m);
}

// ---- HATCH -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Hatch& hatch) {
  // A hatch may have no paths, no edges or only empty vertex lists, so the fold can stay without a
  // value until the check at the end.
  std::optional<BoxFold> fold;
  const auto add = [&fold, &hatch](double x, double y) {
    // Edges are flat 2-D data in the hatch's OCS, and the elevation supplies their common third
    // coordinate.
    const Vector3 p{x, y, hatch.elevation};
    if (fold) {
      fold->add(p);
    } else {
      fold.emplace(p);
    }
  };
  for (const auto& path : hatch.boundary_paths) {
    for (const auto& edge : path.edges) {
      std::visit(
          [&add](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LineEdge>) {
              add(e.start.x, e.start.y);
              add(e.end.x, e.end.y);
            } else if constexpr (std::is_same_v<E, CircularArcEdge>) {
              // The whole circle counts, not just the sweep, so the box can be larger than the
              // arc: a quarter arc of radius 2 about (0,0) still gives -2 to 2 on both axes.
              add(e.center.x - e.radius, e.center.y - e.radius);
              add(e.center.x + e.radius, e.center.y + e.radius);
            } else if constexpr (std::is_same_v<E, EllipticArcEdge>) {
              // The major axis end is relative to the center, so its length is the larger
              // half-axis when the ratio is at most 1. Using it in both directions covers the
              // ellipse however it is turned: an axis end of (3,4) gives r = 5.
              const double r = std::hypot(e.major_axis_end.x, e.major_axis_end.y);
              add(e.center.x - r, e.center.y - r);
              add(e.center.x + r, e.center.y + r);
            } else if constexpr (std::is_same_v<E, SplineEdge>) {
              // A spline with positive weights stays inside the hull of its control points, so
              // these bound the curve without evaluating it.
              for (const auto& c : e.control_points) add(c.x, c.y);
            } else {
              static_assert(std::is_same_v<E, PolylineEdge>);
              for (const auto& v : e.vertices) add(v.x, v.y);
            }
          },
          edge);
    }
  }
  if (!fold) return zero_box();
  // The fold is in OCS up to here; the normal is needed to turn it into a world box.
  return ocs_box_to_world(fold->box(), hatch.normal);
}

void translate_hatch(Hatch& hatch, const Vector3& offset) {
  // The offset arrives in world coordinates but the boundary is stored in OCS, so it has to be
  // converted first. With a normal of (0,0,-1) the OCS X axis is world -X, and an offset of
  // (5,0,2) becomes (-5,0,-2).
  const Vector3 d = world_vector_to_ocs(offset, hatch.normal);
  // The pattern origin (and with it every pattern line) follows the boundary;
  // a hatch without an origin item gets one.
  const Point2d origin = hatch_origin_from_xdata(hatch).value_or(Point2d{});
  // The call takes the new origin, not the distance moved, which is why the old origin is read
  // first. Without an origin item the old one counts as (0,0), so an OCS move of (3,4) stores
  // (3,4).
  move_hatch_pattern_origin(hatch, origin.x + d.x, origin.y + d.y);
  hatch.elevation += d.z;
  for (auto& path : hatch.boundary_paths) {
    for (auto& edge : path.edges) {
      std::visit(
          [&d](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LineEdge>) {
              move_point2d(e.start, d.x, d.y);
              move_point2d(e.end, d.x, d.y);
            } else if constexpr (std::is_same_v<E, CircularArcEdge> ||
                                 std::is_same_v<E, EllipticArcEdge>) {
              move_point2d(e.center, d.x, d.y);
            } else if constexpr (std::is_same_v<E, SplineEdge>) {
              // Only the positions of the control and fit points move. The end tangents are
              // directions, which a translation leaves alone.
              for (auto& c : e.control_points) {
                c.x += d.x;
                c.y += d.y;
              }
              for (auto& f : e.fit_points) move_point2d(f, d.x, d.y);
            } else {
              static_assert(std::is_same_v<E, PolylineEdge>);
              // A bulge describes the arc relative to its two vertices, so moving both by the same
              // amount keeps it valid.
              for (auto& v : e.vertices) {
                v.x += d.x;
                v.y += d.y;
              }
            }
          },
          edge);
    }
  }
  // Seed points share the boundary's OCS and have to follow it, or they would no longer lie in the
  // same place relative to the edges.
  for (auto& seed : hatch.seed_points) move_point2d(seed, d.x, d.y);
}
void entity_translate(Hatch& hatch, const Vector3& offset) { translate_hatch(hatch, offset); }

void entity_transform(Hatch& hatch, const Matrix4& m) { transform_hatch(hatch, m); }

// Applies the matrix to the boundary; under a mirroring matrix the pattern
// (definition, angle, scale, origin, gradient angle) is kept unless the options
// ask for it to be mirrored too.
void apply_matrix_hatch(Hatch& hatch, const Matrix4& m, const TextMirrorOptions& options) {
  // An ineffective matrix leaves everything as it was, including the cached geometry and the
  // extended data.
  if (!is_effective_transform(m)) return;
  const double determinant = linear_determinant(m);
  const auto origin_or_zero = [&hatch]() {
    const std::optional<Point2d> origin = hatch_origin_from_xdata(hatch);
    return origin ? *origin : Point2d{};
  };
  const Point2d origin_before = origin_or_zero();
  // transform_hatch writes an origin item even for a hatch that had none, so the extended data is
  // copied beforehand to allow that to be undone.
  const ExtendedData xdata_before = hatch.common.extended_data;
  const double pattern_angle_before = hatch.pattern_angle;
  // Only the pattern fields are kept, not the boundary.
  struct KeptPattern {
    std::string name;
    std::string aux_text;
    std::vector<HatchPatternLine> lines;
    double gradient_angle;
    double scale;
    ExtendedData xdata;
  };
  std::optional<KeptPattern> kept;
  // A negative determinant means the linear part mirrors. The copy must be taken before the
  // transform, which overwrites the lines, scale, gradient angle and origin in place.
  if (determinant < 0.0 && !options.mirror_hatch_pattern) {
    kept = KeptPattern{hatch.pattern_name,   hatch.pattern_aux_text, hatch.pattern_lines,
                       hatch.gradient_angle, hatch.pattern_scale,    hatch.common.extended_data};
  }
  entity_transform(hatch, m);
  // An origin that was zero and is still zero carries no information, so the earlier extended data
  // returns and no new item is left behind. A rotation about (0,0,0) ends here; a move by (3,0,0)
  // gives a nonzero origin, and its item stays.
  if (std::hypot(origin_before.x, origin_before.y) < 1e-12) {
    const Point2d origin_after = origin_or_zero();
    if (std::hypot(origin_after.x, origin_after.y) < 1e-12) hatch.common.extended_data = xdata_before;
  }
  // The angle field goes back under every mirroring matrix, with or without the option. Mirroring
  // X would otherwise turn 45 degrees into 135.
  if (determinant < 0.0) hatch.pattern_angle = pattern_angle_before;
  if (kept) {
    hatch.pattern_name = std::move(kept->name);
    hatch.pattern_aux_text = std::move(kept->aux_text);
    hatch.pattern_lines = std::move(kept->lines);
    hatch.gradient_angle = kept->gradient_angle;
    hatch.pattern_scale = kept->scale;
    // The origin lives in the extended data, so this also puts the pattern origin back where it
    // was before the mirroring, while the boundary keeps its new position.
    hatch.common.extended_data = std::move(kept->xdata);
  }
  // The transform released the cache before it changed anything; this second release follows the
  // last of the restored fields.
  hatch.common.release_cached_geometry();
}
void entity_apply_matrix(Hatch& hatch, const Matrix4& m, const TextMirrorOptions& options) {
  apply_matrix_hatch(hatch, m, options);
}

// ---- LEADER ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Leader& leader) {
  // Only the vertices count; the separate origin, which translate_leader also moves, does not
  // widen the box.
  return box_of_points(leader.vertices, [](const Vector3& p) { return p; });
}
void translate_leader(Leader& leader, const Vector3& offset) {
  for (auto& vertex : leader.vertices) vertex += offset;
  leader.origin += offset;
}
void entity_translate(Leader& leader, const Vector3& offset) { translate_leader(leader, offset); }
void entity_transform(Leader& leader, const Matrix4& m) { transform_leader(leader, m); }
void entity_apply_matrix(Leader& leader, const Matrix4& m, const TextMirrorOptions&) {
  apply_matrix_leader(leader, m);
}

// ---- MULTILEADER -------------------------------------------------------------

BoundingBox entity_bounding_box(const MultiLeader& leader) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // The box starts inverted, with its minimum at the largest double and its maximum at the most
  // negative one, so the first point added replaces both ends.
  BoxFold fold(BoundingBox{{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}});
  // This point is added unconditionally, so a multileader without roots or lines gives a box of
  // that single point rather than the inverted start values.
  fold.add(leader.context.content_base_point);
  for (const auto& root : leader.context.roots) {
    for (const auto& line : root.lines) {
      for (const auto& vertex : line.vertices) fold.add(vertex);
    }
  }
  return fold.box();
}
void translate_multileader(MultiLeader& leader, const Vector3& offset) {
  auto& context = leader.context;
  // The context stores these four points separately and none is derived from another here, so each
  // must move. Directions, lengths and rotations stay as they are under a translation.
  context.content_base_point += offset;
  context.text_location += offset;
  context.block_location += offset;
  context.plane_origin += offset;
  for (auto& root : context.roots) {
    root.connection_point += offset;
    for (auto& pair : root.breaks) {
      pair.start += offset;
      pair.end += offset;
    }
    for (auto& line : root.lines) {
      for (auto& vertex : line.vertices) vertex += offset;
      for (auto& pair : line.breaks) {
        pair.start += offset;
        pair.end += offset;
      }
    }
  }
}
void entity_translate(MultiLeader& leader, const Vector3& offset) { translate_multileader(leader, offset); }
void entity_transform(MultiLeader& leader, const Matrix4& m) {
  transform_multileader(leader, m);
}
void entity_apply_matrix(MultiLeader& leader, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(leader, m);
}

// ---- MLINE -------------------------------------------------------------------

BoundingBox entity_bounding_box(const MLine& mline) {
  return box_of_points(mline.vertices, [](const MLineVertex& v) { return v.position; });
}
void entity_translate(MLine& mline, const Vector3& offset) {
  // The start point is stored apart from the vertices and has to move with them.
  mline.start_point += offset;
  for (auto& vertex : mline.vertices) vertex.position += offset;
}
void entity_transform(MLine& mline, const Matrix4& m) { transform_mline(mline, m); }
void entity_apply_matrix(MLine& mline, const Matrix4& m, const TextMirrorOptions&) {
  apply_matrix_mline(mline, m);
}

// ---- LIGHT -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Light& light) { return {light.position, light.position}; }
void entity_translate(Light& light, const Vector3& offset) {
  // Moving both ends by the same offset keeps the direction and distance from the light to its
  // target.
  light.position += offset;
  light.target += offset;
}
// Position and target move as points; the web direction turns with the linear
// part only. A mirroring matrix is not treated apart.
void transform_light(Light& light, const Matrix4& m) {
  light.common.release_cached_geometry();
  light.position = transform_point(m, light.position);
  light.target = transform_point(m, light.target);
  if (light.web) light.web->web_vector = transform_vector(m, light.web->web_vector);
}
void entity_transform(Light& light, const Matrix4& m) { transform_light(light, m); }
void entity_apply_matrix(Light& light, const Matrix4& m, const TextMirrorOptions&) { apply_checked(light, m); }

// ---- ACAD_TABLE --------------------------------------------------------------

BoundingBox entity_bounding_box(const TableEntity& table) {
  // Negative zero is the exact neutral start for a floating-point sum: -0.0 plus any size gives
  // that size, even -0.0. Without columns the width stays zero, and the box has no extent along X.
  double width = -0.0;
  for (const auto& column : table.columns) width += column.size;
  double height = -0.0;
  for (const auto& row : table.rows) height += row.size;
  const auto unit_or = [](const Vector3& v, const Vector3& fallback) {
    const double length = v.length();
    return length > 1e-12 ? v / length : fallback;
  };
  const Vector3 x = unit_or(table.horizontal_direction, {1.0, 0.0, 0.0});
  const Vector3 n = unit_or(table.normal, {0.0, 0.0, 1.0});
  // Rows run down from the insertion point along x cross n, which is (0,-1,0) for the default
  // axes. At (10,20,0) with columns 3 and 4 and rows 1 and 2, the box spans (10,17,0) to
  // (17,20,0). A direction parallel to the normal has a zero cross product and takes the fallback.
  const Vector3 down = unit_or(x.cross(n), {0.0, -1.0, 0.0});
  const Vector3& p = table.insertion_point;
  BoxFold fold(p);
  fold.add(p + x * width);
  fold.add(p + down * height);
  fold.add(p + x * width + down * height);
  return fold.box();
}
// The cells are laid out from the insertion point by the row and column sizes, so moving this one
// point moves the whole table.
void entity_translate(TableEntity& table, const Vector3& offset) { table.insertion_point += offset; }
void entity_transform(TableEntity& table, const Matrix4& m) { transform_table(table, m); }
void entity_apply_matrix(TableEntity& table, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(table, m);
}

}  // namespace kestrand
