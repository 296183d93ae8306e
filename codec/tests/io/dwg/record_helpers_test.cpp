// Small shared helpers of the DWG readers and writers: block and colour names,
// DesignCenter items, decoder failure texts, polyface face reversal, classes
// prepared for writing, persistent sub-entity id classes and the AppInfo record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "io/dwg/app_info.h"
#include "io/dwg/dwg_writer/class_list.h"
#include "io/dwg/pers_subent_ids.h"
#include "io/dwg/record_names.h"
#include "entities/polyface_faces.h"
#include "entities/polyline_entities.h"
#include "io/dxf/writer/section_writer.h"
#include "io/dwg/version_class.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Face = std::array<std::int16_t, 4>;

// The model space name must match as a whole, so a trailing 0 rules it out. The paper space name
// is a prefix: whatever follows it is accepted, but nothing may come before it.
TEST(RecordHelpers, SpaceAndDollarNames) {
  EXPECT_TRUE(is_model_space_name("*model_space"));
  EXPECT_TRUE(is_model_space_name("*MODEL_SPACE"));
  EXPECT_FALSE(is_model_space_name("*Model_Space0"));
  EXPECT_FALSE(is_model_space_name("*Model_Spac"));
  EXPECT_TRUE(is_model_space_name("*Model_Space"));
  EXPECT_FALSE(is_model_space_name("*Model-Space"));  // only letters fold
  EXPECT_TRUE(is_paper_space_name("*paper_space"));
  EXPECT_TRUE(is_paper_space_name("*PAPER_SPACE"));
  EXPECT_TRUE(is_paper_space_name("*Paper_Space12"));
  EXPECT_TRUE(is_paper_space_name("*Paper_Space_A"));
  EXPECT_FALSE(is_paper_space_name("*Paper_Spac"));
  EXPECT_FALSE(is_paper_space_name("x*Paper_Space"));

  // An empty first part counts as absent and adds no dollar sign. An empty second part after a
  // real first one keeps the dollar: without it "BOOK" would be split back as the second part.
  EXPECT_EQ(join_dollar_name(std::string(), std::string("RED")), std::optional<std::string>("RED"));
  EXPECT_EQ(join_dollar_name(std::string("BOOK"), std::string()), std::optional<std::string>("BOOK$"));
  EXPECT_EQ(join_dollar_name(std::string("BOOK"), std::string("RED")), std::optional<std::string>("BOOK$RED"));
  EXPECT_EQ(join_dollar_name(std::nullopt, std::string("RED")), std::optional<std::string>("RED"));
  // With both parts empty or absent there is no name at all, not a lone "$".
  EXPECT_EQ(join_dollar_name(std::string(), std::string()), std::nullopt);
  EXPECT_EQ(join_dollar_name(std::nullopt, std::nullopt), std::nullopt);
  using Parts = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // The split is at the first dollar sign, so later ones stay in the second part. Empty pieces
  // come back as nullopt, and a name without a dollar is all second part. Joining the pieces of
  // "$RED" therefore gives "RED", not the original text.
  EXPECT_EQ(split_dollar_name("BOOK$RED"), (Parts{"BOOK", "RED"}));
  EXPECT_EQ(split_dollar_name("A$B$C"), (Parts{"A", "B$C"}));
  EXPECT_EQ(split_dollar_name("$"), (Parts{std::nullopt, std::nullopt}));
  EXPECT_EQ(split_dollar_name(""), (Parts{std::nullopt, std::nullopt}));
  EXPECT_EQ(split_dollar_name("$RED"), (Parts{std::nullopt, "RED"}));
  EXPECT_EQ(split_dollar_name("BOOK$"), (Parts{"BOOK", std::nullopt}));
  EXPECT_EQ(split_dollar_name("RED"), (Parts{std::nullopt, "RED"}));
}

// Numbered layer copies: the name before the last " @ " when digits, and
// only digits, follow it and the name before it is not empty.
TEST(RecordHelpers, NumberedSuffixes) {
  // The separator needs its spaces, so "Wall@12" is no copy. With two separators only the last one
  // is cut: "A @ B @ 7" gives "A @ B".
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Wall @ 12", "Wall"},        {"Wall @ 12a", std::nullopt}, {"Wall @ ", std::nullopt},
      {" @ 3", std::nullopt},       {"A @ B @ 7", "A @ B"},      {"Wall@12", std::nullopt},
      {"WALLS @ 0", "WALLS"}};
  for (const auto& [name, stripped] : cases) EXPECT_EQ(strip_numbered_suffix(name), stripped) << name;
}

TEST(RecordHelpers, DesignCenterItemsAndFailureTexts) {
  // The argument becomes the second integer between the braces; the 1 before it is fixed.
  EXPECT_EQ(build_design_center_xdata(4),
            (std::vector<ExtendedDataItem>{ExtendedDataItem::string("DesignCenter Data"), ExtendedDataItem::open_brace(),
                                           ExtendedDataItem::int16(1), ExtendedDataItem::int16(4),
                                           ExtendedDataItem::close_brace()}));
  EXPECT_EQ(decoder_failure_message(std::make_exception_ptr(std::string("bad record"))), "bad record");
  EXPECT_EQ(decoder_failure_message(std::make_exception_ptr(std::runtime_error("oops"))), "oops");
  // A string literal decays to const char* when it is passed by value, so this covers a third kind
  // of exception besides std::string and std::exception.
  EXPECT_EQ(decoder_failure_message(std::make_exception_ptr("text reference")), "text reference");
  // An exception of another type falls back to a fixed text. A null pointer gives the same text,
  // and it has to be recognised before any rethrow, since std::rethrow_exception requires a
  // non-null pointer.
  EXPECT_EQ(decoder_failure_message(std::make_exception_ptr(42)), "Record decoder failed");
  EXPECT_EQ(decoder_failure_message(nullptr), "Record decoder failed");
}

TEST(RecordHelpers, PolyfaceFaceReversal) {
  // A minus sign marks the edge from its vertex to the next one, so it must move when the order
  // turns. In {-1, 2, 3, 0} the marked edge is 1-2; reversed, that edge starts at 2, giving {3,
  // -2, 1, 0}. A fourth index that repeats the third, with either sign, makes the face a triangle,
  // and its slot becomes 0.
  const std::pair<Face, Face> cases[] = {
      {{1, 2, 3, 0}, {3, 2, 1, 0}},  {{-1, 2, 3, 0}, {3, -2, 1, 0}}, {{1, 2, 3, 4}, {4, 3, 2, 1}},
      {{1, 2, 3, -4}, {4, 3, 2, -1}}, {{1, 2, 3, 3}, {3, 2, 1, 0}},  {{1, 2, 3, -3}, {3, 2, 1, 0}},
  };
  for (const auto& [input, expected] : cases) {
    // The reversal works in place, so the constant input is copied first.
    Face face = input;
    reverse_polyface_face(face);
    EXPECT_EQ(face, expected);
  }
  // Reversing twice restores a face with marked edges: {-1, 2, -3, 0} becomes {3, -2, -1, 0} and
  // then itself again. This wouldn't hold for {1, 2, 3, 3}, whose repeated index is dropped the
  // first time.
  Face twice{-1, 2, -3, 0};
  reverse_polyface_face(twice);
  reverse_polyface_face(twice);
  EXPECT_EQ(twice, (Face{-1, 2, -3, 0}));

  // The entity the record decoder starts from: a polyface mesh (flags 64)
  // facing +Z, with nothing in it.
  const PolyfaceMesh mesh = PolyfaceMesh::new_default();
  EXPECT_EQ(mesh.flags, 64);
  EXPECT_EQ(mesh.normal, Vector3(0, 0, 1));
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.faces.empty());
  EXPECT_EQ(mesh.elevation, 0.0);
  EXPECT_FALSE(mesh.seqend_handle.has_value());
}

TEST(RecordHelpers, ClassesPreparedForWriting) {
  // This class has version words as well as a count for its number 500, so it shows that the count
  // rule wins over the version rule.
  DxfClass counted = DxfClass::make("ACAD_TABLE", "AcDbTable");
  counted.class_number = 500;
  counted.was_a_proxy = true;
  counted.dwg_version = 27;
  counted.maintenance_version = 45;
  DxfClass layout = DxfClass::make("layout", "AcDbLayout");
  layout.class_number = 501;
  DxfClass material = DxfClass::make("MATERIAL", "AcDbMaterial");
  material.class_number = 502;
  material.instance_count = 9;
  // Differs from the material class in its number and one version word, and that word alone is
  // enough to keep the entry as stored.
  DxfClass versioned = material;
  versioned.class_number = 503;
  versioned.maintenance_version = 1;
  const std::vector<DxfClass> classes{counted, layout, material, versioned};
  // The map gives record counts by class number; 501, 502 and 503 have none. The last argument
  // says whether every record was encoded, and uncounted classes are reset only when it is true.
  const auto out = prepare_classes_for_writing(classes, {{500, 7}}, true);
  DxfClass counted_out = counted;
  counted_out.instance_count = 7;
  counted_out.was_a_proxy = false;
  EXPECT_EQ(out[0], counted_out);
  // A counted class is never a zombie, whatever the flag.
  EXPECT_EQ(prepare_classes_for_writing(classes, {{500, 7}}, false)[0], counted_out);
  // Lower-case "layout" is one of the names that keep their flag, so it stays clear here, while
  // the uncounted material class below becomes a zombie.
  EXPECT_FALSE(out[1].was_a_proxy);
  EXPECT_EQ(out[1].instance_count, 0);
  EXPECT_TRUE(out[2].was_a_proxy);
  EXPECT_EQ(out[2].instance_count, 0);
  EXPECT_EQ(out[3], versioned);
  // With the flag off, an uncounted class passes through unchanged, including its stored count of
  // 9.
  EXPECT_EQ(prepare_classes_for_writing(classes, {}, false)[2], material);
}

// The six names whose zombie flag survives, in any letter case: a stored count
// goes to 0 and the flag stays as it was, set or clear; the other fields are
// copied. A name that only resembles one of them becomes a zombie.
TEST(RecordHelpers, ClassesKeepingTheirZombieFlag) {
  // The second value is the flag before the call, not the expected result: MATERIAL and LAYOUTS
  // start clear and must come out set.
  const std::pair<const char*, bool> cases[] = {
      {"SCALE", true},           {"Layout", true},         {"plotsettings", false}, {"DictionaryVar", true},
      {"ACDBPLACEHOLDER", false}, {"AcDbDictionaryWDFLT", true}, {"LAYOUTS", false},     {"MATERIAL", false}};
  for (const auto& [name, flag] : cases) {
    DxfClass entry = DxfClass::make(name, "AcDbSomething");
    entry.application_name = "App";
    entry.class_number = 510;
    // These fields get non-default values so that one lost in the copy shows up in the comparison.
    entry.proxy_flags = 1152;
    entry.item_class_id = 498;
    entry.instance_count = 5;
    entry.extra_word_1 = 3;
    entry.was_a_proxy = flag;
    // The map counts class 500 but the entry is 510, so the entry takes the uncounted path.
    const std::vector<DxfClass> out = prepare_classes_for_writing({entry}, {{500, 2}}, true);
    ASSERT_EQ(out.size(), 1u);
    // Starting from the whole entry and changing two fields makes the comparison check that the
    // rest is carried over.
    DxfClass expected = entry;
    expected.instance_count = 0;
    const bool kept = std::string_view(name) != "LAYOUTS" && std::string_view(name) != "MATERIAL";
    expected.was_a_proxy = kept ? flag : true;
    EXPECT_EQ(out[0], expected) << name;
  }
}

// The DWG writer's class list goes through the same rules: a counted class
// loses its zombie flag, and a class with a version word set keeps its stored
// count even when every record was encoded.
TEST(RecordHelpers, WriterClassListFollowsThePreparedClasses) {
  CadDocument document;
  DxfClass counted = DxfClass::make("ACAD_TABLE", "AcDbTable");
  counted.class_number = 500;
  counted.was_a_proxy = true;
  DxfClass versioned = DxfClass::make("MATERIAL", "AcDbMaterial");
  versioned.class_number = 501;
  versioned.dwg_version = 27;
  versioned.instance_count = 9;
  document.classes.classes = {counted, versioned};
  // Class 501 has no count here and the last argument is true, which would reset it to 0 if its
  // version word were not set.
  const std::vector<DxfClass> out = collect_dwg_classes(document, {{500, 3}}, true);
  // The list holds the document's two classes and no more; the indexes below rely on that.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].instance_count, 3);
  EXPECT_FALSE(out[0].was_a_proxy);
  EXPECT_EQ(out[1], versioned);
}

TEST(RecordHelpers, PersistentSubentityIdClasses) {
  EXPECT_EQ(pers_subent_id_kind_name("acdbassocedgepersubentid"), std::nullopt);  // one letter short
  // Letter case is ignored but the whole name must match, so a missing s or a trailing X gives
  // nothing.
  EXPECT_EQ(pers_subent_id_kind_name("acdbassocedgeperssubentid"), std::optional<std::uint32_t>(3));
  EXPECT_EQ(pers_subent_id_kind_name("AcDbAssocEdgePersSubentIdX"), std::nullopt);
  EXPECT_EQ(parse_pers_subent_id_kind("AcDbAssocEdgePersSubentId"), (PersSubentKind{true, 3}));
  // The first member tells whether the name was recognised; the 0 that goes with false is not a
  // kind.
  EXPECT_EQ(parse_pers_subent_id_kind("Other"), (PersSubentKind{false, 0}));
  const auto id = [](std::optional<std::string> name, std::optional<std::uint32_t> kind) {
    PersSubentId record;
    record.class_name = std::move(name);
    record.kind = kind;
    return record;
  };
  // A kind without a class name, such as 4, gives an empty string, the same as no kind at all.
  EXPECT_EQ(pers_subent_id_class_name(id(std::nullopt, 4)), "");
  EXPECT_EQ(pers_subent_id_class_name(id(std::nullopt, std::nullopt)), "");
  EXPECT_EQ(pers_subent_id_class_name(id(std::nullopt, 5)), "AcDbAssocAsmBasedEntityPersSubentId");
  // A stored name wins over the one its kind would give, so a name read from a file isn't
  // replaced.
  EXPECT_EQ(pers_subent_id_class_name(id(std::string("Stored"), 5)), "Stored");
}

TEST(RecordHelpers, AppInfoRecord) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                                   DwgVersion::AC1032}) {
    const Bytes record = write_app_info(version);
    // The size doesn't depend on the version; checking it first keeps the fixed offsets below
    // inside the record.
    ASSERT_EQ(record.size(), 430u);
    EXPECT_EQ(record[0], version_at_least(version, DwgVersion::AC1027) ? 3 : 2);
    // The string starts after a four-byte field: 0x10 is 16 units, the 15 letters of
    // "AppInfoDataList" plus the terminator, followed by "A" and "p" as two-byte units.
    EXPECT_EQ((Bytes(record.begin() + 4, record.begin() + 10)), (Bytes{0x10, 0x00, 0x41, 0x00, 0x70, 0x00}));
    // The terminator sits at 4 + 2 + 15 * 2 = 36.
    EXPECT_EQ(record[36], 0);
    EXPECT_EQ(record[37], 0);
    // Everything after the first four bytes must be identical across versions.
    const Bytes reference = write_app_info(DwgVersion::AC1018);
    EXPECT_EQ(Bytes(record.begin() + 4, record.end()), Bytes(reference.begin() + 4, reference.end()));
  }
}

// The whole record byte for byte, laid out from the field table: an AppInfo
// string is a 16-bit unit count with the terminator, the units, then 00 00.
TEST(RecordHelpers, AppInfoRecordBytes) {
  auto appinfo_string = [](std::string_view ascii) {
    // The high byte of the count is fixed at 0, so this helper holds for texts of up to 254
    // characters; the longest one here has 138.
    Bytes out{static_cast<std::uint8_t>(ascii.size() + 1), 0};
    for (const char c : ascii) {
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
  };
  const Bytes zeros(16, 0);
  Bytes expected{0x03, 0, 0, 0};
  // Appends to the shared buffer, so the order of the calls below is the order of the fields in
  // the record.
  auto append = [&expected](const Bytes& part) { expected.insert(expected.end(), part.begin(), part.end()); };
  append(appinfo_string("AppInfoDataList"));
  append(Bytes{0x03, 0, 0, 0});
  append(zeros);
  append(appinfo_string("0.1.0"));
  append(zeros);
  append(appinfo_string("Generated by kestrand"));
  append(zeros);
  const std::string_view product =
      "<ProductInformation name=\"kestrand\" build_version=\"0.1.0\" registry_version=\"0.1.0\" "
      "install_id_string=\"kestrand\" registry_localeID=\"1033\"/>";
  // A slip in the long literal is reported here as a wrong length instead of as a mismatch deep in
  // the record.
  ASSERT_EQ(product.size(), 138u);
  append(appinfo_string(product));
  // A text of n characters takes 2n + 4 bytes, so the four strings take 34, 14, 46 and 280. With
  // two four-byte fields and three runs of 16 zeros that makes 430.
  ASSERT_EQ(expected.size(), 430u);
  EXPECT_EQ(write_app_info(DwgVersion::AC1032), expected);
  // The older version differs in this one byte, so the rest of the expected record is reused.
  expected[0] = 0x02;
  EXPECT_EQ(write_app_info(DwgVersion::AC1021), expected);
}

}  // namespace
}  // namespace kestrand
