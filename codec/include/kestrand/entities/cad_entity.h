// CadEntity: the codec's in-memory drawing entity, a tagged union over 48 kinds
// in a fixed order (the tag is the variant index). Every kind's record lives
// behind a pointer that the union value owns, so that an entity is two words
// and each record takes its own size, not that of the largest kind; copying a
// CadEntity copies its record too. A shared entity made by `allocate_entity`
// keeps its record in the same arena as itself. Every kind's record starts
// with `common`.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "kestrand/entities/annotation_entities.h"
#include "kestrand/entities/curve_entities.h"
#include "kestrand/entities/entity_common.h"
#include "kestrand/entities/entity_interface.h"
#include "kestrand/entities/extended_entity.h"
#include "kestrand/entities/frame_entities.h"
#include "kestrand/entities/insert_entities.h"
#include "kestrand/entities/modeler_entities.h"
#include "kestrand/entities/polyline_entities.h"
#include "kestrand/entities/record_box.h"
#include "kestrand/entities/table_entity.h"
#include "kestrand/entities/text_entities.h"

namespace kestrand {

// 3DSOLID, REGION and BODY share one record layout; the three types keep the
// kinds apart in the union.
struct Solid3D : ModelerGeometry {};
struct Region : ModelerGeometry {};
struct Body : ModelerGeometry {};

// Every entity kind once, in tag order: X(kind, record type, held boxed).
// Every kind is boxed: a kind held in place would make every entity as large
// as its record.
#define KESTRAND_ENTITY_KINDS(X)          \
  X(Point, Point, true)                   \
  X(Line, Line, true)                     \
  X(Circle, Circle, true)                 \
  X(Arc, Arc, true)                       \
  X(Ellipse, Ellipse, true)               \
  X(Polyline, Polyline, true)             \
  X(Polyline2D, Polyline2D, true)         \
  X(Polyline3D, Polyline3D, true)         \
  X(LwPolyline, LwPolyline, true)         \
  X(Text, Text, true)                     \
  X(MText, MText, true)                   \
  X(Spline, Spline, true)                 \
  X(Helix, Helix, true)                   \
  X(Dimension, Dimension, true)           \
  X(Hatch, Hatch, true)                   \
  X(Solid, Solid, true)                   \
  X(Face3D, Face3D, true)                 \
  X(Insert, Insert, true)                 \
  X(Block, Block, true)                   \
  X(BlockEnd, BlockEnd, true)             \
  X(Ray, Ray, true)                       \
  X(XLine, XLine, true)                   \
  X(Viewport, Viewport, true)             \
  X(AttDef, AttDef, true)                 \
  X(Attrib, Attrib, true)                 \
  X(Leader, Leader, true)                 \
  X(MultiLeader, MultiLeader, true)       \
  X(MLine, MLine, true)                   \
  X(Mesh, Mesh, true)                     \
  X(RasterImage, RasterImage, true)       \
  X(Solid3D, Solid3D, true)               \
  X(Region, Region, true)                 \
  X(Body, Body, true)                     \
  X(Surface, Surface, true)               \
  X(TableEntity, TableEntity, true)       \
  X(Tolerance, Tolerance, true)           \
  X(PolyfaceMesh, PolyfaceMesh, true)     \
  X(Wipeout, Wipeout, true)               \
  X(Shape, Shape, true)                   \
  X(Underlay, Underlay, true)             \
  X(Seqend, Seqend, true)                 \
  X(Ole2Frame, Ole2Frame, true)           \
  X(PolygonMesh, PolygonMesh, true)       \
  X(Light, Light, true)                   \
  X(SectionLine, SectionLine, true)       \
  X(DrawingView, DrawingView, true)       \
  X(ExtendedEntity, ExtendedEntity, true) \
  X(UnknownEntity, UnknownEntity, true)

enum class EntityKind : std::uint8_t {
#define KESTRAND_ENUM_ENTRY(kind, record, boxed) kind,
  KESTRAND_ENTITY_KINDS(KESTRAND_ENUM_ENTRY)
#undef KESTRAND_ENUM_ENTRY
};

inline constexpr std::size_t kEntityKindCount = 48;

// The record type of each kind and whether it is held boxed.
template <class Record>
struct EntityRecordTraits {
  static constexpr bool known = false;
};
#define KESTRAND_TRAITS_ENTRY(kind_name, record, is_boxed)         \
  template <>                                                      \
  struct EntityRecordTraits<record> {                              \
    static constexpr bool known = true;                            \
    static constexpr EntityKind kind = EntityKind::kind_name;      \
    static constexpr bool boxed = is_boxed;                        \
  };
KESTRAND_ENTITY_KINDS(KESTRAND_TRAITS_ENTRY)
#undef KESTRAND_TRAITS_ENTRY

template <class Record>
using EntityAlternative = std::conditional_t<EntityRecordTraits<Record>::boxed, RecordBox<Record>, Record>;

namespace detail {
template <class First, class... Rest>
struct DropFirst {
  using type = std::variant<Rest...>;
};

template <class T>
T& unbox(T& value) {
  return value;
}
template <class T>
const T& unbox(const T& value) {
  return value;
}
template <class T>
T& unbox(RecordBox<T>& value) {
  return *value;
}
template <class T>
const T& unbox(const RecordBox<T>& value) {
  return *value;
}
}  // namespace detail

class CadEntity {
 public:
  using Variant = typename detail::DropFirst<void
#define KESTRAND_VARIANT_ENTRY(kind, record, boxed) , EntityAlternative<record>
                                               KESTRAND_ENTITY_KINDS(KESTRAND_VARIANT_ENTRY)
#undef KESTRAND_VARIANT_ENTRY
                                               >::type;

  // A default entity is a LINE with default data. The copy and move members
  // and the destructor are defined in entity_interface.cpp: the union's
  // copy, move and destroy code over 48 kinds is generated once there.
  CadEntity();
  CadEntity(const CadEntity& other);
  CadEntity(CadEntity&& other) noexcept;
  CadEntity& operator=(const CadEntity& other);
  CadEntity& operator=(CadEntity&& other) noexcept;
  ~CadEntity();
  template <class Record, class = std::enable_if_t<EntityRecordTraits<std::decay_t<Record>>::known>>
  CadEntity(Record&& record)
      : m_value(std::in_place_index<static_cast<std::size_t>(EntityRecordTraits<std::decay_t<Record>>::kind)>,
                std::forward<Record>(record)) {}
  // An entity whose record is built in `place.arena`, for an entity that
  // itself lives in that arena (see `allocate_entity_of`).
  template <class Record, class = std::enable_if_t<EntityRecordTraits<std::decay_t<Record>>::known>>
  CadEntity(InArena place, Record&& record)
      : m_value(std::in_place_index<static_cast<std::size_t>(EntityRecordTraits<std::decay_t<Record>>::kind)>, place,
                std::forward<Record>(record)) {}

  EntityKind kind() const { return static_cast<EntityKind>(m_value.index()); }
  // The tag 0-47 of the kind.
  std::size_t tag() const { return m_value.index(); }

  template <class Record>
  bool is() const {
    return kind() == EntityRecordTraits<Record>::kind;
  }
  template <class Record>
  Record* get_if() {
    auto* alternative = std::get_if<static_cast<std::size_t>(EntityRecordTraits<Record>::kind)>(&m_value);
    return alternative ? &detail::unbox(*alternative) : nullptr;
  }
  template <class Record>
  const Record* get_if() const {
    const auto* alternative = std::get_if<static_cast<std::size_t>(EntityRecordTraits<Record>::kind)>(&m_value);
    return alternative ? &detail::unbox(*alternative) : nullptr;
  }

  // Calls f with the kind's record (boxed records followed through their box).
  template <class F>
  decltype(auto) visit(F&& f) {
    return std::visit(
        [&f](auto& alternative) -> decltype(auto) { return f(detail::unbox(alternative)); },
        m_value);
  }
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit(
        [&f](const auto& alternative) -> decltype(auto) { return f(detail::unbox(alternative)); },
        m_value);
  }

  // The common data: for a boxed kind that of the owned record, for a Dimension
  // that of its active dimension kind.
  const CadEntityCommon& common() const;
  CadEntityCommon& common_mut();

  // The entity seen through the entity interface: its record with the
  // operation table of its kind.
  EntityInterface as_entity_trait();
  ConstEntityInterface as_entity_trait() const;

  // Moves the record into `arena`, the arena this entity itself lives in
  // (see `allocate_entity`).
  void place_record_in_arena(vorn::Arena& arena);

  Variant& value() { return m_value; }
  const Variant& value() const { return m_value; }

 private:
  Variant m_value;
};

// The DXF type name of an entity (operation 14 of the entity interface).
std::string_view entity_type_name(const CadEntity& entity);
// The name of a kind as such ("POLYLINE" for every polyline kind, "DIMENSION"
// is never answered: a Dimension is named by its active kind).
std::string_view entity_kind_name(EntityKind kind);

}  // namespace kestrand
