#include "support/roundtrip_records.h"

#include <vector>

namespace kestrand {
namespace {

// The first item with the group code, or null.
const DataItem* first_with_code(const XRecord& record, std::int32_t code) {
  for (const DataItem& item : record.items) {
    if (item.code == code) return &item;
  }
  return nullptr;
}

bool is_version_one(const DataItem& item) {
  if (const auto* v = std::get_if<std::uint8_t>(&item.value)) return *v == 1;
  if (const auto* v = std::get_if<std::int16_t>(&item.value)) return *v == 1;
  if (const auto* v = std::get_if<std::int32_t>(&item.value)) return *v == 1;
  return false;
}

}  // namespace

std::pair<bool, std::uint64_t> lookup_object_entry(const CadDocument& document, std::uint64_t owner,
                                                   std::uint64_t handle) {
  if (handle == 0) return {false, handle};
  const auto* object = document.objects.find_as<BlockEvaluationObject>(handle);
  const bool found = object != nullptr && object->sub_kind == BlockEvaluationObject::kShHistory &&
                     object->common.owner == owner;
  return {found, handle};
}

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
  if (!lookup_object_entry(document, handle, history_handle).first) return std::nullopt;
  return std::make_pair(handle, history_handle);
}

void restore_loft_roundtrip_data(CadDocument& document, const LoftCurveCodec& codec) {
  restore_loft_roundtrip_records(document, codec);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> histories;
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    if (auto pair = surface_history_roundtrip_handles(document, *entity)) histories.push_back(*pair);
  }
  for (const auto& [surface_handle, history] : histories) {
    CadEntity* entity = document.entity_mut(surface_handle);
    if (auto* surface = entity != nullptr ? entity->get_if<Surface>() : nullptr) surface->history_handle = history;
  }
  // Loft options of solid-history loft nodes have no place in the document
  // model yet; their records stay in the dictionaries untouched.
}

}  // namespace kestrand
