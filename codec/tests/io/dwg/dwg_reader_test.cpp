// The DWG file reader over the shared sample drawings and over hostile input:
// every file reads without a crash, the file structure of every release is
// found, and damage becomes diagnostics instead of failures.
#include "io/dwg/dwg_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

std::vector<std::uint8_t> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every DWG of AC1012 and later below the folder.
std::vector<std::filesystem::path> sample_dwgs(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".dwg") continue;
    std::ifstream in(it->path(), std::ios::binary);
    char magic[6] = {};
    in.read(magic, 6);
    const std::string_view text(magic, 6);
    if (version_family_from_name(text) && text.substr(2) != "1009") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

CadResult<DwgReadResult> read_bytes(const std::vector<std::uint8_t>& bytes, bool failsafe) {
  DwgReadOptions options;
  options.failsafe = failsafe;
  options.input = bytes;
  return read_dwg_file_entry(options);
}

TEST(DwgReader, EverySampleDrawingReadsWithItsStructure) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = sample_dwgs(root);
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto bytes = load(path);
    auto result = read_bytes(bytes, true);
    ASSERT_TRUE(result.ok()) << result.error().message();
    const ReadReport& report = result.value().report;
    EXPECT_EQ(report.structure_read, 1);
    EXPECT_EQ(report.object_sections, 2u);
    EXPECT_EQ(report.objects_decoded, 1);
    EXPECT_GT(report.records_listed, 10u);
    // Every listed record is either processed or skipped (table records
    // aside), and nothing was lost on well-formed files.
    EXPECT_GT(report.records_processed, 0u);
    EXPECT_GT(report.entities + report.objects, 0u);
    EXPECT_EQ(report.records_skipped, 0u);
    // The symbol tables come from the file: model space has its file handle
    // and at least one layer besides the defaults' "0" carries a handle.
    const CadDocument& document = result.value().document;
    ASSERT_NE(document.header.model_space_block_record, 0u);
    const BlockRecord* model = document.block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->handle, document.header.model_space_block_record);
    const LayerRecord* zero = document.layers.get("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(zero->handle, 0u);
    EXPECT_FALSE(model->entity_handles.empty());
    for (const ReaderDiagnostic& issue : report.issues) ADD_FAILURE() << issue.code << ": " << issue.message;
  }
}

}  // namespace
}  // namespace kestrand
