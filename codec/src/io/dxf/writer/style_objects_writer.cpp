// OBJECTS section records beyond the dictionaries and layouts: visual styles,
// materials, fields, the small placeholder objects, cell style maps, linetype
// style definitions and the records the codec keeps as group-coded items.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "io/dxf/writer/assoc_writer.h"
#include "io/dxf/writer/dynamic_block_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "objects/stub_objects/visual_style_properties.h"

namespace kestrand {
namespace {

// Integer codes whose groups are 16 bits wide.
bool is_short_code(std::int32_t code) {
  return (code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289);
}

void write_integer(GroupWriter& w, std::int32_t code, std::int64_t value) {
  if (is_short_code(code)) {
    w.write_i16(code, static_cast<std::int16_t>(value));  // the low 16 bits
  } else {
    w.write_i32(code, value);
  }
}

}  // namespace

void write_visual_style_property(GroupWriter& w, const VisualStyleProperty& property,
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
          if (value.is_rgb()) w.write_i32(420, value.rgb24());
        } else {
          w.write_string(code.value_or(1), value);
        }
      },
      property.value);
  if (with_operation) w.write_i16(176, property.flag);
}

namespace {

void head(GroupWriter& w, const ObjectCommonRx& common, std::string_view name, std::string_view subclass) {
  write_extended_object_header(w, common, name, subclass);
}

void head(GroupWriter& w, const ObjectCommon& common, std::string_view name, std::string_view subclass) {
  w.write_string(0, name);
  w.write_handle(5, common.handle);
  w.write_handle(330, common.owner);
  if (!subclass.empty()) w.write_string(100, subclass);
}

void write_items(GroupWriter& w, const std::vector<DataItem>& items) {
  for (const DataItem& item : items) write_data_item(w, item);
}

// A spatial filter's items. The boundary points are 2-D (10, 20). The two
// transforms follow the 73 flag (and the back distance); the codec keeps them
// 4 x 4, and the file holds the first three rows of each, twelve 40 groups.
void write_spatial_filter_items(GroupWriter& w, const std::vector<DataItem>& items) {
  const auto flags = std::find_if(items.begin(), items.end(), [](const DataItem& i) { return i.code == 73; });
  const std::size_t matrix_values =
      static_cast<std::size_t>(std::count_if(flags, items.end(), [](const DataItem& i) { return i.code == 40; }));
  const bool four_rows = matrix_values >= 32;
  std::size_t at = 0;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (flags != items.end() && it > flags && it->code == 40 && four_rows && at++ % 16 >= 12) continue;
    if (const Vector3* point = std::get_if<Vector3>(&it->value); point != nullptr && it->code == 10) {
      w.write_point2(10, point->x, point->y);
      continue;
    }
    write_data_item(w, *it);
  }
}

// ---- VISUALSTYLE ------------------------------------------------------------

constexpr std::int32_t kAc1024PropertyCodes[28] = {71, 72, 73,  90,  40,  41, 63, 74, 91, 64,
                                                   65, 75, 175, 42,  92,  66, 43, 76, 77, 78,
                                                   67, 79, 170, 171, 290, 93, 44, 173};
constexpr std::int32_t kLegacyPropertyCodes[24] = {40, 41, 63, 64,  65,  75,  42,  92,  66, 43, 76,  77,
                                                   78, 67, 79, 170, 171, 290, 174, 175, 93, 44, 173, 45};

void write_visual_style(SectionWriterContext& c, const VisualStyle& s) {
  GroupWriter& w = c.writer;
  head(w, s.common, "VISUALSTYLE", "AcDbVisualStyle");
  w.write_string(2, s.name);
  w.write_i16(70, s.style_type);
  if (c.at_least(DwgVersion::AC1027)) {
    std::vector<VisualStyleProperty> properties = visual_style_properties(s);
    const std::vector<VisualStyleProperty> extended = visual_style_extended_properties(s);
    properties.insert(properties.end(), extended.begin(), extended.end());
    const std::size_t count = std::min<std::size_t>(properties.size(), 32767);
    w.write_i16(177, s.value_177);
    w.write_bool(291, s.flag_291 != 0);
    w.write_i16(70, static_cast<std::int64_t>(count));
    for (std::size_t i = 0; i < count; ++i) write_visual_style_property(w, properties[i], std::nullopt, true);
  } else if (c.at_least(DwgVersion::AC1024)) {
    const std::vector<VisualStyleProperty> properties = visual_style_properties(s);
    w.write_i16(177, s.value_177);
    w.write_bool(291, s.flag_291 != 0);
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
    w.write_bool(291, s.flag_291 != 0);
  }
}

// ---- MATERIAL ---------------------------------------------------------------

// The colours and factors of a material as the codec keeps them: typed values in
// this order, a missing or mistyped one taking the default of a new material.
enum MaterialValue : std::size_t {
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

double material_double(const GenericData& d, std::size_t i, double fallback) {
  if (i >= d.values.size()) return fallback;
  if (const auto* v = std::get_if<double>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int32_t>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int16_t>(&d.values[i])) return *v;
  return fallback;
}

std::optional<std::int32_t> material_integer(const GenericData& d, std::size_t i) {
  if (i >= d.values.size()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&d.values[i])) return *v;
  if (const auto* v = std::get_if<std::int16_t>(&d.values[i])) return *v;
  return std::nullopt;
}

void write_material_color(GroupWriter& w, const GenericData& d, std::size_t first, std::int32_t method_code,
                          std::int32_t factor_code, std::int32_t value_code) {
  const std::int32_t method = material_integer(d, first).value_or(0);
  w.write_i16(method_code, method);
  w.write_double(factor_code, material_double(d, first + 1, 1.0));
  if (method == 1) w.write_i32(value_code, material_integer(d, first + 2).value_or(0));
}

void write_material_texture(GroupWriter& w, const ProceduralMap& texture) {
  // The two-colour texture: each colour's method, factor and, for method 1, its value.
  w.write_i16(277, 0);
  w.write_i16(278, texture.first.kind);
  w.write_double(460, texture.first.factor);
  if (texture.first.kind == 1) w.write_i32(95, texture.first.value);
  w.write_i16(279, texture.second.kind);
  w.write_double(461, texture.second.factor);
  if (texture.second.kind == 1) w.write_i32(96, texture.second.value);
}

struct MapCodes {
  std::int32_t blend, source, file, projection, tiling, auto_transform, matrix;
};

// The source of a map: 0 the current scene, 1 a file, 2 a procedural texture.
std::int16_t map_source(const MaterialMap& map) {
  return map.procedural ? 2 : (map.use_current_scene ? 0 : 1);
}

// The map transform (row-major 4 x 4).
void material_map_matrix(const MaterialMap& map, double (&out)[16]) {
  const std::array<double, 16> matrix = map.matrix();
  std::copy(matrix.begin(), matrix.end(), std::begin(out));
}

void write_material_map(GroupWriter& w, const MaterialMap& map, const MapCodes& codes) {
  w.write_double(codes.blend, map.blend_factor);
  if (!map.file_name.empty()) w.write_string(codes.file, map.file_name);
  const std::int16_t source = map_source(map);
  w.write_i16(codes.source, source);
  w.write_i16(codes.projection, map.projection);
  w.write_i16(codes.tiling, map.tiling);
  w.write_i16(codes.auto_transform, map.auto_transform);
  double matrix[16];
  material_map_matrix(map, matrix);
  for (double value : matrix) w.write_double(codes.matrix, value);
  if (source == 2) write_material_texture(w, *map.procedural);
}

constexpr MapCodes kMapCodes[6] = {
    {42, 72, 3, 73, 74, 75, 43},       {46, 77, 4, 78, 79, 170, 47},      {48, 171, 6, 172, 173, 174, 49},
    {141, 175, 7, 176, 177, 178, 142}, {143, 179, 8, 270, 271, 272, 144}, {146, 273, 9, 274, 275, 276, 147},
};

bool is_builtin_material_name(std::string_view name) {
  return equals_ignoring_ascii_case(name, "GLOBAL") || equals_ignoring_ascii_case(name, "BYLAYER") ||
         equals_ignoring_ascii_case(name, "BYBLOCK");
}

std::int32_t rounded_saturated(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

void write_material(SectionWriterContext& c, const Material& m) {
  GroupWriter& w = c.writer;
  const GenericData& d = m.colors_and_factors;
  head(w, m.common, "MATERIAL", "AcDbMaterial");
  w.write_string(1, m.name);
  if (is_builtin_material_name(m.name)) {
    // The three built-in materials keep only what differs from a new map,
    // map by map: a source other than a file (the refraction map has none)
    // and a transform other than the identity; then the channel flags.
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < 6; ++i) {
      const MaterialMap& map = m.channels[i];
      const std::int16_t source = map_source(map);
      if (source != 1 && i < 5) w.write_i16(kMapCodes[i].source, source);
      double matrix[16];
      material_map_matrix(map, matrix);
      if (!std::equal(std::begin(matrix), std::end(matrix), std::begin(kIdentity))) {
        for (double value : matrix) w.write_double(kMapCodes[i].matrix, value);
      }
    }
    w.write_i32(94, material_integer(d, kChannelFlags).value_or(63));
    return;
  }
  if (!m.description.empty()) w.write_string(2, m.description);
  write_material_color(w, d, kAmbientMethod, 70, 40, 90);
  write_material_color(w, d, kDiffuseMethod, 71, 41, 91);
  write_material_map(w, m.channels[0], kMapCodes[0]);
  write_material_color(w, d, kSpecularMethod, 76, 45, 92);
  w.write_double(44, material_double(d, kGlossFactor, 0.5));
  write_material_map(w, m.channels[1], kMapCodes[1]);
  write_material_map(w, m.channels[2], kMapCodes[2]);
  w.write_double(140, material_double(d, kOpacity, 1.0));
  write_material_map(w, m.channels[3], kMapCodes[3]);
  write_material_map(w, m.channels[4], kMapCodes[4]);
  w.write_double(145, material_double(d, kRefractionIndex, 1.0));
  write_material_map(w, m.channels[5], kMapCodes[5]);
  w.write_double(148, material_double(d, kTranslucence, 0.0));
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
  TableCellValue out;
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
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

void write_field(SectionWriterContext& c, const Field& f) {
  GroupWriter& w = c.writer;
  head(w, f.common, "FIELD", "AcDbField");
  w.write_string(1, f.evaluator_id);
  w.write_string(2, f.field_code);
  w.write_i32(90, static_cast<std::int64_t>(f.child_handles.size()));
  for (std::uint64_t child : f.child_handles) w.write_handle(360, child);
  w.write_i32(97, static_cast<std::int64_t>(f.object_handles.size()));
  for (std::uint64_t object : f.object_handles) w.write_handle(331, object);
  const TableCellValue own = cell_value_of(f.value);
  if (!c.at_least(DwgVersion::AC1021)) w.write_string(4, !f.format.empty() ? f.format : own.format);
  w.write_i32(91, f.evaluation_option);
  w.write_i32(92, f.filing_option);
  w.write_i32(94, f.field_state);
  w.write_i32(95, f.evaluation_status);
  w.write_i32(96, f.error_code);
  w.write_string(300, f.error_message);
  w.write_i32(93, static_cast<std::int64_t>(f.child_values.size()));
  for (const auto& [key, value] : f.child_values) {
    w.write_string(6, key);
    write_cell_value_with_end(w, c.version, cell_value_of(value));
  }
  w.write_string(7, "ACFD_FIELD_VALUE");
  write_cell_value_with_end(w, c.version, own);
  w.write_string(301, f.value_string);
  w.write_i32(98, f.value_string_length);
  write_xdata(c, f.extended_data);
}

void write_field_list(GroupWriter& w, const FieldList& l) {
  head(w, l.common, "FIELDLIST", "AcDbIdSet");
  w.write_i32(90, static_cast<std::int64_t>(l.field_handles.size()));
  if (l.flag) w.write_bool(290, true);
  for (std::uint64_t handle : l.field_handles) w.write_handle(330, handle);
  w.write_string(100, "AcDbFieldList");
}

// ---- Placeholder family, cell style maps and table geometry ----------------

double day_number(std::int32_t days, std::int32_t milliseconds) { return days + milliseconds / 8.64e7; }

void write_cell_style_map_style(GroupWriter& w, const CellStyle& s, std::int32_t id) {
  w.write_string(300, "CELLSTYLE");
  w.write_string(1, "TABLEFORMAT_BEGIN");
  w.write_i32(90, 0);
  w.write_i16(170, 1);
  w.write_i32(91, 0);
  w.write_i32(92, 0);
  w.write_color(62, s.fill_color);
  if (s.fill_color.is_rgb()) w.write_i32(420, s.fill_color.rgb24());
  w.write_i32(93, 0);
  w.write_string(300, "CONTENTFORMAT");
  w.write_string(1, "CONTENTFORMAT_BEGIN");
  w.write_i32(90, 0);
  w.write_i32(91, 0);
  w.write_i32(92, s.data_type);
  w.write_i32(93, s.unit_type);
  w.write_string(300, s.format);
  w.write_double(40, 0.0);
  w.write_double(140, 1.0);
  w.write_i32(94, s.alignment);
  w.write_color(62, s.text_color);
  if (s.text_color.is_rgb()) w.write_i32(420, s.text_color.rgb24());
  w.write_handle(340, s.text_style.value_or(0));
  w.write_double(144, s.text_height);
  w.write_string(309, "CONTENTFORMAT_END");
  w.write_i16(171, 0);
  w.write_i32(94, static_cast<std::int64_t>(s.borders.size()));
  for (std::size_t edge = 0; edge < s.borders.size(); ++edge) {
    const CellBorder& border = s.borders[edge];
    w.write_i32(95, static_cast<std::int64_t>(1u << edge));
    w.write_string(302, "GRIDFORMAT");
    w.write_string(1, "GRIDFORMAT_BEGIN");
    w.write_i32(90, 0);
    w.write_i32(91, border.extra);
    w.write_color(62, border.color);
    if (border.color.is_rgb()) w.write_i32(420, border.color.rgb24());
    w.write_i32(92, border.line_weight);
    w.write_handle(340, 0);
    w.write_i32(93, border.visible ? 0 : 1);
    w.write_double(40, 0.0);
    w.write_string(309, "GRIDFORMAT_END");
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

void write_misc_object(SectionWriterContext& c, const MiscObject& o) {
  GroupWriter& w = c.writer;
  using Kind = MiscObject::Kind;
  const std::string_view name = kMiscObjectNames[static_cast<std::size_t>(o.kind) % kMiscObjectNames.size()];
  switch (o.kind) {
    case Kind::BreakPointRef:
      head(w, o.common, name, "AcDbBreakPointRef");
      break;
    case Kind::BreakData:
      head(w, o.common, name, "AcDbBreakData");
      w.write_i16(70, o.header_short);
      w.write_handle(330, o.second_handle != 0 ? o.second_handle : o.first_handle);
      w.write_i32(90, static_cast<std::int64_t>(o.break_entries.size()));
      for (const BreakDataEntry& entry : o.break_entries) {
        w.write_string(100, "AcDbBreakPointRef");
        w.write_i32(71, entry.first_long);
        w.write_i16(72, entry.second_short);
        w.write_i32(91, entry.second_long);
        w.write_point3(10, entry.first_point);
        w.write_point3(11, entry.second_point);
      }
      break;
    case Kind::CellStyleMap:
      head(w, o.common, name, "AcDbCellStyleMap");
      w.write_i32(90, static_cast<std::int64_t>(o.cell_styles.size()));
      for (std::size_t i = 0; i < o.cell_styles.size(); ++i) {
        write_cell_style_map_style(w, o.cell_styles[i], static_cast<std::int32_t>(i + 1));
      }
      break;
    case Kind::AcdsRecord:
      head(w, o.common, name, "AcDsRecord");
      break;
    case Kind::AcdsSchema:
      head(w, o.common, name, "AcDsSchema");
      break;
    case Kind::Dummy:
      head(w, o.common, name, "");
      break;
    case Kind::IdBuffer:
      head(w, o.common, name, "AcDbIdBuffer");
      for (std::uint64_t handle : o.handles) w.write_handle(330, handle);
      break;
    case Kind::Index:
      head(w, o.common, name, "AcDbIndex");
      w.write_double(40, day_number(o.first_long, o.second_long));
      break;
    case Kind::LayerIndex:
      head(w, o.common, name, "AcDbIndex");
      w.write_double(40, day_number(o.first_long, o.second_long));
      w.write_string(100, "AcDbLayerIndex");
      w.write_i32(90, 0);
      for (const LayerIndexEntry& entry : o.layer_entries) {
        w.write_string(8, entry.text);
        w.write_handle(360, entry.handle);
        w.write_i32(90, entry.index_long);
      }
      break;
    case Kind::LongTransaction:
      head(w, o.common, name, "AcDbLongTransaction");
      break;
    case Kind::ObjectPtr:
      head(w, o.common, name, "CAseDLPNTableRecord");
      break;
    case Kind::PartialViewingFilter:
      head(w, o.common, name, "AcDbFilter");
      break;
    case Kind::TableGeometry: {
      head(w, o.common, name, "AcDbTableGeometry");
      w.write_i32(90, o.first_long);
      w.write_i32(91, o.second_long);
      w.write_i32(92, static_cast<std::int64_t>(o.cells.size()));
      for (const TableGeometryCell& cell : o.cells) {
        w.write_i32(93, cell.cell_long);
        w.write_double(40, cell.first_double);
        w.write_double(41, cell.second_double);
        w.write_handle(330, cell.handle);
        w.write_i32(94, static_cast<std::int64_t>(cell.geometry.size()));
        for (const TableGeometryEntry& g : cell.geometry) {
          w.write_point3(10, g.first_point);
          w.write_point3(11, g.second_point);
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

void write_linetype_style(GroupWriter& w, const LinetypeStyleObject& s) {
  static constexpr const char* kComponentNames[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT",
                                                    "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
                                                    "LSINTERNALCOMPONENT"};
  static constexpr const char* kComponentClasses[] = {"AcDbLSSymbolComponent", "AcDbLSCompoundComponent",
                                                      "AcDbLSStrokePatternComponent", "AcDbLSPointComponent",
                                                      "AcDbLSInternalComponent"};
  if (s.sub_kind == 0) {
    head(w, s.common, "LSDEFINITION", "AcDbLSDefinition");
  } else if (s.sub_kind == 1) {
    const std::size_t k = s.component < 5 ? s.component : 0;
    head(w, s.common, kComponentNames[k], kComponentClasses[k]);
  } else {
    head(w, s.common, s.name, "");
  }
  write_items(w, s.items);
  for (const std::vector<DataItem>& list : s.data_lists) write_items(w, list);
  if (!s.references.empty()) {
    for (std::uint64_t reference : s.references) w.write_handle(330, reference);
    w.write_i32(94, 0);
  }
}

// ---- Dynamic-block visibility parameter -------------------------------------

// The evaluation expression, block element, parameter and one-point parameter
// layers, then the parameter's label, description, controlled entities and its
// visibility states. Numbers the record does not keep are written as 0 and the
// expression carries no value.
void write_visibility_parameter(GroupWriter& w, const BlockVisibilityParameter& p) {
  const VisibilityParameterRecord& r = p.data;
  head(w, p.common, "BLOCKVISIBILITYPARAMETER", "AcDbEvalExpr");
  w.write_i32(90, 0);
  w.write_i32(98, 0);
  w.write_i32(99, 0);
  w.write_string(100, "AcDbBlockElement");
  w.write_string(300, r.name);
  w.write_i32(98, 0);
  w.write_i32(99, 0);
  w.write_i32(1071, 0);
  w.write_string(100, "AcDbBlockParameter");
  w.write_bool(280, true);
  w.write_bool(281, false);
  w.write_string(100, "AcDbBlock1PtParameter");
  Point2Value location;
  for (const TypedValue& value : r.extra.values) {
    if (const auto* point = std::get_if<Point2Value>(&value)) {
      location = *point;
      break;
    }
  }
  w.write_double(1010, location.x);
  w.write_double(1020, location.y);
  w.write_double(1030, 0.0);
  w.write_i32(93, 0);
  w.write_i16(170, 0);
  w.write_i16(171, 0);
  w.write_string(100, "AcDbBlockVisibilityParameter");
  w.write_bool(281, false);
  w.write_string(301, r.name);
  w.write_string(302, r.description);
  w.write_bool(91, false);
  w.write_i32(93, static_cast<std::int64_t>(r.entities.size()));
  for (std::uint64_t handle : r.entities) w.write_handle(331, handle);
  w.write_i32(92, static_cast<std::int64_t>(r.states.size()));
  for (const VisibilityState& state : r.states) {
    w.write_string(303, state.name);
    w.write_i32(94, static_cast<std::int64_t>(state.entities.size()));
    for (std::uint64_t handle : state.entities) w.write_handle(332, handle);
    w.write_i32(95, static_cast<std::int64_t>(state.nodes.size()));
    for (std::uint64_t handle : state.nodes) w.write_handle(333, handle);
  }
}

// Records kept as group-coded items: the head and subclass, then the items.
void write_kept_items(GroupWriter& w, const ObjectCommonRx& common, std::string_view name,
                      std::string_view subclass, const GenericData& data) {
  head(w, common, name, subclass);
  write_items(w, data.items);
}

}  // namespace

std::optional<bool> write_further_object(SectionWriterContext& c, const CadObject& object) {
  GroupWriter& w = c.writer;
  switch (object.kind()) {
    case ObjectKind::VisualStyle:
      write_visual_style(c, *object.as<VisualStyle>());
      return true;
    case ObjectKind::Material:
      write_material(c, *object.as<Material>());
      return true;
    case ObjectKind::Field:
      write_field(c, *object.as<Field>());
      return false;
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
      const GeoData& g = *object.as<GeoData>();
      write_kept_items(w, g.common, "GEODATA", "AcDbGeoData", g.data);
      return true;
    }
    case ObjectKind::SpatialFilter: {
      const SpatialFilter& f = *object.as<SpatialFilter>();
      head(w, f.common, "SPATIAL_FILTER", "AcDbFilter");
      w.write_string(100, "AcDbSpatialFilter");
      write_spatial_filter_items(w, f.data.items);
      return true;
    }
    case ObjectKind::TableContent: {
      const TableContent& t = *object.as<TableContent>();
      if (t.content) {
        write_table_content(c, t, *t.content);
      } else {
        write_kept_items(w, t.common, "TABLECONTENT", "", t.data);
      }
      return true;
    }
    case ObjectKind::ObjectContextData: {
      const std::vector<std::string> names = object_type_name(object);
      write_object_context_data(w, c.version, *object.as<ObjectContextData>(),
                                names.empty() ? "ACDB_OBJECTCONTEXTDATA_CLASS" : names.front());
      return true;
    }
    case ObjectKind::AssociativeObject: {
      const AssociativeObject& a = *object.as<AssociativeObject>();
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
      const DynamicBlockTyped* typed = p.typed.get();
      const auto* body = typed ? std::get_if<DynamicBlockBody>(&typed->record) : nullptr;
      const auto* visibility = body ? std::get_if<VisibilityParameter>(body) : nullptr;
      if (visibility != nullptr) {
        kestrand::write_visibility_parameter(w, p.common.handle, p.common.owner, *visibility);
      } else {
        write_visibility_parameter(w, p);
      }
      return true;
    }
    case ObjectKind::BlockEvaluationObject: {
      const BlockEvaluationObject& b = *object.as<BlockEvaluationObject>();
      const std::string& name = !b.dxf_name.empty() ? b.dxf_name : b.class_name;
      if (name.empty() || is_purge_preventer_name(name)) return false;
      if (write_dynamic_block_object(c, b, name)) return true;  // dynamic blocks: typed records
      write_kept_items(w, b.common, name, "", b.data);
      return true;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace kestrand
