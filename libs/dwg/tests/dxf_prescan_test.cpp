#include "dxf_prescan_p.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vorn::dwg {
namespace {

std::string header(std::string_view version, std::string_view code_page = {}) {
  std::string text = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\n" + std::string(version) + "\r\n";
  if (!code_page.empty()) text += "  9\r\n$DWGCODEPAGE\r\n  3\r\n" + std::string(code_page) + "\r\n";
  return text + "  0\r\nENDSEC\r\n";
}

TEST(FindTrimmedLine, FindsHeaderValuesInTheFirstSectionOnly) {
  const std::string text = header("   AC1015  ");
  const auto hit = find_trimmed_line(text, "$ACADVER");
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->value, "AC1015");
  EXPECT_EQ(text.substr(hit->offset, 6), "AC1015");
  EXPECT_FALSE(find_trimmed_line(text, "$acadver").has_value());
  EXPECT_FALSE(find_trimmed_line("  0\r\nENDSEC\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n", "$ACADVER").has_value());
  EXPECT_FALSE(find_trimmed_line("  9\r\n$ACADVER\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n", "$ACADVER"));
  EXPECT_FALSE(find_trimmed_line("  9\r\n$ACADVER\r\n", "$ACADVER").has_value());
  // An empty value line of a file with bare LF line ends is a line of its own.
  const std::string bare = "  0\nSECTION\n  2\nHEADER\n  9\n$PROJECTNAME\n  1\n\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
  const auto after_empty = find_trimmed_line(bare, "$ACADVER");
  ASSERT_TRUE(after_empty.has_value());
  EXPECT_EQ(after_empty->value, "AC1015");
  EXPECT_EQ(after_empty->offset, bare.find("AC1015"));
}

TEST(ReadDxfVersionAndCodePage, ChoosesHowValuesAreDecoded) {
  EXPECT_FALSE(read_dxf_version_and_code_page("AutoCAD Binary DXF\r\n\x1a").has_value());
  EXPECT_TRUE(read_dxf_version_and_code_page("AutoCAD Binary DX").has_value());
  const auto utf8 = read_dxf_version_and_code_page(header("AC1021", "ANSI_1252"));
  EXPECT_TRUE(utf8->utf8);
  EXPECT_FALSE(utf8->code_page.has_value());
  const auto cyrillic = read_dxf_version_and_code_page(header("AC1015", "ANSI_1251"));
  EXPECT_FALSE(cyrillic->utf8);
  EXPECT_TRUE(cyrillic->code_page.has_value());
  const auto none = read_dxf_version_and_code_page("  0\r\nEOF\r\n");
  EXPECT_FALSE(none->utf8);
  EXPECT_FALSE(none->code_page.has_value());
}

// Only a valid version name past AC1018 sets the UTF-8 flag; AC1018, an
// unknown name and a version missing its value take the $DWGCODEPAGE code
// page; a version that is not valid UTF-8 gives neither.
TEST(ReadDxfVersionAndCodePage, UnknownAndUnreadableVersions) {
  const struct {
    std::string text;
    bool utf8;
    bool code_page;
  } cases[] = {
      {header("AC1018", "ANSI_1251"), false, true},
      {header("AC9999", "ANSI_1251"), false, true},
      {header("\xFF" "AC1021", "ANSI_1251"), false, false},
      {header("AC1024", "ANSI_1251"), true, false},
  };
  for (const auto& c : cases) {
    const auto cursor = read_dxf_version_and_code_page(c.text);
    ASSERT_TRUE(cursor.has_value()) << c.text;
    EXPECT_EQ(cursor->utf8, c.utf8) << c.text;
    EXPECT_EQ(cursor->code_page.has_value(), c.code_page) << c.text;
  }
  // A variable followed at once by a 0 group has no value.
  EXPECT_FALSE(find_trimmed_line("  9\r\n$ACADVER\r\n  0\r\nENDSEC\r\n", "$ACADVER").has_value());
}

PrescanResult next(std::string_view text, bool utf8 = false) {
  PrescanCursor cursor;
  cursor.remaining = text;
  cursor.utf8 = utf8;
  return next_prescan_pair(cursor);
}

TEST(NextPrescanPair, ReadsPairsAndRefusesBrokenOnes) {
  PrescanCursor cursor;
  cursor.remaining = "  0\r\nSECTION\r\n  2";
  const PrescanResult first = next_prescan_pair(cursor);
  ASSERT_TRUE(std::holds_alternative<PrescanPair>(first));
  EXPECT_EQ(std::get<PrescanPair>(first).code, 0);
  EXPECT_EQ(std::get<PrescanPair>(first).value, "SECTION");
  EXPECT_TRUE(std::holds_alternative<PrescanUnreadable>(next_prescan_pair(cursor)));
  // The same two lines alone, or with a blank last line, end after the pair.
  for (const char* text : {"  0\r\nSECTION\r\n", "  0\r\nSECTION\r\n   \r\n"}) {
    PrescanCursor two;
    two.remaining = text;
    EXPECT_TRUE(std::holds_alternative<PrescanPair>(next_prescan_pair(two))) << text;
    EXPECT_TRUE(std::holds_alternative<PrescanEnd>(next_prescan_pair(two))) << text;
  }
  // A code line that ends in LF with nothing after it has an empty value.
  {
    PrescanCursor lone;
    lone.remaining = "  0\r\nSECTION\r\n  2\r\n";
    EXPECT_TRUE(std::holds_alternative<PrescanPair>(next_prescan_pair(lone)));
    const PrescanResult empty_value = next_prescan_pair(lone);
    ASSERT_TRUE(std::holds_alternative<PrescanPair>(empty_value));
    EXPECT_EQ(std::get<PrescanPair>(empty_value).code, 2);
    EXPECT_EQ(std::get<PrescanPair>(empty_value).value, "");
    EXPECT_TRUE(std::holds_alternative<PrescanEnd>(next_prescan_pair(lone)));
  }
  EXPECT_TRUE(std::holds_alternative<PrescanEnd>(next("   \r\n")));
  EXPECT_TRUE(std::holds_alternative<PrescanEnd>(next("  ")));

  EXPECT_EQ(std::get<PrescanPair>(next("+70\n1\n")).code, 70);
  for (const char* bad : {"7O\n1\n", "\n1\n", "-\n1\n", "2147483648\n1\n", "+-70\n1\n", "++70\n1\n"}) {
    EXPECT_TRUE(std::holds_alternative<PrescanUnreadable>(next(bad))) << bad;
  }
  EXPECT_EQ(std::get<PrescanPair>(next("1\nA^JB\n")).value, "A\nB");
  EXPECT_EQ(std::get<PrescanPair>(next("1\n^ J\n")).value, "^J");
  EXPECT_EQ(std::get<PrescanPair>(next("1\n\\U+0041\n")).value, "A");
  EXPECT_EQ(std::get<PrescanPair>(next("1\n\xE9\n")).value, "\xC3\xA9");
  EXPECT_EQ(std::get<PrescanPair>(next("1\n\xE9\n", true)).value, "\xEF\xBF\xBD");
  // Without the flag, bytes that are valid UTF-8 are read as UTF-8, not byte by byte.
  EXPECT_EQ(std::get<PrescanPair>(next("1\n\xC3\xA9\n")).value, "\xC3\xA9");
  // A last value line without LF keeps a CR it ends with: only CR LF is a line ending.
  EXPECT_EQ(std::get<PrescanPair>(next("1\nA\r")).value, "A\r");
  EXPECT_EQ(std::get<PrescanPair>(next("1\nA\r\n")).value, "A");
}

// The caret escapes in their order, and a long value full of them read in
// linear time (rewriting the value in place per escape took minutes here).
TEST(NextPrescanPair, CaretEscapesInOrderAndInLinearTime) {
  EXPECT_EQ(std::get<PrescanPair>(next("1\n^Ja^Mb^Ic^ d^^ J\n")).value, "\na\rb\tc^d^^J");
  std::string value;
  for (int i = 0; i < 500000; ++i) value += "^J";
  const std::string text = "1\n" + value + "\n";
  const auto start = std::chrono::steady_clock::now();
  const PrescanResult result = next(text);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(std::holds_alternative<PrescanPair>(result));
  EXPECT_EQ(std::get<PrescanPair>(result).value, std::string(500000, '\n'));
  EXPECT_LT(elapsed, std::chrono::seconds(3));
}

std::string classes(std::string_view records) {
  return header("AC1027") + "  0\r\nSECTION\r\n  2\r\nCLASSES\r\n" + std::string(records) +
         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

std::string class_record(std::string_view name, std::string_view instances = "0", std::string_view entity = "0") {
  return "  0\r\nCLASS\r\n  1\r\n" + std::string(name) + "\r\n  2\r\nAcDb" + std::string(name) +
         "\r\n  3\r\nApp\r\n 90\r\n    1\r\n 91\r\n" + std::string(instances) + "\r\n280\r\n0\r\n281\r\n" +
         std::string(entity) + "\r\n";
}

TEST(ReadDxfClasses, ListsValidClassRecordsByPosition) {
  const auto list = read_dxf_classes(classes(class_record("A") + class_record("B", "3000000000") +
                                             class_record(" C", "2", "1") + class_record("D", "+-2")));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].dxf_name, "A");
  EXPECT_EQ((*list)[0].class_number, 500);
  EXPECT_EQ((*list)[0].item_class_id, 499);
  EXPECT_EQ((*list)[1].dxf_name, " C");  // values are not trimmed
  EXPECT_EQ((*list)[1].class_number, 502);
  EXPECT_EQ((*list)[1].item_class_id, 498);

  EXPECT_EQ(read_dxf_classes(header("AC1015"))->size(), 0u);
  // A section is named only by the 2 group after "0 SECTION": a leading "2 CLASSES" opens none.
  const auto unopened = read_dxf_classes("  2\r\nCLASSES\r\n" + class_record("A") + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  ASSERT_TRUE(unopened.has_value());
  EXPECT_EQ(unopened->size(), 0u);
  EXPECT_FALSE(read_dxf_classes(classes("  1\r\nstray\r\n")).has_value());
  EXPECT_FALSE(read_dxf_classes(classes("  0\r\nLINE\r\n")).has_value());
  EXPECT_FALSE(read_dxf_classes("AutoCAD Binary DXF\r\n\x1a").has_value());
}

// Counts at the ends of their ranges are kept; one past them drops the record.
TEST(ReadDxfClasses, KeepsFlagsAndCountsAtTheirLimits) {
  const auto record = [](std::string_view name, std::string_view flags, std::string_view instances) {
    return "  0\r\nCLASS\r\n  1\r\n" + std::string(name) + "\r\n  2\r\nAcDb" + std::string(name) +
           "\r\n  3\r\nApp " + std::string(name) + "\r\n 90\r\n" + std::string(flags) + "\r\n 91\r\n" +
           std::string(instances) + "\r\n280\r\n1\r\n281\r\n1\r\n";
  };
  const auto list = read_dxf_classes(
      classes(record("MAX", "65535", "2147483647") + record("OVER", "1", "2147483648") +
              record("MIN", "0", "-2147483648") + record("UNDER", "1", "-2147483649") +
              record("FLAGS", "65536", "1") + record("NEGATIVE", "-1", "1") + record("LAST", "1153", "7")));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);
  const kestrand::DxfClass& max = (*list)[0];
  EXPECT_EQ(max.dxf_name, "MAX");
  EXPECT_EQ(max.cpp_class_name, "AcDbMAX");
  EXPECT_EQ(max.application_name, "App MAX");
  EXPECT_EQ(max.proxy_flags, 65535);
  EXPECT_EQ(max.instance_count, INT32_MAX);
  EXPECT_TRUE(max.was_a_proxy);
  EXPECT_TRUE(max.is_an_entity);
  EXPECT_EQ(max.item_class_id, 498);
  EXPECT_EQ(max.class_number, 500);
  EXPECT_EQ((*list)[1].dxf_name, "MIN");
  EXPECT_EQ((*list)[1].proxy_flags, 0);
  EXPECT_EQ((*list)[1].instance_count, INT32_MIN);
  EXPECT_EQ((*list)[1].class_number, 502);
  EXPECT_EQ((*list)[2].dxf_name, "LAST");
  EXPECT_EQ((*list)[2].proxy_flags, 1153);
  EXPECT_EQ((*list)[2].instance_count, 7);
  EXPECT_EQ((*list)[2].class_number, 506);
}

}  // namespace
TEST(PairValueAsI64, SignedDecimalsAfterTrimming) {
  EXPECT_EQ(pair_value_as_i64(nullptr), 0);
  struct Case {
    const char* value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {" 42\t", 42},
      {"\u00A042\u3000", 42},
      {"+7", 7},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"4 2", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::pair<std::int32_t, std::string> pair{90, c.value};
    EXPECT_EQ(pair_value_as_i64(&pair), c.expected) << "value \"" << c.value << "\"";
  }
}

// A first name group that is empty makes the record invalid, even with a
// later one; the next record keeps the number of its own position. Group 280
// gives the was-a-proxy flag and group 281 the is-an-entity flag.
TEST(ReadDxfClasses, EmptyNamesAndTheTwoFlags) {
  const std::string empty_name = "  0\r\nCLASS\r\n  1\r\n\r\n  1\r\nLATER\r\n  2\r\nAcDbLater\r\n";
  const std::string zombie = "  0\r\nCLASS\r\n  1\r\nZOMBIE\r\n  2\r\nAcDbZombie\r\n280\r\n1\r\n281\r\n0\r\n";
  const auto list = read_dxf_classes(classes(empty_name + zombie));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  const kestrand::DxfClass& c = list->front();
  EXPECT_EQ(c.dxf_name, "ZOMBIE");
  EXPECT_EQ(c.class_number, 501);
  EXPECT_TRUE(c.was_a_proxy);
  EXPECT_FALSE(c.is_an_entity);
  EXPECT_EQ(c.item_class_id, 499);
}

// Inside the CLASSES section any group 0 but CLASS and ENDSEC spoils the
// list, also after a record; a section is named only by the 2 group that
// follows "0 SECTION" at once.
TEST(ReadDxfClasses, RefusesForeignRecordsAndNamesSectionsOnlyRightAfterTheirStart) {
  EXPECT_FALSE(read_dxf_classes(classes(class_record("A") + "  0\r\nLINE\r\n  8\r\n0\r\n")).has_value());
  const auto late_name = read_dxf_classes(header("AC1027") + "  0\r\nSECTION\r\n  5\r\n1F\r\n  2\r\nCLASSES\r\n" +
                                          class_record("A") + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  ASSERT_TRUE(late_name.has_value());
  EXPECT_TRUE(late_name->empty());
}

// An empty class name or a flag that is not an integer drops the record; a
// flag is set by any value other than 0.
TEST(ReadDxfClasses, ClassNamesAndFlagValues) {
  const auto record = [](std::string_view name, std::string_view cpp, std::string_view proxy,
                         std::string_view entity) {
    return "  0\r\nCLASS\r\n  1\r\n" + std::string(name) + "\r\n  2\r\n" + std::string(cpp) + "\r\n280\r\n" +
           std::string(proxy) + "\r\n281\r\n" + std::string(entity) + "\r\n";
  };
  const auto list = read_dxf_classes(classes(record("NOCPP", "", "0", "0") +
                                             record("BADPROXY", "AcDbA", "x", "0") +
                                             record("BADENTITY", "AcDbB", "0", "1.5") +
                                             record("TWO", "AcDbTwo", "2", "-1")));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  const kestrand::DxfClass& two = list->front();
  EXPECT_EQ(two.dxf_name, "TWO");
  EXPECT_EQ(two.class_number, 503);
  EXPECT_TRUE(two.was_a_proxy);
  EXPECT_TRUE(two.is_an_entity);
  EXPECT_EQ(two.item_class_id, 498);
}

// At most 32268 CLASS records: one more makes the list none.
TEST(ReadDxfClasses, TakesAtMost32268Records) {
  std::string records;
  const std::string one = "  0\r\nCLASS\r\n  1\r\nC\r\n  2\r\nAcDbC\r\n";
  for (int i = 0; i < 32268; ++i) records += one;
  const auto full = read_dxf_classes(classes(records));
  ASSERT_TRUE(full.has_value());
  ASSERT_EQ(full->size(), 32268u);
  EXPECT_EQ(full->back().class_number, 32767);
  EXPECT_FALSE(read_dxf_classes(classes(records + one)).has_value());
}

// A CLASS record without its flag and count groups reads them as 0.
TEST(ReadDxfClasses, MissingNumberGroupsReadAsZero) {
  const auto list = read_dxf_classes(classes("  0\r\nCLASS\r\n  1\r\nBARE\r\n  2\r\nAcDbBare\r\n"));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  const kestrand::DxfClass& c = list->front();
  EXPECT_EQ(c.dxf_name, "BARE");
  EXPECT_EQ(c.proxy_flags, 0);
  EXPECT_EQ(c.instance_count, 0);
  EXPECT_FALSE(c.was_a_proxy);
  EXPECT_FALSE(c.is_an_entity);
  EXPECT_EQ(c.item_class_id, 499);
}

}  // namespace vorn::dwg
