/*
 * Exercises the helpers that walk DXF tags, records, object stores or name lists and return a
 * plain list of what they picked. Tag input is written as alternating code and value lines for
 * tags_of, or built value by value with tag and text_tag; stored entities come from walk_entity.
 * The tests compare whole result lists where they can, so order, repeats and gaps count as much as
 * content. Walks with a cap are run with small caps, zero or their named limit. The tests share no
 * state, since each builds its own data.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "dxf/objects/walks_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using testing::tags_of;

// DxfTag takes the value first and the code second, the reverse of the parameters here, so that
// calls read in file order, code then value.
dxf::DxfTag tag(std::int32_t code, dxf::DxfValue value) { return dxf::DxfTag{std::move(value), code}; }
dxf::DxfTag text_tag(std::int32_t code, std::string_view text) { return tag(code, dxf::DxfValue::from_text(text)); }

doc::Entity walk_entity(std::uint64_t handle, doc::EntityKind kind) {
  doc::Entity e;
  e.kind = std::move(kind);
  e.handle = doc::Handle{handle};
  return e;
}

// record_starts finds the positions and split_records cuts there, so both must be given the same
// tag vector.
std::vector<dxf::DxfRecordView> records_of(const std::vector<dxf::DxfTag>& tags) {
  const auto starts = dxf::record_starts(tags);
  return dxf::split_records(tags, starts);
}

TEST(Walks, EmptyInputsAndZeroCapsGiveEmptyLists) {
  const std::vector<dxf::DxfTag> none;
  // The tags hold a full 14/24 pair and a matching code 1 text, so for those walks an empty list
  // comes from the zero cap and not from a lack of matches.
  const auto some = tags_of("14\n1\n24\n2\n1\nAcDbOsnapPointRef\n340\n1\n");
  doc::Drawing drawing = doc::Drawing::new_default();
  EXPECT_TRUE(collect_tag_reals(none, 10).empty());
  EXPECT_TRUE(collect_code14_points(some, 0).empty());
  SpaceStores spaces(drawing);
  EXPECT_TRUE(collect_code340_handles(some, spaces, 0).empty());
  EXPECT_TRUE(find_osnap_point_refs(some, 0).empty());
  EXPECT_TRUE(collect_code1_positions(some, 0).empty());
  EXPECT_TRUE(copy_leading_groups(some, 0).empty());
  EXPECT_TRUE(collect_class_names(std::span<const dxf::DxfRecordView>{}, 5).empty());
  EXPECT_TRUE(collect_viewport_clones(doc::ObjectStore{}).empty());
  EXPECT_TRUE(collect_mline_handles(doc::ObjectStore{}).empty());
}

TEST(Walks, TagRealsTypeEveryValue) {
  std::vector<dxf::DxfTag> tags = {
      text_tag(40, " 7 "),
      text_tag(40, "seven"),
      text_tag(40, "1e999"),
      tag(40, dxf::DxfValue::from_int(3)),
      tag(41, dxf::DxfValue::from_real(9.0)),
      tag(40, dxf::DxfValue::from_real(2.5)),
      tag(40, dxf::DxfValue::from_hex("AB")),
  };
  // A matching tag that gives no usable number still yields an entry, 0, so the results line up
  // with the code 40 tags: "seven", the out-of-range "1e999" and the hex value all become 0, while
  // " 7 " is read despite its blanks. Seven tags give six values because the code 41 tag is passed
  // over.
  EXPECT_EQ(collect_tag_reals(tags, 40), (std::vector<double>{7, 0, 0, 3, 2.5, 0}));
}

TEST(Walks, Code14PointsPairTheIthXWithTheIthY) {
  // Three 14s and two 24s: two points; 14, 14, 24, 24 pairs in order.
  const auto tags = tags_of("14\n1\n14\n2\n24\n10\n14\n3\n24\n20\n");
  // The X values are 1, 2, 3 and the Y values 10, 20, paired by index; the 3 has no partner and is
  // dropped. Pairing each Y with the X just before it would give (2, 10) and (3, 20) instead.
  EXPECT_EQ(collect_code14_points(tags, 100), (std::vector<geom::Vec2>{{1, 10}, {2, 20}}));
  std::vector<dxf::DxfTag> many;
  // One pair more than the cap, so the last pair, i = 100,000, must be cut off and the list must
  // end at 99,999.
  for (int i = 0; i < 100'001; ++i) {
    many.push_back(tag(14, dxf::DxfValue::from_real(i)));
    many.push_back(tag(24, dxf::DxfValue::from_real(-i)));
  }
  const auto capped = collect_code14_points(many, kImageClipPointCap);
  ASSERT_EQ(capped.size(), kImageClipPointCap);
  EXPECT_EQ(capped.back(), (geom::Vec2{99'999, -99'999}));
}

TEST(Walks, Code340HandlesNameRecordsOfModelSpaceOrALayout) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(walk_entity(0x1A, doc::Line{}));
  doc::Layout first("First", 1), second("Second", 2);
  // The entity goes into the second added layout, so a lookup that stopped at the first would miss
  // it.
  second.store.insert(walk_entity(0x2B, doc::Line{}));
  drawing.layouts.items_mut().push_back(std::move(first));
  drawing.layouts.items_mut().push_back(std::move(second));
  doc::Block block;
  block.name = "B";
  // This handle exists only inside a block, which puts it outside the spaces the walk accepts.
  block.store.insert(walk_entity(0x3C, doc::Line{}));
  drawing.blocks.insert(std::move(block));

  const auto tags = tags_of("340\n1a\n340\n+1A\n340\n1G\n340\n3C\n330\n1A\n340\n2B\n340\n001A\n");
  SpaceStores spaces(drawing);
  // "1a" and "2B" are found. "+1A" and "1G" are refused as handles, 3C lives in a block, and the
  // 330 group has the wrong code. "001A" names 0x1A again, and the repeat is kept.
  EXPECT_EQ(collect_code340_handles(tags, spaces, kGroupMemberCap),
            (std::vector<doc::Handle>{{0x1A}, {0x2B}, {0x1A}}));
  // The cap counts accepted handles, not groups looked at: the rejected groups between 1a and 2B
  // do not use it up.
  EXPECT_EQ(collect_code340_handles(tags, spaces, 2), (std::vector<doc::Handle>{{0x1A}, {0x2B}}));
}

TEST(Walks, PointReferencePositions) {
  std::string text = "1\n AcDbOsnapPointRef\n1\nacdbosnappointref\n72\n0\n";
  for (int i = 0; i < 10; ++i) text += "1\nAcDbOsnapPointRef\n";
  const auto tags = tags_of(text);
  // Matching is exact, so the text with a leading blank at 0 and the lowercase one at 1 do not
  // count. Ten matches follow from position 3, and the cap lets the first eight through.
  EXPECT_EQ(find_osnap_point_refs(tags, kPointReferenceCap), (std::vector<std::size_t>{3, 4, 5, 6, 7, 8, 9, 10}));
  // Any code 1 tag counts here whatever its text; position 2 holds the code 72 tag and is skipped.
  EXPECT_EQ(collect_code1_positions(tags, 3), (std::vector<std::size_t>{0, 1, 3}));
}

TEST(Walks, KeptGroups) {
  const auto tags = tags_of("284\n1\n45\n2.5\n347\nA\n63\n5\n8\nL\n90\n7\n441\n9\n");
  const auto all = copy_record_groups(tags);
  ASSERT_EQ(all.size(), tags.size());
  // RawGroup holds the text first and the code second.
  EXPECT_EQ(all[1], (doc::RawGroup{"2.5", 45}));
  EXPECT_EQ(copy_leading_groups(tags, 2), (std::vector<doc::RawGroup>{{"1", 284}, {"2.5", 45}}));
  // A cap beyond the end copies what is there.
  EXPECT_EQ(copy_leading_groups(tags, 100).size(), tags.size());
  EXPECT_EQ(collect_code284_347_groups(tags), (std::vector<doc::RawGroup>{{"1", 284}, {"A", 347}}));
  std::vector<doc::RawGroup> extended{{"kept", 1}};
  // Appends behind what the list already holds, so "kept" must stay in front.
  extend_code45_63_90_441_groups(tags, extended);
  EXPECT_EQ(extended, (std::vector<doc::RawGroup>{{"kept", 1}, {"2.5", 45}, {"5", 63}, {"7", 90}, {"9", 441}}));
}

TEST(Walks, ClassAndApplicationNames) {
  const auto tags = tags_of(
      "0\nCLASS\n1\n  acdbthing \n2\nX\n"
      "0\nCLASS\n2\nNoName\n"
      "0\nCLASS\n1001\nAPP\n1\nLATE\n"
      "0\nclass\n1\nLOWER\n"
      "0\nAPPID\n2\n MyApp \n"
      "0\nAPPID\n70\n0\n"
      "0\nAPPID\n1001\nX\n2\nLATE\n"
      "0\nAPPID\n2\nSecond\n");
  const auto records = records_of(tags);
  // Names are trimmed and uppercased. A CLASS record without a name keeps its place as an empty
  // string, and so does the third, because its code 1 comes after a 1001 group. The lowercase
  // "class" record is not counted at all.
  EXPECT_EQ(collect_class_names(records, kClassNameCap), (std::vector<std::string>{"ACDBTHING", "", ""}));
  // Empty names use up the cap as well.
  EXPECT_EQ(collect_class_names(records, 2), (std::vector<std::string>{"ACDBTHING", ""}));
  // Application names are trimmed but keep their case, and a record without a name before any 1001
  // group is left out instead of giving an empty entry.
  EXPECT_EQ(collect_appid_names(records, kAppIdNameCap), (std::vector<std::string>{"MyApp", "Second"}));
  EXPECT_EQ(collect_appid_names(records, 1), (std::vector<std::string>{"MyApp"}));
}

TEST(Walks, HandleReferenceKeysAndHandleSets) {
  // The codes probe the edges of what counts as a reference: 319, 370 and 1004 are passed over,
  // while 330, 340, 360, 399, 480, 481 and 1005 are taken.
  const std::vector<doc::RawGroup> groups{{"1F", 319}, {"0001a", 1005}, {"abc!", 340}, {" 2b ", 360},
                                          {"7", 480},  {"8", 399},      {"9", 370},    {"A", 1004}, {"1f", 330}, {"B", 481}};
  std::vector<std::string> keys{"kept"};
  collect_handle_reference_keys(groups, keys);
  // Keys are trimmed, uppercased and stripped of leading zeros, so "0001a" becomes "1A". Text that
  // is no hex number, such as "abc!", is still kept as a key.
  EXPECT_EQ(keys, (std::vector<std::string>{"kept", "1A", "ABC!", "2B", "7", "8", "1F", "B"}));

  const std::vector<std::string> texts{"0", " 1A", "1A", "zz", "2B", "2b"};
  EXPECT_TRUE(collect_handles_in_set(texts, {}).empty());
  // Being in the set is not enough: "0" and "zz" are listed but give no handle. The set is
  // compared with the text as written, so " 1A" and "2b" are picked while "1A" and "2B" are not.
  EXPECT_EQ(collect_handles_in_set(texts, {"0", " 1A", "zz", "2b"}), (std::vector<doc::Handle>{{0x1A}, {0x2B}}));
  EXPECT_EQ(collect_handles_in_set(texts, {"1A"}), (std::vector<doc::Handle>{{0x1A}}));
}

TEST(Walks, NamesByMask) {
  const std::vector<std::string> names{"A", "B", "C"};
  EXPECT_TRUE(select_names_by_mask(names, 0, 0).empty());
  // 5 is binary 101, so bits 0 and 2 pick the first and third names.
  EXPECT_EQ(select_names_by_mask(names, 5, 0), (std::vector<std::string>{"A", "C"}));
  // Bit numbers wrap at 64.
  EXPECT_EQ(select_names_by_mask(names, (std::uint64_t{1} << 63) | 1u, 63), (std::vector<std::string>{"A", "B"}));
}

TEST(Walks, StoreWalks) {
  doc::ObjectStore store;
  store.insert(walk_entity(1, doc::Viewport{}));
  store.insert(walk_entity(2, doc::MLine{}));
  store.insert(walk_entity(3, doc::Image{}));
  store.insert(walk_entity(4, doc::Line{}));
  store.insert(walk_entity(5, doc::MLine{}));

  auto clones = collect_viewport_clones(store);
  ASSERT_EQ(clones.size(), 1u);
  // Writing to the clone must leave the stored viewport at its width of 1.0, which shows that the
  // walk returns copies.
  clones[0].get_if<doc::Viewport>()->width = 42;
  EXPECT_EQ(store.get(doc::Handle{1})->get_if<doc::Viewport>()->width, 1.0);
  EXPECT_EQ(collect_mline_handles(store), (std::vector<doc::Handle>{{2}, {5}}));

  // Handle 9 is not in the store and must be dropped from both results; 4 is a Line, so only the
  // image walk leaves it out.
  const std::map<doc::Handle, int> mapped{{{3}, 0}, {{4}, 0}, {{9}, 0}};
  EXPECT_EQ(collect_mapped_image_handles(store, mapped), (std::vector<doc::Handle>{{3}}));
  EXPECT_EQ(collect_mapped_handles(store, mapped), (std::vector<doc::Handle>{{3}, {4}}));
  EXPECT_TRUE(collect_mapped_handles(store, std::map<doc::Handle, int>{}).empty());
}

// Callback for the walk below: nullopt means the record has no reference, and anything else is the
// entity to pair with the record's handle.
std::optional<doc::Entity> reference_for_mlines(const doc::Drawing&, const doc::Entity& record) {
  if (!record.is<doc::MLine>()) return std::nullopt;
  return walk_entity(record.handle.value, doc::Insert{});
}

TEST(Walks, DimensionBlockReferencesCarryTheRecordHandle) {
  doc::ObjectStore store;
  store.insert(walk_entity(1, doc::Line{}));
  store.insert(walk_entity(2, doc::MLine{}));
  const doc::Drawing drawing = doc::Drawing::new_default();
  const auto found = collect_dimension_block_references(store, drawing, reference_for_mlines);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, doc::Handle{2});
  EXPECT_TRUE(found[0].second.is<doc::Insert>());
}

TEST(Walks, SynthesizedMlineElements) {
  const std::vector<std::vector<double>> params{{2.0, 9.0}, {}, {-4.0}};
  // Offset is the first parameter times 3.0 divided by 2.0: 2.0 gives 3.0 and -4.0 gives -6.0. The
  // 9.0 is ignored, and an empty list (element 1) or no list at all (element 3) gives 0.
  const auto elements = synthesize_mline_elements(0, 4, &params, 3.0, 2.0);
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[0].offset, 3.0);
  EXPECT_EQ(elements[1].offset, 0.0);
  EXPECT_EQ(elements[2].offset, -6.0);
  EXPECT_EQ(elements[3].offset, 0.0);
  EXPECT_EQ(elements[0].linetype, "ByLayer");
  EXPECT_EQ(elements[0].color, doc::Color::by_layer());
  // The end of the range is exclusive, so 2 to 2 makes no elements.
  EXPECT_TRUE(synthesize_mline_elements(2, 2, &params, 1, 1).empty());
  EXPECT_EQ(synthesize_mline_elements(0, 1, nullptr, 1, 1)[0].offset, 0.0);
  // A divisor of zero gives offset 0 instead of an infinite one.
  EXPECT_EQ(synthesize_mline_elements(0, 1, &params, 1, 0)[0].offset, 0.0);
}

TEST(Walks, RegionLoopsNeedTwoVertices) {
  std::vector<doc::BoundaryLoop> loops(4);
  const std::size_t counts[] = {1, 2, 0, 3};
  for (std::size_t i = 0; i < 4; ++i) loops[i].vertices.resize(counts[i]);
  // Edits the vector in place and keeps the order of the loops that stay.
  retain_region_loops(loops);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].vertices.size(), 2u);
  EXPECT_EQ(loops[1].vertices.size(), 3u);
}

TEST(Walks, RecordNames) {
  struct Named {
    std::string name;
  };
  const std::vector<Named> entries{{"A"}, {"b"}, {"A"}};
  // Names come back in entry order with case and repeats untouched.
  EXPECT_EQ(collect_record_names(entries), (std::vector<std::string>{"A", "b", "A"}));
}

}  // namespace
}  // namespace vorn::io
