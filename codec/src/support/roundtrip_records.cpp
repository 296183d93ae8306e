/*
 * Carries loft options of history nodes and the history handles of surfaces through XRECORDs in
 * extension dictionaries. After reading, restore_loft_roundtrip_data moves the records' content
 * into the nodes and surfaces. For writing, build_roundtrip_xrecords decides on the input whether
 * any record must be filed or removed, and makes the changes on a copy. Both gather their work in
 * one pass and apply it in a second, so that a container is not changed while it is walked. Each
 * dictionary is made private to its record before it is edited and is stored afterwards.
 */
#include "support/roundtrip_records.h"

#include <algorithm>
#include <vector>

#include "document/codec_helpers.h"
#include "support/dictionary_names.h"
#include "support/private_dictionaries.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// The first item with the group code, or null.
const DataItem* first_with_code(const XRecord& record, std::int32_t code) {
  for (const DataItem& item : record.items) {
    if (item.code == code) return &item;
  }
  return nullptr;
}

// The number may be held in any of three integer widths; an item of another type does not count as
// version one.
bool is_version_one(const DataItem& item) {
  if (const auto* v = std::get_if<std::uint8_t>(&item.value)) return *v == 1;
  if (const auto* v = std::get_if<std::int16_t>(&item.value)) return *v == 1;
  if (const auto* v = std::get_if<std::int32_t>(&item.value)) return *v == 1;
  return false;
}

// A non-null result also proves that the object is a BlockEvaluationObject with a history node,
// which the callers rely on when they dereference without another check.
const ShHistoryNode* loft_node(const CadObject& object) {
  const auto* evaluation = object.as<BlockEvaluationObject>();
  if (evaluation == nullptr || evaluation->sub_kind != BlockEvaluationObject::kShHistoryNode ||
      !evaluation->history_node || evaluation->history_node->node_kind != ShHistoryNode::kLoft) {
    return nullptr;
  }
  return &*evaluation->history_node;
}

// Whether the entity's solid history lacks its evaluation graph.
bool history_needs_graph(const CadDocument& document, const CadEntity& entity) {
  // A null pointer, an empty optional and handle 0 all mean that the entity has no history, so
  // there is nothing to repair.
  const std::optional<std::uint64_t>* reference = history_handle_of(entity);
  if (reference == nullptr || !reference->has_value() || **reference == 0) return false;
  const auto* history = document.objects.find_as<BlockEvaluationObject>(**reference);
  if (history == nullptr || history->sub_kind != BlockEvaluationObject::kShHistory) return false;
  const std::uint64_t graph = history->history ? history->history->graph : 0;
  const auto* found = document.objects.find_as<BlockEvaluationObject>(graph);
  // A handle that leads to an object of another kind counts as a missing graph too.
  return found == nullptr || found->sub_kind != BlockEvaluationObject::kEvaluationGraph;
}

// Gives the handle only when it names a history object that this surface owns. For any other
// handle the result is none, and build_roundtrip_xrecords then removes a record left under the
// key.
std::optional<std::uint64_t> surface_history_to_write(const CadDocument& document, const Surface& surface) {
  if (!surface.history_handle) return std::nullopt;
  if (!lookup_object_entry(document, surface.common.handle, *surface.history_handle).first) return std::nullopt;
  return *surface.history_handle;
}

// Files the record under the key in the dictionary: the handle of a record the
// dictionary already owns under that name is reused, else a new one is taken;
// the dictionary ends with exactly one entry of that name, hard-owned.
std::uint64_t file_owned_record(CadDocument& document, Dictionary& dictionary, const char* key,
                                std::vector<DataItem> items) {
  // The dictionary must already have its handle, which becomes the record's owner. It is a working
  // copy: the caller has to store it afterwards and report the returned handle to the use index.
  const std::uint64_t self = dictionary.common.handle;
  std::optional<std::uint64_t> handle;
  if (const auto existing = lookup_handle_by_name(dictionary, key)) {
    const auto* record = document.objects.find_as<XRecord>(*existing);
    // A record with another owner keeps its handle and content; the entry is then pointed at a new
    // record.
    if (record != nullptr && record->common.owner == self) handle = *existing;
  }
  if (!handle) handle = document.take_handle();
  XRecord record;
  record.common.handle = *handle;
  record.common.owner = self;
  record.name = key;
  record.items = std::move(items);
  rebuild_xrecord_references(record);  // a 330 handle becomes a soft pointer
  // Drops all entries whose name matches without regard to ASCII case, duplicates included, so
  // that the one added next is the only one.
  std::erase_if(dictionary.entries,
                [key](const DictionaryEntry& e) { return vorn::equals_ignoring_ascii_case(e.name, key); });
  dictionary.entries.push_back({key, *handle});
  set_name_flag(dictionary, key, true);
  document.objects.insert(*handle, CadObject(std::move(record)));
  return *handle;
}

}  // namespace

// True only when the handle names a solid history whose owner is the given record. The handle
// comes back unchanged in either case.
std::pair<bool, std::uint64_t> lookup_object_entry(const CadDocument& document, std::uint64_t owner,
                                                   std::uint64_t handle) {
  if (handle == 0) return {false, handle};
  const auto* object = document.objects.find_as<BlockEvaluationObject>(handle);
  const bool found = object != nullptr && object->sub_kind == BlockEvaluationObject::kShHistory &&
                     object->common.owner == owner;
  return {found, handle};
}

// Reads back the record that build_roundtrip_xrecords files for a surface: version 1 under code 90
// and the history handle under code 330. A nonzero handle already on the surface takes precedence,
// and then the record is not looked at.
std::optional<std::pair<std::uint64_t, std::uint64_t>> surface_history_roundtrip_handles(const CadDocument& document,
                                                                                           const CadEntity& entity) {
  const auto* surface = entity.get_if<Surface>();
  if (surface == nullptr || (surface->history_handle && *surface->history_handle != 0)) return std::nullopt;
  const std::uint64_t handle = surface->common.handle;
  const XRecord* record = document.extension_record(handle, kSurfaceHistoryKey);
  if (record == nullptr) return std::nullopt;
  const DataItem* version = first_with_code(*record, 90);
  if (version == nullptr || !is_version_one(*version)) return std::nullopt;
  const DataItem* history = first_with_code(*record, 330);
  if (history == nullptr || !history->holds_handle()) return std::nullopt;
  const std::uint64_t history_handle = std::get<HandleValue>(history->value).value;
  // Applies the same ownership test as the writing side, so a record that points at another
  // entity's history is ignored.
  if (!lookup_object_entry(document, handle, history_handle).first) return std::nullopt;
  return std::make_pair(handle, history_handle);
}

void restore_loft_roundtrip_data(CadDocument& document, const LoftCurveCodec& codec) {
  restore_loft_roundtrip_records(document, codec);
  // Pairs are collected first because entity_mut gives write access to the entities this loop is
  // walking.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> histories;
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    if (auto pair = surface_history_roundtrip_handles(document, *entity)) histories.push_back(*pair);
  }
  for (const auto& [surface_handle, history] : histories) {
    CadEntity* entity = document.entity_mut(surface_handle);
    if (auto* surface = entity != nullptr ? entity->get_if<Surface>() : nullptr) surface->history_handle = history;
  }
  // The filter ignores the map it is passed and uses the whole document.
  std::vector<std::pair<std::uint64_t, LoftOptions>> options =
      collect_loft_options(document.objects, [&document, &codec](const ObjectMap&, std::uint64_t key,
                                                                  const CadObject& object) {
        return roundtrip_record_filter(document, key, object, codec);
      });
  for (auto& [node_handle, loft] : options) {
    CadObject* node = document.objects.find_mut(node_handle);
    // The node is looked up and tested again before writing. Options from a record replace those
    // the node already has.
    if (node != nullptr && loft_node(*node) != nullptr) {
      node->as<BlockEvaluationObject>()->history_node->loft_options = std::move(loft);
    }
  }
}

// Has three outcomes: options on the node give an entry that files them, a leftover record name
// without options gives an entry that removes it, and neither gives none.
std::optional<LoftOptionsEntry> loft_options_export_entry(const CadDocument& document, std::uint64_t handle,
                                                          const CadObject& object) {
  const ShHistoryNode* node = loft_node(object);
  if (node == nullptr) return std::nullopt;
  if (node->loft_options) return LoftOptionsEntry{handle, node->loft_options};
  const auto& extension = object.as<BlockEvaluationObject>()->common.extension_dictionary;
  if (dictionary_contains_name(document, extension, kLoftOptionsKey)) return LoftOptionsEntry{handle, std::nullopt};
  return std::nullopt;
}

// Follows the chain from loft node to extension dictionary, named entry, XRECORD and parsed
// options. A break at any link gives none, so the node keeps what it has.
std::optional<std::pair<std::uint64_t, LoftOptions>> roundtrip_record_filter(const CadDocument& document,
                                                                             std::uint64_t handle,
                                                                             const CadObject& object,
                                                                             const LoftCurveCodec& codec) {
  if (loft_node(object) == nullptr) return std::nullopt;
  const auto& extension = object.as<BlockEvaluationObject>()->common.extension_dictionary;
  if (!extension) return std::nullopt;
  const auto* dictionary = document.objects.find_as<Dictionary>(*extension);
  if (dictionary == nullptr) return std::nullopt;
  const std::optional<std::uint64_t> target = lookup_handle_by_name(*dictionary, kLoftOptionsKey);
  const auto* record = target ? document.objects.find_as<XRecord>(*target) : nullptr;
  if (record == nullptr) return std::nullopt;
  std::optional<LoftOptions> options = parse_loft_options_record(record->items, codec);
  if (!options) return std::nullopt;
  return std::make_pair(handle, std::move(*options));
}

// Returns none when there is nothing to file, remove or repair, which spares the caller a copy of
// the document. The input is not changed in either case.
std::optional<CadDocument> build_roundtrip_xrecords(const CadDocument& document, const LoftCurveCodec& codec) {
  // The decision, on the input.
  std::vector<LoftOptionsEntry> lofts;
  for (const auto& [key, object] : document.objects) {
    if (auto entry = loft_options_export_entry(document, key, object)) lofts.push_back(std::move(*entry));
  }
  std::vector<std::uint64_t> repairs;
  bool surfaces_qualify = false;
  for (const SharedEntity& entity : document.entities) {
    if (!entity || entity->kind() == EntityKind::Block || entity->kind() == EntityKind::BlockEnd) continue;
    if (history_needs_graph(document, *entity)) repairs.push_back(entity->common().handle);
    // One qualifying surface is enough for the decision, so the test stops after the first. The
    // actual steps are worked out later on the copy.
    if (const Surface* surface = entity->get_if<Surface>(); surface != nullptr && !surfaces_qualify) {
      surfaces_qualify = surface_history_to_write(document, *surface).has_value() ||
                         dictionary_contains_name(document, document.extension_dictionary_handle(surface->common.handle),
                                                  kSurfaceHistoryKey);
    }
  }
  if (lofts.empty() && repairs.empty() && !surfaces_qualify && !needs_loft_roundtrip_records(document)) {
    return std::nullopt;
  }
  // The changes, on a copy. Loft nodes go in handle order, so the new handles
  // they take do not depend on the hash order.
  std::sort(lofts.begin(), lofts.end(),
            [](const LoftOptionsEntry& a, const LoftOptionsEntry& b) { return a.node < b.node; });
  CadDocument copy = document;
  // One index of the history nodes serves every repair: a walk over all
  // objects per entity would grow with entities times objects.
  HistoryNodeIndex history_nodes;
  // Repairs come before the use index is first asked and therefore built. They do not report their
  // writes to it, so running them later could leave its answers out of date.
  for (const std::uint64_t handle : repairs) copy.ensure_history_evaluation_graph(handle, &history_nodes);
  // Which records and dictionaries name what, kept up to date below, so each
  // private dictionary costs its own records rather than a scan of the copy.
  DictionaryUseIndex uses;
  for (LoftOptionsEntry& entry : lofts) {
    const auto* node = copy.objects.find_as<BlockEvaluationObject>(entry.node);
    // Taken as a value, because node points into the object map and the next call can add objects
    // to that map.
    const std::optional<std::uint64_t> reference = node ? node->common.extension_dictionary : std::nullopt;
    Dictionary dictionary = private_extension_dictionary(copy, entry.node, reference, &uses);
    const std::uint64_t dictionary_handle = dictionary.common.handle;
    // Looked up afresh for the same reason. The handle is stored both on the node and in
    // record_xdictionaries, and the two must agree because the use index counts either one as
    // naming the dictionary.
    if (auto* target = copy.objects.find_mut_as<BlockEvaluationObject>(entry.node)) {
      target->common.extension_dictionary = dictionary_handle;
    }
    copy.record_xdictionaries[entry.node] = dictionary_handle;
    std::optional<std::uint64_t> filed;
    if (entry.options) {
      filed = file_owned_record(copy, dictionary, kLoftOptionsKey, loft_options_items(*entry.options));
    } else {
      // Edits the private dictionary, so other records that shared the original keep their entry.
      remove_dictionary_entry(copy, dictionary, kLoftOptionsKey, &uses);
    }
    // The dictionary is stored only now, with its entries final; it is moved from here, which is
    // why its handle was saved above.
    copy.objects.insert(dictionary_handle, CadObject(std::move(dictionary)));
    // The node, its dictionary and the filed record were written without the index knowing.
    // Unreported, they could make a later sharing test miss a holder and treat a shared dictionary
    // as private.
    uses.changed(copy, entry.node);
    uses.changed(copy, dictionary_handle);
    if (filed) uses.changed(copy, *filed);
  }
  build_loft_roundtrip_records(copy, codec, &uses);
  struct SurfaceStep {
    std::uint64_t surface = 0;
    std::optional<std::uint64_t> history;  // none: remove the record
  };
  // Steps are gathered on the changed copy before any surface is edited, since the loop that
  // applies them writes to the same entities.
  std::vector<SurfaceStep> steps;
  for (const SharedEntity& entity : copy.entities) {
    const Surface* surface = entity ? entity->get_if<Surface>() : nullptr;
    if (surface == nullptr) continue;
    const std::uint64_t handle = surface->common.handle;
    // A valid history is filed, a leftover record without one is marked for removal, and a surface
    // with neither is left alone.
    if (const auto history = surface_history_to_write(copy, *surface)) {
      steps.push_back({handle, history});
    } else if (dictionary_contains_name(copy, copy.extension_dictionary_handle(handle), kSurfaceHistoryKey)) {
      steps.push_back({handle, std::nullopt});
    }
  }
  for (const SurfaceStep& step : steps) {
    CadEntity* entity = copy.entity_mut(step.surface);
    if (entity == nullptr) continue;
    // The order is the same as for the lofts: take the reference, get a private dictionary, set
    // both places that name it, edit, store, report.
    const std::optional<std::uint64_t> reference = entity->common().extension_dictionary;
    Dictionary dictionary = private_extension_dictionary(copy, step.surface, reference, &uses);
    const std::uint64_t dictionary_handle = dictionary.common.handle;
    if (CadEntity* target = copy.entity_mut(step.surface)) target->common_mut().extension_dictionary = dictionary_handle;
    copy.record_xdictionaries[step.surface] = dictionary_handle;
    std::optional<std::uint64_t> filed;
    if (step.history) {
      // Writes the form that surface_history_roundtrip_handles accepts: history 0x2A becomes the
      // items 90 = 1 and 330 = 0x2A.
      filed = file_owned_record(copy, dictionary, kSurfaceHistoryKey,
                                {DataItem{90, std::int32_t{1}}, DataItem{330, HandleValue{*step.history}}});
    } else {
      remove_dictionary_entry(copy, dictionary, kSurfaceHistoryKey, &uses);
    }
    copy.objects.insert(dictionary_handle, CadObject(std::move(dictionary)));
    // Reported within the loop, because the next surface may have named the same dictionary and
    // its sharing test must see this change.
    uses.changed(copy, step.surface);
    uses.changed(copy, dictionary_handle);
    if (filed) uses.changed(copy, *filed);
  }
  return copy;
}

}  // namespace kestrand
