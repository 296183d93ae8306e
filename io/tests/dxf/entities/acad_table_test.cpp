// ACAD_TABLE records: grid limits, the shared cell budget, sizes, cell runs
// and the program's own table data.
#include "dxf/entities/acad_table_p.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dxf/entities/entity_fixture.h"
#include "dxf/tag_fixture.h"
#include "vorn/base/file.h"
#include "vorn/dxf/reader.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using testing::RecordFixture;

// An ACAD_TABLE record at (1, 2, 3) with the given grid, `runs` cell runs
// (cell i has the text "c<i>") and extra text after the runs.
std::string table_text(std::int64_t rows, std::int64_t columns, int runs, std::string_view tail = {}) {
  // The grid counts follow the AcDbTable marker. Each cell run opens with group 171 and carries
  // its text in group 1, so runs land in the grid in the order they are written. The extra text
  // goes last because the cases put extended data there, which has to follow the runs.
  std::string s = "0\nACAD_TABLE\n5\n1F\n2\n*T1\n10\n1\n20\n2\n30\n3\n100\nAcDbTable\n";
  s += "91\n" + std::to_string(rows) + "\n92\n" + std::to_string(columns) + "\n";
  for (int i = 0; i < runs; ++i) s += "171\n1\n1\nc" + std::to_string(i) + "\n";
  s += tail;
  return s;
}

// The budget is passed by reference so that one counter can run through several calls, the way the
// tables of one file share it. The fixture lives only for this call and the table is returned by
// value.
doc::Table read_text(std::string_view text, std::uint64_t& budget) {
  RecordFixture f(text);
  return read_acad_table(f.record(), budget);
}

// Starts from a full budget on each call, so tests using this form don't affect each other.
doc::Table read_text(std::string_view text) {
  std::uint64_t budget = kTableCellBudget;
  return read_text(text, budget);
}

// Adds up the rows as they are stored instead of multiplying the grid counts, so a row of the
// wrong length shows up as a wrong total.
std::size_t cell_count(const doc::Table& t) {
  std::size_t n = 0;
  for (const auto& row : t.rows) n += row.size();
  return n;
}

// Up to 10,000 cells, a grid is accepted whatever the number of runs; above that, there must be a
// run for each cell. 73 x 137 = 10,001 is the first size past the limit, so 10,000 runs are
// refused and 10,001 are accepted. A grid above 1,000,000 cells is refused, as 2,000 x 1,000
// shows.
TEST(AcadTable, GridLimits) {
  struct Case {
    std::int64_t rows, columns;
    int runs;
    std::size_t expected_rows, expected_columns;
  } cases[] = {
      {3, 4, 9, 3, 4},          // missing runs become empty cells
      {200, 100, 50, 0, 0},     // 20,000 cells declared, 50 given: refused
      {100, 100, 50, 100, 100},  // 10,000 cells need no runs check
      {-4, 3, 0, 0, 0},         // negative counts are 0
      {0, 5, 1, 0, 0},
      {20'000, 2, 0, 0, 0},     // clamped to 10,000 x 2 but runs missing
      {2'000, 1'000, 0, 0, 0},  // above 1,000,000 cells
      {73, 137, 0, 0, 0},       // 10,001 cells are checked against their runs
      {73, 137, 10'000, 0, 0},  // one run short
      {73, 137, 10'001, 73, 137},
  };
  for (const Case& c : cases) {
    const doc::Table t = read_text(table_text(c.rows, c.columns, c.runs));
    EXPECT_EQ(t.rows.size(), c.expected_rows) << c.rows << "x" << c.columns;
    // Widths and heights have to follow the accepted grid: a refused one leaves them empty too,
    // and 0 rows with 5 columns gives no column widths either.
    EXPECT_EQ(t.column_widths.size(), c.expected_columns) << c.rows << "x" << c.columns;
    EXPECT_EQ(t.row_heights.size(), c.expected_rows);
    EXPECT_EQ(cell_count(t), c.expected_rows * c.expected_columns);
    // The insertion point comes before the table part and is kept even when the grid is refused.
    EXPECT_EQ(t.insertion, (geom::Point3{1, 2, 3}));
  }
  // Cells fill row by row. With 4 columns, run 8 lands at row 2, column 0 (2 * 4 + 0), and the
  // three cells after it have no run.
  const doc::Table t = read_text(table_text(3, 4, 9));
  EXPECT_EQ(t.rows[2][0].text, "c8");
  EXPECT_EQ(t.rows[2][1].text, "");
}

// Only a marker of exactly "AcDbTable" starts the table part.
TEST(AcadTable, TablePartStartsAtTheExactMarker) {
  // The row count of 9 stands behind the longer marker and must not be used. The result has one
  // row, from the 91 that follows the exact marker.
  const doc::Table t = read_text("0\nACAD_TABLE\n100\nAcDbTableX\n91\n9\n100\nAcDbTable\n91\n1\n92\n1\n171\n1\n1\nA\n");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0][0].text, "A");
}

// Goes through the general entity reader instead of read_acad_table, which shows that the type
// name leads to the table reader and that common data such as the layer in group 8 is still read.
TEST(AcadTable, EntityReaderMakesATableEntity) {
  const auto read = testing::read_first("0\nACAD_TABLE\n8\nGrid\n100\nAcDbTable\n91\n1\n92\n1\n171\n1\n1\nX\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->common.layer, "Grid");
  const auto* table = kind_get_if<doc::Table>(read->kind);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rows.size(), 1u);
  EXPECT_EQ(table->rows[0][0].text, "X");
}

// Five runs meet two cells. The declared grid decides the size: c2 to c4 are dropped and no row is
// added for them.
TEST(AcadTable, RunsBeyondTheGridAreNotRead) {
  const doc::Table t = read_text(table_text(1, 2, 5));
  ASSERT_EQ(t.rows.size(), 1u);
  ASSERT_EQ(t.rows[0].size(), 2u);
  EXPECT_EQ(t.rows[0][1].text, "c1");
}

TEST(AcadTable, SharedCellBudget) {
  // Leaves exactly 10 cells in the budget, as the full budget is 4,000,000.
  std::uint64_t budget = kTableCellBudget - 3'999'990;
  // 4 x 4 = 16 cells don't fit in the remaining 10. The table is left empty as a whole instead of
  // being cut to 10 cells.
  const doc::Table full = read_text(table_text(4, 4, 16, "1001\nVORN\n1000\nTABLE\n1000\nMine\n"), budget);
  EXPECT_TRUE(full.rows.empty());
  doc::Table empty;
  empty.insertion = {1, 2, 3};
  // Comparing the complete value shows that only the insertion point survives. The style name
  // "Mine" in the record's own data is not taken over for a table left empty.
  EXPECT_EQ(full, empty);
  // A table that doesn't fit takes nothing, so a smaller one later in the file can still be read.
  EXPECT_EQ(budget, 10u);

  // 2 x 5 = 10 cells use the budget up exactly: a table equal to what is left still fits.
  const doc::Table fits = read_text(table_text(2, 5, 10), budget);
  EXPECT_EQ(cell_count(fits), 10u);
  EXPECT_EQ(budget, 0u);

  // A refused grid costs nothing.
  std::uint64_t untouched = 5;
  // 20,000 cells with no runs are refused for the grid itself, whatever the budget holds.
  read_text(table_text(200, 100, 0), untouched);
  EXPECT_EQ(untouched, 5u);
}

TEST(AcadTable, RowHeightsAndColumnWidths) {
  // Four rows get three 141 values: 1.0 is used, -2 and abc fall back to 0.27, and the fourth row
  // has no value. The 141 of 9 follows the first 171, so it belongs to the cell and must not fill
  // that fourth height.
  const doc::Table t = read_text(
      "0\nACAD_TABLE\n100\nAcDbTable\n91\n4\n92\n3\n141\n1.0\n141\n-2\n141\nabc\n142\n3.5\n142\n0\n171\n1\n141\n9\n");
  EXPECT_EQ(t.row_heights, (std::vector<double>{1.0, 0.27, 0.27, 0.27}));
  // A bad width and a missing width differ: the 0 in second place becomes 0.27, while the third
  // column, which has no 142, gets 2.5.
  EXPECT_EQ(t.column_widths, (std::vector<double>{3.5, 0.27, 2.5}));

  // Surplus sizes are dropped: with one row and one column, the 3 and the 5 have no place. This
  // record has no AcDbTable marker, and its groups are still read as a table.
  const doc::Table cut = read_text("0\nACAD_TABLE\n91\n1\n92\n1\n141\n2\n141\n3\n142\n4\n142\n5\n");
  EXPECT_EQ(cut.row_heights, std::vector<double>{2.0});
  EXPECT_EQ(cut.column_widths, std::vector<double>{4.0});
}

TEST(AcadTable, CellRuns) {
  struct Case {
    const char* run;
    // Groups 2 and 302 give leading pieces and groups 1 and 303 the last piece, put together in
    // that order even when 1 comes before 2. A second group 1 is ignored, so B then C gives "B".
    // Group 3 text is left out when 302 is present.
    std::string text;
    // The last 140 decides, so 0.5 followed by -1 leaves no height. Values of 0 or less and 2e9
    // are refused, while 5e8 is accepted. After a 301, a further 140 no longer changes the height,
    // which stays 0.5.
    std::optional<double> height;
    // Only 1 to 9 count, so 0 and 10 leave the alignment unset. Unlike the height, the first value
    // stays: 5 then 3 gives 5.
    std::optional<std::uint8_t> alignment;
    // Group 176 gives the rows and 175 the columns. Both must be present and nonzero, and 1 x 1 is
    // no merge; otherwise both spans are 0. 4294967296 doesn't fit 32 bits and drops the pair
    // instead of wrapping to 0, while 4294967295 is kept although the grid has a single row.
    std::uint32_t row_span, column_span;
  } cases[] = {
      {"2\nA\n1\nB\n", "AB", {}, {}, 0, 0},
      {"1\nB\n2\nA\n", "AB", {}, {}, 0, 0},
      {"1\nB\n1\nC\n", "B", {}, {}, 0, 0},
      {"302\nA\n303\nB\n", "AB", {}, {}, 0, 0},
      {"3\nx\n302\nA\n", "A", {}, {}, 0, 0},
      {"176\n1\n175\n1\n", "", {}, {}, 0, 0},
      {"176\n1\n175\n3\n", "", {}, {}, 1, 3},
      {"176\n2\n", "", {}, {}, 0, 0},
      {"176\n0\n175\n3\n", "", {}, {}, 0, 0},
      // Spans are 32-bit counts.
      {"176\n1\n175\n4294967296\n", "", {}, {}, 0, 0},
      {"176\n4294967296\n175\n2\n", "", {}, {}, 0, 0},
      {"176\n4294967295\n175\n2\n", "", {}, {}, 4294967295u, 2},
      {"140\n0.5\n301\nX\n140\n2\n304\nY\n", "", 0.5, {}, 0, 0},
      {"140\n0.5\n140\n-1\n", "", {}, {}, 0, 0},
      {"140\n2e9\n", "", {}, {}, 0, 0},
      {"140\n5e8\n", "", 5e8, {}, 0, 0},
      {"170\n9\n", "", {}, 9, 0, 0},
      {"140\n0\n", "", {}, {}, 0, 0},
      {"170\n0\n", "", {}, {}, 0, 0},
      {"170\n5\n170\n3\n", "", {}, 5, 0, 0},
      {"170\n10\n", "", {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    // One run in a 1 x 3 grid, so the first cell holds the case and the other two are filled in
    // empty. The extended data behind the run ends it, and its string Z must not get into the cell
    // text.
    const std::string text = std::string("0\nACAD_TABLE\n91\n1\n92\n3\n171\n1\n") + c.run + "1001\nACAD\n1000\nZ\n";
    const doc::Table t = read_text(text);
    ASSERT_EQ(cell_count(t), 3u) << c.run;
    const doc::TableCell& cell = t.rows[0][0];
    EXPECT_EQ(cell.text, c.text) << c.run;
    EXPECT_EQ(cell.text_height, c.height) << c.run;
    EXPECT_EQ(cell.alignment, c.alignment) << c.run;
    // The merged flag has to agree with the spans: set exactly when they are nonzero.
    EXPECT_EQ(cell.merged, c.row_span != 0) << c.run;
    EXPECT_EQ(cell.row_span, c.row_span) << c.run;
    EXPECT_EQ(cell.column_span, c.column_span) << c.run;
    EXPECT_EQ(t.block, "") << c.run;  // a cell's group 2 never names the table's block
  }
}

TEST(AcadTable, ExtendedDataEndsTheCellArea) {
  // The 171 and the text C after the 1001 look like a second cell run, but they belong to the
  // extended data. The second cell therefore stays empty instead of taking C or B.
  const doc::Table t = read_text("0\nACAD_TABLE\n91\n1\n92\n2\n171\n1\n1\nA\n1001\nACAD\n1000\nB\n171\n1\n1\nC\n");
  ASSERT_EQ(cell_count(t), 2u);
  EXPECT_EQ(t.rows[0][0].text, "A");
  EXPECT_EQ(t.rows[0][1].text, "");
}

TEST(AcadTable, OwnTableData) {
  // After the word TABLE come the style name, two 1070 flags and the 1040 text height. The flags
  // are told apart by order alone: the first is the title row (0 here), the second the header row
  // (1 here).
  const doc::Table own = read_text(
      table_text(2, 2, 4, "1001\nVORN\n1000\nTABLE\n1000\nFancy\n1070\n0\n1070\n1\n1040\n0.3\n"));
  EXPECT_EQ(own.style, "Fancy");
  EXPECT_FALSE(own.has_title_row);
  EXPECT_TRUE(own.has_header_row);
  EXPECT_EQ(own.text_height, 0.3);

  // The data is also accepted under this second application name. With parts left out, the style
  // is "Standard", the single 1070 counts as the title row, and the height of -1 is replaced by
  // 0.18.
  const doc::Table sparse = read_text(table_text(2, 2, 4, "1001\nTOLVERIN\n1000\nTABLE\n1070\n1\n1040\n-1\n"));
  EXPECT_EQ(sparse.style, "Standard");
  EXPECT_TRUE(sparse.has_title_row);
  EXPECT_FALSE(sparse.has_header_row);
  EXPECT_EQ(sparse.text_height, 0.18);
  // A height of 0 is no height either.
  EXPECT_EQ(read_text(table_text(2, 2, 4, "1001\nVORN\n1000\nTABLE\n1040\n0\n")).text_height, 0.18);

  const doc::Table none = read_text(table_text(2, 2, 4));
  EXPECT_EQ(none.style, "Standard");
  // Without own data the height stays 0.0 instead of 0.18. An import can then fill it from the
  // table style, as ImportedWithItsStyleAndItsBlock shows with 0.25.
  EXPECT_EQ(none.text_height, 0.0);
  EXPECT_FALSE(none.has_title_row);
  EXPECT_FALSE(none.has_header_row);
}

TEST(AcadTable, TitleRowFromAFirstCellSpanningAllColumns) {
  // Builds a table of two rows whose only run carries the given span. The record has no own data,
  // so the title flag can come only from the first cell.
  auto with_first_span = [](int columns, const char* span) {
    std::string s = "0\nACAD_TABLE\n91\n2\n92\n" + std::to_string(columns) + "\n171\n1\n" + span;
    return read_text(s).has_title_row;
  };
  // The span must be exactly one row high and cover the full width: 1 x 3 of 3 columns is a title,
  // 1 x 2 and 2 x 3 are not. In a table of one column the full width is 1 x 1, which is no merge,
  // so there is no title row.
  EXPECT_TRUE(with_first_span(3, "176\n1\n175\n3\n"));
  EXPECT_FALSE(with_first_span(3, "176\n1\n175\n2\n"));
  EXPECT_FALSE(with_first_span(3, "176\n2\n175\n3\n"));
  EXPECT_FALSE(with_first_span(1, "176\n1\n175\n1\n"));
}

TEST(AcadTable, ExtrasApplyToTheCells) {
  // The JSON after TABLEX is separate from the style name before it. "rows" gives style names by
  // row index, and each entry of "cells" starts with row, column and style, so [0, 1, "Title",
  // null] sets the second cell of the first row.
  const doc::Table t = read_text(table_text(
      1, 2, 2, "1001\nVORN\n1000\nTABLE\n1000\nS\n1000\nTABLEX\n1000\n{\"v\": 1, \"rows\": [\"Header\"], \"cells\": [[0, 1, \"Title\", null]]}\n"));
  EXPECT_EQ(t.style, "S");
  EXPECT_EQ(t.row_styles, std::vector<std::string>{"Header"});
  EXPECT_EQ(t.rows[0][1].style, "Title");
}

TEST(AcadTable, TablesLeftEmptyBecomeNotices) {
  ImportReferences refs;
  EntityImportState state;
  // With 3 cells left, both 2 x 2 tables need 4 and are counted as over the budget, each leaving
  // the 3 in place. The 1 x 1 table then fits. The 200 x 100 table counts as a refused grid, and
  // the 0 x 0 table, which declares no cells, counts as neither.
  std::uint64_t budget = 3;
  for (const std::string& text : {table_text(2, 2, 4), table_text(2, 2, 4), table_text(200, 100, 0),
                                  table_text(1, 1, 1), table_text(0, 0, 0)}) {
    RecordFixture f(text);
    const doc::Table t = read_acad_table(f.record(), budget);
    // Completion needs the table as it was read together with its record, so it runs after
    // read_acad_table and adds up the counts in refs over the loop.
    complete_table_entity(f.record(), doc::Handle{1}, t, refs, state);
  }
  const TablesLeftEmpty& counts = refs.tables_left_empty;
  EXPECT_EQ(counts.over_cell_budget, 2u);
  EXPECT_EQ(counts.refused_grid, 1u);

  std::vector<std::string> notices;
  // One notice for each kind of reason, with the budget first, and singular or plural wording by
  // count. Counts of 0 add no line.
  append_table_notices(counts, notices);
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "DXF: 2 tables were left empty because the file's tables hold more than the 4,000,000 "
                         "cells Vorn reads from one file.",
                         "DXF: 1 table was left empty because its grid declares more than 1,000,000 cells or more "
                         "cells than the record holds."}));

  std::vector<std::string> none;
  append_table_notices(TablesLeftEmpty{}, none);
  EXPECT_TRUE(none.empty());
}

TEST(AcadTable, CompletionRegistersBlockStyleAndCellStyles) {
  struct Case {
    const char* xdata;
    // The handle in group 342 is noted only when the record has no TABLE data of its own, because
    // that data settles the style. TABLECELLS alone doesn't stop the reference, and an empty
    // "styles" list still registers a set.
    bool style_reference;
    bool cell_styles;
  } cases[] = {
      {"", true, false},
      {"1001\nVORN\n1000\nTABLE\n1000\nMine\n", false, false},
      {"1001\nVORN\n1000\nTABLECELLS\n1000\n{\"v\": 1, \"style\": \"Mine\", \"styles\": [{}]}\n", true, true},
      {"1001\nTOLVERIN\n1000\nTABLE\n1000\nTABLECELLS\n1000\n{\"v\": 1, \"style\": \"Mine\", \"styles\": []}\n",
       false, true},
  };
  for (const Case& c : cases) {
    RecordFixture f(std::string("0\nACAD_TABLE\n2\n*t7\n342\n 02b \n100\nAcDbTable\n") + c.xdata);
    ImportReferences refs;
    EntityImportState state;
    complete_table_entity(f.record(), doc::Handle{0x31}, doc::Table{}, refs, state);
    // The block name is kept in upper case, so *t7 in the record is found as *T7.
    EXPECT_TRUE(state.table_block_names.contains("*T7")) << c.xdata;
    ASSERT_EQ(refs.table_style_refs.size(), c.style_reference ? 1u : 0u) << c.xdata;
    if (c.style_reference) {
      // The handle is normalised before it serves as a key: blanks and the leading zero go and
      // letters become upper case, so " 02b " turns into "2B".
      EXPECT_EQ(refs.table_style_refs[0], (std::pair<doc::Handle, HandleKey>{doc::Handle{0x31}, "2B"}));
    }
    ASSERT_EQ(refs.cell_style_sets.size(), c.cell_styles ? 1u : 0u) << c.xdata;
    if (c.cell_styles) {
      EXPECT_EQ(refs.cell_style_sets[0].first, "Mine");
    }
  }
}

// Runs a complete file through the importer. The table names its style by handle 2B, and the
// dictionary in OBJECTS gives that handle the name "Fancy". OBJECTS comes after ENTITIES, so the
// style can only be settled once the whole file is read.
TEST(AcadTable, ImportedWithItsStyleAndItsBlock) {
  const std::string text =
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n2\n*T1\n70\n1\n10\n0\n20\n0\n30\n0\n3\n*T1\n"
      "0\nLINE\n5\n21\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nENDBLK\n5\n22\n"
      "0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nACAD_TABLE\n5\n30\n8\n0\n100\nAcDbEntity\n100\nAcDbBlockReference\n2\n*T1\n"
      "10\n5\n20\n6\n30\n0\n100\nAcDbTable\n342\n2B\n91\n1\n92\n2\n141\n1\n142\n3\n142\n4\n"
      "171\n1\n1\nLeft\n171\n1\n1\nRight\n"
      "1001\nVORN\n1000\nTABLECELLS\n1000\n{\"v\": 1, \"style\": \"fancy\", \"styles\": [{\"align\": 1}]}\n"
      "0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n3\nACAD_TABLESTYLE\n350\n2A\n"
      "0\nDICTIONARY\n5\n2A\n3\nFancy\n350\n2B\n"
      "0\nTABLESTYLE\n5\n2B\n100\nAcDbTableStyle\n40\n0.1\n7\nStandard\n140\n0.25\n170\n2\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  auto opened = import_dxf(bytes);
  ASSERT_TRUE(opened.ok()) << opened.error().display();
  const doc::Drawing& d = opened.value();

  const doc::SharedBlock block = d.blocks.find("*T1");
  ASSERT_TRUE(block);
  // Only the LINE counts as block content; the BLOCK and ENDBLK records are not stored as
  // entities.
  EXPECT_EQ(block->store.len(), 1u);
  const doc::SharedEntity* found = nullptr;
  for (const doc::SharedEntity& e : d.model) {
    if (e->is<doc::Table>()) found = &e;
  }
  ASSERT_NE(found, nullptr);
  const doc::Table& t = *(*found)->get_if<doc::Table>();
  ASSERT_EQ(t.rows.size(), 1u);
  ASSERT_EQ(t.rows[0].size(), 2u);
  EXPECT_EQ(t.rows[0][1].text, "Right");
  EXPECT_EQ(t.column_widths, (std::vector<double>{3.0, 4.0}));
  EXPECT_EQ(t.insertion, (geom::Point3{5, 6, 0}));
  EXPECT_EQ(t.block, "*T1");
  // The name comes from the dictionary entry for 2B and keeps its spelling there, not the "fancy"
  // of the cell style data. The height of 0.25 is the style's group 140, as the table gives none
  // itself.
  EXPECT_EQ(t.style, "Fancy");
  EXPECT_EQ(t.text_height, 0.25);

  const doc::TableStyle* fancy = nullptr;
  for (const doc::TableStyle& s : d.table_styles) {
    if (s.name == "Fancy") fancy = &s;
  }
  ASSERT_NE(fancy, nullptr);
  EXPECT_EQ(fancy->cell_margin, 0.1);
  EXPECT_EQ(fancy->text_height, 0.25);
  // The table's cell styles replace those of the style's groups.
  ASSERT_EQ(fancy->cell_styles.size(), 1u);
  // The one entry in "styles" has no name and becomes "Data". Its align of 1 is used, not the 2 in
  // the style's group 170. The set was found although it writes the style name in lower case.
  EXPECT_EQ(fancy->cell_styles[0].name, "Data");
  EXPECT_EQ(fancy->cell_styles[0].align, 1);
}

TEST(AcadTable, SampleDrawingTable) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Reads at most 64 MiB, and the tag reader gets a limit of its own on the next step.
  auto bytes = read_file_bounded(vorn::testdata::find_sample(root, "example_2000.dxf"), 64u << 20);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto tags = dxf::read_dxf_tags(std::string_view(bytes.value()), 50'000'000);
  ASSERT_TRUE(tags.ok());
  const auto starts = dxf::record_starts(tags.value());
  const auto records = dxf::split_records(tags.value(), starts);
  // Takes the first record of that exact type. The iterator is checked against end before it is
  // used.
  auto table = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.type_name == "ACAD_TABLE"; });
  ASSERT_NE(table, records.end());
  std::uint64_t budget = kTableCellBudget;
  const doc::Table t = read_acad_table(table->tags, budget);
  // The table takes its 20 x 9 = 180 cells from the budget.
  EXPECT_EQ(budget, kTableCellBudget - 180);
  ASSERT_EQ(t.rows.size(), 20u);
  ASSERT_EQ(t.column_widths.size(), 9u);
  EXPECT_EQ(t.row_heights[0], 11.0);
  EXPECT_EQ(t.row_heights[1], 9.0);
  EXPECT_EQ(t.column_widths[8], 63.5);
  EXPECT_EQ(t.rows[0][0].text, "test");
  EXPECT_EQ(t.rows[0][0].column_span, 9u);
  // The title row follows from the first cell, which spans all 9 columns.
  EXPECT_TRUE(t.has_title_row);
  EXPECT_EQ(t.style, "Standard");
  EXPECT_NEAR(t.insertion.x, 3298.794776911746, 1e-9);
}

}  // namespace
}  // namespace vorn::io
