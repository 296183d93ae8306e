#include "io/dwg/dwg_list_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand {
namespace {

// A record reader whose main stream holds the bit codes 01, 10, 11 and then
// the bit double 2.5 (code 00 and eight raw bytes), and whose handle stream
// holds the absolute handles 0x10 and 0x11.
MergedReader record_streams() {
  BitWriter main(DwgVersion::AC1018);
  main.write_2bits(1);
  main.write_2bits(2);
  main.write_2bits(3);
  main.write_bit_double(2.5);
  BitWriter handles(DwgVersion::AC1018);
  handles.write_handle_reference(5, 0x10);
  handles.write_handle_reference(5, 0x11);
  BitReader main_reader(make_dwg_bytes(main.to_bytes()), DwgVersion::AC1018);
  return MergedReader(std::move(main_reader), std::nullopt,
                      BitReader(make_dwg_bytes(handles.to_bytes()), DwgVersion::AC1018));
}

TEST(DwgListHelpers, BitDoubleRunsAndHandlePairs) {
  MergedReader reader = record_streams();
  EXPECT_EQ(read_bd_list(reader, 3, 3), std::vector<double>{});
  EXPECT_EQ(read_bd_list(reader, 5, 2), std::vector<double>{});
  EXPECT_EQ(reader.main().bit_position(), 0);
  // 01, 10 and 11 take two bits each; 00 takes 64 more.
  EXPECT_EQ(read_bd_list(reader, 0, 4), (std::vector<double>{1.0, 0.0, 0.0, 2.5}));
  EXPECT_EQ(reader.main().bit_position(), 2 + 2 + 2 + 2 + 64);
  const auto pairs = read_handle_pairs(reader, {7.5, 8.5});
  EXPECT_EQ(pairs, (std::vector<std::pair<std::uint64_t, double>>{{0x10, 7.5}, {0x11, 8.5}}));
  EXPECT_FALSE(reader.any_failed());
}

// A range far beyond what the record holds reads only what is there: the run
// stops once the main stream has run out instead of making a value per count.
TEST(DwgListHelpers, BitDoubleRunStopsAtTheEndOfTheData) {
  MergedReader reader = record_streams();
  const std::vector<double> values = read_bd_list(reader, 0, std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(reader.any_failed());
  EXPECT_GE(values.size(), 4u);
  EXPECT_LE(values.size(), 16u);
  EXPECT_EQ((std::vector<double>(values.begin(), values.begin() + 4)), (std::vector<double>{1.0, 0.0, 0.0, 2.5}));
}

TEST(DwgListHelpers, MLineStyleLinetypes) {
  const std::vector<MLineStyleElementReference> elements = {
      {0.5, CadColor::index(1), 0x7FFF}, {-0.5, CadColor::index(2), 32766}, {0, CadColor::index(3), 1}};
  const auto old = mline_style_element_linetypes(elements, {"CONTINUOUS", "DASHED"}, {}, DwgVersion::AC1015);
  EXPECT_EQ(old[0], (MLineStyleElementLinetype{"ByLayer", 0.5, CadColor::index(1)}));
  EXPECT_EQ(old[1].linetype_name, "BYLAYER");
  EXPECT_EQ(old[2].linetype_name, "DASHED");
  // AC1027 still stores indexes; a handle map does not apply.
  EXPECT_EQ(mline_style_element_linetypes(elements, {"CONTINUOUS", "DASHED"}, {{1, "HIDDEN"}}, DwgVersion::AC1027)[2]
                .linetype_name,
            "DASHED");
  // A negative index as the record stores it (a signed 16-bit value) names no linetype.
  EXPECT_EQ(mline_style_element_linetypes({{0, CadColor::by_layer(), static_cast<std::uint64_t>(std::int64_t{-1})}},
                                          {"CONTINUOUS"}, {}, DwgVersion::AC1018)[0]
                .linetype_name,
            "BYLAYER");
  const std::vector<MLineStyleElementReference> handles = {{0, CadColor::by_layer(), 0x2A},
                                                           {0, CadColor::by_layer(), 0x2B},
                                                           {0, CadColor::by_layer(), 0x7FFF}};
  const auto current = mline_style_element_linetypes(handles, {}, {{0x2A, "HIDDEN"}}, DwgVersion::AC1032);
  EXPECT_EQ(current[0].linetype_name, "HIDDEN");
  EXPECT_EQ(current[1].linetype_name, "BYLAYER");
  EXPECT_EQ(current[2].linetype_name, "BYLAYER");
}

TEST(DwgListHelpers, ClassRecordsOncePerName) {
  ClassCollection classes;
  classes.insert(DxfClass::make("WIPEOUT", "AcDbWipeout"));
  classes.insert(DxfClass::make("XRECORD", "AcDbXrecord"));
  const auto gathered = gather_class_records({"WIPEOUT", "LINE", "wipeout", "XRECORD"}, classes);
  ASSERT_EQ(gathered.size(), 2u);
  EXPECT_EQ(gathered[0].dxf_name, "WIPEOUT");
  EXPECT_EQ(gathered[1].dxf_name, "XRECORD");
  EXPECT_TRUE(gather_class_records({"WIPEOUT"}, ClassCollection{}).empty());
}

// A record goes out as the collection stores it, names and numbers alike;
// only the key that spots a second use, whatever its letter case, is
// upper-cased.
TEST(DwgListHelpers, ClassRecordsAreCopiedAsStored) {
  ClassCollection classes;
  DxfClass stored = DxfClass::make("Vorn_Mixed", "VornMixed");
  stored.application_name = "Vorn Classes";
  stored.class_number = 512;
  stored.proxy_flags = 1025;
  classes.insert(stored);
  const auto gathered = gather_class_records({"VORN_MIXED", "vorn_mixed", "Vorn_Mixed"}, classes);
  ASSERT_EQ(gathered.size(), 1u);
  EXPECT_EQ(gathered[0], *classes.find("Vorn_Mixed"));
  EXPECT_EQ(gathered[0].dxf_name, "Vorn_Mixed");
}

}  // namespace
}  // namespace kestrand
