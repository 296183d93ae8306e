// A MESH keeps the proxy graphics it carries under its "AcDbEntity" marker;
// there 92 is their byte count, not the vertex section.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"
#include "reader_frame_streams.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using MeshBytes = std::vector<std::uint8_t>;

// Runs small meshes through the reader, then checks both the graphics and the mesh data after
// them. A count of 3 cuts the four bytes A1 to D4 down to three, and under 160 the chunks AB and
// CDEF are joined into three bytes.
TEST(ReaderEntityMeshProxy, GraphicsUnderTheEntityMarker) {
  const struct {
    const char* name;
    std::vector<reader_test::GroupPair> pairs;
    // Holds nullopt where the mesh must report no graphics at all, which is not the same as an
    // empty byte list.
    std::optional<MeshBytes> graphics;
  } cases[] = {
      {"92 count cuts the chunks",
       {{100, "AcDbEntity"}, {8, "0"}, {92, "3"}, {310, "A1B2C3D4"}, {100, "AcDbSubDMesh"}, {71, "2"}, {91, "1"},
        {92, "1"}, {10, "1"}, {20, "2"}, {30, "3"}},
       MeshBytes{0xA1, 0xB2, 0xC3}},
      {"160 count over two chunks",
       {{100, "AcDbEntity"}, {160, "3"}, {310, "AB"}, {310, "CDEF"}, {100, "AcDbSubDMesh"}, {91, "1"}, {92, "1"},
        {10, "1"}, {20, "2"}, {30, "3"}},
       MeshBytes{0xAB, 0xCD, 0xEF}},
      {"no graphics", {{100, "AcDbEntity"}, {100, "AcDbSubDMesh"}, {91, "1"}, {92, "1"}, {10, "1"}, {20, "2"}, {30, "3"}},
       std::nullopt},
      {"310 after the mesh marker is not graphics",
       {{100, "AcDbSubDMesh"}, {91, "1"}, {310, "AB"}, {92, "1"}, {10, "1"}, {20, "2"}, {30, "3"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reader_test::PairSource source(c.pairs);
    const Mesh mesh = reader_test::read_ok(read_mesh_entity(source.stream()));
    EXPECT_EQ(mesh.common.proxy_graphics(), c.graphics);
    // The entity's 92 leaves the header section open: 91 is still read.
    EXPECT_EQ(mesh.subdivision_level, 1);
    // Here the 92 after the mesh marker is the vertex count, and the single vertex proves that it
    // was read as such.
    EXPECT_EQ(mesh.vertices, (std::vector<Vector3>{{1.0, 2.0, 3.0}}));
  }
}

// Repeats the check through the whole document reader on a sample drawing, where the mesh is
// looked up by its handle.
TEST(ReaderEntityMeshProxy, SampleMeshKeepsItsGraphics) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Reading is capped at 64 MiB (64 << 20 bytes).
  auto bytes = vorn::read_file_bounded(vorn::testdata::find_sample(root, "uncommon.dxf"), 64u << 20);
  ASSERT_TRUE(bytes.ok());
  CadResult<ReadOutcome> read = read_dxf_sections(reader_testing::request_for(*bytes, false));
  ASSERT_TRUE(read.ok()) << read.error().message();
  // The lookups below can give null, and the ASSERT lines stop the test before a null pointer is
  // dereferenced.
  const CadEntity* entity = read.value().document.entity(0x4CB);
  ASSERT_TRUE(entity);
  const Mesh* mesh = entity->get_if<Mesh>();
  ASSERT_TRUE(mesh);
  ASSERT_TRUE(mesh->common.proxy_graphics());
  // The exact size would change if a chunk were lost or the count misread.
  EXPECT_EQ(mesh->common.proxy_graphics()->size(), 7784u);
  EXPECT_FALSE(mesh->vertices.empty());
}

}  // namespace
}  // namespace kestrand
