// The cell styles of a CELLSTYLEMAP keep every value they are read with (the
// table format words, the content format's flags, rotation and scale, the
// margins and every grid format) and the writer gives them back, so a read,
// a write and a second read agree; the DWG record of the map carries them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/object_writer_record_split.h"
#include "io/dxf/reader/sweep_support.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "vorn/testing/sample_drawings.h"
#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

const std::string kFullStyle =
    "300\nCELLSTYLE\n1\nTABLEFORMAT_BEGIN\n90\n5\n170\n1\n91\n7\n92\n32768\n62\n1\n420\n16711680\n93\n3\n"
    "300\nCONTENTFORMAT\n1\nCONTENTFORMAT_BEGIN\n90\n11\n91\n12\n92\n4\n93\n8\n300\n%lu2\n40\n0.5\n140\n2.5\n"
    "94\n9\n62\n3\n340\n1F\n144\n4.5\n309\nCONTENTFORMAT_END\n"
    "171\n3\n301\nMARGIN\n1\nCELLMARGIN_BEGIN\n40\n1\n40\n2\n40\n3\n40\n4\n40\n5\n40\n6\n40\n7\n309\nCELLMARGIN_END\n"
    "94\n3\n95\n4\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n90\n6\n91\n2\n62\n5\n92\n35\n340\n2A\n93\n1\n40\n1.125\n"
    "309\nGRIDFORMAT_END\n309\nGRIDFORMAT_END\n"
    "95\n32\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n90\n0\n91\n1\n62\n0\n420\n255\n92\n-1\n340\n0\n93\n0\n40\n0.0\n"
    "309\nGRIDFORMAT_END\n309\nTABLEFORMAT_END\n"
    "1\nCELLSTYLE_BEGIN\n90\n101\n91\n2\n300\nNotes\n309\nCELLSTYLE_END\n";

const std::string kFormatlessStyle =
    "300\nCELLSTYLE\n1\nTABLEFORMAT_BEGIN\n90\n2\n170\n0\n309\nTABLEFORMAT_END\n"
    "1\nCELLSTYLE_BEGIN\n90\n3\n91\n1\n300\n_DATA\n309\nCELLSTYLE_END\n";

std::string cell_style_map(const std::string& styles, int count) {
  return "0\nCELLSTYLEMAP\n5\n42\n330\n41\n100\nAcDbCellStyleMap\n90\n" + std::to_string(count) + "\n" + styles;
}

MapGridFormat grid_of(std::uint64_t linetype, double spacing, LineWeight weight, CadColor color, std::int32_t overrides,
                      std::int16_t kind, bool visible, std::int32_t edge) {
  MapGridFormat grid;
  grid.linetype_handle = linetype;
  grid.spacing = spacing;
  grid.line_weight = weight;
  grid.color = color;
  grid.line_type = overrides;
  grid.kind_91 = kind;
  grid.flag_93 = visible;
  grid.edge_flags = edge;
  return grid;
}

TEST(ReaderCellStyleMapValues, EveryValueIsReadAndWrittenBack) {
  const auto first = read_objects(cell_style_map(kFullStyle + kFormatlessStyle, 2));
  ASSERT_EQ(first.error, "");
  const MiscObject* map = object_at<MiscObject>(first, 0x42);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->cell_styles.size(), 2u);

  const CellStyle& full = map->cell_styles[0];
  EXPECT_EQ(full.name, "Notes");
  EXPECT_EQ(full.id, 101);
  EXPECT_EQ(full.class_id, 2);
  EXPECT_EQ(full.fill_color, CadColor::rgb(255, 0, 0));
  EXPECT_EQ(full.format, "%lu2");
  EXPECT_EQ(full.data_type, 4);
  EXPECT_EQ(full.unit_type, 8);
  EXPECT_EQ(full.alignment, 9);
  EXPECT_EQ(full.text_color, CadColor::index(3));
  EXPECT_EQ(full.text_style, std::optional<std::uint64_t>(0x1F));
  EXPECT_EQ(full.text_height, 4.5);
  ASSERT_TRUE(full.map_data.has_value());
  const MapCellStyleData& data = *full.map_data;
  EXPECT_EQ(data.table_90, 5);
  EXPECT_EQ(data.value_170, 1);
  EXPECT_EQ(data.table_91, 7);
  EXPECT_EQ(data.table_92, 32768);
  EXPECT_EQ(data.table_93, 3);
  EXPECT_EQ(data.content_90, 11);
  EXPECT_EQ(data.content_91, 12);
  EXPECT_EQ(data.content_rotation, 0.5);
  EXPECT_EQ(data.content_scale, 2.5);
  EXPECT_EQ(data.value_171, 3);
  EXPECT_EQ(data.margins, (std::array<double, 6>{1, 2, 3, 4, 5, 7})) << "the sixth margin takes every further value";
  // A lone end is a grid of its own, of edge 0 and default values.
  const std::vector<MapGridFormat> grids = {
      grid_of(0x2A, 1.125, LineWeight::of(35), CadColor::index(5), 6, 2, false, 4),
      grid_of(0, 0.0, LineWeight::by_block(), CadColor::by_block(), 0, 1, false, 0),
      grid_of(0, 0.0, LineWeight::by_layer(), CadColor::rgb(0, 0, 255), 0, 1, true, 32),
  };
  EXPECT_EQ(data.grid_formats, grids);
  EXPECT_EQ(full.borders[0].line_weight, 35) << "the first six grids also fill the borders";
  EXPECT_EQ(full.borders[2].color, CadColor::rgb(0, 0, 255));

  const CellStyle& formatless = map->cell_styles[1];
  ASSERT_TRUE(formatless.map_data.has_value());
  MapCellStyleData expected_formatless;
  expected_formatless.table_90 = 2;
  EXPECT_EQ(*formatless.map_data, expected_formatless);

  // A style without format data writes its format type and flag only.
  const std::vector<std::string> written = testing::written_groups(first.document, DwgVersion::AC1032);
  const std::vector<std::string> formatless_groups = {"300|CELLSTYLE", "1|TABLEFORMAT_BEGIN", "90|2", "170|0",
                                                      "309|TABLEFORMAT_END", "1|CELLSTYLE_BEGIN", "90|3", "91|1",
                                                      "300|_DATA", "309|CELLSTYLE_END"};
  EXPECT_NE(std::search(written.begin(), written.end(), formatless_groups.begin(), formatless_groups.end()),
            written.end());

  const auto again = testing::reread_objects(first.document);
  ASSERT_EQ(again.error, "");
  const MiscObject* map_again = object_at<MiscObject>(again, 0x42);
  ASSERT_NE(map_again, nullptr);
  EXPECT_EQ(map_again->cell_styles, map->cell_styles);
}

// The TABLEGEOMETRY object of a table, read by the same generic object
// reader: each geometry entry keeps its points and its four reals in order.
TEST(ReaderTableGeometryValues, EntryRealsKeepTheirCodes) {
  const auto run = read_objects(
      "0\nTABLEGEOMETRY\n5\n42\n330\n41\n100\nAcDbTableGeometry\n90\n1\n91\n1\n92\n1\n93\n3\n40\n25.1\n"
      "41\n9.0\n330\n0\n94\n1\n10\n274.5\n20\n-2.5\n30\n1.0\n11\n2.0\n21\n3.0\n31\n4.0\n"
      "43\n22.1\n44\n5.5\n45\n6.5\n46\n7.5\n95\n70000\n");
  ASSERT_EQ(run.error, "");
  const MiscObject* object = object_at<MiscObject>(run, 0x42);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->cells.size(), 1u);
  EXPECT_EQ(object->cells[0].cell_long, 3);
  ASSERT_EQ(object->cells[0].geometry.size(), 1u);
  const TableGeometryEntry& entry = object->cells[0].geometry[0];
  EXPECT_EQ(entry.first_point, (Vector3{274.5, -2.5, 1.0}));
  EXPECT_EQ(entry.second_point, (Vector3{2.0, 3.0, 4.0}));
  EXPECT_EQ(entry.double_1, 22.1);
  EXPECT_EQ(entry.double_2, 5.5);
  EXPECT_EQ(entry.double_3, 6.5);
  EXPECT_EQ(entry.double_4, 7.5);
  EXPECT_EQ(entry.entry_long, 70000) << "a 32-bit value";
}

// Each 93 starts a cell, and the values after it belong to that cell, not to
// the first one: a table of three cells laid out like the sample drawings',
// where only the first and the last carry a geometry entry.
TEST(ReaderTableGeometryValues, LaterCellsKeepTheirOwnValues) {
  const auto run = read_objects(
      "0\nTABLEGEOMETRY\n5\n42\n330\n41\n100\nAcDbTableGeometry\n90\n1\n91\n3\n92\n3\n"
      "93\n3\n40\n25.1\n41\n9.0\n330\n0\n94\n1\n10\n274.5\n20\n-2.5\n30\n0.0\n11\n285.75\n21\n-5.5\n31\n0.0\n"
      "43\n22.1\n44\n6.0\n45\n22.1\n46\n6.0\n95\n0\n"
      "93\n5\n40\n3.0\n41\n4.0\n330\n0\n94\n0\n"
      "93\n7\n40\n8.0\n41\n9.5\n330\n0\n94\n1\n10\n1.0\n20\n2.0\n30\n0.0\n11\n3.0\n21\n4.0\n31\n0.0\n"
      "43\n1.5\n44\n2.5\n45\n3.5\n46\n4.5\n95\n6\n");
  ASSERT_EQ(run.error, "");
  const MiscObject* object = object_at<MiscObject>(run, 0x42);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->first_long, 1);   // 90
  EXPECT_EQ(object->second_long, 3);  // 91
  ASSERT_EQ(object->cells.size(), 3u);
  const struct {
    std::int32_t cell_long;
    double first, second;
    std::size_t entries;
  } expected[] = {{3, 25.1, 9.0, 1}, {5, 3.0, 4.0, 0}, {7, 8.0, 9.5, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(object->cells[i].cell_long, expected[i].cell_long);
    EXPECT_EQ(object->cells[i].first_double, expected[i].first);
    EXPECT_EQ(object->cells[i].second_double, expected[i].second);
    EXPECT_EQ(object->cells[i].geometry.size(), expected[i].entries);
  }
  ASSERT_EQ(object->cells[0].geometry.size(), 1u);
  EXPECT_EQ(object->cells[0].geometry[0].second_point.x, 285.75);
  ASSERT_EQ(object->cells[2].geometry.size(), 1u);
  const TableGeometryEntry& last = object->cells[2].geometry[0];
  EXPECT_EQ(last.first_point.x, 1.0);
  EXPECT_EQ(last.second_point.y, 4.0);
  EXPECT_EQ(last.double_4, 4.5);
  EXPECT_EQ(last.entry_long, 6);
}

TEST(ReaderCellStyleMapValues, GridsPastSixAreKeptAndSixAreWritten) {
  std::string grids;
  for (int edge = 0; edge < 8; ++edge) {
    grids += "95\n" + std::to_string(1 << edge) + "\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n40\n" +
             std::to_string(edge) + ".5\n62\n" + std::to_string(edge + 1) + "\n309\nGRIDFORMAT_END\n";
  }
  const std::string style = "300\nCELLSTYLE\n1\nTABLEFORMAT_BEGIN\n90\n0\n170\n1\n94\n8\n" + grids +
                            "309\nTABLEFORMAT_END\n1\nCELLSTYLE_BEGIN\n90\n1\n91\n1\n300\n_DATA\n309\nCELLSTYLE_END\n";
  const auto first = read_objects(cell_style_map(style, 1));
  const MiscObject* map = object_at<MiscObject>(first, 0x42);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->cell_styles.size(), 1u);
  const std::vector<MapGridFormat>& read = map->cell_styles[0].map_data->grid_formats;
  ASSERT_EQ(read.size(), 8u);
  EXPECT_EQ(read[7].edge_flags, 128);
  EXPECT_EQ(read[7].spacing, 7.5);
  // Each of the first six grids, the sixth included, also fills its border.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(map->cell_styles[0].borders[i].color, CadColor::index(static_cast<std::int16_t>(i + 1))) << "border " << i;
  }

  const std::vector<std::string> written = testing::written_groups(first.document, DwgVersion::AC1032);
  EXPECT_NE(std::find(written.begin(), written.end(), "94|6"), written.end());
  EXPECT_EQ(std::count(written.begin(), written.end(), "1|GRIDFORMAT_BEGIN"), 6);
  const auto again = testing::reread_objects(first.document);
  const MiscObject* map_again = object_at<MiscObject>(again, 0x42);
  ASSERT_NE(map_again, nullptr);
  EXPECT_EQ(map_again->cell_styles[0].map_data->grid_formats, std::vector<MapGridFormat>(read.begin(), read.begin() + 6));
}

// The DWG cell-style layout holds the same values: a map read from DXF,
// written as DWG and read back has the cell styles the DXF reader made.
TEST(ReaderCellStyleMapValues, DwgRecordCarriesTheValuesRead) {
  const auto first = read_objects(cell_style_map(kFullStyle + kFormatlessStyle, 2));
  const MiscObject* map = object_at<MiscObject>(first, 0x42);
  ASSERT_NE(map, nullptr);
  CadDocument document = new_document();
  if (!document.classes.contains("CELLSTYLEMAP")) {
    insert_class(document.classes, DxfClass::make("CELLSTYLEMAP", "AcDbCellStyleMap"));
  }
  const std::uint64_t handle = insert_test_object(document, CadObject(*map));
  for (const DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const MiscObject* read = back.document.objects.find_as<MiscObject>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->cell_styles.size(), map->cell_styles.size());
    for (std::size_t i = 0; i < read->cell_styles.size(); ++i) {
      const CellStyle& a = read->cell_styles[i];
      const CellStyle& b = map->cell_styles[i];
      // The text style goes out as a text style record of the document.
      EXPECT_EQ(std::tie(a.name, a.id, a.class_id, a.format, a.data_type, a.unit_type, a.alignment, a.text_color,
                         a.fill_color, a.text_height),
                std::tie(b.name, b.id, b.class_id, b.format, b.data_type, b.unit_type, b.alignment, b.text_color,
                         b.fill_color, b.text_height))
          << b.name;
      EXPECT_EQ(a.map_data, b.map_data) << b.name;
    }
  }
}

// The groups of every CELLSTYLEMAP of a DXF text from its subclass marker
// on, by handle.
std::map<std::string, std::vector<std::string>> cell_style_map_records(const std::string& text) {
  std::map<std::string, std::vector<std::string>> records;
  const auto sections = sweep::section_pairs(text);
  const auto objects = sections.find("OBJECTS");
  if (objects == sections.end()) return records;
  bool in_map = false;
  bool started = false;
  std::string handle;
  for (const auto& [code, value] : objects->second) {
    if (code == 0) {
      in_map = value == "CELLSTYLEMAP";
      started = false;
      continue;
    }
    if (!in_map) continue;
    if (code == 5) handle = testing::normal_group(code, value);
    if (code == 100 && value == "AcDbCellStyleMap") started = true;
    if (started) records[handle].push_back(testing::normal_group(code, value));
  }
  return records;
}

// A DXF TABLESTYLE has room for its three row styles only: its named cell
// styles go out in a CELLSTYLEMAP under its extension dictionary, which the
// reader gives back to the style, and a second write refills that map.
TEST(ReaderCellStyleMapValues, NamedCellStylesTravelInTheMapOfADxfFile) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1032;
  CadTableStyle style = CadTableStyle::make("Standard");
  CellStyle data = CellStyle::make_default();
  data.name = "_DATA";
  data.text_height = 0.5;
  CellStyle notes = CellStyle::make_default();
  notes.name = "Notes";
  notes.fill_color = CadColor::rgb(0, 128, 255);
  style.named_cell_styles = {data, notes};
  const std::uint64_t handle = insert_test_object(document, CadObject(style));

  DxfWriteRequest request;
  request.document = &document;
  auto written = write_dxf_document(request);
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_FALSE(document.extension_dictionary_handle(handle)) << "the caller's document is left as it is";
  CadResult<CadDocument> read = sweep::read_text(written.value().bytes);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadTableStyle* back = read.value().objects.find_as<CadTableStyle>(handle);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->named_cell_styles.size(), 2u);
  EXPECT_EQ(std::tie(back->named_cell_styles[0].name, back->named_cell_styles[0].text_height),
            std::tie(data.name, data.text_height));
  EXPECT_EQ(std::tie(back->named_cell_styles[1].name, back->named_cell_styles[1].fill_color),
            std::tie(notes.name, notes.fill_color));

  request.document = &read.value();
  auto again = write_dxf_document(request);
  ASSERT_TRUE(again.ok()) << again.error().message();
  const auto first_maps = cell_style_map_records(written.value().bytes);
  const auto second_maps = cell_style_map_records(again.value().bytes);
  ASSERT_EQ(first_maps.size(), 1u);
  EXPECT_EQ(second_maps, first_maps);
}

// Sample drawings written by the codec's writer give their cell style maps
// back group by group as the file holds them.
TEST(ReaderCellStyleMapValues, SampleMapsAreWrittenAsRead) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2018.dxf", "example_2000.dxf", "sample_2010.dxf", "acad_table_simple.dxf"}) {
    SCOPED_TRACE(name);
    const std::optional<std::string> text = sweep::file_text(vorn::testdata::find_sample(root, name));
    ASSERT_TRUE(text);
    CadResult<CadDocument> read = sweep::read_text(*text);
    ASSERT_TRUE(read.ok()) << read.error().message();
    DxfWriteRequest request;
    request.document = &read.value();
    auto written = write_dxf_document(request);
    ASSERT_TRUE(written.ok()) << written.error().message();
    const auto expected = cell_style_map_records(*text);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(cell_style_map_records(written.value().bytes), expected);
  }
}

// The DWG twins of sample drawings: their cell style maps, read from DWG and
// written as DXF, give the groups of the DXF file saved beside them.
TEST(ReaderCellStyleMapValues, DwgSampleMapsAreWrittenAsTheirTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name :
       {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2010.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    const std::optional<std::string> bytes = sweep::file_text(path);
    std::filesystem::path twin_path = path;
    twin_path.replace_extension(".dxf");
    const std::optional<std::string> twin = sweep::file_text(twin_path);
    ASSERT_TRUE(bytes && twin);
    DwgReadOptions options;
    options.failsafe = true;
    options.input = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto read = read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    DxfWriteRequest request;
    request.document = &read.value().document;
    auto written = write_dxf_document(request);
    ASSERT_TRUE(written.ok()) << written.error().message();
    const auto expected = cell_style_map_records(*twin);
    const auto mine = cell_style_map_records(written.value().bytes);
    ASSERT_FALSE(expected.empty());
    // A twin saved anew may number its objects differently: the maps are
    // paired in handle order.
    ASSERT_EQ(mine.size(), expected.size());
    for (auto a = mine.begin(), b = expected.begin(); b != expected.end(); ++a, ++b) {
      EXPECT_EQ(a->second, b->second) << a->first << " and the twin's " << b->first;
    }
  }
}

}  // namespace
}  // namespace kestrand
