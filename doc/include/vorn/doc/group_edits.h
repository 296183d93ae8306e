// Edits of kept DXF group lists that dynamic block evaluation uses when it
// stores representation and grip records again: stripping identity groups,
// dropping the grip records of given parameters and building a grip record.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "vorn/doc/entity_common.h"

namespace vorn::doc {

// Removes, in one pass, the handle (5) and owner (330) groups and every braced
// 102 block with its markers. `inside_braces` carries the state in and out: a
// 102 group opens a block when its text begins with "{", closes it otherwise.
void strip_identity_groups(std::vector<RawGroup>& groups, bool& inside_braces);

// Removes the records whose first group is a 1071 group whose trimmed text is a
// signed 32-bit decimal equal to one of `ids`. An empty id list removes nothing.
void drop_records_with_ids(std::vector<std::vector<RawGroup>>& records, std::span<const std::int32_t> ids);

// A grip-location record of a parameter: (1071 id, 300 "GRIPLOC", 11 x, 21 y,
// 31 z), or no groups when the point lies within 1e-9 of the origin on every axis.
std::pair<std::int32_t, std::vector<RawGroup>> grip_location_record(std::int32_t id, double x, double y,
                                                                    double z);

}  // namespace vorn::doc
