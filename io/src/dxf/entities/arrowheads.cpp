#include "dxf/entities/arrowheads_p.h"

#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/arrowhead.h"

namespace vorn::io {
namespace {

constexpr std::string_view kBlockNames[20] = {
    "_ClosedFilled", "_ClosedBlank", "_Closed",    "_Dot",      "_DotSmall",    "_DotBlank",    "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",    "_Open30",   "_Origin",      "_Origin2",     "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

// The name without its leading underscores, ASCII letters lower-cased; every
// other character is kept, so "Closed Filled" stays apart from "closedfilled".
std::string without_leading_underscores_lowered(std::string_view name) {
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  std::string out;
  out.reserve(name.size());
  for (char c : name) out += ascii_lower(c);
  return out;
}

bool underscore_then_alnum(std::string_view s) {
  if (s.size() < 2 || s[0] != '_') return false;
  for (char c : s.substr(1))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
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

std::string_view arrowhead_block_name(std::uint8_t kind) { return kind < 20 ? kBlockNames[kind] : kBlockNames[0]; }

std::optional<std::pair<std::uint8_t, std::string>> is_arrowhead_block_name(std::string_view name) {
  const std::string_view trimmed = trim_unicode_space(name);
  if (trimmed.empty()) return std::nullopt;
  const std::uint8_t kind = arrowhead_kind_by_name(trimmed);
  if (kind == 0) {
    const std::string n = without_leading_underscores_lowered(trimmed);
    if (n != "closedfilled" && n != "filled") return std::nullopt;
  }
  if (underscore_then_alnum(trimmed)) return std::pair{kind, std::string(trimmed)};
  return std::pair{kind, std::string(arrowhead_block_name(kind))};
}

std::optional<std::vector<doc::Entity>> builtin_arrowhead_entities(std::uint8_t kind,
                                                                  const ArrowheadGeometry& geometry) {
  const auto shape = geometry(kind);
  if (!shape) return std::nullopt;
  doc::EntityCommon common;
  common.layer = "0";
  common.color = doc::Color::by_block();
  std::vector<doc::Entity> out;
  for (const auto& polyline : shape->polylines) {
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
      doc::Line line;
      line.start = {polyline[i].x, polyline[i].y, 0.0};
      line.end = {polyline[i + 1].x, polyline[i + 1].y, 0.0};
      out.push_back(doc::Entity{line, common, doc::Handle{0}});
    }
  }
  for (std::size_t i = 0; i + 2 < shape->triangles.size(); i += 3) {
    const auto& t = shape->triangles;
    doc::Solid solid;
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
  const auto builtin = builtin_arrowhead_entities(arrow->first, geometry);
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
  std::vector<doc::SharedEntity> entities(store.begin(), store.end());
  return block_matches_builtin_arrowhead(name, entities, geometry);
}

}  // namespace vorn::io
