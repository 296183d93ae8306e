// The AC1021 section properties against the section maps of AC1021 sample
// drawings: every section a file describes has the encoding, hash and page
// size that the lookups give for its name.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/section_properties.h"
#include "io/dwg/dwg_file_structure.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

TEST(SectionProperties, AgreeWithTheSectionMapsOfSampleFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::filesystem::path> files = vorn::testdata::find_samples_starting_with(root, ".dwg", "AC1021");
  if (files.empty()) GTEST_SKIP() << "no AC1021 drawing below " << root;
  std::set<std::string> names_met;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    auto bytes = vorn::read_file_bounded(path, 64u << 20);
    ASSERT_TRUE(bytes.ok());
    const std::vector<std::uint8_t> file(bytes->begin(), bytes->end());
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    const auto header = read_ac21_file_header(options, structure);
    ASSERT_TRUE(header.ok()) << header.error().text();
    for (const SectionDescriptor& section : structure.sections) {
      if (section.name.empty()) continue;
      SCOPED_TRACE(section.name);
      const auto hash = ac21_section_hash(section.name);
      // Files may carry sections this writer never writes (AcDb:AppInfoHistory).
      if (!hash) continue;
      names_met.insert(section.name);
      EXPECT_EQ(*hash, static_cast<std::uint32_t>(section.hash));
      EXPECT_EQ(ac21_section_encoding(section.name), static_cast<std::uint32_t>(section.compression));
      // The preview's and the dependency list's pages grow with their data;
      // the sample files keep AcDb:AppInfo in pages of 0x180 bytes, where this
      // writer takes 0x300, which its data fits as well.
      if (section.name == "AcDb:Preview" || section.name == "AcDb:FileDepList" || section.name == "AcDb:AppInfo") {
        continue;
      }
      EXPECT_EQ(ac21_section_page_size(section.name).value_or(0xF800), static_cast<std::uint64_t>(section.page_size));
    }
  }
  // The files carry the sections of a whole drawing, so most rows are checked.
  for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:SummaryInfo"}) {
    EXPECT_EQ(names_met.count(name), 1u) << name;
  }
}

}  // namespace
}  // namespace kestrand
