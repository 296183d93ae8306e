// LAYER, BLOCK_RECORD and APPID records.
#include "io/dxf/reader/section_reader/table_records.h"

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "io/dwg/record_names.h"
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"
#include "vorn/base/numbers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// A record-level handle text, as delivered: an optional "+", hexadecimal
// digits, at most 64 bits; anything else leaves the field.
void take_record_handle(const DxfPair& pair, std::uint64_t& field) {
  if (const auto handle = vorn::parse_hex_uint64(pair.text)) field = *handle;
}

// The record's next pair; a 0 pair is pushed back and ends the record (none).
CadResult<std::optional<DxfPair>> next_record_pair(DxfPairStream& stream) {
  // The pushed-back 0 pair is what the table loop needs to see the next record or ENDTAB. The end
  // of the stream also gives none, so a record cut short is still stored with what was read.
  std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
  if (pair && pair->code == 0) {
    stream.push_back(std::move(*pair));
    return std::optional<DxfPair>();
  }
  return pair;
}

// The layer values kept in its extended data: transparency and description.
void apply_layer_xdata(const ExtendedData& data, LayerRecord& layer) {
  if (const ExtendedDataRecord* transparency = data.find_app("AcCmTransparency")) {
    for (const ExtendedDataItem& item : transparency->items) {
      // Only the first 32-bit item counts; items of other kinds before it are passed over.
      if (item.kind != ExtendedDataItem::Kind::Int32) continue;
      const auto bits = static_cast<std::uint32_t>(item.integer);
      // The top byte selects the method and the low byte holds the value. 0x0200007F has method 2
      // and low byte 127, so it is stored as kind 2 with 255 - 127 = 128, which turns opacity into
      // transparency. An all-zero item has no method but is stored as kind 2, value 0. Methods not
      // handled here leave the layer as it was.
      const std::uint32_t method = bits >> 24;
      const auto low = static_cast<std::uint8_t>(bits & 0xFFu);
      if (bits == 0) {
        layer.transparency_kind = 2;
        layer.transparency_value = 0;
      } else if (method == 2 || method == 3) {
        layer.transparency_kind = 2;
        layer.transparency_value = static_cast<std::uint8_t>(255u - low);
      } else if (method == 1) {
        layer.transparency_kind = 1;
        layer.transparency_value = low;
      }
      break;
    }
  }
  if (const ExtendedDataRecord* standard = data.find_app("AcAecLayerStandard")) {
    int strings = 0;
    // The description is the second string of the record. It is cleared first, so a record with
    // fewer than two strings leaves it empty.
    layer.description.clear();
    for (const ExtendedDataItem& item : standard->items) {
      if (item.kind != ExtendedDataItem::Kind::String) continue;
      if (++strings == 2) {
        layer.description = item.text;
        break;
      }
    }
  }
}

// Stores a finished layer together with its extension dictionary. The outer optional tells whether
// a dictionary group was read, the inner one whether it held a handle; an entry is made only when
// both are set.
void store_layer(CadDocument& document, DxfSectionReader& reader, LayerRecord layer,
                 const std::optional<std::optional<std::uint64_t>>& dictionary) {
  // Must come before the insert, which moves the layer away, because the map is keyed by the
  // layer's handle.
  if (dictionary && *dictionary) document.record_xdictionaries[layer.handle] = **dictionary;
  document.layers.insert(std::move(layer));
  reader.count_record();
}

// The annotative flag of an "AcadAnnotative" record: set when its last 1070
// item is not 0; a record without items clears it.
std::optional<bool> annotative_flag_of(const ExtendedData& data) {
  const ExtendedDataRecord* record = data.find_app("AcadAnnotative");
  // None means the record is absent and differs from false, so a caller can keep its present
  // value.
  if (record == nullptr) return std::nullopt;
  std::optional<std::int32_t> last;
  for (const ExtendedDataItem& item : record->items) {
    if (item.kind == ExtendedDataItem::Kind::Int16) last = item.integer;
  }
  return last.has_value() && *last != 0;
}

// Applies the extended data of a text style: the annotative flag, then the font family and font
// flags from the "ACAD" record. Without that record both font fields keep the values they had.
void apply_style_xdata(const ExtendedData& data, TextStyleRecord& style) {
  if (const auto annotative = annotative_flag_of(data)) style.annotative = *annotative;
  const ExtendedDataRecord* acad = data.find_app("ACAD");
  if (acad == nullptr) return;
  bool family = false;
  bool flags = false;
  for (const ExtendedDataItem& item : acad->items) {
    // The first string and the first 32-bit item win, in whichever order they come; later ones of
    // the same kind are ignored.
    if (!family && item.kind == ExtendedDataItem::Kind::String) {
      style.font_family = item.text;
      family = true;
    } else if (!flags && item.kind == ExtendedDataItem::Kind::Int32) {
      style.font_flags = item.integer;
      flags = true;
    }
  }
}

// Reads one STYLE record, from after its 0 pair up to the next 0 pair, and adds it to the
// document's text styles. The values set before the loop stand for groups that are missing.
CadResult<void> read_one_style(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  TextStyleRecord style;
  style.name = "Standard";
  style.font_file = "txt";
  style.font_flags = 34;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 2: style.name = std::move(pair->text); break;
      case 3: style.font_file = std::move(pair->text); break;
      case 4: style.big_font_file = std::move(pair->text); break;
      case 5: take_record_handle(*pair, style.handle); break;
      case 40:
        if (const auto value = pair_as_real(*pair)) style.fixed_height = *value;
        break;
      case 41:
        if (const auto value = pair_as_real(*pair)) style.width_factor = *value;
        break;
      case 42:
        if (const auto value = pair_as_real(*pair)) style.last_height = *value;
        break;
      case 50:
        // DXF gives the angle in degrees and the record keeps radians: 15 becomes about 0.2618.
        if (const auto value = pair_as_real(*pair)) style.oblique_angle = *value * kRadiansPerDegree;
        break;
      case 70:
        // The flags are a bit set: 5 is 1 + 4, so it marks a vertical shape file. An unreadable
        // value leaves all three fields alone.
        if (const auto flags = pair_as_int16(*pair)) {
          style.shape_file = (*flags & 1) != 0;
          style.vertical = (*flags & 4) != 0;
          style.xref_dependent = (*flags & 16) != 0;
        }
        break;
      case 71:
        if (const auto flags = pair_as_int16(*pair)) {
          style.backwards = (*flags & 2) != 0;
          style.upside_down = (*flags & 4) != 0;
        }
        break;
      case 1001: {
        // read_xdata expects to meet the 1001 pair itself, so the pair goes back first. The run
        // hands back the pair it stopped at, which is returned to the stream too; otherwise this
        // loop would lose it, and it may be the 0 pair that ends the record.
        stream.push_back(std::move(*pair));
        XdataRun run = KESTRAND_TRY(read_xdata(stream));
        if (run.next) stream.push_back(std::move(*run.next));
        apply_style_xdata(run.data, style);
        break;
      }
      default: break;
    }
  }
  // The name is empty only when a 2 pair gave an empty text, as a missing one leaves "Standard".
  // Shape-file styles usually have no name, so several can share the empty one and they are added
  // by a separate path.
  if (style.name.empty()) {
    document.text_styles.add_disambiguated(std::move(style));
  } else {
    document.text_styles.insert(std::move(style));
  }
  reader.count_record();
  return read_common_record_data(stream, document);
}

// Element flags (74) F, not 0, on a dash: an embedded part is made when
// missing; bit 4 keeps or makes a shape, else bit 2 keeps or makes a text.
void apply_element_flags(LineTypeElement& element, std::int16_t flags) {
  // Starting values are given only to a dash without a part. A second 74 on the same dash keeps
  // the style, scale, rotation and offsets already read.
  const bool had_part = !std::holds_alternative<std::monostate>(element.shape_or_text);
  if (!had_part) {
    element.shape_or_text = LineTypeElement::Shape{};
    element.style_handle = 0;
    element.scale = 1.0;
    element.rotation = 0.0;
    element.offset_x = 0.0;
    element.offset_y = 0.0;
  }
  element.raw_flags = static_cast<std::uint8_t>(flags & 0xFF);
  element.absolute_rotation = (flags & 1) != 0;
  // Bit 4 is tested first, so 6 gives a shape. Flags 2 on a plain dash pass through both steps:
  // the new shape made above is replaced by an empty text, which a 9 pair can then fill. Flags 1
  // alone leave the default shape.
  if ((flags & 4) != 0) {
    if (std::holds_alternative<std::string>(element.shape_or_text)) element.shape_or_text = LineTypeElement::Shape{};
  } else if ((flags & 2) != 0) {
    if (!std::holds_alternative<std::string>(element.shape_or_text)) element.shape_or_text = std::string();
  }
}

// Reads one LTYPE record. Each readable 49 starts a new dash, and the groups after it describe
// that dash, so the order of the pairs matters. A part must first be made by a nonzero 74; until
// then its other groups have nothing to apply to and are dropped.
CadResult<void> read_one_ltype(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  LineTypeRecord record;
  record.name = "Continuous";
  // The embedded part of the last dash, when it has one.
  const auto embedded = [&record]() -> LineTypeElement* {
    if (record.elements.empty()) return nullptr;
    LineTypeElement& last = record.elements.back();
    return std::holds_alternative<std::monostate>(last.shape_or_text) ? nullptr : &last;
  };
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 2: record.name = std::move(pair->text); break;
      case 3: record.description = std::move(pair->text); break;
      case 5: take_record_handle(*pair, record.handle); break;
      case 40:
        if (const auto value = pair_as_real(*pair)) record.pattern_length = *value;
        break;
      case 49:
        if (const auto value = pair_as_real(*pair)) {
          LineTypeElement element;
          element.length = *value;
          record.elements.push_back(std::move(element));
        }
        break;
      case 74:
        // A 74 of 0 marks a plain dash and changes nothing; one before the first 49 has no dash to
        // apply to.
        if (const auto flags = pair_as_int16(*pair); flags && *flags != 0 && !record.elements.empty()) {
          apply_element_flags(record.elements.back(), *flags);
        }
        break;
      case 75:
        if (LineTypeElement* element = embedded()) {
          // Replaces the part whatever its kind. A text dash commonly has a 75 of 0 and its 9 pair
          // later, so it becomes a shape for a moment and the 9 pair turns it back into a text.
          element->shape_or_text = LineTypeElement::Shape{pair_as_int16(*pair).value_or(0)};
        }
        break;
      case 9:
        if (LineTypeElement* element = embedded()) element->shape_or_text = pair->text;
        break;
      case 340:
        // The handle belongs to the element and not to the part, so it survives a change between
        // shape and text.
        if (LineTypeElement* element = embedded(); element != nullptr && !pair->text.empty()) {
          take_record_handle(*pair, element->style_handle);
        }
        break;
      case 46:
        // An unreadable scale or rotation resets the field to 1.0 or 0, while unreadable offsets
        // below keep their earlier value.
        if (LineTypeElement* element = embedded()) element->scale = parse_double_value(pair->text).value_or(1.0);
        break;
      case 50:
        if (LineTypeElement* element = embedded()) {
          element->rotation = parse_double_value(pair->text).value_or(0.0) * kRadiansPerDegree;
        }
        break;
      case 44:
        if (LineTypeElement* element = embedded()) {
          if (const auto value = pair_as_real(*pair)) element->offset_x = *value;
        }
        break;
      case 45:
        if (LineTypeElement* element = embedded()) {
          if (const auto value = pair_as_real(*pair)) element->offset_y = *value;
        }
        break;
      case 70:
        // A boolean 70 carries no bit set, so it just clears bit 16.
        if (pair->value.is_bool()) {
          record.flags = static_cast<std::uint8_t>(record.flags & ~16u);
        } else if (const auto flags = pair_as_int16(*pair)) {
          // Only bit 16 is taken from the pair; the other bits of the record's flags stay. A 70 of
          // 48 therefore sets 16 and ignores 32.
          record.flags = static_cast<std::uint8_t>((*flags & 16) != 0 ? (record.flags | 16u) : (record.flags & ~16u));
        }
        break;
      default: break;
    }
  }
  document.line_types.insert(std::move(record));
  reader.count_record();
  return read_common_record_data(stream, document);
}

// The points of one record, one accumulator per point slot; a point keeps its
// start value unless X and Y were given.
class RecordPoints {
 public:
  // Returns true for every code that belongs to a point, even when the value is not a real and is
  // dropped, so the caller's switch never sees a coordinate pair.
  bool accept(const DxfPair& pair) {
    const auto slot = point_index_of_code(pair.code);
    if (!slot || !pair.value.is_double()) return slot.has_value();
    points_[*slot].accept(pair);
    return true;
  }
  // Called after the record's loop, since the coordinates of a point arrive as separate pairs. A
  // slot that was never met leaves the point untouched.
  void settle(std::uint8_t slot, Vector3& point) const {
    const auto found = points_.find(slot);
    if (found == points_.end()) return;
    if (const auto value = found->second.finish()) point = *value;
  }

 private:
  std::map<std::uint8_t, PointAccumulator> points_;
};

// These three helpers write only when the value can be read, so a bad pair leaves the field's
// default or earlier value in place.
void take_int16(const DxfPair& pair, std::int16_t& field) {
  if (const auto value = pair_as_int16(pair)) field = *value;
}
void take_real(const DxfPair& pair, double& field) {
  if (const auto value = pair_as_real(pair)) field = *value;
}
void take_flag(const DxfPair& pair, bool& field) {
  if (const auto value = pair_as_int16(pair)) field = *value != 0;
}

}  // namespace

// Reads one UCS record. Coordinates are gathered on the side while the switch takes the other
// groups, and both meet in the record once the 0 pair is reached.
CadResult<void> read_ucs_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  UcsRecord ucs;
  ucs.name = "World";
  RecordPoints points;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    // Points are offered the pair first; what they claim must not reach the switch.
    if (points.accept(*pair)) continue;
    switch (pair->code) {
      case 2: ucs.name = std::move(pair->text); break;
      case 5: take_record_handle(*pair, ucs.handle); break;
      case 70:
        // Each flag is set or cleared by its own bit: 48 is 16 + 32, so the record is dependent
        // and resolved but not referenced.
        if (const auto flags = pair_as_int16(*pair)) {
          ucs.xref_dependent = (*flags & 16) != 0;
          ucs.xref_resolved = (*flags & 32) != 0;
          ucs.referenced = (*flags & 64) != 0;
        }
        break;
      case 71: take_int16(*pair, ucs.orthographic_type); break;
      case 79: take_int16(*pair, ucs.value_79); break;
      case 146: take_real(*pair, ucs.elevation); break;
      case 345: take_record_handle(*pair, ucs.named_ucs_handle); break;
      case 346: take_record_handle(*pair, ucs.base_ucs_handle); break;
      default: break;
    }
  }
  // The points have to be settled before the record is moved into the document.
  points.settle(0, ucs.origin);
  points.settle(1, ucs.x_axis);
  points.settle(2, ucs.y_axis);
  document.ucss.insert(std::move(ucs));
  reader.count_record();
  return read_common_record_data(stream, document);
}

// Reads one VIEW record in the same way as a UCS record, with six points in place of three. A view
// without a size is 1 by 1.
CadResult<void> read_view_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  ViewRecord view;
  view.name = "*Active";
  view.height = 1.0;
  view.width = 1.0;
  RecordPoints points;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    if (points.accept(*pair)) continue;
    switch (pair->code) {
      case 2: view.name = std::move(pair->text); break;
      case 5: take_record_handle(*pair, view.handle); break;
      case 40: take_real(*pair, view.height); break;
      case 41: take_real(*pair, view.width); break;
      case 42: take_real(*pair, view.lens_length); break;
      case 43: take_real(*pair, view.front_clip); break;
      case 44: take_real(*pair, view.back_clip); break;
      case 50:
        if (const auto value = pair_as_real(*pair)) view.twist = *value * kRadiansPerDegree;
        break;
      case 63:
        // 63 and 421 write the same field, so when both are given the later one decides the
        // colour.
        if (const auto value = pair_as_int16(*pair)) view.ambient_color = cad_color_from_number(*value);
        break;
      case 421:
        if (const auto color = true_color_from_raw_value(*pair)) view.ambient_color = *color;
        break;
      case 70:
        if (const auto flags = pair_as_int16(*pair)) {
          view.paper_space = (*flags & 1) != 0;
          view.xref_dependent = (*flags & 16) != 0;
          view.xref_resolved = (*flags & 32) != 0;
          view.referenced = (*flags & 64) != 0;
        }
        break;
      case 71:
        // The bits combine freely: 22 is 2 + 4 + 16, which turns on both clip planes and sets
        // front_clip_not_at_eye without perspective.
        if (const auto flags = pair_as_int16(*pair)) {
          view.perspective = (*flags & 1) != 0;
          view.front_clip_on = (*flags & 2) != 0;
          view.back_clip_on = (*flags & 4) != 0;
          view.front_clip_not_at_eye = (*flags & 16) != 0;
        }
        break;
      case 72: take_flag(*pair, view.ucs_associated); break;
      case 73: take_flag(*pair, view.camera_plottable); break;
      case 79: take_int16(*pair, view.orthographic_type); break;
      case 141: take_real(*pair, view.brightness); break;
      case 142: take_real(*pair, view.contrast); break;
      case 146: take_real(*pair, view.ucs_elevation); break;
      case 281:
        if (const auto mode = pair_as_int16(*pair)) {
          // Modes run from 0 to 6; 7 or a negative number becomes 0, which also keeps the cast to
          // a byte exact.
          view.render_mode = static_cast<std::uint8_t>(*mode >= 0 && *mode <= 6 ? *mode : 0);
        }
        break;
      case 282: take_int16(*pair, view.default_lighting_type); break;
      case 292: take_flag(*pair, view.default_lighting_on); break;
      case 332: take_record_handle(*pair, view.background_handle); break;
      case 334: take_record_handle(*pair, view.live_section_handle); break;
      case 345: take_record_handle(*pair, view.named_ucs_handle); break;
      case 346: take_record_handle(*pair, view.base_ucs_handle); break;
      case 348: take_record_handle(*pair, view.visual_style_handle); break;
      case 361: take_record_handle(*pair, view.sun_handle); break;
      default: break;
    }
  }
  points.settle(0, view.center);
  points.settle(1, view.view_direction);
  points.settle(2, view.target);
  // Slots 10 to 12 hold the view's own UCS, apart from the three points of the view itself in
  // slots 0 to 2.
  points.settle(10, view.ucs_origin);
  points.settle(11, view.ucs_x_axis);
  points.settle(12, view.ucs_y_axis);
  document.views.insert(std::move(view));
  reader.count_record();
  return read_common_record_data(stream, document);
}

// Walks the LTYPE table up to ENDTAB or the end of the stream. A record's own pairs are consumed
// by read_one_ltype, which leaves the following 0 pair for this loop.
CadResult<void> read_ltype_table(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 5) {
      // The table's handle is kept both on the table and in the header, and the two must agree. A
      // text that is no handle changes neither.
      if (const auto handle = parse_handle_text(pair->text)) {
        document.line_types.handle = *handle;
        document.header.linetype_control_handle = *handle;
      }
      continue;
    }
    if (pair->code != 0) continue;
    if (pair->text == "ENDTAB") return {};
    if (pair->text == "LTYPE") KESTRAND_TRY(read_one_ltype(reader, document));
  }
}

// Reads the whole STYLE table, not a single record, by the same loop as read_ltype_table;
// read_one_style takes each record.
CadResult<void> read_style_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 5) {
      if (const auto handle = parse_handle_text(pair->text)) {
        document.text_styles.handle = *handle;
        document.header.style_control_handle = *handle;
      }
      continue;
    }
    if (pair->code != 0) continue;
    if (pair->text == "ENDTAB") return {};
    if (pair->text == "STYLE") KESTRAND_TRY(read_one_style(reader, document));
  }
}

// Takes a 1001 pair the caller has already read and puts it back so that read_xdata sees the whole
// run. A missing "AcadAnnotative" record gives false here, and the pair after the run stays in the
// stream for the caller.
CadResult<bool> read_annotative_xdata(DxfPairStream& stream, const DxfPair& pair) {
  stream.push_back(pair);
  XdataRun run = KESTRAND_TRY(read_xdata(stream));
  if (run.next) stream.push_back(std::move(*run.next));
  return annotative_flag_of(run.data).value_or(false);
}

// Reads one LAYER record over the defaults of layer "0" and hands it to store_layer. Values come
// from plain groups and from extended data, which is applied when its 1001 pair is met.
CadResult<void> read_layer_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  LayerRecord layer = LayerRecord::named("0");
  std::optional<std::optional<std::uint64_t>> dictionary;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 2: layer.name = std::move(pair->text); break;
      case 5: take_record_handle(*pair, layer.handle); break;
      case 6: layer.line_type = std::move(pair->text); break;
      case 62:
        if (const auto number = pair_as_int16(*pair)) {
          // The sign is the on/off switch and the magnitude the colour: -7 is a layer that is off
          // with colour 7.
          layer.off = *number < 0;
          layer.color = cad_color_from_number(std::abs(static_cast<std::int32_t>(*number)));
        }
        break;
      case 70:
        if (const auto flags = pair_as_int16(*pair)) {
          layer.frozen = (*flags & 1) != 0;
          layer.frozen_in_new_viewports = (*flags & 2) != 0;
          layer.locked = (*flags & 4) != 0;
          layer.xref_dependent = (*flags & 16) != 0;
        }
        break;
      case 102:
        // The group is read to its end here so that its handles do not pass through this switch.
        // The handle is only remembered, as the layer's own handle may not have been read yet.
        if (trim_white_space(pair->text) == "{ACAD_XDICTIONARY") dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
        break;
      case 290:
        if (const auto on = pair->value.as_bool()) layer.plot = *on;
        break;
      case 370:
        if (const auto weight = pair_as_int16(*pair)) layer.line_weight = line_weight_from_number(*weight);
        break;
      case 420:
        // Replaces the indexed colour of a 62 pair read earlier; the off state from that pair is
        // kept.
        if (const auto color = true_color_from_raw_value(*pair)) layer.color = *color;
        break;
      // One text carries both the colour book and the colour name.
      case 430: std::tie(layer.color_book, layer.color_name) = split_dollar_name(pair->text); break;
      case 1001: {
        stream.push_back(std::move(*pair));
        XdataRun run = KESTRAND_TRY(read_xdata(stream));
        if (run.next) stream.push_back(std::move(*run.next));
        apply_layer_xdata(run.data, layer);
        break;
      }
      default: break;
    }
  }
  store_layer(document, reader, std::move(layer), dictionary);
  return read_common_record_data(stream, document);
}

// Reads one BLOCK_RECORD. Unlike the layer and style readers it takes extended data pair by pair
// in the same switch, and it tracks the open 102 group itself, because the meaning of 330, 331 and
// 1070 depends on where they stand.
CadResult<void> read_block_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  BlockRecord record = BlockRecord::named("*Model_Space");
  record.explodable = true;
  record.scalable = false;
  std::string group;
  std::vector<std::uint64_t> reactors;
  bool units_given = false;
  std::optional<std::vector<std::int16_t>> design_center;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 2: record.name = std::move(pair->text); break;
      case 5: take_record_handle(*pair, record.handle); break;
      case 70:
        // Set even when the number cannot be read: the presence of a 70 pair alone rules out the
        // units from the extended data.
        units_given = true;
        if (const auto units = pair_as_int16(*pair)) record.insert_units = static_cast<std::uint16_t>(*units);
        break;
      case 102:
        // A text starting with a brace opens a group; anything else, normally the closing brace,
        // ends it.
        if (!pair->text.empty() && pair->text.front() == '{') {
          group = std::move(pair->text);
        } else {
          group.clear();
        }
        break;
      case 280:
        if (const auto value = pair_as_int16(*pair)) record.explodable = *value != 0;
        break;
      case 281:
        if (const auto value = pair_as_int16(*pair)) record.scalable = *value != 0;
        break;
      // The preview is spread over several 310 pairs, so each one is appended in stream order.
      case 310: append_hex_bytes(record.preview, pair->text); break;
      case 330:
        // Outside the reactors group a 330 is not a reactor (in DXF it commonly names the owner),
        // so it is skipped.
        if (group == "{ACAD_REACTORS") {
          if (const auto handle = parse_handle_text(pair->text)) reactors.push_back(*handle);
        }
        break;
      case 331:
        if (group == "{BLKREFS") {
          if (const auto handle = parse_handle_text(pair->text)) record.insert_handles.push_back(*handle);
        }
        break;
      case 340: take_record_handle(*pair, record.layout); break;
      case 1000:
        // Starts an empty list for the numbers that follow; the next 1001 belongs to another
        // application and drops it.
        if (pair->text == "DesignCenter Data") design_center.emplace();
        break;
      case 1001: design_center.reset(); break;
      case 1070:
        if (design_center) {
          if (const auto value = pair_as_int16(*pair)) {
            design_center->push_back(*value);
            // The second number is the insert unit: 1070 values 1 and 6 give unit 6. It is used
            // only when no 70 came before.
            if (design_center->size() == 2 && !units_given) record.insert_units = static_cast<std::uint16_t>(*value);
          }
        }
        break;
      default: break;
    }
  }
  // Reactors are keyed by handle, so a record without one cannot keep them.
  if (record.handle != 0 && !reactors.empty()) document.record_reactors[record.handle] = std::move(reactors);
  const std::string name = record.name;
  // The add below moves the record away, so the name and a copy are kept for the case where it is
  // refused.
  BlockRecord merged = record;
  if (!document.block_records.add(std::move(record)).ok()) {
    // When a record of that name is already present, the new data is merged into it. A zero handle
    // or layout does not overwrite a known one; the insert handles and units are always replaced,
    // and the other fields stay as they were.
    if (BlockRecord* existing = document.block_records.get_mut(name)) {
      if (merged.handle != 0) existing->handle = merged.handle;
      if (merged.layout != 0) existing->layout = merged.layout;
      existing->insert_handles = std::move(merged.insert_handles);
      existing->insert_units = merged.insert_units;
    }
  }
  reader.count_record();
  return read_common_record_data(stream, document);
}

// Brings the header's model and paper space handles in line with the block records, then repoints
// the layouts that used the old handles. It needs the block records to have been read. A space
// whose record is missing or has handle 0 keeps its header value.
void settle_space_block_records(CadDocument& document) {
  HeaderVariables& header = document.header;
  // The old values are saved before the header changes, as the layouts can only be matched by
  // them.
  const std::uint64_t old_model = header.model_space_block_handle;
  const std::uint64_t old_paper = header.paper_space_block_handle;
  if (const BlockRecord* model = document.block_records.get("*Model_Space"); model != nullptr && model->handle != 0) {
    header.model_space_block_handle = model->handle;
  }
  if (const BlockRecord* paper = document.block_records.get("*Paper_Space"); paper != nullptr && paper->handle != 0) {
    header.paper_space_block_handle = paper->handle;
  }
  if (header.model_space_block_handle == old_model && header.paper_space_block_handle == old_paper) return;
  document.objects.for_each_mut([&](std::uint64_t, CadObject& object) {
    Layout* layout = object.as<Layout>();
    if (layout == nullptr) return;
    // Comparing with the old handles in one pass moves each layout at most once. If the model
    // handle goes from 1F to 22 and 22 was the old paper handle, a layout moved to 22 is not taken
    // for a paper layout afterwards.
    if (layout->block_record == old_model) {
      layout->block_record = header.model_space_block_handle;
    } else if (layout->block_record == old_paper) {
      layout->block_record = header.paper_space_block_handle;
    }
  });
}

// Reads the APPID table up to ENDTAB. The records are short enough to be read in place by the
// inner loop, which stops at the next 0 pair and leaves it for the outer one.
CadResult<void> read_appid_table(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 5) {
      if (const auto handle = parse_handle_text(pair->text)) {
        document.app_ids.handle = *handle;
        document.header.appid_control_handle = *handle;
      }
      continue;
    }
    if (pair->code != 0) continue;
    if (pair->text == "ENDTAB") return {};
    if (pair->text != "APPID") continue;
    stream.set_xdata_capture(true);
    AppIdRecord record;
    // Stands when the record has no 2 pair. The record is created anew for each APPID, so nothing
    // carries over from the one before.
    record.name = "ACAD";
    while (true) {
      std::optional<DxfPair> field = KESTRAND_TRY(next_record_pair(stream));
      if (!field) break;
      if (field->code == 2) record.name = std::move(field->text);
      if (field->code == 5) take_record_handle(*field, record.handle);
    }
    document.app_ids.insert(std::move(record));
    reader.count_record();
    KESTRAND_TRY(read_common_record_data(stream, document));
  }
}

}  // namespace kestrand
