/*
 * Exercises the value types behind CAD objects: the CadObject variant with its handle, owner,
 * reactors and extension dictionary, the record names objects are written under, and the defaults,
 * checks and comparisons of single record types. Kind-wide tests turn an index sequence into
 * variant alternatives, so the order of the alternatives, the ObjectKind numbers and the 36-entry
 * tables must stay aligned. The equality tests share one pattern: build a filled base, copy it,
 * apply one named change to the copy and expect inequality in both directions. They depend on each
 * change giving a value that differs from the base, including members the base leaves at their
 * default.
 */
#include "objects/cad_object.h"
#include "objects/dynamic_block_records.h"
#include "objects/typed_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>


using namespace kestrand;

TEST(CadObject, KindOrderAndCommonMembers) {
  CadObject dictionary = Dictionary{};
  EXPECT_EQ(dictionary.kind(), ObjectKind::Dictionary);
  // Pins the number of the last kind, because the tables below are indexed by it. Inserting a kind
  // before PreservedRecord shifts this value and fails here first.
  EXPECT_EQ(static_cast<int>(CadObject(PreservedRecord{}).kind()), 35);
  dictionary.set_handle(0x2A);
  dictionary.set_owner(12);
  EXPECT_EQ(dictionary.handle(), 0x2Au);
  EXPECT_EQ(dictionary.owner(), 12u);
  EXPECT_NE(dictionary.reactors(), nullptr);
  EXPECT_NE(dictionary.extension_dictionary(), nullptr);

  // The accessors report a missing member as a null pointer, so callers must test before
  // dereferencing. Group has neither list while UnderlayDefinition has reactors only, which shows
  // that the two members are independent of each other.
  CadObject group = Group{};
  EXPECT_EQ(group.reactors(), nullptr);
  EXPECT_EQ(group.extension_dictionary(), nullptr);
  CadObject underlay = UnderlayDefinition{};
  EXPECT_NE(underlay.reactors(), nullptr);
  EXPECT_EQ(underlay.extension_dictionary(), nullptr);
}

// Every kind by its number: own handle and owner on all of them, reactors (R)
// and an extension dictionary (X) only on the kinds that carry them.
TEST(CadObject, CommonMembersOfEveryKind) {
  // Each entry spells the members in the order the check appends them, R before X, so "XR" would
  // never match. A kind added at the end needs an entry here and a larger bound in the index
  // sequence below, or it goes unchecked.
  static constexpr std::array<const char*, 36> kMembers = {
      "RX", "RX", "RX", "",   "",   "",   "R",  "RX", "",  // 0 Dictionary to 8 MLeaderStyle
      "",   "RX", "",   "RX", "",   "",   "RX", "RX", "",  // 9 TableStyle to 17 ImageDefinitionReactor
      "RX", "",   "",   "",   "",   "",   "",   "",   "RX",  // 18 GeoData to 26 BlockEvaluationObject
      "RX", "RX", "RX", "",   "",   "RX", "RX", "RX", "",  // 27 AssociativeObject to 35 PreservedRecord
  };
  const auto expected = [](std::size_t kind) { return std::string(kMembers[kind]); };
  // The index arrives as the type of an argument because emplace needs it at compile time; a plain
  // loop variable could not select the alternative.
  const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    CadObject object;
    object.data.emplace<I>();
    EXPECT_EQ(static_cast<std::size_t>(object.kind()), I);
    // Handle and owner get different bases so that a mix-up between the two shows: kind 5 is given
    // 0x105 and 0x205, and either one read back from the other's place fails.
    object.set_handle(0x100 + I);
    object.set_owner(0x200 + I);
    EXPECT_EQ(object.handle(), 0x100 + I) << "kind " << I;
    EXPECT_EQ(object.owner(), 0x200 + I) << "kind " << I;
    std::string members;
    if (object.reactors() != nullptr) members += 'R';
    if (object.extension_dictionary() != nullptr) members += 'X';
    EXPECT_EQ(members, expected(I)) << "kind " << I;
  };
  // The fold over the comma operator calls check for 0 to 35 in ascending order, one instantiation
  // per kind.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (check(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<36>{});
}

// Every kind with one fixed record name gives that name, and the kinds
// written without a name of their own give none; kinds whose name depends on
// what they hold (nullptr here) are checked elsewhere.
TEST(CadObject, FixedRecordNameOfEveryKind) {
  static constexpr const char* kNames[36] = {
      "", "", "", "", "",  // 0 Dictionary to 4 MLineStyle: no name
      "IMAGEDEF", nullptr, "PLOTSETTINGS", "MLEADERSTYLE", "TABLESTYLE", "TABLECONTENT", "SCALE", nullptr,
      "SORTENTSTABLE", "DICTIONARYVAR", "VISUALSTYLE", "MATERIAL", "IMAGEDEF_REACTOR", "GEODATA",
      "SPATIAL_FILTER", "RASTERVARIABLES", "DBCOLOR",
      "",  // 22 PlaceHolder: no name
      "ACDBDICTIONARYWDFLT", "WIPEOUTVARIABLES", "BLOCKVISIBILITYPARAMETER",
      nullptr, nullptr, nullptr, nullptr,  // 26 BlockEvaluationObject to 29 MiscObject
      "FIELD", "FIELDLIST", nullptr, nullptr, nullptr, nullptr,
  };
  const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    // The null entries are dropped at compile time, so those kinds build no object and make no
    // check here. This needs kNames to stay static constexpr, since the condition reads the table
    // during compilation.
    if constexpr (kNames[I] != nullptr) {
      CadObject object;
      object.data.emplace<I>();
      const std::string name = kNames[I];
      // The result of object_type_name is a list, so a kind without a name is expected as an empty
      // list and not as a list holding an empty string.
      const std::vector<std::string> want = name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name};
      EXPECT_EQ(object_type_name(object), want) << "kind " << I;
    }
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (check(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<36>{});
}

TEST(CadObject, DxfNames) {
  // Having no known name and being written without one are different results: the default extended
  // object gives a list with one entry, while sub-kind 4 gives an empty list.
  ExtendedObject unnamed;
  EXPECT_EQ(object_type_name(unnamed), std::vector<std::string>{""});
  ExtendedObject vba;
  vba.sub_kind = 4;
  EXPECT_TRUE(object_type_name(vba).empty());
  MiscObject dummy;
  // The same object is reused with only its kind changed, so the differing results come from the
  // kind alone: Dummy and LongTransaction give no name, LayerIndex gives one.
  dummy.kind = MiscObject::Kind::Dummy;
  EXPECT_TRUE(object_type_name(dummy).empty());
  dummy.kind = MiscObject::Kind::LongTransaction;
  EXPECT_TRUE(object_type_name(dummy).empty());
  dummy.kind = MiscObject::Kind::LayerIndex;
  EXPECT_EQ(object_type_name(dummy), std::vector<std::string>{"LAYER_INDEX"});
  AssociativeObject network;
  // An associative object offers its stored name first and the upper-case form second. The order
  // is part of the expectation because the vectors are compared element by element.
  network.name = "AcDbAssocNetwork";
  EXPECT_EQ(object_type_name(network), (std::vector<std::string>{"AcDbAssocNetwork", "ACDBASSOCNETWORK"}));
  EXPECT_TRUE(object_type_name(Dictionary{}).empty());
  EXPECT_EQ(object_type_name(DictionaryWithDefault{}), std::vector<std::string>{"ACDBDICTIONARYWDFLT"});
  CustomObject custom;
  custom.class_name = "MYCLASS";
  EXPECT_EQ(object_type_name(custom), std::vector<std::string>{"MYCLASS"});
  // Bytes in raw_data suppress the name: the object that gave MYCLASS a moment before now gives an
  // empty list, although class_name is still set.
  custom.raw_data = {1};
  EXPECT_TRUE(object_type_name(custom).empty());
  // The first name follows from dropping the AcDb prefix and changing to upper case. The second
  // does not: the same steps would give PERSSUBENTMANAGER, so this class needs a mapping of its
  // own.
  EXPECT_EQ(canonical_class_name("AcDbDimAssoc"), "DIMASSOC");
  EXPECT_EQ(canonical_class_name("AcDbPersSubentManager"), "PERSUBENTMGR");
}

// Kinds whose DXF name follows a sub-kind byte of their own.
TEST(CadObject, DxfNamesOfSubKinds) {
  // These small builders return a CadObject, so the table below goes through the same variant
  // dispatch as stored objects, and each row shows just the bytes that pick the name.
  const auto underlay = [](uint8_t format) {
    UnderlayDefinition definition;
    definition.format = format;
    return CadObject(definition);
  };
  // The dimension kind matters for sub-kind 4 in the rows below: 4 with 2 gives the diametric name
  // and 4 with 5 the ordinate one. The other rows pass 0.
  const auto context = [](uint8_t sub_kind, uint8_t dimension_kind) {
    ObjectContextData data;
    data.sub_kind = sub_kind;
    data.dimension_kind = dimension_kind;
    return CadObject(data);
  };
  // In the rows below, sub-kind 0 gives LSDEFINITION even with component 3 and a name set,
  // sub-kind 1 picks by component, and sub-kind 2 uses the object's own name. The name "X" is
  // there to show that it is ignored in the first two cases.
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
  // The extended-object rows take sub-kinds 1 and 49, the two ends of the name list, where an
  // index off by one would show.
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
  // The default cell refers to its text style by name and leaves the handle unset. The handle is
  // filled in later by set_text_style, once the style's handle is known.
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
  // Resolves the name to handle 20 in the cell styles that use it. The three cells of a fresh
  // style all do, so the loop expects the handle in each of them.
  style.set_text_style("Standard", 20);
  for (const CellStyle& c : style.cell_styles) EXPECT_EQ(c.text_style, 20u);
}

// The PLOTSETTINGS record the DWG reader starts from: the page setup name
// given, the scales 1.0, plot type 4 and shade plot resolution level 2.
TEST(ObjectValues, PlotSettingsFromReadValues) {
  // Members that the record leaves alone are checked too, such as the margins and the layout
  // flags, so that a change of their starting values does not slip through to settings read from a
  // file.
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
  // The negative row count is refused before any column is looked at; the table has none yet. The
  // error is returned as a value, so ok() has to be asserted before error() is read.
  table.row_count = -1;
  auto negative = DataTable::output_cells(table);
  ASSERT_FALSE(negative.ok());
  EXPECT_EQ(negative.error().message(), "Invalid file format: negative DATATABLE row count");

  table.row_count = 4;
  // The column initialisers read as name, type, row count, handles, cells. C1 is complete with
  // four rows, so the failure has to come from C2, whose own count of 3 disagrees with the table's
  // 4, and the message names that column.
  table.columns = {{"C1", 1, 4, {}, {1, 2, 3, 4}}, {"C2", 2, 3, {}, {}}};
  auto rows = DataTable::output_cells(table);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error().message(), "Invalid file format: DATATABLE column C2 has 3 rows, expected 4");

  // The row count agrees here but the cells are missing as well. The type is what gets reported,
  // so an unsupported type takes precedence over a wrong number of cells.
  table.columns = {{"C1", 7, 4, {}, {}}};
  auto type = DataTable::output_cells(table);
  ASSERT_FALSE(type.ok());
  EXPECT_EQ(type.error().message(), "Not implemented: DATATABLE cell type 7");

  // Types beyond 6 fail even for an empty table, 0 and negative ones too.
  for (const std::int32_t bad : {0, -1, 7, 9, 11, 12}) {
    // With no rows there is no cell to trip over, so the refusal can come only from the type
    // number. This keeps an unsupported column from passing just because it is empty.
    table.row_count = 0;
    table.columns = {{"C1", bad, 0, {}, {}}};
    auto refused = DataTable::output_cells(table);
    ASSERT_FALSE(refused.ok()) << bad;
    EXPECT_EQ(refused.error().message(), "Not implemented: DATATABLE cell type " + std::to_string(bad));
  }
  // The loop above left the row count at 0; the following cases need 4 again, or they would fail
  // on the row count instead of the fault they are meant to show.
  table.row_count = 4;

  // Stored cells must match the row count; a value must have its column's type.
  table.columns = {{"C1", 1, 4, {}, {1, 2, 3}}};
  EXPECT_EQ(DataTable::output_cells(table).error().message(),
            "Invalid file format: DATATABLE column C1 has 3 cells, expected 4");
  // The third cell is written 3, not 3.0, so it is stored as an integer in a column of doubles.
  // The count is right at four, which leaves the type of that one cell as the reason for refusal.
  table.columns = {{"C1", 2, 4, {}, {1.0, 2.0, 3, 4.0}}};
  EXPECT_EQ(DataTable::output_cells(table).error().message(),
            "Invalid file format: DATATABLE column C1 holds a value of another type");
  // Columns of type 5 keep their cells in the handle list, so the length of that list is checked
  // against the row count: three handles for four rows are refused.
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
  // An expression with no id, type or value set gets -1 as id and a marker as type, while group98
  // passes through. The cast compares the low 16 bits, where 55537 is the pattern of -9999.
  value.group98 = 33;
  EvalExpr out = ShHistoryNode::output_value(value);
  EXPECT_EQ(out.expr_id, -1);
  EXPECT_EQ(static_cast<std::uint16_t>(out.value_type), 55537);
  EXPECT_EQ(out.group98, 33);
  // Once a value is present the marker gives way to type 0 and the value is carried over, but the
  // unset id is still written as -1.
  value.value = std::string("text");
  out = ShHistoryNode::output_value(value);
  EXPECT_EQ(out.expr_id, -1);
  EXPECT_EQ(out.value_type, 0);
  EXPECT_EQ(out.value, EvalValue(std::string("text")));
  // An id and type that were set explicitly are kept, even though the value is empty again. The
  // substitutes are therefore for unset fields and do not overwrite stored ones.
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
  // Any one setting of any channel that leaves its default counts.
  const std::function<void(MaterialMap&)> changes[] = {
      [](MaterialMap& m) { m.blend_factor = 0.5; },    [](MaterialMap& m) { m.projection = 1; },
      [](MaterialMap& m) { m.tiling = 1; },            [](MaterialMap& m) { m.auto_transform = 1; },
      [](MaterialMap& m) { m.scale_u = 2.0; },         [](MaterialMap& m) { m.scale_v = 2.0; },
      [](MaterialMap& m) { m.offset_u = 0.5; },        [](MaterialMap& m) { m.offset_v = 0.5; },
      [](MaterialMap& m) { m.angle = 0.5; },           [](MaterialMap& m) { m.use_current_scene = true; },
  };
  // A fresh material in each pass isolates the one change, since a setting left over from the
  // previous pass would make has_custom_settings true by itself. Taking i modulo the channel count
  // spreads the ten changes over the channels, so a check that looked at one channel only would
  // fail.
  for (size_t i = 0; i < std::size(changes); ++i) {
    Material changed;
    changes[i](changed.channels[i % changed.channels.size()]);
    EXPECT_TRUE(changed.has_custom_settings()) << i;
  }
  Material named;
  named.channels[0].file_name = "wood.png";  // a file name alone is no custom setting
  EXPECT_FALSE(named.has_custom_settings());
}

// A map without a stored transform: scaled, then turned by the angle, then
// offset; a stored transform is given back as it is.
TEST(ObjectValues, MaterialMapMatrix) {
  MaterialMap map;
  map.scale_u = 2.0;
  map.scale_v = 3.0;
  map.offset_u = 4.0;
  map.offset_v = 5.0;
  map.angle = std::acos(0.6);  // cosine 0.6, sine 0.8
  // Row by row, with the offset as the fourth number of its row. The first row is scale_u times
  // cosine and minus sine, 2 * 0.6 = 1.2 and 2 * -0.8 = -1.6, then 4. The second is scale_v times
  // sine and cosine, 3 * 0.8 = 2.4 and 3 * 0.6 = 1.8, then 5.
  const std::array<double, 16> expected = {1.2, -1.6, 0, 4, 2.4, 1.8, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::array<double, 16> matrix = map.matrix();
  // The computed entries go through acos and back, so they are compared with a tolerance. The
  // stored transform below involves no arithmetic and is compared exactly.
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-12) << i;
  std::array<double, 16> stored{};
  for (size_t i = 0; i < 16; ++i) stored[i] = static_cast<double>(i) + 0.5;
  // Scales, offsets and angle are still set at this point, so getting the stored numbers back
  // shows that a stored transform replaces the computed one and is not combined with it.
  map.transform = stored;
  EXPECT_EQ(map.matrix(), stored);
}

// Multileader context records compare member by member: equal copies are
// equal, and a change of any one member of the record, a root or a leader
// line makes them differ.
TEST(ObjectValues, MultileaderContextEquality) {
  MLeaderContextRecord base;
  base.bottom_attachment = 1;
  base.top_attachment = 2;
  base.context.text_height = 0.5;
  base.context.block_handle = 0x40;
  MultiLeaderRoot root;
  root.connection_point = {1, 2, 0};
  root.dogleg_direction = {1, 0, 0};
  root.dogleg_length = 0.36;
  root.branch_index = 1;
  root.attachment_direction = 1;
  root.breaks = {{{0, 0, 0}, {1, 1, 0}}};
  MultiLeaderLine line;
  line.vertices = {{3, 4, 0}};
  line.breaks = {{{0, 0, 0}, {2, 2, 0}}};
  line.break_groups = {{0, 1}};
  line.break_segment = 1;
  line.line_index = 2;
  line.leader_type = 1;
  line.line_color = CadColor::index(3);
  line.linetype_handle = 0x41;
  line.arrow_size = 0.25;
  line.arrowhead_handle = 0x42;
  line.override_flags = 4;
  // The line is copied into the root and the root into the record, so both have to be complete
  // before these two assignments; later changes to the local variables would not reach base.
  root.lines = {line};
  base.context.roots = {root};

  using Change = std::function<void(MLeaderContextRecord&)>;
  // Adapts a change of a root to a change of the whole record. The inner function is captured by
  // value because the returned closure outlives this call, and a reference to the parameter would
  // dangle.
  const auto on_root = [](std::function<void(MultiLeaderRoot&)> f) {
    return Change([f](MLeaderContextRecord& r) { f(r.context.roots[0]); });
  };
  const auto on_line = [](std::function<void(MultiLeaderLine&)> f) {
    return Change([f](MLeaderContextRecord& r) { f(r.context.roots[0].lines[0]); });
  };
  // Some rows alter members that base does not set, such as has_last_line_point, has_dogleg_vector
  // and line_weight. They work because the new value differs from the member's default, so a
  // changed default could make such a row fail with the comparison intact. A new member of these
  // records needs its own row here.
  const std::pair<const char*, Change> changes[] = {
      {"bottom attachment", [](MLeaderContextRecord& r) { r.bottom_attachment = 5; }},
      {"top attachment", [](MLeaderContextRecord& r) { r.top_attachment = 5; }},
      {"text height", [](MLeaderContextRecord& r) { r.context.text_height = 0.6; }},
      {"block handle", [](MLeaderContextRecord& r) { r.context.block_handle = 0x43; }},
      {"root count", [](MLeaderContextRecord& r) { r.context.roots.push_back(r.context.roots[0]); }},
      {"connection point", on_root([](MultiLeaderRoot& x) { x.connection_point.x = 9; })},
      {"dogleg direction", on_root([](MultiLeaderRoot& x) { x.dogleg_direction.y = 1; })},
      {"dogleg length", on_root([](MultiLeaderRoot& x) { x.dogleg_length = 1; })},
      {"branch index", on_root([](MultiLeaderRoot& x) { x.branch_index = 2; })},
      {"attachment direction", on_root([](MultiLeaderRoot& x) { x.attachment_direction = 0; })},
      {"last line point", on_root([](MultiLeaderRoot& x) { x.has_last_line_point = true; })},
      {"dogleg vector", on_root([](MultiLeaderRoot& x) { x.has_dogleg_vector = true; })},
      {"root break start", on_root([](MultiLeaderRoot& x) { x.breaks[0].start.x = 5; })},
      {"root break end", on_root([](MultiLeaderRoot& x) { x.breaks[0].end.y = 5; })},
      {"line count", on_root([](MultiLeaderRoot& x) { x.lines.clear(); })},
      {"vertices", on_line([](MultiLeaderLine& x) { x.vertices[0].z = 1; })},
      {"line break", on_line([](MultiLeaderLine& x) { x.breaks[0].end.x = 7; })},
      {"break groups", on_line([](MultiLeaderLine& x) { x.break_groups[0].second = 2; })},
      {"break segment", on_line([](MultiLeaderLine& x) { x.break_segment = 0; })},
      {"line index", on_line([](MultiLeaderLine& x) { x.line_index = 3; })},
      {"leader type", on_line([](MultiLeaderLine& x) { x.leader_type = 2; })},
      {"line color", on_line([](MultiLeaderLine& x) { x.line_color = CadColor::index(4); })},
      {"linetype", on_line([](MultiLeaderLine& x) { x.linetype_handle.reset(); })},
      {"line weight", on_line([](MultiLeaderLine& x) { x.line_weight = LineWeight::by_block(); })},
      {"arrow size", on_line([](MultiLeaderLine& x) { x.arrow_size = 0.5; })},
      {"arrowhead", on_line([](MultiLeaderLine& x) { x.arrowhead_handle = 0x44; })},
      {"override flags", on_line([](MultiLeaderLine& x) { x.override_flags = 0; })},
  };
  const MLeaderContextRecord copy = base;
  EXPECT_TRUE(copy == base);
  for (const auto& [what, change] : changes) {
    // Each change starts from a new copy, so differences do not add up and a failing row names
    // exactly the member that the comparison misses.
    MLeaderContextRecord other = base;
    change(other);
    EXPECT_FALSE(other == base) << what;
    EXPECT_FALSE(base == other) << what;
  }
}

namespace kestrand {
namespace {

// A dynamic-block element read from DWG keeps its class's C++ name and its
// DXF name; both name its class, so a document registering either keeps it.
TEST(CadObject, DynamicBlockElementNames) {
  // The two names differ in more than letter case, so both are listed, the class name first. In
  // the next case BlockFlipAction and BLOCKFLIPACTION differ in case alone, and only the class
  // name is kept.
  const CadObject element = BlockEvaluationObject::make("BLOCKFLIPACTION", "AcDbBlockFlipAction");
  EXPECT_EQ(object_type_name(element), (std::vector<std::string>{"AcDbBlockFlipAction", "BLOCKFLIPACTION"}));
  const CadObject same = BlockEvaluationObject::make("BLOCKFLIPACTION", "BlockFlipAction");
  EXPECT_EQ(object_type_name(same), std::vector<std::string>{"BlockFlipAction"});
  const CadObject only_class = BlockEvaluationObject::make("", "AcDbBlockFlipAction");
  EXPECT_EQ(object_type_name(only_class), std::vector<std::string>{"AcDbBlockFlipAction"});
}

}  // namespace
}  // namespace kestrand

// Hatch context data compares member by member down to each edge of each
// loop and each pattern line: a change of any one member makes two copies differ.
TEST(ObjectValues, HatchContextEquality) {
  HatchContextData base;
  // A pattern line is its angle, base point, offset and dash lengths, in that order. The values
  // are chosen so that each change in the table below moves away from them.
  base.pattern_lines = {{0.5, {1, 2}, {3, 4}, {0.25, -0.125}}};
  base.scale_factor = 2.0;
  base.base_point = {1, 1, 0};
  base.view = 0x40;
  base.view_point = {2, 2, 0};
  base.view_angle = 0.3;
  base.view_flag = true;
  SplineEdge spline;
  spline.knots = {0, 0, 1, 1};
  spline.control_points = {{1, 2, 1}, {3, 4, 0.5}};
  spline.fit_points = {{5, 6}};
  spline.start_tangent = {1, 0};
  spline.end_tangent = {0, 1};
  PolylineEdge polyline;
  polyline.vertices = {{1, 1, 0.5}, {2, 2, 0}};
  polyline.closed = true;
  HatchContextLoop edges;
  edges.flags = 1;
  // The position of each edge is a contract with the table below: in the first loop 0 is the line,
  // 1 the arc, 2 the ellipse and 3 the spline, and the second loop holds the polyline at 0. The
  // table uses std::get on these positions, which throws when the edge there is of another type.
  edges.edges = std::vector<HatchEdge>{LineEdge{{0, 0}, {1, 0}}, CircularArcEdge{{0, 0}, 1.0, 0.0, 1.0, true},
                                       EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0.0, 1.0, true}, spline};
  HatchContextLoop path;
  path.flags = 2;
  path.edges = std::vector<HatchEdge>{polyline};
  base.loops = {edges, path};

  using Change = std::function<void(HatchContextData&)>;
  // The explicit reference return type matters. Without it the lambda would return a copy, and
  // replacing an edge or popping a vertex would leave d unchanged. The edges are an optional list,
  // so the loop asked for must have one.
  const auto edge = [](HatchContextData& d, std::size_t loop, std::size_t index) -> HatchEdge& {
    return (*d.loops[loop].edges)[index];
  };
  // The structural rows cover ways two hatches can differ without any number changing: a loop with
  // its edges marked as omitted, a loop without an edge list, a shorter list, and an edge replaced
  // by one of another type. The lambdas hold edge by reference, which is valid because they run
  // within this test.
  const std::pair<const char*, Change> changes[] = {
      {"pattern angle", [](HatchContextData& d) { d.pattern_lines[0].angle = 0.6; }},
      {"pattern base point", [](HatchContextData& d) { d.pattern_lines[0].base_point.y = 3; }},
      {"pattern offset", [](HatchContextData& d) { d.pattern_lines[0].offset.x = 1; }},
      {"pattern dashes", [](HatchContextData& d) { d.pattern_lines[0].dashes.pop_back(); }},
      {"pattern line count", [](HatchContextData& d) { d.pattern_lines.clear(); }},
      {"scale factor", [](HatchContextData& d) { d.scale_factor = 1.0; }},
      {"base point", [](HatchContextData& d) { d.base_point.x = 0; }},
      {"view", [](HatchContextData& d) { d.view = 0x41; }},
      {"view point", [](HatchContextData& d) { d.view_point.y = 0; }},
      {"view angle", [](HatchContextData& d) { d.view_angle = 0.4; }},
      {"view flag", [](HatchContextData& d) { d.view_flag = false; }},
      {"loop count", [](HatchContextData& d) { d.loops.pop_back(); }},
      {"loop flags", [](HatchContextData& d) { d.loops[0].flags = 3; }},
      {"edges omitted", [](HatchContextData& d) { d.loops[0].edges_omitted = true; }},
      {"edges absent", [](HatchContextData& d) { d.loops[1].edges.reset(); }},
      {"edge count", [](HatchContextData& d) { d.loops[0].edges->pop_back(); }},
      {"edge kind", [&edge](HatchContextData& d) { edge(d, 0, 0) = CircularArcEdge{}; }},
      {"line start", [&edge](HatchContextData& d) { std::get<LineEdge>(edge(d, 0, 0)).start.x = 9; }},
      {"line end", [&edge](HatchContextData& d) { std::get<LineEdge>(edge(d, 0, 0)).end.y = 9; }},
      {"arc center", [&edge](HatchContextData& d) { std::get<CircularArcEdge>(edge(d, 0, 1)).center.x = 9; }},
      {"arc radius", [&edge](HatchContextData& d) { std::get<CircularArcEdge>(edge(d, 0, 1)).radius = 2; }},
      {"arc start", [&edge](HatchContextData& d) { std::get<CircularArcEdge>(edge(d, 0, 1)).start_angle = 0.5; }},
      {"arc end", [&edge](HatchContextData& d) { std::get<CircularArcEdge>(edge(d, 0, 1)).end_angle = 0.5; }},
      {"arc direction",
       [&edge](HatchContextData& d) { std::get<CircularArcEdge>(edge(d, 0, 1)).counter_clockwise = false; }},
      {"ellipse center", [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).center.y = 9; }},
      {"ellipse axis", [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).major_axis_end.x = 3; }},
      {"ellipse ratio", [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).minor_ratio = 0.6; }},
      {"ellipse start", [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).start_angle = 0.5; }},
      {"ellipse end", [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).end_angle = 0.5; }},
      {"ellipse direction",
       [&edge](HatchContextData& d) { std::get<EllipticArcEdge>(edge(d, 0, 2)).counter_clockwise = false; }},
      {"spline degree", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).degree = 2; }},
      {"spline rational", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).rational = true; }},
      {"spline periodic", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).periodic = true; }},
      {"spline knots", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).knots[2] = 0.5; }},
      {"control x", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).control_points[1].x = 0; }},
      {"control y", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).control_points[1].y = 0; }},
      {"control weight",
       [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).control_points[1].weight = 1; }},
      {"fit points", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).fit_points.clear(); }},
      {"start tangent", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).start_tangent.y = 1; }},
      {"end tangent", [&edge](HatchContextData& d) { std::get<SplineEdge>(edge(d, 0, 3)).end_tangent.x = 1; }},
      {"polyline closed", [&edge](HatchContextData& d) { std::get<PolylineEdge>(edge(d, 1, 0)).closed = false; }},
      {"vertex x", [&edge](HatchContextData& d) { std::get<PolylineEdge>(edge(d, 1, 0)).vertices[1].x = 0; }},
      {"vertex y", [&edge](HatchContextData& d) { std::get<PolylineEdge>(edge(d, 1, 0)).vertices[1].y = 0; }},
      {"vertex bulge", [&edge](HatchContextData& d) { std::get<PolylineEdge>(edge(d, 1, 0)).vertices[0].bulge = 0; }},
      {"vertex count", [&edge](HatchContextData& d) { std::get<PolylineEdge>(edge(d, 1, 0)).vertices.pop_back(); }},
  };
  const HatchContextData copy = base;
  EXPECT_TRUE(copy == base);
  for (const auto& [what, change] : changes) {
    // The copy has to be deep for this to work: the change writes into nested loops and edges of
    // other, and base must keep its values for the next row.
    HatchContextData other = base;
    change(other);
    EXPECT_FALSE(other == base) << what;
    EXPECT_FALSE(base == other) << what;
  }
}

// A line-style object compares its typed record by value: equal records held
// in two allocations are equal, a record against none or another record
// differs, and so does a change of any other member.
// Two extended objects are equal when their decoded records hold the same
// body, whether or not they share the record; a record of other values or of
// another kind, or a missing one, makes them differ.
TEST(ObjectValues, ExtendedObjectEquality) {
  ExtendedObject base;
  base.common.handle = 0x50;
  base.sub_kind = 3;
  base.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{SolidBackground{1, 0x00FF00}});
  ExtendedObject copy = base;
  // A plain copy would share the record, and comparing the pointers would then be enough to pass.
  // A second allocation with the same contents makes the check depend on the decoded values.
  copy.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{SolidBackground{1, 0x00FF00}});
  EXPECT_TRUE(copy == base);

  using Change = std::function<void(ExtendedObject&)>;
  // The rows swap in a new record instead of editing the old one, since the record is const and
  // shared with base through the copied pointer. The colours differ by one, 0x00FF00 against
  // 0x00FF01, and the version row keeps the colour, so each field is tested by itself.
  const std::pair<const char*, Change> changes[] = {
      {"another colour",
       [](ExtendedObject& o) {
         o.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{SolidBackground{1, 0x00FF01}});
       }},
      {"another class version",
       [](ExtendedObject& o) {
         o.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{SolidBackground{2, 0x00FF00}});
       }},
      {"a record of another kind",
       [](ExtendedObject& o) {
         o.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{SkylightBackground{}});
       }},
      {"no record", [](ExtendedObject& o) { o.record.reset(); }},
      {"handle", [](ExtendedObject& o) { o.common.handle = 0x51; }},
      {"sub-kind", [](ExtendedObject& o) { o.sub_kind = 4; }},
  };
  // The missing record is compared from both sides, so equality must cope with a null pointer on
  // the left as well as on the right.
  for (const auto& [what, change] : changes) {
    ExtendedObject other = base;
    change(other);
    EXPECT_FALSE(other == base) << what;
    EXPECT_FALSE(base == other) << what;
  }
}

TEST(ObjectValues, LinetypeStyleObjectEquality) {
  using Typed = std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>;
  LinetypeStyleDefinition definition;
  definition.text_1 = "Dashes";
  definition.int_90 = 3;
  LinetypeStyleObject base;
  base.sub_kind = 1;
  base.component = 2;
  base.name = "LS";
  base.definition_handle = 0x40;
  base.data_lists = {{DataItem{}}};
  base.items = {DataItem{}};
  base.references = {0x41};
  base.typed = std::make_shared<const Typed>(definition);
  LinetypeStyleObject copy = base;
  // Gives the copy its own allocation of an equal definition, so the check passes only if the
  // comparison follows the pointer to the typed record.
  copy.typed = std::make_shared<const Typed>(definition);
  EXPECT_TRUE(copy == base);

  using Change = std::function<void(LinetypeStyleObject&)>;
  // Differs from definition in int_90 alone, 4 against 3, so the comparison has to go into the
  // record's members. It must be declared before the table, whose lambda refers to it.
  LinetypeStyleDefinition other_definition = definition;
  other_definition.int_90 = 4;
  // The component row changes which alternative the variant holds, and the empty pointer row
  // removes the record altogether; both have to count as differences just like another value
  // within the same kind.
  const std::pair<const char*, Change> changes[] = {
      {"no typed record", [](LinetypeStyleObject& o) { o.typed.reset(); }},
      {"another typed record",
       [&](LinetypeStyleObject& o) { o.typed = std::make_shared<const Typed>(other_definition); }},
      {"a component in place of the definition",
       [](LinetypeStyleObject& o) { o.typed = std::make_shared<const Typed>(LinetypeStyleComponent{}); }},
      {"handle", [](LinetypeStyleObject& o) { o.common.handle = 0x99; }},
      {"sub-kind", [](LinetypeStyleObject& o) { o.sub_kind = 2; }},
      {"component", [](LinetypeStyleObject& o) { o.component = 3; }},
      {"name", [](LinetypeStyleObject& o) { o.name = "LT"; }},
      {"definition handle", [](LinetypeStyleObject& o) { o.definition_handle = 0x42; }},
      {"data lists", [](LinetypeStyleObject& o) { o.data_lists.clear(); }},
      {"items", [](LinetypeStyleObject& o) { o.items.clear(); }},
      {"references", [](LinetypeStyleObject& o) { o.references = {0x43}; }},
  };
  for (const auto& [what, change] : changes) {
    LinetypeStyleObject other = base;
    change(other);
    EXPECT_FALSE(other == base) << what;
    EXPECT_FALSE(base == other) << what;
  }
}
