// The ACAD_PROXY_OBJECT record: the object data of its 310 chunks (split into
// the data stream and the string-stream tail by the declared bit counts, or,
// when the string stream comes as 311 chunks, the whole data stream), the
// class ids, the drawing format and the object references by kind.
#include <algorithm>
#include <string>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "io/dxf/reader/section_reader/proxy_pair_values.h"

namespace kestrand {
namespace {

// Reference kinds kept with each handle: 1 soft owner, 2 hard owner,
// 3 soft pointer, 4 hard pointer.
constexpr std::uint8_t kProxySoftOwner = 1;
constexpr std::uint8_t kProxyHardOwner = 2;
constexpr std::uint8_t kProxySoftPointer = 3;
constexpr std::uint8_t kProxyHardPointer = 4;

struct ProxyObjectState {
  ProxyObject proxy;
  std::string group;  // the application group open, empty outside groups
  bool owner_seen = false;
  std::int32_t maintenance = 0;  // 71, the low half of the drawing format
  std::int32_t release = 0;      // 97, the high half
  std::int32_t drawing_format = 0;
  std::vector<std::uint8_t> bytes;
  // The string stream when the record keeps it apart, in 311 chunks.
  std::vector<std::uint8_t> string_bytes;
  bool string_chunks = false;

  void add_reference(std::uint64_t handle, std::uint8_t kind) {
    proxy.object_references.push_back(handle);
    proxy.reference_kinds.push_back(kind);
  }

  void apply(const DxfPair& pair) {
    const bool in_group = !group.empty();
    switch (pair.code) {
      case 5:
        if (proxy.common.handle == 0) proxy.common.handle = parse_hex_u64(pair.text);
        break;
      case 70: proxy.data_format = pair_as_int16(pair).value_or(0) != 0 ? 1 : 0; break;
      case 71: maintenance = pair_as_int32(pair).value_or(0); break;
      case 95: drawing_format = pair_as_int32(pair).value_or(0); break;
      case 97: release = pair_as_int32(pair).value_or(0); break;
      // The proxy class id is always 499 in the written record; only the
      // application class is kept.
      case 91: proxy.class_number = pair_as_int32(pair).value_or(499); break;
      case 93:
      case 161: proxy.data_bits = proxy_declared_size(pair); break;
      case 96:
      case 162: proxy.string_data_bits = proxy_declared_size(pair); break;
      case 102: group = pair.text == "}" ? std::string() : pair.text; break;
      case 310: append_hex_bytes(bytes, pair.text); break;
      // Read, not ignored: files keep the string stream here, and dropping it
      // lost the stream and took the data as the string tail.
      case 311:
        append_hex_bytes(string_bytes, pair.text);
        string_chunks = true;
        break;
      case 330:
        if (group == "{ACAD_REACTORS") {
          proxy.common.reactors.push_back(parse_hex_u64(pair.text));
        } else if (!in_group && !owner_seen) {
          proxy.common.owner = parse_hex_u64(pair.text);
          owner_seen = true;
        } else if (!in_group) {
          add_reference(parse_hex_u64(pair.text), kProxySoftPointer);
        }
        break;
      case 340:
        if (!in_group) add_reference(parse_hex_u64(pair.text), kProxyHardPointer);
        break;
      case 350:
        if (!in_group) add_reference(parse_hex_u64(pair.text), kProxySoftOwner);
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") {
          proxy.common.extension_dictionary = parse_hex_u64(pair.text);
        } else if (!in_group) {
          add_reference(parse_hex_u64(pair.text), kProxyHardOwner);
        }
        break;
      default: break;
    }
  }

  ProxyObject finish() && {
    // Declared sizes beyond the bytes read are cut to them: the writers emit
    // every declared bit, so a hostile count would pad the output with up to
    // 512 MiB of zeros.
    const std::uint64_t held = std::uint64_t{bytes.size()} * 8;
    proxy.data_bits = std::min(proxy.data_bits, held);
    if (string_chunks) {
      // The 311 chunks are the string stream; the 310 chunks hold no tail.
      proxy.string_data_bits = std::min(proxy.string_data_bits, std::uint64_t{string_bytes.size()} * 8);
      proxy.string_data = std::move(string_bytes);
    } else {
      proxy.string_data_bits = std::min(proxy.string_data_bits, held);
      // The string stream is the tail of the data bytes.
      const std::size_t tail = proxy_string_tail_bytes(proxy.string_data_bits, bytes.size());
      proxy.string_data.assign(bytes.end() - static_cast<std::ptrdiff_t>(tail), bytes.end());
      bytes.resize(bytes.size() - tail);
    }
    proxy.data = std::move(bytes);
    reconcile_proxy_drawing_format(maintenance, release, drawing_format);
    proxy.drawing_format = drawing_format;
    proxy.version_code = maintenance;
    proxy.maintenance_version = release;
    return std::move(proxy);
  }
};

}  // namespace

CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream) {
  ProxyObjectState state;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return std::move(state).finish();
    state.apply(*pair);
  }
}

}  // namespace kestrand
