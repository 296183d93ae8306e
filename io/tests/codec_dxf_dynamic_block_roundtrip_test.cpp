// Sample drawings with dynamic blocks and solid histories, read by the codec,
// written as DXF and imported by the viewer: the written dynamic-block and
// solid-history objects import without a notice.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using namespace kestrand;

TEST(CodecDxfRoundTrip, DynamicBlockAndSolidHistorySamplesImportWithoutNotices) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"Dynblocks.dwg", "example_2018.dwg", "example_2013.dwg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(vorn::testdata::find_sample(root, name), std::ios::binary);
    const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DwgReadOptions options;
    options.failsafe = true;
    options.input = input;
    auto read = read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      auto written = write_dxf_document({&read.value().document, 255, binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
    }
  }
}

}  // namespace
}  // namespace vorn::io
