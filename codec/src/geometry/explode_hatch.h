// Explode of HATCH boundaries into curves and of MLINE elements into LINEs.
#pragma once

#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

std::vector<CadEntity> explode_hatch(const Hatch& hatch);
std::vector<CadEntity> explode_mline(const MLine& mline);

}  // namespace kestrand
