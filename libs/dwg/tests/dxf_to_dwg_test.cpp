// The DXF-to-DWG conversion: the prepared text, the scans, the document steps
// and the written DWG file read back through the codec.
#include "dxf_to_dwg_p.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <array>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "dxf_point_angles.h"
#include "kestrand/io/dwg/dwg_reader.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "vorn/base/file.h"
#include "vorn/dwg/dwg_to_dxf.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::dwg {
namespace {

using Bytes = std::vector<std::uint8_t>;
using kestrand::CadDocument;
using kestrand::DwgVersion;

Bytes dxf_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string dxf_header(std::string_view version, std::string_view code_page, std::string_view extra = {}) {
  std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + std::string(version) + "\n";
  if (!code_page.empty()) text += "  9\n$DWGCODEPAGE\n  3\n" + std::string(code_page) + "\n";
  text += std::string(extra);
  text += "  0\nENDSEC\n  0\nEOF\n";
  return text;
}

std::string prepared(std::string_view text, std::uint8_t floor, bool* raised = nullptr) {
  bool was_raised = false;
  auto result = prepare_dxf_text(dxf_bytes(text), floor, was_raised);
  EXPECT_TRUE(result.ok());
  if (raised) *raised = was_raised;
  return result.ok() ? result.value() : std::string();
}

// The LINEs of a written DWG file, read back through the codec; none when the
// file does not read.
std::vector<kestrand::Line> lines_read_back(const Bytes& bytes) {
  kestrand::DwgReadOptions options;
  options.input = bytes;
  auto read = kestrand::read_dwg_file_entry(options);
  EXPECT_TRUE(read.ok()) << read.error().message();
  std::vector<kestrand::Line> lines;
  if (!read.ok()) return lines;
  for (const kestrand::SharedEntity& entity : read.value().document.entities) {
    if (const auto* line = entity->get_if<kestrand::Line>()) lines.push_back(*line);
  }
  return lines;
}

constexpr std::uint8_t kAc1018 = 5;
constexpr std::uint8_t kAc1021 = 6;

TEST(DxfToDwgText, VersionRaiseToTheFloor) {
  bool raised = false;
  EXPECT_EQ(prepared(dxf_header("AC1015", ""), kAc1021, &raised), dxf_header("AC1021", ""));
  EXPECT_TRUE(raised);
  EXPECT_EQ(prepared(dxf_header("AC1024", ""), kAc1021, &raised), dxf_header("AC1024", ""));
  EXPECT_FALSE(raised);
  EXPECT_EQ(prepared(dxf_header("AC1015", ""), kNoVersionFloor, &raised), dxf_header("AC1015", ""));
  const std::string binary = "AutoCAD Binary DXF\r\n\x1a" + dxf_header("AC1015", "");
  EXPECT_EQ(prepared(binary, kAc1021), binary);
  // Not even one whose lines a text search would take for a header.
  const std::string aligned = "AutoCAD Binary DXF\r\n\x1a\n" + dxf_header("AC1015", "");
  EXPECT_EQ(prepared(aligned, kAc1021, &raised), aligned);
  EXPECT_FALSE(raised);
  // A version name the reader does not know counts as older than any floor.
  EXPECT_EQ(prepared(dxf_header("AC1099", ""), kAc1018, &raised), dxf_header("AC1018", ""));
  EXPECT_TRUE(raised);
  // A text that declares the floor itself is not raised.
  EXPECT_EQ(prepared(dxf_header("AC1021", ""), kAc1021, &raised), dxf_header("AC1021", ""));
  EXPECT_FALSE(raised);
  // The line ends around the value stay.
  EXPECT_EQ(prepared("  9\r\n$ACADVER\r\n  1\r\n  AC1012 \r\n  0\r\nENDSEC\r\n", kAc1018),
            "  9\r\n$ACADVER\r\n  1\r\n  AC1018 \r\n  0\r\nENDSEC\r\n");
}

TEST(DxfToDwgText, NonAsciiTextsRaisedToUtf8Releases) {
  const std::string latin = dxf_header("AC1015", "ANSI_1252", "  9\n$LASTSAVEDBY\n  1\nJos\xE9\n");
  EXPECT_EQ(prepared(latin, kAc1021), dxf_header("AC1021", "ANSI_1252", "  9\n$LASTSAVEDBY\n  1\nJos\xC3\xA9\n"));
  // Below AC1021 the bytes stay; without a code page the raise is abandoned.
  EXPECT_EQ(prepared(latin, kAc1018), dxf_header("AC1018", "ANSI_1252", "  9\n$LASTSAVEDBY\n  1\nJos\xE9\n"));
  const std::string unnamed = dxf_header("AC1015", "", "  9\n$LASTSAVEDBY\n  1\nJos\xE9\n");
  EXPECT_EQ(prepared(unnamed, kAc1021), unnamed);
  // A text that starts with the bytes of a UTF-8 byte-order mark is still
  // decoded from its named page as a whole: the three bytes are characters of it.
  bool raised = false;
  EXPECT_EQ(prepared("\xEF\xBB\xBF" + latin, kAc1021, &raised),
            "\xC3\xAF\xC2\xBB\xC2\xBF" +
                dxf_header("AC1021", "ANSI_1252", "  9\n$LASTSAVEDBY\n  1\nJos\xC3\xA9\n"));
  EXPECT_TRUE(raised);

  // A page that names UTF-8 keeps valid UTF-8 bytes as they are; invalid ones,
  // or bytes the named page cannot decode, abandon the raise.
  struct Case {
    const char* page;
    const char* value;
    bool raises;
  };
  for (const Case& c : {Case{"UTF-8", "Jos\xC3\xA9", true}, Case{"UTF-8", "Jos\xE9", false},
                        Case{"ANSI_932", "\x82\xA0\xFF", false}}) {
    SCOPED_TRACE(std::string(c.page) + " " + c.value);
    const std::string extra = "  9\n$LASTSAVEDBY\n  1\n" + std::string(c.value) + "\n";
    const std::string input = dxf_header("AC1015", c.page, extra);
    EXPECT_EQ(prepared(input, kAc1021, &raised), c.raises ? dxf_header("AC1021", c.page, extra) : input);
    EXPECT_EQ(raised, c.raises);
  }
}

TEST(DxfToDwgScans, FieldFormats) {
  const std::string text =
      "  0\nFIELD\n  5\n1A\n  4\nfirst\n 91\n1\n  4\nlater\n"
      "  0\nFIELD\n  5\n1B\n 91\n1\n  4\nafter 91\n"
      "  0\nACDBFIELD\n  5\n+2c\n  4\nlast\n";
  const auto formats = scan_field_formats(text);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0].first, 0x1Au);
  EXPECT_EQ(formats[0].second, "first");
  const auto closed = scan_field_formats(text + "  0\nEOF\n");
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[1].first, 0x2Cu);
  // One "+" may lead the handle; anything else that is not a digit leaves
  // the record without a handle.
  // The first handle group of a record counts; a later one is passed over.
  const auto twice = scan_field_formats("  0\nFIELD\n  5\n3D\n  5\n3E\n  4\nx\n  0\nEOF\n");
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0].first, 0x3Du);
  for (const char* handle : {"++2c", "-2c", "+", " 2g "}) {
    const std::string record = "  0\nFIELD\n  5\n" + std::string(handle) + "\n  4\nx\n  0\nEOF\n";
    EXPECT_TRUE(scan_field_formats(record).empty()) << handle;
  }
}

TEST(DxfToDwgScans, ClassNames) {
  const std::string text =
      "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nCLASSES\n"
      "  0\nCLASS\n  1\nACDBDICTIONARYWDFLT\n  2\nAcDbDictionaryWithDefault\n"
      "  0\nCLASS\n  1\nMYTHING\n  0\nCLASS\n  1\nMYTHING\n  0\nENDSEC\n  0\nEOF\n";
  const auto names = scan_class_names(text);
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"ACDBDICTIONARYWDFLT", "MYTHING", "MYTHING"}));
  EXPECT_FALSE(scan_class_names("AutoCAD Binary DXF\r\n\x1a").has_value());
  // The section's ENDSEC ends the scan: what follows is not read, not even a
  // broken pair.
  const auto ended = scan_class_names(
      "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nA\n  0\nENDSEC\n  0\nCLASS\n  1\nB\nbroken\nx\n");
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, std::vector<std::string>{"A"});
}

CadDocument one_line_document() {
  CadDocument document = kestrand::new_document();
  kestrand::Line line;
  line.start = {1.0, 2.0, 0.0};
  line.end = {4.0, 6.0, 0.0};
  EXPECT_TRUE(document.add_entity(line).ok());
  return document;
}

TEST(DxfToDwgConversion, OneLineRoundTripAsAc1015) {
  auto converted = convert_read_document(one_line_document(), 4, DxfScans{});
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  EXPECT_TRUE(converted.value().left_out.empty());
  const Bytes& bytes = converted.value().bytes;
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "AC1015");
  const std::vector<kestrand::Line> lines = lines_read_back(bytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].start, (kestrand::Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(lines[0].end, (kestrand::Vector3{4.0, 6.0, 0.0}));
}

// The paged releases are written too, each under its own release name.
TEST(DxfToDwgConversion, OneLineRoundTripInEveryPagedRelease) {
  const std::pair<std::uint8_t, const char*> targets[] = {
      {5, "AC1018"}, {6, "AC1021"}, {7, "AC1024"}, {8, "AC1027"}, {9, "AC1032"}};
  for (const auto& [target, name] : targets) {
    SCOPED_TRACE(name);
    auto converted = convert_read_document(one_line_document(), target, DxfScans{});
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    const Bytes& bytes = converted.value().bytes;
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), name);
    const std::vector<kestrand::Line> lines = lines_read_back(bytes);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].end, (kestrand::Vector3{4.0, 6.0, 0.0}));
  }
}

// DXF text in, DWG out: the text is read by the codec's DXF reader.
TEST(DxfToDwgConversion, DxfTextBecomesAnAc1015Drawing) {
  const std::string text = dxf_header("AC1015", "ANSI_1252") +
                           "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n  8\nWalls\n 10\n1.5\n 20\n2.0\n 30\n0.0\n"
                           " 11\n4.0\n 21\n6.25\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
  // dxf_header ends the file: drop its EOF so the ENTITIES section follows.
  std::string joined = text;
  joined.erase(joined.find("  0\nEOF\n"), 8);
  auto converted = dxf_to_dwg(dxf_bytes(joined), 4, kNoVersionFloor);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  const Bytes& bytes = converted.value().bytes;
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "AC1015");
  const std::vector<kestrand::Line> lines = lines_read_back(bytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].start, (kestrand::Vector3{1.5, 2.0, 0.0}));
  EXPECT_EQ(lines[0].end, (kestrand::Vector3{4.0, 6.25, 0.0}));
  EXPECT_EQ(lines[0].common.handle, 0x2Au);
}

// A POINT's X-axis angle is in degrees in DXF group 50 and in radians in the
// DWG record. Points turned by 90 and by 30 degrees (and one not turned) go
// DXF -> DWG -> DXF for the release 12 file and for the later releases: the
// record read back holds pi/2 and pi/6 and the text written from it 90 and 30
// again. A conversion missed or doubled on either side turns a point by 57
// times its angle or by a 57th of it. A release 12 file is written from the
// DXF text of the entities; an ELLIPSE, which release 12 cannot hold, sends
// the whole drawing through the release 12 DXF writer instead.
TEST(DxfToDwgConversion, PointAnglesStayInDegreesThroughTheDwgFile) {
  const std::string points =
      "  0\nPOINT\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 50\n90\n"
      "  0\nPOINT\n  8\n0\n 10\n3.0\n 20\n4.0\n 30\n0.0\n 50\n30.0\n"
      "  0\nPOINT\n  8\n0\n 10\n5.0\n 20\n6.0\n 30\n0.0\n";
  const std::string ellipse =
      "  0\nELLIPSE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n2.0\n 21\n0.0\n 31\n0.0\n"
      " 40\n0.5\n 41\n0.0\n 42\n6.283185307179586\n";
  struct Case {
    std::uint8_t target;
    const char* name;
    bool with_ellipse;
  };
  const Case cases[] = {{1, "AC1009", false}, {1, "AC1009", true}, {4, "AC1015", false},
                        {kAc1018, "AC1018", false}, {9, "AC1032", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.with_ellipse ? " with an ellipse" : ""));
    std::string text = dxf_header("AC1015", "ANSI_1252");
    text.erase(text.find("  0\nEOF\n"), 8);
    text += "  0\nSECTION\n  2\nENTITIES\n" + points + (c.with_ellipse ? ellipse : "") + "  0\nENDSEC\n  0\nEOF\n";
    auto converted = dxf_to_dwg(dxf_bytes(text), c.target, kNoVersionFloor);
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    const Bytes& bytes = converted.value().bytes;
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), c.name);

    kestrand::DwgReadOptions options;
    options.input = bytes;
    auto read = kestrand::read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    std::vector<double> stored;
    for (const kestrand::SharedEntity& entity : read.value().document.entities) {
      if (const auto* point = entity->get_if<kestrand::Point>()) stored.push_back(point->x_axis_angle);
    }
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_NEAR(stored[0], std::numbers::pi / 2.0, 1e-12);
    EXPECT_NEAR(stored[1], std::numbers::pi / 6.0, 1e-12);
    EXPECT_EQ(stored[2], 0.0);

    auto back = dwg_to_dxf(bytes, bytes.size(), std::uint64_t{1} << 30);
    ASSERT_TRUE(back.ok()) << back.error().message;
    const std::vector<double> written =
        point_angles_in(std::string_view(reinterpret_cast<const char*>(back->payload.data()), back->payload.size()));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NEAR(written[0], 90.0, 1e-9);
    EXPECT_NEAR(written[1], 30.0, 1e-9);
  }
}

// A text the DXF reader refuses gives its message with the DXF prefix.
TEST(DxfToDwgConversion, UnreadableDxfTextGivesTheReadersMessage) {
  auto refused = dxf_to_dwg(dxf_bytes("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n"), 4, kNoVersionFloor);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message.rfind("DXF: ", 0), 0u) << refused.error().message;
}

TEST(DxfToDwgConversion, NamedColourRefusedForAc1015) {
  CadDocument document = one_line_document();
  const std::uint64_t handle = document.entities.back()->common().handle;
  document.entity_mut(handle)->common_mut().set_color_name(std::string("BOOK$RED"));
  auto refused = convert_read_document(std::move(document), 4, DxfScans{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DWG write: Not implemented: Named color on entity " +
                                         kestrand::alternate_upper_hex(handle) + " requires DWG R2004 or later");
}

TEST(DxfToDwgConversion, RecordsLeftOutAreTallied) {
  CadDocument document = one_line_document();
  kestrand::UnknownEntity unknown = kestrand::UnknownEntity::from_class_name(" acad_foo ");
  document.push_entity(unknown);
  kestrand::ProxyObject proxy;
  proxy.common.handle = 0x7000;
  proxy.class_number = 500;
  document.objects.insert(0x7000, proxy);
  auto converted = convert_read_document(std::move(document), 4, DxfScans{});
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  EXPECT_EQ(census_to_notices(converted.value().left_out),
            (std::vector<std::string>{"ACAD_FOO\t1", "ACAD_PROXY_OBJECT\t1"}));

  // Records of one name, however spelled, add up; the proxy records taken out
  // join a count of the same name.
  CadDocument many = one_line_document();
  std::uint64_t handle = 0x7100;
  for (const char* name : {"acad_foo", " ACAD_FOO", "Acad_Proxy_Object"}) {
    kestrand::UnknownEntity entity = kestrand::UnknownEntity::from_class_name(name);
    entity.common.handle = ++handle;
    many.push_entity(entity);
  }
  many.objects.insert(0x7000, proxy);
  auto counted = convert_read_document(std::move(many), 4, DxfScans{});
  ASSERT_TRUE(counted.ok()) << counted.error().message;
  EXPECT_EQ(counted.value().left_out, (LeftOutTally{{"ACAD_FOO", 2}, {"ACAD_PROXY_OBJECT", 2}}));
}

// The DICTIONARYVAR values of the variable dictionary the conversion adds,
// read back from the written file; none for AC1032.
std::map<std::string, std::string> variables_read_back(const Bytes& bytes) {
  kestrand::DwgReadOptions options;
  options.input = bytes;
  auto read = kestrand::read_dwg_file_entry(options);
  EXPECT_TRUE(read.ok()) << read.error().message();
  std::map<std::string, std::string> values;
  if (!read.ok()) return values;
  const CadDocument& document = read.value().document;
  const auto* root = document.objects.find_as<kestrand::Dictionary>(document.header.named_objects_dictionary_handle);
  if (root == nullptr) return values;
  for (const kestrand::DictionaryEntry& entry : root->entries) {
    if (entry.name != "AcDbVariableDictionary") continue;
    const auto* variables = document.objects.find_as<kestrand::Dictionary>(entry.handle);
    if (variables == nullptr) continue;
    for (const kestrand::DictionaryEntry& variable : variables->entries) {
      if (const auto* value = document.objects.find_as<kestrand::DictionaryVariable>(variable.handle)) {
        values[variable.name] = value->value;
      }
    }
  }
  return values;
}

TEST(DxfToDwgConversion, VariableDictionaryTakesTheHeadersValues) {
  struct Case {
    std::int16_t dimassoc;
    std::int16_t hidetext;
    const char* dimassoc_text;
    const char* hidetext_text;
  };
  for (const Case& c : {Case{0, 0, "0", "0"}, Case{1, 3, "1", "1"}, Case{5, 1, "2", "1"}}) {
    CadDocument document = one_line_document();
    document.header.dimassoc = c.dimassoc;
    document.header.hidetext = c.hidetext;
    document.header.cmleaderstyle = "  ";
    document.header.ctablestyle = " Grid ";
    document.header.annotation_scale = "";
    auto converted = convert_read_document(std::move(document), 4, DxfScans{});
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    const auto values = variables_read_back(converted.value().bytes);
    for (const char* name :
         {"CMLEADERSTYLE", "CTABLESTYLE", "CANNOSCALE", "DIMASSOC", "HIDETEXT", "LAYEREVAL", "LAYERNOTIFY"}) {
      EXPECT_TRUE(values.count(name) != 0) << name;
    }
    EXPECT_EQ(values.count("DIMASSOC") ? values.at("DIMASSOC") : "", c.dimassoc_text) << c.dimassoc;
    EXPECT_EQ(values.count("HIDETEXT") ? values.at("HIDETEXT") : "", c.hidetext_text) << c.hidetext;
    EXPECT_EQ(values.count("CMLEADERSTYLE") ? values.at("CMLEADERSTYLE") : "", "Standard");
    EXPECT_EQ(values.count("CTABLESTYLE") ? values.at("CTABLESTYLE") : "", "Grid");
    EXPECT_EQ(values.count("CANNOSCALE") ? values.at("CANNOSCALE") : "", "1:1");
  }
  // A header that never named an annotation scale holds the default "1:1".
  auto unnamed = convert_read_document(one_line_document(), 4, DxfScans{});
  ASSERT_TRUE(unnamed.ok()) << unnamed.error().message;
  const auto unnamed_values = variables_read_back(unnamed.value().bytes);
  EXPECT_EQ(unnamed_values.count("CANNOSCALE") ? unnamed_values.at("CANNOSCALE") : "", "1:1");
  auto latest = convert_read_document(one_line_document(), 9, DxfScans{});
  ASSERT_TRUE(latest.ok()) << latest.error().message;
  EXPECT_TRUE(variables_read_back(latest.value().bytes).empty());
  // AC1027 is the last release that gets it; its dictionary is marked for cloning 1.
  auto last = convert_read_document(one_line_document(), 8, DxfScans{});
  ASSERT_TRUE(last.ok()) << last.error().message;
  EXPECT_EQ(variables_read_back(last.value().bytes).size(), 7u);
  kestrand::DwgReadOptions options;
  options.input = last.value().bytes;
  auto read = kestrand::read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& back = read.value().document;
  const auto* root = back.objects.find_as<kestrand::Dictionary>(back.header.named_objects_dictionary_handle);
  ASSERT_NE(root, nullptr);
  const kestrand::Dictionary* variables = nullptr;
  for (const kestrand::DictionaryEntry& entry : root->entries) {
    if (entry.name == "AcDbVariableDictionary") variables = back.objects.find_as<kestrand::Dictionary>(entry.handle);
  }
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->cloning, 1);
  // It is not the hard owner of its variables.
  EXPECT_EQ(variables->hard_owner, 0);
}

// From AC1021 a field's value carries its own format string: one left empty
// takes the field's format; one already set is kept. AC1018 stores none.
TEST(DxfToDwgConversion, FieldValueFormatsFromAc1021) {
  for (const std::uint8_t target : {kAc1018, kAc1021}) {
    CadDocument document = one_line_document();
    kestrand::insert_class(document.classes, kestrand::DxfClass::make("FIELD", "AcDbField"));
    kestrand::Field copied;
    copied.common.handle = 0x7100;
    copied.format = "%tc1";
    copied.value = std::string("x");
    document.objects.insert(0x7100, copied);
    kestrand::Field kept = copied;
    kept.common.handle = 0x7101;
    kept.value_format = "%lu2";
    document.objects.insert(0x7101, kept);
    auto converted = convert_read_document(std::move(document), target, DxfScans{});
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    kestrand::DwgReadOptions options;
    options.input = converted.value().bytes;
    auto read = kestrand::read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const auto* first = read.value().document.objects.find_as<kestrand::Field>(0x7100);
    const auto* second = read.value().document.objects.find_as<kestrand::Field>(0x7101);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->value_format, target >= kAc1021 ? "%tc1" : "") << int(target);
    EXPECT_EQ(second->value_format, target >= kAc1021 ? "%lu2" : "") << int(target);
    EXPECT_EQ(first->format, target >= kAc1021 ? "" : "%tc1") << int(target);
  }
}

// Without a target the release the document was read as stays, raised to
// AC1018 when it is older.
TEST(DxfToDwgConversion, NoTargetKeepsTheReadReleaseFromAc1018On) {
  const std::pair<DwgVersion, const char*> cases[] = {
      {DwgVersion::AC1015, "AC1018"}, {DwgVersion::AC1009, "AC1018"}, {DwgVersion::AC1024, "AC1024"}};
  for (const auto& [version, name] : cases) {
    CadDocument document = one_line_document();
    document.version = version;
    auto converted = convert_read_document(std::move(document), kNoVersionFloor, DxfScans{});
    ASSERT_TRUE(converted.ok()) << name << ": " << converted.error().message;
    const Bytes& bytes = converted.value().bytes;
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), name);
    EXPECT_EQ(lines_read_back(bytes).size(), 1u) << name;
  }
}

// $DIMSTYLE and $TEXTSTYLE find their records with only the ASCII letters
// folded: a name that differs in a non-ASCII letter's case names nothing and
// the handle read stays.
TEST(DxfToDwgConversion, CurrentStylesFollowTheHeaderNamesInAsciiCase) {
  const auto converted_header = [](std::string_view dimstyle, std::string_view textstyle) {
    CadDocument document = one_line_document();
    kestrand::DimStyleRecord dim = kestrand::DimStyleRecord::named("\xC3\x84rch");
    dim.handle = 0x7200;
    EXPECT_TRUE(document.dim_styles.add(dim).ok());
    kestrand::TextStyleRecord text;
    text.name = "Notes\xC3\xA9";
    text.handle = 0x7201;
    EXPECT_TRUE(document.text_styles.add(text).ok());
    document.header.dimstyle = std::string(dimstyle);
    document.header.textstyle = std::string(textstyle);
    const std::uint64_t dim_before = document.header.dimstyle_handle;
    const std::uint64_t text_before = document.header.textstyle_handle;
    auto converted = convert_read_document(std::move(document), kAc1018, DxfScans{});
    EXPECT_TRUE(converted.ok()) << converted.error().message;
    kestrand::DwgReadOptions options;
    if (converted.ok()) options.input = converted.value().bytes;
    auto read = kestrand::read_dwg_file_entry(options);
    EXPECT_TRUE(read.ok());
    const kestrand::HeaderVariables h = read.ok() ? read.value().document.header : kestrand::HeaderVariables{};
    return std::array<std::uint64_t, 4>{h.dimstyle_handle, h.textstyle_handle, dim_before, text_before};
  };
  const auto matched = converted_header("\xC3\x84RCH", "nOTES\xC3\xA9");
  EXPECT_EQ(matched[0], 0x7200u);
  EXPECT_EQ(matched[1], 0x7201u);
  // Upper-case A with diaeresis against its lower-case form, and the same for e acute.
  const auto unmatched = converted_header("\xC3\xA4rch", "Notes\xC3\x89");
  EXPECT_EQ(unmatched[0], unmatched[2]);
  EXPECT_EQ(unmatched[1], unmatched[3]);
  EXPECT_NE(unmatched[0], 0x7200u);
  EXPECT_NE(unmatched[1], 0x7201u);
}

// The input limit is tested before anything is read: a range one byte past
// it is refused with both sizes in whole megabytes. The range is reserved
// without access rights, so reading any byte of it would stop the test.
TEST(DxfToDwgText, InputPastTheLimitIsRefusedUnread) {
  const std::size_t size = kMaxDxfInputBytes + 1;
  void* reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED);
  const std::span<const std::uint8_t> input(static_cast<const std::uint8_t*>(reserved), size);
  bool raised = true;
  auto refused = prepare_dxf_text(input, kAc1021, raised);
  auto converted = dxf_to_dwg(input, 4, kNoVersionFloor);
  munmap(reserved, size);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DXF: the input is 1024 MB, larger than the 1024 MB accepted for DWG conversion");
  EXPECT_FALSE(raised);
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error().message, refused.error().message);
}

kestrand::ExtendedEntity proxy_entity(std::uint64_t handle, std::int32_t class_id) {
  kestrand::ExtendedEntity entity;
  entity.common.handle = handle;
  kestrand::ExtendedProxyEntity proxy;
  proxy.application_class_id = class_id;
  entity.payload = proxy;
  return entity;
}

std::int32_t proxy_entity_class(const CadDocument& document, std::uint64_t handle) {
  const kestrand::CadEntity* entity = document.entity(handle);
  if (entity == nullptr || entity->get_if<kestrand::ExtendedEntity>() == nullptr) return -1;
  return std::get<kestrand::ExtendedProxyEntity>(entity->get_if<kestrand::ExtendedEntity>()->payload)
      .application_class_id;
}

// A proxy record keeps a class only through a name of the DXF's CLASSES
// section that stands there once and that the document knows; every other
// proxy record is taken out and counted, and before AC1027 all of them are.
TEST(DxfToDwgPreparation, ProxyRecordsKeepOnlyAUniqueKnownClass) {
  struct Prepared {
    CadDocument document;
    LeftOutTally tally;
  };
  const auto prepared_for = [](std::uint8_t target, std::optional<std::vector<std::string>> names) {
    Prepared p{one_line_document(), {}};
    kestrand::insert_class(p.document.classes, kestrand::DxfClass::make("DOOR", "AcDbDoor"));
    kestrand::insert_class(p.document.classes, kestrand::DxfClass::make("TWIN", "AcDbTwin"));
    // 500 DOOR (unique, known), 501 TWIN (twice), 502 GONE (unknown), 504 past the list, 499 below it.
    for (const auto& [handle, number] : std::vector<std::pair<std::uint64_t, std::int32_t>>{
             {0x7300, 500}, {0x7301, 501}, {0x7302, 502}, {0x7303, 504}, {0x7304, 499}}) {
      kestrand::ProxyObject proxy;
      proxy.common.handle = handle;
      proxy.class_number = number;
      p.document.objects.insert(handle, proxy);
    }
    p.document.push_entity(proxy_entity(0x7310, 500));
    p.document.push_entity(proxy_entity(0x7311, 503));
    DxfScans scans;
    scans.class_names = std::move(names);
    prepare_document(p.document, target, scans, p.tally);
    return p;
  };
  const std::vector<std::string> names = {"DOOR", "TWIN", "GONE", "TWIN"};
  Prepared kept = prepared_for(8, names);
  const kestrand::DxfClass* door = kestrand::find_class(kept.document.classes, "DOOR");
  ASSERT_NE(door, nullptr);
  const auto* object = kept.document.objects.find_as<kestrand::ProxyObject>(0x7300);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->class_number, door->class_number);
  for (const std::uint64_t handle : {0x7301u, 0x7302u, 0x7303u, 0x7304u}) {
    EXPECT_FALSE(kept.document.objects.contains(handle)) << handle;
  }
  EXPECT_EQ(proxy_entity_class(kept.document, 0x7310), door->class_number);
  EXPECT_EQ(kept.document.entity(0x7311), nullptr);
  EXPECT_EQ(kept.tally, (LeftOutTally{{"ACAD_PROXY_ENTITY", 1}, {"ACAD_PROXY_OBJECT", 4}}));

  for (Prepared all : {prepared_for(7, names), prepared_for(8, std::nullopt)}) {
    EXPECT_EQ(all.tally, (LeftOutTally{{"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 5}}));
    EXPECT_EQ(all.document.entity(0x7310), nullptr);
    EXPECT_FALSE(all.document.objects.contains(0x7300));
  }

  // A count of zero is not entered.
  CadDocument entities_only = one_line_document();
  entities_only.push_entity(proxy_entity(0x7320, 500));
  LeftOutTally tally;
  prepare_document(entities_only, 7, DxfScans{}, tally);
  EXPECT_EQ(tally, (LeftOutTally{{"ACAD_PROXY_ENTITY", 1}}));
}

// From AC1027 the classes are first rebuilt after the DXF's CLASS records:
// proxy records whose class lies outside that section are taken out there and
// counted with the others; the rest keep the class of their unique name.
TEST(DxfToDwgPreparation, ProxyRecordsOutsideTheClassRecordsAreCounted) {
  CadDocument document = one_line_document();
  // The document numbers DOOR after another class; the rebuild gives it 500.
  kestrand::insert_class(document.classes, kestrand::DxfClass::make("OTHER", "AcDbOther"));
  kestrand::insert_class(document.classes, kestrand::DxfClass::make("DOOR", "AcDbDoor"));
  ASSERT_NE(kestrand::find_class(document.classes, "DOOR")->class_number, 500);
  for (const auto& [handle, number] : {std::pair<std::uint64_t, std::int32_t>{0x7500, 500}, {0x7501, 501}}) {
    kestrand::ProxyObject proxy;
    proxy.common.handle = handle;
    proxy.class_number = number;
    document.objects.insert(handle, proxy);
  }
  document.push_entity(proxy_entity(0x7510, 501));
  document.push_entity(proxy_entity(0x7511, 500));
  DxfScans scans;
  scans.class_names = std::vector<std::string>{"DOOR"};
  scans.class_records = std::vector<kestrand::DxfClass>{kestrand::DxfClass::make("DOOR", "AcDbDoor")};
  LeftOutTally tally;
  prepare_document(document, 8, scans, tally);
  EXPECT_EQ(tally, (LeftOutTally{{"ACAD_PROXY_ENTITY", 1}, {"ACAD_PROXY_OBJECT", 1}}));
  const kestrand::DxfClass* door = kestrand::find_class(document.classes, "DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->class_number, 500);
  const auto* kept = document.objects.find_as<kestrand::ProxyObject>(0x7500);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->class_number, 500);
  EXPECT_FALSE(document.objects.contains(0x7501));
  EXPECT_EQ(document.entity(0x7510), nullptr);
  EXPECT_EQ(proxy_entity_class(document, 0x7511), 500);
}

// The document steps after the proxy records: paper-space marks from numbered
// paper-space blocks, the table-style switches from AC1024, the dimension flag,
// the current layer, and no second variable dictionary.
TEST(DxfToDwgPreparation, DocumentStepsBeforeTheWrite) {
  const auto add_block = [](CadDocument& document, std::string name, std::uint64_t handle) {
    kestrand::BlockRecord block;
    block.name = std::move(name);
    block.handle = handle;
    EXPECT_TRUE(document.block_records.add(block).ok()) << block.name;
  };
  const auto add_line = [](CadDocument& document, std::uint64_t handle, std::uint64_t owner) {
    kestrand::Line line;
    line.common.handle = handle;
    line.common.owner_handle = owner;
    document.push_entity(line);
  };
  for (const std::uint8_t target : {kAc1021, std::uint8_t{7}}) {
    SCOPED_TRACE(int(target));
    CadDocument document = one_line_document();
    add_block(document, "*Paper_Space3", 0x7400);
    add_block(document, "*paper_space12", 0x7401);
    add_block(document, "*Paper_Space2x", 0x7402);
    // Every digit from 0 to 9 counts; the byte after '9' does not.
    add_block(document, "*PAPER_SPACE90", 0x7403);
    add_block(document, "*Paper_Space:", 0x7404);
    const kestrand::BlockRecord* plain = document.block_records.get("*Paper_Space");
    ASSERT_NE(plain, nullptr);
    add_line(document, 0x7410, 0x7400);
    add_line(document, 0x7411, 0x7401);
    add_line(document, 0x7412, 0x7402);
    add_line(document, 0x7413, plain->handle);
    add_line(document, 0x7414, 0x7403);
    add_line(document, 0x7415, 0x7404);

    kestrand::CadTableStyle title_only;
    title_only.common.handle = 0x7420;
    title_only.flags = 1 | 4;
    title_only.suppress_header = true;
    document.objects.insert(0x7420, title_only);
    kestrand::CadTableStyle header_only = title_only;
    header_only.common.handle = 0x7421;
    header_only.flags = 2;
    header_only.suppress_header = false;
    header_only.suppress_title = true;
    document.objects.insert(0x7421, header_only);

    kestrand::DimensionAligned aligned;
    aligned.common.handle = 0x7430;
    aligned.data.dwg_flags = 0;
    document.push_entity(kestrand::Dimension{aligned});

    kestrand::LayerRecord walls;
    walls.name = "Walls";
    walls.handle = 0x7440;
    ASSERT_TRUE(document.layers.add(walls).ok());
    document.header.clayer = "WALLS";

    auto* root = document.objects.find_mut_as<kestrand::Dictionary>(document.header.named_objects_dictionary_handle);
    ASSERT_NE(root, nullptr);
    root->entries.push_back({"acdbVARIABLEdictionary", 0x7450});
    const std::size_t objects_before = document.objects.size();

    LeftOutTally tally;
    prepare_document(document, target, DxfScans{}, tally);
    EXPECT_TRUE(tally.empty());

    const auto mode = [&document](std::uint64_t handle) { return document.entity(handle)->common().entity_mode; };
    EXPECT_EQ(mode(0x7410), std::optional<std::uint8_t>(1));
    EXPECT_EQ(mode(0x7411), std::optional<std::uint8_t>(1));
    EXPECT_EQ(mode(0x7412), std::nullopt);
    EXPECT_EQ(mode(0x7413), std::nullopt);
    EXPECT_EQ(mode(0x7414), std::optional<std::uint8_t>(1));
    EXPECT_EQ(mode(0x7415), std::nullopt);

    const auto* first = document.objects.find_as<kestrand::CadTableStyle>(0x7420);
    const auto* second = document.objects.find_as<kestrand::CadTableStyle>(0x7421);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const bool switched = target >= 7;
    EXPECT_EQ(first->suppress_title, switched);
    EXPECT_EQ(first->suppress_header, !switched);
    EXPECT_EQ(second->suppress_title, !switched);
    EXPECT_EQ(second->suppress_header, switched);
    EXPECT_EQ(first->flags, 5);

    const auto* dimension = document.entity(0x7430)->get_if<kestrand::Dimension>();
    ASSERT_NE(dimension, nullptr);
    EXPECT_EQ(dimension->data().dwg_flags, 2);
    EXPECT_EQ(document.header.clayer_handle, 0x7440u);
    EXPECT_EQ(document.objects.size(), objects_before);
  }
}

// Unknown records keep their raw body only for the release it was read for:
// a body of no recorded release is kept for any target but AC1009, one of a
// known release only for that same release; records without a body go. Each
// record taken out is tallied under its trimmed, upper-cased name.
TEST(DxfToDwgPreparation, UnknownRecordsKeepOnlyABodyOfTheTargetRelease) {
  struct Record {
    const char* name;
    bool body;
    std::uint8_t version;
  };
  const Record entities[] = {
      {"ent_nobody", false, 255}, {"ent_any", true, 255}, {"ent_same", true, kAc1021}, {"ent_older", true, kAc1018}};
  const Record objects[] = {{"obj_nobody", false, kAc1021},
                            {"obj_any", true, 0},
                            {"obj_same", true, kAc1021},
                            {"obj_newer", true, 7}};
  const auto run = [&](std::uint8_t target) {
    CadDocument document = one_line_document();
    std::uint64_t handle = 0x7600;
    for (const Record& r : entities) {
      kestrand::UnknownEntity entity = kestrand::UnknownEntity::from_class_name(r.name);
      entity.common.handle = ++handle;
      if (r.body) entity.raw_dwg_record = Bytes{1, 2, 3};
      entity.source_version = r.version;
      document.push_entity(entity);
    }
    for (const Record& r : objects) {
      kestrand::PreservedRecord object;
      object.common.handle = ++handle;
      object.record_name = r.name;
      if (r.body) object.dwg_data = {1, 2, 3};
      object.dwg_version = r.version;
      document.objects.insert(handle, object);
    }
    LeftOutTally tally;
    prepare_document(document, target, DxfScans{}, tally);
    return tally;
  };
  EXPECT_EQ(run(kAc1021), (LeftOutTally{{"ENT_NOBODY", 1}, {"ENT_OLDER", 1}, {"OBJ_NEWER", 1}, {"OBJ_NOBODY", 1}}));
  // For AC1009 every body goes, also one of no recorded release.
  EXPECT_EQ(run(1), (LeftOutTally{{"ENT_ANY", 1},
                                  {"ENT_NOBODY", 1},
                                  {"ENT_OLDER", 1},
                                  {"ENT_SAME", 1},
                                  {"OBJ_ANY", 1},
                                  {"OBJ_NEWER", 1},
                                  {"OBJ_NOBODY", 1},
                                  {"OBJ_SAME", 1}}));
}

// A FIELD's group-4 format reaches the drawing through the scan only when the
// text was raised to the floor: a text that declares AC1021 itself keeps the
// format its reader gives (none from group 4 from AC1021 on). Written as
// AC1032, the format is stored as the field value's format.
TEST(DxfToDwgConversion, FieldFormatsAreScannedOnlyInARaisedText) {
  const auto dxf = [](std::string_view version) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + std::string(version) +
           "\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nFIELD\n  2\nAcDbField\n  3\nObjectDBX Classes\n"
           " 90\n1152\n 91\n1\n280\n0\n281\n0\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n40\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
           " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n"
           "  0\nFIELD\n  5\n50\n330\nC\n100\nAcDbField\n  1\n_text\n  2\n%<\\_FldIdx 0>%\n 90\n0\n 97\n0\n"
           "  4\n%tc1\n 91\n63\n 92\n0\n 94\n2\n 95\n2\n 96\n0\n  0\nENDSEC\n  0\nEOF\n";
  };
  const std::pair<const char*, const char*> cases[] = {{"AC1018", "%tc1"}, {"AC1021", ""}};
  for (const auto& [version, format] : cases) {
    auto converted = dxf_to_dwg(dxf_bytes(dxf(version)), 9, kAc1021);
    ASSERT_TRUE(converted.ok()) << version << ": " << converted.error().message;
    kestrand::DwgReadOptions options;
    options.input = converted.value().bytes;
    auto read = kestrand::read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const auto* field = read.value().document.objects.find_as<kestrand::Field>(0x50);
    ASSERT_NE(field, nullptr) << version;
    EXPECT_EQ(field->value_format, format) << version;
  }
}

// The field-format scan's texts fill only FIELD objects whose format string
// is empty; a format already set stays.
TEST(DxfToDwgPreparation, ScannedFieldFormatsFillEmptyFormatsOnly) {
  CadDocument document = one_line_document();
  kestrand::Field empty;
  empty.common.handle = 0x7700;
  document.objects.insert(0x7700, empty);
  kestrand::Field set = empty;
  set.common.handle = 0x7701;
  set.format = "%lu2";
  document.objects.insert(0x7701, set);
  DxfScans scans;
  scans.field_formats = {{0x7700, "%tc1"}, {0x7701, "%tc2"}, {0x7702, "%tc3"}};
  LeftOutTally tally;
  prepare_document(document, kAc1018, scans, tally);
  EXPECT_EQ(document.objects.find_as<kestrand::Field>(0x7700)->format, "%tc1");
  EXPECT_EQ(document.objects.find_as<kestrand::Field>(0x7701)->format, "%lu2");
  EXPECT_FALSE(document.objects.contains(0x7702));
}

TEST(DxfToDwgConversion, VersionFloors) {
  EXPECT_EQ(parse_version_floor(std::nullopt), kNoVersionFloor);
  EXPECT_EQ(parse_version_floor(" ac1021 "), 6);
  EXPECT_EQ(parse_version_floor("AD1009"), 1);
  EXPECT_EQ(parse_version_floor("R2007"), kNoVersionFloor);
}

// One notice per name, names in byte order, the count after a TAB.
TEST(DxfToDwgConversion, CensusNoticesFollowTheNames) {
  LeftOutTally tally;
  tally["B"] = 2;
  tally["A"] = 10;
  tally["a"] = 1;
  EXPECT_EQ(census_to_notices(tally), (std::vector<std::string>{"A\t10", "B\t2", "a\t1"}));
}

}  // namespace
}  // namespace vorn::dwg

namespace vorn::dwg {
namespace {

// Each polygon mesh's vertex handles by the mesh's handle.
std::map<std::uint64_t, std::vector<std::uint64_t>> mesh_vertex_handles(const CadDocument& document) {
  std::map<std::uint64_t, std::vector<std::uint64_t>> meshes;
  for (const kestrand::SharedEntity& entity : document.entities) {
    const auto* mesh = entity->get_if<kestrand::PolygonMesh>();
    if (mesh == nullptr) continue;
    std::vector<std::uint64_t>& handles = meshes[mesh->common.handle];
    for (const kestrand::MeshVertex& vertex : mesh->vertices) handles.push_back(vertex.common.handle);
  }
  return meshes;
}

// The drawing's handle seed lies far below its vertices' handles: the
// handles handed out on the way to the file must pass them all, or a vertex
// record is written over and its mesh comes back short.
TEST(DxfToDwgConversion, SampleMeshesKeepEveryVertex) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = vorn::testdata::find_sample(root, "pyramid-base.dxf");
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  auto text = vorn::read_file_bounded(path, 16u << 20);
  ASSERT_TRUE(text.ok());
  const Bytes input = dxf_bytes(text.value());
  auto stream = kestrand::open_dxf_pair_stream(text.value());
  ASSERT_TRUE(stream.ok());
  kestrand::DxfReadRequest request;
  request.stream = std::move(stream).value();
  auto source = kestrand::read_dxf_sections(std::move(request));
  ASSERT_TRUE(source.ok());
  const auto expected = mesh_vertex_handles(source.value().document);
  ASSERT_FALSE(expected.empty());
  for (const std::uint8_t target : {kAc1018, std::uint8_t{9}}) {
    SCOPED_TRACE(static_cast<int>(target));
    auto converted = dxf_to_dwg(input, target, kNoVersionFloor);
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    EXPECT_TRUE(converted.value().left_out.empty());
    kestrand::DwgReadOptions options;
    options.input = converted.value().bytes;
    auto read = kestrand::read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().report.records_skipped, 0u);
    EXPECT_EQ(mesh_vertex_handles(read.value().document), expected);
  }
}

}  // namespace
}  // namespace vorn::dwg
