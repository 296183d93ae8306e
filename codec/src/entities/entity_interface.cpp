// The operation tables of the 48 entity kinds: the shared accessor bodies, the
// shared rotation, scaling, matrix and mirror bodies (each builds its matrix,
// decides whether to apply it and hands it to the kind's routine) and the
// per-kind entries of entity_operations.h, plus CadEntity's own accessors.
#include "entities/entity_interface.h"

#include <array>

#include "entities/entity_operations.h"

namespace kestrand {
namespace {

// ---- Common data of a record ------------------------------------------------

template <class R>
CadEntityCommon& common_of(R& record) {
  // Default for records with a public `common` member. Dimension reaches its common data through a
  // function, so it has the non-template overloads below, which overload resolution prefers over
  // this template.
  return record.common;
}
template <class R>
const CadEntityCommon& common_of(const R& record) {
  return record.common;
}
CadEntityCommon& common_of(Dimension& record) { return record.common(); }
const CadEntityCommon& common_of(const Dimension& record) { return record.common(); }

template <class R>
bool invisible_of(const R& record) {
  return common_of(record).invisible;
}
// Attributes carry a second invisible flag of their own, and either flag hides them. The generic
// version would miss the record's own flag.
bool invisible_of(const Attrib& record) { return record.common.invisible || record.invisible; }
bool invisible_of(const AttDef& record) { return record.common.invisible || record.invisible; }

// ---- Type names -------------------------------------------------------------

template <class R>
std::string_view type_name_of(const R&) {
  // The name normally follows from the record type alone. The overloads below serve records whose
  // name also depends on their contents, so a new type of that sort needs its own overload here.
  return entity_kind_name(EntityRecordTraits<R>::kind);
}
std::string_view type_name_of(const Insert& record) { return record.is_multiple() ? "MINSERT" : "INSERT"; }
std::string_view type_name_of(const Dimension& record) { return record.type_name(); }
std::string_view type_name_of(const Underlay& record) {
  // Any value other than 1 or 2 is named as a PDF underlay, which agrees with the answer of
  // entity_kind_name for this kind.
  switch (record.kind) {
    case 1: return "DWFUNDERLAY";
    case 2: return "DGNUNDERLAY";
    default: return "PDFUNDERLAY";
  }
}

// ---- The table of one kind ----------------------------------------------------

template <class R>
struct KindTable {
  // The cast is unchecked. It is valid only because as_entity_trait pairs a record pointer with
  // the table picked by the same entity's tag; a table used with another record type would be
  // undefined behaviour.
  static R& rec(void* self) { return *static_cast<R*>(self); }
  static const R& rec(const void* self) { return *static_cast<const R*>(self); }

  // Shared end of the rotation entries. Their matrix builders return an optional, and an empty one
  // means that the kind's transform routine isn't called at all.
  static void apply_if(void* self, const std::optional<Matrix4>& m) {
    if (m) entity_transform(rec(self), *m);
  }
  // Makes no test itself: the decision whether the matrix has an effect belongs to the kind's
  // entity_apply_matrix, which also receives the text and hatch options.
  static void apply_checked(void* self, const Matrix4& m, const TextMirrorOptions& options) {
    entity_apply_matrix(rec(self), m, options);
  }
  // Lifts both points to z = 0, so the mirror line lies in the XY plane.
  static Matrix4 line_mirror(Point2d p1, Point2d p2) {
    return mirror_matrix_about_line({p1.x, p1.y, 0.0}, {p2.x, p2.y, 0.0});
  }

  // The initialisers are matched to the members of EntityOps by position, so both must keep the
  // same order. Several neighbouring entries have identical signatures, and swapping two of those
  // would still compile while calling the wrong operation.
  static constexpr EntityOps ops{
      // 0-11: accessors on the common data.
      [](const void* self) { return common_of(rec(self)).handle; },
      [](void* self, std::uint64_t handle) { common_of(rec(self)).handle = handle; },
      [](const void* self) { return std::string_view(common_of(rec(self)).layer); },
      [](void* self, std::string layer) { common_of(rec(self)).layer = std::move(layer); },
      [](const void* self) { return common_of(rec(self)).color; },
      [](void* self, CadColor color) { common_of(rec(self)).color = color; },
      [](const void* self) { return common_of(rec(self)).line_weight; },
      [](void* self, LineWeight weight) { common_of(rec(self)).line_weight = weight; },
      [](const void* self) { return common_of(rec(self)).transparency; },
      [](void* self, CadTransparency transparency) { common_of(rec(self)).transparency = transparency; },
      [](const void* self) { return invisible_of(rec(self)); },
      [](void* self, bool invisible) { common_of(rec(self)).invisible = invisible; },
      // 12-15
      [](const void* self) { return entity_bounding_box(rec(self)); },
      [](void* self, const Vector3& offset) { entity_translate(rec(self), offset); },
      [](const void* self) { return type_name_of(rec(self)); },
      [](void* self, const Matrix4& m) { entity_transform(rec(self), m); },
      // 16-24: rotations; refused input leaves the record unchanged.
      [](void* self, const Vector3& axis, double angle) { apply_if(self, rotate_matrix(axis, angle)); },
      [](void* self, const Vector3& center, double angle) { apply_if(self, rotate_z_about_matrix(center, angle)); },
      [](void* self, const Vector3& point, const Vector3& axis, double angle) {
        apply_if(self, rotate_about_axis_at_matrix(point, axis, angle));
      },
      [](void* self, const Vector3& p1, const Vector3& p2, double angle) {
        apply_if(self, rotate_about_line_matrix(p1, p2, angle));
      },
      [](void* self, const RotationAxis& axis, double angle) { apply_if(self, rotate_about_matrix(axis, angle)); },
      [](void* self, const RotationAxis& axis, double angle) { apply_if(self, rotate_about_matrix(axis, angle)); },
      [](void* self, const Vector3& axis, const Vector3& point, double angle) {
        // This entry takes the axis before the point, the reverse of the earlier one, and reorders
        // them for the same builder. Both are Vector3, so the compiler wouldn't notice a mix-up.
        apply_if(self, rotate_about_axis_at_matrix(point, axis, angle));
      },
      [](void* self, const Vector3& center, const Vector3& from, const Vector3& to) {
        apply_if(self, rotate_z_to_matrix(center, from, to));
      },
      [](void* self, const Vector3& center, const Vector3& axis, const Vector3& from, const Vector3& to) {
        apply_if(self, rotate_axis_to_matrix(center, axis, from, to));
      },
      // 25-27: scalings, applied without a check.
      [](void* self, double factor) { entity_transform(rec(self), Matrix4::uniform_scaling(factor)); },
      [](void* self, const Vector3& factors) { entity_transform(rec(self), Matrix4::scaling(factors)); },
      [](void* self, const Vector3& factors, const Vector3& point) {
        // Read right to left: move the point to the origin, scale, move back. With factor 2 and
        // point x = 10, x = 12 goes to 2, 4 and then 14, while x = 10 stays at 10. Another order
        // would shift the fixed point.
        const Matrix4 m = Matrix4::mul(Matrix4::mul(Matrix4::translation(point), Matrix4::scaling(factors)),
                                       Matrix4::translation(-point));
        entity_transform(rec(self), m);
      },
      // 28-38: checked matrix application and mirrors.
      [](void* self, const Matrix4& m) { apply_checked(self, m, {}); },
      [](void* self, const Matrix4& m, const TextMirrorOptions& options) { apply_checked(self, m, options); },
      [](void* self) { apply_checked(self, mirror_x_matrix(), {}); },
      [](void* self) { apply_checked(self, mirror_y_matrix(), {}); },
      [](void* self) { apply_checked(self, mirror_z_matrix(), {}); },
      [](void* self, Point2d p1, Point2d p2) { apply_checked(self, line_mirror(p1, p2), {}); },
      [](void* self, Point2d p1, Point2d p2) { apply_checked(self, line_mirror(p1, p2), {}); },
      [](void* self, Point2d p1, Point2d p2, const TextMirrorOptions& options) {
        // Passes the caller's options on, whereas the entries with {} use the defaults: no known
        // text width, and neither text nor hatch patterns mirrored.
        apply_checked(self, line_mirror(p1, p2), options);
      },
      [](void* self, const MirrorPlane& plane) { apply_checked(self, mirror_matrix_for_plane(plane), {}); },
      [](void* self, const MirrorPlane& plane, const TextMirrorOptions& options) {
        apply_checked(self, mirror_matrix_for_plane(plane), options);
      },
      [](void* self, const Vector3& point, const Vector3& normal) {
        // Turns the point and normal into a MirrorPlane, so this form shares its matrix builder
        // with the plane entries above.
        apply_checked(self, mirror_matrix_for_plane(MirrorPlane::point_normal(point, normal)), {});
      },
  };
};

// Expanded from the same kind list that declares the per-kind operations, one table per kind in
// list order. Entries are looked up by tag(), so the list order must agree with the tag values.
constexpr std::array<const EntityOps*, kEntityKindCount> kKindTables{
#define KESTRAND_TABLE_ENTRY(kind, record, boxed) &KindTable<record>::ops,
    KESTRAND_ENTITY_KINDS(KESTRAND_TABLE_ENTRY)
#undef KESTRAND_TABLE_ENTRY
};

}  // namespace

// ---- CadEntity --------------------------------------------------------------

CadEntity::CadEntity() : m_value(std::in_place_index<1>) {}
CadEntity::CadEntity(const CadEntity& other) = default;
// The noexcept matters to containers: std::vector moves elements on reallocation only if the move
// can't throw or no copy is possible, and otherwise copies each entity.
CadEntity::CadEntity(CadEntity&& other) noexcept = default;
CadEntity& CadEntity::operator=(const CadEntity& other) = default;
CadEntity& CadEntity::operator=(CadEntity&& other) noexcept = default;
CadEntity::~CadEntity() = default;

void CadEntity::place_record_in_arena(vorn::Arena& arena) {
  std::visit(
      [&arena](auto& alternative) {
        // The requires test is made at compile time for each alternative. Those without a
        // place_in_arena member compile to an empty body, so the call leaves them as they are.
        if constexpr (requires { alternative.place_in_arena(arena); }) alternative.place_in_arena(arena);
      },
      m_value);
}

const CadEntityCommon& CadEntity::common() const {
  // The explicit reference return type is essential. With plain deduction the lambda would return
  // a copy of the common data, and the caller would get a reference to a destroyed temporary.
  return visit([](const auto& record) -> const CadEntityCommon& { return common_of(record); });
}

// Gives write access to the common data without touching raw_record, so a change made through it
// doesn't by itself discard the preserved DWG bytes.
CadEntityCommon& CadEntity::common_mut() {
  return visit([](auto& record) -> CadEntityCommon& { return common_of(record); });
}

// Joins a type-erased pointer to the held record with the table for its kind. The pointer refers
// into this entity and owns nothing, so the interface must not be used after the entity is
// destroyed or given another record.
EntityInterface CadEntity::as_entity_trait() {
  void* record = visit([](auto& r) -> void* { return &r; });
  return EntityInterface(record, *kKindTables[tag()]);
}

// The read-only counterpart uses the same tables, but the record pointer stays const.
ConstEntityInterface CadEntity::as_entity_trait() const {
  const void* record = visit([](const auto& r) -> const void* { return &r; });
  return ConstEntityInterface(record, *kKindTables[tag()]);
}

// Goes through the record, so it can tell MINSERT from INSERT, which entity_kind_name can't do
// from the kind alone.
std::string_view entity_type_name(const CadEntity& entity) { return entity.as_entity_trait().type_name(); }

// The names aren't unique: five kinds, the three polylines and the polyface and polygon meshes,
// all answer "POLYLINE". A name therefore can't be mapped back to one kind.
std::string_view entity_kind_name(EntityKind kind) {
  switch (kind) {
    case EntityKind::Point: return "POINT";
    case EntityKind::Line: return "LINE";
    case EntityKind::Circle: return "CIRCLE";
    case EntityKind::Arc: return "ARC";
    case EntityKind::Ellipse: return "ELLIPSE";
    case EntityKind::Polyline: return "POLYLINE";
    case EntityKind::Polyline2D: return "POLYLINE";
    case EntityKind::Polyline3D: return "POLYLINE";
    case EntityKind::LwPolyline: return "LWPOLYLINE";
    case EntityKind::Text: return "TEXT";
    case EntityKind::MText: return "MTEXT";
    case EntityKind::Spline: return "SPLINE";
    case EntityKind::Helix: return "HELIX";
    case EntityKind::Dimension: return "DIMENSION";
    case EntityKind::Hatch: return "HATCH";
    case EntityKind::Solid: return "SOLID";
    case EntityKind::Face3D: return "3DFACE";
    case EntityKind::Insert: return "INSERT";
    case EntityKind::Block: return "BLOCK";
    case EntityKind::BlockEnd: return "ENDBLK";
    case EntityKind::Ray: return "RAY";
    case EntityKind::XLine: return "XLINE";
    case EntityKind::Viewport: return "VIEWPORT";
    case EntityKind::AttDef: return "ATTDEF";
    case EntityKind::Attrib: return "ATTRIB";
    case EntityKind::Leader: return "LEADER";
    case EntityKind::MultiLeader: return "MULTILEADER";
    case EntityKind::MLine: return "MLINE";
    case EntityKind::Mesh: return "MESH";
    case EntityKind::RasterImage: return "IMAGE";
    case EntityKind::Solid3D: return "3DSOLID";
    case EntityKind::Region: return "REGION";
    case EntityKind::Body: return "BODY";
    case EntityKind::Surface: return "SURFACE";
    case EntityKind::TableEntity: return "ACAD_TABLE";
    case EntityKind::Tolerance: return "TOLERANCE";
    case EntityKind::PolyfaceMesh: return "POLYLINE";
    case EntityKind::Wipeout: return "WIPEOUT";
    case EntityKind::Shape: return "SHAPE";
    // Stands for the kind as a whole; the DWF and DGN names need the record and come from
    // type_name_of.
    case EntityKind::Underlay: return "PDFUNDERLAY";
    case EntityKind::Seqend: return "SEQEND";
    case EntityKind::Ole2Frame: return "OLE2FRAME";
    case EntityKind::PolygonMesh: return "POLYLINE";
    case EntityKind::Light: return "LIGHT";
    case EntityKind::SectionLine: return "SECTIONLINE";
    case EntityKind::DrawingView: return "DRAWINGVIEW";
    case EntityKind::ExtendedEntity: return "EXTENDED_ENTITY";
    case EntityKind::UnknownEntity: return "UNKNOWN";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from a bad number.
  // With no default label in the switch, compilers can warn when a new kind lacks a case.
  return "UNKNOWN";
}

}  // namespace kestrand
