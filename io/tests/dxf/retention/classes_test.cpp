/*
 * Checks which CLASS records of a DXF file are kept for the types retained in a drawing, and how a
 * few whole-file pieces are read. The path under test starts with cut_retention_records, which
 * splits the sections into records; collect_class_names lists the class names,
 * collect_used_classes finds the names in use, and retain_classes combines these into the result.
 * Proxies refer to classes by number, so a single proxy changes the outcome from a selection to
 * the whole list.
 */
#include <gtest/gtest.h>

#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

using Groups = std::vector<doc::RawGroup>;

// The class number is the first group 91 outside braces and before the extended data at 1001.
// Blanks around it and a sign are allowed. An unreadable one gives none and is not replaced by a
// later 91, as the "1.0" followed by "7" shows. The twenty-digit number lies above
// 9223372036854775807, the largest signed 64-bit value.
TEST(RetainedClasses, ProxyClassId) {
  struct Case {
    Groups groups;
    std::optional<std::int64_t> id;
  };
  const Case cases[] = {
      {{{"5", 5}, {"+501", 91}}, 501},
      {{{" -3 ", 91}}, -3},
      {{{"{ACAD_REACTORS", 102}, {"501", 91}, {"}", 102}}, std::nullopt},
      {{{"{ACAD_REACTORS", 102}, {"501", 91}, {"}", 102}, {"502", 91}}, 502},
      {{{"X", 1001}, {"501", 91}}, std::nullopt},
      {{{"5 01", 91}}, std::nullopt},
      {{{"-", 91}}, std::nullopt},
      {{{"12345678901234567890", 91}}, std::nullopt},
      {{{"1.0", 91}, {"7", 91}}, std::nullopt},
  };
  // Every case has at least one group, which front() relies on.
  for (const Case& c : cases) EXPECT_EQ(proxy_record_class_id(c.groups), c.id) << c.groups.front().text;
}

// Gives n CLASS records named CLASS0 to CLASS(n-1), so the number in a name is also its place in
// the list.
std::string classes_text(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += "0\nCLASS\n1\nCLASS" + std::to_string(i) + "\n2\nAcDbThing\n";
  return body;
}

TEST(RetainedClasses, ClassesOfKeptTypesWithoutProxies) {
  // Five records: CLASS0 to CLASS2, one with a padded lower-case name, and UNUSED. Only those used
  // by the entity or the object may stay.
  const SectionsFixture f(section("CLASSES", classes_text(3) + "0\nCLASS\n1\n acdbxrecord \n0\nCLASS\n1\nUNUSED\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x20, true, "class1"));
  const std::vector<doc::KeptObject> objects{{"ACDBXRECORD", {}, doc::Handle{0x30}}};
  const RetainedClasses kept = retain_classes(d, cut_retention_records(f.sections).classes, objects);
  ASSERT_EQ(kept.classes.size(), 2u);
  // The entity type "class1" finds CLASS1, so case does not matter in the comparison.
  EXPECT_EQ(kept.classes[0], (Groups{{"CLASS1", 1}, {"AcDbThing", 2}}));
  // Blanks are ignored when comparing, yet the record keeps its text exactly as read.
  EXPECT_EQ(kept.classes[1].front().text, " acdbxrecord ");
  EXPECT_FALSE(kept.all_classes);
  // The list of names is filled only when a proxy was seen.
  EXPECT_TRUE(kept.class_names.empty());
}

TEST(RetainedClasses, AProxyRecordKeepsEveryClass) {
  const SectionsFixture f(section("CLASSES", classes_text(40)));
  doc::Drawing d;
  // 499 lies below 500, the number of the first class, and so names none. The mere presence of a
  // proxy is enough to keep all 40 records.
  d.model.insert(entity_with(0x20, true, " acad_proxy_entity ", {{"499", 91}}));
  const RetainedClasses kept = retain_classes(d, cut_retention_records(f.sections).classes, {});
  EXPECT_EQ(kept.classes.size(), 40u);
  EXPECT_EQ(kept.class_names.size(), 40u);
  EXPECT_EQ(kept.class_names[39], "CLASS39");
  EXPECT_TRUE(kept.all_classes);
}

TEST(RetainedClasses, ProxyClassNumbersSelectClasses) {
  const SectionsFixture f(section("CLASSES", classes_text(3)));
  const auto records = cut_retention_records(f.sections);
  // The second argument caps the number of names, so the third class is left out.
  std::vector<std::string> names = collect_class_names(records.classes, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"CLASS0", "CLASS1"}));
  // The class number through a kept proxy object; a number past the list adds nothing.
  const std::vector<doc::KeptObject> objects{{"ACAD_PROXY_OBJECT", {{"502", 91}}, doc::Handle{0x30}},
                                             {"ACAD_PROXY_OBJECT", {{"503", 91}}, doc::Handle{0x31}}};
  doc::Drawing d;
  const RetainedClasses kept = retain_classes(d, records.classes, objects);
  EXPECT_TRUE(kept.all_classes);
  EXPECT_EQ(kept.classes.size(), 3u);

  // The used set itself (it decides which classes stay once there are too
  // many to keep them all): 502 names the third class; 499, 503 and a number
  // inside a reactors group name none. Proxy entities count as objects do.
  names = collect_class_names(records.classes, 10);
  const std::vector<doc::KeptObject> numbered{
      {"ACAD_PROXY_OBJECT", {{"502", 91}}, doc::Handle{0x30}},
      {"ACAD_PROXY_OBJECT", {{"499", 91}}, doc::Handle{0x31}},
      {"ACAD_PROXY_OBJECT", {{"503", 91}}, doc::Handle{0x32}},
      {"ACAD_PROXY_OBJECT", {{"{ACAD_REACTORS", 102}, {"500", 91}, {"}", 102}}, doc::Handle{0x33}}};
  const UsedClasses used = collect_used_classes(EntityFacts{}, names, numbered);
  EXPECT_TRUE(used.proxy_seen);
  // The type name of the proxies joins the set beside the class they point to: 502 - 500 = 2,
  // which is CLASS2.
  EXPECT_EQ(used.names, (std::unordered_set<std::string>{"ACAD_PROXY_OBJECT", "CLASS2"}));
  // With only the numbers filled in, the set holds just the class names, since no type name was
  // recorded.
  EntityFacts entities;
  entities.proxy_class_ids = {501};
  EXPECT_EQ(collect_used_classes(entities, names, {}).names, (std::unordered_set<std::string>{"CLASS1"}));
  // Class number 500 is the first CLASS record.
  entities.proxy_class_ids = {500};
  EXPECT_EQ(collect_used_classes(entities, names, {}).names, (std::unordered_set<std::string>{"CLASS0"}));
  EXPECT_FALSE(collect_used_classes(EntityFacts{}, names, {}).proxy_seen);
}

// The class numbers of proxy entities join the used set wherever the entity
// lies: model space and a block each name one class; a number inside a
// reactors group names none.
TEST(RetainedClasses, ProxyEntitiesOfModelSpaceAndBlocksNameTheirClasses) {
  const SectionsFixture f(section("CLASSES", classes_text(4)));
  const std::vector<std::string> names = collect_class_names(cut_retention_records(f.sections).classes, 10);
  doc::Drawing d;
  d.model.insert(entity_with(0x20, true, "ACAD_PROXY_ENTITY", {{"502", 91}}));
  d.model.insert(entity_with(0x21, true, "ACAD_PROXY_ENTITY", {{"{ACAD_REACTORS", 102}, {"503", 91}, {"}", 102}}));
  doc::Block block;
  block.name = "B";
  block.store.insert(entity_with(0x30, true, "ACAD_PROXY_ENTITY", {{"501", 91}}));
  d.blocks.insert(std::move(block));
  const UsedClasses used = collect_used_classes(scan_drawing_entities(d), names, {});
  EXPECT_TRUE(used.proxy_seen);
  // 502 in model space gives CLASS2 and 501 in the block gives CLASS1. The 503 between the reactor
  // braces would have given CLASS3, which must be missing.
  EXPECT_EQ(used.names, (std::unordered_set<std::string>{"ACAD_PROXY_ENTITY", "CLASS1", "CLASS2"}));
}

TEST(RetainedClasses, WholeFilePieces) {
  const SectionsFixture f(section("HEADER", "9\n$acadver\n9\n$X\n1\nAC1015\n9\n$ACADVER\n1\nAC1032\n") +
                          section("acdsdata", "70\n2\n0\nACDSSCHEMA\n") + section("ACDSDATA", "70\n3\n") +
                          section("TABLES", "0\nAPPID\n2\n Vorn \n0\nAPPID\n70\n0\n0\nAPPID\n2\nACAD\n"));
  // The first $acadver matches in spite of its case but is followed by another name and not by a
  // value. That settles it: the later $ACADVER with AC1032 is not consulted.
  EXPECT_FALSE(header_acad_version(f.sections));
  // The section name matches in any case, and of two such sections the first one counts.
  EXPECT_EQ(acdsdata_groups(f.sections), (Groups{{"2", 70}, {"ACDSSCHEMA", 0}}));
  // Names are trimmed, and the APPID record without a name is passed over.
  EXPECT_EQ(collect_appid_names(cut_retention_records(f.sections).tables, 10),
            (std::vector<std::string>{"Vorn", "ACAD"}));
  // The limit of one stops the list after the first name.
  EXPECT_EQ(collect_appid_names(cut_retention_records(f.sections).tables, 1),
            (std::vector<std::string>{"Vorn"}));

  // Both the variable name and its value are trimmed.
  const SectionsFixture g(section("HEADER", "9\n $ACADVER \n1\n AC1027 \n"));
  EXPECT_EQ(header_acad_version(g.sections), std::optional<std::string>("AC1027"));
  // A blank value, a name with nothing after it, or a value only in a second
  // HEADER section gives none.
  const char* const without[] = {"9\n$ACADVER\n1\n   \n9\n$ACADVER\n1\nAC1018\n", "9\n$ACADVER\n"};
  for (const char* body : without) {
    const SectionsFixture h(section("HEADER", body));
    EXPECT_FALSE(header_acad_version(h.sections)) << body;
  }
  // Only the first HEADER section is searched, even when it lacks the variable.
  const SectionsFixture second(section("HEADER", "9\n$X\n70\n1\n") + section("header", "9\n$ACADVER\n1\nAC1018\n"));
  EXPECT_FALSE(header_acad_version(second.sections));
  // A section name must match as a whole; one that merely starts with the wanted name does not
  // count.
  const SectionsFixture longer(section("ACDSDATAX", "70\n2\n") + section("HEADERS", "9\n$ACADVER\n1\nAC1018\n"));
  EXPECT_TRUE(acdsdata_groups(longer.sections).empty());
  EXPECT_FALSE(header_acad_version(longer.sections));
  // Sections of other names before the HEADER are passed over, whatever they hold.
  const SectionsFixture later(section("CLASSES", "0\nCLASS\n1\nX\n") +
                              section("HEADERS", "9\n$ACADVER\n1\nAC1015\n") +
                              section("Header", "9\n$ACADVER\n1\nAC1018\n"));
  EXPECT_EQ(header_acad_version(later.sections), std::optional<std::string>("AC1018"));
}

}  // namespace
}  // namespace vorn::io::testing
