// Lookup maps and numbering helpers that the document builders make over a
// document's tables and objects, and the rule by which maps from parallel
// workers are merged. Every map is built fresh; an insert of an existing key
// replaces its value, so the later source stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand {

std::unordered_map<uint64_t, std::string> dim_style_names_by_handle(const Table<DimStyleRecord>& table);
std::unordered_map<uint64_t, std::string> app_id_names_by_handle(const Table<AppIdRecord>& table);
std::unordered_map<uint64_t, std::string> layer_names_by_handle(const Table<LayerRecord>& table);

// GROUP handle -> the name of the dictionary entry that refers to it.
// Dictionaries are visited in handle order, so the one with the highest
// handle names a group that two dictionaries list.
std::unordered_map<uint64_t, std::string> collect_group_names(const ObjectMap& objects);

// Block record handle -> the handles of its VIEWPORT entities, in order.
std::unordered_map<uint64_t, std::vector<uint64_t>> viewports_by_block_record(const CadDocument& document);

// Viewport entity handle -> (16-bit number, flag) from the VX records.
std::unordered_map<uint64_t, std::pair<uint16_t, uint8_t>> vx_viewport_numbers(const std::vector<uint64_t>& handles,
                                                                             uint16_t start,
                                                                             const Table<VxRecord>& vx_table);

// Anonymous block names of two bytes ("*U") get the running number.
std::unordered_map<uint64_t, std::string> number_anonymous_blocks(
    const std::vector<uint64_t>& handles, const std::unordered_map<uint64_t, std::string>& names, uint64_t start);

// A text record of the R12 reader: type name, group pairs and its number.
struct TextRecord {
  std::string type_name;
  std::vector<std::pair<int32_t, std::string>> pairs;
  std::optional<int64_t> number;
};

// A handle text: optional "+", then at most 16 significant hexadecimal digits.
std::optional<uint64_t> parse_record_handle(std::string_view text);

std::unordered_map<uint64_t, int32_t> record_numbers_by_handle(const std::vector<TextRecord>& records);
std::unordered_map<uint64_t, int16_t> table_record_numbers_by_handle(const std::vector<TextRecord>& first,
                                                                     const std::vector<std::vector<TextRecord>>& groups,
                                                                     const std::vector<TextRecord>& last);

// A decoded record of the R12 reader: its 32-bit key and flag byte.
struct DecodedRecordKey {
  uint32_t key = 0;
  uint8_t flag = 0;
};
std::unordered_map<uint32_t, uint32_t> record_ordinals(const std::vector<std::optional<DecodedRecordKey>>& first,
                                                       const std::vector<std::optional<DecodedRecordKey>>& second,
                                                       const std::vector<std::optional<DecodedRecordKey>>& third,
                                                       uint32_t start);

// The class record the first time its name is used, else none.
std::optional<DxfClass> first_use_of_class(std::string_view name, const ClassCollection& classes,
                                           std::unordered_set<std::string>& used);

// Copies every object of `from` whose handle is a key of `selected` whole into
// `into` under its handle; an object already there under that handle is
// replaced.
template <typename SelectedMap>
void copy_listed_objects(const ObjectMap& from, const SelectedMap& selected, ObjectMap& into) {
  if (selected.empty()) return;
  for (const auto& [handle, object] : from) {
    if (selected.count(handle) != 0) into.insert(handle, object);
  }
}

// Moves every entry of `from` into `into`; an incoming key replaces the old value.
template <typename Map>
void merge_decoded_map(Map& into, Map&& from) {
  for (auto& entry : from) into.insert_or_assign(entry.first, std::move(entry.second));
  from.clear();
}

}  // namespace kestrand
