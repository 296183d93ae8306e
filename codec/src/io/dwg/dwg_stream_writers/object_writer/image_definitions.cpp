// The small records that go with raster images, wipeouts, clipped block
// references and underlays: IMAGEDEF, IMAGEDEF_REACTOR, RASTERVARIABLES,
// WIPEOUTVARIABLES, SPATIAL_FILTER and the PDF, DWF and DGN definitions.
#include <algorithm>
#include <array>

#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

void write_image_def_record(DwgObjectWriter& writer, const ImageDefinition& definition) {
  write_object_common(writer, class_type_code(*writer.document, "IMAGEDEF", 124), definition.common);
  BitWriter& m = writer.main();
  m.write_bit_long(definition.class_version);
  m.write_2rd(definition.size.x, definition.size.y);
  writer.text().write_variable_text(definition.file_name);
  m.write_bit(definition.loaded);
  m.write_raw_char(definition.resolution_units);
  m.write_2rd(definition.pixel_size.x, definition.pixel_size.y);
  finish_object_record(writer, definition.common.handle);
}

void write_image_def_reactor_record(DwgObjectWriter& writer, const ImageDefinitionReactor& reactor) {
  write_object_common(writer, class_type_code(*writer.document, "IMAGEDEF_REACTOR", 125), reactor.common);
  writer.main().write_bit_long(0);
  finish_object_record(writer, reactor.common.handle);
}

void write_raster_variables_record(DwgObjectWriter& writer, const RasterVariables& variables) {
  write_object_common(writer, class_type_code(*writer.document, "RASTERVARIABLES", 128), variables.common);
  BitWriter& m = writer.main();
  m.write_bit_long(variables.class_version);
  m.write_bit_short(variables.display_frame);
  m.write_bit_short(variables.display_quality);
  m.write_bit_short(variables.units);
  finish_object_record(writer, variables.common.handle);
}

void write_wipeout_variables_record(DwgObjectWriter& writer, const WipeoutVariables& variables) {
  write_object_common(writer, class_type_code(*writer.document, "WIPEOUTVARIABLES", 130), variables.common);
  writer.main().write_bit_short(variables.display_frame);
  finish_object_record(writer, variables.common.handle);
}

// The filter keeps its values as group-coded items in record order: the
// point count (70) and points (10), extrusion (210), origin (11), display
// boundary (71), front clip flag (72) and distance (40), back clip flag (73)
// and distance (41), then the two transforms as code-40 values, each either
// twelve values or four rows of four.
void write_spatial_filter_record(DwgObjectWriter& writer, const SpatialFilter& filter) {
  write_object_common(writer, class_type_code(*writer.document, "SPATIAL_FILTER", 134), filter.common);
  BitWriter& m = writer.main();
  const std::vector<DataItem>& items = filter.data.items;
  std::vector<Vector3> boundary;
  Vector3 extrusion{0.0, 0.0, 1.0};
  Vector3 origin;
  bool display = false;
  bool front_on = false;
  bool back_on = false;
  std::optional<double> front;
  std::optional<double> back;
  std::vector<double> matrices;
  int stage = 0;  // 0 before the back clip flag, 1 after it
  for (const DataItem& item : items) {
    switch (item.code) {
      case 10: boundary.push_back(item_as_point(item)); break;
      case 210: extrusion = item_as_point(item); break;
      case 11: origin = item_as_point(item); break;
      case 71: display = item_as_integer(item, 0) != 0; break;
      case 72: front_on = item_as_integer(item, 0) != 0; break;
      case 73:
        back_on = item_as_integer(item, 0) != 0;
        stage = 1;
        break;
      case 41:
        if (back_on) back = item_as_double(item, 0.0);
        break;
      case 40:
        if (stage == 0 && front_on && !front) {
          front = item_as_double(item, 0.0);
        } else if (stage == 1) {
          matrices.push_back(item_as_double(item, 0.0));
        }
        break;
      default: break;
    }
  }
  // The count is a BS: a longer boundary is cut to the points it can count.
  const std::size_t count = std::min<std::size_t>(boundary.size(), 65535);
  m.write_bit_short(static_cast<std::int16_t>(static_cast<std::uint16_t>(count)));
  for (std::size_t i = 0; i < count; ++i) m.write_2rd(boundary[i].x, boundary[i].y);
  m.write_bd_point(extrusion.x, extrusion.y, extrusion.z);
  m.write_bd_point(origin.x, origin.y, origin.z);
  m.write_bit_short(display ? 1 : 0);
  m.write_bit_short(front ? 1 : 0);
  if (front) m.write_bit_double(*front);
  m.write_bit_short(back ? 1 : 0);
  if (back) m.write_bit_double(*back);
  const std::size_t stride = matrices.size() >= 32 ? 16 : 12;
  for (std::size_t matrix = 0; matrix < 2; ++matrix) {
    for (std::size_t i = 0; i < 12; ++i) {
      const std::size_t at = matrix * stride + i;
      m.write_bit_double(at < matrices.size() ? matrices[at] : 0.0);
    }
  }
  finish_object_record(writer, filter.common.handle);
}

void write_underlay_definition_record(DwgObjectWriter& writer, const UnderlayDefinition& definition) {
  static constexpr std::array<std::string_view, 3> kNames = {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"};
  const std::uint8_t format = std::min<std::uint8_t>(definition.format, 2);
  const std::int16_t type_code = class_type_code(*writer.document, kNames[format], static_cast<std::int16_t>(135 + format));
  RawEedBlocks extended_data;
  if (definition.not_loaded) {
    const ExtendedDataRecord record("ACAD", {ExtendedDataItem::string("NOLOAD")});
    if (auto block = encode_extended_data_record(writer, record)) extended_data.push_back(std::move(*block));
  }
  const ObjectCommonRx& common = definition.common;
  write_common_object_data(writer, type_code, common.handle, common.owner, common.reactors, common.reactors.size(),
                           false, std::nullopt, std::move(extended_data), false);
  writer.text().write_variable_text(definition.file_name);
  writer.text().write_variable_text(definition.page_name);
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
