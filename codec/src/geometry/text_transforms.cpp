// Transforms of text-like entities.
#include "geometry/text_transforms.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "core/transform_math.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

using angle_constants::kPi;

// Both ends of each range count as wide. Code points beyond the last range get the narrow width.
bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// The fields shared by TEXT, ATTRIB and ATTDEF, reached by reference.
struct OcsTextFields {
  // These refer into the caller's entity, so writes land there directly and the struct must not
  // outlive that entity.
  CadEntityCommon& common;
  Vector3& insertion_point;
  Vector3* alignment_point;  // null when absent
  double& height;
  double& rotation;
  Vector3& normal;
};

void transform_ocs_text(OcsTextFields f, const Matrix4& m) {
  f.common.release_cached_geometry();
  // Must be a copy: f.normal is overwritten below, while transform_text_frame still needs the old
  // normal.
  const Vector3 e = f.normal;
  const OcsAxes old_axes = ocs_axes(e);
  const Vector3 e2 = transform_vector(m, e).normalized_or_self();
  const OcsAxes new_axes = ocs_axes(e2);
  const auto carry = [&](Vector3& p) { p = world_to_ocs(new_axes, transform_point(m, ocs_to_world(old_axes, p))); };
  carry(f.insertion_point);
  if (f.alignment_point != nullptr) carry(*f.alignment_point);
  f.height *= matrix_x_scale(m);
  f.normal = e2;
  transform_text_frame(f.rotation, e, m);
}

// Moves an OCS point by (dx, dy) given in the text's own OCS.
void shift(Vector3& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

}  // namespace

double estimate_text_width(std::string_view text, double height, double width_factor) {
  double units = 0.0;
  // utf8_next moves i past the character it reads, so the loop has no step of its own. Two narrow
  // characters and a wide one make 2.2 units, which is 5.5 at height 2.5 and factor 1.
  for (std::size_t i = 0; i < text.size();) units += is_wide(vorn::utf8_next(text, i)) ? 1.0 : 0.6;
  return units * height * width_factor;
}

void transform_text(Text& t, const Matrix4& m) {
  transform_ocs_text({t.common, t.insertion_point, t.alignment_point ? &*t.alignment_point : nullptr, t.height,
                      t.rotation, t.normal},
                     m);
}

void transform_attrib(Attrib& a, const Matrix4& m) {
  transform_ocs_text({a.common, a.insertion_point, &a.alignment_point, a.height, a.rotation, a.normal}, m);
}

void transform_attdef(AttDef& a, const Matrix4& m) {
  transform_ocs_text({a.common, a.insertion_point, &a.alignment_point, a.height, a.rotation, a.normal}, m);
}

void transform_shape(Shape& s, const Matrix4& m) {
  transform_ocs_text({s.common, s.insertion_point, nullptr, s.size, s.rotation, s.normal}, m);
}

Vector3 mtext_reference_direction(const MText& t) {
  const Vector3 from_rotation{std::cos(t.rotation), std::sin(t.rotation), 0.0};
  if (!t.x_axis_direction) return from_rotation;
  const Vector3 d = *t.x_axis_direction;
  // Adding pi puts agreement in the middle of the range, away from the wrap at 0 and 2 pi. With
  // rotation 0, direction (1, 0) gives a = pi and is kept, while (0, 1) gives 1.5 pi and the
  // rotation wins.
  double a = std::fmod(std::atan2(d.y, d.x) - t.rotation + kPi, 2.0 * kPi);
  if (a < 0.0) a += 2.0 * kPi;
  if (std::hypot(d.x, d.y) <= 1e-12 || std::fabs(a - kPi) < 1e-12) return d;
  return from_rotation;
}

void transform_mtext(MText& t, const Matrix4& m) {
  t.common.release_cached_geometry();
  const Vector3 direction = mtext_reference_direction(t);
  t.insertion_point = transform_point(m, t.insertion_point);
  const double s = matrix_x_scale(m);
  t.height *= s;
  t.reference_width *= s;
  if (t.defined_height) *t.defined_height *= s;
  t.normal = transform_vector(m, t.normal).normalized_or_self();
  const Vector3 image = transform_vector(m, direction);
  // Set even when it was absent before; transform_mtext_mirror_aware relies on that when it
  // dereferences it. The image isn't normalized, so its length may change with the matrix.
  t.x_axis_direction = image;
  t.rotation = (std::fabs(image.x) > 1e-12 || std::fabs(image.y) > 1e-12) ? std::atan2(image.y, image.x) : 0.0;
}

void transform_text_mirror_aware(Text& t, const Matrix4& m, const TextMirrorOptions& options) {
  if (!is_effective_transform(m)) return;
  // A caller's width counts only when it is finite and not negative. The estimate uses the
  // absolute width factor, so a negative factor can't reverse the shifts below.
  const double width = (options.text_width && std::isfinite(*options.text_width) && *options.text_width >= 0.0)
                           ? *options.text_width
                           : estimate_text_width(t.text, t.height, std::fabs(t.width_factor));
  std::optional<Vector3> hidden;
  // With both alignments 0 the alignment point plays no part in the layout. It is set aside so
  // that neither the transform nor the shifts touch it, and is put back unchanged at the end.
  const bool hide = t.vertical_alignment == 0 && t.horizontal_alignment == 0;
  const bool had_alignment = t.alignment_point.has_value();
  if (hide && had_alignment) {
    hidden = t.alignment_point;
    t.alignment_point.reset();
  }
  const double r0 = t.rotation;
  transform_text(t, m);
  const double r1 = t.rotation;
  if (is_mirror_transform(m)) {
    if (options.mirror_text) {
      // The half turn and the toggled flag work together, and because the flag is toggled rather
      // than set, a second mirror clears it again.
      t.rotation = normalize_angle_0_2pi(r1 + kPi);
      t.generation_flags = static_cast<std::int16_t>(t.generation_flags ^ 2);
    } else {
      // A negative product means the reading direction changed sides in x. With r0 = 0 and r1 =
      // pi, c is -1 and the added half turn makes the text read forward again.
      const double c = std::cos(r0) * std::cos(r1);
      const double r = normalize_angle_0_2pi(c < 0.0 ? r1 + kPi : r1);
      t.rotation = r;
      const double signed_width = (t.generation_flags & 2) ? -width : width;
      if (c >= 0.0) {
        double k;
        if (t.vertical_alignment == 2) {
          k = 0.0;
        } else if (t.vertical_alignment == 3) {
          k = -1.0;
        } else {
          k = t.horizontal_alignment == 4 ? 0.0 : 1.0;
        }
        // The direction still reads forward, so the text is moved across its baseline by its new
        // height, along (-sin r, cos r). With k = 1, r = 0, height 2.5 and flag 4 clear, dy is
        // -2.5; k = -1 gives +2.5 and k = 0 leaves the points in place.
        const double h = (t.generation_flags & 4) ? t.height : -t.height;
        const double dx = k * h * -std::sin(r);
        const double dy = k * h * std::cos(r);
        shift(t.insertion_point, dx, dy);
        if (t.alignment_point) shift(*t.alignment_point, dx, dy);
      } else if (t.horizontal_alignment == 3 || t.horizontal_alignment == 5) {
        // These two alignments use both points as the ends of the text, so turning the reading
        // direction exchanges them and no width is needed.
        if (t.alignment_point) std::swap(*t.alignment_point, t.insertion_point);
      } else {
        // After the half turn the text would run away from its mirrored place, so its start moves
        // back by the width: at r = 0 and width 10, x drops by 10.
        shift(t.insertion_point, -signed_width * std::cos(r), -signed_width * std::sin(r));
        if (t.horizontal_alignment == 2 && t.alignment_point) {
          shift(*t.alignment_point, signed_width * std::cos(r), signed_width * std::sin(r));
        }
      }
    }
  }
  if (hidden) t.alignment_point = hidden;
  t.common.release_cached_geometry();
}

void transform_mtext_mirror_aware(MText& t, const Matrix4& m, const TextMirrorOptions& options) {
  if (!is_effective_transform(m)) return;
  const Vector3 ax0 = ocs_axes(t.normal).ax;
  // Both reference values must be read before transform_mtext replaces the normal, the rotation
  // and the direction.
  const Vector3 d0 = mtext_reference_direction(t);
  transform_mtext(t, m);
  t.rotation = std::atan2(t.x_axis_direction->y, t.x_axis_direction->x);
  if (is_mirror_transform(m)) {
    if (options.mirror_text) {
      t.normal = -t.normal;
    } else {
      const Vector3 ax1 = ocs_axes(t.normal).ax;
      // Compares the direction's component along the OCS x axis before and after. A negative
      // product means the text now runs backward and has to be turned round.
      const double p = ax0.dot(d0) * ax1.dot(*t.x_axis_direction);
      if (p < 0.0) *t.x_axis_direction = -*t.x_axis_direction;
      t.rotation = std::atan2(t.x_axis_direction->y, t.x_axis_direction->x);
      // Attachment points are numbered 1 to 9 in rows of three. Turned text swaps columns,
      // otherwise the rows swap: from 1, the first case gives 3 and the second 7, while 5 stays 5.
      // A value outside 1 to 9 becomes 9.
      const int a = t.attachment_point;
      int row = (a - 1) / 3;
      int column = (a - 1) % 3;
      if (p < 0.0) {
        column = 2 - column;
      } else {
        row = 2 - row;
      }
      const int next = row * 3 + column + 1;
      t.attachment_point = (a >= 1 && a <= 9 && next >= 1 && next <= 9) ? static_cast<std::uint8_t>(next) : 9;
    }
  }
  t.common.release_cached_geometry();
}

namespace {

// Runs the TEXT logic on a scratch record and copies back the fields it can change. Width factor
// and oblique angle are inputs only. If the TEXT routine starts to read or write another field,
// both copy lists must follow.
template <class Attribute>
void transform_attribute_mirror_aware(Attribute& a, const Matrix4& m, const TextMirrorOptions& options) {
  if (!is_effective_transform(m)) return;
  Text work;
  work.text = a.text;
  work.insertion_point = a.insertion_point;
  if (!(a.vertical_alignment == 0 && a.horizontal_alignment == 0)) work.alignment_point = a.alignment_point;
  work.height = a.height;
  work.rotation = a.rotation;
  work.width_factor = a.width_factor;
  work.oblique_angle = a.oblique_angle;
  work.normal = a.normal;
  work.generation_flags = a.generation_flags;
  work.vertical_alignment = a.vertical_alignment;
  work.horizontal_alignment = a.horizontal_alignment;
  transform_text_mirror_aware(work, m, options);
  a.insertion_point = work.insertion_point;
  // Empty when both alignments are 0; the attribute then keeps its old alignment point.
  if (work.alignment_point) a.alignment_point = *work.alignment_point;
  a.height = work.height;
  a.rotation = work.rotation;
  a.normal = work.normal;
  a.generation_flags = work.generation_flags;
  if (a.embedded_mtext) transform_mtext_mirror_aware(*a.embedded_mtext, m, options);
  a.common.release_cached_geometry();
}

}  // namespace

void transform_attrib_mirror_aware(Attrib& a, const Matrix4& m, const TextMirrorOptions& options) {
  transform_attribute_mirror_aware(a, m, options);
}

void transform_attdef_mirror_aware(AttDef& a, const Matrix4& m, const TextMirrorOptions& options) {
  transform_attribute_mirror_aware(a, m, options);
}

void transform_shape_mirror_aware(Shape& s, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  transform_shape(s, m);
  if (is_mirror_transform(m)) {
    s.rotation = normalize_angle_0_2pi(s.rotation + kPi);
    // Size shrinks by c and the width factor grows by 1/c, so their product keeps its magnitude:
    // size 10, factor 1 and a 60 degree slant become 5 and -2. Near 90 degrees c is almost 0, so
    // the division is skipped.
    const double c = std::fabs(std::cos(s.oblique_angle));
    if (c > 1e-12) {
      s.size *= c;
      s.width_factor = -std::fabs(s.width_factor) / c;
    } else {
      s.width_factor = -s.width_factor;
    }
    s.oblique_angle = -s.oblique_angle;
  }
  s.common.release_cached_geometry();
}

}  // namespace kestrand
