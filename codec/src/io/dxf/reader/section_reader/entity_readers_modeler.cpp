// The ACIS modeler geometry of 3DSOLID, REGION and BODY entities, and their
// readers.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "support/acis_model.h"

namespace kestrand {

// Collects the ACIS text, the common properties and a few extra values of a modeler entity into
// one ModelerGeometryData, from which the two readers below each fill a Solid3D. The text grows
// pair by pair during the loop and is decoded once the loop is over, because its format number in
// group 70 may arrive after the text. A failed read returns at once, so no half-filled solid
// leaves these functions.
CadResult<ModelerGeometryData> read_modeler_geometry(DxfPairStream& stream) {
  ModelerGeometryData data;
  std::string sat;
  std::uint8_t format_version = 1;
  KESTRAND_TRY(read_entity_pairs(stream, data.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1:
        sat += pair.text;
        // Each piece ends in a newline so that a following group 3 can remove it and join on: "ab"
        // in group 1 and "cd" in group 3 give "abcd" and one newline.
        sat.push_back('\n');
        return true;
      case 3:
        // A continuation of the previous line.
        if (!sat.empty() && sat.back() == '\n') sat.pop_back();
        sat += pair.text;
        sat.push_back('\n');
        return true;
      case 2: data.group_2_text = pair.text; return true;
      case 8: data.common.layer = std::string_view(pair.text); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) data.common.color = *color;
        return true;
      case 70:
        // Only the low byte counts, so 257 is taken as 1. Without a readable group 70 the starting
        // value 1 stays and the text is decoded.
        if (const auto version = pair_as_int16(pair)) format_version = static_cast<std::uint8_t>(*version & 0xFF);
        return true;
      case 350: {
        const std::uint64_t handle = parse_hex_u64(pair.text);
        data.history_handle = handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
        return true;
      }
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) data.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  // The pair streams have already turned caret sequences back into characters.
  if (format_version == 1 && !sat.empty()) sat = decode_dxf_acis_text(sat, false);
  data.sat_text = sat_text_body(sat);
  return data;
}

// Group 2 is read by the shared function but not carried over here; read_solid3d_entity keeps it
// as modeler_id.
CadResult<Solid3D> read_region_or_body_entity(DxfPairStream& stream) {
  ModelerGeometryData data = KESTRAND_TRY(read_modeler_geometry(stream));
  Solid3D solid;
  solid.common = std::move(data.common);
  solid.history_handle = data.history_handle;
  solid.acis.sat_text = std::move(data.sat_text);
  return solid;
}

CadResult<Solid3D> read_solid3d_entity(DxfPairStream& stream) {
  ModelerGeometryData data = KESTRAND_TRY(read_modeler_geometry(stream));
  Solid3D solid;
  solid.common = std::move(data.common);
  solid.history_handle = data.history_handle;
  solid.modeler_id = std::move(data.group_2_text);
  // The format number stays 1 whatever group 70 said.
  solid.acis.sat_text = std::move(data.sat_text);
  return solid;
}

}  // namespace kestrand
