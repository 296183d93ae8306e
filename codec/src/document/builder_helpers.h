// Lookup maps and numbering helpers that the document builders make over a
// document's tables and objects, and the rule by which maps from parallel
// workers are merged. Every map is built fresh; an insert of an existing key
// replaces its value, so the later source stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// Adds the pairs of `collect_group_names` to `names` (a key already present
// takes the new name); changes no object.
void collect_owned_handles(std::unordered_map<uint64_t, std::string>& names, const ObjectMap& objects);

// Walks over the object map. Each visits every object once, in the map's own
// order, and adds what it selects to the caller's output; an existing key
// takes the new value.

// MLINESTYLE handle -> its name.
void collect_mlinestyle_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out);

// IMAGEDEF handle -> its file path.
void collect_image_def_paths(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out);

// The smallest nonzero own handle of the MLINESTYLE objects named "Standard"
// (ASCII case-insensitive, equal length), or none.
std::optional<uint64_t> min_standard_mlinestyle_handle(const ObjectMap& objects);

// A LAYOUT's block record handle -> the LAYOUT's handle. Visited in handle
// order, so of two layouts of one block record the higher handle stands.
void map_block_records_to_layouts(const ObjectMap& objects, std::unordered_map<uint64_t, uint64_t>& out);

// Every handle of the map.
void collect_object_handles(const ObjectMap& objects, std::unordered_set<uint64_t>& out);

// LAYOUT handle -> its name.
void collect_layout_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out);

// Image definition handle -> a copy of its file name, for every IMAGEDEF with
// a file name; a later value under the same handle replaces the earlier one.
void collect_image_definition_file_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out);

// Every handle of `from`, inserted into `into`.
void union_handle_sets(const std::unordered_set<uint64_t>& from, std::unordered_set<uint64_t>& into);

// The first entry of the dictionary whose name equals `name` in ASCII letter case.
const DictionaryEntry* first_dictionary_entry_named(const Dictionary& dictionary, std::string_view name);

// Dictionary owner handle -> the text of the first group-code-2 text item of
// the XRECORD (looked up in `lookup`) that the dictionary's first
// "ACAD_MLATT" entry names. The XRECORD must have record flag 1 and at least
// one item; a group-code-1 item before the text gives nothing, and so does a
// first entry whose target is missing.
void collect_mlatt_texts(const ObjectMap& objects, const ObjectMap& lookup,
                         std::unordered_map<uint64_t, std::string>& out);

// Dictionary handle -> a copy of the items of the XRECORD (looked up in
// `lookup`) that the dictionary's first "ADVMATERIAL" entry names.
void collect_advmaterial_records(const ObjectMap& objects, const ObjectMap& lookup,
                                 std::unordered_map<uint64_t, std::vector<DataItem>>& out);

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

namespace builder_detail {

// Inserts (handle, number) for one record: the handle is the first pair of
// group 105 for a DIMSTYLE when `dimstyle_rule` holds, else of group 5.
template <typename Number, typename Record>
void insert_record_number(std::unordered_map<uint64_t, Number>& out, const Record& record, bool dimstyle_rule) {
  const int32_t group = dimstyle_rule && record.type_name == "DIMSTYLE" ? 105 : 5;
  for (const auto& [code, text] : record.pairs) {
    if (code != group) continue;
    const std::optional<uint64_t> handle = parse_record_handle(text);
    if (handle && record.number) out.insert_or_assign(*handle, static_cast<Number>(*record.number));
    return;
  }
}

}  // namespace builder_detail

// The handle maps take any record type with the members of `TextRecord`
// (`type_name`, `pairs` of (code, text), `number`), so a reader can hand over
// views of its own records instead of copies of their pairs.
template <typename Record = TextRecord>
std::unordered_map<uint64_t, int32_t> record_numbers_by_handle(const std::vector<Record>& records) {
  std::unordered_map<uint64_t, int32_t> out;
  for (const Record& record : records) builder_detail::insert_record_number(out, record, false);
  return out;
}

template <typename Record = TextRecord>
std::unordered_map<uint64_t, int16_t> table_record_numbers_by_handle(const std::vector<Record>& first,
                                                                     const std::vector<std::vector<Record>>& groups,
                                                                     const std::vector<Record>& last) {
  std::unordered_map<uint64_t, int16_t> out;
  for (const Record& record : first) builder_detail::insert_record_number(out, record, true);
  for (const auto& group : groups) {
    for (const Record& record : group) builder_detail::insert_record_number(out, record, true);
  }
  for (const Record& record : last) builder_detail::insert_record_number(out, record, true);
  return out;
}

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

// Moves every entry of `from` into `into`; an incoming key replaces the old
// value, so of two entries under one key the one moved last stands. `from` is
// a map of the same kind or a worker's list of (key, value) pairs; it is left
// empty.
template <typename Map, typename Entries>
  requires(!std::is_lvalue_reference_v<Entries>)
void merge_decoded_map(Map& into, Entries&& from) {
  for (auto& entry : from) into.insert_or_assign(entry.first, std::move(entry.second));
  from.clear();
}

}  // namespace kestrand
