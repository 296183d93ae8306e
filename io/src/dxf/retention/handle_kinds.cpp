// What a handle names during the retention: entities of the drawing, symbol
// table records, blocks, OBJECTS records, the named-object dictionary and its
// entries, extension dictionaries and hard owners.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

bool is_dictionary_type(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

// The first group-2 text before the extended data, trimmed and upper-cased.
std::string upper_name(RecordTags tags) {
  for (const dxf::DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 2) return ascii_uppercase(trim_unicode_space(t.text()));
  }
  return {};
}

std::string trimmed_upper(std::string_view text) { return ascii_uppercase(trim_unicode_space(text)); }

}  // namespace

// A key without a numeric value and the handle 0 are treated alike: neither names an object.
std::optional<std::uint64_t> nonzero_handle(const HandleKey& key) {
  const auto value = key.value();
  if (!value || *value == 0) return std::nullopt;
  return value;
}

// Each group 0 starts a record whose tags run up to the next group 0, without the group 0 itself.
// Codes 0, 5, 2, 0, 8 give one record with tags 1 and 2 and one with tag 4. Tags before the first
// group 0 belong to no record. The tags are subspans, so the section's tags must outlive the
// records.
std::vector<SectionRecord> split_section_records(RecordTags tags) {
  std::vector<SectionRecord> records;
  // The value tags.size() means that no record is open yet.
  std::size_t open = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 0) continue;
    if (open < tags.size()) records.back().tags = tags.subspan(open + 1, i - open - 1);
    records.push_back({tags[i].stored_text(), i, {}});
    open = i;
  }
  // No group 0 follows the last record, so it is closed here and takes the rest of the section.
  if (open < tags.size()) records.back().tags = tags.subspan(open + 1);
  return records;
}

namespace {

// A null entity_records means the ENTITIES section is cut here; otherwise the caller's records are
// used and that section is not split again.
RetentionRecords cut_records(std::span<const dxf::DxfSection> sections,
                             const std::span<const dxf::DxfRecordView>* entity_records) {
  const auto records_of = [&](std::string_view name) {
    for (const dxf::DxfSection& s : sections)
      if (s.name == name) return split_section_records(s.tags);
    return std::vector<SectionRecord>{};
  };
  RetentionRecords r;
  r.classes = records_of("CLASSES");
  r.tables = records_of("TABLES");
  r.blocks = records_of("BLOCKS");
  if (entity_records != nullptr) {
    r.entities = *entity_records;
  } else {
    for (const dxf::DxfSection& s : sections) {
      if (s.name != "ENTITIES") continue;
      r.own_entities = dxf::split_records(s.tags, dxf::record_starts(s.tags));
      break;
    }
    // own_entities must be filled before this line, which makes the list cut here the one that
    // readers of entities see.
    r.entities = r.own_entities;
  }
  r.objects = records_of("OBJECTS");
  return r;
}

}  // namespace

RetentionRecords cut_retention_records(std::span<const dxf::DxfSection> sections) {
  return cut_records(sections, nullptr);
}

RetentionRecords cut_retention_records(std::span<const dxf::DxfSection> sections,
                                       std::span<const dxf::DxfRecordView> entity_records) {
  return cut_records(sections, &entity_records);
}

// The map points into the given records, so they must stay in place while it is used. Records
// without a handle are left out, and of several with one handle the first is found.
std::unordered_map<HandleKey, const SectionRecord*> objects_by_handle(std::span<const SectionRecord> objects) {
  std::unordered_map<HandleKey, const SectionRecord*> map;
  map.reserve(objects.size());
  for (const SectionRecord& r : objects) {
    RecordLinks links = scan_record_links(r.tags);
    if (links.handle) map.try_emplace(std::move(*links.handle), &r);
  }
  return map;
}

// When two entries share a handle, the name of the first one stays.
std::unordered_map<HandleKey, std::string> map_entry_handles(std::vector<DictionaryEntry> entries) {
  std::unordered_map<HandleKey, std::string> names;
  for (DictionaryEntry& entry : entries) names.try_emplace(std::move(entry.handle), std::move(entry.name));
  return names;
}

std::map<doc::Handle, doc::SymbolName> build_record_handles(const HandleKinds& kinds, std::size_t limit) {
  return handle_ordered_map(
      kinds.records, kinds.entities,
      [](const HandleKey& key,
         const doc::SymbolName& name) -> std::optional<std::pair<std::uint64_t, doc::SymbolName>> {
        auto entry = numeric_handle_entry(key.text(), name.type_name, name.name);
        // Keys for which no numeric entry can be made are left out of the result.
        if (!entry) return std::nullopt;
        auto& [value, kind, symbol] = *entry;
        return std::pair{value, doc::SymbolName{std::move(kind), std::move(symbol)}};
      },
      limit);
}

HandleKinds build_handle_kinds(const doc::Drawing& drawing, const RetentionRecords& records) {
  return build_handle_kinds(std::move(scan_drawing_entities(drawing).handles), records);
}

// The steps share kinds.records and add with try_emplace, so their order is a priority: a handle
// first seen on a symbol-table record keeps that meaning even if a block or dictionary entry uses
// it too. The entities are set first because the positions at the end are tested against them.
HandleKinds build_handle_kinds(EntityHandles entities, const RetentionRecords& records) {
  HandleKinds kinds;
  kinds.entities = std::move(entities);

  // Symbol-table records.
  for (const SectionRecord& r : records.tables) {
    std::string name = upper_name(r.tags);
    // Records without a name, such as ENDTAB, are skipped, but a TABLE is kept with an empty name.
    if (name.empty() && r.type_name != "TABLE") continue;
    RecordLinks links = scan_record_links(r.tags);
    if (links.handle) kinds.records.try_emplace(std::move(*links.handle), doc::SymbolName{std::string(r.type_name), std::move(name)});
  }

  // Blocks and their ends.
  std::string current_block;
  for (const SectionRecord& r : records.blocks) {
    std::string kind;
    if (r.type_name == "BLOCK") {
      // Block names are kept as written elsewhere in the import, so this one is upper-cased but not trimmed.
      const dxf::DxfTag* name = nullptr;
      for (const dxf::DxfTag& t : r.tags) {
        if (t.code == 2) {
          name = &t;
          break;
        }
      }
      // The name stays set until the next BLOCK, which is how ENDBLK gets it: a block "Door" gives
      // BLOCK/DOOR and ENDBLK/DOOR. A BLOCK without a name clears it, so its end does not take the
      // name of the block before.
      current_block = name != nullptr ? ascii_uppercase(name->text()) : std::string();
      kind = "BLOCK";
    } else if (r.type_name == "ENDBLK") {
      kind = "ENDBLK";
    } else {
      continue;
    }
    RecordLinks links = scan_record_links(r.tags);
    if (links.handle) kinds.records.try_emplace(std::move(*links.handle), doc::SymbolName{kind, current_block});
  }

  // The named-object dictionary: the first OBJECTS record when it is a dictionary.
  std::vector<DictionaryEntry> named_entries;
  if (!records.objects.empty() && is_dictionary_type(records.objects.front().type_name)) {
    const SectionRecord& root = records.objects.front();
    RecordLinks links = scan_record_links(root.tags);
    if (links.handle) {
      // Copied rather than moved, because the next line needs the handle again.
      kinds.named_dictionary = *links.handle;
      kinds.records.try_emplace(*links.handle, doc::SymbolName{"NOD", ""});
    }
    named_entries = record_links::dictionary_entries(root.tags);
    const auto by_handle = objects_by_handle(records.objects);
    // Two levels are recorded. An entry "Acad_Layout" becomes NOD/ACAD_LAYOUT, and if it is a
    // dictionary, its entry "Model" gets the kind "NOD/ACAD_LAYOUT" and the name "MODEL".
    // Dictionaries inside that one are not followed.
    for (const DictionaryEntry& entry : named_entries) {
      const std::string outer = trimmed_upper(entry.name);
      kinds.records.try_emplace(entry.handle, doc::SymbolName{"NOD", outer});
      auto inner = by_handle.find(entry.handle);
      if (inner == by_handle.end() || !is_dictionary_type(inner->second->type_name)) continue;
      const std::string kind = "NOD/" + outer;
      for (const DictionaryEntry& e : record_links::dictionary_entries(inner->second->tags))
        kinds.records.try_emplace(e.handle, doc::SymbolName{kind, trimmed_upper(e.name)});
    }
  }

  // Extension dictionaries of the modelled records.
  const auto add_extension_dictionaries = [&](const auto& list) {
    for (const auto& r : list) {
      if (r.type_name == "ENDBLK") continue;
      // Only a 102 group can hold an extension dictionary: most records have none.
      if (!has_link_groups(r.tags)) continue;
      RecordLinks links = scan_record_links(r.tags);
      if (links.handle && links.extension_dictionary)
        kinds.extension_dictionaries.try_emplace(std::move(*links.handle), std::move(*links.extension_dictionary));
    }
  };
  add_extension_dictionaries(records.tables);
  add_extension_dictionaries(records.blocks);
  add_extension_dictionaries(records.entities);

  // OBJECTS positions and hard owners. The (child, parent) pairs already
  // listed keep each child's parents unique with a look-up per group, however
  // many records own one child.
  struct PairHash {
    std::size_t operator()(const std::pair<HandleKey, HandleKey>& p) const noexcept {
      // The multiplication makes the order of the pair count. With a plain exclusive or, (a, b)
      // and (b, a) would collide, and every pair of equal keys would hash to 0.
      return p.first.hash() * 0x9E3779B97F4A7C15ull ^ p.second.hash();
    }
  };
  std::unordered_set<std::pair<HandleKey, HandleKey>, PairHash> listed_parents;
  for (std::size_t p = 0; p < records.objects.size(); ++p) {
    const SectionRecord& r = records.objects[p];
    RecordLinks links = scan_record_links(r.tags);
    if (!links.handle) continue;
    // Positions leave out handle 0 and handles that belong to an entity, and keep the first record
    // of a repeated handle. The owner links below are still gathered for such records.
    if (nonzero_handle(*links.handle) && kinds.entities.count(*links.handle) == 0)
      kinds.positions.try_emplace(*links.handle, p);
    for (const dxf::DxfTag& t : r.tags) {
      if (t.code >= 1000) break;
      // Every 360 before the extended data counts, including one inside a 102 group, so a record
      // is also listed as owner of its extension dictionary.
      if (t.code != 360) continue;
      HandleKey child(t.text());
      // The child is copied into the set because the next line moves it. If A lists C twice and B
      // lists it once, the owners of C are A and then B.
      if (listed_parents.emplace(child, *links.handle).second)
        kinds.hard_owners[std::move(child)].push_back(*links.handle);
    }
  }

  // Comes last because it empties named_entries, which the dictionary step above still reads.
  kinds.named_entries = map_entry_handles(std::move(named_entries));
  return kinds;
}

}  // namespace vorn::io
