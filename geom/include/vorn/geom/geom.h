// The whole geometry kernel in one include.
#pragma once

#include "vorn/geom/affine.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/extents.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/spline.h"
#include "vorn/geom/vec.h"
