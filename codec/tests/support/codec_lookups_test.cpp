/*
 * Checks three kinds of lookup against fixed expected values: the type name of an extended entity,
 * the value kind of an object group code, and the rotation matrix of a dimension's normal, plus
 * the cell value built from a text. The tests share no state. The name test first turns a tag word
 * into an entity through a local helper, while the others call the function under test directly
 * with literals.
 */
#include "support/codec_lookups.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

// Builds the smallest entity for a tag word: the kind lookup picks the payload type, and the
// fields stay at their defaults except for the word in a dynamic block.
ExtendedEntity extended_of_tag_word(std::uint64_t word) {
  ExtendedEntity e;
  switch (ExtendedEntity::kind_of_tag_word(word)) {
    case ExtendedEntity::Kind::Camera:
      e.payload = ExtendedCamera{};
      break;
    case ExtendedEntity::Kind::Format:
      e.payload = ExtendedFormat{};
      break;
    case ExtendedEntity::Kind::DynamicBlockEntity:
      // The word has to travel with this payload, because the expected name can depend on it: 64,
      // 56 and 70 each have their own name, while 72, 16 and 3 share the general one.
      e.payload = DynamicBlockEntity{word, {}, {}, {}};
      break;
    case ExtendedEntity::Kind::Named:
      e.payload = ExtendedNamed{};
      break;
    // Kinds without a case keep the default-constructed payload. Legacy entities have none here,
    // so the test builds them by hand.
    default:
      break;
  }
  return e;
}

TEST(CodecLookups, ExtendedEntityTypeNames) {
  struct Case {
    std::uint64_t word;
    std::string_view name;
  };
  const Case cases[] = {
      {73, "CAMERA"},
      {84, "Format"},
      {87, ""},  // a named entity with an empty stored name
      {72, "DYNAMICBLOCKENTITY"},
      {64, "BLOCKANGULARCONSTRAINTPARAMETERENTITY"},
      {56, "ALIGNMENTPARAMETERENTITY"},
      {70, "XYGRIPENTITY"},
      {16, "DYNAMICBLOCKENTITY"},
      {3, "DYNAMICBLOCKENTITY"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extended_entity_type_name(extended_of_tag_word(c.word)), c.name) << c.word;
  }

  ExtendedEntity legacy;
  legacy.payload = ExtendedLegacy{};
  const std::string_view legacy_names[] = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
  for (std::uint16_t k = 0; k < 4; ++k) {
    // Changes the kind inside the one payload set above; std::get would throw if another
    // alternative were held.
    std::get<ExtendedLegacy>(legacy.payload).legacy_kind = k;
    EXPECT_EQ(extended_entity_type_name(legacy), legacy_names[k]) << k;
  }
  ExtendedEntity named;
  named.payload = ExtendedNamed{"MYCLASS", {}, {}, {}, {}};
  EXPECT_EQ(extended_entity_type_name(named), "MYCLASS");
}

TEST(CodecLookups, GroupValueKinds) {
  struct Case {
    std::int32_t code;
    ObjectGroupValueKind kind;
  };
  using K = ObjectGroupValueKind;
  // Neighbouring codes can differ in kind, so single codes matter: 1070 is Int16, 1071 is Int32
  // and 1072 is Other.
  const Case cases[] = {
      {-1, K::Handle},      {-5, K::Handle},   {5, K::Handle},    {6, K::Text},     {38, K::Real},
      {37, K::Point},       {280, K::Int8},    {290, K::Boolean}, {320, K::Handle}, {330, K::ObjectReference},
      {1004, K::ByteChunk}, {1005, K::Handle}, {1059, K::Point},  {1060, K::Int16}, {1070, K::Int16},
      {1071, K::Int32},     {1072, K::Other},  {999, K::Text},    {103, K::Other},  {160, K::Int64},
      {80, K::Int32},       {99, K::Int32},    {420, K::Int32},   {429, K::Int32},  {440, K::Int32},
      {459, K::Int32},      {419, K::Text},    {430, K::Text},
      {289, K::Int8},       {299, K::Boolean}, {1003, K::Text},   {1043, K::Point},
      // The first and last code of each range, and the gaps between them.
      {0, K::Text},         {4, K::Text},      {102, K::Text},    {470, K::Text},   {479, K::Text},
      {269, K::Point},      {1040, K::Real},   {1042, K::Real},   {460, K::Real},   {469, K::Real},
      {389, K::Int16},      {400, K::Int16},   {150, K::Int64},   {169, K::Int64},  {480, K::Handle},
      {481, K::Handle},     {369, K::ObjectReference},            {310, K::ByteChunk},
      {104, K::Other},      {180, K::Other},   {209, K::Other},   {482, K::Other},  {998, K::Other},
      {1006, K::Other},     {1009, K::Other}};
  for (const Case& c : cases) EXPECT_EQ(object_group_value_kind(c.code), c.kind) << c.code;
}

TEST(CodecLookups, OcsRotationAndTextValue) {
  EXPECT_EQ(dimension_ocs_rotation({0, 0, 1}), (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // A normal of length 5 must give the same matrix as length 1, so no 5 may appear in the last
  // column.
  EXPECT_EQ(dimension_ocs_rotation({0, 0, 5}), (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // Here Ax = Y x N = (-1, 0, 0) and Ay = N x Ax = (0, 1, 0). The comparison is exact, but -0.0
  // equals 0.0.
  EXPECT_EQ(dimension_ocs_rotation({0, 0, -1}), (std::array<double, 9>{-1, 0, 0, 0, 1, 0, 0, 0, -1}));
  // Normal +X: Ax = Z x N = (0, 1, 0), Ay = N x Ax = (0, 0, 1); the columns
  // are Ax, Ay and N, so the rows read (0, 0, 1), (1, 0, 0), (0, 1, 0).
  EXPECT_EQ(dimension_ocs_rotation({1, 0, 0}), (std::array<double, 9>{0, 0, 1, 1, 0, 0, 0, 1, 0}));
  // The cell value of a text: the type in both data-type fields, the text
  // twice, everything else as a new value has it.
  CellValue expected;
  expected.raw_data_type = 4;
  expected.data_kind = 4;
  expected.text = "abc";
  expected.value_text = "abc";
  EXPECT_EQ(owned_bytes_record("abc"), expected);
  // Only the strings are cleared: an empty text must still carry type 4 in both fields.
  expected.text.clear();
  expected.value_text.clear();
  EXPECT_EQ(owned_bytes_record(""), expected);
}

}  // namespace
}  // namespace kestrand
