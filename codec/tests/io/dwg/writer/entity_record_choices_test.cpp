// Choices the DWG entity writers make for one entity: whether a record read
// from a DWG file is copied unchanged or encoded again, which multiline style
// an MLINE without one references, the owner of an attribute's extension
// dictionary when the attribute gets its handle from the writer, an
// ordinate's measurement and the release-bound tail of a MULTILEADER.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/new_document.h"
#include "io/dwg/object_writer_readback.h"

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

}  // namespace
}  // namespace kestrand
