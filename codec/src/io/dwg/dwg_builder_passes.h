// Passes of the DWG document builder that work on the document alone, after
// every record is decoded: names DWG gives only by handle, block entity
// handles and the handle seed, and the root dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand {

// MLINEs take their multiline style names, tolerances their dimension style
// names, groups and XRECORDs the names under which a dictionary lists them,
// images without a file path the path of their image definition.
void link_object_names(CadDocument& document);


// Makes the header name a root DICTIONARY: the file's, else the unowned
// dictionary with the most entries, else a new root that takes the standard
// dictionaries of the header and the dictionaries orphaned from the old root.
void settle_root_dictionary(CadDocument& document);

// The name an orphaned dictionary is filed under in a rebuilt root, from the
// objects it lists; empty when nothing tells.
std::string orphan_dictionary_name(const CadDocument& document, const Dictionary& dictionary);

// The header's model-space and paper-space block records exist: a missing one
// is made under the header's handle, or under a fresh handle when another
// record uses that one (the header, the layouts and the owners of entities
// follow). A made record gets fresh BLOCK and ENDBLK handles, its layout and
// the entities it owns. True when a record was made (or refused for its name).
bool repair_space_block_records(CadDocument& document);

// CANNOSCALE: the value text of the dictionary variable of that name, with
// its value from the SCALE object it names (paper over drawing units).
void apply_annotation_scale(CadDocument& document);

// BLOCK entities take their block record's name, base point and handle as
// owner.
void fix_block_entities(CadDocument& document);

// R13 and R14 files: every VIEWPORT takes its view settings from its "ACAD"
// MVIEW extended data, and the viewports that the VX table lists take their
// number (the position in the table's entry list) and on flag from their VX
// record.
void complete_legacy_viewports(CadDocument& document);

// Viewports of paper-space blocks without a number get the lowest free
// numbers, the layout's main viewport first; numbers end at 32767.
void number_viewports(CadDocument& document);

// Sets every entity's owner and rewrites every block record's entity list:
// grouped by owner in entity-list order, then ordered by the block's file
// order in `block_entity_order`, else by `order_map` when given. An entity's
// owner is its entry in `owner_links` (when given and not 0), else its own
// owner, else the paper-space block record for paper-space entities (when
// that record exists) and the model-space one for the others. BLOCK, ENDBLK
// and ATTRIB entities are left as they are.
void rebuild_block_entity_lists(CadDocument& document,
                                const std::unordered_map<std::uint64_t, std::uint64_t>* owner_links,
                                const std::unordered_map<std::uint64_t, std::uint64_t>* order_map);

// The handles of the modeler entities (3DSOLID, REGION, BODY, SURFACE) whose
// data lies in the data-storage section, ascending; replaces
// `acis_entity_order`.
void record_acis_entity_order(CadDocument& document);

// The build summary note, or none when no record was skipped: the handles
// processed are the handles of the handle map less the records skipped
// (catalog failures, table records and entity/object records together).
// Records that were kept whole after their reader failed are not skipped.
std::optional<std::string> build_summary_message(std::uint64_t total_handles, std::uint64_t catalog_failures,
                                                 std::uint64_t table_records_skipped,
                                                 std::uint64_t entity_object_records_skipped);

// True when the extended data of the object `handle` in `object_eed` holds a
// record of `application` whose only item is the string "NOLOAD" in any
// ASCII case.
bool has_noload_mark(const std::unordered_map<std::uint64_t, ExtendedData>& object_eed, std::uint64_t handle,
                     std::string_view application);

// The handles of the underlay definitions (PDF, DWF or DGN) for which
// `has_noload_mark` holds, ascending.
std::vector<std::uint64_t> collect_marked_underlay_definitions(const CadDocument& document,
                                                               std::string_view application);

// Removes the "NOLOAD" mark records of `application` from one object's
// extended data; the other records keep their order.
void remove_noload_marks(ExtendedData& data, std::string_view application);

// Underlay definitions marked "NOLOAD" under the "ACAD" application become
// not loaded and lose the mark from their extended data. Nothing happens when
// the application table has no "ACAD" record.
void apply_underlay_noload_marks(CadDocument& document);

// A group of segments under a 32-bit key, as the explode code keeps the
// break segments of leader lines.
struct SegmentGroup {
  std::uint32_t key = 0;
  std::vector<PointPair> segments;
};

// The segments of every group whose key is `key`, in group order and, inside
// a group, in list order.
std::vector<PointPair> collect_group_segments(const std::vector<SegmentGroup>& groups, std::uint32_t key);

// The parameter interval of each segment along the axis: t = ((P - origin) .
// axis) / divisor for both ends, clamped to [0, 1] and ordered. Intervals not
// longer than 1e-12 are left out; a divisor that is zero or not finite gives
// no intervals.
std::vector<std::pair<double, double>> segment_parameter_intervals(const std::vector<PointPair>& segments,
                                                                   const Vector3& origin, const Vector3& axis,
                                                                   double divisor);

// What the file's symbol-table records and its record catalog tell the
// symbol-table handle repair.
struct FileTableHandles {
  std::unordered_set<std::uint64_t> catalog;
  std::unordered_set<std::uint64_t> layers;
  std::unordered_set<std::uint64_t> line_types;
  std::unordered_set<std::uint64_t> text_styles;
  std::unordered_set<std::uint64_t> dim_styles;
  std::unordered_set<std::uint64_t> views;
  std::unordered_set<std::uint64_t> ucss;
  std::unordered_set<std::uint64_t> vports;
  std::unordered_set<std::uint64_t> app_ids;
  // Application-id handle -> its name upper-cased (the later record wins).
  std::unordered_map<std::uint64_t, std::string> app_id_names;
};

// Raises the handle seed above the largest handle of the file (none: an
// empty handle map) and gives every block record BLOCK and ENDBLK handles
// that nothing else uses. `file` tells which table records the later table
// repair moves (default records on a handle of the file): only those may
// share a handle with a BLOCK or ENDBLK entity read from the file.
void settle_block_handles(CadDocument& document, std::optional<std::uint64_t> largest_file_handle,
                          const FileTableHandles& file);

// True when a table record's handle is one the file gives to a record of
// another table: not 0, in the catalog and not among the table's own handles.
bool collides_with_file_handle(std::uint64_t handle, const std::unordered_set<std::uint64_t>& catalog,
                               const std::unordered_set<std::uint64_t>& own);

// True when an application id must move: its handle belongs to another file
// record, or the file gives its handle to an application id of another name.
bool application_id_needs_new_handle(const AppIdRecord& record, const FileTableHandles& file);

// Default table records that share a handle with a record of the file get
// fresh handles (the header's references follow); dimension styles that
// share a block record's handle move too; CLAYER takes the name of the layer
// `clayer_handle` names (empty when none).
void repair_table_handles(CadDocument& document, const FileTableHandles& file);

}  // namespace kestrand
