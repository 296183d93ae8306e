// OBJECTS records: dictionaries with their owner, reactor and entry rules,
// layouts, multiline and multileader styles, colour-book colours, image and
// underlay definitions and registered-class objects.
#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// The groups of the OBJECTS section between its head and its ENDSEC.
std::vector<std::string> object_groups(const CadDocument& doc,
                                       const std::function<void(SectionWriterContext&)>& set = {}) {
  // Calls the writer on a default fixture unless the caller adjusts the context first. An empty
  // std::function would throw when called, so it is tested before use; a bare default argument or
  // a `{}` in a case table therefore means an untouched context.
  Fixture f;
  if (set) set(f.context);
  EXPECT_TRUE(write_objects_section(f.context, doc).ok());
  std::vector<std::string> g = f.groups();
  // The EXPECT above does not stop the function, so a failed write can arrive here with few
  // groups. Two groups are cut from the front and one from the back; with fewer than three the
  // begin and end iterators would cross. Exactly three groups give an empty result.
  if (g.size() < 3) return {};
  return std::vector<std::string>(g.begin() + 2, g.end() - 1);
}

// Returns what follows the first occurrence of the marker, without the marker itself. A missing
// marker yields an empty list, so the caller's comparison fails with a readable difference instead
// of reading past the end.
std::vector<std::string> after_marker(const std::vector<std::string>& g, const std::string& marker) {
  const auto at = std::find(g.begin(), g.end(), marker);
  return at == g.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, g.end());
}

// Each case edits the same small document: a dictionary with handle 0x10, an xrecord 0x20 and a
// line entity 0x78. Handles go out as upper-case hexadecimal without a prefix, so 0x10 appears as
// "5|10". The whole record is compared, so a surplus group fails a case just as a missing one
// does.
TEST(DictionaryObject, OwnerReactorsAndEntries) {
  struct Case {
    const char* what;
    std::function<void(CadDocument&, Dictionary&)> set;
    std::function<void(SectionWriterContext&)> context;
    std::vector<std::string> expected;
  };
  // One entry for each outcome: 0x77 names nothing in the document, 0x78 names an entity and 0x20
  // names the xrecord. Of the three, "Kept" alone reaches the output, as 3|Kept followed by its
  // handle. That handle's group is 350, or 360 when hard_owner is set.
  const auto entries = [](Dictionary& d) { d.entries = {{"Gone", 0x77}, {"Line", 0x78}, {"Kept", 0x20}}; };
  const Case cases[] = {
      {"only entries that name objects",
       [&](CadDocument&, Dictionary& d) { entries(d); },
       {},
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|0", "281|1", "3|Kept", "350|20"}},
      {"the hard-owner flag", [&](CadDocument&, Dictionary& d) { entries(d); d.hard_owner = 1; }, {},
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|1", "281|1", "3|Kept", "360|20"}},
      {"the cloning flag as stored", [](CadDocument&, Dictionary& d) { d.cloning = 3; }, {},
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|0", "281|3"}},
      {"an owner that is not written falls back to the root",
       [](CadDocument&, Dictionary& d) { d.common.owner = 0x55; },
       [](SectionWriterContext& c) {
         // The owner 0x55 is outside this set, which triggers the replacement by the root. The
         // root 0x30 is itself neither in the set nor in the document, so the fallback is expected
         // without a second check against the filter.
         c.exported_handles = {0x10, 0x20};
         c.root_dictionary = 0x30;
       },
       {"0|DICTIONARY", "5|10", "330|30", "100|AcDbDictionary", "280|0", "281|1"}},
      {"an owner that is not written, without a root, is kept", [](CadDocument&, Dictionary& d) { d.common.owner = 0x55; },
       [](SectionWriterContext& c) { c.exported_handles = {0x10, 0x20}; },
       {"0|DICTIONARY", "5|10", "330|55", "100|AcDbDictionary", "280|0", "281|1"}},
      {"entries the export filter drops",
       [](CadDocument&, Dictionary& d) { d.entries = {{"Kept", 0x20}, {"Self", 0x10}}; },
       [](SectionWriterContext& c) { c.exported_handles = {0x10}; },
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|0", "281|1", "3|Self", "350|10"}},
      {"without an exported set the owner is kept", [](CadDocument&, Dictionary& d) { d.common.owner = 0x55; },
       [](SectionWriterContext& c) { c.root_dictionary = 0x30; },
       {"0|DICTIONARY", "5|10", "330|55", "100|AcDbDictionary", "280|0", "281|1"}},
      {"reactors from the document's map",
       [](CadDocument& doc, Dictionary&) { doc.record_reactors[0x10] = {0, 0x20}; },
       {},
       {"0|DICTIONARY", "5|10", "102|{ACAD_REACTORS", "330|20", "102|}", "330|0", "100|AcDbDictionary", "280|0",
        "281|1"}},
      {"own reactors lose 0 and the handles that are not written",
       [](CadDocument& doc, Dictionary& d) {
         // Of these three, 0x66 is outside the exported set and 0 is a null handle, which leaves
         // 330|20 as the one line in the block. The 0x21 placed in the document's map for the same
         // record must not show up either.
         d.common.reactors = {0x66, 0, 0x20};
         doc.record_reactors[0x10] = {0x21};
       },
       [](SectionWriterContext& c) { c.exported_handles = {0x10, 0x20}; },
       {"0|DICTIONARY", "5|10", "102|{ACAD_REACTORS", "330|20", "102|}", "330|0", "100|AcDbDictionary", "280|0",
        "281|1"}},
      {"an own extension dictionary that is written",
       [](CadDocument&, Dictionary& d) { d.common.extension_dictionary = 0x20; },
       [](SectionWriterContext& c) { c.exported_handles = {0x10, 0x20}; },
       {"0|DICTIONARY", "5|10", "102|{ACAD_XDICTIONARY", "360|20", "102|}", "330|0", "100|AcDbDictionary",
        "280|0", "281|1"}},
      {"an extension dictionary that is not written",
       [](CadDocument&, Dictionary& d) { d.common.extension_dictionary = 0x41; },
       [](SectionWriterContext& c) { c.exported_handles = {0x10, 0x20}; },
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|0", "281|1"}},
      {"an extension dictionary of 0", [](CadDocument&, Dictionary& d) { d.common.extension_dictionary = 0; }, {},
       {"0|DICTIONARY", "5|10", "330|0", "100|AcDbDictionary", "280|0", "281|1"}},
      {"the document's extension dictionary",
       [](CadDocument& doc, Dictionary&) { doc.record_xdictionaries[0x10] = 0x42; }, {},
       {"0|DICTIONARY", "5|10", "102|{ACAD_XDICTIONARY", "360|42", "102|}", "330|0", "100|AcDbDictionary",
        "280|0", "281|1"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    Dictionary d;
    d.common.handle = 0x10;
    // The case runs before the insert so that the dictionary is complete when it is handed to the
    // document. It also receives the document, because some cases fill the maps that are keyed by
    // the record's handle, such as record_reactors[0x10].
    c.set(doc, d);
    doc.objects.insert(0x10, d);
    XRecord kept;
    kept.common.handle = 0x20;
    // Gives the entry handle 0x20 a real object to name. Without it the "Kept" entries would be
    // dropped like "Gone", and the first two cases would no longer show an entry that survives.
    doc.objects.insert(0x20, kept);
    Line line;
    line.common.handle = 0x78;
    doc.push_entity(CadEntity(line));  // an entity, never a dictionary entry
    std::vector<std::string> g = object_groups(doc, c.context);
    // Cuts the helper xrecord and whatever follows it, so that the expected lists hold the
    // dictionary alone. This relies on the dictionary, with the lower handle, being written first.
    // If no XRECORD is present, find returns the end and nothing is erased.
    g.erase(std::find(g.begin(), g.end(), "0|XRECORD"), g.end());
    EXPECT_EQ(g, c.expected) << c.what;
  }
}

// Checks single groups rather than the full record. The present groups are looked for in the part
// they belong to, because codes such as 70 and 330 occur in more than one part of a layout; the
// absent ones are looked for in the whole record.
TEST(LayoutObject, ModelFlagStoredGroupsAndOptionalHandles) {
  struct Case {
    const char* what;
    std::function<void(Layout&)> set;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The model flag depends on the exact spelling: "Model" gives 70|1024, while "MODEL" keeps the
  // stored 0. A stored 0x100 comes out in decimal as 256. Among the handles of 0, the block
  // record's 330 is still written, while 331, 345, 346 and 333 are left out.
  const Case cases[] = {
      {"a layout named Model", [](Layout& l) { l.name = "Model"; }, {"70|1024"}, {}},
      {"another letter case", [](Layout& l) { l.name = "MODEL"; }, {"70|0"}, {"70|1024"}},
      {"stored plot flags", [](Layout& l) { l.plot.layout_flags = 0x100; }, {"70|256"}, {}},
      {"stored plot-settings groups",
       [](Layout& l) { l.extra_pairs = {{1, "Setup"}, {70, "688"}}; },
       {"1|Setup", "70|688"},
       {"2|", "333|0"}},
      {"handles of 0", [](Layout&) {}, {"330|0"}, {"331|0", "345|0", "346|0", "333|0"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    Layout layout = Layout::with_name("Sheet");
    layout.common.handle = 0x40;
    // Runs after the name and handle are set, so a case can replace the name "Sheet" with its own.
    c.set(layout);
    doc.objects.insert(0x40, layout);
    const std::vector<std::string> g = object_groups(doc);
    const auto settings = std::find(g.begin(), g.end(), "100|AcDbPlotSettings");
    const auto layout_marker = std::find(g.begin(), g.end(), "100|AcDbLayout");
    // A missing plot-settings marker makes find return the end, which is not less than any
    // position, so the test stops here before settings + 1 is formed.
    ASSERT_LT(settings, layout_marker) << c.what;
    const std::vector<std::string> plot(settings + 1, layout_marker);
    // Starts at the layout marker so that the 330|0 check sees the block record's group and cannot
    // be satisfied by the owner's 330 in the record's head.
    const std::vector<std::string> own(layout_marker, g.end());
    for (const std::string& group : c.present) {
      EXPECT_TRUE(writer_test::has_group(group.starts_with("330|") ? own : plot, group)) << c.what << ": " << group;
    }
    for (const std::string& group : c.absent) EXPECT_FALSE(writer_test::has_group(g, group)) << c.what << ": " << group;
    // When a layout carries stored pairs, they make up the entire plot-settings part. The exact
    // comparison shows that no group built from the plot fields is mixed in, not even a second 70.
    if (!layout.extra_pairs.empty()) {
      EXPECT_EQ(plot, (std::vector<std::string>{"1|Setup", "70|688"}));
    }
  }
}

// A plot-settings record whose every field holds a value no other field holds
// (and none holds its default), and the groups it is written as, in file order.
PlotSettingsData distinct_plot_settings() {
  PlotSettingsData p;
  p.page_setup_name = "Setup";
  p.printer_name = "Printer";
  p.paper_size = "A3";
  p.plot_view_name = "View";
  p.style_sheet = "mono.ctb";
  // The four margins map to groups 40 to 43 in index order, so exchanging two indices in the
  // writer changes the output.
  p.margins[0] = 1.0;
  p.margins[1] = 2.0;
  p.margins[2] = 3.0;
  p.margins[3] = 4.0;
  p.paper_width = 420.0;
  p.paper_height = 297.0;
  p.origin_x = 5.0;
  p.origin_y = 6.0;
  // The window is split over two code ranges: the first two values go to 48 and 49, the last two
  // to 140 and 141.
  p.window[0] = 7.0;
  p.window[1] = 8.0;
  p.window[2] = 9.0;
  p.window[3] = 10.0;
  p.scale_numerator = 2.5;
  p.scale_denominator = 3.5;
  p.scale_factor = 0.5;
  p.image_origin_x = 11.0;
  p.image_origin_y = 12.0;
  // Flags are written in decimal, so 0x10 becomes 70|16. The name used with this record by the
  // layout test is "Sheet", so no model flag is added to it.
  p.layout_flags = 0x10;
  p.paper_units = 1;
  p.rotation = 2;
  p.plot_type = 5;
  p.standard_scale_type = 16;
  p.shade_plot_mode = 3;
  p.shade_plot_resolution = 6;
  p.shade_plot_custom_dpi = 150;
  // A handle of 0 would leave group 333 out, so a non-zero one is needed for the last entry of the
  // expected list. It is written in hexadecimal, as 333|4F.
  p.shade_plot_handle = 0x4F;
  return p;
}

// Shared by the layout and the PLOTSETTINGS tests, which ties both writers to one order. The codes
// do not simply ascend: after 149 the list returns to 70, and 333 closes it. Changing
// distinct_plot_settings means changing this list with it. Whole doubles keep one decimal, as in
// 420.0.
const std::vector<std::string> kDistinctPlotGroups = {
    "1|Setup", "2|Printer", "4|A3",    "6|View",   "7|mono.ctb", "40|1.0",  "41|2.0",  "42|3.0",   "43|4.0",
    "44|420.0", "45|297.0", "46|5.0",  "47|6.0",   "48|7.0",     "49|8.0",  "140|9.0", "141|10.0", "142|2.5",
    "143|3.5", "147|0.5",   "148|11.0", "149|12.0", "70|16",     "72|1",    "73|2",    "74|5",     "75|16",
    "76|3",    "77|6",      "78|150",  "333|4F"};

// Every plot-settings group of a layout in file order, each from its own field.
TEST(LayoutObject, PlotSettingsGroupsInOrder) {
  CadDocument doc;
  Layout layout = Layout::with_name("Sheet");
  layout.common.handle = 0x40;
  layout.plot = distinct_plot_settings();
  doc.objects.insert(0x40, layout);
  const std::vector<std::string> g = object_groups(doc);
  const auto settings = std::find(g.begin(), g.end(), "100|AcDbPlotSettings");
  const auto layout_marker = std::find(g.begin(), g.end(), "100|AcDbLayout");
  ASSERT_LT(settings, layout_marker);
  // Compares everything between the two markers, so a group that is missing, doubled or moved
  // fails, as does a value written under another field's code.
  EXPECT_EQ(std::vector<std::string>(settings + 1, layout_marker), kDistinctPlotGroups);
}

// A layout's reactor block comes from its stored list: taken whole, null
// handles too, when no exported set is given; with a set only its members
// stay (0 only when the set holds it), and when none stays the block is left out.
TEST(LayoutObject, ReactorBlockFromTheStoredList) {
  struct Case {
    const char* what;
    // An empty set stands for "no filter", not for "nothing is exported". That is why the first
    // case keeps all three handles, and why the case that drops them all still needs a set holding
    // the layout itself.
    std::unordered_set<std::uint64_t> exported;
    std::vector<std::string> block;
  };
  // The stored list is {0, 0x41, 0x42}. With {0x40, 0x42} only 0x42 is a member and stays. Null
  // handles are treated differently from those of a dictionary, which loses its 0 even when no
  // exported set is given.
  const Case cases[] = {
      {"no exported set", {}, {"102|{ACAD_REACTORS", "330|0", "330|41", "330|42", "102|}"}},
      {"a set holding one reactor", {0x40, 0x42}, {"102|{ACAD_REACTORS", "330|42", "102|}"}},
      {"a set holding the null handle", {0x40, 0}, {"102|{ACAD_REACTORS", "330|0", "102|}"}},
      {"a set holding none of them", {0x40}, {}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    Layout layout = Layout::with_name("Sheet");
    layout.common.handle = 0x40;
    layout.common.owner = 0x1A;
    layout.common.reactors = {0, 0x41, 0x42};
    doc.objects.insert(0x40, layout);
    const std::vector<std::string> g =
        object_groups(doc, [&c](SectionWriterContext& context) { context.exported_handles = c.exported; });
    const auto handle = std::find(g.begin(), g.end(), "5|40");
    // The search for the owner begins at the handle's position. If the handle is missing, both
    // iterators are the end, so the one assertion below covers both. The owner 0x1A differs from
    // the reactors, hence a 330 inside the block cannot be taken for it.
    const auto owner = std::find(handle, g.end(), "330|1A");
    ASSERT_NE(owner, g.end()) << c.what;
    // The slice between handle and owner holds the reactor block and nothing else. In the last
    // case it must be empty, which proves that no opening and closing pair is left around an empty
    // list.
    EXPECT_EQ(std::vector<std::string>(handle + 1, owner), c.block) << c.what;
  }
}

TEST(LayoutObject, ReactorsOutsideTheExportedSetAreDropped) {
  CadDocument doc;
  Layout layout = Layout::with_name("Sheet");
  layout.common.handle = 0x40;
  layout.common.reactors = {0x41};
  doc.objects.insert(0x40, layout);
  // Looks for the block's opening group and not just for the handle, so an empty block would be
  // noticed too.
  EXPECT_FALSE(writer_test::has_group(object_groups(doc, [](SectionWriterContext& c) { c.exported_handles = {0x40}; }),
                                      "102|{ACAD_REACTORS"));
  // The counterpart without a filter: the same layout does write 0x41. Without this check the
  // expectation above would also pass if layouts wrote no reactors at all.
  EXPECT_TRUE(writer_test::has_group(object_groups(doc), "330|41"));
}

// The AcDbLayout part in file order: name, flags, tab order, the points each
// coordinate its own group, elevation, the UCS, and the handles of which only
// the block record is written when 0.
TEST(LayoutObject, OwnGroupsInOrder) {
  CadDocument doc;
  Layout layout = Layout::with_name("Sheet");
  layout.common.handle = 0x40;
  // Written as group 70 of the AcDbLayout part. The plot-settings part has a 70 of its own, fed by
  // plot.layout_flags, and the two must stay apart.
  layout.flags = 1;
  layout.tab_order = 2;
  // The coordinates count upwards from 1.0 to 23.0, with the elevation taking 14.0, so each number
  // in the output points back to one assignment. The limits have two coordinates and give no third
  // group, whereas the base point and the extents have three.
  layout.limits_min = {1.0, 2.0};
  layout.limits_max = {3.0, 4.0};
  layout.insertion_base = {5.0, 6.0, 7.0};
  layout.extents_min = {8.0, 9.0, 10.0};
  layout.extents_max = {11.0, 12.0, 13.0};
  layout.elevation = 14.0;
  // The UCS origin uses 13, 23 and 33 but is written after the extents (14 and 15) and the
  // elevation (146). Sorting the output by code would therefore break the expected order.
  layout.ucs_origin = {15.0, 16.0, 17.0};
  layout.ucs_x_axis = {18.0, 19.0, 20.0};
  layout.ucs_y_axis = {21.0, 22.0, 23.0};
  layout.ucs_orthographic_type = 3;
  // Four different handles, so that a mix-up among 330, 331, 345 and 346 shows. All are non-zero
  // because the last three would otherwise be omitted.
  layout.block_record = 0x1E;
  layout.last_active_viewport = 0x21;
  layout.named_ucs = 0x22;
  layout.base_ucs = 0x23;
  doc.objects.insert(0x40, layout);
  const std::vector<std::string> g = object_groups(doc);
  // The comparison runs to the end of the section, which works because the layout is the only
  // object in this document.
  EXPECT_EQ(after_marker(g, "100|AcDbLayout"),
            (std::vector<std::string>{"1|Sheet", "70|1", "71|2", "10|1.0", "20|2.0", "11|3.0", "21|4.0", "12|5.0",
                                      "22|6.0", "32|7.0", "14|8.0", "24|9.0", "34|10.0", "15|11.0", "25|12.0",
                                      "35|13.0", "146|14.0", "13|15.0", "23|16.0", "33|17.0", "16|18.0", "26|19.0",
                                      "36|20.0", "17|21.0", "27|22.0", "37|23.0", "76|3", "330|1E", "331|21", "345|22",
                                      "346|23"}));
}

// A layout's extension dictionary is written only when it passes the export
// filter, and before the reactor block.
TEST(LayoutObject, ExtensionDictionaryFollowsTheExportFilter) {
  struct Case {
    const char* what;
    std::unordered_set<std::uint64_t> exported;
    std::vector<std::string> head;
  };
  // The extension dictionary and the reactor are filtered separately: with {0x40, 0x41} the 0x99
  // block disappears while the reactor block remains. The dictionary comes first here, the reverse
  // of the order the PLOTSETTINGS and XRECORD tests expect.
  const Case cases[] = {
      {"no exported set", {},
       {"0|LAYOUT", "5|40", "102|{ACAD_XDICTIONARY", "360|99", "102|}", "102|{ACAD_REACTORS", "330|41", "102|}",
        "330|1A"}},
      {"a set holding both", {0x40, 0x41, 0x99},
       {"0|LAYOUT", "5|40", "102|{ACAD_XDICTIONARY", "360|99", "102|}", "102|{ACAD_REACTORS", "330|41", "102|}",
        "330|1A"}},
      {"a set without the dictionary", {0x40, 0x41},
       {"0|LAYOUT", "5|40", "102|{ACAD_REACTORS", "330|41", "102|}", "330|1A"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    Layout layout = Layout::with_name("Sheet");
    layout.common.handle = 0x40;
    layout.common.owner = 0x1A;
    layout.common.reactors = {0x41};
    layout.common.extension_dictionary = 0x99;
    doc.objects.insert(0x40, layout);
    const std::vector<std::string> g =
        object_groups(doc, [&c](SectionWriterContext& context) { context.exported_handles = c.exported; });
    // Everything before this marker is the head: type, handle, the optional blocks and the owner.
    // If the marker were absent the slice would be the entire record and the comparison would
    // fail.
    const auto marker = std::find(g.begin(), g.end(), "100|AcDbPlotSettings");
    EXPECT_EQ(std::vector<std::string>(g.begin(), marker), c.head) << c.what;
  }
}

// A PLOTSETTINGS object: the unfiltered head (reactors before the extension
// dictionary, whatever the exported set holds), then the plot-settings groups
// with no model-type adjustment, the small values as 16-bit integers.
TEST(PlotSettingsObject, UnfilteredHeadAndPlotGroups) {
  CadDocument doc;
  // The name "Model" is chosen on purpose. In a layout it would produce 70|1024, but here the
  // stored 0x100 must come out as 70|256.
  PlotSettings p = PlotSettings::from_read_values("Model");
  p.common.handle = 0x60;
  p.common.owner = 0x1B;
  p.common.reactors = {0x61};
  p.common.extension_dictionary = 0x62;
  p.plot.layout_flags = 0x100;
  doc.objects.insert(0x60, p);
  // The set holds the object's own handle alone, yet 0x61, 0x62 and the owner 0x1B are all
  // expected in the output. A layout would lose the first two under the same set.
  const std::vector<std::string> g =
      object_groups(doc, [](SectionWriterContext& context) { context.exported_handles = {0x60}; });
  // Apart from the name and flags these are the defaults of a fresh record, among them 1.0 for the
  // three scale values, 74|4, 77|2 and 78|300. The empty strings are still written as groups 2, 4,
  // 6 and 7, but the shade plot handle of 0 gives no 333.
  EXPECT_EQ(g, (std::vector<std::string>{
                   "0|PLOTSETTINGS", "5|60", "102|{ACAD_REACTORS", "330|61", "102|}", "102|{ACAD_XDICTIONARY",
                   "360|62", "102|}", "330|1B", "100|AcDbPlotSettings", "1|Model", "2|", "4|", "6|", "7|",
                   "40|0.0", "41|0.0", "42|0.0", "43|0.0", "44|0.0", "45|0.0", "46|0.0", "47|0.0", "48|0.0",
                   "49|0.0", "140|0.0", "141|0.0", "142|1.0", "143|1.0", "147|1.0", "148|0.0", "149|0.0", "70|256",
                   "72|0", "73|0", "74|4", "75|0", "76|0", "77|2", "78|300"}));
}

// A PLOTSETTINGS object writes the same groups from the same fields as a layout.
TEST(PlotSettingsObject, EveryFieldUnderItsOwnGroup) {
  CadDocument doc;
  PlotSettings p = PlotSettings::from_read_values("Model");
  p.common.handle = 0x60;
  p.common.owner = 0x1B;
  // Replaces the plot data as a whole, including the name given at construction: the expected
  // group 1 is "Setup" and no longer "Model".
  p.plot = distinct_plot_settings();
  doc.objects.insert(0x60, p);
  EXPECT_EQ(after_marker(object_groups(doc), "100|AcDbPlotSettings"), kDistinctPlotGroups);
}

TEST(StyleObjects, MultilineStyleTrueColoursAreByLayer) {
  CadDocument doc;
  MLineStyle style;
  style.common.handle = 0x50;
  style.name = "S";
  // A palette colour passes through as its index, 62|3. It stands beside the true colour of the
  // element below, which cannot be expressed that way and becomes 62|256 without a 420 group to
  // carry the RGB value.
  style.fill_color = CadColor::index(3);
  style.elements = {MLineStyleElement{0.5, CadColor::rgb(10, 20, 30), "BYLAYER"}};
  // The key must equal the style's handle, since the extended data in record_xdata is attached
  // through the same number, 0x50.
  doc.objects.insert(0x50, style);
  // The extended data the document keeps for the style follows its last group.
  doc.record_xdata[0x50].records = {ExtendedDataRecord("APP", {ExtendedDataItem::string("kept")})};
  const std::vector<std::string> g = after_marker(object_groups(doc), "100|AcDbMlineStyle");
  EXPECT_EQ(g, (std::vector<std::string>{"2|S", "70|0", "3|", "62|3", "51|90.0", "52|90.0", "71|1", "49|0.5",
                                         "62|256", "6|BYLAYER", "1001|APP", "1000|kept"}));
}

// Every MLINESTYLE group from its own field: the angles in degrees, each
// element's offset, colour and linetype in stored order.
TEST(StyleObjects, MultilineStyleEveryFieldInOrder) {
  CadDocument doc;
  MLineStyle style;
  style.common.handle = 0x55;
  style.common.owner = 0x17;
  style.name = "Walls";
  style.description = "Two lines";
  // 1 + 2 + 16 + 512 gives the 531 of group 70. All four bits are among those the writer keeps.
  style.flags = 1 | 2 | 16 | 512;
  style.fill_color = CadColor::index(3);
  style.start_angle = 0.7853981633974483;  // 45 degrees
  style.end_angle = 3.141592653589793;     // 180 degrees
  // Two elements show that each one forms a run of 49, 62 and 6 before the next begins, and that
  // 71 carries their count. The negative offset keeps its sign, and a by-block colour is written
  // as 62|0.
  style.elements = {MLineStyleElement{0.5, CadColor::index(4), "DASHED"},
                    MLineStyleElement{-0.25, CadColor::by_block(), "CENTER"}};
  doc.objects.insert(0x55, style);
  EXPECT_EQ(object_groups(doc),
            (std::vector<std::string>{"0|MLINESTYLE", "5|55", "330|17", "100|AcDbMlineStyle", "2|Walls", "70|531",
                                      "3|Two lines", "62|3", "51|45.0", "52|180.0", "71|2", "49|0.5", "62|4",
                                      "6|DASHED", "49|-0.25", "62|0", "6|CENTER"}));
}

// Every MLEADERSTYLE group from its own field, each value apart from every
// other and from its default.
TEST(StyleObjects, MultileaderStyleEveryFieldInOrder) {
  // The groups follow a fixed sequence that is neither the order of these assignments nor that of
  // the codes: 90 comes between 172 and 40, for example, and 178 is followed by 93.
  CadDocument doc;
  MLeaderStyle s;
  s.common.handle = 0x56;
  s.common.owner = 0x18;
  s.name = "Callout";
  s.content_type = 1;
  s.draw_order = 8;
  s.max_points = 7;
  // Angles of this style go out as stored: 0.25 stays 40|0.25, and the block rotation below stays
  // 141|9.5. That differs from the multiline style, whose radians are turned into degrees.
  s.first_segment_angle = 0.25;
  s.second_segment_angle = 0.75;
  s.leader_type = 12;
  // Colours become signed 32-bit numbers here. Index 5 gives 0xC3000005, which read as signed is
  // -1023410171; the text colour 6 and the block colour 7 give the next two values, -1023410170
  // and -1023410169.
  s.leader_line_color = CadColor::index(5);
  s.leader_line_type = 0x31;
  s.leader_line_weight = LineWeight::of(35);
  s.landing_enabled = false;
  s.landing_gap = 1.5;
  s.dogleg_enabled = false;
  s.dogleg_length = 2.5;
  s.description = "Notes";
  s.arrow_head = 0x32;
  s.arrow_size = 3.5;
  s.default_text = "Text";
  s.text_style = 0x33;
  s.text_left_attachment = 3;
  s.text_angle_type = 13;
  s.text_alignment = 4;
  s.text_right_attachment = 6;
  s.text_color = CadColor::index(6);
  s.text_height = 4.5;
  s.frame_text = true;
  s.align_space = 5.5;
  s.block_content = 0x34;
  s.block_color = CadColor::index(7);
  s.block_scale_x = 6.5;
  s.block_scale_y = 7.5;
  s.block_scale_z = 8.5;
  s.block_rotation = 9.5;
  s.block_connection = 9;
  s.scale = 10.5;
  s.annotative = true;
  s.break_gap = 11.5;
  // These five values have no named field and are kept as items under their group codes. The
  // writer does not append them at the end but places them among the ordinary groups, 172 near the
  // start and 295 close to the end. Each differs from the default written when the item is absent.
  s.extra.items = {{172, std::int16_t{2}},        {297, DataItem::Value(true)}, {293, DataItem::Value(false)},
                   {294, DataItem::Value(false)}, {295, DataItem::Value(true)}};
  doc.objects.insert(0x56, s);
  // A by-layer linetype is supplied as well, so 340|31 also shows that the style's own linetype
  // takes precedence.
  EXPECT_EQ(object_groups(doc, [](SectionWriterContext& c) { c.bylayer_linetype = 0x14; }),
            (std::vector<std::string>{
                "0|MLEADERSTYLE", "5|56",        "330|18",  "100|AcDbMLeaderStyle", "170|1",     "171|8",
                "172|2",          "90|7",        "40|0.25", "41|0.75",              "173|12",     "91|-1023410171",
                "340|31",         "92|35",       "290|0",   "42|1.5",               "291|0",     "43|2.5",
                "3|Notes",        "341|32",      "44|3.5",  "300|Text",             "342|33",    "174|3",
                "175|13",          "176|4",       "178|6",   "93|-1023410170",       "45|4.5",    "292|1",
                "297|1",          "46|5.5",      "343|34",  "94|-1023410169",       "47|6.5",    "49|7.5",
                "140|8.5",        "293|0",       "141|9.5", "294|0",                "177|9",     "142|10.5",
                "295|1",          "296|1",       "143|11.5"}));
}

TEST(StyleObjects, MultileaderStyleLinetypeChoice) {
  struct Case {
    std::optional<std::uint64_t> own;
    std::uint64_t bylayer;
    std::optional<std::string> written;
  };
  // In order: no own linetype takes the by-layer one; with neither, the group is omitted; an own
  // handle wins over by-layer; and an own handle of 0 counts as none, so 0x14 is written instead
  // of a null reference.
  const Case cases[] = {{std::nullopt, 0x14, "340|14"}, {std::nullopt, 0, std::nullopt}, {0x16, 0x14, "340|16"},
                        {0, 0x14, "340|14"}};
  for (const Case& c : cases) {
    CadDocument doc;
    MLeaderStyle style;
    style.common.handle = 0x51;
    style.leader_line_type = c.own;
    doc.objects.insert(0x51, style);
    const std::vector<std::string> g =
        object_groups(doc, [&c](SectionWriterContext& context) { context.bylayer_linetype = c.bylayer; });
    // Group 340 belongs directly behind the leader colour's 91. Looking at the neighbour checks
    // value and place together: either it is the expected 340, or the line weight's 92 has moved
    // up because 340 was left out.
    const auto colour = std::find_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("91|"); });
    ASSERT_LT(colour + 1, g.end());
    if (c.written) {
      EXPECT_EQ(*(colour + 1), *c.written);
    } else {
      EXPECT_TRUE((colour + 1)->starts_with("92|"));
    }
  }
}

// The values the style record keeps as group-coded items (as a DWG file gave
// them) go out under their groups; without them the new-style defaults do.
TEST(StyleObjects, MultileaderStyleKeptValuesAndDefaults) {
  // Builds a fresh document for each call, so the two checks below cannot influence each other.
  const auto flags_of = [](const MLeaderStyle& style) {
    CadDocument doc;
    doc.objects.insert(0x53, style);
    const std::vector<std::string> g = after_marker(object_groups(doc), "100|AcDbMLeaderStyle");
    std::vector<std::string> picked;
    // Walking the groups on the outside keeps the picks in file order, which is why the expected
    // lists run 172, 297, 293, 294, 295. The bar in each prefix makes it match the full code and
    // not the beginning of a longer one.
    for (const std::string& group : g) {
      for (const char* code : {"172|", "297|", "293|", "294|", "295|"}) {
        if (group.starts_with(code)) picked.push_back(group);
      }
    }
    return picked;
  };
  MLeaderStyle style;
  style.common.handle = 0x53;
  EXPECT_EQ(flags_of(style), (std::vector<std::string>{"172|0", "297|0", "293|1", "294|1", "295|0"}));
  // Every item is the opposite of, or different from, the default checked above, so an ignored
  // item would show up as its default.
  style.extra.items = {{172, std::int16_t{1}},         {297, DataItem::Value(true)}, {293, DataItem::Value(false)},
                       {294, DataItem::Value(false)}, {295, DataItem::Value(true)}};
  EXPECT_EQ(flags_of(style), (std::vector<std::string>{"172|1", "297|1", "293|0", "294|0", "295|1"}));
}

// MLINESTYLE group 70 carries the eight style flags only.
TEST(StyleObjects, MultilineStyleFlagsKeepTheEightStyleBits) {
  CadDocument doc;
  MLineStyle style;
  style.common.handle = 0x54;
  // 0x0773 has eight bits set and equals 1907. The added 0x0004, 0x0008, 0x0080 and 0x0800 lie
  // outside it and must be masked away, leaving exactly 70|1907.
  style.flags = static_cast<std::int16_t>(0x0773 | 0x0004 | 0x0008 | 0x0080 | 0x0800);
  doc.objects.insert(0x54, style);
  const std::vector<std::string> g = after_marker(object_groups(doc), "100|AcDbMlineStyle");
  // Guards the index below. The name's group 2 is written even when the name is empty, so the
  // flags are the second group after the marker.
  ASSERT_GE(g.size(), 2u);
  EXPECT_EQ(g[1], "70|1907");
}

TEST(StyleObjects, MultileaderStyleFieldsReadBack) {
  // A full file is written and read here, so the test starts from new_document() rather than from
  // the bare CadDocument that suffices for a single section.
  CadDocument doc = new_document();
  MLeaderStyle style;
  style.common.handle = 0x5A1;
  style.common.owner = 0;
  // The four switches are set against their defaults. A reader that skipped their groups would
  // return the defaults and fail the checks at the end.
  style.landing_enabled = false;
  style.dogleg_enabled = false;
  style.frame_text = true;
  style.annotative = true;
  style.default_text = "Note";
  style.leader_line_weight = LineWeight::of(50);
  doc.objects.insert(0x5A1, style);
  auto text = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1027), false});
  ASSERT_TRUE(text.ok());
  DxfReadRequest request;
  auto stream = open_dxf_pair_stream(text->bytes);
  ASSERT_TRUE(stream.ok());
  // The stream is moved out of its result and the request is then moved into the reader, so
  // neither may be used again after the call.
  request.stream = std::move(stream).value();
  auto read = read_dxf_document(std::move(request));
  ASSERT_TRUE(read.ok()) << read.error().message();
  // The lookup uses the original handle, so the test also requires that 0x5A1 survives the round
  // trip. The null check must stop the test, because the pointer is dereferenced right after it.
  const MLeaderStyle* back = read->objects.find_as<MLeaderStyle>(0x5A1);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->landing_enabled);
  EXPECT_FALSE(back->dogleg_enabled);
  EXPECT_TRUE(back->frame_text);
  EXPECT_TRUE(back->annotative);
  EXPECT_EQ(back->default_text, "Note");
  EXPECT_EQ(back->leader_line_weight, LineWeight::of(50));
}

TEST(ImageObjects, DefinitionsReactorsAndUnderlays) {
  struct Case {
    const char* what;
    CadObject object;
    std::vector<std::string> expected;
  };
  ImageDefinition image;
  image.common.handle = 0x60;
  image.file_name = "a.png";
  image.size = {4000, 3000};
  image.pixel_size = {1, 1};
  ImageDefinitionReactor reactor;
  reactor.common.handle = 0x61;
  reactor.common.owner = 0x70;
  // A stored version of 0 is ignored and 90|2 is expected. The owner 0x70 appears twice in this
  // record: in the head, and again as the last group after the marker.
  reactor.class_version = 0;
  UnderlayDefinition dgn;
  dgn.common.handle = 0x62;
  // The format selects the record's type name: 2 gives DGNDEFINITION, and the 0 used for the copy
  // below gives PDFDEFINITION. The file name plays no part in that, as the PDF case keeps "m.dgn".
  dgn.format = 2;
  dgn.file_name = "m.dgn";
  dgn.page_name = "Default";
  // Copied after the shared fields are filled in, so handle, file and page are the same. The equal
  // handles do not collide because each case gets its own document.
  UnderlayDefinition unloaded = dgn;
  unloaded.format = 0;
  // Adds extended data behind the last group, 1001|ACAD and 1000|NOLOAD. The loaded definition has
  // no such groups.
  unloaded.not_loaded = true;
  const Case cases[] = {
      {"an image definition", image,
       {"0|IMAGEDEF", "5|60", "330|0", "100|AcDbRasterImageDef", "90|0", "1|a.png", "10|4000.0", "20|3000.0",
        "11|1.0", "21|1.0", "280|1", "281|0"}},
      {"an image reactor is always version 2", reactor,
       {"0|IMAGEDEF_REACTOR", "5|61", "330|70", "100|AcDbRasterImageDefReactor", "90|2", "330|70"}},
      {"a loaded DGN definition", dgn,
       {"0|DGNDEFINITION", "5|62", "330|0", "100|AcDbUnderlayDefinition", "1|m.dgn", "2|Default"}},
      {"a PDF definition that is not loaded", unloaded,
       {"0|PDFDEFINITION", "5|62", "330|0", "100|AcDbUnderlayDefinition", "1|m.dgn", "2|Default", "1001|ACAD",
        "1000|NOLOAD"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    // Taking the key from the record keeps the document's key and the written handle the same for
    // all four cases.
    doc.objects.insert(c.object.handle(), c.object);
    EXPECT_EQ(object_groups(doc), c.expected) << c.what;
  }
}

// The small records of the OBJECTS section, each alone in a document: a group
// lists its members as stored; a dictionary variable gets a reactor block only
// with an owner; a dictionary with a default leaves out entries naming absent
// objects; an xrecord's texts are caret-encoded.
TEST(SmallObjects, GroupVariablesDefaultDictionaryAndXrecordText) {
  struct Case {
    const char* what;
    std::function<void(CadDocument&)> fill;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"group",
       [](CadDocument& doc) {
         Group g;
         g.common = {0x60, 0x5F};
         g.description = "doors";
         g.unnamed = true;
         g.selectable = false;
         // Order and the repeated 0x91 are kept. Neither handle names anything in the document, so
         // group members are not checked for existence the way dictionary entries are.
         g.entities = {0x91, 0x90, 0x91};
         doc.objects.insert(0x60, g);
       },
       {"0|GROUP", "5|60", "330|5F", "100|AcDbGroup", "300|doors", "70|1", "71|0", "340|91", "340|90", "340|91"}},
      {"variable with an owner",
       [](CadDocument& doc) {
         DictionaryVariable v;
         // The braces fill handle and owner; no reactors are stored. The block in the output is
         // derived from the owner, so 5E appears twice, once inside the block and once as the
         // owner itself.
         v.common = {0x61, 0x5E};
         v.schema = 3;
         v.value = "Standard";
         doc.objects.insert(0x61, v);
       },
       {"0|DICTIONARYVAR", "5|61", "102|{ACAD_REACTORS", "330|5E", "102|}", "330|5E", "100|DictionaryVariables",
        "280|3", "1|Standard"}},
      {"variable without an owner",
       [](CadDocument& doc) {
         DictionaryVariable v;
         // With an owner of 0 the reactor block disappears, but the owner's own group is still
         // written as 330|0.
         v.common = {0x61, 0};
         v.value = "1";
         doc.objects.insert(0x61, v);
       },
       {"0|DICTIONARYVAR", "5|61", "330|0", "100|DictionaryVariables", "280|0", "1|1"}},
      {"default dictionary",
       [](CadDocument& doc) {
         DictionaryWithDefault d;
         d.common = {0x62, 0x5D};
         d.cloning = 3;
         // "Gone" points to nothing and is dropped, while B stays ahead of A as stored: entries
         // are sorted neither by name nor by handle. Unlike a plain dictionary, this record has no
         // group 280 in front of 281.
         d.entries = {{"Gone", 0x77}, {"B", 0x64}, {"A", 0x63}};
         d.default_entry = 0x63;
         doc.objects.insert(0x62, d);
         // Both targets must exist or their entries would be dropped too. Being objects of the
         // same document, they are written as well, which is why the expected list continues with
         // two DICTIONARYVAR records.
         for (std::uint64_t h : {0x63u, 0x64u}) {
           DictionaryVariable v;
           v.common = {h, 0};
           doc.objects.insert(h, v);
         }
       },
       {"0|ACDBDICTIONARYWDFLT", "5|62", "330|5D", "100|AcDbDictionary", "281|3", "3|B", "350|64", "3|A", "350|63",
        "100|AcDbDictionaryWithDefault", "340|63", "0|DICTIONARYVAR", "5|63", "330|0", "100|DictionaryVariables",
        "280|0", "1|", "0|DICTIONARYVAR", "5|64", "330|0", "100|DictionaryVariables", "280|0", "1|"}},
      {"xrecord text",
       [](CadDocument& doc) {
         XRecord x;
         x.common.handle = 0x65;
         x.common.owner = 0x5C;
         // A caret becomes "^ " and the control characters CR, LF and tab become ^M, ^J and ^I.
         // Since DXF puts each code and value on a line of its own, a raw line break would split
         // the value and throw the following pairs out of step. The negative code -3 passes
         // through unchanged.
         x.items = {{1, std::string("a^b\r\nc\t")}, {-3, std::string("neg")}, {40, 1.5}};
         doc.objects.insert(0x65, x);
       },
       {"0|XRECORD", "5|65", "330|5C", "100|AcDbXrecord", "280|1", "1|a^ b^M^Jc^I", "-3|neg", "40|1.5"}},
      // Every value kind once, each with a value of its own, after a head
      // with reactors and an extension dictionary and a cloning flag of 0.
      {"xrecord of every value kind",
       [](CadDocument& doc) {
         XRecord x;
         // Filled in the order handle, owner, reactors, extension dictionary. No exported set is
         // given, so both blocks are written although none of these handles names an object here.
         x.common = {0x66, 0x5B, {0x5A, 0x59}, 0x58};
         x.record_flag = 0;
         // Several values need their full width: 70000 does not fit 16 bits, and 5000000000 does
         // not fit 32. The vector spreads over 10, 20 and 30, the handle is written in
         // hexadecimal, and the bytes are joined as AB01 with the leading zero of 01 kept.
         x.items = {{1, std::string("s")},          {40, 1.5},
                    {70, std::int16_t{-2}},         {90, std::int32_t{70000}},
                    {160, std::int64_t{5000000000}}, {280, std::uint8_t{9}},
                    {290, true},                    {330, HandleValue{0x99}},
                    {10, Vector3{1, 2, 3}},         {310, std::vector<std::uint8_t>{0xAB, 0x01}}};
         doc.objects.insert(0x66, x);
       },
       {"0|XRECORD", "5|66", "102|{ACAD_REACTORS", "330|5A", "330|59", "102|}", "102|{ACAD_XDICTIONARY", "360|58",
        "102|}", "330|5B", "100|AcDbXrecord", "280|0", "1|s", "40|1.5", "70|-2", "90|70000", "160|5000000000",
        "280|9", "290|1", "330|99", "10|1.0", "20|2.0", "30|3.0", "310|AB01"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    c.fill(doc);
    EXPECT_EQ(object_groups(doc), c.expected) << c.what;
  }
}

TEST(PlaceholderObject, OwnerReactorAndMarkerBeforeAC1015) {
  struct Case {
    DwgVersion version;
    std::uint64_t owner;
    std::vector<std::string> expected;
  };
  // The marker 100|AcDbPlaceHolder is expected for AC1012 and AC1014 and is gone at AC1015. The
  // reactor block repeats the owner in every case, even an owner of 0, where a dictionary variable
  // would have no block.
  const Case cases[] = {
      {DwgVersion::AC1012, 0x30,
       {"0|ACDBPLACEHOLDER", "5|63", "102|{ACAD_REACTORS", "330|30", "102|}", "330|30", "100|AcDbPlaceHolder"}},
      {DwgVersion::AC1014, 0, {"0|ACDBPLACEHOLDER", "5|63", "102|{ACAD_REACTORS", "330|0", "102|}", "330|0",
                               "100|AcDbPlaceHolder"}},
      {DwgVersion::AC1015, 0x30, {"0|ACDBPLACEHOLDER", "5|63", "102|{ACAD_REACTORS", "330|30", "102|}", "330|30"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    PlaceHolder placeholder;
    placeholder.common.handle = 0x63;
    placeholder.common.owner = c.owner;
    doc.objects.insert(0x63, placeholder);
    // The version is set on the context, because the section writer is called directly here and
    // not through a document request.
    EXPECT_EQ(object_groups(doc, [&c](SectionWriterContext& context) { context.version = c.version; }), c.expected)
        << static_cast<int>(c.version);
  }
}

TEST(RegisteredClassObject, RawDataTravelsInAProxyAndReadsBack) {
  CadDocument doc = new_document();
  CustomObject object;
  object.common.handle = 0x5B0;
  object.class_name = "ACMYCLASS";
  // The items mix a subclass marker, an integer and a text, so that the comparison after reading
  // covers order, group codes and value types alike.
  object.items = {DataItem{100, std::string("AcDbMine")}, DataItem{90, std::int32_t{7}},
                  DataItem{1, std::string("text")}};
  object.raw_data = {1, 2, 3, 4};
  // References of the record, in order, after the owner's 330.
  object.common.owner = doc.header.named_objects_dictionary_handle;
  // The list includes the object's own handle, and 0x5A1, for which this test inserts nothing. The
  // read-back must return the same three in the same order, and must not count the owner among
  // them.
  object.references = {doc.header.named_objects_dictionary_handle, 0x5B0, 0x5A1};
  doc.objects.insert(0x5B0, object);
  auto text = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1027), false});
  ASSERT_TRUE(text.ok());
  // Rules out a record written under the class name itself. The handle is part of the search text
  // because the name alone may legitimately occur elsewhere in the file. The code 5 is padded to
  // three columns and lines end in CR LF, so the pattern must match that layout.
  EXPECT_EQ(text->bytes.find("ACMYCLASS\r\n  5\r\n5B0"), std::string::npos);
  DxfReadRequest request;
  auto stream = open_dxf_pair_stream(text->bytes);
  ASSERT_TRUE(stream.ok());
  request.stream = std::move(stream).value();
  auto read = read_dxf_document(std::move(request));
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CustomObject* back = read->objects.find_as<CustomObject>(0x5B0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->class_name, "ACMYCLASS");
  EXPECT_EQ(back->items, object.items);
  EXPECT_EQ(back->raw_data, object.raw_data);
  EXPECT_EQ(back->common.owner, object.common.owner);
  EXPECT_EQ(back->references, object.references);
}

// SCALE: the fixed 70 0, then name, paper units, drawing units and the
// unit-scale flag, each from its own field.
TEST(StyleObjects, ScaleEveryFieldInOrder) {
  // Both values of the flag are run, so a writer that put out a constant 290 would fail one of the
  // two passes.
  for (const bool unit : {true, false}) {
    CadDocument doc;
    Scale scale;
    scale.common.handle = 0x57;
    scale.common.owner = 0x19;
    scale.name = "1:4";
    scale.paper_units = 2.5;
    scale.drawing_units = 10.0;
    scale.unit_scale = unit;
    doc.objects.insert(0x57, scale);
    EXPECT_EQ(object_groups(doc),
              (std::vector<std::string>{"0|SCALE", "5|57", "330|19", "100|AcDbScale", "70|0", "300|1:4", "140|2.5",
                                        "141|10.0", unit ? "290|1" : "290|0"}));
  }
}

TEST(StyleObjects, ColourBookColours) {
  struct Case {
    CadColor color;
    std::string book;
    std::string name;
    std::vector<std::string> expected;
  };
  // The 420 value packs the components: 1 * 65536 + 2 * 256 + 3 = 66051. In group 430 a "$"
  // follows the book name even if the colour name is empty, giving "Book$"; without a book the
  // name stands alone, and with neither the group is omitted.
  const Case cases[] = {
      {CadColor::index(5), "", "", {"62|5"}},
      {CadColor::rgb(1, 2, 3), "Book", "Red", {"62|" , "420|66051", "430|Book$Red"}},
      {CadColor::index(5), "Book", "", {"62|5", "430|Book$"}},
      {CadColor::index(5), "", "Red", {"62|5", "430|Red"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    DbColor colour;
    colour.common.handle = 0x52;
    colour.color = c.color;
    colour.book_name = c.book;
    colour.color_name = c.name;
    doc.objects.insert(0x52, colour);
    std::vector<std::string> g = after_marker(object_groups(doc), "100|AcDbColor");
    // Must hold before the first element is touched. As no expected list is empty, equal sizes
    // also guarantee that g[0] exists.
    ASSERT_EQ(g.size(), c.expected.size());
    // A true colour's 62 carries its nearest palette index.
    if (c.color.is_rgb()) g[0] = "62|";
    EXPECT_EQ(g, c.expected);
  }
}

}  // namespace
}  // namespace kestrand
