/*
 * Checks how layer states stored as DXF records become the drawing's list of layer states. The
 * tests take two routes. Most of the `LayerStates` tests collect DICTIONARY and XRECORD bodies
 * into an `ObjectsContext` and then call `apply_layer_states`, often with a stub reader that
 * records what it was handed. The `LayerStateReader` tests skip the dictionaries and pass the tags
 * of one XRECORD straight to `read_layer_state_xrecord`, with resolvers built over a drawing and
 * its import references. The last test runs both stages together by importing a complete DXF text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/tables/layer_states_p.h"
#include "dxf/tag_fixture.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

// The record type is passed apart from the body, so bodies start at group 5 without the leading
// group 0. Records add up in `ctx`, and a test must collect all it needs before it calls
// `apply_layer_states`.
void collect(ObjectsContext& ctx, std::string_view type, std::string_view body) {
  auto tags = testing::tags_of(body);
  collect_object_record(ctx, type, tags);
}

// A handle is trimmed and matched whatever its letter case, so " 3c " finds the entry "3C". A
// layer takes two steps: handle 2A gives the name "Walls", which is then looked up among the
// drawing's layers ignoring case and yields the layer spelled "WALLS".
TEST(LayerStates, ResolversNormaliseHandlesAndLayerNames) {
  doc::Drawing drawing;
  drawing.layers.push_back(doc::Layer::named("WALLS"));
  ImportReferences refs;
  refs.layer_names_by_handle["2A"] = "Walls";
  // The same handle 2A is put in two maps on purpose: each resolver must consult its own map
  // alone. That is why 3C is no linetype and 2A no plot style further down, although both handles
  // exist elsewhere.
  refs.linetype_names_by_handle["2A"] = "Dashed";
  refs.plot_style_names["3C"] = "Thin";
  const LayerStateResolvers r(drawing, refs);
  EXPECT_EQ(r.plot_style_name_for_handle(" 3c "), "Thin");
  EXPECT_FALSE(r.linetype_name_for_handle("3C"));
  EXPECT_EQ(r.linetype_name_for_handle(" 2a "), "Dashed");
  ASSERT_TRUE(r.layer_for_handle("2a"));
  EXPECT_EQ(r.layer_for_handle("2a")->name, "WALLS");
  EXPECT_FALSE(r.layer_for_handle("2B"));
  EXPECT_FALSE(r.plot_style_name_for_handle("2A"));
}

// Dictionary D0 leads to D1, which names four records. "Plan" and "PLAN" differ in case alone and
// merge into one state that keeps the first spelling but takes the tags of the later record, A2.
// "Other" points to A3, whose owner is FF and not D1, so it gives no state.
TEST(LayerStates, CaseDuplicatesGiveOneStateAndForeignOwnersAreSkipped) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nD0\n3\nACAD_LAYERSTATES\n360\nD1\n");
  collect(ctx, "DICTIONARY",
          "5\nD1\n3\nPlan\n350\nA1\n3\nPLAN\n350\nA2\n3\nOther\n350\nA3\n3\nMid\n350\nA4\n");
  collect(ctx, "XRECORD", "5\nA1\n330\nD1\n100\nAcDbXrecord\n1\nfirst\n");
  // A state between the two spellings in the file: the merged state keeps the place of the first.
  collect(ctx, "XRECORD", "5\nA4\n330\nD1\n100\nAcDbXrecord\n1\nmiddle\n");
  collect(ctx, "XRECORD", "5\nA2\n330\nD1\n100\nAcDbXrecord\n1\nsecond\n");
  collect(ctx, "XRECORD", "5\nA3\n330\nFF\n100\nAcDbXrecord\n1\nforeign\n");
  doc::Drawing drawing;
  // A state already in the drawing must be gone afterwards: the import replaces the list and does
  // not append to it.
  drawing.layer_states.emplace_back().name = "old";
  ImportReferences refs;
  std::vector<std::string> read_texts;
  apply_layer_states(ctx, drawing, refs,
                     [&](const std::string& name, std::span<const dxf::DxfTag> tags, const LayerStateResolvers&, bool,
                         std::uint64_t&) -> doc::LayerState {
                       // The last tag of each record is its group 1 text, which tells which
                       // XRECORD reached the reader.
                       read_texts.push_back(tags.back().text());
                       doc::LayerState state;
                       state.name = name;
                       return state;
                     });
  ASSERT_EQ(drawing.layer_states.size(), 2u);
  EXPECT_EQ(drawing.layer_states[0].name, "Plan");
  EXPECT_EQ(drawing.layer_states[1].name, "Mid");
  // Two reads for three owned records: A1 is never handed to the reader, since A2 took its place
  // before reading began. "second" comes ahead of "middle" although A4 was collected before A2,
  // because the order follows the dictionary.
  EXPECT_EQ(read_texts, (std::vector<std::string>{"second", "middle"}));

  doc::Drawing empty;
  empty.layer_states.emplace_back().name = "old";
  // With no records collected at all the old states are still cleared, so a file without layer
  // states leaves an empty list.
  apply_layer_states(ObjectsContext{}, empty, refs);
  EXPECT_TRUE(empty.layer_states.empty());
}

// A later spelling of a name whose XRECORD another object owns lends the
// state neither its name nor its tags.
TEST(LayerStates, ForeignLaterSpellingIsNotRead) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nD0\n3\nACAD_LAYERSTATES\n360\nD1\n");
  collect(ctx, "DICTIONARY", "5\nD1\n3\nPlan\n350\nA1\n3\nPLAN\n350\nA2\n");
  collect(ctx, "XRECORD", "5\nA1\n330\nD1\n100\nAcDbXrecord\n1\nowned\n");
  collect(ctx, "XRECORD", "5\nA2\n330\nFF\n100\nAcDbXrecord\n1\nforeign\n");
  doc::Drawing drawing;
  ImportReferences refs;
  std::vector<std::string> read_texts;
  apply_layer_states(ctx, drawing, refs,
                     [&](const std::string& name, std::span<const dxf::DxfTag> tags, const LayerStateResolvers&, bool,
                         std::uint64_t&) -> doc::LayerState {
                       read_texts.push_back(tags.back().text());
                       doc::LayerState state;
                       state.name = name;
                       return state;
                     });
  ASSERT_EQ(drawing.layer_states.size(), 1u);
  EXPECT_EQ(drawing.layer_states[0].name, "Plan");
  // The owner test has to come before the merge of spellings. Were A2 merged first, it would
  // displace A1 and the state would be read from "foreign" or lost.
  EXPECT_EQ(read_texts, (std::vector<std::string>{"owned"}));
}

// Tags from "code\nvalue\n" lines, every value kept as its text (the form in
// which a value that does not parse reaches the reader).
std::vector<dxf::DxfTag> text_tags(std::string_view text) {
  std::vector<dxf::DxfTag> tags;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a final newline `find` gives npos: `substr` then takes the rest of the text, and the
    // prefix removal below must use the remaining size, since npos + 1 would wrap to 0 and the
    // loop would not end.
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // Lines are taken in pairs, so a code left without a value at the end is dropped. `stoi` throws
  // on a code that is not a number, which would fail the test using it.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    dxf::DxfTag tag;
    tag.code = std::stoi(std::string(lines[i]));
    tag.value = dxf::DxfValue::from_text(lines[i + 1]);
    tags.push_back(std::move(tag));
  }
  return tags;
}

// The flag handed to the reader is true unless PSTYLEMODE is present and comes to 0 as an integer.
// A missing variable counts as colour-dependent, and so does the value 2; the real 0.2 comes to 0
// and selects named plot styles.
TEST(LayerStates, NamedPlotStylesOnlyWithPlotStyleModeZero) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nD0\n3\nACAD_LAYERSTATES\n360\nD1\n");
  collect(ctx, "DICTIONARY", "5\nD1\n3\nPlan\n350\nA1\n");
  collect(ctx, "XRECORD", "5\nA1\n330\nD1\n100\nAcDbXrecord\n");
  struct Case {
    std::optional<doc::HeaderValue> mode;
    bool colour_dependent;
  } cases[] = {{std::nullopt, true},
               {doc::HeaderValue::integer(1), true},
               {doc::HeaderValue::integer(0), false},
               {doc::HeaderValue::integer(2), true},
               {doc::HeaderValue::real(0.2), false}};
  for (const Case& c : cases) {
    doc::Drawing drawing;
    if (c.mode) drawing.header.set("PSTYLEMODE", *c.mode);
    // Left empty until the reader runs. If no state were read, the comparison below would fail for
    // both expected values instead of passing by chance.
    std::optional<bool> seen;
    apply_layer_states(ctx, drawing, ImportReferences{},
                       [&](const std::string& name, std::span<const dxf::DxfTag>, const LayerStateResolvers&,
                           bool colour_dependent, std::uint64_t&) -> doc::LayerState {
                         seen = colour_dependent;
                         doc::LayerState state;
                         state.name = name;
                         return state;
                       });
    EXPECT_EQ(seen, c.colour_dependent) << (c.mode ? "set" : "missing");
  }
}

// The drawing and references the reader tests resolve against: layer WALLS
// (handle 2A, off) and DOORS (2B), linetype DASHED (3A), plot style Thin (4A).
struct ReaderFixture {
  doc::Drawing drawing;
  ImportReferences refs;
  ReaderFixture() {
    doc::Layer walls = doc::Layer::named("WALLS");
    walls.on = false;
    drawing.layers.push_back(walls);
    drawing.layers.push_back(doc::Layer::named("DOORS"));
    refs.layer_names_by_handle = {{"2A", "WALLS"}, {"2B", "DOORS"}};
    refs.linetype_names_by_handle = {{"3A", "DASHED"}};
    refs.plot_style_names = {{"4A", "Thin"}};
  }
  // The budget is a by-value parameter because the reader needs a variable it can reduce. Each
  // call therefore starts from the full amount, and what was spent is not seen by the caller;
  // tests that check the remainder call the reader directly.
  doc::LayerState read(std::string_view body, bool colour_dependent = true,
                       std::uint64_t budget = kLayerStateByteBudget) const {
    // The prefix holds a 330 with the owner handle ahead of the body's 100 marker. It must not be
    // taken for a layer group, so each test that uses this helper also checks that groups before
    // the marker are passed over.
    const auto tags = text_tags(std::string("0\nXRECORD\n5\nA1\n330\nD1\n") + std::string(body));
    const LayerStateResolvers resolvers(drawing, refs);
    return read_layer_state_xrecord("State", tags, resolvers, colour_dependent, budget);
  }
};

// The mask falls back to 2047 when its text is no unsigned 32-bit number: -1 and 4294967296 are
// just outside the range, 4294967295 is the largest accepted. Blanks and a plus sign are allowed.
// The last 91 decides even when it fails, so 5 followed by x gives 2047 and not 5.
TEST(LayerStateReader, HeaderValues) {
  const ReaderFixture f;
  struct Case {
    const char* body;
    std::uint32_t mask;
  } cases[] = {
      {"100\nAcDbXrecord\n91\n-1\n", 2047},
      {"100\nAcDbXrecord\n91\nabc\n", 2047},
      {"100\nAcDbXrecord\n91\n +5 \n", 5},
      {"100\nAcDbXrecord\n91\n5\n91\nx\n", 2047},
      {"100\nAcDbXrecord\n91\n4294967295\n", 4294967295u},
      {"100\nAcDbXrecord\n91\n4294967296\n", 2047},
      {"100\nAcDbXrecord\n330\n2A\n91\n5\n", 2047},  // after the first 330: a layer group
  };
  for (const Case& c : cases) EXPECT_EQ(f.read(c.body).mask, c.mask) << c.body;

  // Of two 301 groups the last wins, with its blanks kept. The name comes from the caller's
  // argument, not from the record.
  const auto state = f.read("100\nAcDbXrecord\n301\n first \n302\nWALLS\n301\n last \n330\n2A\n");
  EXPECT_EQ(state.name, "State");
  EXPECT_EQ(state.description, " last ");
  EXPECT_EQ(state.current, "WALLS");
  ASSERT_EQ(state.layers.size(), 1u);

  // A marker in another letter case: nothing but the name.
  const auto bare = f.read("100\nAcDbXRecord\n91\n5\n301\nd\n330\n2A\n");
  // Comparing the whole state shows that neither the 91, the 301 nor the 330 was read, as the
  // marker must match exactly.
  EXPECT_EQ(bare, (doc::LayerState{"State", {}, 2047, "", ""}));
}

TEST(LayerStateReader, LayerSettings) {
  const ReaderFixture f;
  // Reads one run of groups for layer WALLS and returns the resulting entry. It uses EXPECT
  // because an ASSERT cannot return from a lambda that yields a value, and it gives back a default
  // layer on failure so that no empty list is indexed.
  auto walls_after = [&](const std::string& groups, bool colour_dependent = true) {
    const auto state = f.read("100\nAcDbXrecord\n330\n2A\n" + groups, colour_dependent);
    EXPECT_EQ(state.layers.size(), 1u) << groups;
    return state.layers.empty() ? doc::Layer{} : state.layers[0];
  };
  // Colour: 62 as a signed index, 92 true colour when its top byte is 0xC2.
  doc::Layer l = walls_after("62\n-3\n");
  // The sign of 62 is dropped and does not switch the layer off or on. The layer is off here
  // because the fixture's WALLS is.
  EXPECT_EQ(l.color, doc::Color::index(3));
  EXPECT_FALSE(l.on);  // unchanged without a 90
  EXPECT_EQ(l.name, "WALLS");
  // -1040187137 has the bits 0xC20000FF: top byte 0xC2, then red 0, green 0, blue 255. A true
  // colour takes precedence over 62, even though the 62 comes later.
  EXPECT_EQ(walls_after("92\n-1040187137\n62\n5\n").color, doc::Color::true_color(0, 0, 255));
  EXPECT_EQ(walls_after("92\n255\n62\n5\n").color, doc::Color::index(5));
  // Another top byte (0xC1, low bytes 0, 0, 255) is no true colour either.
  EXPECT_EQ(walls_after("92\n-1056964353\n62\n5\n").color, doc::Color::index(5));
  // The later 92 replaces the earlier one before its top byte is judged. As 255 has the top byte
  // 0, no true colour is left and the index from 62 applies.
  EXPECT_EQ(walls_after("92\n-1040187137\n92\n255\n62\n5\n").color, doc::Color::index(5));
  // After the sign is dropped an index must lie in 1 to 255. Both 0 and 256 give index 7, while
  // -255 and 255 sit on the accepted edge.
  EXPECT_EQ(walls_after("62\n0\n").color, doc::Color::index(7));
  EXPECT_EQ(walls_after("62\n256\n").color, doc::Color::index(7));
  EXPECT_EQ(walls_after("62\n-255\n").color, doc::Color::index(255));
  EXPECT_EQ(walls_after("62\n255\n").color, doc::Color::index(255));
  {
    // The same through the tag reader, whose integer groups arrive as numbers.
    const auto typed = testing::tags_of(
        "0\nXRECORD\n100\nAcDbXrecord\n91\n+5\n330\n2A\n92\n-1040187137\n62\n-5\n90\n4\n370\n-2\n");
    std::uint64_t budget = kLayerStateByteBudget;
    const auto state = read_layer_state_xrecord("S", typed, LayerStateResolvers(f.drawing, f.refs), true, budget);
    ASSERT_EQ(state.layers.size(), 1u);
    EXPECT_EQ(state.mask, 5u);
    EXPECT_EQ(state.layers[0].color, doc::Color::true_color(0, 0, 255));
    // WALLS starts off, and the value 4 has bit 0 clear, so the layer is turned on as well as
    // locked.
    EXPECT_TRUE(state.layers[0].locked && state.layers[0].on);
    EXPECT_EQ(state.layers[0].lineweight, doc::Lineweight::by_block());
  }

  // 30 is 2 + 4 + 8 + 16, so the four upper flags are set and bit 0 is clear, which means on. The
  // value 1 is the exact opposite. A 90 thus overwrites all five flags at once and does not merely
  // add to them.
  l = walls_after("90\n30\n");
  EXPECT_TRUE(l.on && l.frozen && l.locked && l.plot && l.vp_freeze_new);
  l = walls_after("90\n1\n");
  EXPECT_FALSE(l.on || l.frozen || l.locked || l.plot || l.vp_freeze_new);
  // Each flag from its own bit: one bit set at a time (an "on" layer, bit 0 clear).
  struct Flags {
    const char* value;
    bool frozen, locked, plot, vp_freeze_new;
  };
  for (const Flags& c : {Flags{"2", true, false, false, false}, Flags{"4", false, true, false, false},
                         Flags{"8", false, false, true, false}, Flags{"16", false, false, false, true}}) {
    l = walls_after(std::string("90\n") + c.value + "\n");
    EXPECT_TRUE(l.on) << c.value;
    EXPECT_EQ(l.frozen, c.frozen) << c.value;
    EXPECT_EQ(l.locked, c.locked) << c.value;
    EXPECT_EQ(l.plot, c.plot) << c.value;
    EXPECT_EQ(l.vp_freeze_new, c.vp_freeze_new) << c.value;
  }

  // Two kinds of bad value are kept apart. A number that fits 16 bits but is no known weight, such
  // as 212 or -9, becomes ByLayer; 40000, beyond the signed 16-bit range, and text that is no
  // number leave the weight of a default layer.
  struct Weight {
    const char* text;
    doc::Lineweight expected;
  } weights[] = {{"-1", doc::Lineweight::by_layer()},    {"-2", doc::Lineweight::by_block()},
                 {"-3", doc::Lineweight::default_weight()}, {"211", doc::Lineweight::value(211)},
                 {"212", doc::Lineweight::by_layer()},   {"-9", doc::Lineweight::by_layer()},
                 {"40000", doc::Layer{}.lineweight},      {"x", doc::Layer{}.lineweight}};
  for (const Weight& w : weights) EXPECT_EQ(walls_after(std::string("370\n") + w.text + "\n").lineweight, w.expected) << w.text;

  // The low byte is an opacity and counts when the top byte is 2. 33554559 is 0x0200007F: 127 of
  // 255 is about half opaque, giving 50. 33554432 has opacity 0, which would be 100 percent but is
  // held at 90. 16777216 has the top byte 1 and gives 0.
  struct Alpha {
    const char* text;
    int expected;
  } alphas[] = {{"33554432", 90}, {"33554687", 0}, {"33554559", 50}, {"16777216", 0}, {"x", 0}};
  for (const Alpha& a : alphas) {
    EXPECT_EQ(walls_after(std::string("440\n") + a.text + "\n").transparency, a.expected) << a.text;
  }
  // The last 440 decides, and one that carries no opacity resets the transparency to 0 instead of
  // leaving the earlier 50.
  EXPECT_EQ(walls_after("440\n33554559\n440\n16777216\n").transparency, 0);

  // Linetype and plot style by handle; group 1 only with named plot styles.
  l = walls_after("331\n3a\n390\n4A\n");
  EXPECT_EQ(l.linetype, "DASHED");
  EXPECT_EQ(l.plot_style, "Thin");
  // A handle that resolves to nothing keeps the linetype the layer had.
  EXPECT_EQ(walls_after("331\nFF\n").linetype, "Continuous");
  EXPECT_EQ(walls_after("1\nByName\n").plot_style, "Normal");
  EXPECT_EQ(walls_after("1\nByName\n", false).plot_style, "ByName");
  // The flag blocks the name in group 1 but not the handle in 390, which is applied in either
  // mode.
  EXPECT_EQ(walls_after("1\nByName\n390\n4A\n", true).plot_style, "Thin");
}

// A 330 that names no layer still ends the run before it, so the 62 of handle FF is dropped and
// does not recolour WALLS. The second run for WALLS, spelled " 2a ", goes on from the entry
// already read and keeps its place ahead of DOORS.
TEST(LayerStateReader, RepeatedAndUnknownLayers) {
  const ReaderFixture f;
  const auto state =
      f.read("100\nAcDbXrecord\n330\n2A\n62\n1\n330\nFF\n62\n2\n330\n2B\n62\n4\n330\n 2a \n90\n2\n");
  ASSERT_EQ(state.layers.size(), 2u);
  EXPECT_EQ(state.layers[0].name, "WALLS");
  EXPECT_EQ(state.layers[0].color, doc::Color::index(1));  // the first run's colour kept
  EXPECT_TRUE(state.layers[0].frozen);                       // the second run on top
  EXPECT_TRUE(state.layers[0].on);
  EXPECT_EQ(state.layers[1].name, "DOORS");
  EXPECT_EQ(state.layers[1].color, doc::Color::index(4));
}

TEST(LayerStateReader, Budget) {
  const ReaderFixture f;
  const doc::Layer walls = f.drawing.layers.items()[0];
  const std::uint64_t walls_cost = layer_state_entry_cost(walls);
  // A fixed 112 per entry plus the lengths of its texts: "WALLS" 5, "Continuous" 10, an empty text
  // 0 and "Normal" 6, together 133. DOORS costs the same, which the budgets below rely on.
  EXPECT_EQ(walls_cost, 112u + 5 + 10 + 0 + 6);

  const auto tags = testing::tags_of("0\nXRECORD\n100\nAcDbXrecord\n302\nC\n330\n2A\n330\n2B\n");
  const LayerStateResolvers resolvers(f.drawing, f.refs);
  // Too small for the first entry: header values only, budget untouched.
  std::uint64_t budget = walls_cost - 1;
  auto state = read_layer_state_xrecord("S", tags, resolvers, true, budget);
  EXPECT_EQ(state.current, "C");
  EXPECT_TRUE(state.layers.empty());
  EXPECT_EQ(budget, walls_cost - 1);
  // Room for the first entry only.
  budget = walls_cost + 1;
  state = read_layer_state_xrecord("S", tags, resolvers, true, budget);
  EXPECT_EQ(state.layers.size(), 1u);
  EXPECT_EQ(budget, 1u);
  // A budget of exactly the entry's cost takes it and is spent.
  budget = walls_cost;
  state = read_layer_state_xrecord("S", tags, resolvers, true, budget);
  EXPECT_EQ(state.layers.size(), 1u);
  EXPECT_EQ(budget, 0u);
  // A repeated layer is charged the difference of its costs; a change that
  // does not fit keeps the entry read before and ends the reading.
  ReaderFixture g;
  g.refs.linetype_names_by_handle["3B"] = "LONGER_THAN_CONTINUOUS";  // 12 bytes longer
  const LayerStateResolvers long_names(g.drawing, g.refs);
  const auto repeat = testing::tags_of("0\nXRECORD\n100\nAcDbXrecord\n330\n2A\n330\n2A\n331\n3B\n330\n2B\n");
  // The first WALLS entry takes 133 and leaves 11. The new linetype has 22 characters in place of
  // 10, so the change costs 12 and does not fit: the entry stays as it was and the 11 are not
  // spent.
  budget = walls_cost + 11;
  state = read_layer_state_xrecord("S", repeat, long_names, true, budget);
  ASSERT_EQ(state.layers.size(), 1u);
  EXPECT_EQ(state.layers[0].linetype, "Continuous");
  EXPECT_EQ(budget, 11u);
  budget = walls_cost + 12;
  state = read_layer_state_xrecord("S", repeat, long_names, true, budget);
  ASSERT_EQ(state.layers.size(), 1u);  // no room left for DOORS
  EXPECT_EQ(state.layers[0].linetype, "LONGER_THAN_CONTINUOUS");
  EXPECT_EQ(budget, 0u);
  // An entry that does not fit ends the reading: a cheaper later one is not read.
  const auto dearer_first = testing::tags_of("0\nXRECORD\n100\nAcDbXrecord\n330\n2A\n331\n3B\n330\n2B\n");
  // WALLS with the long linetype costs 145, more than the 138 available. DOORS at 133 would fit,
  // yet it must not be taken.
  budget = walls_cost + 5;
  state = read_layer_state_xrecord("S", dearer_first, long_names, true, budget);
  EXPECT_TRUE(state.layers.empty());
  EXPECT_EQ(budget, walls_cost + 5);
}

// States from dictionary records come first, then the JSON payload adds those with new names. Here
// names are compared exactly, unlike the merge inside the dictionary: "Plan" is dropped in favour
// of the record with colour 3, but "plan" is a state of its own. Of the two "Extra" entries the
// first is kept, with mask 1.
TEST(LayerStates, PayloadStatesJoinTheRecords) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nC\n3\nACAD_LAYERSTATES\n360\nD1\n3\nVORN_LAYERSTATES\n350\nE0\n");
  collect(ctx, "DICTIONARY", "5\nD1\n330\nC\n3\nPlan\n350\nA1\n");
  collect(ctx, "XRECORD", "5\nA1\n330\nD1\n100\nAcDbXrecord\n330\n2A\n62\n3\n");
  // The payload text is split over a group 1 and a group 3, so the pieces must be joined in order
  // before the JSON can be parsed.
  collect(ctx, "XRECORD",
          "5\nE0\n330\nC\n100\nAcDbXrecord\n1\n{\"version\": 1, \"states\": [{\"name\": \"Plan\"}, \n"
          "3\n{\"name\": \"plan\"}, {\"name\": \"Extra\", \"mask\": 1}, {\"name\": \"Extra\", \"mask\": 2}]}\n");
  ReaderFixture f;
  apply_layer_states(ctx, f.drawing, f.refs);
  const auto& states = f.drawing.layer_states;
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].name, "Plan");
  ASSERT_EQ(states[0].layers.size(), 1u);
  EXPECT_EQ(states[0].layers[0].color, doc::Color::index(3));
  EXPECT_EQ(states[1].name, "plan");
  EXPECT_EQ(states[2].name, "Extra");
  EXPECT_EQ(states[2].mask, 1u);
}

TEST(LayerStates, PayloadStatesFillTheListUpToItsLimit) {
  // Ten states from the dictionary leave room for 99,990 payload states with
  // new names; a payload state named like a dictionary state takes no room.
  ObjectsContext ctx;
  std::string dictionary = "5\nD1\n330\nC\n";
  for (int i = 0; i < 10; ++i) {
    const std::string handle = "A" + std::to_string(i);
    dictionary += "3\nF" + std::to_string(i) + "\n350\n" + handle + "\n";
  }
  collect(ctx, "DICTIONARY", "5\nC\n3\nACAD_LAYERSTATES\n360\nD1\n3\nVORN_LAYERSTATES\n350\nE0\n");
  collect(ctx, "DICTIONARY", dictionary);
  for (int i = 0; i < 10; ++i) collect(ctx, "XRECORD", "5\nA" + std::to_string(i) + "\n330\nD1\n100\nAcDbXrecord\n");
  // The payload may also be an array: the version, then the states as arrays that start with the
  // name. "F3" repeats a dictionary state and must not use up a place.
  std::string payload = "[1, [[\"F3\"]";
  // Makes 99,999 new names, P0 to P99998, nine more than there is room for.
  for (std::size_t i = 0; i + 1 < kMaxLayerStates; ++i) payload += ",[\"P" + std::to_string(i) + "\"]";
  payload += "]]";
  collect(ctx, "XRECORD", "5\nE0\n330\nC\n100\nAcDbXrecord\n1\n" + payload + "\n");
  doc::Drawing drawing;
  apply_layer_states(ctx, drawing, ImportReferences{},
                     [](const std::string& name, std::span<const dxf::DxfTag>, const LayerStateResolvers&, bool,
                        std::uint64_t&) {
                       doc::LayerState state;
                       state.name = name;
                       return state;
                     });
  const auto& states = drawing.layer_states;
  ASSERT_EQ(states.size(), kMaxLayerStates);
  EXPECT_EQ(states[9].name, "F9");
  // P0 directly after F9 shows that F3 was not added a second time; P99989 as the last state shows
  // that the cut falls after 99,990 new names.
  EXPECT_EQ(states[10].name, "P0");
  EXPECT_EQ(states.back().name, "P99989");
}

// The choice between the two dictionary names depends on which entries exist, not on whether the
// text behind them can be used. An unsupported version under the own name therefore gives no
// states, even with a good payload under the other name.
TEST(LayerStates, PayloadUnderTheLegacyNameOnlyWithoutTheOwnName) {
  auto states_with = [](std::string_view dictionary, std::string_view vorn_text) {
    ObjectsContext ctx;
    collect(ctx, "DICTIONARY", dictionary);
    collect(ctx, "XRECORD", std::string("5\nE0\n100\nAcDbXrecord\n1\n") + std::string(vorn_text) + "\n");
    collect(ctx, "XRECORD", "5\nE1\n100\nAcDbXrecord\n1\n{\"version\": 1, \"states\": [{\"name\": \"Old\"}]}\n");
    doc::Drawing drawing;
    apply_layer_states(ctx, drawing, ImportReferences{});
    std::vector<std::string> names;
    for (const auto& s : drawing.layer_states) names.push_back(s.name);
    return names;
  };
  const std::string_view both = "5\nC\n3\nVORN_LAYERSTATES\n350\nE0\n3\nTOLVERIN_LAYERSTATES\n350\nE1\n";
  EXPECT_EQ(states_with(both, "{\"version\": 1, \"states\": [{\"name\": \"New\"}]}"),
            (std::vector<std::string>{"New"}));
  EXPECT_TRUE(states_with(both, "{\"version\": 2}").empty());  // no fall-back to the legacy text
  // E0 is collected here too, but no dictionary entry points to it, so its empty text plays no
  // part.
  EXPECT_EQ(states_with("5\nC\n3\nTOLVERIN_LAYERSTATES\n350\nE1\n", ""), (std::vector<std::string>{"Old"}));
}

// Sends a whole file through `import_dxf`, so the handle 2A in the XRECORD has to be resolved with
// what the LAYER table supplied. The table gives WALLS colour 7 and no freeze; the state must show
// its own colour 3 and frozen flag instead.
TEST(LayerStates, ReadThroughTheImport) {
  const std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
      "0\nLAYER\n5\n2A\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nWALLS\n70\n0\n62\n7\n6\nContinuous\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n3\nACAD_LAYERSTATES\n360\nD1\n3\nVORN_LAYERSTATES\n350\nE0\n"
      "0\nDICTIONARY\n5\nD1\n330\nC\n3\nPlan\n350\nA1\n"
      "0\nXRECORD\n5\nA1\n330\nD1\n100\nAcDbXrecord\n302\nWALLS\n330\n2A\n62\n3\n90\n2\n"
      "0\nXRECORD\n5\nE0\n330\nC\n100\nAcDbXrecord\n1\n{\"version\": 1, \"states\": [{\"name\": \"Saved\"}]}\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  auto r = import_dxf(bytes);
  ASSERT_TRUE(r.ok()) << r.error().display();
  const auto& states = r.value().layer_states;
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].name, "Plan");
  EXPECT_EQ(states[0].current, "WALLS");
  ASSERT_EQ(states[0].layers.size(), 1u);
  EXPECT_EQ(states[0].layers[0].name, "WALLS");
  EXPECT_EQ(states[0].layers[0].color, doc::Color::index(3));
  EXPECT_TRUE(states[0].layers[0].frozen);
  EXPECT_EQ(states[1].name, "Saved");
}

}  // namespace
}  // namespace vorn::io
