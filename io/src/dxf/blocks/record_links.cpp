// Record links, dictionary entries and the import's lookup helpers.
#include "dxf/blocks/record_links_p.h"

#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Whether the tag carries stored text decides where the characters come from. Both branches copy
// the trimmed view into an owned string, so the result doesn't depend on the tag or on a
// temporary.
std::string trimmed_text(const dxf::DxfTag& t) {
  if (t.value.has_stored_text()) return std::string(trim_unicode_space(t.stored_text()));
  return std::string(trim_unicode_space(t.text()));
}

}  // namespace

// Walks the tags with one piece of state: `group` is empty outside the 102 groups and holds the
// group's name inside one. Own handle and owner are taken only outside groups, so a 330 listed
// among the reactors is never mistaken for the owner. Tags inside a group of another name are
// skipped.
RecordLinks scan_record_links(RecordTags tags) {
  RecordLinks links;
  std::optional<std::string> group;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      const std::string text = trimmed_text(t);
      if (!text.empty() && text.front() == '{') {
        // "{ACAD_REACTORS" gives "ACAD_REACTORS". Groups don't nest: a second opening tag replaces
        // the current name.
        group = text.substr(1);
        if (*group == "ACAD_REACTORS") links.has_reactor_group = true;
      } else {
        // A 102 tag that doesn't start with a brace closes the group, even one with blank text.
        group.reset();
      }
      continue;
    }
    if (!group) {
      // The first match wins for both links; later 5, 105 or 330 tags outside groups are ignored.
      if ((t.code == 5 || t.code == 105) && !links.handle) links.handle = HandleKey(t.text());
      else if (t.code == 330 && !links.owner) links.owner = HandleKey(t.text());
    } else if (*group == "ACAD_REACTORS") {
      // Inside this group the code isn't checked, so each tag's text becomes a reactor, in file
      // order and with duplicates kept.
      links.reactors.push_back(HandleKey(t.text()));
    } else if (*group == "ACAD_XDICTIONARY" && !links.extension_dictionary) {
      links.extension_dictionary = HandleKey(t.text());
    }
  }
  return links;
}

// A cheap test before a full scan. True promises no links, since a closing tag or a group of
// another name also counts.
bool has_link_groups(RecordTags tags) {
  for (const auto& t : tags) {
    if (t.code >= 1000) return false;
    if (t.code == 102) return true;
  }
  return false;
}

// Must follow the same group rules as scan_record_links, or the two would disagree on which tag is
// the record's own handle.
std::optional<std::uint64_t> record_handle_value(RecordTags tags) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      // `trimmed` is only a view, so text that isn't stored needs this named string to outlive the
      // statement.
      const std::string text = t.value.has_stored_text() ? std::string() : t.text();
      const std::string_view trimmed = trim_unicode_space(t.value.has_stored_text() ? t.stored_text() : text);
      in_group = !trimmed.empty() && trimmed.front() == '{';
      continue;
    }
    // The first such tag decides: if its text doesn't parse, the result is none and later handle
    // tags aren't tried.
    if (!in_group && (t.code == 5 || t.code == 105)) {
      // The key scan_record_links builds differs from the text only by
      // leading zeros and letter case, which do not change the value.
      return t.value.has_stored_text() ? doc::parse_hex_handle(t.stored_text()) : doc::parse_hex_handle(t.text());
    }
  }
  return std::nullopt;
}

// Pairs each name with the next handle tag. The tags 3 "A", 3 "B", 350 "1F", 360 "20" give the
// single entry B -> 1F: "A" is replaced before a handle arrives, and "20" has no name left.
std::vector<DictionaryEntry> record_links::dictionary_entries(RecordTags tags) {
  std::vector<DictionaryEntry> entries;
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 3) {
      pending = t.text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      entries.push_back({std::move(*pending), HandleKey(t.text())});
      // Moving the string out leaves the optional engaged, so without this reset the next handle
      // would gain an entry with a moved-from name.
      pending.reset();
    }
  }
  return entries;
}

bool is_proxy_class_name(std::string_view text) {
  const std::string_view t = trim_unicode_space(text);
  return equals_ignoring_ascii_case(t, "ACAD_PROXY_OBJECT") || equals_ignoring_ascii_case(t, "ACAD_PROXY_ENTITY");
}

// The number leads the tuple so that entries compare by value: hexadecimal 9 sorts before 10,
// which as text would come after it.
std::optional<std::tuple<std::uint64_t, std::string, std::string>> numeric_handle_entry(std::string_view key,
                                                                                      const std::string& a,
                                                                                      const std::string& b) {
  const auto value = doc::parse_hex_handle(key);
  if (!value || *value == 0) return std::nullopt;
  return std::tuple{*value, a, b};
}

std::unordered_set<HandleKey> find_layer_states_dictionaries(const HandleNames& entry_names) {
  std::unordered_set<HandleKey> keys;
  for (const auto& [key, name] : entry_names) {
    if (equals_ignoring_ascii_case(name, "ACAD_LAYERSTATES")) keys.insert(key);
  }
  return keys;
}

// A record gives no entry when it lacks a handle, or when its name is missing or blank and it has
// no font tag.
std::unordered_map<std::string, std::string> index_text_style_records(std::span<const dxf::DxfRecordView> records) {
  std::unordered_map<std::string, std::string> map;
  for (const auto& r : records) {
    if (r.type_name != "STYLE") continue;
    const dxf::DxfTag* handle = nullptr;
    const dxf::DxfTag* name = nullptr;
    const dxf::DxfTag* font = nullptr;
    for (const auto& t : r.tags) {
      if (t.code == 5 && !handle) handle = &t;
      else if (t.code == 2 && !name) name = &t;
      else if (t.code == 3 && !font) font = &t;
    }
    if (!handle) continue;
    std::string value;
    // Trimming only decides whether the name is blank; the stored value keeps its surrounding
    // spaces.
    if (name && !trimmed_text(*name).empty()) value = name->text();
    else if (font) value = font->text();
    else continue;
    // Handle "2f" is filed under "2F", so callers must trim and upper-case their key, but zeros in
    // front still count.
    map.insert_or_assign(ascii_uppercase(trimmed_text(*handle)), std::move(value));
  }
  return map;
}

// The positions hold only for the order of this span; sorting or removing layers afterwards makes
// the map stale.
std::unordered_map<std::string, std::size_t> index_layers_by_name(std::span<const doc::Layer> layers) {
  std::unordered_map<std::string, std::size_t> map;
  for (std::size_t i = 0; i < layers.size(); ++i) map.insert_or_assign(ascii_lowercase(layers[i].name), i);
  return map;
}

std::unordered_map<std::string, std::size_t> index_text_styles_by_name(std::span<const doc::TextStyle> styles) {
  std::unordered_map<std::string, std::size_t> map;
  for (std::size_t i = 0; i < styles.size(); ++i) map.insert_or_assign(ascii_lowercase(styles[i].name), i);
  return map;
}

std::unordered_set<std::string> linetype_name_set(std::span<const doc::Linetype> linetypes) {
  std::unordered_set<std::string> set;
  // Lookups must lower-case the name with the same ASCII rule.
  for (const auto& l : linetypes) set.insert(ascii_lowercase(l.name));
  return set;
}

std::unordered_set<std::string> layer_state_name_set(std::span<const doc::LayerState> states) {
  std::unordered_set<std::string> set;
  // Unlike the linetype set, names keep their case here, so "Plan" and "PLAN" are two members.
  for (const auto& s : states) set.insert(s.name);
  return set;
}

std::unordered_map<std::string, doc::Layer> index_layers_by_upper_name(std::span<const doc::Layer> layers) {
  std::unordered_map<std::string, doc::Layer> map;
  // Holds full copies, so later changes to the layers don't show in the map.
  for (const auto& l : layers) map.insert_or_assign(ascii_uppercase(trim_unicode_space(l.name)), l);
  return map;
}

std::unordered_map<std::string, std::string> index_block_names_by_upper_name(const doc::BlockTable& blocks) {
  std::unordered_map<std::string, std::string> map;
  map.reserve(blocks.size());
  for (const auto& [name, block] : blocks) map.insert_or_assign(ascii_uppercase(name), name);
  return map;
}

std::optional<std::string> lookup_first_present(const std::optional<std::string>& first,
                                                const std::optional<std::string>& second,
                                                const std::unordered_map<std::string, std::string>& map) {
  // A first key that is set but not in the map doesn't end the search; the second is still tried.
  for (const auto* key : {&first, &second}) {
    if (!*key) continue;
    if (auto it = map.find(**key); it != map.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> lookup_first_present(const std::optional<std::string>& first,
                                                const std::optional<std::string>& second,
                                                const HandleNames& map) {
  // The map is keyed by handle key, so the keys are looked up in that form, not by their bytes.
  for (const auto* key : {&first, &second}) {
    if (!*key) continue;
    if (auto it = map.find(HandleKey(**key)); it != map.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::int64_t> tag_int_strict(const dxf::DxfTag& tag) {
  return dxf::parse_dxf_exact_int(trimmed_text(tag));
}

}  // namespace vorn::io
