/*
 * Runs hatch text through the pass that turns the radian angles in groups 50 and 51 of elliptic
 * edges into degrees. Text goes in as bytes and comes back as a string that is compared exactly,
 * so digits, white space and line endings count as much as the values. The later tests pin two
 * things around the pass: text with nothing to rewrite keeps its buffer, and open_drawing_with
 * yields rewritten text for a DWG but no converted text for a DXF.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dxf/entities/converted_hatches_p.h"
#include "open_p.h"

namespace vorn::io {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string fixed(std::string_view text) { return text_of(fix_converted_hatches(bytes_of(text))); }

TEST(ConvertedHatches, RewritesEllipticEdgeAnglesOnly) {
  // A 72 of 3 opens an elliptic edge, and another 72, a 92, a 97 or a new record closes it. In the
  // first case 51 holds pi, so pi * 180 / pi gives 180; the 72 of 2 then closes the edge, and 0.5
  // and 1 stay as they were.
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"elliptic edge in degrees, circular edge kept",
       "0\nHATCH\n92\n1\n72\n3\n50\n0\n51\n3.141592653589793\n72\n2\n50\n0.5\n51\n1\n0\nEOF\n",
       "0\nHATCH\n92\n1\n72\n3\n50\n0\n51\n180\n72\n2\n50\n0.5\n51\n1\n0\nEOF\n"},
      {"value white space: leading dropped, CR LF ending kept",
       "0\r\nHATCH\r\n72\r\n3\r\n50\r\n  1.5707963267948966\r\n51\r\n0.5\r\n",
       "0\r\nHATCH\r\n72\r\n3\r\n50\r\n90\r\n51\r\n28.64788975654116\r\n"},
      {"negative values keep their sign, negative zero too",
       "0\nHATCH\n72\n3\n50\n-3.141592653589793\n51\n-0.0\n", "0\nHATCH\n72\n3\n50\n-180\n51\n-0\n"},
      {"a 92 ends the edge until another 72 of 3",
       "0\nHATCH\n72\n3\n92\n2\n50\n1\n72\n3\n51\n3.141592653589793\n",
       "0\nHATCH\n72\n3\n92\n2\n50\n1\n72\n3\n51\n180\n"},
      {"a 97 ends the edge as well", "0\nHATCH\n72\n3\n97\n0\n50\n1\n", "0\nHATCH\n72\n3\n97\n0\n50\n1\n"},
      {"other entities and other codes untouched",
       "0\nELLIPSE\n72\n3\n50\n1\n0\nARC\n50\n1\n0\nHATCH\n72\n3\n52\n1\n53\n1\n050\n1\n",
       "0\nELLIPSE\n72\n3\n50\n1\n0\nARC\n50\n1\n0\nHATCH\n72\n3\n52\n1\n53\n1\n050\n1\n"},
      {"lower-case hatch starts nothing", "0\nhatch\n72\n3\n50\n1\n0\nHATCH\n", "0\nhatch\n72\n3\n50\n1\n0\nHATCH\n"},
      {"a longer type name starts nothing", "0\nHATCHES\n72\n3\n50\n1\n0\nHATCH\n",
       "0\nHATCHES\n72\n3\n50\n1\n0\nHATCH\n"},
      {"unparsable and infinite values stay", "0\nHATCH\n72\n3\n50\nabc\n51\ninf\n50\n1e400\n",
       "0\nHATCH\n72\n3\n50\nabc\n51\ninf\n50\n1e400\n"},
      {"radians whose degrees overflow stay", "0\nHATCH\n72\n3\n50\n1e307\n", "0\nHATCH\n72\n3\n50\n1e307\n"},
      // Times 180, then divided by pi: the factor 180/pi would write 5.729577951308233
      // and would not overflow on 2e306.
      {"radians times 180 divided by pi, to the last digit", "0\nHATCH\n72\n3\n50\n0.1\n51\n2e306\n",
       "0\nHATCH\n72\n3\n50\n5.729577951308232\n51\n2e306\n"},
      {"a new record ends the hatch", "0\nHATCH\n72\n3\n0\nLINE\n50\n1\n", "0\nHATCH\n72\n3\n0\nLINE\n50\n1\n"},
      {"a last code line without value is kept", "0\nHATCH\n72\n3\n50\n0.5\n999", "0\nHATCH\n72\n3\n50\n28.64788975654116\n999"},
      {"a last value without line feed is rewritten", "0\nHATCH\n72\n3\n50\n+0.5", "0\nHATCH\n72\n3\n50\n28.64788975654116"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.in), c.out) << c.name;
}

TEST(ConvertedHatches, UnchangedTextComesBackAsTheSameBuffer) {
  // The second literal starts with a NUL, so its length has to be passed: built from a plain C
  // string it would be empty. Both lengths leave out the terminating NUL.
  const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string("\0HATCH\n72\n3\n50\n1\n", 17);
  for (const std::string& text : {binary, std::string("0\nLINE\n50\n1\n"), std::string("0\nHATCH\n72\n2\n50\n1\n"),
                                   std::string("HATC")}) {
    std::vector<std::uint8_t> in = bytes_of(text);
    // The address is taken before the move. A vector keeps its allocation when moved, so equal
    // addresses at the end rule out a copy, even for the four bytes of the shortest text.
    const std::uint8_t* data = in.data();
    const std::vector<std::uint8_t> out = fix_converted_hatches(std::move(in));
    EXPECT_EQ(out.data(), data);
    EXPECT_EQ(text_of(out), text);
  }
}

TEST(ConvertedHatches, OnlyTheDwgPathRewritesTheConvertedText) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n1\n72\n3\n10\n0\n20\n0\n"
      "11\n2\n21\n0\n40\n0.5\n50\n0\n51\n3.141592653589793\n73\n1\n97\n0\n0\nENDSEC\n0\nEOF\n";
  // The stub ignores its arguments and returns the hatch text, which it captures by reference, so
  // text must outlive it.
  const DwgConverter convert = [&](std::span<const std::uint8_t>, std::uint64_t, std::uint64_t) -> Result<ConvertedDwg> {
    return ConvertedDwg{bytes_of(text), {}};
  };
  auto dwg = bytes_of("AC1032 and the rest of a drawing");
  auto opened = open_drawing_with(dwg, "site.dwg", convert);
  ASSERT_TRUE(opened.ok()) << opened.error().display();
  ASSERT_TRUE(opened->converted_dxf.has_value());
  const std::string converted = text_of(*opened->converted_dxf);
  // Searching for 50 and 51 together ties the 180 to the edge's own angle pair.
  EXPECT_NE(converted.find("\n50\n0\n51\n180\n"), std::string::npos) << converted;

  auto dxf = bytes_of(text);
  auto from_disk = open_drawing_with(dxf, "site.dxf", convert);
  ASSERT_TRUE(from_disk.ok()) << from_disk.error().display();
  EXPECT_FALSE(from_disk->converted_dxf.has_value());
}

}  // namespace
}  // namespace vorn::io
