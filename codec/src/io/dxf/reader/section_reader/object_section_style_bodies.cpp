// Bodies of the section objects and view styles: the section manager, the
// section settings with their nested type and geometry entries, and the
// detail and section view styles on their shared base. The 71 pairs that
// divide a view style into parts are taken out where a part starts and
// dropped.
#include "io/dxf/reader/section_reader/object_render_bodies.h"

namespace kestrand {
namespace {

// Builds the section manager, section settings and the two view styles by taking pairs from the
// shared RenderBodyPairs in record order. Many fields use the same marker and code, so a value is
// known only by its turn, and the order of the statements is part of the format. List lengths pass
// through the record's count budget before memory is reserved. The section settings nest two
// levels deep, types holding geometry entries, all under one marker.
constexpr std::size_t kSectionListLimit = 100000;
// A section settings record keeps at most four types; how many more it announced goes to
// dropped_types.
constexpr std::size_t kSectionTypeLimit = 4;
constexpr std::string_view kSettings = "AcDbSectionSettings";

SectionManager read_section_manager(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbSectionManager";
  SectionManager s;
  s.requires_full_update = p.flag(m, 70);
  const std::size_t n = p.count(p.i32(m, 90), kSectionListLimit);
  s.sections.reserve(n);
  // The count fixes the length of the list, not the number of 330 pairs present.
  for (std::size_t i = 0; i < n; ++i) s.sections.push_back(p.handle(m, 330));
  return s;
}

// Shares codes 90, 91 and 92 with the enclosing type entry, so it may be called only after that
// entry has taken its own.
SectionGeometrySettings read_geometry_settings(RenderBodyPairs& p) {
  constexpr std::string_view m = kSettings;
  SectionGeometrySettings g;
  g.geometry_type = p.i32(m, 90);
  g.word91 = p.i32(m, 91);
  g.word92 = p.i32(m, 92);
  g.color = p.color(m, 62);
  g.layer = p.text(m, 8);
  g.linetype = p.text(m, 6);
  g.linetype_scale = p.real(m, 40);
  g.plot_style = p.text(m, 1);
  g.line_weight = p.i32(m, 370);
  g.face_transparency = p.i16(m, 70);
  g.edge_transparency = p.i16(m, 71);
  g.hatch_pattern_type = p.i16(m, 72);
  g.hatch_pattern = p.pairs.section_settings_text(2, "SectionGeometrySettings");
  g.hatch_angle = p.real(m, 41);
  g.hatch_spacing = p.real(m, 42);
  g.hatch_scale = p.real(m, 43);
  return g;
}

// Both lists draw on the same record budget, so long source lists leave less for geometry entries,
// here and in later types.
SectionTypeSettings read_type_settings(RenderBodyPairs& p) {
  constexpr std::string_view m = kSettings;
  SectionTypeSettings t;
  t.section_type = p.i32(m, 90);
  t.generation_flags = p.i32(m, 91);
  const std::size_t sources = p.count(p.i32(m, 92), kSectionListLimit);
  t.sources.reserve(sources);
  for (std::size_t i = 0; i < sources; ++i) t.sources.push_back(p.handle(m, 330));
  t.destination_block = p.handle(m, 331);
  // Group 1 is also the plot style of the geometry entries, so this text is read before the loop
  // that reads them.
  t.destination_file = p.pairs.section_settings_text(1, "SectionTypeSettings");
  const std::size_t geometry = p.count(p.i32(m, 93), kSectionListLimit);
  t.geometry.reserve(geometry);
  for (std::size_t i = 0; i < geometry; ++i) t.geometry.push_back(read_geometry_settings(p));
  return t;
}

// With one type holding one geometry entry, the 90 pairs are in turn the current type, the section
// type and the geometry type, and the 91 pairs are the type count, the generation flags and
// word91.
SectionSettings read_section_settings(RenderBodyPairs& p) {
  SectionSettings s;
  s.current_type = p.i32(kSettings, 90);
  const std::int32_t read = p.i32(kSettings, 91);
  const std::size_t n = p.count(read, kSectionTypeLimit);
  // The raw count is compared again because count returns only what is kept: 6 announced types
  // give n = 4 and 2 dropped. The test for a positive value comes before the cast, so a negative
  // count drops nothing.
  if (read > 0 && static_cast<std::uint64_t>(read) > n) s.dropped_types = static_cast<std::uint32_t>(read - n);
  s.types.reserve(n);
  for (std::size_t i = 0; i < n; ++i) s.types.push_back(read_type_settings(p));
  return s;
}

// The header stands under a marker of its own, which keeps its 70, 90, 290 and 300 apart from the
// same codes in the style's own part.
ViewStyleHeader read_view_style_header(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbModelDocViewStyle";
  ViewStyleHeader h;
  h.class_version = p.i16(m, 70);
  h.description = p.text(m, 3);
  h.modified = p.flag(m, 290);
  h.display_name = p.text(m, 300);
  h.flags = p.i32(m, 90);
  return h;
}

// The 340 pairs are, in turn, the identifier style, arrow symbol, boundary linetype, label style,
// connection linetype and border linetype. Leaving out or moving one read would shift the handles
// after it into the wrong fields, and the same holds for 40, 62, 90 and 300.
DetailViewStyle read_detail_view_style(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbDetailViewStyle";
  DetailViewStyle s;
  s.header = read_view_style_header(p);
  p.i16(m, 71);
  s.flags = p.i32(m, 90);
  p.i16(m, 71);
  s.identifier_style = p.handle(m, 340);
  s.identifier_color = p.color(m, 62);
  s.identifier_height = p.real(m, 40);
  s.arrow_symbol = p.handle(m, 340);
  s.arrow_color = p.color(m, 62);
  s.arrow_size = p.real(m, 40);
  s.identifier_exclude = p.text(m, 300);
  s.identifier_offset = p.real(m, 40);
  // The cast keeps the low eight bits without clamping, so 256 becomes 0 and -1 becomes 255.
  s.identifier_placement = static_cast<std::uint8_t>(p.i16(m, 280));
  p.i16(m, 71);
  s.boundary_linetype = p.handle(m, 340);
  s.boundary_line_weight = p.i32(m, 90);
  s.boundary_color = p.color(m, 62);
  p.i16(m, 71);
  s.label_style = p.handle(m, 340);
  s.label_color = p.color(m, 62);
  s.label_height = p.real(m, 40);
  s.label_attachment = p.i32(m, 90);
  s.label_offset = p.real(m, 40);
  s.label_alignment = p.i32(m, 90);
  s.label_pattern = p.text(m, 300);
  p.i16(m, 71);
  s.class_version = p.i16(m, 70);
  s.connection_linetype = p.handle(m, 340);
  s.connection_line_weight = p.i32(m, 90);
  s.connection_color = p.color(m, 62);
  s.border_linetype = p.handle(m, 340);
  s.border_line_weight = p.i32(m, 90);
  s.border_color = p.color(m, 62);
  s.model_edge = static_cast<std::uint8_t>(p.i16(m, 280));
  return s;
}

// Follows the detail style's pattern with other fields, so the two sequences are not
// interchangeable: here two 340 pairs in a row give the start and end arrows, where the detail
// style has one symbol.
SectionViewStyle read_section_view_style(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbSectionViewStyle";
  SectionViewStyle s;
  s.header = read_view_style_header(p);
  p.i16(m, 71);
  s.flags = p.i32(m, 90);
  p.i16(m, 71);
  s.identifier_style = p.handle(m, 340);
  s.identifier_color = p.color(m, 62);
  s.identifier_height = p.real(m, 40);
  s.arrow_start = p.handle(m, 340);
  s.arrow_end = p.handle(m, 340);
  s.arrow_color = p.color(m, 62);
  s.arrow_size = p.real(m, 40);
  s.identifier_exclude = p.text(m, 300);
  s.arrow_extension = p.real(m, 40);
  s.identifier_position = p.i32(m, 90);
  s.identifier_offset = p.real(m, 40);
  s.arrow_position = p.i32(m, 90);
  p.i16(m, 71);
  s.plane_linetype = p.handle(m, 340);
  s.plane_line_weight = p.i32(m, 90);
  s.plane_color = p.color(m, 62);
  s.bend_linetype = p.handle(m, 340);
  s.bend_line_weight = p.i32(m, 90);
  s.bend_color = p.color(m, 62);
  s.bend_length = p.real(m, 40);
  // DXF holds the end line length before its overshoot, the other way round
  // from the DWG record; the writer and the DWG twins of the samples agree.
  s.end_length = p.real(m, 40);
  s.end_overshoot = p.real(m, 40);
  p.i16(m, 71);
  s.label_style = p.handle(m, 340);
  s.label_color = p.color(m, 62);
  s.label_height = p.real(m, 40);
  s.label_attachment = p.i32(m, 90);
  s.label_offset = p.real(m, 40);
  s.label_alignment = p.i32(m, 90);
  s.label_pattern = p.text(m, 300);
  p.i16(m, 71);
  s.hatch_color = p.color(m, 62);
  s.hatch_background = p.color(m, 62);
  s.hatch_pattern = p.text(m, 300);
  s.hatch_scale = p.real(m, 40);
  s.hatch_transparency = p.i32(m, 90);
  // Two 90 pairs follow each other: values 30 and 2 mean a transparency of 30 and then two angles.
  const std::size_t angles = p.count(p.i32(m, 90), kSectionListLimit);
  s.hatch_angles.reserve(angles);
  // The angles use code 40 like the ten reals before them, so they start at the eleventh 40 pair
  // and must be read last.
  for (std::size_t i = 0; i < angles; ++i) s.hatch_angles.push_back(p.real(m, 40));
  s.class_version = p.i16(m, 70);
  s.first_flag = p.flag(m, 290);
  s.second_flag = p.flag(m, 290);
  return s;
}

}  // namespace

// Nothing returned means that the kind belongs to another reader, and read_render_body goes on to
// the next. A body returned here must be an alternative of ExtendedObjectBody.
std::optional<ExtendedObjectBody> read_section_style_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<SectionManager>()) return read_section_manager(p);
  if (kind == render_body_kind<SectionSettings>()) return read_section_settings(p);
  if (kind == render_body_kind<DetailViewStyle>()) return read_detail_view_style(p);
  if (kind == render_body_kind<SectionViewStyle>()) return read_section_view_style(p);
  return std::nullopt;
}

}  // namespace kestrand
