// The retention over the sample drawings: what it keeps is consistent with
// the drawing, it never takes an entity's handle, and a second run keeps the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "retention_fixture.h"
#include "vorn/base/file.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"

namespace vorn::io::testing {
namespace {

// Each file is read twice from the same bytes, once by the importer for the drawing and once as
// raw tags for the sections that retention takes its content from.
TEST(RetainSamples, KeptContentIsConsistentWithTheDrawing) {
  const std::filesystem::path root = VORN_TESTDATA_DIR;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no test drawings";
  std::size_t files = 0, with_objects = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || ascii_lower(entry.path().extension().string()) != ".dxf") continue;
    if (entry.file_size() > 2'000'000) continue;  // keep the sanitizer run short
    auto bytes = read_file_bounded(entry.path(), 2'000'000);
    ASSERT_TRUE(bytes.ok());
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto opened = import_dxf(data);
    // A drawing the importer refuses is passed over and not counted in files; once it imports, its
    // tags must read too.
    if (!opened.ok()) continue;
    doc::Drawing drawing = std::move(opened).value();
    auto tags = dxf::read_dxf_tags(data, 50'000'000);
    ASSERT_TRUE(tags.ok()) << entry.path();
    const auto sections = dxf::index_sections(*tags);
    ++files;

    retain_unmodelled(sections, drawing);
    // Shared ownership keeps the first result alive for the comparison at the end, even if the
    // second run puts another part in drawing.objects.
    const std::shared_ptr<const doc::ObjectsPart> first = drawing.objects;
    std::unordered_set<std::uint64_t> entity_handles;
    for_each_drawing_entity(drawing, [&](const doc::Entity& e) { entity_handles.insert(e.handle.value); });
    std::unordered_set<std::uint64_t> kept;
    for (const doc::KeptObject& o : first->kept_objects) {
      EXPECT_NE(o.handle.value, 0u) << entry.path();
      // insert gives false in second when the handle is already in the set, so a handle kept twice
      // fails here.
      EXPECT_TRUE(kept.insert(o.handle.value).second) << entry.path() << " keeps " << doc::hex_text(o.handle) << " twice";
      EXPECT_EQ(entity_handles.count(o.handle.value), 0u) << entry.path();
    }
    for (const auto& [handle, name] : first->records_by_handle)
      EXPECT_EQ(entity_handles.count(handle.value), 0u) << entry.path();
    // Taken after retention, so a new handle must clear the kept records as well as the entities.
    const doc::Handle next = drawing.allocate_handle();
    EXPECT_EQ(first->records_by_handle.count(next), 0u) << entry.path();
    EXPECT_EQ(entity_handles.count(next.value), 0u) << entry.path();
    with_objects += first->kept_objects.empty() ? 0 : 1;

    retain_unmodelled(sections, drawing);
    // Compares the contents, not the pointers, and does so after a handle was allocated in
    // between.
    EXPECT_TRUE(*drawing.objects == *first) << entry.path();
  }
  // Without this, a folder where no DXF file imports would pass with nothing checked.
  EXPECT_GT(files, 0u);
  std::printf("%zu files, %zu with kept objects\n", files, with_objects);
}

}  // namespace
}  // namespace vorn::io::testing
