// Matrix transform of the nine DIMENSION kinds and the measurement of each kind
// from its points.
#pragma once

#include <optional>

#include "core/matrix4.h"
#include "entities/insert_entities.h"

namespace kestrand {

// Moves every point, carries the normal and angles into the new OCS and then
// recomputes the measurement. Does not check the matrix.
void transform_dimension(Dimension& dimension, const Matrix4& m);

// The angle, in the OCS of new_normal, of the image of the direction at `angle`
// in the OCS of old_normal; the angle unchanged when the image collapses.
double transform_dimension_frame(const Vector3& old_normal, const Vector3& new_normal, const Matrix4& m,
                                 double angle);

// The measured value of any kind (degrees for the angular kinds).
double dimension_measurement(const Dimension& dimension);
double ordinate_dimension_measurement(const DimensionOrdinate& ordinate);
// Radians.
double angular_2line_measurement(const DimensionAngular2Line& dimension);
double angular_3point_measurement(const DimensionAngular3Point& dimension);
double arc_dimension_measurement(const ArcDimension& dimension);
double linear_dimension_measurement(const DimensionLinear& dimension);

// The width of the sector between the lines along dir1 and dir2 through the
// vertex that holds the point, or none.
std::optional<double> sector_angle_at_point(const Vector3& vertex, const Vector3& dir1, const Vector3& dir2,
                                            const Vector3& point, const Vector3& normal);

// Adds the world vector to every point of the dimension's kind and to its
// text middle point.
void translate_dimension(Dimension& dimension, const Vector3& offset);

}  // namespace kestrand
