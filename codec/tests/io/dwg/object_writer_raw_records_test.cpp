// The preserved raw records of the DWG object writer: which records the
// exclusion tokens name, how owners and owned entities are excluded together,
// and what is written and reported.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {
namespace {

// Sets (or removes) an environment variable for the lifetime of the guard.
class RawEnvironmentGuard {
 public:
  RawEnvironmentGuard(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~RawEnvironmentGuard() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  RawEnvironmentGuard(const RawEnvironmentGuard&) = delete;
  RawEnvironmentGuard& operator=(const RawEnvironmentGuard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

constexpr std::uint64_t kRawHatch = 0x100;
constexpr std::uint64_t kRawVariable = 0x101;
constexpr std::uint64_t kRawInsert = 0x102;
constexpr std::uint64_t kRawAttribute = 0x103;
constexpr std::uint64_t kRawOtherAttribute = 0x104;
constexpr std::uint64_t kRawControl = 0x105;

void preserve(CadDocument& document, std::uint64_t handle, std::int16_t type, DwgVersion version) {
  auto record = std::make_shared<SourceRecord>();
  record->data = {static_cast<std::uint8_t>(handle), 0x5A};
  record->version = static_cast<std::uint8_t>(version);
  document.raw_records[handle] = RawRecordEntry{type, record};
}

// The class number of DICTIONARYVAR, whose name the document is given in
// lower case.
std::int16_t variable_class_number(CadDocument& document) {
  for (DxfClass& c : document.classes.classes) {
    if (c.dxf_name == "DICTIONARYVAR") {
      c.dxf_name = "dictionaryvar";
      return c.class_number;
    }
  }
  ADD_FAILURE() << "no DICTIONARYVAR class";
  return 0;
}

CadDocument preserved_document(DwgVersion source) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const std::int16_t variable = variable_class_number(document);
  preserve(document, kRawHatch, 78, source);
  preserve(document, kRawVariable, variable, source);
  preserve(document, kRawInsert, 7, source);
  preserve(document, kRawAttribute, 2, source);
  preserve(document, kRawOtherAttribute, 2, source);
  preserve(document, kRawControl, 48, source);
  document.child_owners[kRawAttribute] = kRawInsert;
  document.child_owners[kRawOtherAttribute] = kRawInsert;
  return document;
}

struct RawRun {
  std::vector<std::uint64_t> excluded;
  std::vector<std::uint64_t> written;
  std::string report;
};

RawRun run_raw_step(const CadDocument& document, std::optional<std::string> exclude) {
  const RawEnvironmentGuard all("KESTRAND_RAW_ALL", std::string());
  const RawEnvironmentGuard tokens("KESTRAND_RAW_EXCLUDE", std::move(exclude));
  auto made = new_object_writer(document);
  EXPECT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  ::testing::internal::CaptureStderr();
  write_preserved_raw_records(writer);
  RawRun run;
  run.report = ::testing::internal::GetCapturedStderr();
  if (writer.raw_exclusion) run.excluded.assign(writer.raw_exclusion->begin(), writer.raw_exclusion->end());
  std::sort(run.excluded.begin(), run.excluded.end());
  for (const auto& [handle, offset] : writer.handle_offsets) run.written.push_back(handle);
  return run;
}

TEST(ObjectWriterRawRecords, TokensNameRecordsByCodeCategoryAndClass) {
  struct Case {
    std::string exclude;
    std::vector<std::uint64_t> excluded;
  };
  CadDocument numbered = new_document();
  const std::string variable_code = std::to_string(variable_class_number(numbered));
  const Case cases[] = {
      {"78", {kRawHatch}},
      {"HATCH", {}},
      {"entities", {kRawHatch, kRawInsert, kRawAttribute, kRawOtherAttribute}},
      {"DICTIONARYVAR", {kRawVariable}},
      {" Objects ,, 48", {kRawVariable, kRawControl}},
      {"TABLES", {kRawControl}},
      {variable_code, {kRawVariable}},
      // An excluded attribute takes its owner and the owner's other attributes.
      {"\xC2\xA0" "2", {kRawInsert, kRawAttribute, kRawOtherAttribute}},
      {"7", {kRawInsert, kRawAttribute, kRawOtherAttribute}},
  };
  const CadDocument document = preserved_document(DwgVersion::AC1018);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exclude);
    const RawRun run = run_raw_step(document, c.exclude);
    EXPECT_EQ(run.excluded, c.excluded);
    std::vector<std::uint64_t> expected_written;
    for (std::uint64_t handle : {kRawHatch, kRawVariable, kRawInsert, kRawAttribute, kRawOtherAttribute, kRawControl}) {
      if (std::find(c.excluded.begin(), c.excluded.end(), handle) == c.excluded.end()) {
        expected_written.push_back(handle);
      }
    }
    EXPECT_EQ(run.written, expected_written);
  }
}

// Fixed codes outside the entity and table ranges, and class numbers the
// class list does not hold, are objects.
TEST(ObjectWriterRawRecords, OtherCodesAreObjects) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  preserve(document, 0x200, 42, DwgVersion::AC1018);    // DICTIONARY
  preserve(document, 0x201, 72, DwgVersion::AC1018);    // GROUP
  preserve(document, 0x202, 1999, DwgVersion::AC1018);  // no class of that number
  preserve(document, 0x203, 1, DwgVersion::AC1018);     // TEXT
  for (const auto& [token, excluded] : std::vector<std::pair<std::string, std::vector<std::uint64_t>>>{
           {"OBJECTS", {0x200, 0x201, 0x202}}, {"ENTITIES", {0x203}}, {"TABLES", {}}, {"1999", {0x202}}}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(run_raw_step(document, token).excluded, excluded);
  }
}

// The ends of each range of codes: 1-41, 43-47, 74, 77, 78, 498 and -28 to -1
// are entities, 48-71 tables, a class of 500 or above takes its class's kind,
// and every code next to those ranges is an object.
TEST(ObjectWriterRawRecords, EachCodeRangeEndsWhereItsListEnds) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  DxfClass entity_class;
  entity_class.dxf_name = "VORN_SHAPE";
  entity_class.class_number = 900;
  entity_class.is_an_entity = true;
  document.classes.push_class(entity_class);
  DxfClass object_class;
  object_class.dxf_name = "VORN_NOTE";
  object_class.class_number = 901;
  document.classes.push_class(object_class);
  const std::pair<std::int16_t, const char*> codes[] = {
      {41, "ENTITIES"},  {42, "OBJECTS"},  {43, "ENTITIES"}, {47, "ENTITIES"}, {48, "TABLES"},
      {71, "TABLES"},    {72, "OBJECTS"},  {73, "OBJECTS"},  {74, "ENTITIES"}, {75, "OBJECTS"},
      {77, "ENTITIES"},  {79, "OBJECTS"},  {497, "OBJECTS"}, {498, "ENTITIES"}, {499, "OBJECTS"},
      {-1, "ENTITIES"},  {-28, "ENTITIES"}, {-29, "OBJECTS"}, {900, "ENTITIES"}, {901, "OBJECTS"},
  };
  std::uint64_t handle = 0x300;
  std::map<std::string, std::vector<std::uint64_t>> expected;
  for (const auto& [code, category] : codes) {
    preserve(document, handle, code, DwgVersion::AC1018);
    expected[category].push_back(handle);
    ++handle;
  }
  for (const char* category : {"ENTITIES", "TABLES", "OBJECTS"}) {
    SCOPED_TRACE(category);
    EXPECT_EQ(run_raw_step(document, category).excluded, expected[category]);
  }
  // A class code answers to its class's name as well.
  EXPECT_EQ(run_raw_step(document, "vorn_shape").excluded, (std::vector<std::uint64_t>{0x300 + 18}));
}

// From AC1027 a raw record of a modeler entity brings the entity's ACIS data
// into the data-storage queue; other entities and older releases do not.
TEST(ObjectWriterRawRecords, ModelerEntitiesQueueTheirDataFromAC1027) {
  const auto modeler = [](CadEntity entity, std::uint64_t handle, std::uint8_t tag) {
    AcisData data;
    data.is_binary = true;
    data.sab_data = {tag, 0x11, 0x22};
    if (Solid3D* solid = entity.get_if<Solid3D>()) solid->acis = data;
    if (Region* region = entity.get_if<Region>()) region->acis = data;
    if (Body* body = entity.get_if<Body>()) body->acis = data;
    if (Surface* surface = entity.get_if<Surface>()) surface->acis = data;
    entity.common_mut().handle = handle;
    return entity;
  };
  for (const DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    document.push_entity(modeler(CadEntity(Solid3D{}), 0x300, 1));
    document.push_entity(modeler(CadEntity(Region{}), 0x301, 2));
    document.push_entity(modeler(CadEntity(Body{}), 0x302, 3));
    document.push_entity(modeler(CadEntity(Surface{}), 0x303, 4));
    Line line;
    line.common.handle = 0x304;
    document.push_entity(line);
    for (std::uint64_t handle = 0x300; handle <= 0x305; ++handle) preserve(document, handle, 1, version);
    const RawEnvironmentGuard all("KESTRAND_RAW_ALL", std::string());
    const RawEnvironmentGuard tokens("KESTRAND_RAW_EXCLUDE", std::nullopt);
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    ::testing::internal::CaptureStderr();
    write_preserved_raw_records(writer);
    (void)::testing::internal::GetCapturedStderr();
    std::vector<std::uint64_t> queued;
    for (const ModelerDataEntry& entry : writer.modeler_data) queued.push_back(entry.handle);
    const bool from_ac1027 = version != DwgVersion::AC1024;
    EXPECT_EQ(queued, from_ac1027 ? (std::vector<std::uint64_t>{0x300, 0x301, 0x302, 0x303})
                                  : std::vector<std::uint64_t>{});
    if (from_ac1027) {
      EXPECT_EQ(writer.modeler_data.at(1).bytes, (std::vector<std::uint8_t>{2, 0x11, 0x22}));
    }
  }
}

// From AC1024 a record's frame names the size of its handle stream: a raw
// record is framed as its size (MS, two bytes for 2), its kept handle-stream
// bit count (MC, one byte for 9) and its bytes; before AC1024 the frame has
// no such count.
TEST(ObjectWriterRawRecords, FrameCarriesTheKeptHandleStreamSizeFromAC1024) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    auto record = std::make_shared<SourceRecord>();
    record->data = {0x00, 0x5A};
    record->version = static_cast<std::uint8_t>(version);
    record->handle_stream_bits = 9;
    document.raw_records[0x300] = RawRecordEntry{1, record};
    const RawEnvironmentGuard all("KESTRAND_RAW_ALL", std::string());
    const RawEnvironmentGuard tokens("KESTRAND_RAW_EXCLUDE", std::nullopt);
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    ::testing::internal::CaptureStderr();
    write_preserved_raw_records(writer);
    (void)::testing::internal::GetCapturedStderr();
    ASSERT_EQ(writer.handle_offsets.size(), 1u);
    const std::size_t at = static_cast<std::size_t>(writer.handle_offsets.begin()->second);
    const std::vector<std::uint8_t> frame =
        version >= DwgVersion::AC1024 ? std::vector<std::uint8_t>{0x02, 0x00, 0x09, 0x00, 0x5A}
                                      : std::vector<std::uint8_t>{0x02, 0x00, 0x00, 0x5A};
    ASSERT_GE(writer.output.size(), at + frame.size());
    const auto start = writer.output.begin() + static_cast<std::ptrdiff_t>(at);
    EXPECT_EQ(std::vector<std::uint8_t>(start, start + static_cast<std::ptrdiff_t>(frame.size())), frame);
  }
}

TEST(ObjectWriterRawRecords, ReportLineAndVersionSkips) {
  const RawRun same = run_raw_step(preserved_document(DwgVersion::AC1018), std::string(" hatch ,, Objects"));
  EXPECT_EQ(same.report,
            "[kestrand raw-all] registered=5 excluded=1 version-skipped=0 exclude=[\"HATCH\", \"OBJECTS\"]\n");

  const RawRun other = run_raw_step(preserved_document(DwgVersion::AC1015), std::nullopt);
  EXPECT_EQ(other.report, "[kestrand raw-all] registered=0 excluded=0 version-skipped=6 exclude=[]\n");
  EXPECT_TRUE(other.written.empty());
  // Records of another release take no part in the exclusion set either, so
  // a token that names them excludes nothing.
  const RawRun other_named =
      run_raw_step(preserved_document(DwgVersion::AC1015), std::string("ENTITIES,TABLES"));
  EXPECT_TRUE(other_named.excluded.empty());
  EXPECT_TRUE(other_named.written.empty());

  CadDocument empty = new_document();
  empty.version = DwgVersion::AC1018;
  const RawRun nothing = run_raw_step(empty, std::string("78"));
  EXPECT_EQ(nothing.report, "");
}

// Class numbers start at 500: a record of code 500 takes its class's kind and
// name.
TEST(ObjectWriterRawRecords, TheFirstClassNumberIsAClassCode) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  DxfClass first;
  first.dxf_name = "VORN_FIRST";
  first.class_number = 500;
  first.is_an_entity = true;
  document.classes.classes.insert(document.classes.classes.begin(), first);
  preserve(document, 0x300, 500, DwgVersion::AC1018);
  for (const char* token : {"VORN_FIRST", "ENTITIES", "500"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(run_raw_step(document, std::string(token)).excluded, (std::vector<std::uint64_t>{0x300}));
  }
  EXPECT_TRUE(run_raw_step(document, std::string("OBJECTS")).excluded.empty());
}

// Many preserved records of many application classes, named by the classes
// of their numbers from the last class back: a token names the records of
// the first class of a number (not a later class repeating it), and naming
// every record stays linear in records and classes.
TEST(ObjectWriterRawRecords, ManyRecordsOfManyClassesAreNamedInLinearTime) {
  constexpr int kClasses = 30'000;
  constexpr int kRecordsPerClass = 4;
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const int base = 500 + static_cast<int>(document.classes.classes.size());
  for (int i = 0; i < kClasses; ++i) {
    DxfClass entry;
    entry.dxf_name = fmt::format("Vorn_C{}", i);
    entry.class_number = static_cast<std::int16_t>(base + i);
    document.classes.push_class(std::move(entry));
  }
  DxfClass repeat;
  repeat.dxf_name = "VORN_REPEAT";
  repeat.class_number = static_cast<std::int16_t>(base + 7);
  document.classes.push_class(repeat);
  std::uint64_t handle = 0x1000;
  std::vector<std::uint64_t> of_class_seven;
  for (int r = 0; r < kRecordsPerClass; ++r) {
    for (int i = kClasses - 1; i >= 0; --i) {
      preserve(document, handle, static_cast<std::int16_t>(base + i), DwgVersion::AC1018);
      if (i == 7) of_class_seven.push_back(handle);
      ++handle;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const RawRun seven = run_raw_step(document, std::string("vorn_c7"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.5);
  EXPECT_EQ(seven.excluded, of_class_seven);
  EXPECT_EQ(seven.written.size(), static_cast<std::size_t>(kClasses * kRecordsPerClass) - of_class_seven.size());
  EXPECT_TRUE(run_raw_step(document, std::string("VORN_REPEAT")).excluded.empty());
}

}  // namespace
}  // namespace kestrand
