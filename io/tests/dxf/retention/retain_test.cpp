/*
 * Runs retain_unmodelled on small drawings and checks what it stores in d.objects and in the
 * entities themselves. The sections of the file supply the raw records, while the drawing supplies
 * the entities already imported, so a test fills both with matching handles before the call. Kept
 * objects, links and record names go into a new d.objects, and foreign extended data goes into the
 * entities of the model, layouts and blocks. The last test takes the same path through import_dxf.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "retention_fixture.h"
#include "vorn/io/open.h"

namespace vorn::io::testing {
namespace {

using Groups = std::vector<doc::RawGroup>;

// Returns the first kept object with the handle, or null. d.objects must be set, and the pointer
// is good only as long as the record that d.objects holds at the time of the call.
const doc::KeptObject* kept_object(const doc::Drawing& d, std::uint64_t handle) {
  for (const doc::KeptObject& o : d.objects->kept_objects)
    if (o.handle.value == handle) return &o;
  return nullptr;
}

TEST(Retain, NothingToKeepLeavesTheDrawingAsItWas) {
  const SectionsFixture f(section("HEADER", "9\n$ACADVER\n1\nAC1032\n") + section("ENTITIES", "0\nLINE\n5\n30\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  const auto before = d.objects;
  retain_unmodelled(f.sections, d);
  // The pointers are compared, so even an equal new record would fail. The $ACADVER in the header
  // does not count as something to keep.
  EXPECT_EQ(d.objects, before);
}

// A drawing that already holds retained content: with nothing to keep it
// keeps that record; with something to keep the new record replaces it
// whole, and nothing of the earlier one, in any of its maps, carries over.
TEST(Retain, NewContentReplacesTheEarlierRecordWhole) {
  doc::ObjectsPart earlier;
  earlier.text_index[doc::Handle{0x77}] = {doc::StyledTextRecord{}};
  earlier.kept_objects.push_back({"XRECORD", {}, doc::Handle{0x78}});
  earlier.acad_version = "AC1015";
  // The shared record is a copy of earlier, which lets the last check compare it with the
  // untouched original.
  const auto previous = std::make_shared<const doc::ObjectsPart>(earlier);

  const SectionsFixture nothing(section("ENTITIES", "0\nLINE\n5\n30\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  d.objects = previous;
  retain_unmodelled(nothing.sections, d);
  EXPECT_EQ(d.objects, previous);

  // One entry of the named dictionary, MINE, leads to record 40; that is enough to have a new
  // record built.
  const SectionsFixture something(section("HEADER", "9\n$ACADVER\n1\nAC1032\n") +
                                  section("OBJECTS", "0\nDICTIONARY\n5\nC\n3\nMINE\n350\n40\n"
                                                     "0\nXRECORD\n5\n40\n330\nC\n"));
  retain_unmodelled(something.sections, d);
  ASSERT_NE(d.objects, previous);
  EXPECT_TRUE(d.objects->text_index.empty());
  EXPECT_EQ(kept_object(d, 0x78), nullptr);
  EXPECT_NE(kept_object(d, 0x40), nullptr);
  EXPECT_EQ(d.objects->acad_version, std::optional<std::string>("AC1032"));
  EXPECT_EQ(*previous, earlier);  // the earlier record itself is untouched
}

TEST(Retain, ExtensionDictionaryOfAModelledEntityLosesModelledEntries) {
  const std::string line = "0\nLINE\n5\n30\n102\n{ACAD_XDICTIONARY\n360\n31\n102\n}\n";
  const std::string entries = "3\nACAD_SORTENTS\n350\n33\n3\nFOREIGN\n360\n34\n3\n acad_sortents \n350\n35\n";
  const std::string children = "0\nXRECORD\n5\n34\n330\n31\n";
  {
    const SectionsFixture f(section("HEADER", "9\n$ACADVER\n1\nAC1032\n") + section("ENTITIES", line) +
                            section("OBJECTS", "0\nDICTIONARY\n5\nC\n0\nDICTIONARY\n5\n31\n330\n30\n" + entries + children));
    doc::Drawing d;
    d.model.insert(entity_with(0x30));
    retain_unmodelled(f.sections, d);
    const doc::KeptObject* dict = kept_object(d, 0x31);
    ASSERT_NE(dict, nullptr);
    // An entry is dropped as a pair, its name and the handle after it. Both spellings of
    // ACAD_SORTENTS go, since names are compared trimmed and without regard to case; the
    // dictionary's own handle and owner stay in front.
    EXPECT_EQ(dict->groups, (Groups{{"31", 5}, {"30", 330}, {"FOREIGN", 3}, {"34", 360}}));
    ASSERT_NE(kept_object(d, 0x34), nullptr);
    // The entity's link to its extension dictionary is kept because dictionary 31 itself is.
    EXPECT_EQ(d.objects->entity_links.at(doc::Handle{0x30}).extension_dictionary, doc::Handle{0x31});
    EXPECT_EQ(d.objects->acad_version, std::optional<std::string>("AC1032"));
  }
  {
    // The same dictionary owned by an OBJECTS record that is kept keeps every entry.
    const SectionsFixture f(section("OBJECTS", "0\nDICTIONARY\n5\nC\n3\nMINE\n350\n40\n"
                                               "0\nDICTIONARY\n5\n40\n330\nC\n360\n31\n"
                                               "0\nDICTIONARY\n5\n31\n330\n40\n" +
                                               entries));
    doc::Drawing d;
    retain_unmodelled(f.sections, d);
    const doc::KeptObject* dict = kept_object(d, 0x31);
    ASSERT_NE(dict, nullptr);
    // Handle and owner make two groups and the three entries two each, eight in all.
    EXPECT_EQ(dict->groups.size(), 8u);
    // 31 hangs below 40 and has no entry of its own in the root dictionary, so 40 alone is named.
    EXPECT_EQ(d.objects->named_objects, (std::vector<std::pair<std::string, doc::Handle>>{{"MINE", doc::Handle{0x40}}}));
    EXPECT_FALSE(d.objects->acad_version);  // no header
  }
}

// Entries of the named-object dictionary are kept by the retention rule, but
// an object whose handle is 0 or not hexadecimal is never retained, nor named.
TEST(Retain, ObjectsWithoutAUsableHandleAreNeverRetained) {
  const SectionsFixture f(section("OBJECTS",
                                  "0\nDICTIONARY\n5\nC\n3\nMINE\n350\n40\n3\nZERO\n350\n0\n3\nODD\n350\nZZ\n"
                                  "0\nXRECORD\n5\n0\n330\nC\n0\nXRECORD\n5\nZZ\n330\nC\n"
                                  "0\nXRECORD\n5\n40\n330\nC\n"));
  doc::Drawing d;
  retain_unmodelled(f.sections, d);
  std::vector<std::uint64_t> handles;
  for (const doc::KeptObject& o : d.objects->kept_objects) handles.push_back(o.handle.value);
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x40}));
  // The entries ZERO and ODD vanish together with their objects; a name is listed only for an
  // object that was retained.
  EXPECT_EQ(d.objects->named_objects,
            (std::vector<std::pair<std::string, doc::Handle>>{{"MINE", doc::Handle{0x40}}}));
}

// At most 1,000,000 objects are retained: the one after them is dropped and
// gets no named-object entry either, although the retention rule keeps it.
TEST(Retain, TheObjectAfterTheMillionthIsDropped) {
  std::string objects = "0\nDICTIONARY\n5\nC\n3\nMINE\n350\nD\n3\nLAST\n350\nFFFFFFF\n"
                        "0\nDICTIONARY\n5\nD\n330\nC\n";
  objects.reserve(objects.size() + 28 * (kMaxRetainedObjects + 1));
  char record[64];
  // D and the XRECORDs under it fill the limit (the root itself is not retained).
  for (std::size_t i = 0; i + 1 < kMaxRetainedObjects; ++i) {
    std::snprintf(record, sizeof record, "0\nXRECORD\n5\n%zX\n330\nD\n", 0x100 + i);
    objects += record;
  }
  // This record belongs to the root under the name LAST. It is written after the others and so is
  // the first one past the limit.
  objects += "0\nXRECORD\n5\nFFFFFFF\n330\nC\n";
  auto tags = dxf::read_dxf_tags(section("OBJECTS", objects) + "0\nEOF\n", dxf::kDefaultDxfTagLimit);
  ASSERT_TRUE(tags.ok());
  const std::vector<dxf::DxfSection> sections = dxf::index_sections(tags.value());
  doc::Drawing d;
  retain_unmodelled(sections, d);
  ASSERT_EQ(d.objects->kept_objects.size(), kMaxRetainedObjects);
  EXPECT_EQ(d.objects->kept_objects.front().handle, doc::Handle{0xD});
  // The last i of the loop is kMaxRetainedObjects - 2, which gives this handle. FFFFFFF would
  // stand here if the limit were not applied in file order.
  EXPECT_EQ(d.objects->kept_objects.back().handle, doc::Handle{0x100 + kMaxRetainedObjects - 2});
  EXPECT_EQ(d.objects->named_objects,
            (std::vector<std::pair<std::string, doc::Handle>>{{"MINE", doc::Handle{0xD}}}));
}

TEST(Retain, ForeignExtendedDataReachesEntitiesInEveryStore) {
  // Three records match entities held in three places: 30 in the model, 31 in a layout and 21 in a
  // block. Handle 30 comes twice with different data, and 99 matches no entity.
  const SectionsFixture f(section(
      "BLOCKS",
      "0\nBLOCK\n5\n20\n2\nB\n1001\nFOREIGN\n0\nCIRCLE\n5\n21\n1001\nAPP\n1000\nin block\n0\nENDBLK\n5\n22\n") +
      section("ENTITIES",
              "0\nLINE\n5\n30\n1001\nAPP\n1000\nfirst\n1001\nVORN\n1000\nmine\n"
              "0\nLINE\n5\n30\n1001\nAPP\n1000\nsecond\n"
              "0\nLINE\n5\n31\n1001\nAPP\n1000\nsheet\n"
              "0\nLINE\n5\n99\n1001\nAPP\n1000\nnot in the drawing\n"));
  doc::Drawing d;
  doc::Entity line = entity_with(0x30);
  // The entity starts out with data of its own, which shows below whether the file's data replaces
  // it or is added to it.
  line.common.set_xdata({{"VORN", 1001}, {"mine", 1000}});
  d.model.insert(line);
  doc::Layout sheet("Sheet", 1);
  sheet.store.insert(entity_with(0x31));
  d.layouts.push_back(std::move(sheet));
  doc::Block block;
  block.name = "B";
  block.store.insert(entity_with(0x21));
  d.blocks.insert(std::move(block));
  // This copy is made before the call, so a change that reached stores or entities shared between
  // the two drawings would show up in it.
  const doc::Drawing snapshot = d;

  retain_unmodelled(f.sections, d);
  // Of the two records with handle 30 the first one counts. Its VORN group is not carried over,
  // and the data the entity held before is gone.
  EXPECT_EQ(d.model.find(doc::Handle{0x30})->common.xdata(), (Groups{{"APP", 1001}, {"first", 1000}}));
  EXPECT_EQ(d.layouts.items()[0].store.find(doc::Handle{0x31})->common.xdata(),
            (Groups{{"APP", 1001}, {"sheet", 1000}}));
  EXPECT_EQ(d.blocks.find("B")->store.find(doc::Handle{0x21})->common.xdata(),
            (Groups{{"APP", 1001}, {"in block", 1000}}));
  // The snapshot taken before is untouched.
  EXPECT_EQ(snapshot.model.find(doc::Handle{0x30})->common.xdata(), line.common.xdata());
  EXPECT_TRUE(snapshot.blocks.find("B")->store.find(doc::Handle{0x21})->common.xdata().empty());
  // The BLOCK record's own foreign data is kept with its record.
  const auto ref = d.objects->record_extras.find({"BLOCK", "B"});
  ASSERT_NE(ref, d.objects->record_extras.end());
  EXPECT_EQ(ref->second.links.xdata, (Groups{{"FOREIGN", 1001}}));
  // No entity has handle 99, so its record leaves no links behind.
  EXPECT_EQ(d.objects->entity_links.count(doc::Handle{0x99}), 0u);
}

TEST(Retain, RecordExtrasKeptWhateverTheHandle) {
  // A layer whose handle is not a number, and one whose handle is also an
  // entity's that has extras of its own: both keep their extras by name.
  const SectionsFixture f(
      section("TABLES",
              "0\nTABLE\n2\nLAYER\n5\n2\n0\nLAYER\n5\nZZ\n2\nOdd\n1001\nFOREIGN\n1000\nodd\n"
              "0\nLAYER\n5\n30\n2\nShared\n1001\nFOREIGN\n1000\nshared\n0\nENDTAB\n") +
      section("ENTITIES", "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n347\nA0\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  retain_unmodelled(f.sections, d);
  const doc::ObjectsPart& part = *d.objects;
  struct Case {
    const char* name;
    std::uint64_t handle;
    const char* text;
  };
  // Record extras are looked up by type and upper-cased name, not by handle. ZZ is no number and
  // is stored as handle 0, yet the layer's data is kept.
  for (const Case& c : {Case{"ODD", 0, "odd"}, Case{"SHARED", 0x30, "shared"}}) {
    const auto ref = part.record_extras.find({"LAYER", c.name});
    ASSERT_NE(ref, part.record_extras.end()) << c.name;
    EXPECT_EQ(ref->second.handle, doc::Handle{c.handle}) << c.name;
    EXPECT_EQ(ref->second.links.xdata, (Groups{{"FOREIGN", 1001}, {c.text, 1000}})) << c.name;
  }
  // The entity's own extras are untouched by the layer of the same handle.
  EXPECT_EQ(part.entity_links.at(doc::Handle{0x30}).extra_properties, (Groups{{"A0", 347}}));
  EXPECT_TRUE(part.entity_links.at(doc::Handle{0x30}).xdata.empty());
}

// A layer keeps the properties of its whole record; a BLOCK those after its
// AcDbEntity marker.
TEST(Retain, RecordPropertiesOfLayersAndBlocks) {
  const SectionsFixture f(
      section("TABLES",
              "0\nTABLE\n2\nLAYER\n5\n2\n0\nLAYER\n5\n10\n2\nMat\n347\nA1\n420\n255\n430\nBOOK$RED\n"
              "0\nENDTAB\n") +
      section("BLOCKS", "0\nBLOCK\n5\n20\n2\nB\n347\nA3\n100\nAcDbEntity\n8\n0\n347\nA2\n"
                        "0\nENDBLK\n5\n22\n"));
  doc::Drawing d;
  retain_unmodelled(f.sections, d);
  const doc::ObjectsPart& part = *d.objects;
  const auto layer = part.record_extras.find({"LAYER", "MAT"});
  ASSERT_NE(layer, part.record_extras.end());
  EXPECT_EQ(layer->second.links.extra_properties, (Groups{{"A1", 347}}));
  // The pair holds the value of group 420 first and the text of group 430 second.
  EXPECT_EQ(layer->second.links.color_book, (std::pair<std::string, std::string>{"255", "BOOK$RED"}));
  const auto block = part.record_extras.find({"BLOCK", "B"});
  ASSERT_NE(block, part.record_extras.end());
  // The 347 with A3 comes before the marker and is left out; A2 comes after it and is kept.
  EXPECT_EQ(block->second.links.extra_properties, (Groups{{"A2", 347}}));
}

TEST(Retain, BlockRecordLinksReferencedRecordsAndRecordHandles) {
  const SectionsFixture f(
      section("TABLES",
              "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n0\nBLOCK_RECORD\n5\n1F\n330\n1\n2\n Door \n"
              "102\n{ACAD_XDICTIONARY\n360\n50\n102\n}\n"
              "0\nBLOCK_RECORD\n5\n2F\n2\nWindow\n0\nLAYER\n5\n30\n2\nClash\n0\nENDTAB\n") +
      section("ENTITIES", "0\nINSERT\n5\n30\n2\nDoor\n") +
      section("OBJECTS", "0\nDICTIONARY\n5\nC\n0\nDICTIONARY\n5\n50\n330\n1F\n3\nACAD_ENHANCEDBLOCK\n360\n51\n"
                         "0\nXRECORD\n5\n51\n330\n50\n340\n2F\n340\n1F\n331\n0\n331\n30\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  retain_unmodelled(f.sections, d);
  const doc::ObjectsPart& part = *d.objects;
  // Dictionary 50 is kept as the extension dictionary of a block record, and 51 as its child. The
  // root dictionary C is not counted among the kept objects.
  EXPECT_EQ(part.kept_objects.size(), 2u);
  const auto ref = part.record_extras.find({"BLOCK_RECORD", "DOOR"});
  ASSERT_NE(ref, part.record_extras.end());
  EXPECT_EQ(ref->second.handle, doc::Handle{0x1F});
  // The owner comes from the record's group 330, here the table with handle 1.
  EXPECT_EQ(ref->second.owner, doc::Handle{0x1});
  EXPECT_EQ(ref->second.links.extension_dictionary, doc::Handle{0x50});
  // Records the kept groups refer to (the layer shares its handle with an entity).
  EXPECT_EQ(part.referenced_records,
            (std::map<doc::Handle, doc::SymbolName>{{doc::Handle{0x1F}, {"BLOCK_RECORD", "DOOR"}},
                                                    {doc::Handle{0x2F}, {"BLOCK_RECORD", "WINDOW"}},
                                                    {doc::Handle{0x30}, {"LAYER", "CLASH"}}}));
  // Every record by handle except those an entity uses.
  EXPECT_EQ(part.record_handles,
            (std::map<doc::Handle, doc::SymbolName>{{doc::Handle{0x1}, {"TABLE", "BLOCK_RECORD"}},
                                                    {doc::Handle{0xC}, {"NOD", ""}},
                                                    {doc::Handle{0x1F}, {"BLOCK_RECORD", "DOOR"}},
                                                    {doc::Handle{0x2F}, {"BLOCK_RECORD", "WINDOW"}}}));
  // The allocator never hands out a kept record's handle.
  d.handle_seed = 0x1F;
  // The seed is set to 1F, which a record uses, so the next handle given out has to be 20.
  EXPECT_EQ(d.allocate_handle(), doc::Handle{0x20});
}

// Records are found through the extended data entities hold after they took
// the file's foreign data (not the data they held before) and through the
// groups of unmodelled entities in blocks.
TEST(Retain, ReferencedRecordsFollowTheExtendedDataEntitiesTook) {
  const SectionsFixture f(section("TABLES",
                                  "0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n1F\n2\nA\n0\nLAYER\n5\n2F\n2\nB\n"
                                  "0\nLAYER\n5\n3F\n2\nC\n0\nENDTAB\n") +
                          section("ENTITIES", "0\nLINE\n5\n30\n1001\nAPP\n1005\n2F\n"));
  doc::Drawing d;
  doc::Entity line = entity_with(0x30);
  // 3F points to layer C. If the references were gathered before the file's data is taken over, C
  // would wrongly be among them.
  line.common.set_xdata({{"OLD", 1001}, {"3F", 1005}});
  d.model.insert(line);
  doc::Block block;
  block.name = "B";
  // The reference to layer A sits in the raw groups of an unmodelled entity, in a block and not in
  // the model.
  block.store.insert(entity_with(0x40, true, "MYENTITY", {{"1F", 340}}));
  d.blocks.insert(std::move(block));
  retain_unmodelled(f.sections, d);
  EXPECT_EQ(d.model.find(doc::Handle{0x30})->common.xdata(), (Groups{{"APP", 1001}, {"2F", 1005}}));
  // A is found through the entity in the block and B through the line's new data; C was named in
  // the replaced data alone.
  EXPECT_EQ(d.objects->referenced_records,
            (std::map<doc::Handle, doc::SymbolName>{{doc::Handle{0x1F}, {"LAYER", "A"}},
                                                    {doc::Handle{0x2F}, {"LAYER", "B"}}}));
}

TEST(Retain, UnmodelledEntitiesKeepTheirObjectsAndClasses) {
  const SectionsFixture f(
      section("CLASSES", "0\nCLASS\n1\nMYOBJECT\n0\nCLASS\n1\nOTHER\n") +
      section("TABLES", "0\nAPPID\n2\nACAD\n") +
      section("OBJECTS", "0\nDICTIONARY\n5\nC\n0\nMYOBJECT\n5\n60\n330\n50\n0\nXRECORD\n5\n0\n330\n50\n"));
  doc::Drawing d;
  // The entity is unmodelled, which is why an object that names it as owner is kept.
  d.model.insert(entity_with(0x50, true, "MYENTITY", {{"60", 360}}));
  retain_unmodelled(f.sections, d);
  const doc::ObjectsPart& part = *d.objects;
  // Both objects belong to entity 50, but the XRECORD has handle 0 and cannot be retained.
  ASSERT_EQ(part.kept_objects.size(), 1u);
  EXPECT_EQ(part.kept_objects[0].type_name, "MYOBJECT");
  ASSERT_EQ(part.classes.size(), 1u);
  // Of the two classes, the one whose name matches a kept object's type is stored; OTHER has no
  // such object.
  EXPECT_EQ(part.classes[0], (Groups{{"MYOBJECT", 1}}));
  EXPECT_FALSE(part.all_classes);
  EXPECT_EQ(part.app_ids, (std::vector<std::string>{"ACAD"}));
}

}  // namespace
}  // namespace vorn::io::testing

namespace vorn::io::testing {
namespace {

TEST(Retain, ThroughTheImport) {
  const std::string text =
      section("HEADER", "9\n$ACADVER\n1\nAC1032\n") +
      section("TABLES", "0\nTABLE\n2\nAPPID\n5\n9\n0\nAPPID\n5\n12\n2\nAPP\n70\n0\n0\nENDTAB\n") +
      section("ENTITIES",
              "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n347\nA0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
              "1001\nAPP\n1000\nkept\n1001\nVORN\n1000\nmine\n") +
      section("OBJECTS",
              "0\nDICTIONARY\n5\nC\n3\nMY_MATERIALS\n350\nE\n0\nDICTIONARY\n5\nE\n330\nC\n3\nSTEEL\n350\nE1\n"
              "0\nMATERIAL\n5\nE1\n330\nE\n1\nSteel\n") +
      "0\nEOF\n";
  // The span only views the characters of text, which therefore has to live until the import is
  // done.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  auto opened = import_dxf(data);
  ASSERT_TRUE(opened.ok());
  const doc::Drawing& d = *opened;
  const doc::Entity* line = d.model.find(doc::Handle{0x30});
  ASSERT_NE(line, nullptr);
  // The file's APP group reaches the entity through the import, while the VORN group is again held
  // back.
  EXPECT_EQ(line->common.xdata(), (Groups{{"APP", 1001}, {"kept", 1000}}));
  EXPECT_EQ(d.objects->entity_links.at(doc::Handle{0x30}).extra_properties, (Groups{{"A0", 347}}));
  ASSERT_EQ(d.objects->kept_objects.size(), 2u);
  // The kept objects stand in file order: dictionary E first, then the material E1 that it owns.
  EXPECT_EQ(d.objects->kept_objects[1].type_name, "MATERIAL");
  // E1 is an entry of E and not of the root dictionary, so it is kept without being named here.
  EXPECT_EQ(d.objects->named_objects,
            (std::vector<std::pair<std::string, doc::Handle>>{{"MY_MATERIALS", doc::Handle{0xE}}}));
  EXPECT_EQ(d.objects->acad_version, std::optional<std::string>("AC1032"));
  EXPECT_EQ(d.objects->app_ids, (std::vector<std::string>{"APP"}));
  EXPECT_EQ(d.objects->record_handles.count(doc::Handle{0x12}), 1u);
}

}  // namespace
}  // namespace vorn::io::testing
