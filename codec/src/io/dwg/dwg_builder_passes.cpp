#include "io/dwg/dwg_builder_passes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/base/text.h"

namespace kestrand {

void link_object_names(CadDocument& document) {
  std::unordered_map<std::uint64_t, std::string> mline_styles;
  std::unordered_map<std::uint64_t, std::string> image_paths;
  std::vector<std::pair<std::uint64_t, std::string>> group_names;
  for (const auto& [handle, object] : document.objects) {
    if (const auto* style = object.as<MLineStyle>()) {
      mline_styles.emplace(handle, style->name);
    } else if (const auto* image = object.as<ImageDefinition>()) {
      image_paths.emplace(handle, image->file_name);
    } else if (const auto* dictionary = object.as<Dictionary>()) {
      for (const DictionaryEntry& entry : dictionary->entries) {
        if (document.objects.find_as<Group>(entry.handle)) group_names.emplace_back(entry.handle, entry.name);
      }
    }
  }
  // Sorted, so a group listed under several names takes the same one on
  // every run.
  std::sort(group_names.begin(), group_names.end());
  for (auto& [handle, name] : group_names) document.objects.find_mut_as<Group>(handle)->name = std::move(name);
  std::unordered_map<std::uint64_t, std::string> dim_styles;
  for (const auto& entry : document.dim_styles) dim_styles.emplace(entry.second.handle, entry.second.name);
  if (!mline_styles.empty() || !image_paths.empty() || !dim_styles.empty()) {
    for (SharedEntity& slot : document.entities) {
      if (const auto* mline = slot->get_if<MLine>()) {
        if (!mline->style_handle) continue;
        const auto it = mline_styles.find(*mline->style_handle);
        if (it != mline_styles.end()) make_entity_unique(slot).get_if<MLine>()->mline_style_name = it->second;
      } else if (const auto* tolerance = slot->get_if<Tolerance>()) {
        const auto it = dim_styles.find(tolerance->dimension_style_handle);
        if (it != dim_styles.end()) make_entity_unique(slot).get_if<Tolerance>()->dimension_style_name = it->second;
      } else if (const auto* image = slot->get_if<RasterImage>()) {
        if (!image->file_path.empty() || !image->image_def_handle) continue;
        const auto it = image_paths.find(*image->image_def_handle);
        if (it != image_paths.end()) make_entity_unique(slot).get_if<RasterImage>()->file_path = it->second;
      }
    }
  }
  document.sorted_object_entries();
}

void settle_block_handles(CadDocument& document, std::optional<std::uint64_t> largest_file_handle) {
  HeaderVariables& header = document.header;
  if (largest_file_handle) {
    header.handseed = std::max(header.handseed, *largest_file_handle == UINT64_MAX ? *largest_file_handle
                                                                                  : *largest_file_handle + 1);
  } else if (header.handseed == 0) {
    header.handseed = 1;
  }
  std::unordered_set<std::uint64_t> used;
  used.reserve(document.objects.size() + document.entities.size() + 64);
  for (const auto& entry : document.objects) used.insert(entry.first);
  for (const SharedEntity& entity : document.entities) {
    if (!entity->is<Block>() && !entity->is<BlockEnd>()) used.insert(entity->common().handle);
  }
  const auto add_table = [&](const auto& table) {
    used.insert(table.handle);
    for (const auto& entry : table) used.insert(entry.second.handle);
  };
  add_table(document.block_records);
  add_table(document.layers);
  add_table(document.text_styles);
  add_table(document.line_types);
  add_table(document.views);
  add_table(document.ucss);
  add_table(document.vports);
  add_table(document.app_ids);
  add_table(document.dim_styles);
  add_table(document.vx_table);
  std::uint64_t counter = header.handseed == 0 ? 1 : header.handseed;
  const auto settle = [&](std::uint64_t& handle) {
    if (handle != 0 && used.insert(handle).second) return;
    while (used.count(counter) != 0 && counter != UINT64_MAX) ++counter;
    handle = counter;
    used.insert(counter);
    if (counter != UINT64_MAX) ++counter;
  };
  for (std::size_t i = 0; i < document.block_records.size(); ++i) {
    BlockRecord& record = document.block_records.record_keeping_keys(i);
    settle(record.block_entity);
    settle(record.end_block_entity);
  }
  header.handseed = std::max(header.handseed, counter);
}

void settle_root_dictionary(CadDocument& document) {
  HeaderVariables& header = document.header;
  ObjectMap& objects = document.objects;
  if (objects.find_as<Dictionary>(header.named_objects_dictionary)) return;
  // An unowned dictionary with the most entries (the larger handle on a tie).
  std::uint64_t best = 0;
  std::size_t best_count = 0;
  bool found = false;
  for (const auto& [handle, object] : objects) {
    const auto* dictionary = object.as<Dictionary>();
    if (!dictionary || dictionary->common.owner != 0) continue;
    const std::size_t count = dictionary->entries.size();
    if (!found || count > best_count || (count == best_count && handle > best)) {
      best = handle;
      best_count = count;
      found = true;
    }
  }
  if (found) {
    header.named_objects_dictionary = best;
    return;
  }
  const auto is_dictionary = [&](std::uint64_t handle) {
    const CadObject* object = objects.find(handle);
    return object && (object->as<Dictionary>() || object->as<DictionaryWithDefault>());
  };
  // The old root: the handle that dictionaries name most often as reactor.
  std::map<std::uint64_t, std::uint64_t> counts;
  for (const auto& [handle, reactors] : document.record_reactors) {
    if (!is_dictionary(handle)) continue;
    for (std::uint64_t reactor : reactors) {
      if (!objects.find_as<Dictionary>(reactor)) ++counts[reactor];
    }
  }
  std::uint64_t old_root = header.named_objects_dictionary;
  std::uint64_t most = 0;
  for (const auto& [handle, count] : counts) {
    if (count > most) {
      most = count;
      old_root = handle;
    }
  }
  const std::uint64_t root = std::max(document.next_handle, header.handseed);
  document.next_handle = root + 1;
  header.handseed = root + 1;
  Dictionary rebuilt;
  rebuilt.common.handle = root;
  rebuilt.cloning = 1;
  rebuilt.hard_owner = 0;
  const auto replace_root = [&](std::vector<std::uint64_t>& list) {
    for (std::uint64_t& reactor : list) {
      if (reactor == old_root) reactor = root;
    }
  };
  const auto adopt = [&](std::uint64_t handle, bool always) {
    CadObject* object = objects.find_mut(handle);
    if (!object) return;
    if (always || object->owner() == 0 || object->owner() == old_root) object->set_owner(root);
    if (std::vector<std::uint64_t>* list = object->reactors_mut()) replace_root(*list);
    if (const auto it = document.record_reactors.find(handle); it != document.record_reactors.end()) {
      replace_root(it->second);
    }
  };
  const std::array<std::pair<std::string_view, std::uint64_t>, 8> standard = {{
      {"ACAD_GROUP", header.group_dictionary},
      {"ACAD_MLINESTYLE", header.mline_style_dictionary},
      {"ACAD_LAYOUT", header.layout_dictionary},
      {"ACAD_PLOTSETTINGS", header.plot_settings_dictionary},
      {"ACAD_PLOTSTYLENAME", header.plot_style_name_dictionary},
      {"ACAD_MATERIAL", header.material_dictionary},
      {"ACAD_COLOR", header.color_dictionary},
      {"ACAD_VISUALSTYLE", header.visual_style_dictionary},
  }};
  for (const auto& [name, handle] : standard) {
    if (!is_dictionary(handle)) continue;
    rebuilt.entries.push_back({std::string(name), handle});
    adopt(handle, true);
  }
  const auto taken = [&](std::string_view name) {
    return std::any_of(rebuilt.entries.begin(), rebuilt.entries.end(), [&](const DictionaryEntry& entry) {
      return vorn::equals_ignoring_ascii_case(entry.name, name);
    });
  };
  std::vector<std::uint64_t> orphans;
  for (const auto& [handle, reactors] : document.record_reactors) {
    if (objects.find_as<Dictionary>(handle) &&
        std::find(reactors.begin(), reactors.end(), old_root) != reactors.end()) {
      orphans.push_back(handle);
    }
  }
  std::sort(orphans.begin(), orphans.end());
  for (std::uint64_t handle : orphans) {
    std::string name = orphan_dictionary_name(document, *objects.find_as<Dictionary>(handle));
    if (name.empty() || taken(name)) name = fmt::format("RECOVERED_{:X}", handle);
    rebuilt.entries.push_back({std::move(name), handle});
    adopt(handle, false);
  }
  objects.insert(root, std::move(rebuilt));
  header.named_objects_dictionary = root;
}

std::string orphan_dictionary_name(const CadDocument& document, const Dictionary& dictionary) {
  static constexpr std::array<std::pair<ObjectKind, std::string_view>, 10> kRules = {{
      {ObjectKind::Layout, "ACAD_LAYOUT"},
      {ObjectKind::MLineStyle, "ACAD_MLINESTYLE"},
      {ObjectKind::PlotSettings, "ACAD_PLOTSETTINGS"},
      {ObjectKind::MLeaderStyle, "ACAD_MLEADERSTYLE"},
      {ObjectKind::TableStyle, "ACAD_TABLESTYLE"},
      {ObjectKind::Scale, "ACAD_SCALELIST"},
      {ObjectKind::VisualStyle, "ACAD_VISUALSTYLE"},
      {ObjectKind::Material, "ACAD_MATERIAL"},
      {ObjectKind::DbColor, "ACAD_COLOR"},
      {ObjectKind::Group, "ACAD_GROUP"},
  }};
  for (const auto& [kind, name] : kRules) {
    for (const DictionaryEntry& entry : dictionary.entries) {
      const CadObject* target = document.objects.find(entry.handle);
      if (target && target->kind() == kind) return std::string(name);
    }
  }
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, "AcDsRecords") ||
        vorn::equals_ignoring_ascii_case(entry.name, "AcDsSchemas")) {
      return "ACAD_ACDSRECORDS";
    }
  }
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, "CANNOSCALE")) return "AcDbVariableDictionary";
  }
  return {};
}

}  // namespace kestrand

namespace kestrand {

namespace {

// The first LAYOUT object (ascending handle) that names the block record,
// with its handle; (0, null) when there is none.
std::pair<std::uint64_t, const Layout*> layout_of_block(const CadDocument& document, std::uint64_t block_record) {
  for (const std::uint64_t key : document.objects.sorted_keys()) {
    const Layout* layout = document.objects.find_as<Layout>(key);
    if (layout != nullptr && layout->block_record == block_record) return {key, layout};
  }
  return {0, nullptr};
}

// True when a record of the document other than a block record already uses
// the handle: an object, a table control of layers, line types, text styles
// or dimension styles, a layer or an entity.
bool space_handle_taken(const CadDocument& document, std::uint64_t handle) {
  if (document.objects.contains(handle) || document.entity_index.contains(handle)) return true;
  if (handle == document.layers.handle || handle == document.line_types.handle ||
      handle == document.text_styles.handle || handle == document.dim_styles.handle) {
    return true;
  }
  for (const auto& entry : document.layers) {
    if (entry.second.handle == handle) return true;
  }
  return false;
}

// Lists, in entity order, the entities the new block record owns.
void list_owned_entities(CadDocument& document, std::uint64_t block_record) {
  BlockRecord* record = document.block_record_by_handle(block_record);
  if (record == nullptr) return;
  std::unordered_set<std::uint64_t> listed(record->entity_handles.begin(), record->entity_handles.end());
  for (const SharedEntity& entity : document.entities) {
    if (entity->is<Block>() || entity->is<BlockEnd>()) continue;
    const CadEntityCommon& common = entity->common();
    if (common.owner_handle == block_record && listed.insert(common.handle).second) {
      record->entity_handles.push_back(common.handle);
    }
  }
}

}  // namespace

bool repair_space_block_records(CadDocument& document) {
  bool created = false;
  std::vector<std::uint64_t> new_records;
  const std::array<std::pair<std::uint64_t HeaderVariables::*, const char*>, 2> spaces{{
      {&HeaderVariables::model_space_block_record, "*Model_Space"},
      {&HeaderVariables::paper_space_block_record, "*Paper_Space"},
  }};
  for (const auto& [member, name] : spaces) {
    const std::uint64_t handle = document.header.*member;
    if (handle == 0 || document.block_record_by_handle(handle) != nullptr) continue;
    std::uint64_t record_handle = handle;
    if (space_handle_taken(document, handle)) {
      // The handle belongs to another record: the space block gets a fresh
      // one, and the layouts and entities that named it follow.
      record_handle = document.take_handle();
      document.header.*member = record_handle;
      document.objects.for_each_mut([&](std::uint64_t, CadObject& object) {
        if (Layout* layout = object.as<Layout>(); layout != nullptr && layout->block_record == handle) {
          layout->block_record = record_handle;
        }
      });
      for (SharedEntity& slot : document.entities) {
        if (slot->common().owner_handle != handle) continue;
        CadEntityCommon& common = make_entity_unique(slot).common_mut();
        common.owner_handle = record_handle;
        common.raw_record.reset();
      }
    }
    BlockRecord record = BlockRecord::named(name);
    record.handle = record_handle;
    record.block_entity = document.take_handle();
    record.end_block_entity = document.take_handle();
    record.layout = layout_of_block(document, record_handle).first;
    // A record of that name under another handle keeps its place; the new
    // one is then dropped.
    if (document.block_records.add(std::move(record))) new_records.push_back(record_handle);
    created = true;
  }
  for (const std::uint64_t handle : new_records) list_owned_entities(document, handle);
  return created;
}

void apply_annotation_scale(CadDocument& document) {
  const std::vector<std::uint64_t> keys = document.objects.sorted_keys();
  const DictionaryEntry* entry = nullptr;
  for (const std::uint64_t key : keys) {
    const Dictionary* dictionary = document.objects.find_as<Dictionary>(key);
    if (dictionary == nullptr) continue;
    const auto found = std::find_if(dictionary->entries.begin(), dictionary->entries.end(), [](const DictionaryEntry& e) {
      return vorn::equals_ignoring_ascii_case(e.name, "CANNOSCALE");
    });
    if (found != dictionary->entries.end()) {
      entry = &*found;
      break;
    }
  }
  if (entry == nullptr) return;
  const DictionaryVariable* variable = document.objects.find_as<DictionaryVariable>(entry->handle);
  if (variable == nullptr) return;
  const std::string_view wanted = vorn::trim_ascii_space(variable->value);
  if (wanted.empty()) return;
  for (const std::uint64_t key : keys) {
    const Scale* scale = document.objects.find_as<Scale>(key);
    if (scale == nullptr || scale->drawing_units == 0.0) continue;
    if (!vorn::equals_ignoring_ascii_case(vorn::trim_ascii_space(scale->name), wanted)) continue;
    document.header.annotation_scale = variable->value;
    document.header.cannoscale_value = scale->paper_units / scale->drawing_units;
    return;
  }
  document.header.annotation_scale = variable->value;
}

void fix_block_entities(CadDocument& document) {
  for (std::size_t i = 0; i < document.block_records.size(); ++i) {
    const BlockRecord& record = document.block_records.entries()[i].second;
    if (record.block_entity == 0) continue;
    CadEntity* entity = document.entity_mut(record.block_entity);
    if (entity == nullptr) continue;
    Block* block = entity->get_if<Block>();
    if (block == nullptr) continue;
    block->name = record.name;
    block->base_point = {record.base_point.x, record.base_point.y, record.base_point.z};
    block->common.owner_handle = record.handle;
  }
}

void number_viewports(CadDocument& document) {
  constexpr std::int16_t kLastNumber = 32767;
  for (std::size_t i = 0; i < document.block_records.size(); ++i) {
    const BlockRecord& record = document.block_records.entries()[i].second;
    if (!vorn::starts_with_ignoring_ascii_case(record.name, "*Paper_Space")) continue;
    std::vector<std::uint64_t> viewports;
    for (const std::uint64_t handle : record.entity_handles) {
      const CadEntity* entity = document.entity(handle);
      if (entity != nullptr && entity->is<Viewport>()) viewports.push_back(handle);
    }
    if (viewports.empty()) continue;
    std::size_t main = 0;
    if (const Layout* layout = layout_of_block(document, record.handle).second) {
      std::vector<std::uint64_t> candidates;
      if (!layout->viewports.empty()) candidates.push_back(layout->viewports.front());
      candidates.push_back(layout->last_active_viewport);
      for (const std::uint64_t candidate : candidates) {
        const auto at = std::find(viewports.begin(), viewports.end(), candidate);
        if (at != viewports.end()) {
          main = static_cast<std::size_t>(at - viewports.begin());
          break;
        }
      }
    }
    std::rotate(viewports.begin(), viewports.begin() + static_cast<std::ptrdiff_t>(main),
                viewports.begin() + static_cast<std::ptrdiff_t>(main) + 1);
    std::unordered_set<std::int16_t> used;
    for (const std::uint64_t handle : viewports) {
      const std::int16_t number = document.entity(handle)->get_if<Viewport>()->viewport_id;
      if (number > 0) used.insert(number);
    }
    std::int16_t counter = 1;
    bool exhausted = false;
    for (const std::uint64_t handle : viewports) {
      // Every viewport is taken for change, numbered or not, so none keeps a
      // stale source record.
      Viewport* viewport = document.entity_mut(handle)->get_if<Viewport>();
      if (viewport->viewport_id != 0 || exhausted) continue;
      while (counter < kLastNumber && used.count(counter) != 0) ++counter;
      if (counter == kLastNumber && used.count(counter) != 0) {
        exhausted = true;
        continue;
      }
      viewport->viewport_id = counter;
      if (counter == kLastNumber) {
        exhausted = true;
      } else {
        ++counter;
      }
    }
  }
}

}  // namespace kestrand
