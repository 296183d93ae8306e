// Document services: export preparation (table keys and missing handles).
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

// Brings the document's tables into a state fit for export: keys are rebuilt after renames,
// references by name follow the new names, and entries with handle 0 get a handle. Two const
// queries tell whether either step is needed. This visitor fixes the table order, and with it the
// order in which handles are given out. rekey_tables spells out the same ten tables itself, so a
// new table must be added in both places.
template <typename F>
void for_each_table_in_export_order(CadDocument& d, F&& f) {
  f(d.layers);
  f(d.line_types);
  f(d.text_styles);
  f(d.dim_styles);
  f(d.app_ids);
  f(d.views);
  f(d.vports);
  f(d.ucss);
  f(d.vx_table);
  f(d.block_records);
}

// The cast selects the overload above, which keeps a single list of tables; the lambda hands each
// table on as const, so f cannot change it.
template <typename F>
void for_each_table_in_export_order(const CadDocument& d, F&& f) {
  for_each_table_in_export_order(const_cast<CadDocument&>(d), [&f](const auto& table) { f(table); });
}

using RenameMap = std::unordered_map<std::string, std::string>;

}  // namespace

template <typename T>
RenameMap build_rename_map(const std::vector<std::pair<std::string, std::string>>& renamed, const Table<T>& table) {
  RenameMap map;
  for (const auto& [old_key, current_name] : renamed) {
    // Only the part before a NUL character counts as the old name. Without a NUL, find gives npos
    // and substr takes the whole key.
    std::string old_name = old_key.substr(0, old_key.find('\0'));
    // If A became B and another record is now called A, references to A still have a target and
    // must not be moved to B.
    if (table.contains(old_name)) continue;
    // The new name has the same key as the old one, so references still resolve.
    if (name_key(current_name) == old_name) continue;
    map.insert_or_assign(std::move(old_name), current_name);
  }
  return map;
}

bool CadDocument::tables_need_rekey() const {
  bool stale = false;
  for_each_table_in_export_order(*this, [&stale](const auto& table) {
    if (!stale && table.has_stale_keys()) stale = true;
  });
  return stale;
}

// Returns the number of rebuilt keys over all tables. The rebuilds come first because
// build_rename_map asks the rebuilt tables which old names are still taken. Only layer, line type
// and text style renames are kept for following references.
size_t CadDocument::rekey_tables() {
  auto layer_renames = layers.rebuilt();
  auto line_type_renames = line_types.rebuilt();
  auto text_style_renames = text_styles.rebuilt();
  size_t sum = layer_renames.size() + line_type_renames.size() + text_style_renames.size();
  sum += dim_styles.rebuilt().size();
  sum += app_ids.rebuilt().size();
  sum += views.rebuilt().size();
  sum += vports.rebuilt().size();
  sum += ucss.rebuilt().size();
  sum += vx_table.rebuilt().size();
  sum += block_records.rebuilt().size();
  if (sum == 0) return 0;

  RenameMap layer_map = build_rename_map(layer_renames, layers);
  RenameMap line_type_map = build_rename_map(line_type_renames, line_types);
  RenameMap text_style_map = build_rename_map(text_style_renames, text_styles);
  if (layer_map.empty() && line_type_map.empty() && text_style_map.empty()) return sum;

  auto follow = [](const RenameMap& map, std::string& name) {
    if (map.empty()) return false;
    auto it = map.find(name_key(name));
    if (it == map.end()) return false;
    name = it->second;
    return true;
  };
  follow(layer_map, header.clayer);
  follow(line_type_map, header.celtype);
  follow(text_style_map, header.textstyle);

  for (SharedEntity& slot : entities) {
    // Names are looked up through the shared entity first; make_entity_unique runs only on a hit,
    // so entities without a renamed layer or line type stay shared.
    const CadEntityCommon& common = slot->common();
    const RenameMap::const_iterator no_hit = layer_map.end();
    auto layer_hit = layer_map.empty() ? no_hit : layer_map.find(name_key(common.layer));
    auto line_type_hit = line_type_map.empty() ? line_type_map.end() : line_type_map.find(name_key(common.linetype));
    bool layer_found = layer_hit != layer_map.end();
    bool line_type_found = line_type_hit != line_type_map.end();
    if (!layer_found && !line_type_found) continue;
    CadEntityCommon& changed = make_entity_unique(slot).common_mut();
    if (layer_found) changed.layer = layer_hit->second;
    if (line_type_found) changed.linetype = line_type_hit->second;
    // The entity must not keep a raw_record from before the name change.
    changed.raw_record.reset();
  }
  if (!line_type_map.empty()) {
    // Layers name their line type too. Their own names do not change here, so the keys just
    // rebuilt stay valid.
    for (size_t i = 0; i < layers.size(); ++i) follow(line_type_map, layers.record_keeping_keys(i).line_type);
  }
  return sum;
}

bool CadDocument::has_unassigned_handles() const {
  bool missing = false;
  for_each_table_in_export_order(*this, [&missing](const auto& table) {
    if (missing) return;
    for (const auto& entry : table) {
      if (entry.second.handle == 0) {
        missing = true;
        return;
      }
    }
  });
  return missing;
}

void CadDocument::assign_missing_handles() {
  for_each_table_in_export_order(*this, [this](auto& table) {
    // Positions are gathered by reading, so a table with nothing missing is not opened for change.
    // Handles 5, 0, 7, 0 give positions 1 and 3, which take the next two handles in that order.
    std::vector<size_t> missing;
    for (size_t i = 0; i < table.size(); ++i) {
      if (table.entries()[i].second.handle == 0) missing.push_back(i);
    }
    // The handle changes, so the table's revision must move.
    if (!missing.empty()) {
      auto& entries = table.entries_mut();
      for (size_t i : missing) entries[i].second.handle = take_handle();
    }
  });
}

}  // namespace kestrand
