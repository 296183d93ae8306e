// Whole files of the paged releases (AC1018 to AC1032) written
// by write_dwg_file and read back through the DWG reader: header values,
// tables, layouts, entity kinds and handles come back; the bytes do not depend
// on the run or on the number of worker threads.
#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The new-document and sample tests both loop over this list, so a release added here is written
// and read back by both.
constexpr DwgVersion kPagedTargets[] = {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                        DwgVersion::AC1027, DwgVersion::AC1032};

// Callers check ok() on the result before value(), since a failed read carries an error in place
// of a document.
CadResult<DwgReadResult> read_paged_back(const Bytes& bytes) {
  DwgReadOptions options;
  options.input = bytes;
  return read_dwg_file_entry(options);
}

// Names come out in the table's own iteration order, so comparing two results checks order as well
// as content. The name is taken from the stored entry, not from the key it is filed under.
template <class T>
std::vector<std::string> paged_table_names(const Table<T>& table) {
  std::vector<std::string> names;
  for (const auto& entry : table) names.push_back(entry.second.name);
  return names;
}

// Walking the handles in sorted order makes the list independent of how the objects are stored.
// Objects that are not layouts give null from find_as and are passed over.
std::vector<std::string> paged_layout_names(const CadDocument& document) {
  std::vector<std::string> names;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    if (const Layout* layout = document.objects.find_as<Layout>(handle)) names.push_back(layout->name);
  }
  return names;
}

// Entities per kind and the set of their handles, for the kinds the object
// writer encodes so far (block frames left out).
struct EntitySummary {
  std::map<std::string, int> kinds;
  // A set, so a handle met twice counts once; the number of entities has to be read from kinds.
  std::set<std::uint64_t> handles;
};

// Kinds outside the list are ignored on both sides of a comparison, so losing one of them does not
// show here. The tests check records_skipped beside it for records the reader passed over.
EntitySummary summarise_entities(const CadDocument& document) {
  static const std::set<std::string> kEncodedKinds = {
      "LINE",  "ARC",      "CIRCLE",     "POINT",    "SOLID", "3DFACE", "ELLIPSE", "SPLINE", "RAY",
      "XLINE", "MLINE",    "TOLERANCE",  "LWPOLYLINE", "POLYLINE", "TEXT", "INSERT", "ATTDEF", "MTEXT"};
  EntitySummary summary;
  for (const SharedEntity& entity : document.entities) {
    // The null test comes first because the name look-up dereferences the entity.
    if (!entity || !kEncodedKinds.contains(std::string(entity_type_name(*entity)))) continue;
    ++summary.kinds[std::string(entity_type_name(*entity))];
    summary.handles.insert(entity->common().handle);
  }
  return summary;
}

TEST(PagedDwgWriter, NewDocumentReadsBackInEveryPagedRelease) {
  for (const DwgVersion version : kPagedTargets) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    // 2.5, 420 and 297 are exact in binary floating point, so the values read back can be compared
    // with EXPECT_EQ and no tolerance.
    document.header.ltscale = 2.5;
    document.header.limmax = {420.0, 297.0};
    // Kept in the template section and in the preview section of the file.
    document.header.measurement = 1;
    // Only the bytes are compared after reading; the second member is not checked.
    document.preview = PreviewImage{{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x42}, 6};
    Line line;
    line.end = {10.0, 5.0, 0.0};
    ASSERT_TRUE(document.add_entity(line).ok());
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    const Bytes& file = written.value();
    auto read = read_paged_back(file);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const CadDocument& back = read.value().document;
    EXPECT_EQ(back.version, version);
    EXPECT_EQ(read.value().report.records_skipped, 0u);
    EXPECT_EQ(back.header.ltscale, 2.5);
    EXPECT_EQ(back.header.limmax, document.header.limmax);
    EXPECT_EQ(back.header.measurement, 1);
    ASSERT_TRUE(back.preview.has_value());
    EXPECT_EQ(back.preview->bytes, document.preview->bytes);
    // The header's handle is compared with the handle of the layer table itself, which ties the
    // two together across the round trip.
    EXPECT_EQ(back.header.layer_control_handle, document.layers.handle);
    EXPECT_EQ(paged_table_names(back.layers), paged_table_names(document.layers));
    EXPECT_EQ(paged_layout_names(back), paged_layout_names(document));
    EXPECT_EQ(summarise_entities(back).kinds, summarise_entities(document).kinds);
  }
}

TEST(PagedDwgWriter, FileHeaderCarriesTheReleaseMaintenanceVersion) {
  const std::pair<DwgVersion, std::uint8_t> cases[] = {
      {DwgVersion::AC1018, 0}, {DwgVersion::AC1024, 30}, {DwgVersion::AC1027, 29}, {DwgVersion::AC1032, 4}};
  for (const auto& [version, maintenance] : cases) {
    CadDocument document = new_document();
    document.version = version;
    // 7 differs from each expected value below, so a writer that passed the document's own number
    // through would fail in every case.
    document.maintenance_version = 7;  // not used by these releases
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    // The same number is expected at two offsets of the file header, 0x0B and 0x12.
    EXPECT_EQ(written.value()[0x0B], maintenance);
    EXPECT_EQ(written.value()[0x12], maintenance);
  }
}

// A drawing large enough for the parallel entity chunks, with 2-D polylines
// whose vertices take new handles inside the chunks.
CadDocument many_entities(DwgVersion version) {
  CadDocument document = new_document();
  document.version = version;
  for (int i = 0; i < 3000; ++i) {
    // i = 0, 3, ... 2997 gives 1000 polylines, and the other 2000 entities are lines; the thread
    // count test relies on the 1000.
    if (i % 3 == 0) {
      Polyline2D polyline;
      polyline.vertices.resize(3);
      polyline.vertices[1].location = {static_cast<double>(i), 1.0, 0.0};
      polyline.vertices[2].location = {static_cast<double>(i), 2.0, 0.0};
      // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void and
      // this one returns the document.
      EXPECT_TRUE(document.add_entity(polyline).ok());
    } else {
      Line line;
      line.start = {static_cast<double>(i), 0.0, 0.0};
      line.end = {static_cast<double>(i), 7.0, 0.0};
      EXPECT_TRUE(document.add_entity(line).ok());
    }
  }
  return document;
}

TEST(PagedDwgWriter, SameBytesOnEveryRunAndThreadCount) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
  SCOPED_TRACE(static_cast<int>(version));
  const CadDocument document = many_entities(version);
  // Parallel work started inside execute() stays in this arena, so the argument caps the number of
  // threads that write the file. All three writes share one const document, which leaves the
  // schedule as the only difference.
  auto write_with = [&](int threads) {
    oneapi::tbb::task_arena arena(threads);
    return arena.execute([&] { return write_dwg_file(document); });
  };
  auto one = write_with(1);
  auto eight = write_with(8);
  auto again = write_with(8);
  ASSERT_TRUE(one.ok()) << one.error().message();
  ASSERT_TRUE(eight.ok() && again.ok());
  // One against eight threads shows a dependence on the thread count; eight against eight shows
  // one that varies between runs.
  EXPECT_EQ(one.value(), eight.value());
  EXPECT_EQ(eight.value(), again.value());
  auto read = read_paged_back(eight.value());
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read.value().report.records_skipped, 0u);
  const EntitySummary back = summarise_entities(read.value().document);
  EXPECT_EQ(back.kinds, summarise_entities(document).kinds);
  // Equal summaries could both lack polylines, so the count is pinned as well. at() throws if the
  // kind is absent, which also fails the test.
  EXPECT_EQ(back.kinds.at("POLYLINE"), 1000);
  }
}

TEST(PagedDwgWriter, SampleDrawingsReadBackInEveryPagedRelease) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2010.dwg",
                           "example_2013.dwg", "example_2018.dwg"}) {
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto original = read_paged_back(source);
    ASSERT_TRUE(original.ok()) << name << ": " << original.error().message();
    for (const DwgVersion version : kPagedTargets) {
      SCOPED_TRACE(std::string(name) + " as " + std::to_string(static_cast<int>(version)));
      // Each target starts from a new copy of the drawing as first read, so one conversion cannot
      // affect the next. Six samples by five releases make thirty conversions.
      CadDocument document = original.value().document;
      document.version = version;
      auto written = write_dwg_file(document);
      // A fatal failure leaves the whole test, so the remaining releases and samples are not
      // tried.
      ASSERT_TRUE(written.ok()) << written.error().message();
      auto read = read_paged_back(written.value());
      ASSERT_TRUE(read.ok()) << read.error().message();
      EXPECT_EQ(read.value().report.records_skipped, 0u);
      const CadDocument& back = read.value().document;
      EXPECT_EQ(back.version, version);
      EXPECT_EQ(paged_table_names(back.layers), paged_table_names(document.layers));
      EXPECT_EQ(paged_table_names(back.line_types), paged_table_names(document.line_types));
      EXPECT_EQ(paged_table_names(back.text_styles), paged_table_names(document.text_styles));
      EXPECT_EQ(paged_table_names(back.block_records), paged_table_names(document.block_records));
      EXPECT_EQ(paged_layout_names(back), paged_layout_names(document));
      // The baseline is the document handed to the writer, not the sample's raw bytes.
      const EntitySummary before = summarise_entities(document);
      const EntitySummary after = summarise_entities(back);
      EXPECT_EQ(after.kinds, before.kinds);
      // Equal counts would still pass if entities were renumbered; comparing the handle sets
      // requires the listed kinds to keep their handles.
      EXPECT_EQ(after.handles, before.handles);
    }
  }
}

}  // namespace
}  // namespace kestrand
