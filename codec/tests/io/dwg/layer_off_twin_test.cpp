// Layer on/off state read from sample DWGs against the same drawing's DXF
// twin (the same base name beside it), where the DXF marks an off layer by a
// negative colour number.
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

TEST(DwgLayerOffTwins, EveryLayerIsOnOrOffAsInItsDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  bool any_pair = false;
  for (const char* release :
       {"AC1009", "AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    for (const std::filesystem::path& dwg :
         vorn::testdata::find_samples_starting_with(root, ".dwg", release)) {
      std::filesystem::path twin = dwg;
      twin.replace_extension(".dxf");
      if (!std::filesystem::exists(twin)) continue;
      SCOPED_TRACE(dwg.string());
      any_pair = true;
      const std::optional<CadDocument> from_dwg = read_sample_document(dwg);
      const std::optional<CadDocument> from_dxf = read_sample_dxf_document(twin);
      ASSERT_TRUE(from_dwg.has_value());
      ASSERT_TRUE(from_dxf.has_value());
      // Matched by handle and name: a DXF writer renames a layer whose name
      // the drawing holds twice. Where the handles differ (R12 twins get
      // theirs from the reader) the layer of the same name is the twin.
      std::map<std::uint64_t, const LayerRecord*> twin_layers;
      for (const auto& [key, layer] : from_dxf->layers) twin_layers[layer.handle] = &layer;
      for (const auto& [key, layer] : from_dwg->layers) {
        SCOPED_TRACE(layer.name);
        const auto by_handle = twin_layers.find(layer.handle);
        const LayerRecord* twin_layer =
            by_handle != twin_layers.end() && by_handle->second->name == layer.name
                ? by_handle->second
                : from_dxf->layers.get(layer.name);
        ASSERT_NE(twin_layer, nullptr);
        EXPECT_EQ(layer.off, twin_layer->off);
      }
    }
  }
  EXPECT_TRUE(any_pair) << "no sample DWG has a DXF twin below " << root.string();
}

}  // namespace
}  // namespace kestrand
