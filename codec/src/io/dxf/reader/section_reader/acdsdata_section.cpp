// ACDSDATA section reader.
#include "io/dxf/reader/section_reader/acdsdata_section.h"

#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/group_values.h"
#include "support/acis_model.h"

namespace kestrand {

namespace {

// Gathers binary modeler data by handle while the section is read and gives it to the document's
// entities once the loop has ended. Each record's name, handle and byte chunks build up in one
// state, which a 0 pair or the end of the stream closes. Finished records wait in a list, so no
// entity changes while pairs are still being read.
struct AcdsRecordState {
  bool asm_data = false;
  std::optional<std::uint64_t> handle;
  std::vector<std::uint8_t> data;
};

void store_acds_bytes(AcisData& acis, std::vector<std::uint8_t> bytes) {
  acis.sab_data = std::move(bytes);
  acis.version = 2;
  acis.is_binary = true;
}

// Gives the bytes to the entity of that handle when it is a solid, region,
// body or surface; the first three also load their model.
void attach_acds_record(CadDocument& document, std::uint64_t handle, std::vector<std::uint8_t> bytes) {
  CadEntity* entity = document.entity_mut(handle);
  if (entity == nullptr) return;
  // A surface only stores the bytes; no model is loaded and no point is set for it.
  if (Surface* surface = entity->get_if<Surface>()) {
    store_acds_bytes(surface->acis, std::move(bytes));
    return;
  }
  ModelerGeometry* geometry = nullptr;
  if (Solid3D* solid = entity->get_if<Solid3D>()) geometry = solid;
  if (Region* region = entity->get_if<Region>()) geometry = region;
  if (Body* body = entity->get_if<Body>()) geometry = body;
  if (geometry == nullptr) return;
  store_acds_bytes(geometry->acis, std::move(bytes));
  // The checked load goes first and the plain one runs only when it gives no point. If both give
  // none, the entity keeps its old point.
  std::optional<Vector3> model = load_acis_model_checked(geometry->acis);
  if (!model) model = load_acis_model(geometry->acis);
  if (model) geometry->point = *model;
}

}  // namespace

CadResult<void> read_acdsdata_section(DxfPairStream& stream, CadDocument& document) {
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> found;
  AcdsRecordState record;
  const auto end_record = [&] {
    // A record counts only with the ASM_Data name, some bytes and a handle; otherwise it is
    // dropped silently.
    if (record.asm_data && !record.data.empty() && record.handle) {
      found.emplace_back(*record.handle, std::move(record.data));
    }
    record = AcdsRecordState();
  };
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) {
      end_record();
      break;
    }
    if (pair->code == 0) {
      end_record();
      if (pair->text == "ENDSEC") break;
    } else if (pair->code == 2) {
      record.asm_data = pair->text == "ASM_Data";
    } else if (pair->code == 310) {
      // Bytes that come before the name pair are skipped, since the flag is still off.
      if (record.asm_data) append_hex_bytes(record.data, pair->text);
    } else if (pair->code == 320) {
      if (const auto handle = parse_handle_text(pair->text)) record.handle = *handle;
    }
  }
  // When two records share a handle, the later one's bytes replace the earlier one's.
  for (auto& [handle, bytes] : found) attach_acds_record(document, handle, std::move(bytes));
  return {};
}

}  // namespace kestrand
