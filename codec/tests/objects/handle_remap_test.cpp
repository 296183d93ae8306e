#include "objects/handle_remap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "kestrand/objects/typed_records.h"

using namespace kestrand;

TEST(HandleRemap, EmptyMapChangesNothing) {
  Layout layout;
  layout.common.owner = 5;
  layout.viewports = {5, 6};
  layout.extra_pairs = {{333, "5"}};
  CadObject object = layout;
  CadObject before = object;
  remap_object_handles(object, {});
  EXPECT_TRUE(object == before);
}

TEST(HandleRemap, ListsValuesAndTexts) {
  HandleMap map{{0x30, 0x99}};
  Layout layout;
  layout.common.owner = 0x30;
  layout.common.reactors = {0x30, 1, 0x30};
  layout.viewports = {0x30};
  layout.plot.shade_plot_handle = 0x30;
  layout.extra_pairs = {{333, "+30"}, {333, "zz"}, {333, "+"}, {1, "30"}};
  CadObject object = layout;
  remap_object_handles(object, map);
  const Layout& out = *object.as<Layout>();
  EXPECT_EQ(out.common.owner, 0x99u);
  EXPECT_EQ(out.common.reactors, (std::vector<uint64_t>{0x99, 1, 0x99}));
  EXPECT_EQ(out.viewports, std::vector<uint64_t>{0x99});
  EXPECT_EQ(out.plot.shade_plot_handle, 0x99u);
  EXPECT_EQ(out.extra_pairs[0].second, "99");
  EXPECT_EQ(out.extra_pairs[1].second, "zz");
  EXPECT_EQ(out.extra_pairs[2].second, "+");
  EXPECT_EQ(out.extra_pairs[3].second, "30");

  VisibilityParameterRecord record;
  record.handle = 0x30;
  record.value = int32_t{0x30};
  record.entities = {0x30};
  record.states = {{"S", {0x30}, {0x30}}};
  remap_handles(record, map);
  EXPECT_EQ(record.handle, 0x99u);
  EXPECT_EQ(std::get<int32_t>(record.value), 0x30);  // an integer, not a handle
  EXPECT_EQ(record.states[0].nodes, std::vector<uint64_t>{0x99});
  TypedValue handle_value = HandleValue{0x30};
  remap_typed_value(map, handle_value);
  EXPECT_EQ(std::get<HandleValue>(handle_value).value, 0x99u);

  XRecord xrecord;
  xrecord.items = {{330, HandleValue{0x30}}, {90, int32_t{0x30}}, {1, std::string("30")}};
  CadObject x = xrecord;
  remap_object_handles(x, map);
  EXPECT_EQ(std::get<HandleValue>(x.as<XRecord>()->items[0].value).value, 0x99u);
  EXPECT_EQ(std::get<int32_t>(x.as<XRecord>()->items[1].value), 0x30);

  DictionaryWithDefault with_default;
  with_default.entries = {{"Normal", 0x30}};
  with_default.default_entry = 0x30;
  CadObject d = with_default;
  remap_object_handles(d, map);
  EXPECT_EQ(d.as<DictionaryWithDefault>()->default_entry, 0x99u);

  Field field;
  field.common.handle = 0x30;
  field.value = HandleValue{0x30};
  field.child_values = {{"k", HandleValue{0x30}}};
  remap_field_handles(field, map);
  EXPECT_EQ(field.common.handle, 0x30u);  // its own handle is the linking's business
  EXPECT_EQ(std::get<HandleValue>(field.child_values[0].second).value, 0x99u);

  MiscObject buffer;
  buffer.kind = MiscObject::Kind::IdBuffer;
  buffer.handles = {0x30, 0x30};
  CadObject b = buffer;
  remap_object_handles(b, map);
  EXPECT_EQ(b.as<MiscObject>()->handles, (std::vector<uint64_t>{0x99, 0x99}));

  uint64_t zero = 0;
  remap_handle(map, zero);
  EXPECT_EQ(zero, 0u);
}

// The format record's five references and each further border's reference,
// through the map; absent ones stay absent and unmapped ones keep their value.
TEST(HandleRemap, CellStyleFormatRecord) {
  HandleMap map{{0x30, 0x99}, {0x31, 0x31}};
  TableFormatRecord format;
  format.text_style = 0x30;
  format.top_border.line_type = 0x31;
  format.right_border.line_type = 0x30;
  format.bottom_border.line_type = 0x40;
  format.extra_borders = {{16, GridFormat{}}, {32, GridFormat{}}};
  format.extra_borders[0].format.line_type = 0x30;
  remap_cell_style_handles(format, map);
  EXPECT_EQ(format.text_style, std::optional<uint64_t>(0x99));
  EXPECT_EQ(format.top_border.line_type, std::optional<uint64_t>(0x31));
  EXPECT_EQ(format.right_border.line_type, std::optional<uint64_t>(0x99));
  EXPECT_EQ(format.bottom_border.line_type, std::optional<uint64_t>(0x40));
  EXPECT_FALSE(format.left_border.line_type.has_value());
  EXPECT_EQ(format.extra_borders[0].format.line_type, std::optional<uint64_t>(0x99));
  EXPECT_FALSE(format.extra_borders[1].format.line_type.has_value());
  ASSERT_EQ(format.extra_borders.size(), 2u);
}

TEST(HandleRemap, TypedTableContentReferences) {
  HandleMap map{{0x30, 0x99}};
  TableContentData data;
  data.object_handles = {0x30, 0};
  data.table_style = 0x30;
  TableFormatRecord format;
  format.text_style = 0x30;
  format.top_border.line_type = 0x30;
  format.extra_borders = {{16, GridFormat{}}};
  format.extra_borders[0].format.line_type = 0x30;
  data.table_format = format;
  TableRow row;
  row.cells.resize(1);
  TableContentCell& cell = row.cells[0];
  cell.data_link = 0x30;
  cell.geometry_object = 0x30;
  cell.custom_items = {{"k", CellValue{}}};
  cell.custom_items[0].value.object_handle = 0x30;
  cell.contents.resize(1);
  cell.contents[0].block_record = 0x30;
  cell.contents[0].field = 0x31;
  cell.contents[0].attributes = {{0x30, "v", 1}};
  cell.contents[0].format.text_style = 0x30;
  cell.format = format;
  data.rows = {row};
  TableColumn column;
  column.format = format;
  data.columns = {column};
  TableContent content;
  content.content = data;
  CadObject object = content;
  remap_object_handles(object, map);
  const TableContentData& out = *object.as<TableContent>()->content;
  EXPECT_EQ(out.object_handles, (std::vector<uint64_t>{0x99, 0}));
  EXPECT_EQ(out.table_style, 0x99u);
  EXPECT_EQ(out.table_format->text_style, std::optional<uint64_t>(0x99));
  EXPECT_EQ(out.table_format->top_border.line_type, std::optional<uint64_t>(0x99));
  EXPECT_EQ(out.table_format->extra_borders[0].format.line_type, std::optional<uint64_t>(0x99));
  EXPECT_EQ(out.columns[0].format->text_style, std::optional<uint64_t>(0x99));
  const TableContentCell& c = out.rows[0].cells[0];
  EXPECT_EQ(c.data_link, std::optional<uint64_t>(0x99));
  EXPECT_EQ(c.geometry_object, std::optional<uint64_t>(0x99));
  EXPECT_EQ(c.custom_items[0].value.object_handle, std::optional<uint64_t>(0x99));
  EXPECT_EQ(c.contents[0].block_record, std::optional<uint64_t>(0x99));
  EXPECT_EQ(c.contents[0].field, std::optional<uint64_t>(0x31));
  EXPECT_EQ(c.contents[0].attributes[0].definition, 0x99u);
  EXPECT_EQ(c.contents[0].format.text_style, std::optional<uint64_t>(0x99));
  EXPECT_EQ(c.format->text_style, std::optional<uint64_t>(0x99));
}

// One reference per kind of object: each follows the map.
TEST(HandleRemap, EachKindRewritesItsReferences) {
  const HandleMap map{{0x30, 0x99}};
  struct Case {
    const char* what;
    CadObject object;
    std::function<uint64_t(const CadObject&)> reference;
  };
  Dictionary dictionary;
  dictionary.entries = {{"A", 0x30}};
  MLineStyle mline_style;
  mline_style.common.owner = 0x30;
  PlotSettings plot_settings;
  plot_settings.plot.plot_view_handle = 0x30;
  ObjectContextData context;
  context.scale = 0x30;
  GeoData geo;
  geo.host_block = 0x30;
  DictionaryVariable variable;
  variable.common.owner = 0x30;
  PlaceHolder placeholder;
  placeholder.common.owner = 0x30;
  MiscObject break_data;
  break_data.kind = MiscObject::Kind::BreakData;
  break_data.second_handle = 0x30;
  MiscObject layer_index;
  layer_index.kind = MiscObject::Kind::LayerIndex;
  layer_index.layer_entries = {{1, "L", 0x30}};
  MiscObject geometry;
  geometry.kind = MiscObject::Kind::TableGeometry;
  geometry.cells.resize(1);
  geometry.cells[0].handle = 0x30;
  MiscObject style_map;
  style_map.kind = MiscObject::Kind::CellStyleMap;
  style_map.cell_styles.resize(1);
  style_map.cell_styles[0].text_style = 0x30;
  FieldList field_list;
  field_list.field_handles = {0x30};
  FieldList owned_list;
  owned_list.common.owner = 0x30;
  CustomObject custom;
  custom.references = {0x30};
  LinetypeStyleObject line_style;
  line_style.definition_handle = 0x30;
  ProxyObject proxy;
  proxy.object_references = {0x30};
  ExtendedObject extended;
  extended.sub_kind = 1;
  extended.data.handles = {0x30};
  AssociativeObject associative;
  associative.sub_kind = 1;
  associative.data.handles = {0x30};
  BlockEvaluationObject evaluation;
  evaluation.sub_kind = 32;
  evaluation.data.handles = {0x30};
  BlockEvaluationObject graph;
  graph.sub_kind = BlockEvaluationObject::kEvaluationGraph;
  graph.graph = EvalGraph{};
  graph.graph->nodes.resize(1);
  graph.graph->nodes[0].handle = 0x30;

  const Case cases[] = {
      {"dictionary entry", dictionary, [](const CadObject& o) { return o.as<Dictionary>()->entries[0].handle; }},
      {"multiline style owner", mline_style, [](const CadObject& o) { return o.as<MLineStyle>()->common.owner; }},
      {"plot view", plot_settings, [](const CadObject& o) { return o.as<PlotSettings>()->plot.plot_view_handle; }},
      {"context scale", context, [](const CadObject& o) { return o.as<ObjectContextData>()->scale; }},
      {"geodata host block", geo, [](const CadObject& o) { return o.as<GeoData>()->host_block; }},
      {"variable owner", variable, [](const CadObject& o) { return o.as<DictionaryVariable>()->common.owner; }},
      {"placeholder owner", placeholder, [](const CadObject& o) { return o.as<PlaceHolder>()->common.owner; }},
      {"break data", break_data, [](const CadObject& o) { return o.as<MiscObject>()->second_handle; }},
      {"layer index", layer_index, [](const CadObject& o) { return o.as<MiscObject>()->layer_entries[0].handle; }},
      {"table geometry", geometry, [](const CadObject& o) { return o.as<MiscObject>()->cells[0].handle; }},
      {"cell style map",
       style_map,
       [](const CadObject& o) { return o.as<MiscObject>()->cell_styles[0].text_style.value_or(0); }},
      {"field list", field_list, [](const CadObject& o) { return o.as<FieldList>()->field_handles[0]; }},
      {"field list owner", owned_list, [](const CadObject& o) { return o.as<FieldList>()->common.owner; }},
      {"custom object", custom, [](const CadObject& o) { return o.as<CustomObject>()->references[0]; }},
      {"line style definition",
       line_style,
       [](const CadObject& o) { return o.as<LinetypeStyleObject>()->definition_handle; }},
      {"proxy object", proxy, [](const CadObject& o) { return o.as<ProxyObject>()->object_references[0]; }},
      {"extended object", extended, [](const CadObject& o) { return o.as<ExtendedObject>()->data.handles[0]; }},
      {"associative object",
       associative,
       [](const CadObject& o) { return o.as<AssociativeObject>()->data.handles[0]; }},
      {"block action", evaluation, [](const CadObject& o) { return o.as<BlockEvaluationObject>()->data.handles[0]; }},
      {"evaluation graph node",
       graph,
       [](const CadObject& o) { return o.as<BlockEvaluationObject>()->graph->nodes[0].handle; }},
  };
  for (const Case& c : cases) {
    CadObject object = c.object;
    remap_object_handles(object, map);
    EXPECT_EQ(c.reference(object), 0x99u) << c.what;
  }
}

// Typed reads keep everything in the shared typed record (the group-coded data
// stays empty): renumbering rewrites its references in a copy and keeps the rest.
TEST(HandleRemap, TypedRecordsAreRewrittenAndKept) {
  const HandleMap map{{0x30, 0x99}};
  AssocActionData action;
  action.owning_network = 0x30;
  action.status = 7;
  action.dependencies = {{0x30, true}, {0x31, false}};
  AssocValueParam param;
  param.values = {{{90, std::int32_t{0x30}}, 0x30}, {{330, std::uint64_t{0x30}}, 0}};
  action.value_parameters = {param};
  AssociativeObject associative;
  associative.sub_kind = 5;
  const auto shared = std::make_shared<const AssocRecord>(AssocRecord{action});
  associative.record = shared;
  CadObject object = associative;
  remap_object_handles(object, map);
  const auto& record = object.as<AssociativeObject>()->record;
  ASSERT_TRUE(record);
  const AssocActionData& out = std::get<AssocActionData>(record->value);
  EXPECT_EQ(out.owning_network, 0x99u);
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(out.dependencies[0].handle, 0x99u);
  EXPECT_TRUE(out.dependencies[0].owned);
  EXPECT_EQ(out.dependencies[1].handle, 0x31u);
  EXPECT_EQ(std::get<std::int32_t>(out.value_parameters[0].values[0].value.value), 0x30);  // a number
  EXPECT_EQ(out.value_parameters[0].values[0].input, 0x99u);
  EXPECT_EQ(std::get<std::uint64_t>(out.value_parameters[0].values[1].value.value), 0x99u);
  // The record shared with other copies is not changed.
  EXPECT_EQ(std::get<AssocActionData>(shared->value).owning_network, 0x30u);

  MotionPath path;
  path.camera_path = 0x30;
  path.frame_count = 5;
  ExtendedObject extended;
  extended.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{path});
  CadObject e = extended;
  remap_object_handles(e, map);
  ASSERT_TRUE(e.as<ExtendedObject>()->record);
  const MotionPath& moved = std::get<MotionPath>(e.as<ExtendedObject>()->record->body);
  EXPECT_EQ(moved.camera_path, 0x99u);
  EXPECT_EQ(moved.frame_count, 5);

  // Only the cells of handle columns are handles.
  DataTableBody table;
  table.columns = {{3, "text", {DataTableCell{}}}, {5, "handles", {DataTableCell{}}}};
  table.columns[0].cells[0].handle = 0x30;
  table.columns[1].cells[0].handle = 0x30;
  ExtendedObject with_table;
  with_table.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{table});
  CadObject t = with_table;
  remap_object_handles(t, map);
  const DataTableBody& cells = std::get<DataTableBody>(t.as<ExtendedObject>()->record->body);
  EXPECT_EQ(cells.columns[0].cells[0].handle, 0x30u);
  EXPECT_EQ(cells.columns[1].cells[0].handle, 0x99u);
}

// Handles that all fall into one bucket under the identity hash spread out.
TEST(HandleRemap, MapsHashWithTheirOwnKeys) {
  HandleMap first;
  HandleMap second;
  EXPECT_NE(first.hash_function()(0x30), second.hash_function()(0x30));
  first.reserve(1000);
  const uint64_t buckets = first.bucket_count();
  for (uint64_t i = 1; i <= 1000; ++i) first.emplace(i * buckets, i);
  std::size_t fullest = 0;
  for (std::size_t b = 0; b < first.bucket_count(); ++b) fullest = std::max(fullest, first.bucket_size(b));
  EXPECT_LT(fullest, 16u);
}
