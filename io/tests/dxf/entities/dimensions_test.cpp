/*
 * Follows a DIMENSION record from its tags to the finished entity. Reading takes the plain groups:
 * type, points, text, style and angles. The completing step then adds what depends on extended
 * data or on several groups: style overrides, associations, arc length, marks and the oblique
 * angle. Tests of the first step call read_only, while those of the second go through
 * DimensionFixture, which runs both in that order on one record. Angles in the text are degrees
 * and those in the entity radians.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dxf/entities/dimensions_p.h"
#include "entity_fixture.h"
#include "vorn/doc/color_json.h"

namespace vorn::io {
namespace {

constexpr double kPi = 3.141592653589793;
using DimTag = doc::DimensionKind::Tag;

// read_entity and complete_entity over the first record, as the block and
// entity stream runs them.
struct DimensionFixture {
  // These references stay empty, so handles in overrides find no name through this fixture; the
  // test that needs names calls complete_dimension with its own tables.
  ImportReferences refs;
  EntityImportState state;
  doc::Entity entity;

  explicit DimensionFixture(std::string_view text) {
    testing::RecordFixture f(text);
    testing::Budgets budgets;
    auto read = read_entity(f.records.at(0).type_name, f.record(), budgets.refs);
    EXPECT_TRUE(read.has_value());
    // After a failed read the entity keeps its default kind and the completing step is skipped;
    // the failure is already recorded.
    if (!read) return;
    entity.common = std::move(read->common);
    entity.kind = std::move(read->kind);
    // The handle is set before completion because complete_entity takes it as an argument along
    // with the entity.
    entity.handle = doc::Handle{0x40};
    complete_entity(f.records.at(0).type_name, f.record(), entity.handle, entity, refs, state);
  }
  const doc::Dimension& dim() const {
    const auto* d = entity.get_if<doc::Dimension>();
    EXPECT_NE(d, nullptr);
    // A static object keeps the returned reference valid when the entity is no dimension, so the
    // test reports the failure and goes on instead of dereferencing null. Otherwise the reference
    // points into the fixture and lives no longer than it does.
    static const doc::Dimension empty;
    return d ? *d : empty;
  }
};

// Stops after the plain groups, so overrides, marks and the oblique angle cannot be checked
// through this helper.
doc::Dimension read_only(std::string_view text) {
  testing::RecordFixture f(text);
  return read_dimension(f.record(), common_properties(f.record()));
}

TEST(Dimensions, TypeFromGroup70) {
  struct Case {
    const char* flags;  // group 70, or "" for none
    DimTag type;
    bool ordinate_x;
    bool user_text;
  };
  // The low four bits give the type, and higher ones are flags: 33 is 32 + 1, hence aligned; 70 is
  // 64 + 6, an ordinate along x; 129 is 128 + 1, aligned with a user-placed text. 12 shows that
  // bit 8 belongs to the type, since masking with 7 would leave 4, a radius. The unassigned 7 and
  // 12 fall back to aligned, but a missing group 70 means rotated.
  const Case cases[] = {
      {"", DimTag::Rotated, false, false},   {"0", DimTag::Rotated, false, false},
      {"33", DimTag::Aligned, false, false}, {"8", DimTag::ArcLength, false, false},
      {"12", DimTag::Aligned, false, false}, {"7", DimTag::Aligned, false, false},
      {"2", DimTag::Angular2Line, false, false}, {"3", DimTag::Diameter, false, false},
      {"4", DimTag::Radius, false, false},   {"5", DimTag::Angular3Point, false, false},
      {"70", DimTag::Ordinate, true, false}, {"6", DimTag::Ordinate, false, false},
      {"129", DimTag::Aligned, false, true},
  };
  for (const Case& c : cases) {
    // Group 50 comes before group 70, so the rotation has to be kept until the type is known.
    // Types other than rotated end up with angle 0.
    std::string text = "0\nDIMENSION\n50\n30\n";
    if (*c.flags) text += std::string("70\n") + c.flags + "\n";
    const doc::Dimension d = read_only(text);
    EXPECT_EQ(d.kind.tag, c.type) << c.flags;
    EXPECT_EQ(d.kind.ordinate_x, c.ordinate_x) << c.flags;
    EXPECT_EQ(d.text_user_position, c.user_text) << c.flags;
    EXPECT_DOUBLE_EQ(d.kind.angle, c.type == DimTag::Rotated ? kPi / 6 : 0.0) << c.flags;
  }
}

TEST(Dimensions, StandardGroups) {
  DimensionFixture f(
      "0\nDIMENSION\n5\n40\n8\nDims\n100\nAcDbDimension\n2\n*D3\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n"
      "12\n6\n22\n7\n70\n1\n1\nA^Ib <>\n3\nISO-25\n42\n12.5\n53\n90\n"
      "100\nAcDbAlignedDimension\n13\n0\n23\n0\n14\n10\n24\n0\n15\n7\n16\n8\n36\n9\n");
  const doc::Dimension& d = f.dim();
  EXPECT_EQ(f.entity.common.layer, "Dims");
  EXPECT_EQ(d.kind.tag, DimTag::Aligned);
  EXPECT_EQ(d.block_name, std::optional<std::string>("*D3"));
  EXPECT_EQ(d.definition_point, (geom::Point3{1, 2, 3}));
  EXPECT_EQ(d.text_midpoint, (geom::Point3{4, 5, 0}));
  EXPECT_EQ(d.clone_point, (geom::Point3{6, 7, 0}));
  EXPECT_EQ(d.point14, (geom::Point3{10, 0, 0}));
  // The record has just a 15 for this point, and a missing coordinate counts as 0. The next point
  // lacks its 26 in the same way.
  EXPECT_EQ(d.point15, (geom::Point3{7, 0, 0}));
  EXPECT_EQ(d.point16, (geom::Point3{8, 0, 9}));
  EXPECT_EQ(d.text, "A\tb <>");
  EXPECT_EQ(d.style_name, "ISO-25");
  EXPECT_DOUBLE_EQ(d.measurement, 12.5);
  EXPECT_DOUBLE_EQ(d.text_rotation, kPi / 2);
  EXPECT_FALSE(d.extension_angle);
  EXPECT_TRUE(d.style_overrides.empty());
  EXPECT_TRUE(d.association.empty());

  const doc::Dimension bare = read_only("0\nDIMENSION\n2\n\n3\n\n");
  // An empty group 3 is kept as an empty name; Standard is used when the group is absent. An empty
  // group 2, in contrast, counts as no block.
  EXPECT_EQ(bare.style_name, "");
  EXPECT_FALSE(bare.block_name);
  EXPECT_EQ(read_only("0\nDIMENSION\n").style_name, "Standard");
  // Without a 42 or 53: no measurement and no text rotation.
  EXPECT_EQ(read_only("0\nDIMENSION\n").measurement, 0.0);
  EXPECT_EQ(read_only("0\nDIMENSION\n").text_rotation, 0.0);
}

TEST(Dimensions, TextMiddlePointOfADownwardExtrusion) {
  const doc::Dimension d = read_only("0\nDIMENSION\n10\n1\n20\n2\n11\n1\n21\n2\n210\n0\n220\n0\n230\n-1\n");
  // The text midpoint is in the dimension's own plane. For the normal (0, 0, -1) the arbitrary
  // axis rule gives x = (-1, 0, 0) and y = (0, 1, 0), so (1, 2) becomes (-1, 2). The definition
  // point is in world coordinates already and must not be turned.
  EXPECT_EQ(d.text_midpoint, (geom::Point3{-1, 2, 0}));
  EXPECT_EQ(d.definition_point, (geom::Point3{1, 2, 0}));
}

TEST(Dimensions, StyleOverridesWithTrueColours) {
  DimensionFixture f(
      "0\nDIMENSION\n70\n0\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n176\n1070\n1\n1070\n41\n1040\n0.25\n1002\n}\n"
      "1001\nVORN\n1000\nTRUECOLORS\n1002\n{\n1000\nDIMCLRD\n1071\n255\n1002\n}\n");
  const doc::Dimension& d = f.dim();
  ASSERT_EQ(d.style_overrides.size(), 2u);
  // The DSTYLE list sets this field to colour index 1 first; the true colour 255, pure blue, has
  // to be applied after it to win.
  EXPECT_EQ(d.style_overrides.at("dimLineColor"), doc::DimOverrideValue(doc::Color::true_color(0, 0, 255)));
  EXPECT_EQ(d.style_overrides.at("arrowSize"), doc::DimOverrideValue(0.25));
}

TEST(Dimensions, OverridesResolveHandlesThroughTheTables) {
  testing::RecordFixture rec(
      "0\nDIMENSION\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n342\n1005\n01A\n1070\n340\n1005\nBAD\n1002\n}\n");
  ImportReferences refs;
  // The record writes 01A, so the lookup must drop the leading zero to reach this key. BAD is in
  // no table, and its text style override is dropped.
  refs.block_names_by_handle["1A"] = "_Dot";
  doc::Dimension d;
  complete_dimension(rec.record(), DimHandleMaps::of(refs), d);
  ASSERT_EQ(d.style_overrides.size(), 1u);
  EXPECT_EQ(d.style_overrides.at("arrowBlock"), doc::DimOverrideValue("_Dot"));
}

TEST(Dimensions, Associations) {
  DimensionFixture f(
      "0\nDIMENSION\n1001\nVORN\n1000\nASSOC\n1002\n{\n"
      "1002\n{\n1000\ndefpt\n1005\n2A\n1070\n0\n1002\n}\n"
      "1002\n{\n1000\nP13\n1005\n2A\n1070\n0\n1002\n}\n"            // point names are case-sensitive
      "1002\n{\n1000\np13\n1005\n2B\n1070\n5\n1002\n}\n"            // kind 5 needs two handles
      "1002\n{\n1000\np14\n1005\n2B\n1070\n4\n1002\n}\n"            // kind 4 needs a 1040
      "1002\n{\n1000\np14\n1005\nzz\n1070\n1\n1002\n}\n"            // no usable handle
      "1002\n{\n1000\n p15 \n1005\n2C\n1040\n0.5\n1070\n4\n1002\n}\n"
      "1002\n{\n1000\np16\n1005\n2D\n1005\n2E\n1070\n5\n1002\n}\n"
      "1002\n{\n1000\np13\n1005\n2F\n1071\n3\n1070\n6\n1002\n}\n"
      "1002\n{\n1000\np14\n1005\n30\n1070\n7\n1002\n}\n"            // kind above 6
      "1002\n{\n1000\np15\n1005\n31\n1071\n-1\n1070\n6\n1002\n}\n"  // kind 6 needs an index of 0 or more
      "1002\n{\n1000\np16\n1005\n32\n1071\n0\n1070\n6\n1002\n}\n"
      "1002\n}\n");
  const auto& list = f.dim().association;
  // Eleven entries go in and five survive. Those without a usable handle or without the data their
  // kind needs are left out, and the rest keep their order. The name p15 is accepted with its
  // surrounding spaces removed. Two entries for p16 both stay, as nothing merges entries for one
  // point.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].point, "defpt");
  EXPECT_EQ(list[0].handle, doc::Handle{0x2A});
  EXPECT_EQ(list[0].snap, 0);
  EXPECT_EQ(list[1].point, "p15");
  EXPECT_EQ(list[1].parameter, std::optional<double>(0.5));
  EXPECT_EQ(list[2].second_handle, std::optional<doc::Handle>(doc::Handle{0x2E}));
  EXPECT_EQ(list[2].handle, doc::Handle{0x2D});
  EXPECT_EQ(list[3].index, std::optional<std::int64_t>(3));
  EXPECT_EQ(list[4].handle, doc::Handle{0x32});
  EXPECT_EQ(list[4].index, std::optional<std::int64_t>(0));
}

TEST(Dimensions, ArcLengthMarker) {
  // The lambda's deduced return type drops the reference, so the dimension is copied before the
  // temporary fixture is destroyed.
  const auto with = [](const char* list) {
    return DimensionFixture(std::string("0\nDIMENSION\n70\n1\n15\n9\n25\n9\n35\n9\n1001\nVORN\n1000\nARCLEN\n1002\n{\n") +
                            list + "1002\n}\n")
        .dim();
  };
  // The marker takes effect when x and y are both present. With x alone the type stays aligned and
  // point15 keeps the 9s from its own groups; with x and y a missing z becomes 0.
  const doc::Dimension only_x = with("1010\n1\n");
  EXPECT_EQ(only_x.kind.tag, DimTag::Aligned);
  EXPECT_EQ(only_x.point15, (geom::Point3{9, 9, 9}));
  const doc::Dimension arc = with("1010\n1\n1020\n2\n");
  EXPECT_EQ(arc.kind.tag, DimTag::ArcLength);
  EXPECT_EQ(arc.point15, (geom::Point3{1, 2, 0}));
  EXPECT_EQ(with("1010\n1\n1020\n2\n1030\n3\n").point15, (geom::Point3{1, 2, 3}));
}

TEST(Dimensions, Marks) {
  DimensionFixture f(
      "0\nDIMENSION\n1001\nVORN\n1000\nMARKS\n1002\n{\n"
      "1000\nJOGLINE\n1010\n1\n1020\n2\n1030\n3\n"
      "1000\nBREAK\n1010\n1\n1020\n2\n1030\n0\n1040\n0.5\n1070\n1\n1005\n2A\n1005\nnot a handle\n1005\n2B\n"
      "1000\nBREAK\n1010\n4\n1020\n5\n1030\n0\n1040\n0\n1070\n1\n"
      "1000\nINSPECT\n1070\n3\n1000\nL\n1000\nR\n"
      "1000\nJOGGED\n1010\n1\n1020\n1\n1030\n0\n1010\n2\n1020\n2\n1030\n0\n"
      "1000\nINSPECT\n1070\n2\n1000\nLabel\n1000\n100%\n"
      "1000\nJOGLINE\n1010\n7\n1020\n8\n1002\n}\n");
  const doc::Dimension& d = f.dim();
  // The last JOGLINE has no 1030 and leaves this earlier point in place.
  EXPECT_EQ(d.jog_line, std::optional<geom::Point3>(geom::Point3{1, 2, 3}));
  ASSERT_TRUE(d.jogged);
  EXPECT_EQ(d.jogged->second, (geom::Point3{2, 2, 0}));
  ASSERT_TRUE(d.inspection);
  // Of two INSPECT marks the later one counts, so shape 3 with its texts is replaced.
  EXPECT_EQ(d.inspection->shape, 2);
  EXPECT_EQ(d.inspection->label, "Label");
  EXPECT_EQ(d.inspection->rate, "100%");
  // The second BREAK has size 0 and no handles and leaves no entry. In the first, the unreadable
  // handle is passed over and reading goes on to 2B.
  ASSERT_EQ(d.breaks.size(), 1u);
  EXPECT_EQ(d.breaks[0].handles, (std::vector<doc::Handle>{doc::Handle{0x2A}, doc::Handle{0x2B}}));
  EXPECT_TRUE(d.breaks[0].flag);
  EXPECT_DOUBLE_EQ(d.breaks[0].size, 0.5);
}

// A break reads at most sixteen handle tags: the ones after them are left.
TEST(Dimensions, BreakReadsAtMostSixteenHandles) {
  std::string text =
      "0\nDIMENSION\n1001\nVORN\n1000\nMARKS\n1002\n{\n"
      "1000\nBREAK\n1010\n1\n1020\n2\n1030\n0\n1040\n0.5\n1070\n0\n";
  const char* const digits = "0123456789ABCDEF";
  std::vector<doc::Handle> expected;
  for (std::uint64_t h = 0x30; h < 0x30 + 20; ++h) {
    // Starting from a std::string matters: adding a char to a bare literal would move the pointer
    // instead of appending the digit. The handles run from 30 to 43 in hex, and 30 to 3F are the
    // sixteen expected.
    text += std::string("1005\n") + digits[h >> 4] + digits[h & 15] + "\n";
    if (h < 0x30 + 16) expected.push_back(doc::Handle{h});
  }
  text += "1002\n}\n";
  DimensionFixture f(text);
  const doc::Dimension& d = f.dim();
  ASSERT_EQ(d.breaks.size(), 1u);
  EXPECT_EQ(d.breaks[0].handles, expected);
  EXPECT_FALSE(d.breaks[0].flag);
}

// The association list stops at 4096 entries and the marks are read from the
// first 4096 tags of their list only.
TEST(Dimensions, AssociationAndMarkLimits) {
  std::string assoc = "0\nDIMENSION\n1001\nVORN\n1000\nASSOC\n1002\n{\n";
  for (int i = 0; i < 4097; ++i) assoc += "1002\n{\n1000\np13\n1005\n2A\n1070\n0\n1002\n}\n";
  assoc += "1002\n}\n";
  // The temporary fixture lives to the end of the full expression, so the reference from dim() is
  // still valid when the size is read.
  EXPECT_EQ(DimensionFixture(assoc).dim().association.size(), 4096u);

  const auto jog_after = [](int filler) {
    std::string text = "0\nDIMENSION\n1001\nVORN\n1000\nMARKS\n1002\n{\n";
    for (int i = 0; i < filler; ++i) text += "1070\n1\n";
    text += "1000\nJOGLINE\n1010\n1\n1020\n2\n1030\n3\n1002\n}\n";
    return DimensionFixture(text).dim().jog_line;
  };
  EXPECT_EQ(jog_after(4092), std::optional<geom::Point3>(geom::Point3{1, 2, 3}));  // its last tag is the 4096th
  // One more filler moves the 1030 to tag 4097, past the limit, and a point without its z sets no
  // jog line.
  EXPECT_FALSE(jog_after(4093));
}

TEST(Dimensions, ObliqueExtensionLines) {
  struct Case {
    const char* groups;
    std::optional<double> oblique;
  };
  // The result is the direction of the dimension line plus group 52, brought into one turn: -30
  // degrees becomes 2 pi - pi/6. A rotated dimension takes its direction from group 50, an aligned
  // one from its points 13 and 14, here straight up, hence pi/2 + pi/6. A 52 of 0 or 180 gives no
  // angle, and neither does the angular type 2.
  const Case cases[] = {
      {"70\n0\n50\n0\n52\n30\n", kPi / 6},
      {"70\n0\n50\n90\n52\n30\n", kPi / 2 + kPi / 6},
      {"70\n0\n52\n180\n", std::nullopt},
      {"70\n0\n52\n0\n", std::nullopt},
      {"70\n0\n52\n-30\n", 2 * kPi - kPi / 6},
      {"70\n1\n13\n0\n23\n0\n14\n0\n24\n1\n52\n30\n", kPi / 2 + kPi / 6},
      {"70\n2\n52\n30\n", std::nullopt},
      {"70\n0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    DimensionFixture f(std::string("0\nDIMENSION\n") + c.groups);
    const auto& got = f.dim().extension_angle;
    ASSERT_EQ(got.has_value(), c.oblique.has_value()) << c.groups;
    if (got) {
      // The sums and the wrap round off, so a small tolerance is needed here.
      EXPECT_NEAR(*got, *c.oblique, 1e-12) << c.groups;
    }
  }
  // 52 of 3 degrees is 3 times pi, divided by 180, to the last bit (the factor
  // pi/180 would give 0.05235987755982989).
  DimensionFixture three("0\nDIMENSION\n70\n0\n50\n0\n52\n3\n");
  ASSERT_TRUE(three.dim().extension_angle.has_value());
  EXPECT_EQ(*three.dim().extension_angle, 0.05235987755982988);
}

}  // namespace
}  // namespace vorn::io
