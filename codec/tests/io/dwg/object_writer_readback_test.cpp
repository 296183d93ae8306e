// Object sections written from the shared sample drawings and read back by
// the codec's DWG document builder: every record decodes, and the table
// records, block records, simple entities, dictionaries and layouts come back
// with the values they were written from, for every release the writer serves.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "io/dwg/object_writer_readback.h"
#include "io/dwg/dwg_reader.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

std::vector<std::uint8_t> load_writer_sample(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<CadDocument> read_writer_sample(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = load_writer_sample(path);
  DwgReadOptions options;
  options.input = bytes;
  auto result = read_dwg_file_entry(options);
  if (!result.ok()) return std::nullopt;
  return std::move(result.value().document);
}

bool is_simple_written_kind(EntityKind kind) {
  switch (kind) {
    case EntityKind::Point:
    case EntityKind::Line:
    case EntityKind::Circle:
    case EntityKind::Arc:
    case EntityKind::Ellipse:
    case EntityKind::Spline:
    case EntityKind::Solid:
    case EntityKind::Face3D:
    case EntityKind::Ray:
    case EntityKind::XLine:
    case EntityKind::LwPolyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::PolyfaceMesh:
    case EntityKind::PolygonMesh:
    case EntityKind::Text:
    case EntityKind::MText:
    case EntityKind::AttDef:
    case EntityKind::Insert: return true;
    default: return false;
  }
}

void expect_near_named(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_DOUBLE_EQ(a.x, b.x) << what;
  EXPECT_DOUBLE_EQ(a.y, b.y) << what;
  EXPECT_DOUBLE_EQ(a.z, b.z) << what;
}

void expect_same_geometry(const CadEntity& a, const CadEntity& b) {
  ASSERT_EQ(a.kind(), b.kind());
  EXPECT_EQ(a.common().layer.view(), b.common().layer.view());
  EXPECT_EQ(a.common().color, b.common().color);
  EXPECT_DOUBLE_EQ(a.common().linetype_scale, b.common().linetype_scale);
  if (const Line* line = a.get_if<Line>()) {
    expect_near_named(line->start, b.get_if<Line>()->start, "start");
    expect_near_named(line->end, b.get_if<Line>()->end, "end");
    expect_near_named(line->normal, b.get_if<Line>()->normal, "normal");
    EXPECT_DOUBLE_EQ(line->thickness, b.get_if<Line>()->thickness);
  } else if (const Circle* circle = a.get_if<Circle>()) {
    expect_near_named(circle->center, b.get_if<Circle>()->center, "center");
    EXPECT_DOUBLE_EQ(circle->radius, b.get_if<Circle>()->radius);
  } else if (const Arc* arc = a.get_if<Arc>()) {
    expect_near_named(arc->center, b.get_if<Arc>()->center, "center");
    EXPECT_DOUBLE_EQ(arc->radius, b.get_if<Arc>()->radius);
    EXPECT_DOUBLE_EQ(arc->start_angle, b.get_if<Arc>()->start_angle);
    EXPECT_DOUBLE_EQ(arc->end_angle, b.get_if<Arc>()->end_angle);
  } else if (const Point* point = a.get_if<Point>()) {
    expect_near_named(point->location, b.get_if<Point>()->location, "location");
  } else if (const Ellipse* ellipse = a.get_if<Ellipse>()) {
    expect_near_named(ellipse->major_axis, b.get_if<Ellipse>()->major_axis, "axis");
    EXPECT_DOUBLE_EQ(ellipse->ratio, b.get_if<Ellipse>()->ratio);
    EXPECT_DOUBLE_EQ(ellipse->end_parameter, b.get_if<Ellipse>()->end_parameter);
  } else if (const Spline* spline = a.get_if<Spline>()) {
    const Spline& other = *b.get_if<Spline>();
    EXPECT_EQ(spline->degree, other.degree);
    if (spline->fit_points.empty()) {
      EXPECT_EQ(spline->control_points.size(), other.control_points.size());
      EXPECT_EQ(spline->knots, other.knots);
    } else {
      EXPECT_EQ(spline->fit_points.size(), other.fit_points.size());
    }
  } else if (const Face3D* face = a.get_if<Face3D>()) {
    for (std::size_t i = 0; i < 4; ++i) expect_near_named(face->corners[i], b.get_if<Face3D>()->corners[i], "corner");
    EXPECT_EQ(face->invisible_edges, b.get_if<Face3D>()->invisible_edges);
  } else if (const LwPolyline* polyline = a.get_if<LwPolyline>()) {
    const LwPolyline& other = *b.get_if<LwPolyline>();
    ASSERT_EQ(polyline->vertices.size(), other.vertices.size());
    for (std::size_t i = 0; i < polyline->vertices.size(); ++i) {
      EXPECT_DOUBLE_EQ(polyline->vertices[i].x, other.vertices[i].x);
      EXPECT_DOUBLE_EQ(polyline->vertices[i].bulge, other.vertices[i].bulge);
    }
    EXPECT_EQ(polyline->closed, other.closed);
  } else if (const Polyline2D* polyline = a.get_if<Polyline2D>()) {
    const Polyline2D& other = *b.get_if<Polyline2D>();
    ASSERT_EQ(polyline->vertices.size(), other.vertices.size());
    for (std::size_t i = 0; i < polyline->vertices.size(); ++i) {
      expect_near_named(polyline->vertices[i].location, other.vertices[i].location, "vertex");
    }
  } else if (const Polyline3D* polyline = a.get_if<Polyline3D>()) {
    const Polyline3D& other = *b.get_if<Polyline3D>();
    ASSERT_EQ(polyline->vertices.size(), other.vertices.size());
    for (std::size_t i = 0; i < polyline->vertices.size(); ++i) {
      expect_near_named(polyline->vertices[i].location, other.vertices[i].location, "vertex");
    }
  } else if (const PolyfaceMesh* mesh = a.get_if<PolyfaceMesh>()) {
    const PolyfaceMesh& other = *b.get_if<PolyfaceMesh>();
    ASSERT_EQ(mesh->vertices.size(), other.vertices.size());
    ASSERT_EQ(mesh->faces.size(), other.faces.size());
    for (std::size_t i = 0; i < mesh->faces.size(); ++i) {
      EXPECT_EQ(mesh->faces[i].vertex_indices, other.faces[i].vertex_indices);
    }
  } else if (const Text* text = a.get_if<Text>()) {
    const Text& other = *b.get_if<Text>();
    EXPECT_EQ(text->text, other.text);
    expect_near_named(text->insertion_point, other.insertion_point, "insertion");
    EXPECT_DOUBLE_EQ(text->height, other.height);
    EXPECT_EQ(vorn::ascii_uppercase(text->style_name), vorn::ascii_uppercase(other.style_name));
  } else if (const MText* mtext = a.get_if<MText>()) {
    const MText& other = *b.get_if<MText>();
    EXPECT_EQ(mtext->text, other.text);
    expect_near_named(mtext->insertion_point, other.insertion_point, "insertion");
    EXPECT_EQ(mtext->attachment_point, other.attachment_point);
  } else if (const AttDef* attdef = a.get_if<AttDef>()) {
    const AttDef& other = *b.get_if<AttDef>();
    EXPECT_EQ(attdef->tag, other.tag);
    EXPECT_EQ(attdef->prompt, other.prompt);
    EXPECT_EQ(attdef->text, other.text);
  } else if (const Insert* insert = a.get_if<Insert>()) {
    const Insert& other = *b.get_if<Insert>();
    EXPECT_EQ(vorn::ascii_uppercase(insert->block_name), vorn::ascii_uppercase(other.block_name));
    expect_near_named(insert->scale_factors, other.scale_factors, "scale");
    EXPECT_DOUBLE_EQ(insert->rotation, other.rotation);
    ASSERT_EQ(insert->attributes.size(), other.attributes.size());
    for (std::size_t i = 0; i < insert->attributes.size(); ++i) {
      EXPECT_EQ(insert->attributes[i].tag, other.attributes[i].tag);
      EXPECT_EQ(insert->attributes[i].text, other.attributes[i].text);
    }
  } else if (const Solid* solid = a.get_if<Solid>()) {
    expect_near_named(solid->corner3, b.get_if<Solid>()->corner3, "corner3");
    EXPECT_EQ(solid->is_trace, b.get_if<Solid>()->is_trace);
  }
}

void expect_same_tables(const CadDocument& a, const CadDocument& b, DwgVersionClass family) {
  for (const auto& [key, layer] : a.layers) {
    const LayerRecord* other = b.layers.get(layer.name);
    ASSERT_NE(other, nullptr) << layer.name;
    EXPECT_EQ(other->handle, layer.handle);
    EXPECT_EQ(other->color, layer.color) << layer.name;
    EXPECT_EQ(other->frozen, layer.frozen);
    EXPECT_EQ(other->locked, layer.locked);
    EXPECT_EQ(vorn::ascii_uppercase(other->line_type), vorn::ascii_uppercase(layer.line_type)) << layer.name;
    if (family >= 2) {
      EXPECT_EQ(other->plot, layer.plot);
      EXPECT_EQ(other->line_weight, layer.line_weight);
    }
  }
  for (const auto& [key, style] : a.text_styles) {
    const TextStyleRecord* other = b.text_styles.get(style.name);
    ASSERT_NE(other, nullptr) << style.name;
    EXPECT_EQ(other->handle, style.handle);
    EXPECT_EQ(other->font_file, style.font_file);
    EXPECT_EQ(other->big_font_file, style.big_font_file);
    EXPECT_EQ(other->vertical, style.vertical);
    EXPECT_EQ(other->shape_file, style.shape_file);
    EXPECT_DOUBLE_EQ(other->width_factor, style.width_factor);
    EXPECT_DOUBLE_EQ(other->fixed_height, style.fixed_height);
  }
  for (const auto& [key, linetype] : a.line_types) {
    const LineTypeRecord* other = b.line_types.get(linetype.name);
    ASSERT_NE(other, nullptr) << linetype.name;
    EXPECT_EQ(other->handle, linetype.handle);
    EXPECT_EQ(other->description, linetype.description);
    EXPECT_DOUBLE_EQ(other->pattern_length, linetype.pattern_length);
    ASSERT_EQ(other->elements.size(), linetype.elements.size()) << linetype.name;
    for (std::size_t i = 0; i < linetype.elements.size(); ++i) {
      EXPECT_DOUBLE_EQ(other->elements[i].length, linetype.elements[i].length);
      EXPECT_EQ(other->elements[i].shape_or_text, linetype.elements[i].shape_or_text) << linetype.name;
    }
  }
  for (const auto& [key, view] : a.views) {
    const ViewRecord* other = b.views.get(view.name);
    ASSERT_NE(other, nullptr) << view.name;
    EXPECT_EQ(other->handle, view.handle);
    EXPECT_DOUBLE_EQ(other->height, view.height);
    expect_near_named(other->target, view.target, "view target");
  }
  for (const auto& [key, vport] : a.vports) {
    bool found = false;
    for (const auto& [other_key, other] : b.vports) {
      if (other.handle != vport.handle) continue;
      found = true;
      EXPECT_EQ(other.name, vport.name);
      EXPECT_DOUBLE_EQ(other.view_height, vport.view_height);
      EXPECT_NEAR(other.aspect_ratio, vport.aspect_ratio, 1e-12);
      EXPECT_EQ(other.grid_spacing, vport.grid_spacing);
      EXPECT_EQ(other.snap_on, vport.snap_on);
    }
    EXPECT_TRUE(found) << vport.name;
  }
  for (const auto& [key, ucs] : a.ucss) {
    const UcsRecord* other = b.ucss.get(ucs.name);
    ASSERT_NE(other, nullptr) << ucs.name;
    expect_near_named(other->origin, ucs.origin, "ucs origin");
  }
  for (const auto& [key, app] : a.app_ids) {
    const AppIdRecord* other = b.app_ids.get(app.name);
    ASSERT_NE(other, nullptr) << app.name;
    EXPECT_EQ(other->handle, app.handle);
  }
  for (const auto& [key, style] : a.dim_styles) {
    const DimStyleRecord* other = b.dim_styles.get(style.name);
    ASSERT_NE(other, nullptr) << style.name;
    EXPECT_EQ(other->handle, style.handle);
    EXPECT_DOUBLE_EQ(other->dimscale, style.dimscale);
    EXPECT_DOUBLE_EQ(other->dimtxt, style.dimtxt);
    EXPECT_EQ(other->dimtad, style.dimtad);
    EXPECT_EQ(other->dimtxsty, style.dimtxsty);
    EXPECT_EQ(other->dimclrd, style.dimclrd);
  }
}

void expect_same_blocks_and_entities(const CadDocument& a, const CadDocument& b) {
  std::map<EntityKind, int> counts_a;
  std::map<EntityKind, int> counts_b;
  for (const auto& [key, block] : a.block_records) {
    const BlockRecord* other = b.block_records.get(block.name);
    ASSERT_NE(other, nullptr) << block.name;
    EXPECT_EQ(other->handle, block.handle);
    EXPECT_EQ(other->block_entity, block.block_entity);
    EXPECT_EQ(other->end_block_entity, block.end_block_entity);
    expect_near_named(other->base_point, block.base_point, "base point");
    for (std::uint64_t handle : block.entity_handles) {
      const CadEntity* entity = a.entity(handle);
      if (entity == nullptr || !is_simple_written_kind(entity->kind())) continue;
      ++counts_a[entity->kind()];
      const CadEntity* written = b.entity(handle);
      ASSERT_NE(written, nullptr) << std::hex << handle;
      ++counts_b[written->kind()];
      EXPECT_EQ(written->common().owner_handle, entity->common().owner_handle);
      expect_same_geometry(*entity, *written);
    }
  }
  EXPECT_EQ(counts_a, counts_b);
}

// A written dictionary lists exactly those of its entries whose records are
// in the output, in their order; AC1012/AC1014 output from another release
// leaves out the dictionaries the file writer builds for those releases.
void expect_same_objects(const CadDocument& a, const CadDocument& b, const ObjectWriterOutput& output,
                         DwgVersion target) {
  const bool r14_from_other = dwg_version_class(target) == 1 && a.source_version != static_cast<std::uint8_t>(target);
  const std::set<std::string> rebuilt = {"ACAD_COLOR",       "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                         "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
  std::unordered_set<std::uint64_t> written;
  for (const auto& [handle, offset] : output.handle_offsets) written.insert(handle);
  for (const auto& [handle, object] : a.objects) {
    if (const Dictionary* dictionary = object.as<Dictionary>()) {
      const Dictionary* other = b.objects.find_as<Dictionary>(handle);
      ASSERT_NE(other, nullptr) << std::hex << handle;
      std::vector<DictionaryEntry> kept;
      for (const DictionaryEntry& entry : dictionary->entries) {
        if (r14_from_other && rebuilt.count(entry.name) != 0) continue;
        if (written.count(entry.handle) != 0) kept.push_back(entry);
      }
      std::vector<DictionaryEntry> back;
      // An entry may name an entity that no block lists: such entities are
      // written once the file writer has moved them to model space.
      for (const DictionaryEntry& entry : other->entries) {
        if (a.entity(entry.handle) == nullptr || written.count(entry.handle) != 0) back.push_back({entry.name, entry.handle});
      }
      std::vector<DictionaryEntry> expected;
      for (const DictionaryEntry& entry : kept) expected.push_back({entry.name, entry.handle});
      EXPECT_EQ(back, expected) << std::hex << handle;
    } else if (const Layout* layout = object.as<Layout>()) {
      const Layout* other = b.objects.find_as<Layout>(handle);
      ASSERT_NE(other, nullptr) << layout->name;
      EXPECT_EQ(other->name, layout->name);
      EXPECT_EQ(other->block_record, layout->block_record);
      EXPECT_EQ(other->tab_order, layout->tab_order);
      EXPECT_EQ(other->plot.paper_size, layout->plot.paper_size);
    } else if (const Group* group = object.as<Group>()) {
      const Group* other = b.objects.find_as<Group>(handle);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->entities, group->entities);
    } else if (const XRecord* xrecord = object.as<XRecord>()) {
      const XRecord* other = b.objects.find_as<XRecord>(handle);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->items, xrecord->items);
    } else if (const MLineStyle* style = object.as<MLineStyle>()) {
      const MLineStyle* other = b.objects.find_as<MLineStyle>(handle);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->name, style->name);
      EXPECT_EQ(other->elements.size(), style->elements.size());
    }
  }
}

std::vector<std::filesystem::path> readback_samples(const std::filesystem::path& root) {
  const std::filesystem::path data = root / "libredwg" / "test" / "test-data";
  std::vector<std::filesystem::path> files;
  for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2013.dwg",
                           "example_r14.dwg", "example_2018.dwg", "2010/Line.dwg", "2018/Arc.dwg",
                           "2004/Spline.dwg", "r14/Leader.dwg", "2000/PolyLine2D.dwg",
                           "2000/PolyLine3D.dwg", "2000/Polyline.dwg", "2000/entities-2d.dwg", "2000/entities-3d.dwg",
                           "2000/Multiline.dwg", "2000/Helix.dwg", "2013/Donut.dwg", "2000/Text.dwg",
                           "2000/TS1.dwg", "2007/Text.dwg", "2018/Text.dwg"}) {
    if (std::filesystem::exists(data / name)) files.push_back(data / name);
  }
  return files;
}

TEST(ObjectWriterReadBack, SampleDrawingsComeBackForEveryRelease) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = readback_samples(root);
  ASSERT_FALSE(files.empty());
  const DwgVersion targets[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032};
  for (const auto& path : files) {
    const std::optional<CadDocument> source = read_writer_sample(path);
    ASSERT_TRUE(source) << path;
    for (DwgVersion target : targets) {
      SCOPED_TRACE(path.filename().string() + " as " + std::to_string(static_cast<int>(target)));
      const ReadBack back = write_and_read_back(*source, target);
      EXPECT_EQ(back.outcome.records_skipped, 0u);
      for (const ReaderDiagnostic& issue : back.outcome.issues.entries) {
        ADD_FAILURE() << issue.code << ": " << issue.message;
      }
      expect_same_tables(*source, back.document, dwg_version_class(target));
      expect_same_blocks_and_entities(*source, back.document);
      expect_same_objects(*source, back.document, back.output, target);
    }
  }
}

TEST(ObjectWriterReadBack, SameBytesOnEveryRun) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = readback_samples(root);
  ASSERT_FALSE(files.empty());
  const std::optional<CadDocument> source = read_writer_sample(files.front());
  ASSERT_TRUE(source);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    const ReadBack first = write_and_read_back(*source, target);
    const ReadBack second = write_and_read_back(*source, target);
    EXPECT_EQ(first.output.object_data, second.output.object_data);
    EXPECT_EQ(first.output.handle_offsets, second.output.handle_offsets);
  }
}

}  // namespace
}  // namespace kestrand
