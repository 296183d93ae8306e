// The repairs that run after the sections of a DXF read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "io/dxf/reader/document_completion.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::request_for;

// Gives upper-case hexadecimal with no prefix or padding, the way DXF text writes handles. A
// 64-bit value needs at most 16 digits and a terminator, which fits the 24 characters. The cast
// makes the argument match %llX on platforms where std::uint64_t is another type.
std::string hex_of(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// Reads the text with recovery off. A failed read is recorded by EXPECT_TRUE, which does not stop
// the test, so a new document is returned in place of a value that does not exist and the caller's
// own checks can still run.
CadDocument read_strict(const std::string& text) {
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().message());
  return outcome.ok() ? std::move(outcome.value().document) : new_document();
}

// A drawing of one LINE with the given handle.
CadDocument read_line_with_handle(const std::string& handle) {
  // There is no TABLES section, so the layers, styles and block records of the result are the
  // defaults of a new document. That makes a clash between the LINE's handle and a default record
  // possible without the file defining that record.
  return read_strict(dxf_text({{0, "SECTION"},
                               {2, "ENTITIES"},
                               {0, "LINE"},
                               {5, handle},
                               {8, "0"},
                               {10, "0"},
                               {20, "0"},
                               {11, "1"},
                               {21, "1"},
                               {0, "ENDSEC"},
                               {0, "EOF"}}));
}

TEST(ReaderCompletion, DefaultTextStyleWhoseHandleTheFileUsesIsRehandled) {
  const CadDocument fresh = new_document();
  // The tests rely on every new document giving its default records the same handles: the handle
  // is taken from one document here and must clash inside the document that the read builds.
  const std::uint64_t old = fresh.text_styles.get("Standard")->handle;
  ASSERT_EQ(fresh.header.textstyle_handle, old);
  const std::string handle = hex_of(old);
  CadDocument document = read_line_with_handle(handle);
  ASSERT_EQ(document.entities.size(), 1u);
  // The handle written in the file wins; it is the default record that has to move.
  EXPECT_EQ(document.entities[0]->common().handle, old);

  // The seed was one past the largest handle in use, the line's among them.
  std::uint64_t largest = old;
  // Recomputes the seed from the finished document. Starting at the old handle already covers the
  // LINE, and the objects, layers and block records supply the other candidates.
  for (const std::uint64_t key : document.objects.sorted_keys()) largest = std::max(largest, key);
  for (const auto& entry : document.layers.entries()) largest = std::max(largest, entry.second.handle);
  // A block record accounts for three handles: its own and those of its opening and closing block
  // entities. Leaving out the last two could make the expected seed too small.
  for (const auto& entry : document.block_records.entries()) {
    largest =
        std::max({largest, entry.second.handle, entry.second.block_entity, entry.second.end_block_entity});
  }
  const std::uint64_t fresh_handle = document.text_styles.get("Standard")->handle;
  // If the largest handle is L, the text style takes L+1 and both counters end at L+2, ready for
  // the next new handle.
  EXPECT_EQ(fresh_handle, largest + 1);
  EXPECT_EQ(document.header.handseed, fresh_handle + 1);
  EXPECT_EQ(document.next_handle, fresh_handle + 1);
  // The text style is referred to from two places, the header and the default dimension style. A
  // reference left at the old value would now point at the LINE.
  EXPECT_EQ(document.header.textstyle_handle, fresh_handle);
  EXPECT_EQ(document.dim_styles.get("Standard")->dimtxsty, fresh_handle);
}

// An entity that takes the handle of a default record the header names: the
// record is re-handled, the header's reference follows it and the seed passes it.
TEST(ReaderCompletion, DefaultRecordsWhoseHandleTheFileUsesAreRehandled) {
  // Pairs a default record with the header field that refers to it. Lambdas without captures
  // convert to plain function pointers, so the table needs no std::function.
  struct Case {
    const char* name;
    std::uint64_t (*record)(const CadDocument&);
    std::uint64_t (*header)(const CadDocument&);
  };
  const Case cases[] = {
      {"layer", [](const CadDocument& d) { return d.layers.get("0")->handle; },
       [](const CadDocument& d) { return d.header.clayer_handle; }},
      {"dimension style", [](const CadDocument& d) { return d.dim_styles.get("Standard")->handle; },
       [](const CadDocument& d) { return d.header.dimstyle_handle; }},
      {"linetype", [](const CadDocument& d) { return d.line_types.get("ByLayer")->handle; },
       [](const CadDocument& d) { return d.header.bylayer_linetype_handle; }},
      {"block record", [](const CadDocument& d) { return d.block_records.get("*Model_Space")->handle; },
       [](const CadDocument& d) { return d.header.model_space_block_handle; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CadDocument fresh_document = new_document();
    const std::uint64_t old = c.record(fresh_document);
    // Without this precondition a header that never referred to the record would make the later
    // comparison meaningless.
    ASSERT_EQ(c.header(fresh_document), old);
    CadDocument document = read_line_with_handle(hex_of(old));
    ASSERT_EQ(document.entities.size(), 1u);
    EXPECT_EQ(document.entities[0]->common().handle, old);
    const std::uint64_t fresh = c.record(document);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(c.header(document), fresh);
    // Only one record clashes in each case, so its new handle is the last one given out and the
    // seed is exactly one past it.
    EXPECT_EQ(document.header.handseed, fresh + 1);
  }
}

// Every header reference that held a re-handled default record's handle
// takes the new one (the seven linetype references among them); the others
// keep what the new document gave them.
TEST(ReaderCompletion, EveryHeaderReferenceFollowsItsRecord) {
  using Field = std::uint64_t HeaderVariables::*;
  // Pointers to members let one loop visit the fields by index, both to count the holders of a
  // handle and to compare them after the read.
  const Field fields[] = {
      &HeaderVariables::clayer_handle,          &HeaderVariables::celtype_handle,
      &HeaderVariables::dimltype_handle,        &HeaderVariables::dimltex1_handle,
      &HeaderVariables::dimltex2_handle,        &HeaderVariables::bylayer_linetype_handle,
      &HeaderVariables::byblock_linetype_handle, &HeaderVariables::continuous_linetype_handle,
      &HeaderVariables::textstyle_handle,       &HeaderVariables::dimtxsty_handle,
      &HeaderVariables::dimstyle_handle,        &HeaderVariables::model_space_block_handle,
      &HeaderVariables::paper_space_block_handle,
  };
  struct Case {
    const char* name;
    std::uint64_t (*record)(const CadDocument&);
  };
  const Case cases[] = {
      {"ByLayer", [](const CadDocument& d) { return d.line_types.get("ByLayer")->handle; }},
      {"ByBlock", [](const CadDocument& d) { return d.line_types.get("ByBlock")->handle; }},
      {"Continuous", [](const CadDocument& d) { return d.line_types.get("Continuous")->handle; }},
      {"text style", [](const CadDocument& d) { return d.text_styles.get("Standard")->handle; }},
      {"paper space", [](const CadDocument& d) { return d.block_records.get("*Paper_Space")->handle; }},
  };
  const CadDocument fresh_document = new_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t old = c.record(fresh_document);
    int holders = 0;
    // The member access binds tighter than the comparison, so each field adds 0 or 1 to the count.
    for (const Field field : fields) holders += fresh_document.header.*field == old;
    // At least one field has to hold the old handle, or the loop below would only show that
    // nothing changed.
    ASSERT_GT(holders, 0);
    CadDocument document = read_line_with_handle(hex_of(old));
    const std::uint64_t fresh = c.record(document);
    EXPECT_NE(fresh, old);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      const std::uint64_t before = fresh_document.header.*fields[i];
      // The untouched new document serves as the baseline: a field that held the old handle must
      // now hold the new one, and any other field must equal its value there. This catches both a
      // missed reference and one changed by mistake.
      EXPECT_EQ(document.header.*fields[i], before == old ? fresh : before) << "field " << i;
    }
  }
}

// A handle counts as used wherever the file gives it: an object's handle
// clashing with a default record re-handles the record as an entity's does.
TEST(ReaderCompletion, AnObjectsHandleClashesWithADefaultRecord) {
  // The handle is copied out as a number before the temporary document is destroyed at the end of
  // the statement.
  const std::uint64_t old = new_document().text_styles.get("Standard")->handle;
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "OBJECTS"},
                                               {0, "DICTIONARY"},
                                               {5, hex_of(old)},
                                               {330, "0"},
                                               {100, "AcDbDictionary"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  // The dictionary keeps the handle the file gave it, so it can still be found under the old
  // value.
  ASSERT_NE(document.objects.find_as<Dictionary>(old), nullptr);
  const std::uint64_t fresh = document.text_styles.get("Standard")->handle;
  EXPECT_NE(fresh, old);
  // Two header fields refer to the default text style, the current one and the one for dimensions,
  // and both have to move together.
  EXPECT_EQ(document.header.textstyle_handle, fresh);
  EXPECT_EQ(document.header.dimtxsty_handle, fresh);
}

// A dimension style of another name that referred to the re-handled text
// style follows it too.
TEST(ReaderCompletion, DimensionStylesFollowTheRehandledTextStyle) {
  const std::uint64_t old = new_document().text_styles.get("Standard")->handle;
  // The dimension style's own handle comes in group 105 and its text style in 340. No STYLE is
  // defined in the file, so 340 means the default Standard, while the LINE in the next section
  // claims the same handle and forces the style to move.
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "DIMSTYLE"},
                                               {0, "DIMSTYLE"},
                                               {2, "Other"},
                                               {105, "3C2"},
                                               {340, hex_of(old)},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "SECTION"},
                                               {2, "ENTITIES"},
                                               {0, "LINE"},
                                               {5, hex_of(old)},
                                               {8, "0"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  const std::uint64_t fresh = document.text_styles.get("Standard")->handle;
  ASSERT_NE(fresh, old);
  ASSERT_NE(document.dim_styles.get("Other"), nullptr);
  // If only the default dimension style were updated, "Other" would be left referring to the LINE.
  EXPECT_EQ(document.dim_styles.get("Other")->dimtxsty, fresh);
}

TEST(ReaderCompletion, DefaultLayerWhoseHandleIsUsedOnceKeepsIt) {
  const std::uint64_t old = new_document().layers.get("0")->handle;
  // The file defines layer "0" itself, with the handle the default layer already has. The two are
  // one record by name, so the handle has a single user and there is no clash to repair.
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "LAYER"},
                                               {0, "LAYER"},
                                               {5, hex_of(old)},
                                               {2, "0"},
                                               {62, "7"},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  EXPECT_EQ(document.layers.get("0")->handle, old);
  // As the layer keeps its handle, the header's current layer needs no change either.
  EXPECT_EQ(document.header.clayer_handle, old);
}

TEST(ReaderCompletion, DimensionStyleTakesTheTextStyleOfItsOwnName) {
  // The DIMSTYLE refers to text style 7777, which nothing in the file defines. The repair then
  // looks for a text style with the dimension style's own name, without regard to case, so
  // "Annotative" finds "annotative" and takes its handle 3C1.
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "STYLE"},
                                               {0, "STYLE"},
                                               {2, "annotative"},
                                               {5, "3C1"},
                                               {0, "ENDTAB"},
                                               {0, "TABLE"},
                                               {2, "DIMSTYLE"},
                                               {0, "DIMSTYLE"},
                                               {2, "Annotative"},
                                               {105, "3C2"},
                                               {340, "7777"},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  ASSERT_NE(document.dim_styles.get("Annotative"), nullptr);
  EXPECT_EQ(document.dim_styles.get("Annotative")->dimtxsty, 0x3C1u);
}

// A dimension style with no text style (0) keeps none even when a text
// style of its name exists; a multileader style whose text style names
// nothing takes the text style of its own name, one naming a style keeps it.
TEST(ReaderCompletion, StylesTakeTheTextStyleOfTheirNameOnlyWhenTheirsIsMissing) {
  // Sets up three cases: dimension style Foo with text style 0 beside a text style Foo,
  // multileader style 3D0 whose text style 7777 does not exist, and multileader style 3D1 whose
  // text style 3C1 does.
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "STYLE"},
                                               {0, "STYLE"},
                                               {2, "Foo"},
                                               {5, "3C1"},
                                               {0, "STYLE"},
                                               {2, "notes"},
                                               {5, "3C3"},
                                               {0, "ENDTAB"},
                                               {0, "TABLE"},
                                               {2, "DIMSTYLE"},
                                               {0, "DIMSTYLE"},
                                               {2, "Foo"},
                                               {105, "3C2"},
                                               {340, "0"},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "SECTION"},
                                               {2, "OBJECTS"},
                                               {0, "DICTIONARY"},
                                               {5, "C"},
                                               {100, "AcDbDictionary"},
                                               {0, "MLEADERSTYLE"},
                                               {5, "3D0"},
                                               {100, "AcDbMLeaderStyle"},
                                               {3, "Notes"},
                                               {342, "7777"},
                                               {0, "MLEADERSTYLE"},
                                               {5, "3D1"},
                                               {100, "AcDbMLeaderStyle"},
                                               {3, "Notes"},
                                               {342, "3C1"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  ASSERT_NE(document.dim_styles.get("Foo"), nullptr);
  // 0 means that no text style is set, which differs from a reference that cannot be resolved, so
  // the text style Foo (3C1) is not substituted.
  EXPECT_EQ(document.dim_styles.get("Foo")->dimtxsty, 0u);
  const MLeaderStyle* missing = document.objects.find_as<MLeaderStyle>(0x3D0);
  ASSERT_NE(missing, nullptr);
  // 7777 names nothing, so the name "Notes" is looked up and matches "notes" at 3C3 despite the
  // capital.
  EXPECT_EQ(missing->text_style, std::optional<std::uint64_t>(0x3C3));
  const MLeaderStyle* named = document.objects.find_as<MLeaderStyle>(0x3D1);
  ASSERT_NE(named, nullptr);
  // 3C1 belongs to Foo, not to "notes", yet it exists; a valid reference is kept even when a style
  // of the matching name is there.
  EXPECT_EQ(named->text_style, std::optional<std::uint64_t>(0x3C1));
}

// Layouts whose block record is unknown: paper layouts take the unused
// *Paper_Space records in tab order, the model layout (any case) model
// space; each bound record names its layout.
TEST(ReaderCompletion, UnboundLayoutsAreBoundInTabOrder) {
  // Builds one LAYOUT object. Group 1 is its name, 71 its tab order and 330 the block record it
  // claims, which the callers may point at nothing.
  const auto layout = [](std::string_view handle, std::string_view name, std::string_view tab,
                         std::string_view record) {
    return dxf_text({{0, "LAYOUT"}, {5, handle}, {100, "AcDbPlotSettings"}, {100, "AcDbLayout"}, {1, name},
                     {71, tab}, {330, record}});
  };
  // The layouts are written with tab 2 ahead of tab 1, so binding in file order would give the
  // paper records the wrong way round. Their claimed records 999, 998 and 997 do not exist.
  const std::string text =
      dxf_text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"},
                {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "58"}, {2, "*Paper_Space"}, {0, "BLOCK_RECORD"},
                {5, "5C"}, {2, "*Paper_Space0"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
                {0, "DICTIONARY"}, {5, "C"}, {100, "AcDbDictionary"}}) +
      layout("A1", "Two", "2", "999") + layout("A2", "One", "1", "998") + layout("A3", "MODEL", "0", "997") +
      dxf_text({{0, "ENDSEC"}, {0, "EOF"}});
  CadDocument document = read_strict(text);
  // Returns 0 for a layout that is not found, so a missing one fails the comparison instead of
  // dereferencing null.
  const auto bound_to = [&](std::uint64_t handle) {
    const Layout* found = document.objects.find_as<Layout>(handle);
    return found == nullptr ? std::uint64_t{0} : found->block_record;
  };
  // Tab 1 takes *Paper_Space (58) and tab 2 the next unused record, *Paper_Space0 (5C).
  EXPECT_EQ(bound_to(0xA2), 0x58u);
  EXPECT_EQ(bound_to(0xA1), 0x5Cu);
  EXPECT_EQ(document.header.model_space_block_handle, 0x1Fu);
  // "MODEL" is recognised whatever its case and gets the record that the header names as model
  // space.
  EXPECT_EQ(bound_to(0xA3), 0x1Fu);
  ASSERT_NE(document.block_records.get("*Paper_Space"), nullptr);
  // The link must hold in both directions: each record now refers back to the layout bound to it.
  EXPECT_EQ(document.block_records.get("*Paper_Space")->layout, 0xA2u);
  EXPECT_EQ(document.block_records.get("*Paper_Space0")->layout, 0xA1u);
  EXPECT_EQ(document.block_records.get("*Model_Space")->layout, 0xA3u);

  // Model space already bound to a model layout: another one stays unbound.
  const std::string bound_model =
      dxf_text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"},
                {2, "*Model_Space"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
                {0, "DICTIONARY"}, {5, "C"}, {100, "AcDbDictionary"}}) +
      layout("A0", "Model", "0", "1F") + layout("A3", "model", "0", "997") + dxf_text({{0, "ENDSEC"}, {0, "EOF"}});
  CadDocument second = read_strict(bound_model);
  ASSERT_NE(second.objects.find_as<Layout>(0xA3), nullptr);
  // A0 already holds model space (1F), so A3 keeps the unresolved 997 instead of sharing the
  // record.
  EXPECT_EQ(second.objects.find_as<Layout>(0xA3)->block_record, 0x997u);
  EXPECT_EQ(second.objects.find_as<Layout>(0xA0)->block_record, 0x1Fu);
}

TEST(ReaderCompletion, UnusedPaperSpaceRecordsAreTakenInNameOrder) {
  // The map has no order of its own, so the expected sequence has to come from sorting. The names
  // are given in lower case, and the same name may occur under more than one handle.
  const std::unordered_map<std::uint64_t, std::string> names = {
      {0x10, "*paper_space7"},  {0x11, "*paper_space-1"}, {0x12, "*paper_space"},
      {0x13, "*paper_space+3"}, {0x14, "*paper_space"},   {0x15, "*paper_space99999999999999999999"},
      {0x16, "*paper_space+"},  {0x17, "*paper_spacex"},  {0x18, "*model_space"},
      {0x19, "*paper_space0"},  {0x1A, "*paper_space7"}};
  // Record 14 has a usable name but already serves a layout, so it must be missing from the
  // result.
  const std::unordered_set<std::uint64_t> bound = {0x14};
  using Candidate = std::tuple<bool, std::uint64_t, std::uint64_t>;
  // Each entry is (has a number, number, handle), compared in that order. The flag puts the bare
  // name (12) ahead of "0" (19), although both carry the number 0. "+3" counts as 3, and the two
  // records numbered 7 are ordered by handle, 10 before 1A. Suffixes "-1", "+" and "x" are no
  // numbers, and the twenty nines do not fit in 64 bits, so those records are left out, as is
  // model space.
  EXPECT_EQ(collect_unused_paper_space_records(names, bound),
            (std::vector<Candidate>{
                {false, 0, 0x12}, {true, 0, 0x19}, {true, 3, 0x13}, {true, 7, 0x10}, {true, 7, 0x1A}}));
}

}  // namespace
}  // namespace kestrand
