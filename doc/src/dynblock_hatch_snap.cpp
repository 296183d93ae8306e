// Snapping of associative hatch boundaries: every boundary vertex is matched,
// through a spatial grid, to the source vertex (a LINE end or an LWPOLYLINE
// vertex) it coincided with, and takes that vertex's current position.
#include <cmath>
#include <limits>

#include "vorn/doc/dynblock_eval.h"

namespace vorn::doc {

namespace {

// Turns a floored quotient into a cell number, clamping where a plain cast of an out-of-range
// double would be undefined behaviour. The upper test is >= because the constant, 2^63, is one
// past the largest int64, while the lower is < because -2^63 itself still fits.
std::int64_t saturate(double q) {
  if (std::isnan(q)) return 0;
  if (q >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (q < -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

// Moves by the sign of delta only. At either limit v is returned unchanged, since signed overflow
// would be undefined.
std::int64_t step(std::int64_t v, int delta) {
  if (delta < 0) return v == std::numeric_limits<std::int64_t>::min() ? v : v - 1;
  if (delta > 0) return v == std::numeric_limits<std::int64_t>::max() ? v : v + 1;
  return v;
}

// Exact comparison without a tolerance: with the slightest tilt in x or y, a polyline gives no
// points to the functions below.
bool flat(const Entity& entity) { return entity.common.extrusion().x == 0.0 && entity.common.extrusion().y == 0.0; }

}  // namespace

// Two passes are needed, because the cell size depends on the largest coordinate and must be final
// before key_of files the first vertex.
VertexGrid VertexGrid::build(std::span<const GridVertex> vertices) {
  VertexGrid grid;
  double largest = 1.0;
  for (const GridVertex& v : vertices) {
    // The larger of |x| and |y|, a NaN passed over; an infinite one counts for nothing.
    const double ax = std::fabs(v.x), ay = std::fabs(v.y);
    const double larger = std::isnan(ax) ? ay : std::isnan(ay) ? ax : std::max(ax, ay);
    if (std::isfinite(larger)) largest = std::max(largest, larger);
  }
  // The cell size doubles as the matching tolerance in nearest. With a largest coordinate of 5000
  // it is 5e-6, and because largest starts at 1.0 it never drops below 1e-9.
  grid.cell = 1e-9 * largest;
  for (const GridVertex& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    grid.cells[grid.key_of(v.x, v.y)].push_back(v);
  }
  return grid;
}

// Floor rather than truncation keeps the cells on both sides of zero apart: x = -0.5 * cell falls
// in column -1, x = 0.5 * cell in column 0.
std::pair<std::int64_t, std::int64_t> VertexGrid::key_of(double x, double y) const {
  return {saturate(std::floor(x / cell)), saturate(std::floor(y / cell))};
}

// The returned pointers refer to lists inside this grid, so use them before the grid is changed or
// destroyed.
std::vector<const std::vector<GridVertex>*> VertexGrid::neighbour_cells(std::int64_t column, std::int64_t row) const {
  std::vector<const std::vector<GridVertex>*> out;
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      auto it = cells.find({step(column, dc), step(row, dr)});
      if (it != cells.end()) out.push_back(&it->second);
    }
  }
  return out;
}

// A match may lie at most one cell size away, so the 3 by 3 block around the point holds every
// possible one. On equal distances the candidate met first stays.
std::optional<std::pair<Handle, std::uint64_t>> VertexGrid::nearest(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const auto [column, row] = key_of(x, y);
  const auto lists = neighbour_cells(column, row);
  std::size_t candidates = 0;
  for (const auto* list : lists) candidates += list->size();
  // Counts all vertices of the block, not just those within reach: 17 crowded vertices give no
  // match even if one coincides exactly.
  if (candidates > 16) return std::nullopt;
  const GridVertex* best = nullptr;
  double best_distance = 0.0;
  for (const auto* list : lists) {
    for (const GridVertex& v : *list) {
      const double d = std::hypot(v.x - x, v.y - y);
      if (!(d <= cell)) continue;
      if (best == nullptr || d < best_distance) {
        best = &v;
        best_distance = d;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return std::pair{best->owner, best->index};
}

// The range is half open, and a LINE has its start at 0 and its end at 1: first = 1, last = 5 on a
// LINE yields just the end point. Other entities and tilted polylines yield an empty list.
std::vector<Vec2> entity_vertex_points(const Entity& entity, std::size_t first, std::size_t last) {
  std::vector<Vec2> all;
  if (const auto* line = entity.get_if<Line>()) {
    all = {{line->start.x, line->start.y}, {line->end.x, line->end.y}};
  } else if (const auto* poly = entity.get_if<LwPolyline>(); poly != nullptr && flat(entity)) {
    last = std::min(last, poly->vertices.size());
    std::vector<Vec2> out;
    for (std::size_t i = first; i < last; ++i) out.push_back({poly->vertices[i].x, poly->vertices[i].y});
    return out;
  }
  std::vector<Vec2> out;
  for (std::size_t i = first; i < std::min(last, all.size()); ++i) out.push_back(all[i]);
  return out;
}

std::optional<Vec2> lookup_block_records(const LwVertex& vertex, const VertexGrid& grid,
                                         const HandleMap<Handle>& handle_map, const ObjectStore& entities) {
  const auto found = grid.nearest(vertex.x, vertex.y);
  if (!found) return std::nullopt;
  // The grid knows source handles; the map leads from there to the entity whose present position
  // is wanted.
  auto mapped = handle_map.find(found->first);
  if (mapped == handle_map.end()) return std::nullopt;
  const Entity* entity = entities.find(mapped->second);
  if (entity == nullptr) return std::nullopt;
  const std::uint64_t index = found->second;
  if (const auto* poly = entity->get_if<LwPolyline>(); poly != nullptr && flat(*entity)) {
    // The index was taken when the grid was built, so it is checked against the vertices the
    // entity has now.
    if (index < poly->vertices.size()) return Vec2{poly->vertices[index].x, poly->vertices[index].y};
    return std::nullopt;
  }
  if (const auto* line = entity->get_if<Line>()) {
    if (index == 0) return Vec2{line->start.x, line->start.y};
    if (index == 1) return Vec2{line->end.x, line->end.y};
  }
  return std::nullopt;
}

// All or nothing: one vertex without a match discards the whole path, so a boundary is never
// partly snapped. An empty path succeeds with an empty list.
std::optional<std::vector<Vec2>> collect_snapped_vertices(std::span<const LwVertex> path, const VertexGrid& grid,
                                                          const HandleMap<Handle>& handle_map,
                                                          const ObjectStore& entities) {
  std::vector<Vec2> out;
  out.reserve(path.size());
  for (const LwVertex& vertex : path) {
    std::optional<Vec2> p = lookup_block_records(vertex, grid, handle_map, entities);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

}  // namespace vorn::doc
