// write_dwg_file: the order of its checks, its timing lines, and files that
// read back through the DWG reader with the header values they were written with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/version_info.h"
#include "kestrand/entities/owned_record_handles.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CadResult<DwgReadResult> read_back(const Bytes& bytes) {
  DwgReadOptions options;
  options.input = bytes;
  return read_dwg_file_entry(options);
}

// Sets PERF for the scope of one test.
struct PerfVariable {
  PerfVariable() { ::setenv("PERF", "", 1); }
  ~PerfVariable() { ::unsetenv("PERF"); }
};

// The header values a written file must give back (those the header writer
// takes from the document; the references are mended first).
void expect_same_header_values(const HeaderVariables& written, const HeaderVariables& read) {
  EXPECT_EQ(read.ltscale, written.ltscale);
  EXPECT_EQ(read.textsize, written.textsize);
  EXPECT_EQ(read.dimscale, written.dimscale);
  EXPECT_EQ(read.dimtxt, written.dimtxt);
  EXPECT_EQ(read.dimasz, written.dimasz);
  EXPECT_EQ(read.lunits, written.lunits);
  EXPECT_EQ(read.luprec, written.luprec);
  EXPECT_EQ(read.aunits, written.aunits);
  EXPECT_EQ(read.insunits, written.insunits);
  EXPECT_EQ(read.insbase, written.insbase);
  EXPECT_EQ(read.limmin, written.limmin);
  EXPECT_EQ(read.limmax, written.limmax);
  EXPECT_EQ(read.pextmin, written.pextmin);
  EXPECT_EQ(read.pextmax, written.pextmax);
  EXPECT_EQ(read.celweight, written.celweight);
  EXPECT_EQ(read.tilemode, written.tilemode);
  EXPECT_EQ(read.fillmode, written.fillmode);
  EXPECT_EQ(read.dimtih, written.dimtih);
  EXPECT_EQ(read.dimclrd, written.dimclrd);
  EXPECT_EQ(read.fingerprintguid, written.fingerprintguid);
  EXPECT_EQ(read.versionguid, written.versionguid);
  EXPECT_EQ(read.hyperlinkbase, written.hyperlinkbase);
  EXPECT_EQ(read.dwgcodepage, written.dwgcodepage);
}

template <class T>
std::vector<std::string> names_of(const Table<T>& table) {
  std::vector<std::string> names;
  for (const auto& entry : table) names.push_back(entry.second.name);
  return names;
}

std::vector<std::string> layout_names(const CadDocument& document) {
  std::vector<std::string> names;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    if (const Layout* layout = document.objects.find_as<Layout>(handle)) names.push_back(layout->name);
  }
  return names;
}

std::map<std::string, int> entity_counts(const CadDocument& document) {
  std::map<std::string, int> counts;
  for (const SharedEntity& entity : document.entities) {
    if (entity && !entity->is<Block>() && !entity->is<BlockEnd>()) ++counts[std::string(entity_type_name(*entity))];
  }
  return counts;
}

TEST(DwgWriter, NewDocumentAsAc1015ReadsBack) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  document.header.ltscale = 2.5;
  document.header.dimtxt = 3.5;
  document.header.limmax = {420.0, 297.0};
  document.header.hyperlinkbase = "base";
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_EQ(std::string(written.value().begin(), written.value().begin() + 6), "AC1015");
  auto read = read_back(written.value());
  ASSERT_TRUE(read.ok()) << read.error().message();
  const HeaderVariables& back = read.value().document.header;
  expect_same_header_values(document.header, back);
  // The control-object handles are those of the document's tables.
  EXPECT_EQ(back.layer_control_handle, document.layers.handle);
  EXPECT_EQ(back.block_control_handle, document.block_records.handle);
  EXPECT_EQ(back.linetype_control_handle, document.line_types.handle);
  EXPECT_EQ(read.value().document.version, DwgVersion::AC1015);

  // The same bytes on a second run; the caller's document is unchanged.
  const CadDocument before = document;
  auto again = write_dwg_file(document);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), written.value());
  EXPECT_TRUE(document.header == before.header);
}

// The header of a written file takes the model-space extents of what was
// written (a line from (1, 2, 0) to (10, 5, 3)) and keeps a handle seed that
// is already above every written handle.
TEST(DwgWriter, ExtentsAndHandleSeedOfTheWrittenRecords) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    Line line;
    line.start = {1.0, 2.0, 0.0};
    line.end = {10.0, 5.0, 3.0};
    ASSERT_TRUE(document.add_entity(line).ok());
    document.header.handseed = document.take_handle() + 0x40;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_back(written.value());
    ASSERT_TRUE(read.ok()) << read.error().message();
    const HeaderVariables& back = read.value().document.header;
    EXPECT_EQ(back.extmin, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(back.extmax, (Vector3{10.0, 5.0, 3.0}));
    EXPECT_EQ(back.handseed, document.header.handseed);
  }
}

// Before AC1021 the file's texts are encoded in the drawing's own code page:
// with $DWGCODEPAGE ANSI_1251 a summary title of three U+0416 letters is the
// three bytes C6 of windows-1251 in the (uncompressed) summary section, no
// \U+ escapes, and reads back as written; so does a class's application name.
TEST(DwgWriter, TextsOfAnAc1018FileAreInTheDrawingsCodePage) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  document.header.dwgcodepage = "ANSI_1251";
  document.summary_info.title = "\xD0\x96\xD0\x96\xD0\x96";
  // A class of the document's own release, its application name in Cyrillic.
  document.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
  DxfClass gadget = DxfClass::make("VORN_GADGET", "VornGadget");
  gadget.application_name = "\xD0\x96";
  gadget.item_class_id = 499;
  insert_class(document.classes, gadget);
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& file = written.value();
  const Bytes title = {0x04, 0x00, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_NE(std::search(file.begin(), file.end(), title.begin(), title.end()), file.end());
  const std::string escape = "\\U+0416";
  EXPECT_EQ(std::search(file.begin(), file.end(), escape.begin(), escape.end()), file.end());
  auto read = read_back(file);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read.value().document.summary_info.title, document.summary_info.title);
  EXPECT_EQ(read.value().document.header.dwgcodepage, "ANSI_1251");
  const DxfClass* read_gadget = find_class(read.value().document.classes, "VORN_GADGET");
  ASSERT_NE(read_gadget, nullptr);
  EXPECT_EQ(read_gadget->application_name, "\xD0\x96");
}

// Settings the header record holds come back from the written file as they
// were set, in the releases whose header carries them (ATTREQ, DELOBJ,
// DRAGMODE, PICKSTYLE and BLIPMODE only up to AC1014).
TEST(DwgWriter, HeaderSettingsOfTheDocumentReadBack) {
  struct Case {
    DwgVersion version;
    bool r13_14;
    bool r2004;
  };
  for (const Case c : {Case{DwgVersion::AC1012, true, false}, Case{DwgVersion::AC1014, true, false},
                       Case{DwgVersion::AC1015, false, false}, Case{DwgVersion::AC1018, false, true},
                       Case{DwgVersion::AC1032, false, true}}) {
    SCOPED_TRACE(dwg_version_name(c.version));
    CadDocument document = new_document();
    document.version = c.version;
    HeaderVariables& hv = document.header;
    hv.attreq = false;
    hv.delobj = false;
    hv.dragmode = 0;
    hv.pickstyle = 3;
    hv.blipmode = true;
    hv.proxygraphics = 0;
    hv.treedepth = 2020;
    hv.limcheck = true;
    hv.menu = "site";
    hv.facetres = 2.0;
    hv.plimmax = {297.0, 210.0};
    hv.sortents = 1;
    hv.hidetext = 0;
    hv.dimassoc = 1;
    hv.projectname = "Bridge";
    // Named records: written as the handles of the records (R2000 on) and
    // read back as their names.
    UcsRecord site;
    site.name = "Site";
    site.handle = document.take_handle();
    ASSERT_TRUE(document.ucss.add(site).ok());
    BlockRecord arrow = BlockRecord::named("_Dot");
    arrow.handle = document.take_handle();
    ASSERT_TRUE(document.block_records.add(arrow).ok());
    hv.ucsname = "Site";
    hv.pucsname = "site";
    hv.ucsbase = "Site";
    hv.dimblk = "_Dot";
    hv.dimldrblk = "_DOT";
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_back(written.value());
    ASSERT_TRUE(read.ok()) << read.error().message();
    const HeaderVariables& back = read.value().document.header;
    const HeaderVariables fresh;
    EXPECT_EQ(back.attreq, c.r13_14 ? hv.attreq : fresh.attreq);
    EXPECT_EQ(back.delobj, c.r13_14 ? hv.delobj : fresh.delobj);
    EXPECT_EQ(back.dragmode, c.r13_14 ? hv.dragmode : fresh.dragmode);
    EXPECT_EQ(back.pickstyle, c.r13_14 ? hv.pickstyle : fresh.pickstyle);
    EXPECT_EQ(back.blipmode, c.r13_14 ? hv.blipmode : fresh.blipmode);
    EXPECT_EQ(back.proxygraphics, hv.proxygraphics);
    EXPECT_EQ(back.treedepth, hv.treedepth);
    EXPECT_EQ(back.limcheck, hv.limcheck);
    EXPECT_EQ(back.menu, hv.menu);
    EXPECT_EQ(back.facetres, hv.facetres);
    EXPECT_EQ(back.plimmax, hv.plimmax);
    EXPECT_EQ(back.sortents, c.r2004 ? hv.sortents : fresh.sortents);
    EXPECT_EQ(back.hidetext, c.r2004 ? hv.hidetext : fresh.hidetext);
    EXPECT_EQ(back.dimassoc, c.r2004 ? hv.dimassoc : fresh.dimassoc);
    EXPECT_EQ(back.projectname, c.r2004 ? hv.projectname : fresh.projectname);
    EXPECT_EQ(back.ucsname, "Site");
    EXPECT_EQ(back.pucsname, "Site");
    EXPECT_EQ(back.ucsbase, c.r13_14 ? "" : "Site");
    EXPECT_EQ(back.dimblk, "_Dot");  // a name before AC1015, a handle after
    EXPECT_EQ(back.dimldrblk, c.r13_14 ? "" : "_Dot");
  }
}

TEST(DwgWriter, SampleDrawingsWrittenAsAc1015KeepTheirHeader) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2013.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    ASSERT_TRUE(std::filesystem::exists(path));
    const Bytes source = load(path);
    auto original = read_back(source);
    ASSERT_TRUE(original.ok()) << original.error().message();
    CadDocument document = std::move(original.value().document);
    document.version = DwgVersion::AC1015;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_back(written.value());
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().report.records_skipped, 0u);
    expect_same_header_values(document.header, read.value().document.header);
    EXPECT_EQ(read.value().document.header.layer_control_handle, document.layers.handle);
    EXPECT_GE(read.value().document.header.handseed, document.header.handseed);
    const CadDocument& back = read.value().document;
    EXPECT_EQ(names_of(back.layers), names_of(document.layers));
    EXPECT_EQ(names_of(back.line_types), names_of(document.line_types));
    EXPECT_EQ(names_of(back.text_styles), names_of(document.text_styles));
    EXPECT_EQ(names_of(back.block_records), names_of(document.block_records));
    EXPECT_EQ(layout_names(back), layout_names(document));
    // The kinds the object writer encodes so far come back one for one.
    const auto written_counts = entity_counts(document);
    const auto read_counts = entity_counts(back);
    for (const char* kind : {"LINE", "ARC", "CIRCLE", "POINT", "SOLID", "3DFACE", "ELLIPSE", "SPLINE", "RAY", "XLINE",
                             "MLINE", "TOLERANCE", "LWPOLYLINE", "POLYLINE", "TEXT", "INSERT", "ATTDEF", "MTEXT"}) {
      const auto it = written_counts.find(kind);
      const auto back_it = read_counts.find(kind);
      EXPECT_EQ(back_it == read_counts.end() ? 0 : back_it->second, it == written_counts.end() ? 0 : it->second)
          << kind;
    }
    auto again = write_dwg_file(document);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), written.value());
  }
}

// The handles of the records an entity owns, in their order.
std::vector<std::uint64_t> owned_handles(const CadEntity& entity) {
  std::vector<std::uint64_t> handles;
  for_each_owned_record_handle(entity, [&handles](std::uint64_t handle) { handles.push_back(handle); });
  return handles;
}

TEST(DwgWriter, OwnedRecordsAboveTheSeedKeepTheirHandles) {
  // The seed stands below the vertices and faces, which follow their
  // entity's handle. The polyface mesh comes first and has no SEQEND handle
  // of its own: the one the writer hands out must pass the polygon mesh's
  // vertices, or two records share a handle and one of them is lost.
  PolyfaceMesh faces;
  faces.common.handle = 0x800;
  for (int i = 0; i < 3; ++i) {
    PolyfaceVertex vertex;
    vertex.common.handle = 0x801 + i;
    vertex.location = {double(i), double(i * i), 0.0};
    vertex.flags = 192;
    faces.vertices.push_back(vertex);
  }
  PolyfaceFaceRecord face;
  face.common.handle = 0x804;
  face.flags = 128;
  face.vertex_indices = {1, 2, 3, 0};
  faces.faces.push_back(face);
  PolygonMesh grid;
  grid.common.handle = 0x900;
  grid.m_vertex_count = 2;
  grid.n_vertex_count = 2;
  for (int i = 0; i < 4; ++i) {
    MeshVertex vertex;
    vertex.common.handle = 0x901 + i;
    vertex.location = {double(i / 2), double(i % 2), 1.0};
    vertex.flags = 64;
    grid.vertices.push_back(vertex);
  }
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    ASSERT_TRUE(document.add_entity(CadEntity(faces)).ok());
    ASSERT_TRUE(document.add_entity(CadEntity(grid)).ok());
    document.header.handseed = 0x5B;
    document.next_handle = 0x5B;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_back(written.value());
    ASSERT_TRUE(read.ok()) << read.error().message();
    const CadDocument& back = read.value().document;
    EXPECT_GT(back.header.handseed, 0x904u);
    const CadEntity* mesh = back.entity(0x900);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(owned_handles(*mesh), owned_handles(*document.entity(0x900)));
    ASSERT_NE(mesh->get_if<PolygonMesh>(), nullptr);
    ASSERT_EQ(mesh->get_if<PolygonMesh>()->vertices.size(), grid.vertices.size());
    EXPECT_EQ(mesh->get_if<PolygonMesh>()->vertices[3].location, grid.vertices[3].location);
    const CadEntity* face_mesh = back.entity(0x800);
    ASSERT_NE(face_mesh, nullptr);
    const std::vector<std::uint64_t> face_handles = owned_handles(*face_mesh);
    // Vertices and face as they were, then the SEQEND under a new handle.
    ASSERT_EQ(face_handles.size(), 5u);
    EXPECT_EQ(std::vector<std::uint64_t>(face_handles.begin(), face_handles.end() - 1),
              owned_handles(*document.entity(0x800)));
    EXPECT_GT(face_handles.back(), 0x904u);
  }
}

TEST(DwgWriter, ChecksRunInOrder) {
  // The pre-write check comes first: a named colour below AC1018.
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  Line line;
  line.common.handle = 0x4A;
  line.common.set_color_name(std::string("BOOK$RED"));
  document.push_entity(line);
  EXPECT_EQ(write_dwg_file(document).error().message(),
            "Not implemented: Named color on entity 0x4A requires DWG R2004 or later");

  CadDocument unknown = new_document();
  unknown.version = DwgVersion::Unknown;
  {
    PerfVariable perf;
    ::testing::internal::CaptureStderr();
    const auto refused = write_dwg_file(unknown);
    const std::string lines = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), CadErrorKind::UnsupportedVersion);
    EXPECT_EQ(refused.error().text(), "Unknown version");
    EXPECT_EQ(lines, "");
  }

  for (const DwgVersion version : {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015}) {
    CadDocument metric = new_document();
    metric.version = version;
    metric.header.measurement = 2;
    const auto refused = write_dwg_file(metric);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Invalid file format: Invalid MEASUREMENT value: 2");
  }
}

TEST(DwgWriter, PerfLines) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  Line line;
  ASSERT_TRUE(document.add_entity(line).ok());
  Circle circle;
  ASSERT_TRUE(document.add_entity(circle).ok());
  PerfVariable perf;
  ::testing::internal::CaptureStderr();
  const auto written = write_dwg_file(document);
  const std::string lines = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok());
  EXPECT_NE(lines.find("[perf] dwg-write objects="), std::string::npos) << lines;
  EXPECT_NE(lines.find("ms bytes="), std::string::npos);
  EXPECT_NE(lines.find(" format=ac15\n"), std::string::npos);
  const std::size_t total = lines.find("[perf] dwg-write total=");
  ASSERT_NE(total, std::string::npos) << lines;
  EXPECT_NE(lines.find("version=AC1015 entities=2 objects=", total), std::string::npos) << lines;
  EXPECT_EQ(lines.back(), '\n');
}

}  // namespace
}  // namespace kestrand
