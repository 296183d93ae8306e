// Sample drawings with tables, multileaders, dynamic-block parameter
// entities, surfaces and OLE frames: each such entity is read by its own
// reader and keeps its content.
#include <gtest/gtest.h>

#include <string>

#include "entities/ole2frame_records.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/reader/section_reader/entity_table.h"
#include "io/dxf/writer/section_writer.h"
#include "reader_entity_test_support.h"
#include "../writer/writer_test_support.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Reads whole sample drawings from disk and compares chosen entities with values known from those
// files. The read_sample function turns a path into a document, and the tests then find entities
// by type or by handle in document.entities. The round-trip test also sends single entities
// through the DXF writer and back through their listed reader. The sample macro has to come first
// in a test, since it supplies root. Entity pointers point into the document, so the document has
// to outlive them.
CadDocument read_sample(const std::filesystem::path& path) {
  // The shift gives 64 * 1048576 = 67108864 bytes, the limit passed for one file.
  auto bytes = vorn::read_file_bounded(path, 64u << 20);
  EXPECT_TRUE(bytes.ok()) << path;
  // EXPECT records the failure but goes on, so each step returns an empty document itself before
  // value() is taken from a failed result.
  if (!bytes.ok()) return CadDocument();
  // The text is a named local so that it lives until the read below is done, whatever the stream
  // keeps of it.
  const std::string text = std::move(bytes).value();
  auto stream = open_dxf_pair_stream(text);
  EXPECT_TRUE(stream.ok());
  if (!stream.ok()) return CadDocument();
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> read = read_dxf_document(std::move(request));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message());
  return read.ok() ? std::move(read).value() : CadDocument();
}

// Looks for a notification such as "UnknownEntity: MULTILEADER", and npos means it was not found.
// An empty document has no notifications and passes too, so the callers also look for the entities
// themselves.
void expect_read_by_own_reader(const CadDocument& document, std::initializer_list<std::string_view> names) {
  for (const Notification& note : document.notifications.entries) {
    for (const std::string_view name : names) {
      EXPECT_EQ(note.message.find(std::string("UnknownEntity: ") + std::string(name)), std::string::npos)
          << note.message;
    }
  }
}

TEST(EntityKindsSamples, TableAndMultiLeaderOfExample2010) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = read_sample(vorn::testdata::find_sample(root, "example_2010.dxf"));
  expect_read_by_own_reader(document, {"ACAD_TABLE", "MULTILEADER"});
  const TableEntity* table = nullptr;
  const MultiLeader* leader = nullptr;
  // Keeps the first table and the first multileader, since a pointer that is already set is not
  // replaced. The ASSERTs below catch a drawing in which either is missing.
  for (const SharedEntity& entity : document.entities) {
    if (!table) table = entity->get_if<TableEntity>();
    if (!leader) leader = entity->get_if<MultiLeader>();
  }
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->block_name.empty());
  EXPECT_TRUE(table->table_style_handle);
  ASSERT_FALSE(table->rows.empty());
  ASSERT_FALSE(table->columns.empty());
  bool some_text = false;
  for (const TableRowOrColumn& row : table->rows) {
    // A row may hold fewer cells than there are columns, but not more.
    EXPECT_LE(row.cells.size(), table->columns.size());
    for (const TableCell& cell : row.cells) some_text = some_text || !cell.text.empty();
  }
  EXPECT_TRUE(some_text);

  ASSERT_TRUE(leader);
  // Roots and lines are asserted in turn before index 0 is used, because indexing an empty vector
  // is undefined.
  ASSERT_FALSE(leader->context.roots.empty());
  ASSERT_FALSE(leader->context.roots[0].lines.empty());
  EXPECT_GE(leader->context.roots[0].lines[0].vertices.size(), 1u);
  EXPECT_TRUE(leader->style_handle);
}

// The entity written by the codec's DXF writer (release 2010) and read again.
CadEntity written_and_read_again(const CadEntity& entity) {
  // The fixture holds both the context that the entity is written to and the writer whose output
  // is read back, so it has to live through both steps.
  writer_test::Fixture fixture(DwgVersion::AC1024);
  EXPECT_TRUE(write_entity(fixture.context, entity, 0x1F).ok());
  reader_test::PairSource source(fixture.writer.output());
  // The first pair written is the record head, and its text is the entity name that selects the
  // reader. It is taken off here, so the reader starts at the first pair of the body.
  const std::optional<DxfPair> head = source.next();
  if (!head) return CadEntity();
  // The lookup can come back empty for a name without a listed reader. Calling it unchecked would
  // then fail without a usable message, so the name is reported first.
  const ListedEntityReader read = listed_entity_reader(head->text);
  EXPECT_TRUE(read) << head->text;
  if (!read) return CadEntity();
  std::optional<CadEntity> back = reader_test::read_ok(read(source.stream(), head->text));
  return back ? std::move(*back) : CadEntity();
}

TEST(EntityKindsSamples, TableAndMultiLeaderSurviveTheWriter) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = read_sample(vorn::testdata::find_sample(root, "example_2010.dxf"));
  // Without the two counters, a drawing with no tables or multileaders would pass, as the checks
  // inside the loop would never run.
  std::size_t tables = 0;
  std::size_t leaders = 0;
  for (const SharedEntity& entity : document.entities) {
    if (const TableEntity* table = entity->get_if<TableEntity>()) {
      ++tables;
      // The result needs a name of its own: the pointer taken from it on the next line points into
      // it and would dangle if it were a temporary.
      const CadEntity back = written_and_read_again(*entity);
      const TableEntity* again = back.get_if<TableEntity>();
      ASSERT_TRUE(again);
      EXPECT_EQ(again->block_name, table->block_name);
      EXPECT_EQ(again->insertion_point, table->insertion_point);
      EXPECT_EQ(again->table_style_handle, table->table_style_handle);
      // The sizes are asserted before the loops, since the loops run over the original's sizes and
      // index the second copy with the same numbers.
      ASSERT_EQ(again->rows.size(), table->rows.size());
      ASSERT_EQ(again->columns.size(), table->columns.size());
      for (std::size_t r = 0; r < table->rows.size(); ++r) {
        EXPECT_EQ(again->rows[r].size, table->rows[r].size);
        ASSERT_EQ(again->rows[r].cells.size(), table->rows[r].cells.size()) << "row " << r;
        for (std::size_t k = 0; k < table->rows[r].cells.size(); ++k) {
          const TableCell& a = table->rows[r].cells[k];
          const TableCell& b = again->rows[r].cells[k];
          EXPECT_EQ(b.text, a.text) << r << "," << k;
          EXPECT_EQ(b.cell_type, a.cell_type) << r << "," << k;
          EXPECT_EQ(b.block_handle, a.block_handle) << r << "," << k;
          EXPECT_EQ(b.column_span, a.column_span) << r << "," << k;
          EXPECT_EQ(b.row_span, a.row_span) << r << "," << k;
        }
      }
    }
    if (const MultiLeader* leader = entity->get_if<MultiLeader>()) {
      ++leaders;
      const CadEntity back = written_and_read_again(*entity);
      const MultiLeader* again = back.get_if<MultiLeader>();
      ASSERT_TRUE(again);
      EXPECT_EQ(again->style_handle, leader->style_handle);
      EXPECT_EQ(again->context.text, leader->context.text);
      // Points are compared by equality and not within a tolerance, so the writer has to put out
      // enough digits for the reader to get the same value back.
      EXPECT_EQ(again->context.content_base_point, leader->context.content_base_point);
      EXPECT_EQ(again->context.text_location, leader->context.text_location);
      ASSERT_EQ(again->context.roots.size(), leader->context.roots.size());
      for (std::size_t i = 0; i < leader->context.roots.size(); ++i) {
        // Roots and lines are matched by position, so the round trip has to keep their order as
        // well as their content.
        const MultiLeaderRoot& a = leader->context.roots[i];
        const MultiLeaderRoot& b = again->context.roots[i];
        EXPECT_EQ(b.connection_point, a.connection_point);
        ASSERT_EQ(b.lines.size(), a.lines.size());
        for (std::size_t j = 0; j < a.lines.size(); ++j) {
          EXPECT_EQ(b.lines[j].vertices, a.lines[j].vertices);
          EXPECT_EQ(b.lines[j].line_index, a.lines[j].line_index);
        }
      }
      // Block attributes and arrowhead overrides are compared by count here; their fields are
      // checked in the tests of the multileader reader.
      EXPECT_EQ(again->block_attributes.size(), leader->block_attributes.size());
      EXPECT_EQ(again->arrowhead_overrides.size(), leader->arrowhead_overrides.size());
    }
  }
  EXPECT_NE(tables, 0u);
  EXPECT_NE(leaders, 0u);
}

TEST(EntityKindsSamples, MultiLeadersOfLeaderDrawing) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // The release-2010 drawing of that name, beside the example drawings.
  const CadDocument document =
      read_sample(vorn::testdata::find_sample(root, "example_2010.dxf").parent_path() / "2010" / "Leader.dxf");
  expect_read_by_own_reader(document, {"MULTILEADER"});
  bool found = false;
  for (const SharedEntity& entity : document.entities) {
    const MultiLeader* leader = entity->get_if<MultiLeader>();
    if (!leader) continue;
    found = true;
    // A multileader carries text or a block as its content. With neither, the context would have
    // been skipped or read at the wrong level.
    EXPECT_TRUE(leader->context.has_text || leader->context.has_block);
    // A leader without roots passes through these loops unchecked, but a line that is present must
    // have at least one vertex.
    for (const MultiLeaderRoot& root_record : leader->context.roots) {
      for (const MultiLeaderLine& line : root_record.lines) EXPECT_FALSE(line.vertices.empty());
    }
  }
  // Guards against a drawing in which no multileader was recognised, where the loop above would
  // check nothing.
  EXPECT_TRUE(found);
}


// Walks the list and returns the first entity with that handle, or null when there is none. The
// pointer is borrowed from the document, so it must not be kept beyond it.
const CadEntity* entity_with_handle(const CadDocument& document, std::uint64_t handle) {
  for (const SharedEntity& entity : document.entities) {
    if (entity->common().handle == handle) return entity.get();
  }
  return nullptr;
}

// Tests the optional first and then the pointer inside it, before asking for the kind. Missing,
// null and of another kind all come out as null, so the caller's EXPECT fails without a null being
// dereferenced.
template <class Kind>
const Kind* embedded_as(const std::optional<SharedEmbeddedEntity>& entity) {
  return entity && *entity ? (*entity)->get_if<Kind>() : nullptr;
}

TEST(EntityKindsSamples, SurfacesOfSurfaceDrawing) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = read_sample(vorn::testdata::find_sample(root, "Surface.dxf"));
  expect_read_by_own_reader(document, {"EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE",
                                       "PLANESURFACE"});
  // Each row gives a handle, the surface kind and the byte count of the proxy graphics. The checks
  // below tie the numbers to the data types: 0x2D8 with kind 2 is extruded, 0x34D with 3 is
  // lofted, 0x366 with 4 is revolved and 0x411 with 5 is swept.
  const struct {
    std::uint64_t handle;
    std::uint8_t kind;
    std::size_t proxy_bytes;
  } surfaces[] = {{0x2D8, 2, 1912}, {0x34D, 3, 5540}, {0x366, 4, 4016}, {0x411, 5, 5000}, {0x50A, 1, 1236}};
  for (const auto& expected : surfaces) {
    const CadEntity* entity = entity_with_handle(document, expected.handle);
    ASSERT_TRUE(entity) << std::hex << expected.handle;
    const Surface* surface = entity->get_if<Surface>();
    ASSERT_TRUE(surface) << std::hex << expected.handle;
    EXPECT_EQ(surface->surface_kind, expected.kind);
    // The proxy graphics can be absent, so they are asserted before their size is read.
    ASSERT_TRUE(surface->common.proxy_graphics());
    EXPECT_EQ(surface->common.proxy_graphics()->size(), expected.proxy_bytes);
    // Every surface of the drawing starts its ACIS text with the same header.
    EXPECT_EQ(surface->acis.sat_text.rfind("20800 ", 0), 0u) << surface->acis.sat_text.substr(0, 20);
  }

  // The lookups from here on are used without a null check. The loop above has already asserted
  // these handles and their Surface type, and a failed ASSERT leaves the test, so the loop has to
  // stay in front.
  const Surface& extruded = *entity_with_handle(document, 0x2D8)->get_if<Surface>();
  EXPECT_EQ(extruded.u_isolines, 6);
  EXPECT_EQ(extruded.v_isolines, 6);
  // std::get throws if the surface holds another data type, so a surface filed under the wrong
  // kind cannot pass unnoticed.
  const auto& e = std::get<ExtrudedSurfaceData>(extruded.data);
  EXPECT_EQ(e.sweep_vector, (Vector3{0.0, 0.0, 200.0}));
  EXPECT_TRUE(embedded_as<Ellipse>(e.profile)) << "profile type 35, 472 bits";
  EXPECT_EQ(e.sweep_options.scale_factor, 1.0);
  EXPECT_EQ(e.sweep_options.option_71, 2);
  EXPECT_TRUE(e.sweep_options.align_start);
  EXPECT_FALSE(e.sweep_options.bank);
  EXPECT_TRUE(e.sweep_options.sweep_transform_computed);
  EXPECT_FALSE(e.sweep_options.path_transform_computed);
  // The file writes the matrix row by row: its translation is the fourth
  // column (stored at 12 to 14), where the DWG reader puts it too.
  EXPECT_EQ(e.sweep_options.sweep_entity_transform[12], 1791.25022532106);
  EXPECT_EQ(e.sweep_options.sweep_entity_transform[13], 1740.365869994848);
  // In the row order of the file, index 3 would hold the X translation. Cell (row, column) is
  // stored at column * 4 + row, so row 0, column 3 goes to 12 and row 1, column 3 to 13. A zero at
  // index 3 shows that the matrix was turned.
  EXPECT_EQ(e.sweep_options.sweep_entity_transform[3], 0.0);
  EXPECT_EQ(e.sweep_options.reference_vector, (Vector3{}));

  const auto& loft = std::get<LoftedSurfaceData>(entity_with_handle(document, 0x34D)->get_if<Surface>()->data);
  ASSERT_EQ(loft.cross_sections.size(), 2u);
  EXPECT_TRUE(loft.cross_sections[0]->get_if<LwPolyline>());
  EXPECT_TRUE(loft.cross_sections[1]->get_if<LwPolyline>());
  EXPECT_TRUE(loft.guides.empty());
  // The angle is a right angle in radians, to the digits given in the file. Exact comparison works
  // because the same decimal text gives the same double.
  EXPECT_EQ(loft.start_draft_angle, 1.570796326794896);
  EXPECT_EQ(loft.end_draft_angle, 1.570796326794896);
  // The fields are listed in the order of their group codes, so index i stands for code 290 + i:
  // the first is 290 and virtual_guide is 297. A new entry must keep this order in both arrays, or
  // the code in the message will be wrong.
  const bool flags[] = {loft.arc_length_parameterization, loft.no_twist, loft.align_direction, loft.simple_surfaces,
                        loft.closed_surfaces, loft.solid, loft.ruled_surface, loft.virtual_guide};
  const bool expected_flags[] = {false, true, true, true, false, false, false, true};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(flags[i], expected_flags[i]) << "flag " << 290 + i;

  const auto& revolved = std::get<RevolvedSurfaceData>(entity_with_handle(document, 0x366)->get_if<Surface>()->data);
  EXPECT_TRUE(embedded_as<LwPolyline>(revolved.profile));
  EXPECT_EQ(revolved.axis_point, (Vector3{1230.691451061304, 1914.820458045667, 0.0}));
  EXPECT_EQ(revolved.axis_vector, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(revolved.revolve_angle, 0.1929873338236447);

  const auto& swept = std::get<SweptSurfaceData>(entity_with_handle(document, 0x411)->get_if<Surface>()->data);
  EXPECT_TRUE(embedded_as<LwPolyline>(swept.sweep_entity)) << "type 77, 1072 bits";
  EXPECT_TRUE(embedded_as<Line>(swept.path_entity)) << "type 19, 344 bits, opened by 91";
}

TEST(EntityKindsSamples, OleFrameOfTs1Drawing) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = read_sample(vorn::testdata::find_sample(root, "libredwg/test/test-data/2018/TS1.dxf"));
  expect_read_by_own_reader(document, {"OLE2FRAME"});
  const CadEntity* entity = entity_with_handle(document, 0x255);
  ASSERT_TRUE(entity);
  const Ole2Frame* frame = entity->get_if<Ole2Frame>();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->version, 2);
  EXPECT_EQ(frame->description, "OLE");
  // These corners come from the DXF pairs. The payload checked below carries a corner of its own
  // inside the binary data.
  EXPECT_EQ(frame->first_corner, (Vector3{30.13602472538446, -18.98882829402869, 0.0}));
  EXPECT_EQ(frame->second_corner, (Vector3{35.27188116753285, -22.39344715050545, 0.0}));
  EXPECT_EQ(frame->object_type, 2);
  EXPECT_FALSE(frame->tile_mode[0]);
  EXPECT_EQ(frame->group_73, 1);
  // The 364672 bytes hold the frame header and then an OLE2 compound file.
  EXPECT_EQ(frame->payload.prefix.kind, OleFramePrefix::Kind::Parsed);
  EXPECT_TRUE(frame->payload.compound.compound);
  // The corner decoded from the frame header has to agree with first_corner, which is a separate
  // source for the same point. The small tolerance allows for a difference in how the two are
  // stored.
  EXPECT_NEAR(frame->payload.upper_left.x, 30.13602472538446, 1e-9);
  EXPECT_NEAR(frame->payload.upper_left.y, -18.98882829402869, 1e-9);
}

TEST(EntityKindsSamples, ProxyEntityOfExampleR14) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = read_sample(vorn::testdata::find_sample(root, "example_r14.dxf"));
  expect_read_by_own_reader(document, {"ACAD_PROXY_ENTITY"});
  const CadEntity* entity = entity_with_handle(document, 0x640);
  ASSERT_TRUE(entity);
  const ExtendedEntity* extended = entity->get_if<ExtendedEntity>();
  ASSERT_TRUE(extended);
  // The entity is unwrapped in two steps: first as an extended entity, then as the proxy
  // alternative of its payload. The common data sits on the outer level.
  const ExtendedProxyEntity* proxy = std::get_if<ExtendedProxyEntity>(&extended->payload);
  ASSERT_TRUE(proxy);
  EXPECT_EQ(extended->common.layer.view(), "TAVOLO_3");
  EXPECT_EQ(extended->common.owner_handle, 0x1Fu);
  EXPECT_EQ(proxy->class_id, 498);
  EXPECT_EQ(proxy->application_class_id, 532);
  EXPECT_EQ(join_binary_chunks(proxy->graphics).size(), 752u) << "92 under AcDbProxyEntity sizes the graphics";
  // The entity data is counted in bits: 194 * 8 = 1552, so bit 1553 needs one more byte. That is
  // why the joined chunks on the next line have 195 bytes.
  EXPECT_EQ(proxy->entity_data.total_bits, 1553u);
  EXPECT_EQ(join_binary_chunks(proxy->entity_data).size(), 195u);
  // The references are kept in file order, with the null handles and the second 0x11. Dropping
  // nulls or duplicates would shift the later positions.
  const std::uint64_t handles[] = {0x11, 0x2AF, 0x14, 0, 0x11, 0};
  ASSERT_EQ(proxy->references.size(), std::size(handles));
  for (std::size_t i = 0; i < std::size(handles); ++i) {
    EXPECT_EQ(proxy->references[i].handle, handles[i]) << i;
    // The kind is the same for the null references as for the real ones.
    EXPECT_EQ(proxy->references[i].kind, 4) << i;
  }
}

}  // namespace
}  // namespace kestrand
