// The solid-history records of the OBJECTS section (ACSH_HISTORY_CLASS and the
// fifteen node kinds from ACSH_BOX_CLASS to ACSH_REVOLVE_CLASS), built from
// a record's collected pairs. Nothing here fails or reports: a missing or
// invalid value gives the field's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/dwg_version.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

// The marker of a solid-history type name (exact comparison) and its node
// kind: 0 for the history record, 1 to 15 for the nodes; none for any other
// name.
struct SolidHistoryType {
  std::string_view marker;
  std::uint8_t node_kind = 0;
};
std::optional<SolidHistoryType> find_solid_history_type(std::string_view type_name);

// The node data every history node carries (marker "AcDbShHistoryNode").
ShNodeHeader read_sh_history_node(const PairsBySubclass& pairs);

// The typed record of a solid-history type: the history root for kind 0, a
// node for the others. Embedded entities are decoded for `version`.
DynamicBlockData read_solid_history_record(const PairsBySubclass& pairs, std::uint8_t node_kind,
                                            DwgVersion version);

}  // namespace kestrand
