// Extension dictionaries of layer records in the sample DWG files against
// their DXF twins: the DWG reader files each layer's dictionary under the
// layer's handle, as the twin names it, and files none for the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

std::uint64_t filed_layer_dictionary(const CadDocument& document, std::uint64_t handle) {
  const auto it = document.record_xdictionaries.find(handle);
  return it == document.record_xdictionaries.end() ? 0 : it->second;
}

TEST(RecordXdictionaryTwins, LayerDictionariesAsInTheDxf) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = vorn::testdata::find_sample(root, name);
    std::filesystem::path twin = dwg;
    twin.replace_extension(".dxf");
    const std::optional<CadDocument> from_dwg = read_sample_document(dwg);
    const std::optional<CadDocument> from_twin = read_sample_dxf_document(twin);
    ASSERT_TRUE(from_dwg.has_value());
    ASSERT_TRUE(from_twin.has_value());
    std::size_t with_dictionary = 0;
    std::size_t without = 0;
    for (const auto& [key, layer] : from_twin->layers) {
      SCOPED_TRACE(layer.name);
      ASSERT_NE(from_dwg->layers.get(layer.name), nullptr);
      const std::uint64_t expected = filed_layer_dictionary(*from_twin, layer.handle);
      EXPECT_EQ(filed_layer_dictionary(*from_dwg, layer.handle), expected);
      // A layer without a dictionary has no entry at all: a zero entry would
      // hide a dictionary found through its owner.
      if (expected == 0) {
        EXPECT_EQ(from_dwg->record_xdictionaries.count(layer.handle), 0u);
      }
      ++(expected != 0 ? with_dictionary : without);
    }
    EXPECT_GT(with_dictionary, 0u);
    EXPECT_GT(without, 0u);
  }
}

}  // namespace
}  // namespace kestrand
