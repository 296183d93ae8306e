#include "objects/cad_object.h"
#include "objects/dynamic_block_records.h"

#include <gtest/gtest.h>


using namespace kestrand;

TEST(CadObject, KindOrderAndCommonMembers) {
  CadObject dictionary = Dictionary{};
  EXPECT_EQ(dictionary.kind(), ObjectKind::Dictionary);
  EXPECT_EQ(static_cast<int>(CadObject(PreservedRecord{}).kind()), 35);
  dictionary.set_handle(0x2A);
  dictionary.set_owner(12);
  EXPECT_EQ(dictionary.handle(), 0x2Au);
  EXPECT_EQ(dictionary.owner(), 12u);
  EXPECT_NE(dictionary.reactors(), nullptr);
  EXPECT_NE(dictionary.extension_dictionary(), nullptr);

  CadObject group = Group{};
  EXPECT_EQ(group.reactors(), nullptr);
  EXPECT_EQ(group.extension_dictionary(), nullptr);
  CadObject underlay = UnderlayDefinition{};
  EXPECT_NE(underlay.reactors(), nullptr);
  EXPECT_EQ(underlay.extension_dictionary(), nullptr);
}

TEST(CadObject, DxfNames) {
  ExtendedObject unnamed;
  EXPECT_EQ(object_type_name(unnamed), std::vector<std::string>{""});
  ExtendedObject vba;
  vba.sub_kind = 4;
  EXPECT_TRUE(object_type_name(vba).empty());
  MiscObject dummy;
  dummy.kind = MiscObject::Kind::Dummy;
  EXPECT_TRUE(object_type_name(dummy).empty());
  dummy.kind = MiscObject::Kind::LongTransaction;
  EXPECT_TRUE(object_type_name(dummy).empty());
  dummy.kind = MiscObject::Kind::LayerIndex;
  EXPECT_EQ(object_type_name(dummy), std::vector<std::string>{"LAYER_INDEX"});
  AssociativeObject network;
  network.name = "AcDbAssocNetwork";
  EXPECT_EQ(object_type_name(network), (std::vector<std::string>{"AcDbAssocNetwork", "ACDBASSOCNETWORK"}));
  EXPECT_TRUE(object_type_name(Dictionary{}).empty());
  EXPECT_EQ(object_type_name(DictionaryWithDefault{}), std::vector<std::string>{"ACDBDICTIONARYWDFLT"});
  CustomObject custom;
  custom.class_name = "MYCLASS";
  EXPECT_EQ(object_type_name(custom), std::vector<std::string>{"MYCLASS"});
  custom.raw_data = {1};
  EXPECT_TRUE(object_type_name(custom).empty());
  EXPECT_EQ(canonical_class_name("AcDbDimAssoc"), "DIMASSOC");
  EXPECT_EQ(canonical_class_name("AcDbPersSubentManager"), "PERSUBENTMGR");
}

// Kinds whose DXF name follows a sub-kind byte of their own.
TEST(CadObject, DxfNamesOfSubKinds) {
  const auto underlay = [](uint8_t format) {
    UnderlayDefinition definition;
    definition.format = format;
    return CadObject(definition);
  };
  const auto context = [](uint8_t sub_kind, uint8_t dimension_kind) {
    ObjectContextData data;
    data.sub_kind = sub_kind;
    data.dimension_kind = dimension_kind;
    return CadObject(data);
  };
  const auto line_style = [](uint8_t sub_kind, uint8_t component, std::string name) {
    LinetypeStyleObject style;
    style.sub_kind = sub_kind;
    style.component = component;
    style.name = std::move(name);
    return CadObject(style);
  };
  const auto extended = [](uint8_t sub_kind) {
    ExtendedObject object;
    object.sub_kind = sub_kind;
    return CadObject(object);
  };
  struct Case {
    const char* what;
    CadObject object;
    const char* name;
  };
  const Case cases[] = {
      {"PDF underlay", underlay(0), "PDFDEFINITION"},
      {"DWF underlay", underlay(1), "DWFDEFINITION"},
      {"DGN underlay", underlay(2), "DGNDEFINITION"},
      {"text context", context(2, 0), "ACDB_TEXTOBJECTCONTEXTDATA_CLASS"},
      {"multileader context", context(5, 0), "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS"},
      {"plain context", context(11, 0), "ACDB_OBJECTCONTEXTDATA_CLASS"},
      {"diametric dimension context", context(4, 2), "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS"},
      {"ordinate dimension context", context(4, 5), "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"},
      {"line style definition", line_style(0, 3, "X"), "LSDEFINITION"},
      {"point component", line_style(1, 3, "X"), "LSPOINTCOMPONENT"},
      {"internal component", line_style(1, 4, "X"), "LSINTERNALCOMPONENT"},
      {"named line style record", line_style(2, 0, "LSMYRECORD"), "LSMYRECORD"},
      {"first named extended object", extended(1), "SPATIAL_INDEX"},
      {"last extended object of the list", extended(49), "ACDBVIEWREP"},
      {"image definition", CadObject(ImageDefinition{}), "IMAGEDEF"},
      {"field list", CadObject(FieldList{}), "FIELDLIST"},
  };
  for (const Case& c : cases) EXPECT_EQ(object_type_name(c.object), std::vector<std::string>{c.name}) << c.what;
}

TEST(ObjectValues, DefaultCellStyleAndTableStyle) {
  CellStyle cell = CellStyle::make_default();
  EXPECT_EQ(cell.text_style_name, "Standard");
  EXPECT_FALSE(cell.text_style.has_value());
  EXPECT_EQ(cell.fill_color, CadColor::index(7));
  EXPECT_EQ(cell.data_type, 512);
  EXPECT_EQ(cell.borders[5].line_weight, -2);
  EXPECT_EQ(cell.borders[0].extra, 1);

  CadTableStyle style = CadTableStyle::make("Standard");
  ASSERT_EQ(style.cell_styles.size(), 3u);
  EXPECT_EQ(style.cell_styles[0].text_height, 0.18);
  EXPECT_EQ(style.cell_styles[1].alignment, 2);
  EXPECT_EQ(style.cell_styles[2].text_height, 0.25);
  style.set_text_style("Standard", 20);
  for (const CellStyle& c : style.cell_styles) EXPECT_EQ(c.text_style, 20u);
}

// The PLOTSETTINGS record the DWG reader starts from: the page setup name
// given, the scales 1.0, plot type 4 and shade plot resolution level 2.
TEST(ObjectValues, PlotSettingsFromReadValues) {
  const PlotSettings settings = PlotSettings::from_read_values("Sheet A");
  EXPECT_EQ(settings.plot.page_setup_name, "Sheet A");
  EXPECT_TRUE(settings.plot.printer_name.empty());
  EXPECT_EQ(settings.plot.scale_numerator, 1.0);
  EXPECT_EQ(settings.plot.scale_denominator, 1.0);
  EXPECT_EQ(settings.plot.scale_factor, 1.0);
  EXPECT_EQ(settings.plot.margins[2], 0.0);
  EXPECT_EQ(settings.plot.plot_type, 4);
  EXPECT_EQ(settings.plot.standard_scale_type, 0);
  EXPECT_EQ(settings.plot.shade_plot_resolution, 2);
  EXPECT_EQ(settings.plot.layout_flags, 0);
}

TEST(ObjectValues, DataTableOutputChecks) {
  DataTable table;
  table.row_count = -1;
  auto negative = DataTable::output_cells(table);
  ASSERT_FALSE(negative.ok());
  EXPECT_EQ(negative.error().message(), "Invalid file format: negative DATATABLE row count");

  table.row_count = 4;
  table.columns = {{"C1", 1, 4, {}, {1, 2, 3, 4}}, {"C2", 2, 3, {}, {}}};
  auto rows = DataTable::output_cells(table);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error().message(), "Invalid file format: DATATABLE column C2 has 3 rows, expected 4");

  table.columns = {{"C1", 7, 4, {}, {}}};
  auto type = DataTable::output_cells(table);
  ASSERT_FALSE(type.ok());
  EXPECT_EQ(type.error().message(), "Not implemented: DATATABLE cell type 7");

  // Types beyond 6 fail even for an empty table, 0 and negative ones too.
  for (const std::int32_t bad : {0, -1, 7, 9, 11, 12}) {
    table.row_count = 0;
    table.columns = {{"C1", bad, 0, {}, {}}};
    auto refused = DataTable::output_cells(table);
    ASSERT_FALSE(refused.ok()) << bad;
    EXPECT_EQ(refused.error().message(), "Not implemented: DATATABLE cell type " + std::to_string(bad));
  }
  table.row_count = 4;

  // Stored cells must match the row count; a value must have its column's type.
  table.columns = {{"C1", 1, 4, {}, {1, 2, 3}}};
  EXPECT_EQ(DataTable::output_cells(table).error().message(),
            "Invalid file format: DATATABLE column C1 has 3 cells, expected 4");
  table.columns = {{"C1", 2, 4, {}, {1.0, 2.0, 3, 4.0}}};
  EXPECT_EQ(DataTable::output_cells(table).error().message(),
            "Invalid file format: DATATABLE column C1 holds a value of another type");
  table.columns = {{"C1", 5, 4, {1, 2, 3}, {}}};
  EXPECT_FALSE(DataTable::output_cells(table).ok());

  // Handle columns of types 5 and 6, value columns, and an empty column of a
  // type that keeps no cells.
  table.columns = {{"C1", 5, 4, {1, 2, 3, 4}, {}},
                   {"C2", 6, 4, {5, 6, 7, 8}, {}},
                   {"C3", 4, 4, {}, {Vector3{}, Vector3{}, Vector3{}, Vector3{1, 2, 3}}},
                   {"C4", 3, 4, {}, {std::string("a"), std::string(), std::string("c"), std::string("d")}}};
  EXPECT_TRUE(DataTable::output_cells(table).ok());
  table.row_count = 0;
  table.columns = {{"C1", 6, 0, {}, {}}};
  EXPECT_TRUE(DataTable::output_cells(table).ok());
}

TEST(ObjectValues, HistoryNodeOutputValue) {
  EvalExpr value;
  value.group98 = 33;
  EvalExpr out = ShHistoryNode::output_value(value);
  EXPECT_EQ(out.expr_id, -1);
  EXPECT_EQ(static_cast<std::uint16_t>(out.value_type), 55537);
  EXPECT_EQ(out.group98, 33);
  value.value = std::string("text");
  out = ShHistoryNode::output_value(value);
  EXPECT_EQ(out.expr_id, -1);
  EXPECT_EQ(out.value_type, 0);
  EXPECT_EQ(out.value, EvalValue(std::string("text")));
  value.expr_id = 4;
  value.value_type = 9;
  value.value = std::monostate{};
  out = ShHistoryNode::output_value(value);
  EXPECT_EQ(out.expr_id, 4);
  EXPECT_EQ(out.value_type, 9);
}

TEST(ObjectValues, MaterialCustomSettings) {
  Material material;
  EXPECT_FALSE(material.has_custom_settings());
  material.channels[3].scale_u = 2.0;
  EXPECT_TRUE(material.has_custom_settings());
}

namespace kestrand {
namespace {

// A dynamic-block element read from DWG keeps its class's C++ name and its
// DXF name; both name its class, so a document registering either keeps it.
TEST(CadObject, DynamicBlockElementNames) {
  const CadObject element = BlockEvaluationObject::make("BLOCKFLIPACTION", "AcDbBlockFlipAction");
  EXPECT_EQ(object_type_name(element), (std::vector<std::string>{"AcDbBlockFlipAction", "BLOCKFLIPACTION"}));
  const CadObject same = BlockEvaluationObject::make("BLOCKFLIPACTION", "BlockFlipAction");
  EXPECT_EQ(object_type_name(same), std::vector<std::string>{"BlockFlipAction"});
  const CadObject only_class = BlockEvaluationObject::make("", "AcDbBlockFlipAction");
  EXPECT_EQ(object_type_name(only_class), std::vector<std::string>{"AcDbBlockFlipAction"});
}

}  // namespace
}  // namespace kestrand
