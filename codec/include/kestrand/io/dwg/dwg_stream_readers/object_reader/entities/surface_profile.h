// A curve a surface or a solid-history node was built from.
#pragma once

#include <cstdint>
#include <variant>

#include "kestrand/entities/acis_data.h"
#include "kestrand/io/dwg/embedded_entity.h"

namespace kestrand {

// The DWG type code and the embedded entity, or for 2D and 3D polylines (type
// codes 15 and 16) and for bodies stored as binary ACIS data their ACIS data.
struct SurfaceProfile {
  std::int32_t type_code = 0;
  std::variant<EmbeddedEntity, AcisData> value;
};

}  // namespace kestrand
