// The OBJECTS section: the root dictionary first, then every other object in
// ascending handle order, each with the extended data the document keeps for it.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/dollar_name.h"
#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "objects/advanced_material.h"
#include "support/dictionary_names.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

void reactor_block(DxfGroupWriter& w, const std::vector<std::uint64_t>& reactors) {
  if (reactors.empty()) return;
  w.write_string(102, "{ACAD_REACTORS");
  for (std::uint64_t reactor : reactors) w.write_handle(330, reactor);
  w.write_string(102, "}");
}

void xdictionary_block(DxfGroupWriter& w, const std::optional<std::uint64_t>& dictionary) {
  if (!dictionary) return;
  w.write_string(102, "{ACAD_XDICTIONARY");
  w.write_handle(360, *dictionary);
  w.write_string(102, "}");
}

// The plain object head: its reactors are written as stored, unfiltered; only the
// LAYOUT head reduces them to the written handles.
void framing(DxfGroupWriter& w, std::string_view name, const ObjectCommonRx& common) {
  w.write_string(0, name);
  w.write_handle(5, common.handle);
  reactor_block(w, common.reactors);
  xdictionary_block(w, common.extension_dictionary);
  w.write_handle(330, common.owner);
}

void framing(DxfGroupWriter& w, std::string_view name, const ObjectCommon& common) {
  w.write_string(0, name);
  w.write_handle(5, common.handle);
  w.write_handle(330, common.owner);
}

void write_dictionary_object(SectionWriterContext& c, const CadDocument& document, const Dictionary& d) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "DICTIONARY");
  w.write_handle(5, d.common.handle);
  const std::vector<std::uint64_t>* source = &d.common.reactors;
  if (source->empty()) source = lookup_record_by_handle(document.record_reactors, d.common.handle);
  reactor_block(w, collect_exported_reactors(source, c));
  std::optional<std::uint64_t> xdictionary = d.common.extension_dictionary;
  if (!xdictionary) xdictionary = document.extension_dictionary_handle(d.common.handle);
  if (xdictionary && *xdictionary != 0 && c.passes_export_filter(*xdictionary)) xdictionary_block(w, xdictionary);
  std::uint64_t owner = d.common.owner;
  if (owner != 0 && !c.passes_export_filter(owner) && c.root_dictionary != 0) owner = c.root_dictionary;
  w.write_handle(330, owner);
  w.write_string(100, "AcDbDictionary");
  w.write_byte(280, d.hard_owner);
  w.write_byte(281, static_cast<std::uint8_t>(d.cloning));
  // A long list of hard-owned names is looked up through a set that ignores
  // ASCII case, so that a large dictionary is not rescanned once per entry.
  std::unordered_set<std::string_view, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual> hard_names;
  const bool by_set = d.hard_owner == 0 && d.hard_owned_names.size() > 8;
  if (by_set) hard_names.insert(d.hard_owned_names.begin(), d.hard_owned_names.end());
  const auto listed = [&](const std::string& name) {
    return by_set ? hard_names.contains(name) : contains_name_ignoring_case(d, name);
  };
  for (const DictionaryEntry& entry : d.entries) {
    if (!document.objects.contains(entry.handle) || !c.passes_export_filter(entry.handle)) continue;
    w.write_string(3, entry.name);
    const bool hard = d.hard_owner != 0 || is_acad_field_name(entry.name) || listed(entry.name);
    w.write_handle(hard ? 360 : 350, entry.handle);
  }
}

// The codec keeps the plot flags as the whole word read (its fourteen flags are
// its bits), so the packed word is that word.
std::int16_t pack_object_flags(const PlotSettingsData& plot) { return plot.layout_flags; }

void write_plot_settings(DxfGroupWriter& w, const PlotSettingsData& p, bool model) {
  w.write_string(100, "AcDbPlotSettings");
  w.write_string(1, p.page_setup_name);
  w.write_string(2, p.printer_name);
  w.write_string(4, p.paper_size);
  w.write_string(6, p.plot_view_name);
  w.write_string(7, p.style_sheet);
  for (int i = 0; i < 4; ++i) w.write_double(40 + i, p.margins[i]);
  w.write_double(44, p.paper_width);
  w.write_double(45, p.paper_height);
  w.write_double(46, p.origin_x);
  w.write_double(47, p.origin_y);
  w.write_double(48, p.window[0]);
  w.write_double(49, p.window[1]);
  w.write_double(140, p.window[2]);
  w.write_double(141, p.window[3]);
  w.write_double(142, p.scale_numerator);
  w.write_double(143, p.scale_denominator);
  w.write_double(147, p.scale_factor);
  w.write_double(148, p.image_origin_x);
  w.write_double(149, p.image_origin_y);
  // A LAYOUT named "Model" (exact case) always carries the model-type bit.
  w.write_i16(70, static_cast<std::int16_t>(pack_object_flags(p) | (model ? 1024 : 0)));
  w.write_i16(72, p.paper_units);
  w.write_i16(73, p.rotation);
  w.write_i16(74, p.plot_type);
  w.write_i16(75, p.standard_scale_type);
  w.write_i16(76, p.shade_plot_mode);
  w.write_i16(77, p.shade_plot_resolution);
  w.write_i16(78, p.shade_plot_custom_dpi);
  if (p.shade_plot_handle != 0) w.write_handle(333, p.shade_plot_handle);
}

void write_layout(SectionWriterContext& c, const Layout& l) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "LAYOUT");
  w.write_handle(5, l.common.handle);
  if (l.common.extension_dictionary && *l.common.extension_dictionary != 0 &&
      c.passes_export_filter(*l.common.extension_dictionary)) {
    xdictionary_block(w, l.common.extension_dictionary);
  }
  // Without an exported set the stored list is written whole: null reactors were lost before.
  reactor_block(w, c.exported_handles.empty() ? l.common.reactors
                                              : collect_handles_in_set(l.common.reactors, c.exported_handles));
  w.write_handle(330, l.common.owner);
  if (!l.extra_pairs.empty()) {
    w.write_string(100, "AcDbPlotSettings");
    for (const auto& [code, text] : l.extra_pairs) w.write_retained(code, text);
  } else {
    write_plot_settings(w, l.plot, l.name == "Model");
  }
  w.write_string(100, "AcDbLayout");
  w.write_string(1, l.name);
  w.write_i16(70, l.flags);
  w.write_i16(71, l.tab_order);
  w.write_point2d(10, l.limits_min.x, l.limits_min.y);
  w.write_point2d(11, l.limits_max.x, l.limits_max.y);
  w.write_point3d(12, l.insertion_base);
  w.write_point3d(14, l.extents_min);
  w.write_point3d(15, l.extents_max);
  w.write_double(146, l.elevation);
  w.write_point3d(13, l.ucs_origin);
  w.write_point3d(16, l.ucs_x_axis);
  w.write_point3d(17, l.ucs_y_axis);
  w.write_i16(76, l.ucs_orthographic_type);
  w.write_handle(330, l.block_record);
  if (l.last_active_viewport != 0) w.write_handle(331, l.last_active_viewport);
  if (l.named_ucs != 0) w.write_handle(345, l.named_ucs);
  if (l.base_ucs != 0) w.write_handle(346, l.base_ucs);
}

void write_sortents(SectionWriterContext& c, const SortEntsTable& t) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SORTENTSTABLE");
  // Groups kept for this release are written as they stand: the sort handles
  // they hold are not renumbered.
  if (t.dxf_pairs && t.dxf_pairs_version == static_cast<std::uint8_t>(c.version)) {
    for (const auto& [code, text] : *t.dxf_pairs) w.write_retained(code, text);
    return;
  }
  w.write_handle(5, t.common.handle);
  w.write_handle(330, t.common.owner);
  w.write_string(100, "AcDbSortentsTable");
  w.write_handle(330, t.block_record);
  std::vector<std::size_t> order(t.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&t](std::size_t a, std::size_t b) { return t.entries[a].second < t.entries[b].second; });
  std::vector<std::uint64_t> renumbered(t.entries.size());
  const std::uint64_t first = c.next_handle;
  for (std::size_t k = 0; k < order.size(); ++k) renumbered[order[k]] = first + k;
  c.next_handle += order.size();
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    w.write_handle(331, t.entries[i].first);
    w.write_handle(5, renumbered[i]);
  }
}

// MLINESTYLE colours: a true colour has no number of its own there and reads as ByLayer.
std::int16_t mline_style_color(CadColor color) { return color.is_rgb() ? 256 : inline_color_number(color); }

// The values a multileader style does not model field by field are kept as
// group-coded items (a DWG file gives them); without one the new-style default goes out.
bool mleader_style_flag(const MLeaderStyle& s, std::int32_t code, bool fallback) {
  const DataItem* item = first_item(s.extra.items, code);
  return item != nullptr ? item_as_integer(*item, 0) != 0 : fallback;
}

void write_mleader_style(SectionWriterContext& c, const MLeaderStyle& s) {
  DxfGroupWriter& w = c.writer;
  framing(w, "MLEADERSTYLE", s.common);
  w.write_string(100, "AcDbMLeaderStyle");
  w.write_i16(170, s.content_type);
  w.write_i16(171, s.draw_order);
  w.write_i16(172, item_integer(s.extra.items, 172, 0));
  w.write_i32(90, s.max_points);
  w.write_double(40, s.first_segment_angle);
  w.write_double(41, s.second_segment_angle);
  w.write_i16(173, s.leader_type);
  write_raw_color(w, 91, s.leader_line_color);
  const std::uint64_t linetype =
      s.leader_line_type && *s.leader_line_type != 0 ? *s.leader_line_type : c.bylayer_linetype;
  if (linetype != 0) w.write_handle(340, linetype);
  w.write_i32(92, s.leader_line_weight.to_dxf());
  w.write_bool(290, s.landing_enabled);
  w.write_double(42, s.landing_gap);
  w.write_bool(291, s.dogleg_enabled);
  w.write_double(43, s.dogleg_length);
  w.write_string(3, s.description);
  if (s.arrow_head) w.write_handle(341, *s.arrow_head);
  w.write_double(44, s.arrow_size);
  w.write_string(300, s.default_text);
  if (s.text_style) w.write_handle(342, *s.text_style);
  w.write_i16(174, s.text_left_attachment);
  w.write_i16(175, s.text_angle_type);
  w.write_i16(176, s.text_alignment);
  w.write_i16(178, s.text_right_attachment);
  write_raw_color(w, 93, s.text_color);
  w.write_double(45, s.text_height);
  w.write_bool(292, s.frame_text);
  w.write_bool(297, mleader_style_flag(s, 297, false));
  w.write_double(46, s.align_space);
  if (s.block_content) w.write_handle(343, *s.block_content);
  write_raw_color(w, 94, s.block_color);
  w.write_double(47, s.block_scale_x);
  w.write_double(49, s.block_scale_y);
  w.write_double(140, s.block_scale_z);
  w.write_bool(293, mleader_style_flag(s, 293, true));
  w.write_double(141, s.block_rotation);
  w.write_bool(294, mleader_style_flag(s, 294, true));
  w.write_i16(177, s.block_connection);
  w.write_double(142, s.scale);
  w.write_bool(295, mleader_style_flag(s, 295, false));
  w.write_bool(296, s.annotative);
  w.write_double(143, s.break_gap);
}

// The annotative extended data of a table style; nothing when it is not annotative.
void write_annotative_xdata(DxfGroupWriter& w, bool annotative) {
  if (!annotative) return;
  w.write_string(1001, "AcadAnnotative");
  w.write_string(1000, "AnnotativeData");
  w.write_string(1002, "{");
  w.write_i16(1070, 1);
  w.write_i16(1070, 1);
  w.write_string(1002, "}");
}

// Cell-style colours of a TABLESTYLE: a true colour is written as 7 with its
// RGB value in a group of its own.
std::int16_t table_style_color(CadColor color) { return color.is_rgb() ? 7 : inline_color_number(color); }

// The three values a table style's flags and suppression switches give: group
// 71 (bit 0 title, bit 1 header; a set flags bit 1 stays set), 280 and 281.
struct TableStyleSuppression {
  std::int16_t flags;
  std::uint8_t title;
  std::uint8_t header;
};

TableStyleSuppression table_style_suppression(const CadTableStyle& t) {
  const bool title = t.suppress_title || (t.flags & 1) != 0;
  const bool header = t.suppress_header || (t.flags & 2) != 0;
  const auto flags = static_cast<std::int16_t>(((t.flags & ~2) | (t.suppress_title ? 1 : 0)) + 2 * (header ? 1 : 0));
  return {flags, static_cast<std::uint8_t>(title ? 1 : 0), static_cast<std::uint8_t>(header ? 1 : 0)};
}

void write_table_style_cell_style(DxfGroupWriter& w, const CellStyle& cell) {
  w.write_string(7, cell.text_style_name);
  w.write_double(140, cell.text_height);
  w.write_i16(170, cell.alignment);
  w.write_i16(62, table_style_color(cell.text_color));
  w.write_i16(63, table_style_color(cell.fill_color));
  w.write_byte(283, cell.fill_on ? 1 : 0);
  w.write_i32(90, cell.data_type);
  w.write_i32(91, cell.unit_type);
  w.write_string(1, cell.format);
  for (std::int32_t k = 0; k < 6; ++k) {
    const CellBorder& border = cell.borders[static_cast<std::size_t>(k)];
    w.write_i16(274 + k, border.line_weight);
    w.write_byte(284 + k, border.visible ? 1 : 0);
    w.write_i16(64 + k, table_style_color(border.color));
    if (border.color.is_rgb()) w.write_i32(422 + k, border.color.rgb24());
  }
  if (cell.text_color.is_rgb()) w.write_i32(420, cell.text_color.rgb24());
  if (cell.fill_color.is_rgb()) w.write_i32(421, cell.fill_color.rgb24());
}

// A style read from DXF goes out as the groups it was read with, in their
// order and text; only the suppression values 71, 280 and 281 are derived
// anew, and those the list lacks are added after its first description.
void write_table_style_from_groups(DxfGroupWriter& w, const CadTableStyle& t,
                                   const std::vector<std::pair<std::int32_t, std::string>>& groups) {
  const TableStyleSuppression derived = table_style_suppression(t);
  const auto has_code = [&groups](std::int32_t code) {
    return std::any_of(groups.begin(), groups.end(), [code](const auto& g) { return g.first == code; });
  };
  const auto first_description =
      std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == 3; });
  const bool has_71 = has_code(71);
  const bool has_281 = has_code(281);
  const bool has_280_after_description =
      first_description != groups.end() &&
      std::any_of(std::next(first_description), groups.end(), [](const auto& g) { return g.first == 280; });
  w.write_string(0, "TABLESTYLE");
  bool description_written = false;
  for (const auto& [code, text] : groups) {
    switch (code) {
      case 3:
        w.write_string(3, text);
        if (!description_written) {
          if (!has_71) w.write_i16(71, derived.flags);
          if (!has_280_after_description) w.write_byte(280, derived.title);
          if (!has_281) w.write_byte(281, derived.header);
        }
        description_written = true;
        break;
      case 71: w.write_i16(71, derived.flags); break;
      case 280:
        if (description_written) {
          w.write_byte(280, derived.title);
        } else {
          w.write_retained(code, text);
        }
        break;
      case 281: w.write_byte(281, derived.header); break;
      default: w.write_retained(code, text); break;
    }
  }
}

void write_table_style(DxfGroupWriter& w, const CadTableStyle& t) {
  if (t.raw_pairs) {
    write_table_style_from_groups(w, t, *t.raw_pairs);
    return;
  }
  framing(w, "TABLESTYLE", t.common);
  w.write_string(100, "AcDbTableStyle");
  w.write_string(3, t.name);
  w.write_i16(70, t.flow_direction);
  const TableStyleSuppression derived = table_style_suppression(t);
  w.write_i16(71, derived.flags);
  w.write_double(40, t.horizontal_margin);
  w.write_double(41, t.vertical_margin);
  w.write_byte(280, derived.title);
  w.write_byte(281, derived.header);
  // Data, title, header: the order the DWG record and other programs' DXF files
  // keep them in (the model holds data, header, title).
  for (const std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{1}}) {
    if (i < t.cell_styles.size()) write_table_style_cell_style(w, t.cell_styles[i]);
  }
  write_annotative_xdata(w, t.annotative);
}

// An object of a registered class that keeps the raw data of its record goes
// out as a proxy whose data packs its names, groups and raw data, so that the
// raw data is kept and a reader restores the object from it.
void write_registered_class_proxy(SectionWriterContext& c, const CadDocument& document, const CustomObject& o) {
  DxfGroupWriter& w = c.writer;
  framing(w, "ACAD_PROXY_OBJECT", o.common);
  w.write_string(100, "AcDbProxyObject");
  const DxfClass* known = find_class(document.classes, o.class_name);
  // A payload read from DWG keeps its exact bit count and its object-class name.
  const std::uint64_t whole = o.raw_data.size() * 8ull;
  const std::uint64_t payload_bits = o.raw_data_bits != 0 && o.raw_data_bits <= whole ? o.raw_data_bits : whole;
  const std::uint32_t raw_bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(payload_bits, 0xFFFFFFFFull));
  const std::string& class_name =
      known != nullptr && !known->cpp_class_name.empty() ? known->cpp_class_name : o.object_class_name;
  const BinaryChunks blob = build_registered_class_blob(o.class_name, class_name, registered_items_of(o.items),
                                                        split_binary_chunks(o.raw_data, raw_bits, 1));
  const std::vector<std::uint8_t> data = join_binary_chunks(blob);
  ProxyDataBlock block = proxy_data_block(c, 499, 499, nullptr, data);
  block.format_version = 0;
  block.maintenance_version = 0;
  block.data_format = 0;
  block.data_bits = blob.total_bits;
  block.references = o.references;
  block.reference_kinds = o.reference_kinds;
  write_proxy_data(c, block);
}

// Writes one object; returns false when the object is left out.
bool write_object(SectionWriterContext& c, const CadDocument& document, const AdvancedMaterialIndex& materials,
                  const CadObject& object) {
  DxfGroupWriter& w = c.writer;
  switch (object.kind()) {
    case ObjectKind::Dictionary: write_dictionary_object(c, document, *object.as<Dictionary>()); return true;
    case ObjectKind::Layout: write_layout(c, *object.as<Layout>()); return true;
    case ObjectKind::PlotSettings: {
      const PlotSettings& p = *object.as<PlotSettings>();
      framing(w, "PLOTSETTINGS", p.common);
      write_plot_settings(w, p.plot, false);
      return true;
    }
    case ObjectKind::XRecord: {
      const XRecord& x = *object.as<XRecord>();
      framing(w, "XRECORD", x.common);
      w.write_string(100, "AcDbXrecord");
      w.write_byte(280, x.record_flag);
      if (const Material* material = materials.material_of(x)) {
        for (const DataItem& item : advanced_material_xrecord_values(x.items, *material)) {
          write_data_item(w, item);
        }
      } else {
        for (const DataItem& item : x.items) write_data_item(w, item);
      }
      return true;
    }
    case ObjectKind::Group: {
      const Group& g = *object.as<Group>();
      framing(w, "GROUP", g.common);
      w.write_string(100, "AcDbGroup");
      w.write_string(300, g.description);
      w.write_i16(70, g.unnamed ? 1 : 0);
      w.write_i16(71, g.selectable ? 1 : 0);
      for (std::uint64_t handle : g.entities) w.write_handle(340, handle);
      return true;
    }
    case ObjectKind::MLineStyle: {
      const MLineStyle& s = *object.as<MLineStyle>();
      framing(w, "MLINESTYLE", s.common);
      w.write_string(100, "AcDbMlineStyle");
      w.write_string(2, s.name);
      // The eight style flags of the stored word: fill 1, miters 2, start square,
      // inner-arc and round caps 16, 32, 64, end caps 256, 512, 1024.
      w.write_i16(70, s.flags & 0x0773);
      w.write_string(3, s.description);
      w.write_i16(62, mline_style_color(s.fill_color));
      w.write_double(51, s.start_angle * kDegreesPerRadian);
      w.write_double(52, s.end_angle * kDegreesPerRadian);
      w.write_i16(71, static_cast<std::int64_t>(s.elements.size()));
      for (const MLineStyleElement& element : s.elements) {
        w.write_double(49, element.offset);
        w.write_i16(62, mline_style_color(element.color));
        w.write_string(6, element.line_type);
      }
      return true;
    }
    case ObjectKind::ImageDefinition: {
      const ImageDefinition& d = *object.as<ImageDefinition>();
      framing(w, "IMAGEDEF", d.common);
      w.write_string(100, "AcDbRasterImageDef");
      w.write_i32(90, d.class_version);
      w.write_string(1, d.file_name);
      w.write_point2d(10, d.size.x, d.size.y);
      w.write_point2d(11, d.pixel_size.x, d.pixel_size.y);
      w.write_byte(280, d.loaded ? 1 : 0);
      w.write_byte(281, d.resolution_units);
      return true;
    }
    case ObjectKind::ImageDefinitionReactor: {
      const ImageDefinitionReactor& r = *object.as<ImageDefinitionReactor>();
      framing(w, "IMAGEDEF_REACTOR", r.common);
      w.write_string(100, "AcDbRasterImageDefReactor");
      w.write_i32(90, 2);
      // The image entity: a reactor is owned by the image it serves, and keeps no other handle.
      w.write_handle(330, r.common.owner);
      return true;
    }
    case ObjectKind::UnderlayDefinition: {
      const UnderlayDefinition& d = *object.as<UnderlayDefinition>();
      static constexpr const char* kNames[] = {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"};
      // Head, the unfiltered reactors and the owner; an underlay definition carries no
      // extension-dictionary block.
      w.write_string(0, kNames[d.format < 3 ? d.format : 0]);
      w.write_handle(5, d.common.handle);
      reactor_block(w, d.common.reactors);
      w.write_handle(330, d.common.owner);
      w.write_string(100, "AcDbUnderlayDefinition");
      w.write_string(1, d.file_name);
      w.write_string(2, d.page_name);
      // A definition whose file is not loaded says so the way DWG keeps it.
      if (d.not_loaded) {
        w.write_string(1001, "ACAD");
        w.write_string(1000, "NOLOAD");
      }
      return true;
    }
    case ObjectKind::SpatialFilter:
      write_spatial_filter(c, document, *object.as<SpatialFilter>());
      return true;
    case ObjectKind::RasterVariables: {
      const RasterVariables& v = *object.as<RasterVariables>();
      framing(w, "RASTERVARIABLES", v.common);
      w.write_string(100, "AcDbRasterVariables");
      w.write_i32(90, v.class_version);
      w.write_i16(70, v.display_frame);
      w.write_i16(71, v.display_quality);
      w.write_i16(72, v.units);
      return true;
    }
    case ObjectKind::WipeoutVariables: {
      const WipeoutVariables& v = *object.as<WipeoutVariables>();
      framing(w, "WIPEOUTVARIABLES", v.common);
      w.write_string(100, "AcDbWipeoutVariables");
      w.write_i16(70, v.display_frame);
      return true;
    }
    case ObjectKind::Scale: {
      const Scale& s = *object.as<Scale>();
      framing(w, "SCALE", s.common);
      w.write_string(100, "AcDbScale");
      w.write_i16(70, 0);
      w.write_string(300, s.name);
      w.write_double(140, s.paper_units);
      w.write_double(141, s.drawing_units);
      w.write_bool(290, s.unit_scale);
      return true;
    }
    case ObjectKind::SortEntsTable: {
      write_sortents(c, *object.as<SortEntsTable>());
      return true;
    }
    case ObjectKind::DictionaryVariable: {
      const DictionaryVariable& v = *object.as<DictionaryVariable>();
      w.write_string(0, "DICTIONARYVAR");
      w.write_handle(5, v.common.handle);
      if (v.common.owner != 0) reactor_block(w, {v.common.owner});
      w.write_handle(330, v.common.owner);
      w.write_string(100, "DictionaryVariables");
      w.write_byte(280, static_cast<std::uint8_t>(v.schema));
      w.write_string(1, v.value);
      return true;
    }
    case ObjectKind::DbColor: {
      const DbColor& d = *object.as<DbColor>();
      framing(w, "DBCOLOR", d.common);
      w.write_string(100, "AcDbColor");
      w.write_color(62, d.color);
      if (d.color.is_rgb()) w.write_i32(420, d.color.rgb24());
      if (const std::optional<std::string> joined = join_dollar_name(d.book_name, d.color_name)) {
        w.write_string(430, *joined);
      }
      return true;
    }
    case ObjectKind::PlaceHolder: {
      const PlaceHolder& p = *object.as<PlaceHolder>();
      w.write_string(0, "ACDBPLACEHOLDER");
      w.write_handle(5, p.common.handle);
      reactor_block(w, {p.common.owner});
      w.write_handle(330, p.common.owner);
      if (!c.at_least(DwgVersion::AC1015)) w.write_string(100, "AcDbPlaceHolder");
      return true;
    }
    case ObjectKind::DictionaryWithDefault: {
      const DictionaryWithDefault& d = *object.as<DictionaryWithDefault>();
      framing(w, "ACDBDICTIONARYWDFLT", d.common);
      w.write_string(100, "AcDbDictionary");
      w.write_i16(281, d.cloning);
      for (const DictionaryEntry& entry : d.entries) {
        if (!document.objects.contains(entry.handle)) continue;
        w.write_string(3, entry.name);
        w.write_handle(350, entry.handle);
      }
      w.write_string(100, "AcDbDictionaryWithDefault");
      w.write_handle(340, d.default_entry);
      return true;
    }
    case ObjectKind::MLeaderStyle: write_mleader_style(c, *object.as<MLeaderStyle>()); return true;
    case ObjectKind::TableStyle: write_table_style(w, *object.as<CadTableStyle>()); return true;
    case ObjectKind::ProxyObject: {
      const ProxyObject& p = *object.as<ProxyObject>();
      framing(w, "ACAD_PROXY_OBJECT", p.common);
      w.write_string(100, "AcDbProxyObject");
      ProxyDataBlock block = proxy_data_block(c, 499, p.class_number, nullptr, p.data);
      // A proxy rebuilt from a DWG record carries its own drawing format,
      // data-format flag, bit counts, string stream and reference kinds.
      if (p.version_code != 0) {
        block.format_version = p.version_code;
        block.maintenance_version = p.maintenance_version;
      }
      block.data_format = p.data_format;
      if (p.data_bits != 0) block.data_bits = p.data_bits;
      block.strings = p.string_data;
      block.string_bits = p.string_data_bits;
      block.references = p.object_references;
      block.reference_kinds = p.reference_kinds;
      write_proxy_data(c, block);
      return true;
    }
    case ObjectKind::PreservedRecord: {
      const PreservedRecord& r = *object.as<PreservedRecord>();
      if (!r.dxf_pairs || is_purge_preventer_name(r.record_name)) return false;
      framing(w, r.record_name, r.common);
      for (const auto& [code, text] : *r.dxf_pairs) w.write_retained(code, text);
      return true;
    }
    case ObjectKind::CustomObject: {
      const CustomObject& o = *object.as<CustomObject>();
      // The export pre-pass leaves out the same objects: purge preventers and
      // objects kept without anything decoded.
      if (is_purge_preventer_name(o.class_name) || (o.items.empty() && o.raw_data.empty() && o.references.empty())) {
        return false;
      }
      if (!o.raw_data.empty()) {
        write_registered_class_proxy(c, document, o);
        return true;
      }
      framing(w, o.class_name, o.common);
      write_typed_groups(w, o.items);
      write_reference_list(w, o.references);
      return true;
    }
    default: {
      if (const std::optional<bool> written = write_further_object(c, object)) return *written;
      c.diagnostics.push_back("An object of a kind the DXF writer does not write yet was left out (handle " +
                              std::to_string(object.handle()) + ").");
      return false;
    }
  }
}

// Every object of the map with its handle, in the map's order.
std::vector<std::pair<std::uint64_t, const CadObject*>> collect_object_entries(const ObjectMap& objects) {
  std::vector<std::pair<std::uint64_t, const CadObject*>> entries;
  entries.reserve(objects.size());
  for (const auto& [handle, object] : objects) entries.emplace_back(handle, &object);
  return entries;
}

}  // namespace

// One group-coded item, written with the group form its value type takes.
void write_data_item(DxfGroupWriter& w, const DataItem& item) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          w.write_xrecord_string(item.code, value);
        } else if constexpr (std::is_same_v<T, double>) {
          w.write_double(item.code, value);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          w.write_i16(item.code, value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          w.write_i32(item.code, value);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          w.write_i64(item.code, value);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          w.write_byte(item.code, value);
        } else if constexpr (std::is_same_v<T, bool>) {
          w.write_bool(item.code, value);
        } else if constexpr (std::is_same_v<T, HandleValue>) {
          w.write_handle(item.code, value.value);
        } else if constexpr (std::is_same_v<T, Vector3>) {
          w.write_point3d(item.code, value);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          w.write_binary(item.code, value);
        }
      },
      item.value);
}

// The extended data the document keeps for an object, after the object's last
// group. The kinds that carry theirs in their own groups or are written from
// preserved groups get none: XRECORD, the underlay definitions, TABLESTYLE,
// FIELD, a preserved record and a SORTENTSTABLE with its preserved groups
// (whichever release they are replayed for).
namespace {

void write_object_xdata(SectionWriterContext& c, const CadDocument& document, std::uint64_t handle,
                        const CadObject& object) {
  switch (object.kind()) {
    case ObjectKind::XRecord:
    case ObjectKind::UnderlayDefinition:
    case ObjectKind::TableStyle:
    case ObjectKind::Field:
    case ObjectKind::PreservedRecord:
      return;
    case ObjectKind::SortEntsTable:
      if (object.as<SortEntsTable>()->dxf_pairs) return;
      break;
    default: break;
  }
  const ExtendedData* stored = lookup_record_by_handle(document.record_xdata, handle);
  if (stored != nullptr) write_xdata(c, *stored);
}

}  // namespace

CadResult<void> write_objects_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "OBJECTS");
  std::uint64_t root = 0;
  const std::uint64_t recorded = document.header.named_objects_dictionary_handle;
  if (recorded != 0 && document.objects.find_as<Dictionary>(recorded) != nullptr) {
    root = recorded;
  } else {
    root = c.root_dictionary;
  }
  // Handle 0 is no root: a dictionary stored under it is written once, at its
  // place in handle order, instead of first and then again in the walk.
  if (const Dictionary* dictionary = root != 0 ? document.objects.find_as<Dictionary>(root) : nullptr) {
    write_dictionary_object(c, document, *dictionary);
    write_object_xdata(c, document, root, *document.objects.find(root));
  }
  std::vector<std::pair<std::uint64_t, const CadObject*>> sorted = collect_object_entries(document.objects);
  // Handles are unique map keys, so any sort gives the order a stable one would.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const AdvancedMaterialIndex materials(document);
  for (const auto& [handle, object] : sorted) {
    // Without a root no object is skipped: an object keyed 0 is not taken for a missing root.
    if (handle == root && root != 0) continue;
    if (write_object(c, document, materials, *object)) write_object_xdata(c, document, handle, *object);
    if (w.failed()) return c.status();
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

}  // namespace kestrand
