/*
 * Feeds DIMASSOC records to read_dim_assoc and checks the associations it writes into the
 * dimension that the record names. The drawing must already hold the dimension and the objects
 * referred to, because the reader looks both up by handle, in model space or in a layout. Expected
 * lists are built from small helpers and compared whole, so order, snap numbers and unset optional
 * fields matter. The remaining tests pin the marker, the precedence of the first record, the limit
 * on point references and the tie rule for the nearest vertex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dxf/entities/dimassoc_p.h"
#include "dxf/entity_fixture.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using testing::entity_of;
using Tag = doc::DimensionKind::Tag;

// Index, parameter and second handle keep their defaults, so comparing with such an entry also
// demands that the reader left them alone. The with_ helpers take an entry by value, set one of
// these and return it, so calls can be nested.
doc::DimAssoc entry(std::uint8_t snap, const char* point, std::uint64_t handle) {
  doc::DimAssoc a;
  a.snap = snap;
  a.point = point;
  a.handle = doc::Handle{handle};
  return a;
}

doc::DimAssoc with_index(doc::DimAssoc a, std::int64_t index) {
  a.index = index;
  return a;
}

doc::DimAssoc with_angle(doc::DimAssoc a, double angle) {
  a.parameter = angle;
  return a;
}

doc::DimAssoc with_second(doc::DimAssoc a, std::uint64_t handle) {
  a.second_handle = doc::Handle{handle};
  return a;
}

doc::Entity dimension(std::uint64_t handle, Tag kind) {
  doc::Dimension d;
  d.kind = doc::DimensionKind::of(kind);
  // Both points lie on the circle of radius 5 about the origin: the definition point at angle pi,
  // point15 at pi/2. The radius and diameter cases rely on these angles.
  d.definition_point = {-5, 0, 0};
  d.point15 = {0, 5, 0};
  return entity_of(handle, std::move(d));
}

doc::Entity line(std::uint64_t handle, geom::Point3 a, geom::Point3 b) {
  doc::Line l;
  l.start = a;
  l.end = b;
  return entity_of(handle, l);
}

doc::Entity polyline(std::uint64_t handle, bool closed) {
  doc::LwPolyline p;
  // Three vertices make two edges when open and three when closed; the third runs from vertex 2
  // back to vertex 0.
  p.vertices = {{0, 0}, {4, 0}, {4, 4}};
  p.closed = closed;
  return entity_of(handle, std::move(p));
}

// Model space: two lines, a circle (centre 0,0), an open and a closed
// three-vertex polyline, a point, an arc, a circle about (2, 3), and one
// dimension of each kind used below.
doc::Drawing drawing_with_geometry() {
  doc::Drawing d = doc::Drawing::new_default();
  d.model.insert(line(0x10, {0, 0, 0}, {10, 0, 0}));
  d.model.insert(line(0x11, {0, 5, 0}, {10, 5, 0}));
  doc::Circle c;
  c.radius = 5;
  d.model.insert(entity_of(0x12, c));
  d.model.insert(polyline(0x13, false));
  d.model.insert(polyline(0x14, true));
  d.model.insert(entity_of(0x15, doc::Point{}));
  doc::Arc arc;
  arc.radius = 5;
  d.model.insert(entity_of(0x16, arc));
  doc::Circle off_origin;
  off_origin.center = {2, 3, 0};
  off_origin.radius = 5;
  d.model.insert(entity_of(0x17, off_origin));
  d.model.insert(dimension(0x20, Tag::Rotated));
  d.model.insert(dimension(0x21, Tag::Radius));
  d.model.insert(dimension(0x22, Tag::Diameter));
  d.model.insert(dimension(0x23, Tag::Angular3Point));
  d.model.insert(dimension(0x24, Tag::Angular2Line));
  d.model.insert(dimension(0x25, Tag::Ordinate));
  return d;
}

constexpr double kHalfPi = 1.5707963267948966;

TEST(DimAssocData, AssociationsOfEachPointReference) {
  // The bits of group 90 name the points: 1 is p13, 2 is p14, 4 is p15 and 8 is p16. References,
  // each opened by a group 1, go to the set bits in order, and one that cannot be resolved still
  // uses up its point: in the intersection case the first fails on object 99 and the second still
  // lands on p14. Radius and diameter records need no group 90.
  struct Case {
    const char* label;
    std::uint64_t dimension;
    const char* record;  // the tags from the subclass marker on
    // Angles are measured about the circle's own centre. For the circle at (2, 3), snap point (5,
    // 7) gives atan2(4, 3), and point15 at (0, 5) gives atan2(2, -2). For line ends the distance
    // decides: (9, 1) is nearer to (10, 0) than to (0, 0), so the end is taken. Group 91 counts
    // edges from 1, so edge 3 of the closed polyline starts at vertex 2 and ends at vertex 0.
    std::vector<doc::DimAssoc> expected;
  } cases[] = {
      {"endpoint snaps on two lines, by the nearer end",
       0x20,
       "330\n20\n90\n3\n1\nAcDbOsnapPointRef\n72\n1\n331\n10\n10\n9\n20\n1\n"
       "1\nAcDbOsnapPointRef\n72\n1\n331\n11\n10\n1\n20\n5\n",
       {entry(1, "p13", 0x10), entry(0, "p14", 0x11)}},
      {"no flags group: no point is associated", 0x20, "330\n20\n1\nA\n72\n13\n331\n10\n", {}},
      {"flags 2 name p14 only", 0x20, "330\n20\n90\n2\n1\nA\n72\n13\n331\n10\n", {entry(0, "p14", 0x10)}},
      {"a snap point as near to both ends: the start point", 0x20,
       "330\n20\n90\n1\n1\nA\n72\n1\n331\n10\n10\n5\n20\n3\n", {entry(0, "p13", 0x10)}},
      {"no snap point: the end point", 0x20, "330\n20\n90\n1\n1\nA\n72\n1\n331\n10\n", {entry(1, "p13", 0x10)}},
      {"point, midpoint, centre; a fourth name is not in the table",
       0x23,
       "330\n23\n90\n15\n1\nA\n72\n1\n331\n15\n1\nA\n72\n2\n331\n10\n1\nA\n72\n4\n331\n12\n1\nA\n72\n3\n331\n12\n",
       {entry(0, "p13", 0x15), entry(2, "p14", 0x10), entry(3, "p15", 0x12)}},
      {"quadrant on a circle; a line has no angle",
       0x20,
       "330\n20\n90\n3\n1\nA\n72\n5\n331\n12\n10\n0\n20\n5\n1\nA\n72\n10\n331\n10\n10\n0\n20\n5\n",
       {with_angle(entry(4, "p13", 0x12), kHalfPi)}},
      {"edge of an open polyline past its last vertex", 0x20,
       "330\n20\n90\n1\n1\nA\n72\n1\n331\n13\n91\n3\n73\n2\n", {}},
      {"edge of a closed polyline wraps to vertex 0", 0x20,
       "330\n20\n90\n3\n1\nA\n72\n1\n331\n14\n91\n3\n73\n2\n1\nA\n72\n13\n331\n14\n91\n3\n73\n2\n",
       {with_index(entry(6, "p13", 0x14), 0), with_index(entry(6, "p14", 0x14), 2)}},
      {"edges of a polyline: snap 2 midpoint, 4 centre, 6 intersection", 0x23,
       "330\n23\n90\n7\n1\nA\n72\n2\n331\n13\n91\n1\n73\n2\n1\nA\n72\n4\n331\n14\n91\n2\n73\n2\n"
       "1\nA\n72\n6\n331\n14\n91\n2\n73\n2\n332\n10\n",
       {entry(2, "p13", 0x13), entry(3, "p14", 0x14), with_second(entry(5, "p15", 0x14), 0x10)}},
      {"edges of a polyline: snap 3 centre, an unknown snap skips", 0x20,
       "330\n20\n90\n3\n1\nA\n72\n3\n331\n13\n91\n1\n73\n2\n1\nA\n72\n8\n331\n14\n91\n2\n73\n2\n",
       {entry(3, "p13", 0x13)}},
      {"a sub-type other than 2 is no edge: the nearest vertex", 0x20,
       "330\n20\n90\n1\n1\nA\n72\n1\n331\n13\n10\n4\n20\n4\n91\n3\n73\n1\n",
       {with_index(entry(6, "p13", 0x13), 2)}},
      {"not an edge: the nearest vertex", 0x20, "330\n20\n90\n1\n1\nA\n72\n1\n331\n13\n10\n5\n20\n5\n91\n3\n",
       {with_index(entry(6, "p13", 0x13), 2)}},
      {"intersection needs its second object", 0x20,
       "330\n20\n90\n3\n1\nA\n72\n6\n331\n10\n332\n99\n1\nA\n72\n6\n331\n10\n332\n11\n",
       {with_second(entry(5, "p14", 0x10), 0x11)}},
      {"unknown snap and missing object", 0x20, "330\n20\n90\n3\n1\nA\n72\n7\n331\n10\n1\nA\n72\n1\n331\n77\n", {}},
      {"radius: a line is skipped, the circle gives centre and angle", 0x21,
       "330\n21\n1\nA\n72\n3\n331\n10\n1\nA\n72\n3\n331\n12\n",
       {entry(3, "defpt", 0x12), with_angle(entry(4, "p15", 0x12), kHalfPi)}},
      {"diameter: both angles about the centre", 0x22, "330\n22\n1\nA\n72\n4\n331\n12\n",
       {with_angle(entry(4, "defpt", 0x12), 2 * kHalfPi), with_angle(entry(4, "p15", 0x12), kHalfPi)}},
      {"radius with an endpoint snap", 0x21, "330\n21\n1\nA\n72\n1\n331\n12\n", {}},
      {"angles about a centre off the origin", 0x20,
       "330\n20\n90\n1\n1\nA\n72\n5\n331\n17\n10\n5\n20\n7\n",
       {with_angle(entry(4, "p13", 0x17), std::atan2(4.0, 3.0))}},
      {"radius about a centre off the origin", 0x21, "330\n21\n1\nA\n72\n3\n331\n17\n",
       {entry(3, "defpt", 0x17), with_angle(entry(4, "p15", 0x17), std::atan2(2.0, -2.0))}},
      {"two-line angular: four points", 0x24,
       "330\n24\n90\n15\n1\nA\n72\n2\n331\n10\n1\nA\n72\n2\n331\n11\n1\nA\n72\n3\n331\n12\n"
       "1\nA\n72\n2\n331\n13\n",
       {entry(2, "p13", 0x10), entry(2, "p14", 0x11), entry(3, "p15", 0x12), entry(2, "p16", 0x13)}},
      {"ordinate: one point", 0x25, "330\n25\n90\n3\n1\nA\n72\n2\n331\n10\n1\nA\n72\n2\n331\n11\n",
       {entry(2, "p13", 0x10)}},
      {"an arc: snap 13 its start, snap 1 its end", 0x20,
       "330\n20\n90\n3\n1\nA\n72\n13\n331\n16\n1\nA\n72\n1\n331\n16\n10\n-5\n20\n0\n",
       {entry(0, "p13", 0x16), entry(1, "p14", 0x16)}},
  };
  for (const Case& c : cases) {
    // A fresh drawing for each case is essential: most cases share dimension 20, and an
    // association left by an earlier case would win over the new record.
    doc::Drawing drawing = drawing_with_geometry();
    // The 330 ahead of the subclass marker must not be taken for the dimension; the one after the
    // marker, in c.record, names it.
    const auto tags = testing::tags_of(std::string("0\nDIMASSOC\n5\n99\n330\n1\n100\nAcDbDimAssoc\n") + c.record);
    // Drops the leading 0 tag, so the reader gets the body of the record alone.
    read_dim_assoc(drawing, std::span(tags).subspan(1));
    EXPECT_EQ(drawing.model.get(doc::Handle{c.dimension})->get_if<doc::Dimension>()->association, c.expected)
        << c.label;
  }
}

TEST(DimAssocData, TheFirstRecordOfADimensionWinsAndTheMarkerIsRequired) {
  doc::Drawing drawing = drawing_with_geometry();
  const auto without_marker = testing::tags_of("330\n20\n90\n1\n1\nA\n72\n13\n331\n10\n");
  read_dim_assoc(drawing, without_marker);
  EXPECT_TRUE(drawing.model.get(doc::Handle{0x20})->get_if<doc::Dimension>()->association.empty());
  const auto first = testing::tags_of("100\nAcDbDimAssoc\n330\n20\n90\n1\n1\nA\n72\n13\n331\n10\n");
  const auto second = testing::tags_of("100\nAcDbDimAssoc\n330\n20\n90\n1\n1\nA\n72\n13\n331\n11\n");
  read_dim_assoc(drawing, first);
  read_dim_assoc(drawing, second);
  EXPECT_EQ(drawing.model.get(doc::Handle{0x20})->get_if<doc::Dimension>()->association,
            (std::vector<doc::DimAssoc>{entry(0, "p13", 0x10)}));
}

// Only the first eight group-1 tags start point references: a circle named by
// the eighth gives the radius its entries, one named by the ninth does not.
TEST(DimAssocData, AtMostEightPointReferences) {
  for (const int lines_before : {7, 8}) {
    SCOPED_TRACE(lines_before);
    doc::Drawing drawing = drawing_with_geometry();
    std::string record = "100\nAcDbDimAssoc\n330\n21\n";
    // A radius dimension skips references to a line, so these fillers use up places without adding
    // entries.
    for (int i = 0; i < lines_before; ++i) record += "1\nA\n72\n3\n331\n10\n";
    record += "1\nA\n72\n3\n331\n12\n";
    const auto tags = testing::tags_of(record);
    read_dim_assoc(drawing, tags);
    // With seven lines ahead, the circle is the eighth reference and gives two entries, its centre
    // for defpt and an angle for p15. With eight ahead it is the ninth and is not read.
    EXPECT_EQ(drawing.model.get(doc::Handle{0x21})->get_if<doc::Dimension>()->association.size(),
              lines_before == 7 ? 2u : 0u);
  }
}

TEST(DimAssocData, DimensionAndObjectAreFoundInALayoutStore) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts.push_back(doc::Layout("Sheet", 1));
  // The reference points into the layout list, so add no further layout while it is in use.
  doc::ObjectStore& sheet = drawing.layouts.items_mut()[0].store;
  // Model space gets neither object here, so a lookup confined to it would find nothing.
  sheet.insert(dimension(0x30, Tag::Rotated));
  sheet.insert(line(0x31, {0, 0, 0}, {10, 0, 0}));
  const auto tags = testing::tags_of("100\nAcDbDimAssoc\n330\n30\n90\n1\n1\nA\n72\n13\n331\n31\n");
  read_dim_assoc(drawing, tags);
  EXPECT_EQ(drawing.layouts.items()[0].store.get(doc::Handle{0x30})->get_if<doc::Dimension>()->association,
            (std::vector<doc::DimAssoc>{entry(0, "p13", 0x31)}));
}

TEST(DimAssocData, NearestVertexTakesTheFirstOfEqualDistances) {
  const std::vector<doc::LwVertex> vertices = {{0, 0}, {2, 0}, {1, 1}, {1, -1}};
  // All four vertices are at distance 1 from (1, 0), so the first index must win. From (1, 0.9)
  // the vertex (1, 1) is only 0.1 away. An empty list gives no index rather than 0.
  EXPECT_EQ(nearest_vertex_index(vertices, {1, 0}), 0u);
  EXPECT_EQ(nearest_vertex_index(vertices, {1, 0.9}), 2u);
  EXPECT_EQ(nearest_vertex_index({}, {1, 0}), std::nullopt);
}

}  // namespace
}  // namespace vorn::io
