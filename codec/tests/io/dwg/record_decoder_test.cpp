// The record decoder's classification tables: class names to dispatch codes,
// entity codes and line-weight indexes.
#include "io/dwg/record_decoder.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

// The lookup ignores letter case but needs the whole name: "mesh" gives -2, while the extra X in
// ACDBPLACEHOLDERX leaves no match. A class may answer to two spellings, as GEODATA and
// ACDBGEODATA both give 131.
TEST(RecordDecoder, ClassNamesGiveDispatchCodes) {
  struct Case {
    const char* name;
    // Negative numbers are real codes (IMAGE is -1), so a name without a row has to come back as
    // nullopt rather than as a sentinel number.
    std::optional<std::int16_t> code;
  };
  // An octal escape ends after three digits, which matters in the Unicode rows: a hex escape
  // before "cale" would swallow the c and the a as further digits. ASCII-only upper-casing would
  // leave both special letters as they are and miss SCALE and IMAGE.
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

// The whole class-name table: each of its 73 names, as the file stores it,
// gives the dispatch code of its row.
TEST(RecordDecoder, EveryNameOfTheClassTableGivesItsRowsCode) {
  struct Row {
    const char* name;
    std::int16_t code;
  };
  // Names may share a code, as COORDINATION_MODEL and NAVISWORKSMODEL do with -25, so a code can't
  // be turned back into one name.
  const Row rows[] = {
      {"IMAGE", -1}, {"MESH", -2}, {"MULTILEADER", -3}, {"WIPEOUT", -4}, {"SURFACE", -5}, {"PLANESURFACE", -6},
      {"EXTRUDEDSURFACE", -7}, {"LOFTEDSURFACE", -8}, {"REVOLVEDSURFACE", -9}, {"SWEPTSURFACE", -10},
      {"NURBSURFACE", -11}, {"PDFUNDERLAY", -12}, {"DWFUNDERLAY", -13}, {"DGNUNDERLAY", -14}, {"HELIX", -15},
      {"ACAD_TABLE", -16}, {"LIGHT", -17}, {"ARC_DIMENSION", -18}, {"LARGE_RADIAL_DIMENSION", -19},
      {"CAMERA", -20}, {"SECTIONOBJECT", -21}, {"ARCALIGNEDTEXT", -22}, {"RTEXT", -23},
      {"GEOPOSITIONMARKER", -24}, {"POSITIONMARKER", -24}, {"COORDINATION_MODEL", -25},
      {"NAVISWORKSMODEL", -25}, {"ACDBPOINTCLOUD", -26}, {"POINTCLOUD", -26}, {"ACDBPOINTCLOUDEX", -27},
      {"POINTCLOUDEX", -27}, {"MPOLYGON", -28}, {"ACDBVIEWREPBLOCKREFERENCE", 7}, {"ACIDBLOCKREFERENCE", 7},
      {"OLE2FRAME", 74}, {"LONG_TRANSACTION", 76}, {"LWPOLYLINE", 77}, {"HATCH", 78}, {"XRECORD", 79},
      {"ACDBPLACEHOLDER", 80}, {"LAYOUT", 82}, {"TABLECONTENT", 105}, {"TABLESTYLE", 106},
      {"ACDBDICTIONARYWDFLT", 120}, {"DICTIONARYVAR", 121}, {"PLOTSETTINGS", 122}, {"MLEADERSTYLE", 123},
      {"IMAGEDEF", 124}, {"IMAGEDEF_REACTOR", 125}, {"SCALE", 126}, {"SORTENTSTABLE", 127},
      {"RASTERVARIABLES", 128}, {"DBCOLOR", 129}, {"WIPEOUTVARIABLES", 130}, {"ACDBGEODATA", 131},
      {"GEODATA", 131}, {"BLOCKVISIBILITYPARAMETER", 132}, {"ACDB_BLOCKREPRESENTATION_DATA", 133},
      {"BLOCKREPRESENTATION", 133}, {"SPATIALFILTER", 134}, {"SPATIAL_FILTER", 134}, {"PDFDEFINITION", 135},
      {"DWFDEFINITION", 136}, {"DGNDEFINITION", 137}, {"ACDBFIELD", 138}, {"FIELD", 138},
      {"ACDBFIELDLIST", 139}, {"FIELDLIST", 139}, {"VISUALSTYLE", 140}, {"MATERIAL", 141}, {"OBJECT_PTR", 142},
      {"ACAD_PROXY_ENTITY", 498}, {"ACAD_PROXY_OBJECT", 499},
  };
  // This counts names, not distinct codes, so an alias adds to it too.
  EXPECT_EQ(std::size(rows), 73u);
  for (const Row& r : rows) EXPECT_EQ(dwg_type_code_for_class(r.name), std::optional<std::int16_t>(r.code)) << r.name;
}

TEST(RecordDecoder, EntityCodes) {
  // Codes 500 and 501 are told apart by this set alone: 500 is listed and counts as an entity, 501
  // is not.
  const std::unordered_set<std::int16_t> entity_classes = {500};
  struct Case {
    std::int16_t code;
    bool entity;
  };
  // Neighbouring codes pin the edges: 41 and 42, 78 and 79, 498 and 499, -28 and -29. The class
  // table's negative codes end at -28. Entity codes don't form one run: 44 is one although 42 is
  // not.
  const Case cases[] = {{1, true},   {41, true},   {42, false}, {44, true},  {48, false}, {71, false},
                        {74, true},  {77, true},   {78, true},  {79, false}, {498, true}, {499, false},
                        {-1, true},  {-28, true},  {-29, false}, {500, true}, {501, false}};
  for (const Case& c : cases) EXPECT_EQ(is_entity_code(c.code, entity_classes), c.entity) << c.code;
}

TEST(RecordDecoder, LineWeightIndexes) {
  EXPECT_EQ(line_weight_from_index(0), LineWeight::of(0));
  // An index is a position, not a weight: 23 stands for 211.
  EXPECT_EQ(line_weight_from_index(23), LineWeight::of(211));
  EXPECT_EQ(line_weight_from_index(27), LineWeight::by_default());
  // Indexes 28 and 29 both mean by layer, and 27 and 31 share the default, so a weight doesn't
  // identify the index it came from.
  EXPECT_EQ(line_weight_from_index(28), LineWeight::by_layer());
  EXPECT_EQ(line_weight_from_index(29), LineWeight::by_layer());
  EXPECT_EQ(line_weight_from_index(30), LineWeight::by_block());
  EXPECT_EQ(line_weight_from_index(31), LineWeight::by_default());
}

TEST(RecordDecoder, ClassNamesOfUnknownNumbers) {
  DwgClassMap classes;
  DxfClass known;
  // Nothing but the name is set, so the lookup has to find the class through its map key, 510.
  known.dxf_name = "WIPEOUTVARIABLES";
  classes[510] = known;
  EXPECT_EQ(lookup_class_name(classes, 510), "WIPEOUTVARIABLES");
  // A number without a class still gets a name, built from the number with its sign kept.
  EXPECT_EQ(lookup_class_name(classes, 512), "DWG_OBJ_512");
  EXPECT_EQ(lookup_class_name(classes, -3), "DWG_OBJ_-3");
}

}  // namespace
}  // namespace kestrand
