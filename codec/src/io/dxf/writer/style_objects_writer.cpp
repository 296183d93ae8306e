// OBJECTS section records beyond the dictionaries and layouts: visual styles,
// materials, fields, the small placeholder objects, cell style maps, linetype
// style definitions and the records the codec keeps as group-coded items.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <variant>

#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dxf/writer/assoc_writer.h"
#include "io/dxf/writer/dynamic_block_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "objects/stub_objects/visual_style_properties.h"

namespace kestrand {
namespace {

// Integer codes whose groups are 16 bits wide.
bool is_short_code(std::int32_t code) {
  // The bounds are inclusive: 79 and 289 are short codes, 80 and 290 are not.
  return (code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289);
}

// The code, not the type of the value, sets the width. A value of 65537 reaches the writer as 1
// under code 70 and unchanged under code 90, so a caller picking a short code must know that the
// value fits.
void write_integer(DxfGroupWriter& w, std::int32_t code, std::int64_t value) {
  if (is_short_code(code)) {
    w.write_i16(code, static_cast<std::int16_t>(value));  // the low 16 bits
  } else {
    w.write_i32(code, value);
  }
}

}  // namespace

// Writes one property under the given code, or without one under a general code for its type: 90
// for integers, 40 for reals, 290 for flags, 62 for colours and 1 for text. In that second form
// the code says nothing about which property it is, so the order of the calls has to.
void write_visual_style_property(DxfGroupWriter& w, const VisualStyleProperty& property,
                                 std::optional<std::int32_t> code, bool with_operation) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
          write_integer(w, code.value_or(90), value);
        } else if constexpr (std::is_same_v<T, double>) {
          w.write_double(code.value_or(40), value);
        } else if constexpr (std::is_same_v<T, bool>) {
          w.write_bool(code.value_or(290), value);
        } else if constexpr (std::is_same_v<T, CadColor>) {
          w.write_color(code.value_or(62), value);
          // The true colour goes under 420 whatever code the colour itself was given. An RGB
          // colour written under 63 is therefore followed by 420, and a reader has to join it to
          // the colour just before it.
          if (value.is_rgb()) w.write_i32(420, value.rgb24());
        } else {
          w.write_string(code.value_or(1), value);
        }
      },
      property.value);
  // The flag belongs to the value just written, so it has to come before the next property.
  if (with_operation) w.write_i16(176, property.flag);
}

namespace {

// The two overloads are chosen by the type of the object's common data. This one passes on to the
// extended header; the other writes just the handle and the owner.
void head(DxfGroupWriter& w, const ObjectCommonRx& common, std::string_view name, std::string_view subclass) {
  write_extended_object_header(w, common, name, subclass);
}

// An empty subclass leaves out the 100 marker. The records that name no subclass of their own
// depend on this.
void head(DxfGroupWriter& w, const ObjectCommon& common, std::string_view name, std::string_view subclass) {
  w.write_string(0, name);
  w.write_handle(5, common.handle);
  w.write_handle(330, common.owner);
  if (!subclass.empty()) w.write_string(100, subclass);
}

// Twelve reals under group 40: a 3 x 4 transform in stored order.
void write_matrix_as_reals(DxfGroupWriter& w, const std::array<double, 12>& values) {
  for (const double value : values) w.write_double(40, value);
}

// A spatial filter's items. The boundary points are 2-D (10, 20). The two
// transforms follow the 73 flag (and the back distance); the codec keeps them
// 4 x 4, and the file holds the first three rows of each, twelve 40 groups.
void write_spatial_filter_items(DxfGroupWriter& w, const std::vector<DataItem>& items) {
  // The first 73 item is the landmark: a 40 before it is an ordinary item, a 40 after it counts as
  // a transform value. Without a 73 the search gives the end of the list, the count below is 0,
  // and the items go out one by one with no transform handling.
  const auto flags = std::find_if(items.begin(), items.end(), [](const DataItem& i) { return i.code == 73; });
  const std::size_t matrix_values =
      static_cast<std::size_t>(std::count_if(flags, items.end(), [](const DataItem& i) { return i.code == 40; }));
  // Two 4 x 4 transforms make 32 values, two 3 x 4 ones make 24. From 32 on, the items are taken
  // to include the fourth rows, which the loop below then leaves out.
  const bool four_rows = matrix_values >= 32;
  std::size_t at = 0;
  // The transform values after the flags, twelve at a time; a short run is
  // written as the items it came from.
  std::vector<const DataItem*> run;
  // Keeps the item order intact: pending values go out before whatever follows them. Twelve values
  // form one transform; a shorter run is not padded but written item by item, so no value is lost
  // or made up.
  const auto flush_run = [&] {
    if (run.size() == 12) {
      std::array<double, 12> reals{};
      for (std::size_t k = 0; k < 12; ++k) reals[k] = std::get<double>(run[k]->value);
      write_matrix_as_reals(w, reals);
    } else {
      for (const DataItem* item : run) write_data_item(w, *item);
    }
    run.clear();
  };
  for (auto it = items.begin(); it != items.end(); ++it) {
    const bool transform_value = flags != items.end() && it > flags && it->code == 40;
    // The counter advances only for transform values of the four-row form. In each group of
    // sixteen, positions 12 to 15 are skipped: of 32 values, numbers 12 to 15 and 28 to 31 drop
    // out, and the 24 left make two full runs of twelve.
    if (transform_value && four_rows && at++ % 16 >= 12) continue;
    // Only items that hold a double enter the run. The std::get<double> in flush_run relies on
    // this and would throw on another type.
    if (transform_value && std::holds_alternative<double>(it->value)) {
      run.push_back(&*it);
      if (run.size() == 12) flush_run();
      continue;
    }
    // A plain item ends the run, so values on its two sides are not joined into one transform.
    flush_run();
    if (const Vector3* point = std::get_if<Vector3>(&it->value); point != nullptr && it->code == 10) {
      w.write_point2d(10, point->x, point->y);
      continue;
    }
    write_data_item(w, *it);
  }
  // Values still waiting when the items end, fewer than twelve of them, would be lost without this
  // last flush.
  flush_run();
}

// GEODATA from the values the record keeps as items, in the file's order:
// version, host block and coordinate type, the points, scales, units and
// directions, the scale estimation and sea-level values, the texts, the mesh
// and, for a version-1 record, the legacy civil block. Texts keep their line
// breaks (the coordinate system definition is XML).
void write_geodata_object(DxfGroupWriter& w, const GeoData& g) {
  const std::span<const DataItem> items = g.data.items;
  head(w, g.common, "GEODATA", "AcDbGeoData");
  // The version is read once and used twice more: it decides on the texts 303 and 304, and on the
  // legacy block at the end.
  const std::int32_t version = item_integer(items, 90, 2);
  w.write_i32(90, version);
  // The owner has already gone out under 330 in the header. This second 330, inside the subclass,
  // is the host block, so it has to stay after the version.
  w.write_handle(330, g.host_block);
  w.write_i16(70, item_integer(items, 70, 0));
  w.write_point3d(10, item_point(items, 10));
  w.write_point3d(11, item_point(items, 11));
  const Vector3 north = item_point(items, 12, {0.0, 1.0, 0.0});
  w.write_point2d(12, north.x, north.y);
  w.write_double(40, item_double(items, 40, 1.0));
  w.write_double(41, item_double(items, 41, 1.0));
  w.write_i32(91, item_integer(items, 91, 0));
  w.write_i32(92, item_integer(items, 92, 0));
  w.write_point3d(210, item_point(items, 210, {0.0, 0.0, 1.0}));
  // Kept as a lambda because a version-1 record holds these five values twice, here and again
  // inside its legacy block, taken from the same items both times.
  const auto scale_and_sea_level = [&w, items] {
    w.write_i32(95, item_integer(items, 95, 1));
    w.write_double(141, item_double(items, 141, 1.0));
    w.write_bool(294, item_flag(items, 294));
    w.write_double(142, item_double(items, 142, 0.0));
    w.write_double(143, item_double(items, 143, 0.0));
  };
  scale_and_sea_level();
  w.write_xrecord_string(301, item_text(items, 301));
  // These two texts come from fields of their own, not from the items, and their place is between
  // 301 and 302.
  if (version == 1) {
    w.write_xrecord_string(303, g.version1_text_303);
    w.write_xrecord_string(304, g.version1_text_304);
  }
  for (const std::int32_t code : {302, 305, 306, 307}) w.write_xrecord_string(code, item_text(items, code));
  // Mesh points are kept as a 13 (source) item followed by a 14 (destination)
  // item, faces as 97, 98 and 99 in a row.
  std::vector<std::pair<Vector3, Vector3>> points;
  std::vector<std::array<std::int32_t, 3>> faces;
  // The scan collects first because each count has to be written ahead of its entries. It moves
  // one item at a time, and that is enough: no branch starts at a 14, 98 or 99, so the tail of a
  // match is passed over. From the codes 13, 13, 14 it takes one point, made of the second 13 and
  // the 14; the lone 13 is not written.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].code == 13 && i + 1 < items.size() && items[i + 1].code == 14) {
      points.emplace_back(item_as_point(items[i]), item_as_point(items[i + 1]));
    } else if (items[i].code == 97 && i + 2 < items.size() && items[i + 1].code == 98 && items[i + 2].code == 99) {
      faces.push_back({static_cast<std::int32_t>(item_as_integer(items[i], 0)),
                       static_cast<std::int32_t>(item_as_integer(items[i + 1], 0)),
                       static_cast<std::int32_t>(item_as_integer(items[i + 2], 0))});
    }
  }
  // Both counts are those of the collected entries, so they agree with what follows even when
  // incomplete items were passed over.
  w.write_i32(93, static_cast<std::int64_t>(points.size()));
  for (const auto& [source, destination] : points) {
    w.write_point2d(13, source.x, source.y);
    w.write_point2d(14, destination.x, destination.y);
  }
  w.write_i32(96, static_cast<std::int64_t>(faces.size()));
  for (const auto& face : faces) {
    w.write_i32(97, face[0]);
    w.write_i32(98, face[1]);
    w.write_i32(99, face[2]);
  }
  // For any other version the mesh faces end the record.
  if (version != 1) return;
  // Between the two texts, codes such as 14 and 93 appear again with another meaning than in the
  // mesh above. That is why the block takes them from separate fields: a search of the items by
  // code could not tell the two uses apart.
  w.write_string(3, "CIVIL3D_DATA_BEGIN");
  w.write_bool(292, g.civil_flag_292);
  w.write_point2d(14, g.civil_point_14.x, g.civil_point_14.y);
  w.write_point2d(15, g.civil_point_15.x, g.civil_point_15.y);
  w.write_i32(93, g.civil_count_93);
  w.write_i32(94, g.civil_count_94);
  w.write_bool(293, g.civil_flag_293);
  w.write_point2d(16, g.civil_point_16.x, g.civil_point_16.y);
  w.write_point2d(17, g.civil_point_17.x, g.civil_point_17.y);
  w.write_double(54, g.civil_real_54);
  w.write_double(140, g.civil_real_140);
  scale_and_sea_level();
  w.write_string(4, "CIVIL3D_DATA_END");
}

// ---- VISUALSTYLE ------------------------------------------------------------

constexpr std::int32_t kAc1024PropertyCodes[28] = {71, 72, 73,  90,  40,  41, 63, 74, 91, 64,
                                                   65, 75, 175, 42,  92,  66, 43, 76, 77, 78,
                                                   67, 79, 170, 171, 290, 93, 44, 173};
// Paired by position with the legacy property list. Codes 71, 72, 73, 90, 74 and 91 are not in
// this table, because write_visual_style writes those values itself ahead of the list.
constexpr std::int32_t kLegacyPropertyCodes[24] = {40, 41, 63, 64,  65,  75,  42,  92,  66, 43, 76,  77,
                                                   78, 67, 79, 170, 171, 290, 174, 175, 93, 44, 173, 45};

// Three layouts by target release. From AC1027 on, a counted list under general codes; for AC1024
// up to there, 28 properties under fixed codes; before that, six single values and 24 properties
// under fixed codes without the 176 flag. A property added to one layout has no effect on the
// others.
void write_visual_style(SectionWriterContext& c, const VisualStyle& s) {
  DxfGroupWriter& w = c.writer;
  head(w, s.common, "VISUALSTYLE", "AcDbVisualStyle");
  w.write_string(2, s.name);
  w.write_i16(70, s.style_type);
  if (c.at_least(DwgVersion::AC1027)) {
    std::vector<VisualStyleProperty> properties = visual_style_properties(s);
    const std::vector<VisualStyleProperty> extended = visual_style_extended_properties(s);
    properties.insert(properties.end(), extended.begin(), extended.end());
    // The count goes out in a 16-bit group, whose largest signed value is 32767. The same limit
    // bounds the loop, so count and entries stay equal.
    const std::size_t count = std::min<std::size_t>(properties.size(), 32767);
    w.write_i16(177, s.value_177);
    w.write_bool(291, s.flag_291 != 0);
    // The second 70 of the record: the first, before the branch, holds the style type. Readers
    // tell them apart by position, so this one has to stay after 177 and 291.
    w.write_i16(70, static_cast<std::int64_t>(count));
    for (std::size_t i = 0; i < count; ++i) write_visual_style_property(w, properties[i], std::nullopt, true);
  } else if (c.at_least(DwgVersion::AC1024)) {
    const std::vector<VisualStyleProperty> properties = visual_style_properties(s);
    w.write_i16(177, s.value_177);
    w.write_bool(291, s.flag_291 != 0);
    // The index joins two lists that must keep the same order: property 3 goes out under 90,
    // property 24 under 290. Inserting a property anywhere but at the end would move all later
    // ones to a wrong code. A list shorter than 28 simply ends early.
    for (std::size_t i = 0; i < 28 && i < properties.size(); ++i) {
      write_visual_style_property(w, properties[i], kAc1024PropertyCodes[i], true);
    }
  } else {
    w.write_i16(71, s.value_71);
    w.write_i16(72, s.value_72);
    w.write_i16(73, s.value_73);
    w.write_i32(90, static_cast<std::int32_t>(s.bits_90));
    w.write_i32(74, s.value_74);
    w.write_i32(91, s.value_91);
    const std::vector<VisualStyleProperty> properties = visual_style_legacy_properties(s);
    for (std::size_t i = 0; i < 24 && i < properties.size(); ++i) {
      write_visual_style_property(w, properties[i], kLegacyPropertyCodes[i], false);
    }
    // In this older layout the flag closes the record, while the newer two write it ahead of the
    // properties.
    w.write_bool(291, s.flag_291 != 0);
  }
}

// ---- MATERIAL ---------------------------------------------------------------

// The colours and factors of a material as the codec keeps them: typed values in
// this order, a missing or mistyped one taking the default of a new material.
enum MaterialValue : std::size_t {
  // The enumerators are indexes into the stored values, so their order is part of the data format;
  // inserting one shifts all that follow. Each of the three methods must stay directly ahead of
  // its factor and its colour, since write_material_color reaches them as first + 1 and first + 2.
  kAmbientMethod,
  kAmbientFactor,
  kAmbientColor,
  kDiffuseMethod,
  kDiffuseFactor,
  kDiffuseColor,
  kSpecularMethod,
  kSpecularFactor,
  kSpecularColor,
  kGlossFactor,
  kOpacity,
  kRefractionIndex,
  kTranslucence,
  kSelfIllumination,
  kReflectivity,
  kIlluminationModel,
  kChannelFlags,
  kMode,
};

// Integers are accepted where a real is expected and converted. The fallback applies to an index
// past the end as well as to any other type.
double material_double(const GenericData& d, std::size_t i, double fallback) {
  if (i >= d.values.size()) return fallback;
  if (const auto* v = std::get_if<double>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int32_t>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int16_t>(&d.values[i])) return *v;
  return fallback;
}

// Stricter than material_double: a real in an integer's place counts as absent and is not rounded.
// The caller supplies the default through value_or.
std::optional<std::int32_t> material_integer(const GenericData& d, std::size_t i) {
  if (i >= d.values.size()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int16_t>(&d.values[i])) return *v;
  return std::nullopt;
}

// The factor goes out in any case, the colour only for method 1. With method 1 and factor 0.5, the
// ambient colour gives 70 = 1, 40 = 0.5 and then 90 with the colour; with method 0 there is no 90.
void write_material_color(DxfGroupWriter& w, const GenericData& d, std::size_t first, std::int32_t method_code,
                          std::int32_t factor_code, std::int32_t value_code) {
  const std::int32_t method = material_integer(d, first).value_or(0);
  w.write_i16(method_code, method);
  w.write_double(factor_code, material_double(d, first + 1, 1.0));
  if (method == 1) w.write_i32(value_code, material_integer(d, first + 2).value_or(0));
}

void write_procedural_color(DxfGroupWriter& w, const ProceduralMapColor& color, std::int32_t method_code,
                            std::int32_t factor_code, std::int32_t value_code) {
  w.write_i16(method_code, color.kind);
  w.write_double(factor_code, color.factor);
  if (color.kind == 1) w.write_i32(value_code, color.value);
}

// A procedural texture node as stored: its type (277), the two colours of a
// two-colour node (type 0 with 278..96, type 1 with 280..98), or the value
// of a value node (type 2): a colour, real, integer, flag, text or the named
// child nodes closed by 292.
void write_material_texture(DxfGroupWriter& w, const ProceduralMap& node) {
  // Calls itself for the children of a node, so nesting in the data is nesting of calls. A type
  // other than 0, 1 or 2 leaves the 277 group alone.
  w.write_i16(277, node.value_16);
  if (node.value_16 == 0 || node.value_16 == 1) {
    const bool wood = node.value_16 == 1;
    // The two colours take neighbouring code sets: in a node of type 1 the second one uses 281,
    // 466 and 98.
    write_procedural_color(w, node.first, wood ? 280 : 278, wood ? 465 : 460, wood ? 97 : 95);
    write_procedural_color(w, node.second, wood ? 281 : 279, wood ? 466 : 461, wood ? 98 : 96);
    return;
  }
  if (node.value_16 != 2) return;
  switch (node.source_kind) {
    case 3: {
      const DataItem* index = procedural_item(node, 62);
      const DataItem* rgb = procedural_item(node, 420);
      const auto* rgb_value = rgb ? std::get_if<std::int32_t>(&rgb->value) : nullptr;
      if (index) {
        if (const auto* number = std::get_if<std::int16_t>(&index->value)) w.write_i16(62, *number);
      } else if (rgb_value) {
        // A true colour read without its 62 still gets its nearest palette number first.
        w.write_i16(62, cad_color_to_number(CadColor::from_rgb24(static_cast<std::uint32_t>(*rgb_value))));
      }
      // A 420 item marks a true colour, black (0) included.
      if (rgb_value) w.write_i32(420, *rgb_value);
      break;
    }
    case 2:
      // In this case and the next two, the value must exist and have the expected type. Otherwise
      // nothing follows the 277, and no default is put in its place.
      if (const DataItem* item = procedural_item(node, 469)) {
        if (const auto* real = std::get_if<double>(&item->value)) w.write_double(469, *real);
      }
      break;
    case 1:
      if (const DataItem* item = procedural_item(node, 271)) {
        if (const auto* number = std::get_if<std::int16_t>(&item->value)) w.write_i16(271, *number);
      }
      break;
    case 0:
      if (const DataItem* item = procedural_item(node, 291)) {
        if (const auto* flag = std::get_if<bool>(&item->value)) w.write_bool(291, *flag);
      }
      break;
    case 4:
      if (const auto* text = std::get_if<std::string>(&node.source)) w.write_string(301, *text);
      break;
    case 5: {
      // Children past the first 32767 are not written.
      const std::size_t count = std::min<std::size_t>(node.children.size(), 32767);
      for (std::size_t i = 0; i < count; ++i) {
        w.write_string(300, node.children[i].name);
        write_material_texture(w, node.children[i].node);
      }
      // No count goes ahead of the children, so this group is what ends the list for a reader. It
      // is therefore written for an empty list too, and in nested nodes it closes the innermost
      // list still open.
      w.write_bool(292, node.value_8 != 0);
      break;
    }
    default: break;
  }
}

struct MapCodes {
  // The rows of kMapCodes are filled by position in this order. All fields have the same type, so
  // swapping two of them would still compile and send values out under wrong codes.
  std::int32_t blend, source, file, projection, tiling, auto_transform, matrix;
};

// The source of a map: 0 the current scene, 1 a file, 2 a procedural texture.
std::int16_t map_source(const MaterialMap& map) {
  // A procedural texture outranks the current-scene flag, so a map that has both is source 2.
  return map.procedural ? 2 : (map.use_current_scene ? 0 : 1);
}

// The map transform (row-major 4 x 4).
void material_map_matrix(const MaterialMap& map, double (&out)[16]) {
  const std::array<double, 16> matrix = map.matrix();
  std::copy(matrix.begin(), matrix.end(), std::begin(out));
}

// The order of the groups is fixed, with the file name between blend factor and source. The name
// depends on being non-empty, not on the source, so a map with a texture can carry one as well.
// The sixteen matrix values repeat a single code.
void write_material_map(DxfGroupWriter& w, const MaterialMap& map, std::int32_t blend_code, std::int32_t source_code,
                        std::int32_t file_code, std::int32_t projection_code, std::int32_t tiling_code,
                        std::int32_t auto_transform_code, std::int32_t matrix_code) {
  w.write_double(blend_code, map.blend_factor);
  if (!map.file_name.empty()) w.write_string(file_code, map.file_name);
  const std::int16_t source = map_source(map);
  w.write_i16(source_code, source);
  w.write_i16(projection_code, map.projection);
  w.write_i16(tiling_code, map.tiling);
  w.write_i16(auto_transform_code, map.auto_transform);
  double matrix[16];
  material_map_matrix(map, matrix);
  for (double value : matrix) w.write_double(matrix_code, value);
  // Source 2 means a texture is present: the readers give a procedural map that
  // came without one the default node (method 0, factor 1.0 for both colours).
  if (source == 2) write_material_texture(w, *map.procedural);
}

// One row per map, in the order of Material::channels. Row 1, for example, writes the blend factor
// under 46, the source under 77, the file name under 4 and the matrix under 47. The short form of
// the built-in materials uses the same table.
constexpr MapCodes kMapCodes[6] = {
    {42, 72, 3, 73, 74, 75, 43},       {46, 77, 4, 78, 79, 170, 47},      {48, 171, 6, 172, 173, 174, 49},
    {141, 175, 7, 176, 177, 178, 142}, {143, 179, 8, 270, 271, 272, 144}, {146, 273, 9, 274, 275, 276, 147},
};

// Map `index` of a MATERIAL under its seven codes.
void write_material_map_at(DxfGroupWriter& w, const Material& m, std::size_t index) {
  const MapCodes& c = kMapCodes[index];
  write_material_map(w, m.channels[index], c.blend, c.source, c.file, c.projection, c.tiling, c.auto_transform,
                     c.matrix);
}

// Letter case does not count, so "ByLayer" selects the short form of write_material just as
// "BYLAYER" does.
bool is_builtin_material_name(std::string_view name) {
  return equals_ignoring_ascii_case(name, "GLOBAL") || equals_ignoring_ascii_case(name, "BYLAYER") ||
         equals_ignoring_ascii_case(name, "BYBLOCK");
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so those cases are
// settled before the cast. 2.5 gives 3, -2.5 gives -3, 3e9 gives 2147483647 and NaN gives 0.
std::int32_t rounded_saturated(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

void write_material(SectionWriterContext& c, const Material& m) {
  DxfGroupWriter& w = c.writer;
  const GenericData& d = m.colors_and_factors;
  head(w, m.common, "MATERIAL", "AcDbMaterial");
  w.write_string(1, m.name);
  if (is_builtin_material_name(m.name)) {
    // The three built-in materials keep only what differs from a new map,
    // map by map: a source other than a file (the refraction map has none)
    // and a transform other than the identity; then the channel flags. A
    // lone 72 would drop the other maps' settings, which the sample twins keep,
    // and the twins leave out a diffuse source that is a file, so 72 is not forced.
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < 6; ++i) {
      const MaterialMap& map = m.channels[i];
      const std::int16_t source = map_source(map);
      if (source != 1 && i < 5) w.write_i16(kMapCodes[i].source, source);
      double matrix[16];
      material_map_matrix(map, matrix);
      // The comparison is exact: one differing element is enough to write all sixteen values, as a
      // reader could not place a partial matrix.
      if (!std::equal(std::begin(matrix), std::end(matrix), std::begin(kIdentity))) {
        for (double value : matrix) w.write_double(kMapCodes[i].matrix, value);
      }
    }
    w.write_i32(94, material_integer(d, kChannelFlags).value_or(63));
    return;
  }
  if (!m.description.empty()) w.write_string(2, m.description);
  // From here on, colours, factors and maps alternate in a fixed order, so the maps cannot be
  // written in one loop. Map 0 follows the diffuse colour, map 1 the gloss factor, map 3 the
  // opacity and map 5 the refraction index.
  write_material_color(w, d, kAmbientMethod, 70, 40, 90);
  write_material_color(w, d, kDiffuseMethod, 71, 41, 91);
  write_material_map_at(w, m, 0);
  write_material_color(w, d, kSpecularMethod, 76, 45, 92);
  w.write_double(44, material_double(d, kGlossFactor, 0.5));
  write_material_map_at(w, m, 1);
  write_material_map_at(w, m, 2);
  w.write_double(140, material_double(d, kOpacity, 1.0));
  write_material_map_at(w, m, 3);
  write_material_map_at(w, m, 4);
  w.write_double(145, material_double(d, kRefractionIndex, 1.0));
  write_material_map_at(w, m, 5);
  w.write_double(148, material_double(d, kTranslucence, 0.0));
  // One stored value goes out twice: rounded under 90 for readers of the integer, then unrounded
  // under 149. A value of 1.5 gives 90 = 2 and 149 = 1.5. Code 90 also carries the ambient colour
  // when its method is 1, so the position decides which of the two it is.
  const double illumination = material_double(d, kSelfIllumination, 0.0);
  w.write_i32(90, rounded_saturated(illumination));
  w.write_double(149, illumination);
  w.write_double(468, material_double(d, kReflectivity, 0.0));
  w.write_i32(93, material_integer(d, kIlluminationModel).value_or(0));
  w.write_i32(94, material_integer(d, kChannelFlags).value_or(63));
  w.write_i16(282, material_integer(d, kMode).value_or(0));
}

// ---- FIELD and FIELDLIST ----------------------------------------------------

// A field value as a cell value of the matching data type.
TableCellValue cell_value_of(const TypedValue& value) {
  // Sorts a stored value into the data types of a table cell. The last branch takes whatever is
  // left as a handle, so a new alternative of TypedValue with a member named value would land
  // there unnoticed.
  TableCellValue out;
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // Only the flag is set; the data type stays as a new cell value has it.
          out.flags = 1;  // no data
        } else if constexpr (std::is_same_v<T, double>) {
          out.data_type = 2;
          out.number = v;
        } else if constexpr (std::is_same_v<T, Point2Value>) {
          out.data_type = 16;
          out.point = {v.x, v.y, 0.0};
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.data_type = 4;
          out.text = v;
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int16_t>) {
          out.data_type = 1;
          // An integer fills both number fields, so code that looks at either one finds the value.
          out.integer = v;
          out.number = v;
        } else {
          out.data_type = 64;
          out.handle = v.value;
        }
      },
      value);
  return out;
}

// The child fields and the referenced objects are separate counted lists. In DXF a 360 handle owns
// its target and a 331 handle is a soft pointer, so the two lists must not be swapped.
void write_field(SectionWriterContext& c, const Field& f) {
  DxfGroupWriter& w = c.writer;
  head(w, f.common, "FIELD", "AcDbField");
  w.write_string(1, f.evaluator_id);
  w.write_string(2, f.field_code);
  w.write_i32(90, static_cast<std::int64_t>(f.child_handles.size()));
  for (std::uint64_t child : f.child_handles) w.write_handle(360, child);
  w.write_i32(97, static_cast<std::int64_t>(f.object_handles.size()));
  for (std::uint64_t object : f.object_handles) w.write_handle(331, object);
  // Prepared here, well ahead of its own groups further down, because the format string below
  // falls back on the format it carries.
  TableCellValue own = cell_value_of(f.value);
  own.format = f.value_format;
  // The separate format group exists only for targets before AC1021. The field's own format wins;
  // the one of the value is used when that is empty.
  if (!c.at_least(DwgVersion::AC1021)) w.write_string(4, !f.format.empty() ? f.format : own.format);
  w.write_i32(91, f.evaluation_option);
  w.write_i32(92, f.filing_option);
  w.write_i32(94, f.field_state);
  w.write_i32(95, f.evaluation_status);
  w.write_i32(96, f.error_code);
  w.write_string(300, f.error_message);
  w.write_i32(93, static_cast<std::int64_t>(f.child_values.size()));
  // Each child value is a key under 6 followed by a cell value that brings its own end mark. The
  // format of the field is given to its own value alone, not to these.
  for (const auto& [key, value] : f.child_values) {
    w.write_string(6, key);
    write_cell_value_with_end(w, c.version, cell_value_of(value));
  }
  // The field's own value looks like one more pair but has its key under 7 and is not part of the
  // count in 93.
  w.write_string(7, "ACFD_FIELD_VALUE");
  write_cell_value_with_end(w, c.version, own);
  w.write_string(301, f.value_string);
  w.write_i32(98, f.value_string_length);
  write_xdata(c, f.extended_data);
}

void write_field_list(DxfGroupWriter& w, const FieldList& l) {
  head(w, l.common, "FIELDLIST", "AcDbIdSet");
  w.write_i32(90, static_cast<std::int64_t>(l.field_handles.size()));
  // A false flag is expressed by leaving the group out. The handles belong to the AcDbIdSet layer,
  // so the AcDbFieldList marker has to wait until after them.
  if (l.flag) w.write_bool(290, true);
  for (std::uint64_t handle : l.field_handles) w.write_handle(330, handle);
  w.write_string(100, "AcDbFieldList");
}

// ---- Placeholder family, cell style maps and table geometry ----------------

double day_number(std::int32_t days, std::int32_t milliseconds) { return days + milliseconds / 8.64e7; }

// The map values of a cell style: those read with it, or for a style built
// without them (a row style) the fixed ones: format type 0, a format, no
// margins and the six borders by their positions.
MapCellStyleData cell_style_map_values(const CellStyle& s) {
  if (s.map_data) return *s.map_data;
  MapCellStyleData data;
  // Needed for a built style: with 0 here, write_cell_style_map_style would skip the fill, the
  // content format and the borders.
  data.value_170 = 1;
  data.grid_formats.reserve(s.borders.size());
  for (std::size_t edge = 0; edge < s.borders.size(); ++edge) {
    const CellBorder& border = s.borders[edge];
    MapGridFormat grid;
    // The border's position becomes a single bit: border 0 gives 1, border 3 gives 8 and border 5
    // gives 32. The result is never 0, which the writer takes as an empty slot.
    grid.edge_flags = static_cast<std::int32_t>(1u << edge);
    grid.kind_91 = border.extra;
    grid.color = border.color;
    grid.line_weight = LineWeight::from_dxf(border.line_weight);
    grid.flag_93 = border.visible;
    data.grid_formats.push_back(grid);
  }
  return data;
}

void write_cell_style_map_color(DxfGroupWriter& w, const CadColor& color) {
  w.write_color(62, color);
  if (color.is_rgb()) w.write_i32(420, color.rgb24());
}

// Writes one style as nested sections, each closed by its own 309 text. Codes 90 to 94 start over
// with another meaning inside the content and grid sections, so a value moved across a begin or
// end text would be read as something else. The id passed in is the position to use when the style
// has none.
void write_cell_style_map_style(DxfGroupWriter& w, const CellStyle& s, std::int32_t id) {
  const MapCellStyleData data = cell_style_map_values(s);
  w.write_string(300, "CELLSTYLE");
  w.write_string(1, "TABLEFORMAT_BEGIN");
  w.write_i32(90, data.table_90);
  w.write_i16(170, data.value_170);
  // With 0 the table format is only its begin, two groups and its end. The closing text and the
  // CELLSTYLE section below are written in both cases.
  if (data.value_170 != 0) {
    w.write_i32(91, data.table_91);
    w.write_i32(92, data.table_92);
    write_cell_style_map_color(w, s.fill_color);
    w.write_i32(93, data.table_93);
    w.write_string(300, "CONTENTFORMAT");
    w.write_string(1, "CONTENTFORMAT_BEGIN");
    w.write_i32(90, data.content_90);
    w.write_i32(91, data.content_91);
    w.write_i32(92, s.data_type);
    w.write_i32(93, s.unit_type);
    w.write_string(300, s.format);
    w.write_double(40, data.content_rotation);
    w.write_double(140, data.content_scale);
    w.write_i32(94, s.alignment);
    write_cell_style_map_color(w, s.text_color);
    // A style without a text style writes the null handle, which keeps the group in its place.
    w.write_handle(340, s.text_style.value_or(0));
    w.write_double(144, s.text_height);
    w.write_string(309, "CONTENTFORMAT_END");
    w.write_i16(171, data.value_171);
    // The 171 just written announces the margin section, so both must depend on the same value.
    if (data.value_171 != 0) {
      w.write_string(301, "MARGIN");
      w.write_string(1, "CELLMARGIN_BEGIN");
      for (double margin : data.margins) w.write_double(40, margin);
      w.write_string(309, "CELLMARGIN_END");
    }
    // At most six grids are written, and the count includes empty slots, because each of those
    // still puts out its end text.
    const std::size_t count = std::min<std::size_t>(data.grid_formats.size(), 6);
    w.write_i32(94, static_cast<std::int64_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const MapGridFormat& grid = data.grid_formats[i];
      // An empty slot is its end alone; a reader takes it as a grid of edge 0.
      if (grid.edge_flags == 0) {
        w.write_string(309, "GRIDFORMAT_END");
        continue;
      }
      w.write_i32(95, grid.edge_flags);
      w.write_string(302, "GRIDFORMAT");
      w.write_string(1, "GRIDFORMAT_BEGIN");
      w.write_i32(90, grid.line_type);
      w.write_i32(91, grid.kind_91);
      write_cell_style_map_color(w, grid.color);
      w.write_i32(92, grid.line_weight.to_dxf());
      w.write_handle(340, grid.linetype_handle);
      // The group has the opposite sense of the flag: a visible border writes 0, a hidden one 1.
      w.write_i32(93, grid.flag_93 ? 0 : 1);
      w.write_double(40, grid.spacing);
      w.write_string(309, "GRIDFORMAT_END");
    }
  }
  w.write_string(309, "TABLEFORMAT_END");
  // The style's own id, class and name as read; a style built without them
  // (the three row styles) falls back to its position, class 1 and its text style name.
  w.write_string(1, "CELLSTYLE_BEGIN");
  w.write_i32(90, s.id != 0 ? s.id : id);
  w.write_i32(91, s.class_id != 0 ? s.class_id : 1);
  w.write_string(300, s.name.empty() ? std::string_view(s.text_style_name) : std::string_view(s.name));
  w.write_string(309, "CELLSTYLE_END");
}

// The opening groups of a placeholder object: its type name, handle, the
// unfiltered reactor block, the extension dictionary, owner and the caller's
// subclass when it is not empty.
void write_placeholder_object_head(DxfGroupWriter& w, const MiscObject& o, std::string_view subclass) {
  // The kind is the index into the name table, so both must keep the same order. The remainder
  // holds a kind number beyond the table within its bounds.
  const std::string_view name = kMiscObjectNames[static_cast<std::size_t>(o.kind) % kMiscObjectNames.size()];
  write_extended_object_header(w, o.common, name, subclass);
}

// A kind without a case writes nothing, not even a head. Several cases write a head alone, because
// the record has no further groups here.
void write_misc_object(SectionWriterContext& c, const MiscObject& o) {
  DxfGroupWriter& w = c.writer;
  using Kind = MiscObject::Kind;
  switch (o.kind) {
    case Kind::BreakPointRef:
      write_placeholder_object_head(w, o, "AcDbBreakPointRef");
      break;
    case Kind::BreakData:
      write_placeholder_object_head(w, o, "AcDbBreakData");
      w.write_i16(70, o.header_short);
      // The dimension handle is the second handle (the one a DXF read fills
      // from this group); a record that has only its first handle writes that
      // one, so a DWG read that left the second null keeps its dimension.
      w.write_handle(330, o.second_handle != 0 ? o.second_handle : o.first_handle);
      // Each entry opens with a marker of its own, so codes such as 10, 11 and 91 can repeat from
      // entry to entry.
      w.write_i32(90, static_cast<std::int64_t>(o.break_entries.size()));
      for (const BreakDataEntry& entry : o.break_entries) {
        w.write_string(100, "AcDbBreakPointRef");
        w.write_i32(71, entry.first_long);
        w.write_i16(72, entry.second_short);
        w.write_i32(91, entry.second_long);
        w.write_point3d(10, entry.first_point);
        w.write_point3d(11, entry.second_point);
      }
      break;
    case Kind::CellStyleMap:
      write_placeholder_object_head(w, o, "AcDbCellStyleMap");
      w.write_i32(90, static_cast<std::int64_t>(o.cell_styles.size()));
      for (std::size_t i = 0; i < o.cell_styles.size(); ++i) {
        // Positions start at 1, since an id of 0 is what marks a style as having none. The first
        // style without an id becomes 1.
        write_cell_style_map_style(w, o.cell_styles[i], static_cast<std::int32_t>(i + 1));
      }
      break;
    case Kind::AcdsRecord:
      write_placeholder_object_head(w, o, "AcDsRecord");
      break;
    case Kind::AcdsSchema:
      write_placeholder_object_head(w, o, "AcDsSchema");
      break;
    case Kind::Dummy:
      // The empty subclass makes this head end without a 100 marker.
      write_placeholder_object_head(w, o, "");
      break;
    case Kind::IdBuffer:
      write_placeholder_object_head(w, o, "AcDbIdBuffer");
      for (std::uint64_t handle : o.handles) w.write_handle(330, handle);
      break;
    case Kind::Index:
      write_placeholder_object_head(w, o, "AcDbIndex");
      // Days and milliseconds are joined into one real; a day has 86,400,000 milliseconds. 2451545
      // days and 43,200,000 milliseconds give 2451545.5.
      w.write_double(40, day_number(o.first_long, o.second_long));
      break;
    case Kind::LayerIndex:
      write_placeholder_object_head(w, o, "AcDbIndex");
      w.write_double(40, day_number(o.first_long, o.second_long));
      w.write_string(100, "AcDbLayerIndex");
      // A fixed 0, not the number of entries. The entries follow without a count; each starts at
      // its 8 and ends with a 90 of its own.
      w.write_i32(90, 0);
      for (const LayerIndexEntry& entry : o.layer_entries) {
        w.write_string(8, entry.text);
        w.write_handle(360, entry.handle);
        w.write_i32(90, entry.index_long);
      }
      break;
    case Kind::LongTransaction:
      write_placeholder_object_head(w, o, "AcDbLongTransaction");
      break;
    case Kind::ObjectPtr:
      write_placeholder_object_head(w, o, "CAseDLPNTableRecord");
      break;
    case Kind::PartialViewingFilter:
      write_placeholder_object_head(w, o, "AcDbFilter");
      break;
    case Kind::TableGeometry: {
      write_placeholder_object_head(w, o, "AcDbTableGeometry");
      w.write_i32(90, o.first_long);
      w.write_i32(91, o.second_long);
      w.write_i32(92, static_cast<std::int64_t>(o.cells.size()));
      // Two levels of counts: 92 gives the cells, and 94 within each cell gives its geometry
      // entries. A cell without geometry still writes 94 with 0, so the next 93 is read as a new
      // cell.
      for (const TableGeometryCell& cell : o.cells) {
        w.write_i32(93, cell.cell_long);
        w.write_double(40, cell.first_double);
        w.write_double(41, cell.second_double);
        w.write_handle(330, cell.handle);
        w.write_i32(94, static_cast<std::int64_t>(cell.geometry.size()));
        for (const TableGeometryEntry& g : cell.geometry) {
          w.write_point3d(10, g.first_point);
          w.write_point3d(11, g.second_point);
          w.write_double(43, g.double_1);
          w.write_double(44, g.double_2);
          w.write_double(45, g.double_3);
          w.write_double(46, g.double_4);
          w.write_i32(95, g.entry_long);
        }
      }
      break;
    }
  }
}

// ---- Linetype style definitions --------------------------------------------

void write_linetype_id(DxfGroupWriter& w, const std::array<std::uint8_t, 16>& id) { w.write_binary(310, id); }

// The field names carry the group codes they go out under. The order of the calls is not by code,
// so it should not be sorted.
void write_linetype_definition_fields(DxfGroupWriter& w, const LinetypeStyleDefinition& d) {
  w.write_string(1, d.text_1);
  w.write_i32(90, d.int_90);
  w.write_i32(91, d.int_91);
  write_linetype_id(w, d.id_310);
  w.write_bool(290, d.flag_290);
  w.write_double(40, d.real_40);
  w.write_double(41, d.real_41);
  w.write_i32(92, d.int_92);
  w.write_bool(291, d.flag_291);
  w.write_bool(292, d.flag_292);
  w.write_bool(293, d.flag_293);
  w.write_bool(294, d.flag_294);
  w.write_handle(340, d.handle_340);
}

// Shared by the stroke pattern component and the internal component, which adds its own groups
// after it. A change here alters both records.
void write_stroke_pattern(DxfGroupWriter& w, const StrokePatternData& p) {
  w.write_bool(290, p.flag_290);
  w.write_bool(291, p.flag_291);
  w.write_i32(92, p.int_92);
  w.write_double(41, p.real_41);
  w.write_double(42, p.real_42);
  w.write_byte(281, p.mode_281);
  w.write_i32(93, static_cast<std::int64_t>(p.strokes.size()));
  // Per stroke: its five flags, its three reals, its two integers.
  for (const StrokeEntry& e : p.strokes) {
    w.write_bool(292, e.flag_292);
    w.write_bool(293, e.flag_293);
    w.write_bool(294, e.flag_294);
    w.write_bool(295, e.flag_295);
    w.write_bool(296, e.flag_296);
    w.write_double(43, e.real_43);
    w.write_double(44, e.real_44);
    w.write_double(45, e.real_45);
    w.write_i32(94, e.int_94);
    w.write_i32(95, e.int_95);
  }
}

// The alternative held by the variant selects the groups; if none matches, nothing is written.
// Stroke and point entries are counted under 93, while compound entries go out as bare pairs of 41
// and 340.
void write_component_payload(DxfGroupWriter& w, const ComponentPayload& payload) {
  if (const auto* symbol = std::get_if<SymbolComponentData>(&payload)) {
    w.write_double(41, symbol->real_41);
    w.write_double(42, symbol->real_42);
    w.write_bool(290, symbol->flag_290);
    w.write_bool(291, symbol->flag_291);
    w.write_handle(340, symbol->handle_340);
  } else if (const auto* compound = std::get_if<std::vector<CompoundEntry>>(&payload)) {
    for (const CompoundEntry& e : *compound) {
      w.write_double(41, e.real_41);
      w.write_handle(340, e.handle_340);
    }
  } else if (const auto* pattern = std::get_if<StrokePatternData>(&payload)) {
    write_stroke_pattern(w, *pattern);
  } else if (const auto* point = std::get_if<PointComponentData>(&payload)) {
    w.write_i32(93, static_cast<std::int64_t>(point->entries.size()));
    w.write_handle(340, point->handle_340);
    for (const PointEntry& e : point->entries) {
      w.write_handle(341, e.handle_341);
      w.write_bool(290, e.flag_290);
      w.write_bool(291, e.flag_291);
      w.write_bool(292, e.flag_292);
      w.write_bool(293, e.flag_293);
      w.write_bool(294, e.flag_294);
      w.write_bool(295, e.flag_295);
      w.write_i32(92, e.int_92);
      w.write_i32(94, e.int_94);
      w.write_i32(95, e.int_95);
      w.write_double(41, e.real_41);
      w.write_double(42, e.real_42);
      w.write_double(43, e.real_43);
      w.write_i32(96, e.int_96);
    }
  } else if (const auto* internal = std::get_if<InternalComponentData>(&payload)) {
    write_stroke_pattern(w, internal->pattern);
    w.write_i32(96, internal->int_96);
    w.write_i32(97, internal->int_97);
    // The flag keeps an absent number apart from a stored 0: both write 98 as 0, but 297 is false
    // for the first and true for the second.
    w.write_bool(297, internal->int_98.has_value());
    w.write_i32(98, internal->int_98.value_or(0));
  }
}

// The component type number of group 91 by component kind: symbol, compound,
// stroke pattern, point, internal.
constexpr std::int32_t kComponentTypeNumbers[5] = {1, 2, 3, 4, 6};

void write_linetype_component_fields(DxfGroupWriter& w, const LinetypeStyleComponent& c, std::uint8_t kind) {
  w.write_string(1, c.text_1);
  w.write_i32(90, c.int_90);
  // The numbers are not simply kind + 1: kind 3 gives 4, but kind 4 gives 6. A kind above 4 is
  // treated as kind 0, the same fallback write_linetype_style uses for the name, so name and
  // number agree.
  w.write_i32(91, kComponentTypeNumbers[kind < 5 ? kind : 0]);
  write_linetype_id(w, c.id_310);
  w.write_double(40, c.real_40);
  w.write_byte(280, c.byte_280);
  write_component_payload(w, c.payload);
}

void write_linetype_style(DxfGroupWriter& w, const LinetypeStyleObject& s) {
  static constexpr const char* kComponentNames[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT",
                                                    "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
                                                    "LSINTERNALCOMPONENT"};
  static constexpr const char* kComponentClasses[] = {"AcDbLSSymbolComponent", "AcDbLSCompoundComponent",
                                                      "AcDbLSStrokePatternComponent", "AcDbLSPointComponent",
                                                      "AcDbLSInternalComponent"};
  // Sub kind 0 is a definition and 1 a component, whose name and class come from two tables with
  // the same index. Any other record keeps the name it was stored with and gets no subclass
  // marker.
  if (s.sub_kind == 0) {
    head(w, s.common, "LSDEFINITION", "AcDbLSDefinition");
  } else if (s.sub_kind == 1) {
    const std::size_t k = s.component < 5 ? s.component : 0;
    head(w, s.common, kComponentNames[k], kComponentClasses[k]);
  } else {
    head(w, s.common, s.name, "");
  }
  // Decoded fields come first and the kept items after them, followed by the extra lists and the
  // references. The component number selects the name and the type number, while the payload's own
  // type selects its groups, so the two have to match in the data.
  if (s.typed) {
    if (const auto* definition = std::get_if<LinetypeStyleDefinition>(s.typed.get())) {
      write_linetype_definition_fields(w, *definition);
    } else if (const auto* component = std::get_if<LinetypeStyleComponent>(s.typed.get())) {
      write_linetype_component_fields(w, *component, s.component);
    }
  }
  write_typed_groups(w, s.items);
  for (const std::vector<DataItem>& list : s.data_lists) write_typed_groups(w, list);
  write_reference_list(w, s.references);
}

// ---- Dynamic-block visibility parameter -------------------------------------

// The evaluation expression, block element, parameter and one-point parameter
// layers from the record's own values, then the parameter's label,
// description, controlled entities and its visibility states. A record with
// no point of its own takes the first 2-D point among its further values.
void write_block_visibility_parameter(DxfGroupWriter& w, const BlockVisibilityParameter& p) {
  // Copies the flat record into the layered structure that the dynamic block writer takes, so both
  // sources of such a parameter end in the same output routine.
  const VisibilityParameterRecord& r = p.data;
  VisibilityParameter v;
  BlockElement& element = v.parameter.element;
  element.expr.expr_id = r.node_id;
  element.expr.group98 = r.eval_98;
  element.expr.group99 = r.eval_99;
  element.expr.value_type = r.value_code;
  element.expr.value = r.value;
  element.name = r.element_name;
  element.group98 = r.element_98;
  element.group99 = r.element_99;
  element.group1071 = r.element_1071;
  v.parameter.flag280 = r.flag_280;
  v.parameter.flag281 = r.flag_281;
  v.parameter.point = r.point;
  // A point of exactly (0, 0, 0) counts as no point. If the further values hold no 2-D point
  // either, it stays at the origin.
  if (r.point == Vector3{}) {
    for (const TypedValue& value : r.extra.values) {
      if (const auto* point = std::get_if<Point2Value>(&value)) {
        v.parameter.point = {point->x, point->y, 0.0};
        break;
      }
    }
  }
  v.parameter.value93 = r.value_93;
  // The record stores the number before the name, and a connection takes the name first, so the
  // two change places here.
  for (const auto& [id, name] : r.first_entries) v.parameter.connections[0].push_back({name, id});
  for (const auto& [id, name] : r.second_entries) v.parameter.connections[1].push_back({name, id});
  v.first_flag = r.visibility_281;
  v.name = r.name;
  v.description = r.description;
  v.second_flag = r.visibility_91;
  v.entities = r.entities;
  v.states.reserve(r.states.size());
  for (const VisibilityState& state : r.states) v.states.push_back({state.name, state.entities, state.nodes});
  kestrand::write_visibility_parameter(w, p.common.handle, p.common.owner, v);
}

// Records kept as group-coded items: the head and subclass, then the items.
void write_kept_items(DxfGroupWriter& w, const ObjectCommonRx& common, std::string_view name,
                      std::string_view subclass, const GenericData& data) {
  head(w, common, name, subclass);
  write_typed_groups(w, data.items);
}

}  // namespace

void write_spatial_filter(SectionWriterContext& c, const CadDocument& document, const SpatialFilter& f) {
  DxfGroupWriter& w = c.writer;
  // No reactor block; the extension dictionary is the one the document records
  // for the filter.
  w.write_string(0, "SPATIAL_FILTER");
  w.write_handle(5, f.common.handle);
  write_extension_dictionary_group(c, document, f.common.handle);
  w.write_handle(330, f.common.owner);
  // Two layers with nothing between them: the filter base has no groups of its own here, and the
  // items belong to the second marker.
  w.write_string(100, "AcDbFilter");
  w.write_string(100, "AcDbSpatialFilter");
  write_spatial_filter_items(w, f.data.items);
}

// The result has three states. True means the record was written, false that the kind belongs here
// but this object was not written, and no value that the kind is not handled here. A caller must
// therefore test for a value before it reads the flag.
std::optional<bool> write_further_object(SectionWriterContext& c, const CadObject& object) {
  DxfGroupWriter& w = c.writer;
  switch (object.kind()) {
    case ObjectKind::VisualStyle:
      write_visual_style(c, *object.as<VisualStyle>());
      return true;
    case ObjectKind::Material:
      write_material(c, *object.as<Material>());
      return true;
    case ObjectKind::Field:
      write_field(c, *object.as<Field>());
      return true;
    case ObjectKind::FieldList:
      write_field_list(w, *object.as<FieldList>());
      return true;
    case ObjectKind::MiscObject:
      write_misc_object(c, *object.as<MiscObject>());
      return true;
    case ObjectKind::LinetypeStyleObject:
      write_linetype_style(w, *object.as<LinetypeStyleObject>());
      return true;
    case ObjectKind::GeoData: {
      write_geodata_object(w, *object.as<GeoData>());
      return true;
    }
    case ObjectKind::TableContent: {
      const TableContent& t = *object.as<TableContent>();
      // Decoded content takes the typed writer; without it the items kept from reading are written
      // under the same record name.
      if (t.content) {
        write_table_content(c, t, *t.content);
      } else {
        write_kept_items(w, t.common, "TABLECONTENT", "", t.data);
      }
      return true;
    }
    case ObjectKind::ObjectContextData: {
      const std::vector<std::string> names = object_type_name(object);
      // The type name found for the object is preferred; a general class name stands in when the
      // list of names is empty.
      write_object_context_data(w, c.version, *object.as<ObjectContextData>(),
                                names.empty() ? "ACDB_OBJECTCONTEXTDATA_CLASS" : names.front());
      return true;
    }
    case ObjectKind::AssociativeObject: {
      const AssociativeObject& a = *object.as<AssociativeObject>();
      // Tested before any output, so returning false here leaves no half-written record behind.
      // The same holds for the name checks of the extended and block evaluation objects below.
      if (a.name.empty() || is_purge_preventer_name(a.name)) return false;
      // A decoded record is written in its typed form, the kept items otherwise.
      if (a.record) return write_associative_object(c, a);
      write_kept_items(w, a.common, a.name, "", a.data);
      return true;
    }
    case ObjectKind::ExtendedObject: {
      const ExtendedObject& e = *object.as<ExtendedObject>();
      const std::vector<std::string> names = object_type_name(object);
      if (names.empty() || names.front().empty()) return false;
      return write_extended_object(c, e, names.front());
    }
    case ObjectKind::BlockVisibilityParameter: {
      // Dynamic blocks: the whole body when the reader kept it.
      const BlockVisibilityParameter& p = *object.as<BlockVisibilityParameter>();
      const DynamicBlockData* typed = p.typed.get();
      // Each step passes a null on to the next, so undecoded data, another kind of record and
      // another kind of body all end in the conversion from the flat record.
      const auto* body = typed ? std::get_if<DynamicBlockBody>(&typed->record) : nullptr;
      const auto* visibility = body ? std::get_if<VisibilityParameter>(body) : nullptr;
      if (visibility != nullptr) {
        kestrand::write_visibility_parameter(w, p.common.handle, p.common.owner, *visibility);
      } else {
        write_block_visibility_parameter(w, p);
      }
      return true;
    }
    case ObjectKind::BlockEvaluationObject: {
      const BlockEvaluationObject& b = *object.as<BlockEvaluationObject>();
      // The DXF name has priority and the class name fills in for it; an object with neither is
      // not written.
      const std::string& name = !b.dxf_name.empty() ? b.dxf_name : b.class_name;
      if (name.empty() || is_purge_preventer_name(name)) return false;
      // A true result ends the work here, or the object would go out twice. The fallback below in
      // turn relies on a false result having written no groups.
      if (write_dynamic_block_object(c, b, name)) return true;  // dynamic blocks: typed records
      write_kept_items(w, b.common, name, "", b.data);
      return true;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace kestrand
