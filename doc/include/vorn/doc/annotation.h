// Annotative entities: the drawing's current annotation scale, whether an
// annotative entity is shown or hidden at it, the enlarged copy that is
// measured and drawn, and the annotation ratio of a layout viewport.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "vorn/doc/entity.h"

namespace vorn::doc {

struct Drawing;

struct CurrentAnnotationScale {
  std::string name;
  double paper_units = 1.0;
  double drawing_units = 1.0;
  friend bool operator==(const CurrentAnnotationScale&, const CurrentAnnotationScale&) = default;
};

// drawing_units / paper_units when both and the quotient are positive and
// finite, else 1.0.
double anno_scale_ratio(const AnnoScale& scale);

// |s - r| <= max(s, r, 1e-12) * 1e-9 (a NaN side takes the other for the maximum).
bool annotation_ratios_match(double s, double r);

// True for Text, MText, Insert, Dimension, MultiLeader and Hatch.
bool is_annotative_kind(EntityType type);

// CANNOSCALE looked up in the drawing's scales; ("1:1", 1, 1) otherwise.
CurrentAnnotationScale current_annotation_scale(const Drawing& drawing);

enum class AnnotationVisibility : std::uint8_t { NotAnnotative = 0, Shown = 1, Hidden = 2 };

// Whether an entity is annotative and shown (with the ratio to scale it by)
// or hidden at the current scale. The ratio matters only for Shown.
std::pair<AnnotationVisibility, double> is_hidden_by_annotation_scale(const Drawing& drawing, const Entity& entity);

// A complete copy with the annotation sizes multiplied by the ratio (a ratio
// that is not positive and finite counts as 1) and the per-scale offset applied.
Entity annotation_scaled_entity(const Entity& entity, double ratio);

// (found, ratio) of a layout viewport: its own annotation scale, else
// view_height / height; (false, 1.0) when neither is usable.
std::pair<bool, double> viewport_annotation_ratio(const Drawing& drawing, const Viewport& viewport);

}  // namespace vorn::doc
