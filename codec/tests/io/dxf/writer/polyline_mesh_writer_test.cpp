// Group sequences of the polyline family, MESH and MLINE: the POLYLINE head,
// the extended data before the VERTEX run, the dependent records with their
// handles, layers and colours, the LWPOLYLINE choice and the counts MESH and
// MLINE derive from their lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// Every group of one entity written with its extended data, owner 0x1F; the
// context hands out handles from 0x100.
std::vector<std::string> polyline_family_groups(const CadEntity& entity, DwgVersion version = DwgVersion::AC1024) {
  // EXPECT rather than ASSERT, since ASSERT needs a void function. If the write fails, the groups
  // gathered so far are still returned, so the caller's comparison shows how far it got.
  Fixture f(version);
  EXPECT_TRUE(write_entity_with_xdata(f.context, entity, 0x1F).ok());
  return f.groups();
}

// 0, 5, 330, 100 "AcDbEntity" and 8 of a record on layer "0".
std::vector<std::string> polyline_record_head(const char* type, const char* handle, const char* owner,
                                     std::vector<std::string> more = {}) {
  // Each group is one string, code then value, split by a bar. Handles are given as uppercase hex
  // text without a prefix, so 0x1F is "1F".
  std::vector<std::string> g = {std::string("0|") + type, std::string("5|") + handle, std::string("330|") + owner,
                                "100|AcDbEntity", "8|0"};
  // The extra groups land straight after the layer, so a colour (62 or 420) has to be the first of
  // them. A record on another layer, or one with 67 ahead of 8, cannot be built here and is
  // spelled out in full by its case.
  g.insert(g.end(), more.begin(), more.end());
  return g;
}

// Keeps the order of the parts, which is the order of the records in the output. An empty part
// adds nothing.
std::vector<std::string> polyline_joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One input with the full group list it must produce. The version belongs to the case because the
// same Polyline2D gives a POLYLINE at AC1014 and an LWPOLYLINE at AC1015. The text in what labels
// a failure.
struct PolylineCase {
  const char* what;
  CadEntity entity;
  DwgVersion version;
  std::vector<std::string> groups;
};

// The stored handles here stay below 0x100, where the counter starts, so a handle of three digits
// in an expected list came from the counter and a shorter one from the entity.
std::vector<PolylineCase> polyline_cases() {
  std::vector<PolylineCase> cases;
  {
    // Points-only polyline: 70 keeps the closed bit and adds 8; every vertex
    // takes the next handle and the owner's colour.
    Polyline p;
    p.common.handle = 0x40;
    p.common.color = CadColor::index(3);
    // Bit 4 is there to be dropped: 1 | 4 gives 70|9, which is the closed bit 1 plus the added 8,
    // not 13.
    p.flags = 1 | 4;
    p.vertices = {PolylineVertex{{1.0, 2.0, 3.0}}, PolylineVertex{{4.0, 5.0, 6.0}}};
    // The owner is the polyline's own handle 40, not the 1F that owns the polyline. The 62|3 is
    // the polyline's colour repeated, and 70|32 is expected although no vertex flag is set.
    const auto vertex = [](const char* handle, const char* x, const char* y, const char* z) {
      return polyline_record_head("VERTEX", handle, "40",
                         {"62|3", "100|AcDbVertex", "100|AcDb3dPolylineVertex", std::string("10|") + x,
                          std::string("20|") + y, std::string("30|") + z, "70|32"});
    };
    // The handles run on without a gap: 100 and 101 for the vertices, 102 for the SEQEND. The
    // SEQEND carries no 62 even though the polyline is coloured.
    cases.push_back({"points-only polyline", p, DwgVersion::AC1024,
                     polyline_joined({polyline_record_head("POLYLINE", "40", "1F",
                                         {"62|3", "100|AcDb3dPolyline", "66|1", "10|0.0", "20|0.0", "30|0.0", "70|9"}),
                             vertex("100", "1.0", "2.0", "3.0"), vertex("101", "4.0", "5.0", "6.0"),
                             polyline_record_head("SEQEND", "102", "40")})});
  }
  {
    // 3D polyline: the vertices keep their own layer and stored handle; one
    // without a handle takes the counter, and the SEQEND the one after it.
    Polyline3D p;
    p.common.handle = 0x50;
    // The elevation travels as the z of the head's point, 30|2.5, while 10 and 20 stay zero.
    p.elevation = 2.5;
    p.closed = true;
    // Written as 75|6. The points-only case above has no curve type and no 75.
    p.curve_type = 6;
    // A stored handle does not use up the counter: V keeps 51, W takes 100 and the SEQEND 101. The
    // vertex flags 0 and 32 go out exactly as stored, with no bit added.
    p.vertices = {Vertex3D{"V", 0x51, {1.0, 0.0, 0.0}, 0}, Vertex3D{"W", 0, {0.0, 1.0, 0.0}, 32}};
    cases.push_back(
        {"3D polyline", p, DwgVersion::AC1024,
         {"0|POLYLINE", "5|50", "330|1F", "100|AcDbEntity", "8|0", "100|AcDb3dPolyline", "66|1", "10|0.0", "20|0.0",
          "30|2.5", "70|9", "75|6",
          "0|VERTEX", "5|51", "330|50", "100|AcDbEntity", "8|V", "100|AcDbVertex", "100|AcDb3dPolylineVertex",
          "10|1.0", "20|0.0", "30|0.0", "70|0",
          "0|VERTEX", "5|100", "330|50", "100|AcDbEntity", "8|W", "100|AcDbVertex", "100|AcDb3dPolylineVertex",
          "10|0.0", "20|1.0", "30|0.0", "70|32",
          "0|SEQEND", "5|101", "330|50", "100|AcDbEntity", "8|0"}});
  }
  {
    // Polyface mesh: vertex flags gain 192, face flags 128; a face colour is
    // 420 for RGB, 62 otherwise, nothing when absent; 74 only for a fourth
    // corner; the stored SEQEND handle is kept.
    PolyfaceMesh m;
    m.common.handle = 0x60;
    m.common.color = CadColor::index(2);  // never carried to the vertices
    m.elevation = 1.0;
    // With a stored handle the SEQEND leaves the counter alone. A zero here would have made it
    // 103, after 100 for the vertex and 101 and 102 for two of the faces.
    m.seqend_handle = 0x77;
    PolyfaceVertex v;
    v.location = {1.0, 1.0, 0.0};
    m.vertices = {v};
    PolyfaceFaceRecord rgb;
    // The 420 value packs the channels as red * 65536 + green * 256 + blue: 655360 + 5120 + 30 =
    // 660510.
    rgb.color = CadColor::rgb(10, 20, 30);
    // The trailing 0 marks a triangle, so the record stops at 73.
    rgb.vertex_indices = {1, 2, 3, 0};
    PolyfaceFaceRecord plain;
    // The stored handle 65 sits between two counter handles: the face before takes 101 and the one
    // after takes 102, so nothing is skipped for this one.
    plain.common.handle = 0x65;
    // 1 plus the added 128 gives 70|129. This face has no colour and writes no 62, so it does not
    // borrow the mesh's colour 2 either.
    plain.flags = 1;
    // The sign of a corner index has to survive: -2 is written as 72|-2, not as its absolute
    // value.
    plain.vertex_indices = {1, -2, 3, 4};
    PolyfaceFaceRecord by_block;
    // By-block is a colour of its own and not an absent one, so it is written as 62|0.
    by_block.color = CadColor::by_block();
    by_block.vertex_indices = {3, 2, 1, 0};
    m.faces = {rgb, plain, by_block};
    // A face is a VERTEX record too, but its subclass marker is AcDbFaceRecord alone, without the
    // AcDbVertex that a position vertex carries, and its point is always zero in these cases. The
    // colour goes into the head so that it follows the layer.
    const auto face = [](const char* handle, std::vector<std::string> colour, std::vector<std::string> tail) {
      std::vector<std::string> g = polyline_record_head("VERTEX", handle, "60", colour);
      g.insert(g.end(), {"100|AcDbFaceRecord", "10|0.0", "20|0.0", "30|0.0"});
      g.insert(g.end(), tail.begin(), tail.end());
      return g;
    };
    // Positions come before faces, and the head announces both runs: 71|1 for the single vertex
    // and 72|3 for the faces.
    cases.push_back(
        {"polyface mesh", m, DwgVersion::AC1024,
         polyline_joined({polyline_record_head("POLYLINE", "60", "1F",
                             {"62|2", "100|AcDbPolyFaceMesh", "66|1", "10|0.0", "20|0.0", "30|1.0", "70|64", "71|1",
                              "72|3"}),
                 polyline_record_head("VERTEX", "100", "60",
                             {"100|AcDbVertex", "100|AcDbPolyFaceMeshVertex", "10|1.0", "20|1.0", "30|0.0", "70|192"}),
                 face("101", {"420|660510"}, {"70|128", "71|1", "72|2", "73|3"}),
                 face("65", {}, {"70|129", "71|1", "72|-2", "73|3", "74|4"}),
                 face("102", {"62|0"}, {"70|128", "71|3", "72|2", "73|1"}), polyline_record_head("SEQEND", "77", "60")})});
  }
  {
    // Polygon mesh: 70 gains 16, the normal follows the densities, a vertex
    // writes 70 only when its flags are set and takes the mesh colour.
    PolygonMesh m;
    m.common.handle = 0x70;
    m.common.color = CadColor::index(5);
    // The closed bit 1 plus the added 16 gives 70|17.
    m.flags = 1;
    // The two counts become 71 and 72 and the densities 73 and 74. The values 2, 1, 3 and 4 all
    // differ, so a swapped pair would show.
    m.m_vertex_count = 2;
    m.n_vertex_count = 1;
    m.m_density = 3;
    m.n_density = 4;
    m.curve_type = 8;
    m.elevation = 9.0;  // never written: the head's z is 0
    m.normal = {0.0, 0.0, -1.0};
    MeshVertex plain;
    // Keeping 71 here leaves 100 for the second vertex and 101 for the SEQEND.
    plain.common.handle = 0x71;
    MeshVertex flagged;
    flagged.location = {1.0, 0.0, 0.0};
    // Written unchanged as 70|64. Unlike a polyface vertex, a polygon mesh vertex gains no bits.
    flagged.flags = 64;
    m.vertices = {plain, flagged};
    cases.push_back(
        {"polygon mesh", m, DwgVersion::AC1024,
         polyline_joined({polyline_record_head("POLYLINE", "70", "1F",
                             {"62|5", "100|AcDbPolygonMesh", "66|1", "10|0.0", "20|0.0", "30|0.0", "70|17", "71|2",
                              "72|1", "73|3", "74|4", "75|8", "210|0.0", "220|0.0", "230|-1.0"}),
                 polyline_record_head("VERTEX", "71", "70",
                             {"62|5", "100|AcDbVertex", "100|AcDbPolygonMeshVertex", "10|0.0", "20|0.0", "30|0.0"}),
                 polyline_record_head("VERTEX", "100", "70",
                             {"62|5", "100|AcDbVertex", "100|AcDbPolygonMeshVertex", "10|1.0", "20|0.0", "30|0.0",
                              "70|64"}),
                 polyline_record_head("SEQEND", "101", "70")})});
  }
  {
    // 2D polyline before AC1015: the head's optional groups, the extended data
    // before the vertex, a vertex writing 70 and 50 always and its widths
    // and bulge only where they differ from the polyline's default widths (a
    // zero start width under a default of 0.5 is written, or it would read
    // back as 0.5).
    Polyline2D p;
    p.common.handle = 0x80;
    // The item becomes 1001|APP and 1070|7. Those groups belong to the POLYLINE record, so they
    // must come before the first VERTEX starts a new record.
    p.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
    p.flags = 1;
    p.elevation = 0.5;
    // Only the start width is set, so the head has 40|0.5 and no 41.
    p.start_width = 0.5;
    Vertex2D v;
    v.location = {1.0, 2.0, 0.0};
    // Differs from the polyline's end width, which is left at zero, so 41|0.25 is written. The
    // bulge stays zero and leaves no 42.
    v.end_width = 0.25;
    // Stored in radians and written in degrees: pi / 2 becomes 50|90.0. The lightweight form of
    // the same polyline has no group for it.
    v.tangent_direction = M_PI / 2;
    p.vertices = {v};
    // AC1014 is what forces the heavy form here. The same p at AC1015 becomes an LWPOLYLINE in the
    // next case.
    cases.push_back(
        {"2D polyline as POLYLINE", p, DwgVersion::AC1014,
         polyline_joined({polyline_record_head("POLYLINE", "80", "1F",
                             {"100|AcDb2dPolyline", "66|1", "10|0.0", "20|0.0", "30|0.5", "70|1", "40|0.5",
                              "1001|APP", "1070|7"}),
                 polyline_record_head("VERTEX", "100", "80",
                             {"100|AcDbVertex", "100|AcDb2dVertex", "10|1.0", "20|2.0", "30|0.0", "40|0.0", "41|0.25",
                              "70|0", "50|90.0"}),
                 polyline_record_head("SEQEND", "101", "80")})});
    // Inside an LWPOLYLINE the vertex's zero start width takes the default;
    // the extended data comes last.
    cases.push_back({"2D polyline as LWPOLYLINE", p, DwgVersion::AC1015,
                     polyline_record_head("LWPOLYLINE", "80", "1F",
                                 {"100|AcDbPolyline", "90|1", "70|1", "38|0.5", "10|1.0", "20|2.0", "40|0.5", "41|0.25",
                                  "42|0.0", "1001|APP", "1070|7"})});
    Polyline2D empty;
    empty.common.handle = 0x81;
    empty.flags = 4;  // spline-fit: never lightweight
    // Without vertices the extended data still closes the head and comes before the SEQEND.
    empty.common.extended_data = p.common.extended_data;
    // A SEQEND is written even when the vertex run is empty, and it takes the first counter
    // handle, 100.
    cases.push_back({"2D polyline without vertices", empty, DwgVersion::AC1024,
                     polyline_joined({polyline_record_head("POLYLINE", "81", "1F",
                                         {"100|AcDb2dPolyline", "66|1", "10|0.0", "20|0.0", "30|0.0", "70|4",
                                          "1001|APP", "1070|7"}),
                             polyline_record_head("SEQEND", "100", "81")})});
  }
  {
    LwPolyline l;
    l.common.handle = 0x90;
    // Closed gives bit 1 and linetype generation gives bit 128, together 70|129.
    l.closed = true;
    l.plinegen = true;
    l.thickness = 2.0;
    // The constant width goes out as 43 and does not suppress the widths of the vertices: each
    // still writes 40 and 41, here as zeros.
    l.constant_width = 0.1;
    l.normal = {0.0, 0.0, -1.0};
    LwPolylineVertex a;
    a.x = 1.0;
    // Only a vertex with an id writes 91, after its bulge. The second vertex has none and ends at
    // 42.
    a.id = 7;
    LwPolylineVertex b;
    b.y = 1.0;
    b.bulge = 0.5;
    l.vertices = {a, b};
    // The elevation is written as 38|0.0 although it is zero. The normal comes last, after the
    // whole vertex list.
    cases.push_back({"stored LWPOLYLINE", l, DwgVersion::AC1024,
                     polyline_record_head("LWPOLYLINE", "90", "1F",
                                 {"100|AcDbPolyline", "90|2", "70|129", "38|0.0", "39|2.0", "43|0.1", "10|1.0", "20|0.0",
                                  "40|0.0", "41|0.0", "42|0.0", "91|7", "10|0.0", "20|1.0", "40|0.0", "41|0.0",
                                  "42|0.5", "210|0.0", "220|0.0", "230|-1.0"})});
  }
  return cases;
}

// The whole list is compared, so a missing, extra or misplaced group fails as much as a wrong
// value. The check is not fatal, so the remaining cases still run.
TEST(PolylineEntityGroups, HeadsVertexRunsAndSequenceEnds) {
  for (const PolylineCase& c : polyline_cases()) {
    EXPECT_EQ(polyline_family_groups(c.entity, c.version), c.groups) << c.what;
  }
}

// Every field of each record holds a value no other field holds, so a group
// written from the wrong field, under the wrong code or out of order shows.
std::vector<PolylineCase> polyline_distinct_cases() {
  std::vector<PolylineCase> cases;
  // All three components are sums of powers of two, so their decimal text is exact.
  const Vector3 tilt{0.125, 0.375, 0.625};
  const std::vector<std::string> normal = {"210|0.125", "220|0.375", "230|0.625"};
  {
    Polyline2D p;
    p.common.handle = 0x80;
    p.common.color = CadColor::index(3);
    p.flags = 1;
    p.elevation = 1.5;
    p.thickness = 2.5;
    p.start_width = 3.5;
    p.end_width = 4.5;
    p.normal = tilt;
    Vertex2D v;
    v.location = {5.5, 6.5, 7.5};
    v.start_width = 0.25;
    v.end_width = 0.75;
    v.bulge = 0.375;
    v.tangent_direction = M_PI / 2;
    // Only the lightweight form has a group for the id, 91|9. The VERTEX record of the heavy form
    // leaves it out.
    v.id = 9;
    Vertex2D w;  // zero widths: the polyline's defaults in the lightweight form
    // The z of a vertex reaches 30 only in a VERTEX record. An LWPOLYLINE has a single elevation,
    // 38, and drops the 7.5 and 10.5.
    w.location = {8.5, 9.5, 10.5};
    p.vertices = {v, w};
    // A copy, so that p itself stays free of vertex flags. The one flag set on the copy is enough
    // to keep it a POLYLINE even at AC1024.
    Polyline2D flagged = p;
    flagged.vertices[0].flags = 8;
    // The zero widths of w differ from the defaults 3.5 and 4.5 and are written as 40|0.0 and
    // 41|0.0. Its zero bulge is left out, and its 70 and 50 are written although both are zero.
    cases.push_back(
        {"2D polyline as POLYLINE", flagged, DwgVersion::AC1024,
         polyline_joined({polyline_record_head("POLYLINE", "80", "1F",
                                               {"62|3", "100|AcDb2dPolyline", "66|1", "10|0.0", "20|0.0", "30|1.5",
                                                "70|1", "39|2.5", "40|3.5", "41|4.5"}),
                          normal,
                          polyline_record_head("VERTEX", "100", "80",
                                               {"62|3", "100|AcDbVertex", "100|AcDb2dVertex", "10|5.5", "20|6.5",
                                                "30|7.5", "40|0.25", "41|0.75", "42|0.375", "70|8", "50|90.0"}),
                          polyline_record_head("VERTEX", "101", "80",
                                               {"62|3", "100|AcDbVertex", "100|AcDb2dVertex", "10|8.5", "20|9.5",
                                                "30|10.5", "40|0.0", "41|0.0", "70|0", "50|0.0"}),
                          polyline_record_head("SEQEND", "102", "80")})});
    // Here w takes 40|3.5 and 41|4.5 from the polyline, and its zero bulge is written as 42|0.0,
    // unlike in the VERTEX record.
    cases.push_back({"2D polyline as LWPOLYLINE", p, DwgVersion::AC1015,
                     polyline_joined({polyline_record_head("LWPOLYLINE", "80", "1F",
                                                           {"62|3", "100|AcDbPolyline", "90|2", "70|1", "38|1.5",
                                                            "39|2.5", "10|5.5", "20|6.5", "40|0.25", "41|0.75",
                                                            "42|0.375", "91|9", "10|8.5", "20|9.5", "40|3.5", "41|4.5",
                                                            "42|0.0"}),
                                      normal})});
  }
  {
    LwPolyline l;
    l.common.handle = 0x90;
    // Linetype generation without closed gives 70|128, which checks the two bits apart from each
    // other.
    l.plinegen = true;
    l.elevation = 1.5;
    l.thickness = 2.5;
    l.constant_width = 3.5;
    l.normal = tilt;
    LwPolylineVertex a;
    a.x = 4.5;
    a.y = 5.5;
    a.start_width = 0.25;
    a.end_width = 0.75;
    a.bulge = 0.375;
    // A vertex id past the 16-bit range: group 91 is a 32-bit group.
    a.id = 70007;
    l.vertices = {a};
    cases.push_back({"stored LWPOLYLINE", l, DwgVersion::AC1024,
                     polyline_joined({polyline_record_head("LWPOLYLINE", "90", "1F",
                                                           {"100|AcDbPolyline", "90|1", "70|128", "38|1.5", "39|2.5",
                                                            "43|3.5", "10|4.5", "20|5.5", "40|0.25", "41|0.75",
                                                            "42|0.375", "91|70007"}),
                                      normal})});
  }
  {
    Polyline3D p;
    p.common.handle = 0x50;
    p.common.color = CadColor::index(4);
    p.elevation = 2.5;
    p.closed = true;
    // 70|137 is closed 1, the added 8 and linetype generation 128.
    p.plinegen = true;
    p.curve_type = 6;
    // The layer is the vertex's own while the colour comes from the polyline: 8|V is followed by
    // 62|4.
    p.vertices = {Vertex3D{"V", 0x51, {1.5, 3.5, 4.5}, 32}};
    cases.push_back({"3D polyline", p, DwgVersion::AC1024,
                     polyline_joined({polyline_record_head("POLYLINE", "50", "1F",
                                                           {"62|4", "100|AcDb3dPolyline", "66|1", "10|0.0", "20|0.0",
                                                            "30|2.5", "70|137", "75|6"}),
                                      {"0|VERTEX", "5|51", "330|50", "100|AcDbEntity", "8|V", "62|4", "100|AcDbVertex",
                                       "100|AcDb3dPolylineVertex", "10|1.5", "20|3.5", "30|4.5", "70|32"},
                                      polyline_record_head("SEQEND", "100", "50")})});
  }
  {
    PolyfaceMesh m;
    m.common.handle = 0x60;
    m.elevation = 5.5;
    // Bit 64 is already stored and goes out once: 70|65.
    m.flags = 64 | 1;
    PolyfaceVertex v;
    v.common.handle = 0x61;
    v.common.layer = "PV";
    v.location = {1.5, 2.5, 3.5};
    // 3 plus the added 192 gives 70|195.
    v.flags = 3;
    m.vertices = {v};
    PolyfaceFaceRecord f;
    f.common.handle = 0x62;
    f.common.layer = "PF";
    f.color = CadColor::index(6);
    // 2 plus the added 128 gives 70|130.
    f.flags = 2;
    f.vertex_indices = {4, -5, 6, 7};
    // The vertex and the face both bring handles, so the SEQEND is the first record to use the
    // counter and gets 100.
    m.faces = {f};
    cases.push_back({"polyface mesh", m, DwgVersion::AC1024,
                     polyline_joined({polyline_record_head("POLYLINE", "60", "1F",
                                                           {"100|AcDbPolyFaceMesh", "66|1", "10|0.0", "20|0.0",
                                                            "30|5.5", "70|65", "71|1", "72|1"}),
                                      {"0|VERTEX", "5|61", "330|60", "100|AcDbEntity", "8|PV", "100|AcDbVertex",
                                       "100|AcDbPolyFaceMeshVertex", "10|1.5", "20|2.5", "30|3.5", "70|195"},
                                      {"0|VERTEX", "5|62", "330|60", "100|AcDbEntity", "8|PF", "62|6",
                                       "100|AcDbFaceRecord", "10|0.0", "20|0.0", "30|0.0", "70|130", "71|4", "72|-5",
                                       "73|6", "74|7"},
                                      polyline_record_head("SEQEND", "100", "60")})});
  }
  {
    MLine line;
    line.common.handle = 0xB1;
    line.mline_style_name = "Dashed";
    line.style_handle = 0x1C;
    line.scale_factor = 1.5;
    line.justification = 2;
    // Bits 2 and 4 are kept and bit 1 is added because the line has a vertex: 71|7.
    line.mline_flags = 6;
    // Set apart from the two parameter lists below to show that 73 is this stored field and is not
    // counted from a vertex.
    line.element_count = 3;
    line.start_point = {2.5, 3.5, 4.5};
    line.normal = tilt;
    MLineVertex v;
    v.position = {5.5, 6.5, 7.5};
    v.direction = {8.5, 9.5, 10.5};
    v.miter = {11.5, 12.5, 13.5};
    // Each element writes a count and its values twice, 74 with 41 and then 75 with 42. The second
    // element has no fill values and still writes 75|0, so the lists stay aligned.
    v.element_parameters = {MLineElementParameters{{14.5, 15.5}, {16.5}}, MLineElementParameters{{17.5}, {}}};
    line.vertices = {v};
    // The normal stands between the start point and the vertex data, not at the end as in an
    // LWPOLYLINE.
    cases.push_back(
        {"multiline", line, DwgVersion::AC1024,
         polyline_joined({polyline_record_head("MLINE", "B1", "1F",
                                               {"100|AcDbMline", "2|Dashed", "340|1C", "40|1.5", "70|2", "71|7",
                                                "72|1", "73|3", "10|2.5", "20|3.5", "30|4.5"}),
                          normal,
                          {"11|5.5", "21|6.5", "31|7.5", "12|8.5", "22|9.5", "32|10.5", "13|11.5", "23|12.5",
                           "33|13.5", "74|2", "41|14.5", "41|15.5", "75|1", "42|16.5", "74|1", "41|17.5", "75|0"}})});
  }
  {
    Mesh m;
    m.common.handle = 0xA0;
    m.version = 3;
    m.blend_crease = true;
    m.subdivision_level = 40000;  // past 16 bits: group 91 is a 32-bit group
    m.vertices = {Vector3{1.5, 2.5, 3.5}, Vector3{4.5, 5.5, 6.5}, Vector3{7.5, 8.5, 9.5}};
    // 93 counts the entries of the face list and not the faces: one size entry plus three indices
    // gives 93|4. The indices are out of order so that sorting them would show.
    m.faces = {MeshFace{{2, 0, 1}}};
    // Each edge writes its two ends as 90 groups. The creases follow as a list of their own, as
    // long as the edge list, with 140|0.0 standing in for an absent crease.
    m.edges = {MeshEdge{2, 1, 0.25}, MeshEdge{0, 2, std::nullopt}};
    cases.push_back({"mesh", m, DwgVersion::AC1024,
                     polyline_record_head("MESH", "A0", "1F",
                                          {"100|AcDbSubDMesh", "71|3", "72|1", "91|40000", "92|3", "10|1.5", "20|2.5",
                                           "30|3.5", "10|4.5", "20|5.5", "30|6.5", "10|7.5", "20|8.5", "30|9.5", "93|4",
                                           "90|3", "90|2", "90|0", "90|1", "94|2", "90|2", "90|1", "90|0", "90|2",
                                           "95|2", "140|0.25", "140|0.0", "90|0"})});
  }
  return cases;
}

// The same comparison as in the first test, run over the entities with distinct values.
TEST(PolylineEntityGroups, EveryFieldFromItsOwnGroup) {
  for (const PolylineCase& c : polyline_distinct_cases()) {
    EXPECT_EQ(polyline_family_groups(c.entity, c.version), c.groups) << c.what;
  }
}

// In a paper-space layout the polyline's own head and its SEQEND carry 67 = 1;
// a VERTEX writes no 67.
TEST(PolylineEntityGroups, PaperSpaceMarksTheHeadAndSequenceEndOnly) {
  Polyline3D p;
  p.common.handle = 0x50;
  p.vertices = {Vertex3D{"V", 0x51, {1.5, 2.5, 3.5}, 0}};
  Fixture f;
  // Must be set before the write. This is why the test builds its own Fixture:
  // polyline_family_groups does not expose the context.
  f.context.paper_space = true;
  ASSERT_TRUE(write_entity_with_xdata(f.context, p, 0x1F).ok());
  // 67 comes between the AcDbEntity marker and the layer. The open polyline's 70 holds nothing but
  // the added 8.
  EXPECT_EQ(f.groups(),
            (std::vector<std::string>{"0|POLYLINE", "5|50", "330|1F", "100|AcDbEntity", "67|1", "8|0",
                                      "100|AcDb3dPolyline", "66|1", "10|0.0", "20|0.0", "30|0.0", "70|8",
                                      "0|VERTEX", "5|51", "330|50", "100|AcDbEntity", "8|V", "100|AcDbVertex",
                                      "100|AcDb3dPolylineVertex", "10|1.5", "20|2.5", "30|3.5", "70|0",
                                      "0|SEQEND", "5|100", "330|50", "100|AcDbEntity", "67|1", "8|0"}));
}

// A POLYLINE vertex whose widths equal the polyline's default widths leaves
// them to the default: no 40 and no 41 in the VERTEX record.
TEST(PolylineEntityGroups, VertexWidthsEqualToTheDefaultsAreLeftOut) {
  Polyline2D p;
  p.common.handle = 0x80;
  p.start_width = 0.5;
  p.end_width = 0.75;
  Vertex2D v;
  v.location = {1.0, 2.0, 0.0};
  // Not zero, so leaving 40 out can only come from the comparison with the default. A zero width
  // under a default of 0.5 is written, as an earlier case shows.
  v.start_width = 0.5;
  v.end_width = 0.75;
  p.vertices = {v};
  EXPECT_EQ(polyline_family_groups(p, DwgVersion::AC1014),
            polyline_joined({polyline_record_head("POLYLINE", "80", "1F",
                                                  {"100|AcDb2dPolyline", "66|1", "10|0.0", "20|0.0", "30|0.0",
                                                   "70|0", "40|0.5", "41|0.75"}),
                             polyline_record_head("VERTEX", "100", "80",
                                                  {"100|AcDbVertex", "100|AcDb2dVertex", "10|1.0", "20|2.0",
                                                   "30|0.0", "70|0", "50|0.0"}),
                             polyline_record_head("SEQEND", "101", "80")}));
}

// A Polyline2D becomes an LWPOLYLINE only from AC1015, with no flag bits but
// closed and linetype generation, no curve-fit type and no vertex flags.
TEST(PolylineEntityGroups, TwoDimensionalPolylineTakesTheLightweightFormOnlyWhenItCan) {
  struct Case {
    const char* what;
    std::int16_t flags;
    std::uint8_t curve_type;
    std::uint8_t vertex_flags;
    DwgVersion version;
    const char* type;
  };
  // The first two rows may take the light form. Each later row breaks one condition and meets the
  // others, so a failure points at the check concerned. 129 is 128 + 1, the two permitted bits
  // together.
  const Case cases[] = {
      {"closed, linetype generation", 129, 0, 0, DwgVersion::AC1015, "0|LWPOLYLINE"},
      {"open", 0, 0, 0, DwgVersion::AC1032, "0|LWPOLYLINE"},
      {"before AC1015", 1, 0, 0, DwgVersion::AC1014, "0|POLYLINE"},
      {"spline-fit flag", 4, 0, 0, DwgVersion::AC1015, "0|POLYLINE"},
      {"curve-fit flag", 2, 0, 0, DwgVersion::AC1015, "0|POLYLINE"},
      {"curve type", 0, 5, 0, DwgVersion::AC1015, "0|POLYLINE"},
      {"a vertex flag", 0, 0, 1, DwgVersion::AC1015, "0|POLYLINE"},
  };
  for (const Case& c : cases) {
    Polyline2D p;
    p.flags = c.flags;
    p.curve_type = c.curve_type;
    p.vertices = {Vertex2D{}, Vertex2D{}};
    // Set on the second vertex, so looking at the first one alone would not be enough.
    p.vertices[1].flags = c.vertex_flags;
    const std::vector<std::string> g = polyline_family_groups(p, c.version);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(g.empty()) << c.what;
    EXPECT_EQ(g.front(), c.type) << c.what;
  }
}

TEST(MeshEntityGroups, FaceListSizeCreasesAndTheClosingCount) {
  Mesh m;
  m.common.handle = 0xA0;
  m.version = 2;
  m.blend_crease = false;
  m.subdivision_level = 3;
  m.vertices = {Vector3{0.0, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0}, Vector3{1.0, 1.0, 0.0}, Vector3{0.0, 1.0, 0.0}};
  // A triangle and a quad: (1 + 3) + (1 + 4) = 9 entries, hence 93|9 for two faces.
  m.faces = {MeshFace{{0, 1, 2}}, MeshFace{{0, 2, 3, 1}}};
  // One creased edge and one without a crease give 95|2 with 140|0.5 and 140|0.0.
  m.edges = {MeshEdge{0, 1, 0.5}, MeshEdge{1, 2, std::nullopt}};
  const std::vector<std::string> expected = polyline_record_head(
      "MESH", "A0", "1F",
      {"100|AcDbSubDMesh", "71|2", "72|0", "91|3", "92|4", "10|0.0", "20|0.0", "30|0.0", "10|1.0", "20|0.0", "30|0.0",
       "10|1.0", "20|1.0", "30|0.0", "10|0.0", "20|1.0", "30|0.0", "93|9", "90|3", "90|0", "90|1", "90|2", "90|4",
       "90|0", "90|2", "90|3", "90|1", "94|2", "90|0", "90|1", "90|1", "90|2", "95|2", "140|0.5", "140|0.0", "90|0"});
  EXPECT_EQ(polyline_family_groups(m), expected);
}

// Group 71 keeps the stored bits 2, 4 and 8 and carries bit 1 exactly when the
// line has vertices; the normal is always written.
TEST(MLineEntityGroups, FlagsFollowTheVertexListAndNormalIsAlwaysWritten) {
  MLine empty;
  empty.common.handle = 0xB0;
  // All four bits are stored but there are no vertices, so bit 1 is cleared: 15 becomes 71|14.
  empty.mline_flags = 15;
  // The fields left unset also pin the defaults: style name Standard, style handle 0, scale 1.0,
  // justification 1, two elements and a normal along +z.
  EXPECT_EQ(polyline_family_groups(empty),
            polyline_record_head("MLINE", "B0", "1F",
                        {"100|AcDbMline", "2|Standard", "340|0", "40|1.0", "70|1", "71|14", "72|0", "73|2", "10|0.0",
                         "20|0.0", "30|0.0", "210|0.0", "220|0.0", "230|1.0"}));

  MLine line;
  line.common.handle = 0xB1;
  // The opposite direction: nothing is stored, and the one vertex alone brings 71|1.
  line.mline_flags = 0;
  line.style_handle = 0x1C;
  line.element_count = 1;
  MLineVertex v;
  v.position = {1.0, 2.0, 0.0};
  v.direction = {1.0, 0.0, 0.0};
  v.miter = {0.0, 1.0, 0.0};
  v.element_parameters = {MLineElementParameters{{0.0, 2.5}, {}}};
  line.vertices = {v};
  EXPECT_EQ(polyline_family_groups(line),
            polyline_record_head("MLINE", "B1", "1F",
                        {"100|AcDbMline", "2|Standard", "340|1C", "40|1.0", "70|1", "71|1", "72|1", "73|1", "10|0.0",
                         "20|0.0", "30|0.0", "210|0.0", "220|0.0", "230|1.0", "11|1.0", "21|2.0", "31|0.0", "12|1.0",
                         "22|0.0", "32|0.0", "13|0.0", "23|1.0", "33|0.0", "74|2", "41|0.0", "41|2.5", "75|0"}));
}

}  // namespace
}  // namespace kestrand
