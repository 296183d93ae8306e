// LAYER records: colour and on/off from group 62 (or a true colour), freeze
// and lock flags, lineweight, plot flag, plot style, transparency and the
// description kept by the layer-standards application.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Only the low 16 bits count, read as signed: a raw 65533 becomes -3 and gives the default weight,
// and 65535 becomes -1, which falls through to by layer.
doc::Lineweight layer_lineweight(std::int64_t raw) {
  const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
  if (v == -3) return doc::Lineweight::default_weight();
  if (v == -2) return doc::Lineweight::by_block();
  if (v >= 0 && v <= 211) return doc::Lineweight::value(v);
  return doc::Lineweight::by_layer();
}

}  // namespace

void read_layer_record(Tags record, doc::Drawing& drawing, const ImportReferences& refs, TableIndexes& indexes) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (name_tag == nullptr) return;
  std::string name = name_tag->text();
  // The name is needed both as the table key and to build the layer, so a record without one adds
  // nothing.
  if (name.empty() || drawing.layers.size() >= kMaxTableEntries) return;
  const std::int64_t c = first_int_or(record, 62, 7);
  const std::int64_t f = first_int_or(record, 70, 0);

  doc::Layer layer = doc::Layer::named(name);
  if (const dxf::DxfTag* rgb = first_tag(record, 420)) {
    const std::int64_t v = rgb->as_int();
    layer.color = doc::Color::true_color(static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                         static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF));
  } else {
    // A negative number still carries the colour in its magnitude: -5 gives index 5, 300 is capped
    // to 255 and 0 becomes 1. The minimum value is handled apart because its magnitude does not
    // fit the type.
    const std::int64_t index = c == std::numeric_limits<std::int64_t>::min() ? 255 : std::min<std::int64_t>(std::llabs(c), 255);
    layer.color = doc::Color::index(static_cast<std::uint8_t>(index == 0 ? 1 : index));
  }
  // The sign of group 62 decides this even when the colour came from group 420.
  layer.on = c >= 0;
  layer.frozen = (f & 1) != 0;
  layer.vp_freeze_new = (f & 2) != 0;
  layer.locked = (f & 4) != 0;
  if (const dxf::DxfTag* lt = first_tag(record, 6)) layer.linetype = lt->text();
  if (const dxf::DxfTag* lw = first_tag(record, 370)) layer.lineweight = layer_lineweight(lw->as_int());
  if (const dxf::DxfTag* plot = first_tag(record, 290)) layer.plot = plot->as_int() != 0;
  if (const dxf::DxfTag* ps = first_tag(record, 390)) {
    const auto found = refs.plot_style_names.find(ps->text());
    if (found != refs.plot_style_names.end()) layer.plot_style = found->second;
  }
  for (const auto& t : xdata_of_application(record, "AcCmTransparency")) {
    if (t.code != 1071) continue;
    const std::int64_t v = t.as_int();
    if (((static_cast<std::uint64_t>(v) >> 24) & 0xFF) == 2) {
      // The low byte is an opacity, rounded to a percentage: 127 gives (12700 + 127) / 255 = 50,
      // so transparency 50; 255 gives 0, and 0 gives 100, capped to 90.
      const std::int64_t p = ((v & 0xFF) * 100 + 127) / 255;
      layer.transparency = static_cast<std::uint8_t>(std::min<std::int64_t>(100 - p, 90));
    }
    break;
  }
  bool standard_seen = false;
  for (const auto& t : xdata_of_application(record, "AcAecLayerStandard")) {
    if (t.code != 1000) continue;
    // The first string is passed over; the second is the description.
    if (!standard_seen) {
      standard_seen = true;
      continue;
    }
    layer.description = t.text();
    break;
  }

  const std::string key = ascii_lowercase(name);
  auto& items = drawing.layers.items_mut();
  // A repeated name replaces the earlier layer in its place, so the positions held in the index
  // stay valid.
  if (const auto found = indexes.layers.find(key); found != indexes.layers.end() && found->second < items.size()) {
    items[found->second] = std::move(layer);
  } else {
    indexes.layers[key] = items.size();
    items.push_back(std::move(layer));
  }
}

}  // namespace vorn::io
