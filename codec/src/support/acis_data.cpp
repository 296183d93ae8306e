// ACIS payload helpers: default header.
#include "entities/acis_data.h"

namespace kestrand {

AcisHeader default_acis_header() { return AcisHeader{}; }

}  // namespace kestrand
