// VISUALSTYLE records: before AC1024 a fixed layout filled from the 24-value
// legacy list, from AC1024 the 28 properties (58 from AC1027) value by value,
// each in the encoding its position takes and followed by its operation.
#include <cmath>
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader/objects/visual_style_layout.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "objects/stub_objects/visual_style_properties.h"

namespace kestrand {

namespace {

using StyleValue = VisualStyleProperty::Value;

// Numbers widen to double and a bool becomes 1.0 or 0.0. A colour or a string has no numeric
// reading and gives 0.0, so a mismatched value still yields something that can be written.
double style_value_double(const StyleValue& value) {
  if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
  if (const auto* l = std::get_if<std::int32_t>(&value)) return *l;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  return 0.0;
}

// Doubles truncate toward zero; the caller keeps the low bits it writes.
std::int64_t style_value_integer(const StyleValue& value) {
  if (const auto* d = std::get_if<double>(&value)) {
    // NaN and the infinities become 0, because converting them to an integer is undefined in C++.
    if (!std::isfinite(*d)) return 0;
    const double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::fmax(-limit, std::fmin(limit, std::trunc(*d))));
  }
  if (std::holds_alternative<CadColor>(value) || std::holds_alternative<std::string>(value)) return 0;
  // The 16-bit, 32-bit and bool values can go through double without loss, since a double holds
  // every 32-bit integer exactly.
  return static_cast<std::int64_t>(style_value_double(value));
}

// A value that holds no colour is written as ByLayer, so the colour position is never left out.
CadColor style_value_color(const StyleValue& value) {
  if (const auto* color = std::get_if<CadColor>(&value)) return *color;
  return CadColor::by_layer();
}

// The encoding letter, not the type the value holds, decides what is written, so the layout stays
// the same even when a property holds an unexpected type. The value is converted to fit: a double
// of 2.9 goes out as 2 under 'S' and as a set bit under 'B', while a string under 'L' goes out as
// 0.
void write_style_value(DwgObjectWriter& writer, const StyleValue& value, char encoding) {
  BitWriter& m = writer.main();
  switch (encoding) {
    case 'L': m.write_bit_long(static_cast<std::int32_t>(style_value_integer(value))); break;
    case 'S': m.write_bit_short(static_cast<std::int16_t>(style_value_integer(value))); break;
    // The cast keeps the low 8 bits, so 300 would be written as 44.
    case 'R': m.write_raw_char(static_cast<std::uint8_t>(style_value_integer(value))); break;
    case 'D': m.write_bit_double(style_value_double(value)); break;
    case 'C': write_object_color(writer, style_value_color(value)); break;
    case 'B': m.write_bit(style_value_double(value) != 0.0); break;
    // Every other letter means text, which goes to the writer's text stream instead of the main
    // one. A value that is not a string is written as empty text.
    default: {
      const std::string* text = std::get_if<std::string>(&value);
      writer.text().write_variable_text(text ? *text : std::string_view{});
      break;
    }
  }
}

// first_position shifts the list within the shared code table: entry i takes the code at
// first_position + i. The sum must stay inside kVisualStylePropertyCodes, as nothing here checks
// it.
void write_style_properties(DwgObjectWriter& writer, const std::vector<VisualStyleProperty>& properties,
                            std::size_t first_position) {
  for (std::size_t i = 0; i < properties.size(); ++i) {
    write_style_value(writer, properties[i].value, kVisualStylePropertyCodes[first_position + i]);
    writer.main().write_bit_short(properties[i].flag);
  }
}

// The encodings of the legacy list's 24 entries in the fixed layout; the
// face modifier, edge model and edge style fields come between entries 2
// and 3, and entry 23 is written by AC1021 only.
constexpr std::string_view kLegacyEncodings = "DDCCCLDLCDSSLCSRSBSSLLLD";
// Each legacy entry is paired with its letter by index, so adding or removing a letter would shift
// the encoding of all that follow.
static_assert(kLegacyEncodings.size() == 24);

void write_legacy_style(DwgObjectWriter& writer, const VisualStyle& style) {
  BitWriter& m = writer.main();
  for (std::int32_t value : {std::int32_t{style.value_71}, std::int32_t{style.value_72}, std::int32_t{style.value_73}}) {
    m.write_bit_long(value);
  }
  const std::vector<VisualStyleProperty> legacy = visual_style_legacy_properties(style);
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    if (i == 3) {
      m.write_bit_long(static_cast<std::int32_t>(style.bits_90));
      m.write_bit_long(style.value_74);
      m.write_bit_long(style.value_91);
    }
    // The break leaves only the loop; the closing flag bit below is still written for every legacy
    // release.
    if (i == 23 && writer.version_class != 4) break;
    write_style_value(writer, legacy[i].value, kLegacyEncodings[i]);
  }
  m.write_bit(style.flag_291 != 0);
}

// Releases before AC1024 mark the record with the object version it was
// saved by, under the ACAD application.
RawEedBlocks saved_by_version_data(const DwgObjectWriter& writer) {
  if (writer.version_class >= 5) return {};
  const ExtendedDataRecord record("ACAD", {ExtendedDataItem::string("AcDbSavedByObjectVersion"),
                                           ExtendedDataItem::int16(0)});
  std::optional<RawExtendedDataBlock> block = encode_extended_data_record(writer, record);
  // If the block cannot be encoded, the style is still written, only without this extended data.
  if (!block) return {};
  return {std::move(*block)};
}

}  // namespace

void write_visual_style_record(DwgObjectWriter& writer, const VisualStyle& style) {
  const DxfClass* found = find_class(writer.document->classes, "VISUALSTYLE");
  // The record's type is the number of its class, so a document without a VISUALSTYLE class gets
  // no record for the style.
  if (found == nullptr) return;
  const ObjectCommonRx& common = style.common;
  write_common_object_data(writer, found->class_number, common.handle, common.owner, common.reactors,
                           common.reactors.size(), common.extension_dictionary.has_value(),
                           common.extension_dictionary, saved_by_version_data(writer), false);
  BitWriter& m = writer.main();
  writer.text().write_variable_text(style.name);
  m.write_bit_long(style.style_type);
  if (writer.version_class >= 5) {
    m.write_bit_short(style.value_177);
    // The same flag closes the record in the legacy layout, but here it comes before the
    // properties.
    m.write_bit(style.flag_291 != 0);
    write_style_properties(writer, visual_style_properties(style), 0);
    if (version_at_least(writer.version, DwgVersion::AC1027)) {
      // The extended list continues the code table where the base list ended, so it must come
      // second and start at the base count.
      write_style_properties(writer, visual_style_extended_properties(style), kVisualStyleBaseProperties);
    }
  } else {
    write_legacy_style(writer, style);
  }
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
