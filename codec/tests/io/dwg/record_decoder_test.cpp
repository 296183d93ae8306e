// The record decoder's classification tables: class names to dispatch codes,
// entity codes and line-weight indexes.
#include "io/dwg/record_decoder.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

TEST(RecordDecoder, ClassNamesGiveDispatchCodes) {
  struct Case {
    const char* name;
    std::optional<std::int16_t> code;
  };
  const Case cases[] = {
      {"IMAGE", -1},           {"mesh", -2},           {"AcDbPlaceHolder", 80},     {"ACDBPLACEHOLDERX", std::nullopt},
      {"HATCH", 78},           {"LWPOLYLINE", 77},     {"GEODATA", 131},            {"ACDBGEODATA", 131},
      {"MPOLYGON", -28},       {"ACAD_PROXY_OBJECT", 499}, {"ACAD_TABLE", -16},     {"DIMASSOC", std::nullopt},
      {"", std::nullopt},      {"POINTCLOUDEX", -27},  {"ACIDBLOCKREFERENCE", 7},   {"SPATIAL_FILTER", 134},
      // Full Unicode upper-casing: a long s (U+017F) is S, a dotless i (U+0131) is I.
      {"\305\277cale", 126},  {"\304\261mage", -1},
      {"ACDB_BLOCKREPRESENTATION_DATA", 133},
  };
  for (const Case& c : cases) EXPECT_EQ(dwg_type_code_for_class(c.name), c.code) << c.name;
}

TEST(RecordDecoder, EntityCodes) {
  const std::unordered_set<std::int16_t> entity_classes = {500};
  struct Case {
    std::int16_t code;
    bool entity;
  };
  const Case cases[] = {{1, true},   {41, true},   {42, false}, {44, true},  {48, false}, {71, false},
                        {74, true},  {77, true},   {78, true},  {79, false}, {498, true}, {499, false},
                        {-1, true},  {-28, true},  {-29, false}, {500, true}, {501, false}};
  for (const Case& c : cases) EXPECT_EQ(is_entity_code(c.code, entity_classes), c.entity) << c.code;
}

TEST(RecordDecoder, LineWeightIndexes) {
  EXPECT_EQ(line_weight_from_index(0), LineWeight::of(0));
  EXPECT_EQ(line_weight_from_index(23), LineWeight::of(211));
  EXPECT_EQ(line_weight_from_index(27), LineWeight::by_default());
  EXPECT_EQ(line_weight_from_index(28), LineWeight::by_layer());
  EXPECT_EQ(line_weight_from_index(29), LineWeight::by_layer());
  EXPECT_EQ(line_weight_from_index(30), LineWeight::by_block());
  EXPECT_EQ(line_weight_from_index(31), LineWeight::by_default());
}

TEST(RecordDecoder, ClassNamesOfUnknownNumbers) {
  DwgClassMap classes;
  DxfClass known;
  known.dxf_name = "WIPEOUTVARIABLES";
  classes[510] = known;
  EXPECT_EQ(lookup_class_name(classes, 510), "WIPEOUTVARIABLES");
  EXPECT_EQ(lookup_class_name(classes, 512), "DWG_OBJ_512");
  EXPECT_EQ(lookup_class_name(classes, -3), "DWG_OBJ_-3");
}

}  // namespace
}  // namespace kestrand
