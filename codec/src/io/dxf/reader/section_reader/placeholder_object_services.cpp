// Minimal bodies of the stand-in reader services (see the header).
#include "io/dxf/reader/section_reader/placeholder_object_services.h"

#include "io/dxf/reader/section_reader/object_pair_values.h"

namespace kestrand {

// Fills the scale until no pair is left. Each assignment overwrites, so a repeated 5, 330 or 300
// leaves its last value.
CadResult<Scale> read_scale_object(DxfPairStream& stream) {
  Scale scale;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return scale;
    if (pair->code == 5) scale.common.handle = parse_hex_u64(pair->text);
    if (pair->code == 330) scale.common.owner = parse_hex_u64(pair->text);
    if (pair->code == 300) scale.name = pair->text;
  }
}

CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream) {
  ProxyObject proxy;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return proxy;
    // The first nonzero handle stays: after a 5 with 2F, a later 5 with 30 is passed over, while a
    // handle of 0 still lets the next one in.
    if (pair->code == 5 && proxy.common.handle == 0) proxy.common.handle = parse_hex_u64(pair->text);
  }
}

}  // namespace kestrand
