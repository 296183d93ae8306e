// Every sample DXF that reads strictly, written by the codec's DXF writer as
// ASCII and as binary DXF and read again, gives the same document: entity and
// object counts, handles, table record names and layouts. Writing the
// document read back gives every section again, and reading that second
// output gives the same header variables (the handle seed aside). The sweep
// takes the samples up to 100 KB, so it stays quick under the sanitizers.
// The table below holds what the writer changes on purpose or still changes,
// file by file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "kestrand/io/dxf/writer/document_writer.h"
#include "sweep_support.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

constexpr std::uintmax_t kSweepMaxBytes = 100 * 1024;

CadResult<std::string> sweep_written(const CadDocument& document, bool binary) {
  DxfWriteRequest request;
  request.document = &document;
  request.binary = binary;
  auto output = write_dxf_document(request);
  if (!output.ok()) return std::move(output).error();
  return std::move(output.value().bytes);
}

// (path below the sample folder, binary, what) -> the expected difference: what the summary
// comparison reports, or the sections whose second write differs.
using KnownKey = std::tuple<std::string, bool, std::string>;
const std::map<KnownKey, std::string>& known_differences() {
  static const std::map<KnownKey, std::string> known = {
      // Entities that share a handle: the writer writes one per handle.
      {{"ezdxf/integration_tests/data/duplicate_handles.dxf", false, "summary"}, "entities TEXT: 19 vs 13; "},
      {{"ezdxf/integration_tests/data/duplicate_handles.dxf", true, "summary"}, "entities TEXT: 19 vs 13; "},
      // Plain 2-D polylines come back as light polylines (always from binary
      // output), as the writer writes them from AC1015 on. The second write
      // still raises the handle seed of drawings read without handles (each
      // write reserves one handle more than it hands out), and changes an
      // MTEXT text inside a block whose code-page bytes also read as UTF-8.
      {{"bjnortier-dxf/test/resources/issue29.dxf", false, "summary"}, "entities LWPOLYLINE: - vs 29; entities POLYLINE: 29 vs -; "},
      {{"bjnortier-dxf/test/resources/issue29.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 29; entities POLYLINE: 29 vs -; "},
      {{"bjnortier-dxf/test/resources/issue42.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"ezdxf/examples_dxf/multi_insert_with_attribs.dxf", false, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"ezdxf/examples_dxf/multi_insert_with_attribs.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"ezdxf/integration_tests/data/POLI-ALL210_12.DXF", true, "summary"}, "entities LWPOLYLINE: - vs 30; entities POLYLINE: 30 vs -; "},
      {{"ezdxf/integration_tests/data/issue1106.dxf", false, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/issue1106.dxf", true, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/layout_missing_block_definition.dxf", false, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/layout_missing_block_definition.dxf", true, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/r2000_blocks_with_no_names.dxf", false, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/r2000_blocks_with_no_names.dxf", true, "sections"}, "HEADER"},
      {{"ezdxf/integration_tests/data/small_r13.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 16; entities POLYLINE: 16 vs -; "},
      {{"jscad-samples/dxf/autocad2017/emptyR12.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 6; entities POLYLINE: 6 vs -; "},
      {{"libredwg/test/test-data/r10/entities.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r10/entities.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r10/entities.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 2; entities POLYLINE: 2 vs -; "},
      {{"libredwg/test/test-data/r11/entities-2d.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r11/entities-2d.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r11/entities-2d.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"libredwg/test/test-data/r11/entities-3d.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r11/entities-3d.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r11/entities-3d.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"libredwg/test/test-data/r12/Leader.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 2; entities POLYLINE: 3 vs 1; "},
      {{"libredwg/test/test-data/r2.10/entities.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r2.10/entities.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r2.10/entities.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"libredwg/test/test-data/r2.6/entities.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r2.6/entities.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r2.6/entities.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 1; entities POLYLINE: 1 vs -; "},
      {{"libredwg/test/test-data/r9/entities.dxf", false, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r9/entities.dxf", true, "sections"}, "HEADER"},
      {{"libredwg/test/test-data/r9/entities.dxf", true, "summary"}, "entities LWPOLYLINE: - vs 2; entities POLYLINE: 2 vs -; "},
  };
  return known;
}

std::string expected_difference(const std::filesystem::path& relative, bool binary, const std::string& what) {
  const auto found = known_differences().find({relative.generic_string(), binary, what});
  return found == known_differences().end() ? std::string() : found->second;
}

std::string changed_sections(const std::string& once, const std::string& twice) {
  const auto a = sweep::section_pairs(once);
  const auto b = sweep::section_pairs(twice);
  std::string out;
  for (const char* name : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", "ACDSDATA"}) {
    const auto ia = a.find(name);
    const auto ib = b.find(name);
    const bool same = (ia == a.end()) == (ib == b.end()) && (ia == a.end() || ia->second == ib->second);
    if (!same) out += std::string(out.empty() ? "" : " ") + name;
  }
  return out;
}

TEST(SweepRoundTrip, SamplesReadWriteAndReadBackUnchanged) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t files = 0;
  std::size_t swept = 0;
  for (const std::filesystem::path& path : sweep::sample_dxf_files(root, kSweepMaxBytes)) {
    const std::optional<std::string> text = sweep::file_text(path);
    if (!text) continue;
    ++files;
    CadResult<CadDocument> first = sweep::read_text(*text);
    if (!first.ok()) continue;  // not a drawing the reader takes strictly
    ++swept;
    const sweep::DocumentSummary expected =
        sweep::without_block_framing(sweep::summarize(first.value()), first.value());
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(path.string() + (binary ? " (binary)" : " (ASCII)"));
      CadResult<std::string> once = sweep_written(first.value(), binary);
      ASSERT_TRUE(once.ok()) << once.error().message();
      CadResult<CadDocument> back = sweep::read_text(once.value());
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(sweep::differences(expected,
                                   sweep::without_block_framing(sweep::summarize(back.value()), back.value())),
                expected_difference(path.lexically_relative(root), binary, "summary"));
      CadResult<std::string> twice = sweep_written(back.value(), binary);
      ASSERT_TRUE(twice.ok()) << twice.error().message();
      EXPECT_EQ(changed_sections(once.value(), twice.value()),
                expected_difference(path.lexically_relative(root), binary, "sections"));
      CadResult<CadDocument> again = sweep::read_text(twice.value());
      ASSERT_TRUE(again.ok()) << again.error().message();
      HeaderVariables header = back.value().header;
      HeaderVariables header_again = again.value().header;
      header.handseed = header_again.handseed = 0;
      EXPECT_TRUE(header == header_again) << "the header variables change from the second write on";
    }
  }
  std::printf("round trip: %zu sample DXF files up to %ju bytes, %zu read strictly and swept\n", files,
              kSweepMaxBytes, swept);
  EXPECT_GT(swept, 0u);
}

}  // namespace
}  // namespace kestrand
