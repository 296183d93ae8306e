// The measuring tool's state changes and result texts.
#include "vorn/ui/measure.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "vorn/doc/entity.h"
#include "vorn/base/angle_units.h"

namespace vorn::ui {

// Drops the previous points, result and status text, so a message from a missed radius pick does
// not linger into the new measurement.
void start_measuring(MeasuringState& state, MeasureMode mode, std::string& status_line) {
  state.measure_mode = mode;
  state.measure_points.clear();
  state.measurement.reset();
  status_line.clear();
}

// Leaves the result in place so that a finished measurement can still be shown; stop_measuring
// discards it as well.
void end_measuring(MeasuringState& state) {
  state.measure_mode = kMeasureNone;
  state.measure_points.clear();
}

void stop_measuring(MeasuringState& state) {
  end_measuring(state);
  state.measurement.reset();
}

// Shoelace formula: the modulo joins the last point to the first, and the absolute value makes the
// drawing direction irrelevant. For (0,0), (4,0), (4,3) the terms are 0, 12 and 0, giving an area
// of 6.
double polygon_area(const std::vector<geom::Vec2>& points) {
  if (points.size() < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const geom::Vec2& a = points[i];
    const geom::Vec2& b = points[(i + 1) % points.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::abs(sum) / 2.0;
}

// Adds a click and returns a result once the mode has enough points. Distance ends at the second
// point and angle at the third, while area returns a running value at each click and goes on until
// measured_area_text ends it.
std::optional<Measurement> measure_geometry(MeasuringState& state, geom::Vec2 point) {
  if (state.measure_mode == kMeasureNone) return std::nullopt;
  // Every active mode keeps the point; radius clicks go to pick_radius instead and never come here.
  state.measure_points.push_back(point);
  const std::vector<geom::Vec2>& p = state.measure_points;
  switch (state.measure_mode) {
    case kMeasureDistance: {
      if (p.size() < 2) return std::nullopt;
      // The value must be computed before end_measuring, which clears the vector that p refers to.
      const Measurement result{std::hypot(p[0].x - p[1].x, p[0].y - p[1].y), kMeasureDistance};
      end_measuring(state);
      return result;
    }
    case kMeasureArea: return Measurement{polygon_area(p), kMeasureArea};
    case kMeasureAngle: {
      if (p.size() < 3) return std::nullopt;
      // The second click is the vertex; the first and third give the two arms.
      const double ax = p[0].x - p[1].x, ay = p[0].y - p[1].y;
      const double bx = p[2].x - p[1].x, by = p[2].y - p[1].y;
      double degrees = 0.0;
      // atan2 of the cross and dot products gives a signed angle, made 0 to 180 by the absolute
      // value. Clicks at (1,0), (0,0), (0,1) give cross 1 and dot 0, so 90 degrees. An arm of zero
      // length has no direction and leaves 0.
      if ((ax != 0.0 || ay != 0.0) && (bx != 0.0 || by != 0.0))
        degrees = std::abs(std::atan2(ax * by - bx * ay, ax * bx + ay * by)) * kDegreesPerRadian;
      end_measuring(state);
      return Measurement{degrees, kMeasureAngle};
    }
    default: return std::nullopt;
  }
}

// Picks the circle or arc whose radius best matches the click's distance from its centre. With
// radius 5 around the origin, a click at (6,0) has an error of 1 and counts only if the tolerance
// is at least 1. On equal errors the first entity stays.
std::optional<double> pick_radius(const doc::ObjectStore& space, geom::Vec2 point, double tolerance) {
  std::optional<double> best;
  double best_error = std::numeric_limits<double>::infinity();
  for (const doc::SharedEntity& entity : space) {
    double cx = 0.0, cy = 0.0, r = 0.0;
    if (const auto* circle = entity->get_if<doc::Circle>()) {
      cx = circle->center.x, cy = circle->center.y, r = circle->radius;
    } else if (const auto* arc = entity->get_if<doc::Arc>()) {
      cx = arc->center.x, cy = arc->center.y, r = arc->radius;
    } else {
      continue;
    }
    // Written as a negation so that a NaN radius is rejected too.
    if (!(r > 0.0) || !std::isfinite(r)) continue;
    const double error = std::abs(std::hypot(cx - point.x, cy - point.y) - r);
    if (error <= tolerance && error < best_error) {
      best_error = error;
      best = r;
    }
  }
  return best;
}

// A radius click that hits nothing, or has no object store, only sets the status line; the mode
// stays active and the next click tries again.
void measure_click(MeasuringState& state, const doc::ObjectStore* space, geom::Vec2 point, double tolerance,
                   Language language, std::string& status_line) {
  if (state.measure_mode == kMeasureRadius) {
    const std::optional<double> radius = space ? pick_radius(*space, point, tolerance) : std::nullopt;
    if (radius) {
      state.measurement = Measurement{*radius, kMeasureRadius};
      end_measuring(state);
    } else {
      status_line = std::string(tr(language, 59));
    }
    return;
  }
  if (std::optional<Measurement> result = measure_geometry(state, point)) state.measurement = *result;
}

// Ends the area mode and returns the final area, which is 0 for fewer than three points; in
// another mode the state is untouched.
std::optional<Measurement> measured_area_text(MeasuringState& state) {
  if (state.measure_mode != kMeasureArea) return std::nullopt;
  const Measurement result{polygon_area(state.measure_points), kMeasureArea};
  end_measuring(state);
  return result;
}

std::string format_measure_number(double value, int decimals, Language language) {
  // The largest double has 309 digits before the point, which leaves room for the few decimals
  // used here. snprintf returns the untruncated length, so it is capped to what the buffer holds.
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text(buffer, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1) : 0);
  if (language == Language::Russian)
    for (char& c : text)
      if (c == '.') c = ',';
  return text;
}

std::string measurement_text(const Measurement& m, Language language) {
  const auto n = [&](double v, int k) { return format_measure_number(v, k, language); };
  switch (m.kind) {
    case kMeasureDistance: return n(m.value, 3) + " " + std::string(tr(language, 63));
    case kMeasureArea: return n(m.value, 2) + " " + std::string(tr(language, 64));
    case kMeasureAngle: return n(m.value, 1) + "°";
    // Radius results show the diameter too: 2.5 gives "R 2.500; D 5.000" and the unit text.
    default: return "R " + n(m.value, 3) + "; D " + n(2.0 * m.value, 3) + " " + std::string(tr(language, 63));
  }
}

}  // namespace vorn::ui
