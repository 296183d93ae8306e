// Group sequences of the point, curve and planar kinds and of the block
// structure records: every group after the common entity groups, in order,
// with the optional groups both written and left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// What one written entity produced, as "code|value" strings. Both members stay empty when nothing
// was written, and groups alone stays empty when the common part can't be found, so a comparison
// with a case then reports a plain mismatch.
struct PrimitiveWritten {
  std::string type;                 // group 0
  std::vector<std::string> groups;  // everything after the common groups
};

// A default entity's common groups are 5, 330, 100 "AcDbEntity" and 8.
PrimitiveWritten write_primitive_groups(const CadEntity& entity) {
  // Each call gets its own fixture, because the first group of the output is taken as the entity's
  // type; output shared with an earlier entity would give that entity's type instead.
  Fixture f;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
  // function that returns one. A failed write is recorded and the groups are still collected.
  EXPECT_TRUE(write_entity(f.context, entity, 0x1F).ok());
  const std::vector<std::string> all = f.groups();
  PrimitiveWritten out;
  // front() of an empty vector is undefined behaviour, so an entity without output leaves here
  // with an empty type.
  if (all.empty()) return out;
  out.type = all.front();
  // The common part is found by its marker and not by a fixed index, so the count of groups before
  // the marker doesn't matter.
  const auto marker = std::find(all.begin(), all.end(), "100|AcDbEntity");
  // The marker and the layer group after it must both exist before marker + 2 may be formed. When
  // the layer group is the last one, as for a lone sequence end, marker + 2 equals end() and
  // groups is correctly empty.
  if (marker == all.end() || marker + 1 == all.end()) return out;
  out.groups.assign(marker + 2, all.end());
  return out;
}

// One row of a test table. The text in what is printed with a failure to tell the rows apart, type
// is the full "0|NAME" group, and groups must match the output exactly, in length as well as
// order.
struct PrimitiveCase {
  const char* what;
  CadEntity entity;
  const char* type;
  std::vector<std::string> groups;
};

// Builds rows by changing one local entity between pushes. Each row holds its own copy, so a later
// change doesn't touch earlier rows, but a field that isn't reset carries over into the next one.
std::vector<PrimitiveCase> point_and_curve_cases() {
  std::vector<PrimitiveCase> cases;
  {
    Point p;
    p.location = {1.0, 2.0, 3.0};
    p.thickness = 4.0;
    p.normal = {0.0, 0.0, -1.0};
    p.x_axis_angle = std::numbers::pi / 2.0;  // radians in the record, degrees in the file
    cases.push_back({"point, every group", p, "0|POINT",
                     {"100|AcDbPoint", "10|1.0", "20|2.0", "30|3.0", "39|4.0", "210|0.0", "220|0.0", "230|-1.0",
                      "50|90.0"}});
    cases.push_back({"point, defaults", Point{}, "0|POINT", {"100|AcDbPoint", "10|0.0", "20|0.0", "30|0.0"}});
    // A NaN is not zero and not the default normal: both are written, and the
    // text writer gives a non-finite double as 0.0.
    Point n;
    n.thickness = std::numeric_limits<double>::quiet_NaN();
    // One NaN coordinate is enough to bring out the whole normal: 220 and 230 appear with their
    // default values 0.0 and 1.0 beside it.
    n.normal = {std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0};
    cases.push_back({"point, NaN thickness and normal", n, "0|POINT",
                     {"100|AcDbPoint", "10|0.0", "20|0.0", "30|0.0", "39|0.0", "210|0.0", "220|0.0", "230|1.0"}});
  }
  {
    Line l;
    l.start = {1.0, 2.0, 3.0};
    l.end = {4.0, 5.0, 6.0};
    // Negative zero compares equal to 0.0, so it counts as no thickness and group 39 is absent
    // from the expected list.
    l.thickness = -0.0;
    l.normal = {0.0, 1.0, 0.0};
    cases.push_back({"line, tilted", l, "0|LINE",
                     {"100|AcDbLine", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0", "210|0.0",
                      "220|1.0", "230|0.0"}});
    // The reverse of the row before: a thickness with the default normal. Together they show that
    // group 39 and the groups 210 to 230 are left out independently of each other. Start and end
    // carry over.
    l.thickness = 2.5;
    l.normal = {0.0, 0.0, 1.0};
    cases.push_back({"line, thick", l, "0|LINE",
                     {"100|AcDbLine", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0", "39|2.5"}});
  }
  {
    Circle c;
    c.center = {1.0, 1.5, 0.0};
    c.radius = 2.5;
    c.thickness = 0.5;
    c.normal = {0.0, 0.0, -1.0};
    cases.push_back({"circle, radius before thickness", c, "0|CIRCLE",
                     {"100|AcDbCircle", "10|1.0", "20|1.5", "30|0.0", "40|2.5", "39|0.5", "210|0.0", "220|0.0",
                      "230|-1.0"}});
    c.thickness = -0.0;
    c.normal = {0.0, 0.0, 1.0};
    cases.push_back({"circle, negative zero thickness", c, "0|CIRCLE",
                     {"100|AcDbCircle", "10|1.0", "20|1.5", "30|0.0", "40|2.5"}});
  }
  {
    Arc a;
    a.radius = 2.0;
    a.thickness = 1.0;
    a.normal = {0.0, 0.0, -1.0};
    // Zero is a real angle here, not a default to drop: 50|0.0 is expected. The arc has two
    // markers, with thickness and normal in the circle part and the angles after the second
    // marker.
    a.start_angle = 0.0;
    a.end_angle = M_PI / 2;
    cases.push_back({"arc, normal before its marker", a, "0|ARC",
                     {"100|AcDbCircle", "10|0.0", "20|0.0", "30|0.0", "40|2.0", "39|1.0", "210|0.0", "220|0.0",
                      "230|-1.0", "100|AcDbArc", "50|0.0", "51|90.0"}});
    a.thickness = 0.0;
    a.normal = {0.0, 0.0, 1.0};
    a.start_angle = M_PI;
    // Radians become degrees: 1.5 x pi x 180 / pi = 270, hence 51|270.0, and the start angle pi
    // gives 50|180.0.
    a.end_angle = 1.5 * M_PI;
    cases.push_back({"arc, both angles in degrees", a, "0|ARC",
                     {"100|AcDbCircle", "10|0.0", "20|0.0", "30|0.0", "40|2.0", "100|AcDbArc", "50|180.0",
                      "51|270.0"}});
  }
  {
    Ellipse e;
    e.center = {1.0, 2.0, 0.0};
    e.major_axis = {3.0, 0.0, 0.0};
    e.ratio = 0.5;
    e.normal = {0.0, 0.0, -1.0};
    // Ellipse parameters are written as they stand, without the conversion to degrees that arc
    // angles get: 0.25 stays 41|0.25 and 6.0 stays 42|6.0.
    e.start_parameter = 0.25;
    e.end_parameter = 6.0;
    cases.push_back({"ellipse, normal between ratio and parameters", e, "0|ELLIPSE",
                     {"100|AcDbEllipse", "10|1.0", "20|2.0", "30|0.0", "11|3.0", "21|0.0", "31|0.0", "40|0.5",
                      "210|0.0", "220|0.0", "230|-1.0", "41|0.25", "42|6.0"}});
  }
  {
    Ray r;
    r.base_point = {1.0, 2.0, 3.0};
    r.direction = {0.0, 1.0, 0.0};
    cases.push_back({"ray", r, "0|RAY",
                     {"100|AcDbRay", "10|1.0", "20|2.0", "30|3.0", "11|0.0", "21|1.0", "31|0.0"}});
    XLine x;
    x.base_point = {-1.0, 0.0, 0.0};
    x.direction = {0.0, 0.0, 1.0};
    cases.push_back({"xline", x, "0|XLINE",
                     {"100|AcDbXline", "10|-1.0", "20|0.0", "30|0.0", "11|0.0", "21|0.0", "31|1.0"}});
  }
  {
    Solid s;
    s.corner1 = {0.0, 0.0, 0.0};
    s.corner2 = {1.0, 0.0, 0.0};
    s.corner3 = {0.0, 1.0, 0.0};
    s.corner4 = {1.0, 1.0, 0.0};
    s.thickness = 1.5;
    // Corner n takes the codes 10, 20 and 30 plus n - 1, so the fourth uses 13, 23 and 33. The
    // list is shared because a solid and a trace write their corners alike.
    const std::vector<std::string> corners = {"10|0.0", "20|0.0", "30|0.0", "11|1.0", "21|0.0", "31|0.0",
                                              "12|0.0", "22|1.0", "32|0.0", "13|1.0", "23|1.0", "33|0.0"};
    std::vector<std::string> solid = {"100|AcDbTrace"};
    solid.insert(solid.end(), corners.begin(), corners.end());
    solid.push_back("39|1.5");
    cases.push_back({"solid", s, "0|SOLID", solid});
    // The flag changes group 0 from SOLID to TRACE and nothing else; the marker is AcDbTrace for
    // both. The other two changes swap the optional groups, so thickness goes and the normal
    // comes.
    s.is_trace = true;
    s.thickness = 0.0;
    s.normal = {0.0, 0.0, -1.0};
    std::vector<std::string> trace = {"100|AcDbTrace"};
    trace.insert(trace.end(), corners.begin(), corners.end());
    trace.insert(trace.end(), {"210|0.0", "220|0.0", "230|-1.0"});
    cases.push_back({"trace", s, "0|TRACE", trace});
  }
  {
    Face3D f;
    // The last two corners have different heights, 1.0 and 2.0, so the corners aren't in one plane
    // and each must keep its own z value.
    f.corners = {Vector3{0.0, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0}, Vector3{1.0, 1.0, 1.0}, Vector3{0.0, 1.0, 2.0}};
    const std::vector<std::string> corners = {"100|AcDbFace", "10|0.0", "20|0.0", "30|0.0", "11|1.0", "21|0.0",
                                              "31|0.0",       "12|1.0", "22|1.0", "32|1.0", "13|0.0", "23|1.0",
                                              "33|2.0"};
    cases.push_back({"3dface, all edges visible", f, "0|3DFACE", corners});
    // Four edges use four bits: 0x1F & 0x0F = 15. With no flag set, as in the row before, group 70
    // is missing altogether.
    f.invisible_edges = 0x1F;
    std::vector<std::string> masked = corners;
    masked.push_back("70|15");
    cases.push_back({"3dface, flags masked to four edges", f, "0|3DFACE", masked});
    // The byte isn't zero, so group 70 is written, yet its value is 0x10 & 0x0F = 0. Whether to
    // write is decided on the whole byte and the mask applies to the value alone; masking first
    // would lose the group.
    f.invisible_edges = 0x10;
    std::vector<std::string> high_only = corners;
    high_only.push_back("70|0");
    cases.push_back({"3dface, a flag byte without edge bits", f, "0|3DFACE", high_only});
  }
  return cases;
}

std::vector<PrimitiveCase> shape_and_block_cases() {
  std::vector<PrimitiveCase> cases;
  {
    Shape s;
    // A shape puts its thickness before the insertion point, while the kinds in the other table
    // put it after their geometry.
    s.thickness = 2.0;
    s.insertion_point = {1.0, 2.0, 0.0};
    s.size = 3.0;
    s.shape_name = "BOX";
    s.rotation = M_PI / 2;
    // This is 0.001 away from the default of 1 and must be written. The next row has a width 1e-11
    // away that must not be, so the tolerance lies between those two distances.
    s.width_factor = 1.001;
    // A negative angle keeps its sign: -pi / 2 gives 51|-90.0 and isn't turned into 270.
    s.oblique_angle = -M_PI / 2;
    s.normal = {0.0, 0.0, -1.0};
    cases.push_back({"shape, every group", s, "0|SHAPE",
                     {"100|AcDbShape", "39|2.0", "10|1.0", "20|2.0", "30|0.0", "40|3.0", "2|BOX", "50|90.0",
                      "41|1.001", "51|-90.0", "210|0.0", "220|0.0", "230|-1.0"}});
    // Each optional value is about 1e-11 off its default, on either side, so a test for exact
    // equality would write them all. The size isn't optional: 40|1.0 appears without being set
    // here.
    Shape near;
    near.shape_name = "S";
    near.thickness = 1e-11;
    near.rotation = -1e-11;
    near.width_factor = 1.00000000001;
    near.oblique_angle = 1e-11;
    near.normal = {1e-11, -1e-11, 1.00000000001};
    cases.push_back({"shape, values within the tolerance", near, "0|SHAPE",
                     {"100|AcDbShape", "10|0.0", "20|0.0", "30|0.0", "40|1.0", "2|S"}});
    Shape tilted;
    tilted.shape_name = "T";
    // A tilted unit vector, since 0.36 + 0.64 = 1. Thickness, rotation, width and oblique angle
    // keep their defaults, so the normal follows the name directly.
    tilted.normal = {0.0, 0.6, 0.8};
    cases.push_back({"shape, tilted normal only", tilted, "0|SHAPE",
                     {"100|AcDbShape", "10|0.0", "20|0.0", "30|0.0", "40|1.0", "2|T", "210|0.0", "220|0.6",
                      "230|0.8"}});
  }
  {
    Block b;
    // The name is expected twice, under 2 and again under 3 after the base point.
    b.name = "Door";
    b.base_point = {1.0, 2.0, 3.0};
    cases.push_back({"block, no path or description", b, "0|BLOCK",
                     {"100|AcDbBlockBegin", "2|Door", "70|0", "10|1.0", "20|2.0", "30|3.0", "3|Door"}});
    // Path and description add groups 1 and 4, in that order, after the second name. Setting a
    // path leaves the flags in group 70 at 0.
    b.xref_path = "parts/door.dwg";
    b.description = "A door";
    cases.push_back({"block, path and description", b, "0|BLOCK",
                     {"100|AcDbBlockBegin", "2|Door", "70|0", "10|1.0", "20|2.0", "30|3.0", "3|Door",
                      "1|parts/door.dwg", "4|A door"}});
  }
  cases.push_back({"block end", BlockEnd{}, "0|ENDBLK", {"100|AcDbBlockEnd"}});
  cases.push_back({"stand-alone sequence end", Seqend{}, "0|SEQEND", {}});
  return cases;
}

TEST(PrimitiveEntityGroups, PointsCurvesAndPlanarKinds) {
  // EXPECT lets the loop go on after a mismatch, so one run reports all the rows that differ. The
  // type is a std::string compared with a C string, which compares the text and not the pointers.
  for (const PrimitiveCase& c : point_and_curve_cases()) {
    const PrimitiveWritten written = write_primitive_groups(c.entity);
    EXPECT_EQ(written.type, c.type) << c.what;
    EXPECT_EQ(written.groups, c.groups) << c.what;
  }
}

TEST(PrimitiveEntityGroups, ShapesAndBlockStructure) {
  for (const PrimitiveCase& c : shape_and_block_cases()) {
    const PrimitiveWritten written = write_primitive_groups(c.entity);
    EXPECT_EQ(written.type, c.type) << c.what;
    EXPECT_EQ(written.groups, c.groups) << c.what;
  }
}

// Every field of each kind holds a value that no other field holds, so a group
// written from the wrong field, under the wrong code or out of order shows.
std::vector<std::string> primitive_xyz(int code, double x, double y, double z) {
  // Formats a number as the expected groups need it. std::to_string gives six decimals, so 1.5
  // becomes "1.500000" and is cut to "1.5", while 2.0 is cut to "2." and gets one zero back.
  // Values with more than six decimals would be rounded and no longer match.
  auto text = [](double v) {
    std::string s = std::to_string(v);
    // For a finite value the decimal point stops the search, so zeros before it survive: 10.0 ends
    // as "10.0", not "1".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s += '0';
    return s;
  };
  // The three coordinates of a point lie ten codes apart: 11 gives 11, 21 and 31, and 210 gives
  // 210, 220 and 230.
  return {std::to_string(code) + "|" + text(x), std::to_string(code + 10) + "|" + text(y),
          std::to_string(code + 20) + "|" + text(z)};
}

// Joins the parts in the order given, which is the order the output must have. The strings are
// copied because the braced lists at the call are gone once the full expression ends.
std::vector<std::string> primitive_joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Values may repeat between kinds, since each entity is written on its own; they must differ
// within one. The fractions are sums of powers of two with few decimals, so their text is exact.
std::vector<PrimitiveCase> primitive_distinct_cases() {
  std::vector<PrimitiveCase> cases;
  // Not of unit length: the squares add up to 0.546875. The expected groups hold the same numbers,
  // so the writer must pass a normal through without normalising it, and the same goes for the
  // directions of the ray and xline below.
  const Vector3 tilt{0.125, 0.375, 0.625};
  const auto normal = primitive_xyz(210, 0.125, 0.375, 0.625);
  {
    Point p;
    p.location = {1.5, 2.5, 3.5};
    p.thickness = 4.5;
    p.normal = tilt;
    p.x_axis_angle = std::numbers::pi / 4.0;
    cases.push_back({"point", p, "0|POINT",
                     primitive_joined({{"100|AcDbPoint"}, primitive_xyz(10, 1.5, 2.5, 3.5), {"39|4.5"}, normal, {"50|45.0"}})});
  }
  {
    Line l;
    l.start = {1.5, 2.5, 3.5};
    l.end = {4.5, 5.5, 6.5};
    l.thickness = 7.5;
    l.normal = tilt;
    cases.push_back({"line", l, "0|LINE",
                     primitive_joined({{"100|AcDbLine"}, primitive_xyz(10, 1.5, 2.5, 3.5), primitive_xyz(11, 4.5, 5.5, 6.5), {"39|7.5"}, normal})});
  }
  {
    Circle c;
    c.center = {1.5, 2.5, 3.5};
    c.radius = 4.5;
    c.thickness = 5.5;
    c.normal = tilt;
    cases.push_back({"circle", c, "0|CIRCLE",
                     primitive_joined({{"100|AcDbCircle"}, primitive_xyz(10, 1.5, 2.5, 3.5), {"40|4.5", "39|5.5"}, normal})});
    Arc a;
    a.center = {1.5, 2.5, 3.5};
    a.radius = 4.5;
    a.thickness = 5.5;
    a.normal = tilt;
    a.start_angle = M_PI / 2;
    a.end_angle = M_PI;
    cases.push_back({"arc", a, "0|ARC",
                     primitive_joined({{"100|AcDbCircle"}, primitive_xyz(10, 1.5, 2.5, 3.5), {"40|4.5", "39|5.5"}, normal,
                             {"100|AcDbArc", "50|90.0", "51|180.0"}})});
  }
  {
    Ellipse e;
    e.center = {1.5, 2.5, 3.5};
    e.major_axis = {4.5, 5.5, 6.5};
    e.ratio = 0.25;
    e.normal = tilt;
    e.start_parameter = 0.75;
    e.end_parameter = 1.75;
    cases.push_back({"ellipse", e, "0|ELLIPSE",
                     primitive_joined({{"100|AcDbEllipse"}, primitive_xyz(10, 1.5, 2.5, 3.5), primitive_xyz(11, 4.5, 5.5, 6.5), {"40|0.25"}, normal,
                             {"41|0.75", "42|1.75"}})});
  }
  {
    Ray r;
    r.base_point = {1.5, 2.5, 3.5};
    r.direction = {0.125, 0.375, 0.625};
    cases.push_back({"ray", r, "0|RAY", primitive_joined({{"100|AcDbRay"}, primitive_xyz(10, 1.5, 2.5, 3.5), primitive_xyz(11, 0.125, 0.375, 0.625)})});
    XLine x;
    x.base_point = {4.5, 5.5, 6.5};
    x.direction = {0.25, 0.5, 0.75};
    cases.push_back(
        {"xline", x, "0|XLINE", primitive_joined({{"100|AcDbXline"}, primitive_xyz(10, 4.5, 5.5, 6.5), primitive_xyz(11, 0.25, 0.5, 0.75)})});
  }
  {
    Solid s;
    s.corner1 = {1.5, 2.5, 3.5};
    s.corner2 = {4.5, 5.5, 6.5};
    s.corner3 = {7.5, 8.5, 9.5};
    s.corner4 = {10.5, 11.5, 12.5};
    s.thickness = 13.5;
    s.normal = tilt;
    // Used for the solid, the trace and the 3D face, which give their four corners the same codes.
    const auto corners = primitive_joined({primitive_xyz(10, 1.5, 2.5, 3.5), primitive_xyz(11, 4.5, 5.5, 6.5), primitive_xyz(12, 7.5, 8.5, 9.5),
                                 primitive_xyz(13, 10.5, 11.5, 12.5)});
    cases.push_back({"solid", s, "0|SOLID", primitive_joined({{"100|AcDbTrace"}, corners, {"39|13.5"}, normal})});
    s.is_trace = true;
    cases.push_back({"trace", s, "0|TRACE", primitive_joined({{"100|AcDbTrace"}, corners, {"39|13.5"}, normal})});
    Face3D f;
    f.corners = {s.corner1, s.corner2, s.corner3, s.corner4};
    // Binary 101011: the low four bits are 1011, which is 11, and the bit 0x20 is dropped by the
    // mask.
    f.invisible_edges = 0x2B;
    cases.push_back({"3dface", f, "0|3DFACE", primitive_joined({{"100|AcDbFace"}, corners, {"70|11"}})});
  }
  {
    Shape s;
    s.thickness = 1.5;
    s.insertion_point = {2.5, 3.5, 4.5};
    s.size = 5.5;
    s.shape_name = "BOX";
    s.rotation = M_PI / 2;
    s.width_factor = 0.75;
    s.oblique_angle = -M_PI / 2;
    s.normal = tilt;
    cases.push_back({"shape", s, "0|SHAPE",
                     primitive_joined({{"100|AcDbShape", "39|1.5"}, primitive_xyz(10, 2.5, 3.5, 4.5), {"40|5.5", "2|BOX", "50|90.0",
                             "41|0.75", "51|-90.0"}, normal})});
  }
  {
    Block b;
    b.name = "Door";
    b.base_point = {1.5, 2.5, 3.5};
    b.xref_path = "parts/door.dwg";
    b.description = "A door";
    cases.push_back({"block", b, "0|BLOCK",
                     primitive_joined({{"100|AcDbBlockBegin", "2|Door", "70|0"}, primitive_xyz(10, 1.5, 2.5, 3.5),
                             {"3|Door", "1|parts/door.dwg", "4|A door"}})});
  }
  return cases;
}

TEST(PrimitiveEntityGroups, EveryFieldFromItsOwnGroup) {
  for (const PrimitiveCase& c : primitive_distinct_cases()) {
    const PrimitiveWritten written = write_primitive_groups(c.entity);
    EXPECT_EQ(written.type, c.type) << c.what;
    EXPECT_EQ(written.groups, c.groups) << c.what;
  }
  // The helix is checked outside the table because spline groups come before its own, and codes
  // such as 10, 40 and 41 have another meaning there. The comparison therefore starts at the helix
  // marker.
  Helix h;
  h.major_release = 27;
  h.maintenance_release = 6;
  h.axis_base_point = {1.5, 2.5, 3.5};
  h.start_point = {4.5, 5.5, 6.5};
  h.axis_vector = {0.125, 0.375, 0.625};
  h.radius = 7.5;
  h.turns = 8.5;
  h.turn_height = 9.5;
  // False is written as 290|0 and not left out.
  h.handedness = false;
  h.constraint = 2;
  const PrimitiveWritten written = write_primitive_groups(h);
  const auto helix = std::find(written.groups.begin(), written.groups.end(), "100|AcDbHelix");
  ASSERT_NE(helix, written.groups.end());
  EXPECT_EQ(std::vector<std::string>(helix, written.groups.end()),
            primitive_joined({{"100|AcDbHelix", "90|27", "91|6"}, primitive_xyz(10, 1.5, 2.5, 3.5), primitive_xyz(11, 4.5, 5.5, 6.5),
                    primitive_xyz(12, 0.125, 0.375, 0.625), {"40|7.5", "41|8.5", "42|9.5", "290|0", "280|2"}}));
}

// The spline groups after the tolerances (42, 43, 44): tangents, knots,
// control points with their weights and fit points.
TEST(PrimitiveEntityGroups, SplineTangentsWeightsAndFitPoints) {
  // A row for the spline table, where after_tolerances is everything that follows group 44 up to
  // the end of the entity.
  struct Case {
    const char* what;
    Spline spline;
    std::vector<std::string> after_tolerances;
  };
  Spline rational;
  rational.degree = 1;
  rational.rational = true;
  rational.control_points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  // Three weights for five points: the fourth and fifth point are expected with 41|1.0, so each
  // point of a rational spline has a weight right after it.
  rational.weights = {0.5, 0.25, 2.0};
  // The copy keeps its three weights, but with rational off no group 41 may appear, even though
  // weights are there.
  Spline plain = rational;
  plain.rational = false;
  plain.control_points.resize(2);
  // The start tangent isn't set, so group 12 is missing and 13 comes first. The tangent stands
  // before the fit points, which use 11, 21 and 31.
  Spline fitted;
  fitted.fit_points = {{1, 2, 0}, {3, 4, 0}};
  fitted.end_tangent = {1, 0, 0};
  const Case cases[] = {
      {"a rational spline with fewer weights than points", rational,
       {"10|0.0", "20|0.0", "30|0.0", "41|0.5", "10|1.0", "20|0.0", "30|0.0", "41|0.25", "10|2.0", "20|0.0",
        "30|0.0", "41|2.0", "10|3.0", "20|0.0", "30|0.0", "41|1.0", "10|4.0", "20|0.0", "30|0.0", "41|1.0"}},
      {"weights of a spline that is not rational", plain,
       {"10|0.0", "20|0.0", "30|0.0", "10|1.0", "20|0.0", "30|0.0"}},
      {"fit points and an end tangent only", fitted,
       {"13|1.0", "23|0.0", "33|0.0", "11|1.0", "21|2.0", "31|0.0", "11|3.0", "21|4.0", "31|0.0"}},
  };
  for (const Case& c : cases) {
    const PrimitiveWritten written = write_primitive_groups(c.spline);
    const auto& g = written.groups;
    // Guards the fixed positions read below. ASSERT leaves the whole test, so the rows after a too
    // short one don't run.
    ASSERT_GE(g.size(), 11u) << c.what;
    EXPECT_EQ(g.front(), "100|AcDbSpline");
    EXPECT_TRUE(g[1].starts_with("70|")) << c.what;  // no 210 for the normal (0, 0, 1)
    // With no normal written, 70 and 71 take positions 1 and 2 and the counts positions 3 to 5.
    // They are the sizes of the three vectors, so the fitted spline gives 73|0 and 74|2; weights
    // have no count.
    EXPECT_EQ(std::vector<std::string>(g.begin() + 3, g.begin() + 6),
              (std::vector<std::string>{"72|" + std::to_string(c.spline.knots.size()),
                                        "73|" + std::to_string(c.spline.control_points.size()),
                                        "74|" + std::to_string(c.spline.fit_points.size())}));
    // Relies on each row leaving its fit tolerance at zero. A row with another tolerance would
    // need another search text.
    const auto fit = std::find(g.begin(), g.end(), "44|0.0");
    ASSERT_NE(fit, g.end()) << c.what;
    EXPECT_EQ(std::vector<std::string>(fit + 1, g.end()), c.after_tolerances) << c.what;
  }
}

// The whole spline block in its order: a normal that is not (0, 0, 1) right
// after the marker, the flags, degree, counts and tolerances, a start tangent
// with a NaN coordinate (it counts as set), then the knots and control points.
TEST(PrimitiveEntityGroups, SplineGroupsInTheirOrder) {
  Spline s;
  s.normal = {0.0, 0.0, -1.0};
  s.degree = 3;
  s.knots = {0.0, 0.5, 1.0};
  // A cubic with one control point would need 1 + 3 + 1 = 5 knots, not three. The write must
  // succeed all the same: the lists and their counts come out as given.
  s.control_points = {{1, 2, 3}};
  s.knot_tolerance = 0.5;
  s.control_tolerance = 0.25;
  s.fit_tolerance = 0.125;
  s.start_tangent = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
  const PrimitiveWritten written = write_primitive_groups(s);
  EXPECT_EQ(written.type, "0|SPLINE");
  std::vector<std::string> g = written.groups;
  ASSERT_GE(g.size(), 15u);
  // Position 12 follows from the marker, three normal groups, five for flags, degree and counts,
  // and three tolerances. The code is checked before the next line overwrites the group.
  EXPECT_TRUE(g[12].starts_with("12|")) << g[12];
  g[12] = "12|NaN";  // the text form of a NaN belongs to the group writer
  // Group 70 is compared with dxf_flags() itself, so this list fixes its place and code and
  // doesn't repeat the meaning of the bits.
  const std::vector<std::string> expected = {
      "100|AcDbSpline", "210|0.0", "220|0.0", "230|-1.0", "70|" + std::to_string(s.dxf_flags()), "71|3", "72|3",
      "73|1",           "74|0",    "42|0.5",  "43|0.25",  "44|0.125", "12|NaN", "22|0.0", "32|0.0", "40|0.0",
      "40|0.5",         "40|1.0",  "10|1.0",  "20|2.0",   "30|3.0"};
  EXPECT_EQ(g, expected);
}

// Every spline field distinct: the counts (4 knots, 3 control points, 1 fit
// point) differ from each other and from the degree, both tangents are set.
TEST(PrimitiveEntityGroups, SplineEveryFieldFromItsOwnGroup) {
  Spline s;
  s.normal = {0.125, 0.375, 0.625};
  s.closed = true;
  // Needed for the weights to be written; without it the three 41 groups expected below would be
  // missing.
  s.rational = true;
  s.degree = 2;
  s.knots = {0.25, 0.5, 0.75, 1.25};
  s.control_points = {{7.5, 8.5, 9.5}, {10.5, 11.5, 12.5}, {13.5, 14.5, 15.5}};
  s.weights = {0.875, 0.625, 0.375};
  s.fit_points = {{20.5, 21.5, 22.5}};
  // The three tolerances are distinct powers of two with at most six decimals, so they print
  // exactly and a swap between 42, 43 and 44 shows.
  s.knot_tolerance = 0.0625;
  s.control_tolerance = 0.03125;
  s.fit_tolerance = 0.015625;
  s.start_tangent = {1.5, 2.5, 3.5};
  s.end_tangent = {4.5, 5.5, 6.5};
  const PrimitiveWritten written = write_primitive_groups(s);
  EXPECT_EQ(written.type, "0|SPLINE");
  EXPECT_EQ(written.groups,
            primitive_joined({{"100|AcDbSpline"}, primitive_xyz(210, 0.125, 0.375, 0.625),
                              {"70|" + std::to_string(s.dxf_flags()), "71|2", "72|4", "73|3", "74|1", "42|0.0625",
                               "43|0.03125", "44|0.015625"},
                              primitive_xyz(12, 1.5, 2.5, 3.5), primitive_xyz(13, 4.5, 5.5, 6.5),
                              {"40|0.25", "40|0.5", "40|0.75", "40|1.25"}, primitive_xyz(10, 7.5, 8.5, 9.5),
                              {"41|0.875"}, primitive_xyz(10, 10.5, 11.5, 12.5), {"41|0.625"},
                              primitive_xyz(10, 13.5, 14.5, 15.5), {"41|0.375"},
                              primitive_xyz(11, 20.5, 21.5, 22.5)}));
}

// A helix is its spline's groups followed by the helix subclass.
TEST(PrimitiveEntityGroups, HelixFollowsItsSplineGroups) {
  Helix h;
  h.major_release = 29;
  h.maintenance_release = 7;
  h.axis_base_point = {1.0, 2.0, 0.0};
  h.start_point = {3.0, 2.0, 0.0};
  h.axis_vector = {0.0, 0.0, 1.0};
  h.radius = 2.0;
  h.turns = 4.0;
  h.turn_height = 0.5;
  h.handedness = false;
  h.constraint = 2;
  const PrimitiveWritten written = write_primitive_groups(h);
  EXPECT_EQ(written.type, "0|HELIX");
  const auto& g = written.groups;
  // Stops before front() is called on an empty vector.
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.front(), "100|AcDbSpline");
  const auto helix = std::find(g.begin(), g.end(), "100|AcDbHelix");
  ASSERT_NE(helix, g.end());
  // Cut at the helix marker, so the spline groups between the two markers aren't compared here;
  // their order has its own tests.
  const std::vector<std::string> tail(helix, g.end());
  const std::vector<std::string> expected = {"100|AcDbHelix", "90|29",  "91|7",   "10|1.0",  "20|2.0", "30|0.0",
                                             "11|3.0",        "21|2.0", "31|0.0", "12|0.0",  "22|0.0", "32|1.0",
                                             "40|2.0",        "41|4.0", "42|0.5", "290|0",   "280|2"};
  EXPECT_EQ(tail, expected);
}

}  // namespace
}  // namespace kestrand
