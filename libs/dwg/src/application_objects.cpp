// Objects of other applications' classes that the reader kept as their raw
// DWG record become proxy objects: the record is read again for its common
// data, its data bits, its string-stream bits and its object references.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document_steps_p.h"
#include "kept_record_p.h"
#include "kestrand/io/dwg/dwg_stream_readers/common_data.h"
#include "kestrand/io/dwg/version_info.h"
#include "record_bits_p.h"
#include "vorn/base/text.h"

namespace vorn::dwg {
namespace {

constexpr std::size_t kMaxRepackedRecordBytes = 33'554'432;
constexpr std::size_t kMaxProxyReferences = 100'000;

// A class of another application: neither its C++ name nor its DXF name
// belongs to the host program's own classes.
bool is_application_class(const kestrand::DxfClass& dxf_class) {
  if (dxf_class.cpp_class_name.starts_with("AcDb")) return false;
  return !starts_with_ignoring_ascii_case(dxf_class.dxf_name, "ACDB") &&
         !starts_with_ignoring_ascii_case(dxf_class.dxf_name, "ACAD");
}

// The class list looked up once per document instead of once per object: the
// DXF names (ASCII case ignored) of the object classes that are application
// classes, and the first object class of each number.
struct ClassLookup {
  std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> application_names;
  std::unordered_map<std::int32_t, const kestrand::DxfClass*> object_classes;

  explicit ClassLookup(const kestrand::ClassCollection& classes) {
    for (const kestrand::DxfClass& dxf_class : classes.classes) {
      if (dxf_class.is_an_entity) continue;
      if (is_application_class(dxf_class)) application_names.insert(dxf_class.dxf_name);
      object_classes.emplace(dxf_class.class_number, &dxf_class);  // the first of a number stays
    }
  }

  bool names_application_class(std::string_view name) const { return application_names.contains(name); }

  const kestrand::DxfClass* object_class_numbered(std::int32_t number) const {
    const auto found = object_classes.find(number);
    return found != object_classes.end() ? found->second : nullptr;
  }
};

struct TakenBits {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
};

std::optional<TakenBits> take_bits(CapturedBits captured) {
  auto* chunks = std::get_if<kestrand::BinaryChunks>(&captured);
  if (chunks == nullptr) return std::nullopt;
  return TakenBits{kestrand::join_binary_chunks(*chunks), chunks->total_bits};
}

struct Drawing {
  std::int32_t version_code = 0;
  std::int32_t maintenance = 0;
};

// The proxy form of one kept record, or none when it can't be rebuilt.
std::optional<kestrand::ProxyObject> repack_record(const ClassLookup& classes, const Drawing& drawing,
                                                   const kestrand::PreservedRecord& record) {
  if (record.dwg_data.empty() || record.dwg_version == 0) return std::nullopt;
  if (!classes.names_application_class(record.record_name)) return std::nullopt;
  const std::size_t size = record.dwg_data.size();
  if (size > kMaxRepackedRecordBytes) return std::nullopt;
  const auto version = static_cast<kestrand::DwgVersion>(record.dwg_version);
  if (!kestrand::dwg_version_family(version).ok()) return std::nullopt;
  const bool sized_handles = version >= kestrand::DwgVersion::AC1024;
  const std::int64_t handle_bits = record.handle_stream_bits;
  const std::uint64_t limit_bits = std::uint64_t{8} * size;
  if (handle_bits < 0 || static_cast<std::uint64_t>(handle_bits) > limit_bits) return std::nullopt;

  auto reopened = reopen_kept_record(record.dwg_data, static_cast<std::uint64_t>(handle_bits), version);
  if (!reopened.ok()) return std::nullopt;
  const std::uint16_t type = reopened->streams.type_code;
  if (type < 500) return std::nullopt;
  kestrand::MergedReader& reader = reopened->streams.reader;
  const kestrand::ObjectCommonData common = kestrand::read_object_common_data(reopened->reader, reader, type);
  if (reader.any_failed() || common.handle_and_eed.handle != record.common.handle) return std::nullopt;

  auto data = take_bits(capture_main_stream_bits(limit_bits, reader.main_bits_remaining(), reader.main()));
  if (!data) return std::nullopt;
  TakenBits strings;
  if (version >= kestrand::DwgVersion::AC1021) {
    const std::uint64_t count = text_stream_bits(reader);
    std::optional<TakenBits> taken;
    if (kestrand::BitReader* text = reader.text()) {
      taken = take_bits(capture_saved_cursor_bits(limit_bits, count, *text));
    } else {
      taken = take_bits(capture_record_bits(limit_bits, 0, [] { return false; }));
    }
    if (!taken) return std::nullopt;
    strings = std::move(*taken);
  }

  std::uint64_t budget = reader.handle_bits_remaining();
  if (sized_handles) budget = std::min(budget, static_cast<std::uint64_t>(handle_bits));
  std::vector<std::uint64_t> references;
  std::vector<std::uint8_t> kinds;
  kestrand::BitReader& handles = reader.handle_source();
  while (budget >= 8) {
    if (references.size() == kMaxProxyReferences) return std::nullopt;
    // The reference code is the first four bits of the reference; at least
    // eight bits lie ahead, so looking at them reads nothing past the end.
    const std::int64_t at = handles.bit_position();
    std::uint8_t code = 0;
    for (int i = 0; i < 4; ++i) code = static_cast<std::uint8_t>((code << 1) | (handles.read_bit() ? 1 : 0));
    handles.seek_bits(at);
    const std::uint64_t before = reader.handle_bits_remaining();
    const std::uint64_t handle = reader.read_handle_reference_relative(record.common.handle);
    const std::uint64_t after = reader.handle_bits_remaining();
    const std::uint64_t used = before > after ? before - after : 0;
    if (used == 0 || used > budget) break;
    budget -= used;
    references.push_back(handle);
    kinds.push_back(kestrand::reference_kind(code));
  }
  if (reader.any_failed()) return std::nullopt;
  const kestrand::DxfClass* dxf_class = classes.object_class_numbered(type);
  if (dxf_class == nullptr) return std::nullopt;

  kestrand::ProxyObject proxy;
  proxy.common.handle = record.common.handle;
  proxy.common.owner = common.owner;
  proxy.common.reactors = common.reactors;
  if (common.has_extension_dictionary) proxy.common.extension_dictionary = common.extension_dictionary;
  proxy.class_number = type;
  proxy.class_name = dxf_class->dxf_name;
  proxy.drawing_format = static_cast<std::int32_t>((static_cast<std::uint32_t>(drawing.maintenance) << 16) |
                                                   static_cast<std::uint32_t>(drawing.version_code));
  proxy.version_code = drawing.version_code;
  proxy.maintenance_version = drawing.maintenance;
  proxy.data_format = 0;
  proxy.data = std::move(data->bytes);
  proxy.data_bits = data->bits;
  proxy.string_data = std::move(strings.bytes);
  proxy.string_data_bits = strings.bits;
  proxy.object_references = std::move(references);
  proxy.reference_kinds = std::move(kinds);
  return proxy;
}

}  // namespace

void repack_application_objects(kestrand::CadDocument& document) {
  const auto code = proxy_version_code(document.effective_source_version());
  if (!code || document.classes.classes.empty()) return;
  const Drawing drawing{*code, document.maintenance_version};
  const ClassLookup classes(document.classes);
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const auto* record = document.objects.find_as<kestrand::PreservedRecord>(handle);
    if (record == nullptr) continue;
    // One object's fault leaves that object as it was.
    try {
      std::optional<kestrand::ProxyObject> proxy = repack_record(classes, drawing, *record);
      if (proxy) document.objects.insert(handle, kestrand::CadObject(std::move(*proxy)));
    } catch (...) {
    }
  }
}

}  // namespace vorn::dwg
