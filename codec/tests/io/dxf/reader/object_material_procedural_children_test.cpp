// The child nodes of a procedural material texture keep their colours and
// values, nested lists included, and the writer gives the tree back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;
using ProceduralSource = decltype(ProceduralMap::source);

// Four children hang under the top node. A 300 names a child and the 277 after it opens that
// child's node, which may itself hold 300 children, as Nested does. A 292 ends a list: the first
// one, 0, ends the list of Nested, and the last one, 1, ends the top list.
const std::string kChildTree =
    "0\nMATERIAL\n5\n1\n1\nM\n72\n2\n277\n2\n"
    "300\nGrain\n277\n2\n469\n0.25\n"
    "300\nRings\n277\n1\n280\n1\n465\n0.75\n97\n255\n281\n0\n466\n0.5\n"
    "300\nTint\n277\n2\n62\n5\n420\n16711680\n"
    "300\nNested\n277\n2\n300\nDepth\n277\n2\n271\n3\n300\nLabel\n277\n2\n301\nOak\n292\n0\n"
    "292\n1\n";

// Returns a pointer into the run's document, or null when handle 1 is no material or its first
// channel has no texture. The run has to outlive the pointer, so callers keep it in a named
// variable.
const ProceduralMap* diffuse_texture(const testing::ObjectReadRun& run) {
  const Material* m = object_at<Material>(run, 1);
  if (m == nullptr || !m->channels[0].procedural) return nullptr;
  return &*m->channels[0].procedural;
}

TEST(ReaderMaterialProceduralChildren, ChildrenKeepTheirColoursAndValues) {
  const auto run = read_objects(kChildTree);
  EXPECT_EQ(run.error, "");
  const ProceduralMap* top = diffuse_texture(run);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->children.size(), 4u);
  EXPECT_EQ(top->value_8, 1);

  const ProceduralChild& grain = top->children[0];
  EXPECT_EQ(grain.name, "Grain");
  EXPECT_EQ(grain.node.source_kind, 2);
  EXPECT_EQ(grain.node.source, ProceduralSource(std::vector<DataItem>{{469, 0.25}}));

  const ProceduralChild& rings = top->children[1];
  EXPECT_EQ(rings.node.value_16, 1);
  // 280 of 1 switches the first colour on, with 97 of 255 and 465 of 0.75. 281 of 0 leaves the
  // second off: it has no 98, so its colour stays 0 and just the 466 of 0.5 is kept.
  EXPECT_EQ(rings.node.first, (ProceduralMapColor{1, 255, 0.75, true}));
  EXPECT_EQ(rings.node.second, (ProceduralMapColor{0, 0, 0.5, false}));

  const ProceduralChild& tint = top->children[2];
  // The 277 of Tint holds 2, yet its source kind is 3 because a colour, 62 with 420, follows.
  EXPECT_EQ(tint.node.source_kind, 3);
  const auto& tint_items = std::get<std::vector<DataItem>>(tint.node.source);
  ASSERT_FALSE(tint_items.empty());
  // The 420 comes before the 62 in the list although the text gives 62 first; 16711680 is
  // 0xFF0000.
  EXPECT_EQ(tint_items[0], (DataItem{420, std::int32_t{0xFF0000}}));

  const ProceduralChild& nested = top->children[3];
  ASSERT_EQ(nested.node.children.size(), 2u);
  EXPECT_EQ(nested.node.children[0].name, "Depth");
  // The variant compares by type as well as value, so the 3 must be held as a 16-bit integer.
  EXPECT_EQ(nested.node.children[0].node.source, ProceduralSource(std::vector<DataItem>{{271, std::int16_t{3}}}));
  EXPECT_EQ(nested.node.children[1].node.source, ProceduralSource(std::string("Oak")));
  EXPECT_EQ(nested.node.value_8, 0);
}

TEST(ReaderMaterialProceduralChildren, WrittenTreeReadsBackUnchanged) {
  const auto first = read_objects(kChildTree);
  const ProceduralMap* before = diffuse_texture(first);
  ASSERT_NE(before, nullptr);
  writer_test::Fixture fixture(DwgVersion::AC1032);
  ASSERT_TRUE(write_objects_section(fixture.context, first.document).ok());
  // The writer puts the node after the map's transform: read it from its
  // first 277 group.
  const std::string written = fixture.writer.output();
  // The line ends around the code make it match a whole line, so a longer number ending in 277 is
  // no hit. The match starts at the newline before the code, and adding 1 drops it so that the
  // text handed to the stream begins with the code itself.
  const std::size_t node = written.find("\n277\r\n");
  ASSERT_NE(node, std::string::npos) << written;
  const std::string node_text = written.substr(node + 1);
  auto opened = open_dxf_pair_stream(node_text);
  ASSERT_TRUE(opened.ok());
  std::unique_ptr<DxfPairStream> stream = std::move(opened).value();
  CadResult<std::optional<ProceduralMap>> after = read_procedural_node(*stream, 0);
  ASSERT_TRUE(after.ok());
  ASSERT_TRUE(after.value().has_value()) << written;
  EXPECT_EQ(*after.value(), *before) << written;
}

// A true black keeps its 420 beside the colour number and is written with
// it, so it reads back as a true colour; an index colour holds its number only.
TEST(ReaderMaterialProceduralChildren, TrueBlackStaysApartFromAnIndexColour) {
  // The number comes from the codec's own function, so the cases follow its encoding. The same
  // number with and without a 420 must give two different sources.
  const std::string black = std::to_string(cad_color_to_number(CadColor::rgb(0, 0, 0)));
  struct Case {
    const char* what;
    std::string value;
    std::vector<DataItem> items;
  };
  const Case cases[] = {
      {"true black", "62\n" + black + "\n420\n0\n",
       {{420, std::int32_t{0}}, {62, cad_color_to_number(CadColor::rgb(0, 0, 0))}}},
      {"index colour", "62\n" + black + "\n", {{62, cad_color_to_number(CadColor::rgb(0, 0, 0))}}},
      {"index 7", "62\n7\n", {{62, std::int16_t{7}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto first = read_objects("0\nMATERIAL\n5\n1\n1\nM\n72\n2\n277\n2\n" + c.value);
    EXPECT_EQ(first.error, "");
    const ProceduralMap* before = diffuse_texture(first);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->source_kind, 3);
    EXPECT_EQ(before->source, ProceduralSource(c.items));
    writer_test::Fixture fixture(DwgVersion::AC1032);
    ASSERT_TRUE(write_objects_section(fixture.context, first.document).ok());
    const std::string written = fixture.writer.output();
    const std::size_t node = written.find("\n277\r\n");
    ASSERT_NE(node, std::string::npos) << written;
    const std::string node_text = written.substr(node + 1);
    auto opened = open_dxf_pair_stream(node_text);
    ASSERT_TRUE(opened.ok());
    CadResult<std::optional<ProceduralMap>> after = read_procedural_node(*opened.value(), 0);
    ASSERT_TRUE(after.ok());
    ASSERT_TRUE(after.value().has_value()) << written;
    EXPECT_EQ(*after.value(), *before) << written;
  }
}

}  // namespace
}  // namespace kestrand
