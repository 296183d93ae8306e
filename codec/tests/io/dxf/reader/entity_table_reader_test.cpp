// The ACAD_TABLE reader: table-level groups, the placing of cells in rows and
// the groups of one cell, from short hand-written DXF fragments.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// The pairs stand for the body of the record, after its type name, so the fragments carry no
// leading 0 pair. They need only the groups a test is about: the reader accepts a table without
// subclass markers, handles or even rows.
TableEntity read_table(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  return reader_test::read_ok(read_table_entity(source.stream()));
}

// n pairs of one code with the same value.
std::vector<GroupPair> repeated(int code, const std::string& value, int n) {
  // n must not be negative: the cast would turn -1 into the largest size_t, and the vector
  // constructor would throw instead of building pairs.
  return std::vector<GroupPair>(static_cast<std::size_t>(n), GroupPair{code, value});
}

// Appends the parts in the order given, which matters because the reader gives a group its meaning
// from what came before it. A single literal part needs three opening braces: one for the list of
// parts, one for the part and one for its first pair.
std::vector<GroupPair> joined(std::initializer_list<std::vector<GroupPair>> parts) {
  std::vector<GroupPair> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Gives one entry per row, 0 for a row without cells, so comparing the result also checks the
// number of rows. A table of two rows with every cell in the first gives {4, 0} for four cells.
std::vector<std::size_t> cells_per_row(const TableEntity& table) {
  std::vector<std::size_t> out;
  for (const TableRowOrColumn& row : table.rows) out.push_back(row.cells.size());
  return out;
}

// Cells carry no row or column of their own in these fragments, so the reader has to place them by
// counting. The cases vary which of the counts (91 for rows, 92 for columns) and sizes (141 for
// heights, 142 for widths) are there.
TEST(EntityTableReader, RowsColumnsAndCellsFollowTheCounts) {
  // The columns member is the expected length of table.columns, which can differ from the width
  // used to split the cells. Heights and cells both have one entry per expected row.
  struct Case {
    const char* name;
    std::vector<GroupPair> pairs;
    std::vector<double> heights;
    std::size_t columns;
    std::vector<std::size_t> cells;
  };
  // In the case with declared columns, 92 says 2 while three widths are read. The table keeps
  // three columns, but the rows are cut at 2 cells, so seven cells fill 2 + 2 + 2 and the seventh
  // is dropped. With no 92, the two widths read give the cut: five cells become 2, 2 and 1.
  const std::vector<Case> cases = {
      {"91 pads the heights", joined({{{91, "3"}, {141, "2.0"}}}), {2.0, 0.0, 0.0}, 0, {0, 0, 0}},
      {"surplus heights make rows", joined({{{91, "2"}}, repeated(141, "1.0", 4)}), {1, 1, 1, 1}, 0, {0, 0, 0, 0}},
      {"declared columns split the cells",
       joined({{{92, "2"}}, repeated(142, "4.0", 3), repeated(141, "1.0", 3), repeated(171, "1", 7)}),
       {1, 1, 1}, 3, {2, 2, 2}},
      {"read columns split the cells",
       joined({repeated(142, "4.0", 2), repeated(141, "1.0", 3), repeated(171, "1", 5)}), {1, 1, 1}, 2, {2, 2, 1}},
      {"no column count puts every cell in the first row",
       joined({repeated(141, "1.0", 2), repeated(171, "1", 4)}), {1, 1}, 0, {4, 0}},
      {"no rows drop the cells", joined({repeated(142, "4.0", 2), repeated(171, "1", 3)}), {}, 2, {}},
      {"the stream ends inside the cells", joined({repeated(142, "4.0", 1), repeated(141, "1.0", 2), repeated(171, "1", 1)}),
       {1, 1}, 1, {1, 0}},
  };
  for (const Case& c : cases) {
    const TableEntity table = read_table(c.pairs);
    std::vector<double> heights;
    for (const TableRowOrColumn& row : table.rows) heights.push_back(row.size);
    // Comparing whole vectors checks the row count along with the sizes; a row made from the count
    // alone shows up as 0.0. The case name is printed because the cases share these lines.
    EXPECT_EQ(heights, c.heights) << c.name;
    EXPECT_EQ(table.columns.size(), c.columns) << c.name;
    EXPECT_EQ(cells_per_row(table), c.cells) << c.name;
  }
}

// Guards the limit of 100000 on rows made from group 91. Raising or removing it lets one short
// pair decide how much memory the reader takes.
TEST(EntityTableReader, DeclaredRowCountIsCapped) {
  // Rows past the heights are built from the count alone: a count of two
  // billion must not build two billion rows.
  const TableEntity huge = read_table({{91, "2000000000"}, {141, "2.5"}, {171, "1"}});
  // The one height read fills the first row and the count adds the rest up to the cap, so the
  // first row is 2.5 high and the last 0.0. With no column count, the single cell goes to the
  // first row.
  ASSERT_EQ(huge.rows.size(), 100000u);
  EXPECT_EQ(huge.rows.front().size, 2.5);
  EXPECT_EQ(huge.rows.back().size, 0.0);
  EXPECT_EQ(cells_per_row(huge).front(), 1u);
  // 99999 is one below the cap, so a cap set lower by mistake fails here. There is no 141 pair, so
  // these rows come from the count alone.
  EXPECT_EQ(read_table({{91, "99999"}}).rows.size(), 99999u) << "a count within the cap is kept";
}

// Shows how position decides meaning. The 330 pairs between the 102 braces are reactors, the
// second 2 pair replaces the first block name, and after 171 opens a cell the same code 2 is cell
// text and 62 no longer sets the table's colour.
TEST(EntityTableReader, TableLevelGroups) {
  const TableEntity table = read_table({{100, "AcDbEntity"},
                                        {8, "Tables"},
                                        {102, "{ACAD_REACTORS"},
                                        {330, "1F"},
                                        {330, "2A"},
                                        {102, "}"},
                                        {100, "AcDbBlockReference"},
                                        {2, "*T1"},
                                        {2, "*T2"},
                                        {10, "5.0"},
                                        {20, "6.0"},
                                        {11, "3.0"},
                                        {100, "AcDbTable"},
                                        {280, "1"},
                                        {342, " 4B"},
                                        {343, "4C"},
                                        {90, "22"},
                                        {141, "1.0"},
                                        {171, "1"},
                                        {2, "cell text"},
                                        {62, "5"}});
  EXPECT_EQ(table.common.layer.view(), "Tables");
  EXPECT_EQ(std::vector<std::uint64_t>(table.common.reactors.begin(), table.common.reactors.end()),
            (std::vector<std::uint64_t>{0x1F, 0x2A}));
  EXPECT_EQ(table.common.owner_handle, 0u) << "reactors are not the owner";
  EXPECT_EQ(table.block_name, "*T2");
  // 10 and 20 without 30 make a point with z = 0, whereas 11 without 21 leaves the direction at
  // its default. X and y are the least the reader takes for a table-level point.
  EXPECT_EQ(table.insertion_point, (Vector3{5.0, 6.0, 0.0}));
  EXPECT_EQ(table.horizontal_direction, (Vector3{1.0, 0.0, 0.0})) << "11 alone is no point";
  EXPECT_EQ(table.table_version, 1) << "280 without overrides is the data version";
  // The handle is written with a leading blank, " 4B", and still reads as hexadecimal 4B.
  EXPECT_EQ(table.table_style_handle, 0x4Bu);
  EXPECT_EQ(table.block_record_handle, 0x4Cu);
  EXPECT_EQ(table.table_value_flag, 22);
  EXPECT_EQ(table.common.color, CadColor::by_layer()) << "62 inside a cell is not the table colour";
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 1u);
  EXPECT_EQ(table.rows[0].cells[0].text, "cell text");
}

// Group 93 opens the override set and its bits say how many 63 pairs are background colours; 94,
// 95 and 96 switch the three border lists. These groups must therefore come before the values they
// govern.
TEST(EntityTableReader, OverridesAndBorderLists) {
  // The second 93 pair, with 0, takes the set away again, and the 40 pair after it must not bring
  // the set back.
  const TableEntity cleared = read_table({{93, "5"}, {93, "0"}, {40, "1.5"}});
  EXPECT_FALSE(cleared.overrides);

  // 0x1800 is 0x800 + 0x1000, two background bits, so the first two 63 pairs are background
  // colours. The third goes to the border colours, which the 94 pair has switched on. Since
  // overrides are present, 280 means the suppressed title and the data version stays 0.
  const TableEntity table = read_table({{93, "6144"},  // 0x1800: two background colours
                                        {94, "1"},
                                        {63, "1"},
                                        {63, "2"},
                                        {63, "3"},
                                        {40, "0.25"},
                                        {280, "1"},
                                        {7, "Standard"},
                                        {95, "0"},
                                        {275, "30"}});
  // Stops the test here when the set is missing; the lines below dereference it.
  ASSERT_TRUE(table.overrides);
  EXPECT_EQ(table.overrides->flags, 0x1800u);
  EXPECT_EQ(table.overrides->background_colors, (std::vector<CadColor>{CadColor::index(1), CadColor::index(2)}));
  ASSERT_TRUE(table.border_colors);
  EXPECT_EQ(*table.border_colors, std::vector<CadColor>{CadColor::index(3)});
  EXPECT_EQ(table.overrides->horizontal_margin, 0.25);
  EXPECT_TRUE(table.overrides->title_suppressed);
  EXPECT_EQ(table.table_version, 0);
  EXPECT_EQ(table.overrides->text_style_names, std::vector<std::string>{"Standard"});
  EXPECT_FALSE(table.border_lineweights) << "95 = 0 leaves no line-weight list";

  // 94 had 1 and 95 had 0, so the two switches must differ. Reading one group into the other's
  // switch would make them swap.
  EXPECT_TRUE(table.border_color_override);
  EXPECT_FALSE(table.border_lineweight_override);

  // A later 0 switches the set off and drops its list; the flag word of the
  // first group stays beside it.
  const TableEntity off = read_table({{94, "5"}, {94, "0"}, {96, "2"}});
  EXPECT_FALSE(off.border_color_override);
  EXPECT_FALSE(off.border_colors);
  EXPECT_EQ(off.border_color_override_flags, 5);
  EXPECT_TRUE(off.border_visibility_override);
  EXPECT_EQ(off.border_visibility_override_flags, 2);

  // The same three colours without a 94 pair: the two background bits take the first two, and the
  // third is dropped because no border list is switched on.
  const TableEntity no_border = read_table({{93, "6144"}, {63, "1"}, {63, "2"}, {63, "3"}});
  EXPECT_FALSE(no_border.border_colors);
  EXPECT_EQ(no_border.overrides->background_colors.size(), 2u);
}

// Every table-level group at once, each with a value of its own that differs
// from the field's default and from its neighbours, so a group read into a
// neighbouring field shows.
TEST(EntityTableReader, EveryTableLevelGroupLandsInItsField) {
  // The order of the pairs is part of the input. 93 comes before the colours because its single
  // background bit, 0x800, takes the first 63 pair (11) and leaves the later one (35) to the
  // border list. 94, 95 and 96 come before the border values and are not 0, or their lists would
  // stay empty. A new group has to be placed with the same care.
  const TableEntity table = read_table({{8, "Grid"},   {62, "4"},    {370, "35"},  {2, "*T9"},   {10, "1"},
                                        {20, "2"},     {30, "3"},    {11, "0"},    {21, "1"},    {31, "0"},
                                        {210, "0"},    {220, "0"},   {230, "-1"},  {342, "5A"},  {343, "5B"},
                                        {90, "17"},    {93, "2272"},  // 0x8E0: the three content bits and one background bit
                                        {94, "3"},     {95, "6"},    {96, "12"},   {40, "0.5"},  {41, "0.75"},
                                        {70, "1"},     {281, "1"},   {7, "Bold"},  {7, "Thin"},  {140, "2.5"},
                                        {140, "3.5"},  {170, "5"},   {170, "7"},   {63, "11"},   {64, "21"},
                                        {64, "22"},    {64, "23"},   {65, "31"},   {66, "32"},   {68, "33"},
                                        {69, "34"},    {63, "35"},   {283, "1"},   {283, "0"},   {274, "13"},
                                        {279, "18"},   {284, "1"},   {289, "0"},   {142, "6.5"}, {142, "7.5"},
                                        {141, "8.5"}});
  EXPECT_EQ(table.common.layer.view(), "Grid");
  EXPECT_EQ(table.common.color, CadColor::index(4));
  EXPECT_EQ(table.common.line_weight, LineWeight::of(35));
  EXPECT_EQ(table.block_name, "*T9");
  EXPECT_EQ(table.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(table.horizontal_direction, (Vector3{0, 1, 0}));
  EXPECT_EQ(table.normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(table.table_style_handle, 0x5Au);
  EXPECT_EQ(table.block_record_handle, 0x5Bu);
  EXPECT_EQ(table.table_value_flag, 17);
  // The flag word is held twice, on the table and in the override set; both copies are checked,
  // here and below.
  EXPECT_EQ(table.override_flags, 0x8E0);
  EXPECT_TRUE(table.border_color_override);
  EXPECT_TRUE(table.border_lineweight_override);
  EXPECT_TRUE(table.border_visibility_override);
  EXPECT_EQ(table.border_color_override_flags, 3);
  EXPECT_EQ(table.border_lineweight_override_flags, 6);
  EXPECT_EQ(table.border_visibility_override_flags, 12);
  ASSERT_TRUE(table.overrides);
  const TableOverrides& o = *table.overrides;
  EXPECT_EQ(o.flags, 0x8E0u);
  // Comparing with an optional makes a missing margin fail like a wrong one, without a separate
  // check that it is set.
  EXPECT_EQ(o.horizontal_margin, std::optional<double>(0.5));
  EXPECT_EQ(o.vertical_margin, std::optional<double>(0.75));
  EXPECT_EQ(o.flow_direction, std::optional<std::int16_t>(1));
  // The input has 281 but no 280, so a header flag that also reached the title would show here.
  EXPECT_FALSE(o.title_suppressed);
  EXPECT_TRUE(o.header_suppressed);
  EXPECT_EQ(o.text_style_names, (std::vector<std::string>{"Bold", "Thin"}));
  EXPECT_EQ(o.text_heights, (std::vector<double>{2.5, 3.5}));
  EXPECT_EQ(o.alignments, (std::vector<std::int16_t>{5, 7}));
  EXPECT_EQ(o.background_colors, std::vector<CadColor>{CadColor::index(11)});
  EXPECT_EQ(o.content_colors, (std::vector<CadColor>{CadColor::index(21), CadColor::index(22), CadColor::index(23)}));
  EXPECT_EQ(o.fill_enabled, (std::vector<bool>{true, false}));
  ASSERT_TRUE(table.border_colors);
  // The colours stand in the order they were read, whichever of the codes 65, 66, 68, 69 and 63
  // brought them. The list is not sorted by side.
  EXPECT_EQ(*table.border_colors, (std::vector<CadColor>{CadColor::index(31), CadColor::index(32), CadColor::index(33),
                                                         CadColor::index(34), CadColor::index(35)}));
  ASSERT_TRUE(table.border_lineweights);
  // 274 and 279 feed one shared list in reading order, and 284 and 289 do the same for the
  // visibilities below.
  EXPECT_EQ(*table.border_lineweights, (std::vector<LineWeight>{LineWeight::of(13), LineWeight::of(18)}));
  ASSERT_TRUE(table.border_visibilities);
  EXPECT_EQ(*table.border_visibilities, (std::vector<bool>{true, false}));
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].size, 6.5);
  EXPECT_EQ(table.columns[1].size, 7.5);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].size, 8.5);
}

// Under the AcDbEntity marker 92 is a byte count and 310 holds graphics bytes. The count cuts the
// data: five bytes with a count of 4 lose the last one, 0x0E.
TEST(EntityTableReader, ProxyGraphicsUnderTheEntityMarker) {
  const TableEntity counted = read_table({{100, "AcDbEntity"}, {92, "4"}, {310, "0A0B0C0D0E"}, {142, "3.0"}});
  ASSERT_TRUE(counted.common.proxy_graphics());
  EXPECT_EQ(*counted.common.proxy_graphics(), (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
  EXPECT_EQ(counted.columns.size(), 1u) << "the 92 pair is the byte count, not the column count";

  // Without a 92 pair the count is 0, so the two bytes are cut away, yet the graphics exist as an
  // empty list. That differs from the case below, where 310 under AcDbTable gives no graphics at
  // all.
  const TableEntity uncounted = read_table({{100, "AcDbEntity"}, {310, "0A0B"}});
  ASSERT_TRUE(uncounted.common.proxy_graphics());
  EXPECT_TRUE(uncounted.common.proxy_graphics()->empty());

  const TableEntity none = read_table({{100, "AcDbTable"}, {310, "0A0B"}});
  EXPECT_FALSE(none.common.proxy_graphics());
}

// Table-level rules that only some values show: the 0x2000 background bit
// counts like the other two, a data version of 0 replaces an earlier one, and
// a negative row count gives no rows.
TEST(EntityTableReader, TableLevelBoundaries) {
  // 8192 is 0x2000, one background bit, so the first 63 pair is the background colour and the
  // second is the first border colour.
  const TableEntity top_bit = read_table({{93, "8192"}, {94, "1"}, {63, "1"}, {63, "2"}});
  ASSERT_TRUE(top_bit.overrides);
  EXPECT_EQ(top_bit.overrides->background_colors, std::vector<CadColor>{CadColor::index(1)});
  ASSERT_TRUE(top_bit.border_colors);
  EXPECT_EQ(*top_bit.border_colors, std::vector<CadColor>{CadColor::index(2)});

  // No 93 pair is given, so both 280 pairs are data versions and the last one wins, even when it
  // is 0.
  EXPECT_EQ(read_table({{280, "1"}, {280, "0"}}).table_version, 0);
  // 255 would come out as -1 if the version passed through a signed 8-bit value.
  EXPECT_EQ(read_table({{280, "255"}}).table_version, 255);

  // The negative count adds nothing, and the one height still makes its row.
  const TableEntity negative = read_table({{91, "-2"}, {141, "1.5"}});
  ASSERT_EQ(negative.rows.size(), 1u);
  EXPECT_EQ(negative.rows[0].size, 1.5);

  // The *T5 name after the "note" pair is the proof: had that pair opened a group, the block name
  // would have been read as part of it.
  const TableEntity dictionary =
      read_table({{102, "{ACAD_XDICTIONARY"}, {360, "3C"}, {102, "}"}, {102, "note"}, {2, "*T5"}});
  EXPECT_EQ(dictionary.common.extension_dictionary, std::optional<std::uint64_t>(0x3C));
  EXPECT_EQ(dictionary.block_name, "*T5") << "a 102 pair without a brace opens no group";

  // The closing pair is found by its text without white space around it.
  const TableEntity padded = read_table({{102, "{ACAD_REACTORS"}, {330, "1F"}, {102, " } "}, {2, "*T6"}});
  // A closing pair that went unrecognised would leave the reactor group open, and the name after
  // it would not reach the table.
  EXPECT_EQ(padded.block_name, "*T6");
}

// A byte count alone still gives proxy graphics (empty); a count that is
// not positive counts as 0 and cuts every byte.
TEST(EntityTableReader, ProxyGraphicsCountWithoutOrAgainstTheBytes) {
  // The empty list must still be told apart from no graphics, hence the check that it exists
  // before the check that it is empty.
  const TableEntity count_only = read_table({{100, "AcDbEntity"}, {92, "4"}});
  ASSERT_TRUE(count_only.common.proxy_graphics());
  EXPECT_TRUE(count_only.common.proxy_graphics()->empty());

  const TableEntity negative = read_table({{100, "AcDbEntity"}, {92, "-1"}, {310, "0A0B"}});
  ASSERT_TRUE(negative.common.proxy_graphics());
  EXPECT_TRUE(negative.common.proxy_graphics()->empty());
}

// The groups that keep their table-level meaning after the first cell.
TEST(EntityTableReader, TableGroupsInsideTheCells) {
  // The second 141 pair arrives after the first cell and still makes a second row. With one column
  // the cells then split 1 and 1, which also shows that the late row takes part in placing them.
  const TableEntity table = read_table({{142, "1.0"},
                                        {141, "1.0"},
                                        {171, "1"},
                                        {342, "4B"},
                                        {141, "2.0"},
                                        {171, "1"},
                                        {1001, "ACME"},
                                        {1000, "kept"}});
  EXPECT_EQ(table.table_style_handle, 0x4Bu);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1].size, 2.0);
  EXPECT_EQ(cells_per_row(table), (std::vector<std::size_t>{1, 1}));
  // The 1001 pair opens a record for the application and the 1000 pair belongs inside it, so two
  // pairs make one record.
  ASSERT_EQ(table.common.extended_data.size(), 1u);
  EXPECT_EQ(table.common.extended_data.records[0].application, "ACME");
}

// The one cell of a table of one row and column.
TableCell read_cell(const std::vector<GroupPair>& cell_pairs) {
  // The height and width come first because a cell needs a row to land in: without the 141 pair
  // the table has no rows and the cell is dropped.
  std::vector<GroupPair> pairs{{141, "1.0"}, {142, "1.0"}};
  pairs.insert(pairs.end(), cell_pairs.begin(), cell_pairs.end());
  const TableEntity table = read_table(pairs);
  // EXPECT is used because an ASSERT returns without a value and so cannot stand in a function
  // that returns a cell.
  EXPECT_EQ(table.rows.size(), 1u);
  // An empty cell is handed back instead of indexing past the end; the caller's own checks then
  // fail on its default fields.
  if (table.rows.empty() || table.rows[0].cells.empty()) return TableCell{};
  return table.rows[0].cells[0];
}

// 300 has two meanings here. A 331 pair opens an attribute and the next 300 is its value; the
// second 179 pair ends that, and the last 300 becomes the format string of the block content made
// by 340. The attribute index counts from 0 in reading order.
TEST(EntityTableReader, BlockCellWithAttributes) {
  const TableCell cell = read_cell({{171, "2"},
                                    {340, "B1"},
                                    {179, "2"},
                                    {331, "A1"},
                                    {300, "X"},
                                    {331, "A2"},
                                    {300, "Y"},
                                    {179, "0"},
                                    {300, "fmt"}});
  EXPECT_EQ(cell.cell_type, 2);
  EXPECT_EQ(cell.block_handle, 0xB1u);
  ASSERT_EQ(cell.attributes.size(), 2u);
  EXPECT_EQ(cell.attributes[0].value, "X");
  EXPECT_EQ(cell.attributes[0].attdef_handle, 0xA1u);
  EXPECT_EQ(cell.attributes[0].index, 0);
  EXPECT_EQ(cell.attributes[1].value, "Y");
  EXPECT_EQ(cell.attributes[1].attdef_handle, 0xA2u);
  EXPECT_EQ(cell.attributes[1].index, 1);
  ASSERT_EQ(cell.contents.size(), 1u);
  EXPECT_EQ(cell.contents[0].has_block_reference, 1);
  EXPECT_EQ(cell.contents[0].value.format, "fmt") << "300 after 179 is the format string";
}

TEST(EntityTableReader, CellValues) {
  // Repeated 1 pairs are joined without a separator. Text outside a value block also makes a
  // value, with data type 4, and the cell's own text gets the same string.
  const TableCell text = read_cell({{171, "1"}, {1, "abc"}, {1, "def"}});
  ASSERT_TRUE(text.value);
  EXPECT_EQ(text.value->text, "abcdef");
  EXPECT_EQ(text.value->data_type, 4);
  EXPECT_EQ(text.text, "abcdef");

  // Bit 0 of the value flags marks a value without data, so the 140 pair that follows leaves the
  // number at 0.0. The flags must come before the data for this to work.
  const TableCell no_data = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {93, "1"}, {140, "2.5"}, {304, "ACVALUE_END"}});
  ASSERT_TRUE(no_data.value);
  EXPECT_EQ(no_data.value->flags, 1);
  EXPECT_EQ(no_data.value->number, 0.0);

  // The same code 140 appears on both sides of ACVALUE_END: 2.5 inside the block is the value's
  // number, 0.3 after it is the cell's text height. Only the second one makes a format, with the
  // text-height bit 0x80.
  const TableCell real = read_cell(
      {{171, "1"}, {301, "CELL_VALUE"}, {90, "2"}, {140, "2.5"}, {304, "ACVALUE_END"}, {140, "0.3"}});
  ASSERT_TRUE(real.value);
  EXPECT_EQ(real.value->number, 2.5);
  EXPECT_EQ(real.value->data_type, 2);
  EXPECT_EQ(real.text_height, 0.3);
  ASSERT_TRUE(real.format);
  EXPECT_EQ(real.format->property_flags, 0x80);

  // Whether 302 is kept depends on the unit type read before it: with 12 the string is dropped,
  // with 4 it is stored.
  const TableCell unit = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {94, "12"}, {302, "shown"}, {304, "ACVALUE_END"}});
  EXPECT_EQ(unit.value->unit_type, 12);
  EXPECT_EQ(unit.value->value_string, "");
  const TableCell shown = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {94, "4"}, {302, "shown"}, {304, "ACVALUE_END"}});
  EXPECT_EQ(shown.value->value_string, "shown");

  const TableCell point = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {11, "1.5"}, {31, "2.5"}, {304, "ACVALUE_END"}});
  EXPECT_EQ(point.value->point, (Vector3{1.5, 0.0, 2.5})) << "each axis of a value point stands alone";

  // A field handle of 0 means no field and leaves the optional empty; it is not stored as handle
  // 0.
  const TableCell field = read_cell({{171, "1"}, {344, "0"}});
  EXPECT_FALSE(field.field_handle);
  const TableCell linked = read_cell({{171, "1"}, {344, "3F"}});
  EXPECT_EQ(linked.field_handle, 0x3Fu);
}

// Mixes usable and unusable values. The colour "red" cannot be read, so the background stays
// ByBlock, but its property bit 0x200 is set all the same. 40000 is above 32767, so the column
// span keeps its default of 1.
TEST(EntityTableReader, CellFormatAndFlags) {
  const TableCell cell = read_cell({{171, "1"},
                                    {289, "0"},
                                    {63, "red"},
                                    {175, "40000"},
                                    {176, "3"},
                                    {173, "1"},
                                    {177, "9"},
                                    {172, "260"},
                                    {145, "0.5"}});
  ASSERT_TRUE(cell.format);
  EXPECT_FALSE(cell.borders[0].visible) << "289 = 0 hides the top border";
  EXPECT_EQ(cell.borders[0].line_weight, LineWeight::by_layer());
  EXPECT_EQ(cell.background_color, CadColor::by_block()) << "a text colour value is unusable";
  EXPECT_EQ(cell.format->property_flags, 0x200);
  EXPECT_EQ(cell.text_height, 0.18);
  EXPECT_EQ(cell.column_span, 1) << "a span outside 16 bits is dropped";
  EXPECT_EQ(cell.row_span, 3);
  EXPECT_TRUE(cell.merged);
  EXPECT_EQ(cell.override_flags, 9);
  // 260 is 0x104, and the expected 4 is its low byte.
  EXPECT_EQ(cell.flags, 4);
  EXPECT_EQ(cell.rotation, 0.5);

  // Text alone makes no format; it takes one of the format groups to create it.
  const TableCell plain = read_cell({{171, "1"}, {1, "x"}});
  EXPECT_FALSE(plain.format);
}

// Every cell group at once, each with a value of its own that differs from
// the field's default and from its neighbours: the first cell carries the
// cell fields and the format, the second a value block and a field.
TEST(EntityTableReader, EveryCellGroupLandsInItsField) {
  // Two widths and one height put both cells in the same row. 91 and 92 each occur outside and
  // inside the second cell's value block, or in the first cell, with different values, so a reader
  // that lost track of the block would mix them up.
  const TableEntity table = read_table({{141, "1.0"}, {142, "1.0"}, {142, "1.0"},
                                        {171, "1"},   {172, "3"},   {173, "1"},   {174, "1"},   {175, "2"},
                                        {176, "4"},   {177, "5"},   {178, "6"},   {145, "0.5"}, {144, "2.5"},
                                        {92, "7"},    {7, "Bold"},  {140, "0.375"}, {170, "4"}, {63, "11"},
                                        {64, "12"},   {283, "0"},   {69, "21"},   {65, "22"},   {66, "23"},
                                        {68, "24"},   {279, "13"},  {275, "18"},  {276, "20"},  {278, "25"},
                                        {289, "0"},   {285, "1"},   {286, "0"},   {288, "1"},
                                        {171, "1"},   {91, "9"},    {344, "7D"},  {301, "CELL_VALUE"},
                                        {93, "2"},    {90, "1"},    {94, "4"},    {92, "8"},    {91, "3"},
                                        {11, "1.5"},  {21, "2.5"},  {31, "3.5"},  {302, "shown"}, {310, "0102"},
                                        {330, "6C"},  {300, "fmt"}, {304, "ACVALUE_END"}});
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  const TableCell& cell = table.rows[0].cells[0];
  EXPECT_EQ(cell.cell_type, 1);
  EXPECT_EQ(cell.flags, 3);
  EXPECT_TRUE(cell.merged);
  EXPECT_TRUE(cell.autofit);
  EXPECT_EQ(cell.column_span, 2);
  EXPECT_EQ(cell.row_span, 4);
  EXPECT_EQ(cell.override_flags, 5);
  EXPECT_EQ(cell.virtual_edge_flag, 6);
  EXPECT_EQ(cell.rotation, 0.5);
  EXPECT_EQ(cell.block_scale, 2.5);
  EXPECT_EQ(cell.extended_override_flags, 7);
  EXPECT_EQ(cell.text_style, "Bold");
  EXPECT_EQ(cell.text_height, 0.375);
  EXPECT_EQ(cell.alignment, 4);
  EXPECT_EQ(cell.background_color, CadColor::index(11));
  EXPECT_EQ(cell.content_color, CadColor::index(12));
  ASSERT_TRUE(cell.format);
  EXPECT_TRUE(cell.format->background_fill_none);
  EXPECT_EQ(cell.format->text_height, 0.375);
  // 0x3FFF is all fourteen override bits, 0x1 to 0x2000. Weight and visibility of one side share a
  // bit, as 279 and 289 both do with 0x400.
  EXPECT_EQ(cell.format->override_flags, 0x3FFFu);
  // Five bits from six groups, because 283 and 63 both set 0x200.
  EXPECT_EQ(cell.format->property_flags, 0x10 | 0x200 | 0x20 | 0x40 | 0x80);
  // The sides follow the codes 69, 65, 66, 68 for colour, with 279, 275, 276, 278 for weight and
  // 289, 285, 286, 288 for visibility. The visibilities alternate, so two neighbouring sides that
  // were swapped would show.
  const TableBorder expected[4] = {{CadColor::index(21), LineWeight::of(13), false},
                                   {CadColor::index(22), LineWeight::of(18), true},
                                   {CadColor::index(23), LineWeight::of(20), false},
                                   {CadColor::index(24), LineWeight::of(25), true}};
  for (std::size_t side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(cell.borders[side].color, expected[side].color);
    EXPECT_EQ(cell.borders[side].line_weight, expected[side].line_weight);
    EXPECT_EQ(cell.borders[side].visible, expected[side].visible);
  }
  // The first cell has a full format but no text, value block or block handle, so it has no
  // content.
  EXPECT_TRUE(cell.contents.empty());

  const TableCell& valued = table.rows[0].cells[1];
  EXPECT_EQ(valued.override_flags, 9) << "91 outside the value block";
  EXPECT_EQ(valued.field_handle, 0x7Du);
  ASSERT_TRUE(valued.value);
  const TableCellValue& v = *valued.value;
  EXPECT_EQ(v.flags, 2);
  EXPECT_EQ(v.data_type, 1);
  EXPECT_EQ(v.unit_type, 4);
  // The size is kept as given by 92 and is not worked out from the bytes: it says 8 while the 310
  // pair holds two.
  EXPECT_EQ(v.data_size, 8u);
  // 91 inside the block is a whole number, 3, kept in the same number field that a 140 pair fills
  // for real values.
  EXPECT_EQ(v.number, 3.0);
  EXPECT_EQ(v.point, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(v.value_string, "shown");
  EXPECT_EQ(v.data_bytes, (std::vector<std::uint8_t>{0x01, 0x02}));
  EXPECT_EQ(v.handle, 0x6Cu);
  EXPECT_EQ(v.format, "fmt");
  ASSERT_EQ(valued.contents.size(), 1u);
  EXPECT_EQ(valued.contents[0].has_block_reference, 0);
}

// Inside a value block the format groups set no format bits, and with bit 0
// of the value flags the data groups keep nothing; outside the block 90 and
// 330 do not touch the value.
TEST(EntityTableReader, ValueBlockKeepsItsOwnGroups) {
  const TableCell height = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {140, "2.5"}, {304, "ACVALUE_END"}});
  EXPECT_FALSE(height.format) << "a 140 in the value block is the number";

  const TableCell empty = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {93, "1"}, {11, "1.5"}, {91, "4"},
                                     {310, "0A"}, {304, "ACVALUE_END"}});
  ASSERT_TRUE(empty.value);
  EXPECT_EQ(empty.value->point, (Vector3{0, 0, 0}));
  EXPECT_EQ(empty.value->number, 0.0);
  EXPECT_TRUE(empty.value->data_bytes.empty());

  const TableCell outside = read_cell({{171, "1"}, {90, "2"}, {1, "abc"}, {330, "6C"}});
  ASSERT_TRUE(outside.value);
  EXPECT_EQ(outside.value->data_type, 4) << "a 90 outside the block is not the data type";
  EXPECT_FALSE(outside.value->handle);

  // Text sets data type 4 only where no known type was read: here 90 gave 2 inside the block, and
  // the text after it does not replace it.
  const TableCell typed = read_cell({{171, "1"}, {301, "CELL_VALUE"}, {90, "2"}, {1, "abc"}, {304, "ACVALUE_END"}});
  ASSERT_TRUE(typed.value);
  EXPECT_EQ(typed.value->data_type, 2) << "text keeps a data type of a known kind";
  ASSERT_EQ(typed.contents.size(), 1u);
  EXPECT_EQ(typed.contents[0].text_height, 0.18);
}

TEST(EntityTableReader, CellFlagsAttributesAndFormatStrings) {
  // 200 must not turn negative, so the flags are held as an unsigned value, and a 173 value other
  // than 1 still counts as merged.
  const TableCell flags = read_cell({{171, "1"}, {172, "200"}, {173, "2"}});
  EXPECT_EQ(flags.flags, 200);
  EXPECT_TRUE(flags.merged);

  // A 300 pair before any content is dropped, and does not become the
  // format string of a content made later.
  const TableCell early = read_cell({{171, "1"}, {300, "fmt"}, {1, "abc"}});
  ASSERT_TRUE(early.value);
  EXPECT_EQ(early.value->format, "");

  // The 179 pair clears the pending attribute: the 300 pair after it is the
  // format string.
  const TableCell counted = read_cell({{171, "2"}, {340, "B1"}, {331, "A1"}, {179, "1"}, {300, "fmt"}});
  ASSERT_EQ(counted.attributes.size(), 1u);
  // The attribute opened by 331 stays in the list with an empty value even though its 300 pair
  // never came.
  EXPECT_EQ(counted.attributes[0].value, "");
  ASSERT_EQ(counted.contents.size(), 1u);
  EXPECT_EQ(counted.contents[0].value.format, "fmt");
}

// The reader stops at a 0 pair without using it up, so that the caller can read the type name of
// the next record from the same source.
TEST(EntityTableReader, StopsAtTheNextRecordAndPassesErrorsOn) {
  PairSource source(reader_test::dxf_text({{141, "1.0"}, {171, "1"}, {1, "a"}, {0, "LINE"}}));
  const TableEntity table = reader_test::read_ok(read_table_entity(source.stream()));
  EXPECT_EQ(table.rows[0].cells.size(), 1u);
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  // The cell before the broken pair is sound, so this shows that the reader returns the error and
  // not the part of the table read so far.
  PairSource broken(reader_test::dxf_text({{141, "1.0"}, {171, "1"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_table_entity(broken.stream()).ok());
}

}  // namespace
}  // namespace kestrand
