// The object dispatch of the DWG object writer: preserved XRECORD records
// copied or re-encoded, and class-based type codes found by class name.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The data bytes of the single record framed in the writer's output.
Bytes single_record_data(const DwgObjectWriter& writer) {
  std::size_t size = writer.output.at(0) | (writer.output.at(1) << 8);
  std::size_t start = 2;
  if (writer.version_class >= 5) {
    while (writer.output.at(start) & 0x80) ++start;
    ++start;
  }
  return Bytes(writer.output.begin() + static_cast<std::ptrdiff_t>(start),
               writer.output.begin() + static_cast<std::ptrdiff_t>(start + size));
}

// An XRECORD that keeps the record it was read as goes back as those bytes
// when it was not changed, is not excluded and its release is the output's
// (or none is known); otherwise it is encoded from its items. Either way the
// objects it refers to, then its extension dictionary, follow it.
TEST(ObjectWriterDispatch, UnchangedXrecordIsCopiedFromItsStoredRecord) {
  const Bytes preserved = {0xDE, 0xAD, 0xBE, 0xEF};
  constexpr std::uint64_t kHandle = 0x9000;
  constexpr std::uint64_t kTarget = 0x9001;
  constexpr std::uint64_t kDictionary = 0x9002;
  struct Case {
    const char* name;
    DwgVersion output;
    bool stored;
    DwgVersion source;
    bool excluded;
    bool changed;
    bool copied;
  };
  const Case cases[] = {
      {"same release", DwgVersion::AC1018, true, DwgVersion::AC1018, false, false, true},
      {"no release recorded", DwgVersion::AC1024, true, DwgVersion::Unknown, false, false, true},
      {"other release", DwgVersion::AC1024, true, DwgVersion::AC1018, false, false, false},
      {"on the exclusion list", DwgVersion::AC1018, true, DwgVersion::AC1018, true, false, false},
      {"changed since it was read", DwgVersion::AC1018, true, DwgVersion::AC1018, false, true, false},
      {"nothing stored", DwgVersion::AC1018, false, DwgVersion::AC1018, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    document.version = c.output;
    XRecord xrecord;
    xrecord.common.handle = kHandle;
    xrecord.common.owner = document.header.named_objects_dictionary_handle;
    xrecord.common.extension_dictionary = kDictionary;
    xrecord.items.push_back(DataItem{1, std::string("text")});
    xrecord.references.push_back(kTarget);
    xrecord.modified = c.changed;
    if (c.stored) {
      auto source = std::make_shared<SourceRecord>();
      source->data = preserved;
      source->version = static_cast<std::uint8_t>(c.source);
      xrecord.stored_record = source;
    }
    document.objects.insert(kHandle, CadObject(xrecord));
    PlaceHolder target;
    target.common.handle = kTarget;
    document.objects.insert(kTarget, CadObject(target));
    Dictionary dictionary;
    dictionary.common.handle = kDictionary;
    dictionary.common.owner = kHandle;
    document.objects.insert(kDictionary, CadObject(dictionary));

    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    if (c.excluded) writer.raw_exclusion = std::make_shared<const std::unordered_set<std::uint64_t>>(
                        std::unordered_set<std::uint64_t>{kHandle});
    write_object_record(writer, *document.objects.find(kHandle));
    ASSERT_FALSE(writer.output.empty());
    EXPECT_EQ(single_record_data(writer) == preserved, c.copied);
    EXPECT_EQ(writer.all_encoded, !c.copied);
    const std::deque<std::uint64_t> queued(writer.object_queue.begin(), writer.object_queue.end());
    if (c.copied) {
      EXPECT_EQ(queued, (std::deque<std::uint64_t>{kTarget, kDictionary}));
    } else {
      ASSERT_FALSE(queued.empty());
      EXPECT_EQ(std::count(queued.begin(), queued.end(), kTarget), 1);
    }
  }
}

TEST(ObjectWriterDispatch, ClassNumbersAreFoundWithoutRegardToCase) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  std::int16_t number = 0;
  for (DxfClass& c : document.classes.classes) {
    if (c.dxf_name != "SCALE") continue;
    c.dxf_name = "scale";
    number = c.class_number;
  }
  ASSERT_GE(number, 500);
  Scale scale;
  scale.common.handle = 0x9100;
  scale.name = "1:2";
  document.objects.insert(0x9100, CadObject(scale));
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  write_object_record(writer, *document.objects.find(0x9100));
  EXPECT_EQ(writer.class_counts, (ClassInstanceCounts{{static_cast<std::uint16_t>(number), 1}}));
  EXPECT_TRUE(has_output_record(writer, 0x9100));
}

// A raw-only object is written from its bytes for its own release only, and
// references to it are refused otherwise.
TEST(ObjectWriterDispatch, RawOnlyObjectsNeedTheirRelease) {
  struct Case {
    const char* name;
    DwgVersion output;
    std::string record_name;
    bool referable;
    bool framed;
  };
  const Case cases[] = {
      {"same release", DwgVersion::AC1027, "ACME_THING", true, true},
      {"later release", DwgVersion::AC1032, "ACME_THING", false, false},
      {"numbered placeholder kinds", DwgVersion::AC1027, "DWG_OBJ_105", false, true},
  };
  const Bytes bytes = {0x01, 0x02, 0x03};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    document.version = c.output;
    PreservedRecord record;
    record.common.handle = 0x9200;
    record.record_name = c.record_name;
    record.dwg_data = bytes;
    record.dwg_version = static_cast<std::uint8_t>(DwgVersion::AC1027);
    document.objects.insert(0x9200, CadObject(record));
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    EXPECT_EQ(has_output_record(writer, 0x9200), c.referable);
    write_object_record(writer, *document.objects.find(0x9200));
    EXPECT_EQ(!writer.output.empty(), c.framed);
    if (c.framed) {
      EXPECT_EQ(single_record_data(writer), bytes);
    }
  }
}

// Before AC1021 a MATERIAL of a drawing not read from that release is
// written, but nothing may refer to it.
TEST(ObjectWriterDispatch, MaterialReferencesNeedTheSourceRelease) {
  for (DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    Material material;
    material.common.handle = 0x9300;
    material.name = "Steel";
    document.objects.insert(0x9300, CadObject(material));
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    EXPECT_EQ(has_output_record(writer, 0x9300), version == DwgVersion::AC1021);
    write_object_record(writer, *document.objects.find(0x9300));
    EXPECT_FALSE(writer.output.empty());
  }
}

// Whether a handle may be referred to: a TABLECONTENT only with content, an
// unknown entity only with record bytes of the output release (or of any
// release), and a handle that names nothing never.
TEST(ObjectWriterDispatch, ReferableRecordsNeedSomethingToWrite) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1027;
  TableContent empty;
  empty.common.handle = 0x9400;
  document.objects.insert(0x9400, CadObject(empty));
  TableContent filled = empty;
  filled.common.handle = 0x9401;
  filled.content.emplace();
  document.objects.insert(0x9401, CadObject(filled));
  const auto unknown = [&document](std::uint8_t source_version, bool bytes) {
    UnknownEntity entity = UnknownEntity::make("ACME_SHAPE");
    if (bytes) entity.raw_dwg_record = std::vector<std::uint8_t>{1, 2, 3};
    entity.source_version = source_version;
    return document.add_entity(CadEntity(entity)).value();
  };
  const std::uint64_t same = unknown(static_cast<std::uint8_t>(DwgVersion::AC1027), true);
  const std::uint64_t other = unknown(static_cast<std::uint8_t>(DwgVersion::AC1018), true);
  const std::uint64_t any = unknown(255, true);
  const std::uint64_t bare = unknown(255, false);
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  const DwgObjectWriter writer = std::move(made).value();
  EXPECT_FALSE(has_output_record(writer, 0x9400));
  EXPECT_TRUE(has_output_record(writer, 0x9401));
  EXPECT_TRUE(has_output_record(writer, same));
  EXPECT_FALSE(has_output_record(writer, other));
  EXPECT_TRUE(has_output_record(writer, any));
  EXPECT_FALSE(has_output_record(writer, bare));
  EXPECT_FALSE(has_output_record(writer, 0xFFFFF));
}

// Every modelled entity kind may be referred to (a dictionary entry, a
// reference of another record): only an entity kept as raw data of an
// unsupported type depends on its bytes. A drawing's own new entities, with no
// source record to copy, count too.
TEST(ObjectWriterDispatch, ModelledEntitiesAreReferable) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  struct Case {
    const char* name;
    CadEntity entity;
  };
  const Case cases[] = {
      {"line", CadEntity(Line{})},
      {"hatch", CadEntity(Hatch{})},
      {"viewport", CadEntity(Viewport::new_default())},
      {"multileader", CadEntity(MultiLeader{})},
      {"raster image", CadEntity(RasterImage{})},
      {"wipeout", CadEntity(Wipeout{})},
      {"underlay", CadEntity(Underlay{})},
      {"light", CadEntity(Light{})},
  };
  std::vector<std::uint64_t> handles;
  for (const Case& c : cases) {
    auto added = document.add_entity(c.entity);
    ASSERT_TRUE(added.ok()) << c.name;
    handles.push_back(added.value());
  }
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  const DwgObjectWriter writer = std::move(made).value();
  for (std::size_t i = 0; i < handles.size(); ++i) {
    EXPECT_TRUE(has_output_record(writer, handles[i])) << cases[i].name;
  }
}

// A FIELD of a document without the FIELD class writes no record and is
// refused as a reference; with the class, found whatever its letter case,
// it is written and may be referred to.
TEST(ObjectWriterDispatch, FieldNeedsItsClassToBeReferable) {
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    CadDocument document = new_document();
    document.version = DwgVersion::AC1018;
    ASSERT_FALSE(document.classes.contains("FIELD"));
    if (registered) insert_class(document.classes, DxfClass::make("field", "AcDbField"));
    Field field;
    field.common.handle = 0x9500;
    field.evaluator_id = "_text";
    document.objects.insert(0x9500, CadObject(field));
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    EXPECT_EQ(has_output_record(writer, 0x9500), registered);
    write_object_record(writer, *document.objects.find(0x9500));
    EXPECT_EQ(!writer.output.empty(), registered);
  }
}

}  // namespace
}  // namespace kestrand
