// The ACAD_PROXY_OBJECT record: the object data of its 310 chunks (split into
// the data stream and the string-stream tail by the declared bit counts), the
// class ids, the drawing format and the object references by kind.
#include <algorithm>
#include <string>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {
namespace {

// Reference kinds kept with each handle: 1 soft owner, 2 hard owner,
// 3 soft pointer, 4 hard pointer.
constexpr std::uint8_t kProxySoftOwner = 1;
constexpr std::uint8_t kProxyHardOwner = 2;
constexpr std::uint8_t kProxySoftPointer = 3;
constexpr std::uint8_t kProxyHardPointer = 4;

// A declared size: an integer above 0 gives its low 32 bits, anything else 0.
std::uint64_t proxy_object_size(const DxfPair& pair) {
  const std::optional<std::int64_t> value = pair.value.as_int();
  if (!value || *value <= 0) return 0;
  return static_cast<std::uint32_t>(*value);
}

struct ProxyObjectState {
  ProxyObject proxy;
  std::string group;  // the application group open, empty outside groups
  bool owner_seen = false;
  std::int32_t maintenance = 0;  // 71, the low half of the drawing format
  std::int32_t release = 0;      // 97, the high half
  std::int32_t drawing_format = 0;
  std::vector<std::uint8_t> bytes;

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
      case 161: proxy.data_bits = proxy_object_size(pair); break;
      case 96:
      case 162: proxy.string_data_bits = proxy_object_size(pair); break;
      case 102: group = pair.text == "}" ? std::string() : pair.text; break;
      case 310: append_hex_bytes(bytes, pair.text); break;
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
    // The string stream is the tail of the data bytes.
    const std::size_t tail = static_cast<std::size_t>(
        std::min<std::uint64_t>((proxy.string_data_bits + 7) / 8, bytes.size()));
    proxy.string_data.assign(bytes.end() - static_cast<std::ptrdiff_t>(tail), bytes.end());
    bytes.resize(bytes.size() - tail);
    proxy.data = std::move(bytes);
    if (maintenance != 0 || release != 0) {
      const std::uint32_t low = static_cast<std::uint32_t>(maintenance) & 0xFFFFu;
      drawing_format = static_cast<std::int32_t>((static_cast<std::uint32_t>(release) << 16) + low);
    } else {
      maintenance = static_cast<std::int32_t>(static_cast<std::uint32_t>(drawing_format) & 0xFFFFu);
      release = static_cast<std::int16_t>(static_cast<std::uint32_t>(drawing_format) >> 16);
    }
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
