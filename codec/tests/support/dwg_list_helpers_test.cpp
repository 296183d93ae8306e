/*
 * Runs the list helpers over small in-memory readers and literal tables, so expected values can be
 * worked out by hand. The two fake readers hand out data in call order and keep their position
 * between calls, so the order of reads within a test affects its results.
 */
#include "support/dwg_list_helpers.h"

#include <gtest/gtest.h>

#include <bit>

namespace kestrand {
namespace {

// A bit reader over a list of 2-bit codes and raw doubles.
struct FakeBitReader {
  std::vector<unsigned> codes;
  std::vector<double> raws;
  std::size_t code_at = 0;
  std::size_t raw_at = 0;
  // Past the end this yields 0, the code that makes the list reader fetch a raw double.
  unsigned read_2bits() { return code_at < codes.size() ? codes[code_at++] : 0; }
  void read_raw_bytes(std::size_t n, std::uint8_t* out) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(raw_at < raws.size() ? raws[raw_at++] : 0.0);
    // Low byte first; n must not exceed 8, or the shift would reach the width of bits.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
};

struct FakeMergedReader {
  std::uint64_t next = 0x10;
  std::uint64_t read_handle_reference() { return next++; }
};

TEST(DwgListHelpers, BitDoubleRunsAndHandlePairs) {
  FakeBitReader reader{{1, 2, 3, 0}, {2.5}};
  EXPECT_EQ(read_bd_list(reader, 3, 3), std::vector<double>{});
  EXPECT_EQ(read_bd_list(reader, 5, 2), std::vector<double>{});
  // Neither the equal bounds 3, 3 nor the reversed 5, 2 may consume a code, or the next read would
  // start late.
  EXPECT_EQ(reader.code_at, 0u);
  // Codes 1, 2 and 3 give 1.0, 0.0 and 0.0 without touching raws; code 0 takes 2.5 from it.
  EXPECT_EQ(read_bd_list(reader, 0, 4), (std::vector<double>{1.0, 0.0, 0.0, 2.5}));
  FakeMergedReader merged;
  const auto pairs = read_handle_pairs(merged, {7, 8});
  EXPECT_EQ(pairs, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0x10, 7}, {0x11, 8}}));
}

TEST(DwgListHelpers, MLineStyleLinetypes) {
  const std::vector<MLineStyleElementReference> elements = {{0.5, 1, 0x7FFF}, {-0.5, 2, 32766}, {0, 3, 1}};
  // With false, the third field is a zero-based index into the names, so 1 picks DASHED; 0x7FFF
  // and 32766 give layer names that differ in case.
  const auto old = mline_style_element_linetypes(elements, {"CONTINUOUS", "DASHED"}, {}, false);
  EXPECT_EQ(old[0], (MLineStyleElementLinetype{"ByLayer", 0.5, 1}));
  EXPECT_EQ(old[1].linetype_name, "BYLAYER");
  EXPECT_EQ(old[2].linetype_name, "DASHED");
  // With true, it is a handle to look up: 0x2A finds HIDDEN, while the unlisted 0x2B falls back to
  // BYLAYER.
  const auto current = mline_style_element_linetypes({{0, 0, 0x2A}, {0, 0, 0x2B}}, {}, {{0x2A, "HIDDEN"}}, true);
  EXPECT_EQ(current[0].linetype_name, "HIDDEN");
  EXPECT_EQ(current[1].linetype_name, "BYLAYER");
}

TEST(DwgListHelpers, ClassRecordsOncePerName) {
  ClassCollection classes;
  classes.insert(DxfClass::make("WIPEOUT", "AcDbWipeout"));
  classes.insert(DxfClass::make("XRECORD", "AcDbXrecord"));
  // LINE has no class in the collection and adds nothing; wipeout matches WIPEOUT despite its
  // case, so four names leave two records.
  const auto gathered = gather_class_records({"WIPEOUT", "LINE", "wipeout", "XRECORD"}, classes);
  ASSERT_EQ(gathered.size(), 2u);
  EXPECT_EQ(gathered[0].dxf_name, "WIPEOUT");
  EXPECT_EQ(gathered[1].dxf_name, "XRECORD");
  EXPECT_TRUE(gather_class_records({"WIPEOUT"}, ClassCollection{}).empty());
}

}  // namespace
}  // namespace kestrand
