// Associative-framework objects written by the DWG object writer: every
// body comes back from the DWG reader with the fields it was written with,
// for each release family, under its class's type code; the cases the
// writer shapes (typed values, empty association points, compact sub-entity
// ids); and the sample drawings' associative objects through whole files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "document/new_document.h"
#include "io/dwg/assoc_object_test_records.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/object_decoders.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/object_writer_record_split.h"
#include "io/dwg/sample_dwg.h"
#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"
#include "support/small_sat_model.h"

namespace kestrand {
namespace {

constexpr DwgVersion kAssocTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032};

TEST(AssocObjectRecords, EveryBodyComesBackAsWrittenWithItsClassTypeCode) {
  for (DwgVersion target : kAssocTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    std::vector<std::pair<std::uint64_t, AssocTestRecord>> written;
    for (AssocTestRecord& record : assoc_test_records(target)) {
      const std::uint64_t handle = insert_assoc_test_object(document, record);
      written.emplace_back(handle, std::move(record));
    }
    const ReadBack back = read_back_with_no_failure(document, target);
    for (const auto& [handle, record] : written) {
      SCOPED_TRACE(record.class_name);
      const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
      ASSERT_NE(read, nullptr) << std::hex << handle;
      ASSERT_NE(read->record, nullptr);
      EXPECT_TRUE(same_assoc_body(*read->record, record.record));
      // The view-representation body names its owner relative to itself.
      EXPECT_EQ(read->common.owner, document.header.named_objects_dictionary_handle);
      const WrittenRecord split = split_written_record(back, document, target, handle);
      EXPECT_EQ(split.type_code, find_class(document.classes, record.class_name)->class_number);
      MergedReader owner_stream = split.body;
      owner_stream.handle_source().seek_bits(split.body.handle_stream_start);
      std::uint8_t code = 0xFF;
      EXPECT_EQ(MergedReader::read_handle_in(owner_stream.handle_source(), handle, code),
                document.header.named_objects_dictionary_handle);
      EXPECT_EQ(code >= 6, std::holds_alternative<AssocViewRepActionBody>(record.record.value));
      // The body reads to its last main bit: nothing is written that the
      // reader leaves over, not even a field widened at the record's end.
      MergedReader body = split.body;
      std::optional<AssocRecord> again;
      DwgObjectReader::read_assoc_object(again, body, record.class_name, dwg_version_class(target), target);
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(body.main_bits_remaining(), 0u);
      EXPECT_FALSE(body.any_failed());
    }
  }
}

// The references of the bodies go out with the codes the records give them:
// hard owners (3) for what a record owns, soft pointers (4) for what it
// refers to, and hard pointers (5) where the record stores one. The reader
// takes a reference whatever its code, so only the written bytes show it.
TEST(AssocObjectRecords, ReferencesGoOutWithTheirCodes) {
  using namespace assoc_test_detail;
  using Coded = std::pair<std::uint8_t, std::uint64_t>;
  constexpr DwgVersion kTarget = DwgVersion::AC1032;
  const std::vector<Coded> kAction = {{4, 0x61}, {3, 0x62}, {3, 0x63}, {4, 0x64}, {3, 0x65}, {3, 0x66}, {4, 0x50},
                                      {4, 0x51}, {4, 0x52}, {4, 0x5A}, {4, 0x50}, {4, 0x51}, {4, 0x52}, {4, 0x5A}};
  const auto after_action = [&](std::vector<Coded> rest) {
    std::vector<Coded> all = kAction;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  AssocAnnotationBody angular;
  angular.kind = 3;
  angular.version_handle = 0x122;
  angular.handles = {0x125, 0x126, 0x127};
  AssocAnnotationBody ordinate = angular;
  ordinate.kind = 4;
  AssocAnnotationBody aligned = angular;
  aligned.kind = 2;
  AssocAnnotationBody leader = angular;
  leader.kind = 1;
  leader.leaders = {{1, 0x123}};
  AssocEdgeActionParam edge;
  edge.param = single_param(kTarget);
  edge.edge = 0x131;
  AssocSurfaceActionBody surface;
  surface.kind = 1;
  surface.middle_handle = 0xF1;
  OsnapPointRef ref;
  ref.snap_type = 6;
  ref.main_objects = {0x162};
  ref.intersection_objects = {0x163};
  DimAssocData association;
  association.mask = 1;
  association.dimension = 0x161;
  association.points[0] = {ref};
  AssocNetwork network;
  network.action = action(2);
  network.actions = {{0x111, true}, {0x112, false}};
  network.owned_actions = {0x113};
  AssocVariable variable;
  variable.action = action(2);
  variable.pairs = {{3, 0x141}};
  AssocArrayActionBody array;
  AssocArrayItem item;
  item.flags = 0x10;
  item.handle = 0xB1;
  item.second_handle = 0xB2;
  array.items = {item};
  AssocValueDependency value;
  value.dependency = dependency(false);
  value.value = {330, std::uint64_t{0x75}};
  ConstraintGroup group = constraint_group(kTarget);
  const struct {
    const char* class_name;
    AssocRecord record;
    std::vector<Coded> codes;
  } cases[] = {
      {"ACDBASSOCACTION", {action(2)}, kAction},
      {"ACDBASSOCDEPENDENCY", {dependency(true)}, {{4, 0x71}, {4, 0x72}, {4, 0x73}, {3, 0x74}}},
      {"ACDBASSOCVALUEDEPENDENCY", {value}, {{4, 0x71}, {4, 0x72}, {4, 0x73}, {3, 0x74}, {5, 0x75}}},
      {"ACDBASSOCPOINTREFACTIONPARAM",
       {AssocPointRefActionParam{compound_param(kTarget, true)}},
       {{4, 0x91}, {4, 0x92}, {4, 0x93}, {3, 0x94}, {3, 0x95}, {3, 0x96}}},
      {"ACDBASSOCOBJECTACTIONPARAM", {AssocObjectActionParam{single_param(kTarget)}}, {{4, 0xA1}}},
      {"ACDBASSOCEDGEACTIONPARAM", {edge}, {{4, 0xA1}, {3, 0x131}}},
      {"ACDBASSOCNETWORK", {network}, after_action({{3, 0x111}, {4, 0x112}, {4, 0x113}})},
      {"ACDBASSOCVARIABLE", {variable}, after_action({{3, 0x141}})},
      {"ACDBASSOC2DCONSTRAINTGROUP", {group}, after_action({{3, 0xC1}, {3, 0xC2}, {3, 0xC3}, {5, 0xE1}, {5, 0xE2}})},
      {"ACDBASSOCMLEADERACTIONBODY", {leader}, {{5, 0x122}, {5, 0x123}}},
      {"ACDBASSOCALIGNEDDIMACTIONBODY", {aligned}, {{5, 0x122}, {4, 0x125}, {4, 0x126}}},
      {"ACDBASSOC3POINTANGULARDIMACTIONBODY", {angular}, {{5, 0x122}, {4, 0x125}, {4, 0x126}, {5, 0x127}}},
      {"ACDBASSOCORDINATEDIMACTIONBODY", {ordinate}, {{5, 0x122}, {5, 0x125}, {5, 0x126}}},
      {"ACDBASSOCEXTENDSURFACEACTIONBODY", {surface}, {{5, 0xF1}}},
      {"ACDBDIMASSOC", {association}, {{4, 0x161}, {4, 0x162}, {5, 0x163}}},
      {"ACDBASSOCARRAYACTIONBODY", {array}, {{4, 0xB1}, {4, 0xB2}}},
      {"ACDBASSOCVIEWREPACTIONBODY", {AssocViewRepActionBody{1, 2, 0x171, 3, 4.5}}, {{3, 0x171}}},
      {"ACDBASSOCVIEWREPHATCHMANAGER",
       {AssocViewRepHatchManager{compound_param(kTarget, false), 1, {{0x1234567890ull, 0x42, 3, 0x172}}}},
       {{4, 0x91}, {4, 0x92}, {4, 0x93}, {4, 0x172}}},
  };
  CadDocument document = new_document();
  std::vector<std::uint64_t> handles;
  for (const auto& c : cases) {
    handles.push_back(insert_assoc_test_object(document, AssocTestRecord{c.class_name, c.record}));
  }
  const ReadBack back = read_back_with_no_failure(document, kTarget);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].class_name);
    WrittenRecord split = split_written_record(back, document, kTarget, handles[i]);
    std::vector<Coded> read;
    for (std::size_t k = 0; k < cases[i].codes.size(); ++k) {
      read.push_back(read_coded_reference(split, handles[i]));
    }
    EXPECT_EQ(read, cases[i].codes);
  }
}

// An associative object read from DWG and left as it was goes back as the
// record it was read as, byte for byte, into the release it came from.
TEST(AssocObjectRecords, UnchangedObjectGoesBackAsItsPreservedRecord) {
  constexpr DwgVersion kTarget = DwgVersion::AC1018;
  CadDocument document = new_document();
  document.version = kTarget;
  const AssocTestRecord record = assoc_test_records(kTarget).front();
  const std::uint64_t handle = insert_assoc_test_object(document, record);
  document.raw_record_objects.insert(handle, *document.objects.find(handle));
  auto preserved = std::make_shared<SourceRecord>();
  preserved->data = {0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0x0F, 0xF0, 0xA5, 0x5A, 0xC3, 0x3C};
  preserved->version = static_cast<std::uint8_t>(kTarget);
  document.raw_records[handle] = RawRecordEntry{find_class(document.classes, record.class_name)->class_number, preserved};
  auto writer = new_object_writer(document);
  ASSERT_TRUE(writer.ok());
  const ObjectWriterOutput output = write_dwg_objects(std::move(writer).value());
  std::optional<std::uint64_t> offset;
  for (const auto& [written, at] : output.handle_offsets) {
    if (written == handle) offset = at;
  }
  ASSERT_TRUE(offset.has_value());
  ASSERT_LT(*offset, output.object_data.size());
  // The record's size comes first, then its bytes.
  const auto from = output.object_data.begin() + static_cast<std::ptrdiff_t>(*offset);
  const auto found = std::search(from, output.object_data.end(), preserved->data.begin(), preserved->data.end());
  ASSERT_NE(found, output.object_data.end());
  EXPECT_LE(found - from, 4);
}

// An ASMBODY parameter goes out with its body in the form of a 3DSOLID
// record: SAT text before AC1018 and SAB bytes from it, the body handle after
// SAB bytes; a parameter without body data writes just the empty bit. From
// AC1027 it is left out.
TEST(AssocObjectRecords, AsmBodyParameterKeepsItsBody) {
  constexpr const char* kBody = testing::kSmallSatModel;
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    for (bool with_body : {true, false}) {
      SCOPED_TRACE(static_cast<int>(target));
      SCOPED_TRACE(with_body);
      CadDocument document = new_document();
      AssocAsmBodyActionParam param;
      param.param = assoc_test_detail::single_param(target);
      if (with_body) {
        param.modeler.version = 1;
        param.modeler.sat_text = kBody;
        param.body = document.header.named_objects_dictionary_handle;
      }
      const std::uint64_t handle =
          insert_assoc_test_object(document, AssocTestRecord{"ACDBASSOCASMBODYACTIONPARAM", {param}});
      const ReadBack back = read_back_with_no_failure(document, target);
      const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
      if (target >= DwgVersion::AC1027) {
        EXPECT_EQ(read, nullptr);
        continue;
      }
      ASSERT_NE(read, nullptr);
      ASSERT_NE(read->record, nullptr);
      const auto* body = std::get_if<AssocAsmBodyActionParam>(&read->record->value);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->param, param.param);
      const bool sab = with_body && target >= DwgVersion::AC1018;
      EXPECT_EQ(body->modeler.version, with_body ? (sab ? 2 : 1) : 0);
      EXPECT_EQ(body->body, sab ? param.body : 0u);
      if (with_body && !sab) {
        EXPECT_FALSE(body->modeler.sat_text.empty());
      }
      if (sab) {
        EXPECT_FALSE(body->modeler.sab_bytes.empty());
      }
    }
  }
}

// An object whose stored name no class has takes the class of "ACDB" and
// its canonical name.
TEST(AssocObjectRecords, ClassFoundThroughItsCanonicalName) {
  CadDocument document = new_document();
  AssocTestRecord record{"ACDBASSOCNETWORK", {}};
  AssocNetwork network;
  network.version = 1;
  network.actions = {{0x111, true}};
  record.record.value = network;
  insert_class(document.classes, DxfClass::make(record.class_name, "AcDbAssocNetwork"));
  AssociativeObject object;
  object.name = "ASSOCNETWORK";
  object.sub_kind = static_cast<std::uint8_t>(record.record.value.index());
  object.record = std::make_shared<const AssocRecord>(record.record);
  const std::uint64_t handle = insert_test_object(document, CadObject(std::move(object)));
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1018);
  const WrittenRecord split = split_written_record(back, document, DwgVersion::AC1018, handle);
  EXPECT_EQ(split.type_code, find_class(document.classes, "ACDBASSOCNETWORK")->class_number);
  const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(same_assoc_body(*read->record, record.record));
}

// A decoded associative record keeps, beside its upper-cased name, the class
// list's object-class name (the framework's class name when the list has
// none), the DXF class name as the file stores it, and the file's release.
// The record is one the writer made; the class list it is decoded with is
// the case's own.
TEST(AssocObjectRecords, DecodedRecordsKeepTheirClassNamesAndRelease) {
  const struct {
    DwgVersion version;
    const char* stored_name;
    const char* listed_class;
    const char* class_name;
  } cases[] = {
      {DwgVersion::AC1018, "ACDBASSOCNETWORK", "AcDbAssocNetworkOfPlans", "AcDbAssocNetworkOfPlans"},
      {DwgVersion::AC1032, "AcDbAssocNetwork", "", "AcDbAssocNetwork"},
      {DwgVersion::AC1024, "AcDbAssocNetwork", "AcDbAssocNetwork", "AcDbAssocNetwork"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored_name) + " listed as '" + c.listed_class + "'");
    CadDocument document = new_document();
    AssocNetwork network;
    network.version = 1;
    network.actions = {{0x111, true}};
    AssocRecord record;
    record.value = network;
    insert_class(document.classes, DxfClass::make("ACDBASSOCNETWORK", "AcDbAssocNetwork"));
    AssociativeObject object;
    object.name = "ACDBASSOCNETWORK";
    object.sub_kind = static_cast<std::uint8_t>(record.value.index());
    object.record = std::make_shared<const AssocRecord>(record);
    const std::uint64_t handle = insert_test_object(document, CadObject(std::move(object)));
    const ReadBack back = read_back_with_no_failure(document, c.version);
    WrittenRecord split = split_written_record(back, document, c.version, handle);

    DwgClassMap classes;
    DxfClass listed = DxfClass::make(c.stored_name, c.listed_class);
    listed.class_number = static_cast<std::int16_t>(split.type_code);
    classes[split.type_code] = listed;
    auto reader = DwgObjectReader::create(make_dwg_bytes(std::vector<std::uint8_t>(16, 0)), c.version, classes);
    ASSERT_TRUE(reader.ok());
    const TableNameMaps names;
    const std::unordered_set<std::int16_t> entity_classes;
    DecodeContext context;
    context.reader = &reader.value();
    context.names = &names;
    context.entity_class_numbers = &entity_classes;
    DecodeWorkItem item;
    item.handle = handle;
    item.dispatch_code = static_cast<std::int16_t>(split.type_code);
    item.stored_type = item.dispatch_code;
    DecodedChunk chunk;
    ASSERT_TRUE(decode_object_record(context, item, split.common, split.body, chunk));
    EXPECT_FALSE(split.body.any_failed());
    ASSERT_FALSE(chunk.objects.empty());
    const AssociativeObject* read = chunk.objects.back().second.as<AssociativeObject>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "ACDBASSOCNETWORK");
    EXPECT_EQ(read->class_name, c.class_name);
    EXPECT_EQ(read->dxf_name, c.stored_name);
    EXPECT_EQ(read->version, c.version);
  }
}

// A value goes out under its stored code when that code selects the value's
// kind, else under the kind's default code; a code that selects no value is
// kept only for an empty value.
TEST(AssocObjectRecords, TypedValuesComeBackAsTheirKind) {
  struct Case {
    AssocTypedValue stored;
    AssocTypedValue read;
  };
  const Case cases[] = {
      {{40, 2.5}, {40, 2.5}},
      {{40, std::int32_t{7}}, {90, std::int32_t{7}}},
      {{1, std::string("d1")}, {1, std::string("d1")}},
      {{90, std::string("x")}, {1, std::string("x")}},
      {{70, std::int16_t{-3}}, {70, std::int16_t{-3}}},
      {{0, std::uint8_t{9}}, {280, std::uint8_t{9}}},
      {{340, std::uint64_t{0x21}}, {340, std::uint64_t{0x21}}},
      {{1, std::uint64_t{0x22}}, {330, std::uint64_t{0x22}}},
      {{10, {}}, {10, {}}},
      {{40, {}}, {0, {}}},
  };
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    CadDocument document = new_document();
    std::vector<std::uint64_t> handles;
    for (const Case& c : cases) {
      AssocValueDependency dependency;
      dependency.value_name = "Value";
      dependency.value = c.stored;
      AssocTestRecord record{"ACDBASSOCVALUEDEPENDENCY", {}};
      record.record.value = dependency;
      handles.push_back(insert_assoc_test_object(document, record));
    }
    const ReadBack back = read_back_with_no_failure(document, target);
    for (std::size_t i = 0; i < handles.size(); ++i) {
      SCOPED_TRACE(i);
      const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handles[i]);
      ASSERT_NE(read, nullptr);
      const auto* dependency = std::get_if<AssocValueDependency>(&read->record->value);
      ASSERT_NE(dependency, nullptr);
      EXPECT_EQ(dependency->value, cases[i].read);
      EXPECT_EQ(dependency->value_name, "Value");
    }
  }
}

// A point whose mask bit is set but which holds no reference is written as
// one empty reference; the record never holds more than six references.
TEST(AssocObjectRecords, DimensionAssociationPoints) {
  OsnapPointRef ref;
  ref.class_name = "AcDbOsnapPointRef";
  ref.snap_type = 1;
  ref.main_objects = {0x31};
  ref.snap_point = {1, 2, 3};
  DimAssocData association;
  association.mask = 0b1101;
  association.dimension = 0x30;
  association.points[0] = std::vector<OsnapPointRef>(5, ref);
  association.points[3] = {ref, ref};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    CadDocument document = new_document();
    AssocTestRecord record{"ACDBDIMASSOC", {}};
    record.record.value = association;
    const std::uint64_t handle = insert_assoc_test_object(document, record);
    const ReadBack back = read_back_with_no_failure(document, target);
    const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
    ASSERT_NE(read, nullptr);
    const auto* again = std::get_if<DimAssocData>(&read->record->value);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->points[0].size(), 5u);
    EXPECT_TRUE(again->points[0][3].has_last);
    EXPECT_FALSE(again->points[0][4].has_last);
    ASSERT_EQ(again->points[2].size(), 1u);
    EXPECT_EQ(again->points[2][0], OsnapPointRef{});
    ASSERT_EQ(again->points[3].size(), 0u) << "the sixth reference was the empty one";
    EXPECT_TRUE(again->points[1].empty());
  }
}

// From AC1027 the id goes out compact, with the kind number of its class
// name whatever kind is stored; before AC1027 as its class name.
TEST(AssocObjectRecords, GeometryDependencySubentityIds) {
  AssocGeomDependency dependency;
  dependency.geometry_version = 1;
  dependency.subent.class_name = "AcDbAssocEdgePersSubentId";
  dependency.subent.kind = 1;
  dependency.subent.compact = true;
  dependency.subent.indices = {4, 5, 6};
  dependency.subent.last_flag = true;
  for (DwgVersion target : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    AssocTestRecord record{"ACDBASSOCGEOMDEPENDENCY", {}};
    record.record.value = dependency;
    const std::uint64_t handle = insert_assoc_test_object(document, record);
    const ReadBack back = read_back_with_no_failure(document, target);
    const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
    ASSERT_NE(read, nullptr);
    const auto* again = std::get_if<AssocGeomDependency>(&read->record->value);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->subent.class_name, std::optional<std::string>("AcDbAssocEdgePersSubentId"));
    EXPECT_EQ(again->subent.kind, std::optional<std::uint32_t>(3));
    EXPECT_TRUE(again->subent.last_flag);
    const bool compact = target == DwgVersion::AC1032;
    EXPECT_EQ(again->subent.compact, compact);
    const std::vector<std::int32_t> indices = compact ? std::vector<std::int32_t>{4, 5, 6} : std::vector<std::int32_t>{};
    EXPECT_EQ(again->subent.indices, indices);
  }
}

ConstraintGroup read_back_group(const ConstraintGroup& group, DwgVersion target) {
  CadDocument document = new_document();
  AssocTestRecord record{"ACDBASSOC2DCONSTRAINTGROUP", {}};
  record.record.value = group;
  const std::uint64_t handle = insert_assoc_test_object(document, record);
  const ReadBack back = read_back_with_no_failure(document, target);
  const AssociativeObject* read = back.document.objects.find_as<AssociativeObject>(handle);
  if (read == nullptr || read->record == nullptr) {
    ADD_FAILURE() << "no constraint group read back";
    return {};
  }
  const auto* again = std::get_if<ConstraintGroup>(&read->record->value);
  if (again == nullptr) {
    ADD_FAILURE() << "not read back as a constraint group";
    return {};
  }
  return *again;
}

ConstraintNode assoc_point_node(std::int32_t id, std::string class_name) {
  ConstraintNode node;
  node.id = id;
  node.class_name = std::move(class_name);
  node.body.tag = node.class_name.empty() ? 0 : 9;
  return node;
}

// Before AC1027 only named nodes go out; from AC1027 the first node goes out
// first whatever its name, and class names that differ in case share one
// entry. The next node id is raised to the largest id.
TEST(AssocObjectRecords, ConstraintGroupNodeGraphs) {
  ConstraintGroup group;
  group.version = 0;
  group.next_node_id = 2;
  group.nodes = {assoc_point_node(0, ""), assoc_point_node(1, "AcConstrainedPoint"), assoc_point_node(2, ""),
                 assoc_point_node(2147483647, "acconstrainedPOINT")};
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ConstraintGroup again = read_back_group(group, target);
    EXPECT_EQ(again.version, 2);
    EXPECT_EQ(again.next_node_id, 2147483647);
    ASSERT_EQ(again.nodes.size(), 3u);
    EXPECT_EQ(again.nodes[0].id, 0);
    EXPECT_EQ(again.nodes[1].id, 1);
    EXPECT_EQ(again.nodes[2].id, 2147483647);
    EXPECT_EQ(again.nodes[2].body.tag, 9);
    // The shared entry carries the spelling of its first appearance.
    EXPECT_EQ(again.nodes[2].class_name,
              target == DwgVersion::AC1032 ? "AcConstrainedPoint" : "acconstrainedPOINT");
  }
  // Nodes 1 to 9 with 9 stored, as in the sample drawings, keep 9; a group
  // whose only node is 0 writes 1 and keeps its node.
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    ConstraintGroup nine;
    nine.next_node_id = 9;
    nine.nodes.push_back(assoc_point_node(1, ""));
    for (std::int32_t id = 2; id <= 9; ++id) nine.nodes.push_back(assoc_point_node(id, "AcConstrainedPoint"));
    const ConstraintGroup nine_again = read_back_group(nine, target);
    EXPECT_EQ(nine_again.next_node_id, 9);
    ConstraintGroup lone;
    lone.next_node_id = 0;
    lone.nodes = {assoc_point_node(0, target == DwgVersion::AC1032 ? "" : "AcConstrainedPoint")};
    const ConstraintGroup lone_again = read_back_group(lone, target);
    EXPECT_EQ(lone_again.next_node_id, 1);
    ASSERT_FALSE(lone_again.nodes.empty());
    EXPECT_EQ(lone_again.nodes.back().id, 0);
  }
  // A group without nodes ends with the stored next node id and zeros.
  ConstraintGroup empty;
  empty.next_node_id = 0;
  const ConstraintGroup again = read_back_group(empty, DwgVersion::AC1032);
  EXPECT_EQ(again.next_node_id, 0);
  EXPECT_TRUE(again.nodes.empty());
}

std::vector<std::uint64_t> assoc_object_handles(const CadDocument& document) {
  std::vector<std::uint64_t> handles;
  for (const auto& [handle, object] : document.objects) {
    if (const AssociativeObject* assoc = object.as<AssociativeObject>(); assoc && assoc->record) {
      handles.push_back(handle);
    }
  }
  return handles;
}

// The samples' associative objects go out in whole files: at their own
// release they come back with the records they were read with (a constraint
// group's next node id raised above its nodes' ids); at the other
// releases every one comes back with the same body, and no record fails.
TEST(AssocObjectRecords, SampleAssociativeObjectsComeBackInWholeFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"libredwg/test/test-data/2000/Constraints.dwg", "libredwg/test/test-data/2004/Surface.dwg",
                           "libredwg/test/test-data/2010/Constraints.dwg",
                           "libredwg/test/test-data/2013/Constraints.dwg", "libredwg/test/test-data/2018/Dynblocks.dwg",
                           "libredwg/test/test-data/example_2018.dwg"}) {
    SCOPED_TRACE(name);
    const std::optional<CadDocument> source = read_sample_document(root / name);
    ASSERT_TRUE(source);
    const std::vector<std::uint64_t> handles = assoc_object_handles(*source);
    ASSERT_FALSE(handles.empty());
    for (DwgVersion target : kAssocTargets) {
      SCOPED_TRACE(static_cast<int>(target));
      CadDocument document = *source;
      // Records kept raw would go back as they were read: drop them, so that
      // every associative object goes through its writer.
      for (std::uint64_t handle : handles) document.raw_records.erase(handle);
      const bool own_release = document.version == target;
      document.version = target;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      auto back = read_sample_dwg(written.value());
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(back.value().report.records_skipped, 0u);
      const CadDocument& read = back.value().document;
      for (std::uint64_t handle : handles) {
        const AssociativeObject* want = source->objects.find_as<AssociativeObject>(handle);
        const AssociativeObject* got = read.objects.find_as<AssociativeObject>(handle);
        ASSERT_NE(got, nullptr) << want->name << " at 0x" << std::hex << handle;
        ASSERT_NE(got->record, nullptr);
        if (own_release) {
          EXPECT_TRUE(same_assoc_body(*got->record, as_written(*want->record)))
              << want->name << " at 0x" << std::hex << handle;
        } else {
          EXPECT_EQ(got->record->value.index(), want->record->value.index()) << want->name;
        }
      }
    }
  }
}

// The parameter-based part of a pre-AC1027 action body, read from a sample
// drawing against its DXF twin: after the value-parameter count comes the
// annotation body's own handle (twin: 90 0, 330 397, then the aligned body's
// 330 0 and 330 393). Reading an integer and a handle inside the
// parameter-based part instead would shift every field after it.
TEST(AssocObjectRecords, SampleParamBasedBodyAgreesWithItsTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::optional<CadDocument> document = read_sample_document(root / "libredwg/test/test-data/example_2010.dwg");
  ASSERT_TRUE(document);
  const AssociativeObject* object = document->objects.find_as<AssociativeObject>(0x392);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->record);
  const auto* body = std::get_if<AssocAnnotationBody>(&object->record->value);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->kind, 2);
  EXPECT_EQ(body->body_version, 1);
  EXPECT_EQ(body->params.parameters, (std::vector<std::uint64_t>{0x393}));
  EXPECT_TRUE(body->params.value_parameters.empty());
  EXPECT_EQ(body->version_handle, 0x397u);
  EXPECT_EQ(body->handles[0], 0u);
  EXPECT_EQ(body->handles[1], 0x393u);
}

// The associative objects the DXF reader makes of a drawing go out in a DWG
// file and come back from the DWG reader as they were.
TEST(AssocObjectRecords, DxfDrawingAssociativeObjectsComeBackFromDwg) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto text = vorn::read_file_bounded(root / "libredwg/test/test-data/2010/Constraints.dxf", 64u << 20);
  ASSERT_TRUE(text.ok()) << "the 2010 Constraints drawing is missing";
  const std::string dxf_text = std::move(text).value();
  auto stream = open_dxf_pair_stream(dxf_text);
  ASSERT_TRUE(stream.ok());
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> source = read_dxf_document(std::move(request));
  ASSERT_TRUE(source.ok()) << source.error().message();
  const std::vector<std::uint64_t> handles = assoc_object_handles(source.value());
  ASSERT_FALSE(handles.empty());
  CadDocument document = source.value();
  document.version = DwgVersion::AC1024;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto back = read_sample_dwg(written.value());
  ASSERT_TRUE(back.ok()) << back.error().message();
  EXPECT_EQ(back.value().report.records_skipped, 0u);
  for (std::uint64_t handle : handles) {
    const AssociativeObject* want = source.value().objects.find_as<AssociativeObject>(handle);
    const AssociativeObject* got = back.value().document.objects.find_as<AssociativeObject>(handle);
    ASSERT_NE(got, nullptr) << want->name << " at 0x" << std::hex << handle;
    ASSERT_NE(got->record, nullptr);
    EXPECT_TRUE(same_assoc_body(*got->record, as_written(*want->record))) << want->name << " at 0x" << std::hex << handle;
  }
}

}  // namespace
}  // namespace kestrand
