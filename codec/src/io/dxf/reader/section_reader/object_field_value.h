// The reader of one FIELD value block, over the record's collected pairs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "entities/table_content.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"

namespace kestrand {

// One value block from the cursor (an optional 93 from AC1021 on, the 90 data
// type and its data groups, then 94, 300, 302 and 304 from AC1021 on); the
// cursor moves past it. `version` is the DwgVersion byte. Never fails.
CellValue read_field_value(PairCursor& cursor, std::uint8_t version);

}  // namespace kestrand
