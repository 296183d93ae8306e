// Choices the DWG entity writers make for one entity: whether a record read
// from a DWG file is copied unchanged or encoded again, which multiline style
// an MLINE without one references, the owner of an attribute's extension
// dictionary when the attribute gets its handle from the writer, an
// ordinate's measurement and the release-bound tail of a MULTILEADER.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/new_document.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/object_writer_record_split.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Record bytes no encoder produces, to be found again in the output.
const Bytes kSourceBytes = {0xC3, 0x5A, 0xA5, 0x3C, 0x96, 0x69, 0xF0, 0x0F, 0xE1, 0x1E};

bool output_holds(const Bytes& output, const Bytes& part) {
  return std::search(output.begin(), output.end(), part.begin(), part.end()) != output.end();
}

struct WrittenEntity {
  bool copied = false;
  bool written = false;
};

WrittenEntity write_one(const CadDocument& document, const CadEntity& entity) {
  auto made = new_object_writer(document);
  EXPECT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  write_entity_record(writer, entity);
  return {output_holds(writer.output, kSourceBytes), !writer.handle_offsets.empty()};
}

CadEntity with_source(CadEntity entity, DwgVersion source) {
  auto record = std::make_shared<SourceRecord>();
  record->data = kSourceBytes;
  record->version = static_cast<std::uint8_t>(source);
  entity.common_mut().raw_record = std::move(record);
  entity.common_mut().handle = 0x2A0;
  return entity;
}

TEST(EntitySourceRecords, CopiedOnlyWhenNothingAsksForANewRecord) {
  CadDocument document = new_document();
  const std::uint64_t app = document.app_ids.get("ACAD")->handle;
  const std::uint64_t paper = document.block_records.get("*Paper_Space")->handle;
  struct Case {
    const char* what;
    DwgVersion target;
    DwgVersion source;
    CadEntity entity;
    bool copied;
  };
  CadEntity reacting = CadEntity(Line{});
  reacting.common_mut().reactors.push_back(app);
  CadEntity reacting_to_dictionary = CadEntity(Line{});
  reacting_to_dictionary.common_mut().reactors.push_back(document.header.named_objects_dictionary_handle);
  CadEntity in_paper = CadEntity(Line{});
  in_paper.common_mut().entity_mode = 1;
  in_paper.common_mut().owner_handle = paper;
  CadEntity in_other_paper = in_paper;
  in_other_paper.common_mut().owner_handle = paper + 0x1000;
  MText framed = MText::make("x", Vector3{});
  framed.background_fill_flags = 0x10;
  Insert with_attribute = Insert::make("B", {Attrib{}}, Vector3{});
  const Case cases[] = {
      {"line", DwgVersion::AC1018, DwgVersion::AC1018, CadEntity(Line{}), true},
      {"line, other release", DwgVersion::AC1024, DwgVersion::AC1018, CadEntity(Line{}), false},
      {"line to R2000", DwgVersion::AC1015, DwgVersion::AC1015, CadEntity(Line{}), false},
      {"application reactor", DwgVersion::AC1018, DwgVersion::AC1018, reacting, true},
      {"dictionary reactor", DwgVersion::AC1018, DwgVersion::AC1018, reacting_to_dictionary, false},
      {"active paper space", DwgVersion::AC1018, DwgVersion::AC1018, in_paper, true},
      {"other paper space", DwgVersion::AC1018, DwgVersion::AC1018, in_other_paper, false},
      {"polyline", DwgVersion::AC1018, DwgVersion::AC1018, CadEntity(Polyline2D{}), false},
      {"insert with attributes", DwgVersion::AC1018, DwgVersion::AC1018, CadEntity(with_attribute), false},
      {"framed text R2018", DwgVersion::AC1032, DwgVersion::AC1032, CadEntity(framed), false},
      {"framed text R2013", DwgVersion::AC1027, DwgVersion::AC1027, CadEntity(framed), true},
      {"solid R2013", DwgVersion::AC1027, DwgVersion::AC1027, CadEntity(Solid3D{}), false},
      {"solid R2010", DwgVersion::AC1024, DwgVersion::AC1024, CadEntity(Solid3D{}), true},
  };
  for (const Case& c : cases) {
    document.version = c.target;
    const WrittenEntity written = write_one(document, with_source(c.entity, c.source));
    EXPECT_EQ(written.copied, c.copied) << c.what;
    EXPECT_TRUE(written.written) << c.what;
  }
}

TEST(EntitySourceRecords, UnknownEntitiesOnlyAsCopiesOfFittingBytes) {
  struct Case {
    std::uint8_t bytes_release;
    DwgVersion target;
    bool written;
  };
  const Case cases[] = {
      {0xFF, DwgVersion::AC1015, true},
      {static_cast<std::uint8_t>(DwgVersion::AC1018), DwgVersion::AC1018, true},
      {static_cast<std::uint8_t>(DwgVersion::AC1018), DwgVersion::AC1024, false},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    document.version = c.target;
    UnknownEntity unknown = UnknownEntity::from_class_name("ACME_THING");
    unknown.common.handle = 0x2B0;
    unknown.raw_dwg_record = kSourceBytes;
    unknown.source_version = c.bytes_release;
    const WrittenEntity written = write_one(document, CadEntity(unknown));
    EXPECT_EQ(written.copied, c.written) << int(c.bytes_release);
    EXPECT_EQ(written.written, c.written) << int(c.bytes_release);
  }
}

template <class T>
T entity_after_read_back(const CadDocument& document, std::uint64_t handle, DwgVersion target) {
  const ReadBack back = write_and_read_back(document, target);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const CadEntity* entity = back.document.entity(handle);
  if (entity == nullptr || entity->get_if<T>() == nullptr) {
    ADD_FAILURE() << "no entity of the kind at 0x" << std::hex << handle;
    return T{};
  }
  return *entity->get_if<T>();
}

TEST(MLineRecord, WithoutAStyleTheHeadersStyle) {
  CadDocument document = new_document();
  MLineStyle other = standard_mlinestyle();
  other.name = "Dashes";
  other.common.handle = document.take_handle();
  document.objects.insert(other.common.handle, other);
  std::uint64_t standard = 0;
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    const MLineStyle* style = document.objects.find_as<MLineStyle>(handle);
    if (style != nullptr && style->name == "Standard") standard = handle;
  }
  ASSERT_NE(standard, 0u);
  MLine mline;
  mline.style_handle = 0;
  auto added = document.add_entity(CadEntity(mline));
  ASSERT_TRUE(added.ok());
  struct Case {
    std::uint64_t header_handle;
    std::uint64_t expected;
  };
  // The header's handle when it is a style; else the style the header names.
  for (const Case& c : {Case{other.common.handle, other.common.handle}, Case{0, standard}, Case{0x7FFF0, standard}}) {
    document.header.cmlstyle = "Standard";
    document.header.cmlstyle_handle = c.header_handle;
    const MLine back = entity_after_read_back<MLine>(document, added.value(), DwgVersion::AC1018);
    EXPECT_EQ(back.style_handle.value_or(0), c.expected) << c.header_handle;
  }
}

TEST(InsertRecord, AttributeDictionaryOwnedByTheAttributesNewHandle) {
  CadDocument document = new_document();
  Dictionary dictionary;
  dictionary.common.handle = document.take_handle();
  document.objects.insert(dictionary.common.handle, dictionary);
  Attrib attribute;
  attribute.tag = "T";
  attribute.common.extension_dictionary = dictionary.common.handle;
  auto added = document.add_entity(CadEntity(Insert::make("*Model_Space", {attribute}, Vector3{})));
  ASSERT_TRUE(added.ok());
  // The attribute has no handle of its own: the writer gives it one.
  document.entity_mut(added.value())->get_if<Insert>()->attributes[0].common.handle = 0;
  const Insert back = entity_after_read_back<Insert>(document, added.value(), DwgVersion::AC1015);
  ASSERT_EQ(back.attributes.size(), 1u);
  const std::uint64_t attribute_handle = back.attributes[0].common.handle;
  EXPECT_NE(attribute_handle, 0u);
  const ReadBack again = write_and_read_back(document, DwgVersion::AC1015);
  const Dictionary* read = again.document.objects.find_as<Dictionary>(dictionary.common.handle);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->common.owner, attribute_handle);
}

// An ordinate's measurement is always the one its points give, whatever the
// stored value says.
TEST(DimensionRecord, OrdinateMeasurementFromItsPoints) {
  for (bool x_type : {true, false}) {
    Dimension dimension = Dimension::default_of_type(6);
    auto& ordinate = std::get<DimensionOrdinate>(dimension.value);
    ordinate.origin = Vector3{1, 1, 0};
    ordinate.feature_point = Vector3{4, 5, 0};
    ordinate.leader_end = Vector3{6, 6, 0};
    ordinate.x_type = x_type;
    dimension.data().measurement = 12.5;
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(dimension));
    ASSERT_TRUE(added.ok());
    const Dimension back = entity_after_read_back<Dimension>(document, added.value(), DwgVersion::AC1015);
    EXPECT_DOUBLE_EQ(back.data().measurement, x_type ? 3.0 : 4.0) << x_type;
    // The record itself carries that measurement, not the stored 12.5: another
    // reader of the file takes the value as written.
    const ReadBack written = write_and_read_back(document, DwgVersion::AC1015);
    auto reader = DwgObjectReader::create(make_dwg_bytes(written.output.object_data), DwgVersion::AC1015, {});
    ASSERT_TRUE(reader.ok());
    bool found = false;
    for (const auto& [handle, offset] : written.output.handle_offsets) {
      if (handle != added.value()) continue;
      found = true;
      auto streams = read_object_record_at(reader.value(), offset);
      ASSERT_TRUE(streams.ok());
      MergedReader& body = streams.value().reader;
      read_entity_common_data(reader.value(), body, streams.value().type_code);
      DimensionCommonRecord common;
      DwgObjectReader::read_dimension_common(common, body, reader.value().version_class());
      EXPECT_DOUBLE_EQ(common.actual_measurement, x_type ? 3.0 : 4.0) << x_type;
    }
    EXPECT_TRUE(found);
  }
}

// The text-extended bit exists from AC1027; the text attachments, bottom
// before top, from AC1024.
TEST(MultiLeaderRecord, TailFieldsByRelease) {
  struct Case {
    DwgVersion target;
    bool extended;
    std::int16_t bottom;
    std::int16_t top;
  };
  const Case cases[] = {
      {DwgVersion::AC1021, false, 0, 0},
      {DwgVersion::AC1024, false, 1, 7},
      {DwgVersion::AC1027, true, 1, 7},
      {DwgVersion::AC1032, true, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    MultiLeader leader = new_multileader();
    leader.extend_leader_to_text = true;
    leader.text_bottom_attachment = 1;
    leader.text_top_attachment = 7;
    CadDocument document = new_document();
    DxfClass mleader_class = DxfClass::make("MULTILEADER", "AcDbMLeader");
    mleader_class.is_an_entity = true;
    mleader_class.item_class_id = 498;
    mleader_class.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
    document.classes.push_class(std::move(mleader_class));
    auto added = document.add_entity(CadEntity(leader));
    ASSERT_TRUE(added.ok());
    const MultiLeader back = entity_after_read_back<MultiLeader>(document, added.value(), c.target);
    EXPECT_EQ(back.extend_leader_to_text, c.extended);
    if (c.target >= DwgVersion::AC1024) {
      EXPECT_EQ(back.text_bottom_attachment, c.bottom);
      EXPECT_EQ(back.text_top_attachment, c.top);
    }
  }
}

// From AC1015 the first corner's Z goes out only when all four corners lie at
// Z 0: a face whose first corner alone is at 0 still writes it, so it takes as
// many bytes as the same face with that corner at another height.
TEST(Face3DRecord, FirstCornerZOmittedOnlyWhenAllFourAreZero) {
  const auto written_size = [](double z1, double z_rest) {
    CadDocument document = new_document();
    document.version = DwgVersion::AC1015;
    Face3D face;
    face.common.handle = 0x2C0;
    face.corners = {Vector3{0, 0, z1}, Vector3{1, 0, z_rest}, Vector3{1, 1, z_rest}, Vector3{0, 1, z_rest}};
    auto made = new_object_writer(document);
    EXPECT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    write_entity_record(writer, CadEntity(face));
    return writer.output.size();
  };
  EXPECT_EQ(written_size(0.0, 5.0), written_size(7.0, 5.0));
  EXPECT_LT(written_size(0.0, 0.0), written_size(0.0, 5.0));
}

// Corners 2 to 4 take each coordinate's default from the corner before them:
// a corner whose z equals corner 1's but not corner 2's is read back at its
// own z.
TEST(Face3DRecord, CornerZDefaultsToThePreviousCorner) {
  Face3D face;
  face.corners = {Vector3{0, 0, 1}, Vector3{1, 0, 2}, Vector3{1, 1, 1}, Vector3{0, 1, 3}};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(face));
    ASSERT_TRUE(added.ok());
    const Face3D back = entity_after_read_back<Face3D>(document, added.value(), target);
    EXPECT_EQ(back.corners, face.corners);
  }
}

// The open/closed flags go out with bit 0 telling that there are vertices, and
// the line count is the element count of the first vertex, whatever count the
// entity keeps: every vertex comes back with its elements.
TEST(MLineRecord, FlagsAndLineCountFollowTheVertices) {
  MLine mline;
  mline.mline_flags = 2;
  mline.element_count = 0;
  for (int i = 0; i < 2; ++i) {
    MLineVertex vertex;
    vertex.position = Vector3{i * 4.0, 0.0, 0.0};
    vertex.direction = Vector3{1.0, 0.0, 0.0};
    vertex.miter = Vector3{0.0, 1.0, 0.0};
    vertex.element_parameters = {MLineElementParameters{{0.5, 1.5}, {}}, MLineElementParameters{{-0.5}, {2.5}}};
    mline.vertices.push_back(vertex);
  }
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(mline));
    ASSERT_TRUE(added.ok());
    const MLine back = entity_after_read_back<MLine>(document, added.value(), target);
    EXPECT_EQ(back.mline_flags, 3);
    ASSERT_EQ(back.vertices.size(), 2u);
    for (std::size_t i = 0; i < back.vertices.size(); ++i) {
      const MLineVertex& vertex = back.vertices[i];
      // Each vertex keeps its own position, direction and miter, in that order.
      EXPECT_EQ(vertex.position, (Vector3{static_cast<double>(i) * 4.0, 0.0, 0.0}));
      EXPECT_EQ(vertex.direction, (Vector3{1.0, 0.0, 0.0}));
      EXPECT_EQ(vertex.miter, (Vector3{0.0, 1.0, 0.0}));
      ASSERT_EQ(vertex.element_parameters.size(), 2u);
      EXPECT_EQ(vertex.element_parameters[0].parameters, (std::vector<double>{0.5, 1.5}));
      EXPECT_EQ(vertex.element_parameters[1].parameters, (std::vector<double>{-0.5}));
      EXPECT_EQ(vertex.element_parameters[1].fill_parameters, (std::vector<double>{2.5}));
    }
  }
}

void add_entity_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  c.item_class_id = 498;
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

// The face list counts each face's indices and its count word; an edge
// without a crease goes out as crease 0.0, which reads back as none.
TEST(MeshRecord, FacesAndCreasesComeBack) {
  Mesh mesh;
  mesh.vertices = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}, Vector3{2, 0, 0}};
  mesh.faces = {MeshFace{{0, 1, 2, 3}}, MeshFace{{1, 4, 2}}};
  mesh.edges = {MeshEdge{0, 1, std::nullopt}, MeshEdge{1, 4, 2.5}};
  for (DwgVersion target : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    add_entity_class(document, "MESH", "AcDbSubDMesh");
    auto added = document.add_entity(CadEntity(mesh));
    ASSERT_TRUE(added.ok());
    const Mesh back = entity_after_read_back<Mesh>(document, added.value(), target);
    EXPECT_EQ(back.vertices, mesh.vertices);
    ASSERT_EQ(back.faces.size(), 2u);
    EXPECT_EQ(back.faces[0].indices, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(back.faces[1].indices, (std::vector<std::uint64_t>{1, 4, 2}));
    ASSERT_EQ(back.edges.size(), 2u);
    EXPECT_FALSE(back.edges[0].crease.has_value());
    EXPECT_EQ(back.edges[1].crease, std::optional<double>(2.5));
  }
}

// A weighted spline with fewer weights than control points gives the missing
// ones weight 1.0; a helix keeps its constraint byte.
TEST(SplineRecord, MissingWeightsAreOneAndTheHelixConstraintStays) {
  Spline spline;
  spline.degree = 2;
  spline.rational = true;
  spline.control_points = {Vector3{0, 0, 0}, Vector3{1, 2, 0}, Vector3{3, 0, 0}};
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.weights = {0.5, 2.0};
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(spline));
  ASSERT_TRUE(added.ok());
  const Spline back = entity_after_read_back<Spline>(document, added.value(), DwgVersion::AC1018);
  EXPECT_EQ(back.weights, (std::vector<double>{0.5, 2.0, 1.0}));

  Helix helix;
  helix.spline = spline;
  helix.spline.rational = false;
  helix.spline.weights.clear();
  helix.constraint = 2;
  CadDocument with_helix = new_document();
  add_entity_class(with_helix, "HELIX", "AcDbHelix");
  auto helix_added = with_helix.add_entity(CadEntity(helix));
  ASSERT_TRUE(helix_added.ok());
  const Helix helix_back = entity_after_read_back<Helix>(with_helix, helix_added.value(), DwgVersion::AC1024);
  EXPECT_EQ(helix_back.constraint, 2);
}

// In a document without a "HELIX" class a helix goes out with the fallback
// type code 0xFFF1, the 16-bit form of -15.
TEST(SplineRecord, HelixWithoutItsClassTakesTheFallbackTypeCode) {
  Helix helix;
  helix.spline.degree = 2;
  helix.spline.control_points = {Vector3{0, 0, 0}, Vector3{1, 2, 0}, Vector3{3, 0, 0}};
  helix.spline.knots = {0, 0, 0, 1, 1, 1};
  CadDocument document = new_document();
  ClassCollection without_helix;
  for (const DxfClass& c : document.classes.classes)
    if (c.dxf_name != "HELIX") without_helix.push_class(c);
  document.classes = std::move(without_helix);
  ASSERT_EQ(find_class(document.classes, "HELIX"), nullptr);
  auto added = document.add_entity(CadEntity(helix));
  ASSERT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1024);
  EXPECT_EQ(split_written_record(back, document, DwgVersion::AC1024, added.value()).type_code, 0xFFF1);
}

// A tolerance without a style handle references the dimension style of its
// style name.
TEST(ToleranceRecord, StyleFoundByNameWithoutAHandle) {
  CadDocument document = new_document();
  DimStyleRecord other = DimStyleRecord::named("Narrow");
  other.handle = document.take_handle();
  ASSERT_TRUE(document.dim_styles.add(std::move(other)).ok());
  const std::uint64_t narrow = document.dim_styles.get("Narrow")->handle;
  Tolerance tolerance;
  tolerance.text = "{\\Fgdt;j}%%v0.1";
  tolerance.dimension_style_name = "narrow";
  auto added = document.add_entity(CadEntity(tolerance));
  ASSERT_TRUE(added.ok());
  document.entity_mut(added.value())->get_if<Tolerance>()->dimension_style_handle = 0;
  const Tolerance back = entity_after_read_back<Tolerance>(document, added.value(), DwgVersion::AC1018);
  EXPECT_EQ(back.dimension_style_handle, narrow);
}

}  // namespace
}  // namespace kestrand
