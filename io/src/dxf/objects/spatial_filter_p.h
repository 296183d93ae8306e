// The clip of a clipped block reference, read from the records the import
// kept: the INSERT's extension dictionary holds "ACAD_FILTER", that dictionary
// holds "SPATIAL", a SPATIAL_FILTER with the boundary, its plane, clipping
// flags and two transforms. An inverted clip may sit in an
// "ACAD_XREC_ROUNDTRIP" XRECORD of the filter's own extension dictionary.
// Reading only: nothing here changes the kept records.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/handle.h"
#include "vorn/geom/vec.h"

namespace vorn::io {

inline constexpr std::size_t kMaxClipBoundaryPoints = 4096;

// Kept records by handle: the position of the first record with each handle.
using RetainedObjectIndex = std::unordered_map<doc::Handle, std::size_t>;

RetainedObjectIndex index_kept_objects(std::span<const doc::KeptObject> objects);
// The kept record a handle names; null when the handle is not indexed or its
// position lies past the end of the list.
const doc::KeptObject* find_kept_object(std::span<const doc::KeptObject> objects, const RetainedObjectIndex& index,
                                        doc::Handle handle);

// A dictionary entry: the first group 3 whose text equals the key ignoring
// ASCII case (untrimmed) and that is directly followed by a group 350 or 360;
// the handle read from that group. None when there is no such entry or its
// handle text is no handle (later entries of the same name are not tried).
std::optional<doc::Handle> dictionary_entry_handle(std::span<const doc::RawGroup> groups, std::string_view key);
// The handle of the first group 102 "{ACAD_XDICTIONARY" (trimmed, ASCII case
// ignored) that is directly followed by a group 360; none when there is no such
// pair or its 360 text is no handle.
std::optional<doc::Handle> extension_dictionary_handle(std::span<const doc::RawGroup> groups);

// `count` points from the pairs of groups 10 and 20, in order; none when the
// count is above the limit, a group 10 is not directly followed by a 20, more
// pairs than `count` are found, fewer are found or a coordinate does not parse.
std::optional<std::vector<geom::Vec2>> read_boundary_points(std::span<const doc::RawGroup> groups,
                                                            std::size_t count);

// The clip an INSERT's spatial filter gives: the INSERT's handle and the clip
// to store in it (boundary in block coordinates, 2 to 4096 points).
struct SpatialFilterClip {
  doc::Handle insert;
  doc::InsertClip clip;
};

// What the lookups of earlier INSERTs found, by the handle of the record
// looked in: INSERTs that share a dictionary or a filter read it once (a file
// may point every INSERT at one large dictionary, which read per INSERT would
// take quadratic time).
struct ClipLookups {
  std::unordered_map<doc::Handle, const doc::KeptObject*> filter_dictionaries;  // by extension dictionary
  std::unordered_map<doc::Handle, const doc::KeptObject*> filters;              // by "ACAD_FILTER" dictionary
  std::unordered_map<doc::Handle, std::optional<doc::InsertClip>> clips;        // by SPATIAL_FILTER
};

// The clip the INSERT's kept records give, or none. With `lookups`, what an
// earlier call found for the same records is taken again.
std::optional<SpatialFilterClip> read_spatial_filter_clip(doc::Handle insert, const doc::RetainedRecordData& link,
                                                          std::span<const doc::KeptObject> objects,
                                                          const RetainedObjectIndex& index,
                                                          ClipLookups* lookups = nullptr);

}  // namespace vorn::io
