// The entity cases of the record decoder: the entity body readers called by
// dispatch code, and the entity made from what they read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "io/dwg/record_decoder.h"

namespace kestrand {

// Reads the body of the entity record with the reader of its dispatch code and
// stores the entity in the chunk (staged pieces of complex entities go to the
// chunk's staging lists). False when the code has no reader yet.
bool decode_entity_body(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                        CadEntityCommon& common, DecodedChunk& chunk);

// The body of an AcDbSectionSymbol record: a section line with default common
// data and the values, vertices and vertex summary the record holds; none when
// the vertex count lies outside 0 to 1,000,000. Reading stops at the first
// stream error, which stays recorded in the reader for the caller.
std::optional<SectionLine> read_section_symbol(MergedReader& record);

// The rest of a class record kept for writing back: the main-stream bits from
// the current position up to the string stream (else the handle stream, else
// the end of the main data), bit-exact in chunks, and the handle references
// that follow, read relative to `reference` up to the first null handle, the
// first stream error or fewer than 8 bits left. A reader that has already
// failed gives an empty payload.
struct RawClassPayload {
  ChunkedBinaryData data;
  std::vector<ProxyObjectReference> references;
};
RawClassPayload read_raw_class_payload(MergedReader& record, std::uint64_t reference);

// The name a table handle resolves to, or the fallback.
std::string table_name_or(const std::unordered_map<std::uint64_t, std::string>& names, std::uint64_t handle,
                          std::string_view fallback);

}  // namespace kestrand
