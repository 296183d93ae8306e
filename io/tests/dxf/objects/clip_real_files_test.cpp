// Clipped block references of the sample drawings: the OBJECTS records are
// kept as raw groups, and every INSERT with an extension dictionary gives the
// clip its filter describes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dxf/objects/extension_dictionaries_p.h"
#include "dxf/objects/spatial_filter_p.h"
#include "dxf/objects/walks_p.h"
#include "dxf/retention/retention_p.h"
#include "vorn/base/file.h"
#include "vorn/dxf/reader.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

struct FileClips {
  std::vector<SpatialFilterClip> clips;
  std::size_t clipped_inserts = 0;  // INSERTs whose extension dictionary holds "ACAD_FILTER"
};

std::optional<FileClips> clips_of(const std::filesystem::path& path) {
  auto bytes = read_file_bounded(path, 8'000'000);
  if (!bytes.ok()) return std::nullopt;
  auto tags = dxf::read_dxf_tags(std::string_view(*bytes), 10'000'000);
  if (!tags.ok()) return std::nullopt;
  std::vector<doc::KeptObject> objects;
  std::map<doc::Handle, doc::RetainedRecordData> links;
  for (const dxf::DxfSection& section : dxf::index_sections(*tags)) {
    const auto records = dxf::split_records(section.tags, dxf::record_starts(section.tags));
    for (const dxf::DxfRecordView& record : records) {
      std::vector<doc::RawGroup> groups = copy_record_groups(record.tags);
      std::optional<std::uint64_t> handle;
      for (const doc::RawGroup& g : groups)
        if (g.code == 5) handle = doc::parse_hex_handle(g.text);
      if (!handle) continue;
      if (section.name == "OBJECTS") {
        objects.push_back({std::string(record.type_name), std::move(groups), doc::Handle{*handle}});
      } else if (record.type_name == "INSERT") {
        if (const auto xdict = extension_dictionary_handle(groups)) links[doc::Handle{*handle}].extension_dictionary = xdict;
      }
    }
  }
  const RetainedObjectIndex index = index_kept_objects(objects);
  FileClips out;
  for (const auto& [handle, link] : links) {
    const doc::KeptObject* dictionary = find_kept_object(objects, index, *link.extension_dictionary);
    if (dictionary && dictionary_entry_handle(dictionary->groups, "ACAD_FILTER")) ++out.clipped_inserts;
    if (auto clip = read_spatial_filter_clip(handle, link, objects, index)) out.clips.push_back(std::move(*clip));
  }
  return out;
}

// Reads the clipped-block sample and imports it; the bytes are kept for a
// second look at its tags.
void import_block_clipped(const std::filesystem::path& samples, std::string& bytes, doc::Drawing& drawing) {
  auto read = read_file_bounded(samples / "ezdxf/exploration/BlockClipped.dxf", 8'000'000);
  ASSERT_TRUE(read.ok());
  bytes = std::move(read).value();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto imported = import_dxf(data);
  ASSERT_TRUE(imported.ok());
  drawing = std::move(imported).value();
}

// The sample's one clipped INSERT holds its triangle, and no filter record is
// left among the kept objects.
void expect_triangle_clip_without_filters(const doc::Drawing& drawing) {
  std::vector<std::vector<geom::Vec2>> clips;
  for (const doc::SharedEntity& e : drawing.model) {
    const auto* insert = e->get_if<doc::Insert>();
    if (insert && insert->clip) clips.push_back(insert->clip->points);
  }
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0], (std::vector<geom::Vec2>{{0, 0}, {7, 0}, {3.5, 7}}));
  ASSERT_TRUE(drawing.objects);
  for (const doc::KeptObject& object : drawing.objects->kept_objects) {
    EXPECT_FALSE(equals_ignoring_ascii_case(object.type_name, "SPATIAL_FILTER"));
  }
}

TEST(ClipRealFiles, SampleClippedBlocksGiveTheirClips) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(samples);
  const std::filesystem::path root = samples / "ezdxf";
  // xclip.dxf keeps two inverted clips in round-trip records.
  const struct {
    const char* name;
    std::size_t inverted;
  } files[] = {{"exploration/BlockClipped.dxf", 0},
               {"exploration/BlockClippedBasicTransform.dxf", 0},
               {"exploration/BlockClipped_OriginOffset.dxf", 0},
               {"exploration/TransformedBlockClipped.dxf", 0},
               {"examples_dxf/xclip.dxf", 2}};
  for (const auto& file : files) {
    const char* name = file.name;
    const auto found = clips_of(root / name);
    ASSERT_TRUE(found) << name;
    EXPECT_GT(found->clipped_inserts, 0u) << name;
    EXPECT_EQ(found->clips.size(), found->clipped_inserts) << name;
    std::size_t inverted = 0;
    for (const SpatialFilterClip& clip : found->clips) {
      EXPECT_GE(clip.clip.points.size(), 2u) << name;
      inverted += clip.clip.inverted ? 1 : 0;
    }
    EXPECT_EQ(inverted, file.inverted) << name;
  }
}

TEST(ClipRealFiles, TriangleClipIsMovedIntoBlockCoordinates) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(samples);
  const std::filesystem::path path = samples / "ezdxf/exploration/BlockClipped.dxf";
  const auto found = clips_of(path);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->clips.size(), 1u);
  const SpatialFilterClip& clip = found->clips[0];
  EXPECT_EQ(clip.clip.points, (std::vector<geom::Vec2>{{0, 0}, {7, 0}, {3.5, 7}}));
  EXPECT_TRUE(clip.clip.show_frame);
}

// The whole road: the import keeps the filter records, the extension-dictionary
// pass stores the clip in the INSERT and drops the records it consumed.
TEST(ClipRealFiles, ImportedInsertTakesItsClipAndTheFilterRecordsGo) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(samples);
  std::string bytes;
  doc::Drawing drawing;
  ASSERT_NO_FATAL_FAILURE(import_block_clipped(samples, bytes, drawing));
  auto tags = dxf::read_dxf_tags(std::string_view(bytes), 10'000'000);
  ASSERT_TRUE(tags.ok());
  retain_unmodelled(dxf::index_sections(*tags), drawing);
  read_extension_dictionaries(drawing);
  expect_triangle_clip_without_filters(drawing);
}

// The import alone does the whole road: no pass run after it is needed for the
// INSERT to hold its clip and for the filter records to be gone.
TEST(ClipRealFiles, ImportAloneClipsTheInsert) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(samples);
  std::string bytes;
  doc::Drawing drawing;
  ASSERT_NO_FATAL_FAILURE(import_block_clipped(samples, bytes, drawing));
  expect_triangle_clip_without_filters(drawing);
}

}  // namespace
}  // namespace vorn::io
