// The shared code-page name table: every name is spelled once, in lower case,
// and no two names of the tag reader fold to the same key (a second one would
// never be found).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vorn/base/code_page_names.h"
#include "vorn/base/text.h"

namespace vorn {
namespace {

TEST(CodePageNames, NamesAreUniqueUnderEachLookup) {
  std::set<std::string_view> names;
  std::set<std::string> folded;
  for (const NamedCodePage& entry : named_code_pages()) {
    // insert() reports false in `second` when the name is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    // An entry with neither flag set would belong to no reader.
    EXPECT_TRUE(entry.codec_label || entry.tag_reader_name) << entry.name;
    for (const char c : entry.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.name;
    // Names known to the codec alone stay out of the folded set, so they cannot clash there.
    if (!entry.tag_reader_name) continue;
    std::string key(entry.name);
    // Folding turns "mac-roman" into "mac_roman"; a second tag reader entry spelled with the
    // underscore would then fail the insert below.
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
    // Points into the table and is read after the search loop, so the table must outlive the call
    // that returned it. The assertion stops the test before a null pointer is read.
    const NamedCodePage* found = nullptr;
    for (const NamedCodePage& entry : named_code_pages())
      if (entry.name == c.name) found = &entry;
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->codec_label, c.codec_label) << c.name;
    EXPECT_EQ(found->tag_reader_name, c.tag_reader_name) << c.name;
  }
}

// The readers part ways only on these names; every other name both know.
TEST(CodePageNames, TheReadersDifferOnlyInTheirOwnNames) {
  // A name that only one reader knows must be listed in one of these two sets; a name in neither
  // is expected to have both flags.
  const std::set<std::string_view> codec_only = {"dos950",     "koi8-r",      "koi8-u",     "iso8859-10",
                                                 "iso_8859-10", "iso8859-13", "iso_8859-13", "iso8859-14",
                                                 "iso_8859-14"};
  const std::set<std::string_view> tag_reader_only = {"utf8",  "utf_8",   "unicode",   "ascii",  "macintosh",
                                                      "shift_jis", "gbk", "ksc5601", "ansi_1361", "dos720",
                                                      "dos737", "dos775"};
  std::size_t both = 0;
  for (const NamedCodePage& entry : named_code_pages()) {
    const bool codec = !tag_reader_only.contains(entry.name);
    const bool tag_reader = !codec_only.contains(entry.name);
    EXPECT_EQ(entry.codec_label, codec) << entry.name;
    EXPECT_EQ(entry.tag_reader_name, tag_reader) << entry.name;
    both += codec && tag_reader ? 1 : 0;
  }
  EXPECT_EQ(both, 52u);
  // The loop sees just the names present in the table, so a listed name that has gone missing
  // shows up only here, as a size that no longer adds up: 52 + 9 + 12 = 73.
  EXPECT_EQ(named_code_pages().size(), both + codec_only.size() + tag_reader_only.size());
}

// What each name stands for follows from its spelling: "dosNNN" of an OEM
// page is page NNN, "ansi_NNNN" the Windows page NNNN, "iso8859-N" part N of
// ISO 8859 (whose parts 1 and 9 are read as windows-1252 and windows-1254).
TEST(CodePageNames, EachNameStandsForTheCodePageItSpells) {
  for (const NamedCodePage& entry : named_code_pages()) {
    const std::string name(entry.name);
    if (entry.kind != NamedCodePageKind::Oem) {
      // The number has a meaning for OEM entries alone and must be 0 in the others.
      EXPECT_EQ(entry.oem_number, 0) << name;
    } else {
      // Asserted rather than expected because the next line cuts off three characters as the
      // prefix: "dos437" must leave "437", the decimal form of its number.
      ASSERT_EQ(name.rfind("dos", 0), 0u) << name;
      EXPECT_EQ(std::to_string(entry.oem_number), name.substr(3)) << name;
    }
    // Johab, UTF-8 and OEM entries are not identified by `encoding`, so the spelling checks below
    // pass them over.
    if (entry.kind != NamedCodePageKind::Encoding) continue;
    const std::string standard = ascii_lowercase(text_encoding_name(entry.encoding));
    std::string spelled;
    // "ansi_1252" leaves "1252" and must map to "windows-1252". rfind with position 0 matches at
    // the start of the name only.
    if (name.rfind("ansi_", 0) == 0) spelled = name.substr(5);
    if (name.rfind("dos", 0) == 0) spelled = name.substr(3);
    // These five numbers do not follow the "windows-" pattern, for example 932 is Shift_JIS and
    // 866 is IBM866; the table of cases below checks them by name.
    if (!spelled.empty() && spelled != "932" && spelled != "936" && spelled != "949" && spelled != "950" &&
        spelled != "866") {
      EXPECT_EQ(standard, "windows-" + spelled) << name;
    }
    std::string part;
    // Both spellings reduce to the part number: "iso8859-5" and "iso_8859-5" each leave "5" and
    // must map to "iso-8859-5". Any other name leaves `part` empty and is not checked here.
    if (name.rfind("iso8859-", 0) == 0) part = name.substr(8);
    if (name.rfind("iso_8859-", 0) == 0) part = name.substr(9);
    if (part == "1") {
      EXPECT_EQ(standard, "windows-1252") << name;
    } else if (part == "9") {
      EXPECT_EQ(standard, "windows-1254") << name;
    } else if (!part.empty()) {
      EXPECT_EQ(standard, "iso-8859-" + part) << name;
    }
  }
  // The rest, one by one.
  struct Case {
    std::string_view name;
    NamedCodePageKind kind;
    TextEncoding encoding;
  };
  using K = NamedCodePageKind;
  using E = TextEncoding;
  // The third column counts only in rows of kind Encoding; in the Johab, Utf8 and Oem rows it
  // fills the field and is not compared.
  const Case cases[] = {
      {"mac-roman", K::Encoding, E::Macintosh}, {"macintosh", K::Encoding, E::Macintosh},
      {"dos866", K::Encoding, E::Ibm866},       {"dos932", K::Encoding, E::ShiftJis},
      {"ansi_932", K::Encoding, E::ShiftJis},   {"shift_jis", K::Encoding, E::ShiftJis},
      {"gb2312", K::Encoding, E::Gbk},          {"ansi_936", K::Encoding, E::Gbk},
      {"gbk", K::Encoding, E::Gbk},             {"big5", K::Encoding, E::Big5},
      {"ansi_950", K::Encoding, E::Big5},       {"dos950", K::Encoding, E::Big5},
      {"korean", K::Encoding, E::EucKr},        {"ansi_949", K::Encoding, E::EucKr},
      {"ksc5601", K::Encoding, E::EucKr},       {"koi8-r", K::Encoding, E::Koi8R},
      {"koi8-u", K::Encoding, E::Koi8U},        {"ascii", K::Encoding, E::Windows1252},
      {"johab", K::Johab, E::Windows1252},      {"ansi_1361", K::Johab, E::Windows1252},
      {"utf8", K::Utf8, E::Windows1252},        {"utf_8", K::Utf8, E::Windows1252},
      {"unicode", K::Utf8, E::Windows1252},     {"dos437", K::Oem, E::Windows1252},
  };
  for (const Case& c : cases) {
    const NamedCodePage* found = nullptr;
    for (const NamedCodePage& entry : named_code_pages())
      if (entry.name == c.name) found = &entry;
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->kind, c.kind) << c.name;
    if (c.kind == K::Encoding) {
      EXPECT_EQ(found->encoding, c.encoding) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorn
