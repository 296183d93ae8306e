// Stand-ins for driver services the block pass calls (see the header).
#include "dxf_blocks/placeholder_services_p.h"

namespace vorn::io {

bool placeholder_block_matches_builtin_arrowhead(std::string_view, const doc::ObjectStore&) { return false; }

}  // namespace vorn::io
