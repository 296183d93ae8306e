// Explode of DIMENSION into extension and dimension LINEs, SOLID arrowheads
// and one MTEXT with the measured text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

std::vector<CadEntity> explode_dimension(const Dimension& dimension);
// The bend points of an ordinate leader: the feature location, its foot on the
// leader axis and the leader end (twice).
std::array<Vector3, 4> ordinate_leader_points(const DimensionOrdinate& ordinate);
// The dimension text as shown: override or stored text with "<>" replaced by
// the measurement, or the measurement; none when the text is suppressed.
std::optional<std::string> dimension_display_text(const Dimension& dimension);
MText dimension_explode_text(const Dimension& dimension, std::string text);

}  // namespace kestrand
