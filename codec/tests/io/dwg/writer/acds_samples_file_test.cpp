// Sample drawings of AC1027 and AC1032 written back as both releases: every
// solid and region keeps its modeler data through the data-storage section,
// and a drawing written as its own release gets its container back unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"

namespace kestrand {
namespace {

// Reads an entity's modeler data whether it is a solid or a region, and gives null for other
// kinds. The test applies it to the source entities and again to those read back, matched by
// handle, so a record that returns as another kind shows up as null. The pointer aims into the
// entity, so it must not outlive the document holding it.
const AcisData* solid_or_region_acis(const CadEntity& entity) {
  if (const Solid3D* solid = entity.get_if<Solid3D>()) return &solid->acis;
  if (const Region* region = entity.get_if<Region>()) return &region->acis;
  return nullptr;
}

TEST(AcdsSampleFiles, SolidsAndRegionsKeepTheirModelerData) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  struct Case {
    const char* name;
    DwgVersion release;
  };
  for (const Case& sample : {Case{"example_2013.dwg", DwgVersion::AC1027}, Case{"example_2018.dwg", DwgVersion::AC1032}}) {
    SCOPED_TRACE(sample.name);
    const std::filesystem::path path = root / "libredwg" / "test" / "test-data" / sample.name;
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::vector<std::uint8_t> bytes = sample_file_bytes(path);
    std::optional<CadDocument> source = read_sample_document(bytes);
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->preserved_file_data);
    // Keyed by handle, with pointers borrowed from the entities of source, which therefore has to
    // stay alive and unchanged through both passes below.
    std::map<std::uint64_t, const AcisData*> modeled;
    for (const SharedEntity& shared : source->entities) {
      const AcisData* acis = solid_or_region_acis(*shared);
      if (acis != nullptr && !acis->is_empty()) modeled[shared->common().handle] = acis;
    }
    // With an empty map the comparison loop would never run and the test would pass without
    // checking any modeler data.
    ASSERT_FALSE(modeled.empty());
    for (const DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      // A fresh copy for each pass keeps the release set here out of source, the baseline for
      // both.
      CadDocument document = *source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      const std::optional<CadDocument> back = read_sample_document(written.value());
      ASSERT_TRUE(back);
      for (const auto& [handle, acis] : modeled) {
        const CadEntity* entity = back->entity(handle);
        ASSERT_NE(entity, nullptr) << std::hex << handle;
        const AcisData* again = solid_or_region_acis(*entity);
        ASSERT_NE(again, nullptr) << std::hex << handle;
        EXPECT_EQ(again->sab_data, acis->sab_data) << std::hex << handle;
        EXPECT_EQ(again->sat_text, acis->sat_text) << std::hex << handle;
      }
      ASSERT_TRUE(back->preserved_file_data);
      // For example_2013.dwg the bytes are compared in the AC1027 pass only; the AC1032 pass just
      // requires a container to be present.
      if (version == sample.release) {
        EXPECT_EQ(back->preserved_file_data->bytes, source->preserved_file_data->bytes);
      }
    }
  }
}

}  // namespace
}  // namespace kestrand
