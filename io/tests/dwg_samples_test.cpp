// Every sample DWG the codec reads opens through the open entry, converted in
// a worker process, and matches its DXF twin (the same drawing saved as DXF)
// in entity counts per kind and in layer names.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/dwg_to_dxf.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using Counts = std::map<std::string, std::uint64_t>;

void count_store(const doc::ObjectStore& store, Counts& counts) {
  for (const auto& chunk : store.chunks()) {
    for (const doc::SharedEntity& record : chunk->records) {
      if (record) ++counts[std::string(doc::entity_type_name(record->type()))];
    }
  }
}

Counts entity_counts(const doc::Drawing& drawing) {
  Counts counts;
  count_store(drawing.model, counts);
  for (const doc::Layout& layout : drawing.layouts) count_store(layout.store, counts);
  return counts;
}

std::set<std::string> layer_names(const doc::Drawing& drawing) {
  std::set<std::string> names;
  for (const doc::Layer& layer : drawing.layers) names.insert(layer.name);
  return names;
}

std::string describe(const Counts& counts) {
  std::string out;
  for (const auto& [kind, n] : counts) out += kind + "=" + std::to_string(n) + " ";
  return out;
}

std::vector<std::string> sample_dwgs(const std::filesystem::path& root) {
  std::vector<std::string> files;
  std::ifstream index(root / "INDEX.tsv");
  for (std::string line; std::getline(index, line);) {
    std::istringstream fields(line);
    std::string file, repo, commit, repo_path, size, kind;
    std::getline(fields, file, '\t');
    std::getline(fields, repo, '\t');
    std::getline(fields, commit, '\t');
    std::getline(fields, repo_path, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, kind, '\t');
    if (kind == "dwg") files.push_back(file);
  }
  return files;
}

TEST(DwgSamples, OpenThroughTheWorkerLikeTheirDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  dwg::use_worker(VORN_DWG_WORKER, {"--dwg-worker"});
  std::size_t read = 0;
  std::size_t compared = 0;
  for (const std::string& file : sample_dwgs(root)) {
    const std::filesystem::path path = root / file;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(read_at_most(path, kDwgInputLimit, data), 0) << file;
    // Only drawings the codec reads in this process are expected to open.
    if (!dwg::dwg_to_dxf(data, kDwgInputLimit, kDwgOutputLimit).ok()) continue;
    ++read;
    auto opened = open_drawing(data, path);
    ASSERT_TRUE(opened.ok()) << file << ": " << opened.error().display();
    for (const std::string& notice : opened->drawing.notices) std::cout << file << ": " << notice << "\n";

    std::filesystem::path twin = path;
    twin.replace_extension(".dxf");
    std::vector<std::uint8_t> twin_data;
    if (read_at_most(twin, 1u << 30, twin_data) != 0) continue;
    auto twin_drawing = open_drawing(twin_data, twin);
    ASSERT_TRUE(twin_drawing.ok()) << twin << ": " << twin_drawing.error().display();
    ++compared;
    EXPECT_EQ(describe(entity_counts(opened->drawing)), describe(entity_counts(twin_drawing->drawing))) << file;
    EXPECT_EQ(layer_names(opened->drawing), layer_names(twin_drawing->drawing)) << file;
  }
  if (read == 0) GTEST_SKIP() << "the codec reads none of the sample DWGs in this build (its DWG file reader is not in yet)";
  std::cout << read << " sample DWGs opened, " << compared << " compared with their DXF twins\n";
}

}  // namespace
}  // namespace vorn::io
