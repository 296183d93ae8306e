// Solid-history records read from hand-written pairs and from a sample
// drawing into the history root and the typed nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "objects/dynamic_block_records.h"
#include "reader_object_test_support.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;
using ShPairs = std::vector<std::pair<int, std::string>>;

// Pi / 180. The expected values of transform groups 50 to 55 are multiplied by it, since the
// reader turns those groups from degrees into radians: 12 in group 50 becomes about 0.2094.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// One record of the type with handle 2A and the given pairs.
std::string sh_record_text(std::string_view type, const ShPairs& pairs) {
  // The fixed handle lets the helpers look the object up again as 0x2A. Pairs are written in the
  // order given and repeated codes are kept, because many cases below depend on both.
  std::string out = "0\n" + std::string(type) + "\n5\n2A\n";
  for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

// Puts the subclass marker (group 100) in front of the pairs. They are taken by value, so a list
// shared between cases stays as it was.
ShPairs sh_under(std::string_view marker, ShPairs pairs) {
  pairs.insert(pairs.begin(), {100, std::string(marker)});
  return pairs;
}

// Joins the parts in argument order. That order carries meaning: a group belongs to the marker
// before it, so swapping two parts can move groups to another marker.
ShPairs sh_joined(std::initializer_list<ShPairs> parts) {
  ShPairs out;
  for (const ShPairs& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Both pointers look into the document held by `run`, so they must not be used after it is gone. A
// null `object` means that no evaluation object has the handle, a null `node` that its typed
// record is missing or is not a primitive.
struct ShReadNode {
  testing::ObjectReadRun run;
  const BlockEvaluationObject* object = nullptr;
  const SolidHistoryPrimitive* node = nullptr;
};

ShReadNode read_sh_node(std::string_view type, const ShPairs& pairs) {
  ShReadNode out{read_objects(sh_record_text(type, pairs))};
  EXPECT_EQ(out.run.error, "");
  out.object = object_at<BlockEvaluationObject>(out.run, 0x2A);
  // The typed record may be absent, and it may hold another alternative such as the history root.
  // In both cases `node` stays null and the caller decides whether that is a failure.
  if (out.object != nullptr && out.object->typed.get() != nullptr) {
    out.node = std::get_if<SolidHistoryPrimitive>(&out.object->typed.get()->record);
  }
  return out;
}

// Returns the body by value because the document it comes from ends with this call. A missing node
// or another body type records a failure and gives a default body, so the calling test goes on.
// Even where a default body is expected, the recorded failure still shows the difference.
template <typename Body>
Body sh_node_body(std::string_view type, const ShPairs& pairs) {
  const ShReadNode read = read_sh_node(type, pairs);
  if (read.node == nullptr) {
    ADD_FAILURE() << type << " gave no node";
    return Body{};
  }
  const Body* body = std::get_if<Body>(&read.node->body);
  if (body == nullptr) {
    ADD_FAILURE() << type << " gave another body";
    return Body{};
  }
  return *body;
}

// Row-by-row slot of (row, column).
constexpr std::size_t matrix_slot(std::size_t row, std::size_t column) { return row * 4 + column; }

// A header transform comes in two forms: sixteen different codes from 40 to 55, or group 40
// repeated. Both fill the matrix column by column, while storage is row by row. In the coded form
// group 43 is the fourth value and so lands in row 3, column 0, which is slot 12.
TEST(ObjectSolidHistory, NodeTransformTakesCodedOrRepeatedForm) {
  ShPairs coded;
  // Each value is its code less 38, so 40 gives 2 and 54 gives 16. No two slots share a raw value,
  // and a shifted group would show.
  for (int code = 40; code <= 55; ++code) coded.push_back({code, std::to_string(code - 38)});
  coded.back().second = "1.0";  // group 55
  ShPairs repeated;
  for (int i = 1; i <= 17; ++i) repeated.push_back({40, std::to_string(i)});
  struct Case {
    const char* name;
    ShPairs pairs;
    std::vector<std::pair<std::size_t, double>> expected;  // slot -> value; all others 0.0
  };
  // The fifth case shows that an unreadable value still uses up its place: after "abc" the 4 goes
  // to row 1, column 0, and not to the first slot. A single 40 gives the same result in either
  // form, whereas a single 41 can be placed only by its code.
  const Case cases[] = {
      {"coded: 40..49 as they are, 50..55 from degrees",
       coded,
       {{matrix_slot(0, 0), 2.0}, {matrix_slot(1, 0), 3.0}, {matrix_slot(2, 0), 4.0}, {matrix_slot(3, 0), 5.0}, {matrix_slot(0, 1), 6.0},
        {matrix_slot(1, 1), 7.0}, {matrix_slot(2, 1), 8.0}, {matrix_slot(3, 1), 9.0}, {matrix_slot(0, 2), 10.0}, {matrix_slot(1, 2), 11.0},
        {matrix_slot(2, 2), 12.0 * kRadiansPerDegree}, {matrix_slot(3, 2), 13.0 * kRadiansPerDegree},
        {matrix_slot(0, 3), 14.0 * kRadiansPerDegree}, {matrix_slot(1, 3), 15.0 * kRadiansPerDegree},
        {matrix_slot(2, 3), 16.0 * kRadiansPerDegree}, {matrix_slot(3, 3), kRadiansPerDegree}}},
      {"repeated 40s fill column by column, the seventeenth is ignored",
       repeated,
       {{matrix_slot(0, 0), 1}, {matrix_slot(1, 0), 2}, {matrix_slot(2, 0), 3}, {matrix_slot(3, 0), 4}, {matrix_slot(0, 1), 5}, {matrix_slot(1, 1), 6},
        {matrix_slot(2, 1), 7}, {matrix_slot(3, 1), 8}, {matrix_slot(0, 2), 9}, {matrix_slot(1, 2), 10}, {matrix_slot(2, 2), 11}, {matrix_slot(3, 2), 12},
        {matrix_slot(0, 3), 13}, {matrix_slot(1, 3), 14}, {matrix_slot(2, 3), 15}, {matrix_slot(3, 3), 16}}},
      {"a single 40", {{40, "2.5"}}, {{matrix_slot(0, 0), 2.5}}},
      {"a single 41 is the coded form", {{41, "3.0"}}, {{matrix_slot(1, 0), 3.0}}},
      {"a text that is no number stays 0.0", {{40, "abc"}, {40, "4"}}, {{matrix_slot(1, 0), 4.0}}},
      {"no transform groups", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShReadNode read = read_sh_node("ACSH_BOX_CLASS", sh_under("AcDbShHistoryNode", c.pairs));
    ASSERT_NE(read.node, nullptr);
    std::array<double, 16> expected{};
    for (const auto& [index, value] : c.expected) expected[index] = value;
    // All sixteen slots are compared, so a value that strays into an unlisted slot fails as well.
    // The comparison allows a few units in the last place for the conversion from degrees.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(read.node->header.transform[i], expected[i]) << "slot " << i;
  }
}

TEST(ObjectSolidHistory, NodeColourNumbersAndHandle) {
  struct Case {
    ShPairs pairs;
    CadColor color;
  };
  // A 420 wins over a 62 even when its text is no number; it then counts as 0, which is black.
  // 16711680 is 0xFF0000, and -1 has all 24 colour bits set. For group 62, -3 loses its sign, -300
  // ends at 255, 300 falls back to index 7, and 65537 gives 1, its low 16 bits. Without either
  // group the colour is by block.
  const Case cases[] = {
      {{{420, "16711680"}}, CadColor::rgb(255, 0, 0)},
      {{{420, "abc"}, {62, "5"}}, CadColor::rgb(0, 0, 0)},
      {{{420, "-1"}}, CadColor::rgb(255, 255, 255)},
      {{}, CadColor::by_block()},
      {{{62, "-3"}}, CadColor::index(3)},
      {{{62, "-300"}}, CadColor::index(255)},
      {{{62, "300"}}, CadColor::index(7)},
      {{{62, "65537"}}, CadColor::index(1)},
      {{{62, "256"}}, CadColor::by_layer()},
  };
  for (const Case& c : cases) {
    const ShReadNode read = read_sh_node("ACSH_SPHERE_CLASS", sh_under("AcDbShHistoryNode", c.pairs));
    ASSERT_NE(read.node, nullptr);
    EXPECT_EQ(read.node->header.color, c.color) << (c.pairs.empty() ? "none" : c.pairs.front().second);
  }
  // Group 90 appears under both markers with different values, 9 and 4, so a reader that ignores
  // the markers would mix up the expression id and the first word of the node. The second node has
  // a material handle that is not hexadecimal.
  const ShReadNode handles[] = {
      read_sh_node("ACSH_SPHERE_CLASS", sh_joined({sh_under("AcDbEvalExpr", {{90, "9"}}),
                                                   sh_under("AcDbShHistoryNode",
                                                            {{347, "1F"}, {90, "4"}, {91, "5"}, {92, "6"}})})),
      read_sh_node("ACSH_SPHERE_CLASS", sh_under("AcDbShHistoryNode", {{347, "XYZ"}}))};
  ASSERT_NE(handles[0].node, nullptr);
  ASSERT_NE(handles[1].node, nullptr);
  EXPECT_EQ(handles[0].node->header.material, 31u);
  EXPECT_EQ(handles[0].node->header.word1, 4);
  EXPECT_EQ(handles[0].node->header.word2, 5);
  EXPECT_EQ(handles[0].node->header.step_id, 6);
  // The object also carries a short summary beside its typed record. It draws on both markers: the
  // expression id comes from AcDbEvalExpr and the history id from the node's group 92.
  ASSERT_TRUE(handles[0].object->history_node.has_value());
  EXPECT_EQ(handles[0].object->history_node->expression_id, 9) << "the 90 of the expression";
  EXPECT_EQ(handles[0].object->history_node->history_id, 6) << "the 92 of the node data";
  // An unreadable handle becomes 0, and the node itself is still read.
  EXPECT_EQ(handles[1].node->header.material, 0u);
}

// The same groups feed two places, the short `history` summary on the object and the typed root
// record, so both are checked.
TEST(ObjectSolidHistory, HistoryRecordAndItsSummary) {
  const auto run = read_objects(sh_record_text(
      "ACSH_HISTORY_CLASS", sh_under("AcDbShHistory", {{90, "31"}, {91, "125"}, {360, "FF"}, {92, "3"}, {280, "1"}})));
  ASSERT_EQ(run.error, "");
  const BlockEvaluationObject* object = object_at<BlockEvaluationObject>(run, 0x2A);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->sub_kind, BlockEvaluationObject::kShHistory);
  ASSERT_TRUE(object->history.has_value());
  EXPECT_EQ(object->history->graph, 0xFFu);
  EXPECT_EQ(object->history->number_92, 3);
  ASSERT_NE(object->typed.get(), nullptr);
  const auto* root = std::get_if<ShHistoryRoot>(&object->typed.get()->record);
  ASSERT_NE(root, nullptr);
  // The fields are given in the order 90, 91, 360, 92 and 280. No group in the input sets the last
  // flag, which therefore stays false.
  EXPECT_EQ(*root, (ShHistoryRoot{31, 125, 0xFF, 3, true, false}));
}

TEST(ObjectSolidHistory, PrimitiveBodiesReadTheirOwnMarker) {
  const ShPairs primitive = {{100, "AcDbShPrimitive"}};
  // Group 42 is given twice and the later value, 30, is kept. The empty AcDbShPrimitive marker in
  // front does not disturb the search for AcDbShBox.
  EXPECT_EQ(sh_node_body<ShBoxBody>("ACSH_BOX_CLASS",
                                 sh_joined({primitive, sh_under("AcDbShBox", {{90, "31"}, {91, "125"}, {40, "10"},
                                                                         {41, "20"}, {42, "5"}, {42, "30"}})})),
            (ShBoxBody{31, 125, {10.0, 20.0, 30.0}}));
  // Box and wedge share one body type but not one marker. The sizes under AcDbShBox are passed
  // over and the wedge keeps its default body.
  EXPECT_EQ(sh_node_body<ShBoxBody>("ACSH_WEDGE_CLASS", sh_under("AcDbShBox", {{40, "10"}, {41, "20"}})), ShBoxBody{})
      << "a wedge reads only AcDbShWedge";
  EXPECT_EQ(sh_node_body<ShBoxBody>("ACSH_WEDGE_CLASS", sh_under("AcDbShWedge", {{40, "1"}, {41, "2"}, {42, "3"}})),
            (ShBoxBody{0, 0, {1.0, 2.0, 3.0}}));
  EXPECT_EQ(sh_node_body<ShSphereBody>("ACSH_SPHERE_CLASS", sh_under("AcDbShSphere", {{40, "1e3"}})).radius, 1000.0);
  // The 92 here is "4.5", which is no integer and reads as 0, while the reals around it are still
  // taken. The next case gives a valid 6 and adds a 93, whose value 8 has no place in the body.
  EXPECT_EQ(sh_node_body<ShPyramidBody>("ACSH_PYRAMID_CLASS",
                                     sh_under("AcDbShPyramid", {{40, "1"}, {92, "4.5"}, {41, "2"}, {42, "3"}})),
            (ShPyramidBody{0, 0, 1.0, 0, 2.0, 3.0}));
  EXPECT_EQ(sh_node_body<ShPyramidBody>("ACSH_PYRAMID_CLASS",
                                     sh_under("AcDbShPyramid", {{90, "70000"}, {91, "65537"}, {40, "1.5"}, {92, "6"},
                                                             {93, "8"}, {41, "2.5"}, {42, "3.5"}})),
            (ShPyramidBody{70000, 65537, 1.5, 6, 2.5, 3.5}));
  // Both words are too large for 16 bits: narrowed, 70000 would come back as 4464 and 65537 as 1.
  // The 41 has no field in a sphere and is dropped.
  EXPECT_EQ(sh_node_body<ShSphereBody>("ACSH_SPHERE_CLASS", sh_under("AcDbShSphere", {{90, "70000"}, {91, "65537"},
                                                                                 {40, "2.5"}, {41, "9"}})),
            (ShSphereBody{70000, 65537, 2.5}));
  EXPECT_EQ(sh_node_body<ShTorusBody>("ACSH_TORUS_CLASS", sh_under("AcDbShTorus", {{90, "2"}, {40, "5"}, {41, "1"}})),
            (ShTorusBody{2, 0, {5.0, 1.0}}));
  EXPECT_EQ(sh_node_body<ShCylinderBody>("ACSH_CYLINDER_CLASS",
                                      sh_under("AcDbShCylinder", {{40, "1"}, {41, "2"}, {42, "3"}, {43, "4"}})),
            (ShCylinderBody{0, 0, {1.0, 2.0, 3.0, 4.0}}));
}

// A cone uses the cylinder's body type and may have its values under either marker. Whether a 40
// stands under AcDbShCone decides which marker is read, and all values then come from that one;
// nothing is merged.
TEST(ObjectSolidHistory, ConeChoosesItsMarkerOnce) {
  const ShPairs cylinder = sh_under("AcDbShCylinder", {{90, "31"}, {40, "7"}, {41, "2"}, {42, "3"}, {43, "4"}});
  struct Case {
    const char* name;
    ShPairs pairs;
    ShCylinderBody expected;
  };
  // In the second case the 40 selects the cone, so the 41 of the cylinder is left out and the
  // result is 1, 0, 0, 0. In the third there is no 40 under the cone, so its four nines are
  // dropped, the 90 among them, and word and sizes come from the cylinder. The last case has
  // neither source and stays at the defaults, although a 41 was given.
  const Case cases[] = {
      {"as written: values under the cylinder, an empty cone marker",
       sh_joined({cylinder, {{100, "AcDbShCone"}}}),
       {31, 0, {7.0, 2.0, 3.0, 4.0}}},
      {"a 40 under the cone takes nothing from the cylinder",
       sh_joined({sh_under("AcDbShCone", {{40, "1"}}), sh_under("AcDbShCylinder", {{41, "2"}})}),
       {0, 0, {1.0, 0.0, 0.0, 0.0}}},
      {"41 to 43 under the cone without 40 read the cylinder",
       sh_joined({sh_under("AcDbShCone", {{41, "9"}, {42, "9"}, {43, "9"}, {90, "9"}}), cylinder}),
       {31, 0, {7.0, 2.0, 3.0, 4.0}}},
      {"no 40 under the cone and no cylinder", sh_under("AcDbShCone", {{41, "9"}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sh_node_body<ShCylinderBody>("ACSH_CONE_CLASS", c.pairs), c.expected);
  }
}

TEST(ObjectSolidHistory, OperationNodes) {
  struct BooleanCase {
    ShPairs pairs;
    ShBooleanBody expected;
  };
  // Expected fields stand in the order 90, 91, 280, 92, 93. The operation in 280 has to fit one
  // byte: 300 is held at 255 and -1 at 0. The 65537 gives 1 and not 255, as its low 16 bits are
  // taken before the limit applies.
  const BooleanCase booleans[] = {
      {{{280, "2"}, {92, "5"}, {93, "6"}}, {0, 0, 2, 5, 6}},
      {{{280, "300"}}, {0, 0, 255, 0, 0}},
      {{{280, "-1"}}, {0, 0, 0, 0, 0}},
      {{{280, "65537"}}, {0, 0, 1, 0, 0}},
      {{}, {}},
  };
  for (const BooleanCase& c : booleans) {
    EXPECT_EQ(sh_node_body<ShBooleanBody>("ACSH_BOOLEAN_CLASS", sh_under("AcDbShBoolean", c.pairs)), c.expected);
  }
  // The lists grow with the values that can be read. The "x" among the 94s is dropped without
  // leaving a zero, so two numbers remain although 93 says 3.
  const ShFilletBody fillet = sh_node_body<ShFilletBody>(
      "ACSH_FILLET_CLASS", sh_under("AcDbShFillet", {{90, "1"}, {92, "4"}, {93, "3"}, {94, "1"}, {94, "x"}, {94, "3"},
                                                  {95, "1"}, {42, "0.5"}, {42, "0.25"}, {43, "2"}}));
  EXPECT_EQ(fillet, (ShFilletBody{1, 0, 4, {1, 3}, {}, {0.5, 0.25}, {2.0}})) << "counts are not read";
  // Spaces around a number are ignored, so " 7 " is read as 7. Here 95 is a single value of its
  // own, the last field of the body.
  EXPECT_EQ(sh_node_body<ShChamferBody>("ACSH_CHAMFER_CLASS",
                                     sh_under("AcDbShChamfer", {{92, "2"}, {41, "1.5"}, {42, "2.5"}, {93, "1"},
                                                             {94, " 7 "}, {95, "8"}})),
            (ShChamferBody{0, 0, 2, 1.5, 2.5, {7}, 8}));
}

// The solid's text arrives in pieces: group 1 begins a line, group 3 extends the current one, and
// each finished line ends with a newline.
TEST(ObjectSolidHistory, BrepRebuildsItsSatText) {
  struct Case {
    const char* name;
    ShPairs pairs;
    std::string sat;
    std::int32_t word90;
  };
  // The substitution replaces a character code c by 159 - c: '>' is 62 and becomes 97, 'a'; '='
  // becomes 'b' and '<' becomes 'c'. The end marker is not part of the result, nor is the line
  // after it. When AcDbModelerGeometry is present its text replaces the text under AcDbShBrep and
  // is not added to it, yet the 90 is still taken from AcDbShBrep.
  const Case cases[] = {
      {"group 3 continues the line of group 1",
       sh_under("AcDbShBrep", {{90, "4"}, {70, "0"}, {1, "AB"}, {3, "CD"}, {3, "EF"}, {1, "G"}}), "ABCDEF\nG\n", 4},
      {"the text stops at the end marker",
       sh_under("AcDbShBrep", {{1, "first"}, {1, "End-of-ACIS-data"}, {1, "after"}}), "first\n", 0},
      {"70 = 1 undoes the substitution", sh_under("AcDbShBrep", {{70, "1"}, {1, ">=<"}}), "abc\n", 0},
      {"70 = 0 keeps the text", sh_under("AcDbShBrep", {{70, "0"}, {1, ">=<"}}), ">=<\n", 0},
      {"the modeler marker holds the text, the words stay under AcDbShBrep",
       sh_joined({sh_under("AcDbShBrep", {{90, "6"}, {1, "ignored"}}), sh_under("AcDbModelerGeometry", {{1, "kept"}})}),
       "kept\n", 6},
      {"no text", sh_under("AcDbShBrep", {{91, "1"}}), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShBrepData brep = sh_node_body<ShBrepData>("ACSH_BREP_CLASS", c.pairs);
    EXPECT_EQ(brep.acis.sat_text, c.sat);
    EXPECT_FALSE(brep.acis.is_binary);
    EXPECT_EQ(brep.word90, c.word90);
  }
  // The two words are read at full width even when the record has no text at all.
  const ShBrepData words =
      sh_node_body<ShBrepData>("ACSH_BREP_CLASS", sh_under("AcDbShBrep", {{90, "70000"}, {91, "65537"}}));
  EXPECT_EQ(words.word90, 70000);
  EXPECT_EQ(words.word91, 65537);
}

// Hexadecimal text of `n` bytes.
std::string sh_hex_bytes(std::size_t n) { return std::string(n * 2, 'A'); }

TEST(ObjectSolidHistory, SweepBaseWalksItsEmbeddedEntities) {
  // The same code means two things here. The 90 before the 92 is the first word of the body; the
  // 90 after it is the size in bits of the embedded entity that the 92 opened. Two chunks of 16
  // bytes make 32 bytes, exactly the 256 bits asked for.
  const ShPairs base = {{90, "3"}, {91, "5"}, {10, "1"}, {20, "2"}, {30, "3"}, {92, "17"}, {90, "256"},
                      {310, sh_hex_bytes(16)}, {310, sh_hex_bytes(16)}};
  const ShSweepBaseData sweep =
      sh_node_body<ShSweepBaseData>("ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", base));
  EXPECT_EQ(sweep.word90, 3) << "the 90 before the first 92";
  EXPECT_EQ(sweep.word91, 5);
  EXPECT_EQ(sweep.direction, (Vector3{1, 2, 3}));
  ASSERT_TRUE(sweep.sweep_profile.has_value());
  EXPECT_EQ(sweep.sweep_profile->type_code, 17);
  EXPECT_FALSE(sweep.path_profile.has_value()) << "93 never given";

  // One byte less leaves 248 bits for a size of 256. The profile is then left out as a whole
  // instead of being built from partial data.
  ShPairs short_data = base;
  short_data.back().second = sh_hex_bytes(15);
  EXPECT_FALSE(sh_node_body<ShSweepBaseData>("ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", short_data))
                   .sweep_profile)
      << "256 bits asked of 31 bytes";
  EXPECT_FALSE(sh_node_body<ShSweepBaseData>("ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", {{92, "0"}}))
                   .sweep_profile);

  struct OptionCase {
    ShPairs pairs;
    std::uint8_t value_70;
  };
  // A 70 counts as the alignment option only after a 290 has been seen. Of several the last one
  // holds, and the value is kept within one byte: 400 becomes 255 and -5 becomes 0.
  const OptionCase options[] = {
      {{{70, "1"}}, 0}, {{{290, "1"}, {70, "2"}, {70, "3"}}, 3}, {{{290, "1"}, {70, "400"}}, 255},
      {{{290, "1"}, {70, "-5"}}, 0}};
  for (const OptionCase& c : options) {
    EXPECT_EQ(sh_node_body<ShSweepBaseData>("ACSH_EXTRUSION_CLASS", sh_under("AcDbShSweepBase", c.pairs))
                  .alignment_option,
              c.value_70);
  }

  // Kind 15 in group 93 opens a path whose data is text and not 310 chunks. The pieces decode to
  // "abc" and "ab" on one line; the apostrophe, code 39, becomes 'x' (159 - 39 = 120) on the next.
  const ShPairs acis = {{93, "15"}, {70, "1"}, {1, ">=<"}, {3, ">="}, {1, "'"}};
  const ShSweepBaseData with_acis =
      sh_node_body<ShSweepBaseData>("ACSH_EXTRUSION_CLASS", sh_under("AcDbShSweepBase", acis));
  ASSERT_TRUE(with_acis.path_profile.has_value());
  ASSERT_TRUE(with_acis.path_profile->acis.has_value());
  EXPECT_EQ(with_acis.path_profile->acis->sat_text, "abcab\nx\n");
  // Kind 15 without any text gives no profile.
  EXPECT_FALSE(
      sh_node_body<ShSweepBaseData>("ACSH_EXTRUSION_CLASS", sh_under("AcDbShSweepBase", {{93, "15"}}))
          .path_profile);
  EXPECT_FALSE(
      sh_node_body<ShSweepBaseData>("ACSH_EXTRUSION_CLASS",
                                    sh_under("AcDbShSweepBase", {{1, "lost"}, {3, "lost"}, {92, "15"}}))
          .sweep_profile)
      << "texts before any 92 or 93 are ignored";

  // Each matrix is filled by repeating one code, 46 for the sweep and 47 for the path, column by
  // column. Twenty values are more than the sixteen slots hold, and eight are fewer.
  ShPairs matrices;
  for (int i = 1; i <= 20; ++i) matrices.push_back({46, std::to_string(i)});
  for (int i = 1; i <= 8; ++i) matrices.push_back({47, std::to_string(-i)});
  matrices.push_back({71, "300"});
  matrices.push_back({296, "1"});
  const ShSweepBaseData m =
      sh_node_body<ShSweepBaseData>("ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", matrices));
  EXPECT_EQ(m.sweep_transform[matrix_slot(1, 0)], 2.0);
  // The sixteenth value is in the last slot, so 17 to 20 were ignored. The eighth 47 closes the
  // second column, and the third column begins with 0.0 because no ninth value came.
  EXPECT_EQ(m.sweep_transform[matrix_slot(3, 3)], 16.0);
  EXPECT_EQ(m.path_transform[matrix_slot(3, 1)], -8.0);
  EXPECT_EQ(m.path_transform[matrix_slot(0, 2)], 0.0);
  EXPECT_EQ(m.second_option, 255);
  EXPECT_TRUE(m.path_transform_computed);

  // Sweep and extrusion read the same marker into the same body type. Given equal pairs, only the
  // node kind, 12 or 13, tells them apart.
  const ShReadNode sweep_node = read_sh_node("ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", base));
  const ShReadNode extrusion_node = read_sh_node("ACSH_EXTRUSION_CLASS", sh_under("AcDbShSweepBase", base));
  ASSERT_NE(sweep_node.node, nullptr);
  ASSERT_NE(extrusion_node.node, nullptr);
  EXPECT_EQ(sweep_node.node->node_kind, 12);
  EXPECT_EQ(extrusion_node.node->node_kind, 13);
  EXPECT_EQ(sweep_node.node->body, extrusion_node.node->body);
}

// Every scalar of a sweep base from its own group: distinct values, and each
// flag set alone, so a value read from a neighbouring group shows.
TEST(ObjectSolidHistory, SweepBaseScalarsAndFlagsByCode) {
  const ShSweepBaseData values = sh_node_body<ShSweepBaseData>(
      "ACSH_SWEEP_CLASS", sh_under("AcDbShSweepBase", {{91, "70000"}, {42, "1.5"}, {43, "2.5"}, {44, "3.5"},
                                                    {45, "4.5"}, {48, "5.5"}, {49, "6.5"}, {71, "7"},
                                                    {11, "7"}, {21, "8"}, {31, "9"}}));
  EXPECT_EQ(values.word91, 70000);
  EXPECT_EQ(values.draft_angle, 1.5);
  EXPECT_EQ(values.start_draft_distance, 2.5);
  EXPECT_EQ(values.end_draft_distance, 3.5);
  EXPECT_EQ(values.twist_angle, 4.5);
  EXPECT_EQ(values.scale_factor, 5.5);
  EXPECT_EQ(values.align_angle, 6.5);
  EXPECT_EQ(values.second_option, 7);
  EXPECT_EQ(values.twist_reference, (Vector3{7, 8, 9}));
  // The point in 11, 21 and 31 must not leak into the direction, which has its own groups 10, 20
  // and 30 and stays zero here.
  EXPECT_EQ(values.direction, Vector3{});

  struct FlagCase {
    int code;
    std::array<bool, 6> expected;  // solid, align start, bank, base point set, sweep computed, path computed
  };
  // The six fields are in code order but the codes have a gap: 290 is followed by 292, so position
  // is not simply code less 290.
  const FlagCase flags[] = {
      {290, {true, false, false, false, false, false}}, {292, {false, true, false, false, false, false}},
      {293, {false, false, true, false, false, false}}, {294, {false, false, false, true, false, false}},
      {295, {false, false, false, false, true, false}}, {296, {false, false, false, false, false, true}},
  };
  for (const FlagCase& c : flags) {
    SCOPED_TRACE(c.code);
    ShPairs pairs;
    // The other codes are written as an explicit 0 and not left out. The loop also writes 291 and
    // 297, which no row sets, so they are 0 throughout.
    for (int code : {290, 291, 292, 293, 294, 295, 296, 297}) pairs.push_back({code, code == c.code ? "1" : "0"});
    const ShSweepBaseData sweep = sh_node_body<ShSweepBaseData>("ACSH_EXTRUSION_CLASS", sh_under("AcDbShSweepBase", pairs));
    EXPECT_EQ((std::array<bool, 6>{sweep.solid, sweep.align_start, sweep.bank, sweep.base_point_set,
                                   sweep.sweep_transform_computed, sweep.path_transform_computed}),
              c.expected);
  }
}

TEST(ObjectSolidHistory, LoftItemsPathAndOptions) {
  // The leading 94 stands before any 93 and so sizes no section. Then 320 bits match 40 bytes and
  // 192 match 24. A section is opened by 93 and sized by 94, a guide by 96 and 97, the path by 98
  // and 99. The section of kind "abc" reads as kind 0 and is dropped, so two are left of three.
  const ShLoftData loft = sh_node_body<ShLoftData>(
      "ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{94, "64"}, {92, "2"}, {93, "17"}, {94, "320"}, {310, sh_hex_bytes(40)},
                                              {93, "19"}, {94, "192"}, {310, sh_hex_bytes(24)}, {93, "abc"},
                                              {94, "8"}, {310, "AA"}, {96, "19"}, {97, "8"}, {310, "AA"},
                                              {98, "19"}, {99, "8"}, {310, "AA"}}));
  ASSERT_EQ(loft.cross_sections.size(), 2u) << "kind 0 decodes to nothing";
  EXPECT_EQ(loft.cross_sections[0].type_code, 17);
  EXPECT_EQ(loft.cross_sections[1].type_code, 19);
  ASSERT_EQ(loft.guides.size(), 1u);
  EXPECT_TRUE(loft.path.has_value());
  // The path is a single field, so a second 98 starts it afresh, and kind 0 leaves it empty.
  // Sections and guides are collected in lists instead.
  EXPECT_FALSE(sh_node_body<ShLoftData>("ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{98, "19"}, {99, "8"}, {310, "AA"},
                                                                            {98, "0"}}))
                   .path)
      << "a later empty path clears it";
  // A guide (96) and the path (98) of different kinds each land in their own field.
  const ShLoftData apart = sh_node_body<ShLoftData>(
      "ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{96, "17"}, {97, "320"}, {310, sh_hex_bytes(40)}, {98, "19"},
                                              {99, "8"}, {310, "AA"}}));
  EXPECT_TRUE(apart.cross_sections.empty());
  ASSERT_EQ(apart.guides.size(), 1u);
  EXPECT_EQ(apart.guides[0].type_code, 17);
  ASSERT_TRUE(apart.path.has_value());
  EXPECT_EQ(apart.path->type_code, 19);

  // Group 41 decides whether the loft options are read at all. Without it the given 70 and 290
  // have no effect: the type stays 0, the first flag false, the first two reals half pi, and the
  // flags keep their preset pattern. The 90 is not one of the options and is read all the same.
  const ShLoftData defaults =
      sh_node_body<ShLoftData>("ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{290, "1"}, {70, "3"}, {90, "7"}}));
  EXPECT_EQ(defaults.lofting_type, 0);
  EXPECT_EQ(defaults.draft, (std::array<double, 4>{1.5707963267948966, 1.5707963267948966, 0.0, 0.0}));
  EXPECT_EQ(defaults.flags, (std::array<bool, 8>{false, true, true, false, true, false, true, false}));
  EXPECT_EQ(defaults.word90, 7);
  // Once a 41 is present the presets no longer apply. Reals that are not given become 0.0 and not
  // half pi, and of the flags only 295, at index 5, is set.
  const ShLoftData read = sh_node_body<ShLoftData>("ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{41, "0.5"}, {295, "1"}}));
  EXPECT_EQ(read.draft, (std::array<double, 4>{0.5, 0.0, 0.0, 0.0}));
  EXPECT_EQ(read.flags, (std::array<bool, 8>{false, false, false, false, false, true, false, false}));
}

// The loft options when a group 41 is present: the type from 70, the four
// reals from 41 to 44 and each flag from its own group of 290 to 297.
TEST(ObjectSolidHistory, LoftOptionsByCode) {
  const ShLoftData read = sh_node_body<ShLoftData>(
      "ACSH_LOFT_CLASS", sh_under("AcDbShLoft", {{90, "65536"}, {91, "70000"}, {70, "3"}, {71, "5"}, {41, "0.5"},
                                              {42, "0.75"}, {43, "1.25"}, {44, "2.5"}}));
  EXPECT_EQ(read.word90, 65536);
  EXPECT_EQ(read.word91, 70000);
  EXPECT_EQ(read.lofting_type, 3);
  EXPECT_EQ(read.draft, (std::array<double, 4>{0.5, 0.75, 1.25, 2.5}));
  for (int set = 290; set <= 297; ++set) {
    SCOPED_TRACE(set);
    // The 41 is needed in this list, for without it the flags would come out as the preset pattern
    // whatever the groups say.
    ShPairs pairs = {{41, "1"}};
    for (int code = 290; code <= 297; ++code) pairs.push_back({code, code == set ? "1" : "0"});
    const ShLoftData loft = sh_node_body<ShLoftData>("ACSH_LOFT_CLASS", sh_under("AcDbShLoft", pairs));
    std::array<bool, 8> expected{};
    // The flags lie in code order without a gap, so the index is the code less 290: 290 sets the
    // first and 297 the last.
    expected[static_cast<std::size_t>(set - 290)] = true;
    EXPECT_EQ(loft.flags, expected);
  }
}

// In a revolve the first 90 is the word of the body and the second is the size in bits of the
// profile. Both stand before the 92 that names the kind, unlike in the sweep, where the size
// follows it.
TEST(ObjectSolidHistory, RevolveTakesSizeFromTheSecondNinety) {
  struct Case {
    const char* name;
    ShPairs pairs;
    std::int32_t word90;
    bool entity;
  };
  // With a single 90 there is no size, so the 32 bytes are not used. A size of 512 bits asks for
  // 64 bytes and fails on 32. An unreadable "x" still counts as the first 90: the word becomes 0,
  // and the 64 after it is the size, matching eight bytes.
  const Case cases[] = {
      {"a single 90", {{90, "7"}, {92, "17"}, {310, sh_hex_bytes(32)}}, 7, false},
      {"7 then 256 bits of 32 bytes", {{90, "7"}, {90, "256"}, {92, "17"}, {310, sh_hex_bytes(32)}}, 7, true},
      {"512 bits of 32 bytes", {{90, "7"}, {90, "512"}, {92, "17"}, {310, sh_hex_bytes(32)}}, 7, false},
      {"x then 64", {{90, "x"}, {90, "64"}, {92, "17"}, {310, sh_hex_bytes(8)}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShRevolveData revolve = sh_node_body<ShRevolveData>("ACSH_REVOLVE_CLASS", sh_under("AcDbShRevolve", c.pairs));
    EXPECT_EQ(revolve.word90, c.word90);
    EXPECT_EQ(revolve.profile.has_value(), c.entity);
  }
  const ShRevolveData values = sh_node_body<ShRevolveData>(
      "ACSH_REVOLVE_CLASS", sh_under("AcDbShRevolve", {{10, "1"}, {20, "2"}, {30, "3"}, {11, "0"}, {21, "0"},
                                                    {31, "1"}, {40, "6.28"}, {46, "0.5"}, {291, "1"}}));
  EXPECT_EQ(values.axis_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(values.axis_direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(values.revolve_angle, 6.28);
  EXPECT_EQ(values.twist_angle, 0.5);
  // No 290 was given, so `solid` keeps false although the neighbouring 291 is set.
  EXPECT_FALSE(values.solid);
  EXPECT_TRUE(values.close_to_axis);

  // Each real of the revolve from its own group, all values distinct.
  const ShRevolveData reals = sh_node_body<ShRevolveData>(
      "ACSH_REVOLVE_CLASS", sh_under("AcDbShRevolve", {{90, "7"}, {91, "70000"}, {40, "1.5"}, {41, "2.5"},
                                                    {43, "3.5"}, {44, "4.5"}, {45, "5.5"}, {46, "6.5"},
                                                    {290, "1"}, {291, "0"}}));
  EXPECT_EQ(reals.word91, 70000);
  EXPECT_EQ(reals.revolve_angle, 1.5);
  EXPECT_EQ(reals.start_angle, 2.5);
  EXPECT_EQ(reals.draft_angle, 3.5);
  EXPECT_EQ(reals.start_draft_distance, 4.5);
  EXPECT_EQ(reals.end_draft_distance, 5.5);
  EXPECT_EQ(reals.twist_angle, 6.5);
  EXPECT_TRUE(reals.solid);
  EXPECT_FALSE(reals.close_to_axis);
}

// Carries a whole drawing from disk through the pair stream into a document. A failure at any step
// ends the read and goes back to the test as an error, and the callers assert the result before
// they take its value.
CadResult<CadDocument> read_sh_sample(const std::filesystem::path& path) {
  // The limit is 64 MiB (64 * 2^20 = 67108864 bytes).
  auto bytes = vorn::read_file_bounded(path, 64u << 20);
  if (!bytes.ok()) return CadError::custom("the sample cannot be read");
  const std::string text = std::move(bytes).value();
  auto stream = open_dxf_pair_stream(text);
  if (!stream.ok()) return std::move(stream).error();
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  return read_dxf_document(std::move(request));
}

TEST(ObjectSolidHistory, SampleDrawingPrimitives) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  CadResult<CadDocument> read = read_sh_sample(vorn::testdata::find_sample(root, "3Ddraw.dxf"));
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();

  const auto* history = document.objects.find_as<BlockEvaluationObject>(0x100);
  ASSERT_NE(history, nullptr);
  ASSERT_NE(history->typed.get(), nullptr);
  // `root` is already the name used for the sample folder, hence the longer name for the history
  // record.
  const auto* root_record = std::get_if<ShHistoryRoot>(&history->typed.get()->record);
  ASSERT_NE(root_record, nullptr);
  // Here the last flag is true and the 280 flag false, the reverse of the handwritten record, so
  // the two tests together tell the flags apart. The graph handle 0xFF is also the owner of the
  // box node checked next.
  EXPECT_EQ(*root_record, (ShHistoryRoot{31, 125, 0xFF, 1, false, true}));

  const auto* box_object = document.objects.find_as<BlockEvaluationObject>(0xFE);
  ASSERT_NE(box_object, nullptr);
  EXPECT_EQ(box_object->common.owner, 0xFFu);
  ASSERT_NE(box_object->typed.get(), nullptr);
  const auto* box = std::get_if<SolidHistoryPrimitive>(&box_object->typed.get()->record);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->node_kind, 1);
  EXPECT_EQ(box->header.expression.expr_id, 1);
  EXPECT_EQ(box->header.expression.group98, 31);
  EXPECT_EQ(box->header.word1, 31);
  EXPECT_EQ(box->header.word2, 125);
  EXPECT_EQ(box->header.transform[matrix_slot(0, 0)], 1.0);
  // The bottom row of the matrix holds the offsets, at slots 12, 13 and 14. The first two come
  // from groups 43 and 47 and are compared exactly.
  EXPECT_EQ(box->header.transform[matrix_slot(3, 0)], 6.25);
  EXPECT_EQ(box->header.transform[matrix_slot(3, 1)], 18.75);
  // These three slots come from groups 50, 51 and 55, which pass through the conversion from
  // degrees. The result can be off in the last digits, hence the tolerance.
  EXPECT_NEAR(box->header.transform[matrix_slot(2, 2)], 1.0, 1e-12);
  EXPECT_NEAR(box->header.transform[matrix_slot(3, 2)], 1.5, 1e-12);
  EXPECT_NEAR(box->header.transform[matrix_slot(3, 3)], 1.0, 1e-12);
  EXPECT_EQ(box->header.color, CadColor::by_layer());
  EXPECT_EQ(box->header.step_id, 1);
  EXPECT_EQ(box->header.material, 0x7Fu);
  const auto* dimensions = std::get_if<ShBoxBody>(&box->body);
  ASSERT_NE(dimensions, nullptr);
  EXPECT_EQ(*dimensions, (ShBoxBody{31, 125, {2.5, 2.5, 3.0}}));

  const auto* cone_object = document.objects.find_as<BlockEvaluationObject>(0x109);
  ASSERT_NE(cone_object, nullptr);
  ASSERT_NE(cone_object->typed.get(), nullptr);
  const auto* cone = std::get_if<SolidHistoryPrimitive>(&cone_object->typed.get()->record);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->node_kind, 5);
  EXPECT_EQ(cone->header.step_id, 3);
  // The cone is read into the cylinder's body, so asking the variant for that type is right here.
  const auto* cone_body = std::get_if<ShCylinderBody>(&cone->body);
  ASSERT_NE(cone_body, nullptr);
  EXPECT_EQ(cone_body->dimensions[0], 7.0);
  // Doubles near 2.5 lie about 4.4e-16 apart, so this tolerance allows a difference of two steps.
  EXPECT_NEAR(cone_body->dimensions[1], 2.549509756796392, 1e-15);
  EXPECT_EQ(cone_body->dimensions[3], 0.0);
}

// Checks the sweep on a real record, where both profiles, both matrices and the options occur
// together and repeated codes such as 70 and 90 have to be told apart by their position.
TEST(ObjectSolidHistory, SampleDrawingSweep) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  CadResult<CadDocument> read = read_sh_sample(vorn::testdata::find_sample(root, "example_2018.dxf"));
  ASSERT_TRUE(read.ok()) << read.error().message();
  const auto* object = read.value().objects.find_as<BlockEvaluationObject>(0x2E2);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->typed.get(), nullptr);
  const auto* node = std::get_if<SolidHistoryPrimitive>(&object->typed.get()->record);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->node_kind, 12);
  EXPECT_EQ(node->header.material, 0x269u);
  EXPECT_EQ(node->header.expression.group99, 29);
  const auto* sweep = std::get_if<ShSweepBaseData>(&node->body);
  ASSERT_NE(sweep, nullptr);
  EXPECT_EQ(sweep->word90, 33);
  EXPECT_EQ(sweep->word91, 29);
  // Both embedded entities have the same kind, so the type codes alone would not reveal a swap;
  // what is shown is that 92 and 93 each gave a profile.
  ASSERT_TRUE(sweep->sweep_profile.has_value());
  EXPECT_EQ(sweep->sweep_profile->type_code, 77);
  ASSERT_TRUE(sweep->path_profile.has_value());
  EXPECT_EQ(sweep->path_profile->type_code, 77);
  EXPECT_EQ(sweep->scale_factor, 1.0);
  EXPECT_DOUBLE_EQ(sweep->sweep_transform[matrix_slot(0, 0)], 0.4471520250746121);
  EXPECT_DOUBLE_EQ(sweep->sweep_transform[matrix_slot(3, 0)], 2231.000092348011);
  EXPECT_DOUBLE_EQ(sweep->sweep_transform[matrix_slot(3, 1)], 13562.82751193903);
  // Row 1, column 2 is the tenth value of the 47 groups, since two full columns of four come
  // before it. The sweep matrix above is filled from the 46 groups in the same way.
  EXPECT_DOUBLE_EQ(sweep->path_transform[matrix_slot(1, 2)], -1.0);
  EXPECT_TRUE(sweep->solid);
  EXPECT_EQ(sweep->alignment_option, 2) << "the 70 after the 290";
  EXPECT_EQ(sweep->second_option, 2);
  EXPECT_TRUE(sweep->align_start);
  EXPECT_FALSE(sweep->bank);
  EXPECT_TRUE(sweep->base_point_set);
  EXPECT_TRUE(sweep->sweep_transform_computed);
  EXPECT_TRUE(sweep->path_transform_computed);
}

}  // namespace
}  // namespace kestrand
