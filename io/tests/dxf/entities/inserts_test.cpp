/*
 * Checks how INSERT, ATTRIB and ATTDEF records turn into document values, and what the completion
 * step adds once an entity has been read. Records are written as alternating lines of group code
 * and value. Some tests take the first entity from the general reader, others cut the text into
 * records and call a single reader on them. The completion tests then pass a finished entity to
 * complete_entity, which may change the entity itself and also records names and memberships in
 * the reference and state objects passed along.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf/entities/kind_readers_p.h"
#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::read_first;
using testing::RecordFixture;

TEST(Inserts, GridCountsAndScaleDefaults) {
  // A column count of 0 is raised to 1 and a row count of 20000 is cut to 10000, so a grid has at
  // least one cell and a bounded size.
  const auto i = kind_get<doc::Insert>(read_first("0\nINSERT\n2\nDoor\n70\n0\n71\n20000\n")->kind);
  EXPECT_EQ(i.block_name, "Door");
  EXPECT_EQ(i.columns, 1u);
  EXPECT_EQ(i.rows, 10000u);
  EXPECT_EQ(i.scale.x, 1.0);
  EXPECT_EQ(i.scale.y, 1.0);
  EXPECT_EQ(i.scale.z, 1.0);
  // Each scale from its own group.
  const auto scaled = kind_get<doc::Insert>(read_first("0\nINSERT\n2\nDoor\n41\n2\n42\n3\n43\n4\n")->kind);
  EXPECT_EQ(scaled.scale, (geom::Point3{2, 3, 4}));
}

TEST(Inserts, DownwardExtrusionMirrors) {
  auto i = kind_get<doc::Insert>(
      read_first("0\nINSERT\n10\n5\n41\n2\n50\n30\n44\n3\n45\n4\n230\n-1\n")->kind);
  // With the extrusion pointing down, x changes sign: insertion 5 becomes -5, scale 2 becomes -2
  // and column spacing 3 becomes -3. The 30 degrees turn into -pi/6, while the row spacing, which
  // runs along y, stays 4.
  EXPECT_DOUBLE_EQ(i.insertion.x, -5.0);
  EXPECT_EQ(i.scale.x, -2.0);
  EXPECT_NEAR(i.rotation, -std::numbers::pi / 6, 1e-12);
  EXPECT_EQ(i.column_spacing, -3.0);
  EXPECT_EQ(i.row_spacing, 4.0);
  // A sideways part of 0.1 makes the extrusion tilted rather than downward, so nothing is
  // mirrored.
  i = kind_get<doc::Insert>(read_first("0\nINSERT\n10\n5\n41\n2\n210\n0.1\n230\n-1\n")->kind);
  EXPECT_EQ(i.scale.x, 2.0);
  EXPECT_EQ(i.insertion.x, 5.0);
  // Nearly downward means within 0.001 of |z| sideways: 0.005 is too much.
  i = kind_get<doc::Insert>(read_first("0\nINSERT\n10\n5\n41\n2\n210\n0.005\n230\n-1\n")->kind);
  EXPECT_EQ(i.scale.x, 2.0);
}

TEST(Inserts, AttributeSequence) {
  RecordFixture f("0\nINSERT\n66\n1\n0\nATTRIB\n2\nA\n0\nATTRIB\n2\nB\n0\nSEQEND\n0\nLINE\n");
  std::size_t pos = 1;
  auto attrs = read_insert_sequence(f.records, pos, "0");
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[1].tag, "B");
  EXPECT_EQ(pos, 4u);
  RecordFixture g("0\nINSERT\n66\n1\n0\nATTRIB\n2\nA\n0\nLINE\n");
  pos = 1;
  attrs = read_insert_sequence(g.records, pos, "0");
  EXPECT_EQ(attrs.size(), 1u);
  // Without a SEQEND the sequence ends at the first record that is no attribute. That LINE is not
  // consumed, so the caller can still read it.
  EXPECT_EQ(pos, 2u);
}

TEST(Attributes, Overrides) {
  RecordFixture f("0\nATTRIB\n8\nwalls\n0\nATTRIB\n8\nOther\n62\n1\n370\n-2\n6\nDASHED\n");
  // The second argument is the layer to compare with, and case is ignored: "walls" is no override
  // of "WALLS".
  const auto same = read_attrib_record(f.record(0), "WALLS");
  EXPECT_FALSE(same.layer_override);
  EXPECT_FALSE(same.color_override);
  const auto other = read_attrib_record(f.record(1), "WALLS");
  EXPECT_EQ(other.layer_override, "Other");
  EXPECT_EQ(other.color_override, doc::Color::index(1));
  // Lineweight -2 means by block. It counts as an override of its own and is not treated as
  // absent.
  EXPECT_EQ(other.lineweight_override, doc::Lineweight::by_block());
  EXPECT_EQ(other.linetype_override, "DASHED");
  // The reader that returns just the overrides must agree with those taken from the fully read
  // attribute.
  EXPECT_EQ(read_attribute_overrides(f.record(1), "WALLS"), doc::AttributeOverrides::of(other));
  // A true colour alone is a colour override too.
  RecordFixture g("0\nATTRIB\n420\n16711680\n");
  // 16711680 is 0xFF0000, hence red 255 with green and blue 0.
  EXPECT_EQ(read_attrib_record(g.record(), "0").color_override, doc::Color::true_color(255, 0, 0));
}

TEST(Attributes, FlagsAndLockPosition) {
  // 9 is 1 + 8, which sets invisible and preset and leaves constant unset.
  RecordFixture f("0\nATTRIB\n70\n9\n100\nAcDbAttribute\n2\nTAG\n280\n1\n");
  const auto a = read_attrib_record(f.record(), "0");
  EXPECT_TRUE(a.invisible);
  EXPECT_TRUE(a.preset);
  EXPECT_FALSE(a.constant);
  EXPECT_TRUE(a.lock_position);
  // Here the 280 comes before the tag in group 2, where it does not stand for the lock.
  RecordFixture g("0\nATTRIB\n280\n1\n2\nTAG\n");
  EXPECT_FALSE(read_attrib_record(g.record(), "0").lock_position);
  // A 280 of 0 after the tag does not lock; a later non-zero one does.
  RecordFixture h("0\nATTRIB\n100\nAcDbAttribute\n2\nTAG\n280\n0\n");
  EXPECT_FALSE(read_attrib_record(h.record(), "0").lock_position);
  RecordFixture k("0\nATTRIB\n100\nAcDbAttribute\n2\nTAG\n280\n0\n280\n2\n");
  EXPECT_TRUE(read_attrib_record(k.record(), "0").lock_position);
}

// Bits 1, 2 and 3 of group 70 each set one attribute flag alone: invisible,
// constant, verify and preset.
TEST(Attributes, EachFlagBitAlone) {
  struct Case {
    const char* flags;
    bool invisible, constant, verify, preset;
  } cases[] = {{"1", true, false, false, false},
               {"2", false, true, false, false},
               {"4", false, false, true, false},
               {"8", false, false, false, true}};
  // All four flags are checked in each row, so a bit that also sets a neighbouring flag is
  // noticed.
  for (const auto& c : cases) {
    RecordFixture f(std::string("0\nATTRIB\n70\n") + c.flags + "\n100\nAcDbAttribute\n2\nTAG\n");
    const auto a = read_attrib_record(f.record(), "0");
    EXPECT_EQ(a.invisible, c.invisible) << c.flags;
    EXPECT_EQ(a.constant, c.constant) << c.flags;
    EXPECT_EQ(a.verify, c.verify) << c.flags;
    EXPECT_EQ(a.preset, c.preset) << c.flags;
  }
}

TEST(Attributes, MultilinePartDecodesEscapes) {
  // The group 1 after the 101 belongs to the embedded object. Its decoded content also replaces
  // the plain text "old", so both fields hold the same UTF-8 text.
  RecordFixture f("0\nATTRIB\n1\nold\n2\nT\n101\nEmbedded Object\n1\nA\\U+00E9\n");
  const auto a = read_attrib_record(f.record(), "0");
  ASSERT_TRUE(a.multiline);
  EXPECT_EQ(a.multiline->first.content, "A\xC3\xA9");
  EXPECT_EQ(a.text, "A\xC3\xA9");
  // An ATTDEF whose embedded object holds nothing has no multi-line part and keeps its text.
  const auto d = kind_get<doc::AttDef>(read_first("0\nATTDEF\n1\nplain\n2\nT\n101\nEmbedded Object\n")->kind);
  EXPECT_FALSE(d.multiline);
  EXPECT_EQ(d.text, "plain");
}

TEST(Attributes, AttdefPrompt) {
  const auto d = kind_get<doc::AttDef>(read_first("0\nATTDEF\n2\nTAG\n3\nEnter^Ivalue\n70\n2\n")->kind);
  EXPECT_EQ(d.prompt, "Enter\tvalue");
  EXPECT_TRUE(d.constant);
  EXPECT_FALSE(d.layer_override);
}

TEST(Completion, MultileaderCollectionMembers) {
  // A position counts from 0 to 999999 and may carry a plus sign. A value outside that range or a
  // blank owner records no membership.
  struct Case {
    const char* owner;
    const char* position;
    bool recorded;
    std::uint32_t expected;
  } cases[] = {{"2F", "+12", true, 12}, {"2F", "-1", false, 0}, {"2F", "1000000", false, 0},
               {" ", "3", false, 0},    {"2F", "999999", true, 999999}};
  for (const auto& c : cases) {
    RecordFixture f(std::string("0\nINSERT\n2\nB\n1001\nVORN\n1000\nMLEADER_COLLECTION\n1000\n") + c.owner +
                    "\n1000\n" + c.position + "\n");
    testing::Budgets b;
    auto r = read_entity("INSERT", f.record(), b.refs);
    doc::Entity e{std::move(r->kind), std::move(r->common), doc::Handle{0x40}};
    ImportReferences refs;
    EntityImportState state;
    complete_entity("INSERT", f.record(), e.handle, e, refs, state);
    // The block name is noted in every row, whether or not the collection data was accepted.
    EXPECT_TRUE(refs.referenced_block_names.contains("B"));
    // This must stop the test on a wrong size, since the next check indexes the first element.
    ASSERT_EQ(state.mleader_collection_members.size(), c.recorded ? 1u : 0u) << c.position;
    if (c.recorded) {
      EXPECT_EQ(state.mleader_collection_members[0].position, c.expected);
    }
  }
  // The referenced name is kept upper-cased, the form the block passes look up.
  RecordFixture f("0\nINSERT\n2\nDoor\n");
  testing::Budgets b;
  auto r = read_entity("INSERT", f.record(), b.refs);
  doc::Entity e{std::move(r->kind), std::move(r->common), doc::Handle{0x41}};
  ImportReferences refs;
  EntityImportState state;
  complete_entity("INSERT", f.record(), e.handle, e, refs, state);
  EXPECT_TRUE(refs.referenced_block_names.contains("DOOR"));
}

TEST(Completion, ViewportFrozenLayersByHandle) {
  // Two of the 331 tags must not count: the one inside the 102 braces belongs to the reactors, and
  // the one after 1001 is extended data. Both name handle 3, so "Doors" in the result would reveal
  // a mistake.
  RecordFixture f(
      "0\nVIEWPORT\n102\n{ACAD_REACTORS\n331\n3\n102\n}\n331\n1\n331\n2\n341\n 0a \n341\n9\n1001\nX\n331\n3\n");
  ImportReferences refs;
  // 341 tags name frozen layers too; a handle without a layer (9) is dropped.
  refs.layer_names_by_handle = {{"1", "Walls"}, {"2", "WALLS"}, {"3", "Doors"}, {"A", "Stairs"}};
  EntityImportState state;
  doc::Viewport vp;
  vp.frozen_layers = {"walls", "Extra"};
  doc::Entity e{vp, {}, doc::Handle{1}};
  complete_entity("VIEWPORT", f.record(), e.handle, e, refs, state);
  // Layers found by handle come first, followed by the names already on the viewport. Duplicates
  // are dropped without regard to case and the first spelling wins: "Walls" stays, "WALLS" and
  // "walls" go. The handle " 0a " finds "Stairs" under the key A.
  EXPECT_EQ(kind_get<doc::Viewport>(e.kind).frozen_layers, (std::vector<std::string>{"Walls", "Stairs", "Extra"}));
}

TEST(Completion, TableWithOwnDataAddsNoStyleReference) {
  // The TABLE entry in the VORN data marks a table that carries its own data, so the handle in 342
  // is not recorded. The block name is still collected, upper-cased from *t1 to *T1.
  RecordFixture f("0\nACAD_TABLE\n2\n*t1\n342\n0a\n1001\nVORN\n1000\nTABLE\n");
  ImportReferences refs;
  EntityImportState state;
  doc::Entity e{doc::Table{}, {}, doc::Handle{1}};
  complete_entity("ACAD_TABLE", f.record(), e.handle, e, refs, state);
  EXPECT_TRUE(refs.table_style_refs.empty());
  EXPECT_TRUE(state.table_block_names.contains("*T1"));
}

}  // namespace
}  // namespace vorn::io
