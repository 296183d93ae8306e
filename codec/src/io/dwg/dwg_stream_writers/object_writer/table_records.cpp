// The symbol-table records of a DWG object section: layers, text styles,
// linetypes, views, UCSs, viewports, registered applications, dimension
// styles and viewport entity headers, table by table in table order.
#include <algorithm>
#include <cmath>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/typeface_eed.h"
#include "support/eed_codec.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

// Turns the document's symbol tables into object records, one record per table entry. Each table's
// function works on copies of its entries and follows one path per entry: write_common_object_data
// opens the record, the fields go to the main, text and handle streams, and finish_object_record
// closes it. Fields carry no tags, so within each stream the order of the writes is the layout,
// and a field tied to a version has to be gated alike wherever it has parts in two streams.
// write_table_records is the entry point and runs the tables in sequence; write_dimstyle_records
// is declared here for that sequence but has no body here.
void write_dimstyle_records(DwgObjectWriter& writer);

namespace {

// Returns the entries in the table's own iteration order. Because they are copies, a caller may
// reorder them, as write_app_id_records does, or shorten them, as write_linetype_records does, and
// the document stays unchanged.
template <class Record>
std::vector<Record> clone_table_records(const Table<Record>& table) {
  std::vector<Record> records;
  records.reserve(table.size());
  for (const auto& [key, record] : table) records.push_back(record);
  return records;
}

// The xref head of LAYER, STYLE, LTYPE and APPID records: the 64-flag and the
// xref index are 0; from AC1021 one BS.
void write_plain_entry_head(DwgObjectWriter& writer, bool xref_dependent) {
  BitWriter& main = writer.main();
  if (writer.version_class <= 3) {
    main.write_bit(false);
    main.write_bit_short(0);
    main.write_bit(xref_dependent);
  } else {
    // The newer layout folds the three fields into one short: a dependent entry writes 256 alone,
    // where the older branch writes 0, 0 and 1.
    main.write_bit_short(xref_dependent ? 256 : 0);
  }
}

// The head of VIEW, UCS and VPORT records.
void write_entry_head(DwgObjectWriter& writer, bool referenced, bool xref_resolved, bool xref_dependent) {
  BitWriter& main = writer.main();
  if (writer.version_class <= 3) {
    main.write_bit(referenced);
    main.write_bit_short(xref_resolved ? 256 : 0);
    main.write_bit(xref_dependent);
  } else {
    main.write_bit_short(xref_resolved || xref_dependent ? 256 : 0);
  }
}

// The overload is picked by the field's declared type: a Point3 goes out as three bit doubles, a
// Point2 as two raw doubles. Changing the type of a point in a record struct therefore changes the
// file layout without any edit here.
void write_table_point(BitWriter& main, const Point3& p) { main.write_bd_point(p.x, p.y, p.z); }
void write_table_point(BitWriter& main, const Point2& p) { main.write_2rd(p.x, p.y); }

// Tells the EED builders which string form to use. linetype_text_area switches to two-byte text at
// the same class, so the two limits must move together.
bool unicode_of(const DwgObjectWriter& writer) { return writer.version_class >= 4; }

// Puts the code byte first and then the value, low byte first, whatever the host's byte order.
// Code 0x47 with 0x020000FF gives 47 FF 00 00 02.
std::vector<std::uint8_t> little_endian_word(std::uint8_t code, std::uint32_t value) {
  return {code, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// -- LAYER -----------------------------------------------------------------------

RawEedBlocks layer_eed_blocks(const DwgObjectWriter& writer, const LayerRecord& layer) {
  const CadDocument& document = *writer.document;
  RawEedBlocks blocks;
  if (const AppIdRecord* app = document.app_ids.get("AcCmTransparency")) {
    const auto stored = lookup_extended_data(document, writer.version, layer.handle, "AcCmTransparency",
                                             writer.layer_names_by_handle.get());
    // Only an Int32 item counts as a stored value; stored data without one is treated as if there
    // were none.
    const bool stored_value = stored && std::any_of(stored->begin(), stored->end(), [](const ExtendedDataItem& item) {
                                return item.kind == ExtendedDataItem::Kind::Int32;
                              });
    const bool opaque = layer.transparency_kind == 2 && layer.transparency_value == 0;
    // An opaque layer needs no block, but one that already stored a value keeps its block, now
    // with the opaque value. Any other layer gets one regardless.
    if (!opaque || stored_value) {
      // Stays 0 for a transparency kind other than 1 or 2.
      std::uint32_t value = 0;
      if (layer.transparency_kind == 1) value = 0x01000000;
      // The low byte holds opacity, the inverse of the model's transparency: 0 becomes 0x020000FF,
      // and 127 becomes 0x02000080.
      if (layer.transparency_kind == 2) value = 0x02000000u + (255u - layer.transparency_value);
      blocks.push_back({app->handle, little_endian_word(0x47, value)});
    }
  }
  if (const AppIdRecord* app = document.app_ids.get("AcAecLayerStandard")) {
    const auto stored = lookup_extended_data(document, writer.version, layer.handle, "AcAecLayerStandard",
                                             writer.layer_names_by_handle.get());
    const auto strings = stored ? std::count_if(stored->begin(), stored->end(),
                                                [](const ExtendedDataItem& item) {
                                                  return item.kind == ExtendedDataItem::Kind::String;
                                                })
                                : 0;
    // The block has two strings with the description second, so two stored strings show that the
    // layer had such a block. It is then written again even if the description is now empty.
    if (!layer.description.empty() || strings >= 2) {
      const std::vector<ExtendedDataItem> items = {ExtendedDataItem::string(""),
                                                   ExtendedDataItem::string(layer.description)};
      blocks.push_back(
          {app->handle, write_eed(unicode_of(writer), items, writer.code_page, writer.code_page_number)});
    }
  }
  return blocks;
}

void write_layer_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  for (const LayerRecord& layer : clone_table_records(document.layers)) {
    write_common_object_data(writer, 51, layer.handle, document.layers.handle, {}, 0, false, std::nullopt,
                             layer_eed_blocks(writer, layer), false);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(layer.name);
    write_plain_entry_head(writer, layer.xref_dependent);
    // This class stores four separate bits and has no place for the plot flag or the line weight,
    // so both are dropped from the record.
    if (writer.version_class == 1) {
      main.write_bit(layer.frozen);
      main.write_bit(layer.off);
      main.write_bit(layer.frozen_in_new_viewports);
      main.write_bit(layer.locked);
    } else {
      // The line weight index sits above the five flag bits. A locked, plotting layer with index 3
      // gives 8 + 16 + 96 = 120.
      const std::uint16_t flags = static_cast<std::uint16_t>(
          (layer.frozen ? 1 : 0) | (layer.off ? 2 : 0) | (layer.frozen_in_new_viewports ? 4 : 0) |
          (layer.locked ? 8 : 0) | (layer.plot ? 16 : 0) | (line_weight_dwg_index(layer.line_weight) << 5));
      main.write_bit_short(static_cast<std::int16_t>(flags));
    }
    writer.streams.write_named_color(layer.color, layer.color_name, layer.color_book);
    BitWriter& refs = writer.handles();
    refs.write_handle_reference(5, layer.xref_block_handle);
    if (writer.version_class >= 2) refs.write_handle_reference(5, layer.plot_style_handle);
    // The slot is written even when the material is absent or will not be in the output. A 0
    // avoids a reference to a missing object and keeps the handles after it in position.
    if (writer.version_class >= 4) {
      const bool written = layer.material_handle != 0 && has_output_record(writer, layer.material_handle);
      refs.write_handle_reference(5, written ? layer.material_handle : 0);
    }
    // The layer names its linetype, and the handle is looked up at write time. A name that is not
    // in the table gives 0.
    const LineTypeRecord* linetype = document.line_types.get(layer.line_type);
    refs.write_handle_reference(5, linetype ? linetype->handle : 0);
    // Tested on the exact version rather than the class. It comes after the linetype handle and is
    // always 0.
    if (version_at_least(writer.version, DwgVersion::AC1027)) refs.write_handle_reference(5, 0);
    finish_object_record(writer, layer.handle);
  }
}

// -- STYLE -----------------------------------------------------------------------

void write_text_style_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  for (const TextStyleRecord& style : clone_table_records(document.text_styles)) {
    RawEedBlocks blocks;
    if (auto annotative = annotative_extended_data(writer, style.handle, style.annotative)) {
      blocks.push_back(std::move(*annotative));
    }
    // Trimming comes before the test, so a family made only of spaces produces no typeface block.
    const std::string family(vorn::trim_ascii_space(style.font_family));
    if (!family.empty()) {
      if (const AppIdRecord* acad = document.app_ids.get("ACAD")) {
        blocks.push_back({acad->handle, build_typeface_eed(unicode_of(writer), family, style.font_flags)});
      }
    }
    // The blocks are moved into the record here, so everything that adds to them has to come
    // earlier.
    write_common_object_data(writer, 53, style.handle, document.text_styles.handle, {}, 0, false, std::nullopt,
                             std::move(blocks), false);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(style.name);
    write_plain_entry_head(writer, style.xref_dependent);
    main.write_bit(style.shape_file);
    main.write_bit(style.vertical);
    main.write_bit_double(style.fixed_height);
    main.write_bit_double(style.width_factor);
    main.write_bit_double(style.oblique_angle);
    // Both effects share one byte: backwards alone gives 2, upside down alone 4, both together 6.
    main.write_raw_char(static_cast<std::uint8_t>((style.backwards ? 2 : 0) | (style.upside_down ? 4 : 0)));
    // A last height of zero or less, or one that is not a number, fails the comparison and is
    // written as 2.5.
    main.write_bit_double(style.last_height > 0.0 ? style.last_height : 2.5);
    writer.text().write_variable_text(style.font_file);
    writer.text().write_variable_text(style.big_font_file);
    writer.handles().write_handle_reference(5, style.xref_block_handle);
    finish_object_record(writer, style.handle);
  }
}

// -- LTYPE -----------------------------------------------------------------------

struct LinetypeTextArea {
  // The shared text block written after the elements. It is empty when the newer layout has no
  // text to hold.
  std::vector<std::uint8_t> bytes;
  // One entry per element at the same index: a shape number, a byte offset into `bytes`, or 0.
  std::vector<std::int16_t> codes;
};

// Packs the texts of all elements into one zero-filled block and records where each begins. It
// runs before the elements are written, because each element carries its offset while the block
// itself follows the last element.
LinetypeTextArea linetype_text_area(const DwgObjectWriter& writer, const std::vector<LineTypeElement>& elements) {
  LinetypeTextArea area;
  const bool any_text = std::any_of(elements.begin(), elements.end(), [](const LineTypeElement& element) {
    return std::holds_alternative<std::string>(element.shape_or_text);
  });
  // The older layout has the 256-byte area in every record, with or without text. The newer one
  // has 512 bytes, and only when some element holds a text.
  if (writer.version_class <= 3) {
    area.bytes.assign(256, 0);
  } else if (any_text) {
    area.bytes.assign(512, 0);
  }
  // In class 1 the first text starts at byte 1 and byte 0 stays zero; in later classes it starts
  // at byte 0.
  std::size_t position = writer.version_class == 1 ? 1 : 0;
  for (const LineTypeElement& element : elements) {
    std::int16_t code = 0;
    if (const auto* shape = std::get_if<LineTypeElement::Shape>(&element.shape_or_text)) code = shape->number;
    if (const auto* text = std::get_if<std::string>(&element.shape_or_text)) {
      if (!area.bytes.empty() && !text->empty()) {
        std::vector<std::uint8_t> encoded;
        std::size_t terminator = 1;
        if (writer.version_class <= 3) {
          encoded = encode_code_page_text(*text, writer.code_page);
        } else {
          // UTF-16 units are stored low byte first and closed by a two-byte zero, so offsets count
          // bytes and not characters.
          terminator = 2;
          for (char16_t unit : vorn::utf8_to_u16(*text)) {
            encoded.push_back(static_cast<std::uint8_t>(unit));
            encoded.push_back(static_cast<std::uint8_t>(unit >> 8));
          }
        }
        // The terminator must fit too, though it is never copied: the area is already zero, and
        // skipping over it is enough. In class 2, "GAS" at 0 takes 3 + 1 bytes and the next text
        // starts at 4; in class 4 it takes 6 + 2 and the next starts at 8. A text that does not
        // fit leaves `position` alone, so a shorter one after it can still be placed.
        if (position + encoded.size() + terminator <= area.bytes.size()) {
          std::copy(encoded.begin(), encoded.end(), area.bytes.begin() + static_cast<std::ptrdiff_t>(position));
          code = static_cast<std::int16_t>(position);
          position += encoded.size() + terminator;
        }
      }
    }
    // Pushed for every element, with or without text, since write_linetype_records indexes the
    // codes by element.
    area.codes.push_back(code);
  }
  return area;
}

// The low three bits are rebuilt from what the element holds now, and the higher bits of raw_flags
// pass through. For a shape with absolute rotation, raw flags of 10 lose the 2, keep the 8 and
// gain 1 and 4, giving 13. A plain element returns 0 and drops its raw flags entirely.
std::int16_t linetype_element_flags(const LineTypeElement& element) {
  if (std::holds_alternative<std::monostate>(element.shape_or_text)) return 0;
  std::int16_t flags = static_cast<std::int16_t>((element.raw_flags & ~7) | (element.absolute_rotation ? 1 : 0));
  flags |= 4;
  if (std::holds_alternative<std::string>(element.shape_or_text)) flags |= 2;
  return flags;
}

void write_linetype_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  // Taken by value because the element list may be shortened below.
  for (LineTypeRecord linetype : clone_table_records(document.line_types)) {
    write_common_object_data(writer, 57, linetype.handle, document.line_types.handle, {}, 0, false, std::nullopt,
                             {}, false);
    // The element count is one byte: a longer pattern is cut to 255 elements.
    if (linetype.elements.size() > 255) linetype.elements.resize(255);
    // Has to follow the cut, so that dropped elements take no room in the text area and the codes
    // match the elements written.
    const LinetypeTextArea area = linetype_text_area(writer, linetype.elements);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(linetype.name);
    // Linetypes hold the dependency as bit 16 of their flags, not as a separate field like layers
    // and text styles.
    write_plain_entry_head(writer, (linetype.flags & 16) != 0);
    writer.text().write_variable_text(linetype.description);
    main.write_bit_double(linetype.pattern_length);
    main.write_raw_char(65);
    main.write_raw_char(static_cast<std::uint8_t>(linetype.elements.size()));
    for (std::size_t i = 0; i < linetype.elements.size(); ++i) {
      const LineTypeElement& element = linetype.elements[i];
      // A plain dash or gap writes neutral values (no offset, scale 1, no rotation) whatever is
      // left in its fields, so stale shape data never reaches the file.
      const bool plain = std::holds_alternative<std::monostate>(element.shape_or_text);
      main.write_bit_double(element.length);
      main.write_bit_short(area.codes[i]);
      main.write_raw_double(plain ? 0.0 : element.offset_x);
      main.write_raw_double(plain ? 0.0 : element.offset_y);
      main.write_bit_double(plain ? 1.0 : element.scale);
      main.write_bit_double(plain ? 0.0 : element.rotation);
      main.write_bit_short(linetype_element_flags(element));
    }
    main.write_raw_bytes(area.bytes);
    writer.handles().write_handle_reference(5, linetype.xref_block_handle);
    // The handle stream repeats the element loop: one style handle per element, 0 for a plain one.
    // Skipping the plain ones would shift the styles of those that follow.
    for (const LineTypeElement& element : linetype.elements) {
      const bool plain = std::holds_alternative<std::monostate>(element.shape_or_text);
      writer.handles().write_handle_reference(5, plain ? 0 : element.style_handle);
    }
    finish_object_record(writer, linetype.handle);
  }
}

// -- VIEW and UCS -------------------------------------------------------------------

void write_view_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  const DwgVersionClass family = writer.version_class;
  for (const ViewRecord& view : clone_table_records(document.views)) {
    write_common_object_data(writer, 61, view.handle, document.views.handle, {}, 0, false, std::nullopt, {}, false);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(view.name);
    write_entry_head(writer, view.referenced, view.xref_resolved, view.xref_dependent);
    main.write_bit_double(view.height);
    main.write_bit_double(view.width);
    main.write_2rd(view.center.x, view.center.y);
    write_table_point(main, view.target);
    write_table_point(main, view.view_direction);
    main.write_bit_double(view.twist);
    main.write_bit_double(view.lens_length);
    main.write_bit_double(view.front_clip);
    main.write_bit_double(view.back_clip);
    main.write_bit(view.perspective);
    main.write_bit(view.front_clip_on);
    main.write_bit(view.back_clip_on);
    // Set when the front clip is at the eye, as the reader takes it.
    main.write_bit(!view.front_clip_not_at_eye);
    if (family >= 2) main.write_raw_char(view.render_mode);
    if (family >= 4) {
      main.write_bit(view.default_lighting_on);
      main.write_raw_char(static_cast<std::uint8_t>(view.default_lighting_type));
      main.write_bit_double(view.brightness);
      main.write_bit_double(view.contrast);
      main.write_cmc_color(view.ambient_color);
    }
    main.write_bit(view.paper_space);
    // One condition governs both the UCS values here and the UCS handles further down, so the two
    // streams agree. In class 1 neither the association bit nor the values are written, even for a
    // view with a UCS.
    const bool ucs = family >= 2 && view.ucs_associated;
    if (family >= 2) main.write_bit(view.ucs_associated);
    if (ucs) {
      write_table_point(main, view.ucs_origin);
      write_table_point(main, view.ucs_x_axis);
      write_table_point(main, view.ucs_y_axis);
      main.write_bit_double(view.ucs_elevation);
      main.write_bit_short(view.orthographic_type);
    }
    if (family >= 4) main.write_bit(view.camera_plottable);
    BitWriter& refs = writer.handles();
    refs.write_handle_reference(5, view.xref_block_handle);
    if (family >= 4) {
      refs.write_handle_reference(4, view.background_handle);
      refs.write_handle_reference(5, view.visual_style_handle);
      refs.write_handle_reference(3, view.sun_handle);
    }
    if (ucs) {
      // Base UCS first, then named, as in write_ucs_records; write_vport_records has them the
      // other way round.
      refs.write_handle_reference(5, view.base_ucs_handle);
      refs.write_handle_reference(5, view.named_ucs_handle);
    }
    // Comes after the optional UCS handles, so its position depends on whether the view has a UCS.
    if (family >= 4) refs.write_handle_reference(4, view.live_section_handle);
    finish_object_record(writer, view.handle);
  }
}

void write_ucs_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  for (const UcsRecord& ucs : clone_table_records(document.ucss)) {
    write_common_object_data(writer, 63, ucs.handle, document.ucss.handle, {}, 0, false, std::nullopt, {}, false);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(ucs.name);
    write_entry_head(writer, ucs.referenced, ucs.xref_resolved, ucs.xref_dependent);
    write_table_point(main, ucs.origin);
    write_table_point(main, ucs.x_axis);
    write_table_point(main, ucs.y_axis);
    // These three values pair with the two UCS handles below, and both are limited to class 2 and
    // up. Class 1 holds just the origin and the two axes.
    if (writer.version_class >= 2) {
      main.write_bit_double(ucs.elevation);
      main.write_bit_short(ucs.value_79);
      main.write_bit_short(ucs.orthographic_type);
    }
    writer.handles().write_handle_reference(5, ucs.xref_block_handle);
    if (writer.version_class >= 2) {
      writer.handles().write_handle_reference(5, ucs.base_ucs_handle);
      writer.handles().write_handle_reference(5, ucs.named_ucs_handle);
    }
    finish_object_record(writer, ucs.handle);
  }
}

// -- VPORT -------------------------------------------------------------------------

void write_vport_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  const DwgVersionClass family = writer.version_class;
  for (const VPortRecord& vport : clone_table_records(document.vports)) {
    write_common_object_data(writer, 65, vport.handle, document.vports.handle, {}, 0, false, std::nullopt, {},
                             false);
    BitWriter& main = writer.main();
    writer.text().write_variable_text(vport.name);
    write_entry_head(writer, vport.referenced, vport.xref_resolved, vport.xref_dependent);
    main.write_bit_double(vport.view_height);
    // The record stores a width while the model keeps a ratio. A height of 10 with a ratio of 1.5
    // writes 15.
    main.write_bit_double(vport.aspect_ratio * vport.view_height);
    write_table_point(main, vport.view_center);
    write_table_point(main, vport.view_target);
    write_table_point(main, vport.view_direction);
    main.write_bit_double(vport.view_twist);
    main.write_bit_double(vport.lens_length);
    main.write_bit_double(vport.front_clip);
    main.write_bit_double(vport.back_clip);
    main.write_bit(vport.perspective);
    main.write_bit(vport.front_clip_on);
    main.write_bit(vport.back_clip_on);
    // Set when the front clip is at the eye, as the reader takes it.
    main.write_bit(!vport.front_clip_not_at_eye);
    if (family >= 2) main.write_raw_char(vport.render_mode);
    if (family >= 4) {
      main.write_bit(vport.default_lighting_on);
      main.write_raw_char(static_cast<std::uint8_t>(vport.default_lighting_type));
      main.write_bit_double(vport.brightness);
      main.write_bit_double(vport.contrast);
      main.write_cmc_color(vport.ambient_color);
    }
    write_table_point(main, vport.lower_left);
    write_table_point(main, vport.upper_right);
    main.write_bit(vport.ucs_follow);
    main.write_bit_short(vport.circle_zoom_percent);
    main.write_bit(vport.fast_zoom);
    main.write_bit(vport.ucs_icon_on);
    main.write_bit(vport.ucs_icon_at_origin);
    main.write_bit(vport.grid_on);
    write_table_point(main, vport.grid_spacing);
    main.write_bit(vport.snap_on);
    main.write_bit(vport.snap_style);
    main.write_bit_short(vport.snap_isopair);
    main.write_bit_double(vport.snap_rotation);
    write_table_point(main, vport.snap_base);
    write_table_point(main, vport.snap_spacing);
    // Unlike a view, a viewport has no association bit in front of its UCS: from class 2 on the
    // values are always written, and so are the two handles below.
    if (family >= 2) {
      main.write_bit(vport.aux_flag);
      main.write_bit(vport.ucs_per_viewport);
      write_table_point(main, vport.ucs_origin);
      write_table_point(main, vport.ucs_x_axis);
      write_table_point(main, vport.ucs_y_axis);
      main.write_bit_double(vport.elevation);
      main.write_bit_short(vport.orthographic_type);
    }
    if (family >= 4) {
      // Four grid switches packed into one short. Beyond limits together with subdivision gives 1
      // + 4 = 5.
      main.write_bit_short(static_cast<std::int16_t>(
          (vport.grid_beyond_limits ? 1 : 0) | (vport.adaptive_grid ? 2 : 0) | (vport.grid_subdivision ? 4 : 0) |
          (vport.grid_follows_dynamic_ucs ? 8 : 0)));
      main.write_bit_short(vport.major_grid_lines);
    }
    BitWriter& refs = writer.handles();
    refs.write_handle_reference(5, vport.xref_block_handle);
    if (family >= 4) {
      refs.write_handle_reference(4, vport.background_handle);
      refs.write_handle_reference(5, vport.visual_style_handle);
      refs.write_handle_reference(3, vport.sun_handle);
    }
    if (family >= 2) {
      // Named UCS first, then base, the reverse of the order in views and UCS records. Both are
      // handles, so a swap would still read without error but exchange their meaning.
      refs.write_handle_reference(5, vport.named_ucs_handle);
      refs.write_handle_reference(5, vport.base_ucs_handle);
    }
    finish_object_record(writer, vport.handle);
  }
}

// -- APPID and VX ------------------------------------------------------------------

void write_app_id_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  std::vector<AppIdRecord> records = clone_table_records(document.app_ids);
  // Moves ACAD to the front, whatever the case of its letters. All other entries compare as equal,
  // and the stable sort leaves them in table order.
  std::stable_sort(records.begin(), records.end(), [](const AppIdRecord& a, const AppIdRecord& b) {
    return vorn::equals_ignoring_ascii_case(a.name, "ACAD") && !vorn::equals_ignoring_ascii_case(b.name, "ACAD");
  });
  for (const AppIdRecord& app : records) {
    write_common_object_data(writer, 67, app.handle, document.app_ids.handle, {}, 0, false, std::nullopt, {},
                             false);
    // The name passes through sanitize_symbol_name, a step the other tables in these functions do
    // not take.
    writer.text().write_variable_text(sanitize_symbol_name(app.name));
    // Application entries are always written as not dependent, and the xref block handle below is
    // 0 to match.
    write_plain_entry_head(writer, false);
    writer.main().write_raw_char(0);
    writer.handles().write_handle_reference(5, 0);
    finish_object_record(writer, app.handle);
  }
}

void write_vx_records(DwgObjectWriter& writer) {
  // Only classes 1 and 2 get these records; for any other the call returns before a record is
  // opened.
  if (writer.version_class < 1 || writer.version_class > 2) return;
  const CadDocument& document = *writer.document;
  for (const VxRecord& vx : clone_table_records(document.vx_table)) {
    write_common_object_data(writer, 71, vx.handle, document.vx_table.handle, {}, 0, false, std::nullopt, {},
                             false);
    BitWriter& main = writer.main();
    // The name goes directly to the main stream here, while the other tables send theirs through
    // writer.text().
    main.write_variable_text(vx.name);
    // As the reader keeps them: the 64 flag in `referenced`, a resolved
    // external reference (index 256) in dwg_flag_2, the on bit in dwg_flag_1.
    main.write_bit(vx.referenced);
    main.write_bit_short(vx.dwg_flag_2 ? 256 : 0);
    main.write_bit(vx.xref_dependent);
    main.write_bit(vx.dwg_flag_1);
    writer.handles().write_handle_reference(5, vx.xref_block_handle);
    writer.handles().write_handle_reference(4, vx.viewport_entity);
    writer.handles().write_handle_reference(5, vx.vx_link_handle);
    finish_object_record(writer, vx.handle);
  }
}

}  // namespace

// The order of the calls is the order in which the records are produced. Layers and text styles
// can come before the APPID records that their extended data refers to, because those handles are
// read from the document and not from records already written.
void write_table_records(DwgObjectWriter& writer) {
  write_layer_records(writer);
  write_text_style_records(writer);
  write_linetype_records(writer);
  write_view_records(writer);
  write_ucs_records(writer);
  write_vport_records(writer);
  write_app_id_records(writer);
  write_dimstyle_records(writer);
  write_vx_records(writer);
}

}  // namespace kestrand
