// Whole entity records, built with the bit writer, through the record decoder:
// the kind each record becomes, the staging of polyline chains and their
// joining, and what a broken record leaves behind.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <numbers>
#include <string_view>

#include "io/dwg/embedded_entity.h"
#include "io/dwg/entity_decoders_p.h"
#include "io/dwg/polyline_staging.h"
#include "io/dwg/record_decoder.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Body = std::function<void(BitWriter& main, BitWriter& handles)>;

constexpr std::uint64_t kLayer = 0x10;
constexpr std::uint64_t kModelSpace = 0x1F;

// Extended-data groups of a record: (application handle, item bytes).
using EedGroups = std::vector<std::pair<std::uint64_t, Bytes>>;

// A framed record: size, type and main-data size, then the two streams.
Bytes frame_record(DwgVersion version, std::uint16_t type, const BitWriter& main, const BitWriter& handles);

// The R2000-form common fields an entity record may vary: its layer handle,
// its linetype flags (with a linetype handle for flags 3) and its line-weight
// index.
struct CommonFields {
  std::uint64_t layer = kLayer;
  std::uint8_t linetype_flags = 0;
  std::uint64_t linetype = 0;
  std::uint8_t line_weight = 29;
};

// One framed entity record: size, type, main-data size, own handle, the
// extended-data groups, no graphics, the common entity data (owner and layer by
// handle, everything else by layer unless `fields` says otherwise), the body,
// and the handle stream.
Bytes entity_record(DwgVersion version, std::uint16_t type, std::uint64_t handle, std::uint64_t owner,
                    const Body& body, const EedGroups& eed = {}, const CommonFields& fields = {}) {
  const DwgVersionClass vc = dwg_version_class(version);
  BitWriter main(version);
  BitWriter handles(version);
  main.write_handle_reference(0, handle);
  for (const auto& [application, bytes] : eed) {
    main.write_bit_short(static_cast<std::int16_t>(bytes.size()));
    main.write_handle_reference(0, application);
    main.write_raw_bytes(bytes);
  }
  main.write_bit_short(0);  // end of the extended data
  main.write_bit(false);    // no graphics
  main.write_2bits(0);      // the owner follows as a handle
  handles.write_handle_reference(4, owner);
  main.write_bit_long(0);  // no reactors
  if (vc >= 3) {
    main.write_bit(true);  // no extension dictionary
  } else {
    handles.write_handle_reference(3, 0);
    main.write_bit(true);  // no entity links
  }
  main.write_bit_short(256);  // ByLayer
  main.write_bit_double(1.0);
  handles.write_handle_reference(5, fields.layer);
  main.write_2bits(fields.linetype_flags);
  if (fields.linetype_flags == 3) handles.write_handle_reference(5, fields.linetype);
  main.write_2bits(0);       // plot style ByLayer
  main.write_bit_short(0);   // visible
  main.write_raw_char(fields.line_weight);
  body(main, handles);
  return frame_record(version, type, main, handles);
}

Bytes frame_record(DwgVersion version, std::uint16_t type, const BitWriter& main, const BitWriter& handles) {
  BitWriter type_only(version);
  type_only.write_object_type(type);
  BitWriter out(version);
  out.write_object_type(type);
  out.write_raw_long(static_cast<std::int32_t>(type_only.bit_position() + 32 + main.bit_position()));
  out.write_bits_from_bytes(main.to_bytes(), main.bit_position());
  out.write_bits_from_bytes(handles.to_bytes(), handles.bit_position());
  Bytes data = std::move(out).into_bytes();
  // The size as MS: 15-bit groups in 16-bit words, lowest first, the top bit
  // saying that another word follows.
  Bytes record;
  std::size_t size = data.size();
  do {
    std::uint16_t word = static_cast<std::uint16_t>(size & 0x7FFF);
    size >>= 15;
    if (size != 0) word |= 0x8000;
    record.push_back(static_cast<std::uint8_t>(word & 0xFF));
    record.push_back(static_cast<std::uint8_t>(word >> 8));
  } while (size != 0);
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

// Decodes `items` of `reader` with empty table name maps and no entity class
// numbers, model space being `model_space` (0: none).
DecodedChunk decode_with_empty_names(DwgObjectReader& reader, const std::vector<DecodeWorkItem>& items,
                                     std::uint64_t model_space = 0) {
  TableNameMaps names;
  const std::unordered_set<std::int16_t> classes;
  DecodeContext context;
  context.reader = &reader;
  context.names = &names;
  context.entity_class_numbers = &classes;
  context.model_space_handle = model_space;
  return decode_record_chunk(context, items);
}

struct RecordSpec {
  std::uint16_t type;
  std::uint64_t handle;
  std::uint64_t owner;
  Body body;
  std::uint64_t listed_handle = 0;  // the handle map's handle when it differs from the record's
  CommonFields fields{};
};

constexpr std::uint64_t kAcadApp = 0x12;
constexpr std::uint64_t kOtherApp = 0x13;

// Records of a class type (number 500 and up) are entity records dispatched as
// `class_dispatch`, e.g. -2 for MESH.
DecodedChunk decode(DwgVersion version, const std::vector<RecordSpec>& records, std::int16_t class_dispatch = 0,
                    MeshLimits limits = {}, const EedGroups& eed = {}, DwgClassMap class_map = {}) {
  Bytes all;
  std::vector<DecodeWorkItem> items;
  std::unordered_set<std::int16_t> classes;
  for (const RecordSpec& r : records) {
    const auto stored = static_cast<std::int16_t>(r.type);
    const bool class_record = r.type >= 500;
    if (class_record) classes.insert(stored);
    items.push_back({r.listed_handle != 0 ? r.listed_handle : r.handle, static_cast<std::int64_t>(all.size()), stored,
                     class_record ? class_dispatch : stored});
    const Bytes one = entity_record(version, r.type, r.handle, r.owner, r.body, eed, r.fields);
    all.insert(all.end(), one.begin(), one.end());
  }
  auto reader = DwgObjectReader::create(make_dwg_bytes(std::move(all)), version, std::move(class_map), limits);
  EXPECT_TRUE(reader.ok());
  TableNameMaps names;
  names.layers[kLayer] = "WALLS";
  names.layer_table_names[kLayer] = "WALLS";
  names.block_records[kModelSpace] = "*Model_Space";
  names.dim_styles[0x31] = "ISO-25";
  names.line_types[0x20] = "DASHED";
  names.app_ids[kAcadApp] = "ACAD";
  names.app_ids[kOtherApp] = "QUORVANE_NOTES";
  DecodeContext context;
  context.reader = &reader.value();
  context.names = &names;
  context.entity_class_numbers = &classes;
  context.model_space_handle = kModelSpace;
  return decode_record_chunk(context, items);
}

void point(BitWriter& w, double x, double y, double z) { w.write_bd_point(x, y, z); }

// An R2000 radial dimension record: the common dimension data with a style
// handle no table names, a stored measurement of 7, the 10 point (0, 0, 0),
// the 15 point (4, 3, 0) and a leader length of 1.5.
void radial_dimension_body(BitWriter& m, BitWriter& h) {
  point(m, 0, 0, 1);  // normal
  m.write_2rd(5, 6);  // text middle point
  m.write_bit_double(0.0);
  m.write_raw_char(0);
  m.write_variable_text("");
  m.write_bit_double(0.0);  // text rotation
  m.write_bit_double(0.0);  // horizontal direction
  point(m, 1, 1, 1);
  m.write_bit_double(0.0);
  m.write_bit_short(5);
  m.write_bit_short(1);
  m.write_bit_double(1.0);
  m.write_bit_double(7.0);  // stored measurement, kept (only ordinates recompute it)
  m.write_2rd(0, 0);
  h.write_handle_reference(5, 0x3F);  // dimension style, not in the tables
  h.write_handle_reference(5, 0x70);  // block
  point(m, 0, 0, 0);
  point(m, 4, 3, 0);
  m.write_bit_double(1.5);  // leader length
}

// The text data of an R2000 TEXT, ATTRIB or ATTDEF record that leaves out the
// elevation, oblique angle, rotation, width and generation (flags 0x3D):
// insertion (1, 2), alignment point (3, 2), height 2.5, the text and its
// horizontal and vertical alignment words, then the style handle.
void text_data(BitWriter& m, BitWriter& h, const char* text, std::int16_t horizontal, std::int16_t vertical,
               double thickness = 0.0) {
  m.write_raw_char(0x3D);
  m.write_2rd(1, 2);
  m.write_bit_double_with_default(3.0, 1.0);
  m.write_bit_double_with_default(2.0, 2.0);
  m.write_bit_extrusion(0, 0, 1);
  m.write_bit_thickness(thickness);
  m.write_raw_double(2.5);
  m.write_variable_text(text);
  m.write_bit_short(horizontal);
  m.write_bit_short(vertical);
  h.write_handle_reference(5, 0x60);
}

TEST(EntityDecoding, RecordsBecomeTheirKinds) {
  struct Case {
    const char* name;
    std::uint16_t type;
    Body body;
    std::function<void(const CadEntity&)> check;
  };
  const Case cases[] = {
      {"RAY", 40,
       [](BitWriter& m, BitWriter&) {
         point(m, 1, 2, 3);
         point(m, 0, 2, 0);
       },
       [](const CadEntity& e) {
         const Ray* ray = e.get_if<Ray>();
         ASSERT_NE(ray, nullptr);
         EXPECT_EQ(ray->base_point, (Vector3{1, 2, 3}));
         EXPECT_EQ(ray->direction, (Vector3{0, 1, 0}));
       }},
      {"XLINE", 41,
       [](BitWriter& m, BitWriter&) {
         point(m, 0, 0, 0);
         point(m, 0, 0, -4);
       },
       [](const CadEntity& e) {
         const XLine* xline = e.get_if<XLine>();
         ASSERT_NE(xline, nullptr);
         EXPECT_EQ(xline->direction, (Vector3{0, 0, -1}));
       }},
      {"SHAPE", 33,
       [](BitWriter& m, BitWriter& h) {
         point(m, 5, 6, 0);
         m.write_bit_double(2.5);  // size
         m.write_bit_double(0.0);  // rotation
         m.write_bit_double(1.0);  // width factor
         m.write_bit_double(0.0);  // oblique angle
         m.write_bit_double(0.0);  // thickness
         m.write_bit_short(-5);    // shape number
         point(m, 0, 0, 1);
         h.write_handle_reference(5, 0x20);
       },
       [](const CadEntity& e) {
         const Shape* shape = e.get_if<Shape>();
         ASSERT_NE(shape, nullptr);
         EXPECT_EQ(shape->shape_number, -5);
         EXPECT_EQ(shape->size, 2.5);
         EXPECT_EQ(shape->style_handle, std::optional<std::uint64_t>(0x20));
       }},
      {"TOLERANCE", 46,
       [](BitWriter& m, BitWriter& h) {
         point(m, 1, 1, 0);
         point(m, 1, 0, 0);
         point(m, 0, 0, 1);
         m.write_variable_text("{\\Fgdt;j}%%v0.1");
         h.write_handle_reference(5, 0x31);
       },
       [](const CadEntity& e) {
         const Tolerance* tolerance = e.get_if<Tolerance>();
         ASSERT_NE(tolerance, nullptr);
         EXPECT_EQ(tolerance->text, "{\\Fgdt;j}%%v0.1");
         EXPECT_EQ(tolerance->dimension_style_name, "ISO-25");
         EXPECT_EQ(tolerance->dimension_style_handle, 0x31u);
       }},
      {"SPLINE", 36,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(2);  // fit points
         m.write_bit_long(3);  // degree
         m.write_bit_double(0.001);
         point(m, 1, 0, 0);
         point(m, 0, 1, 0);
         m.write_bit_long(2);
         point(m, 0, 0, 0);
         point(m, 10, 5, 0);
       },
       [](const CadEntity& e) {
         const Spline* spline = e.get_if<Spline>();
         ASSERT_NE(spline, nullptr);
         EXPECT_EQ(spline->degree, 3);
         ASSERT_EQ(spline->fit_points.size(), 2u);
         EXPECT_EQ(spline->fit_points[1], (Vector3{10, 5, 0}));
         EXPECT_TRUE(spline->is_fit_point_spline());
       }},
      {"INSERT with zero and tiny scale factors", 7,
       [](BitWriter& m, BitWriter& h) {
         point(m, 1, 2, 0);
         m.write_2bits(0);  // X, Y and Z follow
         m.write_raw_double(0.0);
         m.write_bit_double_with_default(-1e-13, 0.0);
         m.write_bit_double_with_default(-2.0, 0.0);
         m.write_bit_double(0.0);  // rotation
         point(m, 0, 0, 1);
         m.write_bit(false);  // no attributes
         h.write_handle_reference(5, 0x50);
       },
       [](const CadEntity& e) {
         const Insert* insert = e.get_if<Insert>();
         ASSERT_NE(insert, nullptr);
         EXPECT_EQ(insert->scale_factors, (Vector3{1e-12, 1e-12, -2.0}));
         EXPECT_FALSE(insert->is_minsert);
         // A block record handle no table record has names the block by its decimal value.
         EXPECT_EQ(insert->block_name, "*U80");
         EXPECT_FALSE(insert->view_rep_handle.has_value());
       }},
      {"MINSERT with its array", 8,
       [](BitWriter& m, BitWriter& h) {
         point(m, 1, 2, 0);
         m.write_2bits(3);  // unit scale
         m.write_bit_double(0.5);  // rotation
         point(m, 0, 0, 1);
         m.write_bit(false);  // no attributes
         m.write_bit_short(3);  // columns
         m.write_bit_short(2);  // rows
         m.write_bit_double(4.5);
         m.write_bit_double(-1.5);
         h.write_handle_reference(5, 0x1A);
       },
       [](const CadEntity& e) {
         const Insert* insert = e.get_if<Insert>();
         ASSERT_NE(insert, nullptr);
         EXPECT_TRUE(insert->is_minsert);
         EXPECT_EQ(insert->block_name, "*U26");
         EXPECT_EQ(insert->insertion_point, (Vector3{1, 2, 0}));
         EXPECT_EQ(insert->scale_factors, (Vector3{1, 1, 1}));
         EXPECT_EQ(insert->rotation, 0.5);
         EXPECT_EQ(insert->column_count, 3);
         EXPECT_EQ(insert->row_count, 2);
         EXPECT_EQ(insert->column_spacing, 4.5);
         EXPECT_EQ(insert->row_spacing, -1.5);
       }},
      {"MTEXT with values out of range", 44,
       [](BitWriter& m, BitWriter& h) {
         point(m, 1, 2, 0);
         point(m, 0, 0, 1);
         point(m, 0, 1, 0);  // X axis along Y: rotated a quarter turn
         m.write_bit_double(20.0);  // reference width
         m.write_bit_double(2.5);   // text height
         m.write_bit_short(12);     // attachment
         m.write_bit_short(2);      // drawing direction
         m.write_bit_double(3.0);
         m.write_bit_double(4.0);
         m.write_variable_text("ab");
         h.write_handle_reference(5, 0x60);
         m.write_bit_short(7);  // line spacing style
         m.write_bit_double(1.25);
         m.write_bit(false);
       },
       [](const CadEntity& e) {
         const MText* mtext = e.get_if<MText>();
         ASSERT_NE(mtext, nullptr);
         EXPECT_EQ(mtext->text, "ab");
         EXPECT_DOUBLE_EQ(mtext->rotation, std::numbers::pi / 2);
         EXPECT_EQ(mtext->attachment_point, 1);
         EXPECT_EQ(mtext->drawing_direction, 1);
         EXPECT_EQ(mtext->line_spacing_style, 1);
         EXPECT_EQ(mtext->line_spacing_factor, 1.25);
         EXPECT_FALSE(mtext->defined_height.has_value());
       }},
      {"MTEXT with values in range", 44,
       [](BitWriter& m, BitWriter& h) {
         point(m, 1, 2, 0);
         point(m, 0, 0, 1);
         point(m, 1, 0, 0);
         m.write_bit_double(20.0);
         m.write_bit_double(2.5);
         m.write_bit_short(9);
         m.write_bit_short(5);
         m.write_bit_double(3.0);
         m.write_bit_double(4.0);
         m.write_variable_text("ab");
         h.write_handle_reference(5, 0x60);
         m.write_bit_short(2);
         m.write_bit_double(1.0);
         m.write_bit(false);
       },
       [](const CadEntity& e) {
         const MText* mtext = e.get_if<MText>();
         ASSERT_NE(mtext, nullptr);
         EXPECT_EQ(mtext->rotation, 0.0);
         EXPECT_EQ(mtext->attachment_point, 9);
         EXPECT_EQ(mtext->drawing_direction, 5);
         EXPECT_EQ(mtext->line_spacing_style, 2);
       }},
      {"TEXT with alignments out of range", 1,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "Door", 7, 4);
       },
       [](const CadEntity& e) {
         const Text* text = e.get_if<Text>();
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->text, "Door");
         EXPECT_EQ(text->horizontal_alignment, 0);
         EXPECT_EQ(text->vertical_alignment, 0);
         EXPECT_EQ(text->width_factor, 1.0);
         ASSERT_TRUE(text->alignment_point.has_value());
         EXPECT_EQ(*text->alignment_point, (Vector3{3, 2, 0}));
       }},
      {"TEXT on the baseline at the left", 1,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "Door", 0, 0);
       },
       [](const CadEntity& e) {
         const Text* text = e.get_if<Text>();
         ASSERT_NE(text, nullptr);
         EXPECT_FALSE(text->alignment_point.has_value());
         EXPECT_EQ(text->style_name, "Standard");
       }},
      {"TEXT with alignments in range", 1,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "Door", 5, 3);
       },
       [](const CadEntity& e) {
         const Text* text = e.get_if<Text>();
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->horizontal_alignment, 5);
         EXPECT_EQ(text->vertical_alignment, 3);
       }},
      {"TEXT centred on the baseline keeps its alignment point and thickness", 1,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "Door", 1, 0, 0.75);  // centred, on the baseline
       },
       [](const CadEntity& e) {
         const Text* text = e.get_if<Text>();
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->horizontal_alignment, 1);
         EXPECT_EQ(text->vertical_alignment, 0);
         ASSERT_TRUE(text->alignment_point.has_value());
         EXPECT_EQ(*text->alignment_point, (Vector3{3, 2, 0}));
         EXPECT_EQ(text->thickness, 0.75);
       }},
      {"ATTDEF with alignments out of range and a value of three lines", 3,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "A\\PB\\P", 6, 4);
         m.write_variable_text("ROOM");
         m.write_bit_short(0);      // field length
         m.write_raw_char(16 | 1);  // invisible and the flag valued 16
         m.write_variable_text("Room number");
       },
       [](const CadEntity& e) {
         const AttDef* attdef = e.get_if<AttDef>();
         ASSERT_NE(attdef, nullptr);
         EXPECT_EQ(attdef->tag, "ROOM");
         EXPECT_EQ(attdef->prompt, "Room number");
         EXPECT_EQ(attdef->horizontal_alignment, 0);
         EXPECT_EQ(attdef->vertical_alignment, 0);
         EXPECT_EQ(attdef->line_count, 3);
         EXPECT_TRUE(attdef->invisible);
         EXPECT_TRUE(attdef->flag_bit4);
         EXPECT_FALSE(attdef->is_multiline);
       }},
      {"ATTDEF with alignments in range and a value of one line", 3,
       [](BitWriter& m, BitWriter& h) {
         text_data(m, h, "AP", 5, 1);
         m.write_variable_text("ROOM");
         m.write_bit_short(0);
         m.write_raw_char(0);
         m.write_variable_text("");
       },
       [](const CadEntity& e) {
         const AttDef* attdef = e.get_if<AttDef>();
         ASSERT_NE(attdef, nullptr);
         EXPECT_EQ(attdef->horizontal_alignment, 5);
         EXPECT_EQ(attdef->vertical_alignment, 1);
         EXPECT_EQ(attdef->line_count, 1);
       }},
      {"DIMENSION_ORDINATE with a wrong stored measurement", 20,
       [](BitWriter& m, BitWriter& h) {
         point(m, 0, 0, 1);  // normal
         m.write_2rd(5, 6);  // text middle point
         m.write_bit_double(2.5);  // its elevation
         m.write_raw_char(0);
         m.write_variable_text("");
         m.write_bit_double(0.0);  // text rotation
         m.write_bit_double(0.0);  // horizontal direction
         point(m, 1, 1, 1);
         m.write_bit_double(0.0);
         m.write_bit_short(0);  // attachment 0, as before R2000: middle centre
         m.write_bit_short(1);
         m.write_bit_double(1.0);
         m.write_bit_double(42.0);  // stored measurement
         m.write_2rd(0, 0);
         h.write_handle_reference(5, 0x31);  // dimension style
         h.write_handle_reference(5, 0x70);  // block, not named
         point(m, 1, 1, 0);  // origin
         point(m, 4, 7, 0);  // feature point
         point(m, 9, 7, 0);  // leader end
         m.write_raw_char(1);  // X type
       },
       [](const CadEntity& e) {
         const Dimension* dimension = e.get_if<Dimension>();
         ASSERT_NE(dimension, nullptr);
         const auto* ordinate = std::get_if<DimensionOrdinate>(&dimension->value);
         ASSERT_NE(ordinate, nullptr);
         EXPECT_EQ(ordinate->data.measurement, 3.0);
         EXPECT_EQ(ordinate->data.style_name, "ISO-25");
         EXPECT_EQ(ordinate->data.block_name, "*U112");
         EXPECT_EQ(ordinate->data.attachment_point, 5);
         EXPECT_EQ(ordinate->data.text_middle_point, (Vector3{5, 6, 2.5}));
         EXPECT_TRUE(ordinate->x_type);
       }},
      // RADIUS and DIAMETER records share one layout; only the starting value
      // tells them apart. A style handle the tables do not name is "Standard".
      {"DIMENSION_RADIUS with an unknown style", 25, radial_dimension_body,
       [](const CadEntity& e) {
         const Dimension* dimension = e.get_if<Dimension>();
         ASSERT_NE(dimension, nullptr);
         const auto* radius = std::get_if<DimensionRadius>(&dimension->value);
         ASSERT_NE(radius, nullptr);
         EXPECT_EQ(radius->center, (Vector3{0, 0, 0}));
         EXPECT_EQ(radius->chord_point, (Vector3{4, 3, 0}));
         EXPECT_EQ(radius->leader_length, 1.5);
         EXPECT_EQ(radius->data.measurement, 7.0);
         EXPECT_EQ(radius->data.style_name, "Standard");
       }},
      {"DIMENSION_DIAMETER with an unknown style", 26, radial_dimension_body,
       [](const CadEntity& e) {
         const Dimension* dimension = e.get_if<Dimension>();
         ASSERT_NE(dimension, nullptr);
         const auto* diameter = std::get_if<DimensionDiameter>(&dimension->value);
         ASSERT_NE(diameter, nullptr);
         EXPECT_EQ(diameter->chord_point, (Vector3{0, 0, 0}));
         EXPECT_EQ(diameter->far_chord_point, (Vector3{4, 3, 0}));
         EXPECT_EQ(diameter->leader_length, 1.5);
         EXPECT_EQ(diameter->data.measurement, 7.0);
         EXPECT_EQ(diameter->data.style_name, "Standard");
       }},
      {"TRACE", 32,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_thickness(0.0);
         m.write_bit_double(4.0);  // elevation
         m.write_2rd(0, 0);
         m.write_2rd(1, 0);
         m.write_2rd(0, 1);
         m.write_2rd(1, 1);
         m.write_bit_extrusion(0, 0, 1);
       },
       [](const CadEntity& e) {
         const Solid* solid = e.get_if<Solid>();
         ASSERT_NE(solid, nullptr);
         EXPECT_TRUE(solid->is_trace);
         EXPECT_EQ(solid->corner4, (Vector3{1, 1, 4}));
       }},
      // Flag bit 0x200 closes the polyline and 0x100 sets its linetype generation.
      {"LWPOLYLINE with flags 768", 77,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_short(768);
         m.write_bit_long(2);
         m.write_raw_double(1.0);
         m.write_raw_double(2.0);
         m.write_bit_double_with_default(3.0, 1.0);
         m.write_bit_double_with_default(2.0, 2.0);
       },
       [](const CadEntity& e) {
         const LwPolyline* polyline = e.get_if<LwPolyline>();
         ASSERT_NE(polyline, nullptr);
         EXPECT_TRUE(polyline->closed);
         EXPECT_TRUE(polyline->plinegen);
         EXPECT_EQ(polyline->normal, (Vector3{0, 0, 1}));
         ASSERT_EQ(polyline->vertices.size(), 2u);
         EXPECT_EQ(polyline->vertices[1].x, 3.0);
         EXPECT_EQ(polyline->vertices[1].y, 2.0);
       }},
      {"LWPOLYLINE with flags 512", 77,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_short(512);
         m.write_bit_long(0);
       },
       [](const CadEntity& e) {
         const LwPolyline* polyline = e.get_if<LwPolyline>();
         ASSERT_NE(polyline, nullptr);
         EXPECT_TRUE(polyline->closed);
         EXPECT_FALSE(polyline->plinegen);
       }},
      // An unknown justification becomes 1 (zero); the flags keep the low four
      // bits of the open/closed word.
      {"MLINE with an unknown justification", 47,
       [](BitWriter& m, BitWriter& h) {
         m.write_bit_double(2.0);  // scale
         m.write_raw_char(7);      // justification
         point(m, 1, 2, 0);        // base point
         point(m, 0, 0, 1);        // extrusion
         m.write_bit_short(0x13);  // open/closed
         m.write_raw_char(1);      // lines in style
         m.write_bit_short(1);     // vertices
         point(m, 1, 2, 0);
         point(m, 1, 0, 0);
         point(m, 0, 1, 0);
         m.write_bit_short(1);  // segment parameters
         m.write_bit_double(0.5);
         m.write_bit_short(0);  // area-fill parameters
         h.write_handle_reference(5, 0x50);
       },
       [](const CadEntity& e) {
         const MLine* mline = e.get_if<MLine>();
         ASSERT_NE(mline, nullptr);
         EXPECT_EQ(mline->justification, 1);
         EXPECT_EQ(mline->mline_flags, 3);
         EXPECT_EQ(mline->element_count, 1u);
         EXPECT_EQ(mline->scale_factor, 2.0);
         EXPECT_EQ(mline->start_point, (Vector3{1, 2, 0}));
         EXPECT_EQ(mline->style_handle, std::optional<std::uint64_t>(0x50));
         ASSERT_EQ(mline->vertices.size(), 1u);
         EXPECT_EQ(mline->vertices[0].miter, (Vector3{0, 1, 0}));
       }},
      {"MLINE with bottom justification", 47,
       [](BitWriter& m, BitWriter& h) {
         m.write_bit_double(1.0);
         m.write_raw_char(2);
         point(m, 0, 0, 0);
         point(m, 0, 0, 1);
         m.write_bit_short(2);  // closed
         m.write_raw_char(0);
         m.write_bit_short(0);
         h.write_handle_reference(5, 0);
       },
       [](const CadEntity& e) {
         const MLine* mline = e.get_if<MLine>();
         ASSERT_NE(mline, nullptr);
         EXPECT_EQ(mline->justification, 2);
         EXPECT_EQ(mline->mline_flags, 2);
         EXPECT_EQ(mline->element_count, 0u);
         EXPECT_EQ(mline->style_handle, std::nullopt);
       }},
      {"VIEWPORT with its handles after the body", 34,
       [](BitWriter& m, BitWriter& h) {
         point(m, 5, 4, 0);
         m.write_bit_double(10.0);
         m.write_bit_double(7.5);
         point(m, 1, 2, 3);  // view target
         point(m, 0, 0, 1);
         for (double v : {0.0, 20.0, 50.0, 0.0, 0.0, 0.0}) m.write_bit_double(v);
         for (int i = 0; i < 4; ++i) m.write_2rd(1.0, 1.0);
         m.write_bit_short(100);  // circle zoom
         m.write_bit_long(3);     // frozen-layer handles
         m.write_bit_long(0);
         m.write_variable_text("");
         m.write_raw_char(0);
         m.write_bit(false);
         m.write_bit(false);
         point(m, 0, 0, 0);
         point(m, 1, 0, 0);
         point(m, 0, 1, 0);
         m.write_bit_double(0.0);
         m.write_bit_short(0);
         h.write_handle_reference(5, 0x21);
         h.write_handle_reference(5, 0);  // a zero frozen layer is dropped
         h.write_handle_reference(5, 0x22);
         h.write_handle_reference(5, 0x23);  // clip boundary
         h.write_handle_reference(4, 0x24);  // the viewport entity header, not kept
         h.write_handle_reference(5, 0);     // no named UCS
         h.write_handle_reference(5, 0x25);  // base UCS
       },
       [](const CadEntity& e) {
         const Viewport* viewport = e.get_if<Viewport>();
         ASSERT_NE(viewport, nullptr);
         EXPECT_EQ(viewport->view_target, (Vector3{1, 2, 3}));
         EXPECT_EQ(viewport->circle_zoom, 100);
         EXPECT_EQ(viewport->frozen_layers, (std::vector<std::uint64_t>{0x21, 0x22}));
         EXPECT_EQ(viewport->clip_boundary, 0x23u);
         EXPECT_EQ(viewport->named_ucs_handle, std::nullopt);
         EXPECT_EQ(viewport->base_ucs_handle, std::optional<std::uint64_t>(0x25));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedChunk chunk = decode(DwgVersion::AC1015, {{c.type, 0x40, kModelSpace, c.body}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    EXPECT_TRUE(chunk.kept_raw_by_type.empty());
    const CadEntity& entity = *chunk.entities.front();
    EXPECT_EQ(entity.common().handle, 0x40u);
    EXPECT_EQ(entity.common().layer, "WALLS");
    EXPECT_EQ(entity.common().owner_handle, kModelSpace);
    c.check(entity);
  }
}

// Values the decoder brings into range: an IMAGE display-properties word of
// 31 keeps its low four bits, a clip-boundary type 0 becomes 2 and a zero
// reactor handle is absent; a VIEWPORT render mode of 9 becomes 0.
TEST(EntityDecoding, ImageAndViewportValuesOutOfRange) {
  const DecodedChunk image_chunk = decode(DwgVersion::AC1015, {{500, 0x40, kModelSpace, [](BitWriter& m, BitWriter& h) {
                                            m.write_bit_long(0);  // class version
                                            point(m, 1, 2, 0);
                                            point(m, 1, 0, 0);
                                            point(m, 0, 1, 0);
                                            m.write_2rd(64, 32);  // pixel size
                                            m.write_bit_short(31);
                                            m.write_bit(false);
                                            m.write_raw_char(50);
                                            m.write_raw_char(50);
                                            m.write_raw_char(0);
                                            m.write_bit_short(0);  // clip-boundary type
                                            m.write_bit_long(0);   // no clip vertices
                                            h.write_handle_reference(5, 0x50);
                                            h.write_handle_reference(3, 0);
                                          }}},
                                          -1);
  ASSERT_TRUE(image_chunk.diagnostics.empty()) << image_chunk.diagnostics.front().message;
  ASSERT_EQ(image_chunk.entities.size(), 1u);
  const RasterImage* image = image_chunk.entities.front()->get_if<RasterImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->display_flags, 15);
  EXPECT_EQ(image->clip_boundary_type, 2);
  EXPECT_EQ(image->image_def_handle, std::optional<std::uint64_t>(0x50));
  EXPECT_EQ(image->image_def_reactor_handle, std::nullopt);

  const DecodedChunk viewport_chunk = decode(DwgVersion::AC1015, {{34, 0x41, kModelSpace, [](BitWriter& m, BitWriter& h) {
                                               point(m, 5, 4, 0);
                                               m.write_bit_double(10.0);
                                               m.write_bit_double(7.5);
                                               point(m, 1, 2, 3);
                                               point(m, 0, 0, 1);
                                               for (double v : {0.0, 20.0, 50.0, 0.0, 0.0, 0.0}) m.write_bit_double(v);
                                               for (int i = 0; i < 4; ++i) m.write_2rd(1.0, 1.0);
                                               m.write_bit_short(100);
                                               m.write_bit_long(0);  // no frozen layers
                                               m.write_bit_long(0);
                                               m.write_variable_text("");
                                               m.write_raw_char(9);  // render mode
                                               m.write_bit(false);
                                               m.write_bit(false);
                                               point(m, 0, 0, 0);
                                               point(m, 1, 0, 0);
                                               point(m, 0, 1, 0);
                                               m.write_bit_double(0.0);
                                               m.write_bit_short(0);
                                               h.write_handle_reference(5, 0);
                                               h.write_handle_reference(4, 0);
                                               h.write_handle_reference(5, 0);
                                               h.write_handle_reference(5, 0);
                                             }}});
  ASSERT_TRUE(viewport_chunk.diagnostics.empty()) << viewport_chunk.diagnostics.front().message;
  ASSERT_EQ(viewport_chunk.entities.size(), 1u);
  const Viewport* viewport = viewport_chunk.entities.front()->get_if<Viewport>();
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport->circle_zoom, 100);
  EXPECT_EQ(viewport->render_mode, 0);
}

// An AC1018 VIEWPORT with every value distinct: each lands in its own field of
// the entity, and the handles after the body come in their order.
TEST(EntityDecoding, ViewportTakesEveryValueAsRead) {
  const Body body = [](BitWriter& m, BitWriter& h) {
    point(m, 5, 4, 0);
    m.write_bit_double(10.0);
    m.write_bit_double(7.5);
    point(m, 1, 2, 3);
    point(m, 0, 0.6, 0.8);
    // Twist, view height, lens length, front clip, back clip, snap angle.
    for (double v : {0.1, 20.0, 35.0, 3.5, -4.5, 0.2}) m.write_bit_double(v);
    m.write_2rd(6, 7);
    m.write_2rd(2, 3);
    m.write_2rd(0.5, 0.75);
    m.write_2rd(1, 1.25);
    m.write_bit_short(300);
    m.write_bit_long(2);                  // frozen layers
    m.write_bit_long(0x20004);            // status: bit 2, and bit 17 (off)
    m.write_variable_text("mono.ctb");
    m.write_raw_char(3);                  // render mode
    m.write_bit(true);
    m.write_bit(true);                    // UCS per viewport
    point(m, 4, 5, 6);
    point(m, 0.6, 0.8, 0);
    point(m, -0.8, 0.6, 0);
    m.write_bit_double(2.25);
    m.write_bit_short(4);
    m.write_bit_short(2);                 // shade plot mode
    for (const std::uint64_t handle : {0x51, 0x52, 0x53, 0x54, 0x55}) {
      h.write_handle_reference(5, handle);
    }
  };
  const DecodedChunk chunk = decode(DwgVersion::AC1018, {{34, 0x41, kModelSpace, body}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.entities.size(), 1u);
  const Viewport* v = chunk.entities.front()->get_if<Viewport>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->center, (Vector3{5, 4, 0}));
  EXPECT_EQ(v->width, 10.0);
  EXPECT_EQ(v->height, 7.5);
  EXPECT_EQ(v->view_target, (Vector3{1, 2, 3}));
  EXPECT_EQ(v->view_direction, (Vector3{0, 0.6, 0.8}));
  EXPECT_EQ(v->twist_angle, 0.1);
  EXPECT_EQ(v->view_height, 20.0);
  EXPECT_EQ(v->lens_length, 35.0);
  EXPECT_EQ(v->front_clip, 3.5);
  EXPECT_EQ(v->back_clip, -4.5);
  EXPECT_EQ(v->snap_angle, 0.2);
  EXPECT_EQ(v->view_center, (Vector3{6, 7, 0}));
  EXPECT_EQ(v->snap_base, (Vector3{2, 3, 0}));
  EXPECT_EQ(v->snap_spacing, (Vector3{0.5, 0.75, 0}));
  EXPECT_EQ(v->grid_spacing, (Vector3{1, 1.25, 0}));
  EXPECT_EQ(v->circle_zoom, 300);
  EXPECT_TRUE(v->status_flags[2]);
  EXPECT_FALSE(v->status_flags[3]);
  EXPECT_TRUE(v->status_flags[17]);
  EXPECT_FALSE(v->is_on);
  EXPECT_EQ(v->plot_style_sheet, "mono.ctb");
  EXPECT_EQ(v->render_mode, 3);
  EXPECT_TRUE(v->ucs_per_viewport);
  EXPECT_EQ(v->ucs_origin, (Vector3{4, 5, 6}));
  EXPECT_EQ(v->ucs_x_axis, (Vector3{0.6, 0.8, 0}));
  EXPECT_EQ(v->ucs_y_axis, (Vector3{-0.8, 0.6, 0}));
  EXPECT_EQ(v->elevation, 2.25);
  EXPECT_EQ(v->ucs_orthographic_type, 4);
  EXPECT_EQ(v->shade_plot_mode, 2);
  EXPECT_EQ(v->frozen_layers, (std::vector<std::uint64_t>{0x51, 0x52}));
  EXPECT_EQ(v->clip_boundary, 0x53u);
  EXPECT_EQ(v->named_ucs_handle, std::optional<std::uint64_t>(0x54));
  EXPECT_EQ(v->base_ucs_handle, std::optional<std::uint64_t>(0x55));
  EXPECT_EQ(v->background_handle, std::nullopt);
}

// An R2000 LEADER: each point lands in its own field, the box size becomes
// the text size, the flags and the word go to the record's DWG values, and
// the annotation type is kept only below 4.
TEST(EntityDecoding, LeaderTakesItsPointsFlagsAndTextSize) {
  struct Case {
    std::int16_t annotation_type;
    std::int16_t path_type;
    std::uint8_t creation_type;
    bool spline_path;
  };
  for (const Case& c : {Case{2, 1, 2, true}, Case{7, 0, 0, false}}) {
    SCOPED_TRACE(c.annotation_type);
    const Body body = [&c](BitWriter& m, BitWriter& h) {
      m.write_bit(true);  // first flag
      m.write_bit_short(c.annotation_type);
      m.write_bit_short(c.path_type);
      m.write_bit_long(2);
      point(m, 0, 0, 0);
      point(m, 8, 9, 0);
      point(m, 1, 2, 3);         // origin
      point(m, 0, 0.6, 0.8);     // extrusion
      point(m, 0.6, -0.8, 0);    // x direction
      point(m, 4, 5, 6);         // offset to the block insertion point
      point(m, 7, 8, 9);         // end point projection
      m.write_bit_double(2.5);   // box height
      m.write_bit_double(12.0);  // box width
      m.write_bit(true);         // hook line on the x direction side
      m.write_bit(false);        // arrowhead
      m.write_bit_short(33);
      m.write_bit(false);        // fourth flag
      m.write_bit(true);         // fifth flag
      h.write_handle_reference(5, 0x66);
      h.write_handle_reference(5, 0x31);
    };
    const DecodedChunk chunk = decode(DwgVersion::AC1015, {{45, 0x41, kModelSpace, body}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    const Leader* leader = chunk.entities.front()->get_if<Leader>();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->creation_type, c.creation_type);
    EXPECT_EQ(leader->spline_path, c.spline_path);
    EXPECT_EQ(leader->vertices, (std::vector<Vector3>{{0, 0, 0}, {8, 9, 0}}));
    EXPECT_EQ(leader->origin, (Vector3{1, 2, 3}));
    EXPECT_EQ(leader->normal, (Vector3{0, 0.6, 0.8}));
    EXPECT_EQ(leader->horizontal_direction, (Vector3{0.6, -0.8, 0}));
    EXPECT_EQ(leader->block_offset, (Vector3{4, 5, 6}));
    EXPECT_EQ(leader->annotation_offset, (Vector3{7, 8, 9}));
    EXPECT_EQ(leader->text_height, 2.5);
    EXPECT_EQ(leader->text_width, 12.0);
    EXPECT_TRUE(leader->hookline_on_x_direction);
    EXPECT_FALSE(leader->arrowhead_enabled);
    EXPECT_EQ(leader->dwg_int16, 33);
    EXPECT_EQ(leader->dwg_bytes[0], 1);
    EXPECT_EQ(leader->dwg_bytes[3], 0);
    EXPECT_EQ(leader->dwg_bytes[4], 1);
    EXPECT_FALSE(leader->arrowhead_type_flag);
    EXPECT_EQ(leader->annotation_handle, 0x66u);
    EXPECT_EQ(leader->dimension_style, "ISO-25");
  }
}

// A HATCH with three polyline paths whose boundary-object counts are 2, 0
// and 1 reads three handles after the body, path by path, dropping a zero
// one; a pattern type of 5 becomes 1 and a hatch style of 7 becomes 0.
TEST(EntityDecoding, HatchBoundaryHandlesFollowTheirPathsAndRemaps) {
  const DecodedChunk chunk = decode(DwgVersion::AC1015, {{78, 0x40, kModelSpace, [](BitWriter& m, BitWriter& h) {
                                      m.write_bit_double(0.0);  // elevation
                                      point(m, 0, 0, 1);
                                      m.write_variable_text("SOLID");
                                      m.write_bit(true);   // solid fill
                                      m.write_bit(true);   // associative
                                      m.write_bit_long(3);  // paths
                                      for (const std::int32_t objects : {2, 0, 1}) {
                                        m.write_bit_long(2);  // a polyline path
                                        m.write_bit(false);   // no bulges
                                        m.write_bit(true);    // closed
                                        m.write_bit_long(3);
                                        m.write_2rd(0, 0);
                                        m.write_2rd(1, 0);
                                        m.write_2rd(0, 1);
                                        m.write_bit_long(objects);
                                      }
                                      m.write_bit_short(7);  // hatch style
                                      m.write_bit_short(5);  // pattern type
                                      m.write_bit_long(0);   // no seed points
                                      h.write_handle_reference(4, 0x61);
                                      h.write_handle_reference(4, 0);
                                      h.write_handle_reference(4, 0x63);
                                    }}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.entities.size(), 1u);
  const Hatch* hatch = chunk.entities.front()->get_if<Hatch>();
  ASSERT_NE(hatch, nullptr);
  ASSERT_EQ(hatch->boundary_paths.size(), 3u);
  EXPECT_EQ(hatch->boundary_paths[0].boundary_handles, (std::vector<std::uint64_t>{0x61}));
  EXPECT_TRUE(hatch->boundary_paths[1].boundary_handles.empty());
  EXPECT_EQ(hatch->boundary_paths[2].boundary_handles, (std::vector<std::uint64_t>{0x63}));
  EXPECT_EQ(hatch->pattern_type, 1);
  EXPECT_EQ(hatch->hatch_style, 0);
}

// A position marker with and without its embedded MTEXT, and a coordination
// model, become extended entities with every value read.
TEST(EntityDecoding, PositionMarkerAndCoordinationModelBecomeExtendedEntities) {
  const auto marker_body = [](bool with_mtext) {
    return [with_mtext](BitWriter& m, BitWriter& h) {
      m.write_bit_long(2);  // marker type
      point(m, 1, 2, 3);
      m.write_bit_double(0.5);  // scale
      m.write_variable_text("Gate");
      m.write_bit_double(0.25);  // landing gap
      m.write_bit(true);         // frame text
      m.write_raw_char(2);       // text alignment
      m.write_bit(with_mtext);
      if (!with_mtext) return;
      // The abbreviated entity part of the embedded MTEXT.
      m.write_2bits(2);  // no owner handle
      m.write_bit_long(0);
      m.write_bit(true);  // no extension dictionary
      m.write_bit(false);
      m.write_bit_short(256);
      m.write_bit_double(1.0);
      h.write_handle_reference(5, kLayer);
      m.write_2bits(0);
      m.write_2bits(0);
      m.write_raw_char(0);
      m.write_2bits(0);
      for (int i = 0; i < 3; ++i) m.write_bit(false);
      m.write_bit_short(0);
      m.write_raw_char(29);
      // Its body in the fullest form.
      point(m, 4, 5, 0);
      point(m, 0, 0, 1);
      point(m, 1, 0, 0);
      m.write_bit_double(10.0);  // reference width
      m.write_bit_double(0.0);   // reference height
      m.write_bit_double(2.0);   // text height
      m.write_bit_short(0);      // attachment, out of range
      m.write_bit_short(1);
      m.write_bit_double(3.0);
      m.write_bit_double(4.0);
      m.write_variable_text("Label");
      h.write_handle_reference(5, 0x60);
      m.write_bit_short(1);
      m.write_bit_double(1.0);
      m.write_bit(false);
      m.write_bit_long(0);  // no background
      m.write_bit(false);   // no context block
    };
  };
  for (const bool with_mtext : {false, true}) {
    SCOPED_TRACE(with_mtext ? "with MTEXT" : "without MTEXT");
    const DecodedChunk chunk = decode(DwgVersion::AC1015, {{500, 0x40, kModelSpace, marker_body(with_mtext)}}, -24);
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    const ExtendedEntity* entity = chunk.entities.front()->get_if<ExtendedEntity>();
    ASSERT_NE(entity, nullptr);
    const auto* marker = std::get_if<ExtendedPositionMarker>(&entity->payload);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->notes, "Gate");
    EXPECT_EQ(marker->position, (Vector3{1, 2, 3}));
    EXPECT_EQ(marker->radius, 0.5);
    EXPECT_EQ(marker->landing_gap, 0.25);
    EXPECT_EQ(marker->value_90, 2);
    EXPECT_EQ(marker->flags, (std::array<bool, 2>{true, with_mtext}));
    EXPECT_EQ(marker->value_280, 2);
    ASSERT_EQ(marker->embedded_mtext.has_value(), with_mtext);
    if (with_mtext) {
      EXPECT_EQ(marker->embedded_mtext->text, "Label");
      EXPECT_EQ(marker->embedded_mtext->insertion_point, (Vector3{4, 5, 0}));
      EXPECT_EQ(marker->embedded_mtext->attachment_point, 1);
      EXPECT_EQ(marker->embedded_mtext->vertical_height, 4.0);  // stored swapped
    }
  }

  const DecodedChunk chunk = decode(DwgVersion::AC1015,
                                    {{500, 0x41, kModelSpace,
                                      [](BitWriter& m, BitWriter& h) {
                                        m.write_bit_short(3);
                                        h.write_handle_reference(5, 0x77);
                                        for (int i = 1; i <= 16; ++i) m.write_bit_double(i);
                                        m.write_bit_double(0.001);
                                      }}},
                                    -25);
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.entities.size(), 1u);
  const ExtendedEntity* entity = chunk.entities.front()->get_if<ExtendedEntity>();
  ASSERT_NE(entity, nullptr);
  const auto* model = std::get_if<ExtendedCoordinationModel>(&entity->payload);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->value_70, 3);
  EXPECT_EQ(model->definition_handle, 0x77u);
  EXPECT_EQ(model->placement.m[1], 2.0);
  EXPECT_EQ(model->placement.m[4], 5.0);
  EXPECT_EQ(model->placement.m[15], 16.0);
  EXPECT_EQ(model->unit_factor, 0.001);
}

// An entity class whose object-class name is AcDbSectionSymbol becomes a
// section line with the record's common data; a vertex count out of range
// leaves the default section line.
TEST(EntityDecoding, SectionSymbolClassBecomesASectionLine) {
  DxfClass section = DxfClass::make("SECTIONLINE", "AcDbSectionSymbol");
  section.class_number = 500;
  section.is_an_entity = true;
  const auto body = [](std::int32_t count) {
    return Body([count](BitWriter& m, BitWriter& h) {
      m.write_bit_short(1);
      h.write_handle_reference(5, 0x2C);
      m.write_bit_double(2.0);
      h.write_handle_reference(5, 0x2D);
      m.write_bit_short(0);
      m.write_bit_short(0);
      m.write_bit_long(0);
      m.write_bit_long(0);
      m.write_bit_long(count);
      for (std::int32_t i = 0; i < count; ++i) {
        point(m, i, 0, 0);
        m.write_bit_double(0.0);
        m.write_variable_text(i == 0 ? "A" : "");
        point(m, 0, 1, 0);
        m.write_raw_char(0);
      }
    });
  };
  const DecodedChunk chunk = decode(DwgVersion::AC1015,
                                    {{500, 0x40, kModelSpace, body(2)}, {500, 0x41, kModelSpace, body(-1)}}, 500, {},
                                    {}, {{500, section}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.entities.size(), 2u);
  EXPECT_TRUE(chunk.kept_raw_by_type.empty());
  const SectionLine* read = chunk.entities[0]->get_if<SectionLine>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->common.layer, "WALLS");
  EXPECT_EQ(read->style_handle, 0x2Cu);
  EXPECT_EQ(read->vertices.size(), 2u);
  EXPECT_EQ(read->label, "A");
  EXPECT_EQ(read->end_point, (Point2d{1, 0}));
  const SectionLine* fallback = chunk.entities[1]->get_if<SectionLine>();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->common.handle, 0x41u);
  EXPECT_EQ(fallback->common.layer, "WALLS");
  EXPECT_EQ(fallback->symbol_scale, 1.0);
  EXPECT_TRUE(fallback->vertices.empty());
}

// Entity classes without a dispatch code of their own go by their object-class
// name, compared exactly; the others, and a record of type 9, are kept whole.
TEST(EntityDecoding, ClassEntitiesGoByTheirObjectClassName) {
  struct Case {
    const char* name;
    std::uint16_t type;
    const char* dxf_name;
    const char* class_name;
    Body body;
    std::function<void(const CadEntity&)> check;
  };
  const auto unknown_named = [](std::string expected) {
    return [expected](const CadEntity& e) {
      const UnknownEntity* unknown = e.get_if<UnknownEntity>();
      ASSERT_NE(unknown, nullptr);
      EXPECT_EQ(unknown->dxf_name, expected);
      ASSERT_TRUE(unknown->raw_dwg_record.has_value());
      EXPECT_FALSE(unknown->raw_dwg_record->empty());
    };
  };
  const Case cases[] = {
      {"a grip entity with a body it does not read", 537, "FLIPGRIPENTITY", "AcDbBlockFlipGripEntity",
       [](BitWriter& m, BitWriter&) { m.write_bit_long(123456); },
       [](const CadEntity& e) {
         const ExtendedEntity* extended = e.get_if<ExtendedEntity>();
         ASSERT_NE(extended, nullptr);
         const auto* grip = std::get_if<DynamicBlockEntity>(&extended->payload);
         ASSERT_NE(grip, nullptr);
         EXPECT_EQ(grip->inner_tag, 65u);
         EXPECT_EQ(grip->name, "FLIPGRIPENTITY");
       }},
      {"a layout print configuration", 537, "LAYOUTPRINTCONFIG", "CAcLayoutPrintConfig",
       [](BitWriter& m, BitWriter&) {
         m.write_bit_short(7);
         m.write_bit_short(93);
       },
       [](const CadEntity& e) {
         const ExtendedEntity* extended = e.get_if<ExtendedEntity>();
         ASSERT_NE(extended, nullptr);
         const auto* config = std::get_if<ExtendedLayoutPrintConfig>(&extended->payload);
         ASSERT_NE(config, nullptr);
         EXPECT_EQ(config->value_a, 7);
         EXPECT_EQ(config->value_93, 93);
         EXPECT_EQ(config->source_version, static_cast<std::uint8_t>(DwgVersion::AC1015));
         // The whole record travels with the two values.
         ASSERT_TRUE(config->name.has_value());
         EXPECT_FALSE(config->name->empty());
       }},
      {"a wall kept whole for the proxy it becomes", 537, "Wall", "PtDbWall",
       [](BitWriter& m, BitWriter&) { m.write_raw_char(0xA5); }, unknown_named("Wall")},
      {"a format record kept whole", 537, "Format", "mcsDbObjectFormat", [](BitWriter&, BitWriter&) {},
       unknown_named("Format")},
      {"a class name in other case", 537, "DRAWINGVIEW", "acdbviewborder", [](BitWriter&, BitWriter&) {},
       unknown_named("DRAWINGVIEW")},
      {"a class without a DXF name", 537, "", "AcDbSomethingElse", [](BitWriter&, BitWriter&) {},
       unknown_named("DWG_TYPE_537")},
      {"a record of type 9", 9, "", "", [](BitWriter&, BitWriter&) {}, unknown_named("DWG_TYPE_9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxfClass found = DxfClass::make(c.dxf_name, c.class_name);
    found.class_number = 537;
    found.is_an_entity = true;
    const DecodedChunk chunk =
        decode(DwgVersion::AC1015, {{c.type, 0x40, kModelSpace, c.body}}, 537, {}, {}, {{537, found}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    EXPECT_EQ(chunk.entities.front()->common().layer, "WALLS");
    c.check(*chunk.entities.front());
  }
}

// Files up to R2000 link each entity to the next; a record whose handle is not
// the handle map's is not decoded.
TEST(EntityDecoding, EntityLinksAndTheHandleCheck) {
  const Body line = [](BitWriter& m, BitWriter&) {
    m.write_bit(true);  // Z values are zero
    m.write_raw_double(0.0);
    m.write_bit_double_with_default(1.0, 0.0);
    m.write_raw_double(0.0);
    m.write_bit_double_with_default(1.0, 0.0);
    m.write_bit_thickness(0.0);
    m.write_bit_extrusion(0, 0, 1);
  };
  using Links = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  struct Case {
    const char* name;
    DwgVersion version;
    std::uint64_t listed;
    Links links;
  };
  const Case cases[] = {
      {"R2000 without stored links", DwgVersion::AC1015, 0, {{0x40, 0x41}}},
      {"R2004", DwgVersion::AC1018, 0, {}},
      {"a handle the handle map does not list", DwgVersion::AC1015, 0x45, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedChunk chunk = decode(c.version, {{19, 0x40, kModelSpace, line, c.listed}});
    EXPECT_EQ(chunk.next_entity_links, c.links);
    if (c.listed == 0) {
      ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
      ASSERT_EQ(chunk.entities.size(), 1u);
      ASSERT_NE(chunk.entities.front()->get_if<Line>(), nullptr);
      EXPECT_EQ(chunk.entities.front()->get_if<Line>()->end, (Vector3{1, 1, 0}));
    } else {
      EXPECT_TRUE(chunk.entities.empty());
      ASSERT_EQ(chunk.diagnostics.size(), 1u);
      EXPECT_NE(chunk.diagnostics.front().message.find("DWG entity handle disagrees with handle map"),
                std::string::npos);
    }
  }
}

// Symbol-table controls and records are the builder's own: the decoder reads
// nothing of them, so even a record under another handle than the handle map's
// leaves neither a value nor a diagnostic.
TEST(EntityDecoding, SymbolTableCodesAreLeftToTheBuilder) {
  const Body body = [](BitWriter& m, BitWriter&) { m.write_variable_text("WALLS"); };
  for (const std::uint16_t code : {48, 51, 71}) {
    SCOPED_TRACE(code);
    const DecodedChunk chunk = decode(DwgVersion::AC1015, {{code, 0x40, kModelSpace, body, 0x41}});
    EXPECT_TRUE(chunk.entities.empty());
    EXPECT_TRUE(chunk.objects.empty());
    EXPECT_TRUE(chunk.diagnostics.empty());
  }
}

// The common data names the layer and linetype through the table maps: an
// unknown layer is "0", linetype flags 1 and 2 name "ByBlock" and
// "Continuous" without a lookup, flags 3 the linetype of the handle (none for
// an unknown one); the five-bit index gives the line weight.
TEST(EntityDecoding, CommonDataNamesLayerLinetypeAndLineWeight) {
  const Body line = [](BitWriter& m, BitWriter&) {
    m.write_bit(true);
    m.write_raw_double(0.0);
    m.write_bit_double_with_default(1.0, 0.0);
    m.write_raw_double(0.0);
    m.write_bit_double_with_default(1.0, 0.0);
    m.write_bit_thickness(0.0);
    m.write_bit_extrusion(0, 0, 1);
  };
  struct Case {
    const char* name;
    CommonFields fields;
    const char* layer;
    const char* linetype;
    LineWeight weight;
  };
  const Case cases[] = {
      {"unknown layer", {0x99, 0, 0, 29}, "0", "", LineWeight::by_layer()},
      {"ByBlock linetype", {kLayer, 1, 0, 23}, "WALLS", "ByBlock", LineWeight::of(211)},
      {"Continuous linetype", {kLayer, 2, 0, 27}, "WALLS", "Continuous", LineWeight::by_default()},
      {"linetype by handle", {kLayer, 3, 0x20, 30}, "WALLS", "DASHED", LineWeight::by_block()},
      {"unknown linetype handle", {kLayer, 3, 0x21, 0}, "WALLS", "", LineWeight::of(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedChunk chunk = decode(DwgVersion::AC1018, {{19, 0x40, kModelSpace, line, 0, c.fields}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    const CadEntityCommon& common = chunk.entities.front()->common();
    EXPECT_EQ(common.layer, c.layer);
    EXPECT_EQ(common.layer_handle(), std::optional<std::uint64_t>(c.fields.layer));
    EXPECT_EQ(common.linetype, c.linetype);
    EXPECT_EQ(common.line_weight, c.weight);
  }
  // AC1015 entities carry their line-weight index too: index 5 is 0.18 mm.
  const DecodedChunk r2000 = decode(DwgVersion::AC1015, {{19, 0x40, kModelSpace, line, 0, {kLayer, 0, 0, 5}}});
  ASSERT_EQ(r2000.entities.size(), 1u);
  EXPECT_EQ(r2000.entities.front()->common().line_weight, LineWeight::of(18));
}

TEST(EntityDecoding, TruncatedRecordLeavesOnlyADiagnostic) {
  const DecodedChunk chunk =
      decode(DwgVersion::AC1015, {{40, 0x40, kModelSpace, [](BitWriter& m, BitWriter&) { point(m, 1, 2, 3); }}});
  EXPECT_TRUE(chunk.entities.empty());
  ASSERT_EQ(chunk.diagnostics.size(), 1u);
  EXPECT_STREQ(chunk.diagnostics.front().code, "record-decode-failed");
}

// A record that notes something while it is read and then fails keeps only
// the note of its failure; a record that reads keeps its notes.
TEST(EntityDecoding, FailedRecordTakesBackItsOwnNotes) {
  // A MESH of three vertices and one triangle, over a face budget of zero.
  const auto mesh = [](bool complete) {
    return Body([complete](BitWriter& m, BitWriter&) {
      m.write_bit_short(2);  // version
      m.write_bit(false);    // blend crease
      m.write_bit_long(0);   // subdivision level
      m.write_bit_long(3);
      point(m, 0, 0, 0);
      point(m, 1, 0, 0);
      point(m, 0, 1, 0);
      m.write_bit_long(4);  // face list: one count and three indices
      for (const int value : {3, 0, 1, 2}) m.write_bit_long(value);
      if (!complete) return;  // edges, creases and overrides missing
      m.write_bit_long(0);
      m.write_bit_long(0);
      m.write_bit_long(0);
    });
  };
  MeshLimits no_faces;
  no_faces.max_mesh_faces = 0;
  const DecodedChunk chunk = decode(
      DwgVersion::AC1018, {{500, 0x40, kModelSpace, mesh(true)}, {500, 0x41, kModelSpace, mesh(false)}}, -2, no_faces);
  ASSERT_EQ(chunk.entities.size(), 1u);
  EXPECT_EQ(chunk.entities.front()->common().handle, 0x40u);
  ASSERT_EQ(chunk.mesh_budget_events.size(), 1u);
  EXPECT_EQ(chunk.mesh_budget_events[0].first, 0x40u);
  ASSERT_EQ(chunk.diagnostics.size(), 1u);
  EXPECT_STREQ(chunk.diagnostics[0].code, "record-decode-failed");
  EXPECT_EQ(chunk.diagnostics[0].handle, 0x41u);
}

// Five triangles over a face limit of two: the Mesh keeps two, and one event
// names the counts kept and the limits.
TEST(EntityDecoding, MeshOverTheFaceLimitKeepsItsFirstFacesAndReportsThem) {
  const Body mesh = [](BitWriter& m, BitWriter&) {
    m.write_bit_short(2);  // version
    m.write_bit(false);    // blend crease
    m.write_bit_long(0);   // subdivision level
    m.write_bit_long(3);
    point(m, 0, 0, 0);
    point(m, 1, 0, 0);
    point(m, 0, 1, 0);
    m.write_bit_long(20);  // five entries of a count and three indices
    for (int face = 0; face < 5; ++face) {
      for (const int value : {3, 0, 1, 2}) m.write_bit_long(value);
    }
    m.write_bit_long(0);
    m.write_bit_long(0);
    m.write_bit_long(0);
  };
  MeshLimits two_faces;
  two_faces.max_mesh_faces = 2;
  const DecodedChunk chunk = decode(DwgVersion::AC1018, {{500, 0x2A, kModelSpace, mesh}}, -2, two_faces);
  ASSERT_EQ(chunk.entities.size(), 1u);
  const Mesh* stored = chunk.entities.front()->get_if<Mesh>();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->faces.size(), 2u);
  EXPECT_TRUE(chunk.diagnostics.empty());
  ASSERT_EQ(chunk.mesh_budget_events.size(), 1u);
  EXPECT_EQ(chunk.mesh_budget_events[0].first, 0x2Au);
  EXPECT_EQ(chunk.mesh_budget_events[0].second,
            "MESH 0x2A exceeded the reader face budget (2 faces and 6 indices kept; limit 2 faces / 1000000 "
            "indices). Set DwgReadOptions.max_mesh_faces and max_mesh_face_indices to raise or remove the limit");
}

// Each edge takes the crease at its position; a zero crease (or a missing
// one) leaves the edge without a crease.
// A HELIX: its spline, then the helix fields in their order, each distinct;
// only the constraint types 1 and 2 are kept as read.
TEST(EntityDecoding, HelixFieldsFollowItsSpline) {
  for (const std::uint8_t constraint : {1, 2, 5}) {
    SCOPED_TRACE(static_cast<int>(constraint));
    const Body helix = [constraint](BitWriter& m, BitWriter&) {
      m.write_bit_long(1);         // control-point spline
      m.write_bit_long(3);         // degree
      for (int i = 0; i < 3; ++i) m.write_bit(false);
      m.write_bit_double(1e-9);
      m.write_bit_double(1e-8);
      m.write_bit_long(0);
      m.write_bit_long(0);
      m.write_bit(false);
      m.write_bit_long(70029);     // major release
      m.write_bit_long(70001);     // maintenance release
      point(m, 1, 2, 3);           // axis base point
      point(m, 4, 5, 6);           // start point
      point(m, 0, 0.6, 0.8);       // axis vector
      m.write_bit_double(2.5);     // radius
      m.write_bit_double(4.25);    // turns
      m.write_bit_double(0.75);    // turn height
      m.write_bit(false);          // handedness
      m.write_raw_char(constraint);
    };
    const DecodedChunk chunk = decode(DwgVersion::AC1018, {{500, 0x2A, kModelSpace, helix}}, -15);
    ASSERT_EQ(chunk.entities.size(), 1u);
    const Helix* h = chunk.entities.front()->get_if<Helix>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->spline.degree, 3);
    EXPECT_EQ(h->spline.knot_tolerance, 1e-9);
    EXPECT_EQ(h->spline.control_tolerance, 1e-8);
    EXPECT_EQ(h->major_release, 70029);
    EXPECT_EQ(h->maintenance_release, 70001);
    EXPECT_EQ(h->axis_base_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(h->start_point, (Vector3{4, 5, 6}));
    EXPECT_EQ(h->axis_vector, (Vector3{0, 0.6, 0.8}));
    EXPECT_EQ(h->radius, 2.5);
    EXPECT_EQ(h->turns, 4.25);
    EXPECT_EQ(h->turn_height, 0.75);
    EXPECT_FALSE(h->handedness);
    EXPECT_EQ(h->constraint, constraint == 5 ? 0 : constraint);
    EXPECT_TRUE(chunk.diagnostics.empty());
  }
}

TEST(EntityDecoding, MeshEdgeCreasesAreSetOnlyWhenNotZero) {
  const Body mesh = [](BitWriter& m, BitWriter&) {
    m.write_bit_short(2);  // version
    m.write_bit(false);    // blend crease
    m.write_bit_long(0);   // subdivision level
    m.write_bit_long(3);
    point(m, 0, 0, 0);
    point(m, 1, 0, 0);
    point(m, 0, 1, 0);
    m.write_bit_long(4);
    for (const int value : {3, 0, 1, 2}) m.write_bit_long(value);
    m.write_bit_long(3);  // three edges
    for (const int value : {0, 1, 1, 2, 2, 0}) m.write_bit_long(value);
    m.write_bit_long(2);  // two creases: the third edge has none
    m.write_bit_double(0.0);
    m.write_bit_double(2.5);
    m.write_bit_long(0);
  };
  const DecodedChunk chunk = decode(DwgVersion::AC1018, {{500, 0x2B, kModelSpace, mesh}}, -2);
  ASSERT_EQ(chunk.entities.size(), 1u);
  const Mesh* stored = chunk.entities.front()->get_if<Mesh>();
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->edges.size(), 3u);
  EXPECT_EQ(stored->edges[0].crease, std::nullopt);
  EXPECT_EQ(stored->edges[1].crease, std::optional<double>(2.5));
  EXPECT_EQ(stored->edges[2].crease, std::nullopt);
}

Body vertex_3d(double x, std::uint8_t flags) {
  return [=](BitWriter& m, BitWriter&) {
    m.write_raw_char(flags);
    point(m, x, 0, 0);
  };
}

// An ATTRIB body of R2000: the text data, then tag, field length and flags.
Body attrib_body(const char* tag, const char* value) {
  return [tag, value](BitWriter& m, BitWriter& h) {
    text_data(m, h, value, 1, 0);
    m.write_variable_text(tag);
    m.write_bit_short(0);
    m.write_raw_char(8);  // preset
  };
}

// ATTRIB records wait under their owner, in record order, and never reach the
// entity list; the TEXT beside them does.
TEST(EntityDecoding, AttributesAreStagedUnderTheirOwner) {
  constexpr std::uint64_t kInsert = 0x70;
  const Body text = [](BitWriter& m, BitWriter& h) {
    m.write_raw_char(0x3D);
    m.write_2rd(0, 0);
    m.write_bit_double_with_default(0.0, 1.0);
    m.write_bit_double_with_default(0.0, 2.0);
    m.write_bit_extrusion(0, 0, 1);
    m.write_bit_thickness(0.0);
    m.write_raw_double(2.5);
    m.write_variable_text("Label");
    m.write_bit_short(0);
    m.write_bit_short(0);
    h.write_handle_reference(5, 0x60);
  };
  const DecodedChunk chunk = decode(DwgVersion::AC1015, {{2, 0x71, kInsert, attrib_body("ROOM", "101")},
                                                         {1, 0x72, kModelSpace, text},
                                                         {2, 0x73, kInsert, attrib_body("AREA", "12")}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.entities.size(), 1u);
  EXPECT_TRUE(chunk.entities.front()->is<Text>());
  ASSERT_EQ(chunk.attributes_by_owner.size(), 2u);
  EXPECT_EQ(chunk.attributes_by_owner[0].first, kInsert);
  EXPECT_EQ(chunk.attributes_by_owner[0].second.tag, "ROOM");
  EXPECT_EQ(chunk.attributes_by_owner[0].second.text, "101");
  EXPECT_TRUE(chunk.attributes_by_owner[0].second.preset);
  EXPECT_EQ(chunk.attributes_by_owner[1].first, kInsert);
  EXPECT_EQ(chunk.attributes_by_owner[1].second.tag, "AREA");
}

// A BLOCK keeps the name its record stores, also when its owner is a known
// block record of another name (the repair step settles linked blocks later);
// an ENDBLK is its common data alone.
TEST(EntityDecoding, BlockKeepsItsStoredName) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    const Body block = [](BitWriter& m, BitWriter&) { m.write_variable_text("*D12"); };
    const DecodedChunk chunk = decode(version, {{4, 0x40, kModelSpace, block},
                                                {5, 0x41, kModelSpace, [](BitWriter&, BitWriter&) {}}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 2u);
    const Block* read = chunk.entities[0]->get_if<Block>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "*D12");
    EXPECT_EQ(read->base_point, (Vector3{0, 0, 0}));
    EXPECT_EQ(read->common.owner_handle, kModelSpace);
    EXPECT_TRUE(chunk.entities[1]->is<BlockEnd>());
  }
}

// An INSERT of a view-representation block reference class reads one more
// handle after the insert body; a zero handle sets nothing.
TEST(EntityDecoding, ViewRepresentationInsertsReadTheirExtraHandle) {
  const auto insert_body = [](std::uint64_t view) {
    return Body([view](BitWriter& m, BitWriter& h) {
      point(m, 1, 2, 0);
      m.write_2bits(3);  // unit scale
      m.write_bit_double(0.0);
      point(m, 0, 0, 1);
      m.write_bit(false);
      h.write_handle_reference(5, 0x1A);
      h.write_handle_reference(5, view);
    });
  };
  struct Case {
    const char* dxf_name;
    std::uint64_t view;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {"ACDBVIEWREPBLOCKREFERENCE", 0x77, 0x77},
      {"AcIdBlockReference", 0x78, 0x78},
      {"ACDBVIEWREPBLOCKREFERENCE", 0, std::nullopt},
      {"ACDBBLOCKREFERENCEX", 0x79, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dxf_name) + " " + std::to_string(c.view));
    DxfClass found = DxfClass::make(c.dxf_name, "AcDbViewRepBlockReference");
    found.class_number = 540;
    found.is_an_entity = true;
    const DecodedChunk chunk =
        decode(DwgVersion::AC1015, {{540, 0x40, kModelSpace, insert_body(c.view)}}, 7, {}, {}, {{540, found}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    const Insert* insert = chunk.entities.front()->get_if<Insert>();
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->block_name, "*U26");
    EXPECT_EQ(insert->scale_factors, (Vector3{1, 1, 1}));
    EXPECT_EQ(insert->view_rep_handle.has_value(), c.expected.has_value());
    if (c.expected && insert->view_rep_handle) {
      EXPECT_EQ(*insert->view_rep_handle, *c.expected);
    }
  }
}

// A POLYLINE_2D keeps its flags as read and only the curve types 5, 6 and 8;
// a VERTEX_2D is staged without common data under its owner; of two SEQENDs
// of one owner the later stays.
TEST(EntityDecoding, TwoDimensionalPolylinePiecesAreStaged) {
  constexpr std::uint64_t kPolyline = 0x80;
  const auto polyline_2d = [](std::int16_t curve_type) {
    return Body([curve_type](BitWriter& m, BitWriter&) {
      m.write_bit_short(255);  // flags
      m.write_bit_short(curve_type);
      m.write_bit_double(0.5);
      m.write_bit_double(0.25);
      m.write_bit_thickness(0.0);
      m.write_bit_double(3.0);  // elevation
      m.write_bit_extrusion(0, 0, 1);
    });
  };
  const Body vertex_2d = [](BitWriter& m, BitWriter&) {
    m.write_raw_char(1);
    point(m, 4, 5, 0);
    m.write_bit_double(0.5);
    m.write_bit_double(0.75);
    m.write_bit_double(1.0);  // bulge
    m.write_bit_double(0.0);  // tangent direction
  };
  const Body seqend = [](BitWriter&, BitWriter&) {};
  const DecodedChunk chunk = decode(DwgVersion::AC1015, {{15, kPolyline, kModelSpace, polyline_2d(7)},
                                                         {15, 0x90, kModelSpace, polyline_2d(8)},
                                                         {10, 0x81, kPolyline, vertex_2d},
                                                         {6, 0x82, kPolyline, seqend},
                                                         {6, 0x83, kPolyline, seqend}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  EXPECT_TRUE(chunk.entities.empty());
  ASSERT_EQ(chunk.polylines.pending_polylines.size(), 2u);
  const Polyline2D* first = chunk.polylines.pending_polylines[0].second.get_if<Polyline2D>();
  const Polyline2D* second = chunk.polylines.pending_polylines[1].second.get_if<Polyline2D>();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->flags, 255);
  EXPECT_EQ(first->curve_type, 0);
  EXPECT_EQ(second->curve_type, 8);
  EXPECT_EQ(first->elevation, 3.0);
  EXPECT_EQ(first->end_width, 0.25);
  ASSERT_EQ(chunk.polylines.vertices_by_owner.size(), 1u);
  EXPECT_EQ(chunk.polylines.vertices_by_owner[0].first, kPolyline);
  const auto* vertex = std::get_if<staged::Vertex2D>(&chunk.polylines.vertices_by_owner[0].second);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex->handle, 0x81u);
  EXPECT_EQ(vertex->vertex.location, (Vector3{4, 5, 0}));
  EXPECT_EQ(vertex->vertex.end_width, 0.75);
  EXPECT_EQ(vertex->vertex.bulge, 1.0);
  PolylineStaging staging = chunk.polylines;
  PolylineAssembly assembly;
  assembly.merge(std::move(staging));
  ASSERT_NE(assembly.seqend_of(kPolyline), nullptr);
  EXPECT_EQ(*assembly.seqend_of(kPolyline), 0x83u);
}

TEST(EntityDecoding, PolylineChainIsStagedAndJoinedInListedOrder) {
  constexpr std::uint64_t kPolyline = 0x50;
  const DecodedChunk decoded = decode(
      DwgVersion::AC1018,
      {{11, 0x51, kPolyline, vertex_3d(1, 0x20)},
       {16, kPolyline, kModelSpace,
        [](BitWriter& m, BitWriter& h) {
          m.write_raw_char(0);  // not splined
          m.write_raw_char(1);  // closed
          m.write_bit_long(2);  // two vertex handles
          h.write_handle_reference(4, 0x52);
          h.write_handle_reference(4, 0x51);
        }},
       {11, 0x52, kPolyline, vertex_3d(2, 0x20)},
       {6, 0x53, kPolyline, [](BitWriter&, BitWriter&) {}}});
  ASSERT_TRUE(decoded.diagnostics.empty()) << decoded.diagnostics.front().message;
  EXPECT_TRUE(decoded.entities.empty());  // held back for the builder
  DecodedChunk chunk = decoded;
  ASSERT_EQ(chunk.polylines.pending_polylines.size(), 1u);
  ASSERT_EQ(chunk.polylines.vertices_by_owner.size(), 2u);
  ASSERT_EQ(chunk.polylines.seqend_by_owner.size(), 1u);
  EXPECT_EQ(chunk.polylines.seqend_by_owner.front(), (std::pair<std::uint64_t, std::uint64_t>{kPolyline, 0x53}));

  PolylineAssembly assembly;
  assembly.merge(std::move(chunk.polylines));
  std::vector<CadEntity> finished;
  assembly.finish({}, [&](CadEntity&& e) { finished.push_back(std::move(e)); });
  ASSERT_EQ(finished.size(), 1u);
  const Polyline3D* polyline = finished.front().get_if<Polyline3D>();
  ASSERT_NE(polyline, nullptr);
  EXPECT_TRUE(polyline->closed);
  EXPECT_EQ(polyline->common.layer, "WALLS");
  ASSERT_EQ(polyline->vertices.size(), 2u);
  EXPECT_EQ(polyline->vertices[0].handle, 0x52u);
  EXPECT_EQ(polyline->vertices[0].location.x, 2.0);
  EXPECT_EQ(polyline->vertices[0].flags, 0x20);
  EXPECT_EQ(polyline->vertices[1].handle, 0x51u);
  EXPECT_EQ(*assembly.seqend_of(kPolyline), 0x53u);
}

// The vertex and face records of a polyface mesh keep their own common data
// (layer and handle) through staging into the finished mesh; a VERTEX_2D is
// staged in its form without common data.
TEST(EntityDecoding, PolyfaceVerticesAndFacesKeepTheirCommonData) {
  constexpr std::uint64_t kMesh = 0xA0;
  const Body face = [](BitWriter& m, BitWriter&) {
    for (const std::int16_t index : {1, 2, 3, 0}) m.write_bit_short(index);
  };
  const DecodedChunk decoded =
      decode(DwgVersion::AC1018, {{13, 0xA1, kMesh, vertex_3d(1, 0xC0)},
                                  {13, 0xA2, kMesh, vertex_3d(2, 0xC5)},
                                  {14, 0xA3, kMesh, face},
                                  {29, kMesh, kModelSpace,
                                   [](BitWriter& m, BitWriter&) {
                                     m.write_bit_short(2);  // vertices
                                     m.write_bit_short(1);  // faces
                                     m.write_bit_long(0);   // no listed handles
                                   }},
                                  {10, 0xB1, 0xB0, [](BitWriter& m, BitWriter&) {
                                     m.write_raw_char(0);
                                     point(m, 1, 1, 0);
                                     m.write_bit_double(0.0);
                                     m.write_bit_double(0.0);
                                     m.write_bit_double(0.0);  // bulge
                                     m.write_bit_double(0.0);  // tangent direction
                                   }}});
  ASSERT_TRUE(decoded.diagnostics.empty()) << decoded.diagnostics.front().message;
  ASSERT_EQ(decoded.polylines.vertices_by_owner.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& [owner, child] = decoded.polylines.vertices_by_owner[i];
    EXPECT_EQ(owner, kMesh);
    const CadEntityCommon* common = nullptr;
    if (const auto* v = std::get_if<staged::Vertex>(&child)) common = &v->common;
    if (const auto* f = std::get_if<FaceRecord>(&child)) common = &f->common;
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->layer, "WALLS");
    EXPECT_EQ(common->handle, staged_handle(child));
  }
  EXPECT_TRUE(std::holds_alternative<staged::Vertex2D>(decoded.polylines.vertices_by_owner[3].second));

  DecodedChunk chunk = decoded;
  PolylineAssembly assembly;
  assembly.merge(std::move(chunk.polylines));
  std::vector<CadEntity> finished;
  assembly.finish({}, [&](CadEntity&& e) { finished.push_back(std::move(e)); });
  ASSERT_EQ(finished.size(), 1u);
  const PolyfaceMesh* mesh = finished.front().get_if<PolyfaceMesh>();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertices.size(), 2u);
  EXPECT_EQ(mesh->vertices[1].common.layer, "WALLS");
  EXPECT_EQ(mesh->vertices[1].common.handle, 0xA2u);
  EXPECT_EQ(mesh->vertices[1].location.x, 2.0);
  // The vertex flags lose only the bit of value 4.
  EXPECT_EQ(mesh->vertices[0].flags, 0xC0);
  EXPECT_EQ(mesh->vertices[1].flags, 0xC1);
  ASSERT_EQ(mesh->faces.size(), 1u);
  EXPECT_EQ(mesh->faces[0].common.layer, "WALLS");
  EXPECT_EQ(mesh->faces[0].vertex_indices, (std::array<std::int16_t, 4>{1, 2, 3, 0}));
}

// A POLYLINE_3D is closed by bit 0 of its closed-flags byte alone, splined by
// any spline-flags byte but 0, and of curve type 5 or 6 for spline bytes 1 and
// 2 only; the 3-D polyline flag stays set, so group 70 always holds 8.
TEST(EntityDecoding, ThreeDimensionalPolylineFlags) {
  struct Case {
    std::uint8_t spline_byte;
    std::uint8_t closed_byte;
    bool closed;
    bool splined;
    std::uint8_t curve_type;
    std::int16_t dxf_flags;
  };
  const Case cases[] = {
      {0, 0, false, false, 0, 8}, {0, 1, true, false, 0, 9},  {0, 2, false, false, 0, 8},
      {0, 3, true, false, 0, 9},  {1, 0, false, true, 5, 12}, {2, 1, true, true, 6, 13},
      {3, 0, false, true, 0, 12}, {0xFF, 0, false, true, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.spline_byte) << "/" << int(c.closed_byte));
    const DecodedChunk chunk =
        decode(DwgVersion::AC1018, {{16, 0x60, kModelSpace, [&c](BitWriter& m, BitWriter&) {
                                       m.write_raw_char(c.spline_byte);
                                       m.write_raw_char(c.closed_byte);
                                       m.write_bit_long(0);
                                     }}});
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
    ASSERT_EQ(chunk.polylines.pending_polylines.size(), 1u);
    const Polyline3D* polyline = chunk.polylines.pending_polylines[0].second.get_if<Polyline3D>();
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->closed, c.closed);
    EXPECT_EQ(polyline->spline_fit, c.splined);
    EXPECT_EQ(polyline->curve_type, c.curve_type);
    EXPECT_EQ(polyline->dxf_flags(), c.dxf_flags);
    EXPECT_EQ(polyline->normal, (Vector3{0, 0, 1}));
  }
}

TEST(EntityDecoding, PolylineVertexCountsAreBoundedByTheRecord) {
  const auto pface = [](std::int32_t owned) {
    return Body([owned](BitWriter& m, BitWriter& h) {
      m.write_bit_short(4);  // vertices
      m.write_bit_short(1);  // faces
      m.write_bit_long(owned);
      h.write_handle_reference(4, 0x61);
    });
  };
  // A negative count lists no vertices.
  DecodedChunk negative = decode(DwgVersion::AC1018, {{29, 0x60, kModelSpace, pface(-7)}});
  ASSERT_TRUE(negative.diagnostics.empty());
  ASSERT_EQ(negative.polylines.polyline_vertex_handles.size(), 1u);
  EXPECT_TRUE(negative.polylines.polyline_vertex_handles.front().second.empty());
  EXPECT_TRUE(negative.polylines.pending_polylines.front().second.is<PolyfaceMesh>());
  // A count the record cannot hold fails the record and drops what it staged.
  DecodedChunk huge = decode(DwgVersion::AC1018, {{29, 0x60, kModelSpace, pface(0x7FFFFFF0)}});
  ASSERT_EQ(huge.diagnostics.size(), 1u);
  EXPECT_TRUE(huge.polylines.pending_polylines.empty());
  EXPECT_TRUE(huge.polylines.polyline_vertex_handles.empty());
}

// A count above 16,777,216 reads that many vertex handles and no more: with
// exactly that many stored, the record reads cleanly to its end.
TEST(EntityDecoding, PolylineVertexHandleListIsCapped) {
  constexpr std::int32_t kStored = 16'777'216;
  const DecodedChunk chunk = decode(DwgVersion::AC1018, {{16, 0x60, kModelSpace, [](BitWriter& m, BitWriter& h) {
                                                             m.write_raw_char(0);
                                                             m.write_raw_char(0);
                                                             m.write_bit_long(20'000'000);
                                                             for (std::int32_t i = 0; i < kStored; ++i) {
                                                               h.write_handle_reference(4, 0);
                                                             }
                                                           }}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.polylines.polyline_vertex_handles.size(), 1u);
  EXPECT_EQ(chunk.polylines.polyline_vertex_handles.front().second.size(), static_cast<std::size_t>(kStored));
}

TEST(EntityDecoding, PolygonMeshFlagsAndVertices) {
  constexpr std::uint64_t kMesh = 0x70;
  DecodedChunk chunk = decode(DwgVersion::AC1015,
                              {{30, kMesh, kModelSpace,
                                [](BitWriter& m, BitWriter&) {
                                  m.write_bit_short(255);  // flags
                                  m.write_bit_short(7);    // curve type
                                  for (int i = 0; i < 4; ++i) m.write_bit_short(2);
                                }},
                               {12, 0x71, kMesh, vertex_3d(3, 0x40)}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  PolylineAssembly assembly;
  assembly.merge(std::move(chunk.polylines));
  std::vector<CadEntity> finished;
  assembly.finish({}, [&](CadEntity&& e) { finished.push_back(std::move(e)); });
  ASSERT_EQ(finished.size(), 1u);
  const PolygonMesh* mesh = finished.front().get_if<PolygonMesh>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->flags, 183);
  EXPECT_EQ(mesh->curve_type, 0);
  ASSERT_EQ(mesh->vertices.size(), 1u);
  EXPECT_EQ(mesh->vertices[0].common.layer, "0");
  EXPECT_EQ(mesh->vertices[0].common.handle, 0x71u);
  EXPECT_EQ(mesh->vertices[0].flags, 0);
}

// Each owner kind keeps its own part of a staged vertex: a polyface mesh its
// common data and its flags without the bit of value 4, a 3D polyline the
// flags as read; a 2D polyline drops 3D vertex children. A polyface mesh takes
// its faces and its SEQEND handle.
TEST(EntityDecoding, OwnerKindsKeepTheirPartOfEachVertex) {
  struct Case {
    CadEntity owner;
    std::uint8_t flags_read;
    std::vector<std::int16_t> flags_kept;  // empty: the child is dropped
  };
  const Case cases[] = {
      {CadEntity(PolyfaceMesh{}), 0xC4, {0xC0}},
      {CadEntity(Polyline3D{}), 0x24, {0x24}},
      {CadEntity(Polyline2D{}), 0x24, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags_read);
    constexpr std::uint64_t kOwner = 0x90;
    PolylineStaging staging;
    staging.pending_polylines.emplace_back(kOwner, c.owner);
    staged::Vertex vertex;
    vertex.common.layer = "WALLS";
    vertex.common.handle = 0x91;
    vertex.handle = 0x91;
    vertex.flags = c.flags_read;
    staging.vertices_by_owner.emplace_back(kOwner, vertex);
    FaceRecord face;
    face.handle = 0x92;
    face.vertex_indices = {1, 1, 1, 0};
    staging.vertices_by_owner.emplace_back(kOwner, face);
    staging.seqend_by_owner.emplace_back(kOwner, 0x93);
    PolylineAssembly assembly;
    assembly.merge(std::move(staging));
    std::vector<CadEntity> finished;
    assembly.finish({}, [&](CadEntity&& e) { finished.push_back(std::move(e)); });
    ASSERT_EQ(finished.size(), 1u);
    std::vector<std::int16_t> flags;
    if (const auto* pface = finished[0].get_if<PolyfaceMesh>()) {
      for (const PolyfaceVertex& v : pface->vertices) {
        flags.push_back(v.flags);
        EXPECT_EQ(v.common.layer, "WALLS");
      }
      ASSERT_EQ(pface->faces.size(), 1u);
      EXPECT_EQ(pface->faces[0].vertex_indices, face.vertex_indices);
      EXPECT_EQ(pface->seqend_handle, 0x93u);
    } else if (const auto* polyline3d = finished[0].get_if<Polyline3D>()) {
      for (const Vertex3D& v : polyline3d->vertices) flags.push_back(static_cast<std::int16_t>(v.flags));
    } else if (const auto* polyline2d = finished[0].get_if<Polyline2D>()) {
      EXPECT_TRUE(polyline2d->vertices.empty());
    }
    EXPECT_EQ(flags, c.flags_kept);
  }
}

std::vector<StagedVertex> children(std::initializer_list<std::uint64_t> handles) {
  std::vector<StagedVertex> out;
  for (std::uint64_t h : handles) out.push_back(staged::Vertex2D{h, {}});
  return out;
}

TEST(EntityDecoding, ChildOrder) {
  constexpr std::uint64_t A = 0xA, B = 0xB, C = 0xC;
  struct Case {
    const char* name;
    std::vector<std::uint64_t> listed;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> links;
    std::vector<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"listed by the polyline", {C, A, B}, {}, {C, A, B}},
      {"listed with one missing", {B}, {}, {B, A, C}},
      {"listed twice keeps its first place", {C, A, C, B}, {}, {C, A, B}},
      {"one chain of links", {}, {{B, C}, {C, A}}, {B, C, A}},
      {"a closed cycle keeps decode order", {}, {{B, C}, {C, A}, {A, B}}, {A, B, C}},
      {"two heads keep decode order", {}, {{A, B}}, {A, B, C}},
      {"no ordering data", {}, {}, {A, B, C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<StagedVertex> list = children({A, B, C});
    std::unordered_map<std::uint64_t, std::uint64_t> links(c.links.begin(), c.links.end());
    order_staged_children(list, &c.listed, links);
    std::vector<std::uint64_t> got;
    for (const StagedVertex& v : list) got.push_back(staged_handle(v));
    EXPECT_EQ(got, c.expected);
  }
  // A child without a handle keeps decode order although the links would
  // chain every child.
  const std::unordered_map<std::uint64_t, std::uint64_t> links{{B, C}, {C, A}, {A, 0}};
  std::vector<StagedVertex> list = children({A, B, C, 0});
  order_staged_children(list, nullptr, links);
  std::vector<std::uint64_t> got;
  for (const StagedVertex& v : list) got.push_back(staged_handle(v));
  EXPECT_EQ(got, (std::vector<std::uint64_t>{A, B, C, 0}));
}


void eed_append_le(Bytes& out, std::uint64_t value, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A narrow string item: code 0, byte length, code page 30 (little-endian).
void eed_append_text(Bytes& out, std::string_view text) {
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(text.size()));
  eed_append_le(out, 30, 2);
  out.insert(out.end(), text.begin(), text.end());
}

// An entity's extended data survives its record: every group whose
// application id is known and whose items are well formed becomes a record in
// stored order; all groups stay as read.
TEST(EntityDecoding, ExtendedDataIsKeptWithTheEntity) {
  Bytes dimension_style;  // "DSTYLE" { 40 (DIMSCALE) 2.5, layer, handle }
  eed_append_text(dimension_style, "DSTYLE");
  dimension_style.insert(dimension_style.end(), {2, 0, 70, 40, 0, 40});
  eed_append_le(dimension_style, std::bit_cast<std::uint64_t>(2.5), 8);
  dimension_style.push_back(3);
  for (int i = 7; i >= 0; --i) dimension_style.push_back(static_cast<std::uint8_t>(kLayer >> (8 * i)));
  dimension_style.push_back(5);
  for (int i = 7; i >= 0; --i) dimension_style.push_back(static_cast<std::uint8_t>(std::uint64_t{0x4D} >> (8 * i)));
  dimension_style.insert(dimension_style.end(), {2, 1});
  Bytes note;
  eed_append_text(note, "checked");
  note.insert(note.end(), {71, 7, 0, 0, 0});
  const Bytes unknown_code = {1, 0};       // code 1 is no item
  const Bytes cut_short = {40, 0, 0, 0};  // a real needs eight bytes
  const EedGroups groups = {{kAcadApp, dimension_style}, {0x99, note},  // application id not in the file
                            {kOtherApp, unknown_code},   {kOtherApp, cut_short},
                            {kOtherApp, note}};
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    const DecodedChunk chunk =
        decode(version, {{40, 0x40, kModelSpace, [](BitWriter& m, BitWriter&) {
                            point(m, 1, 2, 3);
                            point(m, 0, 2, 0);
                          }}},
               0, {}, groups);
    ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics[0].message;
    ASSERT_EQ(chunk.entities.size(), 1u);
    const ExtendedData& xdata = chunk.entities[0]->common().extended_data;
    using Item = ExtendedDataItem;
    const std::vector<ExtendedDataRecord> expected = {
        {"ACAD",
         {Item::string("DSTYLE"), Item::open_brace(), Item::int16(40), Item::real_value(2.5), Item::layer_name("WALLS"),
          Item::handle_value(0x4D), Item::close_brace()}},
        {"QUORVANE_NOTES", {Item::string("checked"), Item::int32(7)}}};
    EXPECT_EQ(xdata.records, expected);
    ASSERT_EQ(xdata.raw_blocks.size(), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(xdata.raw_blocks[i], (RawExtendedDataBlock{groups[i].first, groups[i].second})) << i;
    }
  }
}

// An AC1021 RAY record whose common data refers to a material and a plot
// style by the given flags and handles; it stores no strings.
Bytes ray_with_references(std::uint64_t handle, std::uint8_t material_flags, std::uint64_t material,
                          std::uint8_t plot_style_flags, std::uint64_t plot_style) {
  constexpr DwgVersion version = DwgVersion::AC1021;
  BitWriter main(version);
  BitWriter handles(version);
  main.write_handle_reference(0, handle);
  main.write_bit_short(0);  // no extended data
  main.write_bit(false);    // no graphics
  main.write_2bits(0);
  handles.write_handle_reference(4, kModelSpace);
  main.write_bit_long(0);  // no reactors
  main.write_bit(true);    // no extension dictionary
  main.write_bit_short(256);
  main.write_bit_double(1.0);
  handles.write_handle_reference(5, kLayer);
  main.write_2bits(0);  // linetype ByLayer
  main.write_2bits(material_flags);
  if (material_flags == 3) handles.write_handle_reference(5, material);
  main.write_raw_char(2);  // shadow flags
  main.write_2bits(plot_style_flags);
  if (plot_style_flags == 3) handles.write_handle_reference(5, plot_style);
  main.write_bit_short(0);  // visible
  main.write_raw_char(29);
  point(main, 1, 2, 3);
  point(main, 0, 1, 0);
  main.write_bit(false);  // no text stream
  return frame_record(version, 40, main, handles);
}

// A material or plot style given by reference (flags 3) is kept as that
// handle unless the handle is null; the other flags keep no handle.
TEST(EntityDecoding, MaterialAndPlotStyleReferencesNeedAHandle) {
  struct Case {
    std::uint8_t flags;
    std::uint64_t handle;
    std::optional<std::uint64_t> kept;
  };
  const Case cases[] = {{3, 0x55, 0x55}, {3, 1, 1}, {3, 0, std::nullopt}, {0, 0, std::nullopt}, {1, 0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.flags} << " " << c.handle);
    for (const bool material : {true, false}) {
      const Bytes record = material ? ray_with_references(0x40, c.flags, c.handle, 0, 0)
                                    : ray_with_references(0x40, 0, 0, c.flags, c.handle);
      auto reader = DwgObjectReader::create(make_dwg_bytes(Bytes(record)), DwgVersion::AC1021, {});
      ASSERT_TRUE(reader.ok());
      TableNameMaps names;
      names.layers[kLayer] = "WALLS";
      const std::unordered_set<std::int16_t> classes;
      DecodeContext context;
      context.reader = &reader.value();
      context.names = &names;
      context.entity_class_numbers = &classes;
      context.model_space_handle = kModelSpace;
      const std::vector<DecodeWorkItem> items = {{0x40, 0, 40, 40}};
      const DecodedChunk chunk = decode_record_chunk(context, items);
      ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics[0].message;
      ASSERT_EQ(chunk.entities.size(), 1u);
      const CadEntityCommon& common = chunk.entities[0]->common();
      ASSERT_NE(chunk.entities[0]->get_if<Ray>(), nullptr);
      EXPECT_EQ(common.layer, "WALLS");
      EXPECT_EQ(common.shadow_flags, 2);
      if (material) {
        EXPECT_EQ(static_cast<int>(common.material_flags), c.flags);
        EXPECT_EQ(common.material_handle(), c.kept);
        EXPECT_EQ(common.plot_style_handle(), std::nullopt);
      } else {
        EXPECT_EQ(static_cast<int>(common.plot_style_flags), c.flags);
        EXPECT_EQ(common.plot_style_handle(), c.kept);
        EXPECT_EQ(common.material_handle(), std::nullopt);
      }
    }
  }
}

// The spline record turned into the model's spline: values move across, the
// scenario gives the method flag, and periodic comes from either the periodic
// bit or spline-flag value 2.
TEST(EntityDecoding, SplineRecordBecomesASpline) {
  struct Case {
    bool periodic;
    std::int32_t spline_flags;
    std::int32_t scenario;
    bool want_periodic;
    std::uint32_t want_method;
  };
  for (const Case& c : {Case{false, 0, 1, false, 0}, Case{true, 0, 1, true, 0}, Case{false, 2, 2, true, 1},
                        Case{false, 5, 2, false, 1}, Case{true, 2, 1, true, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.periodic << " " << c.spline_flags << " " << c.scenario);
    SplineRecord r;
    r.knots = {0, 0, 1, 1};
    r.control_points = {{0, 0, 0}, {1, 2, 0}};
    r.weights = {1, 0.5};
    r.fit_points = {{3, 4, 0}};
    r.knot_tolerance = 1e-6;
    r.control_tolerance = 2e-6;
    r.fit_tolerance = 3e-6;
    r.start_tangent = {1, 0, 0};
    r.end_tangent = {0, 1, 0};
    r.degree = 1;
    r.knot_parameter = 15;
    r.closed = true;
    r.rational = true;
    r.periodic = c.periodic;
    r.spline_flags = c.spline_flags;
    r.scenario = c.scenario;
    const Spline s = entity_decoding::spline_from_record(r);
    EXPECT_EQ(s.periodic, c.want_periodic);
    EXPECT_EQ(s.method_flags, c.want_method);
    EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(s.control_points, (std::vector<Vector3>{{0, 0, 0}, {1, 2, 0}}));
    EXPECT_EQ(s.weights, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(s.fit_points, (std::vector<Vector3>{{3, 4, 0}}));
    EXPECT_EQ(s.knot_tolerance, 1e-6);
    EXPECT_EQ(s.control_tolerance, 2e-6);
    EXPECT_EQ(s.fit_tolerance, 3e-6);
    EXPECT_EQ(s.start_tangent, (Vector3{1, 0, 0}));
    EXPECT_EQ(s.end_tangent, (Vector3{0, 1, 0}));
    EXPECT_EQ(s.degree, 1);
    EXPECT_EQ(s.knot_parameterization, 15u);
    EXPECT_TRUE(s.closed);
    EXPECT_TRUE(s.rational);
  }
}

// The extended data of records that are not entities, decoded as the builder
// files it: unknown applications and malformed groups are dropped, and a file
// without application ids decodes none.
// An object record that carries another handle than the handle map lists is
// not decoded; the same record under its own handle is.
TEST(RecordDecoder, ObjectRecordUnderAnotherHandleStoresNothing) {
  const DwgVersion version = DwgVersion::AC1015;
  BitWriter main(version);
  BitWriter handles(version);
  main.write_handle_reference(0, 0x40);
  main.write_bit_short(0);  // no extended data
  main.write_bit_long(0);   // no reactors
  handles.write_handle_reference(4, 0x0C);  // owner
  handles.write_handle_reference(3, 0);     // no extension dictionary
  main.write_variable_text("doors");  // GROUP: description, unnamed, selectable, no entities
  main.write_bit_short(0);
  main.write_bit_short(1);
  main.write_bit_long(0);
  const Bytes record = frame_record(version, 72, main, handles);
  for (const std::uint64_t listed : {std::uint64_t{0x40}, std::uint64_t{0x41}}) {
    SCOPED_TRACE(listed);
    auto reader = DwgObjectReader::create(make_dwg_bytes(Bytes(record)), version, {}, {});
    ASSERT_TRUE(reader.ok());
    const DecodedChunk chunk = decode_with_empty_names(reader.value(), {{listed, 0, 72, 72}});
    if (listed == 0x40) {
      ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
      ASSERT_EQ(chunk.objects.size(), 1u);
      EXPECT_NE(chunk.objects.front().second.as<Group>(), nullptr);
    } else {
      EXPECT_TRUE(chunk.objects.empty());
      ASSERT_FALSE(chunk.diagnostics.empty());
      EXPECT_NE(chunk.diagnostics.back().message.find("DWG object handle disagrees with handle map"),
                std::string::npos);
    }
  }
  // With its handle stream cut the owner does not read: that earlier error,
  // not the handle mismatch, names the failure.
  {
    BitWriter cut_main(version);
    cut_main.write_handle_reference(0, 0x40);
    cut_main.write_bit_short(0);
    cut_main.write_bit_long(0);
    BitWriter no_handles(version);
    const Bytes cut = frame_record(version, 72, cut_main, no_handles);
    auto reader = DwgObjectReader::create(make_dwg_bytes(Bytes(cut)), version, {}, {});
    ASSERT_TRUE(reader.ok());
    const DecodedChunk chunk = decode_with_empty_names(reader.value(), {{0x41, 0, 72, 72}});
    EXPECT_TRUE(chunk.objects.empty());
    ASSERT_FALSE(chunk.diagnostics.empty());
    EXPECT_EQ(chunk.diagnostics.back().message.find("disagrees with handle map"), std::string::npos)
        << chunk.diagnostics.back().message;
  }
}

// Reactors and an extension dictionary go to the chunk's side tables for
// every object, a DICTIONARY too (whose object keeps neither); an object
// without them leaves no entry; a symbol-table record is left to the table
// pass: nothing is read or stored for it.
TEST(RecordDecoder, ObjectSideTablesAndSkippedTableRecords) {
  const DwgVersion version = DwgVersion::AC1015;
  const auto dictionary_record = [&](std::uint64_t handle, bool with_common) {
    BitWriter main(version);
    BitWriter handles(version);
    main.write_handle_reference(0, handle);
    main.write_bit_short(0);                   // no extended data
    main.write_bit_long(with_common ? 2 : 0);  // reactors
    handles.write_handle_reference(4, 0x0C);   // owner
    if (with_common) {
      handles.write_handle_reference(4, 0x0C);
      handles.write_handle_reference(4, 0x0D);
    }
    handles.write_handle_reference(3, with_common ? 0x50 : 0);  // extension dictionary
    // The body: no entries, cloning 1, no hard owner.
    main.write_bit_long(0);
    main.write_bit_short(1);
    main.write_raw_char(0);
    return frame_record(version, 42, main, handles);
  };
  Bytes all = dictionary_record(0x40, true);
  const std::int64_t second = static_cast<std::int64_t>(all.size());
  const Bytes plain = dictionary_record(0x41, false);
  all.insert(all.end(), plain.begin(), plain.end());
  auto reader = DwgObjectReader::create(make_dwg_bytes(std::move(all)), version, {}, {});
  ASSERT_TRUE(reader.ok());
  // The third item points at the first record but is listed as a LAYER.
  const DecodedChunk chunk = decode_with_empty_names(reader.value(), {{0x40, 0, 42, 42}, {0x41, second, 42, 42}, {0x42, 0, 51, 51}});
  ASSERT_TRUE(chunk.diagnostics.empty()) << chunk.diagnostics.front().message;
  ASSERT_EQ(chunk.objects.size(), 2u);
  EXPECT_EQ(chunk.objects[0].first, 0x40u);
  EXPECT_EQ(chunk.objects[1].first, 0x41u);
  const Dictionary* dictionary = chunk.objects[0].second.as<Dictionary>();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->common.owner, 0x0Cu);
  using Reactors = std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>>;
  EXPECT_EQ(chunk.object_reactors, (Reactors{{0x40, {0x0C, 0x0D}}}));
  using Xdictionaries = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(chunk.object_xdictionaries, (Xdictionaries{{0x40, 0x50}}));
}

// A GEODATA record whose face list runs past the codec's limit notes the
// faces it left out; when the record then fails, that note goes with it and
// only the failure is left.
TEST(RecordDecoder, FailedObjectRecordTakesBackItsCappedListNote) {
  const DwgVersion version = DwgVersion::AC1015;
  constexpr std::int32_t kFaces = 50001;  // one past the limit
  const auto geodata = [&](std::uint64_t handle, bool complete) {
    BitWriter main(version);
    BitWriter handles(version);
    main.write_handle_reference(0, handle);
    main.write_bit_short(0);  // no extended data
    main.write_bit_long(0);   // no reactors
    handles.write_handle_reference(4, 0x0C);  // owner
    handles.write_handle_reference(3, 0);     // no extension dictionary
    main.write_bit_long(2);                   // object version
    handles.write_handle_reference(5, kModelSpace);
    main.write_bit_short(1);  // coordinate type
    point(main, 1, 2, 0);     // design point
    point(main, 3, 4, 0);     // reference point
    main.write_bit_double(1);
    main.write_bit_long(6);
    main.write_bit_double(1);
    main.write_bit_long(6);
    point(main, 0, 0, 1);  // up direction
    main.write_2rd(0, 1);  // north direction
    main.write_bit_long(1);
    main.write_bit_double(1);
    main.write_bit(false);
    main.write_bit_double(0);
    main.write_bit_double(6378137);
    for (const char* text : {"UTM84-32N", "", "", "", ""}) main.write_variable_text(text);
    main.write_bit_long(0);  // no mesh points
    main.write_bit_long(kFaces);
    // The cut record lacks its last face.
    for (std::int32_t i = 0; i < (complete ? kFaces : kFaces - 1) * 3; ++i) main.write_bit_long(0);
    return frame_record(version, 500, main, handles);
  };
  Bytes all = geodata(0x40, true);
  const std::int64_t second = static_cast<std::int64_t>(all.size());
  const Bytes cut = geodata(0x41, false);
  all.insert(all.end(), cut.begin(), cut.end());
  DwgClassMap class_map;
  DxfClass geo_class = DxfClass::make("GEODATA", "AcDbGeoData");
  geo_class.class_number = 500;
  class_map[500] = geo_class;
  auto reader = DwgObjectReader::create(make_dwg_bytes(std::move(all)), version, std::move(class_map), {});
  ASSERT_TRUE(reader.ok());
  const DecodedChunk chunk = decode_with_empty_names(reader.value(), {{0x40, 0, 500, 131}, {0x41, second, 500, 131}});
  ASSERT_EQ(chunk.objects.size(), 1u);
  EXPECT_EQ(chunk.objects.front().first, 0x40u);
  ASSERT_EQ(chunk.diagnostics.size(), 2u);
  EXPECT_STREQ(chunk.diagnostics[0].code, "capped-list");
  EXPECT_EQ(chunk.diagnostics[0].handle, 0x40u);
  EXPECT_EQ(chunk.diagnostics[0].message, "DWG object 0x40: 1 mesh faces past the limit of 50000 read and left out");
  EXPECT_STREQ(chunk.diagnostics[1].code, "record-decode-failed");
  EXPECT_EQ(chunk.diagnostics[1].handle, 0x41u);
}

// Layer items name the layer as its table holds it: a numbered copy keeps its
// " @ " suffix here, though entities on it resolve to the name before it.
TEST(RecordDecoder, ExtendedDataOfOtherRecords) {
  TableNameMaps names;
  names.layers[kLayer] = "WALLS";
  names.layer_table_names[kLayer] = "WALLS @ 12";
  Bytes layer_item = {3};
  for (int i = 7; i >= 0; --i) layer_item.push_back(static_cast<std::uint8_t>(kLayer >> (8 * i)));
  Bytes deleted_layer = {3, 0, 0, 0, 0, 0, 0, 0, 0x77};
  // UTF-16 text from AC1021 on: unit count, then the units.
  const Bytes wide = {0, 2, 0, 'o', 0, 'k', 0};
  const std::vector<EedGroup> groups = {{kAcadApp, layer_item}, {kOtherApp, deleted_layer}, {0x99, layer_item},
                                        {kAcadApp, {70, 1}}};
  using Item = ExtendedDataItem;
  EXPECT_TRUE(decode_extended_data(names, groups, false).empty());
  names.app_ids[kAcadApp] = "ACAD";
  names.app_ids[kOtherApp] = "QUORVANE_NOTES";
  EXPECT_EQ(decode_extended_data(names, groups, false),
            (std::vector<ExtendedDataRecord>{{"ACAD", {Item::layer_name("WALLS @ 12")}},
                                             {"QUORVANE_NOTES", {Item::layer_name("")}}}));
  EXPECT_EQ(decode_extended_data(names, {{kAcadApp, wide}}, true),
            (std::vector<ExtendedDataRecord>{{"ACAD", {Item::string("ok")}}}));
  // Two groups of one application both become records, in their order.
  EXPECT_EQ(decode_extended_data(names, {{kAcadApp, {70, 1, 0}}, {kAcadApp, {70, 2, 0}}}, false),
            (std::vector<ExtendedDataRecord>{{"ACAD", {Item::int16(1)}}, {"ACAD", {Item::int16(2)}}}));
}

// A line-style definition whose handle stream ends before its component
// handle fails as a whole: the component entry it filed is taken back with the
// record, so the document holds none for a dropped record. A whole record
// keeps its entry.
TEST(RecordDecoder, FailedLineStyleDefinitionLeavesNoComponentEntry) {
  const DwgVersion version = DwgVersion::AC1018;
  const auto record = [&](bool with_component) {
    BitWriter main(version);
    BitWriter handles(version);
    main.write_handle_reference(0, 0x2A);
    main.write_bit_short(0);  // no extended data
    main.write_bit_long(0);   // no reactors
    main.write_bit(true);     // no extension dictionary
    main.write_variable_text("DASHDOT");
    main.write_bit_long(1);
    main.write_bit_long(0);  // a definition
    for (std::uint8_t i = 0; i < 16; ++i) main.write_raw_char(i);
    main.write_bit(true);
    main.write_bit_double(1.0);
    main.write_bit_double(2.0);
    main.write_bit_long(3);
    for (int i = 0; i < 4; ++i) main.write_bit(false);
    handles.write_handle_reference(4, 0x0C);  // owner
    if (with_component) handles.write_handle_reference(5, 0x91);
    return frame_record(version, 500, main, handles);
  };
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    DwgClassMap class_map;
    DxfClass c = DxfClass::make("LSDEFINITION", "AcDbLSDefinition");
    c.class_number = 500;
    class_map[500] = c;
    auto reader = DwgObjectReader::create(make_dwg_bytes(record(whole)), version, std::move(class_map), {});
    ASSERT_TRUE(reader.ok());
    const DecodedChunk chunk = decode_with_empty_names(reader.value(), {{0x2A, 0, 500, 500}});
    if (whole) {
      ASSERT_EQ(chunk.linetype_style_components.size(), 1u);
      EXPECT_EQ(chunk.linetype_style_components[0],
                (std::pair<std::uint64_t, LinetypeStyleComponentEntry>{0x2A, {"DASHDOT", 0x91, 0x2A}}));
    } else {
      EXPECT_TRUE(chunk.linetype_style_components.empty());
      EXPECT_FALSE(chunk.diagnostics.empty());
    }
  }
}

}  // namespace
}  // namespace kestrand
