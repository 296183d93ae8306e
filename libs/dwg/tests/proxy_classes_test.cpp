// The class list of a DXF-read document rebuilt after the DXF's CLASSES
// section, alone and inside the DXF-to-DWG conversion.
#include "proxy_classes_p.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "kestrand/tables/name_key.h"

#include "dxf_to_dwg_p.h"

namespace vorn::dwg {
namespace {

using kestrand::CadDocument;

// A class whose C++ name is derived from its DXF name. The derivation reads the member, because
// the parameter has already been moved from.
kestrand::DxfClass listed_class(std::string name, std::int16_t number) {
  kestrand::DxfClass c;
  c.dxf_name = std::move(name);
  c.cpp_class_name = "Cpp" + c.dxf_name;
  c.class_number = number;
  return c;
}

// Adds a proxy entity of the given class and returns its handle, or 0 with a recorded test
// failure. The id is 32 bits wide while class numbers are 16, so a test can name a class that no
// list could hold.
std::uint64_t add_proxy_entity(CadDocument& document, std::int32_t class_id) {
  kestrand::ExtendedProxyEntity proxy;
  proxy.application_class_id = class_id;
  kestrand::ExtendedEntity entity;
  entity.payload = proxy;
  auto added = document.add_entity(kestrand::CadEntity(entity));
  EXPECT_TRUE(added.ok());
  return added.ok() ? added.value() : 0;
}

// Unlike the entity helper, this leaves the choice of handle to the caller, who needs it
// afterwards to ask whether the object is still there.
void add_proxy_object(CadDocument& document, std::uint64_t handle, std::int32_t class_number) {
  kestrand::ProxyObject object;
  object.common.handle = handle;
  object.class_number = class_number;
  document.objects.insert(handle, object);
}

// Flattens the class list to NAME=number in list order, so one comparison covers order, spelling
// and numbering.
std::vector<std::string> class_names_of(const CadDocument& document) {
  std::vector<std::string> names;
  for (const kestrand::DxfClass& c : document.classes.classes) {
    names.push_back(c.dxf_name + "=" + std::to_string(c.class_number));
  }
  return names;
}

// Stands for the DXF's own CLASS records. Their numbers run from 500 in list order, the same
// numbers that the rebuild hands out.
const std::vector<kestrand::DxfClass> kListed = {listed_class("ALPHA", 500), listed_class("BETA", 501),
                                                  listed_class("GAMMA", 502)};

TEST(RebuildProxyClasses, ListedClassesFirstAndProxiesOutsideThemTakenOut) {
  CadDocument document = kestrand::new_document();
  // Emptied first, so that the expected list holds nothing but what the test pushes.
  document.classes = kestrand::ClassCollection{};
  document.classes.push_class(listed_class("Beta", 530));
  document.classes.push_class(listed_class("DELTA", 531));
  // The three listed classes take 500 to 502. 502 is the last of them and stays; 503 and 499 lie
  // just outside. 503 goes although DELTA ends up with that number: a proxy is held against the
  // listed classes, not against the finished list.
  const std::uint64_t kept = add_proxy_entity(document, 502);
  const std::uint64_t outside = add_proxy_entity(document, 503);
  const std::uint64_t below = add_proxy_entity(document, 499);
  add_proxy_object(document, 0x7000, 500);
  add_proxy_object(document, 0x7001, 600);
  const auto removed = rebuild_proxy_classes(document, kListed);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->entities, 2u);
  EXPECT_EQ(removed->objects, 1u);
  EXPECT_NE(document.entity(kept), nullptr);
  EXPECT_EQ(document.entity(outside), nullptr);
  EXPECT_EQ(document.entity(below), nullptr);
  EXPECT_TRUE(document.objects.contains(0x7000));
  EXPECT_FALSE(document.objects.contains(0x7001));
  // "Beta" is listed apart from its case: it is not added a second time.
  EXPECT_EQ(class_names_of(document),
            (std::vector<std::string>{"ALPHA=500", "BETA=501", "GAMMA=502", "DELTA=503"}));
  // The class must be found by name as well, not just by walking the rebuilt list.
  ASSERT_NE(kestrand::find_class(document.classes, "DELTA"), nullptr);
}

// Names taken by the DXF's CLASS records and by earlier yields are compared
// after full Unicode upper-casing, so a case variant is never yielded twice.
TEST(NextUnlistedClass, YieldsEachUpperCasedNameOnce) {
  // The listed names seed the taken set, the document names are walked in order, and yielded is
  // what must come out, in the spelling of the first occurrence.
  struct Case {
    const char* what;
    std::vector<std::string> listed;
    std::vector<std::string> document;
    std::vector<std::string> yielded;
  };
  // In the first row AcDbFoo has the key ACDBFOO and is already taken, AcDbBar is yielded, and
  // ACDBBAR then meets the key left by that yield. In the third row the sharp s becomes SS, so a
  // comparison letter by letter would miss the match with STRASSE.
  const std::vector<Case> cases = {
      {"case variants of listed and earlier names", {"ACDBFOO"}, {"AcDbFoo", "AcDbBar", "ACDBBAR"}, {"AcDbBar"}},
      {"accented letters upper-cased", {"\u00C9TIQUETTE"}, {"\u00E9tiquette", "\u00F6l", "\u00D6L"}, {"\u00F6l"}},
      {"sharp s grows to two letters", {"STRASSE"}, {"stra\u00DFe", "Gasse"}, {"Gasse"}},
      {"nothing listed, nothing repeated", {}, {"A", "B"}, {"A", "B"}},
      {"no document classes", {"A"}, {}, {}},
  };
  for (const Case& c : cases) {
    std::unordered_set<std::string> taken;
    // The set holds keys, not names; a raw mixed-case name put in here would match nothing.
    for (const std::string& name : c.listed) taken.insert(kestrand::name_key(name));
    std::vector<kestrand::DxfClass> classes;
    for (std::size_t i = 0; i < c.document.size(); ++i) {
      classes.push_back(listed_class(c.document[i], static_cast<std::int16_t>(600 + i)));
    }
    // The span only refers to the vector, so classes must be complete before this line and stay
    // unchanged during the walk.
    std::span<const kestrand::DxfClass> cursor(classes);
    std::vector<std::string> yielded;
    // Each call moves the cursor past what it has looked at, skipped classes included. Without
    // that progress the loop would not end.
    while (const std::optional<kestrand::DxfClass> next = next_unlisted_class(cursor, taken)) {
      yielded.push_back(next->dxf_name);
    }
    EXPECT_EQ(yielded, c.yielded) << c.what;
    // A skipped class at the end must be consumed too, as ACDBBAR is in the first row.
    EXPECT_TRUE(cursor.empty()) << c.what;
  }
}

// Sets fields away from the helper's values, so that a copy of just the names and the number would
// not compare equal.
TEST(NextUnlistedClass, YieldsAWholeCopy) {
  kestrand::DxfClass source = listed_class("AcDbThing", 512);
  source.application_name = "Thing Application";
  source.proxy_flags = 1153;
  source.instance_count = 7;
  source.was_a_proxy = true;
  source.is_an_entity = true;
  const std::vector<kestrand::DxfClass> classes = {source};
  std::span<const kestrand::DxfClass> cursor(classes);
  std::unordered_set<std::string> taken;
  const std::optional<kestrand::DxfClass> next = next_unlisted_class(cursor, taken);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, source);
  EXPECT_FALSE(next_unlisted_class(cursor, taken).has_value());
}

// With no proxy to place there is no reason to renumber: DELTA keeps 531 and the listed classes
// are not added. The result still has a value, with zero counts, which sets it apart from the
// refusal in the next test.
TEST(RebuildProxyClasses, WithoutProxyRecordsNothingChanges) {
  CadDocument document = kestrand::new_document();
  document.classes = kestrand::ClassCollection{};
  document.classes.push_class(listed_class("DELTA", 531));
  const auto removed = rebuild_proxy_classes(document, kListed);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->entities, 0u);
  EXPECT_EQ(removed->objects, 0u);
  EXPECT_EQ(class_names_of(document), (std::vector<std::string>{"DELTA=531"}));
}

TEST(RebuildProxyClasses, MoreClassesThanNumbersChangesNothing) {
  CadDocument document = kestrand::new_document();
  document.classes = kestrand::ClassCollection{};
  document.classes.push_class(listed_class("DELTA", 531));
  const std::uint64_t outside = add_proxy_entity(document, 9000);
  std::vector<kestrand::DxfClass> many;
  // 32268 listed classes and DELTA make 32269. Counted from 500 the last would be 32768, one more
  // than a 16-bit class number can hold, so the rebuild has to refuse before it touches the
  // document.
  for (int i = 0; i < 32268; ++i) many.push_back(listed_class("C" + std::to_string(i), 0));
  EXPECT_FALSE(rebuild_proxy_classes(document, many).has_value());
  EXPECT_NE(document.entity(outside), nullptr);
  EXPECT_EQ(class_names_of(document), (std::vector<std::string>{"DELTA=531"}));
}

// Exactly 32268 classes in all still fit: the last one is class 32767.
TEST(RebuildProxyClasses, ExactlyAsManyClassesAsNumbersAreRenumbered) {
  CadDocument document = kestrand::new_document();
  document.classes = kestrand::ClassCollection{};
  document.classes.push_class(listed_class("DELTA", 531));
  const std::uint64_t outside = add_proxy_entity(document, 40000);
  std::vector<kestrand::DxfClass> many;
  // 32267 listed classes take 500 to 32766, which leaves 32767 for DELTA. The 0 given as their
  // number shows that numbers come from the position in the list, not from the record.
  for (int i = 0; i < 32267; ++i) many.push_back(listed_class("C" + std::to_string(i), 0));
  const auto removed = rebuild_proxy_classes(document, many);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->entities, 1u);
  EXPECT_EQ(removed->objects, 0u);
  EXPECT_EQ(document.entity(outside), nullptr);
  ASSERT_EQ(document.classes.classes.size(), 32268u);
  EXPECT_EQ(document.classes.classes.back().dxf_name, "DELTA");
  EXPECT_EQ(document.classes.classes.back().class_number, 32767);
}

// Through the conversion: from AC1027 a proxy of a listed class the document
// lacks keeps its class; the records the rebuild takes out are counted with
// the ones the class names cannot place. Before AC1027 every proxy goes.
TEST(RebuildProxyClasses, CountedInTheConversionsTally) {
  struct Case {
    // The target version's code. The expected counts put 7 before AC1027 and 9 at or after it.
    std::uint8_t target;
    const char* notice;
  };
  for (const Case& c : {Case{7, "ACAD_PROXY_ENTITY\t2"}, Case{9, "ACAD_PROXY_ENTITY\t1"}}) {
    const std::uint8_t target = c.target;
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = kestrand::new_document();
    // An ordinary entity beside the proxies; it must not appear in the tally, which is compared as
    // a whole.
    kestrand::Line line;
    line.end = {1.0, 0.0, 0.0};
    ASSERT_TRUE(document.add_entity(line).ok());
    // 502 is GAMMA, the third listed class, and 503 is one past the list. Target 9 therefore loses
    // one proxy and target 7 both.
    add_proxy_entity(document, 502);
    add_proxy_entity(document, 503);
    DxfScans scans;
    // The names and the records describe the same three classes and must agree, because the
    // conversion uses both: names to place a proxy, records to rebuild the list.
    scans.class_names = std::vector<std::string>{"ALPHA", "BETA", "GAMMA"};
    scans.class_records = kListed;
    // The conversion takes the document over, which is why the loop builds a new one for each
    // target.
    auto converted = convert_read_document(std::move(document), target, scans);
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    EXPECT_EQ(census_to_notices(converted.value().left_out), (std::vector<std::string>{c.notice}));
  }
}

}  // namespace
}  // namespace vorn::dwg
