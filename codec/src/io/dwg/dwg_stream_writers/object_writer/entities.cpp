// The entity records of a DWG object section: the dispatch that copies an
// unchanged record from its DWG source or hands the entity to the writer of
// its kind, and the writers of the kinds whose record is one flat list of
// fields.
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/acad_table_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "geometry/explode_primitives.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

void put_entity_point(BitWriter& main, const Vector3& p) { main.write_bd_point(p.x, p.y, p.z); }

// Frame of every entity writer: common data, the kind's fields, framing.
template <class Fields>
void write_entity(DwgObjectWriter& writer, std::int16_t type_code, const CadEntityCommon& common, Fields&& fields) {
  // The three calls share the writer's streams, so their order is the layout of the record: the
  // common data first, then whatever the callback puts into main, text and handles, then the
  // framing, which closes the record under the entity's handle.
  write_common_entity_data(writer, type_code, common);
  fields(writer.main());
  finish_object_record(writer, common.handle);
}

// Returns true at the first reactor handle that does not resolve to an application id of this
// writer. An empty reactor list gives false, so it does not stand in the way of a copy.
bool reactors_outside_app_ids(const DwgObjectWriter& writer, const CadEntityCommon& common) {
  for (std::uint64_t reactor : common.reactors) {
    if (app_id_by_handle(writer, reactor) == nullptr) return true;
  }
  return false;
}

// Decides whether the stored bytes can stand in for a freshly built record. It dereferences
// raw_record at once, so callers must have checked that it is set; both callers do so on the left
// of their &&. The switch holds the vetoes of single kinds, and a kind that passes it must still
// meet the general conditions below.
bool may_copy_source_record(const DwgObjectWriter& writer, const CadEntity& entity) {
  const CadEntityCommon& common = entity.common();
  const SourceRecord& source = *common.raw_record;
  switch (entity.kind()) {
    // These five polyline kinds are rebuilt by their writers in every case, even when the source
    // record matches the output release.
    case EntityKind::Polyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::PolyfaceMesh:
    case EntityKind::PolygonMesh: return false;
    case EntityKind::Insert: {
      const Insert* insert = entity.get_if<Insert>();
      // Attributes and the closing SEQEND are records of their own that an insert refers to by
      // handle, so an insert with either is rebuilt. A bare insert may still be copied.
      if (!insert->attributes.empty() || insert->seqend_handle) return false;
      break;
    }
    case EntityKind::MText: {
      const MText* mtext = entity.get_if<MText>();
      // Refuses a copy when bit 0x10 is set and bit 0x01 is clear: flags 0x10 are refused, while
      // 0x11 and 0x01 pass. Outside AC1032 the flags do not matter.
      if (writer.version == DwgVersion::AC1032 && (mtext->background_fill_flags & 0x11) == 0x10) return false;
      break;
    }
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    case EntityKind::Surface:
      // From AC1027 on these modeler kinds go through their writers. For an earlier release they
      // fall to the general conditions like other kinds.
      if (version_at_least(writer.version, DwgVersion::AC1027)) return false;
      break;
    default: break;
  }
  // In DWG, entity mode 1 means paper space and the record stores no owner handle. Such bytes
  // therefore suit only an entity whose owner is still the block this writer treats as paper
  // space; under another owner the copy would put it in the wrong place.
  if (common.entity_mode && *common.entity_mode == 1 && common.owner_handle != writer.paper_space_block) return false;
  if (writer.version_class < 3) return false;
  // The match must be exact. The value 255, which stored_bytes_suit accepts for any target, gets
  // no special treatment here.
  if (source.version != static_cast<std::uint8_t>(writer.version)) return false;
  if (writer.is_excluded_from_raw(common.handle)) return false;
  // An entity with an entry in this map is rebuilt instead of copied. When the map is absent the
  // test is skipped.
  if (writer.extension_dictionaries && writer.extension_dictionaries->count(common.handle) != 0) return false;
  // Reactors that are application ids do not prevent the copy; a single one of another sort does.
  return !reactors_outside_app_ids(writer, common);
}

// The multiline style the header names (CMLSTYLE): its handle when that is a
// multiline style of the document, else the style found by the header's name
// (a DXF header names the style only).
std::uint64_t current_mline_style(const CadDocument& document) {
  // The handle counts only if it leads to an object that really is a multiline style. Zero, a
  // dangling handle or one of another object type falls through to the search by name.
  const std::uint64_t named = document.header.cmlstyle_handle;
  if (named != 0 && document.objects.find_as<MLineStyle>(named) != nullptr) return named;
  // Walking the keys in sorted order makes the result repeatable: if several styles share the name
  // apart from ASCII case, the first in key order is taken.
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    const MLineStyle* style = document.objects.find_as<MLineStyle>(handle);
    if (style != nullptr && vorn::equals_ignoring_ascii_case(style->name, document.header.cmlstyle)) return handle;
  }
  // No style matched, so the caller writes a null reference.
  return 0;
}

// Used for the bytes of unknown entities: the value 255 suits every target, any other value must
// equal the output release.
bool stored_bytes_suit(std::uint8_t version, DwgVersion target) {
  return version == 255 || version == static_cast<std::uint8_t>(target);
}

}  // namespace

// -- Simple entities -----------------------------------------------------------------

std::int16_t entity_class_code(const DwgObjectWriter& writer, std::string_view name, std::uint16_t fallback) {
  // The cast keeps the 16 bits and changes only how they read: 0xFFFE becomes -2 and 0xFFF1
  // becomes -15.
  return class_type_code(*writer.document, name, static_cast<std::int16_t>(fallback));
}

// DWG fields carry no names or tags, so a reader finds them by position alone. Here and in the
// writers below, reordering, adding or dropping a write call shifts everything that follows it in
// the record.
void write_point_record(DwgObjectWriter& writer, const Point& point) {
  write_entity(writer, 27, point.common, [&](BitWriter& m) {
    put_entity_point(m, point.location);
    m.write_bit_thickness(point.thickness);
    m.write_bit_extrusion(point.normal.x, point.normal.y, point.normal.z);
    m.write_bit_double(point.x_axis_angle);
  });
}

void write_line_record(DwgObjectWriter& writer, const Line& line) {
  write_entity(writer, 19, line.common, [&](BitWriter& m) {
    if (writer.version_class <= 1) {
      put_entity_point(m, line.start);
      put_entity_point(m, line.end);
    } else {
      // Later releases store one bit for a flat line, then pair start and end per axis so that
      // each end value can be coded against its start value. A line from (1,2,0) to (1,5,0) writes
      // the bit as 1, then raw 1, the end x in its shortest form because it equals the default,
      // then raw 2 and 5 against 2. No z follows.
      const bool z_zero = line.start.z == 0.0 && line.end.z == 0.0;
      m.write_bit(z_zero);
      m.write_raw_double(line.start.x);
      m.write_bit_double_with_default(line.end.x, line.start.x);
      m.write_raw_double(line.start.y);
      m.write_bit_double_with_default(line.end.y, line.start.y);
      // Has to follow the bit written above: the reader expects the z pair exactly when that bit
      // is 0.
      if (!z_zero) {
        m.write_raw_double(line.start.z);
        m.write_bit_double_with_default(line.end.z, line.start.z);
      }
    }
    m.write_bit_thickness(line.thickness);
    m.write_bit_extrusion(line.normal.x, line.normal.y, line.normal.z);
  });
}

void write_circle_record(DwgObjectWriter& writer, const Circle& circle) {
  write_entity(writer, 18, circle.common, [&](BitWriter& m) {
    put_entity_point(m, circle.center);
    m.write_bit_double(circle.radius);
    m.write_bit_thickness(circle.thickness);
    m.write_bit_extrusion(circle.normal.x, circle.normal.y, circle.normal.z);
  });
}

void write_arc_record(DwgObjectWriter& writer, const Arc& arc) {
  write_entity(writer, 17, arc.common, [&](BitWriter& m) {
    put_entity_point(m, arc.center);
    m.write_bit_double(arc.radius);
    m.write_bit_thickness(arc.thickness);
    m.write_bit_extrusion(arc.normal.x, arc.normal.y, arc.normal.z);
    m.write_bit_double(arc.start_angle);
    m.write_bit_double(arc.end_angle);
  });
}

void write_ellipse_record(DwgObjectWriter& writer, const Ellipse& ellipse) {
  write_entity(writer, 35, ellipse.common, [&](BitWriter& m) {
    put_entity_point(m, ellipse.center);
    put_entity_point(m, ellipse.major_axis);
    // The normal is a full point here, not the compressed extrusion that circles and arcs use.
    put_entity_point(m, ellipse.normal);
    m.write_bit_double(ellipse.ratio);
    m.write_bit_double(ellipse.start_parameter);
    m.write_bit_double(ellipse.end_parameter);
  });
}

void write_solid_record(DwgObjectWriter& writer, const Solid& solid) {
  // Traces and solids share one layout, and the type code alone tells them apart.
  write_entity(writer, solid.is_trace ? 32 : 31, solid.common, [&](BitWriter& m) {
    m.write_bit_thickness(solid.thickness);
    // One elevation serves the whole figure. It comes from the first corner, and the loop below
    // writes just x and y of the four corners.
    m.write_bit_double(solid.corner1.z);
    for (const Vector3* corner : {&solid.corner1, &solid.corner2, &solid.corner3, &solid.corner4}) {
      m.write_2rd(corner->x, corner->y);
    }
    m.write_bit_extrusion(solid.normal.x, solid.normal.y, solid.normal.z);
  });
}

void write_3dface_record(DwgObjectWriter& writer, const Face3D& face) {
  write_entity(writer, 28, face.common, [&](BitWriter& m) {
    const auto& c = face.corners;
    // The early form has no flag bits: four full points, then the edge flags even when they are
    // zero.
    if (writer.version_class <= 1) {
      for (const Vector3& corner : c) put_entity_point(m, corner);
      m.write_bit_short(face.invisible_edges);
      return;
    }
    const bool no_flags = face.invisible_edges == 0;
    const bool z_zero = c[0].z == 0.0 && c[1].z == 0.0 && c[2].z == 0.0 && c[3].z == 0.0;
    m.write_bit(no_flags);
    m.write_bit(z_zero);
    m.write_raw_double(c[0].x);
    m.write_raw_double(c[0].y);
    // The flat-face bit drops this one value only. The later corners still write their z, but as 0
    // against a default of 0, which takes the shortest code.
    if (!z_zero) m.write_raw_double(c[0].z);
    // Each corner is coded against the one before it, so coordinates shared by neighbours shrink.
    // For corners (0,0), (10,0), (10,10), (0,10), the second corner repeats y = 0, the third
    // repeats x = 10 and the fourth repeats y = 10.
    for (std::size_t i = 1; i < 4; ++i) {
      m.write_bit_double_with_default(c[i].x, c[i - 1].x);
      m.write_bit_double_with_default(c[i].y, c[i - 1].y);
      m.write_bit_double_with_default(c[i].z, c[i - 1].z);
    }
    // Present only when the first bit of the record was written as 0; the two must agree or the
    // reader loses its place.
    if (!no_flags) m.write_bit_short(face.invisible_edges);
  });
}

// The type code comes from the caller; the entity dispatch passes 40. The XLINE writer below has
// the same two fields under a fixed code.
void write_ray_record(DwgObjectWriter& writer, const Ray& ray, std::int16_t type_code) {
  write_entity(writer, type_code, ray.common, [&](BitWriter& m) {
    put_entity_point(m, ray.base_point);
    put_entity_point(m, ray.direction);
  });
}

void write_xline_record(DwgObjectWriter& writer, const XLine& xline) {
  write_entity(writer, 41, xline.common, [&](BitWriter& m) {
    put_entity_point(m, xline.base_point);
    put_entity_point(m, xline.direction);
  });
}

void write_shape_record(DwgObjectWriter& writer, const Shape& shape) {
  write_entity(writer, 33, shape.common, [&](BitWriter& m) {
    put_entity_point(m, shape.insertion_point);
    m.write_bit_double(shape.size);
    m.write_bit_double(shape.rotation);
    m.write_bit_double(shape.width_factor);
    m.write_bit_double(shape.oblique_angle);
    // Thickness is a plain double and the normal a full point in this record, unlike the
    // compressed forms used for lines and circles.
    m.write_bit_double(shape.thickness);
    m.write_bit_short(static_cast<std::int16_t>(shape.shape_number));
    put_entity_point(m, shape.normal);
    // References go to the handle stream, not among the fields in main. A shape without a style
    // still writes a reference, to handle 0, so the number of references stays fixed.
    writer.handles().write_handle_reference(5, shape.style_handle.value_or(0));
  });
}

void write_tolerance_record(DwgObjectWriter& writer, const Tolerance& tolerance) {
  write_entity(writer, 46, tolerance.common, [&](BitWriter& m) {
    // Only the early releases carry these three values, and they stand before the insertion point.
    if (writer.version_class <= 1) {
      m.write_bit_short(tolerance.legacy_value);
      m.write_bit_double(tolerance.height);
      m.write_bit_double(tolerance.gap);
    }
    put_entity_point(m, tolerance.insertion_point);
    put_entity_point(m, tolerance.x_direction);
    put_entity_point(m, tolerance.normal);
    // The string goes through the writer's text stream, which need not be the stream that takes
    // the fields around it.
    writer.text().write_variable_text(tolerance.text);
    // The stored handle wins. Only when it is 0 is the style looked up by name, and if that fails
    // too the reference is written as 0.
    std::uint64_t style = tolerance.dimension_style_handle;
    if (style == 0) {
      if (const DimStyleRecord* record = writer.document->dim_styles.get(tolerance.dimension_style_name)) {
        style = record->handle;
      }
    }
    writer.handles().write_handle_reference(5, style);
  });
}

void write_seqend_record(DwgObjectWriter& writer, const Seqend& seqend) {
  // A SEQEND has no fields of its own: the record is the common data and the framing.
  write_entity(writer, 6, seqend.common, [](BitWriter&) {});
}

void write_mline_record(DwgObjectWriter& writer, const MLine& mline) {
  write_entity(writer, 47, mline.common, [&](BitWriter& m) {
    m.write_bit_double(mline.scale_factor);
    m.write_raw_char(static_cast<std::uint8_t>(mline.justification));
    put_entity_point(m, mline.start_point);
    put_entity_point(m, mline.normal);
    // Bits 1 to 3 are kept from the model, while bit 0 is worked out afresh from whether there are
    // vertices. Flags 3 are written as 3 with vertices and as 2 without; bits above 3 are dropped.
    m.write_bit_short(static_cast<std::int16_t>((mline.mline_flags & 0xE) | (mline.vertices.empty() ? 0 : 1)));
    // The first vertex sets the line count for the whole record. element_count is used only when
    // there is no vertex to ask.
    const std::uint64_t lines =
        mline.vertices.empty() ? mline.element_count : mline.vertices.front().element_parameters.size();
    // The count occupies one byte, and the loop over elements applies the same cast, so the number
    // of elements written equals the count the reader sees, even where the byte wraps (300 would
    // give 44 in both places).
    m.write_raw_char(static_cast<std::uint8_t>(lines));
    m.write_bit_short(static_cast<std::int16_t>(mline.vertices.size()));
    for (const MLineVertex& vertex : mline.vertices) {
      put_entity_point(m, vertex.position);
      put_entity_point(m, vertex.direction);
      put_entity_point(m, vertex.miter);
      // Every vertex carries as many elements as the line count says.
      for (std::size_t i = 0; i < static_cast<std::size_t>(static_cast<std::uint8_t>(lines)); ++i) {
        static const MLineElementParameters kEmpty;
        // A vertex with fewer elements than the first is padded with empty ones, each written as
        // two zero counts. Elements beyond the line count are not written.
        const MLineElementParameters& element =
            i < vertex.element_parameters.size() ? vertex.element_parameters[i] : kEmpty;
        m.write_bit_short(static_cast<std::int16_t>(element.parameters.size()));
        for (double value : element.parameters) m.write_bit_double(value);
        m.write_bit_short(static_cast<std::int16_t>(element.fill_parameters.size()));
        for (double value : element.fill_parameters) m.write_bit_double(value);
      }
    }
    // A missing handle and a handle of 0 are treated alike: both fall back to the document's
    // current multiline style, which may itself come out as 0.
    std::uint64_t style = mline.style_handle.value_or(0);
    if (style == 0) style = current_mline_style(*writer.document);
    writer.handles().write_handle_reference(5, style);
  });
}

void write_mesh_record(DwgObjectWriter& writer, const Mesh& mesh) {
  // MESH takes its type code from the document's class list, with 0xFFFE as the fallback when the
  // class is not there.
  write_entity(writer, entity_class_code(writer, "MESH", 0xFFFE), mesh.common, [&](BitWriter& m) {
    m.write_bit_short(mesh.version);
    m.write_bit(mesh.blend_crease);
    m.write_bit_long(mesh.subdivision_level);
    m.write_bit_long(static_cast<std::int32_t>(mesh.vertices.size()));
    for (const Vector3& vertex : mesh.vertices) put_entity_point(m, vertex);
    // This is the length of the flat face list, not the number of faces: each face adds its
    // indices plus one slot for its own index count. A triangle and a quad give 4 + 5 = 9.
    std::uint64_t face_list = 0;
    for (const MeshFace& face : mesh.faces) face_list += face.indices.size() + 1;
    m.write_bit_long(static_cast<std::int32_t>(face_list));
    for (const MeshFace& face : mesh.faces) {
      m.write_bit_long(static_cast<std::int32_t>(face.indices.size()));
      for (std::uint64_t index : face.indices) m.write_bit_long(static_cast<std::int32_t>(index));
    }
    m.write_bit_long(static_cast<std::int32_t>(mesh.edges.size()));
    for (const MeshEdge& edge : mesh.edges) {
      m.write_bit_long(static_cast<std::int32_t>(edge.start));
      m.write_bit_long(static_cast<std::int32_t>(edge.end));
    }
    // The crease list has its own count, the same as the edge count, so creases match edges by
    // position. An edge without a crease must still write 0.0 to keep that pairing.
    m.write_bit_long(static_cast<std::int32_t>(mesh.edges.size()));
    for (const MeshEdge& edge : mesh.edges) m.write_bit_double(edge.crease.value_or(0.0));
    // The trailing value of the record is not kept by the model.
    m.write_bit_long(0);
  });
}

// Writes fields to main only. The caller supplies the common data before it and the framing after
// it, which lets SPLINE and HELIX share it under their own headers.
void write_spline_data(DwgObjectWriter& writer, const Spline& spline) {
  BitWriter& m = writer.main();
  const bool modern = version_at_least(writer.version, DwgVersion::AC1027);
  const std::uint32_t periodic_bit = spline.periodic ? 2u : 0u;
  bool scenario_fit = !spline.fit_points.empty();
  // From AC1027 on, a knot parameterization of 15 forces the control-point form even if fit points
  // exist. For earlier releases any fit points select the fit form.
  if (modern && scenario_fit && spline.knot_parameterization == 15) scenario_fit = false;
  if (!scenario_fit) {
    m.write_bit_long(1);
    if (modern) {
      // Bits 8 and 2 are cleared first, so adding periodic_bit can only set bit 2 and never
      // carries. Method flags 0xB on a periodic spline give 1 + 2 = 3.
      m.write_bit_long(static_cast<std::int32_t>((spline.method_flags & ~0xAu) + periodic_bit));
      m.write_bit_long(static_cast<std::int32_t>(spline.knot_parameterization));
    }
  } else {
    m.write_bit_long(2);
    if (modern) {
      std::uint32_t flags = (spline.method_flags & ~0x2u) + periodic_bit;
      // A closed fit spline gets bits 8, 4 and 1; an open one gets 8 and 1 with 4 removed.
      // Starting from flags 4 without the periodic bit, closed gives 0xD and open gives 0x9. Bit 2
      // passes through both branches, so it still reports periodic.
      flags = spline.closed ? (flags | 0xDu) : ((flags & ~0xDu) | 0x9u);
      m.write_bit_long(static_cast<std::int32_t>(flags));
      m.write_bit_long(static_cast<std::int32_t>(spline.knot_parameterization));
    }
  }
  if (scenario_fit) {
    m.write_bit_long(spline.degree);
    m.write_bit_double(spline.fit_tolerance);
    put_entity_point(m, spline.start_tangent);
    put_entity_point(m, spline.end_tangent);
    m.write_bit_long(static_cast<std::int32_t>(spline.fit_points.size()));
    for (const Vector3& point : spline.fit_points) put_entity_point(m, point);
    // The fit form ends with its points. Knots, control points and weights of the model are not
    // written in this case.
    return;
  }
  // Local copies, because the knots may have to be generated while the spline itself is const.
  std::int32_t degree = spline.degree;
  std::vector<double> knots = spline.knots;
  if (knots.empty() && !spline.control_points.empty()) {
    // The generated knots come with a degree that replaces the local one, so the degree written
    // below must be this local value and not spline.degree; otherwise it might not fit the knot
    // vector.
    std::tie(degree, knots) = clamped_uniform_knots(spline.degree, spline.control_points.size());
  }
  m.write_bit_long(degree);
  m.write_bit(spline.rational);
  m.write_bit(spline.closed);
  m.write_bit(spline.periodic);
  m.write_bit_double(spline.knot_tolerance);
  m.write_bit_double(spline.control_tolerance);
  m.write_bit_long(static_cast<std::int32_t>(knots.size()));
  m.write_bit_long(static_cast<std::int32_t>(spline.control_points.size()));
  // One bit covers all control points: either each is followed by a weight or none is. If the
  // weight list is too short, the remaining points get 1.0, as the fourth of four points with
  // three weights would.
  const bool weighted = !spline.weights.empty();
  m.write_bit(weighted);
  for (double knot : knots) m.write_bit_double(knot);
  for (std::size_t i = 0; i < spline.control_points.size(); ++i) {
    put_entity_point(m, spline.control_points[i]);
    if (weighted) m.write_bit_double(i < spline.weights.size() ? spline.weights[i] : 1.0);
  }
}

void write_spline_record(DwgObjectWriter& writer, const Spline& spline) {
  write_common_entity_data(writer, 36, spline.common);
  write_spline_data(writer, spline);
  finish_object_record(writer, spline.common.handle);
}

void write_helix_record(DwgObjectWriter& writer, const Helix& helix) {
  // Header and framing use the helix's own common data; the common data inside helix.spline is not
  // used.
  write_common_entity_data(writer, entity_class_code(writer, "HELIX", 0xFFF1), helix.common);
  write_spline_data(writer, helix.spline);
  BitWriter& m = writer.main();
  m.write_bit_long(helix.major_release);
  m.write_bit_long(helix.maintenance_release);
  put_entity_point(m, helix.axis_base_point);
  put_entity_point(m, helix.start_point);
  put_entity_point(m, helix.axis_vector);
  m.write_bit_double(helix.radius);
  m.write_bit_double(helix.turns);
  m.write_bit_double(helix.turn_height);
  m.write_bit(helix.handedness);
  m.write_raw_char(helix.constraint);
  finish_object_record(writer, helix.common.handle);
}

// -- Dispatch -------------------------------------------------------------------------

bool entity_record_is_written(const DwgObjectWriter& writer, const CadEntity& entity) {
  // Answers without writing anything. It applies the same copy test as write_entity_record, so an
  // entity whose source bytes will be copied counts as written whatever its kind.
  if (entity.common().raw_record && may_copy_source_record(writer, entity)) return true;
  // For extended entities the kind alone does not settle the matter, so the question is passed on
  // before the switch.
  if (const ExtendedEntity* extended = entity.get_if<ExtendedEntity>()) return extended_entity_is_written(*extended);
  switch (entity.kind()) {
    case EntityKind::Point:
    case EntityKind::Line:
    case EntityKind::Circle:
    case EntityKind::Arc:
    case EntityKind::Ellipse:
    case EntityKind::Spline:
    case EntityKind::Helix:
    case EntityKind::Solid:
    case EntityKind::Face3D:
    case EntityKind::Ray:
    case EntityKind::XLine:
    case EntityKind::Shape:
    case EntityKind::Tolerance:
    case EntityKind::Seqend:
    case EntityKind::MLine:
    case EntityKind::Mesh:
    case EntityKind::LwPolyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::Polyline:
    case EntityKind::PolygonMesh:
    case EntityKind::PolyfaceMesh:
    case EntityKind::Text:
    case EntityKind::MText:
    case EntityKind::AttDef:
    case EntityKind::Attrib:
    case EntityKind::Insert:
    case EntityKind::Dimension:
    case EntityKind::Leader:
    case EntityKind::Hatch:
    case EntityKind::Viewport:
    case EntityKind::MultiLeader:
    case EntityKind::RasterImage:
    case EntityKind::Wipeout:
    case EntityKind::Underlay:
    case EntityKind::Light:
    case EntityKind::TableEntity:
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    case EntityKind::Ole2Frame:
    case EntityKind::DrawingView:
    case EntityKind::SectionLine:
    case EntityKind::Surface: return true;
    // A kind that gains a writer in the dispatch also needs a case above, or it is reported here
    // as having no record.
    default: return false;
  }
}

void write_entity_record(DwgObjectWriter& writer, const CadEntity& entity) {
  const CadEntityCommon& common = entity.common();
  // An entity met a second time is skipped, so its handle does not get two records. Handle 0
  // identifies nothing and is exempt from the test.
  if (common.handle != 0 && writer.written_handles.count(common.handle) != 0) return;
  if (common.raw_record && may_copy_source_record(writer, entity)) {
    write_raw_record(writer, common.handle, common.raw_record->data, common.raw_record->handle_stream_bits);
    return;
  }
  // The writer is shared by all entities, so this flag is set anew before any record is built;
  // otherwise the value from the previous entity would carry over. The copy path above returns
  // before reaching it.
  writer.has_binary_data = has_binary_data_for_entity(writer, common.handle);
  switch (entity.kind()) {
    case EntityKind::Block:
    // Block begin and end markers produce no record from this dispatch.
    case EntityKind::BlockEnd: return;
    case EntityKind::UnknownEntity: {
      const UnknownEntity* unknown = entity.get_if<UnknownEntity>();
      // An unknown entity has no fields to rebuild, so its stored bytes are the only possible
      // source. If there are none, or they belong to another release, nothing is written for it.
      if (unknown->raw_dwg_record && stored_bytes_suit(unknown->source_version, writer.version)) {
        write_raw_record(writer, common.handle, *unknown->raw_dwg_record, unknown->handle_stream_bits);
      }
      return;
    }
    // From here on the kind decides which type get_if is asked for, and its result is dereferenced
    // without a test. Each case must therefore name the type that belongs to its kind.
    case EntityKind::Point: return write_point_record(writer, *entity.get_if<Point>());
    case EntityKind::Line: return write_line_record(writer, *entity.get_if<Line>());
    case EntityKind::Circle: return write_circle_record(writer, *entity.get_if<Circle>());
    case EntityKind::Arc: return write_arc_record(writer, *entity.get_if<Arc>());
    case EntityKind::Ellipse: return write_ellipse_record(writer, *entity.get_if<Ellipse>());
    case EntityKind::Spline: return write_spline_record(writer, *entity.get_if<Spline>());
    case EntityKind::Helix: return write_helix_record(writer, *entity.get_if<Helix>());
    case EntityKind::Solid: return write_solid_record(writer, *entity.get_if<Solid>());
    case EntityKind::Face3D: return write_3dface_record(writer, *entity.get_if<Face3D>());
    case EntityKind::Ray: return write_ray_record(writer, *entity.get_if<Ray>(), 40);
    case EntityKind::XLine: return write_xline_record(writer, *entity.get_if<XLine>());
    case EntityKind::Shape: return write_shape_record(writer, *entity.get_if<Shape>());
    case EntityKind::Tolerance: return write_tolerance_record(writer, *entity.get_if<Tolerance>());
    case EntityKind::Seqend: return write_seqend_record(writer, *entity.get_if<Seqend>());
    case EntityKind::MLine: return write_mline_record(writer, *entity.get_if<MLine>());
    case EntityKind::Mesh: return write_mesh_record(writer, *entity.get_if<Mesh>());
    case EntityKind::LwPolyline: return write_lwpolyline_record(writer, *entity.get_if<LwPolyline>());
    case EntityKind::Polyline2D: return write_polyline_2d_record(writer, *entity.get_if<Polyline2D>());
    case EntityKind::Polyline3D: return write_polyline_3d_record(writer, *entity.get_if<Polyline3D>());
    // The generic polyline has no record layout of its own here and is written in the 3D form.
    case EntityKind::Polyline: return write_polyline_as_3d_record(writer, *entity.get_if<Polyline>());
    case EntityKind::PolygonMesh: return write_polygon_mesh_record(writer, *entity.get_if<PolygonMesh>());
    case EntityKind::PolyfaceMesh: return write_polyface_mesh_record(writer, *entity.get_if<PolyfaceMesh>());
    case EntityKind::Text: return write_text_record(writer, *entity.get_if<Text>());
    case EntityKind::MText: return write_mtext_record(writer, *entity.get_if<MText>());
    case EntityKind::AttDef: return write_attdef_record(writer, *entity.get_if<AttDef>());
    // The common data is passed separately because the attribute writer takes handle and owner
    // from that argument; here it is simply the entity's own.
    case EntityKind::Attrib: return write_attrib_record(writer, *entity.get_if<Attrib>(), common);
    case EntityKind::Insert: return write_insert_record(writer, *entity.get_if<Insert>());
    case EntityKind::Dimension: return write_dimension_record(writer, *entity.get_if<Dimension>());
    case EntityKind::Leader: return write_leader_record(writer, *entity.get_if<Leader>());
    case EntityKind::Hatch: return write_hatch_record(writer, *entity.get_if<Hatch>());
    case EntityKind::Viewport: return write_viewport_record(writer, *entity.get_if<Viewport>());
    case EntityKind::MultiLeader: return write_multileader_record(writer, *entity.get_if<MultiLeader>());
    case EntityKind::RasterImage: return write_image_record(writer, *entity.get_if<RasterImage>());
    case EntityKind::Wipeout: return write_wipeout_record(writer, *entity.get_if<Wipeout>());
    case EntityKind::Underlay: return write_underlay_record(writer, *entity.get_if<Underlay>());
    case EntityKind::Light: return write_light_record(writer, *entity.get_if<Light>());
    case EntityKind::TableEntity: return write_acad_table(writer, *entity.get_if<TableEntity>());
    // Solids, regions and bodies share one writer and differ only in the type code: 38, 37 and 39.
    case EntityKind::Solid3D: return write_modeler_entity_record(writer, 38, *entity.get_if<Solid3D>());
    case EntityKind::Region: return write_modeler_entity_record(writer, 37, *entity.get_if<Region>());
    case EntityKind::Body: return write_modeler_entity_record(writer, 39, *entity.get_if<Body>());
    case EntityKind::Ole2Frame: return write_ole2frame_record(writer, *entity.get_if<Ole2Frame>());
    case EntityKind::DrawingView: return write_drawing_view_record(writer, *entity.get_if<DrawingView>());
    case EntityKind::SectionLine: return write_section_line_record(writer, *entity.get_if<SectionLine>());
    case EntityKind::Surface: return write_surface_record(writer, *entity.get_if<Surface>());
    case EntityKind::ExtendedEntity: return write_extended_entity(writer, *entity.get_if<ExtendedEntity>());
    default: write_other_entity_record(writer, entity); return;
  }
}

}  // namespace kestrand
