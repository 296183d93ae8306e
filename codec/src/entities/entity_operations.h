// The per-kind bodies behind the entity interface: for every record type its
// bounding box (operation 12), translation (13), transform routine (15, applied
// without a check) and the routine that the checked matrix and mirror
// operations (28-38) end in. The shared rotation, scaling and mirror bodies
// build their matrix and hand it to these.
#pragma once

#include "core/transform_math.h"
#include "entities/cad_entity.h"


namespace kestrand {

#define KESTRAND_DECLARE_KIND_OPERATIONS(kind, record, boxed)                       \
  BoundingBox entity_bounding_box(const record& entity);                            \
  void entity_translate(record& entity, const Vector3& offset);                     \
  void entity_transform(record& entity, const Matrix4& m);                          \
  void entity_apply_matrix(record& entity, const Matrix4& m, const TextMirrorOptions& options);
KESTRAND_ENTITY_KINDS(KESTRAND_DECLARE_KIND_OPERATIONS)
#undef KESTRAND_DECLARE_KIND_OPERATIONS

// ---- Helpers shared by the kinds' bodies ------------------------------------

namespace entity_detail {

// Runs the kind's transform routine unless the matrix changes nothing.
template <class R>
void apply_checked(R& record, const Matrix4& m) {
  if (is_effective_transform(m)) entity_transform(record, m);
}

// As apply_checked, then drops the cached geometry: the kinds whose matrix and
// mirror operations release it once more after the transform routine.
template <class R>
void apply_checked_and_release(R& record, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  entity_transform(record, m);
  record.common.release_cached_geometry();
}

// The zero box: minimum and maximum both (0, 0, 0).
inline BoundingBox zero_box() { return {}; }

// Running per-axis minimum and maximum in which a NaN never replaces a number
// (a NaN held is replaced by the next number; an axis of NaN values stays NaN).
class BoxFold {
 public:
  // Starts from the first point.
  explicit BoxFold(const Vector3& first) : m_box{first, first} {}
  // Starts from an explicit box (e.g. the empty box of +max / -max).
  explicit BoxFold(const BoundingBox& start) : m_box(start) {}

  void add(const Vector3& p) {
    fold(m_box.min.x, m_box.max.x, p.x);
    fold(m_box.min.y, m_box.max.y, p.y);
    fold(m_box.min.z, m_box.max.z, p.z);
  }
  const BoundingBox& box() const { return m_box; }

  static double min_skip_nan(double a, double b) {
    if (a != a) return b;
    if (b != b) return a;
    return b < a ? b : a;
  }
  static double max_skip_nan(double a, double b) {
    if (a != a) return b;
    if (b != b) return a;
    return b > a ? b : a;
  }

 private:
  static void fold(double& lo, double& hi, double v) {
    lo = min_skip_nan(lo, v);
    hi = max_skip_nan(hi, v);
  }
  BoundingBox m_box;
};

// Box of a list of points; the zero box when the list is empty.
template <class Range, class Get>
BoundingBox box_of_points(const Range& range, Get get) {
  auto it = std::begin(range);
  const auto end = std::end(range);
  if (it == end) return zero_box();
  BoxFold fold(get(*it));
  for (++it; it != end; ++it) fold.add(get(*it));
  return fold.box();
}

// The box with each axis's two values in order (NaN values skipped).
BoundingBox ordered_box(const BoundingBox& box);

// Takes a box given in the OCS of `normal` to world coordinates (unchanged when
// the normal is exactly (0, 0, 1)); the eight corners are folded skipping NaN.
BoundingBox ocs_box_to_world(const BoundingBox& box, const Vector3& normal);

// The world vector v expressed in the OCS of `normal` (arbitrary-axis rule).
Vector3 world_vector_to_ocs(const Vector3& v, const Vector3& normal);

// Character width estimate box of a one-line text: from the insertion point
// along the OCS X axis, `height` high, taken to world coordinates.
BoundingBox text_box(std::string_view text, const Vector3& insertion_point, double height, double width_factor,
                     const Vector3& normal);

}  // namespace entity_detail
}  // namespace kestrand
