// Hatches: boundary rings (duplicates removed, island style applied), the
// pattern visibility test, pattern line generation and the solid, gradient
// and pattern fills.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "builder_p.h"
#include "vorn/doc/hatch_pattern.h"

namespace vorn::render {

struct PathKeyHash {
  std::size_t operator()(const std::vector<std::uint64_t>& key) const noexcept;
};
using SeenPaths = std::unordered_set<std::vector<std::uint64_t>, PathKeyHash>;

bool is_new_boundary_path(SeenPaths& seen, const doc::BoundaryLoop& path);
std::vector<std::vector<Vec2>> hatch_boundary_rings(const doc::Hatch& hatch, double tolerance);
bool ring_within_island_depth(const std::vector<std::vector<Vec2>>& rings, std::size_t index, std::size_t max_depth);

// A line family is the document's PatternLine, the record the built-in pattern
// library and a hatch's own pattern lines share.
std::vector<doc::PatternLine> hatch_pattern_by_name(const doc::Drawing& drawing, const doc::Hatch& hatch);
bool pattern_too_dense(const std::vector<doc::PatternLine>& lines, double scale, double px);

using HatchPiece = std::vector<Vec2>;  // one point (a dot) or two (a dash)
std::vector<HatchPiece> hatch_pattern_pieces(const std::vector<std::vector<Vec2>>& rings,
                                             const std::vector<doc::PatternLine>& lines, double scale, double angle,
                                             Vec2 origin, double px, const std::optional<Rect>& window_region,
                                             const std::atomic<bool>* cancel);

}  // namespace vorn::render
