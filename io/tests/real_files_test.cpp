// The one sweep of the import over the sample drawings: every DXF, SVG and
// SVGZ file opens through the single entry or fails with a sentence, and for
// the DXF files the retention of unmodelled content is consistent with the
// drawing (it never takes an entity's handle, and a second run keeps the same).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "dxf/retention/retention_fixture.h"
#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io::testing {
namespace {

// Keeps the sanitizer run short.
constexpr std::uint64_t kOpenLimit = 8'000'000;
constexpr std::uint64_t kRetentionLimit = 2'000'000;

void check_retention(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                     doc::Drawing drawing, std::size_t& with_objects) {
  auto tags = dxf::read_dxf_tags(data, 50'000'000);
  ASSERT_TRUE(tags.ok()) << path;
  const auto sections = dxf::index_sections(*tags);
  retain_unmodelled(sections, drawing);
  const std::shared_ptr<const doc::ObjectsPart> first = drawing.objects;
  std::unordered_set<std::uint64_t> entity_handles;
  all_entities(drawing, [&](const doc::Entity& e) { entity_handles.insert(e.handle.value); });
  std::unordered_set<std::uint64_t> kept;
  for (const doc::KeptObject& o : first->kept_objects) {
    EXPECT_NE(o.handle.value, 0u) << path;
    EXPECT_TRUE(kept.insert(o.handle.value).second)
        << path << " keeps " << doc::hex_text(o.handle) << " twice";
    EXPECT_EQ(entity_handles.count(o.handle.value), 0u) << path;
  }
  for (const auto& [handle, name] : first->record_handles)
    EXPECT_EQ(entity_handles.count(handle.value), 0u) << path;
  const doc::Handle next = drawing.allocate_handle();
  EXPECT_EQ(first->record_handles.count(next), 0u) << path;
  EXPECT_EQ(entity_handles.count(next.value), 0u) << path;
  with_objects += first->kept_objects.empty() ? 0 : 1;

  retain_unmodelled(sections, drawing);
  EXPECT_TRUE(*drawing.objects == *first) << path;
}

TEST(SampleDrawings, EveryDxfAndSvgOpensOrFailsWithASentence) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t opened = 0, refused = 0, retained = 0, with_objects = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = ascii_lowercase(entry.path().extension().string());
    if (ext != ".dxf" && ext != ".svg" && ext != ".svgz") continue;
    if (entry.file_size() > kOpenLimit) continue;
    auto bytes = read_file_bounded(entry.path(), kOpenLimit);
    ASSERT_TRUE(bytes.ok());
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto r = open_drawing(data, entry.path());
    if (!r.ok()) {
      ++refused;
      EXPECT_FALSE(r.error().display().empty()) << entry.path();
      continue;
    }
    ++opened;
    if (ext != ".dxf" || entry.file_size() > kRetentionLimit) continue;
    auto imported = import_dxf(data);
    ASSERT_TRUE(imported.ok()) << entry.path();
    check_retention(entry.path(), data, std::move(imported).value(), with_objects);
    ++retained;
  }
  EXPECT_GT(opened, 0u);
  EXPECT_GT(retained, 0u);
  std::printf("opened %zu, refused %zu; retention checked on %zu, %zu with kept objects\n", opened, refused,
              retained, with_objects);
}

}  // namespace
}  // namespace vorn::io::testing
