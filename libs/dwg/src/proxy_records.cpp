// Proxy entities and proxy objects refer to their application class by the
// number the DWG file gave it; written as DXF, the class at position i of the
// class list is class 500 + i. Records whose class can't be told for certain
// are left out and reported.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

#include "document_steps_p.h"
#include "kept_record_p.h"
#include "kestrand/io/dwg/dwg_stream_readers/common_data.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"
#include "record_bits_p.h"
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

// Classes by (DXF record name, C++ class name, is-an-entity), compared exactly.
using ClassNameKey = std::tuple<std::string, std::string, bool>;
using ClassNameMap = std::map<ClassNameKey, ClassNumber>;

ClassNameMap class_name_map(const kestrand::CadDocument& document) {
  ClassNameMap map;
  std::size_t position = 0;
  for (const kestrand::DxfClass& dxf_class : document.classes.classes) {
    const auto [entry, inserted] =
        map.try_emplace(ClassNameKey{dxf_class.dxf_name, dxf_class.cpp_class_name, dxf_class.is_an_entity});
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

// The class each type number names in the class list (the first of several),
// built once so that an application record's class is one probe away.
using ClassByType = std::unordered_map<std::int32_t, const kestrand::DxfClass*>;

ClassByType classes_by_type(const kestrand::CadDocument& document) {
  ClassByType map;
  map.reserve(document.classes.classes.size());
  for (const kestrand::DxfClass& dxf_class : document.classes.classes) {
    map.try_emplace(dxf_class.class_number, &dxf_class);
  }
  return map;
}

std::string unresolved_message(std::int32_t number) {
  return fmt::format("proxy names missing or ambiguous application class {}", number);
}

}  // namespace

std::string format_proxy_text_error(const kestrand::CadError& error) { return "DWG proxy text: " + error.message(); }

ProxyStringData rebuild_proxy_string_data(const kestrand::UnknownEntity& entity) {
  const auto version = static_cast<kestrand::DwgVersion>(entity.source_version);
  if (!entity.raw_dwg_record || entity.source_version == 255 || version <= kestrand::DwgVersion::AC1018) {
    return kestrand::BinaryChunks{};
  }
  const std::vector<std::uint8_t>& bytes = *entity.raw_dwg_record;
  const std::uint64_t size = bytes.size();
  const std::uint64_t handle_bits = entity.handle_stream_bits;
  if (handle_bits > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::string("DWG proxy text: negative handle stream size");
  }
  if (size > UINT64_MAX / 8) return std::string("DWG proxy text: record too large");
  const std::uint64_t limit_bits = size * 8;
  if (limit_bits < handle_bits) return std::string("DWG proxy text: handle stream exceeds record");

  auto reopened = reopen_kept_record(bytes, handle_bits, version);
  if (!reopened.ok()) return format_proxy_text_error(reopened.error());
  kestrand::MergedReader& record = reopened->streams.reader;
  const std::uint16_t type = reopened->streams.type_code;
  // The string stream as the split set it up; the text read below moves the
  // text cursor, and the copy starts from the stream's beginning again.
  const std::uint64_t text_bits = text_stream_bits(record);
  const std::int64_t text_start = record.text() != nullptr ? record.text()->text_cursor() : -1;
  // The record's own handle and extended data come first; reading them sets
  // the streams where the record's data begins.
  kestrand::read_object_handle_and_eed(reopened->reader, record, type);
  if (type == 498) {
    // A proxy entity's record names its class first; the read only has to
    // succeed.
    static_cast<void>(record.read_text());
  } else if (type < 500) {
    return std::string("DWG proxy text: registered entity has no application class");
  }
  if (auto error = record.first_stream_error()) return format_proxy_text_error(*error);

  if (text_bits > limit_bits) return std::string("DWG proxy text: string stream exceeds record");
  if (text_bits >= (std::uint64_t{1} << 32)) return std::string("DWG proxy text: string stream too large");
  if (text_bits != 0) record.text()->set_text_cursor(text_start);
  CapturedBits captured = text_bits == 0
                              ? capture_record_bits(limit_bits, 0, [] { return false; })
                              : capture_saved_cursor_bits(limit_bits, text_bits, *record.text());
  if (auto error = record.first_stream_error()) return format_proxy_text_error(*error);
  if (auto* message = std::get_if<std::string>(&captured)) return "DWG proxy text: " + *message;
  return std::get<kestrand::BinaryChunks>(std::move(captured));
}

EntityOwnDataResult capture_entity_own_data(const kestrand::UnknownEntity& entity) {
  const auto version = static_cast<kestrand::DwgVersion>(entity.source_version);
  if (!entity.raw_dwg_record || entity.raw_dwg_record->empty() || entity.source_version == 255 ||
      version == kestrand::DwgVersion::Unknown || version <= kestrand::DwgVersion::AC1009) {
    return EntityOwnData{};
  }
  const std::vector<std::uint8_t>& bytes = *entity.raw_dwg_record;
  const std::uint64_t size = bytes.size();
  if (size > UINT64_MAX / 8) return std::string("DWG proxy text: record too large");
  const std::uint64_t limit_bits = size * 8;
  const std::uint64_t handle_bits = entity.handle_stream_bits;
  if (limit_bits < handle_bits) return std::string("DWG proxy text: handle stream exceeds record");

  auto reopened = reopen_kept_record(bytes, handle_bits, version);
  if (!reopened.ok()) return format_proxy_text_error(reopened.error());
  kestrand::MergedReader& record = reopened->streams.reader;
  const std::uint16_t type = reopened->streams.type_code;
  // The common entity data (handle, extended data, graphics, owner, layer and
  // the rest, with their handles) is the entity's, not its class's: what
  // follows it in the main stream and the handle stream is the class's own.
  static_cast<void>(kestrand::read_entity_common_data(reopened->reader, record, type));
  if (auto error = record.first_stream_error()) return format_proxy_text_error(*error);

  CapturedBits captured = capture_main_stream_bits(limit_bits, record.main_bits_remaining(), record.main());
  if (auto* message = std::get_if<std::string>(&captured)) return "DWG proxy text: " + *message;
  EntityOwnData own;
  own.data = std::get<kestrand::BinaryChunks>(std::move(captured));

  std::uint64_t budget = record.handle_bits_remaining();
  if (version >= kestrand::DwgVersion::AC1024) budget = std::min(budget, handle_bits);
  kestrand::BitReader& handles = record.handle_source();
  // Each reference takes at least eight bits of a budget bounded by the
  // record, so the loop is linear in the record's size.
  while (budget >= 8) {
    // The reference code is the first four bits of the reference; at least
    // eight bits lie ahead, so looking at them reads nothing past the end.
    const std::int64_t at = handles.bit_position();
    std::uint8_t code = 0;
    for (int i = 0; i < 4; ++i) code = static_cast<std::uint8_t>((code << 1) | (handles.read_bit() ? 1 : 0));
    handles.seek_bits(at);
    const std::uint64_t before = record.handle_bits_remaining();
    const std::uint64_t handle = record.read_handle_reference_relative(entity.common.handle);
    const std::uint64_t after = record.handle_bits_remaining();
    const std::uint64_t used = before > after ? before - after : 0;
    if (used == 0 || used > budget) break;
    budget -= used;
    own.references.push_back(kestrand::ProxyObjectReference{handle, kestrand::reference_kind(code)});
  }
  if (auto error = record.first_stream_error()) return format_proxy_text_error(*error);
  return own;
}

// Gives every proxy object its class's new number and takes out those whose
// class can't be told. Objects are visited in handle order, so the examples
// named in the notices do not depend on the map's order.
void remap_proxy_object_classes(kestrand::ObjectMap& objects, const ClassNumberMap& map, std::uint64_t& left_out,
                                std::vector<std::string>& notices) {
  for (const std::uint64_t handle : objects.sorted_keys()) {
    auto* proxy = objects.find_mut_as<kestrand::ProxyObject>(handle);
    if (proxy == nullptr) continue;
    const auto found = map.find(proxy->class_number);
    if (found != map.end() && found->second.usable) {
      proxy->class_number = found->second.output;
      continue;
    }
    const std::string message = unresolved_message(proxy->class_number);
    add_saturating(left_out);
    push_left_out_notice(notices, "object", handle, message);
    objects.remove(handle);
  }
}

std::vector<std::string> convert_proxy_records(kestrand::CadDocument& document) {
  const ClassNumberMap map = class_number_map(document);
  const kestrand::DwgVersion version = document.effective_source_version();
  if (version == kestrand::DwgVersion::Unknown || version == kestrand::DwgVersion::AC1009) return {};
  const std::int32_t version_code = proxy_version_code(version).value_or(0);

  std::vector<std::string> notices;
  std::uint64_t entities_left_out = 0;
  std::uint64_t objects_left_out = 0;
  std::uint64_t with_decoded_properties = 0;

  // Proxy entities, and entities of application classes kept as their raw DWG
  // record (written as proxy entities), in entity-list order. An application
  // entity with decoded properties (stored groups) is a candidate only when it
  // also kept record data, which it then loses.
  std::vector<std::uint64_t> candidates;
  for (const kestrand::SharedEntity& entity : document.entities) {
    if (!entity) continue;
    if (const auto* extended = entity->get_if<kestrand::ExtendedEntity>()) {
      if (extended->kind() == kestrand::ExtendedEntity::Kind::ProxyEntity) candidates.push_back(extended->common.handle);
    } else if (const auto* unknown = entity->get_if<kestrand::UnknownEntity>()) {
      const bool record_data = unknown->raw_dwg_record && !unknown->raw_dwg_record->empty();
      if (unknown->dwg_object_type >= 500 && (!unknown->raw_pairs || record_data)) {
        candidates.push_back(unknown->common.handle);
      }
    }
  }
  const ClassNameMap names = class_name_map(document);
  const ClassByType class_by_type = classes_by_type(document);
  const auto leave_out = [&](std::uint64_t handle, const std::string& message) {
    document.take_entity(handle);
    add_saturating(entities_left_out);
    push_left_out_notice(notices, "entity", handle, message);
  };
  for (const std::uint64_t handle : candidates) {
    const kestrand::CadEntity* current = document.entity(handle);
    if (current == nullptr) continue;
    if (const auto* unknown = current->get_if<kestrand::UnknownEntity>()) {
      if (unknown->raw_pairs) {
        add_saturating(with_decoded_properties);
        continue;
      }
      const auto by_type = class_by_type.find(unknown->dwg_object_type);
      const std::string cpp_name =
          by_type != class_by_type.end() ? by_type->second->cpp_class_name : std::string();
      const auto found = names.find(ClassNameKey{unknown->dxf_name, cpp_name, true});
      if (found == names.end() || !found->second.usable) {
        leave_out(handle, fmt::format("missing or ambiguous application CLASS for {} ({})",
                                      utf8_prefix(unknown->dxf_name, 80), utf8_prefix(cpp_name, 80)));
        continue;
      }
      // The string stream and the entity's own data bits and references of
      // the kept record must read again; a record whose streams no longer
      // hold together is left out. The entity becomes a proxy entity of its
      // class's new number, whose data are the bits after its common data
      // (none without a record), with the string stream's bits and the
      // record's own references; its common data, proxy graphics included,
      // stays.
      ProxyStringData strings = rebuild_proxy_string_data(*unknown);
      if (const auto* message = std::get_if<std::string>(&strings)) {
        leave_out(handle, *message);
        continue;
      }
      EntityOwnDataResult own = capture_entity_own_data(*unknown);
      if (const auto* message = std::get_if<std::string>(&own)) {
        leave_out(handle, *message);
        continue;
      }
      kestrand::ExtendedProxyEntity proxy;
      proxy.application_class_id = found->second.output;
      proxy.drawing_version = version_code;
      proxy.maintenance_version = document.maintenance_version;
      proxy.entity_data = std::move(std::get<EntityOwnData>(own).data);
      proxy.references = std::move(std::get<EntityOwnData>(own).references);
      proxy.string_data = std::get<kestrand::BinaryChunks>(std::move(strings));
      proxy.string_data_bits = proxy.string_data.total_bits;
      kestrand::CadEntity* changed = document.entity_mut(handle);
      kestrand::ExtendedEntity converted;
      converted.common = std::move(changed->get_if<kestrand::UnknownEntity>()->common);
      converted.payload = std::move(proxy);
      *changed = kestrand::CadEntity(std::move(converted));
      continue;
    }
    const auto* extended = current->get_if<kestrand::ExtendedEntity>();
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
    leave_out(handle, unresolved_message(proxy->application_class_id));
  }

  remap_proxy_object_classes(document.objects, map, objects_left_out, notices);

  if (entities_left_out != 0 || objects_left_out != 0) {
    notices.insert(notices.begin(),
                   fmt::format("DWG: partial read; application proxy records left out (entities: {}, objects: {})",
                               entities_left_out, objects_left_out));
  }
  if (with_decoded_properties != 0) {
    notices.push_back(fmt::format(
        "DWG: {} registered entities with decoded properties keep them, without their other data; "
        "saving over the original file would lose it",
        with_decoded_properties));
  }
  return notices;
}

}  // namespace vorn::dwg
