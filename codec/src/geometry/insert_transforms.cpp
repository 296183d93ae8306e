// Transforms of INSERT and BLOCK.
#include "geometry/insert_transforms.h"

#include <cmath>
#include <numbers>

#include "core/transform_math.h"
#include "geometry/text_transforms.h"

namespace kestrand {

namespace {

// Keeps a scale factor from becoming zero. Values nearer to zero than 1e-12 turn into +1e-12, even
// negative ones: -1e-13 becomes 1e-12, while -0.5 passes unchanged.
double nonzero_scale(double v) { return std::fabs(v) < 1e-12 ? 1e-12 : v; }

// World directions of the block's X and Y axes, with the rotation applied but not the scale
// factors.
struct BlockAxes {
  Vector3 x;
  Vector3 y;
};

// Turns the OCS axes within their plane: rotation pi/2 gives x = ay and y = -ax.
BlockAxes block_axes(const OcsAxes& axes, double rotation) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  return {axes.ax * c + axes.ay * s, axes.ax * -s + axes.ay * c};
}

}  // namespace

void transform_insert(Insert& insert, const Matrix4& m) {
  insert.common.release_cached_geometry();
  const Vector3 e = insert.normal;
  const Vector3 e2 = transform_normal(m, e);
  const OcsAxes old_axes = ocs_axes(e);
  const OcsAxes new_axes = ocs_axes(e2);
  // The insertion point is stored in the OCS of the normal, so it is lifted to world space with
  // the old axes, mapped, and expressed in the new ones.
  insert.insertion_point =
      world_to_ocs(new_axes, transform_point(m, ocs_to_world(old_axes, insert.insertion_point)));
  const BlockAxes old_block = block_axes(old_axes, insert.rotation);
  const Vector3 u = transform_vector(m, old_block.x);
  // The new rotation is the angle of the mapped block X axis, measured in the new OCS plane.
  const double rotation = std::atan2(u.dot(new_axes.ay), u.dot(new_axes.ax));
  const BlockAxes new_block = block_axes(new_axes, rotation);
  const Vector3& s = insert.scale_factors;
  // Adds the three scaled axes into one diagonal and maps it once; its projections on the new axes
  // are the new factors. Unit scales at rotation 0 under a matrix doubling X give (2,1,1).
  const Vector3 diagonal = old_block.x * s.x + old_block.y * s.y + old_axes.n * s.z;
  const Vector3 image = transform_vector(m, diagonal);
  insert.scale_factors = {nonzero_scale(image.dot(new_block.x)), nonzero_scale(image.dot(new_block.y)),
                          nonzero_scale(image.dot(new_axes.n))};
  // Taking the length drops the sign, so a spacing of -5 becomes 5 under a pure rotation. A zero
  // spacing is left alone.
  if (insert.column_spacing != 0.0) {
    insert.column_spacing = transform_vector(m, old_block.x * insert.column_spacing).length();
  }
  if (insert.row_spacing != 0.0) insert.row_spacing = transform_vector(m, old_block.y * insert.row_spacing).length();
  insert.normal = e2;
  insert.rotation = rotation;
  for (Attrib& attribute : insert.attributes) transform_attrib(attribute, m);
}

void apply_matrix_insert(Insert& insert, const Matrix4& m, const TextMirrorOptions& options) {
  if (!is_effective_transform(m)) return;
  // The old axes and signed spacings are captured now because transform_insert replaces them.
  const BlockAxes old_block = block_axes(ocs_axes(insert.normal), insert.rotation);
  const double column_spacing = insert.column_spacing;
  const double row_spacing = insert.row_spacing;
  // Takes the attributes out so that transform_insert finds none to move; otherwise they would be
  // transformed twice. A moved-from vector has unspecified contents, hence the clear.
  std::vector<Attrib> attributes = std::move(insert.attributes);
  insert.attributes.clear();
  transform_insert(insert, m);
  if (is_mirror_transform(m)) {
    // A half turn reverses both in-plane axes and negating both factors cancels it, so the
    // placement is unchanged and just the signs move. Mirroring X with the normal kept turns unit
    // scales at rotation 0 into (1,-1) at pi, and this step makes that (-1,1) at 0.
    insert.rotation = normalize_angle_0_2pi(insert.rotation + std::numbers::pi);
    insert.scale_factors.x = nonzero_scale(-insert.scale_factors.x);
    insert.scale_factors.y = nonzero_scale(-insert.scale_factors.y);
  }
  // Read after the mirror adjustment, so the signs of the spacings match the final rotation. In
  // the mirrored example, a column spacing of 5 becomes -5.
  const BlockAxes new_block = block_axes(ocs_axes(insert.normal), insert.rotation);
  insert.column_spacing = transform_vector(m, old_block.x * column_spacing).dot(new_block.x);
  insert.row_spacing = transform_vector(m, old_block.y * row_spacing).dot(new_block.y);
  for (Attrib& attribute : attributes) transform_attrib_mirror_aware(attribute, m, options);
  insert.attributes = std::move(attributes);
  insert.common.release_cached_geometry();
}

void transform_block_base(Block& block, const Matrix4& m) {
  block.common.release_cached_geometry();
  block.base_point = transform_point(m, block.base_point);
}

}  // namespace kestrand
