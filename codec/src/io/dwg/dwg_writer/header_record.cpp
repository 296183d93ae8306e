/*
 * Works on a copy of the document's header and leaves the document unchanged. Control handles are
 * taken from the tables, then the root dictionary is settled, because the named dictionaries are
 * looked up in it and the multiline style search needs one of those. Later references are checked
 * against the tables, the objects or the written handles, and fall back to a default record or to
 * null. The seed and the extents come last, from what was written.
 */
#include "io/dwg/dwg_writer/header_record.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "document/builder_helpers.h"
#include "io/dxf/writer/section_writer.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

template <class T>
bool table_has_handle(const Table<T>& table, std::uint64_t handle) {
  // A null reference never counts as valid, even if some record still has handle 0.
  if (handle == 0) return false;
  return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.second.handle == handle; });
}

template <class T>
std::uint64_t handle_named(const Table<T>& table, std::string_view name) {
  const T* record = table.get(name);
  return record ? record->handle : 0;
}

// Kept when a record of the table has it, else the named record's, else 0.
template <class T>
std::uint64_t valid_or_named(const Table<T>& table, std::uint64_t handle, std::string_view name) {
  return table_has_handle(table, handle) ? handle : handle_named(table, name);
}

// The owner-less dictionary with the most entries; the larger handle between
// equal counts.
std::uint64_t choose_root_dictionary(const ObjectMap& objects) {
  std::uint64_t best = 0;
  std::size_t best_count = 0;
  for (const auto& [handle, object] : objects) {
    const Dictionary* dictionary = object.as<Dictionary>();
    if (dictionary == nullptr || dictionary->common.owner != 0) continue;
    const std::size_t count = dictionary->entries.size();
    // The test for 0 accepts the first candidate even when it has no entries. With counts 3, 5 and
    // 5 at handles 12, 32 and 49 the result is 49, in whatever order the map is walked.
    if (best == 0 || count > best_count || (count == best_count && handle > best)) {
      best = handle;
      best_count = count;
    }
  }
  return best;
}

// The first entry that matches without regard to ASCII case wins; 0 means there is none.
std::uint64_t entry_named(const Dictionary& dictionary, std::string_view name) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return entry.handle;
  }
  return 0;
}

// Besides having the right type, the object must carry the same handle it is stored under.
bool is_mline_style(const ObjectMap& objects, std::uint64_t handle) {
  const MLineStyle* style = objects.find_as<MLineStyle>(handle);
  return style != nullptr && style->common.handle == handle;
}

// Tries the header's own style, then the "standard" entry of the multiline style dictionary, then
// the fallback search over all objects. It reads the dictionary handle from `hv`, so that handle
// must be refreshed before the call.
std::uint64_t current_mline_style(const ObjectMap& objects, const HeaderVariables& hv) {
  if (hv.cmlstyle_handle != 0 && is_mline_style(objects, hv.cmlstyle_handle)) {
    return hv.cmlstyle_handle;
  }
  if (objects.empty()) return 0;
  if (const Dictionary* styles = objects.find_as<Dictionary>(hv.mlinestyle_dictionary_handle)) {
    for (const DictionaryEntry& entry : styles->entries) {
      if (!vorn::equals_ignoring_ascii_case(entry.name, "standard")) continue;
      if (is_mline_style(objects, entry.handle)) return entry.handle;
      // Only the first "standard" entry is tried; if it is no multiline style, the fallback search
      // takes over.
      break;
    }
  }
  return min_standard_mlinestyle_handle(objects).value_or(0);
}

}  // namespace

HeaderVariables prepare_header_record(const CadDocument& document, std::span<const std::uint64_t> written_handles,
                                      const std::optional<DrawingExtents>& extents) {
  HeaderVariables hv = document.header;
  const ObjectMap& objects = document.objects;

  hv.block_control_handle = document.block_records.handle;
  hv.layer_control_handle = document.layers.handle;
  hv.style_control_handle = document.text_styles.handle;
  hv.linetype_control_handle = document.line_types.handle;
  hv.view_control_handle = document.views.handle;
  hv.ucs_control_handle = document.ucss.handle;
  hv.vport_control_handle = document.vports.handle;
  hv.appid_control_handle = document.app_ids.handle;
  hv.dimstyle_control_handle = document.dim_styles.handle;

  // The root dictionary and the dictionaries it names.
  std::array<std::uint64_t*, 8> dictionaries = {&hv.group_dictionary_handle,          &hv.mlinestyle_dictionary_handle,
                                                &hv.layouts_dictionary_handle,         &hv.plotsettings_dictionary_handle,
                                                &hv.plotstyles_dictionary_handle, &hv.materials_dictionary_handle,
                                                &hv.colors_dictionary_handle,          &hv.visualstyle_dictionary_handle};
  // Paired by position with `dictionaries`, so both lists must keep the same order: name 2,
  // "ACAD_LAYOUT", fills the layouts handle.
  static constexpr std::array<std::string_view, 8> kNames = {
      "ACAD_GROUP",         "ACAD_MLINESTYLE", "ACAD_LAYOUT", "ACAD_PLOTSETTINGS",
      "ACAD_PLOTSTYLENAME", "ACAD_MATERIAL",   "ACAD_COLOR",  "ACAD_VISUALSTYLE"};
  const Dictionary* root = nullptr;
  if (objects.empty()) {
    hv.named_objects_dictionary_handle = 0;
  } else {
    // A root handle that is null or not among the objects is replaced by the best guess, which is
    // 0 when no dictionary lacks an owner.
    if (hv.named_objects_dictionary_handle == 0 || !objects.contains(hv.named_objects_dictionary_handle)) {
      hv.named_objects_dictionary_handle = choose_root_dictionary(objects);
    }
    if (hv.named_objects_dictionary_handle != 0) root = objects.find_as<Dictionary>(hv.named_objects_dictionary_handle);
  }
  // Each handle is overwritten, so a stale one does not survive: without a root, or without an
  // entry of that name, it becomes 0.
  for (std::size_t i = 0; i < dictionaries.size(); ++i) *dictionaries[i] = root ? entry_named(*root, kNames[i]) : 0;

  // A missing line type leaves the header's handle as it was. The ByLayer handle must be settled
  // here because it is the default for the current line type below.
  if (const auto* record = document.line_types.get("ByLayer")) hv.bylayer_linetype_handle = record->handle;
  if (const auto* record = document.line_types.get("ByBlock")) hv.byblock_linetype_handle = record->handle;
  if (const auto* record = document.line_types.get("Continuous")) hv.continuous_linetype_handle = record->handle;

  if (const auto* record = document.block_records.get("*Model_Space")) hv.model_space_block_handle = record->handle;

  // The header's own choice is kept only if a block record has that handle and a paper space name.
  // Next comes "*Paper_Space", then the first paper space in table order, and 0 if there is none.
  std::uint64_t paper = 0;
  for (const auto& [key, record] : document.block_records) {
    if (record.handle == hv.paper_space_block_handle && is_paper_space_name(record.name)) {
      paper = record.handle;
      break;
    }
  }
  if (paper == 0) {
    if (const auto* record = document.block_records.get("*Paper_Space")) {
      paper = record->handle;
    } else {
      for (const auto& [key, record] : document.block_records) {
        if (is_paper_space_name(record.name)) {
          paper = record.handle;
          break;
        }
      }
    }
  }
  hv.paper_space_block_handle = paper;

  if (!table_has_handle(document.layers, hv.clayer_handle)) {
    if (const auto* layer = document.layers.get("0")) hv.clayer_handle = layer->handle;
  }
  hv.textstyle_handle = valid_or_named(document.text_styles, hv.textstyle_handle, "Standard");
  hv.dimstyle_handle = valid_or_named(document.dim_styles, hv.dimstyle_handle, "Standard");
  // The default is ByLayer, through the handle refreshed above.
  if (!table_has_handle(document.line_types, hv.celtype_handle)) {
    hv.celtype_handle = hv.bylayer_linetype_handle;
  }
  hv.cmlstyle_handle = current_mline_style(objects, hv);
  // Checked against the written handles and not the object map, so a material that is in the
  // document but was not written is cleared too.
  if (hv.cmaterial_handle != 0 && std::find(written_handles.begin(), written_handles.end(),
                                            hv.cmaterial_handle) == written_handles.end()) {
    hv.cmaterial_handle = 0;
  }
  hv.dimtxsty_handle = valid_or_named(document.text_styles, hv.dimtxsty_handle, "Standard");
  // These references have no default record, so one that matches nothing becomes null; the
  // dimension line types below are treated alike.
  for (std::uint64_t* ucs : {&hv.pucs_ortho_ref_handle, &hv.ucs_ortho_ref_handle}) {
    if (*ucs != 0 && !table_has_handle(document.ucss, *ucs)) *ucs = 0;
  }
  for (std::uint64_t* line_type : {&hv.dimltype_handle, &hv.dimltex1_handle, &hv.dimltex2_handle}) {
    if (*line_type != 0 && !table_has_handle(document.line_types, *line_type)) *line_type = 0;
  }
  // The arrow blocks and UCSs the header names, as handles (null when the name
  // is empty or names no record).
  const auto block_named = [&](const std::string& name) -> std::uint64_t {
    const BlockRecord* record = name.empty() ? nullptr : document.block_records.get(name);
    return record != nullptr ? record->handle : 0;
  };
  const auto ucs_named = [&](const std::string& name) -> std::uint64_t {
    const UcsRecord* record = name.empty() ? nullptr : document.ucss.get(name);
    return record != nullptr ? record->handle : 0;
  };
  // The names decide here: handles already in the header are replaced, even by null.
  hv.dimblk_handle = block_named(hv.dimblk);
  hv.dimblk1_handle = block_named(hv.dimblk1);
  hv.dimblk2_handle = block_named(hv.dimblk2);
  hv.dimldrblk_handle = block_named(hv.dimldrblk);
  hv.ucsname_handle = ucs_named(hv.ucsname);
  hv.pucsname_handle = ucs_named(hv.pucsname);
  hv.ucsbase_handle = ucs_named(hv.ucsbase);

  std::uint64_t largest = 0;
  for (const std::uint64_t handle : written_handles) largest = std::max(largest, handle);
  // With 499 as the largest written handle, a seed of 400 becomes 500, while a seed of 500 or more
  // stays. If nothing was written, only a seed of 0 changes, to 1.
  if (hv.handseed <= largest) hv.handseed = largest + 1;

  // Without measured extents the document's own values stay.
  if (extents) {
    hv.extmin = extents->first;
    hv.extmax = extents->second;
  }
  return hv;
}

}  // namespace kestrand
