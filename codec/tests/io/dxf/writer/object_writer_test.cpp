// Table cells, cell values and the OBJECTS records beyond dictionaries and
// layouts: visual styles, materials, fields, the placeholder family, cell style
// maps, proxy objects and the records kept as group-coded items.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using writer_test::groups_of;

// Groups are compared whole, code and value, so "1|x" does not count "171|x". The cast turns the
// signed result of std::count into the unsigned type the expectations compare with.
std::size_t count_of(const std::vector<std::string>& groups, std::string_view group) {
  return static_cast<std::size_t>(std::count(groups.begin(), groups.end(), group));
}

// The groups from the first one starting with `prefix` on.
std::vector<std::string> from(const std::vector<std::string>& groups, std::string_view prefix) {
  // The first match decides where the tail begins, and without a match the result is empty.
  // Callers that index into the tail therefore check its size first; those that compare the whole
  // list need no check.
  const auto it =
      std::find_if(groups.begin(), groups.end(), [&](const std::string& g) { return g.starts_with(prefix); });
  return {it, groups.end()};
}

// ---- Cell values --------------------------------------------------------------

struct ValueCase {
  // The name only labels a failure. The flag with_point_size is passed on to the writer and
  // decides whether a point value is preceded by its byte count under 92.
  const char* name;
  DwgVersion version;
  TableCellValue value;
  bool with_point_size;
  std::vector<std::string> expected;
};

// The type numbers choose the group that carries the data. In the cases below 1 is written as an
// integer under 91, 2 as a real under 140, 16 and 32 as points with two and three coordinates, and
// 64 as a handle under 330.
TableCellValue value_of(std::int32_t type, double number = 0.0, std::int32_t flags = 0,
                        std::int32_t unit = 0) {
  TableCellValue v;
  v.data_type = type;
  v.number = number;
  v.flags = flags;
  v.unit_type = unit;
  return v;
}

TEST(TableCellValue, GroupsByTypeReleaseAndFlags) {
  TableCellValue general = value_of(512);
  general.text = "abc";
  TableCellValue point = value_of(32);
  point.point = {1, 2, 3};
  TableCellValue flat = value_of(16);
  // The z value 6 is there to be dropped: a type 16 value writes only 11 and 21. Its byte count is
  // 16, two doubles, unless the value has a size of its own such as the 20 of the copy below.
  flat.point = {4, 5, 6};
  TableCellValue flat_sized = flat;
  flat_sized.data_size = 20;
  TableCellValue handle = value_of(64);
  handle.handle = 0x2F;
  // From AC1021 a value starts with its flags under 93 and ends with unit, format and value text.
  // Flag 1 leaves out the data group, so no 140 appears for 1.5, and unit 12 leaves out 302. A
  // long is cut towards zero (-2.7 gives -2) and held to the 32-bit range (3.9e9 gives
  // 2147483647).
  const ValueCase cases[] = {
      {"2D point, size 0", DwgVersion::AC1018, flat, true, {"90|16", "92|16", "11|4.0", "21|5.0"}},
      {"2D point, own size", DwgVersion::AC1018, flat_sized, true, {"90|16", "92|20", "11|4.0", "21|5.0"}},
      {"2D point without size", DwgVersion::AC1018, flat, false, {"90|16", "11|4.0", "21|5.0"}},
      {"handle", DwgVersion::AC1018, handle, false, {"90|64", "330|2F"}},
      {"absent handle", DwgVersion::AC1018, value_of(64), false, {"90|64", "330|0"}},
      {"other type has no data", DwgVersion::AC1018, value_of(128, 2.5), false, {"90|128"}},
      {"long saturates", DwgVersion::AC1018, value_of(1, 3.9e9), false, {"90|1", "91|2147483647"}},
      {"long of NaN", DwgVersion::AC1018, value_of(1, std::nan("")), false, {"90|1", "91|0"}},
      {"long truncates", DwgVersion::AC1018, value_of(1, -2.7), false, {"90|1", "91|-2"}},
      {"general before AC1021", DwgVersion::AC1018, general, false, {"90|0", "91|0"}},
      {"general from AC1021",
       DwgVersion::AC1021,
       general,
       false,
       {"93|0", "90|512", "1|abc", "94|0", "300|", "302|"}},
      {"no data", DwgVersion::AC1021, value_of(2, 1.5, 1), false, {"93|1", "90|2", "94|0", "300|", "302|"}},
      {"unit 12 has no value text",
       DwgVersion::AC1021,
       value_of(2, 1.5, 0, 12),
       false,
       {"93|0", "90|2", "140|1.5", "94|12", "300|"}},
      {"point with size", DwgVersion::AC1018, point, true, {"90|32", "92|24", "11|1.0", "21|2.0", "31|3.0"}},
      {"point without size", DwgVersion::AC1018, point, false, {"90|32", "11|1.0", "21|2.0", "31|3.0"}},
  };
  for (const ValueCase& test : cases) {
    SCOPED_TRACE(test.name);
    Fixture f(test.version);
    write_table_cell_value(f.writer, test.version, test.value, test.with_point_size);
    EXPECT_EQ(f.groups(), test.expected);
  }
  // A date value: the count of its bytes, then the bytes in pieces of 127; a
  // stored size that disagrees with the bytes is not what the count says.
  TableCellValue date = value_of(8);
  // 300 bytes split into 127, 127 and 46. Each byte takes two hex digits after the four characters
  // of "310|", so the pieces are 4 + 254, 4 + 254 and 4 + 92 characters long. With the type and
  // the count that makes five groups.
  date.data_bytes.assign(300, 0xAB);
  date.data_size = 512;
  Fixture dated(DwgVersion::AC1018);
  write_table_cell_value(dated.writer, DwgVersion::AC1018, date, true);
  const std::vector<std::string> d = dated.groups();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[1], "92|300");
  std::string piece;
  for (int i = 0; i < 127; ++i) piece += "AB";
  EXPECT_EQ(d[2], "310|" + piece);
  EXPECT_EQ(d[3].size(), 4u + 254u);
  EXPECT_EQ(d[4].size(), 4u + 92u);

  Fixture ended(DwgVersion::AC1021);
  // The variant with an end mark leaves out the point's byte count in AC1021, although a type 32
  // value would have 92|24 when sizes are asked for. Before AC1021 the end mark itself is left out
  // as well.
  write_cell_value_with_end(ended.writer, DwgVersion::AC1021, point);
  EXPECT_EQ(ended.groups().back(), "304|ACVALUE_END");
  EXPECT_EQ(count_of(ended.groups(), "92|24"), 0u);
  Fixture old(DwgVersion::AC1018);
  write_cell_value_with_end(old.writer, DwgVersion::AC1018, point);
  EXPECT_EQ(count_of(old.groups(), "304|ACVALUE_END"), 0u);
}

// ---- ACAD_TABLE cells ---------------------------------------------------------

TableEntity two_by_three() {
  // Two rows by three columns, with the range covering rows 0 to 1 and columns 0 to 1, both ends
  // included. Column 2 stays outside it: a plain text cell in the first row and a cell with a
  // typed value in the second.
  TableEntity table = TableEntity::make({0, 0, 0}, 2, 3);
  table.common.handle = 0x80;
  table.merged_ranges = {{0, 0, 1, 1}};
  table.rows[0].cells[2].text = "plain";
  TableCellValue value = value_of(4);
  value.text = "typed";
  value.value_string = "typed";
  table.rows[1].cells[2].value = value;
  // The text repeats the value's text on purpose of the checks below: AC1018 writes it as the
  // cell's text group, while AC1021 must write it inside the value block only.
  table.rows[1].cells[2].text = "typed";
  return table;
}

// Each cell opens with a 171 group, so a new run starts there. Groups of the table before the
// first cell are dropped, and the last run reaches to the end of the output. Cells come row by
// row, which makes the run of a cell row * columns + column.
std::vector<std::vector<std::string>> cell_runs(const std::vector<std::string>& groups) {
  std::vector<std::vector<std::string>> runs;
  for (const std::string& g : groups) {
    if (g.starts_with("171|")) runs.emplace_back();
    if (!runs.empty()) runs.back().push_back(g);
  }
  return runs;
}

TEST(TableEntityWriter, MergedRangesAndReleaseForms) {
  Fixture r2004(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(r2004.context, CadEntity(two_by_three()), 0x1F).ok());
  const auto runs = cell_runs(r2004.groups());
  // Two rows of three cells give six runs: run 0 is the anchor, run 1 the covered cell to its
  // right, run 2 the text cell of the first row and run 5 the value cell at row 1, column 2.
  ASSERT_EQ(runs.size(), 6u);
  // The anchor of the 2 x 2 range, then a covered cell, then a cell outside it.
  EXPECT_EQ(std::vector<std::string>(runs[0].begin(), runs[0].begin() + 6),
            (std::vector<std::string>{"171|1", "172|0", "173|0", "174|0", "175|2", "176|2"}));
  EXPECT_EQ(runs[1][2], "173|1");
  EXPECT_EQ(runs[2][2], "173|0");
  EXPECT_EQ(count_of(runs[2], "177|0"), 1u);
  EXPECT_EQ(count_of(runs[2], "1|plain"), 1u);
  EXPECT_EQ(count_of(runs[5], "1|typed"), 1u);
  EXPECT_EQ(count_of(r2004.groups(), "301|CELL_VALUE"), 0u);

  Fixture r2007(DwgVersion::AC1021);
  ASSERT_TRUE(write_entity(r2007.context, CadEntity(two_by_three()), 0x1F).ok());
  const auto modern = cell_runs(r2007.groups());
  ASSERT_EQ(modern.size(), 6u);
  // In AC1021 a cell writes its flags under 91 and 92 in place of the 177 of AC1018, so the two
  // counts together must give 2 and 177 must be gone.
  EXPECT_EQ(count_of(modern[2], "91|0") + count_of(modern[2], "92|0"), 2u);
  EXPECT_EQ(count_of(modern[2], "177|0"), 0u);
  // The value cell carries its value in the CELL_VALUE block, not in a text group before it.
  const std::vector<std::string> value_cell = from(modern[5], "301|");
  EXPECT_EQ(value_cell, (std::vector<std::string>{"301|CELL_VALUE", "93|0", "90|4", "1|typed", "94|0", "300|",
                                                  "302|typed", "304|ACVALUE_END"}));
  // Ten groups come before the value block in this cell. Fixing the total catches an extra text
  // group in front of the block, which the comparison above, starting at 301, cannot see.
  EXPECT_EQ(modern[5].size(), 10u + value_cell.size());
}

// A stored range of 2 rows by 3 columns at (1, 1) and a cell whose stored
// border width of 3 runs past the last column: each anchor writes 173 0 and
// its range's spans, every covered cell 173 1 with its own stored spans.
TEST(TableEntityWriter, AnchorsAndCoveredCellsOfStoredAndSpannedRanges) {
  TableEntity table = TableEntity::make({0, 0, 0}, 3, 4);
  // The four numbers are first row, first column, last row and last column, ends included: rows 1
  // to 2 and columns 1 to 3. The anchor at (1, 1) therefore writes 175|3 for its columns and 176|2
  // for its rows.
  table.merged_ranges = {{1, 1, 2, 3}};
  // The span starts at column 2 of four, so only two columns are left for it. The anchor writes
  // 175|2, not the stored 3, and the cell at column 3 is marked as covered.
  table.rows[0].cells[2].column_span = 3;  // columns 2 and 3 only
  table.rows[2].cells[3].row_span = 4;     // stored spans of a covered cell stay
  Fixture f(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  const auto runs = cell_runs(f.groups());
  ASSERT_EQ(runs.size(), 12u);
  // Positions 2 to 5 of a run are 173, 174, 175 and 176: the covered mark, a value that stays 0
  // here, and the spans in columns and rows. The table has four columns, hence row * 4.
  const auto spans = [&](std::size_t row, std::size_t column) {
    const std::vector<std::string>& run = runs[row * 4 + column];
    return std::vector<std::string>(run.begin() + 2, run.begin() + 6);
  };
  using G = std::vector<std::string>;
  EXPECT_EQ(spans(1, 1), (G{"173|0", "174|0", "175|3", "176|2"}));
  for (const auto& [row, column] : {std::pair{1, 2}, {1, 3}, {2, 1}, {2, 2}}) {
    EXPECT_EQ(spans(row, column), (G{"173|1", "174|0", "175|1", "176|1"})) << row << "," << column;
  }
  EXPECT_EQ(spans(2, 3), (G{"173|1", "174|0", "175|1", "176|4"}));
  EXPECT_EQ(spans(0, 2), (G{"173|0", "174|0", "175|2", "176|1"}));
  EXPECT_EQ(spans(0, 3), (G{"173|1", "174|0", "175|1", "176|1"}));
  // Direct neighbours of the two merged areas must stay untouched: (0, 1) lies left of the clipped
  // span and (1, 0) left of the stored range, and both keep spans of 1 by 1.
  EXPECT_EQ(spans(0, 1), (G{"173|0", "174|0", "175|1", "176|1"}));
  EXPECT_EQ(spans(1, 0), (G{"173|0", "174|0", "175|1", "176|1"}));
}

// A block cell writes its scale and, when it has one, its block record; it
// carries no text, not even with a text or value stored beside it.
TEST(TableEntityWriter, BlockCellWritesScaleAndBlockRecord) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 2);
  // Both cells are set up alike and only the first gets a block record below, so the difference
  // between the two runs comes from the missing handle alone.
  for (TableCell& cell : table.rows[0].cells) {
    cell.cell_type = 2;
    cell.block_scale = 1.5;
    cell.text = "ignored";
  }
  table.rows[0].cells[0].block_handle = 0x4C;
  Fixture f(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  const auto runs = cell_runs(f.groups());
  ASSERT_EQ(runs.size(), 2u);
  using G = std::vector<std::string>;
  const G with_record = from(runs[0], "145|");
  const G without_record = from(runs[1], "145|");
  ASSERT_GE(with_record.size(), 3u);
  ASSERT_GE(without_record.size(), 2u);
  // Rotation, scale and block record follow one another. The slice of three groups proves the
  // record comes directly after the scale; the second cell is also searched for a null 340,
  // because a missing record means no group, not a zero handle.
  EXPECT_EQ(G(with_record.begin(), with_record.begin() + 3), (G{"145|0.0", "144|1.5", "340|4C"}));
  EXPECT_EQ(G(without_record.begin(), without_record.begin() + 2), (G{"145|0.0", "144|1.5"}));
  for (const auto& run : runs) {
    EXPECT_EQ(count_of(run, "1|ignored"), 0u);
    EXPECT_EQ(count_of(run, "344|0"), 0u);
  }
  EXPECT_EQ(count_of(runs[1], "340|0"), 0u);
}

// A cell's attribute definitions follow their count in 179, each a 331
// handle and a 300 value.
TEST(TableEntityWriter, CellAttributesFollowTheirCount) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  TableCell& cell = table.rows[0].cells[0];
  // Each attribute holds a handle, a number and a text. The number appears in none of the five
  // groups, and an absent handle is written as 331|0 so that each value still has a handle in
  // front of it.
  cell.attributes = {{0x2A, 0, "first"}, {std::nullopt, 1, "second"}};
  Fixture f(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  const std::vector<std::string> run = cell_runs(f.groups()).at(0);
  const std::vector<std::string> tail = from(run, "179|");
  ASSERT_GE(tail.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 5),
            (std::vector<std::string>{"179|2", "331|2A", "300|first", "331|0", "300|second"}));
}

TEST(TableEntityWriter, LongTextAndOverrides) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  TableCell& cell = table.rows[0].cells[0];
  // The two bytes of the accented character are bytes 250 and 251 of the text. A cut after 250
  // bytes would split them and leave broken UTF-8 in both groups, so the first piece ends after
  // 249 bytes and the character opens the second.
  cell.text = std::string(249, 'a') + "\xC3\xA9" + std::string(200, 'b');  // the character straddles byte 250
  // Bit 0x400 selects the lineweight and visibility of border 0, written as 279 and 289. The
  // colour of that border has a bit of its own and stays out, which is why the tail has just four
  // groups.
  cell.override_flags = 0x400;
  cell.borders[0].line_weight = LineWeight::of(35);
  cell.borders[0].visible = false;
  Fixture f(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  const std::vector<std::string> run = cell_runs(f.groups()).at(0);
  const std::vector<std::string> tail = from(run, "2|");
  ASSERT_EQ(tail.size(), 4u);
  EXPECT_EQ(tail[0].size(), 2u + 249u);
  EXPECT_EQ(tail[1], "1|\xC3\xA9" + std::string(200, 'b'));
  EXPECT_EQ(tail[2], "279|35");
  EXPECT_EQ(tail[3], "289|0");

  // With a format and no flags every override is written; no text style name, seventeen groups.
  cell.text = "x";
  cell.override_flags = 0;
  // A format with no flag set switches on all the overrides. They make eighteen groups when the
  // cell has a text style name, as the 0x3FFF case of the flag test shows; without the name group
  // 7 drops out and seventeen remain after the text.
  cell.format = TableEntityFormat{};
  Fixture all(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(all.context, CadEntity(table), 0x1F).ok());
  EXPECT_EQ(from(cell_runs(all.groups()).at(0), "1|x").size(), 1u + 17u);
}

// A cell text of at most 250 bytes is one group 1; a longer one goes out in
// pieces of 250 bytes under group 2 and the rest under group 1 (600 bytes as
// 250, 250 and 100).
TEST(TableEntityWriter, CellTextPiecesOf250Bytes) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;  // the last one under group 1
  };
  // The lengths sit on both sides of the limit: 250 bytes still fit one group, 251 leave a single
  // byte for the last one, and 600 need two full pieces before the rest.
  for (const Case& c : {Case{250, {250}}, Case{251, {250, 1}}, Case{600, {250, 250, 100}}}) {
    TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
    table.rows[0].cells[0].text = std::string(c.length, 'a');
    Fixture f(DwgVersion::AC1018);
    ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      expected.push_back((i + 1 < c.pieces.size() ? "2|" : "1|") + std::string(c.pieces[i], 'a'));
    }
    // The text starts at a group 2 when it is split and at a group 1 when it is not, so the prefix
    // to search for is taken from the first expected piece.
    const std::vector<std::string> tail = from(cell_runs(f.groups()).at(0), expected.front().substr(0, 2));
    ASSERT_GE(tail.size(), expected.size()) << c.length;
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected)
        << c.length;
  }
}

// Each override flag bit selects its own groups: every field has a value of
// its own and every border side its own colour, lineweight and visibility, so
// a bit or a border code moved to a neighbour shows. The virtual edge goes out
// in 178 whatever the flags.
TEST(TableEntityWriter, EachOverrideFlagSelectsItsOwnGroups) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  TableCell& cell = table.rows[0].cells[0];
  cell.text = "x";
  cell.merged = true;  // no range covers the lone cell: its stored merged value goes out
  cell.virtual_edge_flag = 3;
  cell.alignment = 5;
  cell.text_style = "Notes";
  cell.text_height = 0.3;
  cell.content_color = CadColor::index(3);
  cell.background_color = CadColor::index(4);
  // The first number of each pair is the border's colour index, the second its lineweight. With
  // visibility alternating from side to side, the three settings of a border can be told from
  // those of the border next to it.
  const std::pair<std::int16_t, std::int16_t> sides[4] = {{11, 13}, {21, 25}, {31, 35}, {41, 50}};
  for (std::size_t side = 0; side < 4; ++side) {
    cell.borders[side].color = CadColor::index(sides[side].first);
    cell.borders[side].line_weight = LineWeight::of(sides[side].second);
    cell.borders[side].visible = side % 2 == 0;
  }
  // The bits 0x40 to 0x200 select the border colours, 0x400 to 0x2000 the lineweight and
  // visibility of the same sides. With all bits set the groups are gathered by side instead of by
  // bit: colour, lineweight and visibility of one border, then the next.
  const struct {
    std::int32_t flags;
    std::vector<std::string> overrides;  // the groups after the cell text
  } cases[] = {
      {0x1, {"170|5"}},
      {0x2, {"283|1"}},
      {0x4, {"63|4"}},
      {0x8, {"64|3"}},
      {0x10, {"7|Notes"}},
      {0x20, {"140|0.3"}},
      {0x40, {"69|11"}},
      {0x80, {"65|21"}},
      {0x100, {"66|31"}},
      {0x200, {"68|41"}},
      {0x400, {"279|13", "289|1"}},
      {0x800, {"275|25", "285|0"}},
      {0x1000, {"276|35", "286|1"}},
      {0x2000, {"278|50", "288|0"}},
      {0x3FFF,
       {"170|5", "283|1", "63|4", "64|3", "7|Notes", "140|0.3", "69|11", "279|13", "289|1", "65|21", "275|25",
        "285|0", "66|31", "276|35", "286|1", "68|41", "278|50", "288|0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    cell.override_flags = c.flags;
    Fixture f(DwgVersion::AC1018);
    ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
    const std::vector<std::string> run = cell_runs(f.groups()).at(0);
    EXPECT_EQ(run.at(2), "173|1");
    EXPECT_EQ(count_of(run, "178|3"), 1u);
    // Dropping the text group leaves exactly what follows it. The run reaches to the end of the
    // output, so the equality check also rejects groups that no flag asked for.
    std::vector<std::string> tail = from(run, "1|x");
    ASSERT_FALSE(tail.empty());
    tail.erase(tail.begin());
    EXPECT_EQ(tail, c.overrides);
  }
  // A cell without a text style name writes no group 7 under its text-style
  // bit either, as the full form leaves it out: the height alone follows.
  cell.text_style.clear();
  // Text style and height are both requested, but the style name is empty. Only 140 may appear; a
  // 7 with an empty name would put a style reference into the file that names nothing.
  cell.override_flags = 0x10 | 0x20;
  Fixture f(DwgVersion::AC1018);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  std::vector<std::string> tail = from(cell_runs(f.groups()).at(0), "1|x");
  ASSERT_FALSE(tail.empty());
  tail.erase(tail.begin());
  EXPECT_EQ(tail, (std::vector<std::string>{"140|0.3"}));
}

TEST(TableEntityWriter, ValueWithoutTextKeepsTheCellText) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 2);
  // The first value has a number but no text, so the cell's own text is still needed and goes out
  // beside 140. The second cell has no text at all, and its formatted value "3.00" must show up
  // only as the value text under 302.
  table.rows[0].cells[0].text = "12.5";
  table.rows[0].cells[0].value = value_of(2, 12.5);
  table.rows[0].cells[1].value = value_of(2, 3.0);
  table.rows[0].cells[1].value->value_string = "3.00";
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
  const auto runs = cell_runs(f.groups());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(count_of(runs[0], "1|12.5"), 1u);
  EXPECT_EQ(count_of(runs[0], "140|12.5"), 1u);
  EXPECT_EQ(
      std::count_if(runs[1].begin(), runs[1].end(), [](const std::string& g) { return g.starts_with("1|"); }),
      0);
  EXPECT_EQ(count_of(runs[1], "302|3.00"), 1u);
}

// A field cell names its FIELD object and carries no text and no CELL_VALUE
// block in any release: the value belongs to the field.
TEST(TableEntityWriter, FieldCellWritesOnlyItsFieldHandle) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  TableCell& cell = table.rows[0].cells[0];
  // The cell also holds a value and a text, both "cached", so a writer that went by those would be
  // caught. The field handle takes precedence over them.
  cell.field_handle = 0x3F;
  cell.value = value_of(4);
  cell.value->text = "cached";
  cell.text = "cached";
  // AC1018 has no value block for cells at all, AC1021 is the first of these releases with one,
  // and AC1032 is a later one. The field rule must hold on both sides of that change.
  for (DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    Fixture f(version);
    ASSERT_TRUE(write_entity(f.context, CadEntity(table), 0x1F).ok());
    const std::vector<std::string> run = cell_runs(f.groups()).at(0);
    EXPECT_EQ(count_of(run, "344|3F"), 1u) << static_cast<int>(version);
    EXPECT_EQ(count_of(run, "301|CELL_VALUE"), 0u) << static_cast<int>(version);
    EXPECT_EQ(count_of(run, "1|cached"), 0u) << static_cast<int>(version);
  }
}

// ---- VISUALSTYLE -----------------------------------------------------------------

TEST(VisualStyleWriter, PropertyListsByRelease) {
  VisualStyle style;
  style.common.handle = 0x60;
  style.name = "Shaded";
  // Thirty equal properties are more than the 28 that AC1024 writes and fewer than the 58 of
  // AC1027. The same style thus covers both a list that is cut and one that is filled up.
  style.properties.assign(30, VisualStyleProperty{std::int32_t{3}, 1});
  CadObject object(style);

  Fixture r2010(DwgVersion::AC1024);
  ASSERT_TRUE(write_further_object(r2010.context, object).has_value());
  std::vector<std::string> g = r2010.groups();
  // One operation group per written property: the last two of the thirty are dropped. The record
  // ends with property 27 under code 173 and its operation.
  EXPECT_EQ(count_of(g, "176|1"), 28u);
  EXPECT_EQ(g.back(), "176|1");
  EXPECT_EQ(g[g.size() - 2], "173|3");

  Fixture r2007(DwgVersion::AC1021);
  ASSERT_TRUE(write_further_object(r2007.context, object).has_value());
  g = r2007.groups();
  // AC1021 writes the property values without operation groups and closes with 45 and 291, so no
  // 176 may occur anywhere.
  EXPECT_EQ(count_of(g, "176|1"), 0u);
  EXPECT_EQ(g.back(), "291|0");
  EXPECT_EQ(g[g.size() - 2].substr(0, 3), "45|");

  Fixture r2013(DwgVersion::AC1027);
  ASSERT_TRUE(write_further_object(r2013.context, object).has_value());
  g = r2013.groups();
  // The count 58 goes out under 70 and 58 operation groups follow it. The style holds only thirty
  // properties, so the remaining 28 are supplied by the writer.
  EXPECT_EQ(count_of(g, "70|58"), 1u);
  EXPECT_EQ(count_of(g, "176|1") + count_of(g, "176|0"), 58u);
}

// Each release's property groups in order: property i under code i of the
// release's list, with its own operation group for AC1024, and the record's
// own values first for AC1021; each property holds a value no other holds.
TEST(VisualStyleWriter, PropertiesUnderTheirReleaseCodes) {
  VisualStyle style;
  style.common.handle = 0x61;
  style.common.owner = 0x62;
  style.name = "Sketchy";
  style.style_type = 5;
  // These single values, 11 to 17 and the flag, belong to the record itself. The expected lists
  // show them taking the place of the properties with the same meaning, so the properties holding
  // 100 to 103, 107 and 108 appear in neither release.
  style.value_71 = 11;
  style.value_72 = 12;
  style.value_73 = 13;
  style.bits_90 = 14;
  style.value_74 = 15;
  style.value_91 = 16;
  style.value_177 = 17;
  style.flag_291 = 1;
  // Property i holds 100 + i and alternates between operations 1 and 2. A number in the output
  // therefore names its property directly: 63|106 is property 6.
  for (std::int32_t i = 0; i < 28; ++i) style.properties.push_back({std::int32_t{100 + i}, static_cast<std::int16_t>(1 + i % 2)});
  CadObject object(style);
  Fixture r2010(DwgVersion::AC1024);
  ASSERT_TRUE(write_further_object(r2010.context, object).has_value());
  const std::vector<std::string> head = {"0|VISUALSTYLE", "5|61", "330|62", "100|AcDbVisualStyle", "2|Sketchy",
                                         "70|5"};
  std::vector<std::string> expected = head;
  // In AC1024 the two values 177 and 291 come before the property list. AC1021 writes no 177 and
  // puts 291 at the very end.
  expected.insert(expected.end(), {"177|17", "291|1"});
  const std::pair<int, std::string> r2010_values[28] = {
      {71, "11"},   {72, "12"},   {73, "13"},   {90, "14"},   {40, "104"},  {41, "105"},  {63, "106"},
      {74, "15"},   {91, "16"},   {64, "109"},  {65, "110"},  {75, "111"},  {175, "112"}, {42, "113"},
      {92, "114"},  {66, "115"},  {43, "116"},  {76, "117"},  {77, "118"},  {78, "119"},  {67, "120"},
      {79, "121"},  {170, "122"}, {171, "123"}, {290, "124"}, {93, "125"},  {44, "126"},  {173, "127"}};
  // The operation belongs to the property even where the value beside it was taken from the
  // record, so 71|11 is still followed by 176|1.
  for (int i = 0; i < 28; ++i) {
    expected.push_back(std::to_string(r2010_values[i].first) + "|" + r2010_values[i].second);
    expected.push_back(i % 2 == 0 ? "176|1" : "176|2");
  }
  EXPECT_EQ(r2010.groups(), expected);
  Fixture r2007(DwgVersion::AC1021);
  ASSERT_TRUE(write_further_object(r2007.context, object).has_value());
  // The AC1021 list starts with the record's own values in one block. Two groups have no property
  // behind them in this style, 174|0 and 45|0.0, and are written with zero.
  expected = head;
  expected.insert(expected.end(),
                  {"71|11",  "72|12",  "73|13",  "90|14",  "74|15",  "91|16",  "40|104", "41|105", "63|106",
                   "64|109", "65|110", "75|111", "42|113", "92|114", "66|115", "43|116", "76|117", "77|118",
                   "78|119", "67|120", "79|121", "170|122", "171|123", "290|124", "174|0", "175|112", "93|125",
                   "44|126", "173|127", "45|0.0", "291|1"});
  EXPECT_EQ(r2007.groups(), expected);
}

TEST(VisualStyleWriter, PropertyValueKinds) {
  Fixture f;
  // A true colour without a given code makes two groups, a colour number and the RGB value under
  // 420, and its operation third. The two integers that follow pass false and add one group each,
  // which gives five.
  write_visual_style_property(f.writer, {CadColor::rgb(1, 2, 3), 2}, std::nullopt, true);
  write_visual_style_property(f.writer, {std::int32_t{7}, 1}, 175, false);
  write_visual_style_property(f.writer, {std::int32_t{7}, 1}, 93, false);
  const std::vector<std::string> g = f.groups();
  ASSERT_EQ(g.size(), 5u);
  // The RGB value packs red, green and blue into one number, 1 * 65536 + 2 * 256 + 3 = 66051.
  EXPECT_EQ(g[1], "420|" + std::to_string(65536 + 2 * 256 + 3));
  EXPECT_EQ(g[2], "176|2");
  EXPECT_EQ(g[3], "175|7");
  EXPECT_EQ(g[4], "93|7");
}

// Codes, widths and the operation group of single properties: the given code
// or the default of the value's kind; integers are 16-bit groups only under
// the 16-bit code ranges (a 32-bit value keeps its low 16 bits there).
TEST(VisualStyleWriter, PropertyCodesAndWidths) {
  struct Case {
    const char* what;
    VisualStyleProperty property;
    std::optional<std::int32_t> code;
    bool with_operation;
    std::vector<std::string> expected;
  };
  // 70000 is 0x11170, and its low 16 bits 0x1170 are 4464, the value written under 280. Under 90
  // it stays whole. ByLayer is the colour number 256 and has no RGB value, so 420 follows only for
  // the true colour.
  const Case cases[] = {
      {"a 32-bit value under 280", {std::int32_t{70000}, 1}, 280, false, {"280|4464"}},
      {"a 32-bit value under 90", {std::int32_t{70000}, 1}, 90, false, {"90|70000"}},
      {"a 16-bit value by default", {std::int16_t{-2}, 1}, std::nullopt, false, {"90|-2"}},
      {"red under 62", {CadColor::rgb(255, 0, 0), 1}, 62, false, {"62|1", "420|16711680"}},
      {"ByLayer under 62", {CadColor::by_layer(), 1}, 62, false, {"62|256"}},
      {"a flag by default with its operation", {true, 2}, std::nullopt, true, {"290|1", "176|2"}},
      {"a real by default", {2.5, 1}, std::nullopt, false, {"40|2.5"}},
      {"a text by default", {std::string("Gooch"), 1}, std::nullopt, false, {"1|Gooch"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    write_visual_style_property(f.writer, c.property, c.code, c.with_operation);
    EXPECT_EQ(f.groups(), c.expected) << c.what;
  }
  // In binary DXF the 16-bit range gives two value bytes, code 90 four.
  BinaryWriter narrow;
  write_visual_style_property(narrow, {std::int32_t{70000}, 1}, 280, false);
  // The code 280 is 0x0118 and the value 0x1170, both with the low byte first, two bytes each. The
  // explicit length matters in the check below, where the string contains a zero byte that would
  // otherwise end it.
  EXPECT_EQ(narrow.output(), std::string("\x18\x01\x70\x11", 4));
  BinaryWriter wide;
  write_visual_style_property(wide, {std::int16_t{-2}, 1}, std::nullopt, false);
  // The stored 16-bit -2 is widened with its sign: under code 90 it becomes FE FF FF FF, not FE FF
  // 00 00, which would read as 65534.
  EXPECT_EQ(wide.output(), std::string("\x5A\x00\xFE\xFF\xFF\xFF", 6));
}

// ---- MATERIAL ------------------------------------------------------------------

TEST(MaterialWriter, BuiltInNamesAndSelfIllumination) {
  Material by_block;
  by_block.common.handle = 0x70;
  by_block.name = "ByBlock";
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(by_block)).has_value());
  // A new map's file source is not repeated, as the drawings' twins show; "bylayer"
  // in lower case gets the same short form.
  EXPECT_EQ(from(f.groups(), "100|"), (std::vector<std::string>{"100|AcDbMaterial", "1|ByBlock", "94|63"}));
  // The copy differs from ByBlock in its name only. The name is matched without regard to case but
  // written as it is stored, "bylayer".
  Material by_layer = by_block;
  by_layer.name = "bylayer";
  Fixture l;
  ASSERT_TRUE(write_further_object(l.context, CadObject(by_layer)).has_value());
  EXPECT_EQ(from(l.groups(), "100|"), (std::vector<std::string>{"100|AcDbMaterial", "1|bylayer", "94|63"}));

  // A built-in material keeps a map source other than a file and a transform
  // other than the identity, map by map.
  Material global;
  global.common.handle = 0x71;
  global.name = "GLOBAL";
  // Map 0 taking its source from the current scene is one departure from the defaults, written as
  // 72|0. The transform of map 2 is the other; each shows up under its own map's code and brings
  // no further group of that map along.
  global.channels[0].use_current_scene = true;
  global.channels[5].use_current_scene = true;  // the refraction map has no source group here
  global.channels[2].transform = std::array<double, 16>{0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Fixture h;
  ASSERT_TRUE(write_further_object(h.context, CadObject(global)).has_value());
  std::vector<std::string> expected = {"100|AcDbMaterial", "1|GLOBAL", "72|0"};
  for (const char* value : {"0.5", "0.0", "0.0", "0.0", "0.0", "0.5", "0.0", "0.0", "0.0", "0.0", "1.0", "0.0", "0.0",
                            "0.0", "0.0", "1.0"}) {
    expected.push_back(std::string("49|") + value);
  }
  expected.push_back("94|63");
  EXPECT_EQ(from(h.groups(), "100|"), expected);

  // The two halves show which way rounding goes: away from zero, so 2.5 gives 3 and -2.5 gives -3.
  // Rounding to even would give 2 and -2, and cutting the fraction would give the same.
  for (const auto& [value, rounded] : {std::pair{2.5, "90|3"}, std::pair{-2.5, "90|-3"}}) {
    Material m;
    m.name = "Brick";
    // Fourteen entries are the shortest list that reaches index 13, the factor that is rounded
    // here. The entries before it stay unset and are written with a new material's values.
    m.colors_and_factors.values.resize(14);
    m.colors_and_factors.values[13] = value;
    Fixture g;
    ASSERT_TRUE(write_further_object(g.context, CadObject(m)).has_value());
    const std::vector<std::string> groups = g.groups();
    EXPECT_EQ(count_of(groups, rounded), 1u);
    // Six maps of sixteen matrix values each.
    EXPECT_EQ(std::count_if(groups.begin(), groups.end(),
                            [](const std::string& s) { return s.starts_with("43|"); }),
              16);
    EXPECT_EQ(groups.back(), "282|0");
  }
}

// Every MATERIAL group from its own value: the three colours, the six maps
// under their own codes (each map's values apart from the others'), and the
// factors between them, in file order.
TEST(MaterialWriter, EveryGroupInOrder) {
  Material m;
  m.common.handle = 0x75;
  m.name = "Brick";
  m.description = "Red brick";
  // The list holds three colours as method, factor and value, then the factors. The second colour
  // has method 0, so its value 0x445566 is not expected anywhere. Entry 13, the 3.25, goes out
  // twice: rounded as 90|3 and as it is under 149.
  m.colors_and_factors.values = {std::int32_t{1}, 0.125,  std::int32_t{0x112233}, std::int32_t{0},
                                 0.25,            std::int32_t{0x445566},         std::int32_t{1},
                                 0.375,           std::int32_t{0x778899},         0.625,
                                 0.875,           1.5,    0.0625,                 3.25,
                                 0.1875,          std::int32_t{2},                std::int32_t{21},
                                 std::int32_t{1}};
  for (std::size_t i = 0; i < 6; ++i) {
    MaterialMap& map = m.channels[i];
    map.blend_factor = 0.5 + static_cast<double>(i);
    map.file_name = fmt::format("map{}.png", i);
    // Only map 2 uses the current scene, so its source group reads 0 while the other five read 1
    // for a file.
    map.use_current_scene = i == 2;
    map.projection = 3;
    map.tiling = 4;
    map.auto_transform = 5;
    std::array<double, 16> transform{};
    // The hundreds digit names the map and the rest the position: map 2 holds 300 to 315. A matrix
    // written under another map's code, or with rows and columns exchanged, differs at once.
    for (std::size_t k = 0; k < 16; ++k) transform[k] = static_cast<double>(100 * (i + 1) + k);
    map.transform = transform;
  }
  // The code list names the source before the file, but the file name is written first; out
  // therefore uses codes[2] before codes[1]. Keep the two orders apart when adding a map code.
  const auto map_groups = [](std::size_t i, std::vector<std::string> codes) {
    // codes: blend, source, file, projection, tiling, auto-transform, matrix
    std::vector<std::string> out = {codes[0] + "|" + fmt::format("{:.1f}", 0.5 + static_cast<double>(i)),
                                    codes[2] + "|" + fmt::format("map{}.png", i),
                                    codes[1] + "|" + (i == 2 ? "0" : "1"), codes[3] + "|3", codes[4] + "|4",
                                    codes[5] + "|5"};
    for (std::size_t k = 0; k < 16; ++k) out.push_back(codes[6] + "|" + fmt::format("{}.0", 100 * (i + 1) + k));
    return out;
  };
  std::vector<std::string> expected = {"100|AcDbMaterial", "1|Brick", "2|Red brick", "70|1", "40|0.125", "90|1122867",
                                       "71|0", "41|0.25"};
  const auto add = [&expected](const std::vector<std::string>& more) {
    expected.insert(expected.end(), more.begin(), more.end());
  };
  // Map 0 comes between the second and the third colour, and map 1 after the third colour and its
  // factor 44. Maps 1 and 2 follow each other directly, as do maps 3 and 4, while single factors
  // stand before map 3 and before map 5.
  add(map_groups(0, {"42", "72", "3", "73", "74", "75", "43"}));
  add({"76|1", "45|0.375", "92|7833753", "44|0.625"});
  add(map_groups(1, {"46", "77", "4", "78", "79", "170", "47"}));
  add(map_groups(2, {"48", "171", "6", "172", "173", "174", "49"}));
  add({"140|0.875"});
  add(map_groups(3, {"141", "175", "7", "176", "177", "178", "142"}));
  add(map_groups(4, {"143", "179", "8", "270", "271", "272", "144"}));
  add({"145|1.5"});
  add(map_groups(5, {"146", "273", "9", "274", "275", "276", "147"}));
  add({"148|0.0625", "90|3", "149|3.25", "468|0.1875", "93|2", "94|21", "282|1"});
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(m)).has_value());
  EXPECT_EQ(from(f.groups(), "100|"), expected);
}

// A colour triple writes its method and factor, and its value only when the
// method is 1 (an override), as 0 when the material holds none.
TEST(MaterialWriter, ColourValueOnlyForAnOverride) {
  Material m;
  m.name = "Brick";
  // The first colour has method 0 and a value that must be dropped, the second has method 1 and no
  // value, the third has method 1 with a value. That covers the rule from each side.
  m.colors_and_factors.values = {std::int32_t{0}, 0.5,  std::int32_t{77},  std::int32_t{1},        0.25,
                                 std::monostate{}, std::int32_t{1}, 0.75, std::int32_t{0x123456}};
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(m)).has_value());
  const std::vector<std::string> g = from(f.groups(), "70|");
  ASSERT_GE(g.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 5),
            (std::vector<std::string>{"70|0", "40|0.5", "71|1", "41|0.25", "91|0"}));
  const std::vector<std::string> specular = from(g, "76|");
  ASSERT_GE(specular.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(specular.begin(), specular.begin() + 3),
            (std::vector<std::string>{"76|1", "45|0.75", "92|" + std::to_string(0x123456)}));
  // The value is part of the search because 90 occurs again later in the record as a rounded
  // factor; looking for the code alone would find that one.
  EXPECT_EQ(count_of(f.groups(), "90|77"), 0u);
}

// A material holding fewer values than it writes takes a new material's
// value for each one it lacks, however short its list (and an empty one).
TEST(MaterialWriter, ShortValueListTakesNewMaterialValues) {
  // A full list has eighteen entries. The lengths end inside a colour, after a whole colour, after
  // all three and at each of the last entries, so a length check that is off by one anywhere near
  // the end would show.
  for (const std::size_t held : {0u, 1u, 3u, 9u, 15u, 16u, 17u}) {
    Material m;
    m.name = "Brick";
    m.colors_and_factors.values.resize(held);
    // Giving up spare capacity brings the end of the buffer to the end of the list. A read past
    // the last entry then leaves the allocation, where a memory checker can see it.
    m.colors_and_factors.values.shrink_to_fit();
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, CadObject(m)).has_value()) << held;
    const std::vector<std::string> g = f.groups();
    if (held == 0) {
      const std::vector<std::string> colours = from(g, "70|");
      ASSERT_GE(colours.size(), 4u);
      EXPECT_EQ(std::vector<std::string>(colours.begin(), colours.begin() + 4),
                (std::vector<std::string>{"70|0", "40|1.0", "71|0", "41|1.0"}));
      // The factors a material holds when none was read: gloss 0.5, opacity and refraction index 1.
      for (const char* group : {"44|0.5", "140|1.0", "145|1.0", "148|0.0"}) EXPECT_EQ(count_of(g, group), 1u) << group;
    }
    const std::vector<std::string> tail = from(g, "468|");
    // The same tail is expected for each length. With 15 to 17 entries some of these values are
    // present but unset, so an unset entry and a missing one must lead to the same result.
    EXPECT_EQ(tail, (std::vector<std::string>{"468|0.0", "93|0", "94|63", "282|0"})) << held;
  }
}

TEST(MaterialWriter, ProceduralMapWritesItsTexture) {
  Material m;
  m.name = "Checker";
  // A default texture node writes 277|0 and two colour entries. The first is given a method and a
  // value here; the second keeps its defaults, method 1, factor 1.0 and no value, and therefore
  // ends in 96|0.
  m.channels[0].procedural = ProceduralMap{};
  m.channels[0].procedural->first.kind = 1;
  m.channels[0].procedural->first.value = 0x123456;
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(m)).has_value());
  const std::vector<std::string> g = from(f.groups(), "277|");
  ASSERT_GE(g.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 7),
            (std::vector<std::string>{"277|0", "278|1", "460|1.0", "95|" + std::to_string(0x123456), "279|1",
                                      "461|1.0", "96|0"}));
  // A texture node changes the map's source group to 2, although nothing else was set on the map:
  // 0 stands for the scene, 1 for a file and 2 for a procedural texture.
  EXPECT_EQ(count_of(f.groups(), "72|2"), 1u);
}

// One map's groups: blend factor, the file name only when there is one, the
// source and the three mapping bytes, sixteen matrix values, and the texture
// node of a procedural map, nested lists closed by their 292.
TEST(MaterialWriter, MapGroupsAndTextureNodes) {
  // The map is written as part of a whole material and then cut out, from its blend factor 42 up
  // to the method of the third colour, 76, which follows it. The lambda returns a value, so it
  // uses EXPECT; ASSERT would need a function returning void.
  const auto diffuse_map = [](const MaterialMap& map) {
    Material m;
    m.name = "Stone";
    m.channels[0] = map;
    Fixture f;
    EXPECT_TRUE(write_further_object(f.context, CadObject(m)).has_value());
    std::vector<std::string> g = from(f.groups(), "42|");
    g.erase(std::find_if(g.begin(), g.end(), [](const std::string& x) { return x.starts_with("76|"); }), g.end());
    return g;
  };
  MaterialMap file_map;
  const std::vector<std::string> plain = diffuse_map(file_map);
  // Five groups before the matrix, as no file name is set: blend factor, source and the three
  // mapping values. A file name would be inserted at position 1, which the second check uses.
  ASSERT_EQ(plain.size(), 5u + 16u);
  EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 5),
            (std::vector<std::string>{"42|1.0", "72|1", "73|2", "74|2", "75|2"}));
  EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](const std::string& x) { return x.starts_with("43|"); }), 16);
  file_map.file_name = "stone.png";
  EXPECT_EQ(diffuse_map(file_map)[1], "3|stone.png");

  // A leaf node of the texture tree: a kind of 2 with one real, written as 277|2 and 469 with the
  // value. The two lists below are built from such leaves.
  const auto real_node = [](double value) {
    ProceduralMap node;
    node.value_16 = 2;
    node.source_kind = 2;
    node.source = std::vector<DataItem>{{469, value}};
    return node;
  };
  // The inner list leaves value_8 at 0 and the outer one sets it to 1. Both close with that value
  // under 292, so the order 292|0, 292|1 at the end shows that the inner list is closed first.
  ProceduralMap inner;
  inner.value_16 = 2;
  inner.source_kind = 5;
  inner.children = {ProceduralChild{"C", real_node(0.25)}};
  ProceduralMap list;
  list.value_16 = 2;
  list.source_kind = 5;
  list.value_8 = 1;
  list.children = {ProceduralChild{"A", real_node(0.5)}, ProceduralChild{"B", inner}};
  MaterialMap listed;
  listed.procedural = list;
  const std::vector<std::string> nested = from(diffuse_map(listed), "277|");
  // Each child is its name under 300 followed by its whole node. A is a leaf, B is itself a list
  // with the leaf C, and its closing 292 comes before that of the list around it.
  EXPECT_EQ(nested, (std::vector<std::string>{"277|2", "300|A", "277|2", "469|0.5", "300|B", "277|2", "300|C",
                                              "277|2", "469|0.25", "292|0", "292|1"}));

  ProceduralMap other;
  // For a kind of 3 the node consists of its 277 alone, with neither colours nor children behind
  // it.
  other.value_16 = 3;
  MaterialMap bare;
  bare.procedural = other;
  EXPECT_EQ(from(diffuse_map(bare), "277|"), (std::vector<std::string>{"277|3"}));

  // A colour value node: 62 always carries the colour number (a true colour's
  // nearest palette entry), and a true colour adds its RGB value under 420.
  struct ColourCase {
    const char* what;
    std::vector<DataItem> items;
    std::vector<std::string> expected;
  };
  // The number is taken from the library's own palette search, so the cases state how a colour is
  // written without fixing which palette entry counts as the nearest.
  const std::int16_t nearest_red = cad_color_to_number(CadColor::rgb(255, 0, 0));
  const ColourCase colours[] = {
      {"an index colour", {{62, std::int16_t{5}}}, {"277|2", "62|5"}},
      {"a true colour with its number", {{420, std::int32_t{0xFF0000}}, {62, nearest_red}},
       {"277|2", "62|" + std::to_string(nearest_red), "420|16711680"}},
      {"a true colour read without a 62", {{420, std::int32_t{0xFF0000}}},
       {"277|2", "62|" + std::to_string(nearest_red), "420|16711680"}},
  };
  for (const ColourCase& c : colours) {
    ProceduralMap colour;
    // The items are given with 420 first, or without a 62, while the output always starts with 62.
    // The writer thus orders the two itself and works out the missing number from the RGB value.
    colour.value_16 = 2;
    colour.source_kind = 3;
    colour.source = c.items;
    MaterialMap coloured;
    coloured.procedural = colour;
    std::vector<std::string> g = from(diffuse_map(coloured), "277|");
    EXPECT_EQ(g, c.expected) << c.what;
  }
}

// The second two-colour kind writes its entries under codes of its own, with
// a colour value only for a method of 1 (0 when the value is absent).
TEST(MaterialWriter, SecondTwoColourKindUnderItsOwnCodes) {
  Material m;
  m.name = "Grain";
  ProceduralMap node;
  // Kind 1 has the same two entries as kind 0, but under 280, 465, 97 and 281, 466, 98 where kind
  // 0 uses 278, 460, 95 and 279, 461, 96.
  node.value_16 = 1;
  node.first.kind = 1;
  node.first.factor = 0.25;
  // Method 0 makes the stored value 0x77 irrelevant. It would read 98|119 in decimal, which is
  // what the last check looks for.
  node.second.kind = 0;
  node.second.value = 0x77;
  m.channels[0].procedural = node;
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(m)).has_value());
  const std::vector<std::string> g = from(f.groups(), "277|");
  ASSERT_GE(g.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 6),
            (std::vector<std::string>{"277|1", "280|1", "465|0.25", "97|0", "281|0", "466|1.0"}));
  EXPECT_EQ(count_of(f.groups(), "98|119"), 0u);
}

// ---- FIELD and FIELDLIST -----------------------------------------------------------

TEST(FieldWriter, GoldenGroupsAndFormatGroupBeforeAC1021) {
  Field field;
  // The two numbers are the record's own handle and its owner, written as 5|90 and 330|91.
  field.common = {0x90, 0x91};
  field.evaluator_id = "_text";
  field.field_code = "%<\\AcVar Date>%";
  field.child_handles = {0x92};
  field.value = std::string("today");
  field.value_string = "today";
  field.value_string_length = 5;
  // Child values are written as a key under 6 followed by a complete value. The field's own value
  // uses the same form after the fixed key ACFD_FIELD_VALUE under 7, so flags, type, unit and end
  // mark appear twice in the expected list.
  field.child_values = {{"ACFD_FIELDTEXT_CHECKSUM", std::int32_t{42}}};
  Fixture r2007(DwgVersion::AC1021);
  ASSERT_TRUE(write_further_object(r2007.context, CadObject(field)).has_value());
  const std::vector<std::string> expected = {"0|FIELD",
                                             "5|90",
                                             "330|91",
                                             "100|AcDbField",
                                             "1|_text",
                                             "2|%<\\AcVar Date>%",
                                             "90|1",
                                             "360|92",
                                             "97|0",
                                             "91|0",
                                             "92|0",
                                             "94|0",
                                             "95|0",
                                             "96|0",
                                             "300|",
                                             "93|1",
                                             "6|ACFD_FIELDTEXT_CHECKSUM",
                                             "93|0",
                                             "90|1",
                                             "91|42",
                                             "94|0",
                                             "300|",
                                             "302|",
                                             "304|ACVALUE_END",
                                             "7|ACFD_FIELD_VALUE",
                                             "93|0",
                                             "90|4",
                                             "1|today",
                                             "94|0",
                                             "300|",
                                             "302|",
                                             "304|ACVALUE_END",
                                             "301|today",
                                             "98|5"};
  EXPECT_EQ(r2007.groups(), expected);

  // The field's format string has a group 4 only before AC1021, and that release also has no end
  // marks after the values.
  field.format = "%tc1";
  Fixture r2004(DwgVersion::AC1018);
  ASSERT_TRUE(write_further_object(r2004.context, CadObject(field)).has_value());
  EXPECT_EQ(count_of(r2004.groups(), "4|%tc1"), 1u);
  EXPECT_EQ(count_of(r2004.groups(), "304|ACVALUE_END"), 0u);

  // The value's own format string: group 4 stands in for an empty field
  // format before AC1021; from AC1021 it is the value's 300.
  field.format.clear();
  field.value_format = "%lu2";
  Fixture old_release(DwgVersion::AC1018);
  ASSERT_TRUE(write_further_object(old_release.context, CadObject(field)).has_value());
  EXPECT_EQ(count_of(old_release.groups(), "4|%lu2"), 1u);
  Fixture new_release(DwgVersion::AC1021);
  ASSERT_TRUE(write_further_object(new_release.context, CadObject(field)).has_value());
  const std::vector<std::string> groups = new_release.groups();
  EXPECT_EQ(count_of(groups, "4|%lu2"), 0u);
  // The search for the format starts at the field's own value. Group 300 is also used for the
  // error message and for the values of the children, so a count over the whole record would not
  // prove where the string stands.
  const auto value = std::find(groups.begin(), groups.end(), "7|ACFD_FIELD_VALUE");
  ASSERT_NE(value, groups.end());
  EXPECT_EQ(std::count(value, groups.end(), "300|%lu2"), 1);
}

TEST(FieldListWriter, FlagGroupOnlyWhenSet) {
  for (const bool flag : {false, true}) {
    FieldList list;
    list.common = {0x94, 0x95};
    list.field_handles = {0x90, 0x93};
    list.flag = flag;
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, CadObject(list)).has_value());
    // The flag's place is between the count of the handles and the handles themselves. When it is
    // false the group is missing altogether; no 290|0 is written.
    std::vector<std::string> expected = {"0|FIELDLIST", "5|94", "330|95", "100|AcDbIdSet", "90|2"};
    if (flag) expected.push_back("290|1");
    expected.insert(expected.end(), {"330|90", "330|93", "100|AcDbFieldList"});
    EXPECT_EQ(f.groups(), expected);
  }
}

// ---- Placeholder family, cell style maps and proxies ------------------------------------

TEST(MiscObjectWriter, HeadsAndBodies) {
  MiscObject dummy;
  dummy.kind = MiscObject::Kind::Dummy;
  dummy.common.handle = 0x40;
  // A null reactor stays in the list as 330|0. The last 330|0 of the record lies outside the
  // braces and is the owner, which was not set.
  dummy.common.reactors = {0, 0x5A};
  MiscObject index;
  index.kind = MiscObject::Kind::Index;
  index.common.handle = 0x41;
  // The two numbers are days and milliseconds of the day: 43,200,000 of 86,400,000 is half a day,
  // so they are written together as 2460000.5.
  index.first_long = 2460000;
  index.second_long = 43'200'000;
  MiscObject map;
  map.kind = MiscObject::Kind::CellStyleMap;
  map.common.handle = 0x42;
  map.cell_styles = {CellStyle::make_default()};

  Fixture f;
  // All three records go into one writer, so their positions add up. DUMMY takes seven groups, 0
  // to 6, INDEX the next five, 7 to 11, and CELLSTYLEMAP starts at 12.
  for (const MiscObject& object : {dummy, index, map})
    ASSERT_TRUE(write_further_object(f.context, object).has_value());
  const std::vector<std::string> g = f.groups();
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 7),
            (std::vector<std::string>{"0|DUMMY", "5|40", "102|{ACAD_REACTORS", "330|0", "330|5A", "102|}",
                                      "330|0"}));
  EXPECT_EQ(g[7], "0|INDEX");
  EXPECT_EQ(g[11], "40|2460000.5");
  EXPECT_EQ(g[12], "0|CELLSTYLEMAP");
  EXPECT_EQ(g[15], "100|AcDbCellStyleMap");
  EXPECT_EQ(g[16], "90|1");
  // The default cell style writes one grid block for each of its six borders.
  EXPECT_EQ(count_of(g, "1|GRIDFORMAT_BEGIN"), 6u);
  EXPECT_EQ(g.back(), "309|CELLSTYLE_END");
}

// Every member of the placeholder family: its record name and subclass after
// the shared head (extension dictionary after the reactors, then the owner),
// and the groups of the members that carry any.
TEST(MiscObjectWriter, EveryPlaceholderKindNameSubclassAndBody) {
  using Kind = MiscObject::Kind;
  // These groups follow the handle in each case. The owner comes last, after both bracketed
  // blocks, so it cannot be mistaken for a reactor even though both use 330.
  const std::vector<std::string> head_tail = {"102|{ACAD_REACTORS", "330|31", "102|}", "102|{ACAD_XDICTIONARY",
                                              "360|32", "102|}", "330|30"};
  struct Case {
    Kind kind;
    std::string name;
    std::vector<std::string> rest;  // from the subclass marker on
  };
  const Case cases[] = {
      {Kind::BreakPointRef, "BREAKPOINTREF", {"100|AcDbBreakPointRef"}},
      {Kind::BreakData,
       "BREAKDATA",
       {"100|AcDbBreakData", "70|3", "330|51", "90|1", "100|AcDbBreakPointRef", "71|7", "72|8", "91|9", "10|1.0",
        "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0"}},
      {Kind::AcdsRecord, "ACDSRECORD", {"100|AcDsRecord"}},
      {Kind::AcdsSchema, "ACDSSCHEMA", {"100|AcDsSchema"}},
      {Kind::Dummy, "DUMMY", {}},
      {Kind::IdBuffer, "IDBUFFER", {"100|AcDbIdBuffer", "330|61", "330|62"}},
      {Kind::Index, "INDEX", {"100|AcDbIndex", "40|2460000.25"}},
      {Kind::LayerIndex,
       "LAYER_INDEX",
       {"100|AcDbIndex", "40|2460000.25", "100|AcDbLayerIndex", "90|0", "8|WALLS", "360|71", "90|12", "8|0",
        "360|72", "90|3"}},
      {Kind::LongTransaction, "LONG_TRANSACTION", {"100|AcDbLongTransaction"}},
      {Kind::ObjectPtr, "OBJECT_PTR", {"100|CAseDLPNTableRecord"}},
      {Kind::PartialViewingFilter, "PARTIAL_VIEWING_FILTER", {"100|AcDbFilter"}},
  };
  // The object gets the fields of the whole family and only its kind changes. A kind without data
  // of its own, such as DUMMY, must therefore write nothing of them.
  for (const Case& c : cases) {
    MiscObject o;
    o.kind = c.kind;
    o.common.handle = 0x40;
    o.common.owner = 0x30;
    o.common.reactors = {0x31};
    o.common.extension_dictionary = 0x32;
    o.header_short = 3;
    o.second_handle = 0x51;
    BreakDataEntry entry;
    entry.first_long = 7;
    entry.second_short = 8;
    entry.second_long = 9;
    entry.first_point = {1, 2, 3};
    entry.second_point = {4, 5, 6};
    o.break_entries = {entry};
    o.handles = {0x61, 0x62};
    o.first_long = 2460000;
    // A quarter of a day in milliseconds, which is why the two index kinds expect 2460000.25.
    o.second_long = 21'600'000;
    // An entry is given as number, name and handle but written as name, handle and number:
    // 8|WALLS, 360|71, 90|12.
    o.layer_entries = {{12, "WALLS", 0x71}, {3, "0", 0x72}};
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, CadObject(o)).has_value()) << c.name;
    std::vector<std::string> expected = {"0|" + c.name, "5|40"};
    expected.insert(expected.end(), head_tail.begin(), head_tail.end());
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(f.groups(), expected) << c.name;
  }
}

// BREAKDATA writes its dimension handle under 330: the second handle, the one
// the DXF reader fills from that group; a record with only the first handle
// set (as a DWG read may leave it) writes that one rather than a null handle.
TEST(MiscObjectWriter, BreakDataDimensionHandle) {
  struct Case {
    std::uint64_t first;
    std::uint64_t second;
    const char* written;
  };
  for (const Case& c : {Case{0x61, 0x62, "330|62"}, Case{0, 0x62, "330|62"}, Case{0x61, 0, "330|61"}}) {
    SCOPED_TRACE(c.written);
    MiscObject data;
    data.kind = MiscObject::Kind::BreakData;
    data.common.handle = 0x43;
    data.common.owner = 0x10;
    data.header_short = 3;
    data.first_handle = c.first;
    data.second_handle = c.second;
    BreakDataEntry entry;
    entry.first_long = 7;
    entry.second_short = 2;
    entry.second_long = 9;
    data.break_entries = {entry};
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, data).has_value());
    const std::vector<std::string> g = f.groups();
    const auto at = std::find(g.begin(), g.end(), "100|AcDbBreakData");
    ASSERT_NE(at, g.end());
    // The end of the slice is held to the end of the output, so a record that comes out too short
    // fails the comparison and does not read past the list. The last group, 10|0.0, is the start
    // of the entry's first point, which was left at zero.
    EXPECT_EQ(std::vector<std::string>(at, std::min(at + 9, g.end())),
              (std::vector<std::string>{"100|AcDbBreakData", "70|3", c.written, "90|1", "100|AcDbBreakPointRef",
                                        "71|7", "72|2", "91|9", "10|0.0"}));
  }
}

// Line-style definitions and components write their typed fields in the
// record's group order; a component adds its type number under 91.
TEST(LinetypeStyleWriter, TypedFieldsInGroupOrder) {
  using Typed = std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>;
  // sub_kind 0 is a definition and 1 a component, whose number selects the record name. The
  // component numbers 0 to 4 used in this file go with symbol, compound, stroke pattern, point and
  // internal, and are written under 91 as 1, 2, 3, 4 and 6.
  const auto typed_object = [](std::uint8_t sub_kind, std::uint8_t component, std::uint64_t handle, Typed typed) {
    LinetypeStyleObject object;
    object.common.handle = handle;
    object.common.owner = 0x10;
    object.sub_kind = sub_kind;
    object.component = component;
    object.typed = std::make_shared<const Typed>(std::move(typed));
    return object;
  };
  LinetypeStyleDefinition definition;
  definition.text_1 = "dgn";
  definition.int_90 = 9;
  definition.int_91 = 8;
  // Only the first of the sixteen bytes is set. Group 310 must then start with AB and go on with
  // thirty zeros; another byte order would move the AB.
  definition.id_310[0] = 0xAB;
  definition.flag_290 = true;
  definition.real_40 = 1.5;
  definition.real_41 = 2.5;
  definition.int_92 = 7;
  definition.flag_294 = true;
  definition.handle_340 = 0x61;
  LinetypeStyleComponent compound;
  compound.text_1 = "parts";
  compound.int_90 = 3;
  compound.real_40 = 1.0;
  compound.byte_280 = 4;
  // Each entry holds a handle and a real, but the real is written first: 41|0.5 and then 340|62.
  // No count of the entries is written in front of them.
  compound.payload = std::vector<CompoundEntry>{{0x62, 0.5}, {0x63, 0.75}};
  LinetypeStyleComponent internal;
  // The stroke data are left at their defaults and the last value is absent. The groups of a
  // stroke pattern still come first, with zeros, and the absent value is written as 297|0 and
  // 98|0.
  internal.payload = InternalComponentData{{}, 5, 6, std::nullopt};
  // A stroke pattern of three strokes, each with its own values, so that a
  // stroke written out of order or a field under another code shows.
  StrokePatternData pattern;
  pattern.flag_290 = true;
  pattern.int_92 = -4;
  pattern.real_41 = 0.25;
  pattern.real_42 = 0.5;
  pattern.mode_281 = 3;
  // The five flags form a different pattern for each stroke: 1 0 0 0 1, then 0 1 0 1 0, then 0 0 1
  // 1 1. The numbers carry the stroke as well, so 44|20.0 can only come from the second.
  for (int i = 1; i <= 3; ++i) {
    StrokeEntry stroke;
    stroke.flag_292 = i == 1;
    stroke.flag_293 = i == 2;
    stroke.flag_294 = i == 3;
    stroke.flag_295 = i != 1;
    stroke.flag_296 = i != 2;
    stroke.real_43 = i;
    stroke.real_44 = 10.0 * i;
    stroke.real_45 = 100.0 * i;
    stroke.int_94 = 1000 + i;
    stroke.int_95 = 2000 + i;
    pattern.strokes.push_back(stroke);
  }
  LinetypeStyleComponent strokes;
  strokes.payload = pattern;
  const std::string id = "AB" + std::string(30, '0');
  const std::string zero_id(32, '0');
  struct Case {
    const char* what;
    LinetypeStyleObject object;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"definition", typed_object(0, 0, 0x60, definition),
       {"0|LSDEFINITION", "5|60", "330|10", "100|AcDbLSDefinition", "1|dgn", "90|9", "91|8", "310|" + id, "290|1",
        "40|1.5", "41|2.5", "92|7", "291|0", "292|0", "293|0", "294|1", "340|61"}},
      {"compound component", typed_object(1, 1, 0x64, compound),
       {"0|LSCOMPOUNDCOMPONENT", "5|64", "330|10", "100|AcDbLSCompoundComponent", "1|parts", "90|3", "91|2",
        "310|" + zero_id, "40|1.0", "280|4", "41|0.5", "340|62", "41|0.75", "340|63"}},
      {"internal component without 98", typed_object(1, 4, 0x65, internal),
       {"0|LSINTERNALCOMPONENT", "5|65", "330|10", "100|AcDbLSInternalComponent", "1|", "90|0", "91|6",
        "310|" + zero_id, "40|1.0", "280|0", "290|0", "291|0", "92|0", "41|0.0", "42|0.0", "281|0", "93|0", "96|5",
        "97|6", "297|0", "98|0"}},
      {"stroke pattern component with three strokes", typed_object(1, 2, 0x66, strokes),
       {"0|LSSTROKEPATTERNCOMPONENT", "5|66", "330|10", "100|AcDbLSStrokePatternComponent", "1|", "90|0", "91|3",
        "310|" + zero_id, "40|1.0", "280|0", "290|1", "291|0", "92|-4", "41|0.25", "42|0.5", "281|3", "93|3",
        "292|1", "293|0", "294|0", "295|0", "296|1", "43|1.0", "44|10.0", "45|100.0", "94|1001", "95|2001",
        "292|0", "293|1", "294|0", "295|1", "296|0", "43|2.0", "44|20.0", "45|200.0", "94|1002", "95|2002",
        "292|0", "293|0", "294|1", "295|1", "296|1", "43|3.0", "44|30.0", "45|300.0", "94|1003", "95|2003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, CadObject(c.object)).has_value());
    EXPECT_EQ(f.groups(), c.expected);
  }
}

// Every placeholder-family record whole: the head with reactors and an
// extension dictionary, and each record given every field the family holds,
// each with a value of its own, so that a record writing another's fields or
// a field under another code shows.
TEST(MiscObjectWriter, PlaceholderFamilyWholeRecords) {
  using Kind = MiscObject::Kind;
  MiscObject full;
  full.common.handle = 0x55;
  full.common.owner = 0x54;
  full.common.reactors = {0x51, 0x52};
  full.common.extension_dictionary = 0x53;
  full.header_short = 3;
  // The first handle is set only to be ignored: BREAKDATA writes the second one, 330|62, and no
  // kind in the list below expects a 61.
  full.first_handle = 0x61;
  full.second_handle = 0x62;
  BreakDataEntry first;
  first.first_long = 7;
  first.second_short = 8;
  first.second_long = 9;
  first.first_point = {1, 2, 3};
  first.second_point = {4, 5, 6};
  BreakDataEntry second;
  second.first_long = 17;
  second.second_short = 18;
  second.second_long = 19;
  second.first_point = {11, 12, 13};
  second.second_point = {14, 15, 16};
  full.break_entries = {first, second};
  full.handles = {0x56, 0x57};
  full.first_long = 2460000;
  full.second_long = 21'600'000;  // a quarter of a day
  full.layer_entries = {{21, "Walls", 0x58}, {22, "Doors", 0x59}};
  // Two reactors, an extension dictionary and the owner, each with its own handle. All four come
  // before the first subclass marker.
  const std::vector<std::string> head_tail = {"102|{ACAD_REACTORS", "330|51", "330|52", "102|}",
                                              "102|{ACAD_XDICTIONARY", "360|53", "102|}", "330|54"};
  struct Case {
    Kind kind;
    const char* name;
    std::vector<std::string> body;  // from the subclass on
  };
  const Case cases[] = {
      {Kind::BreakPointRef, "BREAKPOINTREF", {"100|AcDbBreakPointRef"}},
      {Kind::BreakData, "BREAKDATA",
       {"100|AcDbBreakData", "70|3", "330|62", "90|2", "100|AcDbBreakPointRef", "71|7", "72|8", "91|9", "10|1.0",
        "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0", "100|AcDbBreakPointRef", "71|17", "72|18", "91|19",
        "10|11.0", "20|12.0", "30|13.0", "11|14.0", "21|15.0", "31|16.0"}},
      {Kind::AcdsRecord, "ACDSRECORD", {"100|AcDsRecord"}},
      {Kind::AcdsSchema, "ACDSSCHEMA", {"100|AcDsSchema"}},
      {Kind::Dummy, "DUMMY", {}},
      {Kind::IdBuffer, "IDBUFFER", {"100|AcDbIdBuffer", "330|56", "330|57"}},
      {Kind::Index, "INDEX", {"100|AcDbIndex", "40|2460000.25"}},
      {Kind::LayerIndex, "LAYER_INDEX",
       {"100|AcDbIndex", "40|2460000.25", "100|AcDbLayerIndex", "90|0", "8|Walls", "360|58", "90|21", "8|Doors",
        "360|59", "90|22"}},
      {Kind::LongTransaction, "LONG_TRANSACTION", {"100|AcDbLongTransaction"}},
      {Kind::ObjectPtr, "OBJECT_PTR", {"100|CAseDLPNTableRecord"}},
      {Kind::PartialViewingFilter, "PARTIAL_VIEWING_FILTER", {"100|AcDbFilter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy with only the kind changed, so the shared record stays as it was for the next case.
    MiscObject object = full;
    object.kind = c.kind;
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, object).has_value());
    std::vector<std::string> expected = {std::string("0|") + c.name, "5|55"};
    expected.insert(expected.end(), head_tail.begin(), head_tail.end());
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(f.groups(), expected);
  }
}

// A FIELD with every field set to a value of its own: the two handle lists
// under their counts, the five integers and the message, two data entries and
// the field's own value, in both releases around AC1021 (group 4 before it,
// the value ends from it on), and its own extended data at the end.
TEST(FieldWriter, EveryFieldUnderItsOwnGroup) {
  Field field;
  field.common = {0x90, 0x91};
  field.evaluator_id = "_text";
  field.field_code = "code";
  field.child_handles = {0x92, 0x93};
  // The children go out under 360 after their count in 90, the objects under 331 after their count
  // in 97. Two and three entries keep the counts apart.
  field.object_handles = {0x94, 0x95, 0x96};
  field.format = "%own";
  field.evaluation_option = 11;
  field.filing_option = 12;
  field.field_state = 13;
  field.evaluation_status = 14;
  field.error_code = 15;
  field.error_message = "failed";
  field.child_values = {{"KEY_A", std::int32_t{42}}, {"KEY_B", std::string("bee")}};
  field.value = 2.5;
  field.value_format = "%val";
  field.value_string = "2.50";
  field.value_string_length = 6;  // the stored length goes out, not the length of the text
  // These extended data sit in the field record itself and close it, after the stored length in
  // 98.
  field.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  const std::vector<std::string> lists = {"0|FIELD", "5|90",   "330|91", "100|AcDbField", "1|_text", "2|code",
                                          "90|2",    "360|92", "360|93", "97|3",          "331|94",  "331|95",
                                          "331|96"};
  // Group 93 at the end of this list is the number of child values. Inside a value the same code
  // carries the value's flags, so the position tells which is meant.
  const std::vector<std::string> integers = {"91|11", "92|12", "94|13", "95|14", "96|15", "300|failed", "93|2"};
  struct Case {
    DwgVersion version;
    std::vector<std::string> body;  // after the handle lists
  };
  // In AC1021 "%val" appears as the format of the field's own value and "%own" nowhere. In AC1018
  // it is the other way round: "%own" goes out under 4, and the value formats have no group.
  const Case cases[] = {
      {DwgVersion::AC1021,
       {"6|KEY_A", "93|0", "90|1", "91|42", "94|0", "300|", "302|", "304|ACVALUE_END", "6|KEY_B", "93|0", "90|4",
        "1|bee", "94|0", "300|", "302|", "304|ACVALUE_END", "7|ACFD_FIELD_VALUE", "93|0", "90|2", "140|2.5", "94|0",
        "300|%val", "302|", "304|ACVALUE_END", "301|2.50", "98|6"}},
      {DwgVersion::AC1018,
       {"6|KEY_A", "90|1", "91|42", "6|KEY_B", "90|4", "1|bee", "7|ACFD_FIELD_VALUE", "90|2", "140|2.5",
        "301|2.50", "98|6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    Fixture f(c.version);
    ASSERT_TRUE(write_further_object(f.context, CadObject(field)).has_value());
    std::vector<std::string> expected = lists;
    // Group 4 has its place between the handle lists and the five integers, so it is inserted here
    // and not added to either list.
    if (c.version == DwgVersion::AC1018) expected.push_back("4|%own");
    expected.insert(expected.end(), integers.begin(), integers.end());
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.insert(expected.end(), {"1001|APP", "1070|7"});
    EXPECT_EQ(f.groups(), expected);
  }
}

// The symbol and point components, a definition whose flags alternate, the
// head with reactors and an extension dictionary, trailing stored groups,
// and a record kept under its own class name.
TEST(LinetypeStyleWriter, SymbolPointAndKeptRecordsWhole) {
  using Typed = std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>;
  // The class name and one kept item are given to each object. The name may show up only for the
  // record without a typed body, and the item, 1071|77, must close each record.
  const auto object_of = [](std::uint8_t sub_kind, std::uint8_t component, std::optional<Typed> typed) {
    LinetypeStyleObject object;
    object.common.handle = 0x70;
    object.common.owner = 0x71;
    object.common.reactors = {0x72};
    object.common.extension_dictionary = 0x73;
    object.sub_kind = sub_kind;
    object.component = component;
    object.name = "LSOTHER";
    if (typed) object.typed = std::make_shared<const Typed>(std::move(*typed));
    object.items = {{1071, std::int32_t{77}}};
    return object;
  };
  LinetypeStyleDefinition definition;
  definition.text_1 = "def";
  definition.int_90 = 9;
  definition.int_91 = 8;
  // Bytes 1 to 16 are written as 0102 up to 10, which shows that all sixteen go out in stored
  // order as hexadecimal digits.
  for (std::uint8_t i = 0; i < 16; ++i) definition.id_310[i] = static_cast<std::uint8_t>(i + 1);
  definition.flag_290 = false;
  definition.real_40 = 1.5;
  definition.real_41 = 2.5;
  definition.int_92 = 7;
  definition.flag_291 = true;
  definition.flag_292 = false;
  definition.flag_293 = true;
  definition.flag_294 = false;
  definition.handle_340 = 0x61;
  LinetypeStyleComponent symbol;
  symbol.text_1 = "sym";
  symbol.int_90 = 5;
  // The last byte this time, so the hex text must end in EF after thirty zeros.
  symbol.id_310[15] = 0xEF;
  symbol.real_40 = 3.5;
  symbol.byte_280 = 6;
  // The payload gives two reals, a handle and two flags. In the record the flags come before the
  // handle: 41, 42, 290, 291 and then 340.
  symbol.payload = SymbolComponentData{0.25, 0.75, 0x62, true, false};
  PointEntry a;
  a.handle_341 = 0x64;
  // The two points use opposite flags: a sets 290, 292 and 294, b sets 291, 293 and 295. A flag
  // read from its neighbour, or from the other point, changes the result.
  a.flag_290 = true;
  a.flag_292 = true;
  a.flag_294 = true;
  a.int_92 = 31;
  a.int_94 = 32;
  a.int_95 = 33;
  a.real_41 = 34.5;
  a.real_42 = 35.5;
  a.real_43 = 36.5;
  a.int_96 = 37;
  PointEntry b;
  b.handle_341 = 0x65;
  b.flag_291 = true;
  b.flag_293 = true;
  b.flag_295 = true;
  b.int_92 = 41;
  b.int_94 = 42;
  b.int_95 = 43;
  b.real_41 = 44.5;
  b.real_42 = 45.5;
  b.real_43 = 46.5;
  b.int_96 = 47;
  LinetypeStyleComponent point;
  point.text_1 = "pt";
  point.int_90 = 4;
  point.real_40 = 2.0;
  point.byte_280 = 2;
  // The number of points under 93 and the component's own handle under 340 come first, then each
  // point starting with its 341.
  point.payload = PointComponentData{0x63, {a, b}};
  StrokePatternData one_stroke;
  one_stroke.flag_291 = true;
  one_stroke.int_92 = 3;
  one_stroke.real_41 = 0.125;
  one_stroke.real_42 = 0.625;
  one_stroke.mode_281 = 2;
  StrokeEntry stroke;
  stroke.flag_293 = true;
  stroke.real_43 = 1.5;
  stroke.real_44 = 2.5;
  stroke.real_45 = 3.5;
  stroke.int_94 = 51;
  stroke.int_95 = 52;
  one_stroke.strokes = {stroke};
  LinetypeStyleComponent internal;
  internal.text_1 = "in";
  internal.int_90 = 6;
  internal.real_40 = 4.5;
  internal.byte_280 = 7;
  // With the last value present the record ends in 297|1 and 98|63. The stroke data before it are
  // written in the same groups as those of a stroke pattern component.
  internal.payload = InternalComponentData{one_stroke, 61, 62, 63};
  const std::string zero_id(32, '0');
  const std::vector<std::string> head = {"5|70", "102|{ACAD_REACTORS", "330|72", "102|}", "102|{ACAD_XDICTIONARY",
                                         "360|73", "102|}", "330|71"};
  struct Case {
    const char* what;
    LinetypeStyleObject object;
    std::string name;
    std::vector<std::string> body;  // after the head
  };
  const Case cases[] = {
      {"definition", object_of(0, 0, Typed{definition}), "LSDEFINITION",
       {"100|AcDbLSDefinition", "1|def", "90|9", "91|8", "310|0102030405060708090A0B0C0D0E0F10", "290|0", "40|1.5",
        "41|2.5", "92|7", "291|1", "292|0", "293|1", "294|0", "340|61", "1071|77"}},
      {"symbol component", object_of(1, 0, Typed{symbol}), "LSSYMBOLCOMPONENT",
       {"100|AcDbLSSymbolComponent", "1|sym", "90|5", "91|1", "310|" + std::string(30, '0') + "EF", "40|3.5",
        "280|6", "41|0.25", "42|0.75", "290|1", "291|0", "340|62", "1071|77"}},
      {"point component with two symbols", object_of(1, 3, Typed{point}), "LSPOINTCOMPONENT",
       {"100|AcDbLSPointComponent", "1|pt", "90|4", "91|4", "310|" + zero_id, "40|2.0", "280|2", "93|2", "340|63",
        "341|64", "290|1", "291|0", "292|1", "293|0", "294|1", "295|0", "92|31", "94|32", "95|33", "41|34.5",
        "42|35.5", "43|36.5", "96|37", "341|65", "290|0", "291|1", "292|0", "293|1", "294|0", "295|1", "92|41",
        "94|42", "95|43", "41|44.5", "42|45.5", "43|46.5", "96|47", "1071|77"}},
      {"internal component with its 98", object_of(1, 4, Typed{internal}), "LSINTERNALCOMPONENT",
       {"100|AcDbLSInternalComponent", "1|in", "90|6", "91|6", "310|" + zero_id, "40|4.5", "280|7", "290|0",
        "291|1", "92|3", "41|0.125", "42|0.625", "281|2", "93|1", "292|0", "293|1", "294|0", "295|0", "296|0",
        "43|1.5", "44|2.5", "45|3.5", "94|51", "95|52", "96|61", "97|62", "297|1", "98|63", "1071|77"}},
      {"a record kept under its class name", object_of(2, 0, std::nullopt), "LSOTHER", {"1071|77"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, CadObject(c.object)).has_value());
    std::vector<std::string> expected = {"0|" + c.name};
    expected.insert(expected.end(), head.begin(), head.end());
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(f.groups(), expected);
  }
}

// A cell style map names each style by its own name, id and class; a style
// without them (a row style built in code) falls back to its text style name,
// its position and class 1.
TEST(MiscObjectWriter, CellStyleMapStyleIdentity) {
  struct Case {
    std::string name;
    std::int32_t id;
    std::int32_t class_id;
    std::vector<std::string> tail;
  };
  // The third case has no name, id or class. Its id becomes 2 because it is the second style in
  // the map, counted from 1, and its name becomes the default text style, "Standard".
  const Case cases[] = {
      {"_TITLE", 2, 3, {"1|CELLSTYLE_BEGIN", "90|2", "91|3", "300|_TITLE", "309|CELLSTYLE_END"}},
      {"Notes", 101, 1, {"1|CELLSTYLE_BEGIN", "90|101", "91|1", "300|Notes", "309|CELLSTYLE_END"}},
      {"", 0, 0, {"1|CELLSTYLE_BEGIN", "90|2", "91|1", "300|Standard", "309|CELLSTYLE_END"}},
  };
  for (const Case& test : cases) {
    MiscObject map;
    map.kind = MiscObject::Kind::CellStyleMap;
    map.common.handle = 0x42;
    CellStyle style = CellStyle::make_default();
    style.name = test.name;
    style.id = test.id;
    style.class_id = test.class_id;
    // A default style goes in front, so that the position of the tested one is 2 and cannot be
    // confused with the fallback class 1.
    map.cell_styles = {CellStyle::make_default(), style};
    Fixture f;
    ASSERT_TRUE(write_further_object(f.context, map).has_value());
    const std::vector<std::string> g = f.groups();
    ASSERT_GE(g.size(), test.tail.size());
    EXPECT_EQ(std::vector<std::string>(g.end() - static_cast<std::ptrdiff_t>(test.tail.size()), g.end()), test.tail)
        << test.name;
  }
}

TEST(ProxyObjectWriter, FormatWordAndDataSizesByRelease) {
  ProxyObject proxy;
  proxy.common = {0x50, 0x51, {}, std::nullopt};
  proxy.class_number = 500;
  // 25 bytes are 200 bits. The sizes under 93 and 161 are counted in bits, while 310 holds the
  // bytes.
  proxy.data.assign(25, 0xAB);
  proxy.object_references = {0x52};
  CadDocument doc;
  doc.objects.insert(0x50, proxy);
  struct Case {
    DwgVersion version;
    std::vector<std::string> sizes;
  };
  // The format word packs two numbers, 2 * 65536 + 27 = 131099: the maintenance number above the
  // version. AC1032 writes them apart as 71|27 and 97|2. The string data are empty, which from
  // AC1024 is stated as 162|0.
  const Case cases[] = {
      {DwgVersion::AC1018, {"95|131099", "70|0", "93|200"}},
      {DwgVersion::AC1024, {"95|131099", "70|0", "162|0", "161|200"}},
      {DwgVersion::AC1032, {"71|27", "97|2", "70|0", "162|0", "161|200"}},
  };
  for (const Case& test : cases) {
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    context.version = test.version;
    // The proxy has no format of its own here, so version and maintenance number are taken from
    // the context that describes the source drawing.
    context.source_version = static_cast<std::uint8_t>(DwgVersion::AC1021);
    context.source_maintenance_version = 2;
    ASSERT_TRUE(write_objects_section(context, doc).ok());
    const std::vector<std::string> g = from(groups_of(writer.output()), "100|AcDbProxyObject");
    std::string hex;
    for (int i = 0; i < 25; ++i) hex += "AB";
    std::vector<std::string> expected = {"100|AcDbProxyObject", "90|499", "91|500"};
    expected.insert(expected.end(), test.sizes.begin(), test.sizes.end());
    expected.insert(expected.end(), {"310|" + hex, "330|52", "94|0", "0|ENDSEC"});
    EXPECT_EQ(g, expected) << static_cast<int>(test.version);
  }
}

TEST(ProxyObjectWriter, RebuiltProxyKeepsItsFormatStringsAndReferenceKinds) {
  ProxyObject proxy;
  proxy.common = {0x50, 0x51, {}, std::nullopt};
  proxy.class_number = 501;
  proxy.version_code = 29;
  proxy.maintenance_version = 8;
  // The same packing as a stored value: 8 * 65536 + 29 = 524317, expected under 95 up to AC1027.
  proxy.drawing_format = 8 * 65536 + 29;
  proxy.data = {0xAB, 0xCD};
  // Neither stream ends on a byte boundary: 13 bits fill two bytes and 5 bits one. The bit counts
  // are written as they are, and the bytes of both streams are joined in one group, ABCD12.
  proxy.data_bits = 13;
  proxy.string_data = {0x12};
  proxy.string_data_bits = 5;
  proxy.object_references = {0x61, 0x62, 0x63, 0x64, 0x65};
  // One kind per reference. 1, 2 and 4 lead to 350, 360 and 340, while 3 and 0 both lead to 330.
  proxy.reference_kinds = {1, 2, 3, 4, 0};
  CadDocument doc;
  doc.objects.insert(0x50, proxy);
  const std::vector<std::string> references = {"350|61", "360|62", "330|63", "340|64", "330|65", "94|0"};
  struct Case {
    DwgVersion version;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      // Before AC1021 the string stream has no size group of its own.
      {DwgVersion::AC1018, {"95|524317", "70|0", "93|13", "310|ABCD12"}},
      {DwgVersion::AC1021, {"95|524317", "70|0", "96|5", "93|13", "310|ABCD12"}},
      {DwgVersion::AC1027, {"95|524317", "70|0", "162|5", "161|13", "310|ABCD12"}},
      {DwgVersion::AC1032, {"71|29", "97|8", "70|0", "162|5", "161|13", "310|ABCD12"}},
  };
  for (const Case& test : cases) {
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    context.version = test.version;
    // The context's own release and maintenance number do not apply to it.
    context.source_version = static_cast<std::uint8_t>(DwgVersion::AC1015);
    context.source_maintenance_version = 2;
    ASSERT_TRUE(write_objects_section(context, doc).ok());
    const std::vector<std::string> g = from(groups_of(writer.output()), "100|AcDbProxyObject");
    std::vector<std::string> expected = {"100|AcDbProxyObject", "90|499", "91|501"};
    expected.insert(expected.end(), test.groups.begin(), test.groups.end());
    expected.insert(expected.end(), references.begin(), references.end());
    expected.push_back("0|ENDSEC");
    EXPECT_EQ(g, expected) << static_cast<int>(test.version);
  }
}

// Kept typed groups: a 100 marker before an entry whose non-empty subclass
// differs from the entry before it (an empty one writes none and makes the
// next name a change), each value in the group form of its kind, a byte list
// as one group however long.
TEST(PreservedGroupWriter, SubclassChangesAndValueKinds) {
  // The third entry has an empty subclass and writes no marker, yet the fourth gets 100|A again
  // because it differs from the entry just before it. The second entry repeats A and gets none.
  // The 64-bit value is 2 to the power of 40, 1099511627776.
  const std::vector<CustomRecordValue> groups = {
      {"A", std::string("one"), 1},
      {"A", std::int16_t{5}, 70},
      {"", true, 290},
      {"A", std::vector<std::uint8_t>(130, 0x0F), 310},
      {"B", 0.5, 40},
      {"B", HandleValue{0x2F}, 330},
      {"", std::int32_t{7}, 91},
      {"", std::int64_t{1} << 40, 160},
      {"C", std::uint8_t{3}, 280},
      {"C", Vector3{1, 2, 3}, 10},
  };
  TextWriter writer;
  write_typed_groups(writer, groups);
  std::string hex;
  // 130 bytes are more than the 127 that a piece of binary data holds elsewhere in these tests;
  // here they must stay in one group.
  for (int i = 0; i < 130; ++i) hex += "0F";
  EXPECT_EQ(groups_of(writer.output()),
            (std::vector<std::string>{"100|A", "1|one", "70|5", "290|1", "100|A", "310|" + hex, "100|B", "40|0.5",
                                      "330|2F", "91|7", "160|1099511627776", "100|C", "280|3", "10|1.0",
                                      "20|2.0", "30|3.0"}));
}

// The reference list: one group per reference by its kind (0 and 3 both 330,
// 1 350, 2 360, 4 340), then 94 0; nothing at all for an empty list.
TEST(PreservedGroupWriter, ReferenceListByKind) {
  const std::vector<ProxyObjectReference> references = {{0x10, 0}, {0x11, 1}, {0x12, 2}, {0x13, 3}, {0x14, 4}};
  TextWriter writer;
  write_reference_list(writer, references);
  EXPECT_EQ(groups_of(writer.output()),
            (std::vector<std::string>{"330|10", "350|11", "360|12", "330|13", "340|14", "94|0"}));
  TextWriter empty;
  // Both overloads are called, the one for references with a kind and the one for bare handles.
  // Neither may write the closing 94 when there is nothing to close.
  write_reference_list(empty, std::span<const ProxyObjectReference>());
  write_reference_list(empty, std::span<const std::uint64_t>());
  EXPECT_EQ(empty.output(), "");
}

// Proxy graphics: the byte count as 92 before AC1024 and as 160 from AC1024,
// then the bytes in 310 pieces of at most 127 bytes, before the data sizes.
TEST(ProxyDataWriter, GraphicsCountAndPiecesByRelease) {
  std::vector<std::uint8_t> graphics(300);
  // The byte value starts again at 0 after 255, so byte 298 is 42, or 2A, and byte 299 is 2B. That
  // lets the last digits prove that the final bytes arrived in order.
  for (std::size_t i = 0; i < graphics.size(); ++i) graphics[i] = static_cast<std::uint8_t>(i);
  const std::vector<std::uint8_t> data(25, 0xAB);
  struct Case {
    DwgVersion version;
    std::string count;
    std::vector<std::string> sizes;
  };
  const Case cases[] = {{DwgVersion::AC1018, "92|300", {"93|200"}},
                        {DwgVersion::AC1024, "160|300", {"162|0", "161|200"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Fixture f(c.version);
    ProxyDataBlock block;
    block.class_id = 498;
    block.application_class = 500;
    block.format_version = 27;
    block.maintenance_version = 2;
    block.graphics = &graphics;
    block.data = data;
    block.data_bits = 200;
    write_proxy_data(f.context, block);
    const std::vector<std::string> g = f.groups();
    ASSERT_GE(g.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 5),
              (std::vector<std::string>{"90|498", "91|500", "95|131099", "70|0", c.count}));
    std::vector<std::size_t> pieces;
    std::string joined;
    for (std::size_t i = 5; i < g.size() && g[i].starts_with("310|"); ++i) {
      // The four characters of "310|" are taken off and two hex digits make one byte, so the sizes
      // are counted in bytes: 127, 127 and 46.
      pieces.push_back((g[i].size() - 4) / 2);
      joined += g[i].substr(4);
    }
    EXPECT_EQ(pieces, (std::vector<std::size_t>{127, 127, 46}));
    EXPECT_EQ(joined.substr(0, 6), "000102");
    EXPECT_EQ(joined.substr(joined.size() - 4), "2A2B");  // bytes 298 and 299
    // Five groups in front, three pieces of graphics, the data sizes, one group of data and the
    // closing 94. The data bytes also use 310, but the sizes stand between them and the graphics,
    // so the loop above stops in time.
    ASSERT_EQ(g.size(), 5u + 3u + c.sizes.size() + 2u);
    EXPECT_EQ(std::vector<std::string>(g.begin() + 8, g.begin() + 8 + static_cast<std::ptrdiff_t>(c.sizes.size())),
              c.sizes);
    EXPECT_EQ(g.back(), "94|0");
  }
}

// An object of a registered class kept without its raw record: its name and
// head, its kept items as they stand (subclass markers included), then its
// references as 330 closed by 94 0. Without references no 94 follows.
TEST(PreservedGroupWriter, RegisteredClassObjectWithoutRawRecord) {
  CadDocument doc;
  CustomObject kept;
  kept.common.handle = 0x70;
  kept.common.owner = 0x71;
  kept.class_name = "ACME_WIDGET";
  kept.items = {{100, std::string("AcmeWidget")}, {90, std::int32_t{12}},
                {100, std::string("AcmeWidgetPart")}, {1, std::string("cog")}};
  kept.references = {0x72, 0x73};
  doc.objects.insert(0x70, kept);
  // The copy keeps owner and items and loses only its references, so the difference between the
  // two records is the reference list and its closing group.
  CustomObject bare = kept;
  bare.common.handle = 0x80;
  bare.class_name = "ACME_BARE";
  bare.references.clear();
  doc.objects.insert(0x80, bare);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = DwgVersion::AC1018;
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const std::vector<std::string> all = groups_of(writer.output());
  // One object is cut out of the section: from its name to the next group 0, then from the owner
  // on. The search for the next object starts one group later, because the first group is itself a
  // group 0.
  const auto record = [&](std::string_view name) {
    std::vector<std::string> g = from(all, "0|" + std::string(name));
    const auto next = std::find_if(g.begin() + 1, g.end(), [](const std::string& x) { return x.starts_with("0|"); });
    g.erase(next, g.end());
    return from(g, "330|71");
  };
  EXPECT_EQ(record("ACME_WIDGET"),
            (std::vector<std::string>{"330|71", "100|AcmeWidget", "90|12", "100|AcmeWidgetPart", "1|cog", "330|72",
                                      "330|73", "94|0"}));
  EXPECT_EQ(record("ACME_BARE"),
            (std::vector<std::string>{"330|71", "100|AcmeWidget", "90|12", "100|AcmeWidgetPart", "1|cog"}));
}

// The extended data kept for an object's handle closes the object, except for
// the kinds that carry theirs in their own groups or are written from
// preserved groups; the kinds written by the further-object writer (visual
// styles, materials) keep theirs too.
TEST(ObjectExtendedData, FollowsTheObjectUnlessItsKindCarriesItsOwn) {
  CadDocument doc;
  XRecord xrecord;
  xrecord.common.handle = 0x61;
  doc.objects.insert(0x61, xrecord);
  UnderlayDefinition underlay;
  underlay.common.handle = 0x62;
  doc.objects.insert(0x62, underlay);
  CadTableStyle table_style;
  table_style.common.handle = 0x63;
  doc.objects.insert(0x63, table_style);
  Field field;
  field.common.handle = 0x64;
  doc.objects.insert(0x64, field);
  PreservedRecord kept;
  kept.common.handle = 0x65;
  kept.record_name = "ACME_KEPT";
  kept.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcmeKept"}, {1, "x"}};
  doc.objects.insert(0x65, kept);
  Scale scale;
  scale.common.handle = 0x66;
  scale.name = "1:2";
  doc.objects.insert(0x66, scale);
  VisualStyle visual_style;
  visual_style.common.handle = 0x67;
  doc.objects.insert(0x67, visual_style);
  Material material;
  material.common.handle = 0x68;
  doc.objects.insert(0x68, material);
  // Each object gets the same extended data under its handle, so a difference in the output can
  // only come from the kind of the object.
  for (std::uint64_t handle = 0x61; handle <= 0x68; ++handle) {
    doc.record_xdata[handle].push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  }
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  const std::vector<std::string> all = f.groups();
  const struct {
    const char* name;
    bool xdata;
  } cases[] = {{"XRECORD", false}, {"PDFDEFINITION", false}, {"TABLESTYLE", false}, {"FIELD", false},
               {"ACME_KEPT", false}, {"SCALE", true}, {"VISUALSTYLE", true}, {"MATERIAL", true}};
  for (const auto& c : cases) {
    std::vector<std::string> g = from(all, std::string("0|") + c.name);
    ASSERT_FALSE(g.empty()) << c.name;
    // The record is cut at the next group 0. Without that cut the extended data of a later object
    // would be counted for this one.
    g.erase(std::find_if(g.begin() + 1, g.end(), [](const std::string& x) { return x.starts_with("0|"); }), g.end());
    EXPECT_EQ(count_of(g, "1001|APP"), c.xdata ? 1u : 0u) << c.name;
    if (c.xdata) {
      // The two groups must also be the last of the record; a count alone would accept them in the
      // middle.
      EXPECT_EQ(std::vector<std::string>(g.end() - 2, g.end()), (std::vector<std::string>{"1001|APP", "1070|7"}))
          << c.name;
    }
  }
}

// A table style built in memory writes each row style's data type, unit type
// and format under 90, 91 and 1, the codes a reader takes them from.
TEST(TableStyleWriter, CellStyleTypesUnderTheirReaderCodes) {
  CadDocument doc;
  CadTableStyle style;
  style.common.handle = 0x70;
  style.cell_styles.assign(3, CellStyle{});
  const struct {
    std::int32_t data_type;
    std::int32_t unit_type;
    const char* format;
  } rows[] = {{2, 7, "%lu2"}, {4, 1, "%pr3"}, {512, 12, "%au0"}};
  // The three rows have different types, units and formats, so each triple of 90, 91 and 1 belongs
  // to exactly one row.
  for (std::size_t i = 0; i < 3; ++i) {
    style.cell_styles[i].data_type = rows[i].data_type;
    style.cell_styles[i].unit_type = rows[i].unit_type;
    style.cell_styles[i].format = rows[i].format;
  }
  doc.objects.insert(0x70, style);
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  std::vector<std::string> g = from(f.groups(), "0|TABLESTYLE");
  ASSERT_FALSE(g.empty());
  auto at = g.begin();
  // Written as data, title, header: the model's rows 0, 2, 1.
  for (const std::size_t i : {0u, 2u, 1u}) {
    const auto& row = rows[i];
    const std::string data = "90|" + std::to_string(row.data_type);
    // The search goes on from the last match instead of starting over. A row written too early is
    // then not found, so the loop checks the order of the rows together with their contents.
    at = std::find(at, g.end(), data);
    ASSERT_NE(at, g.end()) << data;
    ASSERT_GE(std::distance(at, g.end()), 3) << data;
    EXPECT_EQ(std::vector<std::string>(at, at + 3),
              (std::vector<std::string>{data, "91|" + std::to_string(row.unit_type), std::string("1|") + row.format}));
    ++at;
  }
}

// A TABLESTYLE without kept groups: every group from its own field, the three
// row styles as data, title, header (the model's rows 0, 2, 1), each border's groups under its own codes, true colours
// as 7 with their RGB groups after the borders, the annotative data last.
TEST(TableStyleWriter, EveryGroupInOrder) {
  CadDocument doc;
  CadTableStyle style;
  style.common.handle = 0x71;
  style.common.owner = 0x72;
  style.name = "Plain";
  style.flow_direction = 1;
  style.suppress_title = true;
  style.horizontal_margin = 0.125;
  style.vertical_margin = 0.375;
  style.annotative = true;
  style.cell_styles.assign(3, CellStyle{});
  for (int i = 0; i < 3; ++i) {
    CellStyle& cell = style.cell_styles[static_cast<std::size_t>(i)];
    // The base puts each row in its own hundred: row 1 has 200.5, 201, 202, 203 and border weights
    // 210 to 215. A value in the output tells its row and its field.
    const int base = 100 * (i + 1);
    cell.text_style_name = fmt::format("Row{}", i);
    cell.text_height = base + 0.5;
    cell.alignment = static_cast<std::int16_t>(base + 1);
    cell.text_color = CadColor::index(static_cast<std::uint8_t>(i + 1));
    cell.fill_color = CadColor::index(static_cast<std::uint8_t>(i + 4));
    cell.fill_on = i != 1;
    cell.data_type = base + 2;
    cell.unit_type = base + 3;
    cell.format = fmt::format("%f{}", i);
    for (int k = 0; k < 6; ++k) {
      CellBorder& border = cell.borders[static_cast<std::size_t>(k)];
      border.line_weight = static_cast<std::int16_t>(base + 10 + k);
      border.visible = k % 2 == 0;
      // The border colours run on through the rows, 10 to 15, 16 to 21 and 22 to 27, so no two
      // borders of the style share an index.
      border.color = CadColor::index(static_cast<std::uint8_t>(10 + 6 * i + k));
    }
  }
  // Row 2 gets three true colours. Each writes 7 in its usual group and its RGB value at the end,
  // the border first: 427 is 4 * 65536 + 5 * 256 + 6 = 263430, then 420 is 255 and 421 is 66051.
  CellStyle& title = style.cell_styles[2];
  title.text_color = CadColor::rgb(0, 0, 255);
  title.fill_color = CadColor::rgb(1, 2, 3);
  title.borders[5].color = CadColor::rgb(4, 5, 6);
  doc.objects.insert(0x71, style);
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  std::vector<std::string> g = from(f.groups(), "0|TABLESTYLE");
  g.erase(std::find_if(g.begin() + 1, g.end(), [](const std::string& s) { return s.starts_with("0|"); }), g.end());
  std::vector<std::string> expected = {"0|TABLESTYLE", "5|71",    "330|72",  "100|AcDbTableStyle", "3|Plain",
                                       "70|1",         "71|1",    "40|0.125", "41|0.375",          "280|1",
                                       "281|0"};
  const std::vector<std::vector<std::string>> rows = {
      {"7|Row0", "140|100.5", "170|101", "62|1", "63|4", "283|1", "90|102", "91|103", "1|%f0",
       "274|110", "284|1", "64|10", "275|111", "285|0", "65|11", "276|112", "286|1", "66|12",
       "277|113", "287|0", "67|13", "278|114", "288|1", "68|14", "279|115", "289|0", "69|15"},
      {"7|Row1", "140|200.5", "170|201", "62|2", "63|5", "283|0", "90|202", "91|203", "1|%f1",
       "274|210", "284|1", "64|16", "275|211", "285|0", "65|17", "276|212", "286|1", "66|18",
       "277|213", "287|0", "67|19", "278|214", "288|1", "68|20", "279|215", "289|0", "69|21"},
      {"7|Row2", "140|300.5", "170|301", "62|7", "63|7", "283|1", "90|302", "91|303", "1|%f2",
       "274|310", "284|1", "64|22", "275|311", "285|0", "65|23", "276|312", "286|1", "66|24",
       "277|313", "287|0", "67|25", "278|314", "288|1", "68|26", "279|315", "289|0", "69|7", "427|263430",
       "420|255", "421|66051"},
  };
  // The rows are listed in model order above and put into the order of the file here, so an index
  // means the same in both places.
  for (const std::size_t i : {0u, 2u, 1u}) expected.insert(expected.end(), rows[i].begin(), rows[i].end());
  expected.insert(expected.end(), {"1001|AcadAnnotative", "1000|AnnotativeData", "1002|{", "1070|1", "1070|1",
                                   "1002|}"});
  EXPECT_EQ(g, expected);
}

// Groups 71, 280 and 281 from the flags word and the two suppression switches.
TEST(TableStyleWriter, SuppressionGroupsFromFlagsAndSwitches) {
  struct Case {
    std::int16_t flags;
    bool title;
    bool header;
    std::vector<std::string> expected;
  };
  // Bit 1 of the flags stands for the title and bit 2 for the header. A switch adds its bit and a
  // set bit shows in 280 or 281 even without the switch. Other bits are kept: 8 with the header
  // switch gives 10.
  const Case cases[] = {
      {0, false, false, {"71|0", "280|0", "281|0"}}, {0, true, false, {"71|1", "280|1", "281|0"}},
      {0, false, true, {"71|2", "280|0", "281|1"}},  {2, false, false, {"71|2", "280|0", "281|1"}},
      {1, false, false, {"71|1", "280|1", "281|0"}}, {8, false, true, {"71|10", "280|0", "281|1"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    CadTableStyle style;
    style.common.handle = 0x73;
    style.flags = c.flags;
    style.suppress_title = c.title;
    style.suppress_header = c.header;
    doc.objects.insert(0x73, style);
    Fixture f(DwgVersion::AC1024);
    ASSERT_TRUE(write_objects_section(f.context, doc).ok());
    const std::vector<std::string> g = from(f.groups(), "0|TABLESTYLE");
    std::vector<std::string> picked;
    // The loop ends at the next object's group 0 but must let the first group pass, which is the
    // group 0 of the style itself.
    for (auto it = g.begin(); it != g.end() && !(it != g.begin() && it->starts_with("0|")); ++it) {
      if (it->starts_with("71|") || it->starts_with("280|") || it->starts_with("281|")) picked.push_back(*it);
    }
    EXPECT_EQ(picked, c.expected) << c.flags << " " << c.title << " " << c.header;
  }
}

// A style with kept groups goes out as those groups; the three derived values
// replace or join them.
TEST(TableStyleWriter, KeptGroupsWithDerivedSuppression) {
  using Pairs = std::vector<std::pair<std::int32_t, std::string>>;
  struct Case {
    const char* what;
    Pairs pairs;
    std::vector<std::string> expected;
  };
  // Both switches are on, so 71 becomes 1 + 2 = 3. Where 71, 280 and 281 are kept they are
  // replaced in place. Where they are missing they are added after the description, and a 280
  // standing before the description is left as it is.
  const Case cases[] = {
      {"no 71 and no 281, a 280 before the description",
       {{5, "74"}, {330, "72"}, {100, "AcDbTableStyle"}, {280, "0"}, {3, "Kept"}, {70, "1"}, {40, "0.5"}},
       {"0|TABLESTYLE", "5|74", "330|72", "100|AcDbTableStyle", "280|0", "3|Kept", "71|3", "280|1", "281|1", "70|1",
        "40|0.5"}},
      {"all three kept",
       {{3, "Kept"}, {71, "0"}, {280, "0"}, {281, "0"}, {40, "0.5"}},
       {"0|TABLESTYLE", "3|Kept", "71|3", "280|1", "281|1", "40|0.5"}},
      {"an empty list", {}, {"0|TABLESTYLE"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    CadTableStyle style;
    style.common.handle = 0x74;
    style.suppress_title = true;
    style.suppress_header = true;
    // The kept groups replace the whole body: the second case has no handle among them, so none is
    // written, and an empty list leaves just the record name.
    style.raw_pairs = c.pairs;
    doc.objects.insert(0x74, style);
    Fixture f(DwgVersion::AC1024);
    ASSERT_TRUE(write_objects_section(f.context, doc).ok());
    std::vector<std::string> g = from(f.groups(), "0|TABLESTYLE");
    g.erase(std::find_if(g.begin() + 1, g.end(), [](const std::string& s) { return s.starts_with("0|"); }), g.end());
    EXPECT_EQ(g, c.expected) << c.what;
  }
}

// Without kept groups the entries keep their stored order and take new sort
// handles from the counter by the rank of their stored sort handle (unsigned,
// equal handles in stored order); the counter moves past them.
TEST(SortentsWriter, SortHandlesRenumberedByRankFromTheCounter) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
    std::vector<std::string> written;
  };
  // An entry is the entity's handle and its sort handle. In the first case 0x10 is the smallest
  // and gets 0x100, 0x20 gets 0x101 and 0x30 gets 0x102. Read as signed, the handle with its top
  // bit set would be negative and come first.
  const Case cases[] = {
      {"three sort handles",
       {{0xE1, 0x30}, {0xE2, 0x10}, {0xE3, 0x20}},
       {"331|E1", "5|102", "331|E2", "5|100", "331|E3", "5|101"}},
      {"equal sort handles in stored order",
       {{0xE1, 0x20}, {0xE2, 0x10}, {0xE3, 0x20}},
       {"331|E1", "5|101", "331|E2", "5|100", "331|E3", "5|102"}},
      {"a sort handle with its top bit set sorts last",
       {{0xE1, 0x8000000000000000ULL}, {0xE2, 0x1}, {0xE3, 0x2}},
       {"331|E1", "5|102", "331|E2", "5|100", "331|E3", "5|101"}},
  };
  for (const Case& c : cases) {
    SortEntsTable table;
    table.common.handle = 0x60;
    table.common.owner = 0x5F;
    table.block_record = 0x1F;
    table.entries = c.entries;
    CadDocument doc;
    doc.objects.insert(0x60, table);
    Fixture f(DwgVersion::AC1024);
    f.context.next_handle = 0x100;
    ASSERT_TRUE(write_objects_section(f.context, doc).ok()) << c.what;
    std::vector<std::string> expected = {"0|SORTENTSTABLE", "5|60", "330|5F", "100|AcDbSortentsTable", "330|1F"};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    expected.push_back("0|ENDSEC");
    EXPECT_EQ(from(f.groups(), "0|SORTENTSTABLE"), expected) << c.what;
    // Three entries use up three handles, from 0x100 to 0x102. If the counter stayed behind, a
    // later object could be given one of them again.
    EXPECT_EQ(f.context.next_handle, 0x103u) << c.what;
  }
}

TEST(SortentsWriter, KeptGroupsOfTheReleaseAreWrittenAsTheyStand) {
  SortEntsTable table;
  table.common.handle = 0x60;
  table.common.owner = 0x5F;
  table.block_record = 0x1F;
  table.entries = {{0xE1, 0x90}, {0xE2, 0x40}};
  table.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{
      {5, "60"}, {330, "5F"}, {100, "AcDbSortentsTable"}, {330, "1F"}, {331, "E1"}, {5, "90"}, {331, "E2"}, {5, "40"}};
  // The kept groups are tied to the release they were read for, and the writer uses them only when
  // it writes that same release.
  table.dxf_pairs_version = static_cast<std::uint8_t>(DwgVersion::AC1024);
  CadDocument doc;
  doc.objects.insert(0x60, table);
  doc.record_xdata[0x60].push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  const std::vector<std::string> head = {"0|SORTENTSTABLE", "5|60", "330|5F", "100|AcDbSortentsTable", "330|1F"};
  struct Case {
    DwgVersion version;
    std::vector<std::string> entries;
    std::uint64_t counter_after;
  };
  const Case cases[] = {
      {DwgVersion::AC1024, {"331|E1", "5|90", "331|E2", "5|40"}, 0x100},
      // Kept for another release: renumbered from the counter.
      {DwgVersion::AC1018, {"331|E1", "5|101", "331|E2", "5|100"}, 0x102},
  };
  for (const Case& test : cases) {
    Fixture f(test.version);
    f.context.next_handle = 0x100;
    ASSERT_TRUE(write_objects_section(f.context, doc).ok());
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), test.entries.begin(), test.entries.end());
    // Neither form is followed by the table's extended data.
    expected.push_back("0|ENDSEC");
    EXPECT_EQ(from(f.groups(), "0|SORTENTSTABLE"), expected) << static_cast<int>(test.version);
    // Writing the kept groups takes nothing from the counter, which stays at 0x100; the renumbered
    // form uses two handles and leaves it at 0x102.
    EXPECT_EQ(f.context.next_handle, test.counter_after);
  }
  // Without kept groups the extended data follows the entries.
  table.dxf_pairs.reset();
  // The table is inserted again under its handle so that the change reaches the document.
  doc.objects.insert(0x60, table);
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  const std::vector<std::string> g = f.groups();
  EXPECT_NE(std::find(g.begin(), g.end(), "1001|APP"), g.end());
}

// Sort handles renumbered from the counter in the order of the stored ones,
// equal stored handles keeping their stored order; the entries stay in stored
// order and the extended data follows them.
TEST(SortentsWriter, RenumberedInStoredSortOrder) {
  SortEntsTable table;
  table.common.handle = 0x60;
  table.common.owner = 0x5F;
  table.block_record = 0x1F;
  // Two entries share the sort handle 0x10. E2 is stored first and gets 0x100, E4 gets 0x101, then
  // E3 with 0x20 gets 0x102 and E1 with 0x30 gets 0x103.
  table.entries = {{0xE1, 0x30}, {0xE2, 0x10}, {0xE3, 0x20}, {0xE4, 0x10}};
  CadDocument doc;
  doc.objects.insert(0x60, table);
  doc.record_xdata[0x60].push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  Fixture f(DwgVersion::AC1024);
  f.context.next_handle = 0x100;
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  EXPECT_EQ(from(f.groups(), "0|SORTENTSTABLE"),
            (std::vector<std::string>{"0|SORTENTSTABLE", "5|60", "330|5F", "100|AcDbSortentsTable", "330|1F",
                                      "331|E1", "5|103", "331|E2", "5|100", "331|E3", "5|102", "331|E4", "5|101",
                                      "1001|APP", "1070|7", "0|ENDSEC"}));
  EXPECT_EQ(f.context.next_handle, 0x104u);
}

TEST(TableCellContent, OwnFormatTest) {
  CellContent defaults;
  // Content with a text height of 0.18 and nothing else set counts as having no format of its own.
  // Each case below changes one thing from this starting point.
  defaults.text_height = 0.18;
  EXPECT_FALSE(content_format_differs(defaults));
  struct Case {
    const char* name;
    void (*change)(CellContent&);
  };
  // The comparison has no tolerance, since a billionth more in the height already counts. NaN
  // counts too, as does a colour set to ByLayer and a style name without any flag.
  const Case cases[] = {
      {"height", [](CellContent& c) { c.text_height = 0.180000001; }},
      {"height NaN", [](CellContent& c) { c.text_height = std::nan(""); }},
      {"style name only", [](CellContent& c) { c.text_style = "Notes"; }},
      {"colour ByLayer", [](CellContent& c) { c.content_color = CadColor::by_layer(); }},
      {"flags", [](CellContent& c) { c.format_override_flags = 0x20; }},
      {"value format", [](CellContent& c) { c.value.format = "%lu2"; }},
  };
  for (const Case& test : cases) {
    CellContent changed = defaults;
    test.change(changed);
    EXPECT_TRUE(content_format_differs(changed)) << test.name;
  }
}

TEST(VisibilityParameterWriter, LayersAndStatesTheViewerReads) {
  BlockVisibilityParameter p;
  p.common = {0x300, 0x301};
  p.data.name = "Visibility State";
  p.data.entities = {0x310, 0x311};
  // A state has a name and two handle lists. The first is written under 332 after its count in 94,
  // the second under 333 after its count in 95; an empty list still writes its count.
  p.data.states = {{"Open", {0x310}, {}}, {"Closed", {0x311}, {0x320}}};
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(p)).has_value());
  const std::vector<std::string> g = f.groups();
  EXPECT_EQ(g[3], "100|AcDbEvalExpr");
  EXPECT_EQ(count_of(g, "100|AcDbBlock1PtParameter"), 1u);
  // The name of the parameter is the first 301 because no entries with texts come before it. The
  // tail then holds the rest of the record to its last group.
  const std::vector<std::string> own = from(g, "301|");
  EXPECT_EQ(own, (std::vector<std::string>{"301|Visibility State", "302|", "91|0", "93|2", "331|310",
                                           "331|311", "92|2", "303|Open", "94|1", "332|310", "95|0",
                                           "303|Closed", "94|1", "332|311", "95|1", "333|320"}));
}

// A parameter without a typed body writes its own evaluation, element,
// parameter and one-point values in the order of the visibility writer; a
// value group code of -9999 leaves the evaluation block at 90, 98 and 99.
TEST(VisibilityParameterWriter, RecordValuesWithoutATypedBody) {
  BlockVisibilityParameter p;
  p.common = {0x300, 0x301};
  // r refers to the parameter's own data, so the change of r.value_code further down alters p, and
  // the second write sees it.
  VisibilityParameterRecord& r = p.data;
  r.name = "Visibility1";
  r.description = "states";
  r.node_id = 12;
  r.eval_98 = 33;
  r.eval_99 = 5;
  // The value code is written under 70, and the value for code 40 goes out under 140, next to an
  // empty text under 1. All three groups disappear together in the second half of the test.
  r.value_code = 40;
  r.value = 2.5;
  r.element_name = "Visibility";
  r.element_98 = 33;
  r.element_99 = 6;
  r.element_1071 = 7;
  r.flag_280 = false;  // not the default, so a writer ignoring it fails
  r.flag_281 = true;
  r.point = {1.5, -2.0, 0.0};
  r.value_93 = 4;
  // The first list writes its count under 170 and then number and text under 91 and 301. The
  // second list was left empty and gives only its count, 171|0.
  r.first_entries = {{1, "a"}};
  r.visibility_281 = true;
  r.visibility_91 = true;
  r.entities = {0x310};
  Fixture f;
  ASSERT_TRUE(write_further_object(f.context, CadObject(p)).has_value());
  EXPECT_EQ(f.groups(),
            (std::vector<std::string>{"0|BLOCKVISIBILITYPARAMETER", "5|300", "330|301", "100|AcDbEvalExpr", "90|12",
                                      "98|33", "99|5", "1|", "70|40", "140|2.5", "100|AcDbBlockElement",
                                      "300|Visibility", "98|33", "99|6", "1071|7", "100|AcDbBlockParameter", "280|0",
                                      "281|1", "100|AcDbBlock1PtParameter", "1010|1.5", "1020|-2.0", "1030|0.0",
                                      "93|4", "170|1", "91|1", "301|a", "171|0", "100|AcDbBlockVisibilityParameter",
                                      "281|1", "301|Visibility1", "302|states", "91|1", "93|1", "331|310", "92|0"}));
  r.value_code = -9999;
  Fixture without_value;
  ASSERT_TRUE(write_further_object(without_value.context, CadObject(p)).has_value());
  const std::vector<std::string> g = without_value.groups();
  // Three groups in front are name, handle and owner. The slice shows the next subclass marker
  // directly after 99, so nothing of the value block is left.
  EXPECT_EQ(std::vector<std::string>(g.begin() + 3, g.begin() + 8),
            (std::vector<std::string>{"100|AcDbEvalExpr", "90|12", "98|33", "99|5", "100|AcDbBlockElement"}));
}

TEST(XRecordWriter, AdvancedMaterialValuesReplaceOrAppend) {
  Material material;
  material.common = {0x700, 0x1, {}, 0x710};
  material.name = "Glass";
  material.channels[0].scale_u = 2.0;  // a setting of its own
  material.value_460 = 0.25;
  material.value_461 = 0.5;
  material.value_462 = 0.75;
  material.value_463 = 1.25;
  material.value_290 = true;
  material.value_270 = 4;
  material.value_464 = 0.375;  // not scaled
  material.value_272 = 3;
  material.value_273 = 5;
  Dictionary extension;
  extension.common = {0x710, 0x700, {}, std::nullopt};
  // The name is in lower case and must match all the same. The path is material, extension
  // dictionary 0x710, this entry, xrecord 0x720, and the xrecord names the dictionary as its
  // owner.
  extension.entries = {{"advmaterial", 0x720}};
  XRecord record;
  record.common = {0x720, 0x710, {}, std::nullopt};
  // One item that the material replaces and one it knows nothing about. The first changes in place
  // from 1.0 to 25.0, the other stays, and the remaining values are appended after them.
  record.items = {{460, 1.0}, {999, std::int16_t{7}}};
  CadDocument doc;
  doc.objects.insert(0x700, material);
  doc.objects.insert(0x710, extension);
  doc.objects.insert(0x720, record);
  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const std::vector<std::string> g = from(groups_of(writer.output()), "100|AcDbXrecord");
  // 460 to 463 are written as percentages, 0.25 as 25.0, while 464 keeps its 0.375. The 293 was
  // not set on the material and is written as 0.
  EXPECT_EQ(std::vector<std::string>(g.begin() + 1, g.begin() + 13),
            (std::vector<std::string>{"280|1", "460|25.0", "999|7", "461|50.0", "462|75.0", "463|125.0", "290|1",
                                      "270|4", "464|0.375", "293|0", "272|3", "273|5"}));

  // A material without settings of its own leaves the xrecord's values as they are.
  doc.objects.find_mut_as<Material>(0x700)->channels[0].scale_u = 1.0;
  TextWriter plain;
  SectionWriterContext plain_context(plain, 0x800, 0x900);
  ASSERT_TRUE(write_objects_section(plain_context, doc).ok());
  const std::vector<std::string> h = from(groups_of(plain.output()), "100|AcDbXrecord");
  EXPECT_EQ(std::vector<std::string>(h.begin() + 1, h.begin() + 4),
            (std::vector<std::string>{"280|1", "460|1.0", "999|7"}));
}

// Only the xrecord an "ADVMATERIAL" entry of its own owner names takes a
// material's values, and only from a material with settings of its own whose
// extension dictionary is that owner.
TEST(XRecordWriter, AdvancedMaterialRecordIsFoundOnlyThroughItsOwner) {
  // Both materials name the same extension dictionary. The plain one must neither supply values
  // nor hide the custom one.
  Material plain;  // no settings of its own
  plain.common = {0x701, 0x1, {}, 0x710};
  Material custom;
  custom.common = {0x700, 0x1, {}, 0x710};
  custom.channels[0].scale_u = 2.0;
  custom.value_460 = 0.25;
  Dictionary extension;
  extension.common = {0x710, 0x700, {}, std::nullopt};
  // 0x721 is listed under a longer name; 0x722 is named by another dictionary
  // only; 0x723 is owned by a record that is not a dictionary.
  extension.entries = {{"AdvMaterial", 0x720}, {"ADVMATERIALS", 0x721}, {"other", 0x722}};
  Dictionary elsewhere;
  elsewhere.common = {0x730, 0x1, {}, std::nullopt};
  elsewhere.entries = {{"ADVMATERIAL", 0x722}, {"ADVMATERIAL", 0x723}};
  CadDocument doc;
  doc.objects.insert(0x700, custom);
  doc.objects.insert(0x701, plain);
  doc.objects.insert(0x710, extension);
  doc.objects.insert(0x730, elsewhere);
  // The first three xrecords belong to the extension dictionary and the fourth to the material
  // itself. So 0x720 passes each test, 0x721 and 0x722 fail by the name in their owner, and 0x723
  // fails because its owner has no entries.
  const std::uint64_t owners[] = {0x710, 0x710, 0x710, 0x700};
  for (std::uint64_t i = 0; i < 4; ++i) {
    XRecord record;
    record.common = {0x720 + i, owners[i], {}, std::nullopt};
    record.items = {{460, 1.0}};
    doc.objects.insert(0x720 + i, record);
  }
  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  std::vector<std::string> values;
  std::string handle;
  // Each value is paired with the handle last seen, which is that of the xrecord it stands in. The
  // list thus tells which record changed, not just how many.
  for (const std::string& group : g) {
    if (group.starts_with("5|")) handle = group;
    if (group.starts_with("460|")) values.push_back(handle + " " + group);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"5|720 460|25.0", "5|721 460|1.0", "5|722 460|1.0",
                                              "5|723 460|1.0"}));
}

// A dictionary of many xrecords is written without a scan of its entries or
// of the objects per xrecord.
TEST(XRecordWriter, ManyXRecordsAreWrittenInLinearTime) {
  constexpr std::uint64_t kCount = 100'000;
  Material material;
  material.common = {0x700, 0x1, {}, 0x710};
  material.channels[0].scale_u = 2.0;
  material.value_460 = 0.25;
  Dictionary extension;
  extension.common = {0x710, 0x700, {}, std::nullopt};
  CadDocument doc;
  doc.objects.reserve(kCount + 2);
  // Every third entry is an "ADVMATERIAL" entry; the rest have names of their own.
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const std::uint64_t handle = 0x1000 + i;
    // Indexes 0, 3, 6 and so on get the special name, (100000 + 2) / 3 = 33334 entries. Many equal
    // names in one dictionary are allowed here, and each of their xrecords takes the material's
    // value.
    extension.entries.push_back({i % 3 == 0 ? std::string("ADVMATERIAL") : fmt::format("r{}", i), handle});
    XRecord record;
    record.common = {handle, 0x710, {}, std::nullopt};
    record.items = {{460, 1.0}};
    doc.objects.insert(handle, record);
  }
  doc.objects.insert(0x700, material);
  doc.objects.insert(0x710, extension);
  TextWriter writer;
  SectionWriterContext context(writer, 0x200000, 0x300000);
  // Only the writing is timed. Building the document and splitting the output into groups stay
  // outside the measured span.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const std::vector<std::string> g = groups_of(writer.output());
  EXPECT_EQ(count_of(g, "460|25.0"), (kCount + 2) / 3);
  EXPECT_EQ(count_of(g, "460|1.0"), kCount - (kCount + 2) / 3);
  // A generous bound: a scan per xrecord takes more than a minute here.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
}

// ---- Object context data ---------------------------------------------------------------

ObjectContextData context_of(std::uint8_t sub_kind, ObjectContextData::Payload payload = {}) {
  // Each test record shares this head: handle 7A, owner 7B, version 3 under 70, the default flag
  // under 290 and the scale 7C under 340. Without a payload argument the body is empty.
  ObjectContextData d;
  d.common.handle = 0x7A;
  d.common.owner = 0x7B;
  d.sub_kind = sub_kind;
  d.version = 3;
  d.default_flag = true;
  d.scale = 0x7C;
  d.payload = std::move(payload);
  return d;
}

std::vector<ObjectContextData> annotation_contexts() {
  DimensionContext dimension;
  dimension.block = 0x7D;
  dimension.text_position = {4.0, 5.0};
  dimension.first_point = {1, 2, 3};
  dimension.second_point = {4, 5, 6};
  ObjectContextData large = context_of(4, dimension);
  // Kind 4 is the large radial dimension, the one kind that writes its points under 12 and 13
  // instead of 11 and 12.
  large.dimension_kind = 4;
  MTextContext mtext;
  mtext.column_type = 2;
  // The values are the number of columns, width, gutter, automatic height, reversed flow and the
  // heights, written as 72, 44, 45, 73, 74 and one 46 for each height.
  mtext.columns = MTextContextColumns{2, 3.0, 0.5, false, false, {7.0, 8.0}};
  LeaderContext leader;
  leader.vertices = {{0, 0, 0}, {1, 1, 0}};
  MLeaderContextRecord multileader;
  multileader.context.has_text = true;
  multileader.context.text = "note";
  multileader.context.roots.emplace_back();
  multileader.context.roots[0].lines.emplace_back();
  multileader.context.roots[0].lines[0].vertices = {{0, 0, 0}, {2, 1, 0}};
  MTextAttributeContext attribute;
  attribute.embedded_flag = true;
  attribute.embedded = EmbeddedMTextContext{};
  HatchContextData hatch;
  hatch.pattern_lines.push_back({0.5, {0, 0}, {0, 1}, {1.0, -0.5}});
  // One loop is made of line edges and the other of a polyline, so both edge forms are written.
  // The same payload is used for the hatch scale and the hatch view record below.
  hatch.loops = {{1, false, std::vector<HatchEdge>{LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 0}, {0, 0}}}},
                 {2, false, std::vector<HatchEdge>{PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, true}}}};
  return {large,
          context_of(3, mtext),
          context_of(7, leader),
          context_of(1, BlockRefContext{}),
          context_of(5, multileader),
          context_of(6, attribute),
          context_of(9, hatch),
          context_of(10, hatch)};
}

TEST(ContextDataWriter, HeadAndKindGroups) {
  const auto written = [](const ObjectContextData& d, std::string_view name) {
    Fixture f;
    write_object_context_data(f.writer, f.context.version, d, name);
    return f.groups();
  };
  const std::vector<std::string> head = {"0|ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",
                                         "5|7A",
                                         "330|7B",
                                         "100|AcDbObjectContextData",
                                         "70|3",
                                         "290|1",
                                         "100|AcDbAnnotScaleObjectContextData",
                                         "340|7C"};
  // A record of kind 0 consists of the shared head and nothing more, so the whole output can be
  // compared with it.
  EXPECT_EQ(written(context_of(0), "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS"), head);

  DimensionContext dimension;
  dimension.block = 0x7D;
  dimension.text_position = {4.0, 5.0};
  dimension.first_point = {1, 2, 3};
  dimension.second_point = {4, 5, 6};
  struct Case {
    std::uint8_t kind;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {4, {"100|AcDbRadialDimensionLargeObjectContextData", "12|1.0", "22|2.0", "32|3.0", "13|4.0", "23|5.0",
           "33|6.0"}},
      {0, {"100|AcDbAlignedDimensionObjectContextData", "11|1.0", "21|2.0", "31|3.0"}},
  };
  for (const Case& c : cases) {
    ObjectContextData d = context_of(4, dimension);
    d.dimension_kind = c.kind;
    const std::vector<std::string> g = written(d, "DIM");
    const std::vector<std::string> body = from(g, "100|AcDbDimensionObjectContextData");
    ASSERT_GE(body.size(), 6u);
    // The text position has two coordinates, but the point is written with three groups and 30|0.0
    // as the third.
    EXPECT_EQ(std::vector<std::string>(body.begin() + 1, body.begin() + 6),
              (std::vector<std::string>{"2|7D", "293|0", "10|4.0", "20|5.0", "30|0.0"}));
    EXPECT_EQ(std::vector<std::string>(body.end() - static_cast<std::ptrdiff_t>(c.tail.size()), body.end()), c.tail);
  }

  struct ColumnCase {
    std::int32_t type;
    bool auto_height;
    std::size_t heights;
  };
  // Heights are written in one case only, type 2 without automatic height. The columns hold two
  // heights in each of the three cases, so a zero here means that the writer left them out.
  for (const ColumnCase& c : {ColumnCase{1, false, 0}, ColumnCase{2, false, 2}, ColumnCase{2, true, 0}}) {
    MTextContext mtext;
    mtext.column_type = c.type;
    mtext.columns = MTextContextColumns{2, 3.0, 0.5, c.auto_height, false, {7.0, 8.0}};
    const std::vector<std::string> g = written(context_of(3, mtext), "MT");
    EXPECT_EQ(count_of(g, "72|2"), 1u) << c.type;
    EXPECT_EQ(count_of(g, "74|0"), 1u) << c.type;
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(g.begin(), g.end(),
                                                     [](const std::string& x) { return x.starts_with("46|"); })),
              c.heights)
        << c.type << c.auto_height;
  }
}

// Every variant's groups after the shared head, in order; the dimension's
// flags alternate so that two swapped groups show.
TEST(ContextDataWriter, BodyOfEachVariant) {
  DimensionContext dimension;
  dimension.block = 0x7D;
  dimension.text_position = {4.0, 5.0};
  dimension.value_140 = 1.5;
  // The ten switches are written as 293, 294, 298, 291, 70, 292, 71, 295, 296 and 297 in this
  // order. The real in 140 follows 294 and the byte in 280 follows 71.
  dimension.flags = {true, false, true, false, true, false, true, false, true, false};
  dimension.value_280 = 3;
  dimension.first_point = {1, 2, 3};
  dimension.second_point = {4, 5, 6};
  LeaderContext leader;
  leader.vertices = {{1, 2, 3}, {4, 5, 6}};
  leader.point_11 = {7, 8, 9};
  leader.flag_290 = true;
  leader.point_12 = {10, 11, 12};
  leader.point_13 = {13, 14, 15};
  MTextAttributeContext attribute;
  attribute.value_70 = 2;
  // This rotation is written in degrees, so pi / 2 becomes 50|90.0. The block reference and the
  // text below write their 50 as stored, 0.5 and 0.25.
  attribute.rotation = M_PI / 2;
  attribute.insertion = {1, 2};
  attribute.alignment = {3, 4};
  attribute.embedded_flag = true;  // without an embedded text the flag alone is not enough
  struct Case {
    const char* what;
    std::uint8_t sub_kind;
    std::uint8_t dimension_kind;
    ObjectContextData::Payload payload;
    std::vector<std::string> body;  // after 340
  };
  const Case cases[] = {
      {"block reference", 1, 0, BlockRefContext{0.5, {1, 2, 3}, {4, 5, 6}},
       {"100|AcDbBlkRefObjectContextData", "50|0.5", "10|1.0", "20|2.0", "30|3.0", "41|4.0", "42|5.0", "43|6.0"}},
      {"text", 2, 0, TextContext{2, 0.25, {1, 2}, {3, 4}},
       {"100|AcDbTextObjectContextData", "70|2", "50|0.25", "10|1.0", "20|2.0", "11|3.0", "21|4.0"}},
      {"diametric dimension", 4, 2, dimension,
       {"100|AcDbDimensionObjectContextData", "2|7D", "293|1", "10|4.0", "20|5.0", "30|0.0", "294|0", "140|1.5",
        "298|1", "291|0", "70|1", "292|0", "71|1", "280|3", "295|0", "296|1", "297|0",
        "100|AcDbDiametricDimensionObjectContextData", "11|1.0", "21|2.0", "31|3.0", "12|4.0", "22|5.0", "32|6.0"}},
      {"leader", 7, 0, leader,
       {"100|AcDbLeaderObjectContextData", "70|2", "10|1.0", "20|2.0", "30|3.0", "10|4.0", "20|5.0", "30|6.0",
        "11|7.0", "21|8.0", "31|9.0", "290|1", "12|10.0", "22|11.0", "32|12.0", "13|13.0", "23|14.0", "33|15.0"}},
      {"tolerance", 8, 0, ToleranceContext{{1, 2, 3}, {4, 5, 6}},
       {"100|AcDbFcfObjectContextData", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0"}},
      {"multi-line attribute without embedded text", 6, 0, attribute,
       {"70|2", "50|90.0", "10|1.0", "20|2.0", "11|3.0", "21|4.0", "290|0"}},
      {"annotation scale only", 0, 0, std::monostate{}, {}},
      {"plain", 11, 0, std::monostate{}, {}},
  };
  for (const Case& c : cases) {
    ObjectContextData d = context_of(c.sub_kind, c.payload);
    d.dimension_kind = c.dimension_kind;
    Fixture f;
    write_object_context_data(f.writer, f.context.version, d, "CONTEXT");
    const std::vector<std::string> body = from(f.groups(), "340|7C");
    // The scale group is the last of the shared head. If it were missing the body would be empty
    // and the step past its first element below would be out of range.
    ASSERT_FALSE(body.empty()) << c.what;
    EXPECT_EQ(std::vector<std::string>(body.begin() + 1, body.end()), c.body) << c.what;
  }
  // Each of the dimension body's ten switches alone turns on its own group.
  const char* const switch_codes[10] = {"293", "294", "298", "291", "70", "292", "71", "295", "296", "297"};
  for (std::size_t i = 0; i < 10; ++i) {
    DimensionContext one = dimension;
    // Just switch i is on, so the list of active codes must hold exactly one entry. This finds two
    // exchanged switches that happen to have the same value in the alternating pattern above.
    for (std::size_t k = 0; k < 10; ++k) one.flags[k] = k == i;
    ObjectContextData d = context_of(4, one);
    d.dimension_kind = 2;
    Fixture f;
    write_object_context_data(f.writer, f.context.version, d, "CONTEXT");
    std::vector<std::string> on;
    for (const std::string& g : from(f.groups(), "100|AcDbDimensionObjectContextData")) {
      for (const char* code : switch_codes) {
        if (g == std::string(code) + "|1") on.push_back(code);
      }
    }
    EXPECT_EQ(on, std::vector<std::string>{switch_codes[i]}) << switch_codes[i];
  }
}

// The whole record, head included, for the multi-line text block in each of
// its column forms, the embedded text of an attribute and every dimension
// kind: each field holds a value of its own, the head carries reactors and an
// extension dictionary (which the context data never writes).
TEST(ContextDataWriter, WholeRecordsWithDistinctFields) {
  MTextContext mtext;
  mtext.attachment = 5;
  mtext.insertion = {1, 2, 3};
  mtext.direction = {4, 5, 6};
  mtext.sizes[0] = 7.5;
  mtext.sizes[1] = 8.5;
  mtext.sizes[2] = 9.5;
  mtext.sizes[3] = 10.5;
  mtext.column_type = 2;
  mtext.columns = MTextContextColumns{3, 11.5, 12.5, false, true, {13.5, 14.5}};
  // The eleven groups that each column form has in common. What differs between the forms comes
  // after them, starting with the column type under 71.
  const std::vector<std::string> block = {"70|5",   "10|1.0", "20|2.0",  "30|3.0",  "11|4.0",  "21|5.0",
                                          "31|6.0", "40|7.5", "41|8.5",  "42|9.5",  "43|10.5"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  // The variants are copies with one field changed, and all of them still hold column data and
  // heights. What is missing in their output is therefore left out because of that field.
  MTextContext one_column = mtext;
  one_column.column_type = 1;
  MTextContext auto_height = mtext;
  auto_height.columns->auto_height = true;
  MTextContext no_columns = mtext;
  no_columns.column_type = 0;

  MTextAttributeContext attribute;
  attribute.value_70 = 4;
  attribute.rotation = M_PI / 2;
  attribute.insertion = {1.5, 2.5};
  attribute.alignment = {3.5, 4.5};
  attribute.embedded_flag = true;
  // The embedded text has its own version 6, default flag and scale 7E, written in a small head of
  // its own after the mark "Embedded Object". Its groups use the same codes as the outer head, so
  // different values are needed to tell them apart.
  attribute.embedded = EmbeddedMTextContext{6, true, 0x7E, one_column};

  DimensionContext dimension;
  dimension.block = 0x7D;
  dimension.text_position = {4.25, 5.25};
  dimension.value_140 = 1.5;
  // The opposite of the pattern in BodyOfEachVariant, so that between the two tests each switch
  // has been written both as 0 and as 1.
  dimension.flags = {false, true, false, true, false, true, false, true, false, true};
  dimension.value_280 = 3;
  dimension.first_point = {1, 2, 3};
  dimension.second_point = {4, 5, 6};
  const std::vector<std::string> dimension_head = {
      "100|AcDbDimensionObjectContextData", "2|7D", "293|0", "10|4.25", "20|5.25", "30|0.0", "294|1", "140|1.5",
      "298|0", "291|1", "70|0", "292|1", "71|0", "280|3", "295|1", "296|0", "297|1"};
  const std::vector<std::string> first_11 = {"11|1.0", "21|2.0", "31|3.0"};
  const std::vector<std::string> second_12 = {"12|4.0", "22|5.0", "32|6.0"};

  struct Case {
    const char* what;
    std::uint8_t sub_kind;
    std::uint8_t dimension_kind;
    ObjectContextData::Payload payload;
    std::vector<std::string> body;  // after 340
  };
  const std::vector<Case> cases = {
      {"columns of type 2 with their heights", 3, 0, mtext,
       join({block, {"71|2", "72|3", "44|11.5", "45|12.5", "73|0", "74|1", "46|13.5", "46|14.5"}})},
      {"columns of type 1: no heights", 3, 0, one_column,
       join({block, {"71|1", "72|3", "44|11.5", "45|12.5", "73|0", "74|1"}})},
      {"columns of type 2 with auto height: no heights", 3, 0, auto_height,
       join({block, {"71|2", "72|3", "44|11.5", "45|12.5", "73|1", "74|1"}})},
      {"column type 0: the columns are not written", 3, 0, no_columns, join({block, {"71|0"}})},
      {"attribute with its embedded text", 6, 0, attribute,
       join({{"70|4", "50|90.0", "10|1.5", "20|2.5", "11|3.5", "21|4.5", "290|1", "101|Embedded Object",
              "100|AcDbObjectContextData", "70|6", "290|1", "100|AcDbAnnotScaleObjectContextData", "340|7E"},
             block, {"71|1", "72|3", "44|11.5", "45|12.5", "73|0", "74|1"}})},
      {"aligned", 4, 0, dimension, join({dimension_head, {"100|AcDbAlignedDimensionObjectContextData"}, first_11})},
      {"angular", 4, 1, dimension, join({dimension_head, {"100|AcDbAngularDimensionObjectContextData"}, first_11})},
      {"diametric", 4, 2, dimension,
       join({dimension_head, {"100|AcDbDiametricDimensionObjectContextData"}, first_11, second_12})},
      {"radial", 4, 3, dimension, join({dimension_head, {"100|AcDbRadialDimensionObjectContextData"}, first_11})},
      {"large radial", 4, 4, dimension,
       join({dimension_head, {"100|AcDbRadialDimensionLargeObjectContextData", "12|1.0", "22|2.0", "32|3.0",
                              "13|4.0", "23|5.0", "33|6.0"}})},
      {"ordinate", 4, 5, dimension,
       join({dimension_head, {"100|AcDbOrdinateDimensionObjectContextData"}, first_11, second_12})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectContextData d = context_of(c.sub_kind, c.payload);
    d.dimension_kind = c.dimension_kind;
    d.common.reactors = {0x81, 0x82};
    // The dictionary handle is set only to show that it stays out: the expected head has the
    // reactors in their braces but no ACAD_XDICTIONARY block and no 83.
    d.common.extension_dictionary = 0x83;
    Fixture f;
    write_object_context_data(f.writer, f.context.version, d, "CLS");
    EXPECT_EQ(f.groups(), join({{"0|CLS", "5|7A", "102|{ACAD_REACTORS", "330|81", "330|82", "102|}", "330|7B",
                                 "100|AcDbObjectContextData", "70|3", "290|1", "100|AcDbAnnotScaleObjectContextData",
                                 "340|7C"},
                                c.body}));
  }
}

// ---- Write and read back --------------------------------------------------------------

std::vector<DxfPair> read_all(const std::string& bytes) {
  auto stream = open_dxf_pair_stream(bytes);
  EXPECT_TRUE(stream.ok());
  std::vector<DxfPair> pairs;
  // A stream that cannot be opened gives an empty list after the failed expectation, so the caller
  // goes on to its own checks.
  if (!stream.ok()) return pairs;
  while (true) {
    PairResult pair = stream.value()->next_group_pair();
    EXPECT_TRUE(pair.ok()) << (pair.ok() ? "" : pair.error().message());
    // Reading ends either at an error, which the expectation above has already reported, or at an
    // empty result, which marks the end of the data.
    if (!pair.ok() || !pair.value()) break;
    pairs.push_back(std::move(*pair.value()));
  }
  return pairs;
}

TEST(ObjectWriteRead, EveryKindWrittenWithoutNotesAndReadsBackTheSameInBothForms) {
  CadDocument doc = new_document();
  doc.version = DwgVersion::AC1027;
  const std::uint64_t root = doc.header.named_objects_dictionary_handle;
  std::uint64_t next = 0x5000;
  // Each record gets the next handle from 0x5000 on and the root dictionary as owner, whatever it
  // carried before. The contexts from annotation_contexts need this, since they all come with the
  // handle 7A.
  const auto add = [&](auto record) {
    record.common.handle = next;
    record.common.owner = root;
    doc.objects.insert(next++, CadObject(std::move(record)));
  };
  VisualStyle style;
  style.name = "Realistic";
  add(style);
  Material material;
  material.name = "Stone";
  material.channels[1].file_name = "stone.png";
  add(material);
  Field field;
  field.value = 2.5;
  add(field);
  FieldList list;
  // 0x5002 is the FIELD added just before: style 0x5000, material 0x5001, field 0x5002. Adding a
  // record in front of it would shift this number.
  list.field_handles = {0x5002};
  add(list);
  MiscObject map;
  map.kind = MiscObject::Kind::CellStyleMap;
  map.cell_styles = {CellStyle::make_default()};
  add(map);
  LinetypeStyleObject definition;
  // No typed body is set, so the definition is written from these kept items.
  definition.items = {{1, std::string("dashes")}, {40, 1.5}};
  add(definition);
  BlockVisibilityParameter visibility;
  visibility.data.states = {{"Only", {}, {}}};
  add(visibility);
  SpatialFilter filter;
  filter.data.items = {{70, std::int16_t{2}}, {10, 0.0}, {20, 0.0}, {10, 5.0}, {20, 5.0}};
  add(filter);
  for (ObjectContextData context : annotation_contexts()) add(context);
  ExtendedObject data_table;
  data_table.sub_kind = 33;
  data_table.data_table = DataTable{2, 1, {{"N", 1, 1, {}, {std::int32_t{4}}}, {"P", 4, 1, {}, {Vector3{1, 2, 3}}}},
                                    "Parts"};
  add(data_table);
  ExtendedObject sun;
  sun.sub_kind = 8;
  sun.data.items = {{90, std::int32_t{1}}, {290, true}, {40, 1.0}};
  add(sun);
  UnderlayDefinition underlay;
  underlay.file_name = "site.pdf";
  underlay.page_name = "1";
  underlay.not_loaded = true;
  add(underlay);
  (void)doc.add_entity(CadEntity(two_by_three()));

  // One document is written twice, as text and as binary. The last member chooses the form.
  auto text = write_dxf_document({&doc, 255, false});
  auto binary = write_dxf_document({&doc, 255, true});
  ASSERT_TRUE(text.ok()) << text.error().message();
  ASSERT_TRUE(binary.ok()) << binary.error().message();
  // An empty list of diagnostics means that each of these kinds had a writer and nothing had to be
  // reported as left out or changed.
  EXPECT_TRUE(text->diagnostics.empty()) << text->diagnostics.front();
  EXPECT_TRUE(binary->diagnostics.empty()) << binary->diagnostics.front();
  const std::vector<DxfPair> a = read_all(text->bytes);
  const std::vector<DxfPair> b = read_all(binary->bytes);
  // The lengths are compared first with ASSERT, since the loop reads both lists with the same
  // index.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].code, b[i].code) << "pair " << i;
    // Values are compared by the type the reader gave them, reals for exact equality. That works
    // because both forms must carry the full value. For a boolean only the group code is compared.
    if (a[i].value.is_double()) {
      EXPECT_EQ(a[i].value.real, b[i].value.real) << "pair " << i;
    } else if (a[i].value.is_int()) {
      EXPECT_EQ(a[i].value.as_int(), b[i].value.as_int()) << "pair " << i << " code " << a[i].code;
    } else if (!a[i].value.is_bool()) {
      EXPECT_EQ(a[i].text, b[i].text) << "pair " << i << " code " << a[i].code;
    }
  }
  std::vector<std::string> names;
  // Group 0 also marks sections and the end of the file, so the list holds more than object names.
  // The check below only asks whether each expected name is in it.
  for (const DxfPair& pair : a) {
    if (pair.code == 0) names.push_back(pair.text);
  }
  for (const char* name : {"VISUALSTYLE", "MATERIAL", "FIELD", "FIELDLIST", "CELLSTYLEMAP", "LSDEFINITION",
                           "SPATIAL_FILTER", "ACAD_TABLE", "BLOCKVISIBILITYPARAMETER",
                           "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
                           "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
                           "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
                           "ACDB_HATCHSCALECONTEXTDATA_CLASS", "ACDB_HATCHVIEWCONTEXTDATA_CLASS", "DATATABLE",
                           "SUN", "PDFDEFINITION"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // The not-loaded underlay definition ends with its NOLOAD mark.
  const auto page = std::find_if(a.begin(), a.end(), [](const DxfPair& p) { return p.code == 1 && p.text == "site.pdf"; });
  // At least four pairs must be left from the file name on, since the next checks index up to
  // page[3]. It also fails when the file name was not found, as the distance is then 0.
  ASSERT_GE(std::distance(page, a.end()), 4);
  EXPECT_EQ(page[1].text, "1");
  // The mark is extended data of the application ACAD, so the name under 1001 must come before the
  // text under 1000.
  EXPECT_EQ(page[2].code, 1001);
  EXPECT_EQ(page[2].text, "ACAD");
  EXPECT_EQ(page[3].code, 1000);
  EXPECT_EQ(page[3].text, "NOLOAD");
}

}  // namespace
}  // namespace kestrand
