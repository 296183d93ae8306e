// The narrow interface between the DXF import driver and the section readers
// (header, tables, entities, blocks, layouts, objects, retention).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxf/driver/handle_sets_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/import_references.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {

using Tags = std::span<const dxf::DxfTag>;
using StrayCounts = std::map<std::string, std::uint64_t>;

// Adds n to a saturating counter.
void add_saturating(std::uint64_t& counter, std::uint64_t n);

// The import's tally of records left unread, by section label: adds `count`
// to the label's entry (saturating), creating it at 0; a count of 0 creates
// no entry.
void add_unread_records(StrayCounts& unread_records, std::string_view label, std::uint64_t count);

// An entity read from a record stream and not yet filed, with what filing
// needs. Its handle is the record's.
struct PendingEntity {
  // The record, allocated once where it is converted and handed to its store
  // as it is (never null).
  std::shared_ptr<doc::Entity> entity;
  // Handle key of the owning block record (group 330), may be empty; shared
  // by the records of a chunk that name the same owner.
  doc::SharedName owner;
  bool in_paper_space = false;  // group 67 = 1
};

// The two handle sets of the BLOCKS and ENTITIES passes: the handles given to
// imported entities so far, and the handles the ENTITIES section's records
// carry (collected before any section is read).
struct HandleSets {
  HandleTable used_handles;
  SortedHandleSet reserved_handles;
};

// Helpers the driver uses directly.
std::uint64_t count_records_outside_sections(Tags tags);

// The page setup of a LAYOUT object (its AcDbPlotSettings part and own data).
doc::PageSetup read_plot_settings(Tags settings_tags, Tags all_tags);

// Each annotation scale the entity readers left for an INSERT (a name, the
// INSERT's handle and a value) completes the INSERT of that handle in model
// space, every layout and every block: the INSERT's annotation-scale list
// gains the scale of that name, paper units 1 and the value as drawing units,
// unless it already lists that name (ASCII case ignored) or the value is not
// a finite number above 0. The records are used up. Never fails.
void apply_annotative_scales(doc::Drawing& drawing, ImportReferences& refs);

}  // namespace vorn::io
