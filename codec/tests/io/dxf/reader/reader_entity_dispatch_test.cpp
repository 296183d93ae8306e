/*
 * Checks how a DXF entity type name decides what read_entity adds to a document: a typed entity, a
 * custom record, an UnknownEntity with a notification, or nothing. Tests on good records go
 * through EntitiesRead, which takes each 0 pair from a PairSource and hands its text to
 * read_entity; that call then reads the rest of the record from the same stream. The entity count
 * taken before the loop separates the new entities from any that a fresh document holds. The error
 * test calls read_entity by itself, because the fixture expects each read to succeed.
 */
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dxf/reader/section_reader/entity_dispatch.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;

// Reads every record of an ENTITIES body (its 0 pairs included) the way the
// section loop does.
struct EntitiesRead {
  CadDocument document = new_document();
  // Index of the first entity this read added; entities the new document already held lie below
  // it.
  std::size_t first_new = 0;

  // The source and the section reader share one pair stream, so the loop works only if read_entity
  // stops right before the next 0 pair. A reader that leaves a pair of its record behind shows up
  // here as a code other than 0.
  explicit EntitiesRead(const std::vector<reader_test::GroupPair>& pairs) {
    first_new = document.entities.size();
    PairSource source(pairs);
    DxfSectionReader reader(source.stream());
    while (std::optional<DxfPair> pair = source.next()) {
      EXPECT_EQ(pair->code, 0);
      const CadResult<void> read = section_reader::read_entity(pair->text, reader, document);
      EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message());
    }
  }
  // The pointers are borrowed from document and are good only while this object lives, so callers
  // keep it in a named variable.
  std::vector<const CadEntity*> added() const {
    std::vector<const CadEntity*> out;
    for (std::size_t i = first_new; i < document.entities.size(); ++i) out.push_back(document.entities[i].get());
    return out;
  }
  // Lists only the messages whose kind is 0; an empty result says nothing about notifications of
  // another kind.
  std::vector<std::string> notifications() const {
    std::vector<std::string> out;
    for (const Notification& n : document.notifications.entries) {
      if (n.kind == 0) out.push_back(n.message);
    }
    return out;
  }
};

// Seven records give six entities: SEQEND adds nothing and raises no notification. Its 8 pair must
// still be consumed, or the fixture's next step would meet code 8 in place of a 0 pair.
TEST(ReaderEntityDispatch, NamesPickTheirKinds) {
  const EntitiesRead read({{0, "LINE"}, {10, "1"}, {20, "1"}, {0, "3DLINE"}, {0, "TRACE"}, {0, "SOLID"},
                           {0, "SEQEND"}, {8, "x"}, {0, "ACDBVIEWREPBLOCKREFERENCE"}, {0, "ARC"}});
  const auto added = read.added();
  ASSERT_EQ(added.size(), 6u);
  EXPECT_TRUE(added[0]->is<Line>());
  // The record has no 30 pair, so z stays 0.
  EXPECT_EQ(added[0]->get_if<Line>()->start, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_TRUE(added[1]->is<Line>());
  ASSERT_TRUE(added[2]->is<Solid>());
  EXPECT_TRUE(added[2]->get_if<Solid>()->is_trace);
  ASSERT_TRUE(added[3]->is<Solid>());
  EXPECT_FALSE(added[3]->get_if<Solid>()->is_trace);
  EXPECT_TRUE(added[4]->is<Insert>());
  EXPECT_TRUE(read.notifications().empty());
  EXPECT_TRUE(added[5]->is<Arc>());
}

// Every listed type name, read as an empty record, gives the kind its reader
// makes; the names that share a reader give the variant their name selects.
TEST(ReaderEntityDispatch, EveryListedNameGivesItsKind) {
  using K = EntityKind;
  // The records hold no pairs after the name, so a kind here comes from the name and the reader's
  // defaults alone; POLYLINE without flags, for example, counts as a Polyline2D.
  const std::pair<const char*, EntityKind> cases[] = {
      {"POINT", K::Point},          {"LINE", K::Line},
      {"3DLINE", K::Line},          {"CIRCLE", K::Circle},
      {"ARC", K::Arc},              {"ELLIPSE", K::Ellipse},
      {"LWPOLYLINE", K::LwPolyline}, {"POLYLINE", K::Polyline2D},
      {"TEXT", K::Text},            {"MTEXT", K::MText},
      {"SPLINE", K::Spline},        {"DIMENSION", K::Dimension},
      {"ARC_DIMENSION", K::Dimension}, {"LARGE_RADIAL_DIMENSION", K::Dimension},
      {"HELIX", K::Helix},          {"HATCH", K::Hatch},
      {"MPOLYGON", K::Hatch},       {"SOLID", K::Solid},
      {"TRACE", K::Solid},          {"INSERT", K::Insert},
      {"ACIDBLOCKREFERENCE", K::Insert}, {"ACDBVIEWREPBLOCKREFERENCE", K::Insert},
      {"RAY", K::Ray},              {"XLINE", K::XLine},
      {"VIEWPORT", K::Viewport},    {"ATTDEF", K::AttDef},
      {"ATTRIB", K::Attrib},        {"TOLERANCE", K::Tolerance},
      {"3DFACE", K::Face3D},        {"LEADER", K::Leader},
      {"MLINE", K::MLine},          {"3DSOLID", K::Solid3D},
      {"REGION", K::Region},        {"BODY", K::Body},
      {"MESH", K::Mesh},            {"DRAWINGVIEW", K::DrawingView},
      {"SECTIONLINE", K::SectionLine}, {"IMAGE", K::RasterImage},
      {"WIPEOUT", K::Wipeout},      {"PDFUNDERLAY", K::Underlay},
      {"DWFUNDERLAY", K::Underlay}, {"DGNUNDERLAY", K::Underlay},
      {"SHAPE", K::Shape},          {"OLE2FRAME", K::Ole2Frame},
      {"TABLE", K::TableEntity},    {"ACAD_TABLE", K::TableEntity},
      {"MLEADER", K::MultiLeader},  {"MULTILEADER", K::MultiLeader},
      {"LIGHT", K::Light},          {"SURFACE", K::Surface},
      {"PLANESURFACE", K::Surface}, {"EXTRUDEDSURFACE", K::Surface},
      {"LOFTEDSURFACE", K::Surface}, {"REVOLVEDSURFACE", K::Surface},
      {"SWEPTSURFACE", K::Surface}, {"NURBSURFACE", K::Surface},
      {"RTEXT", K::ExtendedEntity}, {"ARCALIGNEDTEXT", K::ExtendedEntity},
      {"POINTCLOUD", K::ExtendedEntity}, {"SECTIONOBJECT", K::ExtendedEntity},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    // A new document for each name keeps the size check at one and stops a notification of one
    // name from showing under another.
    const EntitiesRead read({{0, name}});
    const auto added = read.added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->kind(), kind);
    EXPECT_TRUE(read.notifications().empty());
  }

  // Returns a copy, because the document that owns the entity dies with the local read. The copy
  // is a temporary in the checks below, so a pointer from get_if may be used only within the same
  // full expression. The UnknownEntity stands in when nothing was added, which avoids indexing an
  // empty list.
  const auto only = [](const char* name) {
    const EntitiesRead read({{0, name}});
    const auto added = read.added();
    EXPECT_EQ(added.size(), 1u) << name;
    return added.empty() ? CadEntity(UnknownEntity::make(name)) : *added[0];
  };
  EXPECT_FALSE(only("HATCH").get_if<Hatch>()->is_mpolygon);
  EXPECT_TRUE(only("MPOLYGON").get_if<Hatch>()->is_mpolygon);
  // With no pair to say otherwise, a DIMENSION is linear; the other two names fix the kind by
  // themselves.
  EXPECT_EQ(only("DIMENSION").get_if<Dimension>()->kind(), Dimension::Kind::Linear);
  EXPECT_EQ(only("ARC_DIMENSION").get_if<Dimension>()->kind(), Dimension::Kind::Arc);
  EXPECT_EQ(only("LARGE_RADIAL_DIMENSION").get_if<Dimension>()->kind(), Dimension::Kind::LargeRadial);
  // Three names share one entity type and differ only in the stored number, so these tables pin
  // the numbers as well as the mapping.
  const std::pair<const char*, std::uint8_t> underlays[] = {{"PDFUNDERLAY", 0}, {"DWFUNDERLAY", 1}, {"DGNUNDERLAY", 2}};
  for (const auto& [name, kind] : underlays) EXPECT_EQ(only(name).get_if<Underlay>()->kind, kind) << name;
  const std::pair<const char*, std::uint8_t> surfaces[] = {{"SURFACE", 0},         {"PLANESURFACE", 1},
                                                          {"EXTRUDEDSURFACE", 2}, {"LOFTEDSURFACE", 3},
                                                          {"REVOLVEDSURFACE", 4}, {"SWEPTSURFACE", 5},
                                                          {"NURBSURFACE", 6}};
  for (const auto& [name, kind] : surfaces) EXPECT_EQ(only(name).get_if<Surface>()->surface_kind, kind) << name;
}

// A 3DSOLID keeps its group-2 text as the modeler identifier; REGION and BODY
// records have no such field and leave it empty.
TEST(ReaderEntityDispatch, OnlyA3dSolidKeepsItsModelerIdentifier) {
  // Each record has a different identifier, so a value carried over from the 3DSOLID to a later
  // record would show.
  const EntitiesRead read({{0, "3DSOLID"}, {2, "{0A}"}, {0, "REGION"}, {2, "{0B}"}, {0, "BODY"}, {2, "{0C}"}});
  const auto added = read.added();
  ASSERT_EQ(added.size(), 3u);
  ASSERT_TRUE(added[0]->is<Solid3D>());
  EXPECT_EQ(added[0]->get_if<Solid3D>()->modeler_id, "{0A}");
  ASSERT_TRUE(added[1]->is<Region>());
  EXPECT_EQ(added[1]->get_if<Region>()->modeler_id, "");
  ASSERT_TRUE(added[2]->is<Body>());
  EXPECT_EQ(added[2]->get_if<Body>()->modeler_id, "");
}

// Names of built-in types match by exact case: "line" is not LINE and is kept under the spelling
// it came with. The handle pair goes to the common data, while the other pairs stay as raw text in
// file order, the 100 marker included.
TEST(ReaderEntityDispatch, UnknownNamesAreKeptWithANotification) {
  const EntitiesRead read({{0, "line"}, {5, "2A"}, {10, "1.5"}, {100, "AcDbLine"}, {0, "ENTITYWITHALONGNAMEOFTWENTYSIX"}});
  const auto added = read.added();
  ASSERT_EQ(added.size(), 2u);
  const UnknownEntity* unknown = added[0]->get_if<UnknownEntity>();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->dxf_name, "line");
  EXPECT_EQ(unknown->common.handle, 0x2Au);
  ASSERT_TRUE(unknown->raw_pairs);
  EXPECT_EQ(*unknown->raw_pairs,
            (std::vector<std::pair<std::int32_t, std::string>>{{10, "1.5"}, {100, "AcDbLine"}}));
  // A record without pairs to keep has no raw list at all, which is different from having an empty
  // one.
  EXPECT_FALSE(added[1]->get_if<UnknownEntity>()->raw_pairs);
  EXPECT_EQ(read.notifications(),
            (std::vector<std::string>{"Entity not supported, read as UnknownEntity: line",
                                      "Entity not supported, read as UnknownEntity: ENTITYWITHALONGNAMEOFTWENTYSIX"}));
}

// The 10 pair is well formed and the broken one follows it, so the failure comes in the middle of
// a record. The entity must be added only after its reader succeeds, or the count would change
// here.
TEST(ReaderEntityDispatch, ReaderErrorAddsNothing) {
  CadDocument document = new_document();
  const std::size_t before = document.entities.size();
  PairSource source("10\n1\n" + reader_test::kBrokenPair);
  DxfSectionReader reader(source.stream());
  EXPECT_FALSE(section_reader::read_entity("LINE", reader, document).ok());
  EXPECT_EQ(document.entities.size(), before);

  // The notification of an unknown name stays when reading it then fails.
  PairSource broken("10\n1\n" + reader_test::kBrokenPair);
  // A second stream is needed because the first has already been read up to its broken pair. The
  // document is reused, and its count still equals before, as the failed LINE added nothing.
  DxfSectionReader broken_reader(broken.stream());
  EXPECT_FALSE(section_reader::read_entity("FOO", broken_reader, document).ok());
  // back() on an empty list is undefined, so this check has to stop the test first.
  ASSERT_FALSE(document.notifications.entries.empty());
  EXPECT_EQ(document.notifications.entries.back().message, "Entity not supported, read as UnknownEntity: FOO");
  EXPECT_EQ(document.entities.size(), before);
}

// The custom record of an added entity, or null.
const ExtendedNamed* custom_record(const CadEntity* entity) {
  // The entity itself must not be null. Two steps can give null: the entity is no ExtendedEntity,
  // or its payload holds another alternative than ExtendedNamed.
  const ExtendedEntity* extended = entity->get_if<ExtendedEntity>();
  return extended ? std::get_if<ExtendedNamed>(&extended->payload) : nullptr;
}

// Unlike built-in names such as LINE, these names match whatever their case, and they raise no
// notification.
TEST(ReaderEntityDispatch, CustomRecordNamesInAnyCaseAreKeptWithTheirValues) {
  // Before a marker (and under AcDbEntity) the common pairs are common data;
  // under any other marker everything but layer, colour and line weight is a value.
  const EntitiesRead read({{0, "wall"},
                           {5, "2B"},
                           {100, "AcDbEntity"},
                           {8, "Walls"},
                           {999, "note"},
                           {100, "PtDbWall"},
                           {5, "2C"},
                           {62, "3"},
                           {40, "2.5"},
                           {70, "4"},
                           {330, "zz"},
                           {1001, "APP"},
                           {1000, "kept"},
                           {0, "NOTEPOSITION"},
                           {0, "Format"},
                           {0, "FORMAT"},
                           {0, "notepo\u017Fition"}});
  const auto added = read.added();
  ASSERT_EQ(added.size(), 5u);
  EXPECT_TRUE(read.notifications().empty());
  const ExtendedNamed* wall = custom_record(added[0]);
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->name, "wall");
  // The class name equals the record's own marker; AcDbEntity does not count as one.
  EXPECT_EQ(wall->class_name, "PtDbWall");
  const CadEntityCommon& common = added[0]->common();
  // Code 5 occurs twice: 2B comes before the markers and is the handle, while 2C under PtDbWall is
  // an ordinary value and must not replace it.
  EXPECT_EQ(common.handle, 0x2Bu);
  EXPECT_EQ(common.layer.view(), "Walls");
  // The 62 pair stands under PtDbWall and still sets the common colour, so it is missing from the
  // values below.
  EXPECT_EQ(common.color, CadColor::index(3));
  // The 1001 and 1000 pairs follow a custom marker, so they are kept as values and do not open
  // extended data.
  EXPECT_TRUE(common.extended_data.empty());
  // A value carries the marker it was found under, its content and its group code. The code picks
  // the type: 40 gives a double, 70 a 16-bit integer, 330 a handle. "zz" is no hexadecimal number,
  // so its handle is 0 and the pair is still kept.
  const std::vector<CustomRecordValue> values{{"AcDbEntity", std::string("note"), 999},
                                              {"PtDbWall", std::string("2C"), 5},
                                              {"PtDbWall", 2.5, 40},
                                              {"PtDbWall", std::int16_t{4}, 70},
                                              {"PtDbWall", HandleValue{0}, 330},
                                              {"PtDbWall", std::string("APP"), 1001},
                                              {"PtDbWall", std::string("kept"), 1000}};
  EXPECT_EQ(wall->values, values);
  const ExtendedNamed* note = custom_record(added[1]);
  ASSERT_TRUE(note);
  // This record has no 100 marker, so the class name can only come from the type name.
  EXPECT_EQ(note->class_name, "mcsDbObjectNotePosition");
  EXPECT_TRUE(note->values.empty());
  // Both spellings give the Format kind of ExtendedEntity, which is why the kind is checked here
  // and not a class name.
  for (const CadEntity* format : {added[2], added[3]}) {
    const ExtendedEntity* extended = format->get_if<ExtendedEntity>();
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->kind(), ExtendedEntity::Kind::Format);
  }
  // A long s upper-cases to S, so this spelling is a note position too.
  ASSERT_TRUE(custom_record(added[4]));
  EXPECT_EQ(custom_record(added[4])->class_name, "mcsDbObjectNotePosition");
}

// The pairs stand under a custom marker, where 62 and 370 are still common data. An unreadable
// later value acts differently on the two: "7.0" after colour 5 puts the colour back to by-layer,
// while "0.5" after line weight 35 leaves 35 in place. Out-of-range colours do not fail the read
// either: -300 gives index 255 and 1000 gives index 7.
TEST(ReaderEntityDispatch, CustomRecordColourAndLineWeightRules) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    CadColor color;
    LineWeight weight;
  };
  const Case cases[] = {
      {{{62, "-300"}}, CadColor::index(255), LineWeight::by_layer()},
      {{{62, "1000"}}, CadColor::index(7), LineWeight::by_layer()},
      {{{62, "5"}, {62, "7.0"}}, CadColor::by_layer(), LineWeight::by_layer()},
      {{{62, "0"}, {370, "-2"}}, CadColor::by_block(), LineWeight::by_block()},
      {{{370, "35"}, {370, "0.5"}}, CadColor::by_layer(), LineWeight::of(35)},
  };
  for (const Case& c : cases) {
    std::vector<reader_test::GroupPair> pairs{{0, "SPDSLEVELMARK"}, {100, "mcsDbObjectLevelMark"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const EntitiesRead read(pairs);
    ASSERT_EQ(read.added().size(), 1u);
    // added() returns a temporary list, but the entity belongs to read.document, so the reference
    // outlives the list.
    const CadEntity& entity = *read.added()[0];
    ASSERT_TRUE(custom_record(&entity));
    EXPECT_EQ(custom_record(&entity)->class_name, "mcsDbObjectLevelMark");
    // An empty list shows that the colour and weight pairs were not stored a second time as
    // values.
    EXPECT_TRUE(custom_record(&entity)->values.empty());
    EXPECT_EQ(entity.common().color, c.color) << c.pairs.front().value;
    EXPECT_EQ(entity.common().line_weight, c.weight) << c.pairs.front().value;
  }
}

// The record names no owner, so the link to model space has to be made while it is added. Both
// directions are checked: the block lists the handle last, and the entity holds the block's handle
// as its owner.
TEST(ReaderEntityDispatch, EntitiesAreListedInModelSpace) {
  const EntitiesRead read({{0, "POINT"}, {5, "4F0"}, {10, "1"}, {20, "2"}});
  const BlockRecord* model = read.document.block_records.get("*Model_Space");
  ASSERT_TRUE(model);
  ASSERT_FALSE(model->entity_handles.empty());
  EXPECT_EQ(model->entity_handles.back(), 0x4F0u);
  EXPECT_EQ(read.added()[0]->common().owner_handle, model->handle);
}

}  // namespace
}  // namespace kestrand
