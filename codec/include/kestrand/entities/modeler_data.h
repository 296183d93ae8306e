// The modeler data that REGION, 3DSOLID, BODY, the surfaces and the
// solid-history records carry: the ACIS data, the wireframe and silhouettes and
// the material entries, as read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/vector3.h"
#include "kestrand/entities/modeler_entities.h"

namespace kestrand {

struct ModelerMaterialEntry {
  std::uint32_t first_index = 0;
  std::uint32_t second_index = 0;
  std::uint64_t material = 0;
  bool has_material = false;  // the handle is not 0
};

// The modeler data REGION, 3DSOLID, BODY, the surfaces and solid-history
// records begin with, in reading order.
struct ModelerData {
  bool acis_empty = false;
  std::uint16_t version = 0;  // 1 SAT, else SAB; 0 without ACIS data
  bool binary = false;        // the SAB bytes are the current form
  std::string sat_text;
  std::vector<std::uint8_t> sab_bytes;
  bool wireframe_present = false;
  bool point_present = false;
  Vector3 point;
  std::uint32_t isoline_count = 0;
  bool wires_present = false;
  std::vector<ModelerWire> wires;
  std::vector<ModelerSilhouette> silhouettes;
  bool trailing_acis_empty = false;
  std::optional<AcisData> trailing_acis;
  std::vector<ModelerMaterialEntry> materials;  // AC1021 and later
  bool guid_flag = false;                       // AC1027 and later
  std::uint32_t guid_data1 = 0;
  std::uint16_t guid_data2 = 0;
  std::uint16_t guid_data3 = 0;
  std::array<std::uint8_t, 8> guid_data4{};
  std::uint32_t guid_trailer = 0;
};

// The ACIS data of modeler data in the form the ACIS writers take: data read
// without a payload of its own (version 0) gives what trailed it.
inline AcisData acis_data_of(const ModelerData& data) {
  if (data.version == 0 && data.trailing_acis) return *data.trailing_acis;
  AcisData acis;
  acis.is_binary = data.binary;
  acis.version = data.binary ? 2 : 1;
  acis.sat_text = data.sat_text;
  acis.sab_data = data.sab_bytes;
  return acis;
}

}  // namespace kestrand
