// The TABLES section: the nine symbol tables in their fixed order, each with
// its header, its records and the extended data that closes every record.
#include "io/dwg/record_names.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Packs the three external-reference bits that VPORT, VIEW, UCS and DIMSTYLE records put in group
// 70. The bits do not overlap, so adding works like a bitwise OR: a dependent, referenced record
// gives 16 + 64 = 80. The largest sum, 112, leaves bit 1 free for write_view to add its paper
// space flag.
std::int16_t standard_flags(bool xref_dependent, bool xref_resolved, bool referenced) {
  return static_cast<std::int16_t>((xref_dependent ? 16 : 0) + (xref_resolved ? 32 : 0) + (referenced ? 64 : 0));
}

// Opens a table, and the caller must close it with ENDTAB. The handle written under group 5 is the
// one the callers pass to each record as its owner, which is how the records point back to their
// table. The table itself names owner 0.
void write_table_header(SectionWriterContext& c, const CadDocument& document, std::string_view name,
                        std::size_t count, std::uint64_t handle) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "TABLE");
  w.write_string(2, name);
  w.write_handle(5, handle);
  // The braces of group 102 must come as a pair around the handle, so all three groups are written
  // together or not at all. They stand between the table's own handle and its owner.
  if (const auto dictionary = document.extension_dictionary_handle(handle)) {
    w.write_string(102, "{ACAD_XDICTIONARY");
    w.write_handle(360, *dictionary);
    w.write_string(102, "}");
  }
  w.write_handle(330, 0);
  w.write_string(100, "AcDbSymbolTable");
  w.write_i16(70, static_cast<std::int64_t>(count));
}

}  // namespace

// Writes the group that links a record to its extension dictionary. It writes nothing, not even
// the brackets, when there is no dictionary, when its handle is 0, or when the export filter
// rejects it, so the output gets no empty group and no link to a filtered object. It lies outside
// the anonymous namespace and so has external linkage.
void write_extension_dictionary_group(SectionWriterContext& c, const CadDocument& document, std::uint64_t handle) {
  const auto dictionary = document.extension_dictionary_handle(handle);
  if (!dictionary || *dictionary == 0 || !c.passes_export_filter(*dictionary)) return;
  c.writer.write_string(102, "{ACAD_XDICTIONARY");
  c.writer.write_handle(360, *dictionary);
  c.writer.write_string(102, "}");
}

namespace {

// Identity part shared by the records that go through record_head: handle, reactors, extension
// dictionary, owner, in that order. The owner's group 330 has to stay outside the reactor
// brackets, because the reactors use the same group code and only the brackets tell the two apart.
void write_table_record_common(SectionWriterContext& c, const CadDocument& document, std::uint64_t handle,
                               std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  w.write_handle(5, handle);
  // The stored reactors pass through the export filter first. The test for an empty list comes
  // after that, so a record whose reactors are all filtered out gets no bracket pair.
  const std::vector<std::uint64_t> reactors =
      collect_exported_reactors(lookup_record_by_handle(document.record_reactors, handle), c);
  if (!reactors.empty()) {
    w.write_string(102, "{ACAD_REACTORS");
    for (std::uint64_t reactor : reactors) w.write_handle(330, reactor);
    w.write_string(102, "}");
  }
  write_extension_dictionary_group(c, document, handle);
  w.write_handle(330, owner);
}

// Starts a record with its type name, the common identity groups and two subclass markers: the
// general one and then the marker of the concrete record type. The caller's own fields must follow
// directly, as they belong to the last marker. DIMSTYLE does not use this head, because its handle
// goes under another group code.
void record_head(SectionWriterContext& c, const CadDocument& document, std::string_view type, std::uint64_t handle,
                 std::uint64_t owner, std::string_view marker) {
  c.writer.write_string(0, type);
  write_table_record_common(c, document, handle, owner);
  c.writer.write_string(100, "AcDbSymbolTableRecord");
  c.writer.write_string(100, marker);
}

// The record's stored extended data with its annotative flag; `written_app`
// names an application the record has already written from its own fields,
// which the stored data then leaves out so that it does not come twice.
void write_annotative_record_xdata(SectionWriterContext& c, const CadDocument& document, std::uint64_t handle,
                                   bool annotative, std::string_view written_app = {}) {
  bool build = annotative;
  const ExtendedData* stored = lookup_record_by_handle(document.record_xdata, handle);
  // A stored annotative entry is rewritten even when the flag is off. Without this, a record whose
  // flag was cleared after loading would send out its old stored entry and still read as
  // annotative. With neither a flag nor a stored entry, nothing is added.
  if (stored != nullptr && stored->find_app("AcadAnnotative") != nullptr) build = true;
  std::vector<ExtendedDataRecord> extra;
  if (build) {
    extra.emplace_back("AcadAnnotative",
                       std::vector<ExtendedDataItem>{ExtendedDataItem::string("AnnotativeData"),
                                                     ExtendedDataItem::open_brace(), ExtendedDataItem::int16(1),
                                                     ExtendedDataItem::int16(annotative ? 1 : 0),
                                                     ExtendedDataItem::close_brace()});
  }
  // This path works on a copy, so the document keeps its stored data. Removal repeats until
  // remove_app reports nothing left, which covers an application stored more than once. The
  // annotative entry goes in after that, and the copy is written directly, because
  // write_record_xdata would start again from the full stored data.
  if (!written_app.empty() && stored != nullptr && stored->find_app(written_app) != nullptr) {
    ExtendedData kept = *stored;
    while (kept.remove_app(written_app)) {
    }
    for (const ExtendedDataRecord& record : extra) kept.upsert_group(record);
    write_xdata(c, kept);
    return;
  }
  write_record_xdata(c, document, handle, extra);
}

// The lighting groups that close VPORT and VIEW records from AC1021 on.
template <typename Record>
void write_lighting(DxfGroupWriter& w, const Record& r) {
  w.write_bool(292, r.default_lighting_on);
  // The lighting type is a 16-bit value: cut to a byte, a negative or large type would change.
  w.write_i16(282, r.default_lighting_type);
  w.write_double(141, r.brightness);
  w.write_double(142, r.contrast);
  w.write_color(63, r.ambient_color);
  // A true colour goes out twice: group 63 comes from write_color for every colour, and group 421
  // adds the exact 24-bit value only when the colour is RGB.
  if (r.ambient_color.is_rgb()) w.write_i32(421, r.ambient_color.rgb24());
}

void write_vport(SectionWriterContext& c, const CadDocument& document, const VPortRecord& r, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "VPORT", r.handle, owner, "AcDbViewportTableRecord");
  w.write_string(2, r.name);
  w.write_i16(70, standard_flags(r.xref_dependent, r.xref_resolved, r.referenced));
  w.write_point2d(10, r.lower_left.x, r.lower_left.y);
  w.write_point2d(11, r.upper_right.x, r.upper_right.y);
  w.write_point2d(12, r.view_center.x, r.view_center.y);
  w.write_point2d(13, r.snap_base.x, r.snap_base.y);
  w.write_point2d(14, r.snap_spacing.x, r.snap_spacing.y);
  w.write_point2d(15, r.grid_spacing.x, r.grid_spacing.y);
  w.write_point3d(16, r.view_direction.x, r.view_direction.y, r.view_direction.z);
  w.write_point3d(17, r.view_target.x, r.view_target.y, r.view_target.z);
  w.write_double(40, r.view_height);
  w.write_double(41, r.aspect_ratio);
  w.write_double(42, r.lens_length);
  w.write_double(43, r.front_clip);
  w.write_double(44, r.back_clip);
  // Angles are held in radians in the record and written in degrees, so a snap rotation of pi/2
  // goes out as 90. The same factor is applied to the view twist below and to the angles of the
  // other record types.
  w.write_double(50, r.snap_rotation * kDegreesPerRadian);
  w.write_double(51, r.view_twist * kDegreesPerRadian);
  // The view mode is a sum of separate bits: perspective with the front clip on gives 1 + 2 = 3,
  // and adding UCS follow gives 11. The clip distances above are written whether or not their bits
  // are set, so these bits alone say if a clip plane is active.
  w.write_i16(71, (r.perspective ? 1 : 0) + (r.front_clip_on ? 2 : 0) + (r.back_clip_on ? 4 : 0) +
                      (r.ucs_follow ? 8 : 0) + (r.front_clip_not_at_eye ? 16 : 0));
  w.write_i16(72, r.circle_zoom_percent);
  w.write_i16(73, r.fast_zoom ? 1 : 0);
  w.write_i16(74, (r.ucs_icon_on ? 1 : 0) + (r.ucs_icon_at_origin ? 2 : 0));
  w.write_i16(75, r.snap_on ? 1 : 0);
  w.write_i16(76, r.grid_on ? 1 : 0);
  w.write_i16(77, r.snap_style ? 1 : 0);
  w.write_i16(78, r.snap_isopair);
  // The groups from here on depend on the target version: the UCS groups need AC1015, and the
  // grid, background, visual style, sun and lighting groups need AC1021. Optional object links are
  // left out when their handle is 0 instead of being written as a null reference.
  if (c.at_least(DwgVersion::AC1015)) {
    w.write_i16(281, r.render_mode);
    w.write_i16(65, r.ucs_per_viewport ? 1 : 0);
    w.write_point3d(110, r.ucs_origin.x, r.ucs_origin.y, r.ucs_origin.z);
    w.write_point3d(111, r.ucs_x_axis.x, r.ucs_x_axis.y, r.ucs_x_axis.z);
    w.write_point3d(112, r.ucs_y_axis.x, r.ucs_y_axis.y, r.ucs_y_axis.z);
    w.write_i16(79, r.orthographic_type);
    w.write_double(146, r.elevation);
    if (r.named_ucs_handle != 0) w.write_handle(345, r.named_ucs_handle);
    if (r.base_ucs_handle != 0) w.write_handle(346, r.base_ucs_handle);
  }
  if (c.at_least(DwgVersion::AC1021)) {
    w.write_i16(60, (r.grid_beyond_limits ? 1 : 0) + (r.adaptive_grid ? 2 : 0) + (r.grid_subdivision ? 4 : 0) +
                        (r.grid_follows_dynamic_ucs ? 8 : 0));
    w.write_i16(61, r.major_grid_lines);
    if (r.background_handle != 0) w.write_handle(332, r.background_handle);
    if (r.visual_style_handle != 0) w.write_handle(348, r.visual_style_handle);
    if (r.sun_handle != 0) w.write_handle(361, r.sun_handle);
    write_lighting(w, r);
  }
  write_record_xdata(c, document, r.handle, {});
}

// The text style an embedded dash element without one of its own names:
// "Standard" when it has a handle, else the first style with a handle, else 0.
// Found once per document, not once per element.
std::uint64_t element_style_fallback(const CadDocument& document) {
  if (const TextStyleRecord* standard = document.text_styles.get("Standard"); standard && standard->handle != 0) {
    return standard->handle;
  }
  for (const auto& entry : document.text_styles.entries()) {
    if (entry.second.handle != 0) return entry.second.handle;
  }
  return 0;
}

// The number of elements is written before the elements, and plain dashes count too. Each element
// starts with its length in group 49 and its kind in group 74, and only text and shape elements
// carry further groups.
void write_ltype(SectionWriterContext& c, const CadDocument& document, const LineTypeRecord& r, std::uint64_t owner,
                 std::uint64_t style_fallback) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "LTYPE", r.handle, owner, "AcDbLinetypeTableRecord");
  w.write_string(2, r.name);
  // Of the stored flags only the externally-dependent bit goes out; the others are not linetype flags here.
  w.write_i16(70, (r.flags & 16) != 0 ? 16 : 0);
  w.write_string(3, r.description);
  w.write_i16(72, 65);
  w.write_i16(73, static_cast<std::int64_t>(r.elements.size()));
  w.write_double(40, r.pattern_length);
  for (const LineTypeElement& element : r.elements) {
    w.write_double(49, element.length);
    const auto* text = std::get_if<std::string>(&element.shape_or_text);
    const auto* shape = std::get_if<LineTypeElement::Shape>(&element.shape_or_text);
    // An element with neither text nor a shape is a plain dash, dot or gap. Its kind is 0 and it
    // ends here, with no style, scale, rotation or offset groups.
    if (text == nullptr && shape == nullptr) {
      w.write_i16(74, 0);
      continue;
    }
    // The low three bits are rebuilt from the element itself and only the higher bits are kept
    // from the raw flags, so a stale kind in the raw value cannot contradict the content. Text
    // with absolute rotation and raw flags 0x0C gives 2 + 1 + 8 = 11: the raw bit 4, which would
    // mean a shape, is masked away.
    w.write_i16(74, (text != nullptr ? 2 : 4) + (element.absolute_rotation ? 1 : 0) + (element.raw_flags & 0xF8));
    w.write_i16(75, shape != nullptr ? shape->number : 0);
    // The element's own style wins, and the fallback replaces only a handle of 0. The group is
    // written in either case, so it holds 0 when the document has no text style with a handle.
    w.write_handle(340, element.style_handle != 0 ? element.style_handle : style_fallback);
    w.write_double(46, element.scale);
    w.write_double(50, element.rotation * kDegreesPerRadian);
    w.write_double(44, element.offset_x);
    w.write_double(45, element.offset_y);
    if (text != nullptr && !text->empty()) w.write_string(9, *text);
  }
  write_record_xdata(c, document, r.handle, {});
}

void write_layer(SectionWriterContext& c, const CadDocument& document, const LayerRecord& r, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  // A layer without a handle takes a fresh one from the context, which changes the context's
  // state. It is therefore taken once and kept in a local for the record head.
  const std::uint64_t handle = r.handle != 0 ? r.handle : c.take_handle();
  record_head(c, document, "LAYER", handle, owner, "AcDbLayerTableRecord");
  w.write_string(2, r.name);
  w.write_i16(70, (r.frozen ? 1 : 0) + (r.frozen_in_new_viewports ? 2 : 0) + (r.locked ? 4 : 0) +
                      (r.xref_dependent ? 16 : 0));
  // Colours that are neither an index, RGB nor by-block fall back to 7. The sign of group 62
  // carries the on/off state: a layer with colour 3 is written as 3 when on and as -3 when off. An
  // RGB colour still needs a number here, and its exact value follows in group 420.
  std::int16_t number = 7;
  if (r.color.is_index() || r.color.is_rgb()) number = cad_color_to_number(r.color);
  if (r.color.is_by_block()) number = 0;
  w.write_i16(62, r.off ? -number : number);
  if (r.color.is_rgb()) w.write_i32(420, r.color.rgb24());
  if (c.at_least(DwgVersion::AC1018)) {
    // An optional that is present but empty counts as absent. The dollar sign separates book from
    // name, so book "Basic" with name "Red" gives "Basic$Red". A book alone keeps the sign,
    // "Basic$", which distinguishes it from a lone name, written plainly as "Red".
    const bool book = r.color_book && !r.color_book->empty();
    const bool name = r.color_name && !r.color_name->empty();
    if (book && name) {
      w.write_string(430, *r.color_book + "$" + *r.color_name);
    } else if (book) {
      w.write_string(430, *r.color_book + "$");
    } else if (name) {
      w.write_string(430, *r.color_name);
    }
  }
  w.write_string(6, r.line_type);
  // Line weights came with AC1015, as for entities: older files have no group 370.
  if (c.at_least(DwgVersion::AC1015)) {
    // The three symbolic weights map to fixed negative numbers, and a concrete weight goes out as
    // its stored value.
    switch (r.line_weight.kind) {
      case LineWeight::Kind::ByLayer: w.write_i16(370, -1); break;
      case LineWeight::Kind::ByBlock: w.write_i16(370, -2); break;
      case LineWeight::Kind::Default: w.write_i16(370, -3); break;
      case LineWeight::Kind::Value: w.write_i16(370, r.line_weight.value); break;
    }
    // A layer without a plot style of its own refers to the context's normal plot style. Group 390
    // is left out only when that handle is 0 as well.
    const std::uint64_t plot_style = r.plot_style_handle != 0 ? r.plot_style_handle : c.normal_plot_style;
    if (plot_style != 0) w.write_handle(390, plot_style);
  }
  w.write_bool(290, r.plot);
  const ExtendedData* stored = lookup_record_by_handle(document.record_xdata, r.handle);
  const auto stored_has = [&](std::string_view app) {
    return stored != nullptr && stored->find_app(app) != nullptr;
  };
  std::vector<ExtendedDataRecord> extra;
  // An explicitly opaque layer needs no transparency entry, with one exception: if the stored data
  // already has one, it must be overwritten, or the old transparency would come back on the next
  // read.
  const bool explicit_opaque = r.transparency_kind == 2 && r.transparency_value == 0;
  if (!explicit_opaque || stored_has("AcCmTransparency")) {
    // The kind selects the base value. Kind 1 gives 16777216. Kind 2 adds the complement of the
    // stored value in the low byte, so a transparency of 55 gives 33554432 + 200 = 33554632. Any
    // other kind gives 0.
    std::int32_t value = 0;
    if (r.transparency_kind == 1) value = 16777216;
    if (r.transparency_kind == 2) value = 33554432 + (255 - r.transparency_value);
    extra.emplace_back("AcCmTransparency", std::vector<ExtendedDataItem>{ExtendedDataItem::int32(value)});
  }
  // An empty description is written only when the stored data has an entry for this application,
  // so that clearing a description in the record also replaces the stored text.
  if (!r.description.empty() || stored_has("AcAecLayerStandard")) {
    extra.emplace_back("AcAecLayerStandard", std::vector<ExtendedDataItem>{ExtendedDataItem::string(""),
                                                                          ExtendedDataItem::string(r.description)});
  }
  write_record_xdata(c, document, r.handle, extra);
}

void write_style(SectionWriterContext& c, const CadDocument& document, const TextStyleRecord& r, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "STYLE", r.handle, owner, "AcDbTextStyleTableRecord");
  // A shape file entry has no style name. Its group 2 is empty, bit 1 of group 70 marks it, and
  // the font file in group 3 says which shapes it loads.
  w.write_string(2, r.shape_file ? std::string_view() : std::string_view(r.name));
  w.write_i16(70, (r.shape_file ? 1 : 0) + (r.vertical ? 4 : 0) + (r.xref_dependent ? 16 : 0));
  w.write_double(40, r.fixed_height);
  w.write_double(41, r.width_factor);
  w.write_double(50, r.oblique_angle * kDegreesPerRadian);
  w.write_i16(71, (r.backwards ? 2 : 0) + (r.upside_down ? 4 : 0));
  // Zero, negative and NaN heights all fail the comparison and are written as 2.5, so the group
  // holds a positive height.
  w.write_double(42, r.last_height > 0.0 ? r.last_height : 2.5);
  w.write_string(3, r.font_file);
  w.write_string(4, r.big_font_file);
  // The font family has no group of its own and travels as extended data of "ACAD". It is trimmed
  // first, so a family of only spaces counts as none. In that case nothing is written here and a
  // stored "ACAD" entry goes out unchanged. Extended data has to follow all ordinary groups of the
  // record, hence its place after group 4.
  const std::string_view family = vorn::trim_unicode_space(r.font_family);
  if (!family.empty()) {
    w.write_string(1001, "ACAD");
    w.write_string(1000, family);
    w.write_i32(1071, r.font_flags);
  }
  // A stored "ACAD" application would repeat the family just written, so it is left out then.
  write_annotative_record_xdata(c, document, r.handle, r.annotative, family.empty() ? "" : "ACAD");
}

void write_view(SectionWriterContext& c, const CadDocument& document, const ViewRecord& r, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "VIEW", r.handle, owner, "AcDbViewTableRecord");
  w.write_string(2, r.name);
  // Bit 1 marks a paper space view and is added to the shared bits: a referenced paper space view
  // gives 1 + 64 = 65.
  w.write_i16(70, (r.paper_space ? 1 : 0) + standard_flags(r.xref_dependent, r.xref_resolved, r.referenced));
  w.write_double(40, r.height);
  w.write_point2d(10, r.center.x, r.center.y);
  w.write_double(41, r.width);
  w.write_point3d(11, r.view_direction.x, r.view_direction.y, r.view_direction.z);
  w.write_point3d(12, r.target.x, r.target.y, r.target.z);
  w.write_double(42, r.lens_length);
  w.write_double(43, r.front_clip);
  w.write_double(44, r.back_clip);
  w.write_double(50, r.twist * kDegreesPerRadian);
  w.write_i16(71, (r.perspective ? 1 : 0) + (r.front_clip_on ? 2 : 0) + (r.back_clip_on ? 4 : 0) +
                      (r.front_clip_not_at_eye ? 16 : 0));
  if (c.at_least(DwgVersion::AC1015)) {
    w.write_i16(72, r.ucs_associated ? 1 : 0);
    w.write_byte(281, r.render_mode);
    // Group 72 announces whether a UCS belongs to the view. The origin, axes, elevation and UCS
    // links follow only when it is 1, unlike in VPORT, where the UCS groups depend on the version
    // alone.
    if (r.ucs_associated) {
      w.write_point3d(110, r.ucs_origin.x, r.ucs_origin.y, r.ucs_origin.z);
      w.write_point3d(111, r.ucs_x_axis.x, r.ucs_x_axis.y, r.ucs_x_axis.z);
      w.write_point3d(112, r.ucs_y_axis.x, r.ucs_y_axis.y, r.ucs_y_axis.z);
      w.write_double(146, r.ucs_elevation);
      w.write_i16(79, r.orthographic_type);
      if (r.named_ucs_handle != 0) w.write_handle(345, r.named_ucs_handle);
      if (r.base_ucs_handle != 0) w.write_handle(346, r.base_ucs_handle);
    }
  }
  if (c.at_least(DwgVersion::AC1021)) {
    w.write_i16(73, r.camera_plottable ? 1 : 0);
    if (r.background_handle != 0) w.write_handle(332, r.background_handle);
    if (r.live_section_handle != 0) w.write_handle(334, r.live_section_handle);
    if (r.visual_style_handle != 0) w.write_handle(348, r.visual_style_handle);
    if (r.sun_handle != 0) w.write_handle(361, r.sun_handle);
    write_lighting(w, r);
  }
  write_record_xdata(c, document, r.handle, {});
}

void write_ucs(SectionWriterContext& c, const CadDocument& document, const UcsRecord& r, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "UCS", r.handle, owner, "AcDbUCSTableRecord");
  w.write_string(2, r.name);
  w.write_i16(70, standard_flags(r.xref_dependent, r.xref_resolved, r.referenced));
  w.write_point3d(10, r.origin.x, r.origin.y, r.origin.z);
  w.write_point3d(11, r.x_axis.x, r.x_axis.y, r.x_axis.z);
  w.write_point3d(12, r.y_axis.x, r.y_axis.y, r.y_axis.z);
  if (c.at_least(DwgVersion::AC1015)) {
    w.write_i16(71, r.orthographic_type);
    w.write_i16(79, r.value_79);
    w.write_double(146, r.elevation);
    if (r.base_ucs_handle != 0) w.write_handle(346, r.base_ucs_handle);
  }
  write_record_xdata(c, document, r.handle, {});
}

// Symbol names lose control characters and the characters DXF names cannot hold.
std::string sanitize_symbol_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The unsigned cast matters: with a signed char, the bytes of multi-byte UTF-8 characters
    // would be negative and pass for control characters in the test below.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127) continue;
    // U+0080..U+009F arrive in UTF-8 as C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      // Skips the second byte of the pair, with the loop's own increment moving past it. Both
      // bytes must go together, as dropping one would leave broken UTF-8. Other characters led by
      // C2, such as C2 A0, do not match the range and are kept.
      ++i;
      continue;
    }
    // Forbidden characters are dropped, not replaced, so "A|B*" becomes "AB". Letter case and
    // spaces stay as they are.
    if (std::string_view("\"*,/:;<=>?\\`|").find(static_cast<char>(c)) != std::string_view::npos) continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

void write_appid_record(SectionWriterContext& c, const CadDocument& document, std::string_view name,
                        std::uint64_t handle, std::uint64_t owner) {
  const std::string cleaned = sanitize_symbol_name(name);
  // A name made up only of removed characters leaves nothing to register, so the record is skipped
  // before its first group is written.
  if (cleaned.empty()) return;
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "APPID", handle, owner, "AcDbRegAppTableRecord");
  w.write_string(2, cleaned);
  w.write_i16(70, 0);
  write_record_xdata(c, document, handle, {});
}

void write_dimstyle(SectionWriterContext& c, const CadDocument& document, const DimStyleRecord& r,
                    std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  const bool r2000 = c.at_least(DwgVersion::AC1015);
  w.write_string(0, "DIMSTYLE");
  // The handle goes under group 105 because group 5 holds a dimension block name in this record,
  // as the files before AC1015 show below. This is why the record writes its head itself instead
  // of calling record_head.
  w.write_handle(105, r.handle);
  write_extension_dictionary_group(c, document, r.handle);
  w.write_handle(330, owner);
  w.write_string(100, "AcDbSymbolTableRecord");
  w.write_string(100, "AcDbDimStyleTableRecord");
  w.write_string(2, r.name);
  w.write_i16(70, standard_flags(r.xref_dependent, r.xref_resolved, r.referenced));
  // The text "<>" alone stands for the plain measured value, so it is treated like an empty string
  // and not written.
  if (!r.dimpost.empty() && r.dimpost != "<>") w.write_string(3, r.dimpost);
  if (!r.dimapost.empty()) w.write_string(4, r.dimapost);
  // Arrow blocks are given by name before AC1015 and by handle from then on, in groups 341 to 344
  // further down. A file gets one form or the other.
  if (!r2000) {
    if (!r.dimblk_name.empty()) w.write_string(5, r.dimblk_name);
    if (!r.dimblk1_name.empty()) w.write_string(6, r.dimblk1_name);
    if (!r.dimblk2_name.empty()) w.write_string(7, r.dimblk2_name);
  }
  w.write_double(40, r.dimscale);
  w.write_double(41, r.dimasz);
  w.write_double(42, r.dimexo);
  w.write_double(43, r.dimdli);
  w.write_double(44, r.dimexe);
  w.write_double(45, r.dimrnd);
  w.write_double(46, r.dimdle);
  w.write_double(47, r.dimtp);
  w.write_double(48, r.dimtm);
  if (r.dimfxl != 1.0) w.write_double(49, r.dimfxl);
  // The constant is 45 degrees in radians, and that value is left out. Others are converted first
  // and then limited to 5 to 90 degrees: 0.05 radians, about 2.9 degrees, is written as 5.
  if (r.dimjogang != 0.7853981633974483) w.write_double(50, std::clamp(r.dimjogang * kDegreesPerRadian, 5.0, 90.0));
  w.write_double(140, r.dimtxt);
  w.write_double(141, r.dimcen);
  w.write_double(142, r.dimtsz);
  w.write_double(143, r.dimaltf);
  w.write_double(144, r.dimlfac);
  w.write_double(145, r.dimtvp);
  w.write_double(146, r.dimtfac);
  w.write_double(147, r.dimgap);
  if (r.dimaltrnd != 0.0) w.write_double(148, r.dimaltrnd);
  if (c.at_least(DwgVersion::AC1021) && r.dimtfill != 0) {
    w.write_i16(69, r.dimtfill);
    // This is the second group 70 of the record, after the standard flags near the top. It carries
    // the fill colour and is written only together with a nonzero fill mode in group 69.
    w.write_i16(70, r.dimtfillclr);
  }
  w.write_i16(71, r.dimtol);
  w.write_i16(72, r.dimlim);
  w.write_i16(73, r.dimtih);
  w.write_i16(74, r.dimtoh);
  w.write_i16(75, r.dimse1);
  w.write_i16(76, r.dimse2);
  w.write_i16(77, r.dimtad);
  w.write_i16(78, r.dimzin);
  w.write_i16(79, r.dimazin);
  if (r.dimarcsym != 0) w.write_i32(90, r.dimarcsym);
  w.write_i16(170, r.dimalt);
  w.write_i16(171, r.dimaltd);
  w.write_i16(172, r.dimtofl);
  w.write_i16(173, r.dimsah);
  w.write_i16(174, r.dimtix);
  w.write_i16(175, r.dimsoxd);
  w.write_i16(176, r.dimclrd);
  w.write_i16(177, r.dimclre);
  w.write_i16(178, r.dimclrt);
  w.write_i16(179, r.dimadec);
  if (!r2000) w.write_i16(270, r.dimunit);
  w.write_i16(271, r.dimdec);
  w.write_i16(272, r.dimtdec);
  w.write_i16(273, r.dimaltu);
  w.write_i16(274, r.dimalttd);
  w.write_i16(275, r.dimaunit);
  w.write_i16(276, r.dimfrac);
  w.write_i16(277, r.dimlunit);
  w.write_i16(278, r.dimdsep);
  w.write_i16(279, r.dimtmove);
  w.write_i16(280, r.dimjust);
  w.write_i16(281, r.dimsd1);
  w.write_i16(282, r.dimsd2);
  w.write_i16(283, r.dimtolj);
  w.write_i16(284, r.dimtzin);
  w.write_i16(285, r.dimaltz);
  w.write_i16(286, r.dimalttz);
  w.write_i16(288, r.dimupt);
  if (!r2000) w.write_i16(287, r.dimfit);
  if (r2000) w.write_i16(289, r.dimatfit);
  // Both switches are written only when they are on, so a missing group means off. Each also needs
  // its own minimum version.
  if (c.at_least(DwgVersion::AC1021) && r.dimfxlon) w.write_bool(290, true);
  if (c.at_least(DwgVersion::AC1024) && r.dimtxtdirection) w.write_bool(295, true);
  if (r.dimtxsty != 0) w.write_handle(340, r.dimtxsty);
  if (r2000) {
    if (r.dimldrblk != 0) w.write_handle(341, r.dimldrblk);
    if (r.dimblk != 0) w.write_handle(342, r.dimblk);
    if (r.dimblk1 != 0) w.write_handle(343, r.dimblk1);
    if (r.dimblk2 != 0) w.write_handle(344, r.dimblk2);
  }
  if (c.at_least(DwgVersion::AC1021)) {
    if (r.dimltype != 0) w.write_handle(345, r.dimltype);
    if (r.dimltex1 != 0) w.write_handle(346, r.dimltex1);
    if (r.dimltex2 != 0) w.write_handle(347, r.dimltex2);
  }
  if (r2000) {
    w.write_i16(371, r.dimlwd);
    w.write_i16(372, r.dimlwe);
  }
  write_annotative_record_xdata(c, document, r.handle, r.annotative);
}

// The record's stored extended data holds a "DesignCenter Data" group of the
// "ACAD" application.
bool has_design_center_group(const CadDocument& document, std::uint64_t handle) {
  const ExtendedData* stored = lookup_record_by_handle(document.record_xdata, handle);
  if (stored == nullptr) return false;
  // The search goes on after an "ACAD" record without the text, since the application may occur in
  // several records. Both comparisons are exact, including letter case.
  for (const ExtendedDataRecord& record : *stored) {
    if (record.application != "ACAD") continue;
    for (const ExtendedDataItem& item : record.items) {
      if (item.kind == ExtendedDataItem::Kind::String && item.text == "DesignCenter Data") return true;
    }
  }
  return false;
}

void write_block_record(SectionWriterContext& c, const CadDocument& document, const BlockRecord& r,
                        std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  record_head(c, document, "BLOCK_RECORD", r.handle, owner, "AcDbBlockTableRecord");
  w.write_string(2, r.name);
  w.write_handle(340, r.layout);
  // The list is filtered before the brackets are written, so a block whose inserts are all left
  // out of the export gets no empty group.
  const std::vector<std::uint64_t> references = collect_exported_handles(r.insert_handles, c);
  if (!references.empty()) {
    w.write_string(102, "{BLKREFS");
    for (std::uint64_t handle : references) w.write_handle(331, handle);
    w.write_string(102, "}");
  }
  if (!r.preview.empty()) w.write_binary_pieces(310, r.preview);
  std::vector<ExtendedDataRecord> extra;
  if (c.at_least(DwgVersion::AC1021)) {
    w.write_i16(70, r.insert_units);
    w.write_byte(280, r.explodable ? 1 : 0);
    w.write_i16(281, r.scalable ? 1 : 0);
  } else if (r.insert_units != 0 || has_design_center_group(document, r.handle)) {
    // Before AC1021 the insertion units travel in the "ACAD" extended data.
    extra.emplace_back("ACAD", build_design_center_xdata(static_cast<std::int16_t>(r.insert_units)));
  }
  write_record_xdata(c, document, r.handle, extra);
}

// Common frame of the tables that need nothing between header and first record. The callable
// receives the context, the document, the record and the table's handle as owner. Records go out
// in the order of the table's entries.
template <typename Record, typename Write>
void write_table(SectionWriterContext& c, const CadDocument& document, const Table<Record>& table,
                 std::string_view name, Write write) {
  write_table_header(c, document, name, table.size(), table.handle);
  for (const auto& entry : table.entries()) write(c, document, entry.second, table.handle);
  c.writer.write_string(0, "ENDTAB");
}

}  // namespace

// Closes a record with its extended data, so it must be the last call for that record. Without
// extra entries the stored data is written as it is, or nothing if there is none. Otherwise the
// extras are merged into a copy, leaving the document unchanged, and entries of other applications
// stay in the output.
void write_record_xdata(SectionWriterContext& c, const CadDocument& document, std::uint64_t handle,
                        const std::vector<ExtendedDataRecord>& extra) {
  const ExtendedData* stored = lookup_record_by_handle(document.record_xdata, handle);
  if (extra.empty()) {
    if (stored != nullptr) write_xdata(c, *stored);
    return;
  }
  ExtendedData merged = stored != nullptr ? *stored : ExtendedData{};
  for (const ExtendedDataRecord& record : extra) merged.upsert_group(record);
  write_xdata(c, merged);
}

namespace {

void write_text_style_table(SectionWriterContext& c, const CadDocument& document) {
  write_table(c, document, document.text_styles, "STYLE", write_style);
}

void write_view_table(SectionWriterContext& c, const CadDocument& document) {
  write_table(c, document, document.views, "VIEW", write_view);
}

void write_ucs_table(SectionWriterContext& c, const CadDocument& document) {
  write_table(c, document, document.ucss, "UCS", write_ucs);
}

// APPID: "ACAD" first, then the others in table order, then the loft record.
void write_appid_table(SectionWriterContext& c, const CadDocument& document) {
  const Table<AppIdRecord>& apps = document.app_ids;
  // The loft record comes in addition to the table's own entries, so the count grows by one when
  // its handle is set.
  write_table_header(c, document, "APPID", apps.size() + (c.loft_appid_handle ? 1 : 0), apps.handle);
  const auto is_acad = [](const AppIdRecord& record) { return equals_ignoring_ascii_case(record.name, "ACAD"); };
  // Two passes over the same entries put "ACAD" in front without sorting or copying the table. The
  // name is compared without regard to ASCII case, so "acad" goes first as well, and the others
  // keep their relative order.
  for (const auto& entry : apps.entries()) {
    if (is_acad(entry.second)) write_appid_record(c, document, entry.second.name, entry.second.handle, apps.handle);
  }
  for (const auto& entry : apps.entries()) {
    if (!is_acad(entry.second)) write_appid_record(c, document, entry.second.name, entry.second.handle, apps.handle);
  }
  if (c.loft_appid_handle) {
    write_appid_record(c, document, "QUORVANE_LOFT_REFERENCES", *c.loft_appid_handle, apps.handle);
  }
  c.writer.write_string(0, "ENDTAB");
}

void write_dimstyle_table(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  const Table<DimStyleRecord>& dims = document.dim_styles;
  write_table_header(c, document, "DIMSTYLE", dims.size(), dims.handle);
  // These two groups stand between the header and the first record, which is why this table does
  // not go through write_table. The count is repeated here under group 71.
  if (c.at_least(DwgVersion::AC1015)) {
    w.write_string(100, "AcDbDimStyleTable");
    w.write_i16(71, static_cast<std::int64_t>(dims.size()));
  }
  for (const auto& entry : dims.entries()) write_dimstyle(c, document, entry.second, dims.handle);
  w.write_string(0, "ENDTAB");
}

void write_block_record_table(SectionWriterContext& c, const CadDocument& document) {
  write_table(c, document, document.block_records, "BLOCK_RECORD", write_block_record);
}

}  // namespace

CadResult<void> write_tables_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "TABLES");
  write_table(c, document, document.vports, "VPORT", write_vport);
  // Worked out before the linetype table is written, although the STYLE table comes later in the
  // file: the search reads the document, not the output. The lambda binds the result, because
  // write_table passes four arguments and write_ltype needs five.
  const std::uint64_t style_fallback = element_style_fallback(document);
  write_table(c, document, document.line_types, "LTYPE",
              [style_fallback](SectionWriterContext& context, const CadDocument& doc, const LineTypeRecord& record,
                               std::uint64_t owner) { write_ltype(context, doc, record, owner, style_fallback); });
  write_table(c, document, document.layers, "LAYER", write_layer);
  write_text_style_table(c, document);
  write_view_table(c, document);
  write_ucs_table(c, document);
  write_appid_table(c, document);
  write_dimstyle_table(c, document);
  write_block_record_table(c, document);
  w.write_string(0, "ENDSEC");
  // The steps above do not check for errors one by one. The context's status, read after the last
  // group, is what reports the outcome to the caller.
  return c.status();
}

}  // namespace kestrand
