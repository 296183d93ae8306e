// The DWG writer's SURFACE family: every kind written with its construction
// data and profiles for the releases of each modeler form, read back by the
// surface reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/sample_dwg.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Writes surfaces as DWG for several versions, reads the result back and compares the fields. Most
// checks go through read_back_surface, which sets up a document with the surface's class, adds the
// surface, and hands both to write_and_read_back. The tests mostly set values that differ from
// each other, so that a field lost or read from the wrong place shows. The last test does the same
// round trip with a whole sample drawing. The names below are indexed by surface_kind, so their
// order must follow the kind numbers 0 to 6.
const char* const kSurfaceClassNames[] = {"SURFACE",       "PLANESURFACE",    "EXTRUDEDSURFACE",
                                          "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE",
                                          "NURBSURFACE"};

// The kind is used as an index without a check, so it must be 0 to 6. Every kind gets the same
// class name, AcDbSurface, and only the DXF name tells them apart.
void add_surface_class(CadDocument& document, std::uint8_t kind) {
  DxfClass c = DxfClass::make(kSurfaceClassNames[kind], "AcDbSurface");
  c.is_an_entity = true;
  c.item_class_id = 498;
  // The number is taken before the class is pushed, so it counts the classes already there: with
  // none it is 500, with two it is 502.
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

// Builds a line of length 1 that starts at the given x, so the x that comes back tells which
// profile was read.
SharedEmbeddedEntity line_profile(double x) {
  Line line;
  line.start = {x, 0, 0};
  line.end = {x, 1, 0};
  return std::make_shared<const CadEntity>(CadEntity(line));
}

SharedEmbeddedEntity circle_profile(double radius) {
  Circle circle;
  circle.center = {1, 2, 0};
  circle.radius = radius;
  return std::make_shared<const CadEntity>(CadEntity(circle));
}

// In column-major order the translation sits in elements 12 to 14. Moving y by twice x keeps the
// two apart: surface_translation(3) moves by 3 and 6. A matrix written row by row would bring them
// back in elements 3 and 7.
ColumnMajorMatrix surface_translation(double x) {
  ColumnMajorMatrix matrix = kColumnMajorIdentity;
  matrix[12] = x;
  matrix[13] = 2 * x;
  return matrix;
}

// Returns the surface as the reader made it. A skipped record or any reader issue counts as a test
// failure, even when the surface itself comes back. When it does not, the failure is recorded and
// a default Surface returned, so the caller still has something to compare.
Surface read_back_surface(const Surface& surface, DwgVersion version) {
  CadDocument document = new_document();
  add_surface_class(document, surface.surface_kind);
  auto added = document.add_entity(CadEntity(surface));
  // This must be EXPECT, since the ASSERT macros return without a value and cannot be used in a
  // function that returns a Surface.
  EXPECT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, version);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries)
    ADD_FAILURE() << issue.code << ": " << issue.message;
  // The lookup uses the handle that add_entity gave, so the round trip has to keep handles
  // unchanged.
  const CadEntity* read = added.ok() ? back.document.entity(added.value()) : nullptr;
  if (read == nullptr || read->get_if<Surface>() == nullptr) {
    ADD_FAILURE() << "the surface did not come back";
    return Surface{};
  }
  // Returned by value, because the document that holds the entity ends with this function.
  return *read->get_if<Surface>();
}

// Gives null for an empty optional, for a null pointer and for an entity that is not a line, so a
// single check against null covers all three. The pointer stays valid only while something still
// shares the entity.
const Line* profile_line_of(const std::optional<SharedEmbeddedEntity>& profile) {
  return profile && *profile ? (*profile)->get_if<Line>() : nullptr;
}

// Each block takes one kind, changes its data and compares what comes back. The index in the data
// variant equals the kind number, and it is asserted before std::get, which throws on another
// alternative. The reals that are compared exactly, such as 0.25 and 1.5, have exact binary forms.
TEST(SurfaceWriter, EveryKindComesBackWithItsData) {
  for (DwgVersion version :
       {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    {
      Surface plane = Surface::default_of_kind(1);
      // Past a byte, so that a count written at another width shows.
      plane.u_isolines = 300;
      plane.v_isolines = 301;
      const Surface back = read_back_surface(plane, version);
      EXPECT_EQ(back.surface_kind, 1);
      EXPECT_EQ(back.u_isolines, 300);
      EXPECT_EQ(back.v_isolines, 301);
    }
    {
      Surface extruded = Surface::default_of_kind(2);
      ExtrudedSurfaceData& d = std::get<2>(extruded.data);
      d.sweep_vector = {0, 0, 5};
      d.transform = surface_translation(3);
      d.sweep_options.twist_angle = 0.25;
      // These two differ by one, so an exchange of the neighbouring options shows.
      d.sweep_options.alignment_option = 302;
      d.sweep_options.option_71 = 303;
      d.sweep_options.bank = true;
      // Moves by 4 and 8, while the surface's own transform moves by 3 and 6, so neither matrix
      // can pass for the other.
      d.sweep_options.path_entity_transform = surface_translation(4);
      d.profile = line_profile(1.5);
      const Surface back = read_back_surface(extruded, version);
      ASSERT_EQ(back.data.index(), 2u);
      const ExtrudedSurfaceData& r = std::get<2>(back.data);
      EXPECT_EQ(r.sweep_vector, d.sweep_vector);
      EXPECT_EQ(r.transform, d.transform);
      EXPECT_EQ(r.sweep_options.twist_angle, 0.25);
      EXPECT_EQ(r.sweep_options.alignment_option, 302);
      EXPECT_EQ(r.sweep_options.option_71, 303);
      EXPECT_TRUE(r.sweep_options.bank);
      EXPECT_EQ(r.sweep_options.path_entity_transform, surface_translation(4));
      ASSERT_NE(profile_line_of(r.profile), nullptr);
      EXPECT_EQ(profile_line_of(r.profile)->start, (Vector3{1.5, 0, 0}));
    }
    {
      // No path: its bit is 0 and no path profile follows the guides.
      Surface lofted = Surface::default_of_kind(3);
      LoftedSurfaceData& d = std::get<3>(lofted.data);
      // A circle followed by a line shows that the sections keep their order and their entity
      // types. The guide starts at x 4, apart from the section line at 3.
      d.cross_sections = {circle_profile(2), line_profile(3)};
      d.guides = {line_profile(4)};
      // Each draft value distinct, so one read into its neighbour's place shows.
      d.start_draft_angle = 0.5;
      d.end_draft_angle = 0.75;
      d.start_draft_magnitude = 1.25;
      d.end_draft_magnitude = 2.5;
      d.ruled_surface = true;
      d.plane_normal_lofting = 305;
      d.loft_matrix = surface_translation(6);
      const Surface back = read_back_surface(lofted, version);
      ASSERT_EQ(back.data.index(), 3u);
      const LoftedSurfaceData& r = std::get<3>(back.data);
      ASSERT_EQ(r.cross_sections.size(), 2u);
      EXPECT_EQ(r.cross_sections[0]->get_if<Circle>()->radius, 2);
      ASSERT_EQ(r.guides.size(), 1u);
      EXPECT_EQ(r.guides[0]->get_if<Line>()->start.x, 4);
      EXPECT_FALSE(r.path.has_value());
      EXPECT_EQ(r.start_draft_angle, 0.5);
      EXPECT_EQ(r.end_draft_angle, 0.75);
      EXPECT_EQ(r.start_draft_magnitude, 1.25);
      EXPECT_EQ(r.end_draft_magnitude, 2.5);
      EXPECT_TRUE(r.ruled_surface);
      // Never set above, so a true here would mean that a neighbouring flag was read in its place.
      EXPECT_FALSE(r.no_twist);
      EXPECT_EQ(r.plane_normal_lofting, 305);
      EXPECT_EQ(r.loft_matrix, surface_translation(6));
    }
    {
      Surface revolved = Surface::default_of_kind(4);
      RevolvedSurfaceData& d = std::get<4>(revolved.data);
      d.axis_point = {1, 1, 0};
      d.axis_vector = {0, 1, 0};
      d.revolve_angle = 3.0;
      d.start_taper = 0.125;
      d.close_to_axis = true;
      d.profile = line_profile(6);
      const Surface back = read_back_surface(revolved, version);
      ASSERT_EQ(back.data.index(), 4u);
      const RevolvedSurfaceData& r = std::get<4>(back.data);
      EXPECT_EQ(r.axis_point, d.axis_point);
      EXPECT_EQ(r.axis_vector, d.axis_vector);
      EXPECT_EQ(r.revolve_angle, 3.0);
      EXPECT_EQ(r.start_taper, 0.125);
      EXPECT_TRUE(r.close_to_axis);
      EXPECT_NE(profile_line_of(r.profile), nullptr);
    }
    {
      // No path entity: BL 0, BL 0 in its place.
      Surface swept = Surface::default_of_kind(5);
      SweptSurfaceData& d = std::get<5>(swept.data);
      d.sweep_entity = line_profile(7);
      d.sweep_entity_transform = surface_translation(5);
      d.path_entity_transform = surface_translation(6);
      const Surface back = read_back_surface(swept, version);
      ASSERT_EQ(back.data.index(), 5u);
      const SweptSurfaceData& r = std::get<5>(back.data);
      EXPECT_NE(profile_line_of(r.sweep_entity), nullptr);
      EXPECT_FALSE(r.path_entity.has_value());
      EXPECT_EQ(r.sweep_entity_transform, surface_translation(5));
      EXPECT_EQ(r.path_entity_transform, surface_translation(6));
    }
    {
      // The NURBS data exists from AC1027 only.
      Surface nurbs = Surface::default_of_kind(6);
      NurbsSurfaceData& d = std::get<6>(nurbs.data);
      d.option = 304;
      d.flag = true;
      d.points[2] = {1, 2, 3};
      const Surface back = read_back_surface(nurbs, version);
      ASSERT_EQ(back.data.index(), 6u);
      const NurbsSurfaceData& r = std::get<6>(back.data);
      // False for AC1015, AC1018 and AC1024, true for AC1032. In the earlier versions the surface
      // still comes back as kind 6 with the matching data alternative, but option, flag and point
      // hold their defaults.
      const bool kept = version_at_least(version, DwgVersion::AC1027);
      EXPECT_EQ(r.option, kept ? 304 : 0);
      EXPECT_EQ(r.flag, kept);
      EXPECT_EQ(r.points[2], kept ? d.points[2] : Vector3{});
    }
  }
}

TEST(SurfaceWriter, KindDataFollowsTheSurfaceKind) {
  // An extruded surface whose data is of another kind still writes the data
  // its class makes the reader take.
  Surface surface = Surface::default_of_kind(2);
  // Puts the variant at alternative 0 while surface_kind stays 2, so the two disagree. The kind
  // must win: the surface comes back with data index 2.
  surface.data.emplace<0>();
  surface.u_isolines = 9;
  const Surface back = read_back_surface(surface, DwgVersion::AC1018);
  EXPECT_EQ(back.surface_kind, 2);
  EXPECT_EQ(back.u_isolines, 9);
  EXPECT_EQ(back.data.index(), 2u);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(SurfaceWriter, SampleSurfacesComeBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = root / "libredwg" / "test" / "test-data" / "2004" / "Surface.dwg";
  ASSERT_TRUE(std::filesystem::exists(path));
  // Read without failsafe, so the source for the comparison does not come from a read that went on
  // past damaged records.
  auto read = read_sample_dwg(path);
  ASSERT_TRUE(read.ok());
  const CadDocument& source = read.value().document;
  std::size_t surfaces = 0;
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const ReadBack back = write_and_read_back(source, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    // Walks the source rather than the document read back, so a surface lost on the way is noticed
    // as a missing handle.
    for (const SharedEntity& shared : source.entities) {
      const Surface* surface = shared->get_if<Surface>();
      if (surface == nullptr) continue;
      ++surfaces;
      const CadEntity* written = back.document.entity(shared->common().handle);
      ASSERT_NE(written, nullptr);
      const Surface* again = written->get_if<Surface>();
      ASSERT_NE(again, nullptr);
      // Only the kind, the data alternative and the isoline counts are compared here; the
      // construction data is left to the tests above.
      EXPECT_EQ(again->surface_kind, surface->surface_kind);
      EXPECT_EQ(again->data.index(), surface->data.index());
      EXPECT_EQ(again->u_isolines, surface->u_isolines);
      EXPECT_EQ(again->v_isolines, surface->v_isolines);
    }
  }
  // Without this the test would pass on a drawing with no surfaces, since the checks in the loop
  // would not run. The count adds up over the three versions, so only zero or not zero has a
  // meaning.
  EXPECT_NE(surfaces, 0u);
}

}  // namespace
}  // namespace kestrand
