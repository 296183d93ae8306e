#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dxf/entities/kind_readers_p.h"
#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::read_first;
using testing::RecordFixture;

doc::MultiLeader leader(const std::string& body) {
  return kind_get<doc::MultiLeader>(read_first("0\nMULTILEADER\n100\nAcDbMLeader\n" + body)->kind);
}

constexpr const char* kOneLeader =
    "300\nCONTEXT_DATA{\n10\n1\n20\n2\n12\n10\n22\n0\n302\nLEADER{\n10\n20\n20\n0\n40\n2.5\n"
    "304\nLEADER_LINE{\n10\n0\n20\n0\n10\n20\n20\n0\n305\n}\n303\n}\n";

TEST(Multileaders, LeadersLinesAndText) {
  const auto m = leader(std::string("172\n2\n") + kOneLeader + "304\nNote\n175\n9\n174\n0\n171\n2\n301\n}\n");
  ASSERT_EQ(m.leaders.size(), 1u);
  EXPECT_EQ(m.leaders[0].connection, (geom::Point3{20, 0, 0}));
  EXPECT_EQ(m.leaders[0].dogleg_length, 2.5);
  ASSERT_EQ(m.leaders[0].lines.size(), 1u);
  EXPECT_EQ(m.leaders[0].lines[0].size(), 2u);
  ASSERT_TRUE(m.content);
  EXPECT_EQ(m.content->content, "Note");
  EXPECT_EQ(m.content->attachment, 5);
}

TEST(Multileaders, InvisibleLeadersAndContentKinds) {
  auto m = leader(std::string("170\n0\n172\n2\n") + kOneLeader + "290\n0\n301\n}\n");
  EXPECT_TRUE(m.leaders[0].lines.empty());
  EXPECT_FALSE(m.content);
  m = leader(std::string("172\n2\n") + kOneLeader + "296\n1\n301\n}\n");
  EXPECT_FALSE(m.content);
  EXPECT_EQ(m.blocks.size(), 1u);
}

// Text rotation comes from the text direction unless that is (0, 0); the
// attachment side falls back to the other side's type when its own is unset,
// and the entity-level 95 only fills the right type while it is still unset.
TEST(Multileaders, TextRotationAndAttachmentFallbacks) {
  struct Case {
    const char* name;
    std::string body;
    double rotation;
    int attachment;
  } cases[] = {
      // Landing X 20 right of the text at X 10: the right type (174 stands in for 175).
      {"direction", "13\n0\n23\n1\n42\n0.3\n174\n9\n", std::atan2(1.0, 0.0), 3 + 1},
      {"zero direction", "13\n0\n23\n0\n42\n0.3\n171\n3\n174\n4\n", 0.3, 6 + 3},
      {"no rotation", "171\n7\n", 0.0, 0 + 3},
      {"context 175 over entity 95", "175\n3\n174\n9\n", 0.0, 6 + 1},
      {"bottom row up to type 5", "174\n5\n", 0.0, 6 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entity = c.name == std::string("context 175 over entity 95") ? "95\n4\n" : "";
    const auto m = leader("172\n2\n" + entity + kOneLeader + c.body + "301\n}\n");
    ASSERT_TRUE(m.content);
    EXPECT_DOUBLE_EQ(m.content->rotation, c.rotation);
    EXPECT_EQ(m.content->attachment, c.attachment);
  }
  // Text right of the landing point reads the left type, else the right one.
  auto left = leader("172\n2\n95\n3\n" + std::string(kOneLeader) + "12\n30\n174\n2\n301\n}\n");
  ASSERT_TRUE(left.content);
  EXPECT_EQ(left.content->attachment, 3 + 1);
  left = leader("172\n2\n95\n3\n" + std::string(kOneLeader) + "12\n30\n301\n}\n");
  ASSERT_TRUE(left.content);
  EXPECT_EQ(left.content->attachment, 6 + 1);
  // Text straight above the landing point (equal x) reads the left type.
  left = leader("172\n2\n95\n3\n" + std::string(kOneLeader) + "12\n20\n174\n2\n301\n}\n");
  ASSERT_TRUE(left.content);
  EXPECT_EQ(left.content->attachment, 3 + 1);
  // Like 95, the entity-level 173 after the context does not replace the context's 174.
  left = leader("172\n2\n" + std::string(kOneLeader) + "12\n30\n174\n2\n301\n}\n173\n3\n");
  ASSERT_TRUE(left.content);
  EXPECT_EQ(left.content->attachment, 3 + 1);
}

// Dogleg lengths: the leader's own 40, else the entity-level 41, never below 0;
// invisible leaders keep their landing points with dogleg 0 and no lines.
TEST(Multileaders, DoglegLengths) {
  const std::string two_leaders =
      "300\nCONTEXT_DATA{\n302\nLEADER{\n10\n1\n40\n-3\n303\n}\n302\nLEADER{\n10\n2\n"
      "304\nLEADER_LINE{\n10\n0\n20\n0\n10\n2\n20\n0\n305\n}\n303\n}\n301\n}\n";
  auto m = leader("41\n1.5\n" + two_leaders);
  ASSERT_EQ(m.leaders.size(), 2u);
  EXPECT_EQ(m.leaders[0].dogleg_length, 0.0);
  EXPECT_EQ(m.leaders[1].dogleg_length, 1.5);
  m = leader("170\n0\n41\n1.5\n" + two_leaders);
  ASSERT_EQ(m.leaders.size(), 2u);
  EXPECT_EQ(m.leaders[1].connection.x, 2.0);
  EXPECT_EQ(m.leaders[1].dogleg_length, 0.0);
  EXPECT_TRUE(m.leaders[1].lines.empty());
}

// Only 256 leaders are read: a 257th LEADER group is passed over with
// everything inside it, lines and landing point included.
TEST(Multileaders, LeadersPastTheCapAreIgnored) {
  std::string body = "300\nCONTEXT_DATA{\n";
  for (int i = 0; i < 257; ++i) {
    body += "302\nLEADER{\n10\n" + std::to_string(i) + "\n20\n0\n304\nLEADER_LINE{\n10\n" + std::to_string(i) +
            "\n20\n1\n305\n}\n303\n}\n";
  }
  const auto m = leader(body + "301\n}\n");
  ASSERT_EQ(m.leaders.size(), 256u);
  EXPECT_EQ(m.leaders.back().connection.x, 255.0);
  ASSERT_EQ(m.leaders.back().lines.size(), 1u);
  EXPECT_EQ(m.leaders.back().lines[0][0], (geom::Point3{255, 1, 0}));
}

// Without any leader one is made at the first given of base point, text
// location and block position; block content takes the context scale with 0
// components read as 1, and the arrowhead size comes from 140 over 42.
TEST(Multileaders, FallbackLeaderBlockScaleAndArrowSize) {
  auto m = leader("300\nCONTEXT_DATA{\n12\n3\n22\n4\n15\n7\n25\n8\n301\n}\n");
  ASSERT_EQ(m.leaders.size(), 1u);
  EXPECT_EQ(m.leaders[0].connection, (geom::Point3{3, 4, 0}));
  EXPECT_TRUE(m.leaders[0].lines.empty());
  EXPECT_EQ(m.leaders[0].dogleg_length, 0.0);
  m = leader("172\n1\n10\n5\n20\n5\n30\n5\n42\n0.5\n300\nCONTEXT_DATA{\n16\n2\n26\n0\n36\n3\n140\n0.25\n"
             "15\n7\n25\n8\n46\n0.5\n301\n}\n");
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].scale, (geom::Point3{2, 1, 3}));
  EXPECT_EQ(m.blocks[0].insertion, (geom::Point3{7, 8, 0}));
  EXPECT_EQ(m.blocks[0].rotation, 0.5);
  EXPECT_EQ(m.arrow_size, 0.25);
  EXPECT_EQ(leader("42\n0.5\n300\nCONTEXT_DATA{\n140\n0\n301\n}\n").arrow_size, 0.5);
  // Only a 0 component is read as 1: a negative one mirrors and stays.
  m = leader("172\n1\n300\nCONTEXT_DATA{\n16\n-2\n26\n1\n36\n1\n301\n}\n");
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].scale, (geom::Point3{-2, 1, 1}));
}

// At most 4096 lines over all leaders and 100,000 points over all lines.
TEST(Multileaders, LineAndPointCaps) {
  std::string body = "300\nCONTEXT_DATA{\n302\nLEADER{\n";
  for (int i = 0; i < 4097; ++i) body += "304\nLEADER_LINE{\n10\n" + std::to_string(i) + "\n20\n0\n305\n}\n";
  auto m = leader(body + "303\n}\n301\n}\n");
  ASSERT_EQ(m.leaders.size(), 1u);
  ASSERT_EQ(m.leaders[0].lines.size(), 4096u);
  EXPECT_EQ(m.leaders[0].lines.back()[0].x, 4095.0);

  body = "300\nCONTEXT_DATA{\n302\nLEADER{\n304\nLEADER_LINE{\n";
  for (int i = 0; i < 100'001; ++i) body += "10\n" + std::to_string(i) + "\n20\n1\n";
  m = leader(body + "305\n}\n303\n}\n301\n}\n");
  ASSERT_EQ(m.leaders[0].lines.size(), 1u);
  ASSERT_EQ(m.leaders[0].lines[0].size(), 100'000u);
  EXPECT_EQ(m.leaders[0].lines[0].back(), (geom::Point3{99'999, 1, 0}));
}

// The text content takes its height (41), width (43), line spacing factor (45)
// and spacing style (170) from the context, each with its own default; the
// landing gap keeps 0 but not a negative value, and the context block rotation
// (46) wins over the entity-level one (43) even when that comes after it.
TEST(Multileaders, TextContentFieldsAndDefaults) {
  struct Case {
    const char* name;
    std::string context;
    double height, width, spacing;
    bool exact;
    std::optional<double> gap;
  } cases[] = {
      {"all given", "41\n0.35\n43\n6.5\n45\n1.25\n170\n2\n145\n0.125\n", 0.35, 6.5, 1.25, true, 0.125},
      {"defaults", "", 0.18, 0.0, 1.0, false, std::nullopt},
      {"style 1 is not exact, a zero gap is kept", "170\n1\n145\n0\n", 0.18, 0.0, 1.0, false, 0.0},
      {"non-positive sizes fall back", "41\n0\n43\n-2\n45\n0\n145\n-1\n", 0.18, 0.0, 1.0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = leader("172\n2\n" + std::string(kOneLeader) + c.context + "301\n}\n");
    ASSERT_TRUE(m.content);
    EXPECT_DOUBLE_EQ(m.content->height, c.height);
    EXPECT_DOUBLE_EQ(m.content->reference_width, c.width);
    EXPECT_DOUBLE_EQ(m.content->line_spacing, c.spacing);
    EXPECT_EQ(m.content->exact_spacing, c.exact);
    EXPECT_EQ(m.gap, c.gap);
    EXPECT_DOUBLE_EQ(m.arrow_size, 0.18);
  }
  auto m = leader("172\n1\n300\nCONTEXT_DATA{\n15\n7\n25\n8\n46\n0.5\n301\n}\n43\n0.75\n");
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].rotation, 0.5);
  m = leader("172\n1\n300\nCONTEXT_DATA{\n15\n7\n25\n8\n301\n}\n43\n0.75\n");
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].rotation, 0.75);
  // The entity-level 173 fills the left type: text right of the landing point.
  m = leader("172\n2\n173\n3\n" + std::string(kOneLeader) + "12\n30\n301\n}\n");
  ASSERT_TRUE(m.content);
  EXPECT_EQ(m.content->attachment, 6 + 1);
  // Leader-line points keep their z.
  m = leader("300\nCONTEXT_DATA{\n302\nLEADER{\n304\nLEADER_LINE{\n10\n1\n20\n2\n30\n3.5\n305\n}\n303\n}\n301\n}\n");
  ASSERT_EQ(m.leaders.size(), 1u);
  ASSERT_EQ(m.leaders[0].lines.size(), 1u);
  EXPECT_EQ(m.leaders[0].lines[0], (std::vector<geom::Point3>{{1, 2, 3.5}}));
}

// A 303 or 301 closes every level inside it: the groups after it are read at
// the context or entity level, not taken as groups of the open leader or line.
TEST(Multileaders, ClosingGroupsReturnFromInnerLevels) {
  // 303 inside a leader line: the 304 after it is the context's text.
  auto m = leader("172\n2\n300\nCONTEXT_DATA{\n302\nLEADER{\n304\nLEADER_LINE{\n10\n0\n20\n0\n303\n}\n"
                  "304\nNote\n301\n}\n");
  ASSERT_TRUE(m.content);
  EXPECT_EQ(m.content->content, "Note");
  ASSERT_EQ(m.leaders.size(), 1u);
  EXPECT_EQ(m.leaders[0].lines.size(), 1u);
  // 301 inside a leader line: the 170 after it makes the leaders invisible.
  m = leader("172\n2\n300\nCONTEXT_DATA{\n302\nLEADER{\n304\nLEADER_LINE{\n10\n0\n20\n0\n10\n5\n20\n0\n301\n}\n"
             "170\n0\n");
  ASSERT_EQ(m.leaders.size(), 1u);
  EXPECT_TRUE(m.leaders[0].lines.empty());
  // 301 inside a leader: the content type 1 after it asks for block content,
  // placed at the context's block position (15, 25, 35).
  m = leader("300\nCONTEXT_DATA{\n15\n7\n25\n8\n35\n9\n302\nLEADER{\n10\n1\n20\n1\n301\n}\n172\n1\n");
  EXPECT_FALSE(m.content);
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].insertion, (geom::Point3{7, 8, 9}));
}

TEST(Multileaders, LeaderColours) {
  struct Case {
    const char* value;
    std::optional<doc::Color> expected;
  } cases[] = {{"256", doc::Color::by_layer()},
               {"16711680", doc::Color::true_color(255, 0, 0)},
               {"-1056964608", doc::Color::by_block()},
               {"-1023475712", doc::Color::true_color(255, 0, 0)},
               {"-1023410171", doc::Color::index(5)},
               {"-1023409915", doc::Color::index(5)},  // 0xC3000105: only the low byte is the index
               {"-1073741824", doc::Color::by_layer()},
               {"-939524096", std::nullopt},
               // Plain values beyond the colour indexes: the low bits of v itself,
               // unset only when bits 24-31 of |v| are set.
               {"-5", doc::Color::true_color(255, 255, 251)},
               {"4294967301", doc::Color::true_color(0, 0, 5)},
               {"16777216", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(leader(std::string("91\n") + c.value + "\n").color_override, c.expected);
}

// The annotative flag is the entity-level 293 (a later one replaces an
// earlier one); a 293 inside the context data is not the entity's.
TEST(Multileaders, AnnotativeFlag) {
  struct Case {
    const char* name;
    std::string body;
    bool annotative;
  } cases[] = {
      {"absent", "", false},
      {"set", "293\n1\n", true},
      {"any non-zero", "293\n2\n", true},
      {"clear", "293\n0\n", false},
      {"later replaces earlier", "293\n1\n293\n0\n", false},
      {"context level", "300\nCONTEXT_DATA{\n293\n1\n301\n}\n", false},
      {"after the context data", "300\nCONTEXT_DATA{\n301\n}\n293\n1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = leader("292\n1\n" + c.body);
    EXPECT_EQ(m.annotative, c.annotative);
    EXPECT_TRUE(m.frame);
  }
}

TEST(Multileaders, ParseStartsAfterTheLastMarkerWithoutOwn) {
  const auto m = kind_get<doc::MultiLeader>(
      read_first("0\nMULTILEADER\n100\nAcDbEntity\n42\n5\n100\nAcDbOther\n42\n0.5\n")->kind);
  EXPECT_EQ(m.arrow_size, 0.5);
}

TEST(Multileaders, CompletionResolvesBlockOrDropsIt) {
  RecordFixture f(std::string("0\nMULTILEADER\n100\nAcDbMLeader\n344\n0\n") + kOneLeader + "296\n1\n341\n1F\n301\n}\n");
  testing::Budgets b;
  auto r = read_entity("MULTILEADER", f.record(), b.refs);
  doc::Entity e{std::move(r->kind), std::move(r->common), doc::Handle{9}};
  ImportReferences refs;
  refs.block_names_by_handle = {{"1F", "Tag"}};
  EntityImportState state;
  complete_entity("MULTILEADER", f.record(), e.handle, e, refs, state);
  const auto& m = kind_get<doc::MultiLeader>(e.kind);
  ASSERT_EQ(m.blocks.size(), 1u);
  EXPECT_EQ(m.blocks[0].block_name, "Tag");
  EXPECT_TRUE(refs.referenced_block_names.contains("TAG"));
  ImportReferences empty;
  doc::Entity e2{kind_get<doc::MultiLeader>(read_entity("MULTILEADER", f.record(), b.refs)->kind), {}, doc::Handle{9}};
  complete_entity("MULTILEADER", f.record(), e2.handle, e2, empty, state);
  EXPECT_TRUE(kind_get<doc::MultiLeader>(e2.kind).blocks.empty());
  // A handle that names a block record without a name drops the content too.
  ImportReferences unnamed;
  unnamed.block_names_by_handle = {{"1F", ""}};
  doc::Entity e3{kind_get<doc::MultiLeader>(read_entity("MULTILEADER", f.record(), b.refs)->kind), {}, doc::Handle{9}};
  complete_entity("MULTILEADER", f.record(), e3.handle, e3, unnamed, state);
  EXPECT_TRUE(kind_get<doc::MultiLeader>(e3.kind).blocks.empty());
  EXPECT_TRUE(unnamed.referenced_block_names.empty());
}

// The text style comes from the context handle (340) when it resolves, else
// from the entity-level one (343); an empty name keeps "Standard".
TEST(Multileaders, CompletionResolvesTextStyle) {
  struct Case {
    const char* handles;
    std::vector<std::pair<std::string, std::string>> styles;
    const char* expected;
  } cases[] = {
      {"343\n2B\n", {{"2A", "Ctx"}, {"2B", "Ent"}}, "Ent"},
      {"343\n2B\n@340\n2A\n", {{"2A", "Ctx"}, {"2B", "Ent"}}, "Ctx"},
      {"343\n2B\n@340\n2C\n", {{"2A", "Ctx"}, {"2B", "Ent"}}, "Ent"},
      {"343\n2B\n", {{"2B", ""}}, "Standard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handles);
    const std::string h = c.handles;
    const auto at = h.find('@');
    const std::string entity = h.substr(0, at);
    const std::string context = at == std::string::npos ? "" : h.substr(at + 1);
    RecordFixture f("0\nMULTILEADER\n100\nAcDbMLeader\n172\n2\n" + entity + kOneLeader + context + "301\n}\n");
    testing::Budgets b;
    auto r = read_entity("MULTILEADER", f.record(), b.refs);
    ASSERT_TRUE(r);
    doc::Entity e{std::move(r->kind), std::move(r->common), doc::Handle{9}};
    ImportReferences refs;
    for (const auto& [handle, name] : c.styles) refs.style_names_by_handle.emplace(HandleKey(handle), name);
    EntityImportState state;
    complete_entity("MULTILEADER", f.record(), e.handle, e, refs, state);
    const auto& m = kind_get<doc::MultiLeader>(e.kind);
    ASSERT_TRUE(m.content);
    EXPECT_EQ(m.content->style, c.expected);
  }
}

TEST(Multileaders, CompletionRecordsAttributeValuesAndStyleHandle) {
  RecordFixture f(std::string("0\nMULTILEADER\n100\nAcDbMLeader\n340\n 0a2 \n330\n1c\n302\nFirst\n302\nlost\n"
                              "330\n0\n302\nno handle\n330\n1D\n302\n second \n") +
                  kOneLeader + "301\n}\n");
  testing::Budgets b;
  auto r = read_entity("MLEADER", f.record(), b.refs);
  ASSERT_TRUE(r);
  doc::Entity e{std::move(r->kind), std::move(r->common), doc::Handle{0x33}};
  ImportReferences refs;
  EntityImportState state;
  complete_entity("MLEADER", f.record(), e.handle, e, refs, state);
  ASSERT_EQ(refs.multileader_records.size(), 1u);
  const MultileaderReference& record = refs.multileader_records[0];
  EXPECT_EQ(record.handle, doc::Handle{0x33});
  EXPECT_EQ(record.style_handle, "0A2");
  EXPECT_EQ(record.attribute_values,
            (std::vector<std::pair<HandleKey, std::string>>{{"1C", "First"}, {"1D", " second "}}));
  // A record of another type name is not completed as a multileader.
  complete_entity("INSERT", f.record(), e.handle, e, refs, state);
  EXPECT_EQ(refs.multileader_records.size(), 1u);
}

}  // namespace
}  // namespace vorn::io
