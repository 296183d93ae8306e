// Viewport settings kept by old drawings in the "ACAD" extended data of a
// paper-space VIEWPORT: the string "MVIEW" followed by a brace group of the
// view parameters and a nested group of frozen-layer names. The readers put
// the group back into the viewport's own fields; the AC1009 writer takes the
// group with its angles in radians.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entities/extended_data.h"
#include "entities/frame_entities.h"
#include "tables/records.h"
#include "tables/table.h"

namespace kestrand {

class CadDocument;

// The first "MVIEW" string that opens a closed brace group: the index of the
// string and the index just past the "}" closing its group. A group left open
// is passed over and the search goes on after its "MVIEW".
std::optional<std::pair<std::size_t, std::size_t>> find_mview_group(const std::vector<ExtendedDataItem>& items);

// The 18 status flags of a viewport from its status word: flag i is bit i.
std::array<bool, 18> viewport_status_from_bits(std::int32_t bits);

// Each puts a well-formed MVIEW group of the viewport's "ACAD" record into its
// fields and leaves the extended data as it is; a missing, short or
// ill-typed group changes nothing. From DXF and AC1009 files the group's
// angles are radians and frozen layers are looked up by name in the layer
// table (letter case ignored); in DWG files of later releases the angles are
// degrees and the layer-name map (handle to name) is searched.
void apply_legacy_viewport_xdata_dxf(Viewport& viewport, const Table<LayerRecord>& layers);
void apply_legacy_viewport_xdata_r12(Viewport& viewport, const Table<LayerRecord>& layers);
// The DWG form looks the frozen layers' names up in an index of the
// layer-name map (handle to name) built once per document, names matched with
// ASCII letters folded.
std::unordered_map<std::string, std::uint64_t> layer_handles_by_folded_name(
    const std::unordered_map<std::uint64_t, std::string>& layer_names);
void apply_legacy_viewport_xdata_dwg(Viewport& viewport,
                                     const std::unordered_map<std::string, std::uint64_t>& layers_by_folded_name);

// True when the viewport's "ACAD" record holds a well-formed MVIEW group, the
// one the apply functions would take.
bool has_legacy_viewport_xdata(const Viewport& viewport);

// The viewport's "ACAD" record with its MVIEW group built anew for an AC1009
// file: the twist and snap angles in radians.
ExtendedDataRecord legacy_viewport_xdata_for_r12(const Viewport& viewport, const CadDocument& document);

}  // namespace kestrand
