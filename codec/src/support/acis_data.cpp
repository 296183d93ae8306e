// ACIS payload helpers: default header.
#include "support/acis_data.h"

namespace kestrand {

AcisHeader default_acis_header() { return AcisHeader{}; }

}  // namespace kestrand
