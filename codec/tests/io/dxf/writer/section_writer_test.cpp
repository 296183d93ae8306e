/*
 * Checks the DXF writer from single entities up to whole documents by comparing the groups it
 * emits, split into "code|value" strings, with expected lists. Most tests put a
 * SectionWriterContext over a TextWriter, run prepare_dxf_export where a section relies on its
 * results, call one write function and look at the output. The context carries state from call to
 * call: the release, the next handle and its limit, the exported handles, loft references and
 * queued ACDS records. The pre-pass therefore has to come before the sections that read it. The
 * later tests cover write_dxf_document, streaming to a sink, and the repairs made through an
 * ExportView, which copies the document only when something changes.
 */
#include "io/dxf/writer/section_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "vorn/base/text.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using writer_test::groups_of;
using writer_test::has_group;

// Compares raw text instead of split groups, so it also pins the layout that groups_of drops:
// codes right-aligned to three characters, a CRLF after each code and each value, and whole reals
// written with one decimal, as in "1.0".
TEST(EntityWriter, LineWithCommonGroups) {
  Fixture f;
  Line line;
  line.common.handle = 0x2A;
  line.common.layer = "Walls";
  line.start = {1.0, 2.0, 0.0};
  line.end = {3.5, 4.0, 0.0};
  // The last argument is the owner handle. It comes out as 330 "1F", in uppercase hex without a
  // prefix, right after the entity's own handle in group 5.
  ASSERT_TRUE(write_entity_with_xdata(f.context, CadEntity(line), 0x1F).ok());
  EXPECT_EQ(f.writer.output(),
            "  0\r\nLINE\r\n  5\r\n2A\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nWalls\r\n100\r\nAcDbLine\r\n"
            " 10\r\n1.0\r\n 20\r\n2.0\r\n 30\r\n0.0\r\n 11\r\n3.5\r\n 21\r\n4.0\r\n 31\r\n0.0\r\n");
}

// Angles are held in radians and written in degrees, so pi / 2 becomes 51 "90.0". The arc's groups
// are compared as a whole list, which also shows that an untilted normal adds nothing.
TEST(EntityWriter, ArcAnglesInDegreesAndExtrusionOnlyWhenTilted) {
  Fixture f;
  Arc arc;
  arc.common.handle = 0x30;
  arc.start_angle = 0.0;
  arc.end_angle = M_PI / 2;
  // Negative zero compares equal to 0.0, so it counts as no thickness and the expected list has no
  // group for it. A test of the bits would let it through.
  arc.thickness = -0.0;
  ASSERT_TRUE(write_entity(f.context, CadEntity(arc), 0x1F).ok());
  const std::vector<std::string> expected = {"0|ARC",     "5|30",         "330|1F",  "100|AcDbEntity", "8|0",
                                             "100|AcDbCircle", "10|0.0",  "20|0.0",  "30|0.0",         "40|1.0",
                                             "100|AcDbArc",    "50|0.0",  "51|90.0"};
  EXPECT_EQ(f.groups(), expected);

  Fixture tilted;
  Circle circle;
  // The z component is off by only 1e-7, yet the three normal groups must appear: the comparison
  // with (0, 0, 1) has no tolerance as wide as that.
  circle.normal = {0.0, 0.0, 1.0000001};
  ASSERT_TRUE(write_entity(tilted.context, CadEntity(circle), 0).ok());
  const std::vector<std::string> groups = tilted.groups();
  // The normal is written last, so 210 sits third from the end and 230 closes the entity.
  EXPECT_EQ(groups[groups.size() - 3], "210|0.0");
  EXPECT_EQ(groups.back(), "230|1.0000001");
}

// A light's cone angles are written as stored, the way the DXF reader keeps
// them (45 read is 45 written, with no unit change).
TEST(EntityWriter, LightConeAnglesAsStored) {
  Fixture f;
  Light light;
  light.common.handle = 0x31;
  light.hotspot_angle = 45.0;
  light.falloff_angle = 90.0;
  ASSERT_TRUE(write_entity(f.context, CadEntity(light), 0x1F).ok());
  const std::vector<std::string> groups = f.groups();
  // Returns the value of the first group with this code. The "|" in the prefix keeps "5" from
  // matching "50|...", and the word "missing" turns an absent group into a readable mismatch.
  const auto value_of = [&](const std::string& code) {
    for (const std::string& g : groups) {
      if (g.starts_with(code + "|")) return g.substr(code.size() + 1);
    }
    return std::string("missing");
  };
  EXPECT_EQ(value_of("50"), "45.0");
  EXPECT_EQ(value_of("51"), "90.0");
}

// Writes one set of common data for three releases and looks at which groups come and go. The data
// is changed between the runs, so their order matters: the proxy graphics go before the AC1015 run
// and the reactors before the AC1024 run.
TEST(CommonEntityGroups, ConditionsAndReleaseGates) {
  CadEntityCommon common;
  common.handle = 0x40;
  common.linetype = "ByLayer";
  common.color = CadColor::rgb(10, 20, 30);
  // A scale this close to 1 counts as 1, so no 48 group is expected. The comparison needs a
  // tolerance here, unlike the one for the normal of a tilted circle.
  common.linetype_scale = 1.0 + 1e-13;
  common.transparency = CadTransparency::value(0);
  common.set_full_visual_style(0x50);
  common.set_face_visual_style(0x51);
  common.set_edge_visual_style(0x52);
  common.reactors = {0x60, 0x61};
  common.set_proxy_graphics(std::vector<std::uint8_t>(300, 1));

  Fixture r2004(DwgVersion::AC1018);
  // Only 0x61 is in the exported set, so reactor 0x60 is dropped and the ACAD_REACTORS braces hold
  // a single 330.
  r2004.context.exported_handles = {0x61};
  write_common_entity_groups(r2004.context, common, 0x99);
  std::vector<std::string> g = r2004.groups();
  // A true colour goes out twice: as the nearest palette number in 62 and, where the release has
  // it, as the exact value in 420.
  const std::int16_t nearest = cad_color_to_number(common.color);
  // Owner 0x99 is not exported and there is no model space record: written as given.
  EXPECT_EQ(g[1], "330|99");
  EXPECT_EQ(g[2], "102|{ACAD_REACTORS");
  EXPECT_EQ(g[3], "330|61");
  EXPECT_EQ(g[4], "102|}");
  EXPECT_EQ(g[7], "92|300");
  // Proxy graphics are cut into pieces of 127 bytes. The 300 bytes make 127 + 127 + 46, that is
  // 254, 254 and 92 hex digits, each after the four characters of "310|".
  EXPECT_EQ(g[8].size(), 4 + 254u);
  EXPECT_EQ(g[10].size(), 4 + 92u);
  EXPECT_EQ(g[11], "62|" + std::to_string(nearest));
  // The three channels are packed with red highest: 10 * 65536 + 20 * 256 + 30 = 660510.
  EXPECT_EQ(g[12], "420|" + std::to_string(10 * 65536 + 20 * 256 + 30));
  // A transparency of 0 goes out as 255 in the low byte, fully opaque, on top of the flag 33554432
  // (0x02000000). Writing the stored 0 as it stands would make the entity invisible.
  EXPECT_EQ(g[13], "440|" + std::to_string(33554432 + 255));
  EXPECT_EQ(g.size(), 14u);  // no 6, no 48, no 348 before AC1024

  Fixture r2000(DwgVersion::AC1015);
  r2000.context.model_space_record = 0x1F;
  // Neither the owner 0x99 nor the two reactors are in this set. The owner therefore falls back to
  // the model space record, and the ACAD_REACTORS block disappears altogether instead of being
  // left empty.
  r2000.context.exported_handles = {0x1F};
  common.set_proxy_graphics(std::nullopt);
  write_common_entity_groups(r2000.context, common, 0x99);
  g = r2000.groups();
  EXPECT_EQ(g[1], "330|1F");  // owner replaced by *Model_Space
  EXPECT_EQ(g[4], "62|" + std::to_string(nearest));
  EXPECT_EQ(g.size(), 5u);  // no reactors, no 420, no 440

  Fixture r2010(DwgVersion::AC1024);
  common.reactors.clear();
  write_common_entity_groups(r2010.context, common, 0);
  g = r2010.groups();
  // The full, face and edge visual styles share the code 348 and differ only in their handles, so
  // the test counts the three handles and leaves their order open.
  EXPECT_EQ(std::count(g.begin(), g.end(), "348|50") + std::count(g.begin(), g.end(), "348|51") +
                std::count(g.begin(), g.end(), "348|52"),
            3);
}

// The second attribute and the SEQEND have no handle, so they draw 0x100 and 0x101 from the
// context's counter, which ends at 0x102. The first attribute has 0x71 and keeps it, without using
// up a number.
TEST(EntityWriter, InsertAttributesTakeHandlesFromTheCounter) {
  Fixture f;
  Insert insert = Insert::make("DOOR", {Attrib::make("A", "1"), Attrib::make("B", "2")}, {0, 0, 0});
  insert.common.handle = 0x70;
  insert.attributes[0].common.handle = 0x71;
  // Two columns are enough to turn the reference into an AcDbMInsertBlock. The column count goes
  // out as 70 "2", while the row count of 1 is the default and gets no 71 group.
  insert.column_count = 2;
  ASSERT_TRUE(write_entity_with_xdata(f.context, CadEntity(insert), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  EXPECT_NE(std::find(g.begin(), g.end(), "100|AcDbMInsertBlock"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), "70|2"), g.end());
  EXPECT_EQ(std::find(g.begin(), g.end(), "71|1"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), "5|71"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), "5|100"), g.end());  // second attribute
  const auto seqend = std::find(g.begin(), g.end(), "0|SEQEND");
  ASSERT_NE(seqend, g.end());
  EXPECT_EQ(*(seqend + 1), "5|101");
  // The SEQEND belongs to the INSERT, so its owner is 0x70 and not the 0x1F that was passed for
  // the INSERT itself.
  EXPECT_EQ(*(seqend + 2), "330|70");
  // Nothing may follow the SEQEND's common groups. Extended data or further groups here would be
  // read as part of the SEQEND.
  EXPECT_EQ(std::vector<std::string>(seqend + 3, g.end()), (std::vector<std::string>{"100|AcDbEntity", "8|0"}));
  // 66 follows the marker of a reference with attributes.
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbMInsertBlock");
  // The element after the marker must exist before it is read. This check fails as well when the
  // marker itself is not found.
  ASSERT_LT(marker + 1, g.end());
  EXPECT_EQ(*(marker + 1), "66|1");
  EXPECT_EQ(f.context.next_handle, 0x102u);
}

// The same polyline is written for AC1015, where it fits a LWPOLYLINE, and for AC1014, where it
// has to be a POLYLINE with a VERTEX run. The place of the extended data differs between the two
// forms.
TEST(EntityWriter, Polyline2DBecomesLightweightWhenItCan) {
  Polyline2D polyline;
  polyline.common.handle = 0x80;
  polyline.flags = 1;
  polyline.start_width = 0.5;
  // The vertices get a position and no width, so the polyline's start width of 0.5 has to show up
  // as a group 40 at each of the three.
  for (int i = 0; i < 3; ++i) polyline.vertices.push_back(Vertex2D{{double(i), 0, 0}});
  polyline.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));

  Fixture r2000(DwgVersion::AC1015);
  ASSERT_TRUE(write_entity_with_xdata(r2000.context, CadEntity(polyline), 0).ok());
  std::vector<std::string> g = r2000.groups();
  EXPECT_EQ(g[0], "0|LWPOLYLINE");
  EXPECT_EQ(std::count(g.begin(), g.end(), "40|0.5"), 3);
  // A LWPOLYLINE is a single record, so its extended data simply closes it.
  EXPECT_EQ(g[g.size() - 2], "1001|APP");
  EXPECT_EQ(g.back(), "1070|7");

  Fixture r14(DwgVersion::AC1014);
  ASSERT_TRUE(write_entity_with_xdata(r14.context, CadEntity(polyline), 0).ok());
  g = r14.groups();
  EXPECT_EQ(g[0], "0|POLYLINE");
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|VERTEX"), 3);
  const auto xdata = std::find(g.begin(), g.end(), "1001|APP");
  const auto vertex = std::find(g.begin(), g.end(), "0|VERTEX");
  // In the heavy form the extended data has to come before the first VERTEX. A reader gives 1001
  // groups to the record they stand in, so after the run they would belong to the SEQEND.
  EXPECT_LT(xdata, vertex);
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|SEQEND"), 1);
  // The entity writer has already placed the record before the vertices, and the wrapper must not
  // add it a second time at the end.
  EXPECT_EQ(std::count(g.begin(), g.end(), "1001|APP"), 1);
}

// The kinds that place their extended data themselves (before their VERTEX
// or ATTRIB run, or inside the attribute record) get none from the caller,
// and every other kind gets it from the caller: each writes it exactly once.
TEST(EntityWriter, ExtendedDataWrittenOnceWhoeverPlacesIt) {
  // The lambda runs on the spot, which lets the shared extended data be const while it is still
  // built with push_record.
  const ExtendedData xdata = [] {
    ExtendedData data;
    data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
    return data;
  }();
  // Takes a kind by its concrete type, because the common data is set directly on the struct, and
  // wraps it in a CadEntity only afterwards.
  const auto with_xdata = [&xdata]<class T>(T entity) {
    entity.common.extended_data = xdata;
    return CadEntity(std::move(entity));
  };
  // With an attribute the INSERT is followed by an ATTRIB run and places its extended data itself.
  // Without one it is a lone record, so both forms are in the list.
  Insert insert_with_attribute;
  insert_with_attribute.attributes.push_back(Attrib{});
  const std::vector<std::pair<const char*, CadEntity>> cases = {
      {"POINT", with_xdata(Point{})},
      {"INSERT", with_xdata(Insert{})},
      {"INSERT with an attribute", with_xdata(insert_with_attribute)},
      {"ATTRIB", with_xdata(Attrib{})},
      {"POLYLINE of points", with_xdata(Polyline{})},
      {"3D POLYLINE", with_xdata(Polyline3D{})},
      {"polyface mesh", with_xdata(PolyfaceMesh{})},
      {"polygon mesh", with_xdata(PolygonMesh{})},
  };
  for (const auto& [what, entity] : cases) {
    Fixture f;
    ASSERT_TRUE(write_entity_with_xdata(f.context, entity, 0x1F).ok()) << what;
    const std::vector<std::string> g = f.groups();
    // A count of 0 means that the entity and its caller each left the extended data to the other;
    // 2 means that both wrote it.
    EXPECT_EQ(std::count(g.begin(), g.end(), "1001|APP"), 1) << what;
  }
}

// An entity whose groups fail half-way returns that error, and the caller then
// adds no extended data after it: the output ends where the entity stopped.
TEST(EntityWriter, FailedEntityGetsNoTrailingExtendedData) {
  ExtendedEntity entity;
  // Group 70 holds an integer in binary DXF, so its text has to be converted and the write fails
  // there. By then group 100 is out, and group 40 is not reached.
  entity.payload = ExtendedFormat{std::nullopt, {{100, "AcDbFormat"}, {70, "not a number"}, {40, "1.5"}}};
  entity.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  // Plain write_entity gives the reference: its error message and its partial output are what the
  // call with extended data has to reproduce, byte for byte.
  BinaryWriter alone;
  SectionWriterContext alone_context{alone, 0x100, 0x200};
  const CadResult<void> plain = write_entity(alone_context, CadEntity(entity), 0x1F);
  ASSERT_FALSE(plain.ok());
  BinaryWriter binary;
  SectionWriterContext context{binary, 0x100, 0x200};
  const CadResult<void> result = write_entity_with_xdata(context, CadEntity(entity), 0x1F);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(), plain.error().message());
  EXPECT_EQ(binary.output(), alone.output());
  // The byte comparison covers this already; searching for the application name states directly
  // what must not be there.
  EXPECT_EQ(binary.output().find("APP"), std::string::npos);
}

// Every piece but the last goes out under group 3 and the last one under group 1, so a text of up
// to 250 bytes is a lone group 1. The limit counts bytes, and the cut moves back when it would
// fall inside a UTF-8 character.
TEST(LongText, PiecesOf250BytesNeverSplitACharacter) {
  const auto pieces = [](const std::string& text) {
    TextWriter w;
    write_long_text(w, text);
    return groups_of(w.output());
  };
  EXPECT_EQ(pieces(std::string(250, 'a')).size(), 1u);
  // One byte over the limit is enough for a second piece: 250 letters under 3 and the remaining
  // one under 1.
  std::vector<std::string> g = pieces(std::string(251, 'a'));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], "3|" + std::string(250, 'a'));
  EXPECT_EQ(g[1], "1|a");
  // A two-byte character at bytes 250 and 251 (index 249 and 250) opens the next piece.
  g = pieces(std::string(249, 'a') + "\xC3\xA9" + "b");
  EXPECT_EQ(g[0], "3|" + std::string(249, 'a'));
  EXPECT_EQ(g[1], "1|\xC3\xA9" "b");
  // A three-byte and a four-byte character over the cut: the piece ends before their first byte.
  g = pieces(std::string(248, 'a') + "\xE2\x82\xAC" "b");
  // The three bytes stand at index 248 to 250, so a cut at 250 would strand the last one, and it
  // moves back by two to 248. In the four-byte case below it moves back by three to 247.
  EXPECT_EQ(g, (std::vector<std::string>{"3|" + std::string(248, 'a'), "1|\xE2\x82\xAC" "b"}));
  g = pieces(std::string(247, 'a') + "\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(g, (std::vector<std::string>{"3|" + std::string(247, 'a'), "1|\xF0\x9F\x98\x80" "b"}));
  // A CR LF pair is one line break and gives one "\P".
  EXPECT_EQ(pieces("A\r\nB")[0], "1|A\\PB");
  // The first CR stands alone and the second pairs with the LF, which makes two breaks. In the
  // next case LF comes before CR, which is no pair, so that is two breaks as well.
  EXPECT_EQ(pieces("\r\r\n")[0], "1|\\P\\P");
  EXPECT_EQ(pieces("\n\r")[0], "1|\\P\\P");
  // Line breaks become "\P" before the text is cut, so a code may be split
  // between two pieces.
  g = pieces(std::string(249, 'a') + "\rb");
  // The 249 letters and the backslash fill the 250 bytes exactly, which leaves "Pb" for the last
  // piece. Joining the pieces again restores the "\P".
  EXPECT_EQ(g, (std::vector<std::string>{"3|" + std::string(249, 'a') + "\\", "1|Pb"}));
  g = pieces(std::string(500, 'a'));
  // A length that is a whole multiple of the limit ends with a full piece under group 1, not with
  // an empty one after it.
  EXPECT_EQ(g, (std::vector<std::string>{"3|" + std::string(250, 'a'), "1|" + std::string(250, 'a')}));
  // An empty text still writes its group 1, so the value is there for a reader as an empty string.
  EXPECT_EQ(pieces("")[0], "1|");
  // Bytes that are no UTF-8 at all are cut at the limit, so the write ends.
  g = pieces(std::string(600, '\x80'));
  // 0x80 is a UTF-8 continuation byte, so moving back would never meet the start of a character
  // and would leave an empty piece again and again. Cutting at the limit gives 250, 250 and 100
  // bytes; the sizes below include the two characters of the code and the bar.
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].size(), 2 + 250u);
  EXPECT_EQ(g[2].size(), 2 + 100u);
}

// The block of a held MTEXT record: the normal only when tilted, the stored x
// axis only when its angle is the rotation bit for bit, widths only when
// positive, and the rotation in degrees.
TEST(EmbeddedMText, OptionalGroupsOfAHeldRecord) {
  // Writes the block for a held record and returns what follows its style name, which is where the
  // optional groups stand. The arguments after the record describe the attribute; the record wins
  // over them, as the tilted normal and the rotation in the first result show.
  const auto tail = [](const MText& m) {
    TextWriter w;
    write_embedded_mtext(w, 2, {0, 0, 0}, &m, "unused", 0.0, 1.0, {0, 0, 0}, {0, 0, 1}, "Standard");
    const std::vector<std::string> g = groups_of(w.output());
    const auto style = std::find(g.begin(), g.end(), "7|" + m.style_name);
    return std::vector<std::string>(style + 1, g.end());
  };
  MText m = MText::make("x", {0, 0, 0});
  m.style_name = "Notes";
  m.rotation = M_PI / 2;
  m.normal = {0, 1, 0};
  m.horizontal_width = 5.0;
  // NaN fails the test for a positive size, so the height adds no group to the list below, while
  // the width of 5.0 gives its 42.
  m.vertical_height = std::nan("");
  m.line_spacing_style = 2;
  m.line_spacing_factor = 1.5;
  // atan2(2, 0) is the rotation exactly, so the stored vector itself is written.
  m.x_axis_direction = Vector3{0, 2, 0};
  // The axis goes out as stored, (0, 2, 0), and is not scaled to unit length. The rotation still
  // follows in degrees, although the axis already implies it.
  EXPECT_EQ(tail(m), (std::vector<std::string>{"210|0.0", "220|1.0", "230|0.0", "11|0.0", "21|2.0", "31|0.0",
                                                "42|5.0", "50|90.0", "73|2", "44|1.5"}));
  // A stored vector at another angle gives way to the rotation's own direction.
  m.x_axis_direction = Vector3{1, 0, 0};
  const std::vector<std::string> turned = tail(m);
  ASSERT_GE(turned.size(), 6u);
  // Index 4 comes after the three normal groups and the 11. The stored axis (1, 0, 0) would give
  // 21 "0.0"; the rotation of pi / 2 gives its sine, which is exactly 1.0 in double precision.
  EXPECT_EQ(turned[4], "21|1.0");
  // A NaN normal component counts as tilted; a NaN rotation counts as turned.
  m.normal = {0, 0, std::nan("")};
  m.rotation = std::nan("");
  m.horizontal_width = 0.0;
  const std::vector<std::string> odd = tail(m);
  ASSERT_GE(odd.size(), 3u);
  EXPECT_EQ(odd[0], "210|0.0");
  // The value of the 50 group is left open, because only its presence follows from the rule that a
  // NaN rotation counts as turned.
  EXPECT_EQ(std::count_if(odd.begin(), odd.end(), [](const std::string& s) { return s.starts_with("50|"); }), 1);
  EXPECT_EQ(std::count_if(odd.begin(), odd.end(), [](const std::string& s) { return s.starts_with("42|"); }), 0);

  // Without a record the block is built from the attribute: its rotation gives
  // the x axis (cos r, sin r, 0) and group 50, its normal the 210 groups.
  TextWriter w;
  write_embedded_mtext(w, 4, {0, 0, 0}, nullptr, "own", M_PI / 2, 2.5, {1, 2, 0}, {0, 1, 0}, "Notes");
  const std::vector<std::string> g = groups_of(w.output());
  const auto style = std::find(g.begin(), g.end(), "7|Notes");
  ASSERT_EQ(std::vector<std::string>(g.begin(), g.begin() + 2), (std::vector<std::string>{"71|4", "72|0"}));
  // The style name and nine groups after it: three for the normal, three for the x axis, then 50,
  // 73 and 44.
  ASSERT_EQ(g.end() - style, 10);
  EXPECT_EQ(std::vector<std::string>(style + 1, style + 4), (std::vector<std::string>{"210|0.0", "220|1.0", "230|0.0"}));
  // The cosine of pi / 2 is about 6.1e-17 in double precision and not 0, so only the code of this
  // group is compared.
  EXPECT_TRUE(style[4].starts_with("11|")) << style[4];
  EXPECT_EQ(style[5], "21|1.0");
  EXPECT_EQ(std::vector<std::string>(style + 6, g.end()), (std::vector<std::string>{"31|0.0", "50|90.0", "73|1", "44|1.0"}));
  // The search ends at the style name, so getting that position back means "not found". The height
  // and the insertion point have to come before the style.
  EXPECT_NE(std::find(g.begin(), style, "40|2.5"), style);
  EXPECT_NE(std::find(g.begin(), style, "10|1.0"), style);
}

// Covers a second layout block and an anonymous block next to the standard ones: how viewports
// without a number get one, and which flags and common groups their BLOCK records carry.
TEST(BlocksSection, FramesAndViewportNumbers) {
  CadDocument doc = new_document();
  BlockRecord& paper0 = *doc.block_records.get_mut("*Paper_Space");
  (void)paper0;
  BlockRecord layout = BlockRecord::named("*Paper_Space0");
  layout.handle = 0x300;
  layout.block_entity = 0x301;
  layout.end_block_entity = 0x302;
  ASSERT_TRUE(doc.block_records.add(layout).ok());
  // Viewports with id 0 are numbered during the write and get 1, 3 and 4. The second keeps its
  // stored 2, gets no entry in viewport_ids, and its number is not handed out again.
  std::vector<std::int16_t> ids = {0, 2, 0, 0};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Viewport viewport;
    viewport.common.handle = 0x310 + i;
    viewport.common.owner_handle = 0x300;
    viewport.viewport_id = ids[i];
    ASSERT_TRUE(doc.add_entity(CadEntity(viewport)).ok());
  }
  BlockRecord anonymous = BlockRecord::named("*U12");
  anonymous.handle = 0x320;
  ASSERT_TRUE(doc.block_records.add(anonymous).ok());

  TextWriter writer;
  SectionWriterContext context(writer, 0x400, 0x500);
  // The pre-pass fills the exported handle set that the owner groups of the BLOCKS section depend
  // on, so it has to run first.
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_blocks_section(context, doc).ok());
  EXPECT_EQ(context.viewport_ids.at(0x310), 1);
  EXPECT_EQ(context.viewport_ids.count(0x311), 0u);
  EXPECT_EQ(context.viewport_ids.at(0x312), 3);
  EXPECT_EQ(context.viewport_ids.at(0x313), 4);
  const std::vector<std::string> g = groups_of(writer.output());
  // The viewports of *Paper_Space0 are written in BLOCKS with 67 = 1.
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|VIEWPORT"), 4);
  // The four viewports and the BLOCK and ENDBLK of the active paper space make six. Other frames
  // may carry the flag too, so this is a lower bound.
  EXPECT_GE(std::count(g.begin(), g.end(), "67|1"), 4 + 2);
  // The BLOCK of *U12 gets the anonymous bit, with 8 "0" written twice.
  const auto u12 = std::find(g.begin(), g.end(), "2|*U12");
  ASSERT_NE(u12, g.end());
  EXPECT_EQ(*(u12 + 1), "70|1");
  // Going back from the name stand the AcDbBlockBegin marker and then the two layer groups.
  EXPECT_EQ(*(u12 - 2), "8|0");
  EXPECT_EQ(*(u12 - 3), "8|0");
  // The model and paper spaces start with "*" but are not anonymous blocks.
  for (const std::string name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
    const auto block = std::find(g.begin(), g.end(), "2|" + name);
    ASSERT_NE(block, g.end()) << name;
    EXPECT_EQ(*(block + 1), "70|0") << name;
  }
}

// The groups of one block record, from its BLOCK group to the end of its ENDBLK.
std::vector<std::string> block_frame(const std::vector<std::string>& g, const std::string& name) {
  // The name stands inside the BLOCK record, so the search finds the name first and then walks
  // back to the "0|BLOCK" that opens it. The groups must come from a BLOCKS section alone; in a
  // whole document the first match would be the BLOCK_RECORD entry in the tables.
  auto begin = std::find(g.begin(), g.end(), "2|" + name);
  if (begin == g.end()) return {};
  while (begin != g.begin() && *begin != "0|BLOCK") --begin;
  // The AcDbBlockEnd marker closes an ENDBLK, so it is kept as the last group of the frame. A
  // missing marker gives an empty result, just as an unknown name does.
  const auto end = std::find(begin, g.end(), "100|AcDbBlockEnd");
  return end == g.end() ? std::vector<std::string>{} : std::vector<std::string>(begin, end + 1);
}

// Each switch of a block record sets its own bit of the BLOCK's 70 group
// (2 attributes, 4 external reference, 8 overlay, 16 dependent on one); a
// description goes out in group 4 after the path.
TEST(BlocksSection, EachBlockSwitchSetsItsOwnBit) {
  // Each case sets its switches on a fresh record through a function pointer, to which a lambda
  // without captures converts. The expected value is the sum of the bits: 4 + 8 = 12 for an
  // overlay, and 2 + 4 + 8 + 16 = 30 for the case that sets them all.
  const struct {
    const char* name;
    void (*set)(BlockRecord&);
    const char* flags;
  } cases[] = {
      {"ATTRS", [](BlockRecord& r) { r.has_attributes = true; }, "70|2"},
      {"OVERLAY", [](BlockRecord& r) { r.is_xref = r.is_overlay = true; }, "70|12"},
      {"PLAN|DOOR", [](BlockRecord& r) { r.xref_dependent = true; }, "70|16"},
      {"EVERY", [](BlockRecord& r) { r.has_attributes = r.is_xref = r.is_overlay = r.xref_dependent = true; },
       "70|30"},
  };
  CadDocument doc = new_document();
  std::uint64_t handle = 0x300;
  for (const auto& c : cases) {
    BlockRecord r = BlockRecord::named(c.name);
    r.handle = handle;
    r.block_entity = handle + 1;
    r.end_block_entity = handle + 2;
    r.description = std::string("about ") + c.name;
    c.set(r);
    ASSERT_TRUE(doc.block_records.add(r).ok());
    // Each record uses three handles in a row, for itself, its BLOCK and its ENDBLK; steps of 0x10
    // keep them from meeting.
    handle += 0x10;
  }
  TextWriter writer;
  SectionWriterContext context(writer, 0x400, 0x500);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_blocks_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> frame = block_frame(g, c.name);
    const auto name = std::find(frame.begin(), frame.end(), std::string("2|") + c.name);
    ASSERT_LT(name + 1, frame.end());
    EXPECT_EQ(*(name + 1), c.flags);
    // None of these records has a path, yet group 1 is written with an empty value. It serves as
    // the anchor for the description in group 4 right after it.
    const auto path = std::find(name, frame.end(), "1|");
    ASSERT_LT(path + 1, frame.end());
    EXPECT_EQ(*(path + 1), std::string("4|about ") + c.name);
  }
}

// A bare CadDocument has no block records at all, not even model space, unlike one from
// new_document(). The section still has to open and close.
TEST(BlocksSection, EmptyDocumentWritesOnlyTheFrame) {
  CadDocument doc;
  ASSERT_EQ(doc.block_records.size(), 0u);
  TextWriter writer;
  SectionWriterContext context(writer, 0x400, 0x500);
  ASSERT_TRUE(write_blocks_section(context, doc).ok());
  EXPECT_EQ(groups_of(writer.output()), (std::vector<std::string>{"0|SECTION", "2|BLOCKS", "0|ENDSEC"}));
}

// The entities of an external reference belong to the other drawing, and those of the active paper
// space belong in ENTITIES, so neither may turn up in BLOCKS. The second half checks that the
// sheet's line does appear in ENTITIES and the xref's line does not.
TEST(BlocksSection, XrefAndActivePaperSpaceKeepTheirEntitiesOut) {
  CadDocument doc = new_document();
  BlockRecord xref = BlockRecord::named("PLAN");
  xref.handle = 0x300;
  xref.block_entity = 0x301;  // no BLOCK entity has this handle
  xref.end_block_entity = 0x302;
  xref.is_xref = true;
  xref.xref_path = "plan.dwg";
  ASSERT_TRUE(doc.block_records.add(xref).ok());
  Line in_xref;
  in_xref.common.handle = 0x310;
  in_xref.common.owner_handle = 0x300;
  ASSERT_TRUE(doc.add_entity(CadEntity(in_xref)).ok());
  const std::uint64_t paper = doc.block_records.get("*Paper_Space")->handle;
  Line on_sheet;
  on_sheet.common.handle = 0x311;
  on_sheet.common.owner_handle = paper;
  ASSERT_TRUE(doc.add_entity(CadEntity(on_sheet)).ok());
  // The line really is listed under the xref's record. Without this its absence from the output
  // would prove nothing.
  ASSERT_EQ(doc.block_records.get("PLAN")->entity_handles, std::vector<std::uint64_t>{0x310});

  TextWriter writer;
  SectionWriterContext context(writer, 0x400, 0x500);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_blocks_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  // The default common data under the record's BLOCK handle: layer "0" twice
  // and nothing else; the xref's entities stay out of its frame.
  EXPECT_EQ(block_frame(g, "PLAN"),
            (std::vector<std::string>{"0|BLOCK", "5|301", "330|300", "100|AcDbEntity", "8|0", "8|0",
                                      "100|AcDbBlockBegin", "2|PLAN", "70|4", "10|0.0", "20|0.0", "30|0.0", "3|PLAN",
                                      "1|plan.dwg", "0|ENDBLK", "5|302", "330|300", "100|AcDbEntity", "8|0",
                                      "100|AcDbBlockEnd"}));
  // The active paper space is an empty BLOCK/ENDBLK pair flagged 67 = 1.
  const std::vector<std::string> sheet = block_frame(g, "*Paper_Space");
  ASSERT_FALSE(sheet.empty());
  // One 67 stands in the BLOCK record and one in the ENDBLK.
  EXPECT_EQ(std::count(sheet.begin(), sheet.end(), "67|1"), 2);
  EXPECT_EQ(std::count(sheet.begin(), sheet.end(), "0|LINE"), 0);
  // These look through the whole section, not just the two frames, so a line written under another
  // block would be caught as well.
  EXPECT_FALSE(has_group(g, "5|310"));
  EXPECT_FALSE(has_group(g, "5|311"));

  // Its entities come in ENTITIES, as paper-space entities.
  TextWriter entities_writer;
  // A second writer and context keep this output apart from the BLOCKS section. The new context
  // knows nothing yet, so it needs its own pre-pass.
  SectionWriterContext entities(entities_writer, 0x400, 0x500);
  prepare_dxf_export(entities, doc);
  ASSERT_TRUE(write_entities_section(entities, doc).ok());
  const std::vector<std::string> e = groups_of(entities_writer.output());
  const auto line = std::find(e.begin(), e.end(), "5|311");
  ASSERT_NE(line, e.end());
  EXPECT_EQ(*(line - 1), "0|LINE");
  EXPECT_NE(std::find(line, e.end(), "67|1"), e.end());
  EXPECT_FALSE(has_group(e, "5|310"));
}

// ENTITIES is driven by the handle lists of the block records. A handle listed twice must not give
// two records, and an entity that no list names is counted and reported instead of being written
// without an owner.
TEST(EntitiesSection, EntityListedTwiceIsWrittenOnceAndUnlistedIsReported) {
  CadDocument doc = new_document();
  Line line;
  const std::uint64_t handle = doc.add_entity(CadEntity(line)).value();
  // add_entity has already listed the line in model space, so this makes the second listing.
  doc.block_records.get_mut("*Model_Space")->entity_handles.push_back(handle);
  Line lost;
  lost.common.handle = 0x600;
  // push_entity puts the line into the document's entity list without entering it in a block
  // record, in contrast to add_entity.
  doc.push_entity(CadEntity(lost));
  TextWriter writer;
  SectionWriterContext context(writer, 0x700, 0x800);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_entities_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|LINE"), 1);
  // The duplicate listing is dropped without a message; the single diagnostic is about the line at
  // 0x600.
  ASSERT_EQ(context.diagnostics.size(), 1u);
  EXPECT_EQ(context.diagnostics[0], "1 entity is listed by no block record and was not written.");
}

// Builds one document with a tricky candidate for each rule of the pre-pass, then reads the
// results from the context: which dictionary is the root, which plot style is the normal one, and
// which handles count as exported.
TEST(ExportPrepass, ExportedSetAndWellKnownHandles) {
  CadDocument doc;
  // Only the number of entries matters for the choice of the root, so the handles they point to
  // need not exist.
  const auto dictionary = [&doc](std::uint64_t handle, std::uint64_t owner, std::size_t entries) {
    Dictionary d;
    d.common.handle = handle;
    d.common.owner = owner;
    for (std::size_t i = 0; i < entries; ++i) d.entries.push_back({"E" + std::to_string(i), 0x900 + i});
    doc.objects.insert(handle, d);
  };
  dictionary(0x10, 0, 3);
  dictionary(0x20, 0, 3);  // equal count: the higher handle is the root
  dictionary(0x30, 0x10, 5);  // owned, so never the root
  // The entry always points to 0x41 while the default differs, which shows where the result comes
  // from: the name "Normal" selects the dictionary, but the handle taken is its default entry,
  // 0x5A.
  const auto with_default = [&doc](std::uint64_t handle, std::string name, std::uint64_t default_entry) {
    DictionaryWithDefault d;
    d.common.handle = handle;
    d.entries = {{std::move(name), 0x41}};
    d.default_entry = default_entry;
    doc.objects.insert(handle, d);
  };
  with_default(0x40, "normal", 0x4A);  // the name is compared case-sensitively
  with_default(0x50, "Normal", 0x5A);
  const auto custom = [&doc](std::uint64_t handle, std::string name, std::vector<std::uint8_t> payload) {
    CustomObject o;
    o.common.handle = handle;
    o.class_name = std::move(name);
    o.raw_data = std::move(payload);
    doc.objects.insert(handle, o);
  };
  // This one has a payload and is left out for its class name alone. The two objects after it
  // share a class name, so there the payload decides: the empty one is left out and the other is
  // exported.
  custom(0x60, "AcDbDynamicBlockPurgePreventer2", {1});
  custom(0x62, "AcDbSomething", {});
  custom(0x63, "AcDbSomething", {1});
  AssociativeObject assoc;
  assoc.common.handle = 0x61;
  assoc.name = "ACDB_DYNAMICBLOCK_PURGEPREVENTER";
  doc.objects.insert(0x61, assoc);
  // Dynamic-block objects go by the type name they are written under.
  BlockEvaluationObject preventer = BlockEvaluationObject::make("ACDB_DYNAMICBLOCKPURGEPREVENTER", "");
  preventer.common.handle = 0x64;
  doc.objects.insert(0x64, preventer);
  BlockEvaluationObject graph = BlockEvaluationObject::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  // The evaluation graph is of the same C++ type as the purge preventer before it, but its type
  // name is not on the list, so it stays exported.
  graph.common.handle = 0x65;
  doc.objects.insert(0x65, graph);
  // The name is in capitals, so the model space record has to be found without regard to letter
  // case.
  BlockRecord model = BlockRecord::named("*MODEL_SPACE");
  model.handle = 0x70;
  model.entity_handles = {0x71};  // listed by the block record, not in the entity list
  ASSERT_TRUE(doc.block_records.add(model).ok());
  Line unlisted;
  unlisted.common.handle = 0x80;
  // The exported set takes entities from the document's list whether or not a block record names
  // them. The handles in the block records' lists are added as well, as 0x71 shows.
  doc.push_entity(CadEntity(unlisted));
  Insert insert;
  insert.common.handle = 0x81;
  Attrib attribute;
  // Attributes live inside their INSERT and not in the entity list, so the pre-pass has to step
  // into the INSERT to pick up 0x82.
  attribute.common.handle = 0x82;
  insert.attributes.push_back(attribute);
  doc.push_entity(CadEntity(insert));
  // 255 stands for no recorded source release, so the context falls back to the document's own
  // version, AC1021.
  doc.source_version = 255;
  doc.version = DwgVersion::AC1021;

  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  EXPECT_EQ(context.root_dictionary, 0x20u);
  EXPECT_EQ(context.normal_plot_style, 0x5Au);
  EXPECT_EQ(context.model_space_record, 0x70u);
  EXPECT_EQ(context.source_version, static_cast<std::uint8_t>(DwgVersion::AC1021));
  const struct {
    std::uint64_t handle;
    bool exported;
  } cases[] = {{0x10, true},  {0x30, true}, {0x60, false}, {0x61, false}, {0x62, false}, {0x63, true},
               {0x64, false}, {0x65, true}, {0x70, true},  {0x71, true},  {0x80, true},  {0x82, true}};
  for (const auto& c : cases) EXPECT_EQ(context.exported_handles.count(c.handle) != 0, c.exported) << c.handle;

  CadDocument empty;
  TextWriter empty_writer;
  SectionWriterContext cleared(empty_writer, 0x100, 0x200);
  // The context starts with values left from another document. An empty document has no
  // candidates, so both have to be reset to 0 and not left standing.
  cleared.root_dictionary = 0x20;
  cleared.normal_plot_style = 0x5A;
  prepare_dxf_export(cleared, empty);
  EXPECT_EQ(cleared.root_dictionary, 0u);
  EXPECT_EQ(cleared.normal_plot_style, 0u);
}

// Symbol-table records and nine table handles join the set (the VX table
// does not); text-style names and the ByLayer and ByBlock linetypes are found
// ignoring case; the loft application id, present under another case, is not
// reserved again; a recorded source release wins over the document's.
TEST(ExportPrepass, SymbolTablesAndWellKnownRecords) {
  CadDocument doc;
  doc.version = DwgVersion::AC1032;
  doc.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
  doc.maintenance_version = 105;
  LayerRecord layer = LayerRecord::named("Walls");
  layer.handle = 0x10;
  ASSERT_TRUE(doc.layers.add(layer).ok());
  LineTypeRecord by_layer;
  by_layer.name = "BYLAYER";
  by_layer.handle = 0x14;
  LineTypeRecord dashed;
  dashed.name = "Dashed";
  dashed.handle = 0x16;
  ASSERT_TRUE(doc.line_types.add(by_layer).ok());
  ASSERT_TRUE(doc.line_types.add(dashed).ok());
  TextStyleRecord style;
  style.name = "Notes";
  style.handle = 0x11;
  ASSERT_TRUE(doc.text_styles.add(style).ok());
  DimStyleRecord dim = DimStyleRecord::named("Metric");
  dim.handle = 0x12;
  ASSERT_TRUE(doc.dim_styles.add(dim).ok());
  AppIdRecord app;
  // The loft application id is registered in small letters. It has to count as present, or the
  // pre-pass would reserve a handle for a second record of the same name.
  app.name = "quorvane_loft_references";
  app.handle = 0x13;
  ASSERT_TRUE(doc.app_ids.add(app).ok());
  ViewRecord view;
  view.name = "Front";
  view.handle = 0x17;
  ASSERT_TRUE(doc.views.add(view).ok());
  VPortRecord vport = VPortRecord::named("*Active");
  vport.handle = 0x18;
  ASSERT_TRUE(doc.vports.add(vport).ok());
  UcsRecord ucs;
  ucs.name = "Tilted";
  ucs.handle = 0x19;
  ASSERT_TRUE(doc.ucss.add(ucs).ok());
  VxRecord vx;
  vx.name = "VX1";
  vx.handle = 0x1B;
  ASSERT_TRUE(doc.vx_table.add(vx).ok());
  std::uint64_t table_handle = 0x30;
  // Gives the nine tables 0x30 to 0x38 in list order, so one loop can check them below. The VX
  // table gets 0x3F, outside that run, because it must stay out of the set.
  for (std::uint64_t* handle : {&doc.layers.handle, &doc.line_types.handle, &doc.text_styles.handle,
                                &doc.block_records.handle, &doc.dim_styles.handle, &doc.app_ids.handle,
                                &doc.views.handle, &doc.vports.handle, &doc.ucss.handle}) {
    *handle = table_handle++;
  }
  doc.vx_table.handle = 0x3F;
  Circle section;
  section.common.handle = 0x40;
  doc.push_entity(CadEntity(section));
  // Kind 3 is the lofted surface. The std::get below relies on that and would throw
  // std::bad_variant_access for another kind.
  Surface surface = Surface::default_of_kind(3);
  surface.common.handle = 0x41;
  std::get<LoftedSurfaceData>(surface.data).cross_section_handles = {0x40};
  doc.push_entity(CadEntity(surface));

  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  // An entry from an earlier run must disappear: the map is rebuilt from the document, so only
  // 0x11 is left in it afterwards.
  context.text_style_names[0x99] = "stale";
  prepare_dxf_export(context, doc);
  EXPECT_EQ(context.source_version, static_cast<std::uint8_t>(DwgVersion::AC1018));
  EXPECT_EQ(context.source_maintenance_version, 105);
  EXPECT_EQ(context.bylayer_linetype, 0x14u);
  EXPECT_EQ(context.byblock_linetype, 0u);  // no such record: left as it was
  EXPECT_EQ(context.text_style_names, (std::unordered_map<std::uint64_t, std::string>{{0x11, "Notes"}}));
  // The application id exists already, so nothing is reserved, and the counter and its limit stay
  // at the values the context was made with.
  EXPECT_FALSE(context.loft_appid_handle.has_value());
  EXPECT_EQ(context.next_handle, 0x100u);
  EXPECT_EQ(context.handle_limit, 0x200u);
  // The curve is still noted for copying. Only the handle reservation depends on whether the
  // application id is present.
  EXPECT_EQ(context.loft_references.count(0x40), 1u);
  for (std::uint64_t handle = 0x10; handle <= 0x19; ++handle) {
    if (handle == 0x15) continue;  // no record there
    EXPECT_EQ(context.exported_handles.count(handle), 1u) << std::hex << handle;
  }
  for (std::uint64_t handle = 0x30; handle <= 0x38; ++handle) {
    EXPECT_EQ(context.exported_handles.count(handle), 1u) << std::hex << handle;
  }
  EXPECT_EQ(context.exported_handles.count(0x1B), 0u);
  EXPECT_EQ(context.exported_handles.count(0x3F), 0u);
}

// The seed lies above every handle the write gives out: a document whose
// largest handle is 0x1F and whose write creates five records (four vertices
// without handles and a SEQEND) starts its counter at 0x20 and writes
// $HANDSEED 0x26. A lofted surface that refers to a curve, in a document
// without the loft-reference application, reserves 0x20 for that APPID first
// and raises the seed by one.
TEST(SectionWriterContext, HandleSeedCoversTheRecordsTheWriteCreates) {
  // Runs the same document with and without the lofted surface, since the reservation shifts every
  // later handle and the seed by one.
  for (const bool loft : {false, true}) {
    SCOPED_TRACE(loft ? "with a lofted surface" : "without a lofted surface");
    CadDocument doc;
    BlockRecord model = BlockRecord::named("*Model_Space");
    model.handle = 0x1A;
    Polyline3D polyline;
    polyline.common.handle = 0x1F;
    // Vertices made by resize have handle 0, so each draws one from the counter during the write,
    // and so does the SEQEND.
    polyline.vertices.resize(4);
    doc.push_entity(CadEntity(polyline));
    model.entity_handles = {0x1F};
    if (loft) {
      Circle section;
      section.common.handle = 0x1D;
      doc.push_entity(CadEntity(section));
      Surface surface = Surface::default_of_kind(3);
      surface.common.handle = 0x1E;
      std::get<LoftedSurfaceData>(surface.data).cross_section_handles = {0x1D};
      doc.push_entity(CadEntity(surface));
      model.entity_handles.insert(model.entity_handles.end(), {0x1D, 0x1E});
    }
    ASSERT_TRUE(doc.block_records.add(model).ok());
    // The context as the document writer makes it, then the sections that
    // show the seed, the APPID records and the handles given out.
    TextWriter writer;
    const std::uint64_t first = next_free_handle(doc);
    // The limit is the first free handle plus the five records plus one: 0x20 + 5 + 1 = 0x26. The
    // count does not include the APPID reservation; the pre-pass raises the limit itself when it
    // makes one.
    SectionWriterContext context(writer, first, first + count_write_allocated_handles(doc, DwgVersion::AC1032) + 1);
    context.version = DwgVersion::AC1032;
    prepare_dxf_export(context, doc);
    EXPECT_EQ(context.loft_appid_handle, loft ? std::optional<std::uint64_t>(0x20) : std::nullopt);
    EXPECT_EQ(context.next_handle, loft ? 0x21u : 0x20u);
    EXPECT_EQ(context.handle_limit, loft ? 0x27u : 0x26u);
    // The header goes out before a single handle has been drawn, so the seed in it is the limit
    // worked out beforehand. If the later sections drew more than was counted, the seed would be
    // too low.
    ASSERT_TRUE(write_header_section(context, doc).ok());
    ASSERT_TRUE(write_tables_section(context, doc).ok());
    ASSERT_TRUE(write_entities_section(context, doc).ok());
    const std::vector<std::string> g = groups_of(writer.output());
    const auto seed = std::find(g.begin(), g.end(), "9|$HANDSEED");
    ASSERT_NE(seed, g.end());
    // The seed written is the context's handle_limit, in hex.
    EXPECT_EQ(*(seed + 1), loft ? "5|27" : "5|26");
    // The vertices and the SEQEND take the handles after the reservation.
    const std::pair<const char*, const char*> first_handles[] = {{"0|VERTEX", loft ? "5|21" : "5|20"},
                                                                  {"0|SEQEND", loft ? "5|25" : "5|24"}};
    // Without the loft the four vertices take 0x20 to 0x23 and the SEQEND 0x24. With it 0x20
    // belongs to the APPID, so they take 0x21 to 0x24 and 0x25.
    for (const auto& [name, handle] : first_handles) {
      const auto record = std::find(g.begin(), g.end(), name);
      ASSERT_NE(record, g.end()) << name;
      EXPECT_EQ(*(record + 1), handle) << name;
    }
    if (!loft) {
      // The document writer makes its context the same way: its seed lies one
      // above the handles the write may give out, and no rewrite raised it.
      const auto whole = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1032), false});
      ASSERT_TRUE(whole.ok());
      EXPECT_TRUE(whole->diagnostics.empty());
      const std::vector<std::string> all = groups_of(whole->bytes);
      const auto whole_seed = std::find(all.begin(), all.end(), "9|$HANDSEED");
      ASSERT_NE(whole_seed, all.end());
      EXPECT_EQ(*(whole_seed + 1), "5|26");
    }
    const auto appid_table = std::find(g.begin(), g.end(), "2|APPID");
    ASSERT_NE(appid_table, g.end());
    // The end of this table bounds the search, so APPID records are looked for only between its
    // name and its ENDTAB.
    const auto table_end = std::find(appid_table, g.end(), "0|ENDTAB");
    // Searching backwards finds the last record of the table, which is where the added application
    // id stands.
    const auto last_appid = std::find(std::make_reverse_iterator(table_end), std::make_reverse_iterator(appid_table),
                                      "0|APPID");
    if (!loft) {
      // The document has no application ids of its own, so the table is empty and the search runs
      // through to its end.
      EXPECT_EQ(last_appid, std::make_reverse_iterator(appid_table));
      continue;
    }
    ASSERT_NE(last_appid, std::make_reverse_iterator(appid_table));
    // base() points one past the element a reverse iterator refers to, so base() - 1 is the
    // "0|APPID" group itself.
    const std::vector<std::string> record(last_appid.base() - 1, table_end);
    EXPECT_EQ(record[1], "5|20");
    EXPECT_NE(std::find(record.begin(), record.end(), "2|QUORVANE_LOFT_REFERENCES"), record.end());
  }
}

// The pre-pass on a small document: the root dictionary (owner-less, most
// entries, higher handle on a tie), the plot style named "Normal", purge
// preventers and undecoded records left out of the exported set, an entity no
// block record lists kept in it, and one application-id handle reserved for
// two lofted surfaces whose HELIX path gets no copy.
TEST(ExportPrePass, FillsTheContextFromTheDocument) {
  {
    // Nothing to choose from leaves both handles at 0.
    CadDocument empty;
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    prepare_dxf_export(context, empty);
    EXPECT_EQ(context.root_dictionary, 0u);
    EXPECT_EQ(context.normal_plot_style, 0u);
  }
  CadDocument doc;
  const auto dictionary = [](std::uint64_t handle, std::uint64_t owner, std::size_t entries) {
    Dictionary d;
    d.common.handle = handle;
    d.common.owner = owner;
    for (std::size_t i = 0; i < entries; ++i) d.entries.push_back({fmt::format("E{}", i), 0x900 + i});
    return d;
  };
  // The first two have no owner and three entries each, so the tie goes to the higher handle,
  // 0x31.
  doc.objects.insert(0x30, dictionary(0x30, 0, 3));
  doc.objects.insert(0x31, dictionary(0x31, 0, 3));
  doc.objects.insert(0x32, dictionary(0x32, 0x30, 9));  // owned: never the root
  DictionaryWithDefault plot_styles;
  plot_styles.common.handle = 0x40;
  // The wanted name is the second entry, so looking at the first entry alone would miss this
  // dictionary.
  plot_styles.entries = {{"Other", 0x41}, {"Normal", 0x42}};
  plot_styles.default_entry = 0x42;
  doc.objects.insert(0x40, plot_styles);
  DictionaryWithDefault lower;
  lower.common.handle = 0x3F;
  lower.entries = {{"normal", 0x43}};
  lower.default_entry = 0x43;
  // This dictionary has the lower handle and comes first in handle order, so a comparison that
  // ignored case would settle on 0x43.
  doc.objects.insert(0x3F, lower);  // "Normal" is matched case-sensitively
  CustomObject preventer;
  preventer.common.handle = 0x50;
  preventer.class_name = "AcDbDynamicBlockPurgePreventer2";
  preventer.raw_data = {1, 2};
  doc.objects.insert(0x50, preventer);
  AssociativeObject assoc_preventer;
  assoc_preventer.common.handle = 0x51;
  assoc_preventer.name = "ACDB_DYNAMICBLOCK_PURGEPREVENTER";
  doc.objects.insert(0x51, assoc_preventer);
  CustomObject undecoded;
  undecoded.common.handle = 0x52;
  undecoded.class_name = "SOMECLASS";
  doc.objects.insert(0x52, undecoded);
  // The same class as the undecoded record, now with a payload. The payload alone decides that
  // 0x53 is exported and 0x52 is not.
  CustomObject kept = undecoded;
  kept.common.handle = 0x53;
  kept.raw_data = {7};
  doc.objects.insert(0x53, kept);

  Line unlisted;
  unlisted.common.handle = 0x60;
  doc.push_entity(CadEntity(unlisted));
  Circle section;
  section.common.handle = 0x61;
  doc.push_entity(CadEntity(section));
  Helix helix;
  helix.common.handle = 0x62;
  doc.push_entity(CadEntity(helix));
  // Both surfaces refer to the same circle and helix, but one application id serves the whole
  // document, so a single handle may be reserved.
  for (const std::uint64_t handle : {0x63u, 0x64u}) {
    Surface surface = Surface::default_of_kind(3);
    surface.common.handle = handle;
    auto& data = std::get<LoftedSurfaceData>(surface.data);
    data.cross_section_handles = {0x61};
    data.path_handle = 0x62;
    doc.push_entity(CadEntity(surface));
  }

  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  EXPECT_EQ(context.root_dictionary, 0x31u);
  EXPECT_EQ(context.normal_plot_style, 0x42u);
  const auto& set = context.exported_handles;
  for (const std::uint64_t handle : {0x30u, 0x31u, 0x32u, 0x40u, 0x53u, 0x60u, 0x61u, 0x62u, 0x63u, 0x64u}) {
    EXPECT_TRUE(set.contains(handle)) << std::hex << handle;
  }
  for (const std::uint64_t handle : {0x50u, 0x51u, 0x52u}) EXPECT_FALSE(set.contains(handle)) << std::hex << handle;
  // The reservation takes the counter's first value, 0x100. The handle joins the exported set, and
  // both the counter and the limit move up by one.
  EXPECT_EQ(context.loft_appid_handle, std::optional<std::uint64_t>(0x100));
  EXPECT_TRUE(set.contains(0x100));
  EXPECT_EQ(context.next_handle, 0x101u);
  EXPECT_EQ(context.handle_limit, 0x201u);
  EXPECT_TRUE(context.loft_references.contains(0x61));
  // The helix is exported as an entity in its own right but is not among the curves to copy, so
  // the two sets differ here.
  EXPECT_FALSE(context.loft_references.contains(0x62));
}

// A lofted surface's referenced curves are copied when they are one of the ten
// curve kinds a loft takes; a curve of another kind is skipped.
TEST(LoftedSurfaces, EveryCurveKindALoftTakesIsCopied) {
  CadDocument doc;
  std::vector<std::uint64_t> taken;
  // Sets the handle before the entity is wrapped and pushed, and returns it so that the caller can
  // collect the handles of the accepted kinds.
  const auto add = [&doc](auto entity, std::uint64_t handle) {
    entity.common.handle = handle;
    doc.push_entity(CadEntity(std::move(entity)));
    return handle;
  };
  taken.push_back(add(Point{}, 0x40));
  taken.push_back(add(Line{}, 0x41));
  taken.push_back(add(Circle{}, 0x42));
  taken.push_back(add(Arc{}, 0x43));
  taken.push_back(add(Ellipse{}, 0x44));
  taken.push_back(add(LwPolyline{}, 0x45));
  taken.push_back(add(Spline{}, 0x46));
  taken.push_back(add(Ray{}, 0x47));
  taken.push_back(add(XLine{}, 0x48));
  taken.push_back(add(Region{}, 0x49));
  // A helix is left out although it has the shape of a spline: the choice goes by the entity's
  // kind.
  const std::uint64_t skipped = add(Helix{}, 0x4A);
  Surface surface = Surface::default_of_kind(3);
  surface.common.handle = 0x50;
  auto& data = std::get<LoftedSurfaceData>(surface.data);
  // Five kinds go in as cross sections and five as guides, so both lists have to be gone through.
  data.cross_section_handles.assign(taken.begin(), taken.begin() + 5);
  data.guide_handles.assign(taken.begin() + 5, taken.end());
  // The unsuitable curve stands in the same list as accepted ones. It is passed over by itself and
  // does not spoil the others.
  data.guide_handles.push_back(skipped);
  doc.push_entity(CadEntity(surface));

  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  for (const std::uint64_t handle : taken) EXPECT_TRUE(context.loft_references.contains(handle)) << std::hex << handle;
  EXPECT_FALSE(context.loft_references.contains(skipped));
}

// The handles of a loft's curves are kept in an extended data record under an application name of
// its own, next to the copied geometry. The test checks the reservation of that application id and
// the exact content of the record.
TEST(LoftedSurfaces, ReferencesTravelInExtendedData) {
  CadDocument doc = new_document();
  Circle section;
  section.common.handle = 0x700;
  Helix path;
  path.common.handle = 0x701;
  (void)doc.add_entity(CadEntity(section));
  (void)doc.add_entity(CadEntity(path));
  Surface loft = Surface::default_of_kind(3);
  auto& data = std::get<LoftedSurfaceData>(loft.data);
  // The same circle is named twice. Both mentions must survive in the record, since the list
  // describes the loft and is not a set.
  data.cross_section_handles = {0x700, 0x700};
  data.path_handle = 0x701;
  // A record of that application left from an earlier write. It must be replaced by the fresh one
  // and not stand beside it.
  loft.common.extended_data.push_record(ExtendedDataRecord(std::string(kLoftReferencesApp), {}));
  (void)doc.add_entity(CadEntity(loft));
  (void)doc.add_entity(CadEntity(loft));

  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(context.loft_appid_handle.has_value());
  // Two lofted surfaces and still one reservation: the counter moves from 0x800 to 0x801 and the
  // limit from 0x900 to 0x901.
  EXPECT_EQ(*context.loft_appid_handle, 0x800u);
  EXPECT_EQ(context.next_handle, 0x801u);
  EXPECT_EQ(context.handle_limit, 0x901u);
  EXPECT_EQ(context.loft_references.count(0x700), 1u);
  EXPECT_EQ(context.loft_references.count(0x701), 0u);  // a HELIX is no loft curve

  // The last entity added is the second copy of the loft. It is fetched by its handle, the way a
  // writer would reach it.
  const CadEntity* surface = doc.entity(doc.entities.back()->common().handle);
  ASSERT_TRUE(write_entity_with_xdata(context, *surface, 0).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  const auto app = std::find(g.begin(), g.end(), "1001|QUORVANE_LOFT_REFERENCES");
  ASSERT_NE(app, g.end());
  // After the leading 1070 come the counts of sections, guides and paths, 2, 0 and 1, and then the
  // handles in that order. The helix at 0x701 is listed here although it is not copied as a curve.
  EXPECT_EQ(std::vector<std::string>(app + 1, g.end()),
            (std::vector<std::string>{"1070|1", "1071|2", "1071|0", "1071|1", "1005|700", "1005|700", "1005|701"}));
  EXPECT_EQ(std::count(g.begin(), g.end(), "1001|QUORVANE_LOFT_REFERENCES"), 1);
}

// More cross sections than the record's four counts: every handle is written,
// in order, after the counts.
TEST(LoftedSurfaces, ManyCrossSectionsAllTravelInExtendedData) {
  CadDocument doc = new_document();
  Circle section;
  section.common.handle = 0x700;
  (void)doc.add_entity(CadEntity(section));
  // Six sections, again the same circle each time, with no guides and no path.
  Surface loft = Surface::default_of_kind(3);
  std::get<LoftedSurfaceData>(loft.data).cross_section_handles = {0x700, 0x700, 0x700, 0x700, 0x700, 0x700};
  (void)doc.add_entity(CadEntity(loft));

  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  prepare_dxf_export(context, doc);
  const CadEntity* surface = doc.entity(doc.entities.back()->common().handle);
  ASSERT_TRUE(write_entity_with_xdata(context, *surface, 0).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  const auto app = std::find(g.begin(), g.end(), "1001|QUORVANE_LOFT_REFERENCES");
  ASSERT_NE(app, g.end());
  // The counts are 6, 0 and 0, so a reader learns from them how many 1005 groups to take for each
  // list.
  std::vector<std::string> expected = {"1070|1", "1071|6", "1071|0", "1071|0"};
  expected.insert(expected.end(), 6, "1005|700");
  EXPECT_EQ(std::vector<std::string>(app + 1, g.end()), expected);
}

// Follows a circle, a line and an arc into the geometry of the surface record itself. Each role
// has its own code for the type: 90 for sections, 91 for guides and 92 for the path, while the bit
// count is 90 in all three.
TEST(LoftedSurfaces, ReferencedCurvesAreWrittenAsSectionsGuidesAndPath) {
  CadDocument doc = new_document();
  Circle section;
  section.common.handle = 0x700;
  Line guide;
  guide.common.handle = 0x702;
  Arc path;
  path.common.handle = 0x703;
  (void)doc.add_entity(CadEntity(section));
  (void)doc.add_entity(CadEntity(guide));
  (void)doc.add_entity(CadEntity(path));
  Surface loft = Surface::default_of_kind(3);
  auto& data = std::get<LoftedSurfaceData>(loft.data);
  data.cross_section_handles = {0x700};
  data.guide_handles = {0x702};
  data.path_handle = 0x703;
  (void)doc.add_entity(CadEntity(loft));

  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  prepare_dxf_export(context, doc);
  const CadEntity* surface = doc.entity(doc.entities.back()->common().handle);
  // Plain write_entity leaves the extended data out, so the groups checked here belong to the
  // surface alone.
  ASSERT_TRUE(write_entity(context, *surface, 0).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  // Between the sixteen transform values and the 70 loft options: each curve
  // as its DWG type code under 90, 91 or 92, its bit count and its data.
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbLoftedSurface");
  // marker + 17 skips the marker and the sixteen transform values. There must be at least one
  // group beyond that before it is read.
  ASSERT_GT(g.end() - marker, 17);
  const auto options =
      std::find_if(marker + 17, g.end(), [](const std::string& x) { return x.starts_with("70|"); });
  // Keeps the codes in order and drops the 310 groups, whose number depends on the size of the
  // curve data.
  std::vector<std::string> heads;
  for (auto it = marker + 17; it != options; ++it) {
    if (!it->starts_with("310|")) heads.push_back(it->substr(0, it->find('|')));
  }
  // Read in pairs of type and bit count: 90 90 for the section, 91 90 for the guide, 92 90 for the
  // path.
  EXPECT_EQ(heads, (std::vector<std::string>{"90", "90", "91", "90", "92", "90"}));
  EXPECT_EQ(*(marker + 17), "90|18");                       // CIRCLE
  EXPECT_NE(std::find(marker, options, "91|19"), options);  // LINE
  EXPECT_NE(std::find(marker, options, "92|17"), options);  // ARC
}

// A referenced list in which one handle names no loft curve is written empty
// as a whole; the other lists are written as usual.
TEST(LoftedSurfaces, AListWithAnUnknownCurveIsWrittenEmpty) {
  CadDocument doc = new_document();
  Circle section;
  section.common.handle = 0x700;
  Helix helix;  // no loft curve
  helix.common.handle = 0x701;
  Line guide;
  guide.common.handle = 0x702;
  (void)doc.add_entity(CadEntity(section));
  (void)doc.add_entity(CadEntity(helix));
  (void)doc.add_entity(CadEntity(guide));
  Surface loft = Surface::default_of_kind(3);
  auto& data = std::get<LoftedSurfaceData>(loft.data);
  // The circle at 0x700 could be copied by itself, but it shares the list with the helix and goes
  // with it. A shortened list would describe a different loft.
  data.cross_section_handles = {0x700, 0x701};
  data.guide_handles = {0x702};
  (void)doc.add_entity(CadEntity(loft));

  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  prepare_dxf_export(context, doc);
  const CadEntity* surface = doc.entity(doc.entities.back()->common().handle);
  ASSERT_TRUE(write_entity(context, *surface, 0).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbLoftedSurface");
  ASSERT_GT(g.end() - marker, 17);
  const auto options =
      std::find_if(marker + 17, g.end(), [](const std::string& x) { return x.starts_with("70|"); });
  std::vector<std::string> heads;
  for (auto it = marker + 17; it != options; ++it) {
    if (!it->starts_with("310|")) heads.push_back(it->substr(0, it->find('|')));
  }
  // The first pair after the transform belongs to the guide: no section, not even a count for one,
  // comes before it.
  EXPECT_EQ(heads, (std::vector<std::string>{"91", "90"}));
  EXPECT_EQ(*(marker + 17), "91|19");  // LINE
}

// A loft without curve handles has nothing to record, so a reference record it still carries would
// be out of date. That record alone is dropped; the one of another application must go out
// unchanged.
TEST(LoftedSurfaces, WithoutCurvesOnlyTheStaleReferenceRecordGoes) {
  CadDocument doc = new_document();
  Surface loft = Surface::default_of_kind(3);
  loft.common.extended_data.push_record(
      ExtendedDataRecord(std::string(kLoftReferencesApp), {ExtendedDataItem::int16(1)}));
  loft.common.extended_data.push_record(ExtendedDataRecord("ACAD", {ExtendedDataItem::int16(7)}));
  (void)doc.add_entity(CadEntity(loft));
  TextWriter writer;
  SectionWriterContext context(writer, 0x800, 0x900);
  prepare_dxf_export(context, doc);
  const CadEntity* surface = doc.entity(doc.entities.back()->common().handle);
  ASSERT_TRUE(write_entity_with_xdata(context, *surface, 0).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  EXPECT_FALSE(has_group(g, "1001|QUORVANE_LOFT_REFERENCES"));
  const auto app = std::find(g.begin(), g.end(), "1001|ACAD");
  ASSERT_NE(app, g.end());
  // The output ends after the ACAD item, so no other record follows it.
  EXPECT_EQ(std::vector<std::string>(app + 1, g.end()), std::vector<std::string>{"1070|7"});
  // The stored document keeps its record.
  EXPECT_EQ(surface->common().extended_data.size(), 2u);
}

// Every kind's type name and its subclass markers in order, up to the first
// dependent record (VERTEX, ATTRIB, SEQEND), written for AC1024.
TEST(EntityWriter, KindsWriteTheirTypeNameAndMarkers) {
  // An entity and the groups it has to open with. The first string of the list also labels the
  // failure messages.
  struct Case {
    CadEntity entity;
    std::vector<std::string> head;  // group 0, then every 100 but the common "AcDbEntity"
  };
  Polyline2D heavy;
  // This flag marks spline-fit vertices in DXF, which a LWPOLYLINE cannot express. The entity must
  // therefore stay a POLYLINE even though the release has the light form.
  heavy.flags = 4;
  Surface surfaces[7];
  // Each kind is stored at its own index, so surfaces[3] is the lofted one and the table can name
  // the kinds by number. The underlays work the same way.
  for (std::uint8_t kind = 0; kind < 7; ++kind) surfaces[kind] = Surface::default_of_kind(kind);
  Underlay underlays[3];
  for (std::uint8_t kind = 0; kind < 3; ++kind) underlays[kind] = Underlay::default_of_kind(kind);
  Solid trace;
  trace.is_trace = true;
  Dimension dimension;
  dimension.value = DimensionLinear{};
  Hatch polygon;
  polygon.is_mpolygon = true;
  Insert minsert = Insert::make("B", {}, {});
  // Two rows have the same effect as two columns: the reference becomes an AcDbMInsertBlock.
  minsert.row_count = 2;
  const Case cases[] = {
      {Point{}, {"0|POINT", "100|AcDbPoint"}},
      {Line{}, {"0|LINE", "100|AcDbLine"}},
      {Circle{}, {"0|CIRCLE", "100|AcDbCircle"}},
      {Arc{}, {"0|ARC", "100|AcDbCircle", "100|AcDbArc"}},
      {Ellipse{}, {"0|ELLIPSE", "100|AcDbEllipse"}},
      {Polyline{}, {"0|POLYLINE", "100|AcDb3dPolyline"}},
      {Polyline2D{}, {"0|LWPOLYLINE", "100|AcDbPolyline"}},
      {heavy, {"0|POLYLINE", "100|AcDb2dPolyline"}},
      {Polyline3D{}, {"0|POLYLINE", "100|AcDb3dPolyline"}},
      {LwPolyline{}, {"0|LWPOLYLINE", "100|AcDbPolyline"}},
      {Text{}, {"0|TEXT", "100|AcDbText", "100|AcDbText"}},
      {MText::make("x", {}), {"0|MTEXT", "100|AcDbMText"}},
      {Spline{}, {"0|SPLINE", "100|AcDbSpline"}},
      {Helix{}, {"0|HELIX", "100|AcDbSpline", "100|AcDbHelix"}},
      {dimension, {"0|DIMENSION", "100|AcDbDimension", "100|AcDbAlignedDimension", "100|AcDbRotatedDimension"}},
      {Hatch{}, {"0|HATCH", "100|AcDbHatch"}},
      {polygon, {"0|MPOLYGON", "100|AcDbMPolygon"}},
      {Solid{}, {"0|SOLID", "100|AcDbTrace"}},
      {trace, {"0|TRACE", "100|AcDbTrace"}},
      {Face3D{}, {"0|3DFACE", "100|AcDbFace"}},
      {Insert::make("B", {}, {}), {"0|INSERT", "100|AcDbBlockReference"}},
      {minsert, {"0|INSERT", "100|AcDbMInsertBlock"}},
      {Block{}, {"0|BLOCK", "100|AcDbBlockBegin"}},
      {BlockEnd{}, {"0|ENDBLK", "100|AcDbBlockEnd"}},
      {Ray{}, {"0|RAY", "100|AcDbRay"}},
      {XLine{}, {"0|XLINE", "100|AcDbXline"}},
      {Viewport{}, {"0|VIEWPORT", "100|AcDbViewport"}},
      {AttDef{}, {"0|ATTDEF", "100|AcDbText", "100|AcDbAttributeDefinition"}},
      {Leader{}, {"0|LEADER", "100|AcDbLeader"}},
      {MultiLeader{}, {"0|MULTILEADER", "100|AcDbMLeader"}},
      {MLine{}, {"0|MLINE", "100|AcDbMline"}},
      {Mesh{}, {"0|MESH", "100|AcDbSubDMesh"}},
      {RasterImage{}, {"0|IMAGE", "100|AcDbRasterImage"}},
      {Solid3D{}, {"0|3DSOLID", "100|AcDbModelerGeometry", "100|AcDb3dSolid"}},
      {Region{}, {"0|REGION", "100|AcDbModelerGeometry"}},
      {Body{}, {"0|BODY", "100|AcDbModelerGeometry"}},
      {surfaces[0], {"0|SURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface"}},
      {surfaces[1], {"0|PLANESURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface"}},
      {surfaces[2], {"0|EXTRUDEDSURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface", "100|AcDbExtrudedSurface"}},
      {surfaces[3], {"0|LOFTEDSURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface", "100|AcDbLoftedSurface"}},
      {surfaces[4], {"0|REVOLVEDSURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface", "100|AcDbRevolvedSurface"}},
      {surfaces[5], {"0|SWEPTSURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface", "100|AcDbSweptSurface"}},
      {surfaces[6], {"0|NURBSURFACE", "100|AcDbModelerGeometry", "100|AcDbSurface", "100|AcDbNurbSurface"}},
      {Tolerance{}, {"0|TOLERANCE", "100|AcDbFcf"}},
      {PolyfaceMesh{}, {"0|POLYLINE", "100|AcDbPolyFaceMesh"}},
      {Wipeout{}, {"0|WIPEOUT", "100|AcDbWipeout"}},
      {Shape{}, {"0|SHAPE", "100|AcDbShape"}},
      {underlays[0], {"0|PDFUNDERLAY", "100|AcDbUnderlayReference"}},
      {underlays[1], {"0|DWFUNDERLAY", "100|AcDbUnderlayReference"}},
      {underlays[2], {"0|DGNUNDERLAY", "100|AcDbUnderlayReference"}},
      {Seqend{}, {"0|SEQEND"}},
      {Ole2Frame{}, {"0|OLE2FRAME", "100|AcDbOle2Frame"}},
      {PolygonMesh{}, {"0|POLYLINE", "100|AcDbPolygonMesh"}},
      {Light{}, {"0|LIGHT", "100|AcDbLight"}},
      {SectionLine{}, {"0|SECTIONLINE", "100|AcDbViewSymbol", "100|AcDbSectionSymbol"}},
      {DrawingView{}, {"0|DRAWINGVIEW", "100|AcDbViewBorder"}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so the output starts empty and no handle or queued data is
    // carried over.
    Fixture f(DwgVersion::AC1024);
    ASSERT_TRUE(write_entity(f.context, c.entity, 0x1F).ok()) << c.head.front();
    const std::vector<std::string> g = f.groups();
    ASSERT_FALSE(g.empty()) << c.head.front();
    std::vector<std::string> head = {g.front()};
    // Stops at the next group 0, so the markers of a VERTEX or SEQEND that follows are not mixed
    // in. An entity without markers of its own, like SEQEND, leaves just its type name.
    for (auto it = g.begin() + 1; it != g.end() && !it->starts_with("0|"); ++it) {
      if (it->starts_with("100|") && *it != "100|AcDbEntity") head.push_back(*it);
    }
    EXPECT_EQ(head, c.head) << c.head.front();
  }
}

// Groups that a release does not know must be left out, and an absent leader linetype has to be
// replaced by the ByLayer one. The leader is changed in steps and written again after each.
TEST(EntityWriter, MultileaderReleaseGatesAndLinetypeChoice) {
  MultiLeader leader;
  leader.common.handle = 0x90;
  leader.leader_linetype_handle = 0x15;  // the ByBlock linetype
  MultiLeaderRoot root;
  root.lines.push_back(MultiLeaderLine{});
  leader.context.roots.push_back(root);
  // Captures the leader by reference, so each call writes it as it stands at that moment. The two
  // linetype handles are set by hand because no pre-pass runs here.
  const auto groups = [&leader](DwgVersion version) {
    Fixture f(version);
    f.context.bylayer_linetype = 0x14;
    f.context.byblock_linetype = 0x15;
    EXPECT_TRUE(write_entity(f.context, CadEntity(leader), 0).ok());
    return f.groups();
  };
  std::vector<std::string> g = groups(DwgVersion::AC1021);
  // The version, the attachment directions and the extend flag are all unknown to AC1021.
  for (const char* code : {"270|", "271|", "272|", "273|", "295|"}) {
    EXPECT_EQ(std::count_if(g.begin(), g.end(), [code](const std::string& s) { return s.starts_with(code); }), 0)
        << code;
  }
  // The ByBlock linetype is kept; a leader without one is ByLayer.
  EXPECT_NE(std::find(g.begin(), g.end(), "341|15"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), "340|0"), g.end());  // a leader line without a linetype
  // Without a handle of its own the leader gets the context's ByLayer linetype, 0x14.
  leader.leader_linetype_handle.reset();
  g = groups(DwgVersion::AC1021);
  EXPECT_NE(std::find(g.begin(), g.end(), "341|14"), g.end());
  leader.leader_linetype_handle = 0x15;
  // AC1024 has the version and attachment directions but not the extend-to-text flags.
  g = groups(DwgVersion::AC1024);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("295|"); }), 0);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("270|"); }), 1);
  g = groups(DwgVersion::AC1027);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("295|"); }), 1);
  // One of the two stands in the context block and one among the leader's own groups after it; the
  // same goes for 272.
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("271|"); }), 2);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("272|"); }), 2);
  // The leader scale (45) is the leader's own, not the context's overall scale (40).
  leader.scale_factor = 3.5;
  leader.context.content_scale = 1.25;
  g = groups(DwgVersion::AC1027);
  EXPECT_EQ(std::count(g.begin(), g.end(), "45|3.5"), 1);
  EXPECT_EQ(std::count(g.begin(), g.end(), "45|1.25"), 0);
  // Other values in the context block may share the code 40, so the scale is looked for at least
  // once and not exactly once.
  EXPECT_GE(std::count(g.begin(), g.end(), "40|1.25"), 1);
}

// Every group the entity writes after its context block, in order: the style
// and leader settings, the content settings with raw colours, the arrowhead
// overrides and block attributes with 0 for absent handles, then the release
// gated attachment groups. Group 45 carries the leader's own scale. The
// numbers differ from one another so that a value under the wrong code shows.
TEST(EntityWriter, MultileaderGroupsAfterTheContextBlock) {
  // Sets each field to a value that can be told from its neighbours. Where two fields are easily
  // mixed up, as with the two scales of 1.5 and 2.5, the expected list shows which of them goes
  // out.
  MultiLeader leader;
  leader.common.handle = 0x90;
  leader.style_handle = 0x31;
  leader.property_override_flags = 7;
  leader.leader_line_type = 2;
  leader.leader_line_color = CadColor::index(1);
  leader.leader_linetype_handle = 0x16;
  leader.leader_line_weight = LineWeight::of(50);
  leader.landing_enabled = false;
  leader.dogleg_enabled = true;
  leader.dogleg_length = 0.25;
  leader.arrowhead_handle = 0x17;
  leader.arrowhead_size = 0.5;
  leader.content_type = 5;
  leader.text_style_handle = 0x18;
  leader.text_left_attachment = 3;
  leader.text_right_attachment = 4;
  leader.text_angle_type = 6;
  leader.text_alignment_type = 9;
  leader.text_color = CadColor::by_layer();
  leader.text_frame = true;
  leader.block_handle = 0x19;
  leader.block_color = CadColor::rgb(1, 2, 3);
  leader.block_scale = {2.0, 3.0, 4.0};
  leader.block_rotation = 0.75;
  leader.scale_factor = 1.5;
  leader.context.content_scale = 2.5;
  leader.block_connection_type = 11;
  leader.annotative_scale_enabled = true;
  // An override is written as a pair of 94 and 345. The second has no arrowhead, so its 345 is
  // "0": leaving the group out would break the pairing.
  leader.arrowhead_overrides = {{0, 0x1A}, {1, std::nullopt}};
  // Each attribute becomes 330, 177, 44 and 302, in that order. The missing handle of the second
  // is again written as 0, so that each attribute has its full four groups.
  leader.block_attributes = {{0x1B, 5, 2.5, "Tag"}, {std::nullopt, 6, 0.0, "B"}};
  leader.text_direction_negative = true;
  leader.text_align_in_ipe = 12;
  leader.text_attachment_point = 13;
  leader.text_attachment_direction = 14;
  leader.text_bottom_attachment = 10;
  leader.text_top_attachment = 8;
  leader.extend_leader_to_text = true;
  const auto tail = [&leader](DwgVersion version) {
    Fixture f(version);
    f.context.bylayer_linetype = 0x14;
    f.context.byblock_linetype = 0x15;
    EXPECT_TRUE(write_entity(f.context, CadEntity(leader), 0).ok());
    const std::vector<std::string> g = f.groups();
    // The context block ends with "301|}", and what comes after that belongs to the leader itself.
    // If the end is not found, the lambda returns an empty list instead of stepping past it.
    const auto close = std::find(g.begin(), g.end(), "301|}");
    EXPECT_NE(close, g.end());
    return std::vector<std::string>(close == g.end() ? g.end() : close + 1, g.end());
  };
  // Colours go out as signed 32-bit numbers with the kind in the top byte. Index 1 is 0xC3000001,
  // or -1023410175; ByLayer is 0xC0000000, or -1073741824; and rgb(1, 2, 3) is 0xC2010203, or
  // -1040121341.
  std::vector<std::string> expected = {
      "340|31",    "90|7",     "170|2",  "91|-1023410175", "341|16",  "171|50",         "290|0",
      "291|1",     "41|0.25",  "342|17", "42|0.5",         "172|5",   "343|18",         "173|3",
      "95|4",      "174|6",    "175|9",  "92|-1073741824", "292|1",   "344|19",         "93|-1040121341",
      "10|2.0",    "20|3.0",   "30|4.0", "43|0.75",        "45|1.5",  "176|11",          "293|1",
      "94|0",      "345|1A",   "94|1",   "345|0",          "330|1B",  "177|5",          "44|2.5",
      "302|Tag",   "330|0",    "177|6",  "44|0.0",         "302|B",   "294|1",          "178|12",
      "179|13"};
  EXPECT_EQ(tail(DwgVersion::AC1021), expected);
  // The later releases only add groups at the end, so the list grows along with them: three
  // attachment groups from the AC1024 run on, and the extend flag in AC1027.
  expected.insert(expected.end(), {"271|14", "272|10", "273|8"});
  EXPECT_EQ(tail(DwgVersion::AC1024), expected);
  expected.push_back("295|1");
  EXPECT_EQ(tail(DwgVersion::AC1027), expected);
  // The version number sits between the marker and the context block.
  leader.version = 3;
  Fixture f(DwgVersion::AC1024);
  ASSERT_TRUE(write_entity(f.context, CadEntity(leader), 0).ok());
  const std::vector<std::string> g = f.groups();
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbMLeader");
  ASSERT_GE(g.end() - marker, 3);
  EXPECT_EQ(std::vector<std::string>(marker, marker + 3),
            (std::vector<std::string>{"100|AcDbMLeader", "270|3", "300|CONTEXT_DATA{"}));
}

// The instance count in group 91 is new in AC1018 and comes before the two flags. The same index
// therefore holds 280 in AC1015 and 91 in AC1018.
TEST(ClassesSection, InstanceCountFromAC1018) {
  CadDocument doc;
  DxfClass dxf_class = DxfClass::make("WIPEOUT", "AcDbWipeout");
  dxf_class.proxy_flags = 0x8000;
  dxf_class.instance_count = 3;
  doc.classes.push_class(dxf_class);
  const auto groups = [&doc](DwgVersion version) {
    TextWriter writer;
    SectionWriterContext context(writer, 1, 2);
    context.version = version;
    EXPECT_TRUE(write_classes_section(context, doc).ok());
    return groups_of(writer.output());
  };
  std::vector<std::string> g = groups(DwgVersion::AC1015);
  // Six groups come first: the two that open the section, the CLASS group and the three names.
  // 0x8000 is written as 32768 and not as a negative 16-bit number.
  EXPECT_EQ(g[6], "90|32768");
  EXPECT_EQ(g[7], "280|0");
  g = groups(DwgVersion::AC1018);
  EXPECT_EQ(g[7], "91|3");
  CadDocument empty;
  TextWriter writer;
  SectionWriterContext context(writer, 1, 2);
  ASSERT_TRUE(write_classes_section(context, empty).ok());
  // Without classes the section is still written, just empty.
  EXPECT_EQ(groups_of(writer.output()), (std::vector<std::string>{"0|SECTION", "2|CLASSES", "0|ENDSEC"}));
}

// One class record as text: the 90 flags as a padded 32-bit number, then the
// two flags as byte values without padding.
TEST(ClassesSection, OneRecordAsText) {
  CadDocument doc;
  DxfClass dxf_class = DxfClass::make("WIPEOUT", "AcDbWipeout");
  dxf_class.proxy_flags = 0x8000;
  dxf_class.instance_count = 3;
  dxf_class.was_a_proxy = true;
  dxf_class.is_an_entity = true;
  doc.classes.push_class(dxf_class);
  TextWriter writer;
  SectionWriterContext context(writer, 1, 2);
  context.version = DwgVersion::AC1018;
  ASSERT_TRUE(write_classes_section(context, doc).ok());
  // Compares the raw text, since splitting it into groups would lose the padding. Both 32-bit
  // values are six characters wide here, " 32768" and "     3", while the flags have no padding.
  EXPECT_EQ(writer.output(),
            "  0\r\nSECTION\r\n  2\r\nCLASSES\r\n  0\r\nCLASS\r\n  1\r\nWIPEOUT\r\n  2\r\nAcDbWipeout\r\n"
            "  3\r\nObjectDBX Classes\r\n 90\r\n 32768\r\n 91\r\n     3\r\n280\r\n1\r\n281\r\n1\r\n"
            "  0\r\nENDSEC\r\n");
}

// Checks the whole section for one queued record: the two schemas with their property records,
// which are built piece by piece here, and then the record at the end.
TEST(AcdsDataSection, SchemasThenOneRecordPerEntity) {
  TextWriter writer;
  SectionWriterContext context(writer, 1, 2);
  context.acds_records.emplace_back(0x2A, std::vector<std::uint8_t>(128, 0xAB));
  ASSERT_TRUE(write_acdsdata_section(context).ok());
  // Writing empties the queue, so the records cannot go out a second time with a later call.
  EXPECT_TRUE(context.acds_records.empty());
  const std::vector<std::string> g = groups_of(writer.output());
  // The property records are the same under both schemas except for the index, which appears in
  // the first two of the four.
  const auto properties = [](const std::string& index) {
    return std::vector<std::string>{"101|ACDSRECORD", "95|" + index,
                                    "90|2",           "2|AcDbDs::TreatedAsObjectData",
                                    "280|1",          "291|1",
                                    "101|ACDSRECORD", "95|" + index,
                                    "90|3",           "2|AcDbDs::Legacy",
                                    "280|1",          "291|1",
                                    "101|ACDSRECORD", "1|AcDbDs::ID",
                                    "90|4",           "2|AcDs:Indexable",
                                    "280|1",          "291|1",
                                    "101|ACDSRECORD", "1|AcDbDs::ID",
                                    "90|5",           "2|AcDbDs::HandleAttribute",
                                    "280|7",          "282|1"};
  };
  // The section's opening and the first schema up to its properties. The second schema, added
  // below, has the same layout with another number, name and data column.
  std::vector<std::string> head = {"0|SECTION",
                                   "2|ACDSDATA",
                                   "70|2",
                                   "71|2",
                                   "0|ACDSSCHEMA",
                                   "90|0",
                                   "1|AcDb_Thumbnail_Schema",
                                   "2|AcDbDs::ID",
                                   "280|10",
                                   "91|8",
                                   "2|Thumbnail_Data",
                                   "280|15",
                                   "91|0"};
  for (const std::string& x : properties("0")) head.push_back(x);
  for (const char* x : {"0|ACDSSCHEMA", "90|1", "1|AcDb3DSolid_ASM_Data", "2|AcDbDs::ID", "280|10", "91|8",
                        "2|ASM_Data", "280|15", "91|0"}) {
    head.push_back(x);
  }
  for (const std::string& x : properties("1")) head.push_back(x);
  // Guards the comparison that follows, which takes head.size() groups from the start.
  ASSERT_GT(g.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  // The four built-in schemas follow; then the record, its 128 bytes as 127 + 1.
  const auto record = std::find(g.begin(), g.end(), "0|ACDSRECORD");
  ASSERT_NE(record, g.end());
  std::string chunk;
  // A 310 group holds up to 127 bytes, so the 128 bytes make one full group of 254 hex digits and
  // one with the single byte left over.
  for (int i = 0; i < 127; ++i) chunk += "AB";
  EXPECT_EQ(
      std::vector<std::string>(record, g.end()),
      (std::vector<std::string>{"0|ACDSRECORD", "90|1", "2|AcDbDs::ID", "280|10", "320|2A", "2|ASM_Data",
                                "280|15", "94|128", "310|" + chunk, "310|AB", "0|ENDSEC"}));
}

// Records follow in the order they were queued; an empty buffer has a count
// of 0 and no 310 group.
TEST(AcdsDataSection, RecordsInQueueOrder) {
  TextWriter writer;
  SectionWriterContext context(writer, 1, 2);
  // The higher handle is queued first and must come out first: the records are not sorted by
  // handle.
  context.acds_records.emplace_back(0x31, std::vector<std::uint8_t>{0x0A, 0xFF});
  context.acds_records.emplace_back(0x30, std::vector<std::uint8_t>{});
  ASSERT_TRUE(write_acdsdata_section(context).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  const auto first = std::find(g.begin(), g.end(), "0|ACDSRECORD");
  ASSERT_NE(first, g.end());
  EXPECT_EQ(std::vector<std::string>(first, g.end()),
            (std::vector<std::string>{"0|ACDSRECORD", "90|1", "2|AcDbDs::ID", "280|10", "320|31", "2|ASM_Data",
                                      "280|15", "94|2", "310|0AFF", "0|ACDSRECORD", "90|1", "2|AcDbDs::ID",
                                      "280|10", "320|30", "2|ASM_Data", "280|15", "94|0", "0|ENDSEC"}));
}

// The four fixed schema records after the first two; only the last has 284.
TEST(AcdsDataSection, FixedSchemaRecords) {
  // Calls the schema writer directly. The numbers run from 2 to 5, carrying on from the two
  // schemas that are written before them.
  TextWriter writer;
  write_acds_builtin_schemas(writer);
  EXPECT_EQ(groups_of(writer.output()),
            (std::vector<std::string>{
                "0|ACDSSCHEMA", "90|2", "1|AcDbDs::TreatedAsObjectDataSchema", "2|AcDbDs::TreatedAsObjectData",
                "280|1", "91|0", "0|ACDSSCHEMA", "90|3", "1|AcDbDs::LegacySchema", "2|AcDbDs::Legacy", "280|1",
                "91|0", "0|ACDSSCHEMA", "90|4", "1|AcDbDs::IndexedPropertySchema", "2|AcDs:Indexable", "280|1",
                "91|0", "0|ACDSSCHEMA", "90|5", "1|AcDbDs::HandleAttributeSchema", "2|AcDbDs::HandleAttribute",
                "280|7", "91|1", "284|1"}));
}

// For this release a solid's binary modeler data goes to the ACDSDATA section. Writing the entity
// queues it, and the section at the end of the document writes the queue, so the test needs a
// whole document.
TEST(AcdsDataSection, SolidsOfLaterReleasesQueueTheirModelerData) {
  CadDocument doc = new_document();
  Solid3D solid;
  solid.acis.is_binary = true;
  // 254 is exactly twice 127, so a third, empty 310 group would show up as an error.
  solid.acis.sab_data.assign(254, 0x5A);
  (void)doc.add_entity(CadEntity(solid));
  auto output = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1027), false});
  ASSERT_TRUE(output.ok());
  const std::vector<std::string> g = groups_of(output->bytes);
  const auto section = std::find(g.begin(), g.end(), "2|ACDSDATA");
  ASSERT_NE(section, g.end());
  // The two schemas with property records and the four fixed ones.
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|ACDSSCHEMA"), 6);
  const auto record = std::find(section, g.end(), "0|ACDSRECORD");
  ASSERT_NE(record, g.end());
  const auto count = std::find(record, g.end(), "94|254");
  // Makes sure that the three groups after the count exist before they are copied.
  ASSERT_LE(count + 4, g.end());
  // 254 bytes: two 310 groups of 127 bytes each, then the section's end.
  std::string chunk;
  for (int i = 0; i < 127; ++i) chunk += "5A";
  EXPECT_EQ(std::vector<std::string>(count + 1, count + 4),
            (std::vector<std::string>{"310|" + chunk, "310|" + chunk, "0|ENDSEC"}));
  EXPECT_EQ(g[g.size() - 2], "0|ENDSEC");

  CadDocument plain = new_document();
  // A requested release of 255 means the document's own. Without queued data the whole section is
  // left out, not written empty.
  auto without = write_dxf_document({&plain, 255, false});
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(without->bytes.find("ACDSDATA"), std::string::npos);
  // Without solids the OBJECTS section is the last one before EOF.
  const std::vector<std::string> plain_groups = groups_of(without->bytes);
  ASSERT_GE(plain_groups.size(), 2u);
  EXPECT_EQ(plain_groups.back(), "0|EOF");
  EXPECT_EQ(plain_groups[plain_groups.size() - 2], "0|ENDSEC");
  const auto last_section = std::find(plain_groups.rbegin(), plain_groups.rend(), "0|SECTION");
  ASSERT_NE(last_section, plain_groups.rend());
  // One step back on a reverse iterator is one step forward in the text, so this reads the name
  // that follows the last SECTION group.
  EXPECT_EQ(*(last_section - 1), "2|OBJECTS");
}

// Writes the same header for an old and a recent release. The variables a release does not know
// must be missing, along with their values.
TEST(HeaderSection, ReleaseGates) {
  CadDocument doc = new_document();
  doc.summary_info.title = "T";
  const auto header = [&doc](DwgVersion version) {
    TextWriter writer;
    // The limit is what $HANDSEED shows, which is why "5|2A5" is looked for below.
    SectionWriterContext context(writer, 0x2A5, 0x2A5);
    context.version = version;
    EXPECT_TRUE(write_header_section(context, doc).ok());
    return groups_of(writer.output());
  };
  std::vector<std::string> g = header(DwgVersion::AC1014);
  // The first two groups open the section, so the first variable starts at index 2 and its value
  // stands at index 3.
  EXPECT_EQ(g[2], "9|$ACADVER");
  EXPECT_EQ(g[3], "1|AC1014");
  EXPECT_EQ(g[4], "9|$DWGCODEPAGE");
  EXPECT_EQ(std::count(g.begin(), g.end(), "9|$TITLE"), 0);
  EXPECT_EQ(std::count(g.begin(), g.end(), "9|$TDUCREATE"), 0);
  EXPECT_NE(std::find(g.begin(), g.end(), "5|2A5"), g.end());
  g = header(DwgVersion::AC1032);
  // The recent release puts the maintenance version between $ACADVER and $DWGCODEPAGE, which moves
  // the code page back by two groups.
  EXPECT_EQ(g[4], "9|$ACADMAINTVER");
  EXPECT_EQ(g[5], "90|377");
  EXPECT_NE(std::find(g.begin(), g.end(), "1|T"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), "9|$DIMJOGANG"), g.end());
  // "Standard" table and multileader styles are left out.
  EXPECT_EQ(std::count(g.begin(), g.end(), "9|$CTABLESTYLE"), 0);
  EXPECT_EQ(g.back(), "0|ENDSEC");
}

// All nine tables are written even when they have no records, and in a fixed order. No pre-pass is
// run, so the context still has its initial state.
TEST(TablesSection, EmptyTablesKeepTheirOrder) {
  CadDocument doc;
  TextWriter writer;
  SectionWriterContext context(writer, 1, 2);
  ASSERT_TRUE(write_tables_section(context, doc).ok());
  std::vector<std::string> names;
  for (const std::string& group : groups_of(writer.output())) {
    // With no records in the tables, group 2 can only be the section's name or a table's, so the
    // list is the bare order.
    if (group.starts_with("2|")) names.push_back(group.substr(2));
  }
  const std::vector<std::string> expected = {"TABLES", "VPORT", "LTYPE", "LAYER",    "STYLE",
                                             "VIEW",   "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  EXPECT_EQ(names, expected);
  // Each empty table is its header closed directly by ENDTAB, and the
  // section closes once after the last table.
  std::vector<std::string> frames;
  for (const std::string& group : groups_of(writer.output())) {
    if (group.starts_with("0|")) frames.push_back(group.substr(2));
  }
  std::vector<std::string> expected_frames = {"SECTION"};
  for (int i = 0; i < 9; ++i) expected_frames.insert(expected_frames.end(), {"TABLE", "ENDTAB"});
  expected_frames.push_back("ENDSEC");
  EXPECT_EQ(frames, expected_frames);
  const std::vector<std::string> g = groups_of(writer.output());
  const auto vport = std::find(g.begin(), g.end(), "2|VPORT");
  ASSERT_NE(vport, g.end());
  // An empty table has its handle, its owner, the marker and a count of 0. The handles are 0
  // because this document never gave its tables any.
  EXPECT_EQ(std::vector<std::string>(vport + 1, vport + 6),
            (std::vector<std::string>{"5|0", "330|0", "100|AcDbSymbolTable", "70|0", "0|ENDTAB"}));
}

// The root has the highest handle and still comes first; the others follow by handle, whatever
// order they were inserted in.
TEST(ObjectsSection, RootFirstThenAscendingHandles) {
  CadDocument doc;
  Dictionary root;
  root.common.handle = 0x90;
  root.entries = {{"A", 0x20}};
  Dictionary other;
  other.common.handle = 0x10;
  other.common.owner = 0x90;
  XRecord record;
  record.common.handle = 0x20;
  record.common.owner = 0x90;
  doc.objects.insert(0x90, root);
  doc.objects.insert(0x20, record);
  doc.objects.insert(0x10, other);
  doc.record_xdata[0x20].push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(1)}));
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  std::vector<std::string> order;
  const std::vector<std::string> g = groups_of(writer.output());
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    // A type name followed by a group 5 is an object. SECTION is followed by its name instead, so
    // it is passed over.
    if (g[i].starts_with("0|") && g[i + 1].starts_with("5|")) order.push_back(g[i + 1].substr(2));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"90", "10", "20"}));
  // An XRECORD carries no extended data.
  EXPECT_EQ(std::count(g.begin(), g.end(), "1001|APP"), 0);
}

// The recorded root goes first when it names a DICTIONARY; otherwise the
// owner-less DICTIONARY with the most entries (the larger handle on a tie).
TEST(ObjectsSection, RootChoice) {
  // A recorded root handle, which may be wrong in several ways, and the order of handles that must
  // result.
  struct Case {
    const char* name;
    std::uint64_t recorded;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"the recorded root, though larger and smaller", 0x90, {"90", "10", "11", "20", "40"}},
      {"no recorded root: most entries, larger handle on a tie", 0, {"11", "10", "20", "40", "90"}},
      {"a recorded root absent from the map", 0x77, {"11", "10", "20", "40", "90"}},
      {"a recorded root that is no dictionary", 0x20, {"11", "10", "20", "40", "90"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc;
    const auto dictionary = [&doc](std::uint64_t handle, std::size_t entries) {
      Dictionary d;
      d.common.handle = handle;
      for (std::size_t i = 0; i < entries; ++i) d.entries.push_back({"E" + std::to_string(i), 0x20});
      doc.objects.insert(handle, d);
    };
    // Each of these has no owner. By the fallback rule 0x11 wins over 0x10 on the tie, and 0x90
    // has too few entries, so only the recorded handle can bring it to the front.
    dictionary(0x90, 1);
    dictionary(0x10, 2);
    dictionary(0x11, 2);
    XRecord record;
    record.common.handle = 0x20;
    doc.objects.insert(0x20, record);
    DictionaryVariable variable;
    variable.common.handle = 0x40;
    doc.objects.insert(0x40, variable);
    // The recorded handle has to be in place before the pre-pass and the section writer look for
    // the root.
    doc.header.named_objects_dictionary_handle = c.recorded;
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    prepare_dxf_export(context, doc);
    ASSERT_TRUE(write_objects_section(context, doc).ok());
    std::vector<std::string> order;
    const std::vector<std::string> g = groups_of(writer.output());
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
      if (g[i].starts_with("0|") && g[i + 1].starts_with("5|")) order.push_back(g[i + 1].substr(2));
    }
    EXPECT_EQ(order, c.order);
  }
}

// Without a candidate there is no root: a dictionary that happens to sit at
// handle 0 with an owner is written once, at its place in handle order.
TEST(ObjectsSection, NoRootWritesADictionaryAtHandleZeroOnce) {
  CadDocument doc;
  Dictionary owned;
  // 0 also stands for "no root". Taking it for a real handle would write this dictionary first as
  // the root, or skip it in the handle order.
  owned.common.handle = 0;
  owned.common.owner = 0x5;
  doc.objects.insert(0, owned);
  XRecord record;
  record.common.handle = 0x20;
  doc.objects.insert(0x20, record);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  EXPECT_EQ(std::count(g.begin(), g.end(), "0|DICTIONARY"), 1);
  const auto dictionary = std::find(g.begin(), g.end(), "0|DICTIONARY");
  ASSERT_NE(dictionary, g.end());
  // Handle 0 sorts before 0x20, so the dictionary precedes the XRECORD by the normal order.
  EXPECT_LT(dictionary, std::find(g.begin(), g.end(), "0|XRECORD"));
}

// Handles sort as unsigned numbers; a registered-class object without raw data
// is written with its groups and its references closed by 94 0; an empty map
// writes the section's head and end only.
TEST(ObjectsSection, UnsignedOrderAndRegisteredClassObjects) {
  CadDocument doc;
  TextWriter empty_writer;
  SectionWriterContext empty_context(empty_writer, 0x100, 0x200);
  prepare_dxf_export(empty_context, doc);
  ASSERT_TRUE(write_objects_section(empty_context, doc).ok());
  // The map is still empty at this point; the objects are added only after this check.
  EXPECT_EQ(groups_of(empty_writer.output()), (std::vector<std::string>{"0|SECTION", "2|OBJECTS", "0|ENDSEC"}));

  CustomObject high;
  // The top bit is set, so a signed comparison would see a negative number and put this object
  // before 0x20.
  high.common.handle = 0x8000000000000001ull;
  high.common.owner = 0x20;
  high.class_name = "ACME_THING";
  high.items = {DataItem{100, std::string("AcmeThing")}, DataItem{90, std::int32_t{7}}};
  high.references = {0x31, 0x32};
  doc.objects.insert(high.common.handle, high);
  CustomObject low = high;
  low.common.handle = 0x20;
  low.common.owner = 0;
  // Without references the closing 94 is left out too: in the list below the first object ends
  // with its 90 group.
  low.references.clear();
  doc.objects.insert(low.common.handle, low);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  // The object inserted last comes first, since 0x20 is the lower handle. The other ends with its
  // two references in 330 groups and the 94 that closes them.
  EXPECT_EQ(groups_of(writer.output()),
            (std::vector<std::string>{"0|SECTION", "2|OBJECTS", "0|ACME_THING", "5|20", "330|0", "100|AcmeThing",
                                      "90|7", "0|ACME_THING", "5|8000000000000001", "330|20", "100|AcmeThing", "90|7",
                                      "330|31", "330|32", "94|0", "0|ENDSEC"}));
}

// A raw-group object writes its name, handle and owner, then its stored
// groups as they stand; one named as a purge preventer, or one without stored
// groups, is left out with its extended data.
TEST(ObjectsSection, RawGroupObjects) {
  CadDocument doc;
  const auto kept = [&doc](std::uint64_t handle, const char* name, bool with_groups) {
    PreservedRecord record;
    record.common.handle = handle;
    record.common.owner = 0x10;
    record.record_name = name;
    if (with_groups) {
      // The text holds a caret and a line feed. DXF uses the caret to introduce a control
      // character, so a literal one goes out as "^ ", and the line feed becomes "\P": "a^b",
      // break, "c" turns into "a^ b\Pc".
      record.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcmeKept"}, {1, "a^b\nc"}};
    }
    doc.objects.insert(handle, record);
    doc.record_xdata[handle].push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  };
  kept(0x21, "ACME_KEPT", true);
  kept(0x22, "AcDb_DynamicBlockPurgePreventer_Version", true);
  kept(0x23, "ACME_EMPTY", false);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  // The list has no 1001 group at all. The record that is written ends with its last stored group,
  // although extended data was filed under its handle as well.
  EXPECT_EQ(groups_of(writer.output()),
            (std::vector<std::string>{"0|SECTION", "2|OBJECTS", "0|ACME_KEPT", "5|21", "330|10", "100|AcmeKept",
                                      "1|a^ b\\Pc", "0|ENDSEC"}));
}

TEST(ObjectsSection, DictionaryEntriesOwnedHardAreWrittenAs360) {
  CadDocument doc;
  Dictionary root;
  root.common.handle = 0x90;
  root.entries = {{"Owned", 0x20}, {"Soft", 0x21}, {"acad_field", 0x22}};
  // The name differs from the entry in letter case and still matches. "acad_field" is not in this
  // list but comes out as 360 all the same, while "Soft" gets the soft code 350.
  root.hard_owned_names = {"OWNED"};
  doc.objects.insert(0x90, root);
  for (const std::uint64_t handle : {std::uint64_t{0x20}, std::uint64_t{0x21}, std::uint64_t{0x22}}) {
    XRecord record;
    record.common.handle = handle;
    record.common.owner = 0x90;
    doc.objects.insert(handle, record);
  }
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  prepare_dxf_export(context, doc);
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const std::vector<std::string> g = groups_of(writer.output());
  const auto at = std::find(g.begin(), g.end(), "3|Owned");
  ASSERT_LE(at + 6, g.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{"3|Owned", "360|20", "3|Soft", "350|21", "3|acad_field", "360|22"}));
}

// A dictionary with many hard-owned names looks each entry up in them without
// a scan per entry, with the same folding of ASCII letters only.
TEST(ObjectsSection, ManyHardOwnedNamesAreLookedUpInLinearTime) {
  constexpr std::uint64_t kCount = 100'000;
  CadDocument doc;
  Dictionary root;
  root.common.handle = 0x90;
  // The entries name empty dictionaries, whose own writing looks at nothing
  // of the root's.
  const auto child = [&doc](std::uint64_t handle) {
    Dictionary d;
    d.common.handle = handle;
    d.common.owner = 0x90;
    doc.objects.insert(handle, d);
  };
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const std::uint64_t handle = 0x1000 + i;
    root.entries.push_back({fmt::format("entry{}", i), handle});
    // Half of the entries are hard-owned, and their names are in capitals, so an exact comparison
    // would find none of them.
    if (i % 2 == 0) root.hard_owned_names.push_back(fmt::format("ENTRY{}", i));
    child(handle);
  }
  // Only ASCII letters fold: "\xC3\xA9" does not match "\xC3\x89".
  root.entries.push_back({"\xC3\xA9x", 0x20});
  // Folding beyond ASCII would make these two names equal and turn the entry into a 360.
  root.hard_owned_names.push_back("\xC3\x89X");
  child(0x20);
  doc.objects.insert(0x90, root);
  TextWriter writer;
  // The counter starts well above the highest child handle, 0x1000 + 99999 = 0x1969F.
  SectionWriterContext context(writer, 0x200000, 0x300000);
  prepare_dxf_export(context, doc);
  // The clock covers only the section writer, not the building of the document or the pre-pass.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(write_objects_section(context, doc).ok());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const std::vector<std::string> g = groups_of(writer.output());
  const auto first = std::find(g.begin(), g.end(), "5|90");
  ASSERT_NE(first, g.end());
  std::size_t hard = 0;
  std::size_t soft = 0;
  // The root comes first, so its entries run from its handle to the next DICTIONARY. Looking one
  // group ahead for the end keeps the reads of the entry's handle within the list.
  for (auto at = first; at + 1 != g.end() && *at != "0|DICTIONARY"; ++at) {
    if (at->rfind("3|entry", 0) == 0) {
      // "3|entry" is seven characters long, so the rest of the string is the entry's number; the
      // even ones are hard-owned.
      const bool even = std::stoull(at->substr(7)) % 2 == 0;
      EXPECT_EQ((at + 1)->substr(0, 4), even ? "360|" : "350|") << *at;
      ++(even ? hard : soft);
    }
    if (*at == "3|\xC3\xA9x") {
      EXPECT_EQ(*(at + 1), "350|20");
      ++soft;
    }
  }
  EXPECT_EQ(hard, kCount / 2);
  // The other half, plus the entry whose accented letter must not fold.
  EXPECT_EQ(soft, kCount / 2 + 1);
  // A generous bound: a scan of the names per entry takes minutes here.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
}

// Goes through the requests that are refused and those that are changed: binary output for release
// 12, binary output for a release raised to AC1024, and objects whose content DXF could not carry.
TEST(DocumentWriter, RefusalsAndReleaseChoice) {
  CadDocument doc = new_document();
  auto r12 = write_dxf_document({&doc, 1, true});
  ASSERT_FALSE(r12.ok());
  EXPECT_EQ(r12.error().message(),
            "Unsupported CAD version: \"binary DXF R12 (AC1009); write R12 as ASCII DXF\"");

  auto binary = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1015), true});
  ASSERT_TRUE(binary.ok());
  // The length of 7 takes in the zero byte that ends a string in binary DXF; without it the
  // literal would stop before that byte.
  EXPECT_NE(binary->bytes.find(std::string("AC1024\0", 7)), std::string::npos);

  // An undecoded constraint group is an object kept as read with only its DWG payload.
  CadDocument constrained = new_document();
  PreservedRecord group;
  group.common.handle = 0x1A3;
  group.record_name = "AcDbAssoc2dConstraintGroup";
  // The record has DWG bytes but no DXF groups, so it could only be dropped silently. The export
  // is refused instead, and the message names the record and its handle.
  group.dwg_data = {1, 2, 3};
  constrained.objects.insert(0x1A3, group);
  auto refused = write_dxf_document({&constrained, 255, false});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(),
            "Not implemented: Cannot export undecoded constraint group AcDbAssoc2dConstraintGroup at handle 0x1A3 to "
            "DXF; save as the source DWG version to preserve its payload");
  // The R12 writer is not stopped by it.
  EXPECT_TRUE(write_dxf_document({&constrained, 1, false}).ok());

  // Not refused: the same record with its DXF groups, and a registered-class
  // object of that class, which goes out as a proxy that keeps its data.
  CadDocument with_groups = new_document();
  // With stored groups the record can be written in full, so the reason for the refusal is gone
  // although the DWG bytes are still there.
  group.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbAssoc2dConstraintGroup"}};
  with_groups.objects.insert(0x1A3, group);
  EXPECT_TRUE(write_dxf_document({&with_groups, 255, false}).ok());
  CadDocument registered = new_document();
  CustomObject custom;
  custom.common.handle = 0x1A3;
  // The class name is in capitals here. The object is of a different type than the record above,
  // and that type has a proxy form to carry the raw data.
  custom.class_name = "ACDBASSOC2DCONSTRAINTGROUP";
  custom.raw_data = {1, 2, 3};
  registered.objects.insert(0x1A3, custom);
  EXPECT_TRUE(write_dxf_document({&registered, 255, false}).ok());
}

// A stored group whose text does not fit its numeric code: text DXF writes the
// text, binary DXF stops the whole export with the conversion error and no output.
TEST(DocumentWriter, StoredGroupThatDoesNotConvertStopsBinaryOutput) {
  CadDocument doc = new_document();
  PreservedRecord record;
  record.common.handle = 0x1A3;
  record.common.owner = doc.header.named_objects_dictionary_handle;
  record.record_name = "ACME_KEPT";
  // Group 70 is an integer in DXF, and "abc" is none.
  record.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcmeKept"}, {70, "abc"}};
  doc.objects.insert(0x1A3, record);
  auto text = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(text.ok()) << text.error().message();
  // The text goes out as stored, without the padding an integer would get.
  EXPECT_NE(text->bytes.find("AcmeKept\r\n 70\r\nabc\r\n"), std::string::npos);
  auto binary = write_dxf_document({&doc, 255, true});
  ASSERT_FALSE(binary.ok());
  // The message names the group code, which is the only hint to the value that failed.
  EXPECT_EQ(binary.error().message(), "Parse error: Invalid text value for binary DXF group 70");
}

// Which release is written depends on the document's version, the requested one and the binary
// switch together, and the text encoding follows from the release chosen. Each case looks for
// exact bytes.
TEST(DocumentWriter, ReleaseAndCodePageFollowTheRequest) {
  CadDocument doc = new_document();
  doc.header.dwgcodepage = "ANSI_1252";
  // The letter e with an acute accent, in UTF-8. In Windows-1252 it is the single byte E9, so the
  // two encodings are easy to tell apart in the output.
  doc.header.hyperlinkbase = "\xC3\xA9";
  struct Case {
    const char* name;
    DwgVersion document_version;
    std::uint8_t requested;
    bool binary;
    std::string version_groups;  // $ACADVER and its value as written
    std::string text_groups;     // a text value in the chosen code page
  };
  const auto ascii_version = [](const char* name) { return std::string("$ACADVER\r\n  1\r\n") + name + "\r\n"; };
  // A binary group is its code in two bytes, low byte first, then the text and a zero byte. The
  // literal contains zeros, so its length is given: 8 for the name, 1 for its end and 2 for the
  // code make 11.
  const auto binary_version = [](const char* name) { return std::string("$ACADVER\0\x01\0", 11) + name + std::string(1, '\0'); };
  const Case cases[] = {
      {"own AC1009 goes the general way as AC1012", DwgVersion::AC1009, 255, false, ascii_version("AC1012"), ""},
      {"AC1018 text in Windows-1252", DwgVersion::AC1024, static_cast<std::uint8_t>(DwgVersion::AC1018), false,
       ascii_version("AC1018"), "$HYPERLINKBASE\r\n  1\r\n\xE9\r\n"},
      {"AC1024 text in UTF-8", DwgVersion::AC1018, static_cast<std::uint8_t>(DwgVersion::AC1024), false,
       ascii_version("AC1024"), "$HYPERLINKBASE\r\n  1\r\n\xC3\xA9\r\n"},
      {"binary AC1018 becomes AC1024", DwgVersion::AC1024, static_cast<std::uint8_t>(DwgVersion::AC1018), true,
       binary_version("AC1024"), std::string("\x01\0\xC3\xA9\0", 5)},
      {"binary AC1021 stays", DwgVersion::AC1024, static_cast<std::uint8_t>(DwgVersion::AC1021), true,
       binary_version("AC1021"), ""},
  };
  for (const Case& c : cases) {
    // Only cases that request 255 use this version for the output; for the others it shows that
    // the request wins.
    doc.version = c.document_version;
    auto output = write_dxf_document({&doc, c.requested, c.binary});
    ASSERT_TRUE(output.ok()) << c.name << ": " << output.error().message();
    EXPECT_NE(output->bytes.find(c.version_groups), std::string::npos) << c.name;
    if (!c.text_groups.empty()) {
      EXPECT_NE(output->bytes.find(c.text_groups), std::string::npos) << c.name;
    }
    // The binary head must be there exactly when binary output was asked for.
    EXPECT_EQ(output->bytes.starts_with(kBinaryDxfHead), c.binary) << c.name;
  }
  // An explicit AC1009 request goes to the R12 writer, which has no use for
  // the constraint-group check.
  CustomObject group;
  group.common.handle = 0x1A3;
  group.class_name = "AcDbAssoc2dConstraintGroup";
  group.raw_data = {1, 2, 3};
  doc.objects.insert(0x1A3, group);
  auto r12 = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1009), false});
  ASSERT_TRUE(r12.ok()) << r12.error().message();
  EXPECT_NE(r12->bytes.find(ascii_version("AC1009")), std::string::npos);
}

// The closing group has to be complete with its own line end, and nothing may come after it.
TEST(DocumentWriter, TextEndsWithEof) {
  CadDocument doc = new_document();
  auto output = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(output.ok());
  EXPECT_TRUE(output->bytes.ends_with("  0\r\nEOF\r\n"));
}

// Looks a name up in the root dictionary, which it finds through the handle in the header. The
// name must match exactly, letter case included. Callers use the result directly, so the document
// must come from new_document().
std::optional<std::uint64_t> dictionary_entry_for_test(const CadDocument& doc, std::string_view name) {
  const Dictionary* root = doc.objects.find_as<Dictionary>(doc.header.named_objects_dictionary_handle);
  if (root == nullptr) return std::nullopt;
  for (const DictionaryEntry& entry : root->entries) {
    if (entry.name == name) return entry.handle;
  }
  return std::nullopt;
}

// An in-memory sink with a byte limit: a write that would pass it fails whole.
struct LimitedSink final : DxfOutputSink {
  std::string bytes;
  // The default of 0 refuses the first piece that is not empty, and the test for a failure inside
  // a table relies on that.
  std::size_t limit = 0;
  std::size_t writes = 0;
  CadResult<void> write(std::string_view piece) override {
    // The check comes before the append, so a refused piece leaves the bytes as they were. A piece
    // that reaches the limit exactly is still taken.
    if (bytes.size() + piece.size() > limit) return CadError::io("DXF size limit reached");
    bytes.append(piece);
    // Counts accepted pieces only, which tells a test whether the output really came in several
    // chunks.
    ++writes;
    return {};
  }
  bool restart() override {
    // Drops the bytes but keeps the limit and the count of writes.
    bytes.clear();
    return true;
  }
};

// A group write that fails inside the third table ends the section with that
// error, unchanged: here the sink refuses the first full chunk, which the
// LAYER table's records fill.
TEST(TablesSection, FailureInsideATableIsTheSectionsResult) {
  CadDocument doc;
  for (int i = 0; i < 6000; ++i) {
    LayerRecord layer;
    // Padding the number with zeros to 200 characters makes the names unique and large: 6000 of
    // them come to 1.2 million bytes, more than a first chunk holds.
    layer.name = fmt::format("{:0>200}", i);
    layer.handle = static_cast<std::uint64_t>(0x1000 + i);
    ASSERT_TRUE(doc.layers.add(layer).ok());
  }
  TextWriter writer;
  LimitedSink sink;
  // From here on the writer hands its output to the sink as chunks fill up, so the error first
  // appears in the middle of the section.
  writer.stream_to(&sink);
  SectionWriterContext context(writer, 0x100000, 0x200000);
  const CadResult<void> result = write_tables_section(context, doc);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), CadErrorKind::Io);
  EXPECT_EQ(result.error().message(), "IO error: DXF size limit reached");
  // The very first chunk is refused, so not even the section's opening reaches the sink.
  EXPECT_TRUE(sink.bytes.empty());
  // Without the failing sink the same document writes the whole section.
  TextWriter buffered;
  SectionWriterContext whole(buffered, 0x100000, 0x200000);
  ASSERT_TRUE(write_tables_section(whole, doc).ok());
  // The section is larger than 1 MiB, which confirms that the failing run did have a chunk to hand
  // over.
  EXPECT_GT(buffered.output().size(), std::size_t{1} << 20);
}

// Streaming must give the same bytes and diagnostics as the buffered call, and an error of the
// sink must come back as the result. Both are checked for text and for binary output.
TEST(DocumentWriter, StreamedWriteGivesTheBufferBytesOrTheSinkError) {
  CadDocument doc = new_document();
  Line line;
  line.common.layer = std::string(200, 'L');
  line.end = {1, 2, 0};
  // Each line carries a layer name of 200 characters, so 12000 of them make at least 2.4 million
  // bytes, more than the 2 MiB checked below.
  for (int i = 0; i < 12000; ++i) ASSERT_TRUE(doc.add_entity(CadEntity(line)).ok());
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    auto buffered = write_dxf_document({&doc, 255, binary});
    ASSERT_TRUE(buffered.ok());
    ASSERT_GT(buffered->bytes.size(), std::size_t{2} << 20);  // several chunks
    LimitedSink sink;
    sink.limit = std::size_t{1} << 30;
    auto streamed = write_dxf_document({&doc, 255, binary}, sink);
    ASSERT_TRUE(streamed.ok()) << streamed.error().message();
    EXPECT_EQ(*streamed, buffered->diagnostics);
    EXPECT_GT(sink.writes, 2u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of output.
    EXPECT_TRUE(sink.bytes == buffered->bytes);
    // A limit below the size of the HEADER section stops the write with the sink's error.
    LimitedSink small;
    small.limit = 1000;
    auto stopped = write_dxf_document({&doc, 255, binary}, small);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind(), CadErrorKind::Io);
    EXPECT_EQ(stopped.error().message(), "IO error: DXF size limit reached");
    // The limit of 1000 bytes is below the size of the first piece, so that piece is refused whole
    // and nothing of it is kept.
    EXPECT_TRUE(small.bytes.empty());
  }
}

// An ExportView copies the document on the first change. A new document needs no repair, so the
// common case must not pay for a copy.
TEST(TableBlocks, ANewDocumentIsNotCopied) {
  const CadDocument doc = new_document();
  ExportView view(doc);
  ensure_table_blocks(view);
  EXPECT_FALSE(view.copied());
}

TEST(TableBlocks, TablesGetBlockRecordsUnderFreeNames) {
  CadDocument doc = new_document();
  // Two names are taken, one of them in small letters. New names must avoid both, because block
  // names are compared without regard to case, so the tables get *T2 and *T4.
  for (const char* name : {"*T1", "*t3"}) ASSERT_TRUE(doc.block_records.add(BlockRecord::named(name)).ok());
  const std::uint64_t first = *doc.add_entity(CadEntity(TableEntity::make({0, 0, 0}, 1, 1)));
  const std::uint64_t second = *doc.add_entity(CadEntity(TableEntity::make({0, 0, 0}, 1, 1)));
  // A record found by name with no BLOCK handle gets one; its other handles stay.
  BlockRecord kept = BlockRecord::named("*T9");
  kept.handle = 0x900;
  kept.end_block_entity = 0x902;
  ASSERT_TRUE(doc.block_records.add(kept).ok());
  TableEntity named = TableEntity::make({0, 0, 0}, 1, 1);
  named.block_name = "*T9";
  const std::uint64_t third = *doc.add_entity(CadEntity(named));
  // A record found by handle under another name: the table takes the record's name.
  BlockRecord renamed = BlockRecord::named("*T20");
  renamed.handle = 0x910;
  renamed.block_entity = 0x911;
  renamed.end_block_entity = 0x912;
  ASSERT_TRUE(doc.block_records.add(renamed).ok());
  TableEntity stale = TableEntity::make({0, 0, 0}, 1, 1);
  stale.block_name = "*T19";
  stale.block_record_handle = 0x910;
  const std::uint64_t fourth = *doc.add_entity(CadEntity(stale));
  // Counted before the repair, so the number of records added can be checked afterwards.
  const std::size_t records = doc.block_records.size();

  ExportView view(doc);
  ensure_table_blocks(view);
  ASSERT_TRUE(view.copied());
  const CadDocument& out = view.get();
  const auto table = [&out](std::uint64_t handle) { return out.entity(handle)->get_if<TableEntity>(); };
  EXPECT_EQ(table(first)->block_name, "*T2");
  EXPECT_EQ(table(second)->block_name, "*T4");
  EXPECT_EQ(table(fourth)->block_name, "*T20");
  EXPECT_EQ(table(fourth)->block_record_handle, 0x910u);
  // Only the first two tables needed a new record; the other two were matched with records that
  // exist.
  EXPECT_EQ(out.block_records.size(), records + 2);
  const BlockRecord* made = out.block_records.get("*T2");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->is_anonymous);
  // A new table block can be exploded, scales freely and has no units.
  EXPECT_TRUE(made->explodable);
  EXPECT_FALSE(made->scalable);
  EXPECT_EQ(made->insert_units, 0);
  // The three handles of a new record are given out in a row: record, BLOCK, ENDBLK.
  EXPECT_EQ(made->block_entity, made->handle + 1);
  EXPECT_EQ(made->end_block_entity, made->handle + 2);
  EXPECT_EQ(table(first)->block_record_handle, made->handle);
  const BlockRecord* mended = out.block_records.get("*T9");
  EXPECT_EQ(mended->handle, 0x900u);
  EXPECT_NE(mended->block_entity, 0u);
  EXPECT_EQ(mended->end_block_entity, 0x902u);
  EXPECT_EQ(table(third)->block_record_handle, 0x900u);
  // Written, the new records get their BLOCK and ENDBLK.
  auto written = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(written.ok()) << written.error().message();
  const std::vector<std::string> g = groups_of(written->bytes);
  EXPECT_EQ(std::count(g.begin(), g.end(), "2|*T2"), 3);  // BLOCK_RECORD, BLOCK and the table
  // The repair went into the view's copy; the caller's table still has no block name.
  EXPECT_EQ(doc.entity(first)->get_if<TableEntity>()->block_name, "");
}

// Covers the other links that the export view mends in one pass: the style handle of a multiline,
// the back references from boundaries to hatches, and the layouts dictionary.
TEST(TableBlocks, MultilineStylesHatchReactorsAndLayouts) {
  CadDocument doc = new_document();
  MLineStyle style;
  style.name = "Dashed";
  style.common.handle = 0x700;
  doc.objects.insert(0x700, CadObject(style));
  MLine mline;
  // Differs from the style's name in letter case. The look-up by name must still give the handle
  // 0x700.
  mline.mline_style_name = "DASHED";
  const std::uint64_t m = *doc.add_entity(CadEntity(mline));
  Line edge;
  const std::uint64_t boundary = *doc.add_entity(CadEntity(edge));
  Hatch hatch;
  hatch.associative = true;
  HatchBoundaryPath path;
  path.flags = 2;
  path.edges.push_back(PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true});
  path.boundary_handles = {boundary};
  hatch.boundary_paths = {path};
  const std::uint64_t kept = *doc.add_entity(CadEntity(hatch));
  // A second hatch with the same path, and one boundary handle that no entity has.
  hatch.boundary_paths[0].boundary_handles = {boundary, 0xDEAD};
  const std::uint64_t broken = *doc.add_entity(CadEntity(hatch));
  // A layouts dictionary with an entry no LAYOUT object stands behind.
  const std::uint64_t layouts = *dictionary_entry_for_test(doc, "ACAD_LAYOUT");
  doc.objects.find_mut_as<Dictionary>(layouts)->entries.push_back({"Ghost", 0x7777});

  ExportView view(doc);
  ensure_table_blocks(view);
  const CadDocument& out = view.get();
  EXPECT_EQ(out.entity(m)->get_if<MLine>()->style_handle, 0x700u);
  // Only the intact hatch is entered as a reactor. The broken one gives up its link to the
  // boundary, so it must not be listed there.
  EXPECT_EQ(out.entity(boundary)->common().reactors, (std::vector<std::uint64_t>{kept}));
  EXPECT_TRUE(out.entity(kept)->get_if<Hatch>()->associative);
  // One missing boundary ends the association as a whole: the good handle is dropped too, while
  // the path's own edges stay, so the hatch can still be drawn.
  const Hatch* plain = out.entity(broken)->get_if<Hatch>();
  EXPECT_FALSE(plain->associative);
  EXPECT_TRUE(plain->boundary_paths[0].boundary_handles.empty());
  EXPECT_EQ(plain->boundary_paths[0].edges.size(), 1u);
  const Dictionary* rebuilt = out.objects.find_as<Dictionary>(layouts);
  std::vector<std::string> names;
  for (const DictionaryEntry& entry : rebuilt->entries) {
    names.push_back(entry.name);
    // Each entry left must lead to a LAYOUT object owned by this dictionary; "Ghost" led nowhere
    // and is gone.
    EXPECT_EQ(out.objects.find_as<Layout>(entry.handle)->common.owner, layouts);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Model", "Layout1"}));
  // The source dictionary still lists Model, Layout1 and Ghost.
  EXPECT_EQ(doc.objects.find_as<Dictionary>(layouts)->entries.size(), 3u);
}

// A table without a style takes the one the header's CTABLESTYLE names in the
// ACAD_TABLESTYLE dictionary (letter case ignored), else the "Standard" one; a
// name that leads to no table style leaves the style absent.
TEST(TableBlocks, TablesWithoutAStyleTakeTheCurrentOrStandardStyle) {
  CadDocument doc = new_document();
  const std::uint64_t styles = *dictionary_entry_for_test(doc, "ACAD_TABLESTYLE");
  std::uint64_t standard = 0;
  for (const DictionaryEntry& entry : doc.objects.find_as<Dictionary>(styles)->entries) {
    if (entry.name == "Standard") standard = entry.handle;
  }
  // Makes sure that the new document really has a "Standard" table style, since the second case
  // expects its handle.
  ASSERT_NE(doc.objects.find_as<CadTableStyle>(standard), nullptr);
  CadTableStyle fancy = CadTableStyle::make("Fancy");
  fancy.common.handle = 0x750;
  fancy.common.owner = styles;
  doc.objects.insert(0x750, CadObject(fancy));
  doc.objects.find_mut_as<Dictionary>(styles)->entries.push_back({"Fancy", 0x750});
  // An entry that names a dictionary rather than a table style.
  doc.objects.find_mut_as<Dictionary>(styles)->entries.push_back({"NotAStyle", styles});
  const std::uint64_t table = *doc.add_entity(CadEntity(TableEntity::make({0, 0, 0}, 1, 1)));
  struct Case {
    const char* current;
    std::optional<std::uint64_t> expected;
  };
  // "FANCY" matches without regard to case, and an unknown name falls back to Standard. A name
  // that is found but leads to the wrong kind of object does not fall back: the handle stays
  // empty.
  const Case cases[] = {{"FANCY", 0x750}, {"Missing", standard}, {"NotAStyle", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    doc.header.ctablestyle = c.current;
    // A new view for each case, so the repair starts again from the table without a style.
    ExportView view(doc);
    ensure_table_blocks(view);
    EXPECT_EQ(view.get().entity(table)->get_if<TableEntity>()->table_style_handle, c.expected);
  }
}

// Many records naming one boundary or one underlay definition, many tables
// without a block and many layouts are mended with a look-up each: the
// reactor lists keep their order and list each handle once, the tables take
// the free "*T" numbers in turn and the layouts dictionary lists each name
// once.
TEST(TableBlocks, ManyRecordsSharingOneOwnerAreMendedInLinearTime) {
  constexpr std::size_t kCount = 100'000;
  constexpr std::size_t kTables = 20'000;
  CadDocument doc = new_document();
  const std::uint64_t boundary = *doc.add_entity(CadEntity(Line{}));
  UnderlayDefinition definition;
  definition.common.handle = 0x7000000;
  doc.objects.insert(definition.common.handle, CadObject(definition));
  // Takes one number out of the run, so the tables get *T1, *T3, *T4 and so on.
  ASSERT_TRUE(doc.block_records.add(BlockRecord::named("*T2")).ok());
  Hatch hatch;
  hatch.associative = true;
  HatchBoundaryPath path;
  path.flags = 2;
  path.edges.push_back(PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true});
  // The boundary is named twice by each hatch.
  path.boundary_handles = {boundary, boundary};
  hatch.boundary_paths = {path};
  Underlay underlay = Underlay::default_of_kind(0);
  underlay.definition_handle = definition.common.handle;
  std::vector<std::uint64_t> hatches;
  std::vector<std::uint64_t> underlays;
  std::vector<std::uint64_t> tables;
  for (std::size_t i = 0; i < kCount; ++i) {
    hatches.push_back(*doc.add_entity(CadEntity(hatch)));
    underlays.push_back(*doc.add_entity(CadEntity(underlay)));
  }
  for (std::size_t i = 0; i < kTables; ++i) {
    tables.push_back(*doc.add_entity(CadEntity(TableEntity::make({0, 0, 0}, 1, 1))));
  }
  // The boundary already lists the hundredth hatch; the definition the tenth underlay.
  doc.entity_mut(boundary)->common_mut().reactors.vector_mut().push_back(hatches[99]);
  doc.objects.find_mut_as<UnderlayDefinition>(definition.common.handle)->common.reactors.push_back(underlays[9]);
  // Layouts the dictionary does not list, two of one name.
  for (std::size_t i = 0; i < kCount; ++i) {
    Layout layout;
    layout.common.handle = 0x8000000 + i;
    // The sheet at index 1 takes the name of the one at index 0, so there are 100,000 layouts but
    // 99,999 names.
    layout.name = fmt::format("Sheet{}", i == 1 ? 0 : i);
    doc.objects.insert(layout.common.handle, CadObject(layout));
  }
  const std::uint64_t layouts = *dictionary_entry_for_test(doc, "ACAD_LAYOUT");

  const auto started = std::chrono::steady_clock::now();
  // The time includes the copy of the document that the first change causes.
  ExportView view(doc);
  ensure_table_blocks(view);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const CadDocument& out = view.get();

  // The handle that was listed beforehand comes first, followed by the rest in the order the
  // hatches were added, without a second copy of it.
  std::vector<std::uint64_t> expected{hatches[99]};
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i != 99) expected.push_back(hatches[i]);
  }
  EXPECT_TRUE(out.entity(boundary)->common().reactors == expected);
  expected = {underlays[9]};
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i != 9) expected.push_back(underlays[i]);
  }
  EXPECT_TRUE(out.objects.find_as<UnderlayDefinition>(definition.common.handle)->common.reactors == expected);
  EXPECT_EQ(out.entity(tables[0])->get_if<TableEntity>()->block_name, "*T1");
  EXPECT_EQ(out.entity(tables[1])->get_if<TableEntity>()->block_name, "*T3");
  // With *T2 taken, the numbers run one ahead of the count: table 20000 gets *T20001.
  EXPECT_EQ(out.entity(tables[kTables - 1])->get_if<TableEntity>()->block_name, fmt::format("*T{}", kTables + 1));
  const Dictionary* rebuilt = out.objects.find_as<Dictionary>(layouts);
  ASSERT_NE(rebuilt, nullptr);
  // Model, Layout1 and the sheets, the second "Sheet0" left out.
  EXPECT_EQ(rebuilt->entries.size(), kCount + 1);
  std::size_t sheets0 = 0;
  for (const DictionaryEntry& entry : rebuilt->entries) sheets0 += entry.name == "Sheet0" ? 1 : 0;
  EXPECT_EQ(sheets0, 1u);
  // A generous bound: searching a list of 100,000 reactors or names again for each record would
  // take on the order of billions of steps.
  EXPECT_LT(elapsed, std::chrono::seconds(30));
}

// Only "*Active" records at elevation 0 take the header's elevation; one of
// the same name in other letters that has its own elevation keeps it.
TEST(DocumentWriter, ActiveViewportsWithTheirOwnElevationKeepIt) {
  CadDocument doc = new_document();
  VPortRecord raised = VPortRecord::named("*ACTIVE");
  raised.elevation = 1.0;
  // The table already has an "*Active" record, so a plain add could clash with it. This call keeps
  // both, each under its own key but with its name unchanged.
  doc.vports.add_disambiguated(raised);
  doc.header.elevation = 2.5;
  ExportView view(doc);
  sync_active_vport_from_header(view);
  std::vector<double> elevations;
  // Goes through the entries and compares the names in the records, because the second record
  // cannot be found under its plain name.
  for (const auto& [key, record] : view.get().vports.entries()) {
    if (vorn::equals_ignoring_ascii_case(record.name, "*Active")) elevations.push_back(record.elevation);
  }
  // The record at elevation 0 takes 2.5 from the header, while the raised one stays at 1.0.
  EXPECT_EQ(elevations, (std::vector<double>{2.5, 1.0}));
}

// Follows the header's elevation into the active viewport, and checks that other viewports and the
// source document are left alone and that nothing is copied when there is nothing to change.
TEST(DocumentWriter, ActiveViewportsTakeTheHeaderElevation) {
  CadDocument doc = new_document();
  VPortRecord other = VPortRecord::named("Other");
  ASSERT_TRUE(doc.vports.add(other).ok());
  ASSERT_NE(doc.vports.get("*Active"), nullptr);
  {
    ExportView view(doc);
    sync_active_vport_from_header(view);  // elevation 0: nothing to do
    EXPECT_FALSE(view.copied());
  }
  doc.header.elevation = 2.5;
  ExportView view(doc);
  sync_active_vport_from_header(view);
  ASSERT_TRUE(view.copied());
  EXPECT_EQ(view.get().vports.get("*ACTIVE")->elevation, 2.5);
  EXPECT_EQ(view.get().vports.get("Other")->elevation, 0.0);
  EXPECT_EQ(doc.vports.get("*Active")->elevation, 0.0);
  // Once set, nothing is copied again.
  ExportView again(view.get());
  sync_active_vport_from_header(again);
  EXPECT_FALSE(again.copied());
}

}  // namespace
}  // namespace kestrand
