/*
 * Changes the document in place to suit `document.version`, which must already hold the target
 * release. Viewport headers are added first; then entries are cut from the root dictionary and the
 * objects behind them leave the object map. The viewport step comes before the early returns, so
 * it also runs for a document without objects or without a root dictionary.
 */
#include "io/dwg/dwg_writer/down_level.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "io/dwg/version_class.h"

namespace kestrand {

namespace {

// R13 and R14 keep one viewport entity header (VX record) per VIEWPORT
// entity. Viewports without one get a record; an empty table first gets the
// unnamed record those files begin with. The first record made while the
// header names no current one is named "1" and becomes the current one.
void add_viewport_entity_headers(CadDocument& document) {
  std::unordered_set<std::uint64_t> listed;
  for (const auto& entry : document.vx_table) listed.insert(entry.second.viewport_entity);
  std::vector<std::pair<std::uint64_t, bool>> missing;
  for (const SharedEntity& entity : document.entities) {
    const Viewport* viewport = entity->get_if<Viewport>();
    if (viewport == nullptr || listed.count(viewport->common.handle) != 0) continue;
    // Flag 15 set and flag 17 clear means on; with both set the viewport counts as off.
    const bool on = viewport->status_flags[15] && !viewport->status_flags[17];
    missing.emplace_back(viewport->common.handle, on);
  }
  // Leaving here keeps an empty table empty: the unnamed record is made only when a viewport
  // record follows it.
  if (missing.empty()) return;
  if (document.vx_table.empty()) {
    VxRecord unnamed;
    unnamed.handle = document.take_handle();
    document.vx_table.add_disambiguated(std::move(unnamed));
  }
  for (const auto& [viewport, on] : missing) {
    VxRecord record;
    // Tested anew for each viewport, as the header handle is set further down. With two missing
    // viewports and no current header, the first becomes "1" and the second keeps the default
    // name, which `add_disambiguated` deals with.
    const bool first = document.header.viewport_header_handle == 0;
    if (first) record.name = "1";
    record.handle = document.take_handle();
    record.viewport_entity = viewport;
    record.dwg_flag_1 = on;
    if (first) document.header.viewport_header_handle = record.handle;
    document.vx_table.add_disambiguated(std::move(record));
  }
}

}  // namespace

void prepare_down_level_objects(CadDocument& document) {
  const DwgVersion target = document.version;
  if (target == DwgVersion::AC1012 || target == DwgVersion::AC1014) add_viewport_entity_headers(document);
  const bool drops_table_styles = !version_at_least(target, DwgVersion::AC1018);
  const bool knows_mleader_styles =
      version_at_least(target, DwgVersion::AC1018) && find_class(document.classes, "MLEADERSTYLE") != nullptr;
  // From AC1021 on the dictionary stays in any case. At AC1018 the class decides, and at AC1015 it
  // is dropped even when the class is present.
  const bool drops_mleader_styles = !version_at_least(target, DwgVersion::AC1021) && !knows_mleader_styles;
  if (document.objects.empty()) return;
  // This points into the object map, so handles are gathered and the entries put back before the
  // first removal changes that map.
  Dictionary* root = document.objects.find_mut_as<Dictionary>(document.header.named_objects_dictionary_handle);
  if (root == nullptr) return;
  std::vector<std::uint64_t> removed;
  std::vector<DictionaryEntry> kept;
  kept.reserve(root->entries.size());
  for (DictionaryEntry& entry : root->entries) {
    const bool drop = (drops_table_styles && entry.name == "ACAD_TABLESTYLE") ||
                      (drops_mleader_styles && entry.name == "ACAD_MLEADERSTYLE");
    if (drop) {
      removed.push_back(entry.handle);
    } else {
      kept.push_back(std::move(entry));
    }
  }
  root->entries = std::move(kept);
  for (const std::uint64_t handle : removed) {
    // The removed object is handed back by value, so its entries can still be walked. Only one
    // level is followed: objects listed by a listed object stay.
    std::optional<CadObject> object = document.objects.remove(handle);
    if (!object) continue;
    if (const Dictionary* listed = object->as<Dictionary>()) {
      for (const DictionaryEntry& entry : listed->entries) document.objects.remove(entry.handle);
    }
  }
}

}  // namespace kestrand
