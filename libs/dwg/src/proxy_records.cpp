// Proxy entities and proxy objects refer to their application class by the
// number the DWG file gave it; written as DXF, the class at position i of the
// class list is class 500 + i. Records whose class can't be told for certain
// are left out and reported.
#include <fmt/format.h>

#include <unordered_map>

#include "document_steps_p.h"
#include "vorn/base/utf8.h"

namespace vorn::dwg {
namespace {

// Classes from position 32268 on would pass the signed 16-bit class numbers.
constexpr std::size_t kUsableClassPositions = 32268;
constexpr std::size_t kMaxDetailNotices = 6;

std::string hex_handle(std::uint64_t handle) { return fmt::format("0x{:X}", handle); }

void push_left_out_notice(std::vector<std::string>& notices, std::string_view kind_word, std::uint64_t handle,
                          std::string_view message) {
  if (notices.size() >= kMaxDetailNotices) return;
  notices.push_back(fmt::format("DWG: proxy {} {} left out: {}", kind_word, hex_handle(handle),
                                utf8_prefix(message, 256)));
}

void add_saturating(std::uint64_t& counter) {
  if (counter != UINT64_MAX) ++counter;
}

ClassNumberMap class_number_map(const kestrand::CadDocument& document) {
  ClassNumberMap map;
  std::size_t position = 0;
  for (const kestrand::DxfClass& dxf_class : document.classes.classes) {
    const std::int32_t number = dxf_class.class_number;
    const auto [entry, inserted] = map.try_emplace(number);
    if (inserted) {
      entry->second.usable = position < kUsableClassPositions;
      entry->second.output = static_cast<std::int32_t>(500 + position);
    } else {
      entry->second.usable = false;
    }
    ++position;
  }
  return map;
}

std::string unresolved_message(std::int32_t number) {
  return fmt::format("proxy names missing or ambiguous application class {}", number);
}

}  // namespace

// Gives every proxy object its class's new number and takes out those whose
// class can't be told. Objects are visited in handle order, so the examples
// named in the notices do not depend on the map's order.
void remap_proxy_object_classes(kestrand::CadDocument& document, const ClassNumberMap& map, std::uint64_t& left_out,
                                std::vector<std::string>& notices) {
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    auto* proxy = document.objects.find_mut_as<kestrand::ProxyObject>(handle);
    if (proxy == nullptr) continue;
    const auto found = map.find(proxy->class_number);
    if (found != map.end() && found->second.usable) {
      proxy->class_number = found->second.output;
      continue;
    }
    const std::string message = unresolved_message(proxy->class_number);
    add_saturating(left_out);
    push_left_out_notice(notices, "object", handle, message);
    document.objects.remove(handle);
  }
}

std::vector<std::string> convert_proxy_records(kestrand::CadDocument& document) {
  const ClassNumberMap map = class_number_map(document);
  const kestrand::DwgVersion version = document.effective_source_version();
  if (version == kestrand::DwgVersion::Unknown || version == kestrand::DwgVersion::AC1009) return {};

  std::vector<std::string> notices;
  std::uint64_t entities_left_out = 0;
  std::uint64_t objects_left_out = 0;

  std::vector<std::uint64_t> candidates;
  for (const kestrand::SharedEntity& entity : document.entities) {
    const auto* extended = entity ? entity->get_if<kestrand::ExtendedEntity>() : nullptr;
    if (extended != nullptr && extended->kind() == kestrand::ExtendedEntity::Kind::ProxyEntity) {
      candidates.push_back(extended->common.handle);
    }
  }
  for (const std::uint64_t handle : candidates) {
    const auto* current = document.entity(handle);
    const auto* extended = current ? current->get_if<kestrand::ExtendedEntity>() : nullptr;
    if (extended == nullptr) continue;
    const auto* proxy = std::get_if<kestrand::ExtendedProxyEntity>(&extended->payload);
    if (proxy == nullptr) continue;
    const auto found = map.find(proxy->application_class_id);
    if (found != map.end() && found->second.usable) {
      if (proxy->application_class_id == found->second.output) continue;
      auto* changed = document.entity_mut(handle)->get_if<kestrand::ExtendedEntity>();
      std::get<kestrand::ExtendedProxyEntity>(changed->payload).application_class_id = found->second.output;
      continue;
    }
    const std::string message = unresolved_message(proxy->application_class_id);
    document.take_entity(handle);
    add_saturating(entities_left_out);
    push_left_out_notice(notices, "entity", handle, message);
  }

  remap_proxy_object_classes(document, map, objects_left_out, notices);

  if (entities_left_out != 0 || objects_left_out != 0) {
    notices.insert(notices.begin(),
                   fmt::format("DWG: partial read; application proxy records left out (entities: {}, objects: {})",
                               entities_left_out, objects_left_out));
  }
  return notices;
}

}  // namespace vorn::dwg
