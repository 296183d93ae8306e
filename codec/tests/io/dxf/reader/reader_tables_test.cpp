/*
 * Checks how a DXF TABLES section fills a document. Each test spells out group code and value
 * pairs, the read_tables helpers turn them into text, run the section reader over it into a fresh
 * document, and hand back that document with the error text and counters. The tests then look
 * records up by name and compare fields, handles and header values. Much of the input is
 * deliberately odd: unreadable numbers, repeated codes, missing names, records of a foreign type,
 * tables cut short. The expected results therefore record which value wins, which default stays
 * and which record survives.
 */
#include "io/dxf/reader/section_reader/tables_section.h"

#include <gtest/gtest.h>

#include <numbers>

#include "io/dxf/reader/section_reader/table_records.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::GroupLine;
using reader_testing::TextStream;

// The outcome of one read, held by value so that it outlives the stream and reader that produced
// it. The document starts as new_document(), not as an empty one, so a test can meet records and
// handles that its own text never mentions.
struct TablesRead {
  CadDocument document = new_document();
  // Stays empty unless the section reader fails, so comparing it with "" is the success check.
  std::string error;
  std::uint64_t records = 0;
  std::uint64_t errors = 0;
  // The pair the stream yields once the section reader has stopped, which shows how far it
  // consumed the input. A code of -1 here means nothing was left.
  std::pair<std::int32_t, std::string> after;
};

// Runs the section reader over raw text, which lets a test splice in lines that are not valid
// pairs. With recover set, a failing table adds to the error count and reading goes on; otherwise
// the first failure ends the read.
TablesRead read_tables(std::string text, bool recover = false) {
  TablesRead out;
  // The reader is built on this stream, so the stream has to be declared first and stay alive
  // until the last use of the reader.
  TextStream stream(std::move(text));
  DxfSectionReader reader(*stream, recover);
  CadResult<void> result = read_tables_section(reader, out.document);
  // A failed read still returns its document, so tests can check what had been stored before the
  // error as well as the message.
  if (!result.ok()) out.error = result.error().message();
  out.records = reader.record_count;
  out.errors = reader.error_count;
  // Has to come after the section read, because it takes one more pair from the same stream.
  out.after = stream.next();
  return out;
}

// Lets a test pass its pairs in braces; they become text and go through the overload above, so
// both forms share one path.
TablesRead read_tables(std::initializer_list<GroupLine> groups, bool recover = false) {
  return read_tables(dxf_text(groups), recover);
}

// Wraps the pairs in a complete LAYER table but adds no ENDSEC, so further tables can be appended
// to the result, or the section can simply end with the stream.
std::string layer_table(std::initializer_list<GroupLine> records) {
  return dxf_text({{0, "TABLE"}, {2, "LAYER"}}) + dxf_text(records) + dxf_text({{0, "ENDTAB"}});
}

TEST(ReaderTables, SectionLevel) {
  // Ends with the stream; 0 TABLE without a 2 pair and a lower-case table
  // name are skipped; names differing in case replace each other.
  TablesRead r = read_tables({{0, "TABLE"}, {70, "1"}, {0, "LAYER"}, {2, "Skipped"}, {0, "ENDTAB"},
                              {0, "TABLE"}, {2, "layer"}, {0, "LAYER"}, {2, "Lower"}, {0, "ENDTAB"},
                              {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {5, "2F"}, {0, "LAYER"}, {2, "Walls"},
                              {0, "LAYER"}, {2, "WALLS"}, {62, "3"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.document.layers.get("Skipped"), nullptr);
  EXPECT_EQ(r.document.layers.get("Lower"), nullptr);
  ASSERT_NE(r.document.layers.get("walls"), nullptr);
  EXPECT_EQ(r.document.layers.get("walls")->name, "WALLS");
  // Walls and WALLS both count although the second replaces the first. The records inside the two
  // skipped tables do not count.
  EXPECT_EQ(r.records, 2u);
  // Of the two 5 pairs the later one, 2F read as hexadecimal, becomes the table's handle, and the
  // header's control handle must agree with it.
  EXPECT_EQ(r.document.layers.handle, 0x2Fu);
  EXPECT_EQ(r.document.header.layer_control_handle, 0x2Fu);
}

// A STYLE record inside a LAYER table does not become a layer, yet its 5 pair still lands on the
// table: the handle goes from 2 to 77. The extension dictionary was read while the handle was 2,
// but it must be filed under the final handle 0x77, so it can be stored only once the table's
// handle is settled.
TEST(ReaderTables, TableExtensionDictionaryAndForeignRecords) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {102, "{ACAD_XDICTIONARY"}, {360, "A1"},
                                       {102, "}"}, {0, "STYLE"}, {5, "77"}, {0, "ENDTAB"}, {0, "ENDSEC"}}));
  EXPECT_EQ(r.document.layers.handle, 0x77u);
  ASSERT_EQ(r.document.record_xdictionaries.count(0x77), 1u);
  EXPECT_EQ(r.document.record_xdictionaries[0x77], 0xA1u);
}

// One text is read twice, strictly and with recovery. It holds a good table, a table broken in the
// middle by a line that is no group code, and another good table, so the two modes can be compared
// on what comes before, inside and after the damage.
TEST(ReaderTables, FailedTableStrictAndRecovering) {
  const std::string text = layer_table({{0, "LAYER"}, {2, "First"}}) +
                           dxf_text({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Second"}}) + "bad\nx\n" +
                           dxf_text({{0, "LAYER"}, {2, "Lost"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "APPID"},
                                     {0, "APPID"}, {2, "Later"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  TablesRead strict = read_tables(text);
  EXPECT_EQ(strict.error, "Parse error: Invalid DXF code at line 19: 'bad'");
  EXPECT_EQ(strict.document.app_ids.get("Later"), nullptr);

  TablesRead recovered = read_tables(text, true);
  EXPECT_EQ(recovered.error, "");
  // One broken table counts as one error, and the read as a whole still succeeds.
  EXPECT_EQ(recovered.errors, 1u);
  EXPECT_NE(recovered.document.layers.get("First"), nullptr);
  // Second was still open when the bad code came, as no following 0 pair had closed it, and it is
  // not kept. Lost, further on in the same table, goes as well; reading picks up again at the next
  // TABLE.
  EXPECT_EQ(recovered.document.layers.get("Second"), nullptr);
  EXPECT_EQ(recovered.document.layers.get("Lost"), nullptr);
  EXPECT_NE(recovered.document.app_ids.get("Later"), nullptr);
  // Recovery must still find the ENDSEC and consume it, leaving the stream at its end.
  EXPECT_EQ(recovered.after.first, -1);
}

// Returns null for a missing name. The pointer reaches into the document held by r, so r has to
// outlive it; do not pass a temporary.
const LayerRecord* layer_of(const TablesRead& r, std::string_view name) { return r.document.layers.get(name); }

// Each case reads one layer named L with a few extra pairs and judges it with its own predicate.
// Several cases repeat a code to show that a later pair replaces the whole earlier value: 62 with
// -5 gives colour 5 and off, and a following 62 with 3 gives colour 3 and turns the layer on
// again. Likewise 70 with 23 (1 + 2 + 4 + 16) sets four flags, and 70 with 64 then clears all
// four.
TEST(ReaderTables, LayerValues) {
  struct Case {
    const char* name;
    // An initializer_list merely refers to its elements. Their lifetime is tied to the cases array
    // initialised below, so a Case must not be copied out to somewhere that outlives that array.
    std::initializer_list<GroupLine> groups;
    std::function<bool(const LayerRecord&)> check;
  };
  // The transparency numbers pack a method in the top byte and an opacity in the low byte.
  // 33554559 is 0x0200007F: method 2, low byte 127, stored as 255 - 127 = 128. 50331711 is
  // 0x0300003F: method 3 is stored as kind 2 as well, with 255 - 63 = 192. 16777216 is 0x01000000,
  // which gives kind 1. For the description, the second 1000 string is the one used, so a lone
  // string leaves it empty.
  const Case cases[] = {
      {"negative colour", {{62, "-5"}}, [](const LayerRecord& l) { return l.off && l.color == CadColor::index(5); }},
      {"colour again", {{62, "-5"}, {62, "3"}}, [](const LayerRecord& l) { return !l.off && l.color == CadColor::index(3); }},
      {"by layer", {{62, "256"}}, [](const LayerRecord& l) { return l.color == CadColor::by_layer(); }},
      {"by block is not off", {{62, "0"}}, [](const LayerRecord& l) { return !l.off && l.color == CadColor::by_block(); }},
      {"true colour last", {{62, "1"}, {420, "16711680"}}, [](const LayerRecord& l) { return l.color == CadColor::rgb(255, 0, 0); }},
      {"index last", {{420, "16711680"}, {62, "1"}}, [](const LayerRecord& l) { return l.color == CadColor::index(1); }},
      {"flags 5", {{70, "5"}}, [](const LayerRecord& l) { return l.frozen && l.locked && !l.frozen_in_new_viewports; }},
      {"flags cleared", {{70, "23"}, {70, "64"}},
       [](const LayerRecord& l) { return !l.frozen && !l.locked && !l.frozen_in_new_viewports && !l.xref_dependent; }},
      {"weight default", {{370, "-3"}}, [](const LayerRecord& l) { return l.line_weight == LineWeight::by_default(); }},
      {"weight -4", {{370, "-4"}}, [](const LayerRecord& l) { return l.line_weight == LineWeight::of(-4); }},
      {"book and colour", {{430, "BOOK$RED"}}, [](const LayerRecord& l) { return l.color_book == "BOOK" && l.color_name == "RED"; }},
      {"colour only", {{430, "RED"}}, [](const LayerRecord& l) { return !l.color_book && l.color_name == "RED"; }},
      {"leading dollar", {{430, "$RED"}}, [](const LayerRecord& l) { return !l.color_book && l.color_name == "RED"; }},
      {"two dollars", {{430, "A$B$C"}}, [](const LayerRecord& l) { return l.color_book == "A" && l.color_name == "B$C"; }},
      {"boolean plot", {{290, "0"}}, [](const LayerRecord& l) { return !l.plot; }},
      {"transparency", {{1001, "AcCmTransparency"}, {1071, "33554559"}},
       [](const LayerRecord& l) { return l.transparency_kind == 2 && l.transparency_value == 128; }},
      {"transparency by block", {{1001, "AcCmTransparency"}, {1071, "16777216"}},
       [](const LayerRecord& l) { return l.transparency_kind == 1; }},
      {"transparency method 3", {{1001, "AcCmTransparency"}, {1071, "50331711"}},
       [](const LayerRecord& l) { return l.transparency_kind == 2 && l.transparency_value == 192; }},
      {"description", {{1001, "AcAecLayerStandard"}, {1000, ""}, {1000, "Outer walls"}},
       [](const LayerRecord& l) { return l.description == "Outer walls"; }},
      {"short description", {{1001, "AcAecLayerStandard"}, {1000, "Only"}},
       [](const LayerRecord& l) { return l.description.empty(); }},
  };
  // Every case gets a document of its own, so no value can leak from one case into the next. The
  // case name is streamed into each check because the line number is the same for all of them.
  for (const Case& c : cases) {
    std::string text = dxf_text({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L"}});
    text += dxf_text(c.groups);
    text += dxf_text({{0, "ENDTAB"}, {0, "ENDSEC"}});
    TablesRead r = read_tables(text);
    // An ASSERT leaves the whole test, so a read error or a missing layer in one case keeps the
    // later cases from running, while a failed predicate at the end of the loop does not.
    ASSERT_EQ(r.error, "") << c.name;
    const LayerRecord* layer = layer_of(r, "L");
    ASSERT_NE(layer, nullptr) << c.name;
    EXPECT_TRUE(c.check(*layer)) << c.name;
  }
}

// The dictionary and the extended data are kept in maps of the document keyed by the record's
// handle, here 0x10, and not in the layer itself. The raw extended data stays available even
// though the description has also been taken out of it.
TEST(ReaderTables, LayerExtendedDataAndDictionary) {
  TablesRead r = read_tables(layer_table({{0, "LAYER"}, {2, "X"}, {5, "10"}, {102, "{ACAD_XDICTIONARY"}, {360, "1B"},
                                          {102, "}"}, {1001, "AcAecLayerStandard"}, {1000, ""}, {1000, "Text"}}));
  EXPECT_EQ(r.document.record_xdictionaries.at(0x10), 0x1Bu);
  ASSERT_EQ(r.document.record_xdata.count(0x10), 1u);
  EXPECT_EQ(r.document.record_xdata.at(0x10).records[0].application, "AcAecLayerStandard");
  EXPECT_EQ(layer_of(r, "X")->description, "Text");
}

// Covers the model space record being matched whatever its case, two records named B1 and b1 being
// merged, and the places a block's units come from. Unlike a repeated layer, a repeated block
// record does not simply replace the first: some fields survive from it and some are overwritten.
TEST(ReaderTables, BlockRecords) {
  CadDocument reference = new_document();
  // Taken from a second fresh document, because read_tables returns its document only after the
  // handles have changed. This relies on new_document() giving out the same handles on each call.
  const std::uint64_t old_model = reference.header.model_space_block_handle;
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "BLOCK_RECORD"},
                                       {0, "BLOCK_RECORD"}, {2, "*MODEL_SPACE"}, {5, "1F"}, {330, "1"},
                                       {102, "{ACAD_REACTORS"}, {330, "2A"}, {102, "}"},
                                       {0, "BLOCK_RECORD"}, {2, "B1"}, {5, "40"}, {102, "{BLKREFS"}, {331, "50"},
                                       {331, "51"}, {102, "}"}, {310, "0A1bZZ3"}, {280, "0"},
                                       {1001, "ACAD"}, {1000, "DesignCenter Data"}, {1002, "{"}, {1070, "1"},
                                       {1070, "4"}, {1002, "}"},
                                       {0, "BLOCK_RECORD"}, {2, "B2"}, {70, "6"}, {1000, "DesignCenter Data"},
                                       {1070, "1"}, {1070, "4"},
                                       {0, "BLOCK_RECORD"}, {2, "b1"}, {5, "0"},
                                       {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  // The merged b1 counts as a record of its own, next to *MODEL_SPACE, B1 and B2.
  EXPECT_EQ(r.records, 4u);
  const BlockRecord* model = r.document.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  // The text spells the name in capitals, but the record keeps the spelling *Model_Space.
  EXPECT_EQ(model->name, "*Model_Space");
  EXPECT_EQ(model->handle, 0x1Fu);
  EXPECT_EQ(r.document.header.model_space_block_handle, 0x1Fu);
  // Just the 330 inside the ACAD_REACTORS group is a reactor. The 330 with value 1 before that
  // group must not show up in the list.
  EXPECT_EQ(r.document.record_reactors.at(0x1F), (std::vector<std::uint64_t>{0x2A}));
  // The layouts refer to the block record by handle, so once the record takes 1F from the text, a
  // layout still holding the old handle would point at nothing.
  for (const auto& [handle, object] : r.document.objects) {
    if (const Layout* layout = object.as<Layout>()) {
      EXPECT_NE(layout->block_record, old_model) << handle;
    }
  }
  const BlockRecord* b1 = r.document.block_records.get("B1");
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->handle, 0x40u);  // the merged record's 0 handle changes nothing
  EXPECT_TRUE(b1->insert_handles.empty());  // replaced by the second record's list
  // The text is 0A1bZZ3: two valid hexadecimal pairs in mixed case give 0x0A and 0x1B, while ZZ
  // and the odd last digit add no bytes. These bytes, like the explodable flag below, come from
  // the first record and outlast the merge, as b1 has no 310 or 280.
  EXPECT_EQ(b1->preview, (std::vector<std::uint8_t>{0x0A, 0x1B}));
  EXPECT_FALSE(b1->explodable);
  EXPECT_EQ(b1->insert_units, 0);  // the merged record's own units
  // B2 carries the same DesignCenter strings but no 1001 pair in front of them, so they do not act
  // as ACAD data and the 6 from group 70 stands.
  EXPECT_EQ(r.document.block_records.get("B2")->insert_units, 6);
}

TEST(ReaderTables, PaperSpaceRecordTakesItsLayouts) {
  // The file's *PAPER_SPACE gives the paper space record a handle of its own:
  // the header and every layout that named the old one follow it. 280 with
  // any value other than 0 keeps the record explodable.
  CadDocument reference = new_document();
  const std::uint64_t old_paper = reference.header.paper_space_block_handle;
  // Counted before the read so that the number of moved layouts can be checked exactly and not
  // just as "some".
  std::size_t paper_layouts = 0;
  for (const auto& [handle, object] : reference.objects) {
    if (const Layout* layout = object.as<Layout>(); layout != nullptr && layout->block_record == old_paper) ++paper_layouts;
  }
  // Without at least one such layout the comparisons below would pass while proving nothing.
  ASSERT_GT(paper_layouts, 0u);
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {2, "*PAPER_SPACE"},
                                       {5, "3A"}, {0, "BLOCK_RECORD"}, {2, "Kept"}, {280, "2"}, {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.document.header.paper_space_block_handle, 0x3Au);
  std::size_t moved = 0;
  for (const auto& [handle, object] : r.document.objects) {
    if (const Layout* layout = object.as<Layout>()) {
      EXPECT_NE(layout->block_record, old_paper) << handle;
      if (layout->block_record == 0x3A) ++moved;
    }
  }
  // Equality catches both kinds of mistake: a paper space layout left behind, and another layout
  // wrongly moved to 0x3A.
  EXPECT_EQ(moved, paper_layouts);
  ASSERT_NE(r.document.block_records.get("Kept"), nullptr);
  EXPECT_TRUE(r.document.block_records.get("Kept")->explodable);
}

// The units come from the second 1070 inside the braces; taking the first would give 1 in place of
// 4. There is no 70 pair here, so the extended data is the sole source.
TEST(ReaderTables, DesignCenterUnits) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {2, "B"},
                                       {1001, "ACAD"}, {1000, "DesignCenter Data"}, {1002, "{"}, {1070, "1"},
                                       {1070, "4"}, {1002, "}"}, {0, "ENDTAB"}}));
  EXPECT_EQ(r.document.block_records.get("B")->insert_units, 4);
}

// The table has no ENDTAB, so it ends with the stream. The handle " 9 " is read in spite of the
// spaces around it, and an APPID without a name still adds to the record count.
TEST(ReaderTables, AppIds) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "APPID"}, {5, " 9 "}, {0, "APPID"}, {70, "0"},
                                       {0, "APPID"}, {2, "AcadAnnotative"}, {5, "21"}, {1001, "APP"}, {1000, "v"},
                                       {0, "APPID"}, {2, "ACADANNOTATIVE"}, {5, "22"}}));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.records, 3u);
  EXPECT_EQ(r.document.app_ids.handle, 9u);
  EXPECT_EQ(r.document.header.appid_control_handle, 9u);
  ASSERT_NE(r.document.app_ids.get("ACAD"), nullptr);
  // No record in the text is named ACAD, yet the table must hold it, without an assigned handle.
  EXPECT_EQ(r.document.app_ids.get("ACAD")->handle, 0u);
  EXPECT_EQ(r.document.app_ids.get("acadannotative")->handle, 0x22u);
  // The second spelling replaces the record and its handle becomes 0x22, but the extended data
  // read with the first one remains filed under 0x21.
  EXPECT_EQ(r.document.record_xdata.at(0x21).records[0].application, "APP");
}

// The STYLE counterpart of layer_table: one complete table, with the section left open.
std::string style_table(std::initializer_list<GroupLine> records) {
  return dxf_text({{0, "TABLE"}, {2, "STYLE"}}) + dxf_text(records) + dxf_text({{0, "ENDTAB"}});
}

// The first read mixes most of the edge cases. For Slanted, 70 is given as 17 and then 4, so just
// the vertical bit is left; 71 with 6 (2 + 4) sets both backwards and upside down; the angle of 15
// degrees is stored as about 0.2618 radians; and the height "high" is no number, so it stays 0.
TEST(ReaderTables, TextStyles) {
  TablesRead r = read_tables(style_table({{5, "zz"}, {5, "3"}, {0, "STYLE"}, {2, "Notes"},
                                          {0, "STYLE"}, {2, "Slanted"}, {50, "15"}, {40, "high"}, {70, "17"},
                                          {70, "4"}, {71, "6"}, {1001, "AcadAnnotative"}, {1000, "AnnotativeData"},
                                          {1002, "{"}, {1070, "1"}, {1070, "1"}, {1002, "}"}, {1001, "ACAD"},
                                          {1000, "Arial"}, {1071, "33"},
                                          {0, "STYLE"}, {2, ""}, {70, "1"}, {0, "STYLE"}, {2, ""}, {70, "1"},
                                          {0, "STYLE"}, {2, "NOTES"}, {41, "0.8"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.records, 5u);
  EXPECT_EQ(r.document.text_styles.handle, 3u);
  EXPECT_EQ(r.document.header.style_control_handle, 3u);
  const TextStyleRecord* notes = r.document.text_styles.get("notes");
  ASSERT_NE(notes, nullptr);
  // NOTES replaces Notes as a whole. It sets nothing but the width factor, so the font file, last
  // height and font flags checked next are the values a style has when its record says nothing
  // about them.
  EXPECT_EQ(notes->name, "NOTES");
  EXPECT_EQ(notes->font_file, "txt");
  EXPECT_EQ(notes->width_factor, 0.8);
  EXPECT_EQ(notes->last_height, 2.5);
  EXPECT_EQ(notes->font_flags, 34);
  const TextStyleRecord* slanted = r.document.text_styles.get("Slanted");
  ASSERT_NE(slanted, nullptr);
  EXPECT_NEAR(slanted->oblique_angle, 0.2618, 1e-4);
  EXPECT_EQ(slanted->fixed_height, 0.0);
  EXPECT_TRUE(slanted->vertical);
  EXPECT_FALSE(slanted->shape_file);
  EXPECT_FALSE(slanted->xref_dependent);
  EXPECT_TRUE(slanted->backwards);
  EXPECT_TRUE(slanted->upside_down);
  EXPECT_TRUE(slanted->annotative);
  EXPECT_EQ(slanted->font_family, "Arial");
  EXPECT_EQ(slanted->font_flags, 33);
  std::size_t unnamed = 0;
  // Walks the entries because a lookup by name gives back one record at most. Two styles with an
  // empty name do not replace each other, unlike Notes and NOTES, so both must be present.
  for (const auto& entry : r.document.text_styles.entries()) unnamed += entry.second.name.empty() ? 1 : 0;
  EXPECT_EQ(unnamed, 2u);

  TablesRead off = read_tables(style_table({{0, "STYLE"}, {2, "A"}, {1001, "AcadAnnotative"}, {1000, "AnnotativeData"},
                                            {1002, "{"}, {1070, "1"}, {1070, "0"}, {1002, "}"}}));
  // The last 1070 decides: the 1 before it does not turn the flag on.
  EXPECT_FALSE(off.document.text_styles.get("A")->annotative);
  // Any last 1070 other than 0 sets the flag; of the ACAD items the first
  // string is the family and the first 1071 the font flags.
  TablesRead two = read_tables(style_table({{0, "STYLE"}, {2, "B"}, {1001, "AcadAnnotative"},
                                            {1000, "AnnotativeData"}, {1002, "{"}, {1070, "1"}, {1070, "2"},
                                            {1002, "}"}, {1001, "ACAD"}, {1000, "Arial"}, {1071, "33"},
                                            {1000, "Bold"}, {1071, "7"}}));
  const TextStyleRecord* b = two.document.text_styles.get("B");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->annotative);
  EXPECT_EQ(b->font_family, "Arial");
  EXPECT_EQ(b->font_flags, 33);

  // 70 with 17 alone: shape file and external-reference dependent, not vertical.
  TablesRead flags = read_tables(style_table({{0, "STYLE"}, {2, "Dep"}, {70, "17"}}));
  const TextStyleRecord* dependent = flags.document.text_styles.get("Dep");
  ASSERT_NE(dependent, nullptr);
  EXPECT_TRUE(dependent->shape_file);
  EXPECT_TRUE(dependent->xref_dependent);
  EXPECT_FALSE(dependent->vertical);

  // A stream that ends inside a record stores it.
  TablesRead cut = read_tables(dxf_text({{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "Cut"}}));
  EXPECT_NE(cut.document.text_styles.get("Cut"), nullptr);
  // Each generation bit alone: 4 turns the text upside down only.
  TablesRead upside = read_tables(dxf_text({{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "U"}, {71, "4"},
                                            {0, "ENDTAB"}}));
  const TextStyleRecord* u = upside.document.text_styles.get("U");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->upside_down);
  EXPECT_FALSE(u->backwards);
}

// The Dashes record exercises the rule that element codes apply to the latest 49. The 9 and 75
// before the first 49 have no element to go to. The value "x" is not a number, so that 49 starts
// no new element and the pairs after it, from 74 to 45, still change the first one.
TEST(ReaderTables, LineTypes) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "LTYPE"}, {5, " 5 "}, {0, "LTYPE"},
                                       {0, "LTYPE"}, {2, "Dashes"}, {3, "- -"}, {72, "65"}, {73, "9"}, {40, "1.5"},
                                       {70, "16"}, {9, "early"}, {75, "3"}, {49, "0.5"}, {74, "0"}, {340, "7"},
                                       {49, "x"}, {74, "2"}, {9, "GAS"}, {50, "90"}, {46, "big"}, {44, "0.1"}, {45, "-0.3"},
                                       {49, "-0.2"}, {74, "4"}, {75, "132"}, {340, "1F"}, {49, "0.3"}, {74, "1"},
                                       {0, "LAYER"}, {2, "Foreign"}, {5, "66"},
                                       {0, "LTYPE"}, {2, "dashes2"}, {70, "64"}, {0, "LTYPE"}, {2, "DASHES2"},
                                       {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  // Counts the unnamed LTYPE, Dashes, dashes2 and DASHES2. The LAYER record inside this table is
  // not counted, though its handle has an effect.
  EXPECT_EQ(r.records, 4u);
  EXPECT_EQ(r.document.line_types.handle, 0x66u);  // the foreign record's 5 came last
  EXPECT_EQ(r.document.header.linetype_control_handle, 0x66u);
  ASSERT_NE(r.document.line_types.get("Continuous"), nullptr);
  EXPECT_TRUE(r.document.line_types.get("Continuous")->elements.empty());
  const LineTypeRecord* dashes = r.document.line_types.get("DASHES");
  ASSERT_NE(dashes, nullptr);
  EXPECT_EQ(dashes->description, "- -");
  EXPECT_EQ(dashes->pattern_length, 1.5);
  // Group 72 holds a character code: 65 is the letter A.
  EXPECT_EQ(dashes->alignment, U'A');
  EXPECT_EQ(dashes->flags & 16, 16);
  // Without a group 5 the record stays unassigned (handle 0) for the linking
  // pass to number; it names no external reference's block.
  EXPECT_EQ(dashes->handle, 0u);
  EXPECT_EQ(dashes->xref_block_handle, 0u);
  // The number of 49 pairs that could be read decides the size; the 9 announced by group 73 does
  // not.
  ASSERT_EQ(dashes->elements.size(), 3u);
  const LineTypeElement& text = dashes->elements[0];
  EXPECT_EQ(text.length, 0.5);
  // The literal selects the string alternative of the variant. "GAS" came after 74 with 2 had made
  // this a text part, whereas "early" came before any element.
  EXPECT_EQ(text.shape_or_text, (std::variant<std::monostate, LineTypeElement::Shape, std::string>("GAS")));
  EXPECT_EQ(text.style_handle, 0u);  // the 340 came before the part existed
  EXPECT_NEAR(text.rotation, std::numbers::pi / 2, 1e-12);
  // The scale "big" cannot be read, so the starting value stays.
  EXPECT_EQ(text.scale, 1.0);
  EXPECT_EQ(text.offset_x, 0.1);
  EXPECT_EQ(text.offset_y, -0.3);
  // Shows that the later 74 replaced the 0 given first.
  EXPECT_EQ(text.raw_flags, 2);
  const LineTypeElement& shape = dashes->elements[1];
  EXPECT_EQ(shape.shape_or_text,
            (std::variant<std::monostate, LineTypeElement::Shape, std::string>(LineTypeElement::Shape{132})));
  EXPECT_EQ(shape.style_handle, 0x1Fu);
  EXPECT_EQ(shape.scale, 1.0);  // a part made by the flags starts at scale 1
  // 74 with 1 asks for absolute rotation but names neither text nor shape, and what results is a
  // shape part with number 0.
  const LineTypeElement& absolute = dashes->elements[2];
  EXPECT_TRUE(absolute.absolute_rotation);
  EXPECT_EQ(absolute.shape_or_text,
            (std::variant<std::monostate, LineTypeElement::Shape, std::string>(LineTypeElement::Shape{0})));
  const LineTypeRecord* second = r.document.line_types.get("dashes2");
  ASSERT_NE(second, nullptr);
  // Both spellings find the same entry, and the name kept is that of the later record.
  EXPECT_EQ(second->name, "DASHES2");
  EXPECT_EQ(second->flags & 16, 0);
  EXPECT_EQ(second->handle, 0u);
}

// UCS and VIEW records share many habits: a record without a name takes a default one, World or
// *Active, and an unreadable number leaves its field alone. The first VIEW sets its ambient colour
// by 63 and then 421, the second the other way round, so between them they show that the later of
// the two codes wins.
TEST(ReaderTables, UcsAndViews) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "UCS"}, {5, "7"},
                                       {0, "UCS"}, {2, "world"}, {10, "1"}, {20, "2"}, {11, "5"}, {70, "112"},
                                       {0, "UCS"}, {10, "3"}, {20, "4"}, {12, "x"}, {22, "1"}, {71, "2"}, {346, "1A"},
                                       {345, "2B"}, {0, "ENDTAB"},
                                       {0, "TABLE"}, {2, "VIEW"}, {0, "VIEW"}, {10, "1"}, {20, "2"}, {50, "90"},
                                       {63, "5"}, {421, "255"}, {281, "9"}, {70, "17"}, {71, "7"}, {146, "tall"},
                                       {0, "VIEW"}, {2, "Side"}, {421, "255"}, {63, "5"}, {281, "4"}, {40, "20"}, {70, "96"},
                                       {141, "0.25"}, {142, "-0.5"}, {282, "2"}, {361, "3C"},
                                       {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.records, 4u);
  EXPECT_EQ(r.document.ucss.handle, 7u);
  EXPECT_EQ(r.document.header.ucs_control_handle, 7u);
  const UcsRecord* world = r.document.ucss.get("WORLD");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->name, "World");  // the later record without a name replaced "world"
  EXPECT_EQ(world->origin, Vector3(3, 4, 0));
  EXPECT_EQ(world->x_axis, Vector3(1, 0, 0));
  EXPECT_EQ(world->y_axis, Vector3(0, 1, 0));  // only Y was a number
  EXPECT_EQ(world->orthographic_type, 2);
  EXPECT_EQ(world->base_ucs_handle, 0x1Au);
  EXPECT_EQ(world->named_ucs_handle, 0x2Bu);
  // The first record's 70 with 112 (16 + 32 + 64) had the 64 bit set. The replacement has no 70,
  // so nothing of it may remain.
  EXPECT_FALSE(world->referenced);

  const ViewRecord* active = r.document.views.get("*Active");
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->center, Vector3(1, 2, 0));
  EXPECT_DOUBLE_EQ(active->twist, 1.5707963267948966);
  EXPECT_EQ(active->ambient_color, CadColor::rgb(0, 0, 255));
  // 281 with 9 is outside the accepted range, so the mode stays 0 and is not clamped to the
  // highest one.
  EXPECT_EQ(active->render_mode, 0);
  EXPECT_TRUE(active->paper_space);
  EXPECT_TRUE(active->xref_dependent);
  EXPECT_FALSE(active->xref_resolved);  // flags 17: bits 1 and 16 only
  EXPECT_FALSE(active->referenced);
  // 71 with 7 is 1 + 2 + 4, for perspective, front clip and back clip; the 16 for a front clip
  // away from the eye is missing.
  EXPECT_TRUE(active->perspective && active->front_clip_on && active->back_clip_on);
  EXPECT_FALSE(active->front_clip_not_at_eye);
  // The value "tall" for group 146 is no number and changes nothing.
  EXPECT_EQ(active->ucs_elevation, 0.0);
  EXPECT_EQ(active->height, 1.0);
  const ViewRecord* side = r.document.views.get("side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->ambient_color, CadColor::index(5));
  EXPECT_EQ(side->render_mode, 4);
  EXPECT_EQ(side->height, 20.0);
  EXPECT_EQ(side->brightness, 0.25);
  EXPECT_EQ(side->contrast, -0.5);
  EXPECT_EQ(side->default_lighting_type, 2);
  EXPECT_EQ(side->sun_handle, 0x3Cu);
  EXPECT_EQ(active->default_lighting_type, 1);
  EXPECT_TRUE(side->xref_resolved);  // flags 96: bits 32 and 64
  EXPECT_TRUE(side->referenced);
  EXPECT_FALSE(side->paper_space || side->xref_dependent);
  // Each UCS flag bit alone, and 79 beside 71.
  TablesRead lone = read_tables(dxf_text({{0, "TABLE"}, {2, "UCS"}, {0, "UCS"}, {2, "U2"}, {70, "32"}, {71, "3"},
                                          {79, "5"}, {146, "2.5"}, {0, "ENDTAB"}}));
  const UcsRecord* u2 = lone.document.ucss.get("U2");
  ASSERT_NE(u2, nullptr);
  EXPECT_TRUE(u2->xref_resolved);
  EXPECT_FALSE(u2->xref_dependent || u2->referenced);
  EXPECT_EQ(u2->orthographic_type, 3);
  EXPECT_EQ(u2->value_79, 5);
  EXPECT_EQ(u2->elevation, 2.5);

  // Each point slot fills its own field: 10 the origin, 11 the X axis, 12
  // the Y axis; of a VIEW 110 the UCS origin. 71 with bit 2 alone turns the
  // front clip on, and render mode 6 is the last one kept.
  TablesRead axes = read_tables(dxf_text({{0, "TABLE"}, {2, "UCS"}, {0, "UCS"}, {2, "Tilted"}, {10, "1"}, {20, "2"},
                                          {30, "3"}, {11, "0"}, {21, "1"}, {31, "0"}, {12, "0"}, {22, "0"},
                                          {32, "-1"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "VIEW"}, {0, "VIEW"},
                                          {2, "Top"}, {71, "2"}, {281, "6"}, {110, "4"}, {120, "5"}, {130, "6"},
                                          {111, "0"}, {121, "1"}, {131, "0"}, {0, "ENDTAB"}}));
  const UcsRecord* tilted = axes.document.ucss.get("Tilted");
  ASSERT_NE(tilted, nullptr);
  EXPECT_EQ(tilted->origin, Vector3(1, 2, 3));
  EXPECT_EQ(tilted->x_axis, Vector3(0, 1, 0));
  EXPECT_EQ(tilted->y_axis, Vector3(0, 0, -1));
  const ViewRecord* top = axes.document.views.get("Top");
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->front_clip_on);
  EXPECT_FALSE(top->back_clip_on || top->perspective || top->front_clip_not_at_eye);
  EXPECT_EQ(top->render_mode, 6);
  EXPECT_EQ(top->ucs_origin, Vector3(4, 5, 6));
  EXPECT_EQ(top->ucs_x_axis, Vector3(0, 1, 0));
}

// Viewports differ from the named tables above in that equal names do not replace each other: an
// *Active record and an unnamed one, which takes the same name, are both kept in file order. The
// three records also spread the bits of each flag word among them, so that every bit is seen both
// on and off.
TEST(ReaderTables, Viewports) {
  TablesRead empty = read_tables(dxf_text({{0, "TABLE"}, {2, "VPORT"}, {0, "ENDTAB"}}));
  // A VPORT table without records leaves the document with no viewports.
  EXPECT_EQ(empty.document.vports.size(), 0u);

  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "VPORT"}, {5, "8"},
                                       {0, "VPORT"}, {2, "*Active"}, {5, "29"}, {12, "3"}, {22, "4"}, {50, "90"}, {60, "4"},
                                       {281, "7"}, {71, "9"}, {74, "0"}, {72, "many"}, {421, "16711680"},
                                       {0, "VPORT"}, {281, "6"}, {421, "4294967296"}, {60, "3"},
                                       {0, "VPORT"}, {2, "Third"}, {60, "8"}, {71, "22"}, {74, "2"},
                                       {141, "0.25"}, {142, "0.75"}, {146, "2.5"},
                                       {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.records, 3u);
  EXPECT_EQ(r.document.vports.handle, 8u);
  EXPECT_EQ(r.document.header.vport_control_handle, 8u);
  ASSERT_EQ(r.document.vports.size(), 3u);
  // With two entries named *Active, the lookup gives the first; its handle 0x29 confirms that.
  const VPortRecord* first = r.document.vports.get("*ACTIVE");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->handle, 0x29u);
  EXPECT_EQ(first->view_center.x, 3.0);
  EXPECT_EQ(first->view_center.y, 4.0);
  EXPECT_DOUBLE_EQ(first->snap_rotation, std::numbers::pi / 2);
  // 281 with 7 is one past the highest mode accepted, while the 6 in the second record is kept.
  EXPECT_EQ(first->render_mode, 0);
  // 71 with 9 is 1 + 8. The third record's 22 is 2 + 4 + 16, which sets exactly the other three
  // flags.
  EXPECT_TRUE(first->perspective && first->ucs_follow);
  EXPECT_FALSE(first->front_clip_on || first->back_clip_on || first->front_clip_not_at_eye);
  EXPECT_FALSE(first->ucs_icon_on || first->ucs_icon_at_origin);
  // The value "many" is not a number, so the zoom percentage stays at its default.
  EXPECT_EQ(first->circle_zoom_percent, 100);
  EXPECT_EQ(first->ambient_color, CadColor::rgb(255, 0, 0));
  // Fetched by position, since a lookup by name would return the first *Active again.
  const VPortRecord& second = r.document.vports.entries()[1].second;
  EXPECT_EQ(second.name, "*Active");
  EXPECT_EQ(second.render_mode, 6);
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold. The pair is dropped and the
  // default colour stays; it is not cut down to 0, which would have been black.
  EXPECT_EQ(second.ambient_color, CadColor::index(250));
  EXPECT_TRUE(second.grid_beyond_limits && second.adaptive_grid);
  // The other bit of each flag word, and the three reals past 140.
  const VPortRecord* third = r.document.vports.get("Third");
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->grid_beyond_limits || third->adaptive_grid);
  EXPECT_TRUE(first->grid_subdivision && !first->grid_follows_dynamic_ucs);
  EXPECT_TRUE(!third->grid_subdivision && third->grid_follows_dynamic_ucs);
  EXPECT_FALSE(third->perspective || third->ucs_follow);
  EXPECT_TRUE(third->front_clip_on && third->back_clip_on && third->front_clip_not_at_eye);
  EXPECT_FALSE(third->ucs_icon_on);
  EXPECT_TRUE(third->ucs_icon_at_origin);
  EXPECT_EQ(third->brightness, 0.25);
  EXPECT_EQ(third->contrast, 0.75);
  EXPECT_EQ(third->elevation, 2.5);
}

TEST(ReaderTables, DimensionStyleTextStyleByHandle) {
  // A style read earlier names the text style; a handle no style has, or a
  // style table after the dimension styles, leaves "Standard".
  const std::string styles = dxf_text({{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "Romans"}, {5, "3A"},
                                       {0, "ENDTAB"}});
  const std::string dim_styles = dxf_text({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "Named"},
                                           {340, "3A"}, {0, "DIMSTYLE"}, {2, "Unknown"}, {340, "99"},
                                           {0, "ENDTAB"}});
  // Joining the two tables in this order is what makes the handle resolvable, because it is looked
  // up among the styles already read. The late read below uses the very same texts swapped round.
  TablesRead r = read_tables(styles + dim_styles);
  ASSERT_EQ(r.error, "");
  ASSERT_NE(r.document.dim_styles.get("Named"), nullptr);
  EXPECT_EQ(r.document.dim_styles.get("Named")->text_style_name, "Romans");
  // The handle itself is kept beside the name it led to.
  EXPECT_EQ(r.document.dim_styles.get("Named")->dimtxsty, 0x3Au);
  ASSERT_NE(r.document.dim_styles.get("Unknown"), nullptr);
  EXPECT_EQ(r.document.dim_styles.get("Unknown")->text_style_name, "Standard");
  TablesRead late = read_tables(dim_styles + styles);
  ASSERT_NE(late.document.dim_styles.get("Named"), nullptr);
  EXPECT_EQ(late.document.dim_styles.get("Named")->text_style_name, "Standard");
}

// In a DIMSTYLE record 105 gives the handle and 5 a block name, although the 5 of the table head
// is still a handle. Group 70 has two meanings, told apart by order: 80000 does not fit 16 bits
// and is passed over without using up a turn, so 16 becomes the flags and 5 the fill colour.
TEST(ReaderTables, DimensionStyles) {
  TablesRead r = read_tables(dxf_text({{0, "TABLE"}, {2, "DIMSTYLE"}, {5, "A"},
                                       {0, "DIMSTYLE"}, {2, "Standard"}, {105, "27"},
                                       {0, "DIMSTYLE"}, {2, "Other"}, {105, "28"}, {5, "BLOCKNAME"}, {50, "30"},
                                       {70, "80000"}, {70, "16"}, {70, "5"}, {90, "65538"}, {294, "1"}, {295, "0"},
                                       {176, "256"}, {371, "-3"}, {340, "11"}, {340, "zz"}, {40, "2"}, {41, "big"},
                                       {1001, "AcadAnnotative"}, {1000, "AnnotativeData"}, {1002, "{"},
                                       {1070, "1"}, {1070, "1"}, {1002, "}"},
                                       {0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.records, 2u);
  EXPECT_EQ(r.document.dim_styles.handle, 0xAu);
  const DimStyleRecord* standard = r.document.dim_styles.get("STANDARD");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->handle, 0x27u);
  // This record sets nothing but its name and handle, so the values from here on are the ones a
  // dimension style starts with.
  EXPECT_EQ(standard->dimdli, 0.38);
  EXPECT_EQ(standard->dimgap, 0.09);
  EXPECT_EQ(standard->dimexe, 0.18);
  EXPECT_EQ(standard->dimexo, 0.0625);
  EXPECT_EQ(standard->dimtad, 0);
  EXPECT_EQ(standard->dimdec, 4);
  EXPECT_TRUE(standard->dimtih && standard->dimtoh);
  EXPECT_FALSE(standard->dimsah);
  EXPECT_EQ(standard->dimscale, 1.0);
  const DimStyleRecord* other = r.document.dim_styles.get("Other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->handle, 0x28u);
  EXPECT_EQ(other->dimblk_name, "BLOCKNAME");
  // 30 degrees, stored in radians as pi / 6.
  EXPECT_DOUBLE_EQ(other->dimjogang, 0.5235987755982988);
  EXPECT_TRUE(other->xref_dependent);
  EXPECT_EQ(other->dimtfillclr, 5);
  // 65538 is 65536 + 2, and the low 16 bits, 2, are what is kept.
  EXPECT_EQ(other->dimarcsym, 2);
  // 294 and 295 both write this field, so the 0 of the later 295 undoes the 1.
  EXPECT_FALSE(other->dimtxtdirection);
  EXPECT_EQ(other->dimclrd, 256);
  EXPECT_EQ(other->dimlwd, -3);
  // The second 340, "zz", is not hexadecimal and leaves the earlier handle in place.
  EXPECT_EQ(other->dimtxsty, 0x11u);
  EXPECT_EQ(other->dimscale, 2.0);
  EXPECT_EQ(other->dimasz, 0.18);
  EXPECT_TRUE(other->annotative);
  // The extended data is filed under the 105 handle, not under anything taken from group 5.
  EXPECT_EQ(r.document.record_xdata.at(0x28).records[0].application, "AcadAnnotative");
}

// Each DIMSTYLE group code sets its own variable. Every real and 16-bit code
// of one record carries a value no other code carries, so a code read into a
// neighbour's field shows as two wrong fields.
TEST(ReaderTables, DimensionStyleCodesSetTheirOwnVariables) {
  // Pairs a group code with a pointer to the member it should set, so that one loop can write the
  // input and another can check it.
  struct Real {
    int code;
    double DimStyleRecord::*field;
  };
  // The value written for a code is the code plus a quarter: 40 becomes "40.25". A quarter is
  // exact in binary, so the loop below can compare doubles for equality.
  const Real reals[] = {
      {40, &DimStyleRecord::dimscale}, {41, &DimStyleRecord::dimasz},   {42, &DimStyleRecord::dimexo},
      {43, &DimStyleRecord::dimdli},   {44, &DimStyleRecord::dimexe},   {45, &DimStyleRecord::dimrnd},
      {46, &DimStyleRecord::dimdle},   {47, &DimStyleRecord::dimtp},    {48, &DimStyleRecord::dimtm},
      {49, &DimStyleRecord::dimfxl},   {140, &DimStyleRecord::dimtxt},  {141, &DimStyleRecord::dimcen},
      {142, &DimStyleRecord::dimtsz},  {143, &DimStyleRecord::dimaltf}, {144, &DimStyleRecord::dimlfac},
      {145, &DimStyleRecord::dimtvp},  {146, &DimStyleRecord::dimtfac}, {147, &DimStyleRecord::dimgap},
      {148, &DimStyleRecord::dimaltrnd},
  };
  struct Integer {
    int code;
    std::int16_t DimStyleRecord::*field;
  };
  // Here the value is the code itself; the largest, 372, fits the 16-bit fields easily. Group 70
  // is not in the list because its meaning depends on how often it has occurred.
  const Integer integers[] = {
      {69, &DimStyleRecord::dimtfill},  {77, &DimStyleRecord::dimtad},    {78, &DimStyleRecord::dimzin},
      {79, &DimStyleRecord::dimazin},   {171, &DimStyleRecord::dimaltd},  {176, &DimStyleRecord::dimclrd},
      {177, &DimStyleRecord::dimclre},  {178, &DimStyleRecord::dimclrt},  {179, &DimStyleRecord::dimadec},
      {270, &DimStyleRecord::dimunit},  {271, &DimStyleRecord::dimdec},   {272, &DimStyleRecord::dimtdec},
      {273, &DimStyleRecord::dimaltu},  {274, &DimStyleRecord::dimalttd}, {275, &DimStyleRecord::dimaunit},
      {276, &DimStyleRecord::dimfrac},  {277, &DimStyleRecord::dimlunit}, {278, &DimStyleRecord::dimdsep},
      {279, &DimStyleRecord::dimtmove}, {280, &DimStyleRecord::dimjust},  {283, &DimStyleRecord::dimtolj},
      {284, &DimStyleRecord::dimtzin},  {285, &DimStyleRecord::dimaltz},  {286, &DimStyleRecord::dimalttz},
      {287, &DimStyleRecord::dimfit},   {289, &DimStyleRecord::dimatfit}, {371, &DimStyleRecord::dimlwd},
      {372, &DimStyleRecord::dimlwe},
  };
  // The codes are all appended to this one open record, so no 0 pair may come between here and the
  // ENDTAB added at the read.
  std::string text = dxf_text({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "Coded"}, {105, "30"}});
  for (const Real& r : reals) text += dxf_text({{r.code, std::to_string(r.code) + ".25"}});
  for (const Integer& i : integers) text += dxf_text({{i.code, std::to_string(i.code)}});
  TablesRead r = read_tables(text + dxf_text({{0, "ENDTAB"}}));
  ASSERT_EQ(r.error, "");
  const DimStyleRecord* coded = r.document.dim_styles.get("Coded");
  ASSERT_NE(coded, nullptr);
  for (const Real& real : reals) EXPECT_EQ(coded->*real.field, real.code + 0.25) << "code " << real.code;
  for (const Integer& i : integers) EXPECT_EQ(coded->*i.field, i.code) << "code " << i.code;
}

// The yes/no codes: a record that turns one of them from its value in a bare
// record leaves every other yes/no variable as the bare record has it.
TEST(ReaderTables, DimensionStyleFlagCodesSetOnlyTheirOwnVariable) {
  // A bool can hold just two values, so the trick of giving each code a value of its own does not
  // work for these; they are tested one at a time against a bare record.
  struct Flag {
    int code;
    bool DimStyleRecord::*field;
  };
  const Flag flags[] = {
      {71, &DimStyleRecord::dimtol},   {72, &DimStyleRecord::dimlim},    {73, &DimStyleRecord::dimtih},
      {74, &DimStyleRecord::dimtoh},   {75, &DimStyleRecord::dimse1},    {76, &DimStyleRecord::dimse2},
      {170, &DimStyleRecord::dimalt},  {172, &DimStyleRecord::dimtofl},  {173, &DimStyleRecord::dimsah},
      {174, &DimStyleRecord::dimtix},  {175, &DimStyleRecord::dimsoxd},  {281, &DimStyleRecord::dimsd1},
      {282, &DimStyleRecord::dimsd2},  {288, &DimStyleRecord::dimupt},   {290, &DimStyleRecord::dimfxlon},
      {294, &DimStyleRecord::dimtxtdirection},
  };
  // The bare pointer reaches into this result, which therefore has to stay alive through the whole
  // loop below.
  TablesRead bare_read = read_tables({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "Bare"}, {0, "ENDTAB"}});
  const DimStyleRecord* bare = bare_read.document.dim_styles.get("Bare");
  ASSERT_NE(bare, nullptr);
  // The reader's own starting values: DIMTIH and DIMTOH on, every other flag off.
  EXPECT_TRUE(bare->dimtih && bare->dimtoh);
  EXPECT_FALSE(bare->dimtol || bare->dimsah || bare->dimalt || bare->dimfxlon);
  // Reads one document per flag and checks the full list in each, 16 times 16 comparisons. A code
  // that wrote a second field or the wrong one would show up under both its own number and that of
  // the field it hit.
  for (const Flag& changed : flags) {
    // Takes the opposite of the starting value, so the change is visible whichever way the flag
    // starts: 73 is written as 0 because dimtih starts on, 71 as 1 because dimtol starts off. The
    // parentheses are needed, as ! binds tighter than ->*.
    const bool value = !(bare->*changed.field);
    TablesRead r = read_tables({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "One"},
                                {changed.code, value ? "1" : "0"}, {0, "ENDTAB"}});
    ASSERT_EQ(r.error, "") << "code " << changed.code;
    const DimStyleRecord* one = r.document.dim_styles.get("One");
    ASSERT_NE(one, nullptr);
    for (const Flag& f : flags) {
      // Comparing the member pointers picks out the one field that should have changed; the others
      // are held to the bare record and not to a fixed false, since two of them start on.
      const bool want = f.field == changed.field ? value : bare->*f.field;
      EXPECT_EQ(one->*f.field, want) << "code " << changed.code << " read, code " << f.code << " checked";
    }
  }
}

}  // namespace
}  // namespace kestrand
