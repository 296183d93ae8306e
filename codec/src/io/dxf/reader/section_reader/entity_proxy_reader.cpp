// ACAD_PROXY_ENTITY: the proxy's graphics, entity data and string data from
// its 310 chunks (cut by the declared sizes; the string data from the 311
// chunks when the record keeps it apart), its class ids, drawing format and
// object references. Data that begins with the codec's registered-class
// record rebuilds that entity instead of an opaque proxy.
#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/registered_class_blob.h"
#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/proxy_pair_values.h"

namespace kestrand {
namespace {

// Reference kinds: 1 soft owner (350), 2 hard owner (360), 3 soft pointer
// (330), 4 hard pointer (340).
std::uint8_t proxy_reference_kind(std::int32_t code) {
  switch (code) {
    case 350: return 1;
    case 360: return 2;
    case 330: return 3;
    default: return 4;
  }
}

std::uint32_t bits_of_bytes(std::size_t size) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{size} * 8, 0xFFFFFFFFu));
}

struct ProxyEntityState {
  std::string marker;
  bool sizes_seen = false;
  bool data_in_dxf_form = false;
  std::int32_t class_id = 498;
  std::int32_t application_class_id = 0;
  std::int32_t low_version = 0;   // 71
  std::int32_t high_version = 0;  // 97
  std::int32_t drawing_format = 0;
  std::uint32_t entity_graphics_size = 0;
  std::uint32_t graphics_size = 0;
  std::uint32_t data_bits = 0;
  std::uint32_t string_bits = 0;
  std::vector<std::uint8_t> entity_graphics;
  std::vector<std::uint8_t> graphics;
  std::vector<std::uint8_t> data;
  // The string stream when the record keeps it apart, in 311 chunks.
  std::vector<std::uint8_t> strings;
  bool string_chunks = false;
  std::vector<ProxyObjectReference> references;

  void add_chunk(std::int32_t code, const std::string& text) {
    if (marker == "AcDbEntity") {
      append_hex_bytes(entity_graphics, text);
    } else if (!sizes_seen && (graphics_size == 0 || graphics.size() < graphics_size)) {
      // A chunk goes in whole, even past the declared size.
      append_hex_bytes(graphics, text);
    } else if (code == 311) {
      // Kept apart, not joined to the data: files keep the string stream in
      // 311 chunks before the data's 310 chunks, so joined it became the data.
      append_hex_bytes(strings, text);
      string_chunks = true;
    } else {
      append_hex_bytes(data, text);
    }
  }

  // True when the proxy took the pair; other pairs are common data.
  bool apply(const DxfPair& pair) {
    switch (pair.code) {
      case 70: data_in_dxf_form = pair_as_int16(pair).value_or(0) != 0; return true;
      case 71: low_version = pair_as_int32(pair).value_or(0); return true;
      case 90: class_id = pair_as_int32(pair).value_or(498); return true;
      case 91: application_class_id = pair_as_int32(pair).value_or(0); return true;
      case 92: case 160:
        (marker == "AcDbEntity" ? entity_graphics_size : graphics_size) = proxy_declared_size(pair);
        return true;
      case 93: case 161:
        data_bits = proxy_declared_size(pair);
        sizes_seen = true;
        return true;
      case 94: return true;
      case 95: drawing_format = pair_as_int32(pair).value_or(0); return true;
      case 96: case 162:
        string_bits = proxy_declared_size(pair);
        sizes_seen = true;
        return true;
      case 97: high_version = pair_as_int32(pair).value_or(0); return true;
      case 100: marker = pair.text; return true;
      case 330: case 340: case 350: case 360:
        if (!sizes_seen) return false;
        references.push_back({parse_hex_u64(pair.text), proxy_reference_kind(pair.code)});
        return true;
      default:
        if (pair.code >= 310 && pair.code <= 319) {
          add_chunk(pair.code, pair.text);
          return true;
        }
        return false;
    }
  }

  ExtendedEntityKind finish(CadEntityCommon& common) && {
    if (entity_graphics_size < entity_graphics.size()) entity_graphics.resize(entity_graphics_size);
    if (!entity_graphics.empty()) common.set_proxy_graphics(std::move(entity_graphics));
    if (graphics.size() > graphics_size) graphics.resize(graphics_size);
    reconcile_proxy_drawing_format(low_version, high_version, drawing_format);
    // Declared sizes beyond the bytes read are cut to them: the writers emit
    // every declared bit, so a hostile count would pad the output with up to
    // 512 MiB of zeros.
    data_bits = std::min(data_bits, bits_of_bytes(data.size()));
    string_bits = std::min(string_bits, bits_of_bytes(string_chunks ? strings.size() : data.size()));
    // The string data is the tail of the entity-data bytes, or the 311 chunks.
    const std::size_t tail = string_chunks ? 0 : proxy_string_tail_bytes(string_bits, data.size());
    const std::span<const std::uint8_t> bytes(data);
    BinaryChunks entity_data = split_binary_chunks(bytes.first(bytes.size() - tail), data_bits, 1);
    BinaryChunks string_data =
        split_binary_chunks(string_chunks ? std::span<const std::uint8_t>(strings) : bytes.last(tail), string_bits, 1);
    if (std::optional<RegisteredClassBlob> blob = parse_registered_class_blob(entity_data)) {
      if (!graphics.empty()) common.set_proxy_graphics(std::move(graphics));
      ExtendedNamed named;
      named.name = std::move(blob->dxf_name);
      // The record's bytes stay, so that the entity is written back whole.
      named.class_data.assign(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(tail));
      named.references = std::move(references);
      return named;
    }
    ExtendedProxyEntity proxy;
    proxy.graphics = split_binary_chunks(graphics, bits_of_bytes(graphics.size()), 0);
    proxy.entity_data = std::move(entity_data);
    proxy.string_data_bits = string_bits;
    proxy.string_data = std::move(string_data);
    proxy.references = std::move(references);
    proxy.class_id = class_id;
    proxy.application_class_id = application_class_id;
    // The record keeps the two halves of the drawing format as the writer
    // puts them: 71 the low half, 97 the high half.
    proxy.drawing_version = low_version;
    proxy.maintenance_version = high_version;
    proxy.data_format = data_in_dxf_form ? 1 : 0;
    return proxy;
  }
};

}  // namespace

CadResult<ExtendedEntity> read_proxy_entity_data(DxfPairStream& stream) {
  ExtendedEntity entity;
  ProxyEntityState state;
  KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) { return state.apply(pair); }));
  entity.payload = std::move(state).finish(entity.common);
  return entity;
}

}  // namespace kestrand
