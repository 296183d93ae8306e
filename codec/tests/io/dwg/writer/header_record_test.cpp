// The header record mended against the document as written.
#include <gtest/gtest.h>

#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_writer/header_record.h"

namespace kestrand {
namespace {

// The handle is stored in the object here and passed again as the key of objects.insert, so a
// caller must give the same number in both places. An owner of 0 makes the dictionary a candidate
// for the root.
Dictionary dictionary(std::uint64_t handle, std::uint64_t owner, std::vector<DictionaryEntry> entries) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  return d;
}

// The names E0, E1 and so on match none of the names looked up in a root dictionary, and the
// handles from 0x900 up name nothing in the object map. For the tests that use it, just the number
// of entries counts.
std::vector<DictionaryEntry> numbered_entries(int count) {
  std::vector<DictionaryEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"E" + std::to_string(i), 0x900u + static_cast<unsigned>(i)});
  return entries;
}

// A style with nothing but a handle and a name, the two things the choice of CMLSTYLE goes by in
// these tests.
MLineStyle mline_style(std::uint64_t handle, std::string name) {
  MLineStyle style;
  style.common.handle = handle;
  style.name = std::move(name);
  return style;
}

// An empty document: no tables, no objects.
CadDocument bare_document() {
  // Tests add just the records they need, so a handle in the result comes from the header, from an
  // added record or from a fallback that the test itself set up.
  CadDocument document;
  document.header.handseed = 0x100;
  return document;
}

// The header's root field is left unset, so the root must be found by search: among dictionaries
// with owner 0, the one with the most entries.
TEST(HeaderRecord, RootDictionaryIsTheLargestOwnerlessOne) {
  CadDocument document = bare_document();
  document.objects.insert(0x30, dictionary(0x30, 0, numbered_entries(5)));
  document.objects.insert(0x20, dictionary(0x20, 0, numbered_entries(9)));
  // Twelve entries would win on size, but the owner 0x30 rules this one out, and 0x20 with nine
  // entries beats 0x30 with five.
  document.objects.insert(0x40, dictionary(0x40, 0x30, numbered_entries(12)));
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).named_objects_dictionary_handle, 0x20u);
  // A tie at nine entries. It goes to 0x50, which has the higher handle and was also inserted
  // later.
  document.objects.insert(0x50, dictionary(0x50, 0, numbered_entries(9)));
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).named_objects_dictionary_handle, 0x50u);
}

// With a valid root, the dictionary fields are filled from its entries and not from what the
// header held. The entry handles 0xD and 0x1A name no object in the map, yet they are taken as
// they stand.
TEST(HeaderRecord, DictionaryFieldsComeFromTheRootEntries) {
  CadDocument document = bare_document();
  document.header.named_objects_dictionary_handle = 0xC;
  // The root has no entry for the visual styles, so this old value must come back as 0 and not
  // survive.
  document.header.visualstyle_dictionary_handle = 0x99;
  // Two entries differ just in case. The result 0xD shows that the lookup ignores case and takes
  // the first match, not the one spelled exactly.
  document.objects.insert(0xC, dictionary(0xC, 0, {{"acad_group", 0xD}, {"ACAD_GROUP", 0xE}, {"ACAD_LAYOUT", 0x1A}}));
  const HeaderVariables hv = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(hv.group_dictionary_handle, 0xDu);
  EXPECT_EQ(hv.layouts_dictionary_handle, 0x1Au);
  EXPECT_EQ(hv.visualstyle_dictionary_handle, 0u);

  // A root field naming an XRECORD: the eight fields are 0, the field stays.
  XRecord record;
  record.common.handle = 0x70;
  document.objects.insert(0x70, record);
  document.header.named_objects_dictionary_handle = 0x70;
  // Set to a non-zero value so that the 0 expected below proves the field was cleared and not
  // merely left alone.
  document.header.group_dictionary_handle = 0x5;
  const HeaderVariables on_record = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(on_record.named_objects_dictionary_handle, 0x70u);
  EXPECT_EQ(on_record.group_dictionary_handle, 0u);
  EXPECT_EQ(on_record.layouts_dictionary_handle, 0u);
}

// With no objects at all, none of these handles can name anything, so all three go to 0. That
// includes the root field, which keeps its value when it names an object in the map, even an
// XRECORD.
TEST(HeaderRecord, EmptyObjectMapClearsDictionariesAndMultilineStyle) {
  CadDocument document = bare_document();
  document.header.named_objects_dictionary_handle = 0xC;
  document.header.group_dictionary_handle = 0xD;
  document.header.cmlstyle_handle = 0x18;
  const HeaderVariables hv = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(hv.named_objects_dictionary_handle, 0u);
  EXPECT_EQ(hv.group_dictionary_handle, 0u);
  EXPECT_EQ(hv.cmlstyle_handle, 0u);
}

// Covers the two kinds of table reference: control handles copied from the tables, and record
// handles that are kept, replaced or left according to which records exist. The later parts change
// the same document step by step, so their order matters.
TEST(HeaderRecord, TableReferencesAndTheirFallbacks) {
  CadDocument document = bare_document();
  document.layers.handle = 2;
  document.line_types.handle = 5;
  // Each control field takes its own table's handle: all distinct, so a field
  // filled from a neighbouring table shows.
  document.block_records.handle = 1;
  document.text_styles.handle = 3;
  document.views.handle = 6;
  document.ucss.handle = 7;
  document.vports.handle = 8;
  document.app_ids.handle = 9;
  document.dim_styles.handle = 10;
  LineTypeRecord by_layer;
  by_layer.name = "ByLayer";
  by_layer.handle = 0x14;
  ASSERT_TRUE(document.line_types.add(by_layer).ok());
  document.header.continuous_linetype_handle = 0x16;
  // ByLayer is the fallback for a current linetype that names no record, hence the 0x14 expected
  // below.
  document.header.celtype_handle = 0x77;  // a deleted linetype
  // The fallback for a current layer is the layer "0". As long as the table has none, the old
  // handle 0x66 is left in place and not set to 0.
  document.header.clayer_handle = 0x66;   // a deleted layer, no layer "0"
  BlockRecord paper = BlockRecord::named("*Paper_Space");
  paper.handle = 0x1E;
  BlockRecord paper0 = BlockRecord::named("*Paper_Space0");
  paper0.handle = 0x30;
  ASSERT_TRUE(document.block_records.add(paper).ok());
  ASSERT_TRUE(document.block_records.add(paper0).ok());
  // Names the record "*Paper_Space0". It must be kept although "*Paper_Space" exists too, since a
  // header value that names a paper space comes before the fallback by name.
  document.header.paper_space_block_handle = 0x30;
  const HeaderVariables hv = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(hv.layer_control_handle, 2u);
  EXPECT_EQ(hv.linetype_control_handle, 5u);
  EXPECT_EQ(hv.block_control_handle, 1u);
  EXPECT_EQ(hv.style_control_handle, 3u);
  EXPECT_EQ(hv.view_control_handle, 6u);
  EXPECT_EQ(hv.ucs_control_handle, 7u);
  EXPECT_EQ(hv.vport_control_handle, 8u);
  EXPECT_EQ(hv.appid_control_handle, 9u);
  EXPECT_EQ(hv.dimstyle_control_handle, 10u);
  EXPECT_EQ(hv.bylayer_linetype_handle, 0x14u);
  EXPECT_EQ(hv.continuous_linetype_handle, 0x16u);  // no "Continuous": kept
  EXPECT_EQ(hv.celtype_handle, 0x14u);
  EXPECT_EQ(hv.clayer_handle, 0x66u);
  EXPECT_EQ(hv.paper_space_block_handle, 0x30u);
  EXPECT_EQ(hv.textstyle_handle, 0u);

  // No block record has the handle 0x99, so the choice falls to the record "*Paper_Space", 0x1E.
  document.header.paper_space_block_handle = 0x99;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).paper_space_block_handle, 0x1Eu);

  // The model space field names the record of that name, whatever it held.
  BlockRecord model = BlockRecord::named("*Model_Space");
  model.handle = 0x1F;
  ASSERT_TRUE(document.block_records.add(model).ok());
  // Another old value. Unlike the paper space field, this one is not kept when a record of the
  // fixed name exists.
  document.header.model_space_block_handle = 0x98;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).model_space_block_handle, 0x1Fu);

  // Must run before the layer "0" is added: a null handle stays null while there is no such layer,
  // then becomes 0x10 as soon as there is one.
  document.header.clayer_handle = 0;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).clayer_handle, 0u);
  LayerRecord zero = LayerRecord::named("0");
  zero.handle = 0x10;
  ASSERT_TRUE(document.layers.add(zero).ok());
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).clayer_handle, 0x10u);
}

// Each arrow block and UCS field takes the handle of the record its own name
// gives: distinct names, so a field filled from a neighbour's name shows.
TEST(HeaderRecord, ArrowBlockAndUcsHandlesFollowTheirOwnNames) {
  // The test sets names in the header and no handle fields, so a non-zero handle in the result can
  // only come from looking up the name in the block or UCS table.
  CadDocument document = bare_document();
  const std::vector<std::pair<std::string, std::uint64_t>> blocks = {
      {"_DOT", 0x41}, {"_OPEN", 0x42}, {"_ARCHTICK", 0x43}, {"_ORIGIN", 0x44}};
  for (const auto& [name, handle] : blocks) {
    BlockRecord record = BlockRecord::named(name);
    record.handle = handle;
    ASSERT_TRUE(document.block_records.add(record).ok());
  }
  const std::vector<std::pair<std::string, std::uint64_t>> ucss = {{"FRONT", 0x51}, {"SIDE", 0x52}, {"TOP", 0x53}};
  for (const auto& [name, handle] : ucss) {
    UcsRecord record;
    record.name = name;
    record.handle = handle;
    ASSERT_TRUE(document.ucss.add(record).ok());
  }
  document.header.dimblk = "_DOT";
  document.header.dimblk1 = "_OPEN";
  document.header.dimblk2 = "_ARCHTICK";
  document.header.dimldrblk = "_ORIGIN";
  document.header.ucsname = "FRONT";
  document.header.pucsname = "SIDE";
  document.header.ucsbase = "TOP";
  const HeaderVariables hv = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(hv.dimblk_handle, 0x41u);
  EXPECT_EQ(hv.dimblk1_handle, 0x42u);
  EXPECT_EQ(hv.dimblk2_handle, 0x43u);
  EXPECT_EQ(hv.dimldrblk_handle, 0x44u);
  EXPECT_EQ(hv.ucsname_handle, 0x51u);
  EXPECT_EQ(hv.pucsname_handle, 0x52u);
  EXPECT_EQ(hv.ucsbase_handle, 0x53u);

  // An empty name and a name with no record both leave the handle null.
  document.header.dimblk1 = "";
  document.header.dimblk2 = "_NONE";
  const HeaderVariables cleared = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(cleared.dimblk1_handle, 0u);
  EXPECT_EQ(cleared.dimblk2_handle, 0u);
}

// The paper-space field: the header's record only when its name is a
// paper-space name, then the record "*Paper_Space", then the first
// paper-space name in table order.
TEST(HeaderRecord, PaperSpaceRecordChoice) {
  CadDocument document = bare_document();
  BlockRecord paper0 = BlockRecord::named("*Paper_Space0");
  paper0.handle = 0x30;
  BlockRecord paper = BlockRecord::named("*Paper_Space");
  paper.handle = 0x1E;
  BlockRecord model = BlockRecord::named("*Model_Space");
  model.handle = 0x1F;
  // "*Paper_Space0" goes in ahead of "*Paper_Space" on purpose. If the first paper-space name in
  // table order were tried too early, the third case would give 0x30 in place of 0x1E.
  ASSERT_TRUE(document.block_records.add(paper0).ok());
  ASSERT_TRUE(document.block_records.add(model).ok());
  ASSERT_TRUE(document.block_records.add(paper).ok());
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0x30, 0x30},  // a paper-space record: kept
      {0x1F, 0x1E},  // names a record that is no paper space
      {0, 0x1E},     // "*Paper_Space" before the first paper-space name
  };
  for (const auto& [field, expected] : cases) {
    document.header.paper_space_block_handle = field;
    EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).paper_space_block_handle, expected) << field;
  }
}

// "ByBlock" sets its own field; DIMLTYPE, DIMLTEX1 and DIMLTEX2 each stay
// only when a linetype has their handle.
TEST(HeaderRecord, StandardLinetypesAndDimensionLinetypes) {
  CadDocument document = bare_document();
  const std::pair<const char*, std::uint64_t> types[] = {{"ByLayer", 0x14}, {"ByBlock", 0x15}, {"Dashed", 0x16}};
  for (const auto& [name, handle] : types) {
    LineTypeRecord record;
    record.name = name;
    record.handle = handle;
    ASSERT_TRUE(document.line_types.add(record).ok());
  }
  document.header.continuous_linetype_handle = 0x40;  // no "Continuous": kept
  document.header.dimltype_handle = 0x16;
  // No linetype has the handle 0x77 or 0x78. These fields then become 0, whereas a current
  // linetype that names no record falls back to ByLayer.
  document.header.dimltex1_handle = 0x77;
  document.header.dimltex2_handle = 0x78;
  const HeaderVariables hv = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(hv.bylayer_linetype_handle, 0x14u);
  EXPECT_EQ(hv.byblock_linetype_handle, 0x15u);
  EXPECT_EQ(hv.continuous_linetype_handle, 0x40u);
  EXPECT_EQ(hv.dimltype_handle, 0x16u);
  EXPECT_EQ(hv.dimltex1_handle, 0u);
  EXPECT_EQ(hv.dimltex2_handle, 0u);
  // Two existing but different linetypes, so that a mix-up of the two fields would show.
  document.header.dimltex1_handle = 0x16;
  document.header.dimltex2_handle = 0x15;
  const HeaderVariables kept = prepare_header_record(document, {}, std::nullopt);
  EXPECT_EQ(kept.dimltex1_handle, 0x16u);
  EXPECT_EQ(kept.dimltex2_handle, 0x15u);
}

// Without a valid CMLSTYLE, the multiline-style dictionary's first entry
// named "standard" in any case gives it when it names a style; when that
// first entry names something else, the smallest "Standard" style does.
TEST(HeaderRecord, MultilineStyleFromTheStyleDictionary) {
  // The style dictionary is reached through the root's ACAD_MLINESTYLE entry. The two styles share
  // one name, so the handle in the result tells which way it was found: 0x45 through the
  // dictionary, 0x2A through the search for the smallest handle.
  CadDocument document = bare_document();
  document.header.named_objects_dictionary_handle = 0xC;
  document.objects.insert(0xC, dictionary(0xC, 0, {{"ACAD_MLINESTYLE", 0x17}}));
  document.objects.insert(0x2A, mline_style(0x2A, "Standard"));
  document.objects.insert(0x45, mline_style(0x45, "Standard"));
  XRecord record;
  record.common.handle = 0x70;
  document.objects.insert(0x70, record);
  document.header.cmlstyle_handle = 0;
  // "Other" comes first and names the smaller style 0x2A, yet the entry called "STANDARD" decides,
  // which gives 0x45.
  document.objects.insert(0x17, dictionary(0x17, 0xC, {{"Other", 0x2A}, {"STANDARD", 0x45}}));
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).cmlstyle_handle, 0x45u);
  // The first match now names an XRECORD. The second entry would lead to the valid style 0x45, but
  // it is not tried, so the smallest handle 0x2A wins.
  document.objects.find_mut_as<Dictionary>(0x17)->entries = {{"standard", 0x70}, {"Standard", 0x45}};
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).cmlstyle_handle, 0x2Au);
}

// There is no style dictionary here, so the search by handle decides. The smallest one is inserted
// second, so that neither the first nor the last insert gives the right answer by chance. A header
// value that names a style, 0x31, is kept although 0x2A is smaller.
TEST(HeaderRecord, StandardMultilineStyleWithTheSmallestHandle) {
  CadDocument document = bare_document();
  document.objects.insert(0x40, mline_style(0x40, "STANDARD"));
  document.objects.insert(0x2A, mline_style(0x2A, "Standard"));
  document.objects.insert(0x31, mline_style(0x31, "standard"));
  document.header.cmlstyle_handle = 0;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).cmlstyle_handle, 0x2Au);
  document.header.cmlstyle_handle = 0x31;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).cmlstyle_handle, 0x31u);
}

// The seed must lie above every handle written: the largest is 0x1F3, so 0x100 is raised to 0x1F4,
// while 0x200 is high enough and stays. The material is kept when its handle is among those
// written, as 0x20 is and 0x21 is not. A given box replaces the extents, and without one the
// header's own remain.
TEST(HeaderRecord, HandleSeedMaterialAndExtents) {
  CadDocument document = bare_document();
  // The largest handle stands in the middle, so taking the first or the last one as the maximum
  // would fail.
  const std::vector<std::uint64_t> written = {0x10, 0x1F3, 0x20};
  document.header.handseed = 0x100;
  document.header.cmaterial_handle = 0x20;
  const std::pair<Vector3, Vector3> box{{-1.0, -2.0, 0.0}, {3.0, 4.0, 0.0}};
  HeaderVariables hv = prepare_header_record(document, written, box);
  EXPECT_EQ(hv.handseed, 0x1F4u);
  EXPECT_EQ(hv.cmaterial_handle, 0x20u);
  EXPECT_EQ(hv.extmin, box.first);
  EXPECT_EQ(hv.extmax, box.second);
  document.header.handseed = 0x200;
  document.header.cmaterial_handle = 0x21;
  hv = prepare_header_record(document, written, std::nullopt);
  EXPECT_EQ(hv.handseed, 0x200u);
  EXPECT_EQ(hv.cmaterial_handle, 0u);
  EXPECT_EQ(hv.extmin, document.header.extmin);
  // With no handles written and a seed of 0 the result is 1, since 0 is the null handle and cannot
  // be given to an object.
  document.header.handseed = 0;
  EXPECT_EQ(prepare_header_record(document, {}, std::nullopt).handseed, 1u);
}

}  // namespace
}  // namespace kestrand
