// Linetype dashing: lays a linetype's dash pattern along a flattened polyline
// and emits dashes as polylines and zero-length dashes as points; the pattern
// arithmetic (dash pieces of a length, pattern placement) serves the wide
// polylines and the complex linetype elements too.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "builder_p.h"

namespace vorn::render {

enum class DashMode : std::uint8_t { Open = 0, Closed = 1 };

// (start, end) distances along a polyline; start == end is a dot.
struct DashPiece {
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const DashPiece&, const DashPiece&) = default;
};

// What a dispatcher hands to the dashing: the entity's pattern, context, scale, colour and width.
struct LinetypeBundle {
  const doc::Linetype* linetype = nullptr;
  const EntityContext* context = nullptr;
  double linetype_scale = 1.0;
  ItemColor colour;
  float lineweight = 0.0f;
};

void draw_polyline_with_linetype(const LinetypeBundle& bundle, SceneBuilder& builder, std::span<const Vec2> points,
                                 DashMode mode, double phase);
void draw_patterned_polyline(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                             const doc::Linetype* linetype, std::span<const Vec2> points, float lineweight,
                             double linetype_scale);
// The twin with the dash threshold given.
void draw_patterned_polyline_threshold(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                                       const doc::Linetype* linetype, std::span<const Vec2> points,
                                       float lineweight, double linetype_scale, double threshold);

std::vector<std::vector<Vec2>> dash_polyline(std::span<const Vec2> points, const doc::Linetype& linetype,
                                             DashMode mode, double scale, double threshold, double phase);
std::optional<std::vector<DashPiece>> dash_pattern_pieces(std::span<const double> lengths, DashMode mode, double total,
                                                          double phase, double threshold);
std::vector<DashPiece> walk_dash_pattern(std::span<const double> lengths, double total, double pattern);
std::pair<Vec2, std::size_t> point_at_arc_length(std::span<const double> cumulative, std::span<const Vec2> points,
                                                 double distance);
std::optional<std::vector<DashPiece>> dash_pieces_for_length(const doc::Linetype& linetype, DashMode mode,
                                                             double total, double scale, double threshold,
                                                             double phase);
// (origin, stretch) of the pattern along a line of length `total`.
std::optional<std::pair<double, double>> linetype_pattern_placement(const doc::Linetype& linetype, DashMode mode,
                                                                    double total, double scale, double threshold,
                                                                    double phase);

// The effective scale: finite and positive, else 1.
double effective_linetype_scale(double scale);

}  // namespace vorn::render
