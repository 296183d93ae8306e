#include "io/dwg/dwg_writer/class_preparation.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "entities/dwg_writer_lookups.h"
#include "io/dwg/version_class.h"
#include "support/codec_lookups.h"
#include "io/dwg/dwg_list_helpers.h"
#include "tables/name_key.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

bool is_block_marker(const CadEntity& entity) { return entity.is<Block>() || entity.is<BlockEnd>(); }

const ExtendedProxyEntity* proxy_entity_of(const CadEntity& entity) {
  const ExtendedEntity* extended = entity.get_if<ExtendedEntity>();
  return extended != nullptr ? std::get_if<ExtendedProxyEntity>(&extended->payload) : nullptr;
}

// The first class in list order under each class number, so that every proxy
// costs a look-up rather than a scan of the whole class list.
std::unordered_map<std::int32_t, const DxfClass*> classes_by_number(const ClassCollection& classes) {
  std::unordered_map<std::int32_t, const DxfClass*> by_number;
  by_number.reserve(classes.classes.size());
  for (const DxfClass& entry : classes.classes) by_number.try_emplace(entry.class_number, &entry);
  return by_number;
}

const DxfClass* class_by_number(const std::unordered_map<std::int32_t, const DxfClass*>& by_number,
                                std::int32_t number) {
  const auto it = by_number.find(number);
  return it == by_number.end() ? nullptr : it->second;
}

std::pair<const char*, const char*> surface_class(std::size_t kind) {
  switch (kind) {
    case 1: return {"PLANESURFACE", "AcDbPlaneSurface"};
    case 2: return {"EXTRUDEDSURFACE", "AcDbExtrudedSurface"};
    case 3: return {"LOFTEDSURFACE", "AcDbLoftedSurface"};
    case 4: return {"REVOLVEDSURFACE", "AcDbRevolvedSurface"};
    case 5: return {"SWEPTSURFACE", "AcDbSweptSurface"};
    case 6: return {"NURBSURFACE", "AcDbNurbSurface"};
    default: return {"SURFACE", "AcDbSurface"};
  }
}

// The name an entity's record goes out under, as the entity writers name it:
// the class-based kinds kept in one variant by their own names, a hatch kept
// as MPOLYGON, a view-representation block reference, each surface kind.
std::string_view entity_as_trait_object(const CadEntity& entity) {
  if (const ExtendedEntity* extended = entity.get_if<ExtendedEntity>()) return extended_entity_type_name(*extended);
  if (const Hatch* hatch = entity.get_if<Hatch>(); hatch != nullptr && hatch->is_mpolygon) return "MPOLYGON";
  if (const Insert* insert = entity.get_if<Insert>(); insert != nullptr && insert->view_rep_handle) {
    return "ACDBVIEWREPBLOCKREFERENCE";
  }
  if (const Surface* surface = entity.get_if<Surface>()) return surface_class(surface->data.index()).first;
  return entity_type_name(entity);
}

}  // namespace

void add_surface_classes(ExportView& view) {
  std::vector<std::pair<const char*, const char*>> missing;
  for (const SharedEntity& entity : view.get().entities) {
    const Surface* surface = entity ? entity->get_if<Surface>() : nullptr;
    if (surface == nullptr) continue;
    const auto names = surface_class(surface->data.index());
    if (view.get().classes.contains(names.first)) continue;
    bool listed = false;
    for (const auto& entry : missing) listed = listed || std::string_view(entry.first) == names.first;
    if (!listed) missing.push_back(names);
  }
  if (missing.empty()) return;
  CadDocument& document = view.mut();
  for (const auto& [dxf_name, cpp_name] : missing) {
    DxfClass entry = DxfClass::make(dxf_name, cpp_name);
    entry.item_class_id = 498;
    entry.is_an_entity = true;
    entry.class_number = 0;
    insert_class(document.classes, std::move(entry));
  }
}

void add_builtin_entity_classes(ExportView& view) {
  // Names already decided: the distinct type names of a drawing are few, so
  // a short list is searched instead of the class index for every entity.
  std::vector<std::string_view> decided;
  std::vector<DxfClass> added;
  std::optional<std::vector<DxfClass>> builtin;
  for (const SharedEntity& entity : view.get().entities) {
    if (!entity || is_block_marker(*entity)) continue;
    const std::string_view name = entity_as_trait_object(*entity);
    if (name.empty() || std::find(decided.begin(), decided.end(), name) != decided.end()) continue;
    decided.push_back(name);
    if (view.get().classes.contains(name)) continue;
    if (!builtin) builtin = build_class_list();
    for (const DxfClass& candidate : *builtin) {
      if (candidate.is_an_entity && vorn::equals_ignoring_ascii_case(candidate.dxf_name, name)) {
        added.push_back(candidate);
        break;
      }
    }
  }
  if (added.empty()) return;
  CadDocument& document = view.mut();
  for (DxfClass& entry : added) {
    entry.class_number = 0;
    insert_class(document.classes, std::move(entry));
  }
}

void rebuild_classes_for_release(CadDocument& document) {
  // The names that may need a class, each once, in the order the list takes
  // them: the entities' type names, then the objects', then the further names
  // (the classes of proxies and of unmodelled objects, then FIELD/FIELDLIST).
  std::vector<std::string> names;
  std::unordered_set<std::string> listed;
  auto need = [&](std::string_view name) {
    if (listed.emplace(name).second) names.emplace_back(name);
  };
  // Proxy objects and unmodelled objects written from their raw bits carry no
  // type name of their own, yet their records name a class: a proxy by its
  // class id, an unmodelled object by its type code. Their classes stay in
  // the list, and a proxy's class id follows its class's new number.
  // These class names are further names: they follow every record's own type
  // name, so the records' classes keep the order of the records.
  std::vector<std::string> further;
  std::vector<std::pair<std::uint64_t, std::string>> proxy_classes;
  std::vector<std::pair<std::uint64_t, std::string>> proxy_entity_classes;
  const std::unordered_map<std::int32_t, const DxfClass*> class_of_number = classes_by_number(document.classes);
  for (const SharedEntity& entity : document.entities) {
    if (!entity || is_block_marker(*entity)) continue;
    need(entity_as_trait_object(*entity));
    // A proxy entity names its class by number alone, as a proxy object does.
    if (const ExtendedProxyEntity* proxy = proxy_entity_of(*entity)) {
      if (const DxfClass* by_number = class_by_number(class_of_number, proxy->application_class_id)) {
        further.push_back(by_number->dxf_name);
        proxy_entity_classes.emplace_back(entity->common().handle, by_number->dxf_name);
      }
    }
  }
  // The object map iterates in hash order; handle order keeps the list the
  // same from one write to the next.
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const CadObject& object = *document.objects.find(handle);
    for (const std::string& name : object_type_name(object)) need(name);
    if (const ProxyObject* proxy = object.as<ProxyObject>()) {
      const DxfClass* by_number = class_by_number(class_of_number, proxy->class_number);
      std::string name = !proxy->class_name.empty() ? proxy->class_name
                         : by_number != nullptr   ? by_number->dxf_name
                                                  : std::string();
      if (name.empty()) continue;
      further.push_back(name);
      proxy_classes.emplace_back(handle, std::move(name));
    } else if (const CustomObject* custom = object.as<CustomObject>()) {
      further.push_back(custom->class_name);
    }
  }
  for (const std::string& name : further) need(name);
  if (version_at_least(document.version, DwgVersion::AC1018)) {
    need("FIELD");
    need("FIELDLIST");
  }
  std::vector<DxfClass> collected =
      gather_class_records(std::vector<std::string_view>(names.begin(), names.end()), document.classes);
  document.classes.reindex();
  // Inserted as one batch, numbered as one insert after another would number
  // them: an insert of its own per class went over the whole list each time.
  std::vector<DxfClass> batch;
  std::unordered_set<std::string> batched;
  for (DxfClass& entry : collected) {
    if (document.classes.contains(entry.dxf_name) || !batched.insert(name_key(entry.dxf_name)).second) continue;
    entry.class_number = 0;
    batch.push_back(std::move(entry));
  }
  document.classes.insert_all(std::move(batch));
  for (const auto& [handle, name] : proxy_classes) {
    const DxfClass* renumbered = find_class(document.classes, name);
    ProxyObject* proxy = document.objects.find_mut_as<ProxyObject>(handle);
    if (renumbered != nullptr && proxy != nullptr) proxy->class_number = renumbered->class_number;
  }
  for (const auto& [handle, name] : proxy_entity_classes) {
    const DxfClass* renumbered = find_class(document.classes, name);
    if (renumbered == nullptr) continue;
    const CadEntity* entity = document.entity(handle);
    const ExtendedProxyEntity* proxy = entity != nullptr ? proxy_entity_of(*entity) : nullptr;
    if (proxy == nullptr || proxy->application_class_id == renumbered->class_number) continue;
    CadEntity* changed = document.entity_mut(handle);
    std::get<ExtendedProxyEntity>(changed->get_if<ExtendedEntity>()->payload).application_class_id =
        renumbered->class_number;
  }
}

void add_builtin_object_classes(CadDocument& document) {
  const std::vector<DxfClass> builtin = build_class_list();
  std::vector<DxfClass> added;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    std::vector<std::string> names = object_type_name(*document.objects.find(handle));
    if (names.empty()) continue;
    bool present = false;
    for (const std::string& name : names) present = present || document.classes.contains(name);
    if (present) continue;
    if (std::optional<DxfClass> found = find_class_definition(std::move(names), builtin)) {
      added.push_back(std::move(*found));
    }
  }
  for (DxfClass& entry : added) {
    entry.class_number = 0;
    insert_class(document.classes, std::move(entry));
  }
}

}  // namespace kestrand
