// The public sample drawings: every DXF reads to tags or to one of the reader's
// own messages, and a few known files give the expected structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "vorn/base/file.h"
#include "vorn/dxf/reader.h"
#include "vorn/dxf/sections.h"
#include "vorn/testing/sample_drawings.h"
#include "test_support.h"

namespace vorn::dxf {
namespace {

// A file that can't be read fails the expectation but doesn't stop the test: the caller goes on
// with an empty string.
std::string read_sample(const std::filesystem::path& root, const std::string& relative) {
  auto bytes = vorn::read_file_bounded(vorn::testdata::find_sample(root, relative), std::uint64_t{64} << 20);
  EXPECT_TRUE(bytes.ok()) << relative;
  return bytes.ok() ? std::move(bytes).value() : std::string();
}

// Names of the DXF files listed in the index (kind dxf-ascii or dxf-binary).
std::vector<std::string> dxf_samples(const std::filesystem::path& root) {
  std::vector<std::string> names;
  auto index = vorn::read_file_bounded(root / "INDEX.tsv", std::uint64_t{16} << 20);
  if (!index.ok()) return names;
  std::string_view rest = *index;
  // A last line without a newline is still taken: stop is npos, substr gives the whole remainder
  // and rest becomes empty, which ends the loop. A newline at the very end adds no extra line.
  while (!rest.empty()) {
    const std::size_t stop = rest.find('\n');
    const std::string_view line = rest.substr(0, stop);
    rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop + 1);
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    // The test is <= so that a tab at the end of the line still yields its empty last column:
    // "a\t" gives "a" and "".
    while (start <= line.size()) {
      const std::size_t tab = line.find('\t', start);
      columns.push_back(
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    // Lines with fewer than six columns are skipped. The columns are views into the index bytes,
    // which die on return, so the name is copied.
    if (columns.size() > 5 && columns[5].starts_with("dxf-")) names.emplace_back(columns[0]);
  }
  return names;
}

TEST(SampleDrawings, EveryDxfReadsOrFailsWithAMessage) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto names = dxf_samples(root);
  // An unreadable index also gives an empty list. Without this check the loop below would run zero
  // times and the test would pass.
  ASSERT_FALSE(names.empty()) << "no DXF files listed in " << root / "INDEX.tsv";
  std::size_t read = 0;
  for (const auto& name : names) {
    const std::string bytes = read_sample(root, name);
    auto result = read_dxf_tags(bytes, kDefaultDxfTagLimit);
    if (!result.ok()) {
      const DxfErrorKind kind = result.error().kind;
      EXPECT_TRUE(kind == DxfErrorKind::BadGroupCode || kind == DxfErrorKind::UnexpectedEof ||
                  kind == DxfErrorKind::NotDxf)
          << name << ": " << result.error().fmt();
      continue;
    }
    ++read;
    EXPECT_FALSE(result->empty()) << name;
    // The sections aren't compared with anything here; the call only has to get through on each
    // sample that reads.
    index_sections(*result);
  }
  // The comparison is strict and the division rounds down: of 20 names at least 19 must read, of
  // 10 all 10.
  EXPECT_GT(read, names.size() * 9 / 10);
}

// Every sample, whole and damaged (cut short, a code line spoiled, line ends
// changed), reads the same tokenized in parts as serially.
TEST(SampleDrawings, PartedTokenizingIsTheSerialOne) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto names = dxf_samples(root);
  ASSERT_FALSE(names.empty()) << "no DXF files listed in " << root / "INDEX.tsv";
  for (const auto& name : names) {
    const std::string bytes = read_sample(root, name);
    // Small parts, but not so small that a large sample takes long.
    const std::size_t small = std::max<std::size_t>(97, bytes.size() / 64);
    // The floor of 4096 applies to samples below 32 KiB; above that a part is an eighth of the
    // file.
    const std::size_t large = std::max<std::size_t>(4096, bytes.size() / 8);
    testing::expect_parted_read_is_serial(bytes, small, kDefaultDxfTagLimit, name);
    testing::expect_parted_read_is_serial(bytes, large, kDefaultDxfTagLimit, name);
    // When the limit ends the serial read with an error, the helper compares the error texts
    // instead of the tags.
    testing::expect_parted_read_is_serial(bytes, large, 500, name + " limited to 500 tags");
    const std::string cut_short = bytes.substr(0, bytes.size() * 2 / 3);
    // Adding 114 to the part size puts the seams at other offsets than in the first run over this
    // sample.
    testing::expect_parted_read_is_serial(cut_short, small + 114, kDefaultDxfTagLimit, name + " cut short");
    std::string spoiled = bytes;
    // The match starts at the newline, so at + 2 is the digit 1 and "\n 10" becomes "\n x0". With
    // no match in the second half, the bytes stay whole and are simply read again.
    if (const std::size_t at = spoiled.find("\n 10", spoiled.size() / 2); at != std::string::npos) spoiled[at + 2] = 'x';
    testing::expect_parted_read_is_serial(spoiled, small + 114, kDefaultDxfTagLimit, name + " spoiled");
    std::string cr_only = bytes;
    // The replacement keeps the length. A sample with CR LF line ends gets two CRs in a row.
    std::replace(cr_only.begin(), cr_only.end(), '\n', '\r');
    testing::expect_parted_read_is_serial(cr_only, large, kDefaultDxfTagLimit, name + " with CR line ends");
  }
}

TEST(SampleDrawings, TrashAfterEofIsIgnored) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto tags = read_dxf_tags(read_sample(root, "R12_with_trash_beyond_EOF.dxf"), kDefaultDxfTagLimit);
  ASSERT_TRUE(tags.ok()) << tags.error().fmt();
  EXPECT_TRUE(is_dxf_keyword(tags->back(), "EOF"));
}

TEST(SampleDrawings, BinaryFilesHaveTheirSections) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"bin_dxf_r12.dxf", "bin_dxf_r2000.dxf", "example_2018.dxfb"}) {
    const auto tags = read_dxf_tags(read_sample(root, name), kDefaultDxfTagLimit);
    // This assertion ends the whole test at the first file that doesn't read, since the lines
    // below dereference the result.
    ASSERT_TRUE(tags.ok()) << name << ": " << tags.error().fmt();
    const auto sections = index_sections(*tags);
    bool has_entities = false;
    for (const auto& section : sections) has_entities |= section.name == "ENTITIES";
    EXPECT_TRUE(has_entities) << name;
    EXPECT_TRUE(is_dxf_keyword(tags->back(), "EOF")) << name;
  }
}

}  // namespace
}  // namespace vorn::dxf
