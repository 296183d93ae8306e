// Minimal bodies of the stand-in reader services (see the header).
#include "io/dxf/reader/section_reader/placeholder_object_services.h"

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"

namespace kestrand {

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
    if (pair->code == 5 && proxy.common.handle == 0) proxy.common.handle = parse_hex_u64(pair->text);
  }
}

CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext&) {
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || pair->code == 301) return {};
  }
}

CadResult<bool> read_annotative_xdata(DxfPairStream& stream, const DxfPair& pair) {
  stream.push_back(pair);
  XdataRun run = KESTRAND_TRY(read_xdata(stream));
  if (run.next) stream.push_back(std::move(*run.next));
  const ExtendedDataRecord* record = run.data.find_app("AcadAnnotative");
  if (record == nullptr) return false;
  for (const ExtendedDataItem& item : record->items) {
    if (item.kind == ExtendedDataItem::Kind::Int16 && item.integer == 1) return true;
  }
  return false;
}

}  // namespace kestrand
