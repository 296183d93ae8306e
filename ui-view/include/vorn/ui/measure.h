// The measuring tool: distances, polygon areas, angles at a vertex and radii of
// circles and arcs picked on the canvas, in the coordinates of the sheet shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorn/doc/store.h"
#include "vorn/geom/vec.h"
#include "vorn/ui/texts.h"

namespace vorn::ui {

// The kind of measurement the tool takes; kMeasureNone while it is idle.
enum MeasureMode : std::uint8_t {
  kMeasureDistance = 0,
  kMeasureArea = 1,
  kMeasureAngle = 2,
  kMeasureRadius = 3,
  kMeasureNone = 255,
};

struct Measurement {
  double value = 0.0;  // drawing units, square units for areas, degrees for angles
  MeasureMode kind = kMeasureDistance;
  friend bool operator==(const Measurement&, const Measurement&) = default;
};

// The one measuring tool of the window.
struct MeasuringState {
  MeasureMode measure_mode = kMeasureNone;
  std::vector<geom::Vec2> measure_points;  // drawing points in click order
  std::optional<Measurement> measurement;  // the last result, shown in the status bar
};

// A menu entry: mode m with no points and no result; the status line is emptied.
void start_measuring(MeasuringState& state, MeasureMode mode, std::string& status_line);
// Back to idle with no points; the result stays.
void end_measuring(MeasuringState& state);
// Idle, no points and no result (Escape while measuring, closing a tab, a new drawing).
void stop_measuring(MeasuringState& state);

// Adds a point while the tool is active and gives the result so far (none in radius mode).
std::optional<Measurement> measure_geometry(MeasuringState& state, geom::Vec2 point);
// A canvas click while the tool is active; the radius mode picks from `space`.
// A radius click that finds nothing puts the prompt into the status line.
void measure_click(MeasuringState& state, const doc::ObjectStore* space, geom::Vec2 point, double tolerance,
                   Language language, std::string& status_line);
// The radius of the circle or arc whose full circle passes nearest the point,
// within the tolerance; the first visited wins a tie.
std::optional<double> pick_radius(const doc::ObjectStore& space, geom::Vec2 point, double tolerance);
// Enter in area mode: the area of all points, and the tool ends.
std::optional<Measurement> measured_area_text(MeasuringState& state);

// The closed polygon's unsigned area (shoelace); 0 below three points.
double polygon_area(const std::vector<geom::Vec2>& points);

// "12.346 drawing units", "0.50 sq. drawing units", "90.0°", "R 5.000; D 10.000 drawing units".
std::string measurement_text(const Measurement& measurement, Language language);
// Fixed decimals, rounded to nearest, a decimal comma in Russian.
std::string format_measure_number(double value, int decimals, Language language);

}  // namespace vorn::ui
