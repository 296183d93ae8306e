// Further class-based objects built with the bit writer: name selection,
// render presets and their release forms, section settings and view styles,
// point clouds and map images, view representations, filters, indexes and
// managers, truncated records.
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>
#include <variant>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"
#include "objects/cad_object.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// The tests write a record field by field into a builder, then have DwgObjectReader pick the
// member by class name and compare what comes back. This helper runs that read. The result is
// nullopt when the name, or the release for that name, selects no member. A caller that passes
// `keep` also gets the reader as the read left it, so it can check the bit position, the recorded
// error and the field that comes next.
std::optional<ExtendedObjectBody> read_extended_object(const EntityRecordBuilder& b, std::string_view name,
                                                       MergedReader* keep = nullptr) {
  // A new reader per call starts at bit 0 of the main data. The tests for refused names rely on
  // that: they take position 0 as proof that nothing was read.
  MergedReader r = b.reader();
  std::optional<ExtendedObjectBody> out;
  // The outcome is reported through `out` alone. A record that ends too early still fills it, so
  // running out of data shows in the reader's error text and not in an empty optional.
  DwgObjectReader::read_object_by_class(out, r, name, b.version_class(), b.version);
  // The reader is handed over after the read, which is what makes its position and error describe
  // the finished read. `r` is not used again once it has been moved from.
  if (keep) *keep = std::move(r);
  return out;
}

// Writes a colour in its long form: a zero BS, a BL that carries the colour, and a closing byte.
// The BL's top byte selects the kind of colour: 0xC3000000 | 4 reads back as CadColor::index(4),
// and 0xC8000000 as CadColor::special(). Nothing is written after the zero byte, so the record's
// next field starts right behind it.
void write_color(EntityRecordBuilder& b, std::uint32_t value) {
  b.main.write_bit_short(0);
  b.main.write_bit_long(static_cast<std::int32_t>(value));
  b.main.write_raw_char(0);
}

// The member read is the object's kind, and the kind names it: an alias
// reports the member's own name.
TEST(ExtendedObjectMembers, NamesSelectMembersInAnyCase) {
  // The numbers are positions in the ExtendedObjectBody variant, and kExtendedObjectNames is
  // indexed by the same positions. Inserting or moving an alternative shifts both together, and
  // these literals have to follow.
  const std::tuple<const char*, std::size_t, const char*> known[] = {
      {"layerfilter", 2, "LAYERFILTER"},
      {"AcDbPointCloudDef", 25, "ACDBPOINTCLOUDDEF"},
      {"POINTCLOUDDEF", 25, "ACDBPOINTCLOUDDEF"},
      {"pointclouddefex", 26, "ACDBPOINTCLOUDDEF_EX"},
      {"COORDINATION_MODEL_DEFINITION", 30, "NAVISWORKSMODELDEF"},
      {"NavisworksModelDef", 30, "NAVISWORKSMODELDEF"},
      {"PERSUBENTMGR", 35, "ACDBPERSSUBENTMANAGER"},
      {"AcDbSectionViewStyle", 38, "ACDBSECTIONVIEWSTYLE"},
      {"ACDBVIEWREPORIENTATIONDEF", 45, "ACDBVIEWREPORIENTATIONDEF"},
      {"AcDbViewRepModelSpaceSource", 50, "ACDBVIEWREPMODELSPACESOURCE"},
      {"IBL_BACKGROUND", 14, "RAPIDRTRENDERENVIRONMENT"},
      {"MotionPath", 21, "ACDBMOTIONPATH"},
      {"SunStudy", 32, "SUNSTUDY"},
      // 30 bytes as given: a dotless i and two long s upper-case to one byte
      // each, so the upper-cased name has the accepted 27.
      {"acdbv\u0131ewrepmodel\u017Fpace\u017Fource", 50, "ACDBVIEWREPMODELSPACESOURCE"},
  };
  // The records here hold no fields, so the table tests name selection alone. A member is produced
  // even though its fields find no data, and the read errors are of no interest.
  for (const auto& [name, index, own_name] : known) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    const auto out = read_extended_object(b, name);
    // Must be a fatal check, because the next two lines dereference the optional.
    ASSERT_TRUE(out.has_value()) << name;
    EXPECT_EQ(out->index(), index) << name;
    EXPECT_STREQ(kExtendedObjectNames[out->index()], own_name) << name;
  }
  // Names that come close to accepted ones: a space inside, one letter too many, a two-letter
  // name, a 31-letter name that starts with the accepted 27-letter one, and an index class that
  // this reader does not take. Matching is on the whole name, not on a prefix.
  for (const char* name :
       {"LAYER FILTER", "LAYERFILTERX", "AB", "ACDBVIEWREPMODELSPACESOURCEXYZW", "SPATIAL_INDEX"}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    // Gives the reader something it could consume. With an empty record, position 0 would hold
    // even if a refused name had started a read.
    b.main.write_bit_long(9);
    MergedReader r;
    EXPECT_FALSE(read_extended_object(b, name, &r).has_value()) << name;
    EXPECT_EQ(r.main().bit_position(), 0);
  }
}

// The definition has a member of its own but no fields. The BS behind it is there to be left
// alone: a reader that took even one bit for this class would move the position off 0.
TEST(ExtendedObjectMembers, OrientationDefinitionConsumesNoBit) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  b.main.write_bit_short(77);
  MergedReader r;
  ASSERT_TRUE(read_extended_object(b, "ACDBVIEWREPORIENTATIONDEF", &r).has_value());
  EXPECT_EQ(r.main().bit_position(), 0);
}

// Writes the head shared by the three render preset classes: class version, name, four flags,
// image file, description and display index. The predefined bit is left to the callers, since its
// place and its presence differ by class. Texts go through the builder and not through `b.main`,
// because DWG files from AC1021 on keep text in a stream of its own.
void write_render_common(EntityRecordBuilder& b, std::int32_t class_version) {
  b.main.write_bit_long(class_version);
  b.write_text("Preset");
  for (bool f : {true, false, true, false}) b.main.write_bit(f);
  b.write_text("env.png");
  b.write_text("desc");
  b.main.write_bit_long(70003);  // the display index, past 16 bits
}

TEST(ExtendedObjectMembers, RenderSettingsPredefinedBitAndClassVersionByRelease) {
  // `stored_version` is the class version expected in the object after reading, not the number in
  // the record. `reads_predefined` serves as the expected flag too: the record's bit is true, so
  // the flag ends up true exactly when the bit is read.
  struct Case {
    DwgVersion version;
    std::int32_t stored_version;
    bool reads_predefined;
  };
  // A class version past 16 bits: the head's first field is a BL.
  for (const Case& c : {Case{DwgVersion::AC1024, 70002, false}, Case{DwgVersion::AC1027, 70001, true},
                        Case{DwgVersion::AC1032, 70001, true}}) {
    EntityRecordBuilder b(c.version);
    // The record holds 70002 in each release. The reader keeps it for AC1024 and lowers it by one
    // for AC1027 and AC1032, which gives the 70001 in the table.
    write_render_common(b, 70002);
    // Written for AC1024 as well, where the reader has no use for it. There it must stay behind as
    // the one unread bit, which the check on the remaining bits counts.
    b.main.write_bit(true);
    MergedReader r;
    const auto out = read_extended_object(b, "RENDERSETTINGS", &r);
    const RenderSettingsCommon& common = std::get<RenderSettings>(*out).common;
    EXPECT_EQ(common.class_version, c.stored_version);
    EXPECT_EQ(common.predefined, c.reads_predefined);
    EXPECT_EQ(common.environment_image_file, "env.png");
    EXPECT_EQ(common.display_index, 70003);
    // Zero bits left proves that the predefined flag was the record's last field; one bit left
    // proves that AC1024 stopped right after the display index.
    EXPECT_EQ(r.main().bits_remaining(), c.reads_predefined ? 0u : 1u);
    // The four flags in their order: fog, fog background, back faces, environment image.
    EXPECT_TRUE(common.fog_enabled);
    EXPECT_FALSE(common.fog_background_enabled);
    EXPECT_TRUE(common.back_faces_enabled);
    EXPECT_FALSE(common.environment_image_enabled);
    EXPECT_EQ(common.name, "Preset");
    EXPECT_EQ(common.description, "desc");
  }
}

// The shared head reader follows its arguments: the release and the preset
// kind choose the class-version adjustment, read_predefined alone the bit.
// The head is read into an output that holds an earlier record's values.
TEST(ExtendedObjectMembers, RenderSettingsHeadFollowsItsArguments) {
  // `version` is the release passed to the head reader, and `file` is the release the record is
  // laid out in. They are equal unless a row names a second release, because the default
  // initializer copies `version`. Keep `file` after `version`: members are initialized in order of
  // declaration.
  struct Case {
    DwgVersion version;
    bool rapid;
    bool read_predefined;
    std::int32_t stored_version;
    DwgVersion file = version;  // the release the record is written in
  };
  // The record's class version is 2 in each row. A plain preset gives 2 for AC1024 and 1 for
  // AC1027 and AC1032. A rapid one gives 3 for AC1027 and keeps 2 for AC1024 and AC1032. The last
  // row lays the record out as AC1032 but passes AC1027 and still expects 3, so the adjustment
  // must come from the argument and not from the reader's own release.
  for (const Case& c : {Case{DwgVersion::AC1024, false, true, 2}, Case{DwgVersion::AC1027, false, false, 1},
                        Case{DwgVersion::AC1032, false, false, 1}, Case{DwgVersion::AC1027, true, false, 3},
                        Case{DwgVersion::AC1032, true, true, 2}, Case{DwgVersion::AC1024, true, false, 2},
                        Case{DwgVersion::AC1027, true, false, 3, DwgVersion::AC1032}}) {
    EntityRecordBuilder b(c.file);
    write_render_common(b, 2);
    b.main.write_bit(true);
    MergedReader r = b.reader();
    RenderSettingsCommon common;
    // Stands for a value left by an earlier record. Rows that do not read the bit expect false
    // afterwards, so the head reader has to clear the flag and not merely leave it untouched.
    common.predefined = true;
    DwgObjectReader::read_render_settings_common(common, r, c.version, c.rapid, c.read_predefined);
    EXPECT_EQ(common.class_version, c.stored_version);
    EXPECT_EQ(common.name, "Preset");
    EXPECT_EQ(common.description, "desc");
    EXPECT_EQ(common.predefined, c.read_predefined);
    // The bit is consumed in the AC1024 row that asks for it and left in the AC1027 and AC1032
    // rows that do not, so the release has no say in this.
    EXPECT_EQ(r.main().bits_remaining(), c.read_predefined ? 0u : 1u);
  }
}

// In this class the predefined flag comes after the engine fields, whereas RENDERSETTINGS has it
// directly behind the display index. Reading it with the head would take the first bit of the
// engine words and shift the rest of the record.
TEST(ExtendedObjectMembers, RapidRtLastBitIsThePredefinedFlag) {
  for (const DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032}) {
    EntityRecordBuilder b(version);
    // A stored class version of 1 comes back as 2 from AC1027 and as 1 from AC1032. This class
    // goes up by one, and for AC1027 alone, while RENDERSETTINGS goes down by one for both
    // releases.
    write_render_common(b, 1);
    // The six engine words past 16 bits: each is a BL.
    for (int i = 0; i < 6; ++i) b.main.write_bit_long(70000 + i);
    b.main.write_bit_double(1.5);
    b.main.write_bit_double(2.5);
    b.main.write_bit(true);
    MergedReader r;
    const auto out = read_extended_object(b, "RAPIDRTRENDERSETTINGS", &r);
    const auto& settings = std::get<RapidRtRenderSettings>(*out);
    EXPECT_EQ(settings.common.class_version, version == DwgVersion::AC1027 ? 2 : 1);
    EXPECT_TRUE(settings.common.predefined);
    EXPECT_EQ(settings.filter_type, 70005);
    EXPECT_EQ(settings.filter_height, 2.5);
    // The common part is copied from the result, so this comparison covers the eight engine
    // fields. The common fields are checked by the separate expectations around it.
    RapidRtRenderSettings expected{settings.common, 70000, 70001, 70002, 70003, 70004, 70005, 1.5, 2.5};
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(settings.common.display_index, 70003);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(ExtendedObjectMembers, RenderEnvironmentAndGlobal) {
  EntityRecordBuilder e(DwgVersion::AC1021);
  e.main.write_bit_long(70001);  // past 16 bits: a BL
  e.main.write_bit(true);
  e.main.write_bit(false);
  // The fog colour is three plain bytes, not the colour record that write_color produces.
  // Different values in the three places reveal a changed order.
  for (std::uint8_t c : {10, 20, 30}) e.main.write_raw_char(c);
  for (double d : {1.0, 2.0, 3.0, 4.0}) e.main.write_bit_double(d);
  e.main.write_bit(true);
  e.write_text("sky.hdr");
  MergedReader r;
  auto out = read_extended_object(e, "RenderEnvironment", &r);
  const auto& environment = std::get<RenderEnvironment>(*out);
  EXPECT_EQ(environment.fog_color, (std::array<std::uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(environment.fog[3], 4.0);
  EXPECT_EQ(environment.environment_image_file, "sky.hdr");
  // Compares the complete object after the single fields. The aggregate lists the members in
  // declaration order, so reordering the struct means reordering this literal.
  EXPECT_EQ(environment,
            (RenderEnvironment{70001, true, false, {10, 20, 30}, {1.0, 2.0, 3.0, 4.0}, true, "sky.hdr"}));
  EXPECT_EQ(error_of(r), "");

  EntityRecordBuilder g(DwgVersion::AC1018);
  // Version, procedure and destination past 16 bits: each is a bit-long.
  for (int i = 0; i < 3; ++i) g.main.write_bit_long(70001 + i);
  g.main.write_bit(true);
  g.write_text("out.png");
  g.main.write_bit_long(640);
  g.main.write_bit_long(480);
  // This false bit is predefined_presets_first, and the true bit after it is high_level_info. The
  // different values make a swap of the two visible.
  g.main.write_bit(false);
  g.main.write_bit(true);
  // Assigning to `out` replaces the value that `environment` refers to, so that reference must not
  // be used from here on. `r` is replaced by the new reader as well.
  out = read_extended_object(g, "RENDERGLOBAL", &r);
  const auto& global = std::get<RenderGlobal>(*out);
  EXPECT_EQ(global.class_version, 70001);
  EXPECT_EQ(global.procedure, 70002);
  EXPECT_EQ(global.destination, 70003);
  EXPECT_EQ(global.save_file_name, "out.png");
  EXPECT_EQ(global.width, 640);
  EXPECT_EQ(global.height, 480);
  EXPECT_TRUE(global.high_level_info);
  EXPECT_TRUE(global.save_enabled);
  EXPECT_FALSE(global.predefined_presets_first);
  EXPECT_EQ(error_of(r), "");
}

// The three leading words and the line weight past 16 bits, so each must be
// read as a full bit-long; the BSs past 8 bits; every field its own value.
void write_geometry_entry(EntityRecordBuilder& b, bool line_weight) {
  // These three words are the geometry type, word91 and word92. Different values tell them apart,
  // and the type deliberately equals the section type of the first entry that the settings test
  // writes.
  b.main.write_bit_long(70001);
  b.main.write_bit_long(70002);
  b.main.write_bit_long(70003);
  // From version class 3 the colour takes the long form, and before that it is a bare BS index.
  // Both forms encode index 4. The builder must branch where the reader does, or the texts and
  // numbers behind the colour are read from the wrong bits.
  if (b.version_class() >= 3) {
    write_color(b, 0xC3000000u | 4u);
  } else {
    b.main.write_bit_short(4);
  }
  b.write_text("L");
  b.write_text("LT");
  b.main.write_bit_double(1.25);
  b.write_text("PS");
  // An optional BL in the middle of the entry. If writer and reader disagree about it, the three
  // BSs behind it no longer read as 305, 306 and 307, which is how the release tests notice.
  if (line_weight) b.main.write_bit_long(70025);
  b.main.write_bit_short(305);
  b.main.write_bit_short(306);
  b.main.write_bit_short(307);
  b.write_text("ANSI31");
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(1.5);
  b.main.write_bit_double(2.5);
}

// Writes one type entry: section type, generation flags, a counted list of source handles, the
// destination block and file, and a counted list of geometry settings. Both lists hold one
// element, so each count is a 1 followed by that element.
void write_type_settings(EntityRecordBuilder& b, std::int32_t type) {
  b.main.write_bit_long(type);
  b.main.write_bit_long(70100);  // generation flags past 16 bits
  b.main.write_bit_long(1);
  b.write_handle(0x40);
  b.write_handle(0x41);
  b.write_text("file");
  b.main.write_bit_long(1);
  // Version class 2 begins with AC1015, the first release whose geometry entries store a line
  // weight. The caller's release decides this, so the same helper serves the tests on both sides
  // of that limit.
  write_geometry_entry(b, b.version_class() >= 2);
}

// Six type settings announced: four are read, the other two stay unread.
TEST(ExtendedObjectMembers, SectionSettingsReadFourTypesAndLeaveTheRest) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  // The current type is a plain number in the record. It is kept as 70002 and not checked against
  // the types that follow.
  b.main.write_bit_long(70002);
  b.main.write_bit_long(6);
  // The section types run from 70001 to 70006, so the value found at a position tells which entry
  // it came from. The last entry kept is 70004 and the first one left behind is 70005.
  for (int i = 0; i < 6; ++i) write_type_settings(b, 70001 + i);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read_extended_object(b, "SECTION_SETTINGS", &r);
  const auto& settings = std::get<SectionSettings>(*out);
  // Fatal, because the lines below index up to types[3].
  ASSERT_EQ(settings.types.size(), 4u);
  // Six announced minus four kept gives 2. The surplus is counted in the object, and the empty
  // error text at the end of the test shows that it is not treated as a read error.
  EXPECT_EQ(settings.dropped_types, 2u);
  EXPECT_EQ(settings.types[3].section_type, 70004);
  EXPECT_EQ(settings.current_type, 70002);
  EXPECT_EQ(settings.types[0].section_type, 70001);
  EXPECT_EQ(settings.types[0].generation_flags, 70100);
  EXPECT_EQ(settings.types[0].sources, std::vector<std::uint64_t>{0x40});
  EXPECT_EQ(settings.types[0].destination_block, 0x41u);
  EXPECT_EQ(settings.types[0].destination_file, "file");
  const SectionGeometrySettings& geometry = settings.types[0].geometry.at(0);
  EXPECT_EQ(geometry.geometry_type, 70001);
  EXPECT_EQ(geometry.word91, 70002);
  EXPECT_EQ(geometry.word92, 70003);
  EXPECT_EQ(geometry.line_weight, 70025);
  EXPECT_EQ(geometry.color, CadColor::index(4));
  EXPECT_EQ(geometry.hatch_pattern, "ANSI31");
  EXPECT_EQ(geometry.layer, "L");
  EXPECT_EQ(geometry.linetype, "LT");
  EXPECT_EQ(geometry.linetype_scale, 1.25);
  EXPECT_EQ(geometry.plot_style, "PS");
  EXPECT_EQ(geometry.face_transparency, 305);
  EXPECT_EQ(geometry.edge_transparency, 306);
  EXPECT_EQ(geometry.hatch_pattern_type, 307);
  EXPECT_EQ(geometry.hatch_angle, 0.5);
  EXPECT_EQ(geometry.hatch_spacing, 1.5);
  EXPECT_EQ(geometry.hatch_scale, 2.5);
  // Reading on from where the member stopped gives the fifth entry's first field. The reader
  // therefore ends exactly behind the fourth entry and neither skips the surplus nor reads into
  // it.
  EXPECT_EQ(r.read_bit_long(), 70005);  // the section type of the fifth entry
  EXPECT_EQ(error_of(r), "");
}

// The release just below the line-weight limit. The field keeps its zero and takes no bits: a BL
// read at that place would use up the face transparency that follows, and 305 would not come back.
TEST(ExtendedObjectMembers, SectionGeometryBeforeAc1015HasNoLineWeight) {
  EntityRecordBuilder b(DwgVersion::AC1014);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  write_type_settings(b, 1);
  MergedReader r;
  const auto out = read_extended_object(b, "SECTION_SETTINGS", &r);
  const SectionGeometrySettings& geometry = std::get<SectionSettings>(*out).types.at(0).geometry.at(0);
  EXPECT_EQ(geometry.line_weight, 0);
  EXPECT_EQ(geometry.face_transparency, 305);
  EXPECT_EQ(geometry.hatch_scale, 2.5);
  EXPECT_EQ(error_of(r), "");
}

// The same record one release later, now with the line weight. Together with the AC1014 test this
// fixes the limit from both sides, so moving the condition by one release breaks one of them.
TEST(ExtendedObjectMembers, SectionGeometryLineWeightFromAc1015) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  write_type_settings(b, 1);
  MergedReader r;
  const auto out = read_extended_object(b, "SECTION_SETTINGS", &r);
  const SectionGeometrySettings& geometry = std::get<SectionSettings>(*out).types.at(0).geometry.at(0);
  EXPECT_EQ(geometry.line_weight, 70025);
  EXPECT_EQ(geometry.face_transparency, 305);
  EXPECT_EQ(geometry.hatch_scale, 2.5);
  EXPECT_EQ(error_of(r), "");
}

TEST(ExtendedObjectMembers, SectionManagerCountCodeThreeIs256) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit(true);
  // The count is a BS, which starts with a two-bit code. Code 3 means 256 and has no data bits
  // behind it, so these two bits are the entire count. A reader that treated 3 as the count itself
  // would stop after three handles.
  b.main.write_2bits(3);
  for (int i = 0; i < 256; ++i) b.write_handle(0x100 + i);
  MergedReader r;
  const auto out = read_extended_object(b, "SECTION_MANAGER", &r);
  const auto& manager = std::get<SectionManager>(*out);
  ASSERT_EQ(manager.sections.size(), 256u);
  // The handles start at 0x100, so the one at index 255 is 0x100 + 0xFF = 0x1FF.
  EXPECT_EQ(manager.sections[255], 0x1FFu);
  EXPECT_EQ(error_of(r), "");
}

TEST(ExtendedObjectMembers, DetailViewStyleHeaderByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032}) {
    EntityRecordBuilder b(version);
    b.main.write_bit_short(1);
    b.write_text("desc");
    b.main.write_bit(true);
    // AC1032 puts a display name and a flag word between the header's modified bit and the style's
    // own class version. In AC1027 the two keep their empty values, and class_version reading as 2
    // shows that nothing was taken for them.
    if (version == DwgVersion::AC1032) {
      b.write_text("Shown");
      b.main.write_bit_long(70008);  // past 16 bits: a bit-long
    }
    b.main.write_bit_short(2);
    b.main.write_bit_long(3);
    b.write_handle(0x50);
    write_color(b, 0xC3000000u | 1u);
    b.main.write_bit_double(0.25);
    // The record ends here, long before the style's last field, so the read runs out of data. That
    // is why this test looks at the header and the first few fields and leaves the reader's error
    // alone.
    b.write_text("IOQ");
    MergedReader r;
    const auto out = read_extended_object(b, "ACDBDETAILVIEWSTYLE", &r);
    const auto& style = std::get<DetailViewStyle>(*out);
    EXPECT_EQ(style.header.display_name, version == DwgVersion::AC1032 ? "Shown" : "");
    EXPECT_EQ(style.header.flags, version == DwgVersion::AC1032 ? 70008 : 0);
    EXPECT_EQ(style.class_version, 2);
    EXPECT_EQ(style.identifier_style, 0x50u);
    EXPECT_EQ(style.identifier_exclude, "IOQ");
  }
}

// Every definition class name reads the one body: the eight point-count
// bytes least significant first, the extents after them.
TEST(ExtendedObjectMembers, PointCloudDefinitionPointCount) {
  // Builds a new record for each call, so each class name reads the same bytes from the start.
  const auto record = [] {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(70001);  // past 16 bits: a BL
    b.write_text("scan.rcs");
    b.main.write_bit(true);
    // Least significant byte first, the ones at positions 0 and 4 give 1 + 2^32 = 4294967297. The
    // value does not fit in 32 bits, so a count cut to its low half would read as 1, and a
    // reversed byte order would give another number.
    for (std::uint8_t byte : {1, 0, 0, 0, 1, 0, 0, 0}) b.main.write_raw_char(byte);
    b.main.write_bd_point(0.0, 0.0, 0.0);
    b.main.write_bd_point(1.0, 2.0, 3.0);
    return b;
  };
  const PointCloudDef expected{70001, "scan.rcs", true, 4294967297u, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}};
  for (const char* name : {"ACDBPOINTCLOUDDEF", "POINTCLOUDDEF", "ACDBPOINTCLOUDDEF_EX",
                           "ACDBPOINTCLOUDDEFEX", "POINTCLOUDDEFEX"}) {
    SCOPED_TRACE(name);
    MergedReader r;
    const auto out = read_extended_object(record(), name, &r);
    ASSERT_TRUE(out.has_value());
    // The names containing EX select PointCloudDefEx, which wraps the plain definition in its
    // `def` member. The others give a PointCloudDef directly. Both are compared with the same
    // expected body.
    const bool ex = std::string_view(name).find("EX") != std::string_view::npos;
    EXPECT_EQ(ex ? std::get<PointCloudDefEx>(*out).def : std::get<PointCloudDef>(*out), expected);
    EXPECT_EQ(error_of(r), "");
  }
  EntityRecordBuilder b = record();
  MergedReader r = b.reader();
  // Calls the body reader without a class name. Having no bits left shows that the second extents
  // point ends the record.
  EXPECT_EQ(DwgObjectReader::read_point_cloud_def_body(r), expected);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

// The reactors hold one BL, their class version: a value past 16 bits shows
// its width, and the next field stays unread.
TEST(ExtendedObjectMembers, PointCloudReactorsReadABitLongVersion) {
  struct Case {
    const char* name;
    std::size_t index;
  };
  for (const Case& c : {Case{"ACDBPOINTCLOUDDEF_REACTOR", 27}, Case{"POINTCLOUDDEF_REACTOR", 27},
                        Case{"ACDBPOINTCLOUDDEF_REACTOR_EX", 28}, Case{"PointCloudDef_Reactor_Ex", 28}}) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_long(70004);
    // A marker behind the version. If the version were read as a BS, the reader would stop inside
    // the BL and this value would not come back as 1234.
    b.main.write_bit_short(1234);
    MergedReader r;
    const auto out = read_extended_object(b, c.name, &r);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->index(), c.index);
    // The two reactors are separate types with a field of the same name, so the variant index has
    // to pick the type. The fatal index check above makes the choice valid, since std::get throws
    // for the wrong alternative.
    const std::int32_t version = c.index == 27 ? std::get<PointCloudDefReactor>(*out).class_version
                                               : std::get<PointCloudDefReactorEx>(*out).class_version;
    EXPECT_EQ(version, 70004);
    EXPECT_EQ(r.read_bit_short(), 1234);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(ExtendedObjectMembers, ColorMapWithAnEmptyFirstList) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_short(301);  // past 8 bits: a BS
  for (const char* scheme : {"a", "b", "c"}) b.write_text(scheme);
  // The empty first list is its count and nothing more. The count of the second list follows at
  // once, so a reader that expected a ramp here would take that count for ramp data and lose the
  // name "ramp".
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.write_text("ramp");
  b.main.write_bit_short(302);
  // The number of colour steps. Each step is a BL colour and one bit, and the ramp's second text
  // comes after the last step.
  b.main.write_bit_long(1);
  b.main.write_bit_long(0x00FF00);
  b.main.write_bit(true);
  b.write_text("tail");
  MergedReader r;
  const auto out = read_extended_object(b, "POINTCLOUDCOLORMAP", &r);
  const auto& map = std::get<PointCloudColorMap>(*out);
  EXPECT_EQ(map.class_version, 301);
  EXPECT_EQ(map.schemes, (std::array<std::string, 3>{"a", "b", "c"}));
  EXPECT_TRUE(map.first_ramps.empty());
  ASSERT_EQ(map.second_ramps.size(), 1u);
  EXPECT_EQ(map.second_ramps[0].name, "ramp");
  EXPECT_EQ(map.second_ramps[0].value, 302);
  EXPECT_EQ(map.second_ramps[0].steps, (std::vector<PointCloudColorStep>{{0x00FF00, true}}));
  EXPECT_EQ(map.second_ramps[0].second_text, "tail");
  EXPECT_EQ(error_of(r), "");
}

TEST(ExtendedObjectMembers, ColorRampListReaderReadsEachRampInOrder) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(2);
  // The two ramps differ in name only, so finding "second" at index 1 shows that the first ramp
  // was consumed to its end. Two steps with opposite flags check that the bit stays with its own
  // colour.
  for (const char* name : {"first", "second"}) {
    b.write_text(name);
    b.main.write_bit_short(307);  // past 8 bits: a BS
    b.main.write_bit_long(2);
    b.main.write_bit_long(0xFF0000);
    b.main.write_bit(false);
    b.main.write_bit_long(0x0000FF);
    b.main.write_bit(true);
    b.write_text("end");
  }
  // Lies behind the last ramp's closing text. Reading 0x77 afterwards shows that the list reader
  // takes the count and the ramps and then stops.
  b.main.write_bit_long(0x77);  // a field after the list
  MergedReader r = b.reader();
  const std::vector<PointCloudColorRamp> ramps = DwgObjectReader::read_point_cloud_color_ramps(r);
  ASSERT_EQ(ramps.size(), 2u);
  EXPECT_EQ(ramps[1].name, "second");
  EXPECT_EQ(ramps[1].value, 307);
  EXPECT_EQ(ramps[1].steps, (std::vector<PointCloudColorStep>{{0xFF0000, false}, {0x0000FF, true}}));
  EXPECT_EQ(ramps[1].second_text, "end");
  EXPECT_EQ(r.read_bit_long(), 0x77);
  EXPECT_EQ(error_of(r), "");
}

// The position takes 192 bits whatever its value; its three coordinates are
// read in order.
TEST(ExtendedObjectMembers, GeoMapImagePositionIsRaw) {
  // The zero position is the telling one. A compressed double writes 0.0 in two bits, so three of
  // them would take 6 bits, while raw doubles take 3 * 64 = 192. The second position has three
  // different values and so checks their order.
  for (const Vector3 position : {Vector3{0.0, 0.0, 0.0}, Vector3{1.5, -2.5, 3.25}}) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(70002);  // past 16 bits: a BL
    const std::uint64_t before = b.main.bit_position();
    for (const double v : {position.x, position.y, position.z}) b.main.write_raw_double(v);
    // Checks the builder, not the reader: the record really contains the uncompressed form that
    // the read below is tested against.
    EXPECT_EQ(b.main.bit_position() - before, 192u);
    b.main.write_2rd(4.0, 5.0);
    b.main.write_bit_short(303);  // past 8 bits: a BS
    b.main.write_bit(true);
    // Three plain bytes close the record, and the last one, 70, is the fade.
    for (std::uint8_t byte : {50, 60, 70}) b.main.write_raw_char(byte);
    MergedReader r;
    const auto out = read_extended_object(b, "GEOMAPIMAGE", &r);
    const auto& image = std::get<GeoMapImage>(*out);
    EXPECT_EQ(image.size, (std::array<double, 2>{4.0, 5.0}));
    EXPECT_EQ(image.fade, 70u);
    EXPECT_EQ(image, (GeoMapImage{70002, position, {4.0, 5.0}, 303, true, 50, 60, 70}));
    EXPECT_EQ(error_of(r), "");
  }
}

// Several short records run through the same `out` and `r`. Each read replaces both, so references
// such as `manager` and `kept` hold only until the next read.
TEST(ExtendedObjectMembers, FiltersIndexesAndManagers) {
  EntityRecordBuilder index(DwgVersion::AC1018);
  // With a count of zero the flag bit is not stored, and the BS 77 comes directly after the count.
  // Reading a flag anyway would shift that value by one bit.
  index.main.write_bit_long(0);
  index.main.write_bit_short(77);
  MergedReader r;
  auto out = read_extended_object(index, "PARTIAL_VIEWING_INDEX", &r);
  EXPECT_FALSE(std::get<PartialViewingIndex>(*out).has_entries);
  EXPECT_EQ(r.read_bit_short(), 77);

  EntityRecordBuilder filter(DwgVersion::AC1018);
  // A count with nothing behind it. The reader refuses it, keeps the count in its error text and
  // still returns the filter with no names, so damaged input gives an empty list and not a missing
  // object.
  filter.main.write_bit_long(100000);
  out = read_extended_object(filter, "LAYERFILTER", &r);
  EXPECT_TRUE(std::get<LayerFilter>(*out).names.empty());
  EXPECT_NE(error_of(r).find("Invalid DWG array count 100000"), std::string::npos);

  EntityRecordBuilder context(DwgVersion::AC1021);
  context.write_handle(0x60);
  // The nesting is a count of sub-managers, each with its handle, then a count of entries, each
  // with its handle and its name. The handle is written before the name, although ContextDataEntry
  // lists the name first.
  context.main.write_bit_long(1);
  context.write_handle(0x61);
  context.main.write_bit_long(1);
  context.write_handle(0x62);
  context.write_text("1:1");
  out = read_extended_object(context, "CONTEXTDATAMANAGER", &r);
  const auto& manager = std::get<ContextDataManager>(*out);
  ASSERT_EQ(manager.sub_managers.size(), 1u);
  EXPECT_EQ(manager.sub_managers[0].entries, (std::vector<ContextDataEntry>{{"1:1", 0x62}}));
  EXPECT_EQ(error_of(r), "");

  // For AC1014 the class name is known but the release has no such member. The refusal comes
  // before the first field is read: there is no value and the position is still 0.
  EntityRecordBuilder old_vba(DwgVersion::AC1014);
  old_vba.main.write_bit_long(4);
  EXPECT_FALSE(read_extended_object(old_vba, "VBA_PROJECT", &r).has_value());
  EXPECT_EQ(r.main().bit_position(), 0);
  // From AC1015 on the project is read.
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    EntityRecordBuilder vba(version);
    // The project is a byte count followed by that many bytes, here 1 and 2.
    vba.main.write_bit_long(2);
    vba.main.write_raw_char(1);
    vba.main.write_raw_char(2);
    EXPECT_TRUE(read_extended_object(vba, "VBA_PROJECT", &r).has_value());
  }

  EntityRecordBuilder options(DwgVersion::AC1027);
  options.main.write_bit_short(300);  // past 8 bits: a BS
  // Comes behind a BS that takes 18 bits, so it does not start on a byte boundary. The kept copy
  // covers the whole record, this byte and the version's bits included, and is compared with the
  // builder's complete output.
  options.main.write_raw_char(0xAB);
  out = read_extended_object(options, "CSACDOCUMENTOPTIONS", &r);
  const auto& kept = std::get<CsacDocumentOptions>(*out);
  EXPECT_EQ(kept.class_version, 300);
  // The copy for writing back starts at the record's first byte, not where the reader stands.
  EXPECT_EQ(kept.record_bytes, options.main.to_bytes());
}

// The name count is a BL: 300 names (past 8 bits) show its width, and the
// names come back in order.
TEST(ExtendedObjectMembers, LayerFilterNamesAfterTheirCount) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(300);
  for (int i = 0; i < 300; ++i) b.write_text("L" + std::to_string(i));
  MergedReader r;
  const auto out = read_extended_object(b, "LAYERFILTER", &r);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(error_of(r), "");
  // The reader has to stop at the very bit where the builder stopped, so the count and the 300
  // names account for the whole record. AC1018 keeps texts in the main data, which lets this one
  // position cover them.
  EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position()));
  const auto& filter = std::get<LayerFilter>(*out);
  ASSERT_EQ(filter.names.size(), 300u);
  EXPECT_EQ(filter.names[0], "L0");
  EXPECT_EQ(filter.names[299], "L299");
}

// With entries the flag bit follows the count, then each entry's two corners
// and its object handle.
TEST(ExtendedObjectMembers, PartialViewingIndexEntries) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(2);
  // Present because the count is not zero. The record with a zero count in the test before the
  // previous one has no such bit.
  b.main.write_bit(true);
  b.main.write_bd_point(0.0, 1.0, 2.0);
  b.main.write_bd_point(3.0, 4.0, 5.0);
  b.write_handle(0x30);
  // The second entry's first corner is negative and unlike the first entry's, so an entry that was
  // read twice or skipped would show in the comparison.
  b.main.write_bd_point(-1.0, -2.0, -3.0);
  b.main.write_bd_point(6.0, 7.0, 8.0);
  b.write_handle(0x31);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read_extended_object(b, "PARTIAL_VIEWING_INDEX", &r);
  const auto& index = std::get<PartialViewingIndex>(*out);
  EXPECT_TRUE(index.has_entries);
  ASSERT_EQ(index.entries.size(), 2u);
  EXPECT_EQ(index.entries[0].extents_min, (Vector3{0.0, 1.0, 2.0}));
  EXPECT_EQ(index.entries[0].extents_max, (Vector3{3.0, 4.0, 5.0}));
  EXPECT_EQ(index.entries[0].object, 0x30u);
  EXPECT_EQ(index.entries[1].extents_min, (Vector3{-1.0, -2.0, -3.0}));
  EXPECT_EQ(index.entries[1].object, 0x31u);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(error_of(r), "");
}

// The three manager objects hold one bit-short, their class version, and
// nothing else: the reader takes exactly that value and leaves the next one.
TEST(ExtendedObjectMembers, ManagerObjectsReadTheirClassVersionOnly) {
  // `index` is the expected variant position and `class_version` the BS that is written and must
  // come back unchanged, signed values included.
  struct Case {
    const char* name;
    std::size_t index;
    std::int16_t class_version;
  };
  // The values go through the different BS encodings: 300 and -7 need the full 16 bits, 2 fits the
  // one-byte form, and 256 and 0 are two-bit codes without data. In each case the marker 1234
  // behind it must still be found.
  const Case cases[] = {
      {"ACMECOMMANDHISTORY", 39, 300},  // a full 16-bit value
      {"ACMESCOPE", 40, 2},             // a one-byte value
      {"ACMESTATEMGR", 41, 256},        // the short form of 256
      {"AcMeStateMgr", 41, -7},
      {"ACMESTATEMGR", 41, 0},
  };
  for (const Case& c : cases) {
    EntityRecordBuilder b(DwgVersion::AC1032);
    b.main.write_bit_short(c.class_version);
    b.main.write_bit_short(1234);
    MergedReader r;
    const auto out = read_extended_object(b, c.name, &r);
    ASSERT_TRUE(out.has_value()) << c.name;
    ASSERT_EQ(out->index(), c.index) << c.name;
    // The visitor has to compile for each alternative of the variant, including those without a
    // class_version, so the field access sits behind `if constexpr`. Other members give -1000, a
    // value that no row expects, so a wrong member fails the comparison.
    const std::int16_t read_version = std::visit(
        [](const auto& member) -> std::int16_t {
          using T = std::decay_t<decltype(member)>;
          if constexpr (std::is_same_v<T, AcmeCommandHistory> || std::is_same_v<T, AcmeScope> ||
                        std::is_same_v<T, AcmeStateMgr>) {
            return member.class_version;
          } else {
            return -1000;
          }
        },
        *out);
    EXPECT_EQ(read_version, c.class_version) << c.name;
    EXPECT_EQ(r.read_bit_short(), 1234) << c.name;
    EXPECT_EQ(error_of(r), "") << c.name;
  }
}

// Reads `name` and checks that the member took exactly the main-stream bits
// the record holds: a missing, extra or misplaced field shows up here.
ExtendedObjectBody read_whole(const EntityRecordBuilder& b, std::string_view name) {
  // Non-fatal checks are needed here, since a fatal googletest assertion works only in a function
  // that returns void. When no member was read, the caller gets a default variant, and its
  // std::get then throws unless the default happens to be the wanted type.
  MergedReader r;
  const auto out = read_extended_object(b, name, &r);
  EXPECT_EQ(error_of(r), "") << name;
  // This position covers the main data. Texts from AC1021 on, and handles written through the
  // builder, may lie in other streams, so a mix-up among those has to be caught by comparing their
  // values.
  EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position())) << name;
  return out.value_or(ExtendedObjectBody{});
}

// Every engine field with its own value, BLs past 16 bits and BSs past 8
// bits, so a field read at a narrower width or in its neighbour's place shows.
TEST(ExtendedObjectMembers, MentalRaySettingsFollowTheCommonPart) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  write_render_common(b, 2);
  // The engine's class version, then the minimum and maximum sampling. They start right behind the
  // display index: this class stores no predefined bit, even in AC1027, where RENDERSETTINGS has
  // one. The -1 checks that the sampling words keep their sign.
  for (std::int32_t v : {70004, -1, 70002}) b.main.write_bit_long(v);
  b.main.write_bit_short(303);
  b.main.write_bit_double(1.5);
  b.main.write_bit_double(2.5);
  for (double v : {0.1, 0.2, 0.3, 0.4}) b.main.write_bit_double(v);
  b.main.write_bit_short(302);
  b.main.write_bit(true);
  b.main.write_bit(false);
  for (std::int32_t v : {70005, 70006, 70007}) b.main.write_bit_long(v);
  b.main.write_bit(true);
  b.main.write_bit_long(70500);
  // The switch for the sample radius is off, yet the radius 3.5 is still in the record. The reader
  // must take the value whatever the switch says, or the photon count behind it is read from the
  // wrong place.
  b.main.write_bit(false);
  b.main.write_bit_double(3.5);
  b.main.write_bit_long(100000);
  for (std::int32_t v : {70008, 70009, 70010}) b.main.write_bit_long(v);
  b.main.write_bit(true);
  b.main.write_bit_long(70200);
  // These three bits are the switches for the minimum and the maximum radius and the flag for
  // radii in pixels. Only the middle one is set, so reading them one place off shows.
  b.main.write_bit(false);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(4.5);
  b.main.write_bit_double(1.25);
  for (std::int16_t v : {311, 312}) b.main.write_bit_short(v);
  b.main.write_bit_double(10.5);
  for (std::int16_t v : {313, 314}) b.main.write_bit_short(v);
  b.main.write_bit(true);
  b.write_text("out.mi");
  b.main.write_bit_long(70032);
  b.main.write_bit_short(305);
  b.main.write_bit_long(71048);
  // The same pattern as the sample radius: the switch is off and the multiplier 0.75 is stored
  // regardless, as the record's last field.
  b.main.write_bit(false);
  b.main.write_bit_double(0.75);
  const auto settings = std::get<MentalRayRenderSettings>(read_whole(b, "MENTALRAYRENDERSETTINGS"));
  // Stored as 2 and lowered to 1. This class follows the plain presets, not the rapid one, which
  // would have given 3.
  EXPECT_EQ(settings.common.class_version, 1);
  EXPECT_FALSE(settings.common.predefined);  // no predefined bit here
  EXPECT_EQ(settings.sampling_min, -1);
  EXPECT_EQ(settings.filter_type, 303);
  EXPECT_EQ(settings.contrast_color[3], 0.4);
  EXPECT_EQ(settings.ray_trace_depths, (std::array<std::int32_t, 3>{70005, 70006, 70007}));
  EXPECT_EQ(settings.gi_sample_radius, 3.5);
  EXPECT_EQ(settings.photon_trace_depths[2], 70010);
  EXPECT_TRUE(settings.fg_max_radius_enabled);
  EXPECT_EQ(settings.light_luminance_scale, 1.25);
  EXPECT_EQ(settings.diagnostic_bsp_mode, 314);
  EXPECT_EQ(settings.export_file_name, "out.mi");
  EXPECT_EQ(settings.tile_order, 305);
  EXPECT_EQ(settings.memory_limit, 71048);
  EXPECT_EQ(settings.energy_multiplier, 0.75);

  // Filled in by member name, because many neighbours share a type and a long positional list
  // would hide a swap. The common part is copied from the result, so this comparison speaks for
  // the engine fields.
  MentalRayRenderSettings expected;
  expected.common = settings.common;
  expected.engine_class_version = 70004;
  expected.sampling_min = -1;
  expected.sampling_max = 70002;
  expected.filter_type = 303;
  expected.filter_width = 1.5;
  expected.filter_height = 2.5;
  expected.contrast_color = {0.1, 0.2, 0.3, 0.4};
  expected.shadow_mode = 302;
  expected.shadow_maps = true;
  expected.ray_tracing = false;
  expected.ray_trace_depths = {70005, 70006, 70007};
  expected.global_illumination = true;
  expected.gi_sample_count = 70500;
  expected.gi_sample_radius_enabled = false;
  expected.gi_sample_radius = 3.5;
  expected.photons_per_light = 100000;
  expected.photon_trace_depths = {70008, 70009, 70010};
  expected.final_gathering = true;
  expected.fg_ray_count = 70200;
  expected.fg_min_radius_enabled = false;
  expected.fg_max_radius_enabled = true;
  expected.fg_radius_in_pixels = false;
  expected.fg_min_radius = 0.5;
  expected.fg_max_radius = 4.5;
  expected.light_luminance_scale = 1.25;
  expected.diagnostic_mode = 311;
  expected.diagnostic_grid_mode = 312;
  expected.diagnostic_grid_size = 10.5;
  expected.diagnostic_photon_mode = 313;
  expected.diagnostic_bsp_mode = 314;
  expected.export_enabled = true;
  expected.export_file_name = "out.mi";
  expected.tile_size = 70032;
  expected.tile_order = 305;
  expected.memory_limit = 71048;
  expected.energy_multiplier_enabled = false;
  expected.energy_multiplier = 0.75;
  EXPECT_EQ(settings, expected);
}

TEST(ExtendedObjectMembers, RenderEntryTimesAndCounts) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_long(70001);  // past 16 bits: a BL
  b.write_text("render.png");
  b.write_text("High");
  b.write_text("Front");
  b.main.write_bit_long(800);
  b.main.write_bit_long(600);
  // Start and end are seven BSs each. They share their first four values and differ in the last
  // three, which tells the two groups apart.
  for (std::int16_t v : {2026, 12, 19, 18, 30, 15, 250}) b.main.write_bit_short(v);
  for (std::int16_t v : {2026, 12, 19, 18, 31, 2, 0}) b.main.write_bit_short(v);
  // A double stored in its own right behind the two time groups. It is read from the record, not
  // worked out from them.
  b.main.write_bit_double(46.75);
  // Five BLs that end the record and are kept as one array in file order.
  for (std::int32_t v : {512, 3, 2, 12000, 1}) b.main.write_bit_long(v);
  const auto entry = std::get<RenderEntry>(read_whole(b, "RENDERENTRY"));
  EXPECT_EQ(entry.class_version, 70001);
  EXPECT_EQ(entry.image_file_name, "render.png");
  EXPECT_EQ(entry.preset_name, "High");
  EXPECT_EQ(entry.width, 800);
  EXPECT_EQ(entry.view_name, "Front");
  EXPECT_EQ(entry.height, 600);
  EXPECT_EQ(entry.start[6], 250);
  EXPECT_EQ(entry.end[4], 31);
  EXPECT_EQ(entry.render_time, 46.75);
  EXPECT_EQ(entry.counts, (std::array<std::int32_t, 5>{512, 3, 2, 12000, 1}));
}

TEST(ExtendedObjectMembers, SectionViewStyleFieldsInOrder) {
  // BSs past 8 bits, BLs past 16 bits and every field its own value, so a
  // narrower read or a field read in its neighbour's place shows.
  EntityRecordBuilder b(DwgVersion::AC1024);
  // For AC1024 the header is the class version, the description and the modified bit. The display
  // name and flags that AC1032 adds are missing, so the style's own class version, 302, comes
  // straight after the bit.
  b.main.write_bit_short(301);
  b.write_text("Section");
  b.main.write_bit(true);
  b.main.write_bit_short(302);
  b.main.write_bit_long(0x10011);
  b.write_handle(0x50);
  write_color(b, 0xC3000000u | 1u);
  b.main.write_bit_double(0.2);
  // The handles 0x50 to 0x55 are numbered in the order they are written. Exchanging two of them
  // would leave the length of the main data unchanged, so only their values can show it.
  b.write_handle(0x51);
  b.write_handle(0x52);
  write_color(b, 0xC3000000u | 2u);
  b.main.write_bit_double(0.3);
  b.write_text("IOQSXZ");
  b.main.write_bit_double(0.4);
  b.write_handle(0x53);
  b.main.write_bit_long(70025);
  write_color(b, 0xC3000000u | 3u);
  b.write_handle(0x54);
  b.main.write_bit_long(70035);
  write_color(b, 0xC3000000u | 4u);
  b.main.write_bit_double(1.5);
  // The end overshoot is stored next to the bend length, while the end length comes much later,
  // behind the arrow position. Grouping the reads by meaning and not by this order would mix them
  // up.
  b.main.write_bit_double(0.5);
  b.write_handle(0x55);
  write_color(b, 0xC3000000u | 5u);
  b.main.write_bit_double(0.25);
  b.main.write_bit_long(70001);
  b.main.write_bit_double(0.75);
  b.main.write_bit_long(70002);
  b.write_text("%<\\AcVar ViewType>%");
  write_color(b, 0xC3000000u | 6u);
  // The background colour is not an index: its top byte 0xC8 has to come back as
  // CadColor::special().
  write_color(b, 0xC8000000u);
  b.write_text("ANSI31");
  b.main.write_bit_double(2.0);
  b.main.write_bit_long(70050);
  // Two neighbouring bits with opposite values, so first_flag and second_flag cannot be exchanged
  // unnoticed.
  b.main.write_bit(true);
  b.main.write_bit(false);
  // The identifier's position and offset, the arrow position and the end length sit here near the
  // end of the record, far from the other identifier, arrow and end fields.
  b.main.write_bit_long(70003);
  b.main.write_bit_double(0.6);
  b.main.write_bit_long(70004);
  b.main.write_bit_double(0.9);
  // The number of hatch angles. The list closes the record, and its values 0.0 and pi/2 come in
  // the short and the full form of a BD.
  b.main.write_bit_long(2);
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(1.5707963267948966);
  const auto style = std::get<SectionViewStyle>(read_whole(b, "AcDbSectionViewStyle"));
  EXPECT_EQ(style.header.description, "Section");
  EXPECT_EQ(style.header.class_version, 301);
  EXPECT_TRUE(style.header.modified);
  EXPECT_EQ(style.class_version, 302);
  EXPECT_EQ(style.flags, 0x10011);
  EXPECT_EQ(style.identifier_style, 0x50u);
  EXPECT_EQ(style.identifier_color, CadColor::index(1));
  EXPECT_EQ(style.identifier_height, 0.2);
  EXPECT_EQ(style.arrow_size, 0.3);
  EXPECT_EQ(style.arrow_extension, 0.4);
  EXPECT_EQ(style.plane_line_weight, 70025);
  EXPECT_EQ(style.plane_color, CadColor::index(3));
  EXPECT_EQ(style.bend_linetype, 0x54u);
  EXPECT_EQ(style.bend_color, CadColor::index(4));
  EXPECT_EQ(style.bend_length, 1.5);
  EXPECT_EQ(style.label_color, CadColor::index(5));
  EXPECT_EQ(style.label_height, 0.25);
  EXPECT_EQ(style.label_attachment, 70001);
  EXPECT_EQ(style.label_offset, 0.75);
  EXPECT_EQ(style.label_pattern, "%<\\AcVar ViewType>%");
  EXPECT_EQ(style.hatch_color, CadColor::index(6));
  EXPECT_EQ(style.hatch_pattern, "ANSI31");
  EXPECT_EQ(style.hatch_scale, 2.0);
  EXPECT_FALSE(style.second_flag);
  EXPECT_EQ(style.identifier_position, 70003);
  EXPECT_EQ(style.identifier_offset, 0.6);
  EXPECT_EQ(style.arrow_start, 0x51u);
  EXPECT_EQ(style.arrow_end, 0x52u);
  EXPECT_EQ(style.arrow_color, CadColor::index(2));
  EXPECT_EQ(style.identifier_exclude, "IOQSXZ");
  EXPECT_EQ(style.plane_linetype, 0x53u);
  EXPECT_EQ(style.bend_line_weight, 70035);
  EXPECT_EQ(style.end_overshoot, 0.5);
  EXPECT_EQ(style.label_style, 0x55u);
  EXPECT_EQ(style.label_alignment, 70002);
  EXPECT_EQ(style.hatch_background, CadColor::special());
  EXPECT_EQ(style.hatch_transparency, 70050);
  EXPECT_TRUE(style.first_flag);
  EXPECT_EQ(style.arrow_position, 70004);
  EXPECT_EQ(style.end_length, 0.9);
  EXPECT_EQ(style.hatch_angles, (std::vector<double>{0.0, 1.5707963267948966}));
}

// Every field of the detail view style after its header, each with its own
// value, so a swapped or dropped field shows.
TEST(ExtendedObjectMembers, DetailViewStyleFieldsInOrder) {
  // BSs past 8 bits and BLs past 16 bits, so a narrower read shows.
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_short(301);
  b.write_text("Detail");
  // False here and true in the section style's test, so between them both values of the shared
  // header's modified bit are checked.
  b.main.write_bit(false);
  b.main.write_bit_short(302);
  b.main.write_bit_long(0x10021);
  b.write_handle(0x60);
  write_color(b, 0xC3000000u | 1u);
  b.main.write_bit_double(0.2);
  // In this style the identifier offset follows the excluded letters directly. The section style
  // has an arrow extension at that place, so the two readers cannot share this stretch.
  b.write_text("IO");
  b.main.write_bit_double(0.3);
  // The identifier placement is one raw byte without a length code. Reading it as a BS would take
  // two bits of it as a code and shift what follows.
  b.main.write_raw_char(7);
  b.write_handle(0x61);
  write_color(b, 0xC3000000u | 2u);
  b.main.write_bit_double(0.4);
  b.write_handle(0x62);
  b.main.write_bit_long(70025);
  write_color(b, 0xC3000000u | 3u);
  b.write_handle(0x63);
  write_color(b, 0xC3000000u | 4u);
  b.main.write_bit_double(0.5);
  b.main.write_bit_long(70001);
  b.main.write_bit_double(0.6);
  b.main.write_bit_long(70002);
  b.write_text("%<\\AcVar ViewType>%");
  // The connection line and the border each store a linetype handle, a BL line weight and a
  // colour, in the same order as the boundary above. Different values in the three groups show
  // when one is read for another.
  b.write_handle(0x64);
  b.main.write_bit_long(70035);
  write_color(b, 0xC3000000u | 5u);
  b.write_handle(0x65);
  b.main.write_bit_long(70050);
  write_color(b, 0xC8000000u);
  // The model edge is a raw byte like the placement, and it is the record's last field.
  b.main.write_raw_char(3);
  const auto style = std::get<DetailViewStyle>(read_whole(b, "DETAILVIEWSTYLE"));
  EXPECT_EQ(style.header.description, "Detail");
  EXPECT_EQ(style.header.class_version, 301);
  EXPECT_FALSE(style.header.modified);
  EXPECT_EQ(style.class_version, 302);
  EXPECT_EQ(style.flags, 0x10021);
  EXPECT_EQ(style.identifier_style, 0x60u);
  EXPECT_EQ(style.identifier_color, CadColor::index(1));
  EXPECT_EQ(style.identifier_height, 0.2);
  EXPECT_EQ(style.identifier_exclude, "IO");
  EXPECT_EQ(style.identifier_offset, 0.3);
  EXPECT_EQ(style.identifier_placement, 7);
  EXPECT_EQ(style.arrow_symbol, 0x61u);
  EXPECT_EQ(style.arrow_color, CadColor::index(2));
  EXPECT_EQ(style.arrow_size, 0.4);
  EXPECT_EQ(style.boundary_linetype, 0x62u);
  EXPECT_EQ(style.boundary_line_weight, 70025);
  EXPECT_EQ(style.boundary_color, CadColor::index(3));
  EXPECT_EQ(style.label_style, 0x63u);
  EXPECT_EQ(style.label_color, CadColor::index(4));
  EXPECT_EQ(style.label_height, 0.5);
  EXPECT_EQ(style.label_attachment, 70001);
  EXPECT_EQ(style.label_offset, 0.6);
  EXPECT_EQ(style.label_alignment, 70002);
  EXPECT_EQ(style.label_pattern, "%<\\AcVar ViewType>%");
  EXPECT_EQ(style.connection_linetype, 0x64u);
  EXPECT_EQ(style.connection_line_weight, 70035);
  EXPECT_EQ(style.connection_color, CadColor::index(5));
  EXPECT_EQ(style.border_linetype, 0x65u);
  EXPECT_EQ(style.border_line_weight, 70050);
  EXPECT_EQ(style.border_color, CadColor::special());
  EXPECT_EQ(style.model_edge, 3);
}

TEST(ExtendedObjectMembers, CoordinationModelDefinition) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_short(301);  // past 8 bits: a BS
  b.write_text("site.nwd");
  // This flag is false and the one after the extents is true, so an exchange of the two would show
  // in the comparison.
  b.main.write_bit(false);
  b.main.write_bd_point(-1.0, -2.0, 0.0);
  b.main.write_bd_point(10.0, 20.0, 5.0);
  b.main.write_bit(true);
  EXPECT_EQ(std::get<NavisworksModelDef>(read_whole(b, "COORDINATION_MODEL_DEFINITION")),
            (NavisworksModelDef{301, "site.nwd", false, {-1.0, -2.0, 0.0}, {10.0, 20.0, 5.0}, true}));
}

TEST(ExtendedObjectMembers, SmallViewRepresentationMembers) {
  // Every BL past 16 bits and every BS past 8 bits, so a narrower read shows.
  EntityRecordBuilder standard(DwgVersion::AC1032);
  // Gives 70010, 70020 and so on up to 70060, which are six different words past 16 bits.
  for (std::int32_t v = 1; v <= 6; ++v) standard.main.write_bit_long(70000 + v * 10);
  EXPECT_EQ(std::get<ViewRepStandard>(read_whole(standard, "ACDBVIEWREPSTANDARD")).words,
            (std::array<std::int32_t, 6>{70010, 70020, 70030, 70040, 70050, 70060}));

  EntityRecordBuilder manager(DwgVersion::AC1032);
  manager.main.write_bit(true);
  manager.write_handle(0x40);
  manager.main.write_bit_long(70003);
  EXPECT_EQ(std::get<ViewRepSourceMgr>(read_whole(manager, "ACDBVIEWREPSOURCEMGR")),
            (ViewRepSourceMgr{true, 0x40, 70003}));

  EntityRecordBuilder orientation(DwgVersion::AC1032);
  // Three points in a row without a count. They are the unit axes, so a shift by one coordinate
  // would change the third vector.
  orientation.main.write_bd_point(1.0, 0.0, 0.0);
  orientation.main.write_bd_point(0.0, 1.0, 0.0);
  orientation.main.write_bd_point(0.0, 0.0, 1.0);
  EXPECT_EQ(std::get<ViewRepOrientation>(read_whole(orientation, "ACDBVIEWREPORIENTATION")).vectors[2],
            (Vector3{0.0, 0.0, 1.0}));

  EntityRecordBuilder section(DwgVersion::AC1032);
  section.main.write_bit_long(70001);
  section.main.write_bit_double(0.5);
  section.main.write_bit_long(70002);
  section.main.write_bit_long(70003);
  EXPECT_EQ(std::get<ViewRepSectionDefinition>(read_whole(section, "ACDBVIEWREPSECTIONDEFINITION")),
            (ViewRepSectionDefinition{70001, 0.5, 70002, 70003}));

  // 300 handles: the count is a BL past 8 bits.
  EntityRecordBuilder selection(DwgVersion::AC1032);
  // The first word belongs to the set itself, and the count of handles comes second. Taking them
  // in the other order would turn 70001 into the list's length.
  selection.main.write_bit_long(70001);
  selection.main.write_bit_long(300);
  std::vector<std::uint64_t> selected;
  for (std::uint64_t h = 0; h < 300; ++h) selected.push_back(0x400 + h);
  for (std::uint64_t h : selected) selection.write_handle(h);
  EXPECT_EQ(std::get<SyModelSpaceViewSelSet>(read_whole(selection, "ACDBSYMODELSPACEVIEWSELSET")),
            (SyModelSpaceViewSelSet{70001, selected}));

  // The model-space source: its own handle lies in the main stream.
  EntityRecordBuilder source(DwgVersion::AC1032);
  source.main.write_bit(true);
  for (std::int32_t v = 1; v <= 6; ++v) source.main.write_bit_long(70000 + v);
  // The index is a multiple of 5 at 0, 5, 10 and 15, so these sixteen doubles form a 4x4 identity
  // matrix.
  for (int i = 0; i < 16; ++i) source.main.write_bit_double(i % 5 == 0 ? 1.0 : 0.0);
  source.main.write_bit_long(70007);
  source.main.write_bit_long(70008);
  // Written through `source.main`, unlike the other handles of this record, which go through the
  // builder. Reading it from where the others are would return 0x43 as the own handle and leave
  // these bits to be taken for the next BL.
  source.main.write_handle_reference(3, 0x4A);
  // The fixed part of a source: a BL, two BSs and eight raw bytes. The head of a view
  // representation contains the same sequence.
  source.main.write_bit_long(70009);
  source.main.write_bit_short(310);
  source.main.write_bit_short(311);
  for (std::uint8_t byte = 1; byte <= 8; ++byte) source.main.write_raw_char(byte);
  source.write_handle(0x43);
  source.write_handle(0x44);
  source.main.write_bit_long(70012);
  source.main.write_bit_long(70013);
  source.write_handle(0x45);
  const auto model = std::get<ViewRepModelSpaceSource>(read_whole(source, "ACDBVIEWREPMODELSPACESOURCE"));
  EXPECT_TRUE(model.flag);
  EXPECT_EQ(model.words, (std::array<std::int32_t, 6>{70001, 70002, 70003, 70004, 70005, 70006}));
  EXPECT_EQ(model.words[5], 70006);
  EXPECT_EQ(model.transform[15], 1.0);
  EXPECT_EQ(model.words2, (std::array<std::int32_t, 2>{70007, 70008}));
  EXPECT_EQ(model.own_handle, 0x4Au);
  EXPECT_EQ(model.source.word90, 70009);
  EXPECT_EQ(model.source.words70, (std::array<std::int16_t, 2>{310, 311}));
  EXPECT_EQ(model.source.bytes[7], 8u);
  EXPECT_EQ(model.handles, (std::array<std::uint64_t, 2>{0x43, 0x44}));
  EXPECT_EQ(model.words3, (std::array<std::int32_t, 2>{70012, 70013}));
  EXPECT_EQ(model.handle350, 0x45u);
}

TEST(ExtendedObjectMembers, DevicePropertiesAndSubentityManager) {
  // BLs past 16 bits, the BS past 8 bits.
  EntityRecordBuilder device(DwgVersion::AC1027);
  device.main.write_bit_long(70001);
  device.main.write_bit_short(370);
  device.main.write_bit_long(70091);
  // A BLL holds seven bytes at most.
  for (std::uint64_t v : {0ull, 0x1234ull, 0x11223344556677ull}) device.main.write_bit_long_long(v);
  // Follows the three length-prefixed 64-bit values and precedes two doubles. The values before it
  // need zero, two and seven bytes, so a wrong length for one of them would spoil this word.
  device.main.write_bit_long(70092);
  device.main.write_bit_double(40.0);
  device.main.write_bit_double(41.0);
  EXPECT_EQ(std::get<TvDeviceProperties>(read_whole(device, "TVDEVICEPROPERTIES")),
            (TvDeviceProperties{70001, 370, 70091, {0, 0x1234, 0x11223344556677}, 70092, {40.0, 41.0}}));

  // Words past 16 bits; a first list of 300 values, so its BL count is past
  // 8 bits too.
  EntityRecordBuilder manager(DwgVersion::AC1018);
  // Five fixed words come first, then two lists, each with a count of its own. The second list has
  // a single value, so confusing the two counts would change both sizes.
  for (std::int32_t v = 1; v <= 5; ++v) manager.main.write_bit_long(70000 + v);
  manager.main.write_bit_long(300);
  std::vector<std::int32_t> first;
  for (std::int32_t v = 0; v < 300; ++v) first.push_back(70100 + v);
  for (std::int32_t v : first) manager.main.write_bit_long(v);
  manager.main.write_bit_long(1);
  manager.main.write_bit_long(70008);
  EXPECT_EQ(std::get<PersSubentMgr>(read_whole(manager, "AcDbPersSubentManager")),
            (PersSubentMgr{{70001, 70002, 70003, 70004, 70005}, first, {70008}}));
}

// The words of the head past 16 bits (BLs) or past 8 bits (BSs), each its
// own value; check_view_rep_head checks them.
void write_view_rep_head(EntityRecordBuilder& b) {
  // Writes the fields in front of the item list in a view representation. The tests that need a
  // complete record call this first and continue with the item count, so the last line here must
  // stay the head's last field.
  for (int i = 0; i < 5; ++i) b.main.write_bit_long(70000 + i);
  b.write_text("first");
  b.main.write_bit_long(70005);
  b.main.write_bit_long(70006);
  b.write_text("second");
  b.main.write_bit_long_long(5);
  b.main.write_bit(true);
  b.main.write_bit_long(70007);
  b.main.write_bit_long_long(6);
  // The embedded source part starts here: this word, two BSs and the eight bytes 0 to 7. The
  // single byte 9 behind it is a separate field, and its value shows that the eight bytes ended in
  // time.
  b.main.write_bit_long(70008);
  b.main.write_bit_short(302);
  b.main.write_bit_short(303);
  for (int i = 0; i < 8; ++i) b.main.write_raw_char(static_cast<std::uint8_t>(i));
  b.main.write_raw_char(9);
  // Each element equals its index. 0.0 and 1.0 use the short codes of a BD and the rest are stored
  // in full, so both widths occur in the matrix.
  for (int i = 0; i < 16; ++i) b.main.write_bit_double(i);
  b.main.write_bit_long(70009);
  b.main.write_bit_long_long(7);
  b.main.write_bit_long(70010);
  b.main.write_bit_long(70011);
}

void check_view_rep_head(const ViewRep& rep) {
  EXPECT_EQ(rep.words, (std::array<std::int32_t, 5>{70000, 70001, 70002, 70003, 70004}));
  EXPECT_EQ(rep.first_name, "first");
  EXPECT_EQ(rep.words2, (std::array<std::int32_t, 2>{70005, 70006}));
  EXPECT_EQ(rep.value1, 5u);
  EXPECT_TRUE(rep.flag1);
  EXPECT_EQ(rep.word3, 70007);
  EXPECT_EQ(rep.source, (ViewRepSourceFixedPart{70008, {302, 303}, {0, 1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_EQ(rep.byte, 9u);
  EXPECT_EQ(rep.transform[1], 1.0);
  EXPECT_EQ(rep.word4, 70009);
  EXPECT_EQ(rep.value3, 7u);
  EXPECT_EQ(rep.words5, (std::array<std::int32_t, 2>{70010, 70011}));
}

// A named handle list stores one handle more than its BS count: a count of 0
// reads one handle, and so does a refused count (-1), which reads as 0.
TEST(ExtendedObjectMembers, ViewRepItemsNamedListsAndOptionalParts) {
  // Both stored counts come with the same single handle in the record, so the fields behind the
  // list line up in either pass.
  for (const std::int16_t stored : {std::int16_t{0}, std::int16_t{-1}}) {
    SCOPED_TRACE(stored);
    EntityRecordBuilder b(DwgVersion::AC1032);
    write_view_rep_head(b);
    // A kind past 16 bits is another kind without geometry.
    b.main.write_bit_long(3);
    // Kind 19 is a segment and brings two points. Kinds 12 and 70012 bring no geometry and leave
    // the item's variant at monostate. The number goes in unchanged, so an unfamiliar kind is kept
    // and is not an error.
    for (const std::int32_t kind : {12, 19, 70012}) {
      b.main.write_bit_long(70001);
      b.main.write_bit_long(70002);
      b.main.write_bit_long(1);
      b.write_handle(0x70);
      b.main.write_bit(true);
      b.main.write_bit_long(70003);
      b.main.write_bit(false);
      b.main.write_bit_long(kind);
      if (kind == 19) {
        b.main.write_bd_point(1.0, 0.0, 0.0);
        b.main.write_bd_point(2.0, 0.0, 0.0);
      }
      // The final flag comes behind the geometry. Reading too much or too little for a kind moves
      // this bit and then the items that follow.
      b.main.write_bit(true);
    }
    for (int i = 0; i < 7; ++i) b.write_handle(0x80 + i);
    b.main.write_2rd(1.0, 2.0);
    b.main.write_bit_double(3.0);
    b.write_handle(0x90);
    b.main.write_bit(false);
    b.main.write_bit_short(304);
    b.write_handle(0x91);
    b.write_handle(0x92);
    b.main.write_bit_long(1);
    b.write_text("list");
    b.main.write_bit_short(stored);  // one handle follows
    b.write_handle(0x93);
    // The word works as a yes or no: 5 leads to a handle here, and the arc and spline test uses 0
    // for none.
    b.main.write_bit_long(5);  // presence word: a handle follows
    b.write_handle(0x94);
    b.main.write_bit(true);
    b.write_handle(0x95);
    for (int i = 0; i < 2; ++i) b.main.write_bit_long(70020 + i);
    b.main.write_bit_long_long(8);
    for (int i = 0; i < 2; ++i) b.main.write_bit_long(70022 + i);
    b.main.write_bit_long_long(9);
    // A bit, unlike the presence word above, tells whether the optional block is stored. When it
    // is false, the record's last handle is next.
    b.main.write_bit(false);  // no optional block: the last handle follows
    b.write_handle(0x96);
    MergedReader r;
    const auto out = read_extended_object(b, "AcDbViewRep", &r);
    const ViewRep& rep = std::get<ViewRep>(*out);
    ASSERT_EQ(rep.named_handles.size(), 1u);
    EXPECT_EQ(rep.named_handles[0].handles, std::vector<std::uint64_t>{0x93});
    // The refused count leaves its message in the reader, so the check for an empty error below
    // cannot apply. This pass ends after showing that the list still has its one handle.
    if (stored < 0) {
      EXPECT_NE(error_of(r).find("Invalid DWG array count -1"), std::string::npos) << error_of(r);
      continue;
    }
    EXPECT_EQ(error_of(r), "");
    check_view_rep_head(rep);
    EXPECT_EQ(rep.second_name, "second");
    EXPECT_EQ(rep.value2, 6u);
    EXPECT_EQ(rep.source.bytes[7], 7u);
    EXPECT_EQ(rep.transform[15], 15.0);
    ASSERT_EQ(rep.items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rep.items[0].geometry));
    EXPECT_TRUE(rep.items[0].final_flag);
    EXPECT_EQ(rep.items[0].words, (std::array<std::int32_t, 2>{70001, 70002}));
    EXPECT_EQ(rep.items[0].pairs, (std::vector<ViewRepHandleFlag>{{0x70, true}}));
    EXPECT_EQ(rep.items[0].word, 70003);
    EXPECT_FALSE(rep.items[0].flag);
    EXPECT_EQ(rep.items[2].geometry_kind, 70012);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rep.items[2].geometry));
    EXPECT_TRUE(rep.items[2].final_flag);
    EXPECT_EQ(rep.point, (std::array<double, 2>{1.0, 2.0}));
    EXPECT_EQ(rep.real, 3.0);
    EXPECT_EQ(rep.handle340, 0x90u);
    EXPECT_FALSE(rep.flag2);
    EXPECT_EQ(rep.word70, 304);
    EXPECT_EQ(rep.handles2, (std::array<std::uint64_t, 2>{0x91, 0x92}));
    EXPECT_EQ(rep.named_handles[0].name, "list");
    EXPECT_TRUE(rep.flag3);
    EXPECT_EQ(rep.handle330, 0x95u);
    EXPECT_EQ(rep.words6, (std::array<std::int32_t, 2>{70020, 70021}));
    EXPECT_EQ(rep.value4, 8u);
    EXPECT_EQ(rep.words7, (std::array<std::int32_t, 2>{70022, 70023}));
    EXPECT_EQ(rep.value5, 9u);
    // The middle item is the kind 19 one, and its second point must come back as the segment's
    // end.
    EXPECT_EQ(std::get<ViewRepSegment>(rep.items[1].geometry).points[1], (Vector3{2.0, 0.0, 0.0}));
    EXPECT_EQ(rep.handles[6], 0x86u);
    EXPECT_EQ(rep.optional_handle, std::optional<std::uint64_t>(0x94));
    EXPECT_EQ(rep.block, std::nullopt);
    EXPECT_EQ(rep.last_handle, 0x96u);
  }
}

// A named handle group whose count the record's bits admit only through
// padding in the main data: the handle that is there is read, and no storage
// is reserved for the thousands that are not.
TEST(ExtendedObjectMembers, ViewRepNamedHandleCountBeyondTheHandlesReservesLittle) {
  // Read as a count of 30000, this announces 30001 handles, because a named list stores one more
  // than its count.
  constexpr std::int16_t kStored = 30000;
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_view_rep_head(b);
  b.main.write_bit_long(0);  // no items
  for (int i = 0; i < 7; ++i) b.write_handle(0x80 + i);
  b.main.write_2rd(1.0, 2.0);
  b.main.write_bit_double(3.0);
  b.write_handle(0x90);
  b.main.write_bit(false);
  b.main.write_bit_short(4);
  b.write_handle(0x91);
  b.write_handle(0x92);
  b.main.write_bit_long(1);
  b.write_text("list");
  b.main.write_bit_short(kStored);
  b.write_handle(0x93);
  // 30000 / 8 + 100 = 3850 zero bytes, or 30800 bits. That is more than one bit for each announced
  // handle, so a check of the count against the bits left in the record lets it pass. It is the
  // handles themselves that run out.
  b.main.write_raw_bytes(std::vector<std::uint8_t>(kStored / 8 + 100, 0));
  MergedReader r;
  const auto out = read_extended_object(b, "AcDbViewRep", &r);
  const ViewRep& rep = std::get<ViewRep>(*out);
  EXPECT_FALSE(error_of(r).empty());
  ASSERT_EQ(rep.named_handles.size(), 1u);
  const std::vector<std::uint64_t>& handles = rep.named_handles[0].handles;
  ASSERT_GE(handles.size(), 1u);
  // The one real handle, and at most one more entry from the read that fails. The loop has to end
  // on the error and not run on to the announced number.
  EXPECT_LE(handles.size(), 2u);
  EXPECT_EQ(handles[0], 0x93u);
  // Reserving by the announced count would need room for 30001 entries. The bound leaves space for
  // ordinary growth but not for a reservation taken from the record's own number.
  EXPECT_LE(handles.capacity(), 1024u);
}

// Arc and spline items, a presence word of 0 (no optional handle) and the
// optional block, read to the record's last bit.
TEST(ExtendedObjectMembers, ViewRepArcSplineAndOptionalBlock) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_view_rep_head(b);
  b.main.write_bit_long(2);
  for (const std::int32_t kind : {11, 42}) {
    b.main.write_bit_long(1);
    b.main.write_bit_long(2);
    // With no pairs, the item's next word follows the count directly. The items in the previous
    // tests have one pair each.
    b.main.write_bit_long(0);  // no pairs
    b.main.write_bit_long(3);
    b.main.write_bit(false);
    b.main.write_bit_long(kind);
    // Kind 11 is an arc: three points and then four doubles, 0, 0.5, 1 and 1.5, without counts.
    // Kind 42 is a spline, with two bits, a BS, a double and three counted lists.
    if (kind == 11) {
      for (int i = 0; i < 3; ++i) b.main.write_bd_point(static_cast<double>(i), 0.0, 0.0);
      for (int i = 0; i < 4; ++i) b.main.write_bit_double(0.5 * i);
    } else {
      b.main.write_bit(true);
      b.main.write_bit(false);
      b.main.write_bit_short(303);  // past 8 bits: a BS
      b.main.write_bit_double(0.25);
      // Two doubles, one double and one point, each list after its count and two words.
      for (int list = 0; list < 3; ++list) {
        // The count comes first and the list's two words stand between it and the values. Taking
        // the values straight after the count would read 70007 as part of a double.
        b.main.write_bit_long(list == 0 ? 2 : 1);
        b.main.write_bit_long(70007);
        b.main.write_bit_long(70008);
        if (list == 0) {
          b.main.write_bit_double(1.0);
          b.main.write_bit_double(2.0);
        } else if (list == 1) {
          b.main.write_bit_double(4.0);
        } else {
          b.main.write_bd_point(5.0, 6.0, 7.0);
        }
      }
    }
    b.main.write_bit(true);
  }
  for (int i = 0; i < 7; ++i) b.write_handle(0x80 + i);
  b.main.write_2rd(1.0, 2.0);
  b.main.write_bit_double(3.0);
  b.write_handle(0x90);
  b.main.write_bit(false);
  b.main.write_bit_short(4);
  b.write_handle(0x91);
  b.write_handle(0x92);
  b.main.write_bit_long(0);  // no named lists
  // Zero means that no handle is stored, so the bit behind it comes next and the optional handle
  // stays nullopt.
  b.main.write_bit_long(0);  // presence word 0: no handle
  b.main.write_bit(true);
  b.write_handle(0x95);
  for (int i = 0; i < 2; ++i) b.main.write_bit_long(i);
  b.main.write_bit_long_long(8);
  for (int i = 0; i < 2; ++i) b.main.write_bit_long(i);
  b.main.write_bit_long_long(9);
  // Brings in the block: a text, a word and a counted list of entries, each made of two bytes and
  // a handle.
  b.main.write_bit(true);  // the optional block
  b.write_text("block");
  b.main.write_bit_long(70006);
  b.main.write_bit_long(1);
  b.main.write_raw_char(2);
  b.main.write_raw_char(3);
  // Belongs to the block's entry, and the handle after it is the record's last one. A reader that
  // skipped the block would report 0x97 as last_handle.
  b.write_handle(0x97);
  b.write_handle(0x96);
  // read_whole also checks that the main data ends where the reader stops, so the lists and the
  // optional block must be consumed to the bit.
  const ViewRep rep = std::get<ViewRep>(read_whole(b, "ACDBVIEWREP"));
  check_view_rep_head(rep);
  ASSERT_EQ(rep.items.size(), 2u);
  const auto& arc = std::get<ViewRepArc>(rep.items[0].geometry);
  EXPECT_EQ(arc.points[2], (Vector3{2.0, 0.0, 0.0}));
  EXPECT_EQ(arc.reals[3], 1.5);
  const auto& spline = std::get<ViewRepSpline>(rep.items[1].geometry);
  EXPECT_EQ(spline.word, 303);
  EXPECT_EQ(spline.flags, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(spline.real, 0.25);
  EXPECT_EQ(spline.list_words[0], (std::array<std::int32_t, 2>{70007, 70008}));
  EXPECT_EQ(spline.first, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(spline.second, (std::vector<double>{4.0}));
  EXPECT_EQ(spline.points, (std::vector<Vector3>{{5.0, 6.0, 7.0}}));
  EXPECT_EQ(spline.list_words[2], (std::array<std::int32_t, 2>{70007, 70008}));
  EXPECT_TRUE(rep.items[1].final_flag);
  EXPECT_EQ(rep.optional_handle, std::nullopt);
  EXPECT_TRUE(rep.flag3);
  ASSERT_TRUE(rep.block.has_value());
  EXPECT_EQ(rep.block->text, "block");
  EXPECT_EQ(rep.block->word, 70006);
  EXPECT_EQ(rep.block->entries, (std::vector<ViewRepBlockEntry>{{2, 3, 0x97}}));
  EXPECT_EQ(rep.last_handle, 0x96u);
}

// A record cut off behind its first field. The caller still gets the member, with the class
// version that was there, and learns of the missing data from the reader's error text. Callers
// must look at that error and not take a filled optional for a complete read.
TEST(ExtendedObjectMembers, TruncatedRecordStillGivesItsMember) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_long(1);
  MergedReader r;
  const auto out = read_extended_object(b, "RENDERENTRY", &r);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(std::get<RenderEntry>(*out).class_version, 1);
  EXPECT_FALSE(error_of(r).empty());
}

}  // namespace
}  // namespace kestrand
