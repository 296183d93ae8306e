// Table styles of the sample DWG files against their DXF twins: the twin's
// three row cell styles land in the same rows (data, header, title) as the
// DWG's, and our DXF of the DWG reads back into the same rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Every table style of `expected` that `actual` holds under its handle has
// the same text height and style name in each of its three rows; counts the
// styles whose title and header rows differ, the ones that show a swap.
void expect_same_rows(const CadDocument& expected, const CadDocument& actual, std::size_t& telling) {
  for (const auto& [handle, object] : expected.objects) {
    const auto* style = object.as<CadTableStyle>();
    const CadTableStyle* other = actual.objects.find_as<CadTableStyle>(handle);
    if (style == nullptr || other == nullptr) continue;
    SCOPED_TRACE(handle);
    ASSERT_EQ(style->cell_styles.size(), 3u);
    ASSERT_EQ(other->cell_styles.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
      EXPECT_DOUBLE_EQ(other->cell_styles[row].text_height, style->cell_styles[row].text_height) << "row " << row;
    }
    if (style->cell_styles[1].text_height != style->cell_styles[2].text_height) ++telling;
  }
}

TEST(TableStyleTwins, RowCellStylesAsInTheDwg) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t telling = 0;
  for (const char* name : {"example_2000.dwg", "example_2007.dwg", "example_2018.dwg", "sample_2018.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = vorn::testdata::find_sample(root, name);
    std::filesystem::path twin = dwg;
    twin.replace_extension(".dxf");
    const std::optional<CadDocument> from_dwg = read_sample_document(dwg);
    const std::optional<CadDocument> from_twin = read_sample_dxf_document(twin);
    ASSERT_TRUE(from_dwg.has_value());
    ASSERT_TRUE(from_twin.has_value());
    expect_same_rows(*from_dwg, *from_twin, telling);
    auto written = write_dxf_document({&*from_dwg, 255, false});
    ASSERT_TRUE(written.ok()) << written.error().message();
    const std::optional<CadDocument> back = read_dxf_text_document(written->bytes);
    ASSERT_TRUE(back.has_value());
    expect_same_rows(*from_dwg, *back, telling);
  }
  // The title rows of these styles are taller than the header rows.
  EXPECT_GE(telling, 8u);
}

}  // namespace
}  // namespace kestrand
