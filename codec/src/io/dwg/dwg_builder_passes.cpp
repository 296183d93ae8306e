#include "io/dwg/dwg_builder_passes.h"

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "document/builder_helpers.h"
#include "io/dxf/writer/section_writer.h"
#include "support/legacy_viewport_xdata.h"

namespace kestrand {

// Multiline style, dimension style, group and image names and the XRECORD
// names touch disjoint data, so one walk over the entities serves them all.
void link_object_names(CadDocument& document) {
  std::unordered_map<std::uint64_t, std::string> mline_styles;
  collect_mlinestyle_names(document.objects, mline_styles);
  std::unordered_map<std::uint64_t, std::string> image_paths;
  collect_image_def_paths(document.objects, image_paths);
  // Dictionaries are walked in handle order, so a group listed under several
  // names takes the same one on every run.
  std::unordered_map<std::uint64_t, std::string> group_names;
  collect_owned_handles(group_names, document.objects);
  for (auto& [handle, name] : group_names) document.objects.find_mut_as<Group>(handle)->name = std::move(name);
  // Of two styles under one handle the later in table order names the tolerance.
  const std::unordered_map<std::uint64_t, std::string> dim_styles = dim_style_names_by_handle(document.dim_styles);
  if (!mline_styles.empty() || !image_paths.empty() || !dim_styles.empty()) {
    for (SharedEntity& slot : document.entities) {
      if (const auto* mline = slot->get_if<MLine>()) {
        if (!mline->style_handle) continue;
        const auto it = mline_styles.find(*mline->style_handle);
        if (it != mline_styles.end()) make_entity_unique(slot).get_if<MLine>()->mline_style_name = it->second;
      } else if (const auto* tolerance = slot->get_if<Tolerance>()) {
        // Handle 0 is no style: a table record without a handle names nothing.
        if (tolerance->dimension_style_handle == 0) continue;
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

void settle_block_handles(CadDocument& document, std::optional<std::uint64_t> largest_file_handle,
                          const FileTableHandles& file) {
  HeaderVariables& header = document.header;
  if (largest_file_handle) {
    header.handseed = std::max(header.handseed, *largest_file_handle == UINT64_MAX ? *largest_file_handle
                                                                                  : *largest_file_handle + 1);
  } else if (header.handseed == 0) {
    header.handseed = 1;
  }
  // A BLOCK or ENDBLK entity read from the file keeps its handle even where a
  // default table record of the new document still holds it: the table
  // repair moves such a record later, since the file uses its handle. Any
  // other holder (an object, another entity, a table record read from the
  // file, a table, a block record or a VX record) is not moved, so such a
  // handle is handed out anew, or two records would share it.
  std::unordered_set<std::uint64_t> file_markers;
  for (const SharedEntity& entity : document.entities) {
    if (entity->is<Block>() || entity->is<BlockEnd>()) file_markers.insert(entity->common().handle);
  }
  std::unordered_set<std::uint64_t> used;
  used.reserve(document.objects.size() + document.entities.size() + 64);
  collect_object_handles(document.objects, used);
  std::unordered_set<std::uint64_t> markers_taken;
  for (const std::uint64_t marker : file_markers) {
    if (used.count(marker) != 0) markers_taken.insert(marker);
  }
  const auto hold = [&](std::uint64_t handle, bool moved_later) {
    used.insert(handle);
    if (!moved_later && file_markers.count(handle) != 0) markers_taken.insert(handle);
  };
  for (const SharedEntity& entity : document.entities) {
    if (entity->is<Block>() || entity->is<BlockEnd>()) continue;
    hold(entity->common().handle, false);
  }
  // `own` names the table's records read from the file; nullptr: the repair
  // moves none of the table's records.
  const auto add_table = [&](const auto& table, const std::unordered_set<std::uint64_t>* own) {
    hold(table.handle, false);
    for (const auto& entry : table) {
      const std::uint64_t handle = entry.second.handle;
      hold(handle, own != nullptr && collides_with_file_handle(handle, file.catalog, *own));
    }
  };
  add_table(document.block_records, nullptr);
  add_table(document.layers, &file.layers);
  add_table(document.text_styles, &file.text_styles);
  add_table(document.line_types, &file.line_types);
  add_table(document.views, &file.views);
  add_table(document.ucss, &file.ucss);
  add_table(document.vports, &file.vports);
  add_table(document.app_ids, &file.app_ids);
  add_table(document.dim_styles, &file.dim_styles);
  add_table(document.vx_table, nullptr);
  std::unordered_set<std::uint64_t> kept;
  std::uint64_t counter = header.handseed == 0 ? 1 : header.handseed;
  const auto settle = [&](std::uint64_t& handle) {
    const bool file_marker = file_markers.count(handle) != 0 && markers_taken.count(handle) == 0;
    if (handle != 0 && kept.count(handle) == 0 && (used.insert(handle).second || file_marker)) {
      kept.insert(handle);
      return;
    }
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
  if (objects.find_as<Dictionary>(header.named_objects_dictionary_handle)) return;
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
    header.named_objects_dictionary_handle = best;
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
  std::uint64_t old_root = header.named_objects_dictionary_handle;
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
    if (std::vector<std::uint64_t>* list = object->reactors_mut()) {
      const bool names_old_root = std::find(list->begin(), list->end(), old_root) != list->end();
      replace_root(*list);
      // An XRECORD's record as read names the old root among its reactors.
      XRecord* xrecord = object->as<XRecord>();
      if (names_old_root && xrecord != nullptr && xrecord->stored_record) xrecord->modified = true;
    }
    if (const auto it = document.record_reactors.find(handle); it != document.record_reactors.end()) {
      replace_root(it->second);
    }
  };
  const std::array<std::pair<std::string_view, std::uint64_t>, 8> standard = {{
      {"ACAD_GROUP", header.group_dictionary_handle},
      {"ACAD_MLINESTYLE", header.mlinestyle_dictionary_handle},
      {"ACAD_LAYOUT", header.layouts_dictionary_handle},
      {"ACAD_PLOTSETTINGS", header.plotsettings_dictionary_handle},
      {"ACAD_PLOTSTYLENAME", header.plotstyles_dictionary_handle},
      {"ACAD_MATERIAL", header.materials_dictionary_handle},
      {"ACAD_COLOR", header.colors_dictionary_handle},
      {"ACAD_VISUALSTYLE", header.visualstyle_dictionary_handle},
  }};
  // The names the rebuilt root lists so far, ASCII case ignored: a look-up
  // per orphan instead of a scan of the entries made before it.
  std::unordered_set<std::string, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual> taken;
  for (const auto& [name, handle] : standard) {
    if (!is_dictionary(handle)) continue;
    rebuilt.entries.push_back({std::string(name), handle});
    taken.emplace(name);
    adopt(handle, true);
  }
  std::vector<std::uint64_t> orphans;
  for (const auto& [handle, reactors] : document.record_reactors) {
    if (objects.find_as<Dictionary>(handle) &&
        std::find(reactors.begin(), reactors.end(), old_root) != reactors.end()) {
      orphans.push_back(handle);
    }
  }
  // Visited in ascending handle order, one fixed realisation of the reactor
  // map's order, so the recovered names do not depend on how the map hashes.
  std::sort(orphans.begin(), orphans.end());
  for (std::uint64_t handle : orphans) {
    std::string name = orphan_dictionary_name(document, *objects.find_as<Dictionary>(handle));
    if (name.empty() || taken.contains(name)) name = fmt::format("RECOVERED_{:X}", handle);
    taken.insert(name);
    rebuilt.entries.push_back({std::move(name), handle});
    adopt(handle, false);
  }
  objects.insert(root, std::move(rebuilt));
  header.named_objects_dictionary_handle = root;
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

// The first LAYOUT object (ascending handle) of every block record, found in
// one walk of the objects: a file with many paper-space blocks then costs one
// sort of the object handles, not one per block.
std::unordered_map<std::uint64_t, const Layout*> layouts_by_block(const CadDocument& document) {
  std::unordered_map<std::uint64_t, const Layout*> layouts;
  for (const std::uint64_t key : document.objects.sorted_keys()) {
    if (const Layout* layout = document.objects.find_as<Layout>(key)) layouts.try_emplace(layout->block_record, layout);
  }
  return layouts;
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

}  // namespace

bool repair_space_block_records(CadDocument& document) {
  bool created = false;
  const std::array<std::pair<std::uint64_t HeaderVariables::*, const char*>, 2> spaces{{
      {&HeaderVariables::model_space_block_handle, "*Model_Space"},
      {&HeaderVariables::paper_space_block_handle, "*Paper_Space"},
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
    // A refused record changes nothing more.
    (void)document.block_records.add(std::move(record));
    created = true;
  }
  // The new records list the entities that name them as owner.
  if (created) rebuild_block_entity_lists(document, nullptr, nullptr);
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
    if (!vorn::equals_ignoring_ascii_case(scale->name, wanted)) continue;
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

void complete_legacy_viewports(CadDocument& document) {
  const auto numbers = vx_viewport_numbers(document.vx_entry_handles, 0, document.vx_table);
  const std::unordered_map<std::string, std::uint64_t> layers_by_folded_name =
      layer_handles_by_folded_name(layer_names_by_handle(document.layers));
  // Only the viewports that change are taken for change, so the others keep
  // sharing their record.
  std::vector<std::uint64_t> viewports;
  for (const SharedEntity& entity : document.entities) {
    const Viewport* viewport = entity ? entity->get_if<Viewport>() : nullptr;
    if (viewport == nullptr) continue;
    if (has_legacy_viewport_xdata(*viewport) || numbers.count(viewport->common.handle) != 0) {
      viewports.push_back(viewport->common.handle);
    }
  }
  for (const std::uint64_t handle : viewports) {
    CadEntity* entity = document.entity_mut(handle);
    Viewport* viewport = entity != nullptr ? entity->get_if<Viewport>() : nullptr;
    if (viewport == nullptr) continue;
    apply_legacy_viewport_xdata_dwg(*viewport, layers_by_folded_name);
    const auto number = numbers.find(handle);
    if (number == numbers.end()) continue;
    viewport->viewport_id = static_cast<std::int16_t>(number->second.first);
    viewport->is_on = number->second.second != 0;
  }
}

void number_viewports(CadDocument& document) {
  constexpr std::int16_t kLastNumber = 32767;
  std::optional<std::unordered_map<std::uint64_t, const Layout*>> layouts;
  for (std::size_t i = 0; i < document.block_records.size(); ++i) {
    const BlockRecord& record = document.block_records.entries()[i].second;
    if (!is_paper_space_name(std::string_view(record.name))) continue;
    std::vector<std::uint64_t> viewports;
    for (const std::uint64_t handle : record.entity_handles) {
      const CadEntity* entity = document.entity(handle);
      if (entity != nullptr && entity->is<Viewport>()) viewports.push_back(handle);
    }
    if (viewports.empty()) continue;
    std::size_t main = 0;
    if (!layouts) layouts = layouts_by_block(document);
    const auto found_layout = layouts->find(record.handle);
    if (const Layout* layout = found_layout != layouts->end() ? found_layout->second : nullptr) {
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
    // The main viewport first, then the others in list order; a second
    // listing of the main one is left out.
    const std::uint64_t main_handle = viewports[main];
    std::erase(viewports, main_handle);
    viewports.insert(viewports.begin(), main_handle);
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

namespace kestrand {

namespace {

// Sorts `list` stably by each handle's position; handles without a position
// go last, in their order.
template <class PositionOf>
void sort_by_position(std::vector<std::uint64_t>& list, const PositionOf& position_of) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> keyed;
  keyed.reserve(list.size());
  for (const std::uint64_t handle : list) {
    const std::optional<std::uint64_t> at = position_of(handle);
    keyed.emplace_back(at ? *at : UINT64_MAX, handle);
  }
  // One stable sort for every length: the order is the same as insertion sort
  // for short lists and merge sort for long ones would give.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// What the owner assignment of one entity reads; shared by every task.
struct EntityOwnerContext {
  const std::unordered_map<std::uint64_t, std::uint64_t>* owner_links = nullptr;
  std::unordered_set<std::uint64_t> blocks;
  std::uint64_t model_space = 0;
  std::uint64_t paper_space = 0;
  bool paper_space_exists = false;
};

// Gives an ordinary entity its owner: the block record that lists it, else the
// owner it was read with, else the space its entity mode names. BLOCK, ENDBLK
// and ATTRIB entities are left alone. The result, (owner, entity handle), is
// there when the owner is a block record.
std::optional<std::pair<std::uint64_t, std::uint64_t>> assign_entity_owners(const EntityOwnerContext& context,
                                                                             SharedEntity& slot) {
  if (slot->is<Block>() || slot->is<BlockEnd>() || slot->is<Attrib>()) return std::nullopt;
  const CadEntityCommon& common = slot->common();
  const std::uint64_t handle = common.handle;
  const std::uint64_t fallback = common.entity_mode && *common.entity_mode == 1 && context.paper_space_exists
                                     ? context.paper_space
                                     : context.model_space;
  std::uint64_t owner = 0;
  const auto* links = context.owner_links;
  const auto link = links ? links->find(handle) : decltype(links->end()){};
  if (links && link != links->end()) {
    owner = link->second != 0 ? link->second : fallback;
  } else {
    owner = common.owner_handle != 0 ? common.owner_handle : fallback;
  }
  if (owner != common.owner_handle) make_entity_unique(slot).common_mut().owner_handle = owner;
  if (context.blocks.count(owner) == 0) return std::nullopt;
  return std::pair{owner, handle};
}

}  // namespace

void rebuild_block_entity_lists(CadDocument& document,
                                const std::unordered_map<std::uint64_t, std::uint64_t>* owner_links,
                                const std::unordered_map<std::uint64_t, std::uint64_t>* order_map) {
  EntityOwnerContext context;
  context.owner_links = owner_links;
  context.blocks.reserve(document.block_records.size());
  for (const auto& entry : document.block_records) context.blocks.insert(entry.second.handle);
  context.model_space = document.header.model_space_block_handle;
  context.paper_space = document.header.paper_space_block_handle;
  context.paper_space_exists = context.blocks.count(context.paper_space) != 0;
  const std::unordered_set<std::uint64_t>& blocks = context.blocks;
  // Owner assignment, one task per entity: each writes only its own slot and
  // its own result.
  std::vector<std::uint64_t> owners(document.entities.size(), 0);
  oneapi::tbb::parallel_for(
      oneapi::tbb::blocked_range<std::size_t>(0, document.entities.size(), 1024),
      [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          if (const auto owned = assign_entity_owners(context, document.entities[i])) owners[i] = owned->first;
        }
      });
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> groups;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] != 0 && blocks.count(owners[i]) != 0) {
      groups[owners[i]].push_back(document.entities[i]->common().handle);
    }
  }
  for (std::size_t i = 0; i < document.block_records.size(); ++i) {
    BlockRecord& record = document.block_records.record_keeping_keys(i);
    std::vector<std::uint64_t> list;
    if (const auto it = groups.find(record.handle); it != groups.end()) list = it->second;
    if (list.size() >= 2) {
      const auto order = document.block_entity_order.find(record.handle);
      if (order != document.block_entity_order.end() && !order->second.empty()) {
        std::unordered_map<std::uint64_t, std::uint64_t> positions;
        positions.reserve(order->second.size());
        for (std::size_t p = 0; p < order->second.size(); ++p) positions.emplace(order->second[p], p);
        sort_by_position(list, [&](std::uint64_t handle) -> std::optional<std::uint64_t> {
          const auto at = positions.find(handle);
          if (at == positions.end()) return std::nullopt;
          return at->second;
        });
      } else if (order_map != nullptr) {
        sort_by_position(list, [&](std::uint64_t handle) -> std::optional<std::uint64_t> {
          const auto at = order_map->find(handle);
          if (at == order_map->end()) return std::nullopt;
          return at->second;
        });
      }
    }
    record.entity_handles = std::move(list);
  }
}

void record_acis_entity_order(CadDocument& document) {
  std::vector<std::uint64_t> handles;
  for (const SharedEntity& entity : document.entities) {
    if (!entity->is<Solid3D>() && !entity->is<Region>() && !entity->is<Body>() && !entity->is<Surface>()) continue;
    // Bit 0 of the reserved flag: the entity's data lies in the data-storage
    // section.
    if ((entity->common().reserved_flag & 1) == 0) continue;
    handles.push_back(entity->common().handle);
  }
  std::sort(handles.begin(), handles.end());
  document.acis_entity_order = std::move(handles);
}

std::optional<std::string> build_summary_message(std::uint64_t total_handles, std::uint64_t catalog_failures,
                                                 std::uint64_t table_records_skipped,
                                                 std::uint64_t entity_object_records_skipped) {
  const std::uint64_t skipped = vorn::saturating_add(
      vorn::saturating_add(catalog_failures, table_records_skipped), entity_object_records_skipped);
  if (skipped == 0) return std::nullopt;
  const std::uint64_t processed = total_handles > skipped ? total_handles - skipped : 0;
  return fmt::format("DWG build summary: {} of {} handles processed, {} records skipped ({} table, {} entity/object)",
                     processed, total_handles, skipped, table_records_skipped, entity_object_records_skipped);
}

namespace {

bool is_noload_mark(const ExtendedDataRecord& record, std::string_view application) {
  return record.items.size() == 1 && record.items.front().kind == ExtendedDataItem::Kind::String &&
         vorn::equals_ignoring_ascii_case(record.items.front().text, "NOLOAD") &&
         vorn::equals_ignoring_ascii_case(record.application, application);
}

}  // namespace

std::vector<PointPair> collect_group_segments(const std::vector<SegmentGroup>& groups, std::uint32_t key) {
  std::vector<PointPair> segments;
  for (const SegmentGroup& group : groups) {
    if (group.key == key) segments.insert(segments.end(), group.segments.begin(), group.segments.end());
  }
  return segments;
}

std::vector<std::pair<double, double>> segment_parameter_intervals(const std::vector<PointPair>& segments,
                                                                   const Vector3& origin, const Vector3& axis,
                                                                   double divisor) {
  std::vector<std::pair<double, double>> intervals;
  // A zero divisor would clamp infinities into made-up (0, 1) intervals: no interval then.
  if (divisor == 0.0 || !std::isfinite(divisor)) return intervals;
  const auto parameter = [&](const Vector3& p) { return std::clamp((p - origin).dot(axis) / divisor, 0.0, 1.0); };
  for (const PointPair& segment : segments) {
    const double a = parameter(segment.start);
    const double b = parameter(segment.end);
    const double t0 = std::min(a, b);
    const double t1 = std::max(a, b);
    if (t1 - t0 > 1e-12) intervals.emplace_back(t0, t1);
  }
  return intervals;
}

bool has_noload_mark(const std::unordered_map<std::uint64_t, ExtendedData>& object_eed, std::uint64_t handle,
                     std::string_view application) {
  const auto it = object_eed.find(handle);
  if (it == object_eed.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const ExtendedDataRecord& record) { return is_noload_mark(record, application); });
}

std::vector<std::uint64_t> collect_marked_underlay_definitions(const CadDocument& document,
                                                               std::string_view application) {
  std::vector<std::uint64_t> marked;
  // Few objects carry extended data: walk those and ask the object map.
  for (const auto& entry : document.record_xdata) {
    if (document.objects.find_as<UnderlayDefinition>(entry.first) == nullptr) continue;
    if (has_noload_mark(document.record_xdata, entry.first, application)) marked.push_back(entry.first);
  }
  std::sort(marked.begin(), marked.end());
  return marked;
}

void remove_noload_marks(ExtendedData& data, std::string_view application) {
  if (data.records.empty()) return;
  std::erase_if(data.records.vector_mut(),
                [&](const ExtendedDataRecord& record) { return is_noload_mark(record, application); });
  if (data.records.empty()) data.records.clear();
}

void apply_underlay_noload_marks(CadDocument& document) {
  const AppIdRecord* acad = document.app_ids.get("ACAD");
  if (acad == nullptr) return;
  const std::string application = acad->name;
  for (const std::uint64_t handle : collect_marked_underlay_definitions(document, application)) {
    const auto it = document.record_xdata.find(handle);
    remove_noload_marks(it->second, application);
    if (it->second.empty() && it->second.raw_blocks.empty()) document.record_xdata.erase(it);
    if (UnderlayDefinition* definition = document.objects.find_mut_as<UnderlayDefinition>(handle)) {
      definition->not_loaded = true;
    }
  }
}

bool collides_with_file_handle(std::uint64_t handle, const std::unordered_set<std::uint64_t>& catalog,
                               const std::unordered_set<std::uint64_t>& own) {
  return handle != 0 && catalog.count(handle) != 0 && own.count(handle) == 0;
}

bool application_id_needs_new_handle(const AppIdRecord& record, const FileTableHandles& file) {
  if (collides_with_file_handle(record.handle, file.catalog, file.app_ids)) return true;
  const auto it = file.app_id_names.find(record.handle);
  return it != file.app_id_names.end() && it->second != vorn::ascii_uppercase(record.name);
}

namespace {

// Gives the records of `table` whose handles collide fresh handles; every
// header reference in `references` that held an old handle follows it.
// Each collected handle in order takes a fresh handle, and whatever holds that
// handle at that moment moves to it: a repeated handle keeps the first fresh
// handle (and still consumes one), and a fresh handle that equals a handle
// collected later moves on with it. The moves are composed back to front into
// one map from a first handle to its last, which one pass over the table and
// the references applies, so many clashing records cost no scan of the table
// each.
template <class T>
void rehandle_records(CadDocument& document, Table<T>& table, const std::vector<std::uint64_t>& collected,
                      std::initializer_list<std::uint64_t*> references) {
  if (collected.empty()) return;
  std::vector<std::uint64_t> fresh;
  fresh.reserve(collected.size());
  for (std::size_t i = 0; i < collected.size(); ++i) fresh.push_back(document.take_handle());
  // Walking back from the last move: a record holding h before move i ends
  // at last_of[h] after moves i, i + 1, ...; a handle not in the map stays.
  std::unordered_map<std::uint64_t, std::uint64_t> last_of;
  last_of.reserve(collected.size());
  for (std::size_t i = collected.size(); i-- > 0;) {
    const auto later = last_of.find(fresh[i]);
    const std::uint64_t last = later != last_of.end() ? later->second : fresh[i];
    last_of.insert_or_assign(collected[i], last);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    T& record = table.record_keeping_keys(i);
    if (const auto it = last_of.find(record.handle); it != last_of.end()) record.handle = it->second;
  }
  for (std::uint64_t* reference : references) {
    if (const auto it = last_of.find(*reference); it != last_of.end()) *reference = it->second;
  }
}

template <class T>
void rehandle_colliding(CadDocument& document, Table<T>& table, const std::unordered_set<std::uint64_t>& catalog,
                        const std::unordered_set<std::uint64_t>& own, std::initializer_list<std::uint64_t*> references) {
  std::vector<std::uint64_t> colliding;
  for (const auto& entry : table) {
    if (collides_with_file_handle(entry.second.handle, catalog, own)) colliding.push_back(entry.second.handle);
  }
  rehandle_records(document, table, colliding, references);
}

}  // namespace

void repair_table_handles(CadDocument& document, const FileTableHandles& file) {
  HeaderVariables& h = document.header;
  rehandle_colliding(document, document.layers, file.catalog, file.layers, {&h.clayer_handle});
  rehandle_colliding(document, document.line_types, file.catalog, file.line_types,
                     {&h.celtype_handle, &h.continuous_linetype_handle, &h.bylayer_linetype_handle, &h.byblock_linetype_handle,
                      &h.dimltype_handle, &h.dimltex1_handle, &h.dimltex2_handle});
  rehandle_colliding(document, document.text_styles, file.catalog, file.text_styles,
                     {&h.textstyle_handle, &h.dimtxsty_handle});
  rehandle_colliding(document, document.dim_styles, file.catalog, file.dim_styles, {&h.dimstyle_handle});
  rehandle_colliding(document, document.views, file.catalog, file.views, {});
  // The header keeps its UCS name handles so the DWG writer can write them
  // back; they follow a moved UCS like the other references follow theirs.
  rehandle_colliding(document, document.ucss, file.catalog, file.ucss,
                     {&h.ucsname_handle, &h.pucsname_handle, &h.ucsbase_handle});
  rehandle_colliding(document, document.vports, file.catalog, file.vports, {});
  // Application ids move by name.
  std::vector<std::string> moving;
  for (const auto& entry : document.app_ids) {
    if (application_id_needs_new_handle(entry.second, file)) moving.push_back(entry.second.name);
  }
  for (const std::string& name : moving) {
    const std::uint64_t fresh = document.take_handle();
    if (AppIdRecord* record = document.app_ids.get_mut(name)) record->handle = fresh;
  }
  // Dimension styles that carry a block record's handle.
  std::unordered_set<std::uint64_t> blocks;
  for (const auto& entry : document.block_records) blocks.insert(entry.second.handle);
  std::vector<std::uint64_t> clashing;
  for (const auto& entry : document.dim_styles) {
    if (blocks.count(entry.second.handle) != 0) clashing.push_back(entry.second.handle);
  }
  rehandle_records(document, document.dim_styles, clashing, {&h.dimstyle_handle});
  h.clayer.clear();
  for (const auto& entry : document.layers) {
    if (entry.second.handle == h.clayer_handle) {
      h.clayer = entry.second.name;
      break;
    }
  }
  // The arrow blocks and UCSs the header refers to by handle keep their names.
  const auto name_of = [](const auto& table, std::uint64_t handle, std::string& name) {
    if (handle == 0) return;
    for (const auto& entry : table) {
      if (entry.second.handle == handle) {
        name = entry.second.name;
        return;
      }
    }
  };
  name_of(document.block_records, h.dimblk_handle, h.dimblk);
  name_of(document.block_records, h.dimblk1_handle, h.dimblk1);
  name_of(document.block_records, h.dimblk2_handle, h.dimblk2);
  name_of(document.block_records, h.dimldrblk_handle, h.dimldrblk);
  name_of(document.ucss, h.ucsname_handle, h.ucsname);
  name_of(document.ucss, h.pucsname_handle, h.pucsname);
  name_of(document.ucss, h.ucsbase_handle, h.ucsbase);
}

}  // namespace kestrand
