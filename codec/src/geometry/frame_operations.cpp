// Interface bodies of VIEWPORT, WIPEOUT, IMAGE, OLE2FRAME, UNDERLAY,
// SECTIONLINE and DRAWINGVIEW.
#include <cmath>
#include <limits>

#include "entities/entity_operations.h"
#include "geometry/bounding_box_helpers.h"
#include "geometry/frame_transforms.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

using entity_detail::BoxFold;

namespace {

// The box of an image frame: the four corners spanned by the pixel vectors,
// whatever the clip boundary says.
template <class R>
BoundingBox frame_box(const R& frame) {
  // Corners follow from the pixel vectors times the pixel counts: with insertion (0,0,0), u
  // (0.5,0,0), v (0,0.5,0), width 4 and height 2 they are (0,0,0), (2,0,0), (2,1,0) and (0,1,0).
  // When the vectors are turned or sheared, an extreme can lie on any of the four, so two opposite
  // corners would not be enough.
  const Vector3 p0 = frame.insertion_point;
  const Vector3 p1 = p0 + frame.u_vector * frame.width;
  const Vector3 p2 = p1 + frame.v_vector * frame.height;
  const Vector3 p3 = p0 + frame.v_vector * frame.height;
  // Seeding the fold with a real corner means it never passes through an empty state.
  BoxFold fold(p0);
  fold.add(p1);
  fold.add(p2);
  fold.add(p3);
  return fold.box();
}

// Lifts the point to z = 0, maps it and drops the resulting z. A matrix that tilts the plane
// therefore leaves the projection onto XY.
Point2d transform_xy(const Matrix4& m, Point2d p) {
  const Vector3 q = transform_point(m, {p.x, p.y, 0.0});
  return {q.x, q.y};
}

}  // namespace

// ---- VIEWPORT ----------------------------------------------------------------

BoundingBox entity_bounding_box(const Viewport& viewport) {
  // The size is spread evenly around the center: center (10,5), width 4 and height 2 give (8,4) to
  // (12,6). The box lies at z = 0 whatever z the center has.
  const double hw = viewport.width / 2.0;
  const double hh = viewport.height / 2.0;
  return {{viewport.center.x - hw, viewport.center.y - hh, 0.0}, {viewport.center.x + hw, viewport.center.y + hh, 0.0}};
}
// The view stays where it is, so the viewport shows the same part of the model
// at its new place on the sheet.
void entity_translate(Viewport& viewport, const Vector3& offset) { viewport.center += offset; }
// In contrast to the translation above, this also maps the view target, view direction and UCS
// fields, and scales width and height.
void entity_transform(Viewport& viewport, const Matrix4& m) { transform_viewport(viewport, m); }
void entity_apply_matrix(Viewport& viewport, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(viewport, m);
}

// ---- WIPEOUT and IMAGE -------------------------------------------------------

BoundingBox entity_bounding_box(const Wipeout& wipeout) { return frame_box(wipeout); }
// The u and v vectors hold directions and pixel sizes, not positions, so moving the insertion
// point carries the whole frame along.
void entity_translate(Wipeout& wipeout, const Vector3& offset) { wipeout.insertion_point += offset; }
void entity_transform(Wipeout& wipeout, const Matrix4& m) { transform_wipeout(wipeout, m); }
void entity_apply_matrix(Wipeout& wipeout, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(wipeout, m);
}

BoundingBox entity_bounding_box(const RasterImage& image) { return frame_box(image); }
// As with the wipeout, the pixel vectors do not depend on position and stay unchanged.
void entity_translate(RasterImage& image, const Vector3& offset) { image.insertion_point += offset; }
void entity_transform(RasterImage& image, const Matrix4& m) { transform_image(image, m); }
void entity_apply_matrix(RasterImage& image, const Matrix4& m, const TextMirrorOptions&) { apply_checked(image, m); }

// ---- OLE2FRAME ---------------------------------------------------------------

BoundingBox entity_bounding_box(const Ole2Frame& frame) {
  // The two corners may come in any order, because the fold sorts them axis by axis: (5,1,0) and
  // (2,4,0) give the box (2,1,0) to (5,4,0).
  BoxFold fold(frame.first_corner);
  fold.add(frame.second_corner);
  return fold.box();
}
void entity_translate(Ole2Frame& frame, const Vector3& offset) {
  // Both corners are absolute points, so both need the same offset; shifting one alone would
  // resize the frame.
  frame.first_corner += offset;
  frame.second_corner += offset;
}
void entity_transform(Ole2Frame& frame, const Matrix4& m) { transform_ole_frame(frame, m); }
void entity_apply_matrix(Ole2Frame& frame, const Matrix4& m, const TextMirrorOptions&) { apply_checked(frame, m); }

// ---- UNDERLAY ----------------------------------------------------------------

BoundingBox entity_bounding_box(const Underlay& underlay) {
  // Without a clip boundary there is no extent to measure, so the box shrinks to the single
  // insertion point.
  if (underlay.clip_boundary.empty()) return {underlay.insertion_point, underlay.insertion_point};
  // The corners arrive already mapped to world coordinates, hence the projection that returns the
  // point unchanged.
  return entity_detail::box_of_points(underlay_world_corners(underlay), [](const Vector3& p) { return p; });
}
// The clip boundary is in the underlay's own coordinates and moves with it.
void entity_translate(Underlay& underlay, const Vector3& offset) { underlay.insertion_point += offset; }
// The plain transform multiplies the three scales by one common factor; entity_apply_matrix below
// works them out axis by axis instead.
void entity_transform(Underlay& underlay, const Matrix4& m) { transform_underlay(underlay, m); }
void entity_apply_matrix(Underlay& underlay, const Matrix4& m, const TextMirrorOptions&) {
  // Does not go through apply_checked, because apply_matrix_underlay tests for an ineffective
  // matrix itself.
  apply_matrix_underlay(underlay, m);
}

// ---- SECTIONLINE -------------------------------------------------------------

BoundingBox entity_bounding_box(const SectionLine& line) {
  // With no vertices, the box falls back to the 2-D start and end points, placed at z = 0.
  if (line.vertices.empty()) {
    BoxFold fold(Vector3{line.start_point.x, line.start_point.y, 0.0});
    fold.add({line.end_point.x, line.end_point.y, 0.0});
    return fold.box();
  }
  // Once there are vertices, the start and end points no longer count. The first vertex seeds the
  // fold, and adding it again in the loop changes nothing.
  BoxFold fold(line.vertices.front().position);
  for (const auto& vertex : line.vertices) fold.add(vertex.position);
  return fold.box();
}
// Offsets are displacements and stay as they are.
void entity_translate(SectionLine& line, const Vector3& offset) {
  for (auto& vertex : line.vertices) vertex.position += offset;
  // Start and end are 2-D, so the z part of the offset reaches the vertices alone.
  line.start_point.x += offset.x;
  line.start_point.y += offset.y;
  line.end_point.x += offset.x;
  line.end_point.y += offset.y;
}
// Each vertex's offset turns and scales with its point.
void entity_transform(SectionLine& line, const Matrix4& m) {
  line.common.release_cached_geometry();
  for (auto& vertex : line.vertices) {
    // Maps the point and the tip of its offset, then subtracts, which cancels the matrix's
    // translation. Scaling by 2 and shifting by (10,0,0) takes position (1,0,0) with offset
    // (0,3,0) to p (12,0,0) and q (12,6,0), so the new offset is (0,6,0). Both must be computed
    // before position is overwritten.
    const Vector3 p = transform_point(m, vertex.position);
    const Vector3 q = transform_point(m, vertex.position + vertex.offset);
    vertex.position = p;
    vertex.offset = q - p;
  }
  line.start_point = transform_xy(m, line.start_point);
  line.end_point = transform_xy(m, line.end_point);
  // Runs last, when the vertices and both end points already hold their new places.
  refresh_section_symbol_ends(line);
}
void entity_apply_matrix(SectionLine& line, const Matrix4& m, const TextMirrorOptions&) { apply_checked(line, m); }

// ---- DRAWINGVIEW -------------------------------------------------------------

BoundingBox entity_bounding_box(const DrawingView& view) {
  // The border is used as stored, without sorting, so border_min must not exceed border_max.
  return {{view.border_min.x, view.border_min.y, 0.0}, {view.border_max.x, view.border_max.y, 0.0}};
}
void entity_translate(DrawingView& view, const Vector3& offset) {
  // The reference point moves together with the border, which keeps their relative position;
  // offset.z has no counterpart in these 2-D points.
  for (Point2d* p : {&view.border_min, &view.border_max, &view.reference_point}) {
    p->x += offset.x;
    p->y += offset.y;
  }
}
// The border becomes the axis-aligned box of the four transformed corners.
void entity_transform(DrawingView& view, const Matrix4& m) {
  view.common.release_cached_geometry();
  // Two opposite corners would not bound a turned border. Turning (0,0) to (2,2) by 45 degrees
  // puts those two at x = 0, while the other two land near x = 1.41 and x = -1.41.
  const Point2d corners[4] = {transform_xy(m, {view.border_min.x, view.border_min.y}),
                              transform_xy(m, {view.border_max.x, view.border_min.y}),
                              transform_xy(m, {view.border_max.x, view.border_max.y}),
                              transform_xy(m, {view.border_min.x, view.border_max.y})};
  // Starting from inverted infinities lets the first corner replace both limits.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  Point2d lo{kInf, kInf};
  Point2d hi{-kInf, -kInf};
  for (const Point2d& c : corners) {
    lo = {BoxFold::min_skip_nan(lo.x, c.x), BoxFold::min_skip_nan(lo.y, c.y)};
    hi = {BoxFold::max_skip_nan(hi.x, c.x), BoxFold::max_skip_nan(hi.y, c.y)};
  }
  view.border_min = lo;
  view.border_max = hi;
  view.reference_point = transform_xy(m, view.reference_point);
  // Sends the direction (cos, sin) of the rotation through the upper-left 2x2 part of the matrix,
  // so translation has no influence. For a quarter turn, m[0] = 0, m[1] = -1, m[4] = 1 and m[5] =
  // 0, and rotation 0 gives (0,1), an angle of pi/2.
  const double dx = m[0] * std::cos(view.rotation) + m[1] * std::sin(view.rotation);
  const double dy = m[4] * std::cos(view.rotation) + m[5] * std::sin(view.rotation);
  // A matrix that collapses the direction to zero leaves no angle to read, so the old rotation
  // stays. The stored result lies between -pi and pi: an angle of 3pi/2 comes back as -pi/2 even
  // under the identity.
  if (!(dx == 0.0 && dy == 0.0)) view.rotation = std::atan2(dy, dx);
}
void entity_apply_matrix(DrawingView& view, const Matrix4& m, const TextMirrorOptions&) { apply_checked(view, m); }

}  // namespace kestrand
