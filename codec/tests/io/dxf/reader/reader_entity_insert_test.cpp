/*
 * Feeds DXF group pairs to read_insert_entity and checks the Insert that comes back. A test builds
 * a PairSource, passes its stream to the reader, then unwraps the result with read_ok or asks ok()
 * where success or failure is itself the point. Where the reader has to stop in time, the test
 * calls next() on the same source afterwards, because the 0 pair that opens the following entity
 * must still be there. Order matters throughout: the 66 flag precedes the attributes, and 100
 * markers change what a later 330 means.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityInsert, ScalesCountsAndRotation) {
  // Zero scales are replaced, not kept: "0" and "-0.0" both come back as 1e-12, while the negative
  // -2 passes unchanged. The column count -5 is raised to 1, 180 degrees becomes pi, and the
  // missing 30 leaves z at 0.
  PairSource source({{2, "DOOR"}, {41, "0"}, {42, "-2"}, {43, "-0.0"}, {70, "-5"}, {71, "3"}, {50, "180"},
                     {10, "1"}, {20, "2"}});
  const Insert insert = read_ok(read_insert_entity(source.stream()));
  EXPECT_EQ(insert.block_name, "DOOR");
  EXPECT_EQ(insert.scale_factors, (Vector3{1e-12, -2.0, 1e-12}));
  EXPECT_EQ(insert.column_count, 1);
  EXPECT_EQ(insert.row_count, 3);
  EXPECT_DOUBLE_EQ(insert.rotation, M_PI);
  EXPECT_EQ(insert.insertion_point, (Vector3{1.0, 2.0, 0.0}));

  // 1 is the lower bound of the count, so "0" and "-5" are raised to it and "1" passes as it is.
  for (const char* count : {"0", "1", "-5"}) {
    PairSource single({{70, count}});
    EXPECT_EQ(read_ok(read_insert_entity(single.stream())).column_count, 1) << count;
  }
}

// Every INSERT group at once, each with a value of its own that differs from
// the field's default and from its neighbours.
TEST(ReaderEntityInsert, EveryGroupLandsInItsField) {
  PairSource source({{2, "DOOR"},  {8, "Doors"},  {62, "3"},    {370, "35"},  {10, "1"},   {20, "2"},
                     {30, "3"},    {41, "0.5"},   {42, "1.5"},  {43, "2.5"},  {44, "4.5"}, {45, "5.5"},
                     {50, "30"},   {70, "3"},     {71, "4"},    {210, "0"},   {220, "1"},  {230, "0"}});
  const Insert insert = read_ok(read_insert_entity(source.stream()));
  EXPECT_EQ(insert.block_name, "DOOR");
  EXPECT_EQ(insert.common.layer.view(), "Doors");
  EXPECT_EQ(insert.common.color, CadColor::index(3));
  EXPECT_EQ(insert.common.line_weight, LineWeight::of(35));
  EXPECT_EQ(insert.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(insert.scale_factors, (Vector3{0.5, 1.5, 2.5}));
  EXPECT_EQ(insert.column_spacing, 4.5);
  EXPECT_EQ(insert.row_spacing, 5.5);
  // The factor is pi/180, since group 50 is in degrees and the field in radians.
  EXPECT_DOUBLE_EQ(insert.rotation, 30 * 0.017453292519943295);
  EXPECT_EQ(insert.column_count, 3);
  EXPECT_EQ(insert.row_count, 4);
  EXPECT_EQ(insert.normal, (Vector3{0, 1, 0}));
}

TEST(ReaderEntityInsert, AttributesAndSeqend) {
  // " attrib " still opens the second attribute, so the type name is matched without regard to
  // case or outer spaces. The 5 after SEQEND is hexadecimal and goes to seqend_handle, not to the
  // insert's own handle; the reader uses up SEQEND's pairs and stops at LINE.
  PairSource source({{2, "B"}, {66, "1"}, {0, "ATTRIB"}, {2, "A1"}, {1, "one"}, {0, " attrib "}, {2, "A2"},
                     {0, "SEQEND"}, {5, "1A2"}, {8, "0"}, {0, "LINE"}});
  const Insert insert = read_ok(read_insert_entity(source.stream()));
  ASSERT_EQ(insert.attributes.size(), 2u);
  EXPECT_EQ(insert.attributes[0].tag, "A1");
  EXPECT_EQ(insert.attributes[0].text, "one");
  EXPECT_EQ(insert.attributes[1].tag, "A2");
  EXPECT_EQ(insert.seqend_handle, std::optional<std::uint64_t>(0x1A2));
  EXPECT_EQ(source.next()->text, "LINE");
}

TEST(ReaderEntityInsert, WithoutTheFlagAttributesAreLeftToTheDispatcher) {
  // A flag of 2 counts as unset just like 0, so a nonzero value alone does not start the
  // attributes.
  for (const char* flag : {"0", "2"}) {
    PairSource source({{66, flag}, {0, "ATTRIB"}, {2, "A1"}});
    EXPECT_TRUE(read_ok(read_insert_entity(source.stream())).attributes.empty());
    EXPECT_EQ(source.next()->text, "ATTRIB");
  }
  // A flag that promises attributes is no error when none follow, whether another entity or the
  // end of the stream comes next.
  PairSource line({{66, "1"}, {0, "LINE"}});
  EXPECT_TRUE(read_ok(read_insert_entity(line.stream())).attributes.empty());
  EXPECT_EQ(line.next()->text, "LINE");
  PairSource ended({{66, "1"}});
  EXPECT_TRUE(read_insert_entity(ended.stream()).ok());
}

TEST(ReaderEntityInsert, ViewRepresentationHandle) {
  // 1F is first taken as owner, 2E falls under the view marker and goes to view_rep_handle, and
  // 3D, after the next marker, replaces 1F.
  PairSource source({{330, "1F"}, {100, "AcDbViewRepBlockReference"}, {330, "2E"}, {100, "AcDbBlockReference"},
                     {330, "3D"}});
  const Insert insert = read_ok(read_insert_entity(source.stream()));
  EXPECT_EQ(insert.view_rep_handle, std::optional<std::uint64_t>(0x2E));
  // The owner is the last 330 outside the view-representation part.
  EXPECT_EQ(insert.common.owner_handle, 0x3Du);

  // "zz" is not hexadecimal, and it clears the 2E read before it instead of leaving it in place.
  // Both 330 pairs lie under the view marker, so the owner stays 0.
  PairSource invalid({{100, "AcDbViewRepBlockReference"}, {330, "2E"}, {330, "zz"}});
  const Insert cleared = read_ok(read_insert_entity(invalid.stream()));
  EXPECT_FALSE(cleared.view_rep_handle);
  EXPECT_EQ(cleared.common.owner_handle, 0u);
}

TEST(ReaderEntityInsert, TrueColourWinsInEitherOrder) {
  // 255 is 0x0000FF, whose low byte is blue.
  PairSource first({{62, "3"}, {420, "255"}});
  EXPECT_EQ(read_ok(read_insert_entity(first.stream())).common.color, CadColor::rgb(0, 0, 255));
  PairSource second({{420, "255"}, {62, "3"}});
  EXPECT_EQ(read_ok(read_insert_entity(second.stream())).common.color, CadColor::rgb(0, 0, 255));
}

TEST(ReaderEntityInsert, BrokenAttributeEndsTheReference) {
  // Raw text is used here so that the broken pair can follow a valid start of an attribute. The
  // failure must reach the caller as a failed result, not as an Insert with half an attribute.
  PairSource source("66\n1\n0\nATTRIB\n2\nA\n" + reader_test::kBrokenPair);
  EXPECT_FALSE(read_insert_entity(source.stream()).ok());
}

}  // namespace
}  // namespace kestrand
