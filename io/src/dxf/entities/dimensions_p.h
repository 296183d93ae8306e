// DIMENSION records: the standard groups read when the record is dispatched,
// and the completion once the entity has its handle (style overrides,
// associations, arc-length marker, marks and the extension-line oblique angle
// from extended data).
#pragma once

#include "dxf/entities/dim_overrides_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "vorn/doc/entity.h"

namespace vorn::io {

// The dimension of a DIMENSION record; `common` gives the extrusion that
// places the text middle point. Never fails.
doc::Dimension read_dimension(Tags tags, const doc::EntityCommon& common);

// Reads the overrides and the program's own data into the dimension.
void complete_dimension(Tags tags, const DimHandleMaps& maps, doc::Dimension& dimension);

}  // namespace vorn::io
