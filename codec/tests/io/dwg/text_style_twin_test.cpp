// Text-style flags read from sample DWGs against the same drawing's DXF twin
// (the same base name beside it): a shape-file style and a vertical style
// must come out as such.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

TEST(DwgTextStyleTwins, ShapeFileAndVerticalFlagsAsInTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  bool any_shape_file = false;
  for (const char* release : {"AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    for (const std::filesystem::path& dwg : vorn::testdata::find_samples_starting_with(root, ".dwg", release)) {
      std::filesystem::path twin = dwg;
      twin.replace_extension(".dxf");
      if (!std::filesystem::exists(twin)) continue;
      SCOPED_TRACE(dwg.string());
      const std::optional<CadDocument> from_dwg = read_sample_document(dwg);
      const std::optional<CadDocument> from_dxf = read_sample_dxf_document(twin);
      ASSERT_TRUE(from_dwg.has_value());
      ASSERT_TRUE(from_dxf.has_value());
      // Matched by handle: a shape-file style has an empty name.
      std::map<std::uint64_t, const TextStyleRecord*> twin_styles;
      for (const auto& [key, style] : from_dxf->text_styles) twin_styles[style.handle] = &style;
      for (const auto& [key, style] : from_dwg->text_styles) {
        SCOPED_TRACE(style.name);
        const auto found = twin_styles.find(style.handle);
        if (found == twin_styles.end()) continue;
        EXPECT_EQ(style.shape_file, found->second->shape_file);
        EXPECT_EQ(style.vertical, found->second->vertical);
        any_shape_file = any_shape_file || found->second->shape_file;
      }
    }
  }
  EXPECT_TRUE(any_shape_file) << "no sample DWG below " << root.string() << " has a shape-file style in its DXF twin";
}

}  // namespace
}  // namespace kestrand
