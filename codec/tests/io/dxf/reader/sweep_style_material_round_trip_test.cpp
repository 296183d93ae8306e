// Records that changed on each pass of a DXF read and write: a text style's
// font family (once from the record, never again from its stored extended
// data), the map sources of the built-in materials, the raw colours of a
// multileader style, the two transforms of a spatial filter and the default
// widths of a 2-D polyline.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrand/io/dxf/writer/document_writer.h"
#include "object_round_trip_support.h"
#include "sweep_support.h"

namespace kestrand {
namespace {

// Feeds short hand-written DXF texts or single object records through the reader and writer and
// checks that what comes out has not drifted. The style and polyline tests go through whole
// documents, using sweep::read_text and this function, and repeat the pass, since some changes
// show only when output is read again. The others check object records through the testing
// helpers. A failed write is recorded here as a non-fatal failure and gives an empty string, so
// the calling test carries on with no text.
std::string written_text(const CadDocument& document) {
  DxfWriteRequest request;
  request.document = &document;
  auto output = write_dxf_document(request);
  EXPECT_TRUE(output.ok()) << (output.ok() ? "" : output.error().message());
  return output.ok() ? std::move(output.value().bytes) : std::string();
}

// The groups of the STYLE record named `name` after its big-font file (4).
std::vector<std::string> style_tail(const std::string& text, const std::string& name) {
  const auto sections = sweep::section_pairs(text);
  const auto tables = sections.find("TABLES");
  std::vector<std::string> out;
  if (tables == sections.end()) return out;
  // Group 0 starts a record, so it sets in_style afresh and clears after_font. Once the wanted
  // record has been seen, the next group 0 ends the search.
  bool in_style = false;
  bool named = false;
  bool after_font = false;
  for (const auto& [code, value] : tables->second) {
    if (code == 0) {
      if (named) break;
      in_style = value == "STYLE";
      after_font = false;
      continue;
    }
    // Skipping records of other tables keeps, say, a layer with the same name from being taken for
    // the style.
    if (!in_style) continue;
    if (code == 2 && value == name) named = true;
    // The group is stored before after_font is set below, so group 4 itself stays out and the list
    // starts with the one behind it. A family group is returned as "1000|Arial".
    if (named && after_font) out.push_back(std::to_string(code) + "|" + std::string(trim_white_space(value)));
    if (code == 4) after_font = true;
  }
  return out;
}

TEST(SweepStyleMaterialRoundTrip, StyleFontFamilyIsWrittenOnceEveryPass) {
  // The style has its font family as ACAD extended data, followed by data of a second application.
  // Writing the family from the style and again from the stored extended data would give the ACAD
  // groups twice; dropping all stored data would lose OTHERAPP.
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n5\n3\n70\n1\n"
      "0\nSTYLE\n5\n11\n330\n3\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n2\nBody\n70\n0\n"
      "40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n"
      "1001\nACAD\n1000\nArial\n1071\n0\n1001\nOTHERAPP\n1000\nkept\n"
      "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  CadResult<CadDocument> first = sweep::read_text(text);
  ASSERT_TRUE(first.ok()) << first.error().message();
  const std::string once = written_text(first.value());
  const std::vector<std::string> expected{"1001|ACAD", "1000|Arial", "1071|0", "1001|OTHERAPP", "1000|kept"};
  EXPECT_EQ(style_tail(once, "Body"), expected);
  CadResult<CadDocument> back = sweep::read_text(once);
  ASSERT_TRUE(back.ok()) << back.error().message();
  // The second pass is held to the same list as the first, which catches groups that pile up or
  // vanish only once the writer's own output is read.
  EXPECT_EQ(style_tail(written_text(back.value()), "Body"), expected);
}

TEST(SweepStyleMaterialRoundTrip, BuiltInMaterialsKeepTheirMapSources) {
  // A built-in material lists only the map sources that are not a file.
  const struct {
    const char* record;
    bool diffuse_is_scene;
  } cases[] = {
      {"0\nMATERIAL\n5\n1F\n330\nE\n100\nAcDbMaterial\n1\nByBlock\n94\n63\n", false},
      {"0\nMATERIAL\n5\n1F\n330\nE\n100\nAcDbMaterial\n1\nGlobal\n72\n0\n94\n63\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const testing::ObjectReadRun run = testing::read_objects(c.record);
    ASSERT_EQ(run.error, "");
    const Material* material = testing::object_at<Material>(run, 0x1F);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->channels[0].use_current_scene, c.diffuse_is_scene);
    // The single group 72 must affect the first channel alone, so the other five are checked to be
    // unset.
    for (std::size_t i = 1; i < 6; ++i) EXPECT_FALSE(material->channels[i].use_current_scene) << i;
    std::vector<std::string> written = testing::written_groups(run.document, DwgVersion::AC1032);
    const std::vector<std::string> input = testing::normal_groups(c.record);
    // The output holds a whole document, so the record is located by its first two groups, the
    // type and the handle 1F, which tell it from any other material.
    const auto start = std::search(written.begin(), written.end(), input.begin(), input.begin() + 2);
    ASSERT_NE(start, written.end());
    written.erase(written.begin(), start);
    // Cuts the output to the length of the input record, so groups that follow it are not
    // compared. The min keeps resize from padding a short output with empty strings.
    written.resize(std::min(written.size(), input.size()));
    EXPECT_EQ(written, input);
  }
}

TEST(SweepStyleMaterialRoundTrip, MultileaderStyleColoursAreRawValues) {
  // The value is a signed 32-bit number whose top byte gives the kind of colour and whose low
  // bytes give its data. -1023410171 is 0xC3000005: kind C3, an index, with the value 5. In
  // 0xC2010200 the bytes 01, 02 and 00 are red, green and blue. A plain 3, with no kind byte, is
  // read as index 3.
  const struct {
    const char* value;
    CadColor color;
  } cases[] = {
      {"-1056964608", CadColor::by_block()},  // 0xC1000000
      {"-1073741824", CadColor::by_layer()},  // 0xC0000000
      {"-1023410171", CadColor::index(5)},    // 0xC3000005
      {"-1040121344", CadColor::rgb(1, 2, 0)},  // 0xC2010200
      {"3", CadColor::index(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The same number goes into groups 91 and 93, so one record checks both the leader line colour
    // and the text colour.
    const std::string record = std::string("0\nMLEADERSTYLE\n5\nA\n91\n") + c.value + "\n93\n" + c.value + "\n";
    const testing::ObjectReadRun run = testing::read_objects(record);
    const MLeaderStyle* style = testing::object_at<MLeaderStyle>(run, 0xA);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->leader_line_color, c.color);
    EXPECT_EQ(style->text_color, c.color);
  }
}

TEST(SweepStyleMaterialRoundTrip, SpatialFilterWritesTwelveValuesPerTransform) {
  std::string record =
      "0\nSPATIAL_FILTER\n5\nEB\n330\nD1\n100\nAcDbFilter\n100\nAcDbSpatialFilter\n70\n2\n"
      "10\n18.5\n20\n7.0\n10\n28.0\n20\n9.5\n210\n0.0\n220\n0.0\n230\n1.0\n11\n0.0\n21\n0.0\n31\n0.0\n"
      "71\n1\n72\n0\n73\n0\n";
  // The inverse block transform moves by (-20, -5); the clip transform is the identity.
  for (const char* value : {"1", "0", "0", "-20", "0", "1", "0", "-5", "0", "0", "1", "0",
                            "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"}) {
    // The 24 values become 24 groups of code 40, twelve per transform in rows of four, with the
    // shift last in each row. As the first transform moves and the second does not, swapping them
    // or writing one twice would show in the comparison.
    record += std::string("40\n") + value + "\n";
  }
  EXPECT_EQ(testing::round_trip_groups(record), testing::normal_groups(record));
}

TEST(SweepStyleMaterialRoundTrip, PolylineDefaultWidthsSurviveTwoPasses) {
  // No vertex gives a width of its own: both take the polyline's defaults,
  // which must stay the polyline's on every pass.
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n2\n40\n0.5\n41\n0.25\n"
      "0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n0\n0\nVERTEX\n8\n0\n10\n2\n20\n1\n30\n0\n"
      "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  CadResult<CadDocument> first = sweep::read_text(text);
  ASSERT_TRUE(first.ok()) << first.error().message();
  CadResult<CadDocument> back = sweep::read_text(written_text(first.value()));
  ASSERT_TRUE(back.ok()) << back.error().message();
  CadResult<CadDocument> again = sweep::read_text(written_text(back.value()));
  ASSERT_TRUE(again.ok()) << again.error().message();
  // The three documents stand for no, one and two passes through the writer; all must hold the
  // same widths.
  for (const CadDocument* document : {&first.value(), &back.value(), &again.value()}) {
    const Polyline2D* polyline = nullptr;
    for (const SharedEntity& entity : document->entities) {
      if (entity && entity->get_if<Polyline2D>()) polyline = entity->get_if<Polyline2D>();
    }
    ASSERT_NE(polyline, nullptr);
    // 0.5 and 0.25 are exact in binary, so comparing with == is sound.
    EXPECT_EQ(polyline->start_width, 0.5);
    EXPECT_EQ(polyline->end_width, 0.25);
    // The count is asserted first, because the loop over an empty vertex list would check nothing.
    ASSERT_EQ(polyline->vertices.size(), 2u);
    for (const Vertex2D& vertex : polyline->vertices) {
      EXPECT_EQ(vertex.start_width, 0.5);
      EXPECT_EQ(vertex.end_width, 0.25);
    }
  }
}

}  // namespace
}  // namespace kestrand
