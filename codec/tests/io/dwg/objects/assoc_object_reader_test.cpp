// Associative-framework objects built with the bit writer: class-name
// dispatch, the base parts, typed values, constraint groups and their node
// bodies, geometry dependencies, dimension associations, managers, action
// bodies, edge parameters, truncated records.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "objects/assoc_records.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_readers_p.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Runs one record through the class-name entry point and hands back the optional unchanged, so a
// test can tell an unknown class from a record with partial data. The builder makes a new reader
// on each call, which lets one builder be read several times, as the array parameter test does
// under two names.
std::optional<AssocRecord> read(const EntityRecordBuilder& b, std::string_view name, MergedReader* keep = nullptr) {
  MergedReader r = b.reader();
  std::optional<AssocRecord> out;
  DwgObjectReader::read_assoc_object(out, r, name, b.version_class(), b.version);
  // The move comes after the read, so the caller's reader stands where the record ended and still
  // carries its error text. Tests rely on both when they read a marker or call error_of. A caller
  // that passes the same reader to several reads sees the state of the latest one.
  if (keep) *keep = std::move(r);
  return out;
}

// Writes the action part that networks, variables and constraint groups begin with. The fields are
// class version, status 3, network handle 0x10, body handle 0x11, action index 4, highest
// dependency index 5 and one owned dependency on 0x12. small_action further down holds the same
// values, so a change here must be repeated there.
void write_action(EntityRecordBuilder& b, std::int16_t class_version) {
  b.main.write_bit_short(class_version);
  b.main.write_bit_long(3);
  b.write_handle(0x10);
  b.write_handle(0x11);
  b.main.write_bit_long(4);
  b.main.write_bit_long(5);
  b.main.write_bit_long(1);  // one owned dependency
  b.main.write_bit(true);
  b.write_handle(0x12);
  // From class version 2 the part has a tail of two lists, each a short followed by a count. Both
  // counts are zero here, so versions 1 and 2 give the same record apart from the version number,
  // and the tail can be tested by its length alone.
  if (class_version >= 2) {
    b.main.write_bit_short(0);
    b.main.write_bit_long(0);
    b.main.write_bit_short(0);
    b.main.write_bit_long(0);
  }
}

// Writes the part shared by the edge, face, vertex, view and ASM body parameters: class version,
// name "p", an integer 2, the dependency handle 0x20 and a closing integer 3. The caller appends
// the fields of its own class directly afterwards, so this helper must end exactly where the part
// ends.
void write_single_dependency_param(EntityRecordBuilder& b) {
  b.main.write_bit_short(1);
  // The integer between version and name exists only from AC1027. Writing it for an older release
  // would shift the following main-stream fields, so the gate has to match the reader's. The edge
  // tests look for this 9 in extra_integer.
  if (version_at_least(b.version, DwgVersion::AC1027)) b.main.write_bit_long(9);
  b.write_text("p");
  b.main.write_bit_long(2);
  b.write_handle(0x20);
  b.main.write_bit_long(3);
}

// The numbers are positions of alternatives in the record's variant, so moving an alternative in
// that type changes them even when dispatch still works. The names cover the forms with and
// without the AcDb prefix and both mixed and upper case, which the reader has to treat alike.
TEST(AssocObjectReader, ClassNamesAndTheirMembers) {
  const std::pair<const char*, std::size_t> known[] = {
      {"AcDbAssocNetwork", 6},        {"ASSOCACTION", 5},
      {"AcDbAssoc2dConstraintGroup", 10}, {"ASSOCALIGNEDIMACTIONBODY", 7},
      {"ACDBCENTERLINEACTIONBODY", 32}, {"AcDbCenterMarkActionBody", 32},
      {"ACDBDIMASSOC", 25},           {"AcDbPersSubentManager", 26},
      {"ASSOCPERSSUBENTMANAGER", 8},  {"ASSOCARRAYPOLARPARAMETERS", 22},
      {"ASSOCVIEWBORDERACTIONPARAM", 28}, {"ASSOCEDGEFILLETACTIONBODY", 4},
      // The longest accepted name (33 characters) and a 31-character one.
      {"ASSOCRESTOREENTITYSTATEACTIONBODY", 7}, {"AcDbAssoc3PointAngularDimActionBody", 7},
  };
  for (const auto& [name, index] : known) {
    EntityRecordBuilder b(DwgVersion::AC1032);
    // Nothing was written to this builder, so the name alone must select the alternative. A known
    // class with no data still yields a record; error text is not looked at here because the
    // subject is dispatch.
    const auto out = read(b, name);
    ASSERT_TRUE(out.has_value()) << name;
    EXPECT_EQ(out->value.index(), index) << name;
  }
  // Near misses that must be refused: a wrong last letter, the bare prefix, a body name without a
  // kind, an unknown suffix behind a valid prefix, and a valid name with one letter too many. A
  // prefix or length match alone would let some of these through.
  for (const char* name : {"ASSOCVARIABLX", "ASSOC", "", "ASSOCACTIONBODY", "ACDBASSOCFOO", "DIMASSOCS"}) {
    EntityRecordBuilder b(DwgVersion::AC1032);
    // A value is written so that the position check below means something. If the reader consumed
    // any bits before deciding that the name is unknown, the position would no longer be 0.
    b.main.write_bit_long(7);
    MergedReader r;
    EXPECT_FALSE(read(b, name, &r).has_value()) << name;
    EXPECT_EQ(r.main().bit_position(), 0) << name;
    EXPECT_EQ(error_of(r), "");
  }
}

// Every accepted canonical name, its variant and, for the surface and
// dimension-style bodies, the kind number its payload carries.
TEST(AssocObjectReader, EveryClassNameReachesItsVariantAndKind) {
  // One row of the dispatch table. The variant number is the alternative's index, and the kind is
  // compared only when the record turns out to be a surface body or an annotation body.
  struct Case {
    const char* name;
    std::size_t variant;
    int kind;  // -1: the variant has no kind
  };
  // Several names share one alternative and differ by kind alone. The rows with variant 4 run
  // through kinds 0 to 13 once each, and those with variant 7 through 0 to 5, so two swapped kinds
  // in the reader's table show up here although the variant index would still be right.
  const Case cases[] = {
      {"DIMASSOC", 25, -1},
      {"ASSOCACTION", 5, -1},
      {"ASSOCNETWORK", 6, -1},
      {"PERSUBENTMGR", 26, -1},
      {"ASSOCVARIABLE", 11, -1},
      {"ASSOCDEPENDENCY", 1, -1},
      {"ASSOCACTIONPARAM", 12, -1},
      {"ASSOCGEOMDEPENDENCY", 3, -1},
      {"ASSOCVALUEDEPENDENCY", 2, -1},
      {"ASSOCEDGEACTIONPARAM", 9, -1},
      {"ASSOCPATHACTIONPARAM", 17, -1},
      {"ASSOCFACEACTIONPARAM", 19, -1},
      {"ASSOCARRAYACTIONBODY", 23, -1},
      {"ASSOCMLEADERACTIONBODY", 7, 1},
      {"ASSOCPERSSUBENTMANAGER", 8, -1},
      {"ASSOC2DCONSTRAINTGROUP", 10, -1},
      {"ASSOCOBJECTACTIONPARAM", 16, -1},
      {"ASSOCDIMDEPENDENCYBODY", 18, -1},
      {"ASSOCVERTEXACTIONPARAM", 20, -1},
      {"ASSOCVIEWREPACTIONBODY", 27, -1},
      {"ASSOCASMBODYACTIONPARAM", 21, -1},
      {"ASSOCVIEWREPACTIONPARAM", 28, -1},
      {"ASSOCCOMPOUNDACTIONPARAM", 13, -1},
      {"ASSOCPOINTREFACTIONPARAM", 15, -1},
      {"ASSOCARRAYPATHPARAMETERS", 22, -1},
      {"ACDBCENTERMARKACTIONBODY", 32, -1},
      {"ACDBCENTERLINEACTIONBODY", 32, -1},
      {"ASSOCVIEWREPHATCHMANAGER", 29, -1},
      {"ASSOCEDGEFILLETACTIONBODY", 4, 13},
      {"ASSOCALIGNEDDIMACTIONBODY", 7, 2},
      {"ASSOCROTATEDDIMACTIONBODY", 7, 5},
      {"ASSOCARRAYPOLARPARAMETERS", 22, -1},
      {"ASSOCVIEWSTYLEACTIONPARAM", 28, -1},
      {"ASSOCVIEWLABELACTIONPARAM", 31, -1},
      {"ASSOCTRIMSURFACEACTIONBODY", 4, 7},
      {"ASSOCEDGECHAMFERACTIONBODY", 4, 12},
      {"ASSOCORDINATEDIMACTIONBODY", 7, 4},
      {"ASSOCARRAYMODIFYPARAMETERS", 22, -1},
      {"ASSOCARRAYMODIFYACTIONBODY", 24, -1},
      {"ASSOCVIEWSYMBOLACTIONPARAM", 28, -1},
      {"ASSOCVIEWBORDERACTIONPARAM", 28, -1},
      {"ASSOCPLANESURFACEACTIONBODY", 4, 0},
      {"ASSOCBLENDSURFACEACTIONBODY", 4, 8},
      {"ASSOCPATCHSURFACEACTIONBODY", 4, 9},
      {"ASSOCSWEPTSURFACEACTIONBODY", 4, 11},
      {"ASSOCEXTENDSURFACEACTIONBODY", 4, 1},
      {"ASSOCLOFTEDSURFACEACTIONBODY", 4, 3},
      {"ASSOCOFFSETSURFACEACTIONBODY", 4, 5},
      {"ASSOCFILLETSURFACEACTIONBODY", 4, 10},
      {"ASSOCVIEWREPHATCHACTIONPARAM", 30, -1},
      {"ASSOCNETWORKSURFACEACTIONBODY", 4, 4},
      {"ASSOCOSNAPPOINTREFACTIONPARAM", 14, -1},
      {"ASSOCEXTRUDEDSURFACEACTIONBODY", 4, 2},
      {"ASSOCREVOLVEDSURFACEACTIONBODY", 4, 6},
      {"ASSOC3POINTANGULARDIMACTIONBODY", 7, 3},
      {"ASSOCARRAYRECTANGULARPARAMETERS", 22, -1},
      {"ASSOCRESTOREENTITYSTATEACTIONBODY", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1032);
    const auto out = read(b, c.name);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->value.index(), c.variant);
    // The pointer form of get yields null for other alternatives, so rows with kind -1 skip the
    // comparison. The variant index has already been checked above, which means a surface or
    // annotation row cannot slip past unnoticed by holding the wrong type.
    if (const auto* surface = std::get_if<AssocSurfaceActionBody>(&out->value)) {
      EXPECT_EQ(surface->kind, c.kind);
    }
    if (const auto* dim = std::get_if<AssocAnnotationBody>(&out->value)) {
      EXPECT_EQ(dim->kind, c.kind);
    }
  }
}

// At version 1 the marker follows the dependency directly; at version 2 four empty tail fields lie
// between. A reader that took the tail for version 1 would use the marker's bits as the first
// short, and one that skipped it for version 2 would return the tail's zero instead of 77.
TEST(AssocObjectReader, ActionOfClassVersionOneEndsAfterItsDependencies) {
  for (const std::int16_t class_version : {1, 2}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_action(b, class_version);
    // The value 77 serves as an end marker here and in many later tests. It is written straight
    // after the last field of the record, so reading it back proves that the reader stopped on the
    // right bit, which comparing the fields alone cannot show.
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCACTION", &r);
    const auto& action = std::get<AssocActionData>(out->value);
    EXPECT_EQ(action.class_version, class_version);
    EXPECT_EQ(action.owning_network, 0x10u);
    ASSERT_EQ(action.dependencies.size(), 1u);
    EXPECT_EQ(action.dependencies[0], (AssocActionLink{0x12, true}));
    EXPECT_TRUE(action.owned_parameters.empty());
    EXPECT_TRUE(action.value_parameters.empty());
    EXPECT_EQ(r.read_bit_short(), 77) << class_version;
    EXPECT_EQ(error_of(r), "");
  }
}

// The name is optional in the record type, and the stored bit decides whether it is set, not the
// text's content. With the bit set the optional must be engaged; with the bit clear it must be
// empty and the reader must go straight to the three handles.
TEST(AssocObjectReader, DependencyNameOnlyWhenItsBitIsSet) {
  for (const bool named : {false, true}) {
    EntityRecordBuilder b(DwgVersion::AC1021);
    b.main.write_bit_short(2);
    b.main.write_bit_long(1);
    // The flags alternate so that a reversed or shifted order is visible: true, false, true, false
    // read backwards would give false first. The integer and handle that follow would also move if
    // a flag were skipped.
    for (bool f : {true, false, true, false}) b.main.write_bit(f);
    b.main.write_bit_long(6);
    b.write_handle(0x30);
    b.main.write_bit(named);
    if (named) b.write_text("");
    for (std::uint64_t h : {0x31u, 0x32u, 0x33u}) b.write_handle(h);
    b.main.write_bit_long(8);
    MergedReader r;
    const auto out = read(b, "AcDbAssocDependency", &r);
    const auto& dependency = std::get<AssocDependencyData>(out->value);
    EXPECT_EQ(dependency.name, named ? std::optional<std::string>("") : std::nullopt);
    EXPECT_EQ(dependency.flags, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(dependency.handles[2], 0x33u);
    EXPECT_EQ(dependency.last, 8);
    EXPECT_EQ(error_of(r), "");
  }
}

// One typed value: the write function emits the group code and whatever value belongs to it, and
// expected is the code and value that the record should keep. The name becomes part of the
// generated test's name, so it must be unique and consist of letters, digits or underscores.
struct TypedValueCase {
  const char* name;
  std::function<void(EntityRecordBuilder&)> write;
  AssocTypedValue expected;
};

class AssocTypedValues : public ::testing::TestWithParam<TypedValueCase> {};

// Through ASSOCVALUEDEPENDENCY: dependency part, BL, T, then the value.
TEST_P(AssocTypedValues, ReadByGroupCode) {
  // The fields up to the text "v" are the fixed start of a value dependency, with mostly zero
  // content. They put the typed value in the middle of a record, between a text and the marker, so
  // a value read at the wrong width spoils what follows.
  const TypedValueCase& c = GetParam();
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_short(1);
  b.main.write_bit_long(0);
  for (int i = 0; i < 4; ++i) b.main.write_bit(false);
  b.main.write_bit_long(0);
  b.write_handle(0);
  b.main.write_bit(false);
  for (int i = 0; i < 3; ++i) b.write_handle(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.write_text("v");
  c.write(b);
  // For codes that carry no value the marker comes right after the code. Reading 77 here therefore
  // checks that such codes consume nothing more, which the comparison with an empty value cannot
  // show by itself.
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read(b, "ASSOCVALUEDEPENDENCY", &r);
  const auto& dependency = std::get<AssocValueDependency>(out->value);
  EXPECT_EQ(dependency.value_name, "v");
  EXPECT_EQ(dependency.value, c.expected);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(error_of(r), "");
}

// The parameter takes the value member's own type, so the argument's C++ type picks the
// alternative. That is why the table spells out fixed-width integers: variant comparison looks at
// the alternative first, and the number 9 stored as a short would differ from 9 stored as a byte.
AssocTypedValue typed(std::int16_t code, decltype(AssocTypedValue::value) value) { return {code, std::move(value)}; }

// Two kinds of code have no value, and they differ in the code they leave behind. Code 290 belongs
// to no known class and comes back as 0, whereas point codes such as 10 and 1011 keep their
// number. Both must leave the reader at the bit after the code.
const TypedValueCase kTypedValues[] = {
    {"Real40",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(40);
       b.main.write_bit_double(2.5);
     },
     typed(40, 2.5)},
    {"Boolean290ReadsNothing", [](EntityRecordBuilder& b) { b.main.write_bit_short(290); }, typed(0, {})},
    {"Short70",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(70);
       b.main.write_bit_short(-4);
     },
     typed(70, std::int16_t{-4})},
    {"Handle340",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(340);
       b.write_handle(0x44);
     },
     typed(340, std::uint64_t{0x44})},
    {"Text1",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(1);
       b.write_text("abc");
     },
     typed(1, std::string("abc"))},
    {"Long1071",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(1071);
       b.main.write_bit_long(123456);
     },
     typed(1071, std::int32_t{123456})},
    {"Byte280",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(280);
       b.main.write_raw_char(9);
     },
     typed(280, std::uint8_t{9})},
    {"Short1070",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(1070);
       b.main.write_bit_short(12);
     },
     typed(1070, std::int16_t{12})},
    {"Real1041",
     [](EntityRecordBuilder& b) {
       b.main.write_bit_short(1041);
       b.main.write_bit_double(0.75);
     },
     typed(1041, 0.75)},
    {"ExtendedPointCodeKeptWithoutValue", [](EntityRecordBuilder& b) { b.main.write_bit_short(1011); },
     typed(1011, {})},
    {"PointCodeKeptWithoutValue", [](EntityRecordBuilder& b) { b.main.write_bit_short(10); }, typed(10, {})},
    {"BitShortCodeThreeIs256", [](EntityRecordBuilder& b) { b.main.write_2bits(3); }, typed(256, {})},
    {"NegativeCodeIsAHandle",
     [](EntityRecordBuilder& b) {
       // A negative code needs the full 16-bit form and a signed read. Taken as unsigned, -5 would
       // become 65531, which is not below zero, and the handle after it would not be read.
       b.main.write_bit_short(-5);
       b.write_handle(0x45);
     },
     typed(-5, std::uint64_t{0x45})},
};

INSTANTIATE_TEST_SUITE_P(Codes, AssocTypedValues, ::testing::ValuesIn(kTypedValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of the group-code table at their edges, in the table's order of
// tests: a code next to a range takes its neighbour's kind or none.
TEST(AssocObjectReader, TypedValueCodeRangesEndWhereTheTableSays) {
  using assoc_fields::ValueClass;
  // Both ends of a range and the code beside it are listed, so a bound that is off by one fails.
  // Single codes inside or next to ranges need care: 5 is a handle among texts, 105 a handle
  // between unknown codes, and 1070 and 1071 are neighbours of different width.
  const std::pair<std::int16_t, ValueClass> cases[] = {
      {0, ValueClass::None},        {1, ValueClass::Text},        {5, ValueClass::Handle},
      {9, ValueClass::Text},        {10, ValueClass::KeepCode},   {37, ValueClass::KeepCode},
      {38, ValueClass::Real},       {59, ValueClass::Real},       {60, ValueClass::Short},
      {79, ValueClass::Short},      {80, ValueClass::Long},       {99, ValueClass::Long},
      {100, ValueClass::Text},      {102, ValueClass::Text},      {103, ValueClass::Unknown},
      {104, ValueClass::Unknown},   {105, ValueClass::Handle},    {106, ValueClass::Unknown},
      {110, ValueClass::KeepCode},  {139, ValueClass::KeepCode},  {140, ValueClass::Real},
      {149, ValueClass::Real},      {150, ValueClass::Unknown},   {169, ValueClass::Unknown},
      {170, ValueClass::Short},     {179, ValueClass::Short},     {180, ValueClass::Unknown},
      {209, ValueClass::Unknown},   {210, ValueClass::KeepCode},  {269, ValueClass::KeepCode},
      {270, ValueClass::Short},     {279, ValueClass::Short},     {280, ValueClass::Byte},
      {289, ValueClass::Byte},      {290, ValueClass::Unknown},   {299, ValueClass::Unknown},
      {300, ValueClass::Text},      {309, ValueClass::Text},      {310, ValueClass::Unknown},
      {319, ValueClass::Unknown},   {320, ValueClass::Handle},    {369, ValueClass::Handle},
      {370, ValueClass::Short},     {389, ValueClass::Short},     {390, ValueClass::Handle},
      {399, ValueClass::Handle},    {400, ValueClass::Short},     {409, ValueClass::Short},
      {410, ValueClass::Text},      {419, ValueClass::Text},      {420, ValueClass::Long},
      {429, ValueClass::Long},      {430, ValueClass::Text},      {439, ValueClass::Text},
      {440, ValueClass::Long},      {459, ValueClass::Long},      {460, ValueClass::Real},
      {469, ValueClass::Real},      {470, ValueClass::Text},      {479, ValueClass::Text},
      {480, ValueClass::Unknown},   {998, ValueClass::Unknown},   {999, ValueClass::Text},
      {1000, ValueClass::Text},     {1009, ValueClass::Text},     {1010, ValueClass::KeepCode},
      {1039, ValueClass::KeepCode}, {1040, ValueClass::Real},     {1042, ValueClass::Real},
      {1043, ValueClass::KeepCode}, {1069, ValueClass::KeepCode}, {1070, ValueClass::Short},
      {1071, ValueClass::Long},     {1072, ValueClass::Unknown},  {32767, ValueClass::Unknown},
      {-1, ValueClass::Handle},     {-32768, ValueClass::Handle},
  };
  // The classifier is called directly, without a record. Negative codes down to -32768 are handles
  // and the largest short is unknown, so the function has an answer across the whole span of a
  // stored code.
  for (const auto& [code, kind] : cases) {
    EXPECT_EQ(assoc_fields::assoc_value_class(code), kind) << code;
  }
}

// A value-parameter count that the record's bits allow only through its
// handle stream: the parameters that are there are read, and storage is not
// reserved for the thousands that are not.
TEST(AssocObjectReader, ValueParameterCountBeyondTheMainDataReservesOnlyWhatItHolds) {
  // Only one parameter is really present: two integers around its name, a value count of zero and
  // its trailing handle. The count of 20000 is passed to the function directly, so nothing before
  // the list can reject it.
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_long(1);
  b.write_text("Height");
  b.main.write_bit_long(2);
  b.main.write_bit_long(0);  // no values
  b.write_handle(0x40);
  // These handles only supply bits. In the usual form of a code nibble, a length nibble and two
  // bytes, each takes 24 bits, so 3000 of them give 72000. A check of the count against the bits
  // of the whole record therefore lets 20000 through.
  for (int i = 0; i < 3000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r = b.reader();
  const std::vector<AssocValueParam> params = assoc_reading::read_assoc_value_params(r, 20000);
  EXPECT_FALSE(error_of(r).empty());
  ASSERT_GE(params.size(), 1u);
  // A second entry is tolerated because the reader may find that the data has run out only while
  // it is making that entry. The first one must be complete and correct, which the next checks
  // establish.
  EXPECT_LE(params.size(), 2u);
  EXPECT_EQ(params[0].name, "Height");
  EXPECT_EQ(params[0].trailing_handle, 0x40u);
  // The size alone would not show a large reservation. The capacity does: a list reserved from the
  // stored count would hold room for 20000 entries, while growth by appending one or two stays far
  // below 100.
  EXPECT_LT(params.capacity(), 100u);
}

// The same class is written for the releases on both sides of the boundary. Before AC1027 the
// field is not in the stream and keeps its default of 0; from AC1027 the 9 is read before the
// name. The marker catches a reader that uses the wrong boundary.
TEST(AssocObjectReader, ActionParameterExtraIntegerFromAc1027) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027}) {
    EntityRecordBuilder b(version);
    b.main.write_bit_short(1);
    if (version == DwgVersion::AC1027) b.main.write_bit_long(9);
    b.write_text("name");
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCACTIONPARAM", &r);
    const auto& param = std::get<AssocActionParam>(out->value).param;
    EXPECT_EQ(param.extra_integer, version == DwgVersion::AC1027 ? 9 : 0);
    EXPECT_EQ(param.name, "name");
    EXPECT_EQ(r.read_bit_short(), 77);
  }
}

// The parameter-based part lies between the body version and the class's own integer. In AC1032 it
// is absent, so the 8 follows the version at once. A reader that still expected the part would
// take that 8 as the part's first integer.
TEST(AssocObjectReader, ParamBasedBodyIsEmptyFromAc1027) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    EntityRecordBuilder b(version);
    b.main.write_bit_long(2);
    // The part in its older form: two integers, a count of one with its handle 0x50, the extra
    // integer 6, and a value-parameter count of zero. The extra integer comes before the count, so
    // exchanging the two would make the reader look for six value parameters.
    if (version == DwgVersion::AC1024) {
      b.main.write_bit_long(1);
      b.main.write_bit_long(2);
      b.main.write_bit_long(1);
      b.write_handle(0x50);
      b.main.write_bit_long(6);  // an integer, then no value parameters
      b.main.write_bit_long(0);
    }
    b.main.write_bit_long(8);
    MergedReader r;
    const auto out = read(b, "ACDBCENTERMARKACTIONBODY", &r);
    const auto& body = std::get<AssocSmartCenterActionBody>(out->value);
    EXPECT_EQ(body.integer, 8);
    EXPECT_EQ(body.params.parameters.size(), version == DwgVersion::AC1024 ? 1u : 0u);
    EXPECT_EQ(body.params.extra_integer, version == DwgVersion::AC1024 ? 6 : 0);
    EXPECT_EQ(error_of(r), "");
  }
}

// The base parts and the records made of them alone, every field given a
// value that only its own encoding reads back (BS values past 255, BL values
// past 65,535, each distinct): a field read at another width, or from its
// neighbour, changes the record or the marker after it.
TEST(AssocObjectReader, BasePartsKeepEveryFieldAtItsWidth) {
  // One record class with its release, the function that writes it and the function that compares
  // the result. The release belongs to the row because some layouts change with it: the centre
  // line body has its parameter part only in the older form.
  struct Case {
    const char* name;
    DwgVersion version;
    std::function<void(EntityRecordBuilder&)> write;
    std::function<void(const AssocRecord&)> check;
  };
  // The dependency part is used twice, alone and as the start of a value dependency. Its numbers
  // reveal a wrong width: 70006 cut to 16 bits is 4470, and 303 cut to a byte is 47. The negative
  // order number adds a sign check.
  const auto write_dependency = [](EntityRecordBuilder& b) {
    b.main.write_bit_short(303);
    b.main.write_bit_long(70006);
    for (const bool flag : {true, false, false, true}) b.main.write_bit(flag);
    b.main.write_bit_long(-70007);
    b.write_handle(0x116);
    b.main.write_bit(true);
    b.write_text("dep");
    for (const std::uint64_t h : {0x117u, 0x118u, 0x119u}) b.write_handle(h);
    b.main.write_bit_long(70008);
  };
  // The expected record for the writer above, field by field. The later rows capture a copy of it,
  // so it has to be filled in completely before the table is built.
  AssocDependencyData dependency;
  dependency.class_version = 303;
  dependency.status = 70006;
  dependency.flags = {true, false, false, true};
  dependency.order = -70007;
  dependency.depended_on = 0x116;
  dependency.name = "dep";
  dependency.handles = {0x117, 0x118, 0x119};
  dependency.last = 70008;
  // The action part of write_action at class version 1.
  AssocActionData small_action;
  // The two lists at the end of the action stay empty because class version 1 has no tail. The
  // network and variable rows compare against this object, which ties them to the constants in
  // write_action.
  small_action.class_version = 1;
  small_action.status = 3;
  small_action.owning_network = 0x10;
  small_action.action_body = 0x11;
  small_action.action_index = 4;
  small_action.max_dependency_index = 5;
  small_action.dependencies = {{0x12, true}};
  const Case cases[] = {
      {"ASSOCACTION", DwgVersion::AC1018,
       [](EntityRecordBuilder& b) {
         // Class version 300 is well above 2, so the tail with its two lists must be read. The
         // condition is thus tested as a lower bound and not as equality with 2.
         b.main.write_bit_short(300);
         b.main.write_bit_long(70001);
         b.write_handle(0x110);
         b.write_handle(0x111);
         b.main.write_bit_long(70002);
         b.main.write_bit_long(70003);
         b.main.write_bit_long(1);
         b.main.write_bit(false);
         b.write_handle(0x112);
         // This short and the one at the second list have no member in the expected record. They
         // must still be consumed, since the count behind each would otherwise be read from the
         // short's bits.
         b.main.write_bit_short(301);  // read and set aside
         b.main.write_bit_long(1);
         b.write_handle(0x113);
         b.main.write_bit_short(302);  // read and set aside
         b.main.write_bit_long(1);
         b.main.write_bit_long(70004);
         b.write_text("Width");
         b.main.write_bit_long(70005);
         b.main.write_bit_long(1);
         b.main.write_bit_short(40);
         b.main.write_bit_double(2.5);
         b.write_handle(0x114);
         b.write_handle(0x115);
       },
       [](const AssocRecord& out) {
         AssocActionData want;
         want.class_version = 300;
         want.status = 70001;
         want.owning_network = 0x110;
         want.action_body = 0x111;
         want.action_index = 70002;
         want.max_dependency_index = 70003;
         want.dependencies = {{0x112, false}};
         want.owned_parameters = {0x113};
         // The nested braces follow the stored order: the integer 70004, the name, the integer
         // 70005, the list with one value and its own handle 0x114, then the parameter's trailing
         // handle 0x115. Swapping the two handles in the reader would change this comparison.
         want.value_parameters = {{70004, "Width", 70005, {{{40, 2.5}, 0x114}}, 0x115}};
         EXPECT_EQ(std::get<AssocActionData>(out.value), want);
       }},
      {"ASSOCDEPENDENCY", DwgVersion::AC1018, write_dependency,
       [=](const AssocRecord& out) { EXPECT_EQ(std::get<AssocDependencyData>(out.value), dependency); }},
      {"ASSOCVALUEDEPENDENCY", DwgVersion::AC1032,
       [=](EntityRecordBuilder& b) {
         write_dependency(b);
         b.main.write_bit_long(70009);
         b.write_text("Height");
         b.main.write_bit_short(1071);
         b.main.write_bit_long(123456);
       },
       [=](const AssocRecord& out) {
         EXPECT_EQ(std::get<AssocValueDependency>(out.value),
                   (AssocValueDependency{dependency, 70009, "Height", {1071, std::int32_t{123456}}}));
       }},
      {"ASSOCACTIONPARAM", DwgVersion::AC1032,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_short(304);
         b.main.write_bit_long(70010);
         b.write_text("Param");
       },
       [](const AssocRecord& out) {
         AssocActionParamData want;
         want.class_version = 304;
         want.extra_integer = 70010;
         want.name = "Param";
         EXPECT_EQ(std::get<AssocActionParam>(out.value).param, want);
       }},
      {"ASSOCPOINTREFACTIONPARAM", DwgVersion::AC1032,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_short(305);
         b.main.write_bit_long(70011);
         b.write_text("Point");
         b.main.write_bit_short(306);
         b.main.write_bit_short(307);
         b.main.write_bit_long(1);
         b.write_handle(0x11A);
         b.main.write_bit_short(308);
         // A value of 70012 is followed by one dependency handle and a fixed tail, so this count
         // does not drive a loop. Being non-zero is what brings in the second handle, the integer
         // and the third handle.
         b.main.write_bit_long(70012);
         b.write_handle(0x11B);
         b.write_handle(0x11C);
         b.main.write_bit_long(70013);
         b.write_handle(0x11D);
       },
       [](const AssocRecord& out) {
         AssocActionParamData want;
         want.class_version = 305;
         want.extra_integer = 70011;
         want.name = "Point";
         want.compound_version = 306;
         want.compound_flags = 307;
         want.parameters = {0x11A};
         want.dependency_present = true;
         want.dependency_version = 308;
         want.dependency_count = 70012;
         want.dependency = 0x11B;
         want.second_handle = 0x11C;
         want.integer = 70013;
         want.third_handle = 0x11D;
         EXPECT_EQ(std::get<AssocPointRefActionParam>(out.value).param, want);
       }},
      {"ASSOCOBJECTACTIONPARAM", DwgVersion::AC1032,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_short(309);
         b.main.write_bit_long(70014);
         b.write_text("Object");
         b.main.write_bit_long(70015);
         b.write_handle(0x11E);
         b.main.write_bit_long(70016);
       },
       [](const AssocRecord& out) {
         EXPECT_EQ(std::get<AssocObjectActionParam>(out.value).param,
                   (AssocSingleDependencyParam{309, 70014, "Object", 70015, 0x11E, 70016}));
       }},
      {"ASSOCNETWORK", DwgVersion::AC1018,
       [](EntityRecordBuilder& b) {
         // The network's own fields start directly after the action part: its version, an integer,
         // a counted list of links with a flag and a handle, and a counted list of plain handles.
         // Different handles in the two lists show whether they were exchanged.
         write_action(b, 1);
         b.main.write_bit_short(310);
         b.main.write_bit_long(70017);
         b.main.write_bit_long(1);
         b.main.write_bit(true);
         b.write_handle(0x120);
         b.main.write_bit_long(1);
         b.write_handle(0x121);
       },
       [=](const AssocRecord& out) {
         EXPECT_EQ(std::get<AssocNetwork>(out.value),
                   (AssocNetwork{small_action, 310, 70017, {{0x120, true}}, {0x121}}));
       }},
      {"ASSOCVARIABLE", DwgVersion::AC1018,
       [](EntityRecordBuilder& b) {
         write_action(b, 1);
         b.main.write_bit_long(70018);
         for (const char* text : {"a", "b", "c", "d"}) b.write_text(text);
         b.main.write_bit_short(40);
         b.main.write_bit_double(0.25);
         b.main.write_bit(false);  // no fifth text
         b.main.write_bit(true);
         b.main.write_bit_long(1);
         // In the stream the pair's handle comes before its integer, while the pair type lists the
         // integer first. The expected value {70019, 0x122} is therefore in the reverse of the
         // order written here.
         b.write_handle(0x122);
         b.main.write_bit_long(70019);
       },
       [=](const AssocRecord& out) {
         AssocVariable want;
         want.action = small_action;
         want.integer = 70018;
         want.texts = {"a", "b", "c", "d"};
         want.value = {40, 0.25};
         want.second_flag = true;
         want.pairs = {{70019, 0x122}};
         EXPECT_EQ(std::get<AssocVariable>(out.value), want);
       }},
      {"ACDBCENTERLINEACTIONBODY", DwgVersion::AC1024,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_long(70020);
         b.main.write_bit_long(70021);
         b.main.write_bit_long(70022);
         b.main.write_bit_long(1);
         b.write_handle(0x123);
         // This integer stands before the count of value parameters. The surface and angular
         // dimension bodies of the older releases have it at the same place, since they use the
         // same part.
         b.main.write_bit_long(70023);
         b.main.write_bit_long(1);  // one value parameter
         b.main.write_bit_long(70024);
         b.write_text("Radius");
         b.main.write_bit_long(70025);
         b.main.write_bit_long(0);
         b.write_handle(0x124);
         b.main.write_bit_long(70026);
       },
       [](const AssocRecord& out) {
         ParamBasedBodyData params;
         params.first_integer = 70021;
         params.second_integer = 70022;
         params.parameters = {0x123};
         params.extra_integer = 70023;
         params.value_parameter_count = 1;
         params.value_parameters = {{70024, "Radius", 70025, {}, 0x124}};
         EXPECT_EQ(std::get<AssocSmartCenterActionBody>(out.value), (AssocSmartCenterActionBody{70020, params, 70026}));
       }},
  };
  // The common frame: write the record, append the marker, read by class name, compare, then read
  // the marker. The comparison runs before the marker check, so a failure first names the record
  // that differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    c.write(b);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, c.name, &r);
    ASSERT_TRUE(out.has_value());
    c.check(*out);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
}

// ----- constraint groups -----------------------------------------------------

void write_group_head(EntityRecordBuilder& b, std::int32_t version, std::int32_t next_id) {
  // Writes what precedes the node graph of a constraint group: the action part, group version, a
  // flag, three points, a handle, a list with the single dependency 0x61, and the next node id.
  // Tests append the graph themselves, because its layout depends on both the release and the
  // group version.
  write_action(b, 1);
  b.main.write_bit_long(version);
  b.main.write_bit(true);
  b.main.write_bd_point(0.0, 0.0, 0.0);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  b.main.write_bd_point(0.0, 1.0, 0.0);
  b.write_handle(0x60);
  b.main.write_bit_long(1);
  b.write_handle(0x61);
  b.main.write_bit_long(next_id);
}

// The reference points into the optional that is passed in, so the caller must keep that record in
// a named variable while using the group. This is why the tests store the result first instead of
// passing the call to read directly. A record of another class makes std::get throw.
const ConstraintGroup& group_of(const std::optional<AssocRecord>& out) { return std::get<ConstraintGroup>(out->value); }

// In the listed layout each stored node brings its class name along: name, id, connection count,
// connections, then the body. Version 0 has no flag byte in that header. Two nodes are stored and
// three come back, since the list begins with a default node for the root.
TEST(ConstraintGroupReader, VersionZeroUsesTheListedLayout) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_group_head(b, 0, 5);
  b.main.write_bit_long(2);
  b.write_text("AcParallelConstraint");
  b.main.write_bit_long(70007);
  b.main.write_bit_long(1);
  b.main.write_bit_long(70008);
  // After the id come the body's constraint number and a single flag. The next bits already belong
  // to the class name of the second node, so reading a second flag or an integer here would break
  // the name.
  b.main.write_bit_long(70040);  // constraint id, one flag; no second flag, no integer
  b.main.write_bit(true);
  b.write_text("acconstrainedline");
  b.main.write_bit_long(70008);
  b.main.write_bit_long(0);
  b.write_handle(0x62);
  b.main.write_bit_long(70009);
  b.main.write_bd_point(1.0, 2.0, 0.0);
  b.main.write_bd_point(0.0, 1.0, 0.0);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(out);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  // The stored group version is 0 but the record reports 2. Code that looks at the record
  // afterwards cannot use this member to find out which layout the file had.
  EXPECT_EQ(group.version, 2);
  EXPECT_EQ(group.dependencies, std::vector<std::uint64_t>{0x61});
  ASSERT_EQ(group.nodes.size(), 3u);
  // The first node has no counterpart in the stream. It must equal a default-constructed node
  // exactly, so leftovers from reading the others may not end up in it.
  EXPECT_EQ(group.nodes[0], ConstraintNode{});
  const ConstraintNode& parallel = group.nodes[1];
  EXPECT_EQ(parallel.id, 70007);
  EXPECT_EQ(parallel.connections, std::vector<std::int32_t>{70008});
  EXPECT_EQ(parallel.body.tag, 5u);
  EXPECT_EQ(parallel.body.constraint_id, 70040);
  EXPECT_TRUE(parallel.body.second_flag);
  EXPECT_FALSE(parallel.body.integer_present);
  const ConstraintNode& line = group.nodes[2];
  EXPECT_EQ(line.body.tag, 11u);
  EXPECT_EQ(line.id, 70008);
  EXPECT_EQ(line.body.geometry_handle, 0x62u);
  EXPECT_EQ(line.body.geometry_integer, 70009);
  EXPECT_EQ(line.body.points, (std::vector<Vector3>{{1.0, 2.0, 0.0}, {0.0, 1.0, 0.0}}));
}

// A dimensional constraint of a version-0 group reads one flag bit before its
// dependencies; the second flag is true without being read.
TEST(ConstraintGroupReader, VersionZeroDistanceConstraintReadsOneFlag) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_group_head(b, 0, 5);
  b.main.write_bit_long(1);
  b.write_text("AcDistanceConstraint");
  b.main.write_bit_long(7);
  b.main.write_bit_long(1);
  b.main.write_bit_long(8);
  b.main.write_bit_long(40);
  // The stored flag is false and the second, unstored one must come out true. With opposite
  // values, a reader that copied the stored flag into both members would be caught.
  b.main.write_bit(false);
  b.write_handle(0x72);
  b.write_handle(0x73);
  // The byte 1 announces the point that follows. The handles come before it, so the order within
  // the body is number, flag, two handles, byte and optional point.
  b.main.write_raw_char(1);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(out);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  ASSERT_EQ(group.nodes.size(), 2u);
  const ConstraintNodeBody& body = group.nodes[1].body;
  EXPECT_EQ(body.tag, 6u);
  EXPECT_EQ(body.constraint_id, 40);
  EXPECT_FALSE(body.first_flag);
  EXPECT_TRUE(body.second_flag);
  EXPECT_EQ(body.handles, (std::vector<std::uint64_t>{0x72, 0x73}));
  EXPECT_EQ(body.byte, 1u);
  EXPECT_TRUE(body.point_present);
  EXPECT_EQ(body.points, (std::vector<Vector3>{{1.0, 2.0, 3.0}}));
}

// Writes a graph in the current layout: first the root, then a table of class names, then a table
// of entries that pick a class by index, and last the nodes themselves. Here each table has one
// row. The class index is a parameter so that a test can store one that names no class.
void write_current_nodes(EntityRecordBuilder& b, std::int32_t class_index, bool flag_before) {
  b.main.write_bit_long(70001);  // root id, no connections, flag
  b.main.write_bit_long(0);
  b.main.write_bit(true);
  b.main.write_bit_long(1);
  b.write_text("AcVerticalConstraint");
  b.main.write_bit_long(1);
  b.main.write_bit(true);
  // Class indices count from 1, so an index of 1 means the first name in the table above. The
  // entry also carries a flag and an id of its own, 70012, which matters for the node header
  // below.
  b.main.write_bit_long(class_index);
  b.main.write_bit_long(70012);
  b.main.write_bit_long(0);  // header id 0: the entry id is used
  // The flag byte stands before the connection count in releases before AC1027 and after it from
  // then on. The argument has to agree with the builder's release for the node to be read
  // correctly.
  if (flag_before) b.main.write_raw_char(3);
  b.main.write_bit_long(0);
  if (!flag_before) b.main.write_raw_char(3);
  b.main.write_bit_long(70041);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_long(70006);
}

// One entry gives two nodes, because the root is stored as a node of its own. Its flag, a single
// bit, arrives in the same byte member that holds a whole byte for ordinary nodes, hence 1 for the
// root and 3 for the other.
TEST(ConstraintGroupReader, CurrentLayoutInAc1032) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_group_head(b, 300, 70005);
  write_current_nodes(b, 1, false);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto group_record = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(group_record);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(group.version, 300);
  EXPECT_EQ(group.next_node_id, 70005);
  ASSERT_EQ(group.nodes.size(), 2u);
  EXPECT_EQ(group.nodes[0].id, 70001);
  EXPECT_EQ(group.nodes[0].flag_byte, 1u);
  const ConstraintNode& vertical = group.nodes[1];
  // The header stored id 0, so the node takes 70012 from its entry. Keeping the header's value
  // would leave the node with an id that no connection could refer to.
  EXPECT_EQ(vertical.id, 70012);
  EXPECT_EQ(vertical.body.constraint_id, 70041);
  EXPECT_TRUE(vertical.body.first_flag);
  EXPECT_FALSE(vertical.body.second_flag);
  EXPECT_EQ(vertical.flag_byte, 3u);
  EXPECT_TRUE(vertical.entry_flag);
  EXPECT_EQ(vertical.class_name, "AcVerticalConstraint");
  EXPECT_TRUE(vertical.body.integer_present);
  EXPECT_EQ(vertical.body.integers, std::vector<std::int32_t>{70006});
}

// Between the two layouts there is no explicit marker in these releases, so the reader looks at
// the next integer. A 0 can be the root id of the current layout, while 1 is taken as a node
// count. The integer is only looked at and then read again by the layout that was chosen.
TEST(ConstraintGroupReader, LookAheadBeforeAc1027) {
  // A next BL of 0 with plenty of bits left: the current layout, the BL read
  // again as the root id; the flag byte stands before the connections.
  EntityRecordBuilder current(DwgVersion::AC1024);
  write_group_head(current, 1, 5);
  current.main.write_bit_long(0);
  current.main.write_bit_long(0);
  current.main.write_bit(false);
  current.main.write_bit_long(0);
  current.main.write_bit_long(0);
  // The graph itself takes 9 bits: four zero integers at two bits each and one flag. Without
  // further bits it would fall below the limit of 11 and be taken for the listed layout, so these
  // 34 bits are needed for the choice.
  current.main.write_bit_long(0x7FFF);  // padding bits
  MergedReader r;
  const auto a_record = read(current, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& a = group_of(a_record);
  ASSERT_EQ(a.nodes.size(), 1u);
  EXPECT_EQ(a.nodes[0].id, 0);
  EXPECT_EQ(error_of(r), "");

  // A next BL of 1: the listed layout with full node headers.
  EntityRecordBuilder listed(DwgVersion::AC1024);
  write_group_head(listed, 1, 5);
  listed.main.write_bit_long(1);
  listed.write_text("ACHELPPARAMETER");
  listed.main.write_bit_long(9);
  // At group version 1 the header has the flag byte, directly after the id and before the
  // connections. This is the difference from version 0, where the connection count follows the id.
  listed.main.write_raw_char(2);
  listed.main.write_bit_long(0);
  listed.main.write_bit_double(1.5);
  listed.main.write_bit(true);
  const auto g_record = read(listed, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& g = group_of(g_record);
  EXPECT_EQ(error_of(r), "");
  ASSERT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(g.nodes[1].id, 9);
  EXPECT_EQ(g.nodes[1].flag_byte, 2u);
  EXPECT_EQ(g.nodes[1].body.reals, std::vector<double>{1.5});
  EXPECT_EQ(g.nodes[1].body.flags, std::vector<bool>{true});
}

// A next BL of 0 chooses the listed layout only while fewer than 11 main
// bits are left; from 11 on it is the current layout's root id.
TEST(ConstraintGroupReader, LookAheadBitLimit) {
  // The two end limits lie on either side of the threshold. The same bits are written both times,
  // and only the position at which the main data is said to end changes, so the choice of layout
  // can depend on nothing else.
  for (const std::uint64_t bits_left : {10u, 11u}) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    write_group_head(b, 1, 5);
    const std::uint64_t start = b.main.bit_position();
    // Root id, connection count, root flag, class count, entry count; padding.
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit(false);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit(false);
    b.main.write_bit(false);
    MergedReader r = b.reader();
    // The limit counts from before the integer that is looked at. What was written is 2 + 2 + 1 +
    // 2 + 2 + 1 + 1 = 11 bits, so the larger case ends exactly at the last written bit and the
    // smaller one cuts off a padding bit.
    r.main().set_end_limit(static_cast<std::int64_t>(start + bits_left));
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOC2DCONSTRAINTGROUP", b.version_class(), b.version);
    const ConstraintGroup& group = group_of(out);
    // The listed layout reads the 0 as its node count: no node at all.
    EXPECT_EQ(group.nodes.size(), bits_left == 10 ? 0u : 1u) << bits_left;
    EXPECT_EQ(error_of(r), "") << bits_left;
  }
}

// A next id of 0 means an empty graph, and a negative one is reported as an error. In both cases
// the node list is empty, without even a root. The two releases show that the rule does not depend
// on the layout.
TEST(ConstraintGroupReader, NoNodesForANextIdBelowOne) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    EntityRecordBuilder zero(version);
    write_group_head(zero, 1, 0);
    zero.main.write_bit_long(0);
    zero.main.write_bit_long(0);
    MergedReader r;
    const auto zero_record = read(zero, "ASSOC2DCONSTRAINTGROUP", &r);
    EXPECT_TRUE(group_of(zero_record).nodes.empty());

    EntityRecordBuilder negative(version);
    write_group_head(negative, 1, -1);
    // A complete graph follows the bad id, so an empty list proves that the reader refused to
    // start and did not merely run out of data. The id itself is kept in the record as it was
    // stored.
    write_current_nodes(negative, 1, true);
    const auto group_record = read(negative, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(group_record);
    EXPECT_TRUE(group.nodes.empty());
    EXPECT_EQ(group.next_node_id, -1);
    EXPECT_NE(error_of(r).find("Negative DWG constraint-group next node id -1"), std::string::npos) << error_of(r);
  }
}

// The smallest 32-bit integer is the hardest index to reject: subtracting 1 to turn it into a
// zero-based index would overflow. The range has to be checked on the stored value. The node
// remains in the list with class tag 0, and the error ends the reading of the graph.
TEST(ConstraintGroupReader, EntryWithoutAClassStopsTheGraph) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_group_head(b, 1, 5);
  write_current_nodes(b, std::numeric_limits<std::int32_t>::min(), false);
  MergedReader r;
  const auto group_record = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(group_record);
  ASSERT_EQ(group.nodes.size(), 2u);
  EXPECT_EQ(group.nodes[1].class_name, "");
  EXPECT_EQ(group.nodes[1].body.tag, 0u);
  EXPECT_NE(error_of(r).find("Unsupported DWG constraint node class"), std::string::npos) << error_of(r);
}

// A stored node or entry count that the record's bits admit but its data does
// not hold sizes no list: the node list stays as small as the nodes read.
TEST(ConstraintGroupReader, LargeStoredCountsDoNotSizeTheNodeList) {
  // Both layouts have a stored count of nodes, and each is tested with its own writer. The count
  // is large enough that a list sized from it would be easy to see, but small enough to pass a
  // plausibility check against the padding.
  constexpr std::int32_t kStored = 50000;
  struct Case {
    const char* name;
    DwgVersion version;
    std::int32_t group_version;
    std::function<void(EntityRecordBuilder&)> write;
  };
  const Case cases[] = {
      {"listed node count", DwgVersion::AC1018, 0,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_long(kStored);
         b.write_text("AcParallelConstraint");
         b.main.write_bit_long(7);
         b.main.write_bit_long(0);
         b.main.write_bit_long(40);
         b.main.write_bit(true);
       }},
      {"current entry count", DwgVersion::AC1032, 1,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_long(1);  // root id, no connections, flag
         b.main.write_bit_long(0);
         b.main.write_bit(false);
         b.main.write_bit_long(0);  // no classes
         b.main.write_bit_long(kStored);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    write_group_head(b, c.group_version, 5);
    c.write(b);
    // The padding is 50000 / 8 + 1000 = 7250 bytes, or 58000 bits. At one bit per item that admits
    // the stored count. As zeros, however, an entry of a flag and two full integers takes 69 bits,
    // so the padding holds only about 840 of them.
    b.main.write_raw_bytes(std::vector<std::uint8_t>(kStored / 8 + 1000, 0));  // room the counts pass
    MergedReader r;
    const auto out = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
    const ConstraintGroup& group = group_of(out);
    ASSERT_FALSE(group.nodes.empty());
    EXPECT_EQ(group.nodes.back().body.tag, 0u);  // the zeros name no class
    EXPECT_FALSE(error_of(r).empty());
    // The bound is a tenth of the stored count, 5000. It leaves room for growth by doubling while
    // still failing for any list reserved from the count itself.
    EXPECT_LT(group.nodes.capacity(), static_cast<std::size_t>(kStored) / 10) << group.nodes.size();
  }
}

// Counts that the record's bits admit only through padding in the handle
// stream, with the main data ending after one whole node: the values and
// nodes the data holds are read, and none is made once the main data has run
// out (a node takes hundreds of bytes, a value 4 to 24, a count one bit).
TEST(ConstraintGroupReader, CountsBeyondTheMainDataMakeOnlyWhatItHolds) {
  // The count is smaller than in the test above because what matters is the number of items made,
  // not reserved memory. The builders below repeat some tables this many times, so a larger value
  // would mostly cost time.
  constexpr std::int32_t kStored = 3000;
  struct Case {
    const char* name;
    DwgVersion version;
    std::int32_t group_version;
    std::function<void(EntityRecordBuilder&)> write;
    // Picks out the list that the stored count controls, since it is a different member in each
    // row. It uses bounds-checked access to node 1, as the values belong to that node's body or
    // header.
    std::function<std::size_t(const ConstraintGroup&)> made;  // what the count made
    std::size_t whole;  // what the data holds
  };
  // Writes the start of a version 0 node: the class name and id 7, with no flag byte in between or
  // after. The caller goes on with the connection count.
  const auto node_head = [](EntityRecordBuilder& b, const char* class_name) {
    b.write_text(class_name);
    b.main.write_bit_long(7);  // id, then the connections
  };
  const Case cases[] = {
      {"listed nodes with their names in the text stream", DwgVersion::AC1032, 0,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_long(kStored);
         // In this release the names do not lie in the main data, so all 3000 of them can be
         // present while the main data ends after one node. Running out of names therefore cannot
         // be what stops the reader.
         for (int i = 0; i < kStored; ++i) b.write_text("AcVerticalConstraint");
         b.main.write_bit_long(7);
         b.main.write_bit_long(0);
         b.main.write_bit_long(40);  // constraint id, one flag, the integer
         b.main.write_bit(true);
         b.main.write_bit_long(6);
       },
       [](const ConstraintGroup& g) { return g.nodes.size(); }, 2},
      {"current nodes after their entries", DwgVersion::AC1032, 1,
       [](EntityRecordBuilder& b) {
         b.main.write_bit_long(1);  // root id, no connections, flag
         b.main.write_bit_long(0);
         b.main.write_bit(false);
         b.main.write_bit_long(1);
         b.write_text("AcVerticalConstraint");
         b.main.write_bit_long(kStored);
         // The entry table is complete: 3000 entries of 1 + 10 + 2 = 13 bits each. Only the nodes
         // after it are short, so the reader knows of 3000 nodes and must notice on its own that
         // the main data ends after the first.
         for (int i = 0; i < kStored; ++i) {
           b.main.write_bit(true);
           b.main.write_bit_long(1);
           b.main.write_bit_long(0);
         }
         b.main.write_bit_long(12);  // one whole node: header, then body
         b.main.write_bit_long(0);
         b.main.write_raw_char(3);
         b.main.write_bit_long(41);
         b.main.write_bit(true);
         b.main.write_bit(false);
         b.main.write_bit_long(6);
       },
       [](const ConstraintGroup& g) { return g.nodes.size(); }, 2},
      {"connections", DwgVersion::AC1018, 0,
       [&](EntityRecordBuilder& b) {
         b.main.write_bit_long(1);
         node_head(b, "AcParallelConstraint");
         b.main.write_bit_long(kStored);
         b.main.write_bit_long(8);
         b.main.write_bit_long(9);
       },
       [](const ConstraintGroup& g) { return g.nodes.at(1).connections.size(); }, 2},
      {"smooth constraint integers", DwgVersion::AC1018, 0,
       [&](EntityRecordBuilder& b) {
         b.main.write_bit_long(1);
         node_head(b, "AcG2SmoothConstraint");
         b.main.write_bit_long(0);
         b.main.write_bit_long(40);  // constraint id and its one flag
         b.main.write_bit(true);
         b.main.write_bit_long(kStored);
         b.main.write_bit_long(8);
         b.main.write_bit_long(9);
       },
       [](const ConstraintGroup& g) { return g.nodes.at(1).body.integers.size(); }, 2},
      {"spline reals", DwgVersion::AC1018, 0,
       [&](EntityRecordBuilder& b) {
         b.main.write_bit_long(1);
         node_head(b, "AcConstrainedSpline");
         b.main.write_bit_long(0);
         b.write_handle(0x62);
         b.main.write_bit_long(3);
         b.main.write_bit(true);
         b.main.write_bit(false);
         b.main.write_bit_long(3);
         b.main.write_bit_double(0.5);  // the spline's one real, then the first list
         // The spline's first list claims 3000 reals and holds two. Together with the single real
         // before the list that makes three in the reals member, which is why this row expects 3
         // and the other lists expect 2.
         b.main.write_bit_long(kStored);
         b.main.write_bit_long(0);
         b.main.write_bit_long(0);
         b.main.write_bit_double(1.5);
         b.main.write_bit_double(2.5);
       },
       [](const ConstraintGroup& g) { return g.nodes.at(1).body.reals.size(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    write_group_head(b, c.group_version, 5);
    c.write(b);
    // The padding goes to the handle stream: 3000 / 8 * 3 = 1125 bytes, or 9000 bits. It enlarges
    // the record as a whole, so a count check over all bits passes, but it gives the main data
    // nothing more to read.
    b.handles.write_raw_bytes(std::vector<std::uint8_t>(kStored / 8 * 3, 0));  // room the counts pass
    MergedReader r;
    const auto out = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
    const ConstraintGroup& group = group_of(out);
    EXPECT_FALSE(error_of(r).empty());
    ASSERT_GE(group.nodes.size(), 2u);
    EXPECT_GE(c.made(group), c.whole);
    // Up to two items beyond the complete ones are accepted, since a reader may discover the end
    // while it is in the middle of an item. Continuing to the stored count would give about 3000.
    EXPECT_LE(c.made(group), c.whole + 2);
  }
}

// One node class: how its body is written and what the body should hold. The current member
// chooses the layout, which matters for classes such as the circle and arc whose body length
// differs between layouts.
struct NodeBodyCase {
  const char* name;
  const char* class_name;
  bool current;
  std::function<void(EntityRecordBuilder&)> write;
  std::function<void(const ConstraintNodeBody&)> check;
};

class ConstraintNodeBodies : public ::testing::TestWithParam<NodeBodyCase> {};

// One node in the listed layout (AC1024, version 1) or the current layout (AC1032).
TEST_P(ConstraintNodeBodies, ReadByClass) {
  const NodeBodyCase& c = GetParam();
  // The two releases stand for the two layouts. With group version 1, AC1024 reaches the listed
  // layout through the look-ahead, because the integer after the group head is 1, and AC1032 has
  // the current layout.
  EntityRecordBuilder b(c.current ? DwgVersion::AC1032 : DwgVersion::AC1024);
  write_group_head(b, 1, 5);
  if (c.current) {
    b.main.write_bit_long(1);
    b.main.write_bit_long(0);
    b.main.write_bit(false);
    b.main.write_bit_long(1);
    b.write_text(c.class_name);
    b.main.write_bit_long(1);
    b.main.write_bit(false);
    b.main.write_bit_long(1);
    b.main.write_bit_long(2);
    b.main.write_bit_long(2);
    b.main.write_bit_long(0);
    // In this branch the byte comes after the connection count, in the other one before it. The
    // header's id 2 equals the entry's id, so these cases do not depend on the rule for a header
    // id of 0.
    b.main.write_raw_char(0);
  } else {
    b.main.write_bit_long(1);
    b.write_text(c.class_name);
    b.main.write_bit_long(2);
    b.main.write_raw_char(0);
    b.main.write_bit_long(0);
  }
  c.write(b);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto group_record = read(b, "ASSOC2DCONSTRAINTGROUP", &r);
  const ConstraintGroup& group = group_of(group_record);
  EXPECT_EQ(error_of(r), "");
  ASSERT_EQ(group.nodes.size(), 2u);
  c.check(group.nodes[1].body);
  // The marker is read only after the body has been checked. It is what proves a body's length,
  // for example that a listed circle stops after three reals and a current one after four.
  EXPECT_EQ(r.read_bit_short(), 77);
}

// Writes the body of a circle, which an arc repeats before its own two points. The reals are 1, 2,
// 3 and so on, so their order shows. The geometry handle is non-zero, as for a node that has
// geometry.
void write_circle(EntityRecordBuilder& b, int reals) {
  b.write_handle(0x70);
  b.main.write_bit_long(1);
  for (int i = 0; i < 3; ++i) b.main.write_bd_point(i, 0.0, 0.0);
  for (int i = 0; i < reals; ++i) b.main.write_bit_double(i + 1.0);
}

// The listed circle stores three reals but the record has four, the last being 0.0, so both
// layouts give a list of the same length. Code that uses the reals can address them by position
// without asking which layout was read.
const NodeBodyCase kNodeBodies[] = {
    {"CircleCurrentReadsFourReals", "AcConstrainedCircle", true, [](EntityRecordBuilder& b) { write_circle(b, 4); },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 13u);
       EXPECT_EQ(body.reals, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
     }},
    {"CircleListedReadsThree", "AcConstrainedCircle", false, [](EntityRecordBuilder& b) { write_circle(b, 3); },
     [](const ConstraintNodeBody& body) { EXPECT_EQ(body.reals, (std::vector<double>{1.0, 2.0, 3.0, 0.0})); }},
    {"PointWithoutGeometryHasNoPoint", "AcConstrainedPoint", true,
     [](EntityRecordBuilder& b) {
       // With a handle of 0 the point is absent from the stream as well as from the record. The
       // marker would follow the integer directly, and a reader that tried to take a point would
       // swallow it.
       b.write_handle(0);
       b.main.write_bit_long(1);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 9u);
       EXPECT_FALSE(body.point_present);
     }},
    {"PointWithGeometry", "AcConstrainedPoint", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x71);
       b.main.write_bit_long(1);
       b.main.write_bd_point(1.0, 1.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_TRUE(body.point_present);
       EXPECT_EQ(body.points, (std::vector<Vector3>{{1.0, 1.0, 0.0}}));
     }},
    {"DistanceWithZeroByteHasNoPoint", "AcDistanceConstraint", true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(5);
       b.main.write_bit(true);
       b.main.write_bit(true);
       b.write_handle(0x72);
       b.write_handle(0x73);
       // For a distance the byte decides about the point, not the handles, which are both non-zero
       // here. The later case with byte 1 has the same fields and then a point.
       b.main.write_raw_char(0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 6u);
       EXPECT_EQ(body.handles, (std::vector<std::uint64_t>{0x72, 0x73}));
       EXPECT_FALSE(body.point_present);
     }},
    {"SplineLists", "AcConstrainedSpline", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x74);
       b.main.write_bit_long(70001);
       b.main.write_bit(true);
       b.main.write_bit(false);
       b.main.write_bit_long(70003);
       b.main.write_bit_double(0.5);
       // Each of the first two lists is a count of one, two integers and one real; the third has a
       // point in place of the real. The integers rise by two from list to list, 70100 and 70101,
       // then 70102 and 70103, so a skipped or repeated list is visible.
       for (int list = 0; list < 2; ++list) {
         b.main.write_bit_long(1);
         b.main.write_bit_long(70100 + 2 * list);
         b.main.write_bit_long(70101 + 2 * list);
         b.main.write_bit_double(list + 7.0);
       }
       b.main.write_bit_long(1);
       b.main.write_bit_long(70104);
       b.main.write_bit_long(70105);
       b.main.write_bd_point(1.0, 2.0, 3.0);
       b.main.write_bit_long(2);
       b.main.write_bit_long(70010);
       b.main.write_bit_long(70011);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 17u);
       EXPECT_EQ(body.geometry_integer, 70001);
       EXPECT_EQ(body.flags, (std::vector<bool>{true, false}));
       EXPECT_EQ(body.reals, (std::vector<double>{0.5, 7.0, 8.0}));
       EXPECT_EQ(body.points, (std::vector<Vector3>{{1.0, 2.0, 3.0}}));
       EXPECT_EQ(body.integers.back(), 70011);
       // The counts are kept among the integers, in the order in which they were read: the leading
       // 70003, then three groups of count and two integers, then the count 2 with its members.
       // Someone who takes the list apart needs those counts to know how many reals or points each
       // group has.
       EXPECT_EQ(body.integers, (std::vector<std::int32_t>{70003, 1, 70100, 70101, 1, 70102, 70103, 1, 70104, 70105, 2,
                                                           70010, 70011}));
     }},
    {"SmoothnessListsItsValues", "AcG2SmoothConstraint", true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(70003);
       b.main.write_bit(true);
       b.main.write_bit(false);
       b.main.write_bit_long(2);
       b.main.write_bit_long(70010);
       b.main.write_bit_long(70011);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 2u);
       EXPECT_EQ(body.constraint_id, 70003);
       EXPECT_TRUE(body.first_flag);
       EXPECT_FALSE(body.second_flag);
       // Here the count of 2 is not kept, in contrast to the spline. The list contains just the
       // two values, and its size says how many there were.
       EXPECT_EQ(body.integers, (std::vector<std::int32_t>{70010, 70011}));
     }},
    {"HelpParameterValueAndFlag", "AcHelpParameter", false,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_double(0.75);
       b.main.write_bit(true);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 3u);
       EXPECT_EQ(body.reals, (std::vector<double>{0.75}));
       EXPECT_EQ(body.flags, (std::vector<bool>{true}));
     }},
    {"AngleHandlesAndByte", "Ac3PointAngleConstraint", false,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(70004);
       b.main.write_bit(false);
       b.main.write_bit(true);
       b.write_handle(0x75);
       b.write_handle(0x76);
       // The byte is 9 and no point follows. For an angle the byte is plain data; treating it as
       // in a distance constraint would read a point from the marker.
       b.main.write_raw_char(9);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 4u);
       EXPECT_EQ(body.constraint_id, 70004);
       EXPECT_FALSE(body.first_flag);
       EXPECT_TRUE(body.second_flag);
       EXPECT_EQ(body.handles, (std::vector<std::uint64_t>{0x75, 0x76}));
       EXPECT_EQ(body.byte, 9u);
       EXPECT_FALSE(body.point_present);
     }},
    {"DistanceWithAByteReadsAPoint", "ACDISTANCECONSTRAINT", false,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(5);
       b.main.write_bit(true);
       b.main.write_bit(true);
       b.write_handle(0x72);
       b.write_handle(0x73);
       b.main.write_raw_char(1);
       b.main.write_bd_point(4.0, 5.0, 6.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_TRUE(body.point_present);
       EXPECT_EQ(body.points, (std::vector<Vector3>{{4.0, 5.0, 6.0}}));
     }},
    {"ImplicitPointWordsAfterItsPoint", "AcConstrainedImplicitPoint", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x77);
       b.main.write_bit_long(70002);
       b.main.write_bd_point(1.0, 0.0, 0.0);
       // The byte and two integers come after the point. The next case has no geometry and no
       // point, yet these three fields remain, so only the point depends on the handle.
       b.main.write_raw_char(3);
       b.main.write_bit_long(70004);
       b.main.write_bit_long(70005);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 8u);
       EXPECT_EQ(body.geometry_handle, 0x77u);
       EXPECT_EQ(body.geometry_integer, 70002);
       EXPECT_TRUE(body.point_present);
       EXPECT_EQ(body.byte, 3u);
       EXPECT_EQ(body.integers, (std::vector<std::int32_t>{70004, 70005}));
     }},
    {"ImplicitPointWithoutGeometry", "AcConstrainedImplicitPoint", false,
     [](EntityRecordBuilder& b) {
       b.write_handle(0);
       b.main.write_bit_long(2);
       b.main.write_raw_char(3);
       b.main.write_bit_long(4);
       b.main.write_bit_long(5);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_FALSE(body.point_present);
       EXPECT_TRUE(body.points.empty());
       EXPECT_EQ(body.integers, (std::vector<std::int32_t>{4, 5}));
     }},
    {"RigidSetMatrixAndMembers", "AcConstrainedRigidSet", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x78);
       b.main.write_bit_long(1);
       b.main.write_bit(true);
       // The reals 0.5 to 15.5 are all different, which fixes their order. Element 1 must be 1.5;
       // a reader that exchanged rows and columns while reading would put 4.5 there.
       for (int i = 0; i < 16; ++i) b.main.write_bit_double(i + 0.5);
       b.main.write_bit_long(2);
       b.main.write_bit_long(70020);
       b.main.write_bit_long(70021);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 10u);
       EXPECT_EQ(body.flags, (std::vector<bool>{true}));
       ASSERT_EQ(body.reals.size(), 16u);
       EXPECT_EQ(body.reals[1], 1.5);  // kept in read order
       EXPECT_EQ(body.reals[15], 15.5);
       EXPECT_EQ(body.integers, (std::vector<std::int32_t>{70020, 70021}));
     }},
    {"BoundedLineFlagBetweenItsPoints", "AcConstrainedBoundedLine", false,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x79);
       b.main.write_bit_long(1);
       b.main.write_bd_point(1.0, 0.0, 0.0);
       b.main.write_bd_point(2.0, 0.0, 0.0);
       // The flag lies between the second and third points and takes a single bit. Reading it
       // before or after the four points would shift at least one of them, and the expected points
       // differ in their first coordinate.
       b.main.write_bit(true);
       b.main.write_bd_point(3.0, 0.0, 0.0);
       b.main.write_bd_point(4.0, 0.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 12u);
       EXPECT_EQ(body.flags, (std::vector<bool>{true}));
       EXPECT_EQ(body.points,
                 (std::vector<Vector3>{{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {4.0, 0.0, 0.0}}));
     }},
    {"ArcListedReadsThreeRealsThenTwoPoints", "AcConstrainedArc", false,
     [](EntityRecordBuilder& b) {
       // An arc is a circle body followed by two points, so five points come back, with the first
       // three from the helper. In the listed layout the missing fourth real is filled with 0.0,
       // as for the circle.
       write_circle(b, 3);
       b.main.write_bd_point(5.0, 0.0, 0.0);
       b.main.write_bd_point(6.0, 0.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 14u);
       EXPECT_EQ(body.reals, (std::vector<double>{1.0, 2.0, 3.0, 0.0}));
       ASSERT_EQ(body.points.size(), 5u);
       EXPECT_EQ(body.points[4], (Vector3{6.0, 0.0, 0.0}));
     }},
    {"ArcCurrentReadsFourReals", "AcConstrainedArc", true,
     [](EntityRecordBuilder& b) {
       write_circle(b, 4);
       b.main.write_bd_point(5.0, 0.0, 0.0);
       b.main.write_bd_point(6.0, 0.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.reals, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
       EXPECT_EQ(body.points.size(), 5u);
     }},
    {"BoundedEllipse", "AcConstrainedBoundedEllipse", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x7A);
       b.main.write_bit_long(1);
       b.main.write_bd_point(1.0, 0.0, 0.0);
       b.main.write_bd_point(2.0, 0.0, 0.0);
       // The real separates the two pairs of points. Its value 0.5 needs the full double in the
       // stream, so leaving it out or reading it late would disturb the points after it.
       b.main.write_bit_double(0.5);
       b.main.write_bd_point(3.0, 0.0, 0.0);
       b.main.write_bd_point(4.0, 0.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 16u);
       EXPECT_EQ(body.reals, (std::vector<double>{0.5}));
       EXPECT_EQ(body.points.size(), 4u);
     }},
    {"LowerCaseLine", "acconstrainedline", true,
     [](EntityRecordBuilder& b) {
       b.write_handle(0x7B);
       b.main.write_bit_long(1);
       b.main.write_bd_point(1.0, 0.0, 0.0);
       b.main.write_bd_point(0.0, 1.0, 0.0);
     },
     [](const ConstraintNodeBody& body) {
       EXPECT_EQ(body.tag, 11u);
       EXPECT_EQ(body.points, (std::vector<Vector3>{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Classes, ConstraintNodeBodies, ::testing::ValuesIn(kNodeBodies),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- dependencies, managers, dimension associations --------------------------

void write_plain_dependency(EntityRecordBuilder& b) {
  // Writes a dependency without a name and with zero fields, then the geometry version 300 and the
  // geometry flag. Each caller continues with the subentity id, which is the part under test. The
  // version exceeds a byte, so its width is checked as well.
  b.main.write_bit_short(1);
  b.main.write_bit_long(0);
  for (int i = 0; i < 4; ++i) b.main.write_bit(false);
  b.main.write_bit_long(0);
  b.write_handle(0);
  b.main.write_bit(false);
  for (int i = 0; i < 3; ++i) b.write_handle(0);
  b.main.write_bit_long(0);
  b.main.write_bit_short(300);  // the geometry version
  b.main.write_bit(true);
}

TEST(AssocObjectReader, GeometryDependencyForms) {
  // AC1032 without a text stream to read from: the compact form.
  EntityRecordBuilder compact(DwgVersion::AC1032);
  write_plain_dependency(compact);
  // Compact form: a flag, the kind, the indices, then the last flag. Kind 3 stands for an edge id,
  // and the reader supplies the class name from the kind, since no text was stored.
  compact.main.write_bit(true);
  compact.main.write_bit_long(3);
  for (std::int32_t i : {4, 5, 6}) compact.main.write_bit_long(i);
  compact.main.write_bit(true);
  compact.main.write_bit_long(0x7FFF);  // padding
  MergedReader r;
  auto out = read(compact, "ASSOCGEOMDEPENDENCY", &r);
  const PersSubentId& id = std::get<AssocGeomDependency>(out->value).subent;
  EXPECT_TRUE(id.compact);
  EXPECT_EQ(id.kind, std::optional<std::uint32_t>(3));
  EXPECT_EQ(id.class_name, std::optional<std::string>("AcDbAssocEdgePersSubentId"));
  EXPECT_EQ(id.indices, (std::vector<std::int32_t>{4, 5, 6}));
  EXPECT_TRUE(id.last_flag);
  EXPECT_TRUE(std::get<AssocGeomDependency>(out->value).geometry_flag);
  EXPECT_EQ(std::get<AssocGeomDependency>(out->value).geometry_version, 300);

  // Kind 2: no class, no kind, no indices, then the last flag.
  EntityRecordBuilder other(DwgVersion::AC1032);
  write_plain_dependency(other);
  other.main.write_bit(false);
  other.main.write_bit_long(2);
  other.main.write_bit(true);
  other.main.write_bit_long(0x7FFF);
  // The assignment replaces the record to which the earlier id reference points. From here on only
  // the new reference may be used, and the same holds after the next read into out.
  out = read(other, "ASSOCGEOMDEPENDENCY", &r);
  const PersSubentId& none = std::get<AssocGeomDependency>(out->value).subent;
  EXPECT_EQ(none.class_name, std::nullopt);
  EXPECT_EQ(none.kind, std::nullopt);
  EXPECT_TRUE(none.indices.empty());
  EXPECT_TRUE(none.last_flag);

  // AC1024: the named form, a text and no indices.
  EntityRecordBuilder named(DwgVersion::AC1024);
  write_plain_dependency(named);
  // The named form works the other way round from the compact one: the name is stored and the kind
  // is derived from it. Upper case must give the same kind 3. No indices are stored, so the last
  // flag comes next.
  named.write_text("ACDBASSOCEDGEPERSSUBENTID");
  named.main.write_bit(true);
  out = read(named, "ASSOCGEOMDEPENDENCY", &r);
  const PersSubentId& text = std::get<AssocGeomDependency>(out->value).subent;
  EXPECT_FALSE(text.compact);
  EXPECT_EQ(text.kind, std::optional<std::uint32_t>(3));
  EXPECT_TRUE(text.indices.empty());
  EXPECT_TRUE(text.last_flag);
  EXPECT_EQ(error_of(r), "");
}

// From AC1027 the compact form is read only when the text stream can supply no
// text: a saved text cursor short of the stream's end makes the same main bits
// the named form's last flag, with the class name from the text stream.
TEST(AssocObjectReader, GeometryDependencyNamedWhileTextRemains) {
  for (const bool text_left : {true, false}) {
    SCOPED_TRACE(text_left);
    EntityRecordBuilder b(DwgVersion::AC1032);
    write_plain_dependency(b);
    // These are 1 + 10 + 1 = 12 bits. In the named form the first one is the last flag and the
    // rest is left over. In the compact form they are the flag, kind 5 and the last flag; the
    // single bit left after the kind is too little for any index.
    b.main.write_bit(true);
    b.main.write_bit_long(5);
    b.main.write_bit(true);
    b.text.write_variable_text("AcDbAssocEdgePersSubentId");
    const std::int64_t text_bits = static_cast<std::int64_t>(b.text.bit_position());
    MergedReader r = b.reader();
    ASSERT_NE(r.text(), nullptr);
    r.text()->set_text_end(text_bits);
    // The cursor is all that differs between the two runs. At 0 the class name can still be read;
    // at the end of the text there is nothing to read, and the reader must turn to the compact
    // form although a text stream exists.
    r.text()->set_text_cursor(text_left ? 0 : text_bits);
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOCGEOMDEPENDENCY", b.version_class(), b.version);
    ASSERT_TRUE(out.has_value());
    const PersSubentId& id = std::get<AssocGeomDependency>(out->value).subent;
    EXPECT_EQ(id.compact, !text_left);
    EXPECT_EQ(id.class_name, std::optional<std::string>(text_left ? "AcDbAssocEdgePersSubentId"
                                                                  : "AcDbAssocAsmBasedEntityPersSubentId"));
    EXPECT_EQ(id.kind, std::optional<std::uint32_t>(text_left ? 3 : 5));
    EXPECT_TRUE(id.indices.empty());
    EXPECT_TRUE(id.last_flag);
    EXPECT_EQ(error_of(r), "");
  }
}

// The ASM-based and simple ids store three integers before their last flag,
// in the named form (by class name) and the compact one (kind 5); a single-edge
// id stores none, so its flag follows its kind directly.
TEST(AssocObjectReader, GeometryDependencyIdValuesBeforeTheLastFlag) {
  // A name selects the named form and a null pointer the compact one. The kind is written only for
  // the compact form, so it is 0 and unused in the named rows.
  struct Case {
    DwgVersion version;
    const char* name;  // named form; null for the compact form
    std::int32_t kind;
    std::vector<std::int32_t> values;
  };
  // Three integers are expected in the first three rows and none in the last. The first row
  // contains a negative index, -1003, so the values have to be read with their sign.
  for (const Case& c : {Case{DwgVersion::AC1015, "AcDbAssocSimplePersSubentId", 0, {0, -1003, 3}},
                        Case{DwgVersion::AC1024, "ACDBASSOCASMBASEDENTITYPERSSUBENTID", 0, {0, 3, 3}},
                        Case{DwgVersion::AC1032, nullptr, 5, {0, 3, 3}},
                        Case{DwgVersion::AC1032, nullptr, 1, {}}}) {
    SCOPED_TRACE(c.name != nullptr ? c.name : std::to_string(c.kind));
    EntityRecordBuilder b(c.version);
    write_plain_dependency(b);
    if (c.name != nullptr) {
      b.write_text(c.name);
    } else {
      b.main.write_bit(false);
      b.main.write_bit_long(c.kind);
    }
    for (const std::int32_t v : c.values) b.main.write_bit_long(v);
    b.main.write_bit(false);
    MergedReader r = b.reader();
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOCGEOMDEPENDENCY", b.version_class(), b.version);
    ASSERT_TRUE(out.has_value());
    const PersSubentId& id = std::get<AssocGeomDependency>(out->value).subent;
    // The compact member takes its value from the first bit of the compact form. It is false in
    // the compact rows here because false was written, so it cannot tell the two forms apart.
    EXPECT_EQ(id.compact, false);
    EXPECT_EQ(id.indices, c.values);
    EXPECT_FALSE(id.last_flag);
    // Nothing may be left in the main data. If the three integers were not read, the last flag
    // would be taken from the first of them and bits would remain.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The compact form needs more than 11 main bits after the geometry flag.
TEST(AssocObjectReader, CompactIdNeedsMoreThanElevenBits) {
  for (const std::uint64_t bits_left : {11u, 12u}) {
    EntityRecordBuilder b(DwgVersion::AC1032);
    write_plain_dependency(b);
    const std::uint64_t start = b.main.bit_position();
    b.main.write_bit(true);
    b.main.write_bit_long(1);  // 10 bits: kind 1, a single edge
    b.main.write_bit(false);
    b.main.write_bit(false);
    MergedReader r = b.reader();
    // Thirteen bits are written and the limit cuts them to 11 or 12. Flag, kind and last flag need
    // 1 + 10 + 1 = 12, so the smaller case could not hold a whole compact id.
    r.main().set_end_limit(static_cast<std::int64_t>(start + bits_left));
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOCGEOMDEPENDENCY", b.version_class(), b.version);
    const PersSubentId& id = std::get<AssocGeomDependency>(out->value).subent;
    const bool compact = bits_left == 12;
    EXPECT_EQ(id.compact, compact) << bits_left;
    EXPECT_EQ(id.kind, compact ? std::optional<std::uint32_t>(1) : std::nullopt) << bits_left;
    // The named form finds no text and takes the first bit as its last flag.
    EXPECT_EQ(id.last_flag, !compact) << bits_left;
  }
}

TEST(AssocObjectReader, EdgeIdKeepsTheIndicesThatFit) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_plain_dependency(b);
  b.main.write_bit(true);
  b.main.write_bit_long(3);
  b.main.write_bit_long(0x12345);  // a full RL
  // The index starts with the code for a full 32-bit value and then has 16 bits, where 34 in all
  // would be needed. The reader must see this before it consumes the code, because the same bits
  // then serve as the last flag.
  b.main.write_2bits(0);           // a second index whose value is cut off
  b.main.write_raw_short(1);
  MergedReader r;
  const auto out = read(b, "ASSOCGEOMDEPENDENCY", &r);
  const PersSubentId& id = std::get<AssocGeomDependency>(out->value).subent;
  EXPECT_EQ(id.indices, std::vector<std::int32_t>{0x12345});
  EXPECT_FALSE(id.last_flag);  // the first bit of the index that did not fit
  EXPECT_EQ(error_of(r), "");
}

void write_point_ref(EntityRecordBuilder& b, bool more) {
  // Writes a reference with snap type 0. That type has no integers or texts after its object
  // count, so the real and the point follow at once. The closing bit says whether another
  // reference comes after this one.
  b.write_text("AcDbOsnapPointRef");
  b.main.write_raw_char(0);
  b.main.write_bit_long(0);
  b.main.write_bit_double(0.5);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit(more);
}

// Snap types 6 and 11 (intersections) carry a second object list with its
// integers and texts; another non-zero type (1) has the integers and texts
// after its main objects but no second list.
TEST(AssocObjectReader, DimAssocIntersectionReferences) {
  // The three types separate two conditions. Any of them brings the integers and text count behind
  // the main objects, but only 6 and 11 bring the second list. Testing just one intersection type
  // would leave the other free to be missed.
  for (const std::uint8_t snap : {1, 6, 11}) {
    const bool intersection = snap == 6 || snap == 11;
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_long(0x10001);  // point 0, and a bit no point stands for
    b.main.write_bit(false);
    b.main.write_raw_char(0);
    b.write_handle(0x80);
    b.write_text("AcDbOsnapPointRef");
    b.main.write_raw_char(snap);
    b.main.write_bit_long(1);
    b.write_handle(0x81);
    b.main.write_bit_long(70001);
    b.main.write_bit_long(70002);
    b.main.write_bit_long(0);
    b.main.write_bit_double(0.5);
    b.main.write_bd_point(1.0, 2.0, 3.0);
    // The second block follows the point and not the main objects. It repeats the same structure
    // of objects, two integers and a text list, this time with one text so that a non-empty list
    // is read.
    if (intersection) {
      b.main.write_bit_long(1);
      b.write_handle(0x82);
      b.main.write_bit_long(70003);
      b.main.write_bit_long(70004);
      b.main.write_bit_long(1);
      b.write_text("edge");
    }
    b.main.write_bit(false);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "DIMASSOC", &r);
    // The mask is kept as stored, including bit 16, to which no point belongs. The reader must
    // ignore that bit when it decides which points to read, or it would run into the marker.
    EXPECT_EQ(std::get<DimAssocData>(out->value).mask, 0x10001) << int{snap};
    const OsnapPointRef& ref = std::get<DimAssocData>(out->value).points[0].at(0);
    EXPECT_EQ(ref.main_objects, (std::vector<std::uint64_t>{0x81})) << int{snap};
    EXPECT_EQ(ref.main_integers, (std::array<std::int32_t, 2>{70001, 70002})) << int{snap};
    const std::array<std::int32_t, 2> intersection_integers =
        intersection ? std::array<std::int32_t, 2>{70003, 70004} : std::array<std::int32_t, 2>{};
    EXPECT_EQ(ref.intersection_integers, intersection_integers) << int{snap};
    EXPECT_EQ(ref.snap_point, (Vector3{1.0, 2.0, 3.0})) << int{snap};
    EXPECT_EQ(ref.intersection_objects,
              intersection ? std::vector<std::uint64_t>{0x82} : std::vector<std::uint64_t>{}) << int{snap};
    EXPECT_EQ(ref.intersection_texts, intersection ? std::vector<std::string>{"edge"} : std::vector<std::string>{})
        << int{snap};
    EXPECT_EQ(r.read_bit_short(), 77) << int{snap};
    EXPECT_EQ(error_of(r), "") << int{snap};
  }
}

TEST(AssocObjectReader, DimAssocReadsAtMostSixReferences) {
  EntityRecordBuilder empty(DwgVersion::AC1018);
  // With an empty mask no reference is stored, and the record ends after the dimension handle. The
  // marker confirms that the reader does not look for a first reference regardless of the mask.
  empty.main.write_bit_long(0);
  empty.main.write_bit(true);
  empty.main.write_raw_char(2);
  empty.write_handle(0x80);
  empty.main.write_bit_short(77);
  MergedReader r;
  auto out = read(empty, "ACDBDIMASSOC", &r);
  EXPECT_EQ(std::get<DimAssocData>(out->value).dimension, 0x80u);
  EXPECT_EQ(r.read_bit_short(), 77);

  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(3);
  b.main.write_bit(false);
  b.main.write_raw_char(0);
  b.write_handle(0x80);
  // Seven references are chained: the first six say that another follows and the seventh ends the
  // chain. The mask 3 also announces the second point.
  for (int i = 0; i < 7; ++i) write_point_ref(b, i < 6);
  out = read(b, "DIMASSOC", &r);
  const DimAssocData& record = std::get<DimAssocData>(out->value);
  EXPECT_EQ(record.points[0].size(), 6u);
  // Reading stops at the sixth reference. The seventh is neither added to the first point nor
  // taken as the start of the second, although the mask names that point and bits are still there.
  EXPECT_TRUE(record.points[1].empty());
  EXPECT_EQ(record.points[0][5].snap_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(error_of(r), "");
}

TEST(AssocObjectReader, ManagersReadIntegersToTheEndOfTheData) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  for (int i = 0; i < 5; ++i) b.main.write_bit_long(70000 + i);
  // An integer needs at least its two-bit code. With one bit left the run ends before it starts,
  // so the list is empty after the five fixed values.
  b.main.write_bit(true);  // one bit: no room for another BL
  MergedReader r;
  auto out = read(b, "PERSUBENTMGR", &r);
  EXPECT_TRUE(std::get<PersSubentManagerData>(out->value).list.empty());
  EXPECT_EQ(std::get<PersSubentManagerData>(out->value).values,
            (std::array<std::int32_t, 5>{70000, 70001, 70002, 70003, 70004}));

  EntityRecordBuilder m(DwgVersion::AC1018);
  for (int i = 0; i < 4; ++i) m.main.write_bit_long(70010 + i);
  m.main.write_bit_long(70020);
  m.main.write_bit_long(70021);
  // The same single bit has a meaning in this class: the run stops when fewer than two bits
  // remain, and the last bit is the flag. A loop that went on until no bits were left would
  // consume it.
  m.main.write_bit(true);  // the flag: one bit, too few for another BL
  out = read(m, "ASSOCPERSSUBENTMANAGER", &r);
  EXPECT_EQ(std::get<AssocPersSubentManager>(out->value).values,
            (std::array<std::int32_t, 4>{70010, 70011, 70012, 70013}));
  EXPECT_EQ(std::get<AssocPersSubentManager>(out->value).list, (std::vector<std::int32_t>{70020, 70021}));
  EXPECT_TRUE(std::get<AssocPersSubentManager>(out->value).flag);
  EXPECT_EQ(error_of(r), "");
}

// The managers' runs take their values with tried reads: a BL whose code fits
// but whose value is cut off by the end of the main data gives 0, and the
// record keeps no overrun error.
TEST(AssocObjectReader, ManagerRunsRecordNoOverrun) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  for (int i = 0; i < 5; ++i) b.main.write_bit_long(i);
  const std::uint64_t run_start = b.main.bit_position();
  // Six bits remain, three two-bit codes. The first promises 32 bits that are not there, so its
  // value is 0 and the reader moves past the code alone. The other two codes then give 0 each,
  // which makes the three zeros expected below.
  b.main.write_2bits(0);  // an RL code with four bits left
  b.main.write_2bits(3);
  b.main.write_2bits(3);
  MergedReader r = b.reader();
  r.main().set_end_limit(static_cast<std::int64_t>(run_start + 6));
  std::optional<AssocRecord> out;
  DwgObjectReader::read_assoc_object(out, r, "PERSUBENTMGR", b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(std::get<PersSubentManagerData>(out->value).values[4], 4);
  EXPECT_EQ(std::get<PersSubentManagerData>(out->value).list, (std::vector<std::int32_t>{0, 0, 0}));

  EntityRecordBuilder m(DwgVersion::AC1018);
  for (int i = 0; i < 4; ++i) m.main.write_bit_long(i);
  m.main.write_bit_long(20);
  const std::uint64_t cut = m.main.bit_position();
  // Three bits remain. The code takes two, its missing value gives 0 as a second list entry, and
  // the last bit is still available as the flag, so the list is {20, 0} and the flag true.
  m.main.write_2bits(0);  // an RL code with one bit left: the flag
  m.main.write_bit(true);
  MergedReader rm = m.reader();
  rm.main().set_end_limit(static_cast<std::int64_t>(cut + 3));
  DwgObjectReader::read_assoc_object(out, rm, "ASSOCPERSSUBENTMANAGER", m.version_class(), m.version);
  EXPECT_EQ(error_of(rm), "");
  EXPECT_EQ(std::get<AssocPersSubentManager>(out->value).list, (std::vector<std::int32_t>{20, 0}));
  EXPECT_TRUE(std::get<AssocPersSubentManager>(out->value).flag);
}

// ----- action bodies and parameters --------------------------------------------

TEST(AssocObjectReader, SurfaceBodiesAndTheirMiddleBlock) {
  // The middle block is an integer, a handle, a flag, an integer, a flag, a short and an integer,
  // followed by the tail integer. The two flags have opposite values and the integers differ, so
  // each member can be matched to its place.
  EntityRecordBuilder plane(DwgVersion::AC1032);
  plane.main.write_bit_long(70001);
  plane.main.write_bit_long(70002);
  plane.write_handle(0x90);
  plane.main.write_bit(true);
  plane.main.write_bit_long(70003);
  plane.main.write_bit(false);
  plane.main.write_bit_short(300);
  plane.main.write_bit_long(70005);
  plane.main.write_bit_long(70006);
  plane.main.write_bit_short(77);
  MergedReader r;
  auto out = read(plane, "ASSOCPLANESURFACEACTIONBODY", &r);
  const auto& body = std::get<AssocSurfaceActionBody>(out->value);
  EXPECT_TRUE(body.middle_present);
  EXPECT_EQ(body.version, 70001);
  EXPECT_EQ(body.middle_first, 70002);
  EXPECT_EQ(body.middle_handle, 0x90u);
  EXPECT_TRUE(body.middle_flag1);
  EXPECT_EQ(body.middle_second, 70003);
  EXPECT_FALSE(body.middle_flag2);
  EXPECT_EQ(body.middle_short, 300);
  EXPECT_EQ(body.middle_third, 70005);
  EXPECT_EQ(body.tail_integer, 70006);
  EXPECT_EQ(r.read_bit_short(), 77);

  // Fewer than 8 bits after the version: no middle block, straight to the tail.
  EntityRecordBuilder fillet(DwgVersion::AC1032);
  fillet.main.write_bit_long(1);
  fillet.main.write_2bits(2);  // BS 0
  fillet.main.write_2rd(1.0, 2.0);
  fillet.main.write_2rd(3.0, 4.0);
  out = read(fillet, "ASSOCFILLETSURFACEACTIONBODY", &r);
  const auto& tail = std::get<AssocSurfaceActionBody>(out->value);
  EXPECT_EQ(tail.kind, 10u);
  EXPECT_TRUE(tail.middle_present);  // 130 bits remain: the block is read
  EntityRecordBuilder short_fillet(DwgVersion::AC1032);
  // After the version only three two-bit codes are left, 6 bits in all. That is below the 8 that
  // the middle block requires, so it must be reported as absent.
  short_fillet.main.write_bit_long(1);
  short_fillet.main.write_2bits(2);
  short_fillet.main.write_2bits(2);
  short_fillet.main.write_2bits(2);
  out = read(short_fillet, "ASSOCFILLETSURFACEACTIONBODY", &r);
  EXPECT_FALSE(std::get<AssocSurfaceActionBody>(out->value).middle_present);
}

// The tail of each surface kind that has one, after a middle block: flags
// that differ from their neighbours, 16-bit values past 255, reals other than
// 0 and 1.
TEST(AssocObjectReader, SurfaceTailsByKind) {
  // A row gives the class name, the bits of the tail and the tail they should produce. The tail
  // type is shared by the kinds, and each kind fills only some of its members.
  struct Case {
    const char* name;
    std::function<void(EntityRecordBuilder&)> write;
    AssocSurfaceTail tail;
  };
  // Starts from a default tail and changes only what the row names. The comparison therefore
  // covers the untouched members too and fails if a kind writes into a member that belongs to
  // another.
  const auto tail_of = [](auto fill) {
    AssocSurfaceTail tail;
    fill(tail);
    return tail;
  };
  const Case cases[] = {
      {"ASSOCEXTENDSURFACEACTIONBODY", [](EntityRecordBuilder& b) { b.main.write_raw_char(0xC3); },
       tail_of([](AssocSurfaceTail& t) { t.byte = 0xC3; })},
      {"ASSOCOFFSETSURFACEACTIONBODY", [](EntityRecordBuilder& b) { b.main.write_bit(true); },
       tail_of([](AssocSurfaceTail& t) { t.flags[0] = true; })},
      {"ASSOCTRIMSURFACEACTIONBODY",
       [](EntityRecordBuilder& b) {
         b.main.write_bit(false);
         b.main.write_bit(true);
         b.main.write_bit_double(2.75);
       },
       tail_of([](AssocSurfaceTail& t) {
         t.flags[1] = true;
         t.real = 2.75;
       })},
      {"ASSOCBLENDSURFACEACTIONBODY",
       [](EntityRecordBuilder& b) {
         // A blend tail holds its five flags in two groups: three flags, a short, two more flags
         // and a second short. In the record the flags are numbered through, so the pair after the
         // first short becomes flags 3 and 4.
         for (const bool flag : {true, false, true}) b.main.write_bit(flag);
         b.main.write_bit_short(301);
         b.main.write_bit(false);
         b.main.write_bit(true);
         b.main.write_bit_short(-302);
       },
       tail_of([](AssocSurfaceTail& t) {
         t.flags = {true, false, true, false, true};
         t.shorts = {301, -302};
       })},
      {"ASSOCFILLETSURFACEACTIONBODY",
       [](EntityRecordBuilder& b) {
         b.main.write_bit_short(303);
         // The four reals are raw doubles of 64 bits without a code in front. A reader that
         // expected coded doubles would take their first two bits for a code.
         b.main.write_2rd(1.5, 2.5);
         b.main.write_2rd(3.5, 4.5);
       },
       tail_of([](AssocSurfaceTail& t) {
         t.shorts[0] = 303;
         t.reals = {1.5, 2.5, 3.5, 4.5};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1032);
    // The middle block is the same for each row, with its first flag false and its second true,
    // the reverse of the plane surface test. Between them the two tests show that neither flag is
    // fixed.
    b.main.write_bit_long(1);  // body version, then the middle block
    b.main.write_bit_long(70002);
    b.write_handle(0x91);
    b.main.write_bit(false);
    b.main.write_bit_long(70003);
    b.main.write_bit(true);
    b.main.write_bit_short(304);
    b.main.write_bit_long(70005);
    b.main.write_bit_long(70006);
    c.write(b);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, c.name, &r);
    ASSERT_TRUE(out.has_value());
    const auto& body = std::get<AssocSurfaceActionBody>(out->value);
    EXPECT_FALSE(body.middle_flag1);
    EXPECT_TRUE(body.middle_flag2);
    EXPECT_EQ(body.middle_short, 304);
    EXPECT_EQ(body.tail_integer, 70006);
    EXPECT_EQ(body.tail, c.tail);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
}

// The middle block needs at least 8 main bits after the parameter-based part.
TEST(AssocObjectReader, SurfaceMiddleBlockNeedsEightBits) {
  for (const std::uint64_t bits_left : {7u, 8u}) {
    EntityRecordBuilder b(DwgVersion::AC1032);
    b.main.write_bit_long(1);
    // In AC1032 there is no parameter-based part, so the data after the version is exactly what
    // the limit counts. Two zero bytes are written so that the end limit, not the end of the
    // stream, decides.
    const std::uint64_t start = b.main.bit_position();
    b.main.write_raw_char(0);
    b.main.write_raw_char(0);
    MergedReader r = b.reader();
    r.main().set_end_limit(static_cast<std::int64_t>(start + bits_left));
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOCPLANESURFACEACTIONBODY", b.version_class(), b.version);
    // Eight bits are enough for the reader to begin the block but not to complete it. The member
    // thus says that the block was attempted, and a short record can have it set with incomplete
    // content.
    EXPECT_EQ(std::get<AssocSurfaceActionBody>(out->value).middle_present, bits_left == 8) << bits_left;
  }
}

// The body handle follows modeler data of version 2 (binary) only.
TEST(AssocObjectReader, AsmBodyParameterHandleByModelerVersion) {
  // The same handle 0x77 is written for both modeler versions. For version 1 it must stay unread
  // and the body member 0, which shows that the condition depends on the version and not on
  // whether a handle is available.
  for (const std::int16_t modeler_version : {1, 2}) {
    EntityRecordBuilder b(DwgVersion::AC1021);
    write_single_dependency_param(b);
    b.main.write_bit(false);  // modeler data present
    b.main.write_bit(false);
    b.main.write_bit_short(modeler_version);
    if (modeler_version == 1) {
      // A version 1 block with no content: an empty text length, no wireframe and the flag that
      // there is no second block. It gives the reader a clean path to the point at which it
      // decides about the handle.
      b.main.write_bit_long(0);  // no SAT text
      b.main.write_bit(false);   // no wireframe
      b.main.write_bit(true);    // no second block
      b.main.write_bit_long(0);
    } else {
      for (std::uint8_t byte : {1, 2, 3, 4}) b.main.write_raw_char(byte);  // binary run to the end
    }
    b.write_handle(0x77);
    MergedReader r;
    const auto out = read(b, "ASSOCASMBODYACTIONPARAM", &r);
    const auto& param = std::get<AssocAsmBodyActionParam>(out->value);
    EXPECT_EQ(param.param.dependency, 0x20u) << modeler_version;
    EXPECT_EQ(param.modeler.version, modeler_version);
    EXPECT_EQ(param.body, modeler_version == 2 ? 0x77u : 0u);
  }
}

void write_value_parameter(EntityRecordBuilder& b, const char* name, double value, std::uint64_t owner) {
  // Writes one named value parameter: an integer, the name, an integer, a count of one, the value
  // with group code 40 and a zero input handle, and finally the owner's handle. The input handle
  // belongs to the value, the owner's to the parameter.
  b.main.write_bit_long(0);
  b.write_text(name);
  b.main.write_bit_long(1);
  b.main.write_bit_long(1);  // one value: group code 40, a real, its input
  b.main.write_bit_short(40);
  b.main.write_bit_double(value);
  b.write_handle(0);
  b.write_handle(owner);
}

// The surface bodies as AC1018 files store them: the parameter-based part
// holds an integer before its value-parameter count and no handle after it;
// the revolved body ends with a flag.
TEST(AssocObjectReader, SurfaceBodiesAsStoredBeforeAc1027) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int32_t values;
  };
  // The rows have 0, 2 and 1 value parameters, so the part before the middle block has three
  // different lengths. If one parameter were read short or long, the block's handle and its
  // integer 7 would be wrong.
  for (const Case c : {Case{"ACDBASSOCPLANESURFACEACTIONBODY", 0, 0}, Case{"ACDBASSOCEXTRUDEDSURFACEACTIONBODY", 2, 2},
                       Case{"ACDBASSOCREVOLVEDSURFACEACTIONBODY", 6, 1}}) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1018);
    // Version, two integers, one parameter handle, the extra integer and then the count of value
    // parameters. This is the same order as in the centre line body, here as the start of a
    // surface body.
    b.main.write_bit_long(1);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(1);
    b.write_handle(0x50E);
    b.main.write_bit_long(0);
    b.main.write_bit_long(c.values);
    if (c.values > 0) write_value_parameter(b, "ExtrusionHeight", 200.0, 0x2E1);
    if (c.values > 1) write_value_parameter(b, "ExtrusionTaperAngle", 0.0, 0x2E1);
    b.main.write_bit_long(0);  // middle block
    b.write_handle(0x50D);
    b.main.write_bit(false);
    b.main.write_bit_long(7);
    b.main.write_bit(false);
    b.main.write_bit_short(0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);  // tail
    // Only the revolved body has this closing flag. Writing it for that kind alone, together with
    // the check that no bits remain, tests both that it is read there and that the other two kinds
    // do not look for it.
    if (c.kind == 6) b.main.write_bit(true);
    MergedReader r;
    const auto out = read(b, c.name, &r);
    const auto& body = std::get<AssocSurfaceActionBody>(out->value);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main().bits_remaining(), 0u);
    EXPECT_EQ(body.kind, c.kind);
    EXPECT_EQ(body.params.parameters, std::vector<std::uint64_t>{0x50E});
    EXPECT_EQ(body.params.value_parameter_count, c.values);
    ASSERT_EQ(body.params.value_parameters.size(), static_cast<std::size_t>(c.values));
    if (c.values > 0) {
      EXPECT_EQ(body.params.value_parameters[0].name, "ExtrusionHeight");
      ASSERT_EQ(body.params.value_parameters[0].values.size(), 1u);
      EXPECT_EQ(body.params.value_parameters[0].values[0].value.value, (AssocTypedValue{40, 200.0}.value));
      EXPECT_EQ(body.params.value_parameters[0].trailing_handle, 0x2E1u);
    }
    EXPECT_TRUE(body.middle_present);
    EXPECT_EQ(body.middle_handle, 0x50Du);
    EXPECT_EQ(body.middle_second, 7);
    EXPECT_EQ(body.tail.flags[0], c.kind == 6);
  }
}

// Files before AC1027 (AC1024 too) keep the parameter-based part after a BL
// version; later ones a BS version only. A handle follows in both forms.
// Any dependency count other than 0, negative ones included, is followed by
// the second handle, the integer and the third handle.
TEST(AssocObjectReader, PointReferenceDependencyTail) {
  // The value -1 is the important one: a test for greater than zero would skip the tail, and a
  // loop would not run at all. For 0 the three tail members must keep their defaults of 0.
  for (const std::int32_t count : {0, 1, -1}) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_short(1);
    b.write_text("pt");
    b.main.write_bit_short(0);
    b.main.write_bit_short(0);
    b.main.write_bit_long(0);
    b.main.write_bit_short(1);
    b.main.write_bit_long(count);
    // The first dependency handle is stored even when the count is 0. The count therefore governs
    // only what comes after this handle.
    b.write_handle(0x30);
    if (count != 0) {
      b.write_handle(0x31);
      b.main.write_bit_long(8);
      b.write_handle(0x32);
    }
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCPOINTREFACTIONPARAM", &r);
    const AssocActionParamData& param = std::get<AssocPointRefActionParam>(out->value).param;
    EXPECT_TRUE(param.dependency_present) << count;
    EXPECT_EQ(param.dependency, 0x30u) << count;
    EXPECT_EQ(param.second_handle, count != 0 ? 0x31u : 0u) << count;
    EXPECT_EQ(param.integer, count != 0 ? 8 : 0) << count;
    EXPECT_EQ(param.third_handle, count != 0 ? 0x32u : 0u) << count;
    EXPECT_EQ(r.read_bit_short(), 77) << count;
  }
}

// The second version is a BS for the 3-point angular and rotated kinds and
// a BL for the others.
TEST(AssocObjectReader, DimensionBodySecondVersionWidth) {
  // One class is taken from each side. The value 300 does not fit a byte, so it takes 18 bits as a
  // short and 34 as a long; a reader with the wrong width misses the value or the marker.
  for (const char* name : {"ASSOCROTATEDDIMACTIONBODY", "ASSOCORDINATEDIMACTIONBODY"}) {
    const bool rotated = std::string_view(name) == "ASSOCROTATEDDIMACTIONBODY";
    EntityRecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_short(1);
    b.write_handle(0xB0);
    if (rotated) {
      b.main.write_bit_short(300);
    } else {
      b.main.write_bit_long(300);
    }
    b.write_handle(0xB1);
    b.write_handle(0xB2);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, name, &r);
    const auto& body = std::get<AssocAnnotationBody>(out->value);
    EXPECT_EQ(body.second_version, 300) << name;
    EXPECT_EQ(body.handles[1], 0xB2u) << name;
    EXPECT_EQ(r.read_bit_short(), 77) << name;
    EXPECT_EQ(error_of(r), "") << name;
  }
}

TEST(AssocObjectReader, ThreePointAngularBodyByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(version));
    // The comparison with one release is enough because the list above holds only AC1027 from the
    // newer side. The two older ones lie on the other side of the change and share the long form.
    const bool parameter_based = version != DwgVersion::AC1027;
    EntityRecordBuilder b(version);
    if (parameter_based) {
      b.main.write_bit_long(70001);  // the body version
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit_long(1);  // one value parameter
      // The single value parameter is empty: an integer, the name, an integer, no values and a
      // zero handle. It makes the part longer than in the aligned case, where the count is 0, and
      // checks that the version handle after it is still found.
      b.main.write_bit_long(0);
      b.write_text("x");
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.write_handle(0);
    } else {
      // From AC1027 the body version is a short and the whole part is gone. The record stores it
      // in the same body_version member that holds the long 70001 of the older form.
      b.main.write_bit_short(1);
    }
    b.write_handle(0xA0);
    b.main.write_bit_short(2);
    for (std::uint64_t h : {0xA1u, 0xA2u, 0xA3u}) b.write_handle(h);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOC3POINTANGULARDIMACTIONBODY", &r);
    const auto& body = std::get<AssocAnnotationBody>(out->value);
    EXPECT_EQ(body.kind, 3u);
    EXPECT_EQ(body.body_version, parameter_based ? 70001 : 1);
    EXPECT_EQ(body.second_version, 2);
    EXPECT_EQ(body.handles, (std::array<std::uint64_t, 3>{0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(body.version_handle, 0xA0u);
    EXPECT_EQ(body.params.value_parameters.size(), parameter_based ? 1u : 0u);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
}

// An aligned body laid out as the sample drawings store it: the parameter-
// based part before AC1027 (one parameter handle, no value parameters), the
// version handle with its integer, the body's own version and two handles.
// Every main-stream bit is read, in both forms.
TEST(AssocObjectReader, AlignedBodyReadsToItsLastBit) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    // This boundary decides how the body begins, while everything from the version handle onward
    // is the same in both forms. The four releases put two on each side.
    const bool parameter_based = !version_at_least(version, DwgVersion::AC1027);
    EntityRecordBuilder b(version);
    if (parameter_based) {
      b.main.write_bit_long(1);  // body version
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit_long(1);  // one parameter handle
      b.write_handle(0x393);
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);  // no value parameters
    } else {
      b.main.write_bit_short(2);
    }
    b.write_handle(0x397);
    // The aligned kind has an integer between the version handle and its own version; the rotated,
    // ordinate and three-point bodies in this file go from the handle straight to the second
    // version. Missing it would return -6 as that version.
    b.main.write_bit_long(-6);  // the integer stored with the version handle
    b.main.write_bit_long(4);   // the body's own version
    b.write_handle(0);
    b.write_handle(0x393);
    MergedReader r;
    const auto out = read(b, "ACDBASSOCALIGNEDDIMACTIONBODY", &r);
    ASSERT_TRUE(out.has_value());
    const auto& body = std::get<AssocAnnotationBody>(out->value);
    EXPECT_EQ(body.kind, 2u);
    EXPECT_EQ(body.version_handle, 0x397u);
    EXPECT_EQ(body.handle_integer, -6);
    EXPECT_EQ(body.second_version, 4);
    // The list has three places but an aligned body stores two handles, so the third stays 0. The
    // first stored handle is 0 as well and keeps its place, which leaves 0x393 at position 1.
    EXPECT_EQ(body.handles, (std::array<std::uint64_t, 3>{0, 0x393, 0}));
    EXPECT_EQ(body.params.parameters.size(), parameter_based ? 1u : 0u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Array parameters: the count comes before the name; every item carries 16
// reals, a second 16 with flag 0x02 and a handle with flag 0x10; three
// integers close the record.
TEST(AssocObjectReader, ArrayParameterItemsByFlag) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_long(70001);
  b.main.write_bit_long(2);
  b.write_text("Items");
  // The second item has flags 0x10012, which is 0x10000 + 0x10 + 0x02. The two low bits ask for
  // the second transform and the handle. The high bit selects nothing but must survive in the
  // record, so the flags have to be read at full width.
  for (const std::int32_t flags : {0, 0x10012}) {
    for (int i = 0; i < 4; ++i) b.main.write_bit_long(70010 + i);
    b.main.write_bit_long(flags);
    // The first 16 reals are written whatever the flags say. This differs from the items of an
    // array action body, where a flag chooses between a transform and an offset.
    for (int i = 0; i < 16; ++i) b.main.write_bit_double(i);
    if (flags & 0x02) {
      for (int i = 0; i < 16; ++i) b.main.write_bit_double(-i);
    }
    if (flags & 0x10) b.write_handle(0xC1);
  }
  for (const std::int32_t v : {70007, 70008, 70009}) b.main.write_bit_long(v);
  b.main.write_bit_short(77);
  // The two names reach the same reader, so one set of bits must give equal results under both.
  // Each pass reads the builder from the start.
  for (const char* name : {"ASSOCARRAYPATHPARAMETERS", "ACDBASSOCARRAYPOLARPARAMETERS"}) {
    SCOPED_TRACE(name);
    MergedReader r;
    const auto out = read(b, name, &r);
    ASSERT_TRUE(out.has_value());
    const auto& parameters = std::get<AssocArrayCommonParameters>(out->value);
    EXPECT_EQ(parameters.version, 70001);
    EXPECT_EQ(parameters.name, "Items");
    ASSERT_EQ(parameters.items.size(), 2u);
    EXPECT_EQ(parameters.items[0].words, (std::array<std::int32_t, 4>{70010, 70011, 70012, 70013}));
    EXPECT_EQ(parameters.items[0].transform[15], 15.0);
    EXPECT_EQ(parameters.items[0].second_transform, std::nullopt);
    EXPECT_EQ(parameters.items[0].second_handle, 0u);
    EXPECT_EQ(parameters.items[1].flags, 0x10012);
    ASSERT_TRUE(parameters.items[1].second_transform.has_value());
    EXPECT_EQ((*parameters.items[1].second_transform)[15], -15.0);
    // A parameter item's one handle is the one flag 0x10 stands for: it is
    // the second handle, and the item holds a transform and no first handle.
    EXPECT_EQ(parameters.items[1].second_handle, 0xC1u);
    for (const AssocArrayItem& item : parameters.items) {
      EXPECT_FALSE(item.item_point_present);
      EXPECT_FALSE(item.handle_present);
      EXPECT_EQ(item.handle, 0u);
    }
    EXPECT_EQ(parameters.trailing, (std::array<std::int32_t, 3>{70007, 70008, 70009}));
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(AssocObjectReader, ArrayActionBodyItemsByFlag) {
  // Before the items come the version, an integer, a text, an integer, the item count and a second
  // text. The count lies between the second integer and the second text, so the reader has to hold
  // it until the text has been read.
  EntityRecordBuilder b(DwgVersion::AC1032);
  b.main.write_bit_long(70001);
  b.main.write_bit_long(70002);
  b.write_text("a");
  b.main.write_bit_long(70003);
  b.main.write_bit_long(3);
  b.write_text("b");
  // Three items cover the combinations: 0 has an offset only; 0x10016, that is 0x10000 + 0x10 +
  // 0x04 + 0x02, has both transforms and the second handle; 0x02 has an offset and a second
  // transform. The last shows that the two low flags are independent.
  for (const std::int32_t flags : {0, 0x10016, 0x02}) {
    for (int i = 0; i < 4; ++i) b.main.write_bit_long(70010 + i);
    b.main.write_bit_long(flags);
    if (flags & 0x04) {
      for (int i = 0; i < 16; ++i) b.main.write_bit_double(i);
    } else {
      b.main.write_bd_point(1.0, 2.0, 3.0);
    }
    if (flags & 0x02) {
      for (int i = 0; i < 16; ++i) b.main.write_bit_double(0.5);
    }
    // This handle is stored for every item and has no flag. The reader cannot skip it when it is
    // 0, or the second handle 0xB1 of the middle item would be taken for the first.
    b.write_handle(flags == 0 ? 0xB0 : 0);
    if (flags & 0x10) b.write_handle(0xB1);
  }
  // Sixteen reals close the body after the items. Only the first differs from 0, so a list that
  // began one position late would have 0 in its first place.
  for (int i = 0; i < 16; ++i) b.main.write_bit_double(i == 0 ? 1.0 : 0.0);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read(b, "ASSOCARRAYACTIONBODY", &r);
  const auto& body = std::get<AssocArrayActionBody>(out->value);
  EXPECT_EQ(body.version, 70001);
  EXPECT_EQ(body.first_integer, 70002);
  EXPECT_EQ(body.first_text, "a");
  EXPECT_EQ(body.second_integer, 70003);
  EXPECT_EQ(body.second_text, "b");
  ASSERT_EQ(body.items.size(), 3u);
  EXPECT_EQ(body.items[1].words, (std::array<std::int32_t, 4>{70010, 70011, 70012, 70013}));
  EXPECT_EQ(body.items[1].flags, 0x10016);
  EXPECT_EQ(body.items[0].offset, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(body.items[0].second_transform, std::nullopt);
  EXPECT_EQ(body.items[1].transform[15], 15.0);
  EXPECT_TRUE(body.items[1].second_transform.has_value());
  EXPECT_EQ(body.items[1].second_handle, 0xB1u);
  // Flag 0x04 says which of the offset and the transform the item holds, and
  // a first handle of 0 is one the item does not hold.
  EXPECT_TRUE(body.items[0].item_point_present);
  EXPECT_FALSE(body.items[1].item_point_present);
  EXPECT_TRUE(body.items[0].handle_present);
  EXPECT_EQ(body.items[0].handle, 0xB0u);
  EXPECT_FALSE(body.items[1].handle_present);
  // Flag 0x02 alone: the offset, then the second transform.
  EXPECT_TRUE(body.items[2].item_point_present);
  EXPECT_EQ(body.items[2].offset, (Vector3{1.0, 2.0, 3.0}));
  ASSERT_TRUE(body.items[2].second_transform.has_value());
  EXPECT_EQ((*body.items[2].second_transform)[15], 0.5);
  EXPECT_EQ(body.trailing[0], 1.0);
  EXPECT_EQ(r.read_bit_short(), 77);
}

// One curve by its type code. The values member is the length of the flat list into which the
// curve is read, and dropped counts nested composites that were read but left out. It defaults to
// 0, so only the deepest case has to name it.
struct EdgeCase {
  const char* name;
  std::int32_t type_code;
  std::function<void(EntityRecordBuilder&)> write;
  std::uint8_t curve_kind;
  std::size_t values;
  std::uint32_t dropped = 0;
};

class EdgeActionParams : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeActionParams, CurveValuesByTypeCode) {
  const EdgeCase& c = GetParam();
  EntityRecordBuilder b(DwgVersion::AC1027);
  write_single_dependency_param(b);
  b.write_handle(0xC0);
  b.main.write_bit(true);
  b.main.write_bit_long(c.type_code);
  // The edge handle, a flag and the type code come first, and then the curve data directly. For
  // codes without data the marker follows the type code, which checks that nothing is read for
  // them.
  c.write(b);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read(b, "ASSOCEDGEACTIONPARAM", &r);
  const auto& param = std::get<AssocEdgeActionParam>(out->value);
  EXPECT_EQ(param.param.extra_integer, 9);
  EXPECT_EQ(param.edge, 0xC0u);
  EXPECT_EQ(param.curve_kind, c.curve_kind);
  EXPECT_EQ(param.curve.size(), c.values);
  EXPECT_EQ(param.dropped_nested_curves, c.dropped);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(error_of(r), "");
}

void write_points(EntityRecordBuilder& b, int n) {
  for (int i = 0; i < n; ++i) b.main.write_bd_point(i, 0.0, 0.0);
}

// A point counts as one value and so does a real or an integer, so an arc of three points and
// three reals has 6. The spline's 18 are two flags, an integer and a real, then 3 × 3 group
// integers, three reals and two points.
const EdgeCase kEdges[] = {
    {"LineTwoPoints", 19, [](EntityRecordBuilder& b) { write_points(b, 2); }, 3, 2},
    {"Type27ReadsNothing", 27, [](EntityRecordBuilder&) {}, 6, 0},
    {"UnknownWideTypeCodeReadsNothing", 70000, [](EntityRecordBuilder&) {}, 0, 0},
    {"ArcThreePointsThreeReals", 11,
     [](EntityRecordBuilder& b) {
       write_points(b, 3);
       for (int i = 0; i < 3; ++i) b.main.write_bit_double(1.0);
     },
     1, 6},
    {"EllipseThreePointsFourReals", 17,
     [](EntityRecordBuilder& b) {
       write_points(b, 3);
       for (int i = 0; i < 4; ++i) b.main.write_bit_double(1.0);
     },
     2, 7},
    {"SplineGroups", 42,
     [](EntityRecordBuilder& b) {
       b.main.write_bit(true);
       b.main.write_bit(false);
       b.main.write_bit_long(3);
       b.main.write_bit_double(0.0);
       for (const std::int32_t count : {3, 0, 2}) {
         b.main.write_bit_long(count);
         b.main.write_bit_long(0);
         b.main.write_bit_long(0);
         if (count == 2) {
           write_points(b, 2);
         } else {
           for (int i = 0; i < count; ++i) b.main.write_bit_double(i);
         }
       }
     },
     5, 4 + 9 + 3 + 2},
    {"CompositeNestedNineDeep", 47,
     [](EntityRecordBuilder& b) {
       // Levels 0-7 each hold one composite; the composite at level 8 (a
       // line and a composite of one arc) is read through and left out.
       for (int level = 0; level < 8; ++level) {
         b.main.write_bit_long(1);
         b.main.write_bit_long(47);
       }
       b.main.write_bit_long(2);
       b.main.write_bit_long(19);
       write_points(b, 2);
       b.main.write_bit_long(47);
       b.main.write_bit_long(1);
       b.main.write_bit_long(11);
       write_points(b, 3);
       for (int i = 0; i < 3; ++i) b.main.write_bit_double(2.0);
     },
     0, 16, 1},
};

// The compound part without its dependency part: action parameter, version,
// flags and an empty parameter list; with it, the dependency version, a count
// of 0 and the dependency handle follow.
void write_compound_param(EntityRecordBuilder& b, bool with_dependency) {
  // The compound parameters share this beginning. It obeys the same AC1027 rule for the extra
  // integer as the single-dependency part, with a version and flags of its own and an empty
  // parameter list.
  b.main.write_bit_short(1);
  if (version_at_least(b.version, DwgVersion::AC1027)) b.main.write_bit_long(9);
  b.write_text("c");
  b.main.write_bit_short(2);
  b.main.write_bit_short(0);
  b.main.write_bit_long(0);
  // Classes such as the path parameter and the hatch manager go on with their own fields here,
  // while point references have the dependency part first. The count written for that part is 0,
  // so its optional tail is absent.
  if (!with_dependency) return;
  b.main.write_bit_short(4);
  b.main.write_bit_long(0);
  b.write_handle(0x21);
}

// Each action parameter body after its parameter part, field by field; the
// BS after the body shows that the body ends where it should.
TEST(AssocObjectReader, ActionParameterBodiesInFieldOrder) {
  // A row leaves the release out because each is run in two releases below. The writers must
  // therefore get anything that depends on the release from the shared helpers.
  struct Case {
    const char* name;
    std::function<void(EntityRecordBuilder&)> write;
    std::function<void(const AssocRecord&)> check;
  };
  const Case cases[] = {
      {"ASSOCOSNAPPOINTREFACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_compound_param(b, true);
         b.main.write_bit_short(259);
         b.main.write_raw_char(7);
         b.main.write_bit_double(0.25);
       },
       [](const AssocRecord& out) {
         const auto& p = std::get<AssocOsnapPointRefActionParam>(out.value);
         EXPECT_EQ(p.param.dependency, 0x21u);
         EXPECT_EQ(p.snap_version, 259);
         EXPECT_EQ(p.snap_mode, 7);
         EXPECT_EQ(p.snap_parameter, 0.25);
       }},
      {"ASSOCPATHACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_compound_param(b, false);
         b.main.write_bit_long(-5);
       },
       [](const AssocRecord& out) { EXPECT_EQ(std::get<AssocPathActionParam>(out.value).integer, -5); }},
      {"ASSOCFACEACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_single_dependency_param(b);
         b.main.write_bit_long(70006);
       },
       [](const AssocRecord& out) {
         const auto& p = std::get<AssocFaceActionParam>(out.value);
         EXPECT_EQ(p.param.dependency, 0x20u);
         EXPECT_EQ(p.integer, 70006);
       }},
      {"ASSOCVERTEXACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_single_dependency_param(b);
         b.main.write_bd_point(1.0, 2.0, 3.0);
       },
       [](const AssocRecord& out) {
         EXPECT_EQ(std::get<AssocVertexActionParam>(out.value).point, (Vector3{1.0, 2.0, 3.0}));
       }},
      {"ASSOCVIEWSYMBOLACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_single_dependency_param(b);
         b.main.write_bit_short(300);
       },
       [](const AssocRecord& out) { EXPECT_EQ(std::get<AssocViewActionParam>(out.value).value, 300); }},
      {"ASSOCVIEWREPHATCHMANAGER",
       [](EntityRecordBuilder& b) {
         write_compound_param(b, false);
         b.main.write_bit_short(260);
         b.main.write_bit_long(2);
         for (const std::uint64_t h : {0x70u, 0x71u}) {
           // The value needs more than 32 bits, so a reader that used an ordinary long would lose
           // its upper part. The second number repeats the handle's value but lies in the main
           // data, while the handle itself is written separately.
           b.main.write_bit_long_long(0x1234567890ull);
           b.main.write_bit_long_long(h);
           b.main.write_bit_long(70003);
           b.write_handle(h);
         }
       },
       [](const AssocRecord& out) {
         const auto& m = std::get<AssocViewRepHatchManager>(out.value);
         EXPECT_EQ(m.version, 260);
         ASSERT_EQ(m.hatches.size(), 2u);
         EXPECT_EQ(m.hatches[0], (AssocHatchEntry{0x1234567890ull, 0x70, 70003, 0x70}));
         EXPECT_EQ(m.hatches[1].handle, 0x71u);
       }},
      {"ASSOCVIEWREPHATCHACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_single_dependency_param(b);
         b.main.write_bit_short(-2);
         b.main.write_bd_point(4.0, 5.0, 6.0);
         b.main.write_bit_long(70007);
         b.main.write_bit_long(70008);
       },
       [](const AssocRecord& out) {
         const auto& p = std::get<AssocViewRepHatchActionParam>(out.value);
         EXPECT_EQ(p.value, -2);
         EXPECT_EQ(p.point, (Vector3{4.0, 5.0, 6.0}));
         EXPECT_EQ(p.integers, (std::array<std::int32_t, 2>{70007, 70008}));
       }},
      {"ASSOCVIEWLABELACTIONPARAM",
       [](EntityRecordBuilder& b) {
         write_single_dependency_param(b);
         b.main.write_bit_short(301);
         b.main.write_bit_short(302);
         b.main.write_2rd(3.5, 4.5);  // raw doubles, not bit-coded
         b.main.write_raw_char(6);
       },
       [](const AssocRecord& out) {
         const auto& p = std::get<AssocViewLabelActionParam>(out.value);
         EXPECT_EQ(p.values, (std::array<std::int16_t, 2>{301, 302}));
         EXPECT_EQ(p.point, (std::array<double, 2>{3.5, 4.5}));
         EXPECT_EQ(p.byte, 6);
       }},
  };
  // The two releases differ in the extra integer of the parameter part. The fields of the body
  // must come out the same in both, which shows that the release affects only that part for these
  // classes.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EntityRecordBuilder b(version);
      c.write(b);
      b.main.write_bit_short(77);
      MergedReader r;
      const auto out = read(b, c.name, &r);
      ASSERT_TRUE(out.has_value());
      c.check(*out);
      EXPECT_EQ(r.read_bit_short(), 77);
      EXPECT_EQ(error_of(r), "");
    }
  }
}

// An edge parameter as an AC1018 file stores it: a composite of two arcs,
// each with its centre, normal and axis, radius and two angles.
TEST(AssocObjectReader, EdgeParameterCompositeOfArcsBeforeAc1027) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  // The parameter part for AC1018 has no extra integer, so the name follows the version. After the
  // dependency and its closing integer come the edge handle, here 0, the flag and the composite's
  // type code with two members.
  b.main.write_bit_short(0);
  b.write_text("");
  b.main.write_bit_long(0);
  b.write_handle(0x36C);
  b.main.write_bit_long(0);
  b.write_handle(0);
  b.main.write_bit(true);
  b.main.write_bit_long(47);
  b.main.write_bit_long(2);
  for (const double radius : {307.15, 50.35}) {
    b.main.write_bit_long(11);
    b.main.write_bd_point(1230.69, 1990.73, 0.0);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bit_double(radius);
    b.main.write_bit_double(4.71);
    b.main.write_bit_double(6.55);
  }
  MergedReader r;
  const auto out = read(b, "ACDBASSOCEDGEACTIONPARAM", &r);
  const auto& param = std::get<AssocEdgeActionParam>(out->value);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.main().bits_remaining(), 0u);
  EXPECT_EQ(param.param.dependency, 0x36Cu);
  EXPECT_TRUE(param.edge_flag);
  EXPECT_EQ(param.curve_kind, 0u);
  // The list starts with the member count, then has seven values per arc: type code, three points,
  // radius and two angles. The first arc fills positions 1 to 7 with its radius at 5, and the
  // second fills 8 to 14 with its radius at 12.
  ASSERT_EQ(param.curve.size(), 1u + 2u * 7u);
  EXPECT_EQ(param.curve[1], AssocCurveValue(std::int32_t{11}));
  EXPECT_EQ(param.curve[5], AssocCurveValue(307.15));
  EXPECT_EQ(param.curve[12], AssocCurveValue(50.35));
}

INSTANTIATE_TEST_SUITE_P(TypeCodes, EdgeActionParams, ::testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });

// A spline group count that the record's bits allow only through its handle
// stream: the reals that are there are read, and no value is made for the
// thousands that are not.
TEST(AssocObjectReader, EdgeSplineCountBeyondTheMainDataMakesOnlyWhatItHolds) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  write_single_dependency_param(b);
  b.write_handle(0xC0);
  b.main.write_bit(true);
  b.main.write_bit_long(42);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_long(3);
  b.main.write_bit_double(0.0);
  // The count passes a check against the whole record because the 1000 handles below add about
  // 24000 bits, at three bytes each. The main data holds just two of the claimed reals.
  b.main.write_bit_long(20000);  // first group: far more reals than the data holds
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_double(1.5);
  b.main.write_bit_double(2.5);
  for (int i = 0; i < 1000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r;
  const auto out = read(b, "ASSOCEDGEACTIONPARAM", &r);
  ASSERT_TRUE(out.has_value());
  const auto& param = std::get<AssocEdgeActionParam>(out->value);
  EXPECT_FALSE(error_of(r).empty());
  // Two flags, an integer, a real, the group's three integers and the reals read.
  ASSERT_GE(param.curve.size(), 9u);
  // The bound leaves room for a few values made while the end is being noticed, but not for the
  // 20000 that were announced. The two reals that exist must still be at positions 7 and 8.
  EXPECT_LE(param.curve.size(), 100u);
  EXPECT_EQ(std::get<double>(param.curve[7]), 1.5);
  EXPECT_EQ(std::get<double>(param.curve[8]), 2.5);
}

// Two main bits after the variable's flag are enough for the pair count.
TEST(AssocObjectReader, VariablePairCountNeedsTwoBits) {
  // A count of 0 is stored in exactly two bits, its code. With one bit left no integer can begin,
  // so the reader must leave the position alone; with two it reads the count and moves by two. The
  // pair list is empty both times, so only the position tells the cases apart.
  for (const std::uint64_t bits_left : {1u, 2u}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_action(b, 1);
    b.main.write_bit_long(4);
    for (const char* text : {"a", "b", "c", "d"}) b.write_text(text);
    // The typed value has code 0 and hence no value. The two flags follow at once, the first of
    // them saying that there is no fifth text, so the next bit is where the count would be.
    b.main.write_bit_short(0);
    b.main.write_bit(false);
    b.main.write_bit(false);
    const std::uint64_t start = b.main.bit_position();
    b.main.write_bit_long(0);
    b.main.write_raw_char(0);
    MergedReader r = b.reader();
    r.main().set_end_limit(static_cast<std::int64_t>(start + bits_left));
    std::optional<AssocRecord> out;
    DwgObjectReader::read_assoc_object(out, r, "ASSOCVARIABLE", b.version_class(), b.version);
    EXPECT_TRUE(std::get<AssocVariable>(out->value).pairs.empty());
    EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(start + (bits_left == 2 ? 2 : 0))) << bits_left;
    EXPECT_EQ(error_of(r), "") << bits_left;
  }
}

TEST(AssocObjectReader, VariableAndNetwork) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_action(b, 1);
  b.main.write_bit_long(4);
  for (const char* text : {"a", "b", "c", "d"}) b.write_text(text);
  b.main.write_bit_short(40);
  b.main.write_bit_double(1.25);
  // This bit brings in the fifth text, and the flag after it is the variable's second one. The
  // test of the base parts has the opposite values, so both settings of each are covered.
  b.main.write_bit(true);
  b.write_text("e");
  b.main.write_bit(false);
  b.main.write_bit_long(1);
  b.write_handle(0xD0);
  b.main.write_bit_long(7);
  MergedReader r;
  auto out = read(b, "ASSOCVARIABLE", &r);
  const auto& variable = std::get<AssocVariable>(out->value);
  EXPECT_EQ(variable.texts[3], "d");
  EXPECT_EQ(variable.value, (AssocTypedValue{40, 1.25}));
  EXPECT_EQ(variable.fifth_text, "e");
  ASSERT_EQ(variable.pairs.size(), 1u);
  EXPECT_EQ(variable.pairs[0].handle, 0xD0u);
  EXPECT_EQ(variable.pairs[0].integer, 7);
  EXPECT_EQ(error_of(r), "");

  EntityRecordBuilder n(DwgVersion::AC1018);
  write_action(n, 1);
  n.main.write_bit_short(1);
  n.main.write_bit_long(2);
  n.main.write_bit_long(1);
  n.main.write_bit(false);
  n.write_handle(0xD1);
  n.main.write_bit_long(1);
  n.write_handle(0xD2);
  // The result goes into the same optional as the variable before it. That ends the life of the
  // object to which the earlier reference points, so the checks on the variable have to be
  // finished above.
  out = read(n, "AcDbAssocNetwork", &r);
  const auto& network = std::get<AssocNetwork>(out->value);
  EXPECT_EQ(network.actions, (std::vector<AssocActionLink>{{0xD1, false}}));
  EXPECT_EQ(network.owned_actions, std::vector<std::uint64_t>{0xD2});
  EXPECT_EQ(error_of(r), "");
}

// The small action bodies, each laid out field by field and followed by a
// marker that must read back: restore-entity state in any release, the
// multileader body's leader list, the dimension dependency body, the view
// body and the array-modify body with its triples.
TEST(AssocObjectReader, SmallBodiesInFieldOrder) {
  // The body has two integers and a handle and nothing before them in either release. Unlike the
  // aligned and three-point bodies of the same variant, it has neither a version nor a
  // parameter-based part in AC1018.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    b.main.write_bit_long(3000);
    b.main.write_bit_long(-4);
    b.write_handle(0xE0);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCRESTOREENTITYSTATEACTIONBODY", &r);
    const auto& body = std::get<AssocAnnotationBody>(out->value);
    EXPECT_EQ(body.kind, 0u);
    EXPECT_EQ(body.restore_first, 3000);
    EXPECT_EQ(body.restore_second, -4);
    EXPECT_EQ(body.handles[0], 0xE0u);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
  {
    EntityRecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_short(258);
    b.write_handle(0xE1);
    b.main.write_bit_long(300);  // the second version is a BL for this kind
    // Two leaders follow, each an integer and a handle. The pairs are interleaved in the order
    // written, so the integers and handles must be read one pair at a time and matched by
    // position.
    b.main.write_bit_long(2);
    b.main.write_bit_long(70005);
    b.write_handle(0xE2);
    b.main.write_bit_long(70006);
    b.write_handle(0xE3);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCMLEADERACTIONBODY", &r);
    const auto& body = std::get<AssocAnnotationBody>(out->value);
    EXPECT_EQ(body.kind, 1u);
    EXPECT_EQ(body.body_version, 258);
    EXPECT_EQ(body.version_handle, 0xE1u);
    EXPECT_EQ(body.second_version, 300);
    ASSERT_EQ(body.leaders.size(), 2u);
    EXPECT_EQ(body.leaders[0], (AssocLeaderEntry{70005, 0xE2}));
    EXPECT_EQ(body.leaders[1].integer, 70006);
    EXPECT_EQ(body.leaders[1].handle, 0xE3u);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
  {
    EntityRecordBuilder b(DwgVersion::AC1018);
    // Two shorts come before the name and one after it. The three values differ and exceed a byte,
    // which shows that the last version is not taken from the first two.
    b.main.write_bit_short(301);
    b.main.write_bit_short(302);
    b.write_text("d1");
    b.main.write_bit_short(303);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCDIMDEPENDENCYBODY", &r);
    const auto& body = std::get<AssocDimDependencyBody>(out->value);
    EXPECT_EQ(body.dependency_version, 301);
    EXPECT_EQ(body.base_version, 302);
    EXPECT_EQ(body.name, "d1");
    EXPECT_EQ(body.body_version, 303);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
  {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(800);
    // A short between two longs, with a handle behind it. The value 900 would take a different
    // number of bits as a long, so reading it at the width of its neighbours would spoil the
    // integer and the real that follow.
    b.main.write_bit_short(900);
    b.write_handle(0xE4);
    b.main.write_bit_long(70010);
    b.main.write_bit_double(2.5);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCVIEWREPACTIONBODY", &r);
    const auto& body = std::get<AssocViewRepActionBody>(out->value);
    EXPECT_EQ(body.first, 800);
    EXPECT_EQ(body.value, 900);
    EXPECT_EQ(body.handle, 0xE4u);
    EXPECT_EQ(body.second, 70010);
    EXPECT_EQ(body.real, 2.5);
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
  {
    EntityRecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_long(70001);  // body version; no parameter-based data from AC1027
    b.main.write_bit_long(70011);
    b.write_text("t1");
    b.main.write_bit_long(70012);
    b.main.write_bit_long(0);  // no items
    b.write_text("t2");
    for (int i = 0; i < 16; ++i) b.main.write_bit_double(i == 15 ? 4.0 : 0.0);
    // The fields of the modify body follow the complete array body, after its sixteen closing
    // reals: a short version and a counted list of triples. The last real is 4.0, so it would show
    // if the array body ended one value early.
    b.main.write_bit_short(500);
    b.main.write_bit_long(1);
    for (const std::int32_t value : {70021, 70022, 70023}) b.main.write_bit_long(value);
    b.main.write_bit_short(77);
    MergedReader r;
    const auto out = read(b, "ASSOCARRAYMODIFYACTIONBODY", &r);
    const auto& body = std::get<AssocArrayModifyActionBody>(out->value);
    EXPECT_EQ(body.body.version, 70001);
    EXPECT_EQ(body.body.first_integer, 70011);
    EXPECT_EQ(body.body.first_text, "t1");
    EXPECT_EQ(body.body.second_integer, 70012);
    EXPECT_EQ(body.body.second_text, "t2");
    EXPECT_EQ(body.body.trailing[15], 4.0);
    EXPECT_EQ(body.modify_version, 500);
    ASSERT_EQ(body.modified.size(), 1u);
    EXPECT_EQ(body.modified[0], (std::array<std::int32_t, 3>{70021, 70022, 70023}));
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(AssocObjectReader, TruncatedRecordsReturnWhatWasRead) {
  // The fields up to the highest dependency index are complete, and the count that follows cannot
  // be satisfied by the bits that remain. The reader must then keep what it has and not discard
  // the record.
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_short(2);
  b.main.write_bit_long(3);
  b.write_handle(0x10);
  b.write_handle(0x11);
  b.main.write_bit_long(4);
  b.main.write_bit_long(5);
  b.main.write_bit_long(100000);  // more dependencies than the record holds
  MergedReader r;
  const auto out = read(b, "ASSOCACTION", &r);
  ASSERT_TRUE(out.has_value());
  const auto& action = std::get<AssocActionData>(out->value);
  EXPECT_EQ(action.max_dependency_index, 5);
  // The count is rejected before the first link is made, so the list is empty instead of holding
  // partial entries. This differs from counts that pass the check through padding, where the items
  // present are still read.
  EXPECT_TRUE(action.dependencies.empty());
  EXPECT_NE(error_of(r).find("Invalid DWG array count 100000"), std::string::npos);
}

}  // namespace
}  // namespace kestrand
