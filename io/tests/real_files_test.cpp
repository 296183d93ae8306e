// The sample drawings open through the single entry without crashing: each
// gives a drawing or an error sentence.
#include <gtest/gtest.h>

#include <filesystem>

#include "vorn/base/file.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

TEST(RealFiles, SampleDxfAndSvgFilesOpenOrFailWithASentence) {
  const std::filesystem::path root = VORN_TESTDATA_DIR;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no test drawings";
  std::size_t opened = 0, refused = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = ascii_lower(entry.path().extension().string());
    if (ext != ".dxf" && ext != ".svg" && ext != ".svgz") continue;
    if (entry.file_size() > 8'000'000) continue;  // keep the sanitizer run short
    auto bytes = read_file_bounded(entry.path(), 8'000'000);
    ASSERT_TRUE(bytes.ok());
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto r = open_drawing(data, entry.path());
    if (r.ok()) {
      ++opened;
    } else {
      ++refused;
      EXPECT_FALSE(r.error().display().empty()) << entry.path();
    }
  }
  EXPECT_GT(opened, 0u);
  std::printf("opened %zu, refused %zu\n", opened, refused);
}

}  // namespace
}  // namespace vorn::io
