// The release 12 (AC1009) sample DWGs open through the open entry, converted
// in a worker process, and match the drawing their DXF twin gives: entity
// counts per kind in every space, layer and block names, and the box of every
// entity, kind by kind in file order. The paper-space sample keeps its sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/doc/extents.h"
#include "vorn/dwg/bridge.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

OpenResult<OpenedDrawing> r12_open(const std::filesystem::path& path) {
  std::vector<std::uint8_t> data;
  if (read_at_most(path, kDwgInputLimit, data) != 0) return OpenError::message("can't read " + path.string());
  return open_drawing(data, path);
}

// Per space ("*Model" or a layout name) and kind, the boxes of the entities
// in file order.
using Boxes = std::map<std::string, std::map<std::string, std::vector<geom::Extents>>>;

Boxes r12_boxes(const doc::Drawing& drawing) {
  Boxes boxes;
  doc::BlockSummaryCache cache;
  const auto add = [&](const std::string& space, const doc::ObjectStore& store) {
    for (const auto& chunk : store.chunks()) {
      for (const doc::SharedEntity& record : chunk->records) {
        if (!record) continue;
        boxes[space][std::string(doc::entity_type_name(record->type()))].push_back(
            doc::compute_extents(drawing, *record, 0, cache, true));
      }
    }
  };
  add("*Model", drawing.model);
  for (const doc::Layout& layout : drawing.layouts) add(layout.name, layout.store);
  // Spaces without entities do not count: a DXF twin of release 12 has no
  // layouts of its own.
  std::erase_if(boxes, [](const auto& space) { return space.second.empty(); });
  return boxes;
}

std::set<std::string> r12_layer_names(const doc::Drawing& drawing) {
  std::set<std::string> names;
  for (const doc::Layer& layer : drawing.layers) names.insert(ascii_uppercase(layer.name));
  return names;
}

std::set<std::string> r12_block_names(const doc::Drawing& drawing) {
  std::set<std::string> names;
  for (const auto& [name, block] : drawing.blocks) {
    if (!name.starts_with('*')) names.insert(ascii_uppercase(name));
  }
  return names;
}

bool r12_close(double a, double b) {
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

// What differs between the boxes of the DWG and of its twin, or nothing.
std::string r12_box_faults(const Boxes& dwg, const Boxes& twin) {
  std::string out;
  for (const auto& [space, kinds] : twin) {
    const auto found = dwg.find(space);
    if (found == dwg.end()) {
      out += " no space " + space + ";";
      continue;
    }
    for (const auto& [kind, list] : kinds) {
      const auto other = found->second.find(kind);
      const std::size_t count = other == found->second.end() ? 0 : other->second.size();
      if (count != list.size()) {
        out += " " + space + " " + kind + ": " + std::to_string(count) + " for " + std::to_string(list.size()) + ";";
        continue;
      }
      for (std::size_t i = 0; i < list.size(); ++i) {
        const geom::Extents& a = other->second[i];
        const geom::Extents& b = list[i];
        if (!r12_close(a.min_x, b.min_x) || !r12_close(a.min_y, b.min_y) || !r12_close(a.max_x, b.max_x) ||
            !r12_close(a.max_y, b.max_y)) {
          out += " " + space + " " + kind + " #" + std::to_string(i) + " box differs;";
        }
      }
    }
  }
  for (const auto& [space, kinds] : dwg) {
    for (const auto& [kind, list] : kinds) {
      const auto found = twin.find(space);
      if (found == twin.end() || found->second.count(kind) == 0) out += " extra " + space + " " + kind + ";";
    }
  }
  return out;
}

TEST(R12Samples, OpenLikeTheirDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  dwg::use_worker(VORN_DWG_WORKER, {"--dwg-worker"});
  const std::vector<std::filesystem::path> files = vorn::testdata::find_samples_starting_with(root, ".dwg", "AC1009");
  ASSERT_FALSE(files.empty()) << "no AC1009 drawing among the samples";
  int compared = 0;
  for (const std::filesystem::path& path : files) {
    auto opened = r12_open(path);
    ASSERT_TRUE(opened.ok()) << path.filename() << ": " << opened.error().display();
    std::filesystem::path twin_path = path;
    twin_path.replace_extension(".dxf");
    if (!std::filesystem::exists(twin_path)) continue;
    auto twin = r12_open(twin_path);
    ASSERT_TRUE(twin.ok()) << twin_path.filename() << ": " << twin.error().display();
    const doc::Drawing& a = opened->drawing;
    const doc::Drawing& b = twin->drawing;
    EXPECT_EQ(r12_layer_names(a), r12_layer_names(b)) << path.filename();
    EXPECT_EQ(r12_block_names(a), r12_block_names(b)) << path.filename();
    EXPECT_EQ(r12_box_faults(r12_boxes(a), r12_boxes(b)), "") << path.filename();
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no AC1009 sample has a DXF twin";
}

// The sheet of the paper-space sample keeps its paper of 44 x 34 inches
// (its limits) under a name no standard paper has, plotted in inches.
TEST(R12Samples, PaperSpaceSheetKeepsItsPaper) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  dwg::use_worker(VORN_DWG_WORKER, {"--dwg-worker"});
  const std::filesystem::path path = testdata::find_sample(root, "ACEB10.dwg");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "ACEB10.dwg is not among the samples";
  auto opened = r12_open(path);
  ASSERT_TRUE(opened.ok()) << opened.error().display();
  const doc::Layout* sheet = nullptr;
  for (const doc::Layout& layout : opened->drawing.layouts) {
    if (layout.name == "Layout1") sheet = &layout;
  }
  ASSERT_NE(sheet, nullptr);
  const doc::PageSetup& page = sheet->page_setup;
  ASSERT_TRUE(page.stored_paper.has_value());
  EXPECT_NEAR(page.stored_paper->width, 1117.6, 1e-9);
  EXPECT_NEAR(page.stored_paper->height, 863.6, 1e-9);
  EXPECT_EQ(page.paper_name, "44.00 x 34.00 Inches");
  EXPECT_TRUE(page.rotated);
  // Group 72 = 0: inches, which the import keeps as "follow the drawing's
  // measurement"; the drawing's measurement is imperial.
  EXPECT_EQ(page.paper_units, 2);
  const doc::HeaderValue* measurement = opened->drawing.header.get("MEASUREMENT");
  EXPECT_TRUE(measurement == nullptr || measurement->as_int() != 1);
  EXPECT_FALSE(sheet->store.chunks().empty()) << "the sheet's entities are in paper space";
}

}  // namespace
}  // namespace vorn::io
