// Every sample DXF up to 100 KB that both readers take: the codec's DXF reader
// and the viewer's import give the same number of entities of each DXF type
// (model space, layouts and block definitions together).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "kestrand/io/dxf/pair_stream.h"
#include "vorn/base/file.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using SweepCounts = std::map<std::string, std::size_t>;

// The two readers name some kinds apart: the codec names dimensions by their
// kind and MINSERT apart from INSERT, keeps TRACE as a SOLID and plain 2-D
// polylines as POLYLINE, which the import turns into light polylines. Both
// sides count such kinds under one family name; the codec's BLOCK records
// (the import keeps block definitions, not their framing) are left out.
std::string family_of(std::string_view name) {
  if (name.starts_with("DIMENSION")) return "DIMENSION";
  if (name == "MINSERT") return "INSERT";
  if (name == "TRACE") return "SOLID";
  if (name == "LWPOLYLINE") return "POLYLINE";
  return std::string(name);
}

void sweep_count_store(const doc::ObjectStore& store, SweepCounts& counts) {
  for (const doc::SharedEntity& entity : store) ++counts[family_of(doc::entity_dxf_name(entity->type()))];
}

SweepCounts viewer_counts(const doc::Drawing& drawing) {
  SweepCounts counts;
  sweep_count_store(drawing.model, counts);
  for (const auto& [name, block] : drawing.blocks) sweep_count_store(block->store, counts);
  for (const doc::Layout& layout : drawing.layouts) sweep_count_store(layout.store, counts);
  return counts;
}

SweepCounts codec_counts(const kestrand::CadDocument& document) {
  SweepCounts counts;
  for (const kestrand::SharedEntity& entity : document.entities) {
    const std::string_view name = kestrand::entity_type_name(*entity);
    if (name != "BLOCK" && name != "ENDBLK") ++counts[family_of(name)];
  }
  return counts;
}

std::string count_differences(const SweepCounts& codec, const SweepCounts& viewer) {
  std::set<std::string> names;
  for (const auto& [name, n] : codec) names.insert(name);
  for (const auto& [name, n] : viewer) names.insert(name);
  std::ostringstream out;
  for (const std::string& name : names) {
    const std::size_t a = codec.count(name) ? codec.at(name) : 0;
    const std::size_t b = viewer.count(name) ? viewer.at(name) : 0;
    if (a != b) out << name << " " << a << " vs " << b << "; ";
  }
  return out.str();
}

// Samples whose counts differ, by path below the sample folder: what differs.
// The import keeps kinds it does not draw (SHAPE, 3DSOLID, MESH, the R12
// 3DLINE the codec reads as a LINE, records the codec keeps as unknown or
// extended entities) as unsupported entities with no DXF name.
const std::map<std::string, std::string>& known_count_differences() {
  static const std::map<std::string, std::string> known = {
      {"ezdxf/examples/xref/sphere.dxf", " 0 vs 1; 3DSOLID 1 vs 0; "},
      {"jscad-samples/dxf/ezdxf/AC1027_mesh.dxf", " 0 vs 1; MESH 1 vs 0; "},
      {"libredwg/test/test-data/2000/entities-2d.dxf", " 0 vs 1; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/2000/entities-3d.dxf", " 0 vs 1; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r10/entities.dxf", " 0 vs 2; LINE 7 vs 6; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r11/entities-2d.dxf", " 0 vs 1; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r11/entities-3d.dxf", " 0 vs 1; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r14/Leader.dxf", " 0 vs 1; EXTENDED_ENTITY 1 vs 0; "},
      {"libredwg/test/test-data/r2.10/entities.dxf", " 0 vs 3; EXTENDED_ENTITY 2 vs 0; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r2.6/entities.dxf", " 0 vs 2; LINE 7 vs 6; SHAPE 1 vs 0; "},
      {"libredwg/test/test-data/r9/entities.dxf", " 0 vs 2; LINE 7 vs 6; SHAPE 1 vs 0; "},
  };
  return known;
}

TEST(SweepCodecDxfCounts, CodecReaderAndImportCountTheSameEntities) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code size_ec;
    if (!it->is_regular_file() || extension != ".dxf" || std::filesystem::file_size(it->path(), size_ec) > 100 * 1024)
      continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::size_t compared = 0;
  for (const std::filesystem::path& path : files) {
    auto bytes = vorn::read_file_bounded(path, 1u << 20);
    if (!bytes.ok()) continue;
    const std::string& text = *bytes;
    auto stream = kestrand::open_dxf_pair_stream(text);
    if (!stream.ok()) continue;
    kestrand::DxfReadRequest request;
    request.stream = std::move(stream).value();
    auto codec = kestrand::read_dxf_document(std::move(request));
    auto viewer = import_dxf(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!codec.ok() || !viewer.ok()) continue;
    ++compared;
    SCOPED_TRACE(path.string());
    const auto known = known_count_differences().find(path.lexically_relative(root).generic_string());
    EXPECT_EQ(count_differences(codec_counts(codec.value()), viewer_counts(viewer.value())),
              known == known_count_differences().end() ? std::string() : known->second);
  }
  std::printf("sample DXF files read by both readers and compared: %zu\n", compared);
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace vorn::io
