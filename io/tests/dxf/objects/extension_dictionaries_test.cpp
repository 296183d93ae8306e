/*
 * Runs read_extension_dictionaries on small drawings built in memory and checks both of its
 * effects: the clip stored in an INSERT, and the kept records and links that go once the clip is
 * placed. A test takes the records of a ClipChain, edits their text where needed, hands them to
 * drawing_with and then inserts the entities itself under the handles the links use. The link of
 * 0x100 leads to dictionary 0x200, then to 0x201, the filter 0x202, its own dictionary 0x203 and
 * the XRECORD 0x204.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dxf/entity_fixture.h"
#include "dxf/objects/clip_fixture.h"
#include "dxf/objects/extension_dictionaries_p.h"

namespace vorn::io {
namespace {

using namespace testing;

using testing::entity_of;

// Links handle 0x100 to a dictionary but inserts no entity, so the caller must put one under that
// handle or the clip has nowhere to go.
doc::Drawing drawing_with(const std::vector<doc::KeptObject>& objects, doc::RetainedRecordData link = link_to(kXdictHandle)) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::ObjectsPart& part = drawing.objects_mut();
  part.kept_objects = objects;
  part.entity_links[doc::Handle{kInsertHandle}] = std::move(link);
  return drawing;
}

std::string fmt_hex(std::uint64_t value) { return doc::hex_text(doc::Handle{value}); }

// Keeps the order of the kept list, so the comparisons also check that removal does not reorder
// the records that stay. The drawing's objects part must be set.
std::vector<std::uint64_t> kept_handles(const doc::Drawing& drawing) {
  std::vector<std::uint64_t> out;
  for (const doc::KeptObject& o : drawing.objects->kept_objects) out.push_back(o.handle.value);
  return out;
}

// Null stands for three cases: no entity under 0x100, an entity that is not an INSERT, or an
// INSERT without a clip. Only model space is searched.
const doc::InsertClip* model_clip(const doc::Drawing& drawing) {
  const doc::SharedEntity e = drawing.model.get(doc::Handle{kInsertHandle});
  const auto* insert = e ? e->get_if<doc::Insert>() : nullptr;
  return insert && insert->clip ? &*insert->clip : nullptr;
}

TEST(ExtensionDictionaries, DrawingWithoutKeptObjectsIsUnchanged) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  drawing.objects_mut().entity_links[doc::Handle{kInsertHandle}] = link_to(kXdictHandle);
  // The part is compared by pointer, not by content, so the pass must not even swap in an equal
  // copy when there is no record to read.
  const auto objects_before = drawing.objects;
  read_extension_dictionaries(drawing);
  EXPECT_EQ(drawing.objects, objects_before);
  EXPECT_EQ(model_clip(drawing), nullptr);
  // Nor is one that has no part of kept objects at all.
  drawing.objects = nullptr;
  read_extension_dictionaries(drawing);
  EXPECT_EQ(drawing.objects, nullptr);
  EXPECT_EQ(model_clip(drawing), nullptr);
}

// All five records of the chain go, and so does the link, which has neither a dictionary nor
// reactors left. The LAYOUT at 0x300 is listed by no dictionary of the chain and stays.
TEST(ExtensionDictionaries, AppliedClipDropsTheFilterRecordsAndTheEmptiedDictionary) {
  std::vector<doc::KeptObject> objects = ClipChain{}.objects();
  objects.push_back(kept("LAYOUT", 0x300, "1\nSheet\n"));
  doc::Drawing drawing = drawing_with(objects);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));

  read_extension_dictionaries(drawing);
  const doc::InsertClip* clip = model_clip(drawing);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->points, (std::vector<geom::Vec2>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  EXPECT_TRUE(clip->enabled);
  // The filter has no group 71 and the frame is shown; the filters below with 71 set to 0 turn it
  // off.
  EXPECT_TRUE(clip->show_frame);
  EXPECT_FALSE(clip->inverted);
  EXPECT_EQ(kept_handles(drawing), (std::vector<std::uint64_t>{0x300}));
  EXPECT_EQ(drawing.objects->entity_links.count(doc::Handle{kInsertHandle}), 0u);
}

TEST(ExtensionDictionaries, DictionaryWithOtherEntriesKeepsThem) {
  ClipChain chain;
  // Entry names match without regard to case, so both spellings go. OTHER stays, which keeps the
  // dictionary, the record 0x2FF and the link.
  chain.xdict = "3\nOTHER\n360\n2FF\n3\nACAD_FILTER\n360\n201\n3\nacad_filter\n360\n201\n";
  std::vector<doc::KeptObject> objects = chain.objects();
  objects.push_back(kept("XRECORD", 0x2FF, "1\nkept\n"));
  doc::RetainedRecordData link = link_to(kXdictHandle);
  link.reactors = {doc::Handle{0x400}};
  doc::Drawing drawing = drawing_with(objects, link);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));

  read_extension_dictionaries(drawing);
  ASSERT_NE(model_clip(drawing), nullptr);
  EXPECT_EQ(kept_handles(drawing), (std::vector<std::uint64_t>{kXdictHandle, 0x2FF}));
  // Both "ACAD_FILTER" entries are gone; the other entry stays.
  EXPECT_EQ(drawing.objects->kept_objects[0].groups, groups_of("3\nOTHER\n360\n2FF\n"));
  EXPECT_EQ(drawing.objects->entity_links.at(doc::Handle{kInsertHandle}).extension_dictionary,
            doc::Handle{kXdictHandle});
}

// Two kept records with one handle: the first in the list is the one a
// dictionary entry names, so the clip is the first filter's boundary.
TEST(ExtensionDictionaries, FirstRecordOfAHandleIsTheOneLookedUp) {
  std::vector<doc::KeptObject> objects = ClipChain{}.objects();
  // If this duplicate were looked up instead, the clip would have the points (5, 5) and (9, 8).
  objects.push_back(kept("SPATIAL_FILTER", kSpatialHandle, filter_body("70\n2\n10\n5\n20\n5\n10\n9\n20\n8\n")));
  doc::Drawing drawing = drawing_with(objects);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(drawing);
  const doc::InsertClip* clip = model_clip(drawing);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->points, (std::vector<geom::Vec2>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
}

// Both "ACAD_FILTER" entries leave the dictionary, but only the first one's
// handle starts the walk: the record the second one names stays retained.
TEST(ExtensionDictionaries, OnlyTheFirstFilterEntryStartsTheWalk) {
  ClipChain chain;
  // Removing both entries leaves the dictionary empty, so 0x200 and the link go too, although
  // 0x2FE is still kept.
  chain.xdict = "3\nACAD_FILTER\n360\n201\n3\nAcad_Filter\n350\n2FE\n";
  std::vector<doc::KeptObject> objects = chain.objects();
  objects.push_back(kept("XRECORD", 0x2FE, "1\nsecond\n"));
  doc::Drawing drawing = drawing_with(objects);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(drawing);
  ASSERT_NE(model_clip(drawing), nullptr);
  EXPECT_EQ(kept_handles(drawing), (std::vector<std::uint64_t>{0x2FE}));
  EXPECT_EQ(drawing.objects->entity_links.count(doc::Handle{kInsertHandle}), 0u);
}

// The dictionary handle must be cleared because 0x200 is gone, but the link itself may be erased
// only when it holds nothing else; here the reactors remain.
TEST(ExtensionDictionaries, EmptiedDictionaryOfALinkWithReactorsKeepsTheLink) {
  doc::RetainedRecordData link = link_to(kXdictHandle);
  link.reactors = {doc::Handle{0x400}};
  doc::Drawing drawing = drawing_with(ClipChain{}.objects(), link);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(drawing);
  EXPECT_TRUE(kept_handles(drawing).empty());
  const doc::RetainedRecordData& after = drawing.objects->entity_links.at(doc::Handle{kInsertHandle});
  EXPECT_FALSE(after.extension_dictionary);
  EXPECT_EQ(after.reactors, link.reactors);
}

// Handle 0x100 is used more than once: by a Circle in block A, by the INSERT in block B and, in
// the second round, by a Line in model space. The search has to go on past entities of another
// kind, or the clip would never reach block B.
TEST(ExtensionDictionaries, ClipReachesTheInsertOfABlockDefinition) {
  for (const bool line_in_model : {false, true}) {
    doc::Drawing drawing = drawing_with(ClipChain{}.objects());
    if (line_in_model) drawing.model.insert(entity_of(kInsertHandle, doc::Line{}));
    doc::Block other;
    other.name = "A";
    other.store.insert(entity_of(kInsertHandle, doc::Circle{}));
    drawing.blocks.insert(std::move(other));
    doc::Block holder;
    holder.name = "B";
    holder.store.insert(entity_of(kInsertHandle, doc::Insert{}));
    drawing.blocks.insert(std::move(holder));
    // Taken before the pass and held, so that the old definition can be compared with the one the
    // drawing has afterwards.
    const doc::SharedBlock shared_before = drawing.blocks.block_by_name("B");

    read_extension_dictionaries(drawing);
    const doc::SharedBlock block = drawing.blocks.block_by_name("B");
    const auto* insert = block->store.get(doc::Handle{kInsertHandle})->get_if<doc::Insert>();
    ASSERT_TRUE(insert->clip) << line_in_model;
    EXPECT_EQ(insert->clip->points.size(), 4u);
    // The earlier shared block definition is untouched.
    EXPECT_FALSE(shared_before->store.get(doc::Handle{kInsertHandle})->get_if<doc::Insert>()->clip);
    if (line_in_model) {
      EXPECT_TRUE(drawing.model.get(doc::Handle{kInsertHandle})->is<doc::Line>());
    }
    EXPECT_TRUE(kept_handles(drawing).empty());
  }
}

// Records may go only after their clip is stored, or the clip data would be lost. In the first
// drawing group 72 with value 1 makes the reader refuse the filter; in the second the filter is
// readable but 0x100 is a Line. Both keep all five records.
TEST(ExtensionDictionaries, RejectedOrUnplacedClipKeepsEveryRecord) {
  ClipChain front;
  front.filter = filter_body("70\n4\n72\n1\n" + std::string(kSquarePairs));
  doc::Drawing rejected = drawing_with(front.objects());
  rejected.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(rejected);
  EXPECT_EQ(model_clip(rejected), nullptr);
  EXPECT_EQ(kept_handles(rejected).size(), 5u);

  doc::Drawing not_an_insert = drawing_with(ClipChain{}.objects());
  not_an_insert.model.insert(entity_of(kInsertHandle, doc::Line{}));
  read_extension_dictionaries(not_an_insert);
  EXPECT_EQ(kept_handles(not_an_insert).size(), 5u);
  EXPECT_TRUE(not_an_insert.objects->entity_links.at(doc::Handle{kInsertHandle}).extension_dictionary);
}

TEST(ExtensionDictionaries, DictionariesThatListEachOtherEndTheWalk) {
  ClipChain chain;
  // 0x201 lists 0x205, which lists 0x201, itself and 0x206, and 0x206 leads back to both. The walk
  // must expand each record once, or it would not end. All of these are dropped; 0x207, which none
  // of them lists, stays.
  chain.filter_dict = "3\nSPATIAL\n360\n202\n3\nLOOP\n350\n205\n";
  std::vector<doc::KeptObject> objects = chain.objects();
  objects.push_back(kept("DICTIONARY", 0x205, "3\nBACK\n350\n201\n3\nSELF\n350\n205\n3\nNEXT\n350\n206\n"));
  objects.push_back(kept("DICTIONARY", 0x206, "3\nBACK\n350\n205\n102\n{ACAD_XDICTIONARY\n360\n201\n"));
  objects.push_back(kept("XRECORD", 0x207, "1\nunrelated\n"));
  doc::Drawing drawing = drawing_with(objects);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(drawing);
  ASSERT_NE(model_clip(drawing), nullptr);
  EXPECT_EQ(kept_handles(drawing), (std::vector<std::uint64_t>{0x207}));
}

TEST(ExtensionDictionaries, LongDictionaryChainIsExpandedUpToItsLimit) {
  // The filter dictionary leads into a chain of 6000 dictionaries, each listing
  // the next. Only the first 4097 listed records are expanded: a dictionary
  // early in the chain is dropped, one far beyond the limit stays.
  constexpr std::uint64_t kFirst = 0x10000;
  constexpr std::uint64_t kCount = 6000;
  ClipChain chain;
  chain.filter_dict = "3\nSPATIAL\n360\n202\n3\nNEXT\n350\n" + fmt_hex(kFirst) + "\n";
  std::vector<doc::KeptObject> objects = chain.objects();
  // The last dictionary names 0x11770, which has no record, so the chain has a natural end and
  // only the limit can keep its tail.
  for (std::uint64_t k = 0; k < kCount; ++k)
    objects.push_back(kept("DICTIONARY", kFirst + k, "3\nNEXT\n350\n" + fmt_hex(kFirst + k + 1) + "\n"));
  doc::Drawing drawing = drawing_with(objects);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  read_extension_dictionaries(drawing);
  ASSERT_NE(model_clip(drawing), nullptr);
  const std::vector<std::uint64_t> kept_now = kept_handles(drawing);
  const auto still_kept = [&](std::uint64_t h) {
    return std::find(kept_now.begin(), kept_now.end(), h) != kept_now.end();
  };
  // Other records of the walk can count towards the limit too, so the checks stay about a hundred
  // away from 4097 and do not pin down the exact border.
  EXPECT_FALSE(still_kept(kFirst + 4000));
  EXPECT_TRUE(still_kept(kFirst + 4200));
  EXPECT_TRUE(still_kept(kFirst + kCount - 1));
}

// filter_body writes the same dictionary handle, 0x203, into each filter, so both filters list the
// first chain's dictionary. Meeting it a second time must do no harm.
TEST(ExtensionDictionaries, EachClippedInsertHasItsOwnRemovalList) {
  // Two INSERTs in a layout and model space, each with its own chain.
  ClipChain first;
  ClipChain second;
  second.xdict = "3\nACAD_FILTER\n360\n501\n";
  second.filter_dict = "3\nSPATIAL\n360\n502\n";
  // Two points and a hidden frame: this clip differs from the first one in both, so a mix-up
  // between the INSERTs would show.
  second.filter = filter_body("70\n2\n71\n0\n10\n0\n20\n0\n10\n5\n20\n5\n");
  std::vector<doc::KeptObject> objects = first.objects();
  objects.push_back(kept("DICTIONARY", 0x500, second.xdict));
  objects.push_back(kept("DICTIONARY", 0x501, second.filter_dict));
  objects.push_back(kept("SPATIAL_FILTER", 0x502, second.filter));
  doc::Drawing drawing = drawing_with(objects);
  drawing.objects_mut().entity_links[doc::Handle{0x101}] = link_to(0x500);
  drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
  doc::Layout sheet("Sheet", 1);
  sheet.store.insert(entity_of(0x101, doc::Insert{}));
  drawing.layouts.items_mut().push_back(std::move(sheet));

  read_extension_dictionaries(drawing);
  ASSERT_NE(model_clip(drawing), nullptr);
  const auto* in_sheet = drawing.layouts.items().back().store.get(doc::Handle{0x101})->get_if<doc::Insert>();
  ASSERT_TRUE(in_sheet->clip);
  EXPECT_EQ(in_sheet->clip->points, (std::vector<geom::Vec2>{{0, 0}, {5, 5}}));
  EXPECT_FALSE(in_sheet->clip->show_frame);
  EXPECT_TRUE(kept_handles(drawing).empty());
  EXPECT_TRUE(drawing.objects->entity_links.empty());
}

// The removal steps read a bounded number of groups per import. Here the
// first INSERT's extension dictionary (2 groups) and the four records of its
// walk (2, 20, 2 and 1 groups) cost 27: a budget of 27 removes that chain and
// leaves the second INSERT's records retained and linked; with 25 the walk
// stops before the filter's own dictionary, so the XRECORD it lists stays; with
// none, every record stays. The clips are stored in every case.
TEST(ExtensionDictionaries, RemovalStepsReadABoundedNumberOfGroups) {
  ClipChain second;
  second.xdict = "3\nACAD_FILTER\n360\n501\n";
  second.filter_dict = "3\nSPATIAL\n360\n502\n";
  second.filter = filter_body("70\n2\n71\n0\n10\n0\n20\n0\n10\n5\n20\n5\n");
  // The first filter's 20 groups are 5 from the head of filter_body, group 70, 8 coordinates and 6
  // at the end.
  std::vector<doc::KeptObject> objects = ClipChain{}.objects();
  objects.push_back(kept("DICTIONARY", 0x500, second.xdict));
  objects.push_back(kept("DICTIONARY", 0x501, second.filter_dict));
  objects.push_back(kept("SPATIAL_FILTER", 0x502, second.filter));
  // With 25, the 2 groups of 0x200, 2 of 0x201 and 20 of the filter make 24, and the 2 of 0x203 no
  // longer fit. 0x203 is still dropped because the filter lists it, but 0x204 stays, as its handle
  // is found only by reading 0x203. With 27 nothing is left for the second INSERT.
  struct Case {
    std::uint64_t budget;
    std::vector<std::uint64_t> kept;
  } cases[] = {
      {kMaxRemovalGroups, {}},
      {27, {0x500, 0x501, 0x502}},
      {25, {kRoundTripHandle, 0x500, 0x501, 0x502}},
      {0, {kXdictHandle, kFilterDictHandle, kSpatialHandle, kFilterXdictHandle, kRoundTripHandle, 0x500, 0x501, 0x502}},
  };
  for (const Case& c : cases) {
    doc::Drawing drawing = drawing_with(objects);
    drawing.objects_mut().entity_links[doc::Handle{0x101}] = link_to(0x500);
    drawing.model.insert(entity_of(kInsertHandle, doc::Insert{}));
    drawing.model.insert(entity_of(0x101, doc::Insert{}));
    read_extension_dictionaries(drawing, c.budget);
    EXPECT_NE(model_clip(drawing), nullptr) << c.budget;
    EXPECT_TRUE(drawing.model.get(doc::Handle{0x101})->get_if<doc::Insert>()->clip) << c.budget;
    EXPECT_EQ(kept_handles(drawing), c.kept) << c.budget;
    // The link of 0x101 goes only together with its records: while 0x500 is kept, the link must
    // still lead to it.
    EXPECT_EQ(drawing.objects->entity_links.count(doc::Handle{0x101}), c.kept.empty() ? 0u : 1u) << c.budget;
  }
}

// INSERTs that share an extension dictionary, or whose own dictionaries share
// one "ACAD_FILTER" dictionary, all take the clip the shared records give (each
// shared record is read once), and an INSERT whose chain differs keeps its own.
TEST(ExtensionDictionaries, InsertsSharingFilterRecordsEachTakeTheirClip) {
  // 0x100 and 0x101 both link to 0x200, 0x102 has its own dictionary 0x500 that names the same
  // 0x201, and 0x103 has the separate chain 0x510 to 0x512. Dropping the shared records for one
  // INSERT must not leave the others without a clip.
  std::vector<doc::KeptObject> objects = ClipChain{}.objects();
  objects.push_back(kept("DICTIONARY", 0x500, "3\nACAD_FILTER\n360\n" + fmt_hex(kFilterDictHandle) + "\n"));
  objects.push_back(kept("DICTIONARY", 0x510, "3\nACAD_FILTER\n360\n511\n"));
  objects.push_back(kept("DICTIONARY", 0x511, "3\nSPATIAL\n360\n512\n"));
  objects.push_back(kept("SPATIAL_FILTER", 0x512, filter_body("70\n2\n71\n0\n10\n0\n20\n0\n10\n5\n20\n5\n")));
  doc::Drawing drawing = drawing_with(objects);
  drawing.objects_mut().entity_links[doc::Handle{0x101}] = link_to(kXdictHandle);
  drawing.objects_mut().entity_links[doc::Handle{0x102}] = link_to(0x500);
  drawing.objects_mut().entity_links[doc::Handle{0x103}] = link_to(0x510);
  for (std::uint64_t handle : {kInsertHandle, std::uint64_t{0x101}, std::uint64_t{0x102}, std::uint64_t{0x103}}) {
    drawing.model.insert(entity_of(handle, doc::Insert{}));
  }
  read_extension_dictionaries(drawing);
  // An INSERT without a clip gives an empty list, so a missing clip shows up as a failed
  // comparison. The handle must be in model space, as the entity is dereferenced unchecked.
  const auto clip_of = [&](std::uint64_t handle) {
    const auto* insert = drawing.model.get(doc::Handle{handle})->get_if<doc::Insert>();
    return insert->clip ? insert->clip->points : std::vector<geom::Vec2>{};
  };
  const std::vector<geom::Vec2> square{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  EXPECT_EQ(clip_of(kInsertHandle), square);
  EXPECT_EQ(clip_of(0x101), square);
  EXPECT_EQ(clip_of(0x102), square);
  EXPECT_EQ(clip_of(0x103), (std::vector<geom::Vec2>{{0, 0}, {5, 5}}));
}

}  // namespace
}  // namespace vorn::io
