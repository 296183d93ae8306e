// Explode of polylines and primitives into LINE, ARC, POINT and SPLINE records
// for output formats that cannot hold the source kind, plus the shared pieces
// every explode routine uses (common data of new entities, bulge segments,
// splines from control points, B-spline sampling).
#pragma once

#include <cstdint>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

// The common data of an entity made from `source`: properties copied; handle,
// extension dictionary, reactors, extended data, proxy graphics, cached
// geometry, preserved DWG record, auxiliary record and AC1009 viewport indexes
// not carried over.
CadEntityCommon clone_entity_common(const CadEntityCommon& source);

// One bulged segment in the OCS of `normal`: an ARC, or a POINT when the chord
// is shorter than 1e-10.
CadEntity bulge_segment_entity(const Vector3& normal, const CadEntityCommon& source, double x0, double y0, double x1,
                               double y1, double bulge, double elevation, double thickness);
// A clamped uniform SPLINE through no fit points with the given control points.
Spline build_explode_entity(std::int32_t degree, std::vector<Vector3> control_points);
// Degree and knots of a clamped uniform B-spline with `count` control points.
std::pair<std::int32_t, std::vector<double>> clamped_uniform_knots(std::int32_t degree, std::uint64_t count);

std::vector<CadEntity> explode_lwpolyline(const LwPolyline& polyline);
std::vector<CadEntity> explode_polyline_2d(const Polyline2D& polyline);
std::vector<CadEntity> explode_polyline_3d(const Polyline3D& polyline);
std::vector<CadEntity> explode_polyline(const Polyline& polyline);
std::vector<CadEntity> explode_solid(const Solid& solid);
std::vector<CadEntity> explode_face(const Face3D& face);
std::vector<CadEntity> explode_ellipse(const Ellipse& ellipse);

// The polyline that stands for a spline (its fit points when it has fewer than
// two control points).
std::vector<Vector3> spline_polyline_points(const Spline& spline);
std::vector<Vector3> sample_bspline(std::uint32_t degree, const std::vector<Vector3>& control_points,
                                    const std::vector<double>& weights, const std::vector<double>& knots);

}  // namespace kestrand
