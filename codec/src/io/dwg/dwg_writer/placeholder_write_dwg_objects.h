// Stand-ins for the object writer until it lands: `new_object_writer` and
// `write_dwg_objects` with the results the file writer takes from them. The
// stand-in writes no record: the object data is empty (only the AC1018 prefix
// where the release has one) and the handle list is empty.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "core/vector3.h"
#include "document/cad_document.h"

namespace kestrand {

// One entry of the object writer's handle list: a record's handle and the
// byte offset of the record in the object data.
struct HandleOffset {
  std::uint64_t handle = 0;
  std::uint32_t offset = 0;
};

// ACIS data queued for the data-storage section, with its entity's handle.
struct ModelerDataEntry {
  std::uint64_t handle = 0;
  std::vector<std::uint8_t> data;
};

struct ObjectWriterOutput {
  std::optional<std::pair<Vector3, Vector3>> extents;
  std::vector<std::uint8_t> object_data;
  std::vector<HandleOffset> handles;
  std::vector<ModelerDataEntry> modeler_data;
  std::map<std::uint16_t, std::uint32_t> class_counts;
  bool all_encoded = true;
};

struct DwgObjectWriter {
  const CadDocument* document = nullptr;
  DwgVersion version = DwgVersion::Unknown;
};

CadResult<DwgObjectWriter> placeholder_new_object_writer(const CadDocument& document);
ObjectWriterOutput placeholder_write_dwg_objects(DwgObjectWriter writer);

}  // namespace kestrand
