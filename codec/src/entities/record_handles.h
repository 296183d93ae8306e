// Handle remapping of round-trip records, the collection of reference handles
// and the scan of a preservation key's values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "objects/cad_object.h"

namespace kestrand {

// Rewrites the handles of a loft round-trip object record, field by field: the
// handle, the two handle lists, the optional handle, then the optional handle of
// each entry (read through `entry_handle`). A handle the map lacks stays.
template <class HandleMap, class Entry, class EntryHandle>
void remap_object_record_handles(std::uint64_t& handle, std::vector<std::uint64_t>& first_list,
                                 std::vector<std::uint64_t>& second_list, std::optional<std::uint64_t>& optional_handle,
                                 std::vector<Entry>& entries, EntryHandle entry_handle, const HandleMap& map) {
  const auto remap = [&map](std::uint64_t& value) {
    const auto it = map.find(value);
    if (it != map.end()) value = it->second;
  };
  remap(handle);
  for (auto& value : first_list) remap(value);
  for (auto& value : second_list) remap(value);
  if (optional_handle) remap(*optional_handle);
  for (auto& entry : entries) {
    std::optional<std::uint64_t>& value = entry_handle(entry);
    if (value) remap(*value);
  }
}

// The handles of the items that hold a handle under group code 330, in order.
std::vector<std::uint64_t> collect_reference_handles(std::span<const DataItem> items);

// Walks a list of group values from the first text value
// "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE" on (that value first).
class PreservationKeyScan {
 public:
  explicit PreservationKeyScan(std::span<const DataItem> items);
  // The next value, or none at the end (or when the key is missing).
  const DataItem* next();
  // The n-th next value (n = 0 is the next one), or none.
  const DataItem* nth(std::size_t n);

 private:
  std::span<const DataItem> m_items;
  std::size_t m_position;
};

}  // namespace kestrand
