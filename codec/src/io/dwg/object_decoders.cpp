/*
 * Turns one DWG object record, already split into its streams, into a document object and appends
 * it to the chunk being decoded. decode_object_record picks a branch by the item's dispatch code,
 * and a code without a case goes to decode_by_class_name, which tries the readers keyed by class
 * name in turn. The usual path is a DwgObjectReader call that fills a plain body, a conversion to
 * the model type, the common handle and owner, then store. The chunk also collects side tables and
 * diagnostics. Reading moves the record's streams forward, so fields must be read in layout order
 * and a retry needs a copy of the reader.
 */
#include "io/dwg/object_decoders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "entities/record_class_names.h"
#include "entities/table_merges.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_bodies.h"
#include "io/dwg/entity_decoders.h"
#include "io/dwg/registered_class_blob.h"
#include "io/dwg/table_conversions.h"
#include "io/dwg/xrecord_angles.h"
#include "objects/assoc_class_names.h"
#include "objects/assoc_records.h"
#include "objects/dwg_object_readers.h"
#include "objects/eval_graph_view.h"
#include "objects/typed_records.h"
#include "support/dictionary_names.h"
#include "io/dwg/dwg_list_helpers.h"
#include "support/loft_options.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

// The record reader as the template readers of the objects folder expect it.
struct RecordAdapter {
  // Held by reference, so the adapter moves the caller's own reading position and must not outlive
  // the record.
  MergedReader& r;
  DwgVersionClass version_class;

  std::string read_variable_text() { return r.read_text(); }
  std::int32_t read_bit_long() { return r.read_bit_long(); }
  std::int16_t read_bit_short() { return r.read_bit_short(); }
  std::uint8_t read_raw_char() { return r.read_raw_char(); }
  bool read_bit() { return r.read_bit(); }
  double read_bit_double() { return r.read_bit_double(); }
  Vector3 read_3bd() {
    const auto p = r.read_3bd();
    return {p[0], p[1], p[2]};
  }
  std::uint64_t read_handle_reference() { return r.read_handle_reference(); }
  // The main stream's own check: a refused bit records the truncation.
  bool ensure_bits(std::size_t n) { return r.main().ensure_bits(n); }
  bool failed() const { return r.any_failed(); }
  // Bounds a stored item count before a template reader loops on it. A negative result is raised
  // to 0 before the widening: -1 cast straight to 64 bits would become an enormous count.
  std::uint64_t checked_array_count(std::int32_t count) {
    return static_cast<std::uint64_t>(std::max(0, r.checked_array_count(count)));
  }
  // The value's format string goes to `format` when the caller keeps it.
  TypedValue read_table_content_data(std::uint8_t release_class, bool general_as_text,
                                     std::string* format = nullptr) {
    // The format string is copied out of the cell value first, because the caller gets back only
    // what typed_value_of returns.
    CellValue value = DwgObjectReader::read_table_content_data(r, release_class, general_as_text);
    if (format != nullptr) *format = value.format;
    return typed_value_of(value);
  }
  // Defined further down, since it needs cell_style_from, which is not declared yet at this point.
  CellStyle read_table_cell_style();

  std::uint64_t dropped_borders = 0;  // borders past the limit, over every cell style read
};

// Takes only the three border properties that CellBorder is given here. The rest of a border
// (linetype, spacing, overrides, edge flags) reaches the model through the grid formats that
// cell_style_from fills.
CellBorder border_of(const TableCellStyleBorder& border) {
  CellBorder out;
  out.line_weight = border.line_weight.to_dxf();
  out.visible = border.visible;
  out.color = border.color;
  return out;
}

// A cell style of the richer layout (CELLSTYLEMAP entries, named table-style
// cell styles) in the model's form.
CellStyle cell_style_from(const TableCellStyle& style) {
  CellStyle out;
  // A null handle leaves text_style unset, so a style without a text style can be told from one
  // that refers to an object.
  if (style.text_style != 0) out.text_style = style.text_style;
  out.text_height = style.text_height;
  out.alignment = static_cast<std::int16_t>(style.alignment);
  out.text_color = style.content_color;
  out.fill_color = style.background_color;
  out.data_type = style.value_data_type;
  out.unit_type = style.value_unit_type;
  out.format = style.value_format;
  // Bounded by both arrays, because the stored list may be shorter or longer than the model's
  // border slots. Borders past the slots are not lost: the grid formats below take the full list.
  for (std::size_t i = 0; i < style.borders.size() && i < out.borders.size(); ++i) {
    out.borders[i] = border_of(style.borders[i]);
  }
  out.name = style.name;
  out.id = style.id;
  out.class_id = style.class_id;
  // The rest of the layout, so the style is written back as it was read.
  MapCellStyleData& data = out.map_data.emplace();
  // These casts to a signed type keep the bit pattern of a 32-bit flag word: 0x80000000 becomes
  // the lowest negative number and casts back unchanged. Treat the fields as bits and not as
  // amounts.
  data.table_90 = style.style_type;
  data.value_170 = style.data_flags;
  data.table_91 = static_cast<std::int32_t>(style.property_overrides);
  data.table_92 = static_cast<std::int32_t>(style.merge_flags);
  data.table_93 = static_cast<std::int32_t>(style.content_layout_flags);
  data.content_90 = static_cast<std::int32_t>(style.content_property_overrides);
  data.content_91 = static_cast<std::int32_t>(style.content_property_flags);
  data.content_rotation = style.rotation;
  data.content_scale = style.block_scale;
  data.value_171 = style.margin_overrides;
  data.margins = style.margins;
  data.grid_formats.reserve(style.borders.size());
  for (const TableCellStyleBorder& border : style.borders) {
    MapGridFormat grid;
    grid.linetype_handle = border.line_type;
    grid.spacing = border.spacing;
    // The weight is kept here as the LineWeight itself, whereas border_of stores the number to_dxf
    // gives for the same border.
    grid.line_weight = border.line_weight;
    grid.color = border.color;
    // In spite of its name, line_type receives the border's override bits; the linetype is the
    // handle assigned above.
    grid.line_type = static_cast<std::int32_t>(border.overrides);
    // Two kinds are kept apart: 2 stays 2, and any other stored value, such as 0 or 7, becomes 1.
    grid.kind_91 = border.border_type == 2 ? 2 : 1;
    grid.flag_93 = border.visible;
    grid.edge_flags = static_cast<std::int32_t>(border.edge_flags);
    data.grid_formats.push_back(grid);
  }
  return out;
}

// Adds the style's dropped borders to the running total before the conversion, because
// cell_style_from does not carry that count over. decode_class_body reports the total once, after
// the whole object has been read.
CellStyle RecordAdapter::read_table_cell_style() {
  const TableCellStyle style = DwgObjectReader::read_table_cell_style(r);
  dropped_borders += style.dropped_borders;
  return cell_style_from(style);
}

// Handle and owner only, for model types whose common part has no reactors or extension
// dictionary. The handle comes from the work item and not from the record data.
ObjectCommon plain_common(const DecodeWorkItem& item, const ObjectCommonData& data) {
  return {item.handle, data.owner};
}

// The fuller common part. The extension dictionary is set only when the record data says there is
// one, so its absence stays visible in the result.
ObjectCommonRx rx_common(const DecodeWorkItem& item, const ObjectCommonData& data) {
  ObjectCommonRx common;
  common.handle = item.handle;
  common.owner = data.owner;
  common.reactors = data.reactors;
  if (data.has_extension_dictionary) common.extension_dictionary = data.extension_dictionary;
  return common;
}

// Takes the object by value and moves it into the chunk, so callers pass std::move and must have
// finished reading from the object. Side-table entries that copy from it therefore come before
// this call.
void store(DecodedChunk& chunk, std::uint64_t handle, CadObject object) {
  chunk.objects.emplace_back(handle, std::move(object));
}

// A list stored with more items than the codec keeps: the items past the
// limit were read (so the fields after the list come from their place) and
// left out; the read diagnostics say so.
void note_capped_list(std::vector<BuildDiagnostic>& notes, const DecodeWorkItem& item, std::string_view list,
                      std::uint64_t limit, std::uint64_t dropped) {
  // Nothing dropped means no note, so callers can call this for each list without testing first.
  // With a limit of 100 and 3 items dropped, the text ends in "3 cell borders past the limit of
  // 100 read and left out".
  if (dropped == 0) return;
  notes.push_back({fmt::format("DWG object 0x{:X}: {} {} past the limit of {} read and left out", item.handle,
                               dropped, list, limit),
                   "capped-list", item.handle, static_cast<std::uint64_t>(item.offset), item.dispatch_code, 0});
}

// The plot-settings part shared by LAYOUT and PLOTSETTINGS, taken as read.
PlotSettingsData plot_data_of(PlotSettingsBody& body, const TableNameMaps& names) {
  // Moves the strings out of the body but copies its numbers. A caller that needs one of the
  // strings must take it before this call, as decode_plot_settings does with the page setup name;
  // the window array can still be read afterwards.
  PlotSettingsData plot;
  plot.page_setup_name = std::move(body.page_setup_name);
  plot.printer_name = std::move(body.printer_name);
  plot.paper_size = std::move(body.paper_size);
  plot.plot_view_name = std::move(body.plot_view_name);
  plot.style_sheet = std::move(body.style_sheet);
  for (std::size_t i = 0; i < 4; ++i) plot.margins[i] = body.margins[i];
  plot.paper_width = body.paper_width;
  plot.paper_height = body.paper_height;
  plot.origin_x = body.origin_x;
  plot.origin_y = body.origin_y;
  for (std::size_t i = 0; i < 4; ++i) plot.window[i] = body.window[i];
  plot.scale_numerator = body.real_world_units;
  plot.scale_denominator = body.drawing_units;
  plot.scale_factor = body.scale_factor;
  plot.image_origin_x = body.image_origin_x;
  plot.image_origin_y = body.image_origin_y;
  // The flag word is kept whole: its fourteen flags and the 0x8100 remainder together are the word.
  plot.layout_flags = body.layout_flags;
  // These enumerated words are copied as they stand. decode_plot_settings brings its own into
  // range after this call, while decode_layout keeps what was stored.
  plot.paper_units = body.paper_units;
  plot.rotation = body.rotation;
  plot.plot_type = body.plot_type;
  plot.standard_scale_type = body.standard_scale_type;
  plot.shade_plot_mode = body.shade_plot_mode;
  plot.shade_plot_resolution = body.shade_plot_resolution;
  plot.shade_plot_custom_dpi = body.shade_plot_custom_dpi;
  plot.plot_view_handle = body.plot_view_handle;
  plot.shade_plot_handle = body.shade_plot_handle;
  // A plot view named only by handle takes the view's name.
  if (plot.plot_view_handle != 0 && plot.plot_view_name.empty()) {
    // A handle that the views map does not hold leaves the name empty. The handle itself stays in
    // the plot data either way.
    if (const auto it = names.views.find(plot.plot_view_handle); it != names.views.end()) {
      plot.plot_view_name = it->second;
    }
  }
  return plot;
}

// Keeps a value inside the bounds and replaces any other with the fallback. The comparison is
// unsigned, so one test also covers negative input: with bounds 0 to 3 and fallback 0, 2 stays 2,
// 4 becomes 0, and -1 is compared as 65535 and becomes 0. The returned value is the signed
// original.
std::int16_t in_range_or(std::int16_t value, std::uint16_t low, std::uint16_t high, std::int16_t fallback) {
  const auto v = static_cast<std::uint16_t>(value);
  return v >= low && v <= high ? value : fallback;
}

// The layout's plot part is a nested body that goes through plot_data_of. A plot view given only
// by handle gets its name only if the context's name maps already hold the views when this runs.
void decode_layout(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                   MergedReader& record, DecodedChunk& chunk) {
  LayoutBody body;
  DwgObjectReader::read_layout(body, record, context.reader->version_class());
  Layout layout = Layout::with_name(std::move(body.name));
  layout.common = rx_common(item, data);
  layout.plot = plot_data_of(body.plot, *context.names);
  layout.flags = body.flags;
  layout.tab_order = body.tab_order;
  // The four limits lie flat in the body: x and y of the minimum corner, then x and y of the
  // maximum one.
  layout.limits_min = {body.limits[0], body.limits[1]};
  layout.limits_max = {body.limits[2], body.limits[3]};
  layout.insertion_base = body.insertion_base;
  layout.extents_min = body.extents_min;
  layout.extents_max = body.extents_max;
  layout.elevation = body.elevation;
  layout.ucs_origin = body.ucs_origin;
  layout.ucs_x_axis = body.ucs_x_axis;
  layout.ucs_y_axis = body.ucs_y_axis;
  layout.ucs_orthographic_type = body.orthographic_type;
  layout.block_record = body.block_record;
  layout.last_active_viewport = body.last_active_viewport;
  layout.base_ucs = body.base_ucs;
  layout.named_ucs = body.named_ucs;
  layout.viewports = std::move(body.viewports);
  store(chunk, item.handle, std::move(layout));
}

// Shares plot_data_of with the layout but then normalises the result, so a standalone page setup
// holds only ordered windows and listed enumeration values.
void decode_plot_settings(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk) {
  PlotSettingsBody body;
  DwgObjectReader::read_plot_settings(body, record, context.reader->version_class());
  // The name is passed here before plot_data_of moves the same string out of the body.
  PlotSettings settings = PlotSettings::from_read_values(body.page_setup_name);
  settings.common = rx_common(item, data);
  settings.plot = plot_data_of(body, *context.names);
  PlotSettingsData& plot = settings.plot;
  // Puts the window corners in order. A stored window of (10, 5, 2, 8) becomes (2, 5, 10, 8): the
  // two x values are sorted and so are the two y values.
  const auto window = normalized_plot_window(body.window);
  for (std::size_t i = 0; i < 4; ++i) plot.window[i] = window[i];
  plot.paper_units = (plot.paper_units == 1 || plot.paper_units == 2) ? plot.paper_units : std::int16_t{0};
  plot.rotation = in_range_or(plot.rotation, 0, 3, 0);
  // The fallbacks differ by field and are not all 0: a plot type outside 0 to 5 becomes 4, and a
  // shade-plot resolution outside 0 to 5 becomes 2.
  plot.plot_type = in_range_or(plot.plot_type, 0, 5, 4);
  plot.standard_scale_type = plot_standard_scale_from_number(plot.standard_scale_type);
  plot.shade_plot_mode = in_range_or(plot.shade_plot_mode, 0, 3, 0);
  plot.shade_plot_resolution = in_range_or(plot.shade_plot_resolution, 0, 5, 2);
  store(chunk, item.handle, std::move(settings));
}

// Fills the style twice over: the typed fields with values brought into range, and the group-coded
// items in style.extra. A value present in both comes from the same body field, so a change to how
// one is derived has to be considered for the other.
void decode_mleader_style(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk) {
  MLeaderStyleBody body;
  DwgObjectReader::read_mleader_style(body, record, context.reader->version_class(), context.reader->version());
  MLeaderStyle style = MLeaderStyle::make({});
  style.common = plain_common(item, data);
  style.description = std::move(body.description);
  // A content type outside 0 to 3 becomes 2. The fallback of the attachment fields below is 1, for
  // a range of 0 to 10.
  style.content_type = in_range_or(body.content_type, 0, 3, 2);
  style.draw_order = body.mleader_draw_order == 1 ? 1 : 0;
  // 0 and 2 are kept and everything else becomes 1, so a stored 5 gives 1. The text angle type
  // below follows the same rule.
  style.leader_type = body.leader_line_type == 0 ? 0 : body.leader_line_type == 2 ? 2 : 1;
  style.text_left_attachment = in_range_or(body.left_attachment, 0, 10, 1);
  style.text_right_attachment = in_range_or(body.right_attachment, 0, 10, 1);
  style.text_angle_type = body.text_angle_type == 0 ? 0 : body.text_angle_type == 2 ? 2 : 1;
  style.text_alignment = (body.text_alignment_type == 1 || body.text_alignment_type == 2) ? body.text_alignment_type
                                                                                          : std::int16_t{0};
  style.block_connection = body.block_connection_type == 1 ? 1 : 0;
  style.text_attachment_direction = body.attachment_direction == 1 ? 1 : 0;
  // A null handle is not assigned, so each of these four references keeps what MLeaderStyle::make
  // gave it.
  if (body.leader_linetype != 0) style.leader_line_type = body.leader_linetype;
  if (body.arrowhead != 0) style.arrow_head = body.arrowhead;
  if (body.text_style != 0) style.text_style = body.text_style;
  if (body.block != 0) style.block_content = body.block;
  style.leader_line_color = body.leader_line_color;
  style.text_color = body.text_color;
  style.block_color = body.block_color;
  style.first_segment_angle = body.first_segment_angle;
  style.second_segment_angle = body.second_segment_angle;
  style.landing_gap = body.landing_gap;
  style.dogleg_length = body.dogleg_length;
  style.arrow_size = body.arrowhead_size;
  style.text_height = body.text_height;
  style.align_space = body.align_space;
  style.block_scale_x = body.block_scale_x;
  style.block_scale_y = body.block_scale_y;
  style.block_scale_z = body.block_scale_z;
  style.block_rotation = body.block_rotation;
  style.scale = body.scale_factor;
  style.break_gap = body.break_size;
  style.max_points = body.max_leader_points;
  // -1, -2 and -3 select the three named weights; any other number goes through a 16-bit cast into
  // LineWeight::of. The stored word is also kept in full, as item 92 below.
  switch (body.leader_line_weight) {
    case -1: style.leader_line_weight = LineWeight::by_layer(); break;
    case -2: style.leader_line_weight = LineWeight::by_block(); break;
    case -3: style.leader_line_weight = LineWeight::by_default(); break;
    default: style.leader_line_weight = LineWeight::of(static_cast<std::int16_t>(body.leader_line_weight)); break;
  }
  style.landing_enabled = body.landing_enabled;
  style.dogleg_enabled = body.dogleg_enabled;
  style.frame_text = body.text_frame;
  style.annotative = body.annotative;
  style.default_text = body.default_text;
  // The values as read again, as group-coded items: the DWG writer takes
  // these, and those the style record does not model, from here.
  auto& items = style.extra.items;
  items.reserve(16);
  const auto flag = [](bool b) { return DataItem::Value(b); };
  // Items 172, 297, 293, 294, 295, 272, 273 and 298 have no typed field above, so this list is the
  // only place the style keeps them. Item 172 holds the leader's draw order and is distinct from
  // style.draw_order, which comes from the multileader's.
  items.push_back({172, static_cast<std::int16_t>(body.leader_draw_order == 1 ? 1 : 0)});
  items.push_back({92, body.leader_line_weight});  // -1 ByLayer, -2 ByBlock, -3 Default
  items.push_back({290, flag(body.landing_enabled)});
  items.push_back({291, flag(body.dogleg_enabled)});
  items.push_back({300, body.default_text});
  items.push_back({292, flag(body.text_frame)});
  items.push_back({297, flag(body.always_align_text_left)});
  items.push_back({293, flag(body.block_scale_enabled)});
  items.push_back({294, flag(body.block_rotation_enabled)});
  items.push_back({295, flag(body.property_changed)});
  items.push_back({296, flag(body.annotative)});
  items.push_back({272, in_range_or(body.bottom_attachment, 0, 10, 1)});
  items.push_back({273, in_range_or(body.top_attachment, 0, 10, 1)});
  items.push_back({298, flag(body.ac1027_flag)});
  store(chunk, item.handle, std::move(style));
}

// Converts one of the three fixed row styles of a table style. Unlike cell_style_from it resolves
// the text style's name and fills no map data, because the row layout is the simpler one.
CellStyle cell_style_of(const RowCellStyle& row, const TableNameMaps& names) {
  CellStyle out;
  out.text_style = row.text_style;
  // The name is set only when the row has a text style and the handle is in the name map.
  // Otherwise the handle stands alone, without a name.
  if (row.text_style) {
    if (const auto it = names.text_styles.find(*row.text_style); it != names.text_styles.end()) {
      out.text_style_name = it->second;
    }
  }
  out.text_height = row.text_height;
  out.alignment = static_cast<std::int16_t>(row.alignment);
  out.text_color = row.text_color;
  out.fill_color = row.fill_color;
  out.fill_on = row.background_enabled;
  out.data_type = row.data_type;
  out.unit_type = row.unit_type;
  out.format = row.format;
  // The loop is bounded by the row's borders alone, so the model's border array must have at least
  // as many slots.
  for (std::size_t i = 0; i < row.borders.size(); ++i) {
    out.borders[i].line_weight = row.borders[i].line_weight.to_dxf();
    // The record stores the opposite sense: a hidden flag becomes a visible one.
    out.borders[i].visible = !row.borders[i].hidden;
    out.borders[i].color = row.borders[i].color;
  }
  return out;
}

// Gathers three sources of cell styles: the fixed row styles, the table's own cell style and the
// list of named styles. They go to separate fields of the model and are not merged.
void decode_table_style(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                        MergedReader& record, DecodedChunk& chunk) {
  TableStyleBody body;
  DwgObjectReader::read_table_style(body, record, context.reader->version_class());
  CadTableStyle style;
  style.common = plain_common(item, data);
  style.name = std::move(body.description);
  style.horizontal_margin = body.horizontal_margin;
  style.vertical_margin = body.vertical_margin;
  style.flow_direction = body.flow_bottom_to_top ? 1 : 0;
  style.flags = static_cast<std::int16_t>(body.flags);
  style.suppress_title = body.title_suppressed;
  style.suppress_header = body.header_suppressed;
  style.cell_styles.reserve(3);
  // The positions carry the meaning: index 0 is the data style, 1 the header style, 2 the title
  // style.
  style.cell_styles.push_back(cell_style_of(body.data_style, *context.names));
  style.cell_styles.push_back(cell_style_of(body.header_style, *context.names));
  style.cell_styles.push_back(cell_style_of(body.title_style, *context.names));
  // These fields are copied only from version class 5 on. For lower classes the model keeps its
  // own defaults, whatever the body holds.
  if (context.reader->version_class() >= 5) {
    style.leading_byte = body.leading_byte;
    style.raw_flags = body.raw_flags;
    style.second_word = body.second_word;
    style.style_handle = body.style_handle;
    style.table_cell_style = cell_style_from(body.table_cell_style);
  }
  // named_cell_styles and cell_style_entry_numbers run in parallel: the number at index i belongs
  // to the style at index i, so both must grow together in the loop below.
  style.named_cell_styles.reserve(body.cell_styles.size());
  style.cell_style_entry_numbers.reserve(body.cell_styles.size());
  // Starts from the table's own cell style and adds each named one, so the record gets a single
  // note. Two borders dropped from the first and one from a named style are reported as 3.
  std::uint64_t dropped_borders = body.table_cell_style.dropped_borders;
  for (const auto& [number, cell_style] : body.cell_styles) {
    style.named_cell_styles.push_back(cell_style_from(cell_style));
    style.cell_style_entry_numbers.push_back(number);
    dropped_borders += cell_style.dropped_borders;
  }
  note_capped_list(chunk.diagnostics, item, "cell styles", TableStyleBody::kMaxCellStyleEntries,
                   body.dropped_cell_styles);
  note_capped_list(chunk.diagnostics, item, "cell borders", TableCellStyle::kMaxBorders, dropped_borders);
  store(chunk, item.handle, std::move(style));
}

void decode_mline_style(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                        MergedReader& record, DecodedChunk& chunk) {
  MLineStyleBody body;
  DwgObjectReader::read_mlinestyle(body, record, context.reader->version_class(), context.reader->version());
  MLineStyle style;
  style.common = plain_common(item, data);
  style.name = std::move(body.name);
  style.description = std::move(body.description);
  // Fill, miters and the six cap bits; the other bits carry nothing.
  style.flags = static_cast<std::int16_t>(body.flags & 0x0773);
  style.fill_color = body.fill_color;
  style.start_angle = body.start_angle;
  style.end_angle = body.end_angle;
  // The element's linetype is passed on as a plain 64-bit number. The helper is given the linetype
  // order, the linetype table and the release along with it, and returns each element with a
  // linetype name, which is what the document keeps.
  std::vector<MLineStyleElementReference> references;
  references.reserve(body.elements.size());
  for (const MLineStyleElementBody& element : body.elements) {
    references.push_back({element.offset, element.color, static_cast<std::uint64_t>(element.linetype)});
  }
  const std::vector<MLineStyleElementLinetype> elements = mline_style_element_linetypes(
      references, context.names->line_type_order, context.names->line_types, context.reader->version());
  style.elements.reserve(elements.size());
  for (const MLineStyleElementLinetype& element : elements) {
    style.elements.push_back({element.offset, element.color, element.linetype_name});
  }
  store(chunk, item.handle, std::move(style));
}

// Keeps an XRECORD in two forms: the items for the document to use, and a copy of the record's
// bytes for writing back.
void decode_xrecord(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                    MergedReader& record, DecodedChunk& chunk) {
  XrecordBody body;
  DwgObjectReader::read_xrecord(body, record);
  XRecord xrecord;
  xrecord.common = rx_common(item, data);
  // Cloning values 0 to 5 are kept; a negative value or one above 5 becomes 0, so the cast to a
  // byte cannot wrap.
  xrecord.record_flag = body.cloning > 5 || body.cloning < 0 ? 0 : static_cast<std::uint8_t>(body.cloning);
  xrecord.items = std::move(body.items);
  // The record holds angles (codes 50 to 58) in radians; the document keeps
  // them in degrees, as DXF writes them.
  xrecord_angles_to_degrees(xrecord.items);
  xrecord.has_only_known_codes = body.parsed_completely;  // cleared when the item block did not split whole
  xrecord.references.reserve(body.object_handles.size());
  // Only the handle values go into the references, in the order of the record.
  for (const XrecordHandle& handle : body.object_handles) xrecord.references.push_back(handle.value);
  // The whole record goes with the object, so that the writer can copy an
  // unchanged XRECORD back into a file of the same release.
  auto stored = std::make_shared<SourceRecord>();
  // These bytes are copied from the record and not built from the items, so the conversion to
  // degrees above does not touch them: an angle of about 1.5708 in the bytes stands beside 90 in
  // the items. The handle stream size and the release are kept with them because the bytes alone
  // tell neither.
  stored->data = record.copy_record_bytes();
  stored->handle_stream_bits = record.handle_stream_size;
  stored->version = static_cast<std::uint8_t>(context.reader->version());
  xrecord.stored_record = std::move(stored);
  store(chunk, item.handle, std::move(xrecord));
}

// Collapses repeated entities while building the table, so each entity appears once in the
// entries.
void decode_sort_table(const DecodeWorkItem& item, const ObjectCommonData& data, MergedReader& record,
                       DecodedChunk& chunk) {
  SortEntsTableBody body;
  DwgObjectReader::read_sortents_table(body, record);
  SortEntsTable table;
  table.common = plain_common(item, data);
  table.block_record = body.block_record;
  table.entries.reserve(body.entries.size());
  // A later pair for an entity already listed replaces its sort handle and
  // keeps its first position.
  SortEntryIndex position;
  position.reserve(body.entries.size());
  // The index maps an entity to its place in the table, which spares a search for each pair. The
  // pairs (A, 1), (B, 2), (A, 3) give two entries: A with sort handle 3, still first, then B with
  // 2.
  for (const SortEntsEntry& entry : body.entries) set_sort_handle(table, position, entry.entity, entry.sort_handle);
  store(chunk, item.handle, std::move(table));
}

void decode_image_def(const DecodeWorkItem& item, const ObjectCommonData& data, MergedReader& record,
                      DecodedChunk& chunk) {
  ImageDefBody body;
  DwgObjectReader::read_image_def(body, record);
  ImageDefinition def;
  def.common = plain_common(item, data);
  def.file_name = std::move(body.file_path);
  def.class_version = body.class_version;
  // The record holds the pixel counts as reals. image_pixel_count cuts them to whole numbers in
  // the unsigned 32-bit range and they are widened again, so 640.9 is kept as 640.0 and a NaN as
  // 0.0.
  def.size = {static_cast<double>(image_pixel_count(body.width)), static_cast<double>(image_pixel_count(body.height))};
  def.pixel_size = {body.pixel_width, body.pixel_height};
  def.loaded = body.loaded;
  // Only the unit codes 2 and 5 are kept; any other becomes 0.
  def.resolution_units = (body.resolution_units == 2 || body.resolution_units == 5) ? body.resolution_units : 0;
  store(chunk, item.handle, std::move(def));
}

// Two-dimensional points use this too; their callers supply a z of 0.0, so each point item holds
// three coordinates.
void push_point(std::vector<DataItem>& items, std::int32_t code, const Vector3& point) {
  items.push_back({code, point});
}

// Each matrix adds sixteen items that all have code 40. Matrices written one after another can be
// told apart only by counting, so their order and their full length matter.
void push_matrix(std::vector<DataItem>& items, const std::array<double, 12>& values) {
  // Twelve values fill the first three rows; the fourth row is (0, 0, 0, 1).
  for (double value : values) items.push_back({40, value});
  for (double value : {0.0, 0.0, 0.0, 1.0}) items.push_back({40, value});
}

// The whole filter is kept as group-coded items. Their order is fixed by spatial_filter_items, and
// nothing but the common part is held outside that list.
void decode_spatial_filter(const DecodeWorkItem& item, const ObjectCommonData& data, MergedReader& record,
                           DecodedChunk& chunk) {
  SpatialFilterBody body;
  DwgObjectReader::read_spatial_filter(body, record);
  SpatialFilter filter;
  filter.common = plain_common(item, data);
  filter.data.items = spatial_filter_items(body);
  store(chunk, item.handle, std::move(filter));
}

void decode_geodata(const DecodeWorkItem& item, const ObjectCommonData& data, MergedReader& record,
                    DecodedChunk& chunk) {
  GeoDataBody body;
  DwgObjectReader::read_geodata(body, record);
  GeoData geo;
  geo.common = rx_common(item, data);
  // This also sets has_civil_data from the body, so the version-1 rule below has to come after it
  // or it would be overwritten.
  fill_geodata_record(geo, body);
  // A version-1 record always ends with the civil values.
  geo.has_civil_data = body.object_version == 1;
  // Mesh points and faces share one limit but are counted and reported separately, so a record can
  // get two notes.
  note_capped_list(chunk.diagnostics, item, "mesh points", GeoDataBody::kMaxMeshItems, body.dropped_mesh_points);
  note_capped_list(chunk.diagnostics, item, "mesh faces", GeoDataBody::kMaxMeshItems, body.dropped_faces);
  store(chunk, item.handle, std::move(geo));
}

// Most words keep the numbered names of their DXF codes in the model. The properties are moved
// over one by one, each with its operation word as the flag.
void decode_visual_style(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                         MergedReader& record, DecodedChunk& chunk) {
  VisualStyleBody body;
  DwgObjectReader::read_visual_style(body, record, context.reader->version_class(), context.reader->version());
  VisualStyle style;
  style.common = rx_common(item, data);
  style.name = std::move(body.description);
  style.style_type = static_cast<std::int16_t>(body.style_type);
  style.value_71 = body.face_lighting_model;
  style.value_72 = body.face_lighting_quality;
  style.value_73 = body.face_color_mode;
  style.bits_90 = static_cast<std::uint32_t>(body.face_modifiers);
  style.value_74 = body.edge_model;
  style.value_91 = body.edge_style;
  style.value_177 = body.leading_word;
  style.flag_291 = body.internal_flag ? 1 : 0;
  style.properties.reserve(body.properties.size());
  for (VisualStyleValue& value : body.properties) {
    VisualStyleProperty property;
    // The body and the document use different variant types for the value. Visiting moves
    // whichever alternative is held into the other variant, which has to accept each of them.
    std::visit([&](auto& v) { property.value = std::move(v); }, value.value);
    property.flag = static_cast<std::int16_t>(value.operation);
    style.properties.push_back(std::move(property));
  }
  store(chunk, item.handle, std::move(style));
}

// A procedural texture as the document keeps it, in the form the DXF reader
// gives the same texture: the texture type, the two colours of a two-colour
// texture, and the typed value of a generic one (its value as data items, a
// text, or the named child textures with the list flag).
ProceduralMap procedural_map_of(ProceduralTexture& texture) {
  // Works in three cases by texture type: 0 and 1 take two colours, 2 takes a generic value, and
  // any other type keeps only its number with blank colours. For a list of textures it calls
  // itself on each child. Texts and names are moved out of the texture, so it can be converted
  // only once.
  ProceduralMap node;
  node.value_16 = static_cast<std::int16_t>(texture.texture_type);
  if (texture.texture_type <= 1) {
    // The flag tells whether the colour holds a value (method 1 only).
    const auto colour_of = [](const MaterialColor& colour) {
      // A missing colour value is stored as 0 with the last member false. That flag is what
      // separates it from a colour whose value really is 0.
      return ProceduralMapColor{colour.method, colour.value.value_or(0), colour.factor, colour.value.has_value()};
    };
    node.first = colour_of(texture.first);
    node.second = colour_of(texture.second);
    return node;
  }
  // Textures without colours still get both slots, with method 0, value 0, factor 1.0 and the flag
  // off, so the unused slots have the same content for each such type.
  node.first = ProceduralMapColor{0, 0, 1.0, false};
  node.second = ProceduralMapColor{0, 0, 1.0, false};
  if (texture.texture_type != 2) return node;
  std::vector<DataItem> items;
  auto& value = texture.generic.value;
  // At most one branch runs. The scalar kinds add items and go on to the common end of the
  // function, while a text is stored directly and returns early, because its source is a string
  // and not a list of items.
  if (const bool* flag = std::get_if<bool>(&value)) {
    items.push_back(DataItem{291, *flag});
  } else if (const std::int16_t* number = std::get_if<std::int16_t>(&value)) {
    items.push_back(DataItem{271, *number});
  } else if (const double* real = std::get_if<double>(&value)) {
    items.push_back(DataItem{469, *real});
  } else if (const CadColor* colour = std::get_if<CadColor>(&value)) {
    // A true colour keeps its 420 value beside the nearest index; an index,
    // ByLayer or ByBlock colour has only its number.
    if (colour->is_rgb()) items.push_back(DataItem{420, static_cast<std::int32_t>(colour->rgb24())});
    items.push_back(DataItem{62, cad_color_to_number(*colour)});
  } else if (std::string* text = std::get_if<std::string>(&value)) {
    node.source_kind = 4;
    node.source = std::move(*text);
    return node;
  } else if (NamedTextureList* list = std::get_if<NamedTextureList>(&value)) {
    // Names and textures are paired by index and the shorter list sets the end, so an unpaired
    // name or texture is left out.
    for (std::size_t i = 0; i < list->names.size() && i < list->textures.size(); ++i) {
      // The recursion goes as deep as the lists the reader kept. decode_material reports those
      // dropped past MaterialBody::kMaxListDepth.
      ProceduralMap child = procedural_map_of(list->textures[i]);
      // The name and the child's type are copied into the items before both are moved into the
      // child entry below. With the order reversed, the items would be made from moved-from
      // values.
      items.push_back(DataItem{300, list->names[i]});
      items.push_back(DataItem{277, child.value_16});
      node.children.push_back(ProceduralChild{std::move(list->names[i]), std::move(child)});
    }
    node.value_8 = list->flag ? 1 : 0;
  } else {
    // A value of none of the six kinds leaves source_kind and source at their defaults. It has to
    // return here, since the subtraction below fits only the kinds from index 1 up: boolean at 1
    // gives 0, a list at 6 gives 5.
    return node;
  }
  // The value's alternatives follow the kinds: boolean 0, integer 1, real 2,
  // colour 3, text 4, list 5.
  node.source_kind = static_cast<std::uint8_t>(value.index() - 1);
  node.source = std::move(items);
  return node;
}

// Converts one map channel and moves the file name out of the body. The name and the transform are
// kept for each source, so they can be present on a map that uses the scene or a procedural
// texture.
MaterialMap material_map_of(MaterialMapBody& body) {
  MaterialMap map;
  map.blend_factor = body.blend_factor;
  map.projection = body.projection;
  map.tiling = body.tiling;
  map.auto_transform = body.auto_transform;
  map.file_name = std::move(body.file_name);
  map.transform = body.transform;
  // Source 0 takes the current scene's map, 2 a procedural texture.
  map.use_current_scene = body.source == 0;
  // The procedural part is assigned only for source 2. If the record brings no texture, a default
  // one stands in, so the map still shows that its source is procedural.
  if (body.source == 2) map.procedural = body.procedural ? procedural_map_of(*body.procedural) : ProceduralMap{};
  return map;
}

void decode_material(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                     MergedReader& record, DecodedChunk& chunk) {
  MaterialBody body;
  DwgObjectReader::read_material(body, record, context.reader->version_class());
  Material material;
  material.common = rx_common(item, data);
  material.name = std::move(body.name);
  material.description = std::move(body.description);
  // The channel number is the position in this array, from 0 for diffuse to 5 for refraction, so
  // the order must not change.
  material.channels[0] = material_map_of(body.diffuse_map);
  material.channels[1] = material_map_of(body.specular_map);
  material.channels[2] = material_map_of(body.reflection_map);
  material.channels[3] = material_map_of(body.opacity_map);
  material.channels[4] = material_map_of(body.bump_map);
  material.channels[5] = material_map_of(body.refraction_map);
  // The list is positional. Three colours take three entries each, at 0 to 8; the six reals follow
  // at 9 to 14; the illumination model, channel flags and mode are at 15, 16 and 17. The diffuse
  // factor, for example, is at index 4.
  auto& values = material.colors_and_factors.values;
  values.reserve(16);
  for (const MaterialColor* color : {&body.ambient, &body.diffuse, &body.specular}) {
    values.emplace_back(static_cast<std::int16_t>(color->method));
    values.emplace_back(color->factor);
    // A colour without a value still adds an empty entry. Leaving it out would shift each entry
    // after it.
    values.emplace_back(color->value ? TypedValue(*color->value) : TypedValue());
  }
  for (double value : {body.gloss, body.opacity, body.refraction_index, body.translucence, body.self_illumination,
                       body.reflectivity}) {
    values.emplace_back(value);
  }
  values.emplace_back(body.illumination_model);
  values.emplace_back(body.channel_flags);
  values.emplace_back(body.mode);
  note_capped_list(chunk.diagnostics, item, "nested texture lists", MaterialBody::kMaxListDepth,
                   body.dropped_nested_lists);
  store(chunk, item.handle, std::move(material));
}

void decode_visibility_parameter(const DecodeWorkItem& item, const ObjectCommonData& data, MergedReader& record,
                                 DecodedChunk& chunk) {
  VisibilityParameter body;
  DwgObjectReader::read_block_visibility_parameter(body, record);
  BlockVisibilityParameter parameter;
  parameter.common = plain_common(item, data);
  // The typed record takes a full copy of the body, and must do so before the moves further down
  // empty the names, entities and states.
  parameter.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody(body)});
  VisibilityParameterRecord& out = parameter.data;
  out.handle = item.handle;
  out.owner = data.owner;
  const OnePointParameter& one = body.parameter;
  out.node_id = one.element.expr.expr_id;
  // The node's evaluation words come from the innermost part (the expression), the name and the
  // next three from the element around it, and the point and flags from the one-point parameter.
  // The record nests them; the model lays them flat.
  out.eval_98 = one.element.expr.group98;
  out.eval_99 = one.element.expr.group99;
  out.value_code = one.element.expr.value_type;
  out.value = one.element.expr.value;
  out.element_name = one.element.name;
  out.element_98 = one.element.group98;
  out.element_99 = one.element.group99;
  out.element_1071 = one.element.group1071;
  out.flag_280 = one.flag280;
  out.flag_281 = one.flag281;
  out.point = one.point;
  out.value_93 = one.value93;
  // The parameter has two connection lists. Each is flattened to pairs of id and name in its own
  // field, in stored order.
  for (const Connection& entry : one.connections[0]) out.first_entries.emplace_back(entry.id, entry.name);
  for (const Connection& entry : one.connections[1]) out.second_entries.emplace_back(entry.id, entry.name);
  out.visibility_281 = body.first_flag;
  out.visibility_91 = body.second_flag;
  out.name = std::move(body.name);
  out.description = std::move(body.description);
  out.entities = std::move(body.entities);
  out.states.reserve(body.states.size());
  // The states are moved out here, which is allowed because the typed record above already holds
  // its own copy.
  for (VisibilityStateBody& state : body.states) {
    out.states.push_back({std::move(state.name), std::move(state.entities), std::move(state.second_handles)});
  }
  // The two visibility flags are repeated as 16-bit numbers, 0 or 1, in the general value list:
  // first flag, then second.
  out.extra.values.emplace_back(static_cast<std::int16_t>(body.first_flag ? 1 : 0));
  out.extra.values.emplace_back(static_cast<std::int16_t>(body.second_flag ? 1 : 0));
  // out refers into parameter, so the side table must take its copy before store moves the
  // parameter away.
  chunk.visibility_parameters.emplace_back(item.handle, out);
  store(chunk, item.handle, std::move(parameter));
}

// Dynamic-block and solid-history records keep their raw bytes; the parts
// the document uses (visibility, graph, history) are modelled.
BlockEvaluationObject evaluation_object(const DecodeContext& context, const DecodeWorkItem& item,
                                        const ObjectCommonData& data, const MergedReader& record,
                                        std::string upper_name) {
  // The class list is searched by the record's stored type. A type without an entry gives an empty
  // object-class name and is not treated as an error.
  const DxfClass* found = context.reader->find_class(static_cast<std::uint16_t>(item.stored_type));
  BlockEvaluationObject object =
      BlockEvaluationObject::make(std::move(upper_name), found ? found->cpp_class_name : std::string());
  object.common = rx_common(item, data);
  // Copies the main stream's whole buffer and not what is left of it, so it makes no difference
  // that the body has been read by now.
  if (record.main().data()) object.raw_data = *record.main().data();
  return object;
}

// Sets the sub-kind and the parts the document works with for a graph, a visibility parameter or a
// representation. A body of any other kind skips the branches and is kept through the typed record
// alone.
void fill_dynamic_block(BlockEvaluationObject& object, AuxiliaryObjectBody& body, const DecodeWorkItem& item,
                        const ObjectCommonData& data) {
  if (auto* graph = std::get_if<EvaluationGraph>(&body)) {
    object.sub_kind = BlockEvaluationObject::kEvaluationGraph;
    object.graph = eval_graph_of(*graph);
  } else if (auto* visibility = std::get_if<VisibilityParameter>(&body)) {
    object.sub_kind = BlockEvaluationObject::kVisibilityParameter;
    // The visibility fields are copied, not moved, because the whole body still has to go into the
    // typed record below. Only handle, owner, name, description, entities and states are filled
    // here, fewer than decode_visibility_parameter sets.
    VisibilityParameterRecord out;
    out.handle = item.handle;
    out.owner = data.owner;
    out.name = visibility->name;
    out.description = visibility->description;
    out.entities = visibility->entities;
    for (const VisibilityStateBody& state : visibility->states) {
      out.states.push_back({state.name, state.entities, state.second_handles});
    }
    object.visibility = std::move(out);
  } else if (auto* representation = std::get_if<RepresentationData>(&body)) {
    object.data.values.emplace_back(representation->value70);
    object.data.handles.push_back(representation->handle340);
  }
  // Must stay last: it moves the body that the pointers in the branches above refer to.
  object.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{std::move(body)});
}

// The options a loft node's record carries: the lofting type, the draft
// angles and magnitudes and the first four flags; the switches, weights and
// index list keep their defaults. Values the round-trip record could not
// carry back (a type outside 0 to 6, negative or non-finite magnitudes) give
// no options.
std::optional<LoftOptions> loft_options_of(const ShLoftBody& body) {
  LoftOptions options;
  options.mode = body.lofting_type;
  for (std::size_t i = 0; i < 4; ++i) options.reals[i] = body.draft[i];
  for (std::size_t i = 0; i < 4; ++i) options.flags[i] = body.flags[i];
  // The check runs on the filled options, so the range rules live in loft_options_valid alone. A
  // lofting type of 7 gives no options at all; the values are not adjusted to fit.
  if (!loft_options_valid(options)) return std::nullopt;
  return options;
}

// The ACIS data of a B-rep history node.
AcisData history_brep_acis(ModelerData& data) {
  // For version 0 the data is taken whole from the trailing part when there is one. In the other
  // cases the result is put together from the text and binary members, with version 2 for binary
  // data and 1 for text.
  if (data.version == 0 && data.trailing_acis) return std::move(*data.trailing_acis);
  AcisData acis;
  acis.is_binary = data.binary;
  acis.version = data.binary ? 2 : 1;
  acis.sat_text = std::move(data.sat_text);
  acis.sab_data = std::move(data.sab_bytes);
  return acis;
}

// Converts a profile to one of three forms: a decoded entity, the undecoded bits with their type
// and bit count, or ACIS data. The type code is set in each case, so a profile of none of these
// forms still keeps its type. The content is moved out of the profile.
ShEmbeddedEntity history_embedded_entity(SurfaceProfile& profile) {
  ShEmbeddedEntity out;
  out.type_code = profile.type_code;
  if (auto* record = std::get_if<EmbeddedEntity>(&profile.value)) {
    if (auto* entity = std::get_if<CadEntity>(record)) {
      out.entity = std::make_shared<const CadEntity>(std::move(*entity));
    } else if (auto* raw = std::get_if<EmbeddedRawBits>(record)) {
      out.bits = EncodedEntityBits{raw->type_code, raw->bit_count, std::move(raw->bytes)};
    }
  } else if (auto* acis = std::get_if<AcisData>(&profile.value)) {
    out.acis = std::move(*acis);
  }
  return out;
}

// A profile the record does not have stays absent and does not become an empty entity.
std::optional<ShEmbeddedEntity> history_embedded_entity(std::optional<SurfaceProfile>& profile) {
  if (!profile) return std::nullopt;
  return history_embedded_entity(*profile);
}

// Gives one result per profile in the same order, so the index of a cross-section or guide keeps
// its meaning.
std::vector<ShEmbeddedEntity> history_embedded_entities(std::vector<SurfaceProfile>& profiles) {
  std::vector<ShEmbeddedEntity> out;
  out.reserve(profiles.size());
  for (SurfaceProfile& profile : profiles) out.push_back(history_embedded_entity(profile));
  return out;
}

// The typed node of a history record; the record's profiles and ACIS data
// move into it.
SolidHistoryPrimitive history_node_data(ShNodeRecord& node) {
  SolidHistoryPrimitive out;
  out.node_kind = node.node_kind;
  out.header = node.header;
  // Each body is rebuilt as its document type. Because the visit moves data out of the node,
  // anything else needed from it must be read before this function is called.
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, ShBrepBody>) {
          ShBrepData d;
          d.acis = history_brep_acis(b.modeler);
          out.body = std::move(d);
        } else if constexpr (std::is_same_v<T, HistorySweepBase>) {
          ShSweepBaseData d;
          // Copies just the plain values that both types share as a base. The profiles are not
          // part of that base and are converted one by one below; the loft and revolve branches
          // work the same way.
          static_cast<ShSweepValues&>(d) = b;
          d.sweep_profile = history_embedded_entity(b.sweep_profile);
          d.path_profile = history_embedded_entity(b.path_profile);
          out.body = std::move(d);
        } else if constexpr (std::is_same_v<T, ShLoftBody>) {
          ShLoftData d;
          static_cast<ShLoftValues&>(d) = b;
          d.cross_sections = history_embedded_entities(b.cross_sections);
          d.guides = history_embedded_entities(b.guides);
          d.path = history_embedded_entity(b.path);
          out.body = std::move(d);
        } else if constexpr (std::is_same_v<T, ShRevolveBody>) {
          ShRevolveData d;
          static_cast<ShRevolveValues&>(d) = b;
          d.profile = history_embedded_entity(b.profile);
          out.body = std::move(d);
        } else {
          // The remaining bodies hold no embedded profile that needs converting, so the document
          // uses the same type and the body is moved across whole.
          out.body = std::move(b);
        }
      },
      node.body);
  return out;
}

// A history record is either the root, which is small and simply copied, or a step node, whose
// body is moved into the typed record.
void fill_solid_history(BlockEvaluationObject& object, SolidHistoryRecord& record) {
  if (const auto* root = std::get_if<ShHistoryRoot>(&record)) {
    object.sub_kind = BlockEvaluationObject::kShHistory;
    object.history = ShHistory{root->handle, root->node_id};
    object.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{*root});
  } else if (auto* node = std::get_if<ShNodeRecord>(&record)) {
    object.sub_kind = BlockEvaluationObject::kShHistoryNode;
    ShHistoryNode out;
    out.node_kind = node->node_kind;
    out.expression_id = node->header.expression.expr_id;
    out.history_id = node->header.step_id;
    // The loft options have to be read before history_node_data below moves the body's contents
    // out of the node.
    if (const auto* loft = std::get_if<ShLoftBody>(&node->body)) out.loft_options = loft_options_of(*loft);
    object.history_node = out;
    object.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{history_node_data(*node)});
  }
}

// Covers both sides of a line style: a definition points to its one component, and a component may
// point to others. The name is moved out of the body, so a caller that wants it must copy it
// first.
LinetypeStyleObject linetype_style_object(const DecodeWorkItem& item, const ObjectCommonData& data,
                                          LinetypeStyleBody& body, bool definition) {
  LinetypeStyleObject object;
  object.common = rx_common(item, data);
  object.sub_kind = definition ? 0 : 1;
  object.name = std::move(body.head.name);
  if (const auto* def = std::get_if<LinetypeDefinitionBody>(&body.body)) {
    object.definition_handle = def->component;
    // The definition handle is kept even when null, but only a real handle is listed as a
    // reference.
    if (def->component != 0) object.references.push_back(def->component);
  } else if (const auto* component = std::get_if<LinetypeComponentBody>(&body.body)) {
    // The component number follows the body type: symbol 0, compound 1, stroke pattern 2, point 3,
    // and whatever remains 4. A new body type would fall into the last branch without an error, so
    // it needs its own branch here.
    std::visit(
        [&](const auto& b) {
          using T = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<T, LinetypeSymbolBody>) {
            object.component = 0;
          } else if constexpr (std::is_same_v<T, LinetypeCompoundBody>) {
            object.component = 1;
          } else if constexpr (std::is_same_v<T, LinetypePatternBlock>) {
            object.component = 2;
          } else if constexpr (std::is_same_v<T, LinetypePointBody>) {
            object.component = 3;
          } else {
            object.component = 4;
          }
        },
        component->body);
    // The components it refers to; null handles refer to nothing.
    for (const std::uint64_t handle : record_handle_list(*component)) {
      if (handle != 0) object.references.push_back(handle);
    }
  }
  return object;
}

// The kind of an extended object is the index of its record's member, which
// names it.
static_assert(std::variant_size_v<ExtendedObjectBody> == kExtendedObjectNames.size());

// Declared ahead because fill_extended calls it in its last branch, while the definition stands
// further down.
template <class Member>
void fill_extended_member(ExtendedObject& object, Member& b);

// Lists an extended object's main values as items and handles. It must leave the body intact
// although it takes it by non-const reference: decode_class_body moves the body into the object's
// record afterwards.
void fill_extended(ExtendedObject& object, ExtendedObjectBody& body) {
  auto& items = object.data.items;
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, LightList>) {
          items.push_back({90, b.class_version});
          // Both the version and the light count have code 90, so the first is the version and the
          // second the count. The handle at index i belongs to the i-th item of code 1.
          items.push_back({90, static_cast<std::int32_t>(b.lights.size())});
          for (const LightListEntry& light : b.lights) {
            object.data.handles.push_back(light.handle);
            items.push_back({1, light.name});
          }
        } else if constexpr (std::is_same_v<T, Sun>) {
          items.push_back({90, b.class_version});
          items.push_back({290, b.on});
          items.push_back({40, b.intensity});
          items.push_back({291, b.casts_shadows});
          items.push_back({91, b.julian_day});
          items.push_back({92, b.time_ms});
          items.push_back({292, b.daylight_saving});
          items.push_back({70, b.shadow_type});
          items.push_back({71, b.shadow_map_size});
          items.push_back({280, b.shadow_softness});
        } else if constexpr (std::is_same_v<T, SolidBackground>) {
          items.push_back({90, b.class_version});
          items.push_back({90, b.color});
        } else if constexpr (std::is_same_v<T, SkylightBackground>) {
          items.push_back({90, b.class_version});
          object.data.handles.push_back(b.sun);
        } else if constexpr (std::is_same_v<T, ImageBackground>) {
          items.push_back({90, b.class_version});
          items.push_back({300, b.file_name});
        } else if constexpr (std::is_same_v<T, MotionPath>) {
          items.push_back({90, b.class_version});
          // The three handles are told apart only by position: camera path, target path, view.
          // Null handles are added as well, so the places hold.
          object.data.handles.insert(object.data.handles.end(), {b.camera_path, b.target_path, b.view});
        } else if constexpr (std::is_same_v<T, CurvePath>) {
          items.push_back({90, b.class_version});
          object.data.handles.push_back(b.curve);
        } else if constexpr (std::is_same_v<T, PointPath>) {
          items.push_back({90, b.class_version});
          items.push_back({10, b.point});
        } else if constexpr (std::is_same_v<T, RapidRtRenderEnvironment>) {
          items.push_back({90, b.class_version});
          items.push_back({1, b.image_name});
          object.data.handles.push_back(b.secondary_background);
        } else if constexpr (std::is_same_v<T, SunStudy>) {
          items.push_back({90, b.class_version});
          items.push_back({1, b.setup_name});
          items.push_back({2, b.description});
          object.data.handles.insert(object.data.handles.end(),
                                     {b.page_setup_wizard, b.view, b.visual_style, b.text_style});
        } else if constexpr (std::is_same_v<T, DataLinkRecord>) {
          items.push_back({1, b.adapter});
          items.push_back({300, b.description});
          items.push_back({302, b.connection});
          // Handles of the custom data come first and the owner goes last. Their number varies, so
          // the owner is found from the end of the list.
          for (const DataLinkCustomItem& custom : b.custom_data) object.data.handles.push_back(custom.handle);
          object.data.handles.push_back(b.owner);
        } else if constexpr (std::is_same_v<T, DataTableBody>) {
          DataTable table;
          table.flags = b.flags;
          table.row_count = b.row_count;
          table.name = b.name;
          for (const DataTableColumnBody& column : b.columns) {
            DataTableColumn out;
            out.name = column.name;
            out.value_type = column.value_type;
            // The column counts the cells it really has, while the table's row_count above is the
            // stored number; the two need not agree.
            out.row_count = static_cast<std::int32_t>(column.cells.size());
            // Types 5 and 6 hold handles and go to cells, types 1 to 4 hold data and go to values.
            // A column of any other type keeps its name, type and row count with both lists empty.
            if (column.value_type == 5 || column.value_type == 6) {
              for (const DataTableCell& cell : column.cells) out.cells.push_back(cell.handle);
            } else if (column.value_type >= 1 && column.value_type <= 4) {
              out.values.reserve(column.cells.size());
              for (const DataTableCell& cell : column.cells) {
                // The type picks which member of the cell is meaningful. The default branch serves
                // type 4 alone, as the condition above lets through only 1 to 4.
                switch (column.value_type) {
                  case 1: out.values.emplace_back(cell.integer); break;
                  case 2: out.values.emplace_back(cell.real); break;
                  case 3: out.values.emplace_back(cell.text); break;
                  default: out.values.emplace_back(cell.point); break;
                }
              }
            }
            table.columns.push_back(std::move(out));
          }
          object.data_table = std::move(table);
        } else if constexpr (std::is_same_v<T, GradientBackground> || std::is_same_v<T, GroundPlaneBackground>) {
          items.push_back({90, b.class_version});
          for (std::int32_t color : b.colors) items.push_back({90, color});
        } else {
          fill_extended_member(object, b);
        }
      },
      body);
}

// TABLECONTENT: the linked table data in full; the handle list as read and
// the table style as the last handle.
void decode_table_content(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk) {
  // Reads the linked table into one body, takes the handle list and table style from it, then
  // moves the body into the object.
  TableContentData body = DwgObjectReader::read_table_content(record, context.reader->version_class());
  TableContent content;
  content.common = rx_common(item, data);
  // Copied out before the body is moved below. A null table style leaves last_handle unset, so it
  // cannot be taken for a reference.
  content.handle_list = body.object_handles;
  if (body.table_style != 0) content.last_handle = body.table_style;
  content.content = std::move(body);
  // The object holds the content in its read form rather than as a table
  // entity; its merged-cell ranges are normalised in that form.
  normalize_table_content_merges(*content.content);
  store(chunk, item.handle, std::move(content));
}

void decode_field(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                  MergedReader& record, DecodedChunk& chunk) {
  Field field = DwgObjectReader::read_field(record, context.reader->version_class());
  field.common = plain_common(item, data);
  // The summary copies from the field, so it is made before store moves the field away. It also
  // holds the field's own handle and its owner, and can be used without the object.
  chunk.field_side_table.emplace_back(
      item.handle, FieldSummary{field.evaluator_id, field.field_code, field.object_handles, item.handle, data.owner});
  store(chunk, item.handle, std::move(field));
}

// The items of a class object read by the further extended-member readers:
// the view styles in full (colours as colour numbers, references as handle
// items); for the others the version, name and description words they carry.
template <class Member>
void fill_extended_member(ExtendedObject& object, [[maybe_unused]] Member& b) {
  using T = std::decay_t<Member>;
  auto& items = object.data.items;
  // The colour number is pushed first and a true colour's 24-bit value follows it as 420, the
  // reverse of the order in procedural_map_of. Code that pairs the two has to look in the right
  // direction.
  [[maybe_unused]] const auto color = [&items](std::int32_t code, const CadColor& c) {
    items.push_back({code, cad_color_to_number(c)});
    if (c.is_rgb()) items.push_back({420, static_cast<std::int32_t>(c.rgb24())});
  };
  // Null handles are pushed too, so a missing reference still takes its place among the 340 items.
  // They go into the items only, not into the object's handle list.
  [[maybe_unused]] const auto handle = [&items](std::int32_t code, std::uint64_t h) { items.push_back({code, HandleValue{h}}); };
  // The display name is written only when it is not empty, so the header takes four or five items.
  // The items after it have no fixed index for that reason and must be counted from the header's
  // end.
  [[maybe_unused]] const auto header = [&](const ViewStyleHeader& h) {
    items.push_back({70, h.class_version});
    items.push_back({3, h.description});
    items.push_back({290, h.modified});
    if (!h.display_name.empty()) items.push_back({300, h.display_name});
    items.push_back({90, h.flags});
  };
  if constexpr (std::is_same_v<T, DetailViewStyle>) {
    // Codes 40, 62, 90, 300 and 340 occur several times in this list, so an item's meaning rests
    // on its order. The first 340 is the identifier style, the second the arrow symbol. An item
    // added in the middle changes the meaning of those behind it.
    header(b.header);
    items.push_back({70, b.class_version});
    items.push_back({90, b.flags});
    handle(340, b.identifier_style);
    color(62, b.identifier_color);
    items.push_back({40, b.identifier_height});
    items.push_back({300, b.identifier_exclude});
    items.push_back({40, b.identifier_offset});
    items.push_back({280, b.identifier_placement});
    handle(340, b.arrow_symbol);
    color(62, b.arrow_color);
    items.push_back({40, b.arrow_size});
    handle(340, b.boundary_linetype);
    items.push_back({90, b.boundary_line_weight});
    color(62, b.boundary_color);
    handle(340, b.label_style);
    color(62, b.label_color);
    items.push_back({40, b.label_height});
    items.push_back({90, b.label_attachment});
    items.push_back({40, b.label_offset});
    items.push_back({90, b.label_alignment});
    items.push_back({300, b.label_pattern});
    handle(340, b.connection_linetype);
    items.push_back({90, b.connection_line_weight});
    color(62, b.connection_color);
    handle(340, b.border_linetype);
    items.push_back({90, b.border_line_weight});
    color(62, b.border_color);
    items.push_back({280, b.model_edge});
  } else if constexpr (std::is_same_v<T, SectionViewStyle>) {
    // Uses the same header and the same repeated codes as the detail style, but in another order
    // and with two arrow handles, so the two lists cannot be read by one set of positions.
    header(b.header);
    items.push_back({70, b.class_version});
    items.push_back({90, b.flags});
    handle(340, b.identifier_style);
    color(62, b.identifier_color);
    items.push_back({40, b.identifier_height});
    handle(340, b.arrow_start);
    handle(340, b.arrow_end);
    color(62, b.arrow_color);
    items.push_back({40, b.arrow_size});
    items.push_back({300, b.identifier_exclude});
    items.push_back({40, b.arrow_extension});
    handle(340, b.plane_linetype);
    items.push_back({90, b.plane_line_weight});
    color(62, b.plane_color);
    handle(340, b.bend_linetype);
    items.push_back({90, b.bend_line_weight});
    color(62, b.bend_color);
    items.push_back({40, b.bend_length});
    items.push_back({40, b.end_overshoot});
    handle(340, b.label_style);
    color(62, b.label_color);
    items.push_back({40, b.label_height});
    items.push_back({90, b.label_attachment});
    items.push_back({40, b.label_offset});
    items.push_back({90, b.label_alignment});
    items.push_back({300, b.label_pattern});
    color(62, b.hatch_color);
    color(62, b.hatch_background);
    items.push_back({300, b.hatch_pattern});
    items.push_back({40, b.hatch_scale});
    items.push_back({90, b.hatch_transparency});
    items.push_back({290, b.first_flag});
    items.push_back({290, b.second_flag});
    items.push_back({90, b.identifier_position});
    items.push_back({40, b.identifier_offset});
    items.push_back({90, b.arrow_position});
    items.push_back({40, b.end_length});
    // The angle list is the one part of variable length, so it stands at the end behind its count.
    // Two angles give a 90 item with the value 2 and then two 40 items.
    items.push_back({90, static_cast<std::int32_t>(b.hatch_angles.size())});
    for (double angle : b.hatch_angles) items.push_back({40, angle});
  } else if constexpr (std::is_same_v<T, LayerFilter>) {
    for (const std::string& name : b.names) items.push_back({8, name});
  } else if constexpr (requires { b.common.class_version; b.common.name; }) {
    // Chosen by shape and not by type: a record lands here if the branches above did not take it
    // and its common part has a class version and a name. The four 290 items and the two later 1
    // items are told apart by order.
    items.push_back({90, b.common.class_version});
    items.push_back({1, b.common.name});
    items.push_back({290, b.common.fog_enabled});
    items.push_back({290, b.common.fog_background_enabled});
    items.push_back({290, b.common.back_faces_enabled});
    items.push_back({290, b.common.environment_image_enabled});
    items.push_back({1, b.common.environment_image_file});
    items.push_back({1, b.common.description});
    items.push_back({90, b.common.display_index});
    items.push_back({290, b.common.predefined});
  } else if constexpr (!std::is_same_v<T, std::monostate>) {
    if constexpr (requires { b.class_version; }) {
      // The width of the member decides the code: a 16-bit version goes out as 70, any other width
      // as 90.
      if constexpr (sizeof(b.class_version) == 2) {
        items.push_back({70, b.class_version});
      } else {
        items.push_back({90, b.class_version});
      }
    }
    // Added only for types that have such a member, as decided at compile time. A type with
    // neither of them and no class version leaves the item list empty.
    if constexpr (requires { b.source_file; }) items.push_back({1, b.source_file});
    if constexpr (requires { b.path; }) items.push_back({1, b.path});
  }
}

// The items of an associative-framework record: the dimension association
// and the action data in full, the class version of the others; the record's
// references also go to the handle list.
void fill_associative(AssociativeObject& object, AssocRecord& record) {
  auto& items = object.data.items;
  auto& handles = object.data.handles;
  // A null handle still adds an item, which keeps the order of the items, but it is left out of
  // the handle list. The handle list can therefore be shorter than the number of handle items.
  const auto handle = [&](std::int32_t code, std::uint64_t h) {
    items.push_back({code, HandleValue{h}});
    if (h != 0) handles.push_back(h);
  };
  // Limits a size to the largest signed 32-bit number, so the cast cannot give a negative count.
  const auto count = [](std::size_t n) { return static_cast<std::int32_t>(std::min<std::size_t>(n, 0x7FFFFFFF)); };
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        // The references of all points are laid end to end without a count. Within them an item of
        // code 1 occurs only as the class name, so it marks where each reference starts.
        if constexpr (std::is_same_v<T, DimAssocData>) {
          handle(330, b.dimension);
          items.push_back({90, b.mask});
          items.push_back({70, static_cast<std::int16_t>(b.trans_space ? 1 : 0)});
          items.push_back({71, static_cast<std::int16_t>(b.rotated_type)});
          for (const std::vector<OsnapPointRef>& point : b.points) {
            for (const OsnapPointRef& ref : point) {
              items.push_back({1, ref.class_name});
              items.push_back({72, static_cast<std::int16_t>(ref.snap_type)});
              // Objects and texts of the main part use 331 and 301, those of the intersection part
              // 332 and 302. The separate codes are needed because none of these four lists is
              // preceded by its length.
              for (std::uint64_t h : ref.main_objects) handle(331, h);
              for (const std::string& text : ref.main_texts) items.push_back({301, text});
              items.push_back({40, ref.geometry_parameter});
              items.push_back({10, ref.snap_point});
              for (std::uint64_t h : ref.intersection_objects) handle(332, h);
              for (const std::string& text : ref.intersection_texts) items.push_back({302, text});
              items.push_back({75, static_cast<std::int16_t>(ref.has_last ? 1 : 0)});
            }
          }
        } else if constexpr (std::is_same_v<T, AssocActionData>) {
          // Several different values have code 90 here, in the order version, status, action
          // index, highest dependency index and then the list counts. Each count stands directly
          // before its list, which lets a reader step through them.
          items.push_back({90, static_cast<std::int32_t>(b.class_version)});
          items.push_back({90, b.status});
          handle(330, b.owning_network);
          handle(360, b.action_body);
          items.push_back({90, b.action_index});
          items.push_back({90, b.max_dependency_index});
          items.push_back({90, count(b.dependencies.size())});
          // The code carries the ownership: 360 for a dependency the action owns, 330 for one it
          // only refers to.
          for (const AssocActionLink& ref : b.dependencies) handle(ref.owned ? 360 : 330, ref.handle);
          items.push_back({90, count(b.owned_parameters.size())});
          for (std::uint64_t h : b.owned_parameters) handle(360, h);
          items.push_back({90, count(b.value_parameters.size())});
          for (const AssocValueParam& param : b.value_parameters) items.push_back({1, param.name});
        } else if constexpr (std::is_same_v<T, PersSubentManagerData>) {
          // The fixed values come first without a count, then the variable list behind its count;
          // all of them have code 90.
          for (std::int32_t value : b.values) items.push_back({90, value});
          items.push_back({90, count(b.list.size())});
          for (std::int32_t value : b.list) items.push_back({90, value});
        } else if constexpr (requires { b.class_version; }) {
          // The other records give one item, their version, under whichever of the two member
          // names they have. A type with neither gives none.
          items.push_back({90, static_cast<std::int32_t>(b.class_version)});
        } else if constexpr (requires { b.version; }) {
          items.push_back({90, static_cast<std::int32_t>(b.version)});
        }
      },
      record.value);
}

// A proxy holding the codec's own registered-class record becomes the raw
// class record it was written from: the blob's names, entries and payload bits,
// the proxy's object handles, and no record bytes or release of its own.
CustomObject raw_class_record_from_blob(const DecodeWorkItem& item, const ObjectCommonData& data,
                                        RegisteredClassEntityRecord& registered) {
  CustomObject object;
  object.common = rx_common(item, data);
  object.class_name = std::move(registered.blob.dxf_name);
  object.object_class_name = std::move(registered.blob.class_name);
  object.items = data_items_of(registered.blob.items);
  object.raw_data = join_binary_chunks(registered.blob.binary_data);
  // The length in bits is kept beside the bytes because a payload can end inside a byte: 13 bits
  // fill two bytes, and the bytes alone would read as 16.
  object.raw_data_bits = registered.blob.binary_data.total_bits;
  // references and reference_kinds run in parallel, so the kind at index i tells what sort of
  // reference handle i is. Both lists must be filled in the same loop.
  object.references.reserve(registered.handles.size());
  object.reference_kinds.reserve(registered.handles.size());
  for (const ProxyHandleRef& handle : registered.handles) {
    object.references.push_back(handle.value);
    object.reference_kinds.push_back(handle.kind);
  }
  return object;
}

// The record of a class read only as a raw payload: its names, its remaining
// main-stream bits and handle references, and a copy of the record's bytes.
CustomObject raw_class_record(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                              std::string name, const DxfClass& found, MergedReader& record) {
  CustomObject object;
  object.common = rx_common(item, data);
  object.class_name = std::move(name);
  object.object_class_name = found.cpp_class_name;
  // This reads on from the record's present position, so no class reader may have consumed part of
  // the body before. decode_by_class_name tests for these classes ahead of the other class readers
  // for that reason.
  RawClassPayload payload = read_raw_class_payload(record, item.handle);
  object.raw_data = join_binary_chunks(payload.data);
  object.raw_data_bits = payload.data.total_bits;
  object.references.reserve(payload.references.size());
  object.reference_kinds.reserve(payload.references.size());
  for (const ProxyObjectReference& reference : payload.references) {
    object.references.push_back(reference.handle);
    object.reference_kinds.push_back(reference.kind);
  }
  // Unlike the payload above, this is the stream's whole buffer. The handle stream size and the
  // release go with it, since the bytes do not tell them.
  if (record.main().data()) object.dwg_data = *record.main().data();
  object.handle_stream_bits = static_cast<std::int64_t>(record.handle_stream_size);
  object.dwg_version = static_cast<std::uint8_t>(context.reader->version());
  return object;
}

// ACAD_PROXY_OBJECT: its class id, drawing format and data-format flag, then
// the data bits, text-stream bits and object handles kept for writing back.
// The proxy layout is the proxy entity's without graphics, so its reader
// serves.
bool decode_proxy_object(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                         MergedReader& record, DecodedChunk& chunk) {
  // The result can hold one of two records that matter here: a registered class record, which
  // becomes a CustomObject, or an ordinary proxy, which becomes a ProxyObject.
  ProxyEntityResult result;
  DwgObjectReader::read_proxy_entity(result, record, context.reader->version_class(), context.reader->version(), {},
                                     item.handle);
  if (auto* registered = std::get_if<RegisteredClassEntityRecord>(&result.value)) {
    store(chunk, item.handle, raw_class_record_from_blob(item, data, *registered));
    return true;
  }
  auto* read = std::get_if<ProxyEntityRecord>(&result.value);
  // Any other outcome of the read stores nothing and returns false, so the caller knows there is
  // no object for this record.
  if (read == nullptr) return false;
  ProxyObject proxy;
  proxy.common = rx_common(item, data);
  proxy.class_number = static_cast<std::int32_t>(read->class_id);
  proxy.class_name = std::move(read->text);
  proxy.drawing_format = static_cast<std::int32_t>(read->drawing_format);
  proxy.version_code = static_cast<std::int32_t>(read->format_version);
  proxy.maintenance_version = static_cast<std::int32_t>(read->maintenance_version);
  proxy.data_format = read->data_format_is_dxf ? 1 : 0;
  // Data and text stream are each kept as bytes with their own bit count, since either may end
  // inside a byte.
  proxy.data_bits = read->main_data.total_bits;
  proxy.data = join_binary_chunks(read->main_data);
  proxy.string_data_bits = read->text_data.total_bits;
  proxy.string_data = join_binary_chunks(read->text_data);
  proxy.object_references.reserve(read->handles.size());
  proxy.reference_kinds.reserve(read->handles.size());
  // The two lists stay in step: each handle is pushed together with its kind.
  for (const ProxyHandleRef& handle : read->handles) {
    proxy.object_references.push_back(handle.value);
    proxy.reference_kinds.push_back(handle.kind);
  }
  store(chunk, item.handle, std::move(proxy));
  return true;
}

// Written in upper case because they are compared with a name that has passed through name_key.
// The first is the definition, the other five are components.
constexpr std::array<std::string_view, 6> kLinetypeStyleClasses = {
    "LSDEFINITION", "LSPOINTCOMPONENT", "LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT", "LSINTERNALCOMPONENT",
    "LSSTROKEPATTERNCOMPONENT"};

// Classes kept as raw payload without trying the other class readers. They too must be spelled in
// upper case to match.
constexpr std::array<std::string_view, 6> kRawClassRecords = {"MCDBCONTAINER2",
                                                               "NPOCOLLECTION",
                                                               "XREFPANELOBJECT",
                                                               "EXACXREFPANELOBJECT",
                                                               "AEC_REFEDIT_STATUS_TRACKER",
                                                               "ACAD_PROXY_OBJECT_WRAPPER"};

// The object a class-based record becomes, by the first reader that takes
// its class name; none when no reader does.
// What a class-based record adds to the document's side tables besides its
// object.
struct ClassSideTables {
  // Gathered by decode_class_body and copied to the chunk only once an object has been accepted,
  // so a trial read that is thrown away leaves no trace in the side tables.
  std::optional<LinetypeStyleComponentEntry> linetype_component;
  std::optional<LinetypeStyleHandleList> linetype_handle_list;
  std::optional<SectionViewStyleSummary> section_view_style;
};

// Tries the readers in a fixed order and returns the first object made. They share one record with
// no rewind in between, so a reader that declines a name has to leave the streams where it found
// them, or the next would start in the wrong place. An empty result means that nobody took the
// name or that the content could not be decoded.
std::optional<CadObject> decode_class_body(const DecodeContext& context, const DecodeWorkItem& item,
                                           const ObjectCommonData& data, const std::string& name, DwgVersionClass vc,
                                           MergedReader& record, std::vector<BuildDiagnostic>& notes,
                                           ClassSideTables& side) {
  RecordAdapter adapter{record, vc};
  if (auto object = read_class_object_body(adapter, name)) {
    object->common = rx_common(item, data);
    // The adapter's total is complete only here, after the whole object is read; an object that
    // was not taken gives no note.
    note_capped_list(notes, item, "cell borders", TableCellStyle::kMaxBorders, adapter.dropped_borders);
    return CadObject(std::move(*object));
  }
  {
    std::optional<AuxiliaryObjectBody> body;
    // An empty optional means that this reader does not know the name. The readers below signal it
    // the same way, so each result is tested before it is used.
    DwgObjectReader::read_dynamic_block_object(body, record, name);
    if (body) {
      BlockEvaluationObject object = evaluation_object(context, item, data, record, name);
      fill_dynamic_block(object, *body, item, data);
      return CadObject(std::move(object));
    }
  }
  // The history reader needs the exact release, so it is skipped when the release is unknown and
  // the record moves on to the next readers.
  if (context.reader->version() != DwgVersion::Unknown) {
    std::optional<SolidHistoryRecord> history;
    DwgObjectReader::read_solid_history_object(history, record, name, vc, context.reader->version());
    if (history) {
      BlockEvaluationObject object = evaluation_object(context, item, data, record, name);
      fill_solid_history(object, *history);
      return CadObject(std::move(object));
    }
  }
  if (std::find(kLinetypeStyleClasses.begin(), kLinetypeStyleClasses.end(), name) != kLinetypeStyleClasses.end()) {
    LinetypeStyleBody body;
    DwgObjectReader::read_dwg_linetype_style(body, record, name);
    // A component kind the reader does not decode stays raw (dropping it would
    // lose the component), and the read diagnostics name its type.
    if (body.dropped_component_type) {
      notes.push_back({fmt::format("DWG object 0x{:X}: line-style component of type {} left undecoded", item.handle,
                                   *body.dropped_component_type),
                       "undecoded-component", item.handle, static_cast<std::uint64_t>(item.offset),
                       item.dispatch_code, 0});
      return std::nullopt;
    }
    if (const auto* definition = std::get_if<LinetypeDefinitionBody>(&body.body)) {
      // The name is copied into the side entry, and this has to happen before
      // linetype_style_object moves it out of the body.
      side.linetype_component = LinetypeStyleComponentEntry{body.head.name, definition->component, item.handle};
    } else if (const auto* component = std::get_if<LinetypeComponentBody>(&body.body)) {
      side.linetype_handle_list = LinetypeStyleHandleList{body.head.name, record_handle_list(*component),
                                                          component->byte, component->value, item.handle};
    }
    // Whether the object is a definition is decided by the class name and not by which body was
    // read.
    return CadObject(linetype_style_object(item, data, body, name == "LSDEFINITION"));
  }
  std::optional<ExtendedObjectBody> body;
  DwgObjectReader::read_object_by_class(body, record, name, vc, context.reader->version());
  // The empty alternative means that the class was looked at but nothing was read, so it counts as
  // not taken and the context-data reader still gets its turn.
  if (body && !std::holds_alternative<std::monostate>(*body)) {
    // The pointers here look into the body, so the notes and the summary must be made before the
    // body is moved into the object's record below.
    if (const SunStudy* study = std::get_if<SunStudy>(&*body)) {
      note_capped_list(notes, item, "dates", SunStudy::kMaxItems, study->dropped_dates);
      note_capped_list(notes, item, "hours", SunStudy::kMaxItems, study->dropped_hours);
    }
    if (const SectionSettings* settings = std::get_if<SectionSettings>(&*body)) {
      note_capped_list(notes, item, "section types", SectionSettings::kMaxTypes, settings->dropped_types);
    }
    if (const SectionViewStyle* style = std::get_if<SectionViewStyle>(&*body)) {
      side.section_view_style = section_view_style_summary(*style);
    }
    ExtendedObject object;
    object.common = rx_common(item, data);
    // The member's own kind: a record read under an alias (POINTCLOUDDEF,
    // IBL_BACKGROUND) keeps the name of what it holds.
    object.sub_kind = static_cast<std::uint8_t>(body->index());
    // Fills the items from the body while it is still whole; the next statement moves it away.
    fill_extended(object, *body);
    object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{std::move(*body)});
    return CadObject(std::move(object));
  }
  if (is_object_context_data_class(name)) {
    if (auto context_data = read_object_context_data(record, name, vc, context.reader->version())) {
      context_data->common = rx_common(item, data);
      return CadObject(std::move(*context_data));
    }
  }
  return std::nullopt;
}

// The classes whose class reader, when it cannot finish a record, leaves the
// record to the fallback reads below and to be kept raw: the class reader reads
// every well-formed one, so only such a record can reach the fallback.
bool has_unread_fallback(const std::string& name) {
  // Each of these names has its own branch in note_unread_class_record, which does the second
  // read. A name added here needs a branch there as well.
  return name == "ACDBVIEWREP" || name == "ACDBVIEWREPSECTIONDEFINITION" || name == "ACDBSECTIONVIEWSTYLE";
}

// What the document keeps of a class-based record that no reader takes (it is
// kept raw): the handle list of a view representation, the owner of a
// view-representation section definition, the section view style settings,
// the annotation scale of a context data record. A fault of these reads stays
// in the record.
void note_unread_class_record(const DecodeWorkItem& item, const ObjectCommonData& data, const std::string& name,
                              MergedReader& record, DwgVersion version, DecodedChunk& chunk) {
  if (name == "ACDBVIEWREP") {
    // Reads 22 references and drops the null ones at the end. Nulls between real handles stay, so
    // positions hold: 5, 0, 7 followed by nineteen nulls is kept as 5, 0, 7. If all are null, an
    // empty list is still recorded for the object.
    std::vector<std::uint64_t> handles(22);
    for (std::uint64_t& handle : handles) handle = record.read_handle_reference();
    while (!handles.empty() && handles.back() == 0) handles.pop_back();
    chunk.view_rep_handle_lists.emplace_back(item.handle, std::move(handles));
  } else if (name == "ACDBVIEWREPSECTIONDEFINITION") {
    // Lists each owner once, in order of first appearance. The map holds the owner's index in the
    // list: the size before the push is the index the new owner gets, so the first has 0. A second
    // definition with the same owner fails the insertion and is skipped.
    if (data.owner != 0 &&
        chunk.section_definition_owner_at.try_emplace(data.owner, chunk.section_definition_owners.size()).second) {
      chunk.section_definition_owners.push_back(data.owner);
    }
  } else if (name == "ACDBSECTIONVIEWSTYLE") {
    // A style the class reader did not take fills the settings only while the
    // chunk has none.
    if (chunk.section_view_style) return;
    const SectionViewStyleSummary summary =
        read_section_view_style_summary(record, version_at_least(version, DwgVersion::AC1032));
    // State 2 marks a summary whose main lengths were not finite, so the chunk stays without
    // settings and a later style may still supply them.
    if (summary.state != 2) chunk.section_view_style = summary;
  } else if (is_object_context_data_class(name)) {
    // The scale is the first handle read from the record at this point. A null scale is not
    // recorded.
    const std::uint64_t scale = record.read_handle_reference();
    if (scale != 0) chunk.context_data_scales.emplace_back(item.handle, scale);
  }
}

// Tries the class-name readers in turn, one after another on the record's
// streams; false when none takes the record. A fault a reader records stays in
// the record, which the chunk decoder then treats as failed (its bytes are kept
// when it is preserved).
bool decode_by_class_name(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk) {
  const DxfClass* found = context.reader->find_class(static_cast<std::uint16_t>(item.stored_type));
  // Without a class entry or a DXF name there is nothing to choose a reader by, so the record is
  // left to the caller.
  if (!found || found->dxf_name.empty()) return false;
  // Full upper-casing, as the catalog matches class names: the same class is
  // one kind on both sides.
  const std::string name = name_key(found->dxf_name);
  const DwgVersionClass vc = context.reader->version_class();
  if (is_assoc_class_name(name)) {
    // Associative and constraint records: one the reader does not take goes
    // on to the other readers.
    std::optional<AssocRecord> assoc;
    DwgObjectReader::read_assoc_object(assoc, record, name, vc, context.reader->version());
    // An empty result does not end the search: the record goes on to the raw classes and the
    // readers after them.
    if (assoc && !std::holds_alternative<std::monostate>(assoc->value)) {
      AssociativeObject object;
      object.common = rx_common(item, data);
      object.sub_kind = static_cast<std::uint8_t>(assoc->value.index());
      object.name = name;
      // The class list's object-class name, else the framework's name for the
      // DXF name; the DXF name as the file stores it; the file's release.
      object.class_name =
          classify_record_class(found->cpp_class_name.empty() ? std::nullopt : std::optional(found->cpp_class_name),
                                name)
              .value_or(std::string());
      object.dxf_name = found->dxf_name;
      object.version = context.reader->version();
      // The items, and the note on nested curves after them, are made from the record before it is
      // moved into a shared one below.
      fill_associative(object, *assoc);
      if (const auto* edge = std::get_if<AssocEdgeActionParam>(&assoc->value)) {
        note_capped_list(chunk.diagnostics, item, "composite curves nested", 8, edge->dropped_nested_curves);
      }
      object.record = std::make_shared<const AssocRecord>(std::move(*assoc));
      store(chunk, item.handle, std::move(object));
      return true;
    }
  }
  // Tested before the general class readers, so that the payload read starts at the beginning of
  // the body.
  if (std::find(kRawClassRecords.begin(), kRawClassRecords.end(), name) != kRawClassRecords.end()) {
    store(chunk, item.handle, raw_class_record(context, item, data, name, *found, record));
    return true;
  }
  ClassSideTables side;
  std::optional<CadObject> object;
  if (has_unread_fallback(name)) {
    // The class reader runs on a copy of the streams: a record it cannot
    // finish is read again by the fallback, from the start of its body.
    MergedReader trial = record;
    // Notes of the trial are held apart and reach the chunk only together with an accepted object.
    // Otherwise a rejected read would leave diagnostics about content that is not used.
    std::vector<BuildDiagnostic> notes;
    object = decode_class_body(context, item, data, name, vc, trial, notes, side);
    // An object may come back although the streams ran into a fault. It is discarded along with
    // its side entries, and since only the copy has moved, the record itself still stands at the
    // start of its body for the fallback.
    if (trial.any_failed()) {
      object.reset();
      side = {};
    }
    if (object) std::move(notes.begin(), notes.end(), std::back_inserter(chunk.diagnostics));
  } else {
    // Here the readers work on the record itself and write their notes straight to the chunk. The
    // note about an undecoded line-style component therefore remains even though no object comes
    // back with it.
    object = decode_class_body(context, item, data, name, vc, record, chunk.diagnostics, side);
  }
  if (!object) {
    note_unread_class_record(item, data, name, record, context.reader->version(), chunk);
    return false;
  }
  if (side.linetype_component) chunk.linetype_style_components.emplace_back(item.handle, *side.linetype_component);
  if (side.linetype_handle_list) chunk.linetype_style_handle_lists.emplace_back(item.handle, *side.linetype_handle_list);
  // A style read in full replaces whatever summary the chunk holds, so the last one wins. The
  // fallback read, in contrast, fills the summary only while there is none.
  if (side.section_view_style) chunk.section_view_style = side.section_view_style;
  // Looks into the object, so it has to run before store moves it. Context data without a scale
  // adds no entry, the same rule as in note_unread_class_record.
  if (const ObjectContextData* context_data = object->as<ObjectContextData>(); context_data && context_data->scale != 0) {
    chunk.context_data_scales.emplace_back(item.handle, context_data->scale);
  }
  store(chunk, item.handle, std::move(*object));
  return true;
}

}  // namespace

Field DwgObjectReader::read_field(MergedReader& r, DwgVersionClass version_class) {
  RecordAdapter adapter{r, version_class};
  // The namespace is written out because the plain name would find this member function and not
  // the template reader.
  return kestrand::read_field(adapter, version_class);
}

FieldList DwgObjectReader::read_field_list(MergedReader& r) {
  // The caller gives no version class here, so it is taken from the record's main stream.
  RecordAdapter adapter{r, r.main().version_class()};
  return kestrand::read_field_list(adapter);
}

// Lists the geographic data in a fixed order, with each list behind its count. Codes 10 to 14 and
// 210 hold points, and the two-dimensional ones get a z of 0.0.
std::vector<DataItem> geodata_items(const GeoDataBody& body) {
  std::vector<DataItem> items;
  // Room for the fixed items plus two per mesh point and three per face. Four points and two faces
  // reserve 24 + 8 + 6 = 38 places, of which 22 + 8 + 6 = 36 are used.
  items.reserve(24 + body.mesh_points.size() * 2 + body.faces.size() * 3);
  items.push_back({90, body.object_version});
  items.push_back({70, body.coordinate_type});
  push_point(items, 10, body.design_point);
  push_point(items, 11, body.reference_point);
  items.push_back({40, body.horizontal_unit_scale});
  items.push_back({91, body.horizontal_units});
  items.push_back({41, body.vertical_unit_scale});
  items.push_back({92, body.vertical_units});
  push_point(items, 210, body.up_direction);
  push_point(items, 12, {body.north_direction.x, body.north_direction.y, 0.0});
  items.push_back({95, body.scale_estimation});
  items.push_back({141, body.user_scale});
  items.push_back({294, body.sea_level_correction});
  items.push_back({142, body.sea_level_elevation});
  items.push_back({143, body.projection_radius});
  items.push_back({301, (body.coordinate_system)});
  items.push_back({302, (body.geo_rss_tag)});
  items.push_back({305, (body.observation_from)});
  items.push_back({306, (body.observation_to)});
  items.push_back({307, (body.observation_coverage)});
  items.push_back({93, static_cast<std::int32_t>(body.mesh_points.size())});
  // Each mesh point gives a pair, source as 13 and destination as 14, so the count of 93 is the
  // number of pairs and not of items.
  for (const GeoMeshPoint& p : body.mesh_points) {
    push_point(items, 13, {p.source_x, p.source_y, 0.0});
    push_point(items, 14, {p.destination_x, p.destination_y, 0.0});
  }
  items.push_back({96, static_cast<std::int32_t>(body.faces.size())});
  // A face is three index words under codes 97, 98 and 99, kept as stored and not compared with
  // the number of mesh points.
  for (const auto& face : body.faces) {
    items.push_back({97, face[0]});
    items.push_back({98, face[1]});
    items.push_back({99, face[2]});
  }
  return items;
}

// Fills everything except the common part, which the caller sets. The version-1 fields are copied
// whatever the record's version is.
void fill_geodata_record(GeoData& geo, const GeoDataBody& body) {
  geo.host_block = body.host_block;
  geo.has_civil_data = body.has_civil_data;
  geo.data.items = geodata_items(body);
  geo.version1_text_303 = body.version1_texts[0];
  geo.version1_text_304 = body.version1_texts[1];
  geo.version1_second_point = body.second_point;
  geo.version1_scale = body.scale;
  const GeoDataVersion1Tail& tail = body.version1_tail;
  // The tail keeps its values in small arrays by type, and the index ties each to its named field:
  // flags[2], for example, is the one called 293. The order of the arrays must match these lines.
  geo.civil_flag_292 = tail.flags[0];
  geo.civil_flag_second = tail.flags[1];
  geo.civil_flag_293 = tail.flags[2];
  geo.civil_flag_fourth = tail.flags[3];
  geo.civil_point_14 = tail.points[0];
  geo.civil_point_15 = tail.points[1];
  geo.civil_point_16 = tail.points[2];
  geo.civil_point_17 = tail.points[3];
  geo.civil_count_93 = tail.words[0];
  geo.civil_count_94 = tail.words[1];
  geo.civil_real_54 = tail.values[0];
  geo.civil_real_140 = tail.values[1];
}

std::vector<DataItem> spatial_filter_items(const SpatialFilterBody& body) {
  std::vector<DataItem> items;
  items.reserve(body.boundary.size() + 48);
  // The count is a 16-bit item, so it is limited to 32767 before the cast; 40000 would otherwise
  // turn into -25536.
  items.push_back({70, static_cast<std::int16_t>(std::min<std::size_t>(body.boundary.size(), 32767))});
  for (const Point2Value& p : body.boundary) push_point(items, 10, {p.x, p.y, 0.0});
  push_point(items, 210, body.normal);
  push_point(items, 11, body.origin);
  items.push_back({71, static_cast<std::int16_t>(body.display_boundary ? 1 : 0)});
  // Item 72 tells whether a distance with code 40 follows, and 73 does the same for 41. A reader
  // needs the flag first, because the matrices at the end also use code 40: without a front clip
  // the first 40 already belongs to a matrix.
  items.push_back({72, static_cast<std::int16_t>(body.front_clip ? 1 : 0)});
  if (body.front_clip) items.push_back({40, *body.front_clip});
  items.push_back({73, static_cast<std::int16_t>(body.back_clip ? 1 : 0)});
  if (body.back_clip) items.push_back({41, *body.back_clip});
  // The inverse block transform comes first and the clip transform second. Both give sixteen items
  // of the same code, so swapping the calls would swap the matrices unnoticed.
  push_matrix(items, body.inverse_block_transform);
  push_matrix(items, body.clip_transform);
  return items;
}

// Collects the handles of a component in the order of its record, nulls included, so that
// positions stay meaningful; linetype_style_object filters the nulls for its references.
// Components other than the three types named here refer to nothing and give an empty list.
std::vector<std::uint64_t> record_handle_list(const LinetypeComponentBody& component) {
  std::vector<std::uint64_t> handles;
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, LinetypeSymbolBody>) {
          handles.push_back(body.handle);
        } else if constexpr (std::is_same_v<T, LinetypeCompoundBody>) {
          handles.reserve(body.parts.size());
          for (const auto& part : body.parts) handles.push_back(part.first);
        } else if constexpr (std::is_same_v<T, LinetypePointBody>) {
          handles.reserve(body.entries.size() + 1);
          // The point component's further handle goes first, so the handle of entry i stands at
          // index i + 1.
          handles.push_back(body.further_handle);
          for (const LinetypePointEntry& entry : body.entries) handles.push_back(entry.handle);
        }
      },
      component.body);
  return handles;
}

// Makes the short form from a style that was read in full. read_section_view_style_summary fills
// the same fields straight from the streams, so a field or rule changed in one has to be changed
// in the other.
SectionViewStyleSummary section_view_style_summary(const SectionViewStyle& style) {
  SectionViewStyleSummary summary;
  summary.arrow_size = style.arrow_size;
  summary.arrow_extension = style.arrow_extension;
  summary.identifier_height = style.identifier_height;
  // The pair has a fixed order: identifier offset, then end overshoot.
  summary.offsets = {style.identifier_offset, style.end_overshoot};
  summary.end_length = style.end_length;
  summary.arrow_start = style.arrow_start;
  summary.arrow_end = style.arrow_end;
  summary.identifier_position = style.identifier_position;
  summary.arrow_position = style.arrow_position;
  // Picks bits 1, 3 and 5 out of the flag word. Flags of 0x2A set all three, flags of 0x8 only the
  // middle one.
  summary.flag_bit1 = (style.flags & 0x2) != 0;
  summary.flag_bit3 = (style.flags & 0x8) != 0;
  summary.flag_bit5 = (style.flags & 0x20) != 0;
  // State 1 means that both arrow handles are null, 0 that at least one is set. The value 2 is
  // used only by the stream read below, for a style that cannot be used.
  summary.state = style.arrow_start == 0 && style.arrow_end == 0 ? 1 : 0;
  return summary;
}

// Walks through the style's fields in stored order and keeps a few of them. The calls whose result
// is ignored are needed all the same: each moves its stream to the next field, and without one of
// them the values after it would be read from the wrong place. The record must stand at the start
// of the body.
SectionViewStyleSummary read_section_view_style_summary(MergedReader& record, bool ac1032) {
  // Style header: version, description, modified flag; from AC1032 on a
  // display name and flags; then the class version.
  record.read_bit_short();
  record.read_text();
  record.read_bit();
  // The display name and flags exist only from this release on. A wrong choice here would shift
  // all later fields.
  if (ac1032) {
    record.read_text();
    record.read_bit_long();
  }
  record.read_bit_short();
  const std::int32_t flags = record.read_bit_long();
  // Identifier: colour, height, style; the two arrowhead blocks.
  record.read_color_with_names();
  const double identifier_height = record.read_bit_double();
  record.read_handle_reference();
  const std::uint64_t arrow_start = record.read_handle_reference();
  const std::uint64_t arrow_end = record.read_handle_reference();
  // Arrows: colour, size, the excluded identifier characters, extension.
  record.read_color_with_names();
  const double arrow_size = record.read_bit_double();
  record.read_text();
  const double arrow_extension = record.read_bit_double();
  // Plane and bend lines, end-line overshoot.
  record.read_bit_long();
  record.read_color_with_names();
  record.read_bit_long();
  record.read_color_with_names();
  record.read_bit_double();
  const double end_overshoot = record.read_bit_double();
  // Label and hatch settings, two flags.
  record.read_color_with_names();
  record.read_bit_double();
  record.read_bit_long();
  record.read_bit_double();
  record.read_bit_long();
  record.read_color_with_names();
  record.read_color_with_names();
  record.read_bit_double();
  record.read_bit_long();
  record.read_bit();
  record.read_bit();
  const std::int32_t identifier_position = record.read_bit_long();
  const double identifier_offset = record.read_bit_double();
  const std::int32_t arrow_position = record.read_bit_long();
  const double end_length = record.read_bit_double();

  SectionViewStyleSummary summary;
  // The check comes after the last read. Without finite values for these three lengths the summary
  // is returned unfilled; for the remaining lengths a non-finite value is only replaced by 0.
  if (!std::isfinite(identifier_height) || !std::isfinite(arrow_size) || !std::isfinite(arrow_extension)) {
    return summary;  // state 2: invalid
  }
  const auto finite_or_zero = [](double value) { return std::isfinite(value) ? value : 0.0; };
  summary.arrow_size = arrow_size;
  summary.arrow_extension = arrow_extension;
  summary.identifier_height = identifier_height;
  summary.offsets = {finite_or_zero(identifier_offset), finite_or_zero(end_overshoot)};
  summary.end_length = finite_or_zero(end_length);
  summary.arrow_start = arrow_start;
  summary.arrow_end = arrow_end;
  summary.identifier_position = identifier_position;
  summary.arrow_position = arrow_position;
  summary.flag_bit1 = (flags & 0x2) != 0;
  summary.flag_bit3 = (flags & 0x8) != 0;
  summary.flag_bit5 = (flags & 0x20) != 0;
  summary.state = arrow_start == 0 && arrow_end == 0 ? 1 : 0;
  return summary;
}

// Compares in upper case, so the name must have passed through name_key. The text searched for has
// 17 letters, which is why shorter names are turned away at once. The two hatch classes are listed
// by name because theirs lack the word OBJECT in front of CONTEXTDATA.
bool is_object_context_data_class(std::string_view name) {
  if (name.size() < 17) return false;
  if (name.find("OBJECTCONTEXTDATA") != std::string_view::npos) return true;
  return name == "ACDB_HATCHVIEWCONTEXTDATA_CLASS" || name == "ACDB_HATCHSCALECONTEXTDATA_CLASS";
}

// Maps the stored number to the values the document keeps: 0 stays 0, 16 to 31 stay as they are,
// and anything else becomes 1. So 20 gives 20, while 5 and -3 both give 1.
std::uint8_t plot_standard_scale_from_number(std::int16_t number) {
  if (number == 0) return 0;
  if (number >= 16 && number <= 31) return static_cast<std::uint8_t>(number);
  return 1;
}

// The limits are tested before the cast because converting a real outside the target range is
// undefined in C++. NaN, zero and negative input give 0, very large values and infinity give the
// maximum, and 640.9 is cut to 640.
std::uint32_t image_pixel_count(double stored) {
  if (std::isnan(stored) || stored <= 0.0) return 0;
  if (stored >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(stored);
}

// Returns the window as minimum x, minimum y, maximum x, maximum y. With a NaN in one corner both
// results take the other value: x values of NaN and 2 give 2 and 2. If both are NaN, the result
// stays NaN.
std::array<double, 4> normalized_plot_window(const std::array<double, 4>& window) {
  // A NaN loses to the other value in both directions.
  const auto low = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
  const auto high = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
  return {low(window[0], window[2]), low(window[1], window[3]), high(window[0], window[2]),
          high(window[1], window[3])};
}

// Returns true exactly when an object was appended for the item. Most cases return true even if
// the reader met a fault: the fault stays in the record, where the caller has to look for it.
bool decode_object_record(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  switch (item.dispatch_code) {
    case 42: {
      DictionaryBody body;
      DwgObjectReader::read_dictionary(body, record, vc);
      Dictionary dictionary;
      // Reactors and extension dictionary stay in the document's side tables only.
      dictionary.common.handle = item.handle;
      dictionary.common.owner = data.owner;
      // The names are worked out from the entries, so this must come before the entries are moved
      // on the next line.
      dictionary.hard_owned_names = hard_owned_entry_names(body);
      dictionary.entries = std::move(body.entries);
      dictionary.hard_owner = body.hard_owner ? 1 : 0;
      dictionary.cloning = body.cloning;
      store(chunk, item.handle, std::move(dictionary));
      return true;
    }
    case 120: {
      DictionaryWithDefaultBody body;
      DwgObjectReader::read_dictionary_with_default(body, record);
      DictionaryWithDefault dictionary;
      dictionary.common = plain_common(item, data);
      dictionary.entries = std::move(body.dictionary.entries);
      dictionary.hard_owner = body.dictionary.hard_owner ? 1 : 0;
      dictionary.cloning = body.dictionary.cloning;
      // Differs from the plain dictionary above by this one handle and by its common part, which
      // is the short form. No list of hard-owned names is made for it.
      dictionary.default_entry = body.default_entry;
      store(chunk, item.handle, std::move(dictionary));
      return true;
    }
    case 72: {
      GroupBody body;
      DwgObjectReader::read_group(body, record);
      Group group;
      group.common = plain_common(item, data);
      group.description = std::move(body.description);
      group.unnamed = body.unnamed != 0;
      group.selectable = body.selectable;
      group.entities = std::move(body.entities);
      store(chunk, item.handle, std::move(group));
      return true;
    }
    case 73: decode_mline_style(context, item, data, record, chunk); return true;
    case 75:
    case 76:
    case 142: {
      // Nothing is read from the body for these three codes; the object is its common data and a
      // kind taken from the code.
      MiscObject object;
      object.common = rx_common(item, data);
      object.kind = item.dispatch_code == 75   ? MiscObject::Kind::Dummy
                    : item.dispatch_code == 76 ? MiscObject::Kind::LongTransaction
                                               : MiscObject::Kind::ObjectPtr;
      store(chunk, item.handle, std::move(object));
      return true;
    }
    case 79: decode_xrecord(context, item, data, record, chunk); return true;
    case 80: store(chunk, item.handle, PlaceHolder{plain_common(item, data)}); return true;
    case 82: decode_layout(context, item, data, record, chunk); return true;
    case 106: decode_table_style(context, item, data, record, chunk); return true;
    case 121: {
      DictionaryVarBody body;
      DwgObjectReader::read_dictionary_var(body, record);
      DictionaryVariable variable;
      variable.common = plain_common(item, data);
      variable.schema = body.schema;
      variable.value = std::move(body.value);
      store(chunk, item.handle, std::move(variable));
      return true;
    }
    case 122: decode_plot_settings(context, item, data, record, chunk); return true;
    case 123: decode_mleader_style(context, item, data, record, chunk); return true;
    case 124: decode_image_def(item, data, record, chunk); return true;
    case 125: {
      (void)record.read_bit_long();  // class version, not kept
      ImageDefinitionReactor reactor;
      reactor.common = plain_common(item, data);
      store(chunk, item.handle, std::move(reactor));
      return true;
    }
    case 126: {
      ScaleBody body;
      DwgObjectReader::read_scale(body, record);
      // The factory sets the name and units; the common part and the stored flag are assigned
      // afterwards and replace whatever the factory put there.
      Scale scale = Scale::make(std::move(body.name), body.paper_units, body.drawing_units);
      scale.common = plain_common(item, data);
      // The stored flag, not the one the units suggest.
      scale.unit_scale = body.unit_scale;
      store(chunk, item.handle, std::move(scale));
      return true;
    }
    case 127: decode_sort_table(item, data, record, chunk); return true;
    case 128: {
      RasterVariablesBody body;
      DwgObjectReader::read_raster_variables(body, record);
      RasterVariables variables;
      variables.common = plain_common(item, data);
      variables.class_version = body.class_version;
      variables.display_frame = body.image_frame;
      variables.display_quality = body.image_quality;
      variables.units = body.units;
      store(chunk, item.handle, std::move(variables));
      return true;
    }
    case 129: {
      DbColorBody body;
      DwgObjectReader::read_dbcolor(body, record);
      DbColor color;
      color.common = plain_common(item, data);
      color.book_name = std::move(body.book_name);
      color.color_name = std::move(body.color_name);
      color.color = body.color;
      store(chunk, item.handle, std::move(color));
      return true;
    }
    case 130: {
      WipeoutVariables variables;
      variables.common = plain_common(item, data);
      variables.display_frame = DwgObjectReader::read_wipeout_variables(record);
      store(chunk, item.handle, std::move(variables));
      return true;
    }
    case 131: decode_geodata(item, data, record, chunk); return true;
    case 132: decode_visibility_parameter(item, data, record, chunk); return true;
    case 133: {
      // Read directly, without a body type: first the version, then the block's handle. The order
      // follows the record and both are kept.
      const std::int16_t version = record.read_bit_short();
      const std::uint64_t block = record.read_handle_reference();
      // The class names are given as literals here, so this case does not depend on the file's
      // class list as evaluation_object does. It keeps no raw bytes either.
      BlockEvaluationObject object =
          BlockEvaluationObject::make("ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData");
      object.common = rx_common(item, data);
      object.data.values.emplace_back(version);
      object.data.handles.push_back(block);
      // The side table links the object to its block, so the block can be found without opening
      // the object.
      chunk.representation_blocks.emplace_back(item.handle, block);
      store(chunk, item.handle, std::move(object));
      return true;
    }
    case 134: decode_spatial_filter(item, data, record, chunk); return true;
    case 135:
    case 136:
    case 137: {
      UnderlayDefinitionBody body;
      DwgObjectReader::read_underlay_definition(body, record);
      UnderlayDefinition definition;
      definition.common.handle = item.handle;
      definition.common.owner = data.owner;
      // The three codes are consecutive, so the difference is the format number: 135 gives 0, 136
      // gives 1 and 137 gives 2.
      definition.format = static_cast<std::uint8_t>(item.dispatch_code - 135);
      definition.file_name = std::move(body.file_name);
      definition.page_name = std::move(body.name);
      store(chunk, item.handle, std::move(definition));
      return true;
    }
    case 139: {
      FieldList list = DwgObjectReader::read_field_list(record);
      list.common = plain_common(item, data);
      store(chunk, item.handle, std::move(list));
      return true;
    }
    case 140: decode_visual_style(context, item, data, record, chunk); return true;
    case 141: decode_material(context, item, data, record, chunk); return true;
    case 105: decode_table_content(context, item, data, record, chunk); return true;
    case 138: decode_field(context, item, data, record, chunk); return true;
    // The macro project of type 81 is read as the class of that name; one the
    // reader does not take is kept raw rather than dropped, so that a drawing
    // written back still carries the project's bytes.
    case 81: {
      // The trial works on a copy and keeps its notes apart, so a failure returns false with the
      // record unread and the chunk unchanged. Notes are added only after the object has been
      // stored.
      MergedReader trial = record;
      std::vector<BuildDiagnostic> notes;
      ClassSideTables side;
      std::optional<CadObject> object =
          decode_class_body(context, item, data, "VBA_PROJECT", vc, trial, notes, side);
      if (!object || trial.any_failed()) return false;
      store(chunk, item.handle, std::move(*object));
      std::move(notes.begin(), notes.end(), std::back_inserter(chunk.diagnostics));
      return true;
    }
    // Unlike most cases this one can return false, when the proxy reader gives neither of the two
    // records it handles.
    case 499: return decode_proxy_object(context, item, data, record, chunk);
    default: break;
  }
  // Reached only by codes without a case above, whose class is then found from the record's stored
  // type.
  return decode_by_class_name(context, item, data, record, chunk);
}

}  // namespace kestrand
