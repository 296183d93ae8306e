#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <cstdio>
#include <string>

#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_frame_streams.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Every sample DXF reads through the section loop in both modes: recovery
// always gives a document, strict a document or an error. A file that reads
// strictly has met its EOF marker, names its release and keeps layer "0".
TEST(ReaderSamples, EverySampleDxfReads) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t files = 0;
  std::size_t strict_reads = 0;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!it->is_regular_file() || extension != ".dxf") continue;
    auto bytes = vorn::read_file_bounded(it->path(), 256u << 20);
    if (!bytes.ok()) continue;
    const std::string& text = *bytes;
    ++files;
    SCOPED_TRACE(it->path().string());
    CadResult<ReadOutcome> recovered = read_dxf_sections(reader_testing::request_for(text, true));
    EXPECT_TRUE(recovered.ok());
    CadResult<ReadOutcome> strict = read_dxf_sections(reader_testing::request_for(text, false));
    if (!strict.ok()) continue;
    ++strict_reads;
    EXPECT_EQ(strict.value().report.structure_read, 1u);
    EXPECT_NE(strict.value().document.layers.get("0"), nullptr);
    EXPECT_TRUE(strict.value().document.notifications.error_count() == 0);
  }
  std::printf("sample DXF files: %zu, read strictly: %zu\n", files, strict_reads);
  EXPECT_GT(files, 0u);
}

// An AC1009 drawing keeps a paper-space viewport's view in the "MVIEW" group
// of its ACAD extended data; the read puts it into the viewport. VIEWPORT 88
// of the sample has no view fields of its own, and its group gives a view
// height of 228.4221935424804997 and a view centre of (133.3499908447265057,
// 101.5999970436096049).
TEST(ReaderSamples, AC1009ViewportTakesItsViewFromItsExtendedData) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto bytes = vorn::read_file_bounded(vorn::testdata::find_sample(root, "example_r12.dxf"), 64u << 20);
  ASSERT_TRUE(bytes.ok());
  CadResult<ReadOutcome> outcome = read_dxf_sections(reader_testing::request_for(*bytes, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  const CadDocument& document = outcome.value().document;
  ASSERT_EQ(document.version, DwgVersion::AC1009);
  const CadEntity* entity = document.entity(0x88);
  ASSERT_NE(entity, nullptr);
  const Viewport* viewport = entity->get_if<Viewport>();
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport->view_height, 228.4221935424804997);
  EXPECT_EQ(viewport->view_center.x, 133.3499908447265057);
  EXPECT_EQ(viewport->view_center.y, 101.5999970436096049);
}

}  // namespace
}  // namespace kestrand
