// Interface bodies of TEXT, MTEXT, ATTDEF, ATTRIB, SHAPE, TOLERANCE and INSERT.
// The boxes of one-line texts are estimated from their characters; no font is
// consulted. The matrix and mirror operations of the text-like kinds go through
// the mirror-aware routines, which keep mirrored text readable unless asked not to.
#include "entities/entity_operations.h"
#include "geometry/frame_transforms.h"
#include "geometry/text_transforms.h"
#include "geometry/insert_transforms.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

using entity_detail::ocs_box_to_world;
using entity_detail::text_box;
using entity_detail::world_vector_to_ocs;

namespace {

void translate_attrib(Attrib& attrib, const Vector3& offset) {
  const Vector3 d = world_vector_to_ocs(offset, attrib.normal);
  attrib.insertion_point += d;
  attrib.alignment_point += d;
}

}  // namespace

// ---- TEXT --------------------------------------------------------------------

BoundingBox entity_bounding_box(const Text& text) {
  return text_box(text.text, text.insertion_point, text.height, text.width_factor, text.normal);
}
void translate_text(Text& text, const Vector3& offset) {
  const Vector3 d = world_vector_to_ocs(offset, text.normal);
  text.insertion_point += d;
  if (text.alignment_point) *text.alignment_point += d;
}
void entity_translate(Text& text, const Vector3& offset) { translate_text(text, offset); }
void entity_transform(Text& text, const Matrix4& m) { transform_text(text, m); }
void entity_apply_matrix(Text& text, const Matrix4& m, const TextMirrorOptions& options) {
  transform_text_mirror_aware(text, m, options);
}

// ---- MTEXT -------------------------------------------------------------------

BoundingBox entity_bounding_box(const MText& mtext) {
  const double h = mtext.defined_height ? *mtext.defined_height : 2.0 * mtext.height;
  return {mtext.insertion_point, mtext.insertion_point + Vector3{mtext.reference_width, h, 0.0}};
}
void entity_translate(MText& mtext, const Vector3& offset) { mtext.insertion_point += offset; }
void entity_transform(MText& mtext, const Matrix4& m) { transform_mtext(mtext, m); }
void entity_apply_matrix(MText& mtext, const Matrix4& m, const TextMirrorOptions& options) {
  transform_mtext_mirror_aware(mtext, m, options);
}

// ---- ATTDEF ------------------------------------------------------------------

BoundingBox entity_bounding_box(const AttDef& attdef) {
  return text_box(attdef.text, attdef.insertion_point, attdef.height, attdef.width_factor, attdef.normal);
}
void translate_attdef(AttDef& attdef, const Vector3& offset) {
  const Vector3 d = world_vector_to_ocs(offset, attdef.normal);
  attdef.insertion_point += d;
  attdef.alignment_point += d;
}
void entity_translate(AttDef& attdef, const Vector3& offset) { translate_attdef(attdef, offset); }
void entity_transform(AttDef& attdef, const Matrix4& m) { transform_attdef(attdef, m); }
void entity_apply_matrix(AttDef& attdef, const Matrix4& m, const TextMirrorOptions& options) {
  transform_attdef_mirror_aware(attdef, m, options);
}

// ---- ATTRIB ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Attrib& attrib) {
  return text_box(attrib.text, attrib.insertion_point, attrib.height, attrib.width_factor, attrib.normal);
}
void entity_translate(Attrib& attrib, const Vector3& offset) { translate_attrib(attrib, offset); }
void entity_transform(Attrib& attrib, const Matrix4& m) { transform_attrib(attrib, m); }
void entity_apply_matrix(Attrib& attrib, const Matrix4& m, const TextMirrorOptions& options) {
  transform_attrib_mirror_aware(attrib, m, options);
}

// ---- INSERT ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Insert& insert) { return {insert.insertion_point, insert.insertion_point}; }
void translate_insert(Insert& insert, const Vector3& offset) {
  // p + (d in the OCS) rather than a round trip through world coordinates: the
  // same for a real normal, and a zero normal leaves p in place instead of at 0.
  insert.insertion_point += world_vector_to_ocs(offset, insert.normal);
  for (auto& attrib : insert.attributes) translate_attrib(attrib, offset);
}
void entity_translate(Insert& insert, const Vector3& offset) { translate_insert(insert, offset); }
void entity_transform(Insert& insert, const Matrix4& m) { transform_insert(insert, m); }
void entity_apply_matrix(Insert& insert, const Matrix4& m, const TextMirrorOptions& options) {
  apply_matrix_insert(insert, m, options);
}

// ---- SHAPE -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Shape& shape) {
  const double half_width = shape.size * shape.width_factor * 0.5;
  const double half_height = shape.size * 0.5;
  const Vector3& p = shape.insertion_point;
  // Ordered, so that a negative thickness or a mirrored (negative) width factor
  // still gives a box whose minimum lies below its maximum.
  const BoundingBox ocs = entity_detail::ordered_box({{p.x - half_width, p.y - half_height, p.z},
                                                      {p.x + half_width, p.y + half_height, p.z + shape.thickness}});
  return ocs_box_to_world(ocs, shape.normal);
}
void translate_shape(Shape& shape, const Vector3& offset) {
  shape.insertion_point += world_vector_to_ocs(offset, shape.normal);
}
void entity_translate(Shape& shape, const Vector3& offset) { translate_shape(shape, offset); }
void entity_transform(Shape& shape, const Matrix4& m) { transform_shape(shape, m); }
// A shape takes no text options: whatever they say, a mirrored shape is always
// turned back to read forward.
void entity_apply_matrix(Shape& shape, const Matrix4& m, const TextMirrorOptions&) {
  transform_shape_mirror_aware(shape, m);
}

// ---- TOLERANCE ---------------------------------------------------------------

BoundingBox entity_bounding_box(const Tolerance& tolerance) {
  std::size_t pieces = 1;
  for (std::size_t at = tolerance.text.find("^J"); at != std::string::npos; at = tolerance.text.find("^J", at + 2)) {
    ++pieces;
  }
  const double lines = static_cast<double>(pieces + 1);
  const double w = static_cast<double>(tolerance.text.size()) * tolerance.height * 0.6;
  const double half = lines * tolerance.height / 2.0;
  const Vector3& p = tolerance.insertion_point;
  return {{p.x - 0.1 * w, p.y - half, p.z}, {p.x + w, p.y + half, p.z}};
}
void entity_translate(Tolerance& tolerance, const Vector3& offset) { tolerance.insertion_point += offset; }
void entity_transform(Tolerance& tolerance, const Matrix4& m) {
  transform_tolerance(tolerance, m);
}
void entity_apply_matrix(Tolerance& tolerance, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(tolerance, m);
}

}  // namespace kestrand
