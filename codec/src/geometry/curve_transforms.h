// Matrix transforms of the curve and point kinds: LINE, ARC, CIRCLE, ELLIPSE,
// POINT, RAY, XLINE, SPLINE and HELIX. Each routine releases the record's cached
// geometry and maps it in place; none checks the matrix.
#pragma once

#include "core/matrix4.h"
#include "entities/curve_entities.h"

namespace kestrand {

void transform_line(Line& line, const Matrix4& m);
void transform_arc(Arc& arc, const Matrix4& m);
void transform_circle(Circle& circle, const Matrix4& m);
void transform_ellipse(Ellipse& ellipse, const Matrix4& m);
void transform_point_entity(Point& point, const Matrix4& m);
void transform_infinite_line(Ray& ray, const Matrix4& m);
void transform_infinite_line(XLine& xline, const Matrix4& m);
void transform_spline(Spline& spline, const Matrix4& m);
void transform_helix(Helix& helix, const Matrix4& m);

// The size factor of spline tolerances: the longest column of the linear part,
// or the root of the sum of all nine squares when the columns are not orthogonal.
double linear_scale_factor(const Matrix4& m);

// Moves the centre by a world vector expressed in the circle's OCS.
void translate_circle(Circle& circle, const Vector3& offset);

}  // namespace kestrand
