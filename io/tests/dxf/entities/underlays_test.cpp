/*
 * Checks how PDF underlays get from DXF text to the drawing, in the two steps the reader takes. A
 * PDFUNDERLAY record is first turned into an underlay by itself, with defaults, then its own
 * groups, then the VORN_PDF extended data on top. The definitions and dictionary names of the
 * OBJECTS section are collected into two maps keyed by normalised handle. A second pass then
 * follows links from entity handles to definition handles and replaces path, name and page in the
 * model, layouts and blocks. The last test runs both steps through import_dxf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf/entities/entity_fixture.h"
#include "dxf/entities/underlays_p.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

using testing::RecordFixture;

// The underlay of a PDFUNDERLAY record given by its groups after the marker.
doc::Underlay underlay_of(const std::string& groups) {
  // The groups go after the AcDbUnderlayReference marker, so a test gives just the groups it is
  // about. An empty string yields a record with nothing but its common part, which is how the
  // defaults are tested.
  RecordFixture f("0\nPDFUNDERLAY\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n" + groups);
  return read_pdf_underlay(f.record());
}

TEST(PdfUnderlay, DefaultsWithoutGroups) {
  const doc::Underlay u = underlay_of("");
  EXPECT_TRUE(u.on);
  EXPECT_FALSE(u.clipping);
  EXPECT_FALSE(u.adjust_for_background);
  EXPECT_EQ(u.contrast, 100);
  EXPECT_EQ(u.fade, 0);
  EXPECT_EQ(u.page, 1u);
  EXPECT_EQ(u.page_size.x, 1.0);
  EXPECT_EQ(u.page_size.y, 1.0);
  // The flag tells a page size of 1 by 1 that was never given from one that was read, since the
  // numbers alone look the same.
  EXPECT_FALSE(u.page_size_given);
  EXPECT_EQ(u.u, (geom::Point3{1, 0, 0}));
  EXPECT_EQ(u.v, (geom::Point3{0, 1, 0}));
  EXPECT_TRUE(u.clip.empty());
  EXPECT_TRUE(u.file_name.empty());
  EXPECT_FALSE(u.definition);
}

TEST(PdfUnderlay, KeepsItsDefinitionHandleInUpperCase) {
  // The blank is trimmed and the letters raised, giving the same form as the keys of the
  // definition map. Without that the later lookup by handle would miss.
  EXPECT_EQ(underlay_of("340\n 2fa\n").definition, "2FA");
}

TEST(PdfUnderlay, PlacementFlagsAndDisplaySettings) {
  // The 280 value 10 is binary 1010: bit 1 turns the underlay on, bit 3 asks for background
  // adjustment, and bit 0, clipping, is clear. Contrast 150 and fade -5 lie outside 0 to 100 and
  // are clamped to the nearer end.
  const doc::Underlay u = underlay_of(
      "1\n  plans/a.pdf \n2\nPage 12\n10\n5\n20\n6\n30\n7\n50\n90\n41\n2\n42\n3\n281\n150\n282\n-5\n280\n10\n");
  EXPECT_EQ(u.file_name, "  plans/a.pdf ");
  EXPECT_EQ(u.page, 12u);
  EXPECT_EQ(u.insertion, (geom::Point3{5, 6, 7}));
  // The axes carry rotation and scale together. At 90 degrees with scales 2 and 3, u is 2 * (cos
  // 90, sin 90) = (0, 2) and v is 3 * (-sin 90, cos 90) = (-3, 0), within rounding.
  EXPECT_NEAR(u.u.x, 0.0, 1e-12);
  EXPECT_NEAR(u.u.y, 2.0, 1e-12);
  EXPECT_NEAR(u.v.x, -3.0, 1e-12);
  EXPECT_NEAR(u.v.y, 0.0, 1e-12);
  EXPECT_EQ(u.contrast, 100);
  EXPECT_EQ(u.fade, 0);
  EXPECT_FALSE(u.clipping);
  EXPECT_TRUE(u.on);
  EXPECT_TRUE(u.adjust_for_background);

  // A 280 group that is present replaces the default flags as a whole: 4 sets none of bits 0, 1
  // and 3, so the underlay is off although it is on when the group is absent.
  const doc::Underlay bit2 = underlay_of("280\n4\n");
  EXPECT_FALSE(bit2.clipping);
  EXPECT_FALSE(bit2.on);
  EXPECT_FALSE(bit2.adjust_for_background);

  // A scale that is given but unusable is 0, not 1.
  const doc::Underlay bad_scale = underlay_of("41\nwide\n");
  EXPECT_EQ(bad_scale.u.x, 0.0);
  EXPECT_EQ(bad_scale.v.y, 1.0);
}

TEST(PdfUnderlay, ClipFromPointPairsOnlyWhenClippingIsOn) {
  const std::string three = "11\n0\n21\n0\n11\n4\n21\n0\n11\n4\n21\n3\n";
  struct Case {
    std::string groups;
    std::size_t points;
  } cases[] = {
      {"280\n1\n" + three, 3},
      {"280\n1\n11\n0\n21\n0\n", 0},
      {"280\n1\n11\n0\n21\n0\n11\n4\n21\n3\n", 2},  // two corners are a clip
      {"280\n0\n" + three, 0},
      {"280\n3\n" + three + "11\n9\n", 3},
  };
  // In the last case the trailing 11 has no 21 to pair with and adds no point, so the count stays
  // at 3. A single corner encloses nothing and leaves the clip empty.
  for (const Case& c : cases) EXPECT_EQ(underlay_of(c.groups).clip.size(), c.points) << c.groups;
  EXPECT_EQ(underlay_of("280\n1\n" + three).clip[2], (geom::Vec2{4, 3}));

  // Both clips stop at 100,000 points: the record's pairs and a "CLIP" count.
  std::string pairs;
  // The loop includes its upper bound, so it writes 100,001 pairs, one past the limit. The x
  // values count from 0, hence the last point kept is 99,999.
  for (int i = 0; i <= 100'000; ++i) pairs += "11\n" + std::to_string(i) + "\n21\n0\n";
  const doc::Underlay from_record = underlay_of("280\n1\n" + pairs);
  ASSERT_EQ(from_record.clip.size(), 100'000u);
  EXPECT_EQ(from_record.clip.back(), (geom::Vec2{99'999, 0}));
  std::string own = "1001\nVORN_PDF\n1000\nCLIP\n1070\n100001\n";
  // The announced count is also 100,001 and is backed by that many pairs, so it is the limit that
  // stops the reading here and not a lack of items. The y of 1 sets these points apart from the
  // record's pairs.
  for (int i = 0; i <= 100'000; ++i) own += "1010\n" + std::to_string(i) + "\n1020\n1\n";
  const doc::Underlay from_own = underlay_of(own);
  ASSERT_EQ(from_own.clip.size(), 100'000u);
  EXPECT_EQ(from_own.clip.back(), (geom::Vec2{99'999, 1}));
}

TEST(PdfUnderlay, PageNumberFromText) {
  // The first run of digits is the page, so "2 of 7" gives 2 and "p007x" gives 7. No digits, a
  // value of 0, or a number past the 32-bit maximum 4294967295 all fall back to page 1.
  struct Case {
    const char* text;
    std::uint32_t page;
  } cases[] = {{"Page 3", 3}, {"2 of 7", 2}, {"  12  ", 12}, {"none", 1}, {"", 1}, {"0", 1},
               {"99999999999", 1}, {"4294967295", 4294967295u}, {"4294967296", 1}, {"p007x", 7}};
  for (const Case& c : cases) EXPECT_EQ(page_number_from_text(c.text), c.page) << c.text;
}

TEST(PdfUnderlay, OwnSettingsApplyOnTop) {
  const std::string own = "1001\nVORN_PDF\n";
  {
    // Each own setting contradicts the record: page 3 beats the 5 from group 2, and BG turns on
    // what 280 = 2 leaves off. Keys match without regard to case or surrounding blanks ("v", "
    // page "), while the value of NAME keeps its blanks.
    const doc::Underlay u = underlay_of("2\n5\n280\n2\n" + own +
                                        "1000\nU\n1010\n10\n1020\n1\n1000\nv\n1010\n-1\n1020\n20\n1000\nBG\n1070\n1\n"
                                        "1000\n page \n1070\n3\n1000\nSIZE\n1040\n210\n1040\n297\n1000\nNAME\n1000\n"
                                        " Sheet \n");
    EXPECT_EQ(u.u, (geom::Point3{10, 1, 0}));
    EXPECT_EQ(u.v, (geom::Point3{-1, 20, 0}));
    EXPECT_TRUE(u.adjust_for_background);
    EXPECT_EQ(u.page, 3u);
    EXPECT_EQ(u.page_size, (geom::Vec2{210, 297}));
    EXPECT_TRUE(u.page_size_given);
    EXPECT_EQ(u.name, " Sheet ");
  }
  {
    // A key whose item has the wrong code consumes that item all the same.
    const doc::Underlay u = underlay_of("2\n5\n" + own + "1000\nPAGE\n1000\nPAGE\n1070\n8\n");
    // The second PAGE is taken as the value of the first and dropped for its code. The 8 that
    // follows then belongs to no key, so the 5 from group 2 stands.
    EXPECT_EQ(u.page, 5u);
  }
  {
    // Zero is refused for the width and for the page alike, and a refused setting leaves the value
    // already there, here the defaults.
    const doc::Underlay u = underlay_of(own + "1000\nSIZE\n1040\n0\n1040\n297\n1000\nPAGE\n1070\n0\n");
    EXPECT_FALSE(u.page_size_given);
    EXPECT_EQ(u.page_size, (geom::Vec2{1, 1}));
    EXPECT_EQ(u.page, 1u);
  }
  {
    // A height of 0 is no size either.
    const doc::Underlay flat = underlay_of(own + "1000\nSIZE\n1040\n210\n1040\n0\n");
    EXPECT_FALSE(flat.page_size_given);
    EXPECT_EQ(flat.page_size, (geom::Vec2{1, 1}));
  }
  {
    // SIZE needs two reals: a width followed by an integer item sets nothing.
    const doc::Underlay u = underlay_of(own + "1000\nSIZE\n1040\n210\n1070\n297\n");
    EXPECT_FALSE(u.page_size_given);
    EXPECT_EQ(u.page_size, (geom::Vec2{1, 1}));
  }
  {
    // CLIP replaces the clip whatever bit 0 says; a mismatched pair is skipped.
    const doc::Underlay u = underlay_of("280\n2\n" + own +
                                        "1000\nCLIP\n1070\n3\n1010\n1\n1020\n2\n1000\nx\n1000\ny\n1010\n3\n1020\n4\n");
    // The count of 3 covers pairs, good or bad: (1, 2), the two strings, and (3, 4). The strings
    // use up their place without giving a point, so two remain.
    ASSERT_EQ(u.clip.size(), 2u);
    EXPECT_EQ(u.clip[0], (geom::Vec2{1, 2}));
    EXPECT_EQ(u.clip[1], (geom::Vec2{3, 4}));
  }
  {
    // A CLIP without a count still discards the two corners read from the record, while the
    // clipping flag from bit 0 stays set. An underlay can therefore have clipping on and no clip.
    const doc::Underlay u = underlay_of("280\n1\n11\n0\n21\n0\n11\n1\n21\n1\n" + own + "1000\nCLIP\n1000\nNAME\n");
    EXPECT_TRUE(u.clipping);
    EXPECT_TRUE(u.clip.empty());
    EXPECT_TRUE(u.name.empty());
  }
  {
    // A count beyond the items reads only the pairs that are there.
    const doc::Underlay u = underlay_of(own + "1000\nCLIP\n1070\n50\n1010\n1\n1020\n2\n1010\n3\n");
    EXPECT_EQ(u.clip.size(), 1u);
  }
}

TEST(PdfDefinitions, DictionaryNamesAndDefinitions) {
  RecordFixture f(
      "0\nDICTIONARY\n5\nD1\n3\nFirst\n350\n00a1\n3\nSecond\n360\n   A2\n350\nA3\n"
      "0\nDictionary\n3\nOther\n350\nA3\n"
      "0\nDICTIONARY\n3\nLater\n350\nA1\n"
      "0\nPDFDEFINITION\n5\na1\n1\nold.pdf\n"
      "0\nPDFDEFINITION\n5\nA1\n100\nAcDbPdfDefinition\n1\n dir/new.pdf\n2\nPage 4\n"
      "0\nPDFDEFINITION\n1\nno-handle.pdf\n");
  PdfDefinitions definitions;
  DictionaryNames names;
  for (const auto& r : f.records) read_underlay_definition_record(definitions, names, r.type_name, r.tags);
  // Handles are normalised, so 00a1 becomes A1. The first name for a handle wins over "Later". A
  // name is used up by the first handle after it, which leaves A3 without one, and the record type
  // "Dictionary" does not match because of its case.
  EXPECT_EQ(names, (DictionaryNames{{"A1", "First"}, {"A2", "Second"}}));
  ASSERT_EQ(definitions.size(), 1u);
  // For definitions the later record wins, the reverse of the rule for names: a1 and A1 are one
  // key and the second replaces the first. The middle field, the name, is still empty because
  // names are held in their own map. A definition without a handle cannot be linked to and is left
  // out.
  EXPECT_EQ(definitions.at("A1"), (PdfDefinition{" dir/new.pdf", "", 4}));
}

// --- Second pass ------------------------------------------------------------

doc::Entity underlay_entity(std::uint64_t handle, std::string file, std::string name = {}, std::uint32_t page = 1) {
  doc::Underlay u;
  u.file_name = std::move(file);
  u.name = std::move(name);
  u.page = page;
  return doc::Entity{u, doc::EntityCommon{}, doc::Handle{handle}};
}

// The handle must be in the store and belong to an underlay, as neither lookup is checked. The
// reference points at the stored entity, so fetch it again after a pass that may replace entities.
const doc::Underlay& stored(const doc::ObjectStore& store, std::uint64_t handle) {
  return *store.find(doc::Handle{handle})->get_if<doc::Underlay>();
}

std::vector<dxf::DxfSection> sections_of(const std::vector<dxf::DxfTag>& tags) { return dxf::index_sections(tags); }

TEST(ObjectsSecondPass, CopiesDefinitionsIntoUnderlaysOfEverySpace) {
  const auto tags = testing::tags_of(
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n3\nSite plan\n350\nD1\n"
      "0\nPDFDEFINITION\n5\nD1\n100\nAcDbPdfDefinition\n1\nsite.pdf\n2\n3\n"
      "0\nPDFDEFINITION\n5\nD2\n1\nunnamed.pdf\n2\n2\n"
      "0\nENDSEC\n0\nSECTION\n2\nobjects\n0\nPDFDEFINITION\n5\nD3\n1\nlower.pdf\n0\nENDSEC\n0\nEOF\n");
  const auto sections = sections_of(tags);

  doc::Drawing drawing = doc::Drawing::new_default();
  // The default layouts are removed so that the one added below is the first item, which the
  // checks rely on.
  drawing.layouts = {};
  drawing.model.insert(underlay_entity(0x10, "own.pdf", "own", 7));
  drawing.model.insert(underlay_entity(0x11, "keep.pdf", "keep", 9));
  drawing.model.insert(underlay_entity(0x12, "lower.pdf"));
  doc::Layout layout("Layout1", 1);
  layout.store.insert(underlay_entity(0x20, "paper.pdf", "paper"));
  drawing.layouts.push_back(std::move(layout));
  doc::Block with;
  with.name = "WITH";
  with.store.insert(underlay_entity(0x30, "block.pdf"));
  drawing.blocks.insert(std::move(with));
  doc::Block without;
  without.name = "WITHOUT";
  without.store.insert(underlay_entity(0x31, "other.pdf"));
  drawing.blocks.insert(std::move(without));

  // The copy is taken before the pass and has to keep showing the old values, so the pass must put
  // new entities and blocks in place rather than write into those the copy may share.
  const doc::Drawing snapshot = drawing;
  const doc::SharedBlock untouched = drawing.blocks.block_by_name("WITHOUT");
  // The links spell handles as a file might: "d1" and " 00d1" both reach D1. "FF" matches no
  // definition.
  read_objects_second_pass(sections, drawing,
                           {{doc::Handle{0x10}, "d1"}, {doc::Handle{0x11}, "FF"}, {doc::Handle{0x12}, "D3"},
                            {doc::Handle{0x20}, "D2"}, {doc::Handle{0x30}, " 00d1"}});

  EXPECT_EQ(stored(drawing.model, 0x10).file_name, "site.pdf");
  EXPECT_EQ(stored(drawing.model, 0x10).name, "Site plan");
  EXPECT_EQ(stored(drawing.model, 0x10).page, 3u);
  EXPECT_EQ(stored(drawing.model, 0x11).file_name, "keep.pdf");  // no such definition
  EXPECT_EQ(stored(drawing.model, 0x11).page, 9u);
  EXPECT_EQ(stored(drawing.model, 0x12).file_name, "lower.pdf");  // its section is not "OBJECTS"
  const doc::Underlay& paper = stored(drawing.layouts.items().front().store, 0x20);
  EXPECT_EQ(paper.file_name, "unnamed.pdf");
  EXPECT_EQ(paper.name, "");  // no dictionary lists it: its empty name replaces the own one
  EXPECT_EQ(paper.page, 2u);
  EXPECT_EQ(stored(drawing.blocks.block_by_name("WITH")->store, 0x30).file_name, "site.pdf");
  EXPECT_EQ(drawing.blocks.block_by_name("WITHOUT"), untouched);  // not copied

  // The earlier snapshot still shows the old records.
  EXPECT_EQ(stored(snapshot.model, 0x10).file_name, "own.pdf");
  EXPECT_EQ(stored(snapshot.blocks.block_by_name("WITH")->store, 0x30).file_name, "block.pdf");
}

TEST(ObjectsSecondPass, TextBudgetLimitsCopiedPathsButNotPages) {
  // The long path leaves room for exactly "short.pdf" (9 bytes, no name).
  const std::string long_path(kUnderlayTextBudget - 9, 'p');
  const auto tags = testing::tags_of("0\nSECTION\n2\nOBJECTS\n0\nPDFDEFINITION\n5\nD1\n1\n" + long_path +
                                     "\n2\n6\n0\nPDFDEFINITION\n5\nD2\n1\nshort.pdf\n0\nENDSEC\n0\nEOF\n");
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  drawing.model.insert(underlay_entity(0x10, "a.pdf"));
  doc::Layout layout("Layout1", 1);
  layout.store.insert(underlay_entity(0x20, "b.pdf", "b"));
  layout.store.insert(underlay_entity(0x21, "c.pdf"));
  drawing.layouts.push_back(std::move(layout));
  // Order decides who gets the budget. The model's 0x10 takes all but 9 bytes, the second request
  // for D1 no longer fits, and "short.pdf" takes exactly the 9 left, which shows that a refused
  // copy costs nothing.
  read_objects_second_pass(sections_of(tags), drawing,
                           {{doc::Handle{0x10}, "D1"}, {doc::Handle{0x20}, "D1"}, {doc::Handle{0x21}, "D2"}});
  EXPECT_EQ(stored(drawing.model, 0x10).file_name.size(), long_path.size());
  const doc::ObjectStore& paper = drawing.layouts.items().front().store;
  EXPECT_EQ(stored(paper, 0x20).file_name, "b.pdf");  // no longer fits
  EXPECT_EQ(stored(paper, 0x20).name, "b");
  // The page is a plain number outside the budget, so it is taken from D1 even though path and
  // name were refused.
  EXPECT_EQ(stored(paper, 0x20).page, 6u);
  EXPECT_EQ(stored(paper, 0x21).file_name, "short.pdf");  // fits the rest of the budget exactly
}

TEST(ObjectsSecondPass, NothingToDoLeavesTheDrawingAlone) {
  const auto tags = testing::tags_of("0\nSECTION\n2\nOBJECTS\n0\nPDFDEFINITION\n5\nD1\n1\na.pdf\n0\nENDSEC\n0\nEOF\n");
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(underlay_entity(0x10, "own.pdf"));
  // Holding the chunk lets the test compare it afterwards: equal values would not show whether the
  // store had been rebuilt needlessly.
  const auto chunk = drawing.model.chunks().front();
  read_objects_second_pass(sections_of(tags), drawing, {});
  // A link to a definition that is not there has to count as nothing to do, just like an empty
  // list of links.
  read_objects_second_pass(sections_of(tags), drawing, {{doc::Handle{0x10}, "D9"}});
  EXPECT_EQ(drawing.model.chunks().front(), chunk);
  EXPECT_EQ(stored(drawing.model, 0x10).file_name, "own.pdf");
}

}  // namespace
}  // namespace vorn::io

namespace vorn::io {
namespace {

TEST(PdfUnderlayImport, UnderlaysReachTheDrawingWithTheirDefinition) {
  // The entities come before the OBJECTS section, so the definition is unknown when the underlay
  // is read and can only be filled in later. The link is written 4a and the definition 4A. The
  // outer dictionary names 4B, itself a dictionary, and that entry matches no definition.
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nPDFUNDERLAY\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n340\n4a\n"
      "10\n1\n20\n2\n30\n0\n41\n2\n42\n2\n280\n2\n"
      "0\nPDFUNDERLAY\n5\n41\n100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n340\n99\n1\nown.pdf\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n3\nACAD_PDFDEFINITIONS\n350\n4B\n"
      "0\nDICTIONARY\n5\n4B\n3\nPlan - 1\n350\n4A\n"
      "0\nPDFDEFINITION\n5\n4A\n100\nAcDbUnderlayDefinition\n1\nplans/site.pdf\n2\n2\n"
      "0\nENDSEC\n0\nEOF\n";
  auto r = import_dxf(std::span(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size()));
  ASSERT_TRUE(r.ok()) << r.error().display();
  const doc::SharedEntity linked = r->find_object(doc::Handle{0x40});
  ASSERT_TRUE(linked && linked->is<doc::Underlay>());
  const doc::Underlay& u = *linked->get_if<doc::Underlay>();
  EXPECT_EQ(u.file_name, "plans/site.pdf");
  EXPECT_EQ(u.name, "Plan - 1");
  EXPECT_EQ(u.page, 2u);
  EXPECT_EQ(u.insertion, (geom::Point3{1, 2, 0}));
  EXPECT_EQ(u.u, (geom::Point3{2, 0, 0}));
  const doc::SharedEntity unlinked = r->find_object(doc::Handle{0x41});
  ASSERT_TRUE(unlinked && unlinked->is<doc::Underlay>());
  // Handle 99 has no definition, so the path from the record's own group 1 survives the import.
  EXPECT_EQ(unlinked->get_if<doc::Underlay>()->file_name, "own.pdf");
}

}  // namespace
}  // namespace vorn::io
