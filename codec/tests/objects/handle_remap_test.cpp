/*
 * Gives objects and typed records references with known old handles, renumbers them in place
 * through a small old-to-new map and reads the members back. Larger objects are wrapped in a
 * CadObject and go through remap_object_handles, while single values, fields and formats go to
 * narrower functions directly. Numbers are often given the same value as an old handle, so that a
 * rewrite going by value instead of by member or type shows up. Records held through a shared
 * pointer are also checked for being copied before they change. One further test looks only at how
 * the map spreads its keys over buckets.
 */
#include "objects/handle_remap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <variant>

#include "kestrand/objects/dynamic_block_records.h"
#include "kestrand/objects/typed_records.h"

using namespace kestrand;

// Handles 5 and 6 and a 333 text that names a handle are present, yet none has an entry in the
// map. Comparing the whole object with a copy taken before the call also covers the members that
// are not named here.
TEST(HandleRemap, EmptyMapChangesNothing) {
  Layout layout;
  layout.common.owner = 5;
  layout.viewports = {5, 6};
  layout.extra_pairs = {{333, "5"}};
  CadObject object = layout;
  // The copy is taken before the call because the renumbering works in place and leaves no old
  // state to compare with.
  CadObject before = object;
  remap_object_handles(object, {});
  EXPECT_TRUE(object == before);
}

TEST(HandleRemap, ListsValuesAndTexts) {
  // With a single entry, 0x30 to 0x99, every other handle in this test, such as the reactor 1, has
  // to come through with its old value.
  HandleMap map{{0x30, 0x99}};
  Layout layout;
  layout.common.owner = 0x30;
  // The old handle stands twice with another one between, so the list must be rewritten at each
  // occurrence and keep its order and length: 0x30, 1, 0x30 becomes 0x99, 1, 0x99.
  layout.common.reactors = {0x30, 1, 0x30};
  layout.viewports = {0x30};
  layout.plot.shade_plot_handle = 0x30;
  // Only texts under group 333 are read as handles. "+30" parses as hexadecimal 0x30 with an
  // optional plus sign and comes back as "99"; "zz" is no number and "+" has no digits, so both
  // stay. The last text would parse, but its group is 1.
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

  // A 333 text that names a moved handle is written anew in upper-case
  // hexadecimal without leading zeros; a minus sign or a bare sign is not a
  // handle and stays.
  const HandleMap letters{{0x30, 0xABC}};
  Layout lettered;
  // "+0030" and "30" both parse to 0x30 and so both become "ABC"; the sign and the zeros of the
  // first are lost because the text is formatted from the new number, not edited.
  lettered.extra_pairs = {{333, "+0030"}, {333, "30"}, {333, "-30"}, {333, "-"}, {333, ""}};
  CadObject lettered_object = lettered;
  remap_object_handles(lettered_object, letters);
  const auto& pairs = lettered_object.as<Layout>()->extra_pairs;
  EXPECT_EQ(pairs[0].second, "ABC");
  EXPECT_EQ(pairs[1].second, "ABC");
  EXPECT_EQ(pairs[2].second, "-30");
  EXPECT_EQ(pairs[3].second, "-");
  EXPECT_EQ(pairs[4].second, "");

  // This record is passed to remap_handles directly, without a CadObject around it, and its own
  // handle is rewritten along with the references it holds.
  VisibilityParameterRecord record;
  record.handle = 0x30;
  // The value is a variant, and the alternative it holds decides: an int32_t equal to an old
  // handle is still a number. The HandleValue with the same bits a few lines further down does
  // change.
  record.value = int32_t{0x30};
  record.entities = {0x30};
  // A state carries a name and two handle lists; the check below reads the first list.
  record.states = {{"S", {0x30}, {0x30}}};
  remap_handles(record, map);
  EXPECT_EQ(record.handle, 0x99u);
  EXPECT_EQ(std::get<int32_t>(record.value), 0x30);  // an integer, not a handle
  EXPECT_EQ(record.states[0].nodes, std::vector<uint64_t>{0x99});
  TypedValue handle_value = HandleValue{0x30};
  remap_typed_value(map, handle_value);
  EXPECT_EQ(std::get<HandleValue>(handle_value).value, 0x99u);

  XRecord xrecord;
  // The three items carry the same digits as a handle, an integer and a text. The handle must move
  // and the integer must not, which shows that the kind of the value counts and not its digits.
  xrecord.items = {{330, HandleValue{0x30}}, {90, int32_t{0x30}}, {1, std::string("30")}};
  CadObject x = xrecord;
  remap_object_handles(x, map);
  EXPECT_EQ(std::get<HandleValue>(x.as<XRecord>()->items[0].value).value, 0x99u);
  EXPECT_EQ(std::get<int32_t>(x.as<XRecord>()->items[1].value), 0x30);
  // An XRECORD that keeps the record it was read as is marked changed once a
  // handle it names moves, and only then; so is one whose handle changes.
  for (const std::uint64_t reference : {std::uint64_t{0x30}, std::uint64_t{0x31}}) {
    // A fresh record is built in each pass, because the modified flag stays set once raised and
    // would otherwise carry over from the pass with 0x30 to the one with 0x31.
    XRecord kept;
    kept.references = {reference};
    // An empty source record is enough here: its presence makes this a record kept as read, for
    // which a change must be noted.
    kept.stored_record = std::make_shared<SourceRecord>();
    CadObject k = kept;
    remap_object_handles(k, map);
    // 0x30 is in the map, so the flag must be up after the call; 0x31 is not, so nothing moved and
    // the flag must still be down.
    EXPECT_EQ(k.as<XRecord>()->modified, reference == 0x30) << reference;
    // In the pass with 0x31 the flag is still down at this point, so it is this change of the
    // object's own handle that raises it.
    k.set_handle(0x50);
    EXPECT_TRUE(k.as<XRecord>()->modified);
  }
  // The same holds for a new owner; setting the owner it has changes nothing.
  {
    XRecord kept;
    kept.common.owner = 0x40;
    kept.stored_record = std::make_shared<SourceRecord>();
    CadObject k = kept;
    // The unchanged owner has to be set first. After a real change the flag is up, and a needless
    // raise by this call could no longer be seen.
    k.set_owner(0x40);
    EXPECT_FALSE(k.as<XRecord>()->modified);
    k.set_owner(0x41);
    EXPECT_TRUE(k.as<XRecord>()->modified);
    EXPECT_EQ(k.owner(), 0x41u);
  }

  DictionaryWithDefault with_default;
  with_default.entries = {{"Normal", 0x30}};
  // The default entry is a member of its own beside the entry list, so rewriting the list alone
  // would leave it at 0x30.
  with_default.default_entry = 0x30;
  CadObject d = with_default;
  remap_object_handles(d, map);
  EXPECT_EQ(d.as<DictionaryWithDefault>()->default_entry, 0x99u);

  Field field;
  // The field's own handle is given a value that the map does hold. That it stays 0x30 therefore
  // shows it was left out on purpose and not merely absent from the map.
  field.common.handle = 0x30;
  field.value = HandleValue{0x30};
  // Child values are typed values under a key and are treated like any other: this one holds a
  // handle and follows the map.
  field.child_values = {{"k", HandleValue{0x30}}};
  remap_field_handles(field, map);
  EXPECT_EQ(field.common.handle, 0x30u);  // its own handle is the linking's business
  EXPECT_EQ(std::get<HandleValue>(field.child_values[0].second).value, 0x99u);

  MiscObject buffer;
  buffer.kind = MiscObject::Kind::IdBuffer;
  // Two equal entries must both be rewritten and both be kept; the list is not reduced to distinct
  // handles.
  buffer.handles = {0x30, 0x30};
  CadObject b = buffer;
  remap_object_handles(b, map);
  EXPECT_EQ(b.as<MiscObject>()->handles, (std::vector<uint64_t>{0x99, 0x99}));

  // Zero has no entry in the map, so the lookup finds nothing and the null reference stays null.
  uint64_t zero = 0;
  remap_handle(map, zero);
  EXPECT_EQ(zero, 0u);
}

// The format record's five references and each further border's reference,
// through the map; absent ones stay absent and unmapped ones keep their value.
TEST(HandleRemap, CellStyleFormatRecord) {
  // The second entry maps 0x31 to itself. Together with 0x40, which has no entry, it covers both
  // ways a present reference can end with its old value: found but equal, and not found.
  HandleMap map{{0x30, 0x99}, {0x31, 0x31}};
  TableFormat format;
  format.text_style = 0x30;
  format.top_border.line_type = 0x31;
  format.right_border.line_type = 0x30;
  format.bottom_border.line_type = 0x40;
  // The two further borders are stored under the numbers 16 and 32 and start without a line type.
  // Only the first receives one, so the second shows that an absent reference is not turned into a
  // present one.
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
  // Rewriting goes through the existing borders and must not add or drop any.
  ASSERT_EQ(format.extra_borders.size(), 2u);
}

// Table content nests its references several levels deep: table, rows, cells, contents and
// attributes, with formats at several of these levels. One old handle is placed at each level, so
// a walk that stops early leaves a 0x30 behind.
TEST(HandleRemap, TypedTableContentReferences) {
  HandleMap map{{0x30, 0x99}};
  TableContentData data;
  // The zero keeps its place in the list, so the positions of the other handles do not shift.
  data.object_handles = {0x30, 0};
  data.table_style = 0x30;
  TableFormat format;
  format.text_style = 0x30;
  format.top_border.line_type = 0x30;
  format.extra_borders = {{16, GridFormat{}}};
  format.extra_borders[0].format.line_type = 0x30;
  // The format is copied into the table, and later into a cell and a column. Each copy holds its
  // own references and must be rewritten separately.
  data.table_format = format;
  TableRow row;
  row.cells.resize(1);
  TableContentCell& cell = row.cells[0];
  cell.data_link = 0x30;
  cell.geometry_object = 0x30;
  cell.custom_items = {{"k", CellValue{}}};
  // The item's value starts without a handle; setting the optional member here is what gives the
  // custom item a reference to rewrite.
  cell.custom_items[0].value.object_handle = 0x30;
  cell.contents.resize(1);
  cell.contents[0].block_record = 0x30;
  // This handle is not in the map, unlike its neighbour block_record, and must stay present with
  // its value 0x31.
  cell.contents[0].field = 0x31;
  cell.contents[0].attributes = {{0x30, "v", 1}};
  // A content has a format of its own besides that of its cell, so it needs a check of its own as
  // well.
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

// The kept group pairs of a record read without a typed reader (sub-kind 0)
// follow the map; the sub-kinds whose records hold no references keep their
// data as it is.
TEST(HandleRemap, KeptPairsFollowAndReferenceFreeSubKindsStay) {
  const HandleMap map{{0x30, 0x99}};
  // The same three items go into every case. The first is a text, the second a handle in the map,
  // and the third an integer with the same bits that must stay whatever the sub-kind.
  const std::vector<DataItem> items{{100, std::string("AcDbThing")}, {330, HandleValue{0x30}}, {90, int32_t{0x30}}};
  // The flag follows says whether the sub-kind keeps references in its group pairs. The same
  // number may mean different things in the two families, so the family is part of each case.
  struct Case {
    bool associative;
    uint8_t sub_kind;
    bool follows;
  };
  // In both families the sub-kinds 0 and 1 must have their pairs rewritten. The associative 8 and
  // 18 and the evaluation 31 and 45 must keep theirs, even though the test places a mapped handle
  // in them.
  for (const Case& c : {Case{true, 0, true}, Case{true, 1, true}, Case{true, 8, false}, Case{true, 18, false},
                        Case{false, 0, true}, Case{false, 1, true}, Case{false, 31, false}, Case{false, 45, false}}) {
    // The return type is spelled out because the two branches return different classes; each is
    // converted to a CadObject on the way out.
    CadObject object = [&]() -> CadObject {
      if (c.associative) {
        AssociativeObject a;
        a.sub_kind = c.sub_kind;
        a.data.items = items;
        return a;
      }
      BlockEvaluationObject b;
      b.sub_kind = c.sub_kind;
      b.data.items = items;
      return b;
    }();
    remap_object_handles(object, map);
    const GenericData& data =
        c.associative ? object.as<AssociativeObject>()->data : object.as<BlockEvaluationObject>()->data;
    // The sub-kind is an uint8_t, which a stream prints as a character; the conversion to int
    // makes a failure show the number.
    SCOPED_TRACE(::testing::Message() << (c.associative ? "associative " : "evaluation ") << int(c.sub_kind));
    EXPECT_EQ(std::get<HandleValue>(data.items[1].value).value, c.follows ? 0x99u : 0x30u);
    EXPECT_EQ(std::get<int32_t>(data.items[2].value), 0x30);
  }

  // A solid-history node's value follows when it is of the handle kind only.
  for (const bool handle_kind : {true, false}) {
    BlockEvaluationObject node;
    node.sub_kind = BlockEvaluationObject::kShHistoryNode;
    // The history node is an optional part of the object and has to exist before its members can
    // be set.
    node.history_node = ShHistoryNode{};
    node.history_node->node_kind = 1;
    if (handle_kind) {
      // The width of the payload tells the kinds apart: a 64-bit value is a handle and becomes
      // 0x99, while the 32-bit value in the other branch is a number and stays 0x30.
      node.history_node->value.payload = uint64_t{0x30};
    } else {
      node.history_node->value.payload = uint32_t{0x30};
    }
    CadObject object = node;
    remap_object_handles(object, map);
    const auto& payload = object.as<BlockEvaluationObject>()->history_node->value.payload;
    if (handle_kind) {
      EXPECT_EQ(std::get<uint64_t>(payload), 0x99u);
    } else {
      EXPECT_EQ(std::get<uint32_t>(payload), 0x30u);
    }
  }
}

// One reference per kind of object: each follows the map.
TEST(HandleRemap, EachKindRewritesItsReferences) {
  const HandleMap map{{0x30, 0x99}};
  // A case holds a complete object and a function that reads one reference back from it. All cases
  // can then share one loop although each class keeps its reference in another member.
  struct Case {
    const char* what;
    CadObject object;
    // A std::function is used because some of the readers below capture helper lambdas and could
    // not be stored as plain function pointers.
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
  CadTableStyle owning_table_style;
  owning_table_style.style_handle = 0x30;
  CadTableStyle table_cell_style;
  // The cell style is optional, so emplace creates it first and its text style is then set in the
  // same statement.
  table_cell_style.table_cell_style.emplace().text_style = 0x30;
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
  // A constraint parameter of the last numbered kind keeps its references too.
  BlockEvaluationObject constraint;
  constraint.sub_kind = 48;
  constraint.data.handles = {0x30};
  SortEntsTable sort_table;
  sort_table.block_record = 0x30;
  // Each pair has the old handle on one side and an unmapped one on the other. This tests both
  // sides separately and lets a swapped or reordered pair be seen in the check after the loop.
  sort_table.entries = {{0x30, 0x31}, {0x31, 0x30}};
  MLeaderStyle leader_style;
  // The assignment runs from right to left, so all four optional references end up present with
  // the same old handle; the case table reads each of them on its own.
  leader_style.leader_line_type = leader_style.arrow_head = leader_style.text_style = leader_style.block_content = 0x30;
  MiscObject grid_map;
  grid_map.kind = MiscObject::Kind::CellStyleMap;
  grid_map.cell_styles.resize(1);
  MapCellStyleData grid_data;
  // Only the second of two grid formats gets a reference, so the rewrite has to go past the first
  // one, which has none.
  grid_data.grid_formats.resize(2);
  grid_data.grid_formats[1].linetype_handle = 0x30;
  grid_map.cell_styles[0].map_data = grid_data;
  // DATATABLE cells are handles for the cell types 5 to 9 only.
  ExtendedObject data_table;
  data_table.data_table.emplace();
  // The types lie on both sides of each limit: 4 and 10 are just outside, 5 and 9 are the first
  // and last handle types. They become the columns 0 to 3 in this order, and the checks address
  // them by that position.
  for (int32_t type : {4, 5, 9, 10}) {
    DataTableColumn column;
    column.value_type = type;
    // Each column gets the same cell value, so only the column's type can make the difference
    // between 0x30 and 0x99 afterwards.
    column.cells = {0x30};
    data_table.data_table->columns.push_back(column);
  }
  // Reads the first cell of a column given by position. Case functions capture this helper by
  // reference, so it has to stay alive as long as the case table does.
  const auto cell = [](const CadObject& o, size_t column) {
    return o.as<ExtendedObject>()->data_table->columns[column].cells[0];
  };
  ObjectContextData hatch_view;
  HatchContextData hatch_data;
  hatch_data.view = 0x30;
  hatch_view.payload = hatch_data;
  ObjectContextData leader_context;
  MLeaderContextRecord leader_record;
  leader_record.context.roots.resize(1);
  // Two lines are made and only the second is filled, so that a walk handling just the first line
  // of a root is noticed.
  leader_record.context.roots[0].lines.resize(2);
  leader_record.context.roots[0].lines[1].linetype_handle = 0x30;
  leader_record.context.roots[0].lines[1].arrowhead_handle = 0x30;
  leader_record.context.text_style_handle = 0x30;
  leader_record.context.block_handle = 0x30;
  leader_context.payload = leader_record;
  // The return type is written as a reference; without it the lambda would return a copy of the
  // whole record. The result points into the given object and is valid only while that object
  // lives.
  const auto leader_of = [](const CadObject& o) -> const MLeaderContextRecord& {
    return std::get<MLeaderContextRecord>(o.as<ObjectContextData>()->payload);
  };
  // Goes one level further than the helper before it, to the second line of the first root, which
  // is the one that holds the references.
  const auto leader_line = [](const CadObject& o) -> const MultiLeaderLine& {
    return std::get<MLeaderContextRecord>(o.as<ObjectContextData>()->payload).context.roots[0].lines[1];
  };
  Layout layout;
  layout.block_record = layout.last_active_viewport = layout.base_ucs = layout.named_ucs = 0x30;
  TableContent table_content;
  table_content.first_handle = table_content.last_handle = 0x30;
  BlockEvaluationObject history;
  history.sub_kind = BlockEvaluationObject::kShHistory;
  // The first member is the graph's handle and must follow the map; the second is the number 4.
  history.history = ShHistory{0x30, 4};
  BlockEvaluationObject graph;
  graph.sub_kind = BlockEvaluationObject::kEvaluationGraph;
  graph.graph = EvalGraph{};
  graph.graph->nodes.resize(1);
  graph.graph->nodes[0].handle = 0x30;

  // Each row stores its own copy of the object. Objects with several references, such as the
  // layout and the leader style, can therefore appear in several rows without one row depending on
  // another.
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
      {"table style handle", owning_table_style,
       [](const CadObject& o) { return o.as<CadTableStyle>()->style_handle; }},
      {"table cell style text style",
       table_cell_style,
       [](const CadObject& o) { return o.as<CadTableStyle>()->table_cell_style->text_style.value_or(0); }},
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
      {"constraint parameter 48", constraint,
       [](const CadObject& o) { return o.as<BlockEvaluationObject>()->data.handles[0]; }},
      {"sort table block record", sort_table, [](const CadObject& o) { return o.as<SortEntsTable>()->block_record; }},
      {"sort entry entity", sort_table, [](const CadObject& o) { return o.as<SortEntsTable>()->entries[0].first; }},
      {"sort entry sort handle", sort_table,
       [](const CadObject& o) { return o.as<SortEntsTable>()->entries[1].second; }},
      {"leader style line type", leader_style,
       [](const CadObject& o) { return o.as<MLeaderStyle>()->leader_line_type.value_or(0); }},
      {"leader style arrow head", leader_style,
       [](const CadObject& o) { return o.as<MLeaderStyle>()->arrow_head.value_or(0); }},
      {"leader style text style", leader_style,
       [](const CadObject& o) { return o.as<MLeaderStyle>()->text_style.value_or(0); }},
      {"leader style block", leader_style,
       [](const CadObject& o) { return o.as<MLeaderStyle>()->block_content.value_or(0); }},
      {"cell style grid line type", grid_map,
       [](const CadObject& o) { return o.as<MiscObject>()->cell_styles[0].map_data->grid_formats[1].linetype_handle; }},
      {"data table type 5 cell", data_table, [&](const CadObject& o) { return cell(o, 1); }},
      {"data table type 9 cell", data_table, [&](const CadObject& o) { return cell(o, 2); }},
      {"hatch view context", hatch_view,
       [](const CadObject& o) { return std::get<HatchContextData>(o.as<ObjectContextData>()->payload).view; }},
      {"leader context line type", leader_context,
       [&](const CadObject& o) { return leader_line(o).linetype_handle.value_or(0); }},
      {"leader context arrowhead", leader_context,
       [&](const CadObject& o) { return leader_line(o).arrowhead_handle.value_or(0); }},
      {"leader context text style", leader_context,
       [&](const CadObject& o) { return leader_of(o).context.text_style_handle.value_or(0); }},
      {"leader context block", leader_context,
       [&](const CadObject& o) { return leader_of(o).context.block_handle.value_or(0); }},
      {"layout block record", layout, [](const CadObject& o) { return o.as<Layout>()->block_record; }},
      {"layout last viewport", layout, [](const CadObject& o) { return o.as<Layout>()->last_active_viewport; }},
      {"layout base UCS", layout, [](const CadObject& o) { return o.as<Layout>()->base_ucs; }},
      {"layout named UCS", layout, [](const CadObject& o) { return o.as<Layout>()->named_ucs; }},
      {"table content first", table_content,
       [](const CadObject& o) { return o.as<TableContent>()->first_handle.value_or(0); }},
      {"table content last", table_content,
       [](const CadObject& o) { return o.as<TableContent>()->last_handle.value_or(0); }},
      {"shape history graph", history,
       [](const CadObject& o) { return o.as<BlockEvaluationObject>()->history->graph; }},
      {"evaluation graph node",
       graph,
       [](const CadObject& o) { return o.as<BlockEvaluationObject>()->graph->nodes[0].handle; }},
  };
  for (const Case& c : cases) {
    // The table is constant and the renumbering changes its argument, so each case works on a
    // fresh copy.
    CadObject object = c.object;
    remap_object_handles(object, map);
    // Optional references are read with value_or(0), so one that was lost in the rewrite shows up
    // as 0 and fails here like one that was not rewritten.
    EXPECT_EQ(c.reference(object), 0x99u) << c.what;
  }
  // The sort entries keep their pairing, and cells of the other types stay.
  CadObject sorted = sort_table;
  remap_object_handles(sorted, map);
  // The pairs 0x30, 0x31 and 0x31, 0x30 must become 0x99, 0x31 and 0x31, 0x99 in this order. The
  // list is not sorted again by the new handles.
  EXPECT_EQ(sorted.as<SortEntsTable>()->entries,
            (std::vector<std::pair<uint64_t, uint64_t>>{{0x99, 0x31}, {0x31, 0x99}}));
  CadObject table = data_table;
  remap_object_handles(table, map);
  // Columns 0 and 3 have the types 4 and 10, for which a cell is not a handle even when its value
  // is found in the map.
  EXPECT_EQ(cell(table, 0), 0x30u);
  EXPECT_EQ(cell(table, 3), 0x30u);
}

// Typed reads keep everything in the shared typed record (the group-coded data
// stays empty): renumbering rewrites its references in a copy and keeps the rest.
TEST(HandleRemap, TypedRecordsAreRewrittenAndKept) {
  const HandleMap map{{0x30, 0x99}};
  AssocActionData action;
  action.owning_network = 0x30;
  action.status = 7;
  // Each dependency pairs a handle with an ownership flag. The flag must survive the rewrite, and
  // the second handle is not in the map.
  action.dependencies = {{0x30, true}, {0x31, false}};
  AssocValueParam param;
  // Each value has two places for a reference: the typed value and its input handle. The first
  // combines a number with a mapped input, and the second a 64-bit handle value with a zero input,
  // so either place has to be rewritten independently of the other.
  param.values = {{{90, std::int32_t{0x30}}, 0x30}, {{330, std::uint64_t{0x30}}, 0}};
  action.value_parameters = {param};
  AssociativeObject associative;
  associative.sub_kind = 5;
  // The record is constant and shared, so copying the object copies only the pointer. A local
  // pointer is kept to look at the original record after the renumbering.
  const auto shared = std::make_shared<const AssocRecord>(AssocRecord{action});
  associative.record = shared;
  CadObject object = associative;
  remap_object_handles(object, map);
  const auto& record = object.as<AssociativeObject>()->record;
  // A failed assertion ends the test here, before the pointer is followed in the next line.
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
  // A count stored beside the references, which must arrive unchanged in the rewritten record.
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
  // The first member is the column's type: 3 holds no handles, 5 does. Both cells then get 0x30,
  // and only the one in the second column may become 0x99.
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

// A dynamic-block object read with its typed record keeps its references
// there (its group-coded data is empty), and the writers write that record:
// the record's handles follow the map, its numbers do not, and the record
// shared with other copies stays as read.
TEST(HandleRemap, DynamicBlockTypedRecordsFollowTheMap) {
  // Two entries with different targets make it visible when one reference is written with the
  // value meant for another.
  const HandleMap map{{0x30, 0x99}, {0x31, 0x9A}};
  // Wraps one typed record in an evaluation object of the given sub-kind. The data is moved into a
  // constant shared record, as the object expects it, and the group-coded data is left alone.
  const auto typed_object = [](std::uint8_t sub_kind, DynamicBlockData data) {
    BlockEvaluationObject object = BlockEvaluationObject::make("", "");
    object.sub_kind = sub_kind;
    object.typed.record = std::make_shared<const DynamicBlockData>(std::move(data));
    return object;
  };
  // Returns a reference into the object's record, so the argument has to be a named object that
  // outlives the use of the result. std::get throws if the record holds something other than a
  // block body.
  const auto body_after = [&](const CadObject& object) -> const DynamicBlockBody& {
    return std::get<DynamicBlockBody>(object.as<BlockEvaluationObject>()->typed.record->record);
  };

  // Move action (sub-kind 32): the expression's handle value and the selection.
  MoveAction move;
  move.action.element.expr.value = HandleValue{0x30};
  // Covers a repeated handle, one missing from the map and both mapped ones: 0x30, 0x32, 0x31,
  // 0x30 becomes 0x99, 0x32, 0x9A, 0x99.
  move.action.handles = {0x30, 0x32, 0x31, 0x30};
  move.action.ids = {0x30};
  BlockEvaluationObject move_object = typed_object(32, {DynamicBlockBody{move}});
  // Keeps the record as it was before the call, so the last check of this block can see that its
  // first handle is still 0x30.
  const auto shared = move_object.typed.record;
  CadObject moved = move_object;
  remap_object_handles(moved, map);
  const MoveAction& m = std::get<MoveAction>(body_after(moved));
  EXPECT_EQ(std::get<HandleValue>(m.action.element.expr.value).value, 0x99u);
  EXPECT_EQ(m.action.handles, (std::vector<uint64_t>{0x99, 0x32, 0x9A, 0x99}));
  EXPECT_EQ(m.action.ids, std::vector<std::int32_t>{0x30});  // ids are not handles
  EXPECT_EQ(std::get<MoveAction>(std::get<DynamicBlockBody>(shared->record)).action.handles[0], 0x30u);

  // A typed value of another kind whose bits equal an old handle stays.
  LinearGrip grip;
  grip.grip.element.expr.value = std::int32_t{0x30};
  CadObject g = typed_object(6, {DynamicBlockBody{grip}});
  remap_object_handles(g, map);
  EXPECT_EQ(std::get<std::int32_t>(std::get<LinearGrip>(body_after(g)).grip.element.expr.value), 0x30);

  // Oriented grips (linear, alignment): the handle in their grip's expression follows the map.
  const auto oriented_after = [&]<typename G>(G oriented) {
    oriented.grip.element.expr.value = HandleValue{0x31};
    CadObject object = typed_object(6, {DynamicBlockBody{oriented}});
    remap_object_handles(object, map);
    return std::get<HandleValue>(std::get<G>(body_after(object)).grip.element.expr.value).value;
  };
  EXPECT_EQ(oriented_after(LinearGrip{}), 0x9Au);
  EXPECT_EQ(oriented_after(AlignmentGrip{}), 0x9Au);

  // User parameter (21): two typed values and one handle.
  UserParameter user;
  user.parameter.element.expr.value = HandleValue{0x30};
  // The parameter's expression and its own value receive different handles, so the two typed
  // values cannot be confused: they must become 0x99 and 0x9A.
  user.value = HandleValue{0x31};
  user.handle330 = 0x30;
  CadObject u = typed_object(21, {DynamicBlockBody{user}});
  remap_object_handles(u, map);
  const UserParameter& up = std::get<UserParameter>(body_after(u));
  EXPECT_EQ(std::get<HandleValue>(up.parameter.element.expr.value).value, 0x99u);
  EXPECT_EQ(std::get<HandleValue>(up.value).value, 0x9Au);
  EXPECT_EQ(up.handle330, 0x99u);

  // Stretch (38) and polar stretch (39): the frame's handle entries, not its id entries.
  StretchAction stretch;
  stretch.action.handles = {0x31};
  stretch.handle_entries = {{0x30, 0, {1}}};
  // The entry's member is called handle as well, but in this list it is an id. It has the same
  // value as the mapped handle in the list before it and must still be 0x30 afterwards.
  stretch.id_entries = {{0x30, 7, {0}}};
  CadObject st = typed_object(38, {DynamicBlockBody{stretch}});
  remap_object_handles(st, map);
  const StretchAction& sa = std::get<StretchAction>(body_after(st));
  EXPECT_EQ(sa.action.handles, std::vector<uint64_t>{0x9A});
  EXPECT_EQ(sa.handle_entries[0].handle, 0x99u);
  EXPECT_EQ(sa.id_entries[0].handle, 0x30u);
  PolarStretchAction polar;
  // This action keeps its handles directly in the record, while the stretch action keeps them in
  // its action part, so the two are rewritten at different places.
  polar.handles = {0x30};
  polar.handle_entries = {{0x31, 0, {}}};
  CadObject ps = typed_object(39, {DynamicBlockBody{polar}});
  remap_object_handles(ps, map);
  EXPECT_EQ(std::get<PolarStretchAction>(body_after(ps)).handles, std::vector<uint64_t>{0x99});
  EXPECT_EQ(std::get<PolarStretchAction>(body_after(ps)).handle_entries[0].handle, 0x9Au);

  // Constraint parameter (24): the typed value, then one handle.
  AngularConstraintParameter angular;
  // The expression and the single handle use the two different map entries, which shows each is
  // looked up on its own.
  angular.parameter.element.expr.value = HandleValue{0x31};
  angular.handle330 = 0x30;
  CadObject ac = typed_object(24, {DynamicBlockBody{angular}});
  remap_object_handles(ac, map);
  const auto& acp = std::get<AngularConstraintParameter>(body_after(ac));
  EXPECT_EQ(std::get<HandleValue>(acp.parameter.element.expr.value).value, 0x9Au);
  EXPECT_EQ(acp.handle330, 0x99u);

  // Evaluation graph (55): every node's object.
  EvaluationGraph graph;
  // The second node refers to 0x33, which the map does not hold, so one node is rewritten and its
  // neighbour stays within the same list.
  graph.nodes = {EvaluationGraphNode{}, EvaluationGraphNode{}};
  graph.nodes[0].object = 0x30;
  graph.nodes[1].object = 0x33;
  CadObject eg = typed_object(55, {DynamicBlockBody{graph}});
  remap_object_handles(eg, map);
  EXPECT_EQ(std::get<EvaluationGraph>(body_after(eg)).nodes[0].object, 0x99u);
  EXPECT_EQ(std::get<EvaluationGraph>(body_after(eg)).nodes[1].object, 0x33u);

  // Visibility parameter (22), as an evaluation object and as its own kind.
  VisibilityParameter visibility;
  visibility.entities = {0x30};
  // A state has two handle lists, and each is filled so that both have to be rewritten: 0x31, 0x30
  // becomes 0x9A, 0x99 with the order kept, and the second list becomes 0x9A.
  visibility.states = {{"A", {0x31, 0x30}, {0x31}}};
  CadObject vp = typed_object(22, {DynamicBlockBody{visibility}});
  remap_object_handles(vp, map);
  const VisibilityParameter& v = std::get<VisibilityParameter>(body_after(vp));
  EXPECT_EQ(v.entities, std::vector<uint64_t>{0x99});
  EXPECT_EQ(v.states[0].entities, (std::vector<uint64_t>{0x9A, 0x99}));
  EXPECT_EQ(v.states[0].second_handles, std::vector<uint64_t>{0x9A});
  BlockVisibilityParameter parameter;
  // The same body is placed in another object class with a typed record of its own, which must be
  // rewritten in the same way as in an evaluation object.
  parameter.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody{visibility}});
  CadObject bvp = parameter;
  remap_object_handles(bvp, map);
  const VisibilityParameter& pv = std::get<VisibilityParameter>(
      std::get<DynamicBlockBody>(bvp.as<BlockVisibilityParameter>()->typed.record->record));
  EXPECT_EQ(pv.states[0].entities, (std::vector<uint64_t>{0x9A, 0x99}));

  // Solid histories: the root's graph (56); a node's expression value and material (57).
  CadObject root = typed_object(56, {ShHistoryRoot{0, 0, 0x30, 4, false, false}});
  remap_object_handles(root, map);
  EXPECT_EQ(std::get<ShHistoryRoot>(root.as<BlockEvaluationObject>()->typed.record->record).handle, 0x99u);
  SolidHistoryPrimitive node;
  // A history node keeps its references in its header: a typed expression value and a material
  // handle, each given a different old handle.
  node.header.expression.value = HandleValue{0x31};
  node.header.material = 0x30;
  CadObject n = typed_object(57, {node});
  remap_object_handles(n, map);
  const auto& nodeout = std::get<SolidHistoryPrimitive>(n.as<BlockEvaluationObject>()->typed.record->record);
  EXPECT_EQ(std::get<HandleValue>(nodeout.header.expression.value).value, 0x9Au);
  EXPECT_EQ(nodeout.header.material, 0x99u);
}

// Handles that all fall into one bucket under the identity hash spread out.
TEST(HandleRemap, MapsHashWithTheirOwnKeys) {
  // Each map carries its own key for hashing, so two maps give different hashes for the same
  // handle. Code must not rely on an iteration order that is the same from one map to the next.
  HandleMap first;
  HandleMap second;
  EXPECT_NE(first.hash_function()(0x30), second.hash_function()(0x30));
  // Reserving first means that no rehash happens while the 1000 handles go in, so the bucket count
  // read next stays the right one for building the keys.
  first.reserve(1000);
  const uint64_t buckets = first.bucket_count();
  // Every key is a multiple of the bucket count. With an identity hash and a modulo, i * buckets
  // would give bucket 0 for all 1000 keys and turn each lookup into a walk along one long chain.
  for (uint64_t i = 1; i <= 1000; ++i) first.emplace(i * buckets, i);
  std::size_t fullest = 0;
  for (std::size_t b = 0; b < first.bucket_count(); ++b) fullest = std::max(fullest, first.bucket_size(b));
  // The limit leaves room for chance collisions and is still far below the 1000 entries that one
  // bucket would hold in the case this guards against.
  EXPECT_LT(fullest, 16u);
}

namespace {

// Expands over the indices of the object variant and adds one default-built object per
// alternative, in the variant's order. A kind added to the variant is covered by the test below
// without a change here.
template <std::size_t... I>
std::vector<CadObject> one_object_of_each_kind(std::index_sequence<I...>) {
  std::vector<CadObject> objects;
  (objects.push_back(CadObject(std::variant_alternative_t<I, CadObjectData>{})), ...);
  return objects;
}

}  // namespace

// The owner of every kind follows the map; the reactors and the extension
// dictionary follow it too, but for the kinds whose owner alone is rewritten.
TEST(HandleRemap, CommonMembersOfEveryKind) {
  // Owner, reactors and extension dictionary each get a map entry of their own, so a value that
  // lands in the wrong member is noticed.
  const HandleMap map{{0x30, 0x99}, {0x31, 0x9A}, {0x32, 0x9B}};
  // For these kinds the reactors and the extension dictionary are expected to keep their old
  // handles. Any kind not listed must have all three rewritten, so a new kind with the narrower
  // treatment has to be added here.
  const std::set<ObjectKind> owner_only = {ObjectKind::MLineStyle,
                                           ObjectKind::DictionaryVariable,
                                           ObjectKind::PlaceHolder,
                                           ObjectKind::DictionaryWithDefault,
                                           ObjectKind::BlockVisibilityParameter,
                                           ObjectKind::Field,
                                           ObjectKind::FieldList};
  std::vector<CadObject> objects =
      one_object_of_each_kind(std::make_index_sequence<std::variant_size_v<CadObjectData>>{});
  for (CadObject& object : objects) {
    const int kind = static_cast<int>(object.kind());
    const bool all = !owner_only.contains(object.kind());
    object.set_owner(0x30);
    // Kinds without reactors give a null pointer and are skipped. The 7 is not in the map and must
    // stay behind the rewritten or kept first entry.
    if (auto* reactors = object.reactors_mut()) *reactors = {0x31, 7};
    if (auto* dictionary = object.extension_dictionary_mut()) *dictionary = 0x32;
    remap_object_handles(object, map);
    EXPECT_EQ(object.owner(), 0x99u) << "kind " << kind;
    if (const auto* reactors = object.reactors()) {
      // For a kind that is fully rewritten the list is 0x9A, 7; for an owner-only kind it is still
      // 0x31, 7.
      EXPECT_EQ(*reactors, (std::vector<uint64_t>{all ? 0x9Au : 0x31u, 7})) << "kind " << kind;
    }
    if (const auto* dictionary = object.extension_dictionary()) {
      EXPECT_EQ(*dictionary, std::optional<uint64_t>(all ? 0x9B : 0x32)) << "kind " << kind;
    }
  }
}

// Every reference member of each typed extended record follows the map and
// every other member stays: the record built with old handles, once remapped,
// equals the one built with the new handles.
TEST(HandleRemap, ExtendedRecordsRewriteEveryReference) {
  // The six entries keep the same distance between old and new handle, so h + i built on 0x30 maps
  // exactly to h + i built on 0x99, for i from 0 to 5. A builder that used a larger offset would
  // find no entry.
  const HandleMap map{{0x30, 0x99}, {0x31, 0x9A}, {0x32, 0x9B}, {0x33, 0x9C}, {0x34, 0x9D}, {0x35, 0x9E}};
  // Handles 0x30 + i become 0x99 + i; the base is 0x30 before, 0x99 after.
  const auto check = [&map](const char* what, auto make) {
    using Body = decltype(make(0));
    ExtendedObject extended;
    // The builder is called twice, with the old base here and with the new base for the
    // comparison. A missed reference stays at 0x30 + i, and a number wrongly taken for a handle
    // moves away from its fixed value; either breaks the equality.
    extended.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{make(0x30)});
    CadObject object = extended;
    remap_object_handles(object, map);
    // A failed assertion leaves only this lambda, so the checks of the other record types still
    // run.
    ASSERT_TRUE(object.as<ExtendedObject>()->record) << what;
    EXPECT_TRUE(std::get<Body>(object.as<ExtendedObject>()->record->body) == make(0x99)) << what;
  };
  check("spatial index", [](uint64_t h) { SpatialIndex v; v.julian_day = 0x30; v.handles = {h, h + 1}; return v; });
  check("view selection set", [](uint64_t h) { SyModelSpaceViewSelSet v; v.class_version = 0x31; v.handles = {h + 2}; return v; });
  check("section manager", [](uint64_t h) { SectionManager v; v.sections = {h, h + 3}; return v; });
  check("partial viewing index", [](uint64_t h) {
         PartialViewingIndex v;
         v.entries = {{{}, {}, h}, {{}, {}, h + 1}};
         // The coordinates equal the old handles 0x30, 0x31 and 0x32 in decimal, and as plain
         // numbers they must not be changed.
         v.entries[0].extents_max = Vector3{48, 49, 50};
         return v;
       });
  check("light list", [](uint64_t h) { LightList v; v.lights = {{"Sun", h}, {"Spot", h + 4}}; return v; });
  check("section settings", [](uint64_t h) {
         SectionSettings v;
         v.types.resize(2);
         // References sit in both section types: the first has a source list and a destination,
         // the second a destination only.
         v.types[0].sources = {h, h + 1};
         v.types[0].destination_block = h + 2;
         v.types[1].section_type = 0x30;
         v.types[1].destination_block = h + 3;
         return v;
       });
  check("rapid render environment", [](uint64_t h) { RapidRtRenderEnvironment v; v.class_version = 0x30; v.secondary_background = h + 1; return v; });
  check("skylight background", [](uint64_t h) { SkylightBackground v; v.sun = h + 5; return v; });
  check("curve path", [](uint64_t h) { CurvePath v; v.curve = h + 2; return v; });
  check("view source manager", [](uint64_t h) { ViewRepSourceMgr v; v.handle = h + 3; v.word = 0x30; return v; });
  check("motion path", [](uint64_t h) {
         MotionPath v;
         v.camera_path = h;
         v.target_path = h + 1;
         v.view = h + 2;
         v.frame_count = 0x30;
         return v;
       });
  check("context data manager", [](uint64_t h) {
         ContextDataManager v;
         v.manager = h;
         // Two levels have to be walked: each sub-manager has a handle and a list of named
         // handles. The second one has an empty list, and its own handle must be rewritten all the
         // same.
         v.sub_managers = {{h + 1, {{"A", h + 2}, {"B", h + 3}}}, {h + 4, {}}};
         return v;
       });
  check("sun study", [](uint64_t h) {
         SunStudy v;
         v.page_setup_wizard = h;
         v.view = h + 1;
         v.visual_style = h + 2;
         v.text_style = h + 3;
         v.rows = 0x30;
         return v;
       });
  check("data link", [](uint64_t h) {
         DataLinkRecord v;
         v.custom_data = {{"a", h}, {"b", h + 1}};
         v.owner = h + 2;
         v.update_status = 0x30;
         return v;
       });
  check("detail view style", [](uint64_t h) {
         DetailViewStyle v;
         // The six references take the offsets 0 to 5, one map entry each, so two members
         // exchanged during the rewrite would break the equality.
         v.identifier_style = h;
         v.arrow_symbol = h + 1;
         v.boundary_linetype = h + 2;
         v.label_style = h + 3;
         v.connection_linetype = h + 4;
         v.border_linetype = h + 5;
         v.flags = 0x30;
         return v;
       });
  check("section view style", [](uint64_t h) {
         SectionViewStyle v;
         v.identifier_style = h;
         v.arrow_start = h + 1;
         v.arrow_end = h + 2;
         v.plane_linetype = h + 3;
         v.bend_linetype = h + 4;
         v.label_style = h + 5;
         v.flags = 0x30;
         return v;
       });
  check("view representation", [](uint64_t h) {
         ViewRep v;
         v.value1 = 0x30;  // a number, not a reference
         v.items.resize(1);
         v.items[0].pairs = {{h, true}, {h + 1, false}};
         // The list uses the whole map and ends with a zero, which has no entry and must stay zero
         // at the end of the list.
         v.handles = {h, h + 1, h + 2, h + 3, h + 4, h + 5, 0};
         v.handle340 = h + 1;
         v.handles2 = {h + 2, h + 3};
         v.named_handles = {{"N", {h + 4, h + 5}}};
         v.optional_handle = h;
         v.handle330 = h + 2;
         // The 0x30 inside the optional block is a number and stays; only the third member of its
         // inner entry is a reference.
         v.block = ViewRepOptionalBlock{"B", 0x30, {{1, 2, h + 3}}};
         v.last_handle = h + 4;
         return v;
       });
  check("model space view source", [](uint64_t h) {
         ViewRepModelSpaceSource v;
         v.words = {0x30, 0x31, 0, 0, 0, 0};  // numbers, not references
         v.own_handle = h + 1;
         v.handles = {h + 2, h + 3};
         v.words3 = {0x32, 0};
         v.handle350 = h + 4;
         return v;
       });
}

namespace {

// The parts the associative records share, with their references based at h
// (h + i for the i-th) and their numbers fixed.
AssocActionData assoc_action(uint64_t h) {
  // Builds the part that several records below contain, with references among its dependencies,
  // owned parameters, value parameters and single handles. Calling it with the old and the new
  // base gives the input and the expected result.
  AssocActionData action;
  action.dependencies = {{h, true}, {h + 1, false}};
  action.owned_parameters = {h + 2, h + 3};
  AssocValueParam param;
  param.first_integer = 0x30;
  // The first value is the integer 0x30 with a reference as its input; the second is a reference
  // itself, held as a 64-bit value, with a zero input. Only the references depend on h.
  param.values = {{{90, std::int32_t{0x30}}, h + 4}, {{330, std::uint64_t{h + 5}}, 0}};
  param.trailing_handle = h + 1;
  action.value_parameters = {param};
  action.owning_network = h + 2;
  action.action_body = h + 3;
  action.status = 0x30;
  return action;
}

// Uses the offsets 0 to 4 for its references and the fixed values 0x30 and 0x31 for its two
// numbers, both of which are also keys of the map.
AssocActionParamData assoc_param_data(uint64_t h) {
  AssocActionParamData param;
  param.compound_version = 0x30;
  param.parameters = {h, h + 1};
  param.dependency = h + 2;
  param.second_handle = h + 3;
  param.integer = 0x31;
  param.third_handle = h + 4;
  return param;
}

// Its one reference uses the last offset, so 0x35 has to become 0x9E while the integer beside it
// stays 0x30.
AssocSingleDependencyParam assoc_single(uint64_t h) {
  AssocSingleDependencyParam param;
  param.integer = 0x30;
  param.dependency = h + 5;
  return param;
}

ParamBasedBodyData assoc_body_params(uint64_t h) {
  ParamBasedBodyData body;
  body.parameters = {h + 1, h + 2};
  // Takes the value parameters from the action builder, so the nested values and inputs are tested
  // inside a body as well, without being spelled out again.
  body.value_parameters = assoc_action(h).value_parameters;
  body.fourth_int = 0x30;
  body.trailing_handle = h + 3;
  return body;
}

// Holds one single reference and a list of three; order is a number equal to an old handle and
// must stay.
AssocDependencyData assoc_dependency(uint64_t h) {
  AssocDependencyData dependency;
  dependency.order = 0x30;
  dependency.depended_on = h + 4;
  dependency.handles = {h, h + 1, h + 2};
  return dependency;
}

}  // namespace

// Every reference member of each typed associative record follows the map and
// every other member stays: the record built with old handles, once remapped,
// equals the one built with the new handles.
TEST(HandleRemap, AssocRecordsRewriteEveryReference) {
  const HandleMap map{{0x30, 0x99}, {0x31, 0x9A}, {0x32, 0x9B}, {0x33, 0x9C}, {0x34, 0x9D}, {0x35, 0x9E}};
  // Passes one record through an associative object and returns the shared pointer by value, which
  // keeps the rewritten record alive after the local object is gone.
  const auto remapped = [&map](auto record) {
    AssociativeObject associative;
    associative.record = std::make_shared<const AssocRecord>(AssocRecord{std::move(record)});
    CadObject object = associative;
    remap_object_handles(object, map);
    return object.as<AssociativeObject>()->record;
  };
  const auto check = [&remapped](const char* what, auto make) {
    using Record = decltype(make(0));
    const auto record = remapped(make(0x30));
    ASSERT_TRUE(record) << what;
    // The type to read back is deduced from the builder, so std::get also confirms that the record
    // still holds the same alternative after the rewrite.
    EXPECT_TRUE(std::get<Record>(record->value) == make(0x99)) << what;
  };
  check("action", [](uint64_t h) { return assoc_action(h); });
  check("dependency", [](uint64_t h) { return assoc_dependency(h); });
  check("value dependency", [](uint64_t h) {
    AssocValueDependency v;
    v.dependency = assoc_dependency(h);
    // The dependency's own references and the typed value are separate parts; the value counts as
    // a handle because it is held as a 64-bit integer.
    v.value = {330, std::uint64_t{h + 5}};
    return v;
  });
  check("geometry dependency", [](uint64_t h) {
    AssocGeomDependency v;
    v.dependency = assoc_dependency(h);
    v.geometry_version = 0x30;
    return v;
  });
  check("surface action body", [](uint64_t h) {
    AssocSurfaceActionBody v;
    v.params = assoc_body_params(h);
    v.middle_first = 0x30;
    v.middle_handle = h + 5;
    return v;
  });
  check("network", [](uint64_t h) {
    AssocNetwork v;
    // A network contains a complete action and adds its own lists, so both the inherited part and
    // the lists have to be rewritten.
    v.action = assoc_action(h);
    v.actions = {{h + 4, true}};
    v.owned_actions = {h + 5, h};
    return v;
  });
  check("annotation body", [](uint64_t h) {
    AssocAnnotationBody v;
    v.params = assoc_body_params(h);
    v.version_handle = h + 4;
    v.handle_integer = 0x30;
    v.leaders = {{0x31, h + 5}};
    v.handles = {h, h + 1, h + 2};
    return v;
  });
  check("edge action parameter", [](uint64_t h) {
    AssocEdgeActionParam v;
    v.param = assoc_single(h);
    v.edge = h + 1;
    v.type_code = 0x30;
    return v;
  });
  check("constraint group", [](uint64_t h) {
    ConstraintGroup v;
    v.action = assoc_action(h);
    v.plane = h + 4;
    v.dependencies = {h + 5, h};
    v.next_node_id = 0x30;
    v.nodes.resize(2);
    v.nodes[0].id = 0x31;
    // The first node has a single geometry handle and the second a list, so both forms of a node's
    // body are covered, next to ids and integers that equal old handles.
    v.nodes[0].body.geometry_handle = h + 1;
    v.nodes[0].body.geometry_integer = 0x30;
    v.nodes[1].body.handles = {h + 2, h + 3};
    return v;
  });
  check("variable", [](uint64_t h) {
    AssocVariable v;
    v.action = assoc_action(h);
    v.value = {330, std::uint64_t{h + 4}};
    // In each pair the first member is a number and the second a reference: 0x30 stays and h + 5
    // moves.
    v.pairs = {{0x30, h + 5}};
    return v;
  });
  check("action parameter", [](uint64_t h) { return AssocActionParam{assoc_param_data(h)}; });
  check("path action parameter", [](uint64_t h) { return AssocPathActionParam{assoc_param_data(h), 0x30}; });
  check("object action parameter", [](uint64_t h) { return AssocObjectActionParam{assoc_single(h)}; });
  check("view label action parameter", [](uint64_t h) {
    AssocViewLabelActionParam v;
    v.param = assoc_single(h);
    return v;
  });
  check("array parameters", [](uint64_t h) {
    AssocArrayCommonParameters v;
    v.version = 0x30;
    v.items.resize(2);
    v.items[0].handle = h + 1;
    // The first item has one reference and the second two, together with a flags value of 0x30
    // that must not be taken for a handle.
    v.items[1].flags = 0x30;
    v.items[1].handle = h + 2;
    v.items[1].second_handle = h + 3;
    return v;
  });
  // Named because two checks need it: the array body is tested alone and again as the inner part
  // of the modify body.
  const auto array_body = [](uint64_t h) {
    AssocArrayActionBody v;
    v.params = assoc_body_params(h);
    v.first_integer = 0x30;
    v.items.resize(2);
    v.items[0].handle = h + 4;
    v.items[0].second_handle = h + 5;
    v.items[1].handle = h;
    return v;
  };
  check("array action body", array_body);
  check("array modify action body", [&array_body](uint64_t h) {
    AssocArrayModifyActionBody v;
    v.body = array_body(h);
    v.modify_version = 0x30;
    return v;
  });
  check("dimension association", [](uint64_t h) {
    DimAssocData v;
    v.mask = 0x30;
    v.dimension = h;
    // The first and the last used point lists, 0 and 3, get one entry each while those between
    // stay empty. The walk must therefore go on past empty lists to reach the intersection
    // objects.
    v.points[0].resize(1);
    v.points[0][0].main_objects = {h + 1, h + 2};
    v.points[3].resize(1);
    v.points[3][0].intersection_objects = {h + 3};
    v.points[3][0].main_integers = {0x30, 0x31};
    return v;
  });
  check("view representation action body", [](uint64_t h) {
    AssocViewRepActionBody v;
    v.first = 0x30;
    v.handle = h + 3;
    return v;
  });
  check("view representation hatch manager", [](uint64_t h) {
    AssocViewRepHatchManager v;
    v.param = assoc_param_data(h);
    v.hatches = {{0x30, 0x31, 0x32, h + 5}};  // the 160 pairs are numbers
    return v;
  });
  check("smart center action body", [](uint64_t h) {
    AssocSmartCenterActionBody v;
    v.params = assoc_body_params(h);
    v.integer = 0x30;
    return v;
  });
  // The solid-body parameter has no equality: its two references one by one.
  AssocAsmBodyActionParam body;
  // The parameter takes its reference from offset 5 and the body uses 0x31, so the two must end as
  // 0x9E and 0x9A.
  body.param = assoc_single(0x30);
  body.body = 0x31;
  const auto asm_record = remapped(body);
  ASSERT_TRUE(asm_record);
  const auto& asm_out = std::get<AssocAsmBodyActionParam>(asm_record->value);
  EXPECT_EQ(asm_out.param, assoc_single(0x99));
  EXPECT_EQ(asm_out.body, 0x9Au);
}

// A line-style object's typed record: the definition's handle, a symbol's,
// each compound entry's and a point component's handles with those of its
// entries follow the map; numbers do not, and the record shared with other
// copies stays as read.
TEST(HandleRemap, LinetypeStyleTypedRecordsFollowTheMap) {
  using Typed = std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>;
  const HandleMap map{{0x30, 0x99}, {0x31, 0x9A}};
  // Returns two copies: the record after the renumbering and the original one read after it. They
  // are taken by value because the object and the shared pointer end with the call.
  const auto remapped = [&](Typed typed) {
    LinetypeStyleObject object;
    const auto shared = std::make_shared<const Typed>(std::move(typed));
    object.typed = shared;
    CadObject o = object;
    remap_object_handles(o, map);
    const LinetypeStyleObject* out = o.as<LinetypeStyleObject>();
    // The object must point to a new record. The same pointer as before would mean that the shared
    // record was changed or that nothing was rewritten.
    EXPECT_TRUE(out != nullptr && out->typed != nullptr && out->typed != shared);
    return std::make_pair(*out->typed, *shared);
  };

  LinetypeStyleDefinition definition;
  definition.handle_340 = 0x30;
  // The number has the same value as the handle above it; only the handle may become 0x99.
  definition.int_90 = 0x30;
  const auto [defined, defined_before] = remapped(definition);
  EXPECT_EQ(std::get<LinetypeStyleDefinition>(defined).handle_340, 0x99u);
  EXPECT_EQ(std::get<LinetypeStyleDefinition>(defined).int_90, 0x30);
  EXPECT_EQ(std::get<LinetypeStyleDefinition>(defined_before).handle_340, 0x30u);

  LinetypeStyleComponent symbol;
  SymbolComponentData symbol_data;
  symbol_data.handle_340 = 0x31;
  symbol.payload = symbol_data;
  const auto symbol_out = remapped(symbol).first;
  EXPECT_EQ(std::get<SymbolComponentData>(std::get<LinetypeStyleComponent>(symbol_out).payload).handle_340, 0x9Au);

  LinetypeStyleComponent compound;
  // The second entry's handle is not in the map and stays 0x32, and both fractions must come
  // through unchanged.
  compound.payload = std::vector<CompoundEntry>{{0x30, 0.5}, {0x32, 1.5}};
  const auto compound_out = remapped(compound).first;
  const auto& entries = std::get<std::vector<CompoundEntry>>(std::get<LinetypeStyleComponent>(compound_out).payload);
  EXPECT_EQ(entries, (std::vector<CompoundEntry>{{0x99, 0.5}, {0x32, 1.5}}));

  LinetypeStyleComponent point;
  PointComponentData point_data;
  point_data.handle_340 = 0x30;
  PointEntry entry;
  // The entry's handle and its integer both hold 0x31. The handle becomes 0x9A and the integer
  // stays, which shows that the choice is made by member inside the entries too.
  entry.handle_341 = 0x31;
  entry.int_92 = 0x31;
  point_data.entries = {entry};
  point.payload = point_data;
  const auto point_out = remapped(point).first;
  const auto& moved = std::get<PointComponentData>(std::get<LinetypeStyleComponent>(point_out).payload);
  EXPECT_EQ(moved.handle_340, 0x99u);
  ASSERT_EQ(moved.entries.size(), 1u);
  EXPECT_EQ(moved.entries[0].handle_341, 0x9Au);
  EXPECT_EQ(moved.entries[0].int_92, 0x31);
}
