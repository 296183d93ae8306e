// read_object: the choice of reader by type name, storing by handle, the
// unknown, quietly kept and proxy paths.
#include <gtest/gtest.h>

#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// Counts the entries of kind 0 whose message equals the text exactly. Each comparison adds 0 or 1
// to the total, so a notification given twice shows up as 2.
std::size_t notifications_with(const CadDocument& document, std::string_view text) {
  std::size_t n = 0;
  for (const Notification& note : document.notifications.entries) n += note.kind == 0 && note.message == text;
  return n;
}

// The text stops after the value last, with no line break and no following group 0. An object is
// normally ended by the next 0, so the end of the input has to store it as well.
TEST(ReaderObjectDispatch, ObjectWithoutClosingPairIsStored) {
  const auto run = read_objects("0\nGROUP\n5\n1F\n300\nlast");
  ASSERT_EQ(run.error, "");
  const Group* group = object_at<Group>(run, 0x1F);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->description, "last");
}

// Objects of all types share one handle space. The DICTIONARYVAR therefore removes the GROUP
// stored under A, and asking for a Group there gives null because the object is now of another
// type.
TEST(ReaderObjectDispatch, LaterObjectWithSameHandleReplacesEarlier) {
  const auto run = read_objects("0\nGROUP\n5\nA\n300\nfirst\n0\nDICTIONARYVAR\n5\nA\n1\nsecond\n");
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(object_at<Group>(run, 0xA), nullptr);
  ASSERT_NE(object_at<DictionaryVariable>(run, 0xA), nullptr);
  EXPECT_EQ(object_at<DictionaryVariable>(run, 0xA)->value, "second");
}

// A missing handle reads as 0, so the second group replaces the first and a single object remains.
TEST(ReaderObjectDispatch, ObjectsWithoutHandleShareKeyZero) {
  const auto run = read_objects("0\nGROUP\n300\nfirst\n0\nGROUP\n300\nsecond\n");
  ASSERT_EQ(run.document.objects.size(), 1u);
  EXPECT_EQ(object_at<Group>(run, 0)->description, "second");
}

// A block representation links its handle to the block record of its first
// handle; the document keeps the settings of its first section view style.
TEST(ReaderObjectDispatch, RepresentationLinksAndTheFirstSectionViewStyle) {
  // The link goes from the representation's own handle 1E to the 340 value 2B, not to the 330
  // value 1F that stands before the subclass marker. Both styles are read in order, and the 2.5 of
  // the second must not overwrite the 1.5 of the first.
  const auto run = read_objects(
      "0\nACDB_BLOCKREPRESENTATION_DATA\n5\n1E\n330\n1F\n100\nAcDbBlockRepresentationData\n70\n1\n340\n2B\n"
      "0\nSECTIONVIEWSTYLE\n5\n30\n100\nAcDbSectionViewStyle\n40\n1.5\n"
      "0\nSECTIONVIEWSTYLE\n5\n31\n100\nAcDbSectionViewStyle\n40\n2.5\n");
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.document.handle_links_b.count(0x1E), 1u);
  EXPECT_EQ(run.document.handle_links_b.at(0x1E), 0x2Bu);
  ASSERT_TRUE(run.document.section_view_style.has_value());
  EXPECT_EQ(run.document.section_view_style->identifier_height, 1.5);
}

// Each name is read as an object that has nothing but a handle, so this also checks that the
// chosen reader copes with an empty body. The lower-case mcdbcontainer2 is there for the quiet
// list, and ACME_SETTINGS for the fallback that preserves unknown records.
TEST(ReaderObjectDispatch, EachNameReachesItsKind) {
  struct Case {
    const char* name;
    ObjectKind kind;
  };
  const Case cases[] = {
      {"DICTIONARY", ObjectKind::Dictionary},
      {"ACDBDICTIONARYWDFLT", ObjectKind::DictionaryWithDefault},
      {"LAYOUT", ObjectKind::Layout},
      {"XRECORD", ObjectKind::XRecord},
      {"GROUP", ObjectKind::Group},
      {"MLINESTYLE", ObjectKind::MLineStyle},
      {"IMAGEDEF", ObjectKind::ImageDefinition},
      {"DWFDEFINITION", ObjectKind::UnderlayDefinition},
      {"MLEADERSTYLE", ObjectKind::MLeaderStyle},
      {"SORTENTSTABLE", ObjectKind::SortEntsTable},
      {"DICTIONARYVAR", ObjectKind::DictionaryVariable},
      {"VISUALSTYLE", ObjectKind::VisualStyle},
      {"IMAGEDEF_REACTOR", ObjectKind::ImageDefinitionReactor},
      {"SPATIALFILTER", ObjectKind::SpatialFilter},
      {"RASTERVARIABLES", ObjectKind::RasterVariables},
      {"ACDBPLACEHOLDER", ObjectKind::PlaceHolder},
      {"WIPEOUTVARIABLES", ObjectKind::WipeoutVariables},
      {"FIELD", ObjectKind::Field},
      {"ACDBFIELDLIST", ObjectKind::FieldList},
      {"BLOCKVISIBILITYPARAMETER", ObjectKind::BlockVisibilityParameter},
      {"ACSH_BOX_CLASS", ObjectKind::BlockEvaluationObject},
      {"ACDBASSOCNETWORK", ObjectKind::AssociativeObject},
      {"SUNSTUDY", ObjectKind::ExtendedObject},
      {"LSDEFINITION", ObjectKind::LinetypeStyleObject},
      {"mcdbcontainer2", ObjectKind::CustomObject},
      {"ACAD_PROXY_OBJECT", ObjectKind::ProxyObject},
      {"ACME_SETTINGS", ObjectKind::PreservedRecord},
  };
  for (const Case& c : cases) {
    const auto run = read_objects(std::string("0\n") + c.name + "\n5\n2A\n");
    ASSERT_EQ(run.error, "") << c.name;
    // The lookup goes through the plain object table and compares kind(), so a wrong choice of
    // reader is reported by name and does not appear as a bare null pointer.
    const CadObject* object = run.document.objects.find(0x2A);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->kind(), c.kind) << c.name;
  }
}

// The notification and the stored kind have to agree: an unknown name gives one message and a
// PreservedRecord, a known one gives neither. The sunstudy row shows the effect of case, since
// SUNSTUDY in capitals reaches ExtendedObject in the test above.
TEST(ReaderObjectDispatch, NamesOutsideTheTableAreUnknownWithOneNotification) {
  // Lower-case names match nothing exactly; the quiet list alone compares upper-cased names.
  struct Case {
    const char* name;
    bool unknown;
  };
  const Case cases[] = {
      {"group", true},
      {"acad_proxy_object", true},
      {"acad_proxy_object_wrapper", false},
      {"XREFPANELOBJECTS", true},
      {"sunstudy", true},
      {"ACME_SETTINGS", true},
      // Known to the dynamic-block reader but not routed to it.
      {"BLOCKPROPERTIESTABLE", true},
  };
  for (const Case& c : cases) {
    const auto run = read_objects(std::string("0\n") + c.name + "\n5\n2A\n");
    ASSERT_EQ(run.error, "");
    // The message ends with the name exactly as it was written in the file, including its case.
    const std::string text = std::string("Object not supported, read as Unknown: ") + c.name;
    EXPECT_EQ(notifications_with(run.document, text), c.unknown ? 1u : 0u) << c.name;
    EXPECT_EQ(run.document.objects.find(0x2A)->kind() == ObjectKind::PreservedRecord, c.unknown) << c.name;
  }
}

// The handle pair and one 330 are taken out of the preserved list. The 330 inside the reactors
// group is the one that goes, while the one after the closing brace stays, so the brace pairs
// stand next to each other in the result. Extended data is kept with the rest, in file order.
TEST(ReaderObjectDispatch, UnknownObjectKeepsItsPairs) {
  const auto run = read_objects(
      "0\nACME_SETTINGS\n5\n2F\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbAcmeSettings\n90\n7\n"
      "1001\nACME\n1000\nx\n");
  const PreservedRecord* record = object_at<PreservedRecord>(run, 0x2F);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record_name, "ACME_SETTINGS");
  EXPECT_EQ(record->common.owner, 0xCu);
  const std::vector<std::pair<std::int32_t, std::string>> expected = {
      {102, "{ACAD_REACTORS"}, {102, "}"}, {330, "C"}, {100, "AcDbAcmeSettings"}, {90, "7"},
      {1001, "ACME"}, {1000, "x"}};
  // The pairs are optional, so their presence is checked before they are dereferenced.
  ASSERT_TRUE(record->dxf_pairs.has_value());
  EXPECT_EQ(*record->dxf_pairs, expected);
}

// The owner is the first 330 whose text is a valid handle: zz is passed over and A is used. A lone
// plus sign is no handle either, so the object is stored under 0. None of these pairs is
// preserved, and the list is then absent, not empty.
TEST(ReaderObjectDispatch, UnknownObjectOwnerSkipsInvalidTextsAndEmptyObjectHasNoPairs) {
  auto run = read_objects("0\nACME\n330\nzz\n330\nA\n5\n+\n");
  const PreservedRecord* record = object_at<PreservedRecord>(run, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.owner, 0xAu);
  EXPECT_FALSE(record->dxf_pairs.has_value());

  // ACME has no pairs and is ended at once by the next 0, yet it is stored under 0 and reported.
  // ACME2 brings the second notification.
  run = read_objects("0\nACME\n0\nACME2\n5\n1\n");
  EXPECT_NE(object_at<PreservedRecord>(run, 0), nullptr);
  EXPECT_EQ(run.document.notifications.entries.size(), 2u);
}

// The handle of 0 does not stick, and the later 3C is used. Before the subclass marker a 330 is a
// reactor or the owner; after it the same code is ordinary data, so 2B becomes an item and leaves
// the owner 1F alone.
TEST(ReaderObjectDispatch, QuietObjectKeepsPairsUnderTheirSubclass) {
  const auto run = read_objects(
      "0\nNPOCOLLECTION\n5\n0\n5\n3C\n102\n{ACAD_REACTORS\n330\nA\n330\nB\n102\n}\n330\n1F\n"
      "100\nAcDbThing\n330\n2B\n40\n1.5\n");
  const CustomObject* object = object_at<CustomObject>(run, 0x3C);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->class_name, "NPOCOLLECTION");
  EXPECT_EQ(object->common.reactors, (std::vector<std::uint64_t>{0xA, 0xB}));
  EXPECT_EQ(object->common.owner, 0x1Fu);
  const std::vector<DataItem> items = {{100, std::string("AcDbThing")}, {330, HandleValue{0x2B}}, {40, 1.5}};
  EXPECT_EQ(object->items, items);
  // What sets a quiet object apart from an unknown one is that it is kept without any
  // notification.
  EXPECT_TRUE(run.document.notifications.entries.empty());
}

// The line abc stands where a group code is expected and is not a number, which ends the read with
// an error. The style already had its handle and name by then, but a half-read object must not
// reach the document.
TEST(ReaderObjectDispatch, StreamErrorStoresNothingAndIsReturned) {
  const auto run = read_objects("0\nMLINESTYLE\n5\n1A\n2\nSTYLE\nabc\nx\n");
  EXPECT_NE(run.error, "");
  EXPECT_TRUE(run.document.objects.empty());
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderObjectLinetypeStyle, ComponentKindsAndKeptPairs) {
  struct Case {
    const char* name;
    std::uint8_t sub_kind;
    std::uint8_t component;
  };
  // LSDEFINITION has sub kind 0 and the components have 1, with the second number telling the
  // components apart. The symbol component is written in lower case and must still be recognised.
  const Case cases[] = {{"LSDEFINITION", 0, 0},        {"lssymbolcomponent", 1, 0}, {"LSCOMPOUNDCOMPONENT", 1, 1},
                        {"LSSTROKEPATTERNCOMPONENT", 1, 2}, {"LSPOINTCOMPONENT", 1, 3}, {"LSINTERNALCOMPONENT", 1, 4}};
  for (const Case& c : cases) {
    // The 330 before the first marker becomes the owner and does not appear among the items, while
    // both 100 markers do.
    const auto run = read_objects(std::string("0\n") + c.name +
                                  "\n5\n1F\n330\n2\n100\nAcDbLSComponent\n1\nname\n100\nAcDbLS\n40\n1.5\n");
    const auto* object = testing::object_at<LinetypeStyleObject>(run, 0x1F);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->common.owner, 2u) << c.name;
    EXPECT_EQ(object->sub_kind, c.sub_kind) << c.name;
    EXPECT_EQ(object->component, c.component) << c.name;
    // Every other pair is kept in file order under its marker.
    const std::vector<DataItem> items = {
        {100, std::string("AcDbLSComponent")}, {1, std::string("name")}, {100, std::string("AcDbLS")}, {40, 1.5}};
    EXPECT_EQ(object->items, items) << c.name;
  }
}

}  // namespace
}  // namespace kestrand
