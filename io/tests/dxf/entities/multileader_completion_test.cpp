/*
 * Builds small drawings by hand, runs the two completion passes over them and reads the result
 * back by handle. One pass moves INSERT entities into the block list of the multileader that a
 * member record names; the other fills in content attributes and style names from handle records.
 * Both change the drawing in place, so several tests copy the drawing or hold a block beforehand
 * and check that the earlier state stays as it was. Records name their targets by hexadecimal text
 * while entities carry numeric handles, so "10" in a record means handle 0x10 in a store. Two
 * tests also put a time limit on large inputs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dxf/entities/multileader_completion_p.h"

namespace vorn::io {
namespace {

// The handle is set by hand because both passes and the checks find entities by it; two entities
// of one store therefore need different handles.
doc::Entity entity(std::uint64_t handle, doc::EntityKind kind) {
  doc::Entity e;
  e.kind = std::move(kind);
  e.handle = doc::Handle{handle};
  return e;
}

// Turns the names into block references in the same order, so a starting list can be written as
// plain strings. Without names the multileader begins with an empty block list.
doc::Entity mleader(std::uint64_t handle, std::vector<std::string> block_names = {}) {
  doc::MultiLeader m;
  for (auto& name : block_names) {
    doc::InsertData ref;
    ref.block_name = std::move(name);
    m.blocks.push_back(std::move(ref));
  }
  return entity(handle, std::move(m));
}

doc::Entity insert(std::uint64_t handle, std::string block) {
  doc::Insert i;
  i.block_name = std::move(block);
  // A recognisable point, checked later to show that the reference data travels with a moved
  // INSERT and not just its block name.
  i.insertion = {1, 2, 0};
  return entity(handle, std::move(i));
}

// Gives an empty list in three cases: the handle is absent, it names another kind of entity, or
// the multileader has no blocks. Where the difference matters, pair it with a check on the entity
// itself.
std::vector<std::string> block_names_of(const doc::ObjectStore& store, std::uint64_t handle) {
  std::vector<std::string> names;
  const doc::Entity* e = store.find(doc::Handle{handle});
  // The conditional keeps get_if from being called through a null pointer when the handle is not
  // in the store.
  if (const auto* m = e ? e->get_if<doc::MultiLeader>() : nullptr) {
    for (const auto& b : m->blocks) names.push_back(b.block_name);
  }
  return names;
}

TEST(MultileaderCompletion, MembersTakeTheirPositionsInListOrder) {
  doc::Drawing drawing;
  drawing.model.insert(mleader(0x10, {"C"}));
  drawing.model.insert(insert(0x20, "A"));
  drawing.model.insert(insert(0x21, "B"));
  const doc::Drawing before = drawing;
  // "10" and "010" name the same owner. Starting from C, A goes in at 1 and gives C, A; then B
  // goes in at 0 and gives B, C, A. Applying the members in position order would also have to give
  // this list, so the longer tables further down pin the order more tightly.
  const std::vector<MleaderCollectionMember> members = {{"10", doc::Handle{0x20}, 1}, {"010", doc::Handle{0x21}, 0}};
  attach_multileader_collection_members(drawing, members);
  EXPECT_EQ(block_names_of(drawing.model, 0x10), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_FALSE(drawing.model.contains(doc::Handle{0x20}));
  EXPECT_FALSE(drawing.model.contains(doc::Handle{0x21}));
  EXPECT_EQ(drawing.model.len(), 1u);
  // The member keeps its block-reference data inside the multileader.
  const auto& moved = kind_get<doc::MultiLeader>(drawing.model.find(doc::Handle{0x10})->kind).blocks[2];
  EXPECT_EQ(moved.insertion, (geom::Point3{1, 2, 0}));
  // A snapshot taken before is untouched.
  EXPECT_EQ(block_names_of(before.model, 0x10), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(before.model.contains(doc::Handle{0x20}));
  // Past the end: appended.
  drawing.model.insert(insert(0x22, "D"));
  // The list holds three references at this point, so position 999,999 is cut to 3. This second
  // call also shows that a list already completed once can take further members.
  const std::vector<MleaderCollectionMember> far = {{"10", doc::Handle{0x22}, 999'999}};
  attach_multileader_collection_members(drawing, far);
  EXPECT_EQ(block_names_of(drawing.model, 0x10), (std::vector<std::string>{"B", "C", "A", "D"}));
}

// A member whose owner cannot be used must stay where it is, as an ordinary INSERT, and must not
// be lost. The table varies the owner text, and the part after it varies the member instead.
TEST(MultileaderCompletion, MembersThatStayDrawingEntities) {
  struct Case {
    const char* what;
    MleaderCollectionMember member;
  } cases[] = {
      {"owner text not hexadecimal", {"1G", doc::Handle{0x20}, 0}},
      {"owner is not a multileader", {"30", doc::Handle{0x20}, 0}},
      {"owner is the member itself", {"20", doc::Handle{0x20}, 0}},
      {"owner in another store", {"40", doc::Handle{0x20}, 0}},
      {"owner nowhere", {"99", doc::Handle{0x20}, 0}},
  };
  // A new drawing for each case keeps one case from hiding or causing the result of the next.
  for (const Case& c : cases) {
    doc::Drawing drawing;
    drawing.model.insert(insert(0x20, "A"));
    drawing.model.insert(entity(0x30, doc::Line{{0, 0, 0}, {1, 1, 0}}));
    drawing.layouts.push_back(doc::Layout("Sheet", 1));
    // This multileader exists but lives in a layout, while the member lives in the model. An owner
    // is accepted only from the member's own store, so the "40" case must leave both untouched.
    drawing.layouts.items_mut()[0].store.insert(mleader(0x40));
    // The span views the single member in place, so no vector is needed; the case outlives the
    // call.
    attach_multileader_collection_members(drawing, std::span(&c.member, 1));
    EXPECT_TRUE(drawing.model.contains(doc::Handle{0x20})) << c.what;
    EXPECT_TRUE(drawing.model.contains(doc::Handle{0x30})) << c.what;
    EXPECT_TRUE(block_names_of(drawing.layouts.items()[0].store, 0x40).empty()) << c.what;
  }
  // A member handle that names no INSERT is passed over.
  doc::Drawing drawing;
  drawing.model.insert(mleader(0x10));
  // Here the owner is valid and in the same store, which leaves the member's kind, a line, as the
  // one reason to pass it over.
  drawing.model.insert(entity(0x20, doc::Line{}));
  const MleaderCollectionMember line_member{"10", doc::Handle{0x20}, 0};
  attach_multileader_collection_members(drawing, std::span(&line_member, 1));
  EXPECT_TRUE(drawing.model.contains(doc::Handle{0x20}));
  EXPECT_TRUE(block_names_of(drawing.model, 0x10).empty());
}

// One call has to serve layouts and block definitions alike, with each member going to the owner
// in its own store.
TEST(MultileaderCompletion, MembersInsideLayoutsAndBlocks) {
  doc::Drawing drawing;
  drawing.layouts.push_back(doc::Layout("Sheet", 1));
  drawing.layouts.items_mut()[0].store.insert(mleader(0x10));
  drawing.layouts.items_mut()[0].store.insert(insert(0x20, "A"));
  doc::Block holder;
  holder.name = "HOLDER";
  holder.store.insert(mleader(0x11));
  holder.store.insert(insert(0x21, "B"));
  drawing.blocks.insert(std::move(holder));
  doc::Block other;
  other.name = "OTHER";
  other.store.insert(entity(0x50, doc::Line{}));
  drawing.blocks.insert(std::move(other));
  // Taken before the call so that the last check can compare it with the block the drawing holds
  // afterwards. OTHER contains just a line, so nothing in it gives a reason to replace it.
  const doc::SharedBlock other_before = drawing.blocks.block_by_name("OTHER");

  const std::vector<MleaderCollectionMember> members = {{"10", doc::Handle{0x20}, 0}, {"11", doc::Handle{0x21}, 0}};
  attach_multileader_collection_members(drawing, members);
  EXPECT_EQ(block_names_of(drawing.layouts.items()[0].store, 0x10), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(drawing.layouts.items()[0].store.contains(doc::Handle{0x20}));
  // Looked up after the call, so the checks see the definition the drawing holds now and not one
  // fetched before the change.
  const auto holder_after = drawing.blocks.block_by_name("HOLDER");
  EXPECT_EQ(block_names_of(holder_after->store, 0x11), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(holder_after->store.contains(doc::Handle{0x21}));
  EXPECT_EQ(drawing.blocks.block_by_name("OTHER"), other_before);  // not copied
}

// Positions count in the list the earlier insertions left: a table of member
// positions against the lists that inserting them one by one gives.
TEST(MultileaderCompletion, MemberPositionsAgainstOneByOneInsertion) {
  // Second row traced from C: M0 at 1 gives C, M0; M1 at 0 gives M1, C, M0; M2 at 5 is cut to the
  // end, giving M1, C, M0, M2; M3 at 1 gives M1, M3, C, M0, M2.
  const struct {
    std::vector<std::uint32_t> positions;
    std::vector<std::string> blocks;
  } cases[] = {
      {{1, 0}, {"M1", "C", "M0"}},
      {{1, 0, 5, 1}, {"M1", "M3", "C", "M0", "M2"}},
      {{0, 0, 0}, {"M2", "M1", "M0", "C"}},
      {{999'999, 1, 2}, {"C", "M1", "M2", "M0"}},
      {{}, {"C"}},
  };
  for (const auto& c : cases) {
    doc::Drawing drawing;
    drawing.model.insert(mleader(0x10, {"C"}));
    std::vector<MleaderCollectionMember> members;
    for (std::size_t k = 0; k < c.positions.size(); ++k) {
      // Handle and name both come from k, so a name in the result tells which member landed there.
      drawing.model.insert(insert(0x20 + k, fmt::format("M{}", k)));
      members.push_back({"10", doc::Handle{0x20 + k}, c.positions[k]});
    }
    attach_multileader_collection_members(drawing, members);
    EXPECT_EQ(block_names_of(drawing.model, 0x10), c.blocks) << c.positions.size();
    // Just the multileader is left, so the INSERTs have been moved and not copied. The row without
    // members adds none and gives the same count.
    EXPECT_EQ(drawing.model.len(), 1u);
  }
}

// Members of several multileaders, listed interleaved, with repeated, front,
// back and out-of-range positions: each multileader's list is the one plain
// vector insertions in member order give, whatever its starting length.
TEST(MultileaderCompletion, InterleavedMembersOfSeveralMultileadersMatchPlainInsertion) {
  // Includes 0, so a multileader that starts without references is covered as well.
  const std::vector<std::size_t> starting_lengths = {0, 1, 3, 7, 16};
  doc::Drawing drawing;
  std::vector<std::vector<std::string>> expected;
  for (std::size_t m = 0; m < starting_lengths.size(); ++m) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < starting_lengths[m]; ++k) names.push_back(fmt::format("C{}.{}", m, k));
    drawing.model.insert(mleader(0x10 + m, names));
    expected.push_back(names);
  }
  std::vector<MleaderCollectionMember> members;
  // A fixed seed with unsigned arithmetic, which wraps by definition, yields the same 300 members
  // on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (std::uint64_t k = 0; k < 300; ++k) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t m = (seed >> 8) % starting_lengths.size();
    // A reference, not a copy: the position below is drawn from the length this list has after the
    // earlier insertions.
    std::vector<std::string>& list = expected[m];
    const std::uint32_t roll = (seed >> 16) % 10;
    // The remainder runs from 0 to size + 2, so it reaches the end position and two places past
    // it. For an empty list that is 0, 1 or 2, and the added 3 also keeps the divisor from being
    // zero.
    std::uint32_t position = static_cast<std::uint32_t>((seed >> 4) % (list.size() + 3));
    // Three of the ten rolls replace the drawn position, so that the front, the exact end and a
    // far out-of-range position are sure to be well represented.
    if (roll == 0) position = 0;
    if (roll == 1) position = static_cast<std::uint32_t>(list.size());
    if (roll == 2) position = 999'999;
    const std::string name = fmt::format("M{}", k);
    drawing.model.insert(insert(0x100 + k, name));
    // The owner is written as hexadecimal text, "10" to "14" for the five multileaders. Member
    // handles start at 0x100 and so cannot collide with them.
    members.push_back({fmt::format("{:X}", 0x10 + m), doc::Handle{0x100 + k}, position});
    // This is the reference behaviour: cut the position to the current length, then insert.
    // Without the cut, the iterator would point past the end, which is undefined.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(position, list.size())), name);
  }
  attach_multileader_collection_members(drawing, members);
  for (std::size_t m = 0; m < starting_lengths.size(); ++m)
    EXPECT_EQ(block_names_of(drawing.model, 0x10 + m), expected[m]) << "multileader " << m;
  EXPECT_EQ(drawing.model.len(), starting_lengths.size());
}

// Members that all go to the front of one multileader: each insertion must not
// move every reference inserted before it.
TEST(MultileaderCompletion, ManyMembersOfOneMultileaderAreInsertedInLinearTime) {
  // With plain vector insertion, member k would shift the k + 1 references already there, about 5
  // billion moves for 100,000 members.
  constexpr std::uint64_t kCount = 100'000;
  doc::Drawing drawing;
  drawing.model.insert(mleader(0x10, {"C"}));
  std::vector<MleaderCollectionMember> members;
  for (std::uint64_t k = 0; k < kCount; ++k) {
    drawing.model.insert(insert(0x100 + k, fmt::format("M{}", k)));
    members.push_back({"10", doc::Handle{0x100 + k}, 0});
  }
  // Started after the drawing is built, so the limit covers the pass alone. The limit is
  // wall-clock time and deliberately coarse: it tells linear from quadratic work, not fast from
  // slow.
  const auto started = std::chrono::steady_clock::now();
  attach_multileader_collection_members(drawing, members);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const std::vector<std::string> names = block_names_of(drawing.model, 0x10);
  ASSERT_EQ(names.size(), kCount + 1);
  // Later front insertions push earlier ones back, so the last member comes first, M0 ends up just
  // before C, and C stays last.
  EXPECT_EQ(names.front(), fmt::format("M{}", kCount - 1));
  EXPECT_EQ(names[kCount - 1], "M0");
  EXPECT_EQ(names.back(), "C");
  EXPECT_EQ(drawing.model.len(), 1u);
}

// Many layouts and blocks, each holding one multileader and its member, are
// completed with work in proportion to what they hold: each takes its own
// member, and each multileader of a layout finds its style.
TEST(MultileaderCompletion, ManyLayoutsAndBlocksAreCompletedInLinearTime) {
  constexpr std::uint64_t kCount = 30'000;
  doc::Drawing drawing;
  std::vector<MleaderCollectionMember> members;
  std::vector<MultileaderReference> records;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    // Each round uses four handles: the layout's multileader and its INSERT, then the block's
    // multileader and its INSERT. A step of 4 keeps rounds apart: round 0 takes 0x100000 to
    // 0x100003 and round 1 starts at 0x100004.
    const std::uint64_t leader = 0x100000 + 4 * i;
    drawing.layouts.push_back(doc::Layout(fmt::format("Sheet{}", i), static_cast<int>(i + 1)));
    drawing.layouts.items_mut().back().store.insert(mleader(leader));
    drawing.layouts.items_mut().back().store.insert(insert(leader + 1, "A"));
    doc::Block block;
    block.name = fmt::format("B{}", i);
    block.store.insert(mleader(leader + 2));
    block.store.insert(insert(leader + 3, "B"));
    drawing.blocks.insert(std::move(block));
    members.push_back({fmt::format("{:X}", leader), doc::Handle{leader + 1}, 0});
    members.push_back({fmt::format("{:X}", leader + 2), doc::Handle{leader + 3}, 0});
    // The record carries no attribute values, just a style handle, and it names the layout's
    // multileader; the one in the block gets no record.
    records.push_back({doc::Handle{leader}, {}, "A2"});
  }
  const auto started = std::chrono::steady_clock::now();
  attach_multileader_collection_members(drawing, members);
  resolve_multileader_references(drawing, records, {{"A2", "Fancy"}});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  // Samples the first, middle and last round. The typed zero is needed because the elements of a
  // braced list must share one type.
  for (const std::uint64_t i : {std::uint64_t{0}, kCount / 2, kCount - 1}) {
    const std::uint64_t leader = 0x100000 + 4 * i;
    const doc::ObjectStore& sheet = drawing.layouts.items()[i].store;
    EXPECT_EQ(block_names_of(sheet, leader), (std::vector<std::string>{"A"})) << i;
    EXPECT_FALSE(sheet.contains(doc::Handle{leader + 1})) << i;
    EXPECT_EQ(kind_get<doc::MultiLeader>(sheet.find(doc::Handle{leader})->kind).style, "Fancy") << i;
    const auto block = drawing.blocks.block_by_name(fmt::format("B{}", i));
    EXPECT_EQ(block_names_of(block->store, leader + 2), (std::vector<std::string>{"B"})) << i;
    EXPECT_FALSE(block->store.contains(doc::Handle{leader + 3})) << i;
  }
}

// A content block "TAGBLK" with base (1, 0), an ATTDEF (handle 30, tag NUM)
// inserted at (2, 0) with height 1, and a TEXT (handle 31).
doc::Block tag_block() {
  doc::Block block;
  block.name = "TAGBLK";
  block.base_point = {1, 0, 0};
  doc::AttDef def;
  def.insertion = {2, 0, 0};
  def.height = 1.0;
  def.tag = "NUM";
  // The default text and the prompt are set so that the test can see they do not reach the
  // attribute: its text comes from the record and its prompt is empty.
  def.text = "default";
  def.prompt = "Number?";
  def.verify = true;
  block.store.insert(entity(0x30, std::move(def)));
  doc::Text text;
  text.text = "plain";
  block.store.insert(entity(0x31, std::move(text)));
  return block;
}

// The insertion, scale and quarter turn are all non-trivial, so leaving out any one of them moves
// the expected attribute position. The attribute tagged OLD is a marker: if it is still there
// after a pass, the list was not replaced.
doc::Entity leader_with_content(std::uint64_t handle, std::string block) {
  doc::Entity e = mleader(handle, {std::move(block)});
  auto& content = kind_get<doc::MultiLeader>(e.kind).blocks[0];
  content.insertion = {10, 10, 0};
  content.scale = {2, 2, 1};
  content.rotation = std::numbers::pi / 2;
  content.attributes.emplace_back().tag = "OLD";
  return e;
}

TEST(MultileaderCompletion, ContentAttributesFromTheBlockDefinitions) {
  doc::Drawing drawing;
  drawing.blocks.insert(tag_block());
  drawing.model.insert(leader_with_content(0x10, "TAGBLK"));
  drawing.model.insert(leader_with_content(0x11, "NOSUCH"));
  const doc::Drawing before = drawing;
  // Of the four values for 0x10, "31" names a TEXT and "ZZ" is not hexadecimal, so both are
  // dropped. "30" and "030" name the same ATTDEF, and each still yields its own attribute, in
  // record order.
  const std::vector<MultileaderReference> records = {
      {doc::Handle{0x10}, {{"30", "A-1"}, {"31", "text"}, {"ZZ", "bad"}, {"030", "A-2"}}, std::nullopt},
      {doc::Handle{0x11}, {{"30", "A-1"}}, std::nullopt},
  };
  resolve_multileader_references(drawing, records, {});

  const auto& content = kind_get<doc::MultiLeader>(drawing.model.find(doc::Handle{0x10})->kind).blocks[0];
  ASSERT_EQ(content.attributes.size(), 2u);
  const doc::AttributeRecord& a = content.attributes[0];
  // The definition at (2, 0) minus the base (1, 0) is (1, 0); scaled by 2 it is (2, 0); a quarter
  // turn makes it (0, 2); added to (10, 10) it gives (10, 12). The tolerance is needed because the
  // cosine of the rounded pi / 2 is not exactly 0.
  EXPECT_NEAR(a.insertion.x, 10.0, 1e-9);
  EXPECT_NEAR(a.insertion.y, 12.0, 1e-9);
  EXPECT_NEAR(a.height, 2.0, 1e-9);
  EXPECT_NEAR(a.rotation, std::numbers::pi / 2, 1e-9);
  EXPECT_EQ(a.text, "A-1");
  EXPECT_EQ(a.tag, "NUM");
  EXPECT_TRUE(a.verify);
  EXPECT_EQ(a.prompt, "");
  EXPECT_EQ(content.attributes[1].text, "A-2");
  // No block definition of the content's name: no attributes.
  EXPECT_TRUE(kind_get<doc::MultiLeader>(drawing.model.find(doc::Handle{0x11})->kind).blocks[0].attributes.empty());
  // The snapshot keeps the earlier attributes.
  EXPECT_EQ(kind_get<doc::MultiLeader>(before.model.find(doc::Handle{0x10})->kind).blocks[0].attributes[0].tag, "OLD");
}

// Each attribute takes its own definition's flags; the content's scale maps x
// and y apart: the definition at (2, 1) about the base (1, 0), scaled by
// (2, 3) and placed at (10, 10), lands at (12, 13).
TEST(MultileaderCompletion, ContentAttributeFlagsAndNonUniformScale) {
  doc::Block block;
  block.name = "FLAGS";
  block.base_point = {1, 0, 0};
  struct Flags {
    bool invisible, constant, verify, preset, lock_position;
  };
  // Each flag is true in one row and false in the other two, so a flag that is lost, or carried
  // over from a neighbouring attribute, shows up as a mismatch.
  const Flags flags[] = {{true, false, false, true, false}, {false, true, false, false, true},
                         {false, false, true, false, false}};
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    doc::AttDef def;
    def.insertion = {2, 1, 0};
    def.height = 1.0;
    def.tag = "T" + std::to_string(i);
    def.invisible = flags[i].invisible;
    def.constant = flags[i].constant;
    def.verify = flags[i].verify;
    def.preset = flags[i].preset;
    def.lock_position = flags[i].lock_position;
    // Handles 0x50 to 0x52 match the texts "50" to "52" in the record, whose order is also the
    // order expected of the attributes.
    block.store.insert(entity(0x50 + i, std::move(def)));
  }
  doc::Drawing drawing;
  drawing.blocks.insert(std::move(block));
  doc::Entity leader = leader_with_content(0x10, "FLAGS");
  // Changed before the entity is moved into the model. The rotation is set back to 0 so that the
  // different x and y scales can be checked on their own.
  auto& placed = kind_get<doc::MultiLeader>(leader.kind).blocks[0];
  placed.scale = {2, 3, 1};
  placed.rotation = 0.0;
  drawing.model.insert(std::move(leader));
  const std::vector<MultileaderReference> records = {
      {doc::Handle{0x10}, {{"50", "a"}, {"51", "b"}, {"52", "c"}}, std::nullopt}};
  resolve_multileader_references(drawing, records, {});

  const auto& content = kind_get<doc::MultiLeader>(drawing.model.find(doc::Handle{0x10})->kind).blocks[0];
  ASSERT_EQ(content.attributes.size(), std::size(flags));
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    const doc::AttributeRecord& a = content.attributes[i];
    EXPECT_EQ(a.tag, "T" + std::to_string(i));
    EXPECT_EQ(a.invisible, flags[i].invisible) << i;
    EXPECT_EQ(a.constant, flags[i].constant) << i;
    EXPECT_EQ(a.verify, flags[i].verify) << i;
    EXPECT_EQ(a.preset, flags[i].preset) << i;
    EXPECT_EQ(a.lock_position, flags[i].lock_position) << i;
    EXPECT_NEAR(a.insertion.x, 12.0, 1e-9) << i;
    EXPECT_NEAR(a.insertion.y, 13.0, 1e-9) << i;
  }
}

TEST(MultileaderCompletion, StyleNamesByHandle) {
  doc::Drawing drawing;
  drawing.model.insert(mleader(0x10));
  drawing.model.insert(mleader(0x11));
  drawing.model.insert(mleader(0x12));
  drawing.model.insert(entity(0x13, doc::Line{}));
  const std::vector<MultileaderReference> records = {
      {doc::Handle{0x10}, {}, "0A2"},  // handle texts compare in their normal form
      {doc::Handle{0x11}, {}, "A3"},   // names an empty name
      {doc::Handle{0x12}, {}, "A4"},   // names nothing
      {doc::Handle{0x13}, {}, "A2"},   // not a multileader
  };
  // An empty style name and a handle missing from this table both end in "Standard", so a
  // multileader is never left with an empty style here.
  resolve_multileader_references(drawing, records, {{"A2", "Fancy"}, {"A3", ""}});
  auto style_of = [&](std::uint64_t h) { return kind_get<doc::MultiLeader>(drawing.model.find(doc::Handle{h})->kind).style; };
  EXPECT_EQ(style_of(0x10), "Fancy");
  EXPECT_EQ(style_of(0x11), "Standard");
  EXPECT_EQ(style_of(0x12), "Standard");
  // The record for 0x13 has a style handle that resolves, yet the entity must remain a line.
  EXPECT_TRUE(drawing.model.find(doc::Handle{0x13})->is<doc::Line>());
}

TEST(MultileaderCompletion, MultileaderInsideBlockDefinitions) {
  doc::Drawing drawing;
  drawing.blocks.insert(tag_block());
  // Two blocks hold a multileader with the same handle 0x40, but there is one record for it.
  // B_SECOND is inserted first and A_FIRST is still the one completed, so being inserted first
  // gives no priority.
  for (const char* name : {"B_SECOND", "A_FIRST"}) {
    doc::Block b;
    b.name = name;
    b.store.insert(leader_with_content(0x40, "TAGBLK"));
    drawing.blocks.insert(std::move(b));
  }
  drawing.layouts.push_back(doc::Layout("Sheet", 1));
  drawing.layouts.items_mut()[0].store.insert(leader_with_content(0x41, "TAGBLK"));
  const std::vector<MultileaderReference> records = {{doc::Handle{0x40}, {{"30", "X"}}, "A2"},
                                                     {doc::Handle{0x41}, {{"30", "Y"}}, std::nullopt}};
  resolve_multileader_references(drawing, records, {{"A2", "Fancy"}});
  // Returns a copy of the multileader, so the result does not depend on how long the looked-up
  // block stays alive.
  auto leader_in = [&](const char* block) {
    return kind_get<doc::MultiLeader>(drawing.blocks.block_by_name(block)->store.find(doc::Handle{0x40})->kind);
  };
  EXPECT_EQ(leader_in("A_FIRST").style, "Fancy");
  EXPECT_EQ(leader_in("A_FIRST").blocks[0].attributes.at(0).text, "X");
  // The default style and the OLD marker together show that neither the style nor the attribute
  // half of the record touched the second block.
  EXPECT_EQ(leader_in("B_SECOND").style, "Standard");
  EXPECT_EQ(leader_in("B_SECOND").blocks[0].attributes.at(0).tag, "OLD");
  const auto& sheet = kind_get<doc::MultiLeader>(drawing.layouts.items()[0].store.find(doc::Handle{0x41})->kind);
  EXPECT_EQ(sheet.blocks[0].attributes.at(0).text, "Y");
}

}  // namespace
}  // namespace vorn::io
