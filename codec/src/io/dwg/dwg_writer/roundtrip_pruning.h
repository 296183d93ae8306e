// Round-trip records that only carry newer table-style and visual-style data
// through older releases are dropped for AC1024 and later targets when the
// style itself holds that data, so the data is not written twice.
#pragma once

#include "document/export_view.h"

namespace kestrand {

// Copies the view's document only when it removes something.
void prune_roundtrip_records(ExportView& view);

}  // namespace kestrand
