// Handle remapping: rewrites the handle members of objects through an
// old-to-new handle map. A handle that is a key of the map takes its value;
// every other handle, 0 included, stays. No list changes length or order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "objects/cad_object.h"

namespace kestrand {

// The hash of a handle map: SipHash-1-3 of the 64-bit handle under keys drawn
// afresh for every map, so handles chosen by a file cannot be made to collide
// (the identity hash of the standard library puts multiples of the bucket
// count in one bucket).
class KeyedHandleHash {
 public:
  KeyedHandleHash();
  std::size_t operator()(uint64_t handle) const noexcept;

 private:
  uint64_t k0_;
  uint64_t k1_;
};

using HandleMap = std::unordered_map<uint64_t, uint64_t, KeyedHandleHash>;

inline void remap_handle(const HandleMap& map, uint64_t& handle) {
  if (map.empty()) return;
  auto it = map.find(handle);
  if (it != map.end()) handle = it->second;
}
void remap_handle(const HandleMap& map, std::optional<uint64_t>& handle);
void remap_handles(const HandleMap& map, std::vector<uint64_t>& handles);
void remap_typed_value(const HandleMap& map, TypedValue& value);
void remap_data_items(const HandleMap& map, std::vector<DataItem>& items);
void remap_generic(const HandleMap& map, GenericData& data);

void remap_field_handles(Field& field, const HandleMap& map);
void remap_field_list_handles(FieldList& field_list, const HandleMap& map);
// The five references of a TABLECONTENT format record (text style, then the top,
// right, bottom and left border linetypes), then each further border's linetype.
void remap_cell_style_handles(TableFormat& format, const HandleMap& map);
void remap_table_content_handles(TableContent& table_content, const HandleMap& map);
// A visibility-parameter record; its own handle follows the map too.
void remap_handles(VisibilityParameterRecord& record, const HandleMap& map);
void remap_block_evaluation_handles(BlockEvaluationObject& object, const HandleMap& map);
void remap_associative_handles(AssociativeObject& object, const HandleMap& map);
void remap_extended_object_handles(ExtendedObject& object, const HandleMap& map);

// Rewrites every handle member of the object that follows renumbered objects:
// the owner, reactors, extension dictionary and payload references.
void remap_object_handles(CadObject& object, const HandleMap& map);

}  // namespace kestrand
