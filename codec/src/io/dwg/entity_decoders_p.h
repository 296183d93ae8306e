// Helpers the entity cases of the record decoder share, and the case groups
// the dispatch in entity_decoders.cpp calls in turn. Each group returns false
// for a dispatch code that is not one of its own.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "io/dwg/entity_decoders.h"

namespace kestrand::entity_decoding {

template <class Kind>
void push_decoded_entity(DecodedChunk& chunk, Kind&& entity) {
  chunk.entities.push_back(allocate_entity(chunk.arena, std::forward<Kind>(entity)));
}

// An ATTRIB waits under its owner's handle until the builder attaches it to its INSERT.
inline void push_staged_attribute(std::vector<std::pair<std::uint64_t, Attrib>>& attributes_by_owner,
                                  std::uint64_t owner, Attrib attrib) {
  attributes_by_owner.emplace_back(owner, std::move(attrib));
}

// One MESH record whose faces were cut by the reader's face budget.
inline void push_mesh_budget_event(DecodedChunk& chunk, std::uint64_t handle, std::string message) {
  chunk.mesh_budget_events.emplace_back(handle, std::move(message));
}

inline std::string block_name_for_handle(const DecodeContext& context, std::uint64_t handle) {
  return table_name_or(context.names->block_records, handle, fmt::format("*U{}", handle));
}

inline std::string text_style_name_for_handle(const DecodeContext& context, std::uint64_t handle) {
  return table_name_or(context.names->text_styles, handle, "Standard");
}

inline std::string dimension_style_name_for_handle(const DecodeContext& context, std::uint64_t handle) {
  return table_name_or(context.names->dim_styles, handle, "Standard");
}

// A handle kept only when it is not zero.
inline std::optional<std::uint64_t> non_zero(std::uint64_t handle) {
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

// The number of handle references the record can still hold (each takes at
// least one byte), so that a corrupt count never sizes an allocation.
inline std::size_t handle_room(const MergedReader& record) { return record.handle_bits_remaining() / 8; }

// Reads `count` handle references (a negative count reads none, and no more
// than `limit`); zero handles are dropped unless `keep_zero`. Stops at the
// first stream failure.
inline std::vector<std::uint64_t> read_handle_list(MergedReader& record, std::int64_t count, std::int64_t limit,
                                                   bool keep_zero) {
  std::vector<std::uint64_t> handles;
  count = std::clamp<std::int64_t>(count, 0, limit);
  if (count == 0) return handles;
  handles.reserve(std::min(static_cast<std::size_t>(count), handle_room(record)));
  for (std::int64_t i = 0; i < count && !record.any_failed(); ++i) {
    const std::uint64_t handle = record.read_handle_reference();
    if (handle != 0 || keep_zero) handles.push_back(handle);
  }
  return handles;
}

// The SPLINE entity of a spline body (also used for splines inside other records).
Spline spline_from_record(SplineRecord& record);

// The MTEXT entity of an MTEXT body, with its values brought into range.
MText mtext_from_record(const DecodeContext& context, const MTextRecord& record, CadEntityCommon common);

// The MTEXT embedded in a multi-line attribute or a position marker: default
// common data (layer "0"), the style name resolved by handle.
MText build_embedded_mtext(const DecodeContext& context, const MTextRecord& record);
inline void build_embedded_mtext_into(OwnedBox<MText>& target, const DecodeContext& context,
                                      const MTextRecord& record) {
  target = build_embedded_mtext(context, record);
}

// The case groups, one per file.
bool decode_polyline_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                            CadEntityCommon& common, DecodedChunk& chunk);
bool decode_dimension_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                             CadEntityCommon& common, DecodedChunk& chunk);
bool decode_curve_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         CadEntityCommon& common, DecodedChunk& chunk);
bool decode_annotation_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                              CadEntityCommon& common, DecodedChunk& chunk);
bool decode_frame_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         CadEntityCommon& common, DecodedChunk& chunk);
bool decode_modeler_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                           CadEntityCommon& common, DecodedChunk& chunk);
bool decode_extended_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                            CadEntityCommon& common, DecodedChunk& chunk);

}  // namespace kestrand::entity_decoding
