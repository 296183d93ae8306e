#include "vorn/xml/writer.h"

#include <gtest/gtest.h>

namespace vorn::xml {
namespace {

TEST(XmlWriter, NestsElementsAndEscapes) {
  XmlWriter w;
  w.open("svg");
  w.attribute("title", "a<b & \"c\"\nd");
  w.open("g");
  w.close();
  w.open("text");
  w.text("x < y & z > \"q\"");
  w.close();
  EXPECT_EQ(w.take(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg title=\"a&lt;b &amp; &quot;c&quot;&#10;d\"><g/><text>x &lt; y &amp; z &gt; \"q\"</text></svg>\n");
}

TEST(XmlWriter, DropsCharactersXmlCannotHoldAndRepairsBrokenUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("a\0b", 3), "ab"},
      {"\x01\x1F ok", " ok"},
      {"\xEF\xBF\xBE", ""},         // U+FFFE
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad\xC3", "bad\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      // The ends of the allowed ranges: U+D7FF, U+E000, U+FFFD, U+10000 and
      // U+10FFFF stay; U+FFFF goes.
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"\xEE\x80\x80", "\xEE\x80\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"a\xEF\xBF\xBF" "b", "ab"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_escaped(out, c.in, false);
    EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.in);
  }
  // A carriage return is always a reference (a parser would drop it); tabs and
  // line feeds are only in attribute values, where they would become spaces.
  for (const bool attribute : {false, true}) {
    std::string out;
    append_escaped(out, "a\rb\tc\nd", attribute);
    EXPECT_EQ(out, attribute ? "a&#13;b&#9;c&#10;d" : "a&#13;b\tc\nd");
  }
}

TEST(XmlWriter, TakeClosesEveryOpenElement) {
  XmlWriter w;
  w.open("a");
  w.open("b");
  w.open("c");
  w.text("t");
  EXPECT_EQ(w.take(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b><c>t</c></b></a>\n");
}

TEST(XmlWriter, AttributesAfterContentAreIgnoredAndCloseIsSafe) {
  XmlWriter w;
  w.open("a");
  w.text("t");
  w.attribute("late", "x");
  w.close();
  w.close();
  EXPECT_EQ(w.depth(), 0u);
  EXPECT_EQ(w.str().find("late"), std::string::npos);
}

}  // namespace
}  // namespace vorn::xml
