// What every release 12 entity record shares: layer, linetype, colour and the
// paper-space marker, the extrusion rule, the VERTEX head and SEQEND; and the
// records of the simple kinds.
#include <cmath>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Holds the groups that release 12 records share and writes the simple entities that need nothing
// more. A caller writes its own 0 group first, then calls write_r12_common_groups, then adds its
// geometry. Names pass through the context's maps, with a fallback that depends on the kind of
// name. Values equal to the format's default are mostly left out, which includes a by-layer
// colour, since a missing group 62 means just that. The vertex and SEQEND helpers take the layer
// and space of the owning entity.
bool writes_r12_color(CadColor color) { return color.is_by_block() || color.is_index() || color.is_rgb(); }

void write_r12_thickness(TextWriter& w, double thickness) {
  if (thickness != 0.0) w.write_double(39, thickness);
}

}  // namespace

// Always yields a usable layer: an empty name becomes 0, a mapped name is used as mapped, and any
// other is cleaned in place of being dropped.
std::string r12_layer_name(const R12WriterContext& context, std::string_view name) {
  if (name.empty()) return "0";
  if (auto mapped = mapped_r12_name(context.layer_names, name)) return std::move(*mapped);
  return sanitize_r12_name(name);
}

std::string r12_text_style_name(const R12WriterContext& context, std::string_view name) {
  return mapped_r12_name(context.style_names, name).value_or("STANDARD");
}

// Must come right after the record's 0 group, because these groups attach to whichever record is
// open.
void write_r12_common_groups(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space) {
  TextWriter& w = context.writer;
  w.write_string(8, r12_layer_name(context, common.layer.view()));
  const std::string_view linetype = common.linetype.view();
  if (!linetype.empty() && linetype != "ByLayer") {
    if (vorn::equals_ignoring_ascii_case(linetype, "byblock")) {
      w.write_string(6, "BYBLOCK");
    } else if (auto mapped = mapped_r12_name(context.linetype_names, linetype)) {
      // A linetype with no mapped name is left out, so the entity falls back to that of its layer
      // instead of naming one the file does not define.
      w.write_string(6, *mapped);
    }
  }
  if (writes_r12_color(common.color)) w.write_color(62, common.color);
  if (in_paper_space) w.write_i16(67, 1);
}

// Leaves out the default direction (0, 0, 1) within 1e-12 per component. A normal of (0, 0, -1)
// differs by 2 in z and is written; one of (1e-13, 0, 1) is not.
void write_r12_extrusion(TextWriter& writer, const Vector3& normal) {
  if (std::fabs(normal.x) > 1e-12 || std::fabs(normal.y) > 1e-12 || std::fabs(normal.z - 1.0) > 1e-12) {
    writer.write_point3d(210, normal);
  }
}

// Carries no linetype or colour. The record stays open after the point, so the caller may add
// bulge, width or flags before the next 0 group.
void write_r12_vertex(R12WriterContext& context, std::string_view owner_layer, bool in_paper_space,
                      const Vector3& point) {
  TextWriter& w = context.writer;
  w.write_string(0, "VERTEX");
  w.write_string(8, r12_layer_name(context, owner_layer));
  if (in_paper_space) w.write_i16(67, 1);
  w.write_point3d(10, point);
}

// Ends a run of vertices or attributes; without it a reader would go on looking for more of them.
void write_r12_seqend(R12WriterContext& context, std::string_view owner_layer, bool in_paper_space) {
  TextWriter& w = context.writer;
  w.write_string(0, "SEQEND");
  w.write_string(8, r12_layer_name(context, owner_layer));
  if (in_paper_space) w.write_i16(67, 1);
}

// Tries the simple kinds in turn; get_if gives null for a type that does not match. False means
// nothing was written, so the caller can try another writer for the entity.
bool write_r12_simple_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space) {
  TextWriter& w = context.writer;
  if (const Point* point = entity.get_if<Point>()) {
    w.write_string(0, "POINT");
    write_r12_common_groups(context, point->common, in_paper_space);
    w.write_point3d(10, point->location);
    write_r12_thickness(w, point->thickness);
    write_r12_extrusion(w, point->normal);
    if (point->x_axis_angle != 0.0) w.write_double(50, point->x_axis_angle * kDegreesPerRadian);
  } else if (const Line* line = entity.get_if<Line>()) {
    w.write_string(0, "LINE");
    write_r12_common_groups(context, line->common, in_paper_space);
    w.write_point3d(10, line->start);
    w.write_point3d(11, line->end);
    write_r12_thickness(w, line->thickness);
    write_r12_extrusion(w, line->normal);
  } else if (const Circle* circle = entity.get_if<Circle>()) {
    w.write_string(0, "CIRCLE");
    write_r12_common_groups(context, circle->common, in_paper_space);
    w.write_point3d(10, circle->center);
    w.write_double(40, circle->radius);
    write_r12_thickness(w, circle->thickness);
    write_r12_extrusion(w, circle->normal);
  } else if (const Arc* arc = entity.get_if<Arc>()) {
    w.write_string(0, "ARC");
    write_r12_common_groups(context, arc->common, in_paper_space);
    w.write_point3d(10, arc->center);
    w.write_double(40, arc->radius);
    // Both angles are written even when zero, as an arc has no default angles; they are converted
    // from radians, so pi goes out as 180.
    w.write_double(50, arc->start_angle * kDegreesPerRadian);
    w.write_double(51, arc->end_angle * kDegreesPerRadian);
    write_r12_thickness(w, arc->thickness);
    write_r12_extrusion(w, arc->normal);
  } else if (const Solid* solid = entity.get_if<Solid>()) {
    // TRACE and SOLID share one layout and differ in the record name alone.
    w.write_string(0, solid->is_trace ? "TRACE" : "SOLID");
    write_r12_common_groups(context, solid->common, in_paper_space);
    w.write_point3d(10, solid->corner1);
    w.write_point3d(11, solid->corner2);
    w.write_point3d(12, solid->corner3);
    w.write_point3d(13, solid->corner4);
    write_r12_thickness(w, solid->thickness);
    write_r12_extrusion(w, solid->normal);
  } else if (const Face3D* face = entity.get_if<Face3D>()) {
    w.write_string(0, "3DFACE");
    write_r12_common_groups(context, face->common, in_paper_space);
    // Corners take codes 10 to 13. The y and z codes lie 10 and 20 higher, so neighbouring corners
    // do not collide.
    for (int i = 0; i < 4; ++i) w.write_point3d(10 + i, face->corners[static_cast<std::size_t>(i)]);
    if (face->invisible_edges != 0) w.write_i16(70, face->invisible_edges);
  } else {
    return false;
  }
  return true;
}

}  // namespace kestrand
