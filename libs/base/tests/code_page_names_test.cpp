// The shared code-page name table: every name is spelled once, in lower case,
// and no two names of the tag reader fold to the same key (a second one would
// never be found).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vorn/base/code_page_names.h"

namespace vorn {
namespace {

TEST(CodePageNames, NamesAreUniqueUnderEachLookup) {
  std::set<std::string_view> names;
  std::set<std::string> folded;
  for (const NamedCodePage& entry : named_code_pages()) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_TRUE(entry.codec_label || entry.tag_reader_name) << entry.name;
    for (const char c : entry.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.name;
    if (!entry.tag_reader_name) continue;
    std::string key(entry.name);
    for (char& c : key) c = c == '-' ? '_' : c;
    EXPECT_TRUE(folded.insert(key).second) << entry.name;
  }
}

TEST(CodePageNames, EachReaderKnowsItsOwnNames) {
  struct Case {
    std::string_view name;
    bool codec_label;
    bool tag_reader_name;
  };
  const Case cases[] = {
      {"ansi_1252", true, true}, {"dos864", true, true},  {"koi8-r", true, false},
      {"dos950", true, false},   {"ascii", false, true},  {"utf8", false, true},
      {"dos720", false, true},   {"ansi_1361", false, true},
  };
  for (const Case& c : cases) {
    const NamedCodePage* found = nullptr;
    for (const NamedCodePage& entry : named_code_pages())
      if (entry.name == c.name) found = &entry;
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->codec_label, c.codec_label) << c.name;
    EXPECT_EQ(found->tag_reader_name, c.tag_reader_name) << c.name;
  }
}

}  // namespace
}  // namespace vorn
