/*
 * Rebuilds a document's class list so that a class's number follows from its position, starting at
 * 500. Proxy records aren't rewritten: the listed classes go first, in their order, so a number
 * inside that range names the listed class at that position. Records with numbers outside it are
 * gathered first and taken out only once the new list is known to fit.
 */
#include <string>
#include <unordered_set>

#include "kestrand/tables/name_key.h"
#include "proxy_classes_p.h"

namespace vorn::dwg {
namespace {

// The last class then gets 500 + 32268 - 1 = 32767, the largest signed 16-bit number.
constexpr std::size_t kMaxClasses = 32268;

// With 3 listed classes the numbers 500 to 502 are inside; with none, every number is outside.
bool class_id_outside(std::int64_t class_id, std::size_t listed) {
  return class_id < 500 || class_id >= 500 + static_cast<std::int64_t>(listed);
}

}  // namespace

std::optional<kestrand::DxfClass> next_unlisted_class(std::span<const kestrand::DxfClass>& cursor,
                                                      std::unordered_set<std::string>& taken) {
  while (!cursor.empty()) {
    const kestrand::DxfClass& c = cursor.front();
    cursor = cursor.subspan(1);
    if (taken.insert(kestrand::name_key(c.dxf_name)).second) return c;
  }
  return std::nullopt;
}

std::optional<ProxyRecordsRemoved> rebuild_proxy_classes(kestrand::CadDocument& document,
                                                         std::vector<kestrand::DxfClass> listed) {
  bool any_proxy = false;
  std::vector<std::uint64_t> entities_out;
  for (const kestrand::SharedEntity& entity : document.entities) {
    const auto* extended = entity ? entity->get_if<kestrand::ExtendedEntity>() : nullptr;
    const auto* proxy = extended ? std::get_if<kestrand::ExtendedProxyEntity>(&extended->payload) : nullptr;
    if (proxy == nullptr) continue;
    any_proxy = true;
    if (class_id_outside(proxy->application_class_id, listed.size())) entities_out.push_back(entity->common().handle);
  }
  std::vector<std::uint64_t> objects_out;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const auto* proxy = document.objects.find_as<kestrand::ProxyObject>(handle);
    if (proxy == nullptr) continue;
    any_proxy = true;
    if (class_id_outside(proxy->class_number, listed.size())) objects_out.push_back(handle);
  }
  if (!any_proxy) return ProxyRecordsRemoved{};

  // The document's own classes follow the listed ones, each name once.
  std::unordered_set<std::string> names;
  // Seeding the set with the listed names keeps the document's own class of the same name from
  // being added again.
  for (const kestrand::DxfClass& c : listed) names.insert(kestrand::name_key(c.dxf_name));
  std::vector<kestrand::DxfClass> selected;
  std::span<const kestrand::DxfClass> cursor(document.classes.classes);
  while (std::optional<kestrand::DxfClass> c = next_unlisted_class(cursor, names)) selected.push_back(std::move(*c));
  if (listed.size() + selected.size() > kMaxClasses) return std::nullopt;

  // From here on the document changes. Both ways out above come earlier, so they leave it as it
  // was.
  for (const std::uint64_t handle : entities_out) document.take_entity(handle);
  for (const std::uint64_t handle : objects_out) document.objects.remove(handle);
  document.classes = kestrand::ClassCollection{};
  // With 2 listed and 3 selected classes, the listed get 500 and 501 and the selected 502 to 504.
  std::int16_t number = 500;
  for (std::vector<kestrand::DxfClass>* list : {&listed, &selected}) {
    for (kestrand::DxfClass& c : *list) {
      c.class_number = number++;
      document.classes.push_class(std::move(c));
    }
  }
  return ProxyRecordsRemoved{objects_out.size(), entities_out.size()};
}

}  // namespace vorn::dwg
