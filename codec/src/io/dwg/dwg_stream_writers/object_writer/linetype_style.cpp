// Records of the complex line-style family: LSDEFINITION and its symbol,
// compound, stroke-pattern, point and internal components. The model keeps
// a style's name, its kind and the handles it refers to; the numeric values
// of the bodies go out as zero.
#include <algorithm>
#include <array>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

// The component type code of each component kind: 5 is not used.
constexpr std::array<std::int32_t, 5> kComponentTypeCodes = {1, 2, 3, 4, 6};

void write_linetype_identifier(BitWriter& m) {
  for (int i = 0; i < 16; ++i) m.write_raw_char(0);
}

// The stroke-pattern block of a pattern without strokes.
void write_stroke_pattern(BitWriter& m) {
  m.write_bit(false);
  m.write_bit(false);
  m.write_bit_long(0);
  m.write_bit_double(0.0);
  m.write_bit_double(0.0);
  m.write_bit(false);  // option code, high bit
  m.write_bit(false);  // and low bit
  m.write_bit_long(0);
}

void write_linetype_definition(DwgObjectWriter& writer, const LinetypeStyleObject& style) {
  BitWriter& m = writer.main();
  m.write_bit_long(0);
  m.write_bit_long(0);
  write_linetype_identifier(m);
  m.write_bit(false);
  m.write_bit_double(0.0);
  m.write_bit_double(0.0);
  m.write_bit_long(0);
  for (int i = 0; i < 4; ++i) m.write_bit(false);
  writer.handles().write_handle_reference(5, style.definition_handle);
}

void write_linetype_component(DwgObjectWriter& writer, const LinetypeStyleObject& style) {
  BitWriter& m = writer.main();
  BitWriter& h = writer.handles();
  const std::uint8_t kind = std::min<std::uint8_t>(style.component, 4);
  m.write_bit_long(0);
  m.write_bit_long(kComponentTypeCodes[kind]);
  write_linetype_identifier(m);
  m.write_bit_double(0.0);
  m.write_raw_char(0);
  const std::vector<std::uint64_t>& refs = style.references;
  switch (kind) {
    case 0:
      m.write_bit_double(0.0);
      m.write_bit_double(0.0);
      m.write_bit(false);
      m.write_bit(false);
      h.write_handle_reference(5, refs.empty() ? 0 : refs.front());
      break;
    case 1:
      m.write_bit_long(static_cast<std::int32_t>(refs.size()));
      for (std::size_t i = 0; i < refs.size(); ++i) m.write_bit_double(0.0);
      for (std::uint64_t handle : refs) h.write_handle_reference(5, handle);
      break;
    case 2: write_stroke_pattern(m); break;
    case 3: {
      // The first handle is the component's own, the rest one per placement.
      const std::size_t placements = refs.empty() ? 0 : refs.size() - 1;
      m.write_bit_long(static_cast<std::int32_t>(placements));
      for (std::size_t i = 0; i < placements; ++i) {
        for (int flag = 0; flag < 6; ++flag) m.write_bit(false);
        for (int word = 0; word < 3; ++word) m.write_bit_long(0);
        for (int value = 0; value < 3; ++value) m.write_bit_double(0.0);
        m.write_bit_long(0);
      }
      h.write_handle_reference(5, refs.empty() ? 0 : refs.front());
      for (std::size_t i = 1; i < refs.size(); ++i) h.write_handle_reference(5, refs[i]);
      break;
    }
    default:
      write_stroke_pattern(m);
      m.write_bit_long(0);
      m.write_bit_long(0);
      m.write_bit(false);
      m.write_bit_long(0);
      break;
  }
}

}  // namespace

void write_linetype_style_record(DwgObjectWriter& writer, const CadObject& object) {
  const LinetypeStyleObject& style = *object.as<LinetypeStyleObject>();
  const std::vector<std::string> names = object_type_name(object);
  const std::int16_t type_code = names.empty() ? std::int16_t{0} : class_type_code(*writer.document, names.front(), 0);
  write_object_common(writer, type_code, style.common);
  writer.text().write_variable_text(style.name);
  if (style.sub_kind == 0) {
    write_linetype_definition(writer, style);
  } else {
    write_linetype_component(writer, style);
  }
  finish_object_record(writer, style.common.handle);
}

}  // namespace kestrand
