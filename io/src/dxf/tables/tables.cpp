// The TABLES frame: a first pass that collects every handle-to-name map, then
// a main pass that hands each record to the reader of its table.
#include "dxf/tables/tables_p.h"

#include "dxf/blocks/record_links_p.h"
#include "dxf/entities/array_items_p.h"
#include "dxf/payloads/payload_json_p.h"
#include "vorn/base/text.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {

// A list that is present but holds no 1000 strings gives an empty text, not none, so the decoder
// still gets to judge it. None means that both lists came back empty.
std::optional<std::string> read_array_params_text(Tags record) {
  const Tags data = own_app_xdata(record);
  // The program writes the list as "ARRAYASSOC"; the shorter "ARRAY" is read too.
  Tags list = xdata_braced_list(data, "ARRAYASSOC");
  if (list.empty()) list = xdata_braced_list(data, "ARRAY");
  if (list.empty()) return std::nullopt;
  std::string joined;
  // The cap counts every tag of the list, not just its strings, so tags of other codes use it up
  // too. A longer list is cut at 4096 tags, and the shortened text goes on to the decoder.
  const std::size_t n = std::min<std::size_t>(list.size(), 4096);
  for (std::size_t i = 0; i < n; ++i) {
    if (list[i].code == 1000) joined += list[i].text();
  }
  return joined;
}

std::optional<doc::ArrayParams> read_array_params(Tags record) {
  const auto text = read_array_params_text(record);
  if (!text) return std::nullopt;
  return decode_array_params(*text);
}

// Candidates are gathered first and written afterwards, so the walk over drawing.blocks is over
// before block_mut is called on it. The parameter pointers lead into extras.block_arrays, which
// stays unchanged for the whole call.
void attach_block_array_params(doc::Drawing& drawing, const TableExtras& extras) {
  if (extras.block_arrays.empty()) return;
  // Every block whose upper-cased name carries parameters is checked against
  // its own records, so two blocks whose names differ only in case are both
  // offered them.
  std::vector<std::pair<doc::SharedBlock, const doc::ArrayParams*>> offered;
  for (const auto& [name, block] : drawing.blocks) {
    const auto it = extras.block_arrays.find(ascii_uppercase(name));
    if (it != extras.block_arrays.end()) offered.emplace_back(block, &it->second);
  }
  for (const auto& [block, params] : offered) {
    std::vector<doc::SharedEntity> entities;
    entities.reserve(block->store.size());
    for (const doc::SharedEntity& e : block->store) entities.push_back(e);
    // The check works on a copy, so whatever it writes stays out of `extras` and out of another
    // block that was offered the same parameters.
    doc::ArrayParams checked = *params;
    // A block whose entities do not bear the parameters out is left untouched and remains an
    // ordinary block.
    if (!recover_array_items(checked, entities)) continue;
    if (doc::Block* writable = drawing.blocks.block_mut(block->name)) writable->array_params = std::move(checked);
  }
}

namespace {

// Fills the name lists and handle maps from the whole section before any record is converted, so a
// layer can refer to a linetype that only comes later in the file.
void first_pass(std::span<const dxf::DxfRecordView> records, ImportReferences& refs, TableExtras* extras) {
  for (const auto& r : records) {
    const std::string_view type = r.type_name;
    const dxf::DxfTag* handle_tag = first_tag(r.tags, 5);
    const dxf::DxfTag* name_tag = first_tag(r.tags, 2);
    const std::string name = name_tag ? name_tag->text() : std::string{};
    const bool is_layer = type == "LAYER";
    const bool is_linetype = type == "LTYPE";
    const bool by_name = is_linetype && (equals_ignoring_ascii_case(name, "ByLayer") ||
                                         equals_ignoring_ascii_case(name, "ByBlock"));
    // The name lists are filled ahead of the handle check below, so a record without a handle
    // still contributes its name.
    if (is_layer) refs.layer_names.push_back(name);
    // ByLayer and ByBlock stay out of the name list but still enter the handle map further down,
    // so a reference by handle to either one resolves.
    if (is_linetype && !by_name) refs.linetype_names.push_back(name);
    if (type == "STYLE" && !name.empty()) refs.style_order.push_back(name);
    // Everything below needs both groups. A BLOCK_RECORD without a handle therefore adds neither
    // flags nor array parameters, and a STYLE without one adds no font.
    if (handle_tag == nullptr || name_tag == nullptr) continue;
    const HandleKey key(handle_tag->text());
    if (type == "UCS") {
      refs.ucs_names_by_handle[key] = name;
    } else if (type == "BLOCK_RECORD") {
      if (extras) {
        const std::string block_key = ascii_uppercase(name);
        const std::int64_t units = first_int_or(r.tags, 70, 0);
        const dxf::DxfTag* explode = first_tag(r.tags, 280);
        // Units outside 0 to 255 become 0 instead of wrapping in the narrow type: 300 gives 0, not
        // 44. A record without group 280 counts as explodable.
        extras->block_record_flags[block_key] = {
            static_cast<std::uint8_t>(units >= 0 && units <= 255 ? units : 0),
            explode == nullptr || explode->as_int() != 0};
        // For two records of one upper-cased name, the later one with usable parameters wins. A
        // later one without them replaces the flags but leaves the earlier parameters in place.
        if (auto params = read_array_params(r.tags)) extras->block_arrays.insert_or_assign(block_key, std::move(*params));
      }
      refs.block_names_by_handle[key] = name;
    } else if (type == "STYLE") {
      if (extras) extras->style_fonts.emplace_back(name, first_text(r.tags, 3));
      refs.style_names_by_handle[key] = name;
    } else if (is_linetype) {
      refs.linetype_names_by_handle[key] = name;
    } else if (is_layer) {
      refs.layer_names_by_handle[key] = name;
    }
  }
}

// Indexes what the drawing holds before the main pass, so a record can replace an entry that was
// already there. style_by_handle stays empty here because it comes from the records, not the
// drawing.
TableIndexes build_indexes(const doc::Drawing& drawing) {
  TableIndexes ix;
  ix.layers = index_layers_by_name(drawing.layers.items());
  ix.linetypes = linetype_name_set(drawing.linetypes.items());
  ix.text_styles = index_text_styles_by_name(drawing.text_styles.items());
  const auto& dim_styles = drawing.dim_styles.items();
  // try_emplace keeps the first position when two styles differ only in case.
  for (std::size_t i = 0; i < dim_styles.size(); ++i)
    ix.dim_styles.try_emplace(ascii_lowercase(dim_styles[i].name), i);
  ix.views = index_named_entries(drawing.views);
  ix.ucs = index_named_entries(drawing.ucs_table);
  ix.viewport_configs = index_named_entries(drawing.viewport_configs);
  return ix;
}

// Replaces the entry of the same name (ASCII case ignored) in place, or appends it.
template <typename Entry>
void replace_or_append(std::vector<Entry>& entries, NamePositions& index, Entry entry) {
  // The key is built before the entry is moved from, since its name is gone afterwards.
  std::string key = ascii_lowercase(entry.name);
  if (const auto found = index.find(key); found != index.end()) {
    entries[found->second] = std::move(entry);
    return;
  }
  // The size before the append is the new entry's position, so the index has to be updated ahead
  // of push_back.
  index.emplace(std::move(key), entries.size());
  entries.push_back(std::move(entry));
}

void read_ucs_record(Tags record, doc::Drawing& drawing, NamePositions& index) {
  const std::string name = first_text(record, 2);
  // At the limit even a record that would only replace an entry is passed over.
  if (name.empty() || drawing.ucs_table.size() >= kMaxTableEntries) return;
  // The axes are stored as read; a zero or parallel pair is checked where the UCS is used.
  replace_or_append(drawing.ucs_table, index,
                    doc::NamedUcs{name, read_tag_point(record, 10), read_tag_point(record, 11),
                                  read_tag_point(record, 12)});
}

// The text of the 1000 tag right after the first 1000 tag that equals the key.
std::optional<std::string> xdata_value_after_key(Tags data, std::string_view key) {
  // Only the first matching key counts: when the tag after it is not a 1000 string, the search
  // ends with none instead of looking for a later match.
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i].code != 1000 || data[i].stored_text() != key) continue;
    if (i + 1 < data.size() && data[i + 1].code == 1000) return data[i + 1].text();
    return std::nullopt;
  }
  return std::nullopt;
}

void read_view_record(Tags record, doc::Drawing& drawing, NamePositions& index) {
  const std::string name = first_text(record, 2);
  const double h = tag_real_or(record, 40, 0.0);
  const double w = tag_real_or(record, 41, 0.0);
  // A missing group 40 or 41 reads as 0 and so drops the view. At the limit, even a record that
  // would replace an existing view is dropped.
  if (h <= 0.0 || w <= 0.0 || name.empty() || drawing.views.size() >= kMaxTableEntries) return;
  // The twist is settled first because the centre is computed with it.
  const double twist = reduce_angle(tag_real_or(record, 50, 0.0) * kRadiansPerDegree);
  const geom::Vec2 centre = rotated_tag_point(record, 10, 12, twist);
  if (!centre.is_finite()) return;
  doc::NamedView view;
  view.name = name;
  view.center_x = centre.x;
  view.center_y = centre.y;
  view.height = h;
  view.width = w;
  const std::int64_t flags = first_int_or(record, 70, 0);
  view.flags = static_cast<std::uint64_t>(flags);
  view.twist = twist;
  const Tags own = xdata_of_application(record, "VORN");
  // The layout is looked up only when bit 1 of group 70 is set, which in DXF marks a paper space
  // view; the layer state is looked up for either kind.
  if ((flags & 1) != 0) view.layout = xdata_value_after_key(own, "LAYOUT");
  view.layer_state = xdata_value_after_key(own, "LAYERSTATE");
  replace_or_append(drawing.views, index, std::move(view));
}

}  // namespace

void read_tables(Tags tags, doc::Drawing& drawing, ImportReferences& refs, TableExtras* extras) {
  const auto starts = dxf::record_starts(tags);
  const auto records = dxf::split_records(tags, starts);
  first_pass(records, refs, extras);
  TableIndexes indexes = build_indexes(drawing);
  // Taken from all records ahead of the main pass, so finding a style by its handle does not
  // depend on the order of the tables.
  indexes.style_by_handle = index_text_style_records(records);
  // Lives for one call, so each TABLES section has its own first "*Active" record.
  bool active_vport_read = false;
  for (const auto& r : records) {
    const std::string_view type = r.type_name;
    if (type == "LAYER") read_layer_record(r.tags, drawing, refs, indexes);
    else if (type == "LTYPE") read_linetype_record(r.tags, drawing, refs, indexes);
    else if (type == "STYLE") read_text_style_record(r.tags, drawing, indexes);
    else if (type == "UCS") read_ucs_record(r.tags, drawing, indexes.ucs);
    else if (type == "VIEW") read_view_record(r.tags, drawing, indexes.views);
    else if (type == "DIMSTYLE") read_dim_style_record(r.tags, drawing, refs, indexes.dim_styles);
    else if (type == "VPORT") read_vport_table_record(r.tags, drawing, active_vport_read, indexes.viewport_configs);
  }
  // Has to come after the loop: only then is the number of tiles final, and erasing entries shifts
  // the positions that indexes.viewport_configs holds.
  retain_active_vports(drawing.viewport_configs);
}

}  // namespace vorn::io
