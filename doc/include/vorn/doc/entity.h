// Entity: one graphical record of a drawing — its kind with the kind's
// payload, the common properties and its handle. The 33 kinds are listed once
// (VORN_ENTITY_KINDS) in their fixed order; the enum, the names and every
// per-kind switch come from that list.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/base/boxed.h"
#include "vorn/doc/entity_common.h"
#include "vorn/doc/outline_curve.h"
#include "vorn/doc/payloads.h"

namespace vorn::doc {

// X(Kind, "DXF type the kind is made from")
#define VORN_ENTITY_KINDS(X)            \
  X(Line, "LINE")                       \
  X(Point, "POINT")                     \
  X(Circle, "CIRCLE")                   \
  X(Arc, "ARC")                         \
  X(Ellipse, "ELLIPSE")                 \
  X(LwPolyline, "LWPOLYLINE")           \
  X(Polyline3d, "POLYLINE")             \
  X(Spline, "SPLINE")                   \
  X(Helix, "HELIX")                     \
  X(Ray, "RAY")                         \
  X(XLine, "XLINE")                     \
  X(Text, "TEXT")                       \
  X(MText, "MTEXT")                     \
  X(AttDef, "ATTDEF")                   \
  X(Insert, "INSERT")                   \
  X(Dimension, "DIMENSION")             \
  X(MLine, "MLINE")                     \
  X(Leader, "LEADER")                   \
  X(MultiLeader, "MULTILEADER")         \
  X(Hatch, "HATCH")                     \
  X(MPolygon, "MPOLYGON")               \
  X(Trace, "TRACE")                     \
  X(Solid, "SOLID")                     \
  X(Face3d, "3DFACE")                   \
  X(PolyfaceMesh, "POLYLINE")           \
  X(Region, "LWPOLYLINE")               \
  X(Viewport, "VIEWPORT")               \
  X(Image, "IMAGE")                     \
  X(Underlay, "PDFUNDERLAY")            \
  X(Wipeout, "WIPEOUT")                 \
  X(Table, "ACAD_TABLE")                \
  X(Tolerance, "TOLERANCE")             \
  X(Unsupported, "")

// The tag of an entity kind: its position in the fixed order (0 to 32).
enum class EntityType : std::uint8_t {
#define VORN_X(kind, dxf) kind,
  VORN_ENTITY_KINDS(VORN_X)
#undef VORN_X
};

inline constexpr std::size_t kEntityKindCount = 33;

// Payloads larger than this are kept behind a pointer (Boxed), so a record is
// sized for the common kinds (lines, arcs, circles, light polylines).
inline constexpr std::size_t kInlineKindBytes = 48;

using vorn::Boxed;

// How a kind's payload is stored in EntityKind: inline, or Boxed when large.
template <typename T>
struct KindSlot {
  using type = std::conditional_t<(sizeof(T) > kInlineKindBytes), Boxed<T>, T>;
};
// Unsupported holds nested entities, so it is boxed without asking its size.
template <>
struct KindSlot<Unsupported> {
  using type = Boxed<Unsupported>;
};
template <typename T>
using KindSlotT = typename KindSlot<T>::type;
template <typename T>
inline constexpr bool kKindIsBoxed = !std::is_same_v<KindSlotT<T>, T>;

namespace detail {
template <typename Sentinel, typename... Kinds>
struct VariantOfKinds {
  using type = std::variant<KindSlotT<Kinds>...>;
};
}  // namespace detail

// The kind with its payload; index() is the EntityType. Read it through
// kind_get_if / kind_is (or Entity::get_if / is), which see through boxes.
#define VORN_X(kind, dxf) , kind
using EntityKind = detail::VariantOfKinds<void VORN_ENTITY_KINDS(VORN_X)>::type;
#undef VORN_X
static_assert(std::variant_size_v<EntityKind> == kEntityKindCount);

// The payload of kind T, or null when the kind holds another.
template <typename T>
T* kind_get_if(EntityKind& kind) {
  if constexpr (kKindIsBoxed<T>) {
    auto* box = std::get_if<Boxed<T>>(&kind);
    return box ? &box->get() : nullptr;
  } else {
    return std::get_if<T>(&kind);
  }
}
template <typename T>
const T* kind_get_if(const EntityKind& kind) {
  if constexpr (kKindIsBoxed<T>) {
    const auto* box = std::get_if<Boxed<T>>(&kind);
    return box ? &box->get() : nullptr;
  } else {
    return std::get_if<T>(&kind);
  }
}
template <typename T>
bool kind_is(const EntityKind& kind) {
  return std::holds_alternative<KindSlotT<T>>(kind);
}
// The payload of kind T; the kind must hold it (checked).
template <typename T>
T& kind_get(EntityKind& kind) {
  T* p = kind_get_if<T>(kind);
  if (p == nullptr) std::abort();
  return *p;
}
template <typename T>
const T& kind_get(const EntityKind& kind) {
  const T* p = kind_get_if<T>(kind);
  if (p == nullptr) std::abort();
  return *p;
}

// The kind's name as written in the list ("Line", "LwPolyline", ...).
std::string_view entity_type_name(EntityType type);
// The DXF type name the kind is made from ("LINE", "3DFACE", ...; empty for Unsupported).
std::string_view entity_dxf_name(EntityType type);

struct Entity;
using SharedEntity = std::shared_ptr<const Entity>;

struct Entity {
  EntityKind kind;
  EntityCommon common;
  Handle handle;

  EntityType type() const { return static_cast<EntityType>(kind.index()); }

  template <typename T>
  T* get_if() {
    return kind_get_if<T>(kind);
  }
  template <typename T>
  const T* get_if() const {
    return kind_get_if<T>(kind);
  }
  template <typename T>
  bool is() const {
    return kind_is<T>(kind);
  }
  // The payload of kind T; the record must be of that kind (checked).
  template <typename T>
  T& get() {
    return kind_get<T>(kind);
  }
  template <typename T>
  const T& get() const {
    return kind_get<T>(kind);
  }

  // The outline of an entity by kind (curves.cpp). Never fails; texts, block
  // references, dimensions, images, tables and tolerance frames give a single point.
  static std::vector<OutlineCurve> curves(const Entity& entity);

  // A deep copy (strings, lists and nested entities copied); keeps the handle.
  static Entity clone(const Entity& entity) { return entity; }

  // Writable access to a stored record: in place when `shared` holds the only
  // reference, otherwise `shared` is switched to a fresh deep copy first.
  static Entity& make_mut(SharedEntity& shared);

  friend bool operator==(const Entity&, const Entity&) = default;
};
static_assert(sizeof(Entity) <= 128, "Entity grew: box the large kind or move rare data behind a pointer");

inline bool operator==(const Unsupported& a, const Unsupported& b) {
  return a.type_name == b.type_name && a.groups == b.groups && a.children == b.children;
}

// True when the type name is "ole2frame" in any ASCII case.
bool is_ole_frame(std::string_view type_name);

// Appends the bytes written as hexadecimal pairs in `text`; false for an odd
// length or a character that is not a hex digit (bytes already appended stay).
bool append_hex_chunk(std::vector<std::uint8_t>& buffer, std::string_view text);

// The proxy-graphics bytes of a kept record (empty when it has none or they
// are malformed). Capped at 16 MiB.
std::vector<std::uint8_t> extract_proxy_graphics(std::string_view type_name, std::span<const RawGroup> groups);

// The block name of a kept DIMENSION record: the first group 2 after the 100
// group "AcDbDimension" and before the next 100 group; none when empty or missing.
std::optional<std::string> dimension_block_name(std::span<const RawGroup> groups);

// The list itself when it has fewer than two points or is already closed
// (first and last points equal); otherwise a copy with the first point appended.
std::vector<Vec2> close_polyline_points(const std::vector<Vec2>& points);

}  // namespace vorn::doc
