// The header variables of the AcDb:Header body, in the release's fixed order.
#include "io/dwg/header_reader.h"

namespace kestrand {

void read_header_variables(HeaderSectionReader& streams, DwgVersion version, HeaderVariables& header) {
  // The variable list is not decoded yet: the defaults stay.
  (void)streams;
  (void)version;
  (void)header;
}

}  // namespace kestrand
