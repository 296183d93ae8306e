// Whole files written from sample drawings and read back by the DWG reader:
// the tables, modeler entities and surfaces come back one for one in every
// file layout, with their inline ACIS data up to AC1024.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/version_class.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"

namespace kestrand {
namespace {

bool is_written_kind(EntityKind kind) {
  return kind == EntityKind::TableEntity || kind == EntityKind::Solid3D || kind == EntityKind::Region ||
         kind == EntityKind::Body || kind == EntityKind::Surface;
}

const AcisData* acis_of_entity(const CadEntity& entity) {
  if (const Solid3D* solid = entity.get_if<Solid3D>()) return &solid->acis;
  if (const Region* region = entity.get_if<Region>()) return &region->acis;
  if (const Surface* surface = entity.get_if<Surface>()) return &surface->acis;
  return nullptr;
}

TEST(WrittenKindsFile, TablesSolidsAndSurfacesComeBackInEveryLayout) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_2018.dwg", "2004/Surface.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = root / "libredwg" / "test" / "test-data" / name;
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::vector<std::uint8_t> bytes = sample_file_bytes(path);
    std::optional<CadDocument> source = read_sample_document(bytes);
    ASSERT_TRUE(source);
    std::map<std::uint64_t, EntityKind> kinds;
    for (const SharedEntity& shared : source->entities) {
      if (is_written_kind(shared->kind())) kinds[shared->common().handle] = shared->kind();
    }
    ASSERT_FALSE(kinds.empty());
    for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      CadDocument document = *source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      const std::optional<CadDocument> back = read_sample_document(written.value());
      ASSERT_TRUE(back);
      for (const auto& [handle, kind] : kinds) {
        const CadEntity* entity = back->entity(handle);
        ASSERT_NE(entity, nullptr) << std::hex << handle;
        EXPECT_EQ(entity->kind(), kind) << std::hex << handle;
        const AcisData* original = acis_of_entity(*source->entity(handle));
        const AcisData* again = acis_of_entity(*entity);
        // From AC1027 the ACIS data leaves the record for the data-storage
        // section, which the object writer's queue feeds.
        const bool inline_acis = !version_at_least(version, DwgVersion::AC1027);
        if (inline_acis && original != nullptr && again != nullptr && !original->is_empty()) {
          EXPECT_FALSE(again->is_empty()) << std::hex << handle;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestrand
