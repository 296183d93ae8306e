/*
 * Decides whether a block is just a copy of a built-in arrowhead. The block name is first turned
 * into an arrowhead kind, the kind into a shape through a replaceable geometry function, and the
 * shape into LINE and SOLID entities. These are then compared one by one with the block's own, so
 * the order in which they are generated is part of the match.
 */
#include "dxf/entities/arrowheads_p.h"

#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/arrowhead.h"

namespace vorn::io {
namespace {

// The name without its leading underscores, ASCII letters lower-cased; every
// other character is kept, so "Closed Filled" stays apart from "closedfilled".
std::string without_leading_underscores_lowered(std::string_view name) {
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  std::string out;
  out.reserve(name.size());
  for (char c : name) out += ascii_lower(c);
  return out;
}

}  // namespace

std::optional<ArrowheadShape> builtin_arrowhead_shape(std::uint8_t kind) {
  if (kind > static_cast<std::uint8_t>(geom::ArrowheadKind::None)) return std::nullopt;
  geom::ArrowheadGeometry g =
      geom::arrowhead_geometry(static_cast<geom::ArrowheadKind>(kind), {0.0, 0.0}, {1.0, 0.0}, 1.0);
  return ArrowheadShape{std::move(g.polylines), std::move(g.triangles)};
}

std::uint8_t arrowhead_kind_by_name(std::string_view name) {
  return static_cast<std::uint8_t>(geom::arrowhead_kind_by_name(name));
}

std::optional<geom::ArrowheadKind> is_arrowhead_block_name(std::string_view name) {
  const std::string_view trimmed = trim_unicode_space(name);
  if (trimmed.empty()) return std::nullopt;
  const geom::ArrowheadKind kind = geom::arrowhead_kind_by_name(trimmed);
  if (kind == geom::ArrowheadKind::ClosedFilled) {
    // The lookup's fallback has to be told apart from a real match: "_ClosedFilled" becomes
    // "closedfilled" and passes, while an unlisted name such as "DOOR" gets the same kind and is
    // refused here.
    const std::string n = without_leading_underscores_lowered(trimmed);
    if (n != "closedfilled" && n != "filled") return std::nullopt;
  }
  return kind;
}

std::optional<std::vector<doc::Entity>> builtin_arrowhead_entities(std::uint8_t kind,
                                                                  const ArrowheadGeometry& geometry) {
  const auto shape = geometry(kind);
  if (!shape) return std::nullopt;
  doc::EntityCommon common;
  // Layer and colour take part in the later comparison, so a block drawn with other properties
  // does not match even if its shape does.
  common.layer = "0";
  common.color = doc::Color::by_block();
  std::vector<doc::Entity> out;
  for (const auto& polyline : shape->polylines) {
    // A polyline of n points gives n - 1 lines; it is not closed unless its last point repeats the
    // first. Writing i + 1 on the left keeps an empty polyline from wrapping size() - 1.
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
      doc::Line line;
      line.start = {polyline[i].x, polyline[i].y, 0.0};
      line.end = {polyline[i + 1].x, polyline[i + 1].y, 0.0};
      out.push_back(doc::Entity{line, common, doc::Handle{0}});
    }
  }
  // Points are used in threes and an incomplete last group is ignored: 7 points give 2 triangles.
  for (std::size_t i = 0; i + 2 < shape->triangles.size(); i += 3) {
    const auto& t = shape->triangles;
    doc::Solid solid;
    // A SOLID has four corners, so the third is repeated, just as the SOLID reader does when the
    // fourth is absent.
    solid.corners = {geom::Point3{t[i].x, t[i].y, 0.0}, geom::Point3{t[i + 1].x, t[i + 1].y, 0.0},
                     geom::Point3{t[i + 2].x, t[i + 2].y, 0.0}, geom::Point3{t[i + 2].x, t[i + 2].y, 0.0}};
    out.push_back(doc::Entity{solid, common, doc::Handle{0}});
  }
  return out;
}

bool block_matches_builtin_arrowhead(std::string_view name, std::span<const doc::SharedEntity> entities,
                                     const ArrowheadGeometry& geometry) {
  const auto arrow = is_arrowhead_block_name(name);
  if (!arrow) return false;
  const auto builtin = builtin_arrowhead_entities(static_cast<std::uint8_t>(*arrow), geometry);
  // Equal sizes are required before the loop, which indexes both lists with the same i. A block
  // with one extra entity is therefore no match.
  if (!builtin || builtin->size() != entities.size()) return false;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const doc::Entity& a = (*builtin)[i];
    const doc::Entity& b = *entities[i];
    // Everything but the handle must be equal; reals compare exactly.
    if (a.kind != b.kind || !(a.common == b.common)) return false;
  }
  return true;
}

bool block_matches_builtin_arrowhead(std::string_view name, const doc::ObjectStore& store,
                                     const ArrowheadGeometry& geometry) {
  // The other overload needs a contiguous span, so the store's records are gathered in a vector
  // that lives until the comparison returns.
  std::vector<doc::SharedEntity> entities(store.begin(), store.end());
  return block_matches_builtin_arrowhead(name, entities, geometry);
}

}  // namespace vorn::io
