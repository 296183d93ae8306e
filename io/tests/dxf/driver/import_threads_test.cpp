// The DXF import gives the same drawing on one thread and on eight: records
// are converted in parallel chunks and filed in file order, with the budgets
// charged in that order.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <filesystem>
#include <string>

#include "dxf/driver/driver_p.h"
#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

OpenResult<doc::Drawing> import_with_threads(std::span<const std::uint8_t> data, std::size_t threads,
                                             std::size_t chunk_records = DxfImportTuning{}.entity_chunk_records) {
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  return import_dxf(data, DxfImportTuning{chunk_records});
}

void expect_same_store(const doc::ObjectStore& a, const doc::ObjectStore& b, const std::string& where) {
  ASSERT_EQ(a.len(), b.len()) << where;
  auto it = b.begin();
  for (const doc::SharedEntity& record : a) {
    EXPECT_TRUE(*record == **it) << where << " handle " << record->handle.value;
    ++it;
  }
}

void expect_same_drawing(const doc::Drawing& a, const doc::Drawing& b, const std::string& name) {
  expect_same_store(a.model, b.model, name + " model space");
  ASSERT_EQ(a.layouts.size(), b.layouts.size()) << name;
  for (std::size_t i = 0; i < a.layouts.size(); ++i) {
    EXPECT_EQ(a.layouts[i].name, b.layouts[i].name) << name;
    expect_same_store(a.layouts[i].store, b.layouts[i].store, name + " layout " + a.layouts[i].name);
  }
  ASSERT_EQ(a.blocks.size(), b.blocks.size()) << name;
  auto other = b.blocks.begin();
  for (const auto& [block_name, block] : a.blocks) {
    EXPECT_EQ(block_name, other->first) << name;
    expect_same_store(block->store, other->second->store, name + " block " + block_name);
    ++other;
  }
  EXPECT_EQ(a.notices, b.notices) << name;
  EXPECT_EQ(a.left_out_counts, b.left_out_counts) << name;
  EXPECT_EQ(a.handle_seed, b.handle_seed) << name;
  EXPECT_EQ(a.layer_order, b.layer_order) << name;
  EXPECT_TRUE(a.layers.items() == b.layers.items()) << name;
  EXPECT_TRUE(*a.objects == *b.objects) << name;
}

TEST(ImportThreads, EverySampleDrawingIsTheSameOnOneAndEightThreads) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || ascii_lowercase(entry.path().extension().string()) != ".dxf") continue;
    if (entry.file_size() > 8'000'000) continue;  // keeps the sanitizer run short
    auto bytes = read_file_bounded(entry.path(), 8'000'000);
    ASSERT_TRUE(bytes.ok());
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto one = import_with_threads(data, 1);
    auto eight = import_with_threads(data, 8);
    ASSERT_EQ(one.ok(), eight.ok()) << entry.path();
    if (!one.ok()) {
      EXPECT_EQ(one.error().display(), eight.error().display()) << entry.path();
      continue;
    }
    expect_same_drawing(one.value(), eight.value(), entry.path().string());
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// The ENTITIES section is read in chunks of records; however small the
// chunks and however many threads, the drawing is the same. Samples up to
// 1 MB keep the sanitizer run short.
TEST(ImportThreads, EverySampleDrawingIsTheSameForEveryChunkSize) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || ascii_lowercase(entry.path().extension().string()) != ".dxf") continue;
    if (entry.file_size() > 1'000'000) continue;
    auto bytes = read_file_bounded(entry.path(), 1'000'000);
    ASSERT_TRUE(bytes.ok());
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto whole = import_with_threads(data, 1, 1'000'000'000);
    for (const auto& [threads, chunk] : {std::pair<std::size_t, std::size_t>{1, 1}, {8, 1}, {8, 7}}) {
      auto cut = import_with_threads(data, threads, chunk);
      ASSERT_EQ(whole.ok(), cut.ok()) << entry.path();
      if (!whole.ok()) {
        EXPECT_EQ(whole.error().display(), cut.error().display()) << entry.path();
        continue;
      }
      expect_same_drawing(whole.value(), cut.value(),
                          entry.path().string() + " chunks of " + std::to_string(chunk) + " on " +
                              std::to_string(threads) + " threads");
    }
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// Many records, so the stream is cut into many chunks; polyline and
// attribute sequences straddle the places a chunk would end.
TEST(ImportThreads, LongStreamsWithSequencesAreTheSame) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 6000; ++i) {
    switch (i % 4) {
      case 0: text += "0\nLINE\n8\nA\n10\n" + std::to_string(i) + "\n20\n0\n11\n1\n21\n1\n"; break;
      case 1:
        text += "0\nPOLYLINE\n8\nB\n66\n1\n70\n0\n";
        for (int k = 0; k < 3 + i % 5; ++k) text += "0\nVERTEX\n8\nB\n10\n" + std::to_string(k) + "\n20\n1\n";
        text += "0\nSEQEND\n";
        break;
      case 2:
        text += "0\nINSERT\n8\nC\n2\nX\n66\n1\n10\n0\n20\n0\n0\nATTRIB\n8\nC\n2\nT\n1\nv\n10\n0\n20\n0\n0\nSEQEND\n";
        break;
      default: text += "0\nVERTEX\n8\nD\n10\n0\n20\n0\n"; break;  // a stray vertex
    }
  }
  text += "0\nENDSEC\n0\nEOF\n";
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  auto one = import_with_threads(data, 1);
  auto eight = import_with_threads(data, 8);
  ASSERT_TRUE(one.ok());
  ASSERT_TRUE(eight.ok());
  EXPECT_EQ(one.value().model.len(), 4500u);
  expect_same_drawing(one.value(), eight.value(), "generated");
  for (const std::size_t chunk : {1, 3, 64}) {
    auto cut = import_with_threads(data, 8, chunk);
    ASSERT_TRUE(cut.ok());
    expect_same_drawing(one.value(), cut.value(), "generated, chunks of " + std::to_string(chunk));
  }
}

// A table of odd ENTITIES sections: two of them, one with tags before its
// first record, one cut off by the end of the file, one closed by EOF, with
// handles (also in the high range) and extended data the retention keeps.
// Chunks of one record and the whole section give the same drawing.
TEST(ImportThreads, OddEntitiesSectionsAreTheSameInChunks) {
  const std::string line = "0\nLINE\n5\n2A\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  const std::string xdata_line =
      "0\nLINE\n5\n2B\n102\n{ACAD_REACTORS\n330\n3F\n102\n}\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "1001\nOTHERAPP\n1000\nkept\n";
  const std::string high_line = "0\nLINE\n5\nFFFFFFFF00000010\n8\n0\n10\n0\n20\n0\n11\n2\n21\n2\n";
  const std::string objects =
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n3\nX\n350\n3F\n0\nXRECORD\n5\n3F\n330\nC\n"
      "1\nv\n0\nENDSEC\n";
  const std::string cases[] = {
      "0\nSECTION\n2\nENTITIES\n" + line + xdata_line + high_line + "0\nENDSEC\n" + objects + "0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n8\nstray\n" + line + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + xdata_line +
          line + "0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n" + line + high_line + xdata_line,
      "0\nSECTION\n2\nENTITIES\n" + line + "0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES  \r\n" + line + "0\nENDSEC  \n0\nEOF\n",
  };
  for (const std::string& text : cases) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto whole = import_with_threads(data, 1, 1'000'000);
    auto cut = import_with_threads(data, 8, 1);
    ASSERT_EQ(whole.ok(), cut.ok()) << text;
    if (!whole.ok()) continue;
    expect_same_drawing(whole.value(), cut.value(), text);
  }
}

}  // namespace
}  // namespace vorn::io
