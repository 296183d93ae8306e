#include "objects/handle_remap.h"

#include <gtest/gtest.h>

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
  TableContentRow row;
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
  TableContentColumn column;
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
