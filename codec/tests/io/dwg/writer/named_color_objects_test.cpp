// Colour-book names become DBCOLOR objects before a DWG write: shared,
// reused, split into book and colour name, refused before AC1018, and
// written as DBCOLOR records that the reader gives back.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/dwg_writer/named_color_objects.h"

namespace kestrand {
namespace {

Line named_line(std::uint64_t handle, const char* name, CadColor color) {
  Line line;
  line.common.handle = handle;
  line.common.color = color;
  if (name != nullptr) line.common.set_color_name(std::string(name));
  return line;
}

const DbColor* book_color_of(const CadDocument& document, const CadEntityCommon& common) {
  if (!common.color_handle()) return nullptr;
  return document.objects.find_as<DbColor>(*common.color_handle());
}

TEST(NamedColorObjects, NeedsShareFindOrMakeTheirDbColor) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const CadColor red = CadColor::rgb(200, 30, 30);
  // A DBCOLOR already there, referenced by 0x81 under a name in other case.
  DbColor kept;
  kept.common.handle = 0x300;
  kept.common.owner = document.header.named_objects_dictionary_handle;
  kept.book_name = "RAL CLASSIC";
  kept.color_name = "RAL 3000";
  kept.color = red;
  document.objects.insert(0x300, kept);
  Line referenced = named_line(0x81, "ral classic$ral 3000", red);
  referenced.common.set_color_handle(0x300);
  document.push_entity(referenced);
  document.push_entity(named_line(0x82, "RAL CLASSIC$RAL 1000", CadColor::index(2)));
  document.push_entity(named_line(0x83, "RAL CLASSIC$RAL 1000", CadColor::index(2)));
  document.push_entity(named_line(0x84, "RAL CLASSIC$RAL 1000", CadColor::index(3)));
  document.push_entity(named_line(0x85, "RAL CLASSIC$RAL 3000", red));
  document.push_entity(named_line(0x86, "PANTONE 100", CadColor::index(7)));
  document.push_entity(named_line(0x87, nullptr, CadColor::index(7)));
  Line stale = named_line(0x88, "BOOK$ONE", CadColor::index(1));
  stale.common.set_color_handle(0x300);
  document.push_entity(stale);
  Attrib attribute;
  attribute.common.handle = 0x8B;
  attribute.common.set_color_name(std::string("RAL CLASSIC$RAL 1000"));
  attribute.common.color = CadColor::index(2);
  Insert insert = Insert::make("B", {Attrib(), attribute}, Vector3{});
  insert.common.handle = 0x89;
  document.push_entity(insert);
  const std::uint64_t first_new = document.compute_handle_seed();
  const CadDocument before = document;

  ExportView view(document);
  ASSERT_TRUE(assign_named_color_objects(view).ok());
  const CadDocument& out = view.get();

  struct Expect {
    std::uint64_t entity;
    std::uint64_t dbcolor;
    const char* book;
    const char* color_name;
  };
  // New DBCOLOR objects in the order of the needs, from the first free handle.
  const Expect cases[] = {
      {0x81, 0x300, "RAL CLASSIC", "RAL 3000"},
      {0x82, first_new, "RAL CLASSIC", "RAL 1000"},
      {0x83, first_new, "RAL CLASSIC", "RAL 1000"},
      {0x84, first_new + 1, "RAL CLASSIC", "RAL 1000"},
      {0x85, 0x300, "RAL CLASSIC", "RAL 3000"},
      {0x86, first_new + 2, "", "PANTONE 100"},
      {0x88, first_new + 3, "BOOK", "ONE"},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.entity);
    const CadEntityCommon& common = out.entity(c.entity)->common();
    ASSERT_TRUE(common.color_handle());
    EXPECT_EQ(*common.color_handle(), c.dbcolor);
    const DbColor* color = book_color_of(out, common);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->book_name, c.book);
    EXPECT_EQ(color->color_name, c.color_name);
    EXPECT_TRUE(color->color == common.color);
    EXPECT_EQ(color->common.owner, out.header.named_objects_dictionary_handle);
  }
  EXPECT_FALSE(out.entity(0x87)->common().color_handle());
  const Insert* written_insert = out.entity(0x89)->get_if<Insert>();
  ASSERT_NE(written_insert, nullptr);
  EXPECT_FALSE(written_insert->attributes[0].common.color_handle());
  EXPECT_EQ(written_insert->attributes[1].common.color_handle(), std::optional<std::uint64_t>(first_new));
  EXPECT_EQ(out.header.handseed, first_new + 4);
  EXPECT_EQ(out.objects.find(first_new + 4), nullptr);
  // The caller's document is left alone.
  EXPECT_EQ(document.objects, before.objects);
  EXPECT_FALSE(document.entity(0x82)->common().color_handle());
}

// True colours that differ in one component are different colours: the
// reference to a DBCOLOR of another blue is stale, and both entities share a
// new DBCOLOR of their own colour.
TEST(NamedColorObjects, TrueColoursDifferingInOneComponentGetTheirOwnDbColor) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  DbColor kept;
  kept.common.handle = 0x300;
  kept.book_name = "RAL CLASSIC";
  kept.color_name = "RAL 3000";
  kept.color = CadColor::rgb(200, 30, 30);
  document.objects.insert(0x300, kept);
  const CadColor bluer = CadColor::rgb(200, 30, 31);
  Line referenced = named_line(0x81, "RAL CLASSIC$RAL 3000", bluer);
  referenced.common.set_color_handle(0x300);
  document.push_entity(referenced);
  document.push_entity(named_line(0x82, "RAL CLASSIC$RAL 3000", bluer));
  ExportView view(document);
  ASSERT_TRUE(assign_named_color_objects(view).ok());
  const CadDocument& out = view.get();
  const std::optional<std::uint64_t> first = out.entity(0x81)->common().color_handle();
  ASSERT_TRUE(first);
  EXPECT_NE(*first, 0x300u);
  EXPECT_EQ(out.entity(0x82)->common().color_handle(), first);
  const DbColor* made = out.objects.find_as<DbColor>(*first);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->color == bluer);
}

// Many distinct colour names, each asked for twice: the first asks make one
// DBCOLOR each in order, the second ones find it; two DBCOLORs already there
// with the same names and colour give the lower handle, and one with another
// index is passed over. Each ask is a look-up, not a scan of every DBCOLOR.
TEST(NamedColorObjects, ManyDistinctNamesFindTheirDbColorInTime) {
  constexpr std::uint64_t kCount = 16000;
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const auto existing = [&](std::uint64_t handle, CadColor color) {
    DbColor kept;
    kept.common.handle = handle;
    kept.book_name = "BOOK";
    kept.color_name = "KEPT";
    kept.color = color;
    document.objects.insert(handle, kept);
  };
  existing(0x302, CadColor::index(5));
  existing(0x301, CadColor::index(6));
  existing(0x303, CadColor::index(5));
  const auto name = [](std::uint64_t i) { return "BOOK$C" + std::to_string(i); };
  const auto colour = [](std::uint64_t i) {
    return CadColor::rgb(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7);
  };
  std::uint64_t handle = 0x1000;
  for (int round = 0; round < 2; ++round) {
    for (std::uint64_t i = 0; i < kCount; ++i) {
      document.push_entity(named_line(handle++, name(i).c_str(), colour(i)));
    }
  }
  document.push_entity(named_line(handle++, "BOOK$KEPT", CadColor::index(5)));
  const std::uint64_t first_new = document.compute_handle_seed();
  ExportView view(document);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(assign_named_color_objects(view).ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  const CadDocument& out = view.get();
  for (std::uint64_t k = 0; k < 2 * kCount; ++k) {
    const std::uint64_t i = k % kCount;
    const CadEntityCommon& common = out.entity(0x1000 + k)->common();
    ASSERT_EQ(common.color_handle(), std::optional<std::uint64_t>(first_new + i)) << k;
    const DbColor* color = book_color_of(out, common);
    ASSERT_NE(color, nullptr);
    ASSERT_EQ(color->color_name, "C" + std::to_string(i));
    ASSERT_TRUE(color->color == colour(i));
  }
  EXPECT_EQ(out.entity(handle - 1)->common().color_handle(), std::optional<std::uint64_t>(0x302));
  EXPECT_EQ(out.objects.find(first_new + kCount), nullptr);
}

// Which DBCOLOR a need finds: names equal byte for byte (letter case and
// blanks count), the colour equal by kind and only the payload that kind
// has, and of equal DBCOLORs the lowest handle whatever the order they were
// put in. A need that finds none makes one, which later needs then find.
TEST(NamedColorObjects, NeedsFindTheLowestDbColorOfExactlyTheirNamesAndColour) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const CadColor ocean{CadColor::Kind::Index, 5, 9, 0};  // green byte unused by an index colour
  const struct {
    std::uint64_t handle;
    const char* book;
    const char* color_name;
    CadColor color;
  } existing[] = {
      {0x317, "BOOK", "Ocean", CadColor::index(5)},  // equal to 0x310, put in first
      {0x310, "BOOK", "Ocean", CadColor::index(5)},
      {0x30F, "BOOK", "Ocean", CadColor::index(6)},
      {0x311, "book", "Ocean", CadColor::index(5)},
      {0x312, "BOOK", "Ocean ", CadColor::index(5)},
      {0x313, "BOOK", "Ocean", CadColor{CadColor::Kind::ByLayer, 4, 0, 0}},
      {0x314, "BOOK", "Ocean", CadColor{CadColor::Kind::Special, 0, 8, 0}},
      {0x315, "BOOK", "Ocean", CadColor{CadColor::Kind::ByBlock, 9, 0, 0}},
      {0x316, "", "Ocean", CadColor::rgb(1, 2, 3)},
  };
  for (const auto& e : existing) {
    DbColor kept;
    kept.common.handle = e.handle;
    kept.book_name = e.book;
    kept.color_name = e.color_name;
    kept.color = e.color;
    document.objects.insert(e.handle, kept);
  }
  const std::uint64_t made = 0x10000;  // stands for the first new handle
  const struct {
    const char* name;
    CadColor color;
    std::uint64_t expected;  // made + n: the n-th DBCOLOR made
    std::optional<std::uint64_t> reference = std::nullopt;
  } needs[] = {
      {"BOOK$Ocean", ocean, 0x310},
      {"book$Ocean", CadColor::index(5), 0x311},
      {"BOOK$ocean", CadColor::index(5), made},
      {"BOOK$Ocean ", CadColor::index(5), 0x312},
      {" BOOK$Ocean", CadColor::index(5), made + 1},
      {"BOOK$Ocean", CadColor::index(6), 0x30F},
      {"BOOK$Ocean", CadColor::by_layer(), 0x313},
      {"BOOK$Ocean", CadColor{CadColor::Kind::Special, 3, 0, 0}, 0x314},
      {"BOOK$Ocean", CadColor{CadColor::Kind::ByBlock, 0, 0, 6}, 0x315},
      {"BOOK$Ocean", CadColor::rgb(5, 0, 0), made + 2},
      {"Ocean", CadColor::rgb(1, 2, 3), 0x316},
      {"$Ocean", CadColor::rgb(1, 2, 3), 0x316},
      {"Ocean", CadColor::rgb(1, 2, 4), made + 3},
      {"Ocean", CadColor::rgb(1, 3, 3), made + 4},
      {"Ocean", CadColor::rgb(2, 2, 3), made + 5},
      {"BOOK$ocean", CadColor::index(5), made},
      {"Ocean", CadColor::rgb(1, 2, 4), made + 3},
      // A reference to a DBCOLOR whose joined name differs only in case is
      // good as it is: no need, the reference stays.
      {"BOOK$Ocean", CadColor::index(5), 0x311, 0x311},
      // A stale reference is replaced by what the names and colour find.
      {"BOOK$Ocean", CadColor::index(5), 0x310, 0x30F},
  };
  std::uint64_t handle = 0x1000;
  for (const auto& need : needs) {
    Line line = named_line(handle++, need.name, need.color);
    if (need.reference) line.common.set_color_handle(*need.reference);
    document.push_entity(line);
  }
  const std::uint64_t first_new = document.compute_handle_seed();
  ExportView view(document);
  ASSERT_TRUE(assign_named_color_objects(view).ok());
  const CadDocument& out = view.get();
  handle = 0x1000;
  for (const auto& need : needs) {
    SCOPED_TRACE(need.name);
    const std::uint64_t expected = need.expected >= made ? first_new + (need.expected - made) : need.expected;
    EXPECT_EQ(out.entity(handle++)->common().color_handle(), std::optional<std::uint64_t>(expected));
  }
  EXPECT_EQ(out.objects.find(first_new + 6), nullptr);
  const DbColor* spaced = out.objects.find_as<DbColor>(first_new + 1);
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(spaced->book_name, " BOOK");
}

TEST(NamedColorObjects, RefusedBeforeAc1018OnlyWhenNeeded) {
  CadDocument plain = new_document();
  plain.version = DwgVersion::AC1015;
  plain.push_entity(named_line(0x81, nullptr, CadColor::index(1)));
  plain.push_entity(named_line(0x83, "", CadColor::index(1)));  // an empty name needs no DBCOLOR either
  ExportView untouched(plain);
  EXPECT_TRUE(assign_named_color_objects(untouched).ok());
  EXPECT_FALSE(untouched.copied());

  CadDocument named = plain;
  named.push_entity(named_line(0x82, "RAL CLASSIC$RAL 1000", CadColor::index(1)));
  ExportView refused(named);
  const auto result = assign_named_color_objects(refused);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), CadErrorKind::NotImplemented);
  EXPECT_EQ(result.error().text(), "Named entity colors require DWG R2004 or later");
  EXPECT_FALSE(refused.copied());

  const auto whole = write_dwg_file(named);
  ASSERT_FALSE(whole.ok());
  EXPECT_EQ(whole.error().kind(), CadErrorKind::NotImplemented);
}

TEST(NamedColorObjects, WrittenFilesCarryTheDbColor) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    auto added = document.add_entity(named_line(0, "RAL CLASSIC$RAL 1000", CadColor::rgb(10, 20, 30)));
    ASSERT_TRUE(added.ok());
    const std::uint64_t handle = added.value();
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    DwgReadOptions options;
    options.input = written.value();
    auto back = read_dwg_file_entry(options);
    ASSERT_TRUE(back.ok()) << back.error().message();
    const CadDocument& read = back.value().document;
    const CadEntity* entity = read.entity(handle);
    ASSERT_NE(entity, nullptr);
    const DbColor* color = book_color_of(read, entity->common());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->book_name, "RAL CLASSIC");
    EXPECT_EQ(color->color_name, "RAL 1000");
    EXPECT_TRUE(color->color == CadColor::rgb(10, 20, 30));
  }
}

}  // namespace
}  // namespace kestrand
