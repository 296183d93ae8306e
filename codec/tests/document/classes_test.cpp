#include "document/classes.h"

#include <gtest/gtest.h>

#include <set>

#include "document/section_properties.h"

using kestrand::ClassCollection;
using kestrand::DxfClass;

namespace {

DxfClass numbered(const char* name, int16_t number) {
  DxfClass c = DxfClass::make(name, "AcDbX");
  c.class_number = number;
  return c;
}

}  // namespace

TEST(ClassCollection, FindIgnoresCaseButNotBlanks) {
  ClassCollection classes;
  kestrand::insert_class(classes, DxfClass::make("LAYOUT", "AcDbLayout"));
  for (const char* name : {"layout", "LaYoUt", "LAYOUT"}) ASSERT_NE(kestrand::find_class(classes, name), nullptr);
  EXPECT_EQ(kestrand::find_class(classes, "LAYOUT "), nullptr);
  EXPECT_FALSE(classes.contains("LAYOUT "));
}

TEST(ClassCollection, InsertTwiceUpdatesOnlyInstanceCount) {
  ClassCollection classes;
  DxfClass first = DxfClass::make("LAYOUT", "AcDbLayout");
  first.instance_count = 2;
  classes.insert(first);
  DxfClass second = DxfClass::make("layout", "Other");
  second.instance_count = 7;
  second.proxy_flags = 5;
  classes.insert(second);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes.classes[0].instance_count, 7);
  EXPECT_EQ(classes.classes[0].cpp_class_name, "AcDbLayout");
  EXPECT_EQ(classes.classes[0].proxy_flags, 0);
  EXPECT_EQ(classes.classes[0].class_number, 500);
}

TEST(ClassCollection, NumberingTakesNextFreeNumber) {
  struct Case {
    std::vector<int16_t> existing;
    int16_t inserted;
    int16_t expected;
  };
  const Case cases[] = {
      {{500, 501, 502}, 0, 503},
      {{500, 503, 510}, 0, 511},
      {{600}, 600, 600},
      {{600}, 0, 501},
      {{500, 501}, 0, 502},
  };
  for (const Case& c : cases) {
    ClassCollection classes;
    int i = 0;
    for (int16_t n : c.existing) classes.insert(numbered(("C" + std::to_string(i++)).c_str(), n));
    classes.insert(numbered("NEW", c.inserted));
    EXPECT_EQ(classes.find("NEW")->class_number, c.expected);
  }
}

TEST(ClassCollection, PushClassKeepsDuplicates) {
  ClassCollection classes;
  classes.push_class(numbered("SCALE", 1));
  classes.push_class(numbered("SCALE", 2));
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes.find("scale")->class_number, 2);
}

TEST(ClassCollection, StandardClasses) {
  ClassCollection classes;
  kestrand::register_standard_classes(classes);
  ASSERT_EQ(classes.size(), 260u);
  EXPECT_EQ(classes.classes.front().dxf_name, "MESH");
  EXPECT_EQ(classes.classes.front().class_number, 500);
  EXPECT_EQ(classes.classes.back().dxf_name, "MLINESTYLE");
  EXPECT_EQ(classes.classes.back().class_number, 759);
  const DxfClass* mesh = classes.find("MESH");
  EXPECT_EQ(mesh->proxy_flags, 4095);
  EXPECT_TRUE(mesh->is_an_entity);
  EXPECT_EQ(mesh->item_class_id, 498);
  const DxfClass* network = classes.find("ACDBASSOCNETWORK");
  EXPECT_EQ(network->dwg_version, 27);
  EXPECT_EQ(network->maintenance_version, 45);
  EXPECT_EQ(classes.find("IMAGEDEF")->application_name, "ISM");
  EXPECT_EQ(classes.find("SCALE")->proxy_flags, 1153);
  EXPECT_EQ(classes.find("LAYOUT")->item_class_id, 499);

  ClassCollection existing;
  DxfClass layout = DxfClass::make("LAYOUT", "Mine");
  existing.insert(layout);
  kestrand::register_standard_classes(existing);
  EXPECT_EQ(existing.size(), 260u);
  EXPECT_EQ(existing.find("layout")->cpp_class_name, "Mine");

  // A number already taken moves every later standard class past the largest.
  ClassCollection taken;
  taken.insert(numbered("MINE", 505));
  kestrand::register_standard_classes(taken);
  ASSERT_EQ(taken.size(), 261u);
  std::set<int16_t> numbers;
  for (const DxfClass& c : taken.classes) numbers.insert(c.class_number);
  EXPECT_EQ(numbers.size(), 261u);
  EXPECT_EQ(taken.classes[4].class_number, 504);
  EXPECT_EQ(taken.classes[5].class_number, 506);
  EXPECT_EQ(taken.classes.back().class_number, 761);
}

TEST(ClassCollection, ReindexKeepsKnownClasses) {
  ClassCollection classes;
  classes.insert(numbered("SCALE", 510));
  classes.insert(numbered("ACSH_BOX_CLASS", 511));
  classes.insert(numbered("layout", 512));
  classes.reindex();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes.classes[0].dxf_name, "SCALE");
  EXPECT_EQ(classes.classes[0].class_number, 500);
  EXPECT_EQ(classes.classes[1].dxf_name, "layout");
  EXPECT_EQ(classes.classes[1].class_number, 501);
  EXPECT_NE(classes.find("LAYOUT"), nullptr);
}

TEST(SectionProperties, KnownAndUnknownNames) {
  // The fourteen sections of an AC1021 file; page size 0 stands for none.
  struct Row {
    const char* name;
    std::uint32_t encoding, hash, page_size;
  };
  const Row rows[] = {
      {"AcDb:Header", 4, 0x32B803D9, 0x800},       {"AcDb:Classes", 4, 0x3F54045F, 0xF800},
      {"AcDb:Handles", 4, 0x3F6E0450, 0xF800},     {"AcDb:Preview", 1, 0x40AA0473, 0x400},
      {"AcDb:AppInfo", 1, 0x3FA0043E, 0x300},      {"AcDb:Template", 4, 0x4A1404CE, 0x400},
      {"AcDb:Security", 1, 0x4A0204EA, 0xF800},    {"AcDb:AuxHeader", 4, 0x54F0050A, 0x800},
      {"AcDb:RevHistory", 4, 0x60A205B3, 0x1000},  {"AcDb:VBAProject", 1, 0x586E0544, 0},
      {"AcDb:AcDbObjects", 4, 0x674C05A9, 0xF800}, {"AcDb:SummaryInfo", 1, 0x717A060F, 0x80},
      {"AcDb:FileDepList", 1, 0x6C4205CA, 0x100},  {"AcDb:ObjFreeSpace", 4, 0x77E2061F, 0xF800},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(kestrand::ac21_section_encoding(row.name), row.encoding) << row.name;
    EXPECT_EQ(kestrand::ac21_section_hash(row.name), row.hash) << row.name;
    if (row.page_size == 0) {
      EXPECT_FALSE(kestrand::ac21_section_page_size(row.name).has_value()) << row.name;
    } else {
      EXPECT_EQ(kestrand::ac21_section_page_size(row.name), row.page_size) << row.name;
    }
  }
  for (const char* name : {"acdb:header", "AcDb:Header "}) {
    EXPECT_FALSE(kestrand::ac21_section_encoding(name).has_value());
    EXPECT_FALSE(kestrand::ac21_section_hash(name).has_value());
    EXPECT_FALSE(kestrand::ac21_section_page_size(name).has_value());
  }
}
