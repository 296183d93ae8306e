// Minimal bodies of the stand-in reader services (see the header).
#include "io/dxf/reader/section_reader/placeholder_object_services.h"

#include "io/dxf/reader/section_reader/object_pair_values.h"

namespace kestrand {

CadResult<std::pair<std::uint64_t, std::uint64_t>> read_handle_and_owner(DxfPairStream& stream) {
  std::pair<std::uint64_t, std::uint64_t> result{0, 0};
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return result;
    const auto handle = strict_handle(*pair);
    if (pair->code == 5 && handle) result.first = *handle;
    if (pair->code == 330 && handle) result.second = *handle;
  }
}

namespace {

// Reads a group up to its closing 102 "}" (or a 0 pair or the end), handing
// every pair of `code` to `take`.
template <typename Take>
CadResult<void> placeholder_group_pairs(DxfPairStream& stream, std::int32_t code, Take take) {
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return {};
    if (pair->code == 102 && trim_white_space(pair->text) == "}") return {};
    if (pair->code == code) take(*pair);
  }
}

}  // namespace

CadResult<std::vector<std::uint64_t>> read_reactors_group(DxfPairStream& stream) {
  std::vector<std::uint64_t> handles;
  KESTRAND_TRY(placeholder_group_pairs(stream, 330, [&](const DxfPair& p) { handles.push_back(lenient_handle(p.text)); }));
  return handles;
}

CadResult<std::optional<std::uint64_t>> read_xdictionary_group(DxfPairStream& stream) {
  std::optional<std::uint64_t> handle;
  KESTRAND_TRY(placeholder_group_pairs(stream, 360, [&](const DxfPair& p) {
    if (const auto h = parse_handle_text(p.text)) handle = *h;
  }));
  return handle;
}

CadResult<void> skip_group_block(DxfPairStream& stream) {
  return placeholder_group_pairs(stream, -100000, [](const DxfPair&) {});
}

CadResult<std::pair<ExtendedData, std::optional<DxfPair>>> read_xdata(DxfPairStream& stream) {
  ExtendedData data;
  std::optional<ExtendedDataRecord> open;
  while (true) {
    PairResult result = stream.next_group_pair();
    if (!result.ok()) return std::move(result).error();
    std::optional<DxfPair> pair = std::move(result).value();
    if (!pair || pair->code < 1000 || pair->code > 1071) {
      if (open) data.push_record(std::move(*open));
      return std::pair<ExtendedData, std::optional<DxfPair>>{std::move(data), std::move(pair)};
    }
    if (pair->code == 1001) {
      if (open) data.push_record(std::move(*open));
      open = ExtendedDataRecord(pair->text);
    } else if (open && pair->code == 1000) {
      open->items.push_back(ExtendedDataItem::string(pair->text));
    }
  }
}

CadResult<Scale> read_scale_object(DxfPairStream& stream) {
  Scale scale;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return scale;
    if (pair->code == 5) scale.common.handle = lenient_handle(pair->text);
    if (pair->code == 330) scale.common.owner = lenient_handle(pair->text);
    if (pair->code == 300) scale.name = pair->text;
  }
}

CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream) {
  ProxyObject proxy;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return proxy;
    if (pair->code == 5 && proxy.common.handle == 0) proxy.common.handle = lenient_handle(pair->text);
  }
}

CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext&) {
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || pair->code == 301) return {};
  }
}

}  // namespace kestrand
