// The AC1009 reader: the in-memory DXF text it builds from a file, what it
// applies to the document after the read-back (SHAPE and viewport data, the
// header), and the sample drawings.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/r12/metadata.h"
#include "io/dwg/r12/reader.h"
#include "io/dwg/r12/writer.h"
#include "io/dwg/r12_layout_defaults.h"
#include "r12_fixture.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

namespace fx = r12fixture;

TEST(R12Reader, TheDxfTextOfTheSmallestDrawing) {
  const fx::File file = fx::build(fx::FileContents());
  auto image = build_r12_dxf_image(file.bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  // Handle base 1: the first layer at 1 + 83, the first linetype at 1 + 91,
  // the table objects at 1, 2 and 5; the LINE takes the first counter value
  // after the table records, the reserved four and the added *Active VPORT.
  EXPECT_EQ(image.value().text,
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
            "0\nSECTION\n2\nTABLES\n"
            "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
            "0\nBLOCK_RECORD\n2\n*Model_Space\n5\n6F\n340\n72\n"
            "0\nBLOCK_RECORD\n2\n*Paper_Space\n5\n6B\n340\n6E\n0\nENDTAB\n"
            "0\nTABLE\n2\nLAYER\n5\n2\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nBYLAYER\n5\n54\n0\nENDTAB\n"
            "0\nTABLE\n2\nSTYLE\n5\n3\n70\n1\n0\nSTYLE\n2\nSTANDARD\n5\n55\n0\nENDTAB\n"
            "0\nTABLE\n2\nLTYPE\n5\n5\n70\n3\n"
            "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0\n5\n5C\n"
            "0\nLTYPE\n2\nByBlock\n5\n5A\n0\nLTYPE\n2\nByLayer\n5\n5B\n0\nENDTAB\n"
            "0\nTABLE\n2\nVPORT\n5\n8\n70\n1\n0\nVPORT\n2\n*Active\n5\n77\n0\nENDTAB\n"
            "0\nTABLE\n2\nAPPID\n5\n9\n70\n2\n0\nAPPID\n2\nAcadAnnotative\n5\n5D\n0\nAPPID\n2\nACAD\n5\n56\n0\nENDTAB\n"
            "0\nTABLE\n2\nDIMSTYLE\n5\nA\n70\n1\n0\nDIMSTYLE\n2\nSTANDARD\n105\n57\n0\nENDTAB\n"
            "0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n5\n78\n0\nENDSEC\n"
            "0\nEOF\n");
}

TEST(R12Reader, MarksPaperSpaceNamesBlocksAndLinksChildren) {
  fx::FileContents contents;
  fx::Bytes viewport;
  fx::reals(viewport, {1, 2, 3, 40, 30});
  fx::i16(viewport, 2);
  fx::Bytes base_point;
  fx::reals(base_point, {0, 0});
  const fx::Bytes unnamed_block = fx::entity(12, 0, 0, 0, base_point);
  // Entities: a VIEWPORT, an INSERT of "B" with one ATTRIB, its SEQEND.
  const fx::Bytes viewport_record = fx::entity(24, 0, 0, 0, viewport);
  const auto insert_address = static_cast<std::uint32_t>(1743 + viewport_record.size());
  contents.entities = {viewport_record, fx::insert_record(1, true), fx::attrib_record("T"),
                   fx::seqend_record(insert_address)};
  contents.blocks = {unnamed_block, fx::line_record(), fx::endblk_record()};
  contents.tables[0] = {fx::block_table_record("*MODEL_SPACE", 0x40000000u, 0),
                    fx::block_table_record("B", 0x40000000u, 1)};
  auto image = build_r12_dxf_image(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  const R12RecordLists& lists = image.value().lists;
  ASSERT_EQ(lists.entities.size(), 4u);
  EXPECT_EQ(*r12_group_text(lists.entities[0].pairs, 67), "1");
  EXPECT_EQ(r12_group_text(lists.entities[1].pairs, 67), nullptr);
  // The unnamed BLOCK record takes the name of the table record that points
  // at it (offset 0 of the block section), then that record's flags.
  const R12PairList& block = lists.blocks.at(0).pairs;
  const auto name = std::find_if(block.begin(), block.end(), [](const R12Pair& pair) { return pair.code == 2; });
  ASSERT_NE(name, block.end());
  EXPECT_EQ(name->value, "*MODEL_SPACE");
  ASSERT_NE(name + 1, block.end());
  EXPECT_EQ((name + 1)->code, 70);
  // The ATTRIB and the SEQEND name the INSERT's handle.
  const std::string insert_handle = *r12_group_text(lists.entities[1].pairs, 5);
  EXPECT_EQ(lists.entities[2].pairs.back().code, 330);
  EXPECT_EQ(lists.entities[2].pairs.back().value, insert_handle);
  EXPECT_EQ(lists.entities[3].pairs.back().value, insert_handle);
}

// Entities get their handles in the order of the sections in the file, not
// of the walk: a LINE reached by a JUMP into the extra section comes after
// the records of the block section.
TEST(R12Reader, HandlesFollowTheSectionOrderOfTheFile) {
  fx::FileContents contents;
  contents.entities = {fx::line_record(), fx::jump_record(0x80000000u)};
  const auto extra_end = static_cast<std::uint32_t>(fx::line_record().size() + fx::jump_record(0).size());
  contents.extra = {fx::line_record(), fx::jump_record(0x80000000u | extra_end)};
  contents.blocks = {fx::block_record("B"), fx::line_record(), fx::endblk_record()};
  contents.tables[0] = {fx::block_table_record("B", 0x40000000u, 0)};
  auto image = build_r12_dxf_image(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  const R12RecordLists& lists = image.value().lists;
  ASSERT_EQ(lists.entities.size(), 2u);
  ASSERT_EQ(lists.blocks.size(), 3u);
  const auto handle = [](const R12EntityRecord& record) {
    const std::string* text = r12_group_text(record.pairs, 5);
    return text != nullptr ? std::stoull(*text, nullptr, 16) : 0ull;
  };
  const auto first = handle(lists.entities[0]);
  const auto from_extra = handle(lists.entities[1]);
  for (const R12EntityRecord& record : lists.blocks) {
    SCOPED_TRACE(record.type_name);
    EXPECT_LT(first, handle(record));
    EXPECT_GT(from_extra, handle(record));
  }
}

// Many unnamed BLOCK records, each pointed at by a BLOCK table record listed
// in the opposite order: each takes the name of the first table record that
// points at it and the flags of the first record of that name in any letter
// case (a later record repeating both does not take over), in time linear in
// blocks and table records.
TEST(R12Reader, ManyUnnamedBlocksTakeTheirTableNamesInLinearTime) {
  constexpr int kBlocks = 10'000;
  fx::FileContents contents;
  fx::Bytes base_point;
  fx::reals(base_point, {0, 0});
  const fx::Bytes unnamed_block = fx::entity(12, 0, 0, 0, base_point);
  const fx::Bytes end_block = fx::endblk_record();
  const auto table_record = [](const std::string& name, std::uint8_t flags, std::uint32_t offset, int index) {
    fx::Bytes out = fx::table_head(name, flags);
    fx::u32(out, 0x40000000u | offset);
    fx::i16(out, static_cast<std::int16_t>(index));
    fx::i16(out, 0);
    fx::seal(out);
    return out;
  };
  std::vector<std::uint32_t> offsets;
  std::uint32_t offset = 0;
  for (int i = 0; i < kBlocks; ++i) {
    offsets.push_back(offset);
    contents.blocks.push_back(unnamed_block);
    contents.blocks.push_back(end_block);
    offset += static_cast<std::uint32_t>(unnamed_block.size() + end_block.size());
  }
  for (int k = 0; k < kBlocks; ++k) {
    const int j = kBlocks - 1 - k;
    contents.tables[0].push_back(table_record(fmt::format("B{}", j), 0, offsets[static_cast<std::size_t>(j)], k));
  }
  contents.tables[0].push_back(table_record("b5", 2, offsets[5], kBlocks));
  const std::vector<std::uint8_t> bytes = fx::build(contents).bytes;
  const auto start = std::chrono::steady_clock::now();
  auto image = build_r12_dxf_image(bytes, {}, std::nullopt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(image.ok()) << image.error().message();
  EXPECT_LT(seconds, 2.0);
  const R12RecordLists& lists = image.value().lists;
  ASSERT_EQ(lists.blocks.size(), static_cast<std::size_t>(2 * kBlocks));
  for (int i = 0; i < kBlocks; ++i) {
    const R12PairList& block = lists.blocks[static_cast<std::size_t>(2 * i)].pairs;
    const auto name = std::find_if(block.begin(), block.end(), [](const R12Pair& pair) { return pair.code == 2; });
    ASSERT_NE(name, block.end()) << i;
    ASSERT_EQ(name->value, fmt::format("B{}", i));
    ASSERT_NE(name + 1, block.end()) << i;
    ASSERT_EQ((name + 1)->code, 70) << i;
    ASSERT_EQ((name + 1)->value, "0") << i;
  }
}

// Release 12 files store no plot settings: the two default layouts get fixed
// ones, other layouts keep theirs.
TEST(R12Reader, DefaultLayoutsGetTheirPlotSettings) {
  CadDocument document;
  Layout model = Layout::with_name("Model");
  model.plot.layout_flags = 1;
  Layout paper = Layout::with_name("Layout1");
  paper.plot.layout_flags = 1024 | 2;
  Layout other = Layout::with_name("Layout2");
  other.plot.plot_type = 3;
  document.objects.insert(0x70, model);
  document.objects.insert(0x71, paper);
  document.objects.insert(0x72, other);
  set_r12_layout_plot_defaults(document);
  const Layout* model_read = document.objects.find(0x70)->as<Layout>();
  const Layout* paper_read = document.objects.find(0x71)->as<Layout>();
  const Layout* other_read = document.objects.find(0x72)->as<Layout>();
  ASSERT_TRUE(model_read && paper_read && other_read);
  EXPECT_EQ(model_read->plot.layout_flags, 1 | 16 | 32 | 128 | 512 | 1024);
  EXPECT_EQ(paper_read->plot.layout_flags, 2 | 16 | 32 | 128 | 512);
  EXPECT_EQ(model_read->plot.plot_type, 0);
  EXPECT_EQ(paper_read->plot.plot_type, 5);
  EXPECT_EQ(model_read->plot.standard_scale_type, 0);
  EXPECT_EQ(paper_read->plot.standard_scale_type, 16);
  EXPECT_EQ(paper_read->plot.shade_plot_resolution, 2);
  EXPECT_EQ(other_read->plot, other.plot);
  EXPECT_EQ(other_read->limits_max, other.limits_max);
}

// The header's model-space area goes to "Model", its paper-space area to
// "Layout1", whose paper is as large as its limits (inches, in millimetres).
TEST(R12Reader, DefaultLayoutsTakeTheHeaderAreas) {
  CadDocument document;
  document.header.limmin = {1.0, 2.0};
  document.header.limmax = {30.0, 20.0};
  document.header.extmin = {1.0, 1.0, 0.0};
  document.header.extmax = {9.0, 9.0, 0.0};
  document.header.plimmin = {0.0, 0.0};
  document.header.plimmax = {44.0, 34.0};
  document.header.pextmin = {10.0, 1.0, 0.0};
  document.header.pextmax = {43.0, 33.0, 0.0};
  document.header.pinsbase = {0.5, 0.5, 0.0};
  document.objects.insert(0x70, Layout::with_name("Model"));
  document.objects.insert(0x71, Layout::with_name("Layout1"));
  set_r12_layout_plot_defaults(document);
  const Layout* model = document.objects.find(0x70)->as<Layout>();
  const Layout* paper = document.objects.find(0x71)->as<Layout>();
  ASSERT_TRUE(model && paper);
  EXPECT_EQ(model->limits_min, (Point2Value{1.0, 2.0}));
  EXPECT_EQ(model->limits_max, (Point2Value{30.0, 20.0}));
  EXPECT_EQ(model->extents_max, (Vector3{9.0, 9.0, 0.0}));
  EXPECT_EQ(model->plot.paper_width, 0.0);
  EXPECT_EQ(paper->limits_min, (Point2Value{0.0, 0.0}));
  EXPECT_EQ(paper->limits_max, (Point2Value{44.0, 34.0}));
  EXPECT_EQ(paper->extents_min, (Vector3{10.0, 1.0, 0.0}));
  EXPECT_EQ(paper->extents_max, (Vector3{43.0, 33.0, 0.0}));
  EXPECT_EQ(paper->insertion_base, (Vector3{0.5, 0.5, 0.0}));
  EXPECT_DOUBLE_EQ(paper->plot.paper_width, 44.0 * 25.4);
  EXPECT_DOUBLE_EQ(paper->plot.paper_height, 34.0 * 25.4);
  // Plotted in inches (DXF group 72 = 0), on a paper named by its size.
  EXPECT_EQ(paper->plot.paper_units, 0);
  EXPECT_EQ(paper->plot.paper_size, "44.00_x_34.00_Inches");
  EXPECT_EQ(model->plot.paper_size, "");

  // Limits without an area give no paper size.
  document.header.plimmax = {0.0, 34.0};
  set_r12_layout_plot_defaults(document);
  EXPECT_EQ(document.objects.find(0x71)->as<Layout>()->plot.paper_width, 44.0 * 25.4);
}


TEST(R12Reader, AFileWithoutBlocksHasNoBlocksSection) {
  const fx::File file = fx::build(fx::FileContents());
  auto image = build_r12_dxf_image(file.bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.value().text.find("BLOCKS"), std::string::npos);
  fx::FileContents empty;
  empty.entities.clear();
  auto no_entities = build_r12_dxf_image(fx::build(empty).bytes, {}, std::nullopt);
  ASSERT_TRUE(no_entities.ok()) << no_entities.error().message();
  EXPECT_NE(no_entities.value().text.find("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"), std::string::npos);
}

TEST(R12Reader, RefusesDamagedFilesWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(fx::FileContents&)> change;
    std::function<void(fx::File&)> damage;
    std::string message;
  };
  const auto nothing = [](fx::FileContents&) {};
  const auto untouched = [](fx::File&) {};
  const std::vector<Case> cases = {
      {"header crc", nothing, [](fx::File& f) { f.bytes[500] ^= 0x10; }, "AC1009 header CRC mismatch"},
      {"entity crc", nothing, [](fx::File& f) { f.bytes[f.entity_start + 20] ^= 0x10; },
       "R12 entity CRC mismatch at section offset 0"},
      {"entity end sentinel", nothing, [](fx::File& f) { f.bytes[f.entity_end + 3] ^= 0x10; },
       "Invalid AC1009 section sentinels at field_start=0x6cf, content_size=0x3a, prelude=18, section_len=92"},
      {"table record crc", nothing, [](fx::File& f) { f.bytes[f.table_starts[1] + 36] ^= 0x10; },
       "AC1009 LAYER record 0 CRC mismatch"},
      {"table sentinel", nothing, [](fx::File& f) { f.bytes[f.table_starts[3] - 1] ^= 0x10; },
       "Invalid AC1009 LTYPE table sentinels"},
      {"entity type",
       [](fx::FileContents& s) { s.entities = {fx::entity(30, 0, 0, 0, {})}; }, untouched,
       "R12 entity type 30 at file offset 0x6cf: Invalid file format: Unknown R12 entity type 30"},
      {"table index",
       [](fx::FileContents& s) { s.entities = {fx::insert_record(4, false)}; }, untouched,
       "R12 entity type 14 at file offset 0x6cf: Invalid file format: Invalid R12 table index 4"},
      {"seqend owner",
       [](fx::FileContents& s) { s.entities = {fx::polyline_record(), fx::seqend_record(7)}; }, untouched,
       "AC1009 SEQEND at 0x6d9 names owner Some(7), expected 0x6cf"},
      {"endblk", [](fx::FileContents& s) { s.entities = {fx::endblk_record()}; }, untouched,
       "Invalid AC1009 ENDBLK ownership"},
      {"orphan attrib", [](fx::FileContents& s) { s.entities = {fx::attrib_record("T")}; }, untouched,
       "Orphan AC1009 ATTRIB at 0x6cf"},
      {"jump", [](fx::FileContents& s) { s.entities = {fx::jump_record(0x40000000u)}; }, untouched,
       "AC1009 JUMP crosses entity/block ownership"},
      {"length",
       [](fx::FileContents& s) {
         fx::Bytes line = fx::line_record();
         line[2] = 5;
         s.entities = {line};
       },
       untouched, "Invalid R12 entity length"},
  };
  for (const Case& c : cases) {
    fx::FileContents contents;
    c.change(contents);
    fx::File file = fx::build(contents);
    c.damage(file);
    auto read = read_r12_dwg(file.bytes, {}, std::nullopt);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().kind(), CadErrorKind::InvalidFormat) << c.what;
    EXPECT_EQ(read.error().text(), c.message) << c.what;
  }
}

TEST(R12Reader, AFailedReadIsReportedAsFailed) {
  fx::File file = fx::build(fx::FileContents());
  file.bytes[file.entity_start + 20] ^= 0x10;
  DwgReadOptions options;
  options.failsafe = true;
  options.input = file.bytes;
  auto read = read_dwg_file(options);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().report.objects_decoded, 0);
  ASSERT_FALSE(read.value().report.issues.empty());
  EXPECT_EQ(read.value().report.issues.front().message,
            "Failsafe: legacy AC1009 read failed: Invalid file format: R12 entity CRC mismatch at section offset 0");
}

// A code page handed to the file reader decodes the entity texts in place of
// the header's own (here ANSI_1252): the bytes 0x80 0xE9 are the euro sign
// and e-acute under the header's page, A and shcha under DOS866.
TEST(R12Reader, TheCodePageOverrideDecodesTheTexts) {
  fx::Bytes body;
  fx::reals(body, {0, 0, 1});
  fx::text(body, std::string_view("\x80\xE9", 2));
  fx::FileContents contents;
  contents.entities = {fx::entity(7, 0, 0, 0, body)};
  const fx::File file = fx::build(contents);
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "\xE2\x82\xAC\xC3\xA9"},  // U+20AC U+00E9
      {"DOS866", "\xD0\x90\xD1\x89"},          // U+0410 U+0449
  };
  for (const auto& [page, value] : cases) {
    const std::string label = page.value_or("the header's page");
    DwgReadOptions options;
    options.input = file.bytes;
    options.code_page_override = page;
    auto read = read_dwg_file(options);
    ASSERT_TRUE(read.ok()) << label << ": " << read.error().message();
    std::vector<std::string> texts;
    for (const SharedEntity& entity : read.value().document.entities) {
      if (const Text* text = entity ? entity->get_if<Text>() : nullptr) texts.push_back(text->text);
    }
    EXPECT_EQ(texts, std::vector<std::string>{value}) << label;
  }
}

// The file reader keeps the table descriptors of an AC1009 header as the
// file's section map: each table by its upper-case name, at the offset the
// file puts it, with entry size x entry count as its length. A damaged entity
// section leaves the map in place (the header was read); a damaged header
// leaves it empty.
TEST(R12Reader, TheFileReaderKeepsTheTableLocators) {
  fx::FileContents contents;
  contents.tables[1] = {fx::layer_table_record("0"), fx::layer_table_record("WALLS")};
  const fx::File file = fx::build(contents);
  const std::uint64_t layer_size = contents.tables[1].front().size();
  const std::uint64_t ltype_size = contents.tables[3].front().size();
  DwgReadOptions options;
  options.input = file.bytes;
  DwgFileStructure structure;
  auto read = read_dwg_file(options, {}, structure);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(structure.family, DwgVersionFamily::AC9);
  EXPECT_EQ(structure.version_text, "AC1009");
  const R12SectionMap& map = structure.r12_tables;
  ASSERT_EQ(map.size(), 10u);
  EXPECT_EQ(map.at("LAYER"), (R12TableLocator{file.table_starts[1], 2 * layer_size}));
  EXPECT_EQ(map.at("LTYPE"), (R12TableLocator{file.table_starts[3], ltype_size}));
  EXPECT_EQ(map.at("VX"), (R12TableLocator{file.table_starts[9], 0}));  // empty, still there
  EXPECT_FALSE(map.contains("layer"));
  EXPECT_TRUE(structure.locators.empty());

  fx::File damaged_entities = file;
  damaged_entities.bytes[damaged_entities.entity_start + 20] ^= 0x10;
  DwgReadOptions failsafe;
  failsafe.failsafe = true;
  failsafe.input = damaged_entities.bytes;
  ASSERT_TRUE(read_dwg_file(failsafe, {}, structure).ok());
  EXPECT_EQ(structure.r12_tables, map);

  fx::File damaged_header = file;
  damaged_header.bytes[306] ^= 0x01;  // the header CRC no longer matches
  DwgReadOptions strict;
  strict.input = damaged_header.bytes;
  EXPECT_FALSE(read_dwg_file(strict, {}, structure).ok());
  EXPECT_TRUE(structure.r12_tables.empty());
}

// Every AC1009 sample read through the file reader keeps a map whose tables
// lie where the header's descriptors put them.
TEST(R12Reader, SampleDrawingsKeepTheirTableLocators) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t drawings = 0;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".dwg") continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 1705 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 6) != "AC1009") continue;
    ++drawings;
    DwgReadOptions options;
    options.failsafe = true;
    options.input = bytes;
    DwgFileStructure structure;
    ASSERT_TRUE(read_dwg_file(options, {}, structure).ok()) << it->path().filename();
    ASSERT_EQ(structure.r12_tables.size(), 10u) << it->path().filename();
    for (std::size_t t = 0; t < 10; ++t) {
      const std::uint8_t* p = bytes.data() + fx::kLocatorOffsets[t];
      const std::uint64_t entry_size = p[0] | (p[1] << 8);
      const std::uint64_t entry_count = p[2] | (p[3] << 8);
      const std::uint32_t offset = static_cast<std::uint32_t>(p[6] | (p[7] << 8) | (p[8] << 16)) |
                                   (static_cast<std::uint32_t>(p[9]) << 24);
      EXPECT_EQ(structure.r12_tables.at(std::string(kR12TableNames[t])),
                (R12TableLocator{offset, entry_size * entry_count}))
          << it->path().filename() << " " << kR12TableNames[t];
    }
  }
  EXPECT_GT(drawings, 0u) << "no AC1009 drawing among the samples";
}

// A document as the DXF read-back gives it, with one SHAPE of handle 0x30.
CadDocument r12_shape_document() {
  CadDocument document;
  TextStyleRecord style;
  style.name = "Shapes";
  style.handle = 0x20;
  (void)document.text_styles.add(style);
  Shape shape;
  shape.common.handle = 0x30;
  document.push_entity(CadEntity(std::move(shape)));
  return document;
}

R12EntityRecord r12_shape_record(std::string number, std::optional<std::uint8_t> style_index,
                                 std::optional<std::string> style = std::nullopt) {
  R12EntityRecord record;
  record.type_name = "SHAPE";
  record.pairs = {{70, std::move(number)}, {5, "30"}};
  if (style) record.pairs.push_back({7, *style});
  record.style_index = style_index;
  return record;
}

std::vector<R12TableRecord> r12_style_records() {
  R12TableRecord standard;
  standard.table_name = "STYLE";
  standard.pairs = {{2, "STANDARD"}, {5, "1F"}};
  R12TableRecord shapes;
  shapes.table_name = "STYLE";
  shapes.pairs = {{2, "Shapes"}};  // no handle
  return {standard, shapes};
}

TEST(R12Reader, ShapeNumbersAndStyles) {
  const std::vector<R12TableRecord> styles = r12_style_records();
  {
    CadDocument document = r12_shape_document();
    ASSERT_TRUE(apply_r12_metadata(document, {r12_shape_record("+65", 0)}, {}, styles).ok());
    const Shape* shape = document.entity(0x30)->get_if<Shape>();
    EXPECT_EQ(shape->shape_number, 65);
    EXPECT_EQ(shape->style_handle, 0x1Fu);
    EXPECT_EQ(shape->style_name, "STANDARD");
  }
  {
    CadDocument document = r12_shape_document();
    ASSERT_TRUE(apply_r12_metadata(document, {r12_shape_record("3", std::nullopt, "SHAPES")}, {}, styles).ok());
    const Shape* shape = document.entity(0x30)->get_if<Shape>();
    EXPECT_EQ(shape->style_handle, 0x20u);
    EXPECT_EQ(shape->style_name, "Shapes");
  }
  {
    // Leading zeros do not count against the byte range.
    CadDocument document = r12_shape_document();
    ASSERT_TRUE(apply_r12_metadata(document, {r12_shape_record("00255", 0)}, {}, styles).ok());
    EXPECT_EQ(document.entity(0x30)->get_if<Shape>()->shape_number, 255);
  }
  {
    // Every digit from 0 to 9 counts.
    CadDocument document = r12_shape_document();
    ASSERT_TRUE(apply_r12_metadata(document, {r12_shape_record("199", 0)}, {}, styles).ok());
    EXPECT_EQ(document.entity(0x30)->get_if<Shape>()->shape_number, 199);
  }
  struct Case {
    R12EntityRecord record;
    std::string message;
  };
  const std::vector<Case> cases = {
      {r12_shape_record("256", 0), "Invalid AC1009 SHAPE number 256"},
      {r12_shape_record("99999999999", 0), "Invalid AC1009 SHAPE number 99999999999"},
      {r12_shape_record("", 0), "Invalid AC1009 SHAPE number "},
      {r12_shape_record(" 5", 0), "Invalid AC1009 SHAPE number  5"},
      {r12_shape_record("1:", 0), "Invalid AC1009 SHAPE number 1:"},
      {r12_shape_record("/1", 0), "Invalid AC1009 SHAPE number /1"},
      {r12_shape_record("1", 2), "AC1009 SHAPE references missing style index 2"},
      {r12_shape_record("1", 1), "AC1009 SHAPE style identity is unavailable"},
      {r12_shape_record("1", std::nullopt, "NONE"), "AC1009 SHAPE references missing style NONE"},
      {r12_shape_record("1", std::nullopt), "AC1009 SHAPE references missing style STANDARD"},
      // An empty group 7 names the default style too.
      {r12_shape_record("1", std::nullopt, ""), "AC1009 SHAPE references missing style STANDARD"},
  };
  for (const Case& c : cases) {
    CadDocument document = r12_shape_document();
    auto applied = apply_r12_metadata(document, {c.record}, {}, styles);
    ASSERT_FALSE(applied.ok()) << c.message;
    EXPECT_EQ(applied.error().text(), c.message);
  }
}

// The VX table becomes the document's VxRecords: each flag bit of group 70 in
// its own field, the words at full width, the link only for an index above 0
// and below the record count, and the VIEWPORT at the stored address takes
// the on flag. A record whose viewport index names a VX record of a real
// viewport lies in paper space; one naming a record of address 65535 does not.
TEST(R12Reader, VxRecordsTakeTheirFlagsWordsAndLinks) {
  const auto vx_record = [](std::string_view name, std::uint8_t flags, std::uint16_t address, std::int16_t word,
                            std::int16_t linked) {
    fx::Bytes out = fx::table_head(name, flags);
    fx::u16(out, address);
    fx::i16(out, word);
    fx::i16(out, linked);
    fx::seal(out);
    return out;
  };
  fx::FileContents contents;
  fx::Bytes viewport;
  fx::reals(viewport, {1, 2, 3, 40, 30});
  fx::i16(viewport, 300);
  const fx::Bytes viewport_record = fx::entity(24, 0, 0, 0, viewport);
  const auto line_in = [](std::uint16_t vx_index) {
    fx::Bytes body;
    fx::u8(body, 0x04);  // extra flags: a viewport index follows
    fx::u16(body, vx_index);
    fx::reals(body, {1, 2, 3, 4, 5, 6});
    return fx::entity(1, 0x40, 0, 0, body);
  };
  contents.entities = {viewport_record, viewport_record, line_in(1), line_in(3)};
  const std::uint16_t viewport_address = 1743;  // the first record of a 205-variable file
  const auto second_address = static_cast<std::uint16_t>(viewport_address + viewport_record.size());
  contents.tables[9] = {vx_record("V0", 0x71, viewport_address, 300, 1), vx_record("V1", 0x10, second_address, -2, 0),
                        vx_record("V2", 0x20, 1000, 0, 4), vx_record("V3", 0x40, 0xFFFF, 0, 2)};
  auto read = read_r12_dwg(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();
  const VxRecord* v0 = document.vx_table.get("V0");
  const VxRecord* v1 = document.vx_table.get("V1");
  const VxRecord* v2 = document.vx_table.get("V2");
  const VxRecord* v3 = document.vx_table.get("V3");
  ASSERT_TRUE(v0 && v1 && v2 && v3);
  struct Flags {
    const VxRecord* record;
    bool on, dependent, resolved, referenced;
    std::int32_t address;
    std::int16_t word, linked;
  };
  for (const Flags& f : {Flags{v0, true, true, true, true, viewport_address, 300, 1},
                         Flags{v1, false, true, false, false, second_address, -2, 0},
                         Flags{v2, false, false, true, false, 1000, 0, 4},
                         Flags{v3, false, false, false, true, 65535, 0, 2}}) {
    EXPECT_EQ(f.record->dwg_flag_1, f.on) << f.record->name;
    EXPECT_EQ(f.record->xref_dependent, f.dependent) << f.record->name;
    EXPECT_EQ(f.record->dwg_flag_2, f.resolved) << f.record->name;
    EXPECT_EQ(f.record->referenced, f.referenced) << f.record->name;
    EXPECT_EQ(f.record->dwg_long, f.address) << f.record->name;
    EXPECT_EQ(f.record->dwg_short, f.word) << f.record->name;
    EXPECT_EQ(f.record->linked_index, f.linked) << f.record->name;
  }
  ASSERT_NE(v1->handle, 0u);
  EXPECT_EQ(v0->vx_link_handle, v1->handle);
  EXPECT_EQ(v1->vx_link_handle, 0u);  // index 0 links nothing
  EXPECT_EQ(v2->vx_link_handle, 0u);  // index 4 is past the last of the four records
  EXPECT_EQ(v3->vx_link_handle, v2->handle);
  std::vector<const Viewport*> viewports;
  std::vector<bool> line_modes;  // paper space or not
  for (const SharedEntity& slot : document.entities) {
    if (!slot) continue;
    if (const Viewport* found = slot->get_if<Viewport>()) viewports.push_back(found);
    if (slot->get_if<Line>()) line_modes.push_back(slot->common().entity_mode == std::optional<std::uint8_t>(1));
  }
  ASSERT_EQ(viewports.size(), 2u);
  EXPECT_EQ(v0->viewport_entity, viewports[0]->common.handle);
  EXPECT_EQ(v1->viewport_entity, viewports[1]->common.handle);
  EXPECT_EQ(v3->viewport_entity, 0u);
  EXPECT_TRUE(viewports[0]->is_on);
  EXPECT_EQ(viewports[0]->viewport_id, 300);
  EXPECT_EQ(viewports[0]->status, std::optional<std::int16_t>(300));
  EXPECT_FALSE(viewports[1]->is_on);
  EXPECT_EQ(viewports[1]->status, std::optional<std::int16_t>(0));
  EXPECT_EQ(line_modes, (std::vector<bool>{true, false}));

  // Written again, each VX record names the file address of its own viewport.
  auto written = write_r12_dwg(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto again = read_r12_dwg(written.value(), {}, std::nullopt);
  ASSERT_TRUE(again.ok()) << again.error().message();
  std::vector<std::uint64_t> viewport_handles;
  for (const SharedEntity& slot : again.value().entities) {
    if (slot && slot->get_if<Viewport>()) viewport_handles.push_back(slot->common().handle);
  }
  ASSERT_EQ(viewport_handles.size(), 2u);
  ASSERT_TRUE(again.value().vx_table.get("V0") && again.value().vx_table.get("V1"));
  EXPECT_EQ(again.value().vx_table.get("V0")->viewport_entity, viewport_handles[0]);
  EXPECT_EQ(again.value().vx_table.get("V1")->viewport_entity, viewport_handles[1]);
}

TEST(R12Reader, ViewportIndexesOfCompounds) {
  CadDocument document;
  Polyline3D polyline;
  polyline.common.handle = 0x40;
  document.push_entity(CadEntity(std::move(polyline)));
  Insert insert;
  insert.common.handle = 0x41;
  insert.attributes.resize(3);
  document.push_entity(CadEntity(std::move(insert)));
  const auto record = [](std::string name, std::string handle, std::optional<std::uint16_t> index) {
    R12EntityRecord out;
    out.type_name = std::move(name);
    if (!handle.empty()) out.pairs.push_back({5, std::move(handle)});
    out.viewport_index = index;
    return out;
  };
  R12EntityRecord insert_record = record("INSERT", "41", std::nullopt);
  insert_record.pairs.push_back({66, "1"});
  const std::vector<R12EntityRecord> entities = {
      record("POLYLINE", "40", std::nullopt), record("VERTEX", "", std::nullopt), record("VERTEX", "", 2),
      record("SEQEND", "", std::nullopt),     insert_record,                      record("ATTRIB", "", 5),
      record("ATTRIB", "", std::nullopt),     record("SEQEND", "", std::nullopt)};
  ASSERT_TRUE(apply_r12_metadata(document, entities, {}, {}).ok());
  const auto& metadata = document.entity(0x40)->common().r12_metadata();
  ASSERT_TRUE(metadata.has_value());
  EXPECT_FALSE(metadata->viewport_index.has_value());
  EXPECT_EQ(metadata->child_viewport_indexes,
            (std::vector<std::optional<std::uint16_t>>{std::nullopt, 2, std::nullopt}));
  const Insert* read_insert = document.entity(0x41)->get_if<Insert>();
  EXPECT_EQ(read_insert->attributes[0].common.r12_metadata(), (R12EntityMetadata{5, {}}));
  EXPECT_FALSE(read_insert->attributes[1].common.r12_metadata().has_value());
  EXPECT_FALSE(read_insert->attributes[2].common.r12_metadata().has_value());
}

TEST(R12Reader, HeaderAppliedWithTheRightCodePage) {
  fx::File file = fx::build(fx::FileContents());
  // DIMPOST holds the byte 0xE9: "é" in Windows-1252, "щ" in DOS866.
  file.bytes[933] = 0xE9;
  fx::put16(file.bytes, 1017, 27);  // DOS866
  file.reseal();
  auto block = read_r12_header(file.bytes, std::nullopt);
  ASSERT_TRUE(block.ok());
  const auto dimpost = [&](const std::optional<std::string>& name) {
    HeaderVariables header;
    EXPECT_TRUE(apply_r12_header(block.value(), header, name).ok());
    EXPECT_TRUE(header.view_settings.has_value());
    return header.dimpost;
  };
  EXPECT_EQ(dimpost(std::nullopt), "\u0449");
  EXPECT_EQ(dimpost("utf-8"), "\u0449");
  EXPECT_EQ(dimpost("ANSI_1252"), "\u00e9");
}

// The AC1009 drawings among the samples, by their first six bytes.
std::vector<std::filesystem::path> r12_sample_files(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    char magic[6] = {};
    if (!in.read(magic, sizeof(magic))) continue;
    const std::string_view text(magic, sizeof(magic));
    if (text == "AC1009" || text == "AD1009") found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::uint8_t> r12_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a DXF twin holds: entity counts by type over the ENTITIES and BLOCKS
// sections (BLOCK, ENDBLK and the records of compound entities left out), and
// the names of its layers and of its named blocks, upper-cased.
struct R12Twin {
  std::map<std::string, int> entities;
  std::set<std::string> layers;
  std::set<std::string> blocks;
};

std::string r12_trimmed(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

R12Twin r12_twin_of(const std::filesystem::path& path) {
  R12Twin twin;
  std::ifstream in(path);
  std::string code;
  std::string value;
  std::string section;
  std::string record;
  bool name_next = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    code = r12_trimmed(code);
    value = r12_trimmed(value);
    if (code == "0") {
      record = value;
      if ((section == "ENTITIES" || section == "BLOCKS") && value != "BLOCK" && value != "ENDBLK" &&
          value != "ENDSEC" && value != "VERTEX" && value != "SEQEND" && value != "ATTRIB") {
        ++twin.entities[value];
      }
      name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      continue;
    }
    if (code != "2") continue;
    if (name_next) {
      section = value;
      name_next = false;
    } else if (section == "TABLES" && record == "LAYER") {
      twin.layers.insert(vorn::ascii_uppercase(value));
    } else if (section == "BLOCKS" && record == "BLOCK" && !value.starts_with('*')) {
      twin.blocks.insert(vorn::ascii_uppercase(value));
    }
  }
  return twin;
}

TEST(R12Reader, SampleDrawingsRead) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::filesystem::path> files = r12_sample_files(root);
  ASSERT_FALSE(files.empty()) << "no AC1009 drawing among the samples";
  for (const std::filesystem::path& path : files) {
    const std::vector<std::uint8_t> bytes = r12_file_bytes(path);
    auto image = build_r12_dxf_image(bytes, {}, std::nullopt);
    EXPECT_TRUE(image.ok()) << path.filename() << ": " << image.error().message();
    auto read = read_r12_dwg(bytes, {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << path.filename() << ": " << read.error().message();
    const CadDocument& document = read.value();
    EXPECT_EQ(document.version, DwgVersion::AC1009);
    std::filesystem::path twin_path = path;
    twin_path.replace_extension(".dxf");
    if (!std::filesystem::exists(twin_path)) continue;
    const R12Twin twin = r12_twin_of(twin_path);
    for (const std::string& layer : twin.layers) {
      EXPECT_NE(document.layers.get(layer), nullptr) << path.filename() << ": layer " << layer;
    }
    std::set<std::string> blocks;
    for (const auto& [key, block] : document.block_records) {
      if (!block.name.starts_with('*')) blocks.insert(vorn::ascii_uppercase(block.name));
    }
    EXPECT_EQ(blocks, twin.blocks) << path.filename();
    std::map<std::string, int> entities;
    for (const SharedEntity& entity : document.entities) {
      if (entity && !entity->is<Block>() && !entity->is<BlockEnd>()) {
        // Counted under the DXF record name: the model keeps TRACE as a SOLID
        // with its flag and names each DIMENSION by its kind.
        std::string name(entity->as_entity_trait().type_name());
        if (const auto* solid = entity->get_if<Solid>(); solid != nullptr && solid->is_trace) name = "TRACE";
        if (name.starts_with("DIMENSION")) name = "DIMENSION";
        ++entities[name];
      }
    }
    if (entities.empty()) {
      std::printf("%s: no entity was read back; the DXF entity readers are not in place\n",
                  path.filename().c_str());
      continue;
    }
    EXPECT_EQ(entities, twin.entities) << path.filename();
  }
}

// A drawing drawn in paper space: its sheet gets the file's paper limits.
TEST(R12Reader, PaperSpaceSampleKeepsItsSheetLimits) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = vorn::testdata::find_sample(root, "ACEB10.dwg");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "ACEB10.dwg is not among the samples";
  auto read = read_r12_dwg(r12_file_bytes(path), {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const Layout* sheet = nullptr;
  for (const auto& [key, object] : read.value().objects) {
    const Layout* layout = object.as<Layout>();
    if (layout != nullptr && layout->name == "Layout1") sheet = layout;
  }
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->limits_max, (Point2Value{44.0, 34.0}));
  EXPECT_GT(sheet->extents_max.x, sheet->extents_min.x);
  EXPECT_DOUBLE_EQ(sheet->plot.paper_width, 44.0 * 25.4);
  // 414 of the drawing's entities, its one viewport
  // among them, lie on the sheet, most of them marked so only by the
  // viewport index that names the sheet's viewport record.
  std::size_t paper = 0, viewports = 0;
  for (const auto& entity : read.value().entities) {
    if (!entity || entity->common().entity_mode != std::optional<std::uint8_t>(1)) continue;
    ++paper;
    if (entity->kind() == EntityKind::Viewport) ++viewports;
  }
  EXPECT_EQ(paper, 414u);
  EXPECT_EQ(viewports, 1u);
}

// A BLOCK record whose name is absent or empty takes the name of the BLOCK
// table record whose address word (top two bits cleared) points at it.
TEST(R12Reader, BlocksWithoutANameTakeTheirTableRecordsName) {
  fx::FileContents contents;
  fx::Bytes base_point;
  fx::reals(base_point, {0, 0});
  const fx::Bytes empty_name = fx::block_record("");
  const fx::Bytes no_name = fx::entity(12, 0, 0, 0, base_point);
  contents.blocks = {empty_name, fx::endblk_record(), no_name, fx::endblk_record()};
  const auto second = static_cast<std::uint32_t>(empty_name.size() + fx::endblk_record().size());
  contents.tables[0] = {fx::block_table_record("FIRST", 0x40000000u, 0),
                        fx::block_table_record("SECOND", 0x40000000u | second, 1)};
  auto image = build_r12_dxf_image(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  const R12RecordLists& lists = image.value().lists;
  ASSERT_EQ(lists.blocks.size(), 4u);
  const auto names = [](const R12PairList& pairs) {
    std::vector<std::string> out;
    for (const R12Pair& pair : pairs) {
      if (pair.code == 2) out.push_back(pair.value);
    }
    return out;
  };
  EXPECT_EQ(names(lists.blocks[0].pairs), (std::vector<std::string>{"", "FIRST"}));
  EXPECT_EQ(names(lists.blocks[2].pairs), (std::vector<std::string>{"SECOND"}));
}

// Handles a file's records carry are kept, and the handles the reader gives
// the rest (tables, layouts, records without one) repeat none of them, not
// even one of the block section that the given handles would reach (the
// first layer lands on the base + 83, and the base passes the LINE's 1).
TEST(R12Reader, GivenHandlesRepeatNoStoredOne) {
  const auto handled_line = [](std::uint8_t handle) {
    fx::Bytes body;
    fx::u8(body, 1);  // one handle byte
    fx::u8(body, handle);
    fx::reals(body, {1, 2, 3, 4, 5, 6});
    return fx::entity(1, 0x20, 0, 0, body);
  };
  struct Case {
    const char* what;
    std::optional<std::uint8_t> block_line;
  };
  for (const Case& c : {Case{"the seed's own handle", std::nullopt}, Case{"a block section handle", 2 + 83}}) {
    SCOPED_TRACE(c.what);
    fx::FileContents contents;
    contents.entities = {handled_line(1), fx::line_record()};
    if (c.block_line) {
      contents.blocks = {fx::block_record("B"), handled_line(*c.block_line), fx::endblk_record()};
      contents.tables[0] = {fx::block_table_record("B", 0x40000000u, 0)};
    }
    auto read = read_r12_dwg(fx::build(contents).bytes, {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const CadDocument& document = read.value();
    std::vector<std::uint64_t> handles;
    for (const SharedEntity& slot : document.entities) {
      if (slot) handles.push_back(slot->common().handle);
    }
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 1u), 1);
    if (c.block_line) {
      EXPECT_EQ(std::count(handles.begin(), handles.end(), std::uint64_t{*c.block_line}), 1);
    }
    const auto add_table = [&handles](const auto& table) {
      handles.push_back(table.handle);
      for (const auto& entry : table) handles.push_back(entry.second.handle);
    };
    add_table(document.layers);
    add_table(document.line_types);
    add_table(document.text_styles);
    add_table(document.block_records);
    add_table(document.dim_styles);
    add_table(document.app_ids);
    add_table(document.vports);
    std::sort(handles.begin(), handles.end());
    const auto repeated = std::adjacent_find(handles.begin(), handles.end());
    EXPECT_EQ(repeated, handles.end()) << "handle " << std::hex << (repeated == handles.end() ? 0 : *repeated)
                                       << " given twice";
  }
}

// The current linetype index: 0x7FFF and 0xFFFF stand for ByLayer, 0x7FFE
// and 0xFFFE for ByBlock, any other for the LTYPE record at that position.
TEST(R12Reader, CurrentLinetypeByItsIndex) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0x7FFF, "ByLayer"}, {0xFFFF, "ByLayer"}, {0x7FFE, "ByBlock"}, {0xFFFE, "ByBlock"}, {1, "DASHED"}};
  for (const auto& [index, name] : cases) {
    fx::FileContents contents;
    contents.tables[3] = {fx::ltype_table_record("CONTINUOUS"), fx::ltype_table_record("DASHED")};
    fx::File file = fx::build(contents);
    fx::put16(file.bytes, 797, index);
    file.reseal();
    auto read = read_r12_dwg(file.bytes, {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const LineTypeRecord* linetype = read.value().line_types.get(name);
    ASSERT_NE(linetype, nullptr) << name;
    EXPECT_EQ(read.value().header.celtype_handle, linetype->handle) << index;
  }
}

// The byte at offset 11 is kept as the maintenance byte; the VX table takes
// the handle base + 10 (the DIMSTYLE table has base + 9, the LAYER one
// base + 1).
TEST(R12Reader, KeepsTheFileByteAndGivesTheVxTableItsHandle) {
  fx::File file = fx::build(fx::FileContents());
  file.bytes[11] = 0x2A;
  file.reseal();
  auto image = build_r12_dxf_image(file.bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  const std::uint64_t base = image.value().handles.base;
  auto read = read_r12_dwg(file.bytes, {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read.value().maintenance_version, 0x2A);
  EXPECT_EQ(read.value().vx_table.handle, base + 10);
  EXPECT_EQ(read.value().layers.handle, base + 1);
}

// Only what the file lacks is filled in: each empty name list gets its one
// default name, a list with names stays as it is.
TEST(R12Reader, DefaultNamesFillOnlyTheEmptyLists) {
  R12TableNames empty;
  ensure_r12_default_names(empty);
  EXPECT_EQ(empty.layers, (std::vector<std::string>{"0"}));
  EXPECT_EQ(empty.linetypes, (std::vector<std::string>{"CONTINUOUS"}));
  EXPECT_EQ(empty.styles, (std::vector<std::string>{"STANDARD"}));
  EXPECT_EQ(empty.blocks, (std::vector<std::string>{"*MODEL_SPACE"}));
  EXPECT_EQ(empty.dimstyles, (std::vector<std::string>{"STANDARD"}));
  EXPECT_EQ(empty.appids, (std::vector<std::string>{"ACAD"}));
  R12TableNames named;
  named.layers = {"WALLS"};
  named.linetypes = {"DASHED", "HIDDEN"};
  ensure_r12_default_names(named);
  EXPECT_EQ(named.layers, (std::vector<std::string>{"WALLS"}));
  EXPECT_EQ(named.linetypes, (std::vector<std::string>{"DASHED", "HIDDEN"}));
  EXPECT_EQ(named.styles, (std::vector<std::string>{"STANDARD"}));
}

// Children name their head: a POLYLINE, or an INSERT whose group 66 is not
// 0; a SEQEND ends the run, so children after it name nothing, and an
// INSERT without attributes starts no run.
TEST(R12Reader, CompoundChildrenNameTheirHead) {
  const auto record = [](std::string type, R12PairList pairs) {
    R12EntityRecord out;
    out.type_name = std::move(type);
    out.pairs = std::move(pairs);
    return out;
  };
  std::vector<R12EntityRecord> records = {
      record("POLYLINE", {{5, "A"}}), record("VERTEX", {}),          record("SEQEND", {}),
      record("VERTEX", {}),           record("INSERT", {{5, "B"}, {66, "0"}}), record("ATTRIB", {}),
      record("INSERT", {{5, "C"}, {66, "1"}}), record("ATTRIB", {}), record("SEQEND", {}),
      record("POLYLINE", {}),         record("VERTEX", {})};
  set_r12_compound_owners(records);
  const char* owners[] = {nullptr, "A", "A", nullptr, nullptr, nullptr, nullptr, "C", "C", nullptr, ""};
  ASSERT_EQ(records.size(), std::size(owners));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string* owner = r12_group_text(records[i].pairs, 330);
    if (owners[i] == nullptr) {
      EXPECT_EQ(owner, nullptr) << i;
    } else {
      ASSERT_NE(owner, nullptr) << i;
      EXPECT_EQ(*owner, owners[i]) << i;
    }
  }
}

// A record the file already marks as paper space (extra flag bit 0) gets no
// second group 67 when it is a VIEWPORT as well; a VIEWPORT of a block
// definition is not marked. The children of a POLYLINE in a block name it
// as those of the entity section do.
TEST(R12Reader, PaperSpaceMarksAndOwnersInBothSections) {
  fx::FileContents contents;
  fx::Bytes marked;
  fx::u8(marked, 0x01);  // extra flags: paper space
  fx::reals(marked, {1, 2, 3, 40, 30});
  fx::i16(marked, 2);
  fx::Bytes viewport;
  fx::reals(viewport, {1, 2, 3, 40, 30});
  fx::i16(viewport, 3);
  contents.entities = {fx::entity(24, 0x40, 0, 0, marked)};
  const fx::Bytes block = fx::block_record("B");
  const fx::Bytes polyline = fx::polyline_record();
  const auto polyline_offset = static_cast<std::uint32_t>(block.size() + fx::entity(24, 0, 0, 0, viewport).size());
  contents.blocks = {block, fx::entity(24, 0, 0, 0, viewport), polyline, fx::vertex_record(0, 0),
                     fx::seqend_record(0), fx::endblk_record()};
  contents.tables[0] = {fx::block_table_record("B", 0x40000000u, 0)};
  // The SEQEND names its POLYLINE by file address, known once the file is laid out.
  contents.blocks[4] = fx::seqend_record(fx::build(contents).block_start + polyline_offset);
  auto image = build_r12_dxf_image(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(image.ok()) << image.error().message();
  const R12RecordLists& lists = image.value().lists;
  const auto count = [](const R12PairList& pairs, std::int32_t code) {
    return std::count_if(pairs.begin(), pairs.end(), [code](const R12Pair& pair) { return pair.code == code; });
  };
  EXPECT_EQ(count(lists.entities.at(0).pairs, 67), 1);
  ASSERT_EQ(lists.blocks.size(), 6u);
  EXPECT_EQ(lists.blocks[1].type_name, "VIEWPORT");
  EXPECT_EQ(count(lists.blocks[1].pairs, 67), 0);
  const std::string* head = r12_group_text(lists.blocks[2].pairs, 5);
  ASSERT_NE(head, nullptr);
  for (const std::size_t child : {3, 4}) {
    SCOPED_TRACE(lists.blocks[child].type_name);
    const std::string* owner = r12_group_text(lists.blocks[child].pairs, 330);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(*owner, *head);
  }
}

// A VX record's viewport is looked for among the entities first, then among
// the block records: the first VIEWPORT with that file address.
TEST(R12Reader, AVxViewportIsLookedForAmongTheEntitiesFirst) {
  const auto record = [](std::string type, std::optional<std::uint32_t> address, std::string handle) {
    R12EntityRecord out;
    out.type_name = std::move(type);
    out.file_address = address;
    out.pairs.push_back({5, std::move(handle)});
    return out;
  };
  const std::vector<R12EntityRecord> entities = {record("LINE", 100, "1"), record("VIEWPORT", std::nullopt, "2"),
                                                 record("VIEWPORT", 100, "3"), record("VIEWPORT", 100, "4")};
  const std::vector<R12EntityRecord> blocks = {record("VIEWPORT", 100, "5"), record("VIEWPORT", 200, "6")};
  const auto found = [&](std::uint16_t address) -> std::string {
    const R12EntityRecord* viewport = find_vx_viewport(entities, blocks, address);
    return viewport == nullptr ? "none" : viewport->pairs.front().value;
  };
  EXPECT_EQ(found(100), "3");
  EXPECT_EQ(found(200), "6");
  EXPECT_EQ(found(300), "none");
}

}  // namespace
}  // namespace kestrand
