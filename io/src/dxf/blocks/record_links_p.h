// Links of raw DXF records (own handle, owner, reactors, extension
// dictionary), dictionary entries, and the small lookups the import's passes
// share: handle keys, proxy class names, handle-ordered maps, joins through
// key texts, and the name indexes of the import.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

using RecordTags = std::span<const dxf::DxfTag>;

// The links of one raw record (its tags after the group-0 tag), each read once.
struct RecordLinks {
  std::vector<HandleKey> reactors;
  std::optional<HandleKey> handle;
  std::optional<HandleKey> owner;
  std::optional<HandleKey> extension_dictionary;
  bool has_reactor_group = false;
};

struct DictionaryEntry {
  std::string name;    // the group-3 text as read
  HandleKey handle;    // the following 350 or 360
};

// Reads the links up to the first group code of 1000 or more.
RecordLinks scan_record_links(RecordTags tags);
// Whether a group-102 tag comes before the first group code of 1000 or more:
// without one a record has no reactors and no extension dictionary.
bool has_link_groups(RecordTags tags);
// The value of the handle scan_record_links reads as the record's own (the
// first group 5 or 105 outside the 102 groups), without reading the other
// links; none when missing or not a hexadecimal handle.
std::optional<std::uint64_t> record_handle_value(RecordTags tags);
// The named entries of a dictionary record, in tag order, up to the extended
// data. In a namespace of its own: the entity reader has a walk of the same
// name and argument that does not stop at the extended data.
namespace record_links {
std::vector<DictionaryEntry> dictionary_entries(RecordTags tags);
}  // namespace record_links
// "ACAD_PROXY_OBJECT" or "ACAD_PROXY_ENTITY" after trimming, ASCII case ignored.
bool is_proxy_class_name(std::string_view text);
// (value, a, b) when the key is a non-zero hexadecimal handle.
std::optional<std::tuple<std::uint64_t, std::string, std::string>> numeric_handle_entry(std::string_view key,
                                                                                      const std::string& a,
                                                                                      const std::string& b);
// The keys (handle key -> entry name) whose name is exactly "ACAD_LAYERSTATES"
// ignoring ASCII case (not trimmed).
std::unordered_set<HandleKey> find_layer_states_dictionaries(const HandleNames& entry_names);

// Entity handle -> the definition its key names, for each (handle, key) pair
// of `references`; pairs without a definition give nothing, and of two pairs
// for one handle the later visited wins. The result points into
// `definitions` instead of copying: many references to one definition with a
// long path would otherwise multiply that path.
template <typename References, typename Definitions>
std::unordered_map<doc::Handle, const typename Definitions::mapped_type*> join_through_key(
    const References& references, const Definitions& definitions) {
  std::unordered_map<doc::Handle, const typename Definitions::mapped_type*> out;
  for (const auto& [handle, key] : references) {
    auto it = definitions.find(key);
    if (it != definitions.end()) out.insert_or_assign(handle, &it->second);
  }
  return out;
}

// --- Lookup helpers of the import --------------------------------------------

// STYLE handle (trimmed, upper-cased) -> its name, or its font file when the
// name is blank; later records replace earlier ones.
std::unordered_map<std::string, std::string> index_text_style_records(std::span<const dxf::DxfRecordView> records);
// Lower-cased name -> position; the later record of a name wins.
std::unordered_map<std::string, std::size_t> index_layers_by_name(std::span<const doc::Layer> layers);
std::unordered_map<std::string, std::size_t> index_text_styles_by_name(std::span<const doc::TextStyle> styles);
std::unordered_set<std::string> linetype_name_set(std::span<const doc::Linetype> linetypes);
std::unordered_set<std::string> layer_state_name_set(std::span<const doc::LayerState> states);
// Trimmed, upper-cased name -> the layer; the later layer of a name wins.
std::unordered_map<std::string, doc::Layer> index_layers_by_upper_name(std::span<const doc::Layer> layers);
// Upper-cased (untrimmed) block name -> the name as stored; of names
// differing only in case, the last in byte order wins.
std::unordered_map<std::string, std::string> index_block_names_by_upper_name(const doc::BlockTable& blocks);
// The value of the first given key found in the map.
std::optional<std::string> lookup_first_present(const std::optional<std::string>& first,
                                                const std::optional<std::string>& second,
                                                const std::unordered_map<std::string, std::string>& map);
// The same over the import's handle-to-name maps, whose keys are handle keys.
std::optional<std::string> lookup_first_present(const std::optional<std::string>& first,
                                                const std::optional<std::string>& second,
                                                const HandleNames& map);
// The trimmed text as a signed decimal: one optional sign, digits only, in range.
std::optional<std::int64_t> tag_int_strict(const dxf::DxfTag& tag);

}  // namespace vorn::io
