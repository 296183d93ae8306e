// The records of objects whose class the model does not represent: proxy
// objects, written with their stored class id, drawing format and data bits,
// and unmodelled objects, written either as a proxy carrying their DXF group
// values in a registered-class blob (so a later read can rebuild them) or
// under their own class number with their raw field data.
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/embedded_entity.h"
#include "io/dwg/registered_class_blob.h"

namespace kestrand {

namespace {

constexpr std::int16_t kProxyTypeNumber = 499;

// The DWG reference code of a proxy object id's reference kind: 1 soft
// owner, 2 hard owner, 3 soft pointer, 4 hard pointer, anything else 0.
std::uint8_t proxy_reference_code(std::uint8_t kind) {
  switch (kind) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 0;
  }
}

std::uint64_t proxy_data_bits(const ProxyObject& proxy) {
  return proxy.data_bits != 0 ? proxy.data_bits : proxy.data.size() * 8ull;
}

// The stored class name, else the DXF name of the class numbered as the
// proxy's class id.
std::string proxy_class_name(const DwgObjectWriter& writer, const ProxyObject& proxy) {
  if (!proxy.class_name.empty()) return proxy.class_name;
  const DxfClass* found = class_by_number(writer, proxy.class_number);
  return found != nullptr ? found->dxf_name : std::string();
}

}  // namespace

// A DXF group value as the blob's typed value; a point becomes its three
// coordinates under the codes of its axes.
void append_registered_items(std::vector<RegisteredClassItem>& out, const std::string& marker, const DataItem& item) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Vector3>) {
          out.push_back({marker, item.code, value.x});
          out.push_back({marker, item.code + 10, value.y});
          out.push_back({marker, item.code + 20, value.z});
        } else if constexpr (std::is_same_v<T, HandleValue>) {
          out.push_back({marker, item.code, RegisteredHandle{value.value}});
        } else {
          out.push_back({marker, item.code, RegisteredValue(value)});
        }
      },
      item.value);
}

// The typed values of the blob: a group 100 sets the subclass marker of the
// values after it instead of being a value itself.
std::vector<RegisteredClassItem> registered_items_of(const std::vector<DataItem>& items) {
  std::vector<RegisteredClassItem> out;
  out.reserve(items.size());
  std::string marker;
  for (const DataItem& item : items) {
    if (item.code == 100) {
      if (const std::string* text = std::get_if<std::string>(&item.value)) {
        marker = *text;
        continue;
      }
    }
    append_registered_items(out, marker, item);
  }
  return out;
}

namespace {

// The payload's exact bit count when the record keeps one, else its whole bytes.
std::uint64_t payload_bits(const CustomObject& object) {
  const std::uint64_t whole = object.raw_data.size() * 8ull;
  return object.raw_data_bits != 0 && object.raw_data_bits <= whole ? object.raw_data_bits : whole;
}

void write_unmodelled_as_proxy(DwgObjectWriter& writer, const CustomObject& object) {
  const DxfClass* known = find_class(writer.document->classes, object.class_name);
  const std::string& cpp_name =
      known != nullptr && !known->cpp_class_name.empty() ? known->cpp_class_name : object.object_class_name;
  const std::uint32_t raw_bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(payload_bits(object), 0xFFFFFFFFull));
  const BinaryChunks blob = build_registered_class_blob(object.class_name, cpp_name,
                                                        registered_items_of(object.items),
                                                        split_binary_chunks(object.raw_data, raw_bits, 1));
  write_object_common(writer, kProxyTypeNumber, object.common);
  BitWriter& m = writer.main();
  m.write_bit_long(kProxyTypeNumber);
  if (version_at_least(writer.version, DwgVersion::AC1018)) writer.text().write_variable_text(object.class_name);
  if (writer.version == DwgVersion::AC1032) m.write_bit_long(0);
  m.write_bit_long(0);
  if (writer.version_class >= 2) m.write_bit(true);
  write_raw_object_data(writer, blob, object.references, object.reference_kinds);
  finish_object_record(writer, object.common.handle);
}

void write_object_ids(DwgObjectWriter& writer, const std::vector<std::uint64_t>& object_ids,
                      const std::vector<std::uint8_t>& reference_kinds) {
  for (std::size_t i = 0; i < object_ids.size(); ++i) {
    const std::uint8_t kind = i < reference_kinds.size() ? reference_kinds[i] : 0;
    writer.handles().write_handle_reference(proxy_reference_code(kind), object_ids[i]);
  }
}

}  // namespace

void write_raw_object_data(DwgObjectWriter& writer, const BinaryChunks& chunks,
                           const std::vector<std::uint64_t>& object_ids,
                           const std::vector<std::uint8_t>& reference_kinds) {
  writer.main().write_bits_from_bytes(join_binary_chunks(chunks), chunks.total_bits);
  write_object_ids(writer, object_ids, reference_kinds);
}

void write_proxy_object_record(DwgObjectWriter& writer, const ProxyObject& proxy) {
  write_object_common(writer, kProxyTypeNumber, proxy.common);
  BitWriter& m = writer.main();
  m.write_bit_long(proxy.class_number);
  if (version_at_least(writer.version, DwgVersion::AC1018)) {
    writer.text().write_variable_text(proxy_class_name(writer, proxy));
  }
  if (writer.version == DwgVersion::AC1032) {
    m.write_bit_long(proxy.version_code);
    m.write_bit_long(proxy.maintenance_version);
  } else {
    const std::uint32_t format = (static_cast<std::uint32_t>(proxy.version_code) & 0xFFFFu) |
                                 (static_cast<std::uint32_t>(proxy.maintenance_version) << 16);
    m.write_bit_long(static_cast<std::int32_t>(format));
  }
  if (writer.version_class >= 2) m.write_bit(proxy.data_format != 0);
  m.write_bits_from_bytes(proxy.data, proxy_data_bits(proxy));
  writer.text().write_bits_from_bytes(proxy.string_data, proxy.string_data_bits);
  write_object_ids(writer, proxy.object_references, proxy.reference_kinds);
  finish_object_record(writer, proxy.common.handle);
}

void write_unmodelled_object_record(DwgObjectWriter& writer, const CustomObject& object) {
  if (!object.items.empty()) return write_unmodelled_as_proxy(writer, object);
  const DxfClass* known = find_class(writer.document->classes, object.class_name);
  write_object_common(writer, known != nullptr ? known->class_number : std::int16_t{0}, object.common);
  BinaryChunks raw;
  raw.total_bits = payload_bits(object);
  raw.chunks.push_back(BinaryChunk{0, 0, raw.total_bits, object.raw_data});
  write_raw_object_data(writer, raw, object.references, object.reference_kinds);
  finish_object_record(writer, object.common.handle);
}

}  // namespace kestrand
