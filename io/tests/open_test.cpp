/*
 * Checks how opening a drawing picks the import for some bytes and what the caller gets back. The
 * DWG byte test beats the file name; other data is then judged with the help of the extension.
 * Tests that need a certain conversion result call open_drawing_with and pass a lambda in place of
 * the bridge, which returns fixed DXF bytes, notices or an error. Converted DXF goes through an
 * import of its own, and the converter's messages are reworded before the user sees them.
 */
#include <gtest/gtest.h>

#include <string>

#include "open_p.h"
#include "vorn/dwg/protocol.h"
#include "vorn/dwg/worker.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Has its EOF record so that the import adds no truncation warning; the ConvertedDwg test relies
// on that when it compares the whole list of notices.
const std::string kDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";
const std::string kSvg = R"svg(<svg><line x2="1"/></svg>)svg";

TEST(OpenDrawing, ChoosesTheImportByBytesAndExtension) {
  // DXF text is read under .txt and .dwt names or with no extension at all, while png, jpeg and
  // dwg names end in an error that shows the extension in lower case. The bare six bytes "AC1015"
  // aren't enough to count as DWG data, so that row is refused by its name.
  struct Case {
    std::string data;
    const char* path;
    std::optional<std::string> error;  // display text
  } cases[] = {
      {kDxf, "a.dxf", std::nullopt},
      {kDxf, "Drawing.DXF", std::nullopt},
      {kDxf, "README", std::nullopt},
      {kDxf, "drawing.txt", std::nullopt},
      {kDxf, "drawing.dwt", std::nullopt},
      {kDxf, "dir/.dxf", std::nullopt},
      {kSvg, "x.svg", std::nullopt},
      {kSvg, "x.Svgz", std::nullopt},
      {"", "x.png", "unsupported file type `png`"},
      {"AC1015", "x.dwg", "unsupported file type `dwg`"},
      {"AC1.50 not a drawing", "x.dwg", "unsupported file type `dwg`"},
      {"AC1.5", "x.dwg", "unsupported file type `dwg`"},
      {"not a drawing at all", "photo.JPEG", "unsupported file type `jpeg`"},
  };
  for (const Case& c : cases) {
    auto bytes = bytes_of(c.data);
    auto r = open_drawing(bytes, c.path);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.path;
      EXPECT_EQ(r.error().display(), *c.error) << c.path;
    } else {
      // The streamed text is evaluated only when the assertion fails, so r.error() isn't called on
      // a successful result.
      ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().display();
      EXPECT_FALSE(r->converted_dxf.has_value());
    }
  }
  auto empty = bytes_of("");
  auto e = open_drawing(empty, "x.dxf");
  ASSERT_FALSE(e.ok());
  // Empty data under a .dxf name is reported as a plain message, unlike the empty png above, which
  // is an unsupported type.
  EXPECT_EQ(e.error().kind(), OpenError::Kind::Message);
}

TEST(OpenDrawing, DwgBytesGoToTheBridgeWhateverTheExtension) {
  auto dwg = bytes_of("AC1032 and more bytes");
  EXPECT_TRUE(is_dwg_data(dwg));
  EXPECT_FALSE(is_dwg_data(bytes_of("AC1015")));
  // The bytes after the signature form no drawing, so opening fails under each name. The "DWG: "
  // prefix is what proves that the data took the bridge's path and not the DXF or SVG import.
  for (const char* path : {"x.dxf", "x.svg", "x.dwg"}) {
    auto r = open_drawing(dwg, path);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().display().starts_with("DWG: ")) << r.error().display();
  }
}

// Only the byte test decides what goes to the bridge: "AC10" and two digits
// are converted whatever the release, older dotted signatures never are and
// under a .dwg name they end as an unsupported file type.
TEST(OpenDrawing, OnlyTheByteTestSendsDataToTheBridge) {
  struct Case {
    const char* head;
    bool converted;
    const char* dwg_name_error;  // the display text under old.dwg
  } cases[] = {
      {"MC0.0\0\0", false, "unsupported file type `dwg`"}, {"AC1.2\0\0", false, "unsupported file type `dwg`"},
      {"AC1.50\0", false, "unsupported file type `dwg`"},   {"AC2.10\0", false, "unsupported file type `dwg`"},
      {"AC1003\0", true, "DWG: converted"},                 {"AC1009\0", true, "DWG: converted"},
      {"AC1032\0", true, "DWG: converted"},
  };
  for (const Case& c : cases) {
    // The heads contain zero bytes, so their length of 7 is passed explicitly; a string built from
    // the pointer alone would end at the first zero. The filler brings the data to 127 bytes, well
    // past a bare signature.
    std::vector<std::uint8_t> bytes = bytes_of(std::string(c.head, 7) + std::string(120, '\x01'));
    bool converted = false;
    // Records the call and then fails, so no DXF is needed and the error text shows up unchanged
    // in the result.
    const DwgConverter convert = [&](std::span<const std::uint8_t>, std::uint64_t, std::uint64_t)
        -> Result<ConvertedDwg> {
      converted = true;
      return make_error("DWG: converted");
    };
    for (const char* path : {"old.dwg", "old.dxf", "OLD"}) {
      // Without this reset, a call made for an earlier path would hide a missing one for the next.
      converted = false;
      auto r = open_drawing_with(bytes, path, convert);
      ASSERT_FALSE(r.ok()) << c.head;
      EXPECT_EQ(converted, c.converted) << c.head << " " << path;
      if (std::string_view(path) == "old.dwg") {
        EXPECT_EQ(r.error().display(), c.dwg_name_error) << c.head;
      }
      if (!c.converted) {
        EXPECT_FALSE(r.error().display().starts_with("DWG: ")) << c.head << " " << path;
      }
    }
  }
}

TEST(OpenDrawing, ConvertedDwg) {
  // The inner lambda captures by value because the parameters of the outer one are gone by the
  // time the converter runs.
  auto converter = [](std::string dxf, std::vector<std::string> notices) -> DwgConverter {
    return [dxf, notices](std::span<const std::uint8_t>, std::uint64_t, std::uint64_t) -> Result<ConvertedDwg> {
      return ConvertedDwg{{dxf.begin(), dxf.end()}, notices};
    };
  };
  auto dwg = bytes_of("AC1027xxxxxxxx");
  auto r = open_drawing_with(dwg, "a.dwg", converter(kDxf, {"types this bridge can't preserve: 2"}));
  ASSERT_TRUE(r.ok());
  // The converted text has no $DIMASSOC, and the variable comes out as 2. The fallback of -1 shows
  // that it is really set. An explicit 0 in the file survives, as the next conversion checks.
  EXPECT_EQ(r->drawing.header.get_int_or("DIMASSOC", -1), 2);
  EXPECT_EQ(r->drawing.notices, (std::vector<std::string>{"types Vorn doesn't keep: 2"}));
  ASSERT_TRUE(r->converted_dxf.has_value());

  auto kept = open_drawing_with(
      dwg, "a.dwg",
      converter("0\nSECTION\n2\nHEADER\n9\n$DIMASSOC\n70\n0\n0\nENDSEC\n", {}));
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->drawing.header.get_int_or("DIMASSOC", -1), 0);
  // A truncated conversion keeps the import's truncation warning.
  ASSERT_EQ(kept->drawing.notices.size(), 1u);
  EXPECT_TRUE(kept->drawing.notices[0].starts_with("DXF: the file ends without its EOF record"));

  auto bad = open_drawing_with(dwg, "a.dwg", converter("0\nLINE\n", {}));
  ASSERT_FALSE(bad.ok());
  // An error from importing the converted text gets this suffix. A refusal by the converter
  // itself, tested next, is only reworded.
  EXPECT_EQ(bad.error().display(), "no sections found (in the DXF converted from this DWG)");

  auto refused = open_drawing_with(dwg, "a.dwg", [](std::span<const std::uint8_t>, std::uint64_t, std::uint64_t)
                                                     -> Result<ConvertedDwg> {
    return make_error("DWG: the file is 9, larger than the 8 accepted by this bridge");
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "DWG: the file is 9, larger than the 8 Vorn opens");
}

TEST(OpenDrawing, ConvertedDwgKeepsOnlyTheImportsReadLimitNotices) {
  // A linetype past the dash budget and no EOF record: the import's read-limit
  // warnings stay, after the converter's own notices.
  std::string dxf = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nLONG\n70\n0\n3\n\n72\n65\n73\n257\n40\n257.0\n";
  // Adds 257 dashes of length 1.0, in line with the count in group 73 and the total of 257.0 in
  // group 40, which is one more than the import reads.
  for (int i = 0; i < 257; ++i) dxf += "49\n1.0\n74\n0\n";
  dxf += "0\nENDTAB\n0\nENDSEC\n";
  auto dwg = bytes_of("AC1027xxxxxxxx");
  auto r = open_drawing_with(dwg, "a.dwg",
                             [&](std::span<const std::uint8_t>, std::uint64_t, std::uint64_t) -> Result<ConvertedDwg> {
                               return ConvertedDwg{{dxf.begin(), dxf.end()}, {"DWG: first notice"}};
                             });
  ASSERT_TRUE(r.ok()) << r.error().display();
  ASSERT_EQ(r->drawing.notices.size(), 3u);
  EXPECT_EQ(r->drawing.notices[0], "DWG: first notice");
  EXPECT_EQ(r->drawing.notices[1], "DXF: 1 linetype has more than 256 dash elements; only its first 256 were read.");
  EXPECT_TRUE(r->drawing.notices[2].starts_with("DXF: the file ends without its EOF record"));
}

TEST(RewordConverterMessage, TheBridgesOwnMessagesComeOutInTheViewersWords) {
  // 9u << 20 is 9 * 1,048,576 bytes and prints as 9.0 MB, so a megabyte in these messages is 2^20
  // bytes.
  EXPECT_EQ(reword_converter_message(dwg::oversize_input_message(9u << 20, 8u << 20)),
            "DWG: the file is 9.0 MB, larger than the 8.0 MB Vorn opens");
  // AC1009 passes the byte test as input, yet it is no version that can be written.
  auto refusal = dwg::parse_dwg_target_version("AC1009");
  ASSERT_FALSE(refusal.ok());
  EXPECT_EQ(reword_converter_message(refusal.error().message),
            "DWG version `AC1009` can't be written (Vorn writes 2000, 2004, 2007, 2010, 2013, 2018)");
  // Walks the bridge's own list of phrases, so a phrase added there that still says "bridge" after
  // rewording fails here. The "x " and " y" around it show that the neighbouring text is left
  // alone.
  for (const dwg::BridgePhrase phrase : dwg::kBridgePhrases) {
    const std::string text = "x " + std::string(dwg::bridge_phrase(phrase)) + " y";
    const std::string reworded = reword_converter_message(text);
    EXPECT_EQ(reworded.find("bridge"), std::string::npos) << text;
    EXPECT_TRUE(reworded.starts_with("x ") && reworded.ends_with(" y")) << reworded;
  }
}

TEST(RewordConverterMessage, AppliesTheFourReplacementsInOrder) {
  // Replaces each occurrence in the text, not just the first.
  EXPECT_EQ(reword_converter_message("x accepted by this bridge; y accepted by this bridge"),
            "x Vorn opens; y Vorn opens");
  EXPECT_EQ(reword_converter_message("entity types this bridge can't preserve"), "entity types Vorn doesn't keep");
  EXPECT_EQ(reword_converter_message("this bridge writes R2018"), "Vorn writes R2018");
  EXPECT_EQ(reword_converter_message("versions accepted for DWG conversion"), "versions Vorn converts to DWG");
  // The match is case-sensitive, so this text comes back unchanged.
  EXPECT_EQ(reword_converter_message("Accepted By This Bridge"), "Accepted By This Bridge");
  EXPECT_EQ(reword_converter_warnings({"a", "this bridge writes"}), (std::vector<std::string>{"a", "Vorn writes"}));
}

}  // namespace
}  // namespace vorn::io
