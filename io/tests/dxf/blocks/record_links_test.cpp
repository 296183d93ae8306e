/*
 * Checks how handles, owners, reactors and dictionary entries are read from DXF tags, and how the
 * import's lookup tables are keyed. Most record tests write group codes and values on alternating
 * lines, let tags_of turn them into tags and compare the scan's result with literals. The handle
 * keys made here also serve the joins further down, where links and definitions meet only if both
 * sides reduce to the same text. The lookup tests mainly fix two things per table: how a name is
 * folded into a key, and which record stays when two share one.
 */
#include <gtest/gtest.h>

#include "dxf/blocks/record_links_p.h"
#include "dxf/tag_fixture.h"
#include "vorn/io/text_keys.h"

namespace vorn::io::testing {
namespace {

// A key is the trimmed, upper-cased text without leading zeros, though "00" keeps one digit. The
// value decides, not the length: twenty digits that come to 1F are still a handle, while the
// seventeen digits of 10000000000000000 exceed 64 bits and pass through unchanged. A sign is not
// dropped either, so "+1A" and "1A" stay different keys.
TEST(RecordLinks, HandleKeys) {
  struct Case {
    std::string_view text, key;
  };
  const Case cases[] = {{"1a", "1A"},   {"01A", "1A"}, {" 1A", "1A"}, {"+1A", "+1A"}, {"-1a", "-1A"},
                        {"g1", "G1"},   {"00", "0"},   {" 0 ", "0"},  {"", ""},       {"0000000000000000001F", "1F"},
                        // Texts that are no handle keep their leading zeros.
                        {"0x1a", "0X1A"}, {"007g", "007G"}, {"10000000000000000", "10000000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(normalize_handle_text(c.text), c.key) << c.text;
}

// The first group 5 or 105 outside a 102 group decides. In the fourth case the 11 lies inside the
// reactors and 22 is the handle; in the fifth the group never closes, so nothing after its start
// counts. An unreadable first handle such as "zz" is not replaced by a later good one, and group
// 1001 ends the search.
TEST(RecordLinks, HandleValueMatchesTheScannedKey) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"5\n1F\n", 0x1F},
      {"5\n 001f \n", 0x1F},
      {"105\n2A\n5\n3B\n", 0x2A},
      {"102\n{ACAD_REACTORS\n5\n11\n102\n}\n5\n22\n", 0x22},
      {"102\n{ACAD_XDICTIONARY\n5\n11\n", std::nullopt},
      {"5\nzz\n5\n22\n", std::nullopt},
      {"5\n0000000000000000001F\n", 0x1F},
      {"5\n1FFFFFFFFFFFFFFFF\n", std::nullopt},
      {"1001\nX\n5\n1F\n", std::nullopt},
      {"8\n0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto tags = tags_of(c.text);
    EXPECT_EQ(record_handle_value(tags), c.value) << c.text;
    // The same value as the key scan_record_links builds.
    const RecordLinks links = scan_record_links(tags);
    // A link may hold a key that has no numeric value, so both a missing handle and an unreadable
    // one come down to nullopt before the comparison.
    EXPECT_EQ(links.handle ? links.handle->value() : std::nullopt, c.value) << c.text;
  }
}

// A bare 330 is an owner link and needs no group, so it does not count. The reactors of the last
// case start behind group 1001 and are not seen.
TEST(RecordLinks, LinkGroupsOnlyBeforeTheExtendedData) {
  EXPECT_TRUE(has_link_groups(tags_of("5\n1F\n102\n{ACAD_XDICTIONARY\n360\n2\n102\n}\n")));
  EXPECT_FALSE(has_link_groups(tags_of("5\n1F\n330\n2\n")));
  EXPECT_FALSE(has_link_groups(tags_of("5\n1F\n1001\nX\n102\n{ACAD_REACTORS\n")));
}

// The place of a 330 gives it its meaning: inside the reactor group it adds 2A and 2B, after the
// closing brace it names the owner 1C, and behind 1001 the 77 is ignored. The later 5 and 105 do
// not replace the handle 1F.
TEST(RecordLinks, ScanReadsHandleOwnerReactorsAndExtensionDictionary) {
  const auto tags = tags_of(
      "5\n1F\n102\n{ACAD_REACTORS\n330\n2A\n330\n2b\n102\n}\n330\n1C\n102\n{ACAD_XDICTIONARY\n360\n3D\n102\n}\n"
      "5\n99\n105\n98\n1001\nX\n330\n77\n");
  const RecordLinks links = scan_record_links(tags);
  EXPECT_EQ(links.handle, std::optional<std::string>("1F"));
  EXPECT_EQ(links.owner, std::optional<std::string>("1C"));
  EXPECT_EQ(links.reactors, (std::vector<HandleKey>{"2A", "2B"}));
  EXPECT_EQ(links.extension_dictionary, std::optional<std::string>("3D"));
  EXPECT_TRUE(links.has_reactor_group);
  // The first handle of the extension-dictionary group counts.
  EXPECT_EQ(scan_record_links(tags_of("102\n{ACAD_XDICTIONARY\n360\n3D\n360\n4E\n102\n}\n")).extension_dictionary,
            std::optional<std::string>("3D"));
}

// The lower-case group is still skipped as a group. Its 330 becomes neither a reactor nor the
// owner; if the group were not recognised at all, 2A would turn up as the owner.
TEST(RecordLinks, OwnerOnlyOutsideGroupsAndLowerCaseGroupIsForeign) {
  const auto tags = tags_of("102\n{acad_reactors\n330\n2A\n102\n}\n102\n{ACAD_REACTORS\n330\n2B\n102\n}\n");
  const RecordLinks links = scan_record_links(tags);
  EXPECT_FALSE(links.owner);
  EXPECT_EQ(links.reactors, (std::vector<HandleKey>{"2B"}));
}

TEST(RecordLinks, DictionaryEntries) {
  // A handle takes the latest name before it and uses it up. B overwrites A, 350 pairs B with 10,
  // the 360 then finds no name waiting, and C never gets a handle, which leaves one entry.
  const auto tags = tags_of("3\nA\n3\nB\n350\n10\n360\n11\n3\nC\n");
  const auto entries = record_links::dictionary_entries(tags);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "B");
  EXPECT_EQ(entries[0].handle, "10");
  // Extended data ends the walk: entries behind it are not read.
  const auto behind = record_links::dictionary_entries(tags_of("3\nA\n350\n10\n1001\nX\n3\nB\n350\n11\n"));
  ASSERT_EQ(behind.size(), 1u);
  EXPECT_EQ(behind[0].name, "A");
}

// Proxy names are matched trimmed and without regard to case, but as whole names, so the plural
// form fails. A numeric entry needs a readable handle other than zero; 1A gives 1 * 16 + 10 = 26.
TEST(RecordLinks, ProxyNamesAndNumericEntries) {
  EXPECT_TRUE(is_proxy_class_name("  acad_proxy_entity "));
  EXPECT_FALSE(is_proxy_class_name("ACAD_PROXY_OBJECTS"));
  EXPECT_FALSE(is_proxy_class_name(" "));
  EXPECT_FALSE(numeric_handle_entry("0", "a", "b"));
  EXPECT_FALSE(numeric_handle_entry("ZZ", "a", "b"));
  EXPECT_FALSE(numeric_handle_entry("", "a", "b"));
  EXPECT_EQ(std::get<0>(*numeric_handle_entry("1A", "a", "b")), 26u);
}

// The dictionary name ignores case but is not trimmed, so the entry with a leading blank is left
// out.
TEST(RecordLinks, LayerStatesDictionariesAndJoins) {
  const HandleNames names{{"1", "acad_layerstates"}, {"2", " ACAD_LAYERSTATES"}, {"3", "ACAD_LAYERSTATE"}};
  EXPECT_EQ(find_layer_states_dictionaries(names), (std::unordered_set<HandleKey>{"1"}));
  // Both forms: key texts of the underlay links and handle keys of the image references.
  const std::unordered_map<doc::Handle, std::string> refs{{doc::Handle{1}, "a"}, {doc::Handle{2}, "B"}};
  // The reference "a" is folded to the key A and finds 7. "B" has no definition and drops out of
  // the result instead of being joined to null.
  const std::unordered_map<HandleKey, int> defs{{"A", 7}, {"C", 9}};
  const auto joined = join_through_key(refs, defs);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(*joined.at(doc::Handle{1}), 7);
  // Both pairs belong to handle 3: "0C" leads to C, then "a" to A, and the later one wins. The
  // result points into defs, so defs must outlive it.
  const std::vector<std::pair<doc::Handle, HandleKey>> pending{{doc::Handle{3}, "0C"}, {doc::Handle{3}, "a"}};
  const auto later = join_through_key(pending, defs);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later.at(doc::Handle{3}), &defs.at("A"));
}

// The two spellings of handle 1A share a key and the later record wins. A blank name falls back to
// the font file in group 3. The record type is compared with its case, so the lower-case "style"
// record with handle 3C is not indexed.
TEST(ImportLookups, TextStyleRecords) {
  const auto tags = tags_of(
      "0\nSTYLE\n5\n 1a \n2\nAnnot\n0\nSTYLE\n5\n2B\n2\n  \n3\nltypeshp.shx\n0\nstyle\n5\n3C\n2\nX\n"
      "0\nSTYLE\n5\n1A\n2\nLater\n"
      // No handle, and a blank name without a font file: both skipped.
      "0\nSTYLE\n2\nNoHandle\n0\nSTYLE\n5\n4D\n2\n \n");
  const auto starts = dxf::record_starts(tags);
  const auto map = index_text_style_records(dxf::split_records(tags, starts));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("1A"), "Later");
  EXPECT_EQ(map.at("2B"), "ltypeshp.shx");
}

// Layers map to their position and the later of two equal names wins, here 7 over 3. For blocks
// the spelling inserted first is the one returned.
TEST(ImportLookups, NameIndexes) {
  std::vector<doc::Layer> layers(8);
  layers[3].name = "Walls";
  layers[7].name = "WALLS";
  EXPECT_EQ(index_layers_by_name(layers).at("walls"), 7u);
  doc::BlockTable blocks;
  for (const char* n : {"Tag", "TAG"}) {
    doc::Block b;
    b.name = n;
    blocks.insert(std::move(b));
  }
  EXPECT_EQ(index_block_names_by_upper_name(blocks).at("TAG"), "Tag");
  const std::unordered_map<std::string, std::string> map{{"A", "a"}, {"B", "b"}};
  // The second key is tried only when the first is missing from the map; X is not there, so B
  // answers.
  EXPECT_EQ(lookup_first_present(std::string("X"), std::string("B"), map), std::optional<std::string>("b"));
  EXPECT_EQ(lookup_first_present(std::string("A"), std::string("B"), map), std::optional<std::string>("a"));
  EXPECT_FALSE(lookup_first_present(std::nullopt, std::nullopt, map));
}

// Text styles by lower-cased name (untrimmed; the later position wins), and
// the name sets: linetypes lower-cased, layer states by their exact name.
TEST(ImportLookups, StyleIndexAndNameSets) {
  std::vector<doc::TextStyle> styles(3);
  styles[0].name = "Standard";
  styles[1].name = " notes";
  styles[2].name = "STANDARD";
  const auto by_name = index_text_styles_by_name(styles);
  EXPECT_EQ(by_name.size(), 2u);
  EXPECT_EQ(by_name.at("standard"), 2u);
  EXPECT_EQ(by_name.at(" notes"), 1u);
  std::vector<doc::Linetype> linetypes(2);
  linetypes[0].name = "DASHED";
  // The trailing blank stays in the set, so a lookup for "center" without it would miss.
  linetypes[1].name = "Center ";
  EXPECT_EQ(linetype_name_set(linetypes), (std::unordered_set<std::string>{"dashed", "center "}));
  std::vector<doc::LayerState> states(3);
  states[0].name = "Plot";
  states[1].name = "plot";
  states[2].name = " Plot";
  EXPECT_EQ(layer_state_name_set(states), (std::unordered_set<std::string>{"Plot", "plot", " Plot"}));
  EXPECT_TRUE(linetype_name_set({}).empty());
}

// Layers by trimmed, upper-cased name: Unicode blanks go, inner ones stay, and
// the later layer of a key wins with its whole record.
TEST(ImportLookups, LayersByUpperName) {
  std::vector<doc::Layer> layers{doc::Layer::named(" walls\u00A0"), doc::Layer::named("Walls"),
                                 doc::Layer::named("Door frame")};
  layers[0].description = "first";
  layers[1].description = "second";
  const auto map = index_layers_by_upper_name(layers);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("WALLS").description, "second");
  EXPECT_EQ(map.at("WALLS").name, "Walls");
  EXPECT_TRUE(map.contains("DOOR FRAME"));
  EXPECT_TRUE(index_layers_by_upper_name({}).empty());
}

// Blanks around the number and a single sign are accepted, fractions and exponents are not.
// Overflow gives no value instead of the nearest limit. INT64_MIN must still be read although its
// magnitude, 9223372036854775808, does not fit as a positive number.
TEST(ImportLookups, StrictIntegers) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {{"+42", 42},           {" -7 ", -7},          {"-", std::nullopt},
                        {"12.0", std::nullopt}, {"", std::nullopt},    {"9223372036854775808", std::nullopt},
                        {"1 2", std::nullopt},  {"-9223372036854775808", INT64_MIN},
                        {"9223372036854775807", INT64_MAX}, {"-9223372036854775809", std::nullopt},
                        {"+-1", std::nullopt},  {"1e3", std::nullopt}};
  for (const Case& c : cases) {
    dxf::DxfTag tag;
    tag.code = 1;
    tag.value.assign_text(c.text);
    EXPECT_EQ(tag_int_strict(tag), c.value) << c.text;
  }
}

}  // namespace
}  // namespace vorn::io::testing
