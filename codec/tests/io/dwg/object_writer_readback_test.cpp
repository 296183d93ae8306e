// Object sections written from the shared sample drawings and read back by
// the codec's DWG document builder: every record decodes, and the table
// records, block records, simple entities, dictionaries and layouts come back
// with the values they were written from, for every release the writer serves.
// Then the DIMENSION, LEADER, HATCH, MPOLYGON, VIEWPORT, MULTILEADER, IMAGE,
// WIPEOUT and underlay records: small documents that show the record forms, and the sample
// drawings written as AC1015 with every such record coming back.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/dwg_reader.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"
#include "support/hatch_origin.h"

namespace kestrand {
namespace {


// Decides which source entities expect_same_blocks_and_entities looks at: a kind that is not
// listed is passed over there, neither counted nor looked up in the read-back document. Listing a
// kind is only half of adding it, because its own fields are compared by a branch in
// expect_same_geometry. Without such a branch, as for Ray, XLine and PolygonMesh, a sample entity
// is held to its kind, owner, layer, colour and linetype scale.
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

// Compares one component at a time with EXPECT_DOUBLE_EQ, which allows four units in the last
// place, so the match is close to exact: 1.0 against 1.000000001 fails. The name passed as `what`
// is needed in the message because the failure is reported at these lines, whichever caller asked.
// The checks are not fatal, so a vector with two wrong components reports both.
void expect_near_named(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_DOUBLE_EQ(a.x, b.x) << what;
  EXPECT_DOUBLE_EQ(a.y, b.y) << what;
  EXPECT_DOUBLE_EQ(a.z, b.z) << what;
}

// Takes the source entity as `a` and the one read back as `b`. The kind has to be asserted first:
// the branches below pick the type from `a` alone and dereference b.get_if<T>() without a null
// check, which holds only while both are of one kind. A failed ASSERT leaves just this function,
// so the caller's loop goes on to the next entity.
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
    // The centre, the normal and the start parameter are not compared for sample ellipses.
    // EveryFieldComesBackDistinct covers them with values of its own.
    expect_near_named(ellipse->major_axis, b.get_if<Ellipse>()->major_axis, "axis");
    EXPECT_DOUBLE_EQ(ellipse->ratio, b.get_if<Ellipse>()->ratio);
    EXPECT_DOUBLE_EQ(ellipse->end_parameter, b.get_if<Ellipse>()->end_parameter);
  } else if (const Spline* spline = a.get_if<Spline>()) {
    const Spline& other = *b.get_if<Spline>();
    EXPECT_EQ(spline->degree, other.degree);
    // A spline with fit points is judged by their number alone, and control points or knots that
    // the source held beside them are not expected back. One without fit points must return its
    // full knot vector, compared exactly, and the same number of control points.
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
    // The sizes must agree before the loop, since other.vertices is indexed with the source's
    // count. The ASSERT keeps a shorter list from being read past its end. The loops over 2D and
    // 3D polylines, mesh faces and insert attributes below rest on the same kind of check.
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
      // The faces are compared by their vertex indices, which only mean something while the
      // vertices keep their order. The vertices themselves are checked by number here, not by
      // position.
      EXPECT_EQ(mesh->faces[i].vertex_indices, other.faces[i].vertex_indices);
    }
  } else if (const Text* text = a.get_if<Text>()) {
    const Text& other = *b.get_if<Text>();
    EXPECT_EQ(text->text, other.text);
    expect_near_named(text->insertion_point, other.insertion_point, "insertion");
    EXPECT_DOUBLE_EQ(text->height, other.height);
    // Style and block names are compared after folding ASCII case, so "Standard" and "STANDARD"
    // count as one name. Text, tags and prompts are content and must match to the letter.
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
    // Attributes are matched by position, not by tag, so a change in their order fails even when
    // the same attributes are present.
    ASSERT_EQ(insert->attributes.size(), other.attributes.size());
    for (std::size_t i = 0; i < insert->attributes.size(); ++i) {
      EXPECT_EQ(insert->attributes[i].tag, other.attributes[i].tag);
      EXPECT_EQ(insert->attributes[i].text, other.attributes[i].text);
    }
  } else if (const Solid* solid = a.get_if<Solid>()) {
    expect_near_named(solid->corner3, b.get_if<Solid>()->corner3, "corner3");
    // A trace and a solid arrive here as the same Solid type, told apart by this flag. The kind
    // check at the top cannot notice one turning into the other.
    EXPECT_EQ(solid->is_trace, b.get_if<Solid>()->is_trace);
  }
}

// Walks the records of `a`, the source, and finds each one in `b` by name or handle, so a record
// that exists only in `b` goes unnoticed. `family` is the version class of the target and switches
// off fields that the older records do not carry. A record that is not found ends the function
// through ASSERT, which leaves the tables after it unchecked for that drawing and target.
void expect_same_tables(const CadDocument& a, const CadDocument& b, DwgVersionClass family) {
  for (const auto& [key, layer] : a.layers) {
    const LayerRecord* other = b.layers.get(layer.name);
    ASSERT_NE(other, nullptr) << layer.name;
    EXPECT_EQ(other->handle, layer.handle);
    EXPECT_EQ(other->color, layer.color) << layer.name;
    EXPECT_EQ(other->frozen, layer.frozen);
    EXPECT_EQ(other->locked, layer.locked);
    EXPECT_EQ(vorn::ascii_uppercase(other->line_type), vorn::ascii_uppercase(layer.line_type)) << layer.name;
    // Class 1 is the AC1012/AC1014 family, as expect_same_objects uses it. For a target of that
    // family the plot flag and the line weight are not expected back, while name, handle, colour,
    // line type and the frozen and locked flags are.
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
      // Besides its length, an element may refer to a shape or a text. The drawing's line type
      // name is added to the message because an element has no name of its own to report.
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
  // View ports are paired by handle instead of by name, because several records may share a name:
  // a screen split into tiles has one *ACTIVE record per tile. A lookup by name could return
  // another tile's record and compare the wrong pair. `found` turns a handle that never turns up
  // into a failure, which the inner loop alone would pass over.
  for (const auto& [key, vport] : a.vports) {
    bool found = false;
    for (const auto& [other_key, other] : b.vports) {
      if (other.handle != vport.handle) continue;
      found = true;
      EXPECT_EQ(other.name, vport.name);
      EXPECT_DOUBLE_EQ(other.view_height, vport.view_height);
      // The ratio gets an absolute tolerance of 1e-12, unlike the view height above it, which is
      // held to a few units in the last place.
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

// Entities are reached through the handle lists of the block records instead of the document's
// whole entity store. An entity that no block lists is therefore not demanded from the output,
// which agrees with the note in expect_same_objects that such entities are written only after they
// have been moved to model space.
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
      // A block may list a handle for which the source holds no entity. There is nothing to
      // compare then, so it is skipped along with the kinds that other tests cover.
      if (entity == nullptr || !is_simple_written_kind(entity->kind())) continue;
      ++counts_a[entity->kind()];
      const CadEntity* written = b.entity(handle);
      ASSERT_NE(written, nullptr) << std::hex << handle;
      // The second count uses the kind found in the read-back document, not the source's kind. An
      // entity that came back as something else therefore shows twice: in expect_same_geometry and
      // as two differing entries in the final comparison of the maps.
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
// Before AC1021 a drawing of another release keeps its materials and visual
// styles as records that nothing refers to, its dictionaries included.
void expect_same_objects(const CadDocument& a, const CadDocument& b, const ObjectWriterOutput& output,
                         DwgVersion target) {
  // True when the target is of the AC1012/AC1014 family and the drawing came from a different
  // release. A drawing read from AC1015 and written as AC1014 gives true; one read from AC1014 and
  // written as AC1014 gives false, and its dictionaries are then expected in full. source_version
  // is kept as a byte, hence the cast on the target.
  const bool r14_from_other = dwg_version_class(target) == 1 && a.source_version != static_cast<std::uint8_t>(target);
  // Classes up to 3 are the releases before AC1021. This condition is wider than the one above: a
  // drawing from AC1015 written as AC1018 sets this flag and leaves r14_from_other false.
  const bool unreferenced_styles =
      dwg_version_class(target) <= 3 && a.source_version != static_cast<std::uint8_t>(target);
  // These names are looked up among the entries of a dictionary, and the entries bearing them are
  // taken out of the expected list. The dictionary records of the source are not exempt: each one
  // must still be found by its handle, or the ASSERT in the loop fails.
  const std::set<std::string> rebuilt = {"ACAD_COLOR",       "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                         "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
  // The handles that really have a record in the output. An object section lists a record by its
  // handle and offset, so presence in this set is what the comparison takes as "written".
  std::unordered_set<std::uint64_t> written;
  for (const auto& [handle, offset] : output.handle_offsets) written.insert(handle);
  for (const auto& [handle, object] : a.objects) {
    if (const Dictionary* dictionary = object.as<Dictionary>()) {
      const Dictionary* other = b.objects.find_as<Dictionary>(handle);
      ASSERT_NE(other, nullptr) << std::hex << handle;
      std::vector<DictionaryEntry> kept;
      for (const DictionaryEntry& entry : dictionary->entries) {
        if (r14_from_other && rebuilt.count(entry.name) != 0) continue;
        // Materials and visual styles are recognised by the kind of the object an entry points to,
        // not by the entry's name, since such an entry may be called anything. The object is
        // looked up in the source, where it exists whether or not it was written.
        if (const CadObject* target_object = a.objects.find(entry.handle); target_object && unreferenced_styles &&
            (target_object->kind() == ObjectKind::Material || target_object->kind() == ObjectKind::VisualStyle)) {
          continue;
        }
        if (written.count(entry.handle) != 0) kept.push_back(entry);
      }
      std::vector<DictionaryEntry> back;
      // An entry may name an entity that no block lists: such entities are
      // written once the file writer has moved them to model space.
      for (const DictionaryEntry& entry : other->entries) {
        // Drops an entry only if its handle belongs to an entity of the source that has no record
        // in the output. An entry naming an object that was not written stays in the list, and as
        // `kept` has no such entry, the comparison below fails. A dangling reference to an object
        // is thus reported, while one to an unlisted entity is tolerated.
        if (a.entity(entry.handle) == nullptr || written.count(entry.handle) != 0) back.push_back({entry.name, entry.handle});
      }
      std::vector<DictionaryEntry> expected;
      for (const DictionaryEntry& entry : kept) expected.push_back({entry.name, entry.handle});
      // Both lists were rebuilt from name and handle alone, so nothing else an entry may hold
      // takes part. Comparing vectors also makes the order of the entries part of the expectation.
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

// Joins the names to the sample directory and keeps those that exist. A reduced set of drawings
// gives a shorter run, not a failure, and the callers assert that the list is not empty so that a
// run over nothing does not count as a pass. The order is that of the list, which makes
// files.front() the same drawing on each run over the same directory.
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

// Runs each sample through each target: with the 22 drawings of the list and six targets that
// makes 132 round trips. Upgrades, downgrades and rewriting in the same release are all among
// them, which is why expect_same_objects has to ask where a drawing came from.
TEST(ObjectWriterReadBack, SampleDrawingsComeBackForEveryRelease) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = readback_samples(root);
  ASSERT_FALSE(files.empty());
  const DwgVersion targets[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032};
  for (const auto& path : files) {
    const std::optional<CadDocument> source = read_sample_document(path);
    // Fatal because `source` is dereferenced for each target below. A drawing that cannot be read
    // ends the whole test, so the files after it are not tried.
    ASSERT_TRUE(source) << path;
    for (DwgVersion target : targets) {
      SCOPED_TRACE(path.filename().string() + " as " + std::to_string(static_cast<int>(target)));
      // write_and_read_back works on a copy and sets the target version there, so `source` keeps
      // its own version and serves all six targets unchanged. The comparisons below need that
      // original, since they look at source_version.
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

// Two runs over the same drawing must agree byte for byte. Output that followed the order of a
// hash table keyed by address, or that copied uninitialised memory, could still pass the read-back
// tests but would be likely to differ here. The offsets are compared as well as the data, so a
// change in the order in which records are listed shows too.
TEST(ObjectWriterReadBack, SameBytesOnEveryRun) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = readback_samples(root);
  ASSERT_FALSE(files.empty());
  const std::optional<CadDocument> source = read_sample_document(files.front());
  ASSERT_TRUE(source);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    const ReadBack first = write_and_read_back(*source, target);
    const ReadBack second = write_and_read_back(*source, target);
    EXPECT_EQ(first.output.object_data, second.output.object_data);
    EXPECT_EQ(first.output.handle_offsets, second.output.handle_offsets);
  }
}

// -- Annotation records ----------------------------------------------------------


// A new document with the entity in model space, and the handle it got.
std::pair<CadDocument, std::uint64_t> document_with(CadEntity entity) {
  CadDocument document = new_document();
  auto handle = document.add_entity(std::move(entity));
  // The function returns a value, and gtest's ASSERT macros work only in functions returning void,
  // so a failed insertion is recorded with EXPECT and handle 0 is handed back. The caller then
  // carries on and typically reports a second failure when it looks for the entity.
  EXPECT_TRUE(handle.ok());
  return {std::move(document), handle.ok() ? handle.value() : 0};
}

// Registers a class for an entity whose record carries a class number instead of a fixed type
// code. It has to run before the document is written: write_and_read_back copies the class list
// into the document it builds and into the reader's class map, and a later change would reach
// neither.
void add_entity_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  c.item_class_id = 498;
  // Takes the next number after the existing classes, counted from 500, where class numbers start.
  // With three classes present, numbered 500 to 502, the new one gets 503. That number is free
  // only as long as the existing ones run on without a gap.
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}


// -- Dimensions and leaders ---------------------------------------------------------

TEST(ObjectWriterDimensions, EveryFixedKindComesBackWithItsPoints) {
  // The same two points go into different fields depending on the kind, for example as centre and
  // chord point of a radius or as origin and feature point of an ordinate. They differ in x and in
  // y, so two swapped points cannot pass for each other.
  const Vector3 p1{1.0, 2.0, 0.0};
  const Vector3 p2{7.0, 5.0, 0.0};
  // These seven types are the kinds this test covers. The arc and large radial dimensions are
  // class records and are built with emplace in tests of their own.
  for (std::uint8_t type : {0, 1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(static_cast<int>(type));
    Dimension dimension = Dimension::default_of_type(type);
    // The visitor fills in whichever alternative default_of_type selected. `if constexpr` is
    // needed because the kinds have different members: with a plain `if`, each branch would have
    // to compile for each kind, and k.vertex does not exist in a radius. A kind without a branch
    // would keep its default points without any complaint.
    std::visit(
        [&](auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, DimensionLinear> || std::is_same_v<K, DimensionAligned>) {
            k.first_point = p1;
            k.second_point = p2;
            k.dimension_line_point = Vector3{3.0, 9.0, 0.0};
          } else if constexpr (std::is_same_v<K, DimensionRadius>) {
            k.center = p1;
            k.chord_point = p2;
            k.leader_length = 1.5;
          } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
            k.chord_point = p1;
            k.far_chord_point = p2;
            k.leader_length = 1.5;
          } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
            k.arc_point = Vector3{4.0, 4.0, 0.0};
            k.first_line_start = p1;
            k.first_line_end = p2;
            k.second_line_start = Vector3{1.0, 8.0, 0.0};
            k.second_line_end = Vector3{6.0, 9.0, 0.0};
          } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
            k.arc_point = Vector3{4.0, 4.0, 0.0};
            k.first_point = p1;
            k.second_point = p2;
            k.vertex = Vector3{0.5, 0.5, 0.0};
          } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
            k.origin = p1;
            k.feature_point = p2;
            k.leader_end = Vector3{9.0, 9.0, 0.0};
            k.x_type = true;
          }
        },
        dimension.value);
    // The value matches no distance in the test: p1 and p2 are about 6.71 apart. Getting 12.5 back
    // shows that the stored measurement was written and not one worked out from the points.
    dimension.data().measurement = 12.5;
    dimension.data().user_text = "<> mm";
    dimension.data().text_middle_point = Vector3{2.0, 3.0, 0.25};
    auto [document, handle] = document_with(CadEntity(dimension));
    const Dimension back = read_back_entity<Dimension>(document, handle, DwgVersion::AC1015);
    ASSERT_EQ(back.kind(), dimension.kind());
    // The get_if blocks further down do nothing when the alternative is a different one, so they
    // cannot report a dimension that came back as another kind. This check and the one on kind()
    // do.
    EXPECT_EQ(back.value.index(), dimension.value.index());
    expect_near_named(back.definition_point(), dimension.definition_point(), "definition point");
    expect_near_named(back.data().text_middle_point, dimension.data().text_middle_point, "text middle");
    EXPECT_EQ(back.data().user_text, dimension.data().user_text);
    // The ordinate kind is left out, so this test does not pin what its measurement becomes on the
    // way.
    if (dimension.kind() != Dimension::Kind::Ordinate) {
      EXPECT_DOUBLE_EQ(back.data().measurement, 12.5);
    }
    if (const auto* radius = std::get_if<DimensionRadius>(&back.value)) {
      expect_near_named(radius->center, p1, "centre");
      expect_near_named(radius->chord_point, p2, "chord");
    }
    if (const auto* diameter = std::get_if<DimensionDiameter>(&back.value)) {
      expect_near_named(diameter->chord_point, p1, "chord");
      expect_near_named(diameter->far_chord_point, p2, "far chord");
    }
    if (const auto* angular = std::get_if<DimensionAngular2Line>(&back.value)) {
      expect_near_named(angular->second_line_end, Vector3{6.0, 9.0, 0.0}, "second line end");
      EXPECT_DOUBLE_EQ(angular->arc_point.y, 4.0);
    }
    if (const auto* ordinate = std::get_if<DimensionOrdinate>(&back.value)) {
      expect_near_named(ordinate->leader_end, Vector3{9.0, 9.0, 0.0}, "leader end");
      EXPECT_TRUE(ordinate->x_type);
    }
  }
}

// LWPOLYLINE widths (flag 32) come back per vertex, beside bulges and ids; a
// plain point-list polyline is written as a 3D polyline, closed by its bit 1.
TEST(ObjectWriterPolylines, LwPolylineWidthsAndPlainPolylinesComeBack) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    LwPolyline lw;
    // The ids 70007 and 70009 do not fit in 16 bits; cut to that width the first would come back
    // as 4471. The middle vertex has neither bulge nor widths, so a list that left out empty
    // values would shift the third vertex's numbers onto it.
    lw.vertices = {{0, 0, 0.5, 1.0, 2.0, 70007}, {3, 4, 0, 0, 0, 8}, {5, 1, 0, 3.0, 0.25, 70009}};
    const std::uint64_t lw_handle = document.add_entity(CadEntity(lw)).value();
    Polyline plain;
    plain.flags = 1;
    // The flag 32 sits on the middle vertex alone. Flags assigned one vertex too early or too late
    // would leave 0 at index 1, where the check below expects 32.
    plain.vertices = {{{1, 2, 3}, 0}, {{4, 5, 6}, 32}, {{7, 8, 9}, 0}};
    const std::uint64_t plain_handle = document.add_entity(CadEntity(plain)).value();
    // read_back_entity does not fit here: two entities are taken from one output, and the plain
    // polyline returns as a different type from the one that was added.
    const ReadBack back = write_and_read_back(document, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);

    const CadEntity* read_lw = back.document.entity(lw_handle);
    ASSERT_NE(read_lw, nullptr);
    ASSERT_TRUE(read_lw->is<LwPolyline>());
    const std::vector<LwPolylineVertex>& v = read_lw->get_if<LwPolyline>()->vertices;
    ASSERT_EQ(v.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i].start_width, lw.vertices[i].start_width) << i;
      EXPECT_EQ(v[i].end_width, lw.vertices[i].end_width) << i;
      EXPECT_EQ(v[i].bulge, lw.vertices[i].bulge) << i;
      EXPECT_EQ(v[i].x, lw.vertices[i].x) << i;
      EXPECT_EQ(v[i].y, lw.vertices[i].y) << i;
      // The vertex ids travel from AC1024 on.
      EXPECT_EQ(v[i].id, version >= DwgVersion::AC1024 ? lw.vertices[i].id : 0) << i;
    }

    const CadEntity* read_plain = back.document.entity(plain_handle);
    ASSERT_NE(read_plain, nullptr);
    // The source was a Polyline, but its record is that of a 3D polyline and nothing in the result
    // tells where it came from. Code that looks for the original type after a round trip will not
    // find it.
    ASSERT_TRUE(read_plain->is<Polyline3D>());
    const Polyline3D& three_d = *read_plain->get_if<Polyline3D>();
    EXPECT_TRUE(three_d.closed);
    EXPECT_FALSE(three_d.spline_fit);
    ASSERT_EQ(three_d.vertices.size(), 3u);
    EXPECT_EQ(three_d.vertices[1].location, Vector3(4, 5, 6));
    EXPECT_EQ(three_d.vertices[1].flags, 32);
    EXPECT_EQ(three_d.vertices[2].location, Vector3(7, 8, 9));
  }
}

// The optional header fields of an LWPOLYLINE each under its own flag bit,
// the smoothing of a 3-D polyline (5 quadratic, 6 cubic) and the vertex ids of
// a 2-D polyline from AC1024.
TEST(ObjectWriterPolylines, LwPolylineFlagsSmoothTypesAndVertexIdsComeBack) {
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    LwPolyline lw;
    // Bulges, widths and ids are all zero, so the vertices ask for none of the optional lists.
    // What is left for the record's flag word are the header fields set below.
    lw.vertices = {{0, 0, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0}};
    lw.elevation = 2.5;
    lw.thickness = 0.75;
    lw.constant_width = 1.25;
    // A unit vector, as 0.36 + 0.64 = 1, that is tilted away from the z axis. A normal that was
    // dropped would come back as something else, and one that was normalised on the way would
    // still agree apart from rounding. The same vector is used for this purpose in several tests
    // below.
    lw.normal = {0.0, 0.6, 0.8};
    lw.plinegen = true;
    lw.closed = true;
    const std::uint64_t lw_handle = document.add_entity(CadEntity(lw)).value();
    std::vector<std::uint64_t> smooth_handles;
    // The elements are spelled as std::uint8_t so that the list, and with it curve_type, has the
    // type of the field. The handles are collected in this order, which the check below uses to
    // expect 5 for the first polyline and 6 for the second.
    for (std::uint8_t curve_type : {std::uint8_t{5}, std::uint8_t{6}}) {
      Polyline3D smooth;
      smooth.curve_type = curve_type;
      smooth.spline_fit = true;
      smooth.vertices = {Vertex3D{}, Vertex3D{}};
      smooth.vertices[1].location = {1, 2, 3};
      smooth_handles.push_back(document.add_entity(CadEntity(smooth)).value());
    }
    Polyline2D flat;
    flat.vertices = {Vertex2D{}, Vertex2D{}};
    flat.vertices[0].id = 11;
    flat.vertices[1].location = {5, 6, 0};
    flat.vertices[1].id = 12;
    const std::uint64_t flat_handle = document.add_entity(CadEntity(flat)).value();
    const ReadBack back = write_and_read_back(document, target);
    EXPECT_EQ(back.outcome.records_skipped, 0u);

    const LwPolyline* read_lw = back.document.entity(lw_handle)->get_if<LwPolyline>();
    ASSERT_NE(read_lw, nullptr);
    // Several values are put into one vector so that a mismatch prints them side by side, where
    // two swapped neighbours are easy to spot. The comparison is exact, with no tolerance as in
    // EXPECT_DOUBLE_EQ. Many tests below use the same form.
    EXPECT_EQ((std::vector<double>{read_lw->elevation, read_lw->thickness, read_lw->constant_width}),
              (std::vector<double>{2.5, 0.75, 1.25}));
    EXPECT_EQ(read_lw->normal, lw.normal);
    EXPECT_TRUE(read_lw->plinegen);
    EXPECT_TRUE(read_lw->closed);
    for (std::size_t i = 0; i < 2; ++i) {
      const Polyline3D* read_smooth = back.document.entity(smooth_handles[i])->get_if<Polyline3D>();
      ASSERT_NE(read_smooth, nullptr);
      EXPECT_EQ(read_smooth->curve_type, i == 0 ? 5 : 6);
    }
    const Polyline2D* read_flat = back.document.entity(flat_handle)->get_if<Polyline2D>();
    ASSERT_NE(read_flat, nullptr);
    ASSERT_EQ(read_flat->vertices.size(), 2u);
    // For AC1015 both ids are expected as 0, not as the values that were set. A writer that put
    // them into the older record as well would shift whatever follows them there.
    const bool ids = target >= DwgVersion::AC1024;
    EXPECT_EQ(read_flat->vertices[0].id, ids ? 11 : 0);
    EXPECT_EQ(read_flat->vertices[1].id, ids ? 12 : 0);
  }
}

// The header of a 2D polyline record: widths, thickness, elevation and normal
// each distinct from its neighbours and from its default.
TEST(ObjectWriterPolylines, Polyline2DHeaderFieldsComeBackDistinct) {
  Polyline2D polyline;
  polyline.vertices = {Vertex2D{}, Vertex2D{}};
  // Both vertices carry the same z as the elevation set below. It therefore makes no difference to
  // the expected result whether the height in the record is taken from the polyline or from its
  // vertices.
  polyline.vertices[0].location = {0, 0, 2.5};
  polyline.vertices[1].location = {4, 3, 2.5};
  polyline.flags = 1;
  polyline.curve_type = 6;
  polyline.start_width = 0.5;
  polyline.end_width = 0.75;
  polyline.thickness = 1.25;
  polyline.elevation = 2.5;
  polyline.normal = {0.0, 0.6, 0.8};
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    const std::uint64_t handle = document.add_entity(CadEntity(polyline)).value();
    const Polyline2D back = read_back_entity<Polyline2D>(document, handle, target);
    EXPECT_EQ((std::vector<double>{back.start_width, back.end_width, back.thickness, back.elevation}),
              (std::vector<double>{0.5, 0.75, 1.25, 2.5}));
    EXPECT_EQ(back.normal, polyline.normal);
    // Only the closed bit is compared. The check leaves open whether other bits are added, for
    // instance ones that go with the curve type.
    EXPECT_EQ(back.flags & 1, 1);
    EXPECT_EQ(back.curve_type, 6);
  }
}

// The header of a polygon mesh record: the flags, the curve type, both vertex
// counts and both densities distinct, so a value written from its neighbour
// shows.
TEST(ObjectWriterPolylines, PolygonMeshCountsAndDensitiesComeBackDistinct) {
  PolygonMesh mesh;
  mesh.flags = 1 | 16 | 32;  // closed in M, a polygon mesh, closed in N
  mesh.m_vertex_count = 2;
  mesh.n_vertex_count = 3;
  mesh.m_density = 7;
  mesh.n_density = 9;
  mesh.curve_type = 6;
  // Lays out the 2 by 3 grid with the N index running fastest: x is i % 3 and y is i / 3. Vertex 5
  // becomes (2, 1, 2.5). The six vertices are the product of the two counts, which must hold for
  // the counts in the header to agree with the vertex list.
  for (int i = 0; i < 6; ++i) {
    MeshVertex vertex;
    vertex.location = {static_cast<double>(i % 3), static_cast<double>(i / 3), 0.5 * i};
    vertex.flags = 64;
    mesh.vertices.push_back(vertex);
  }
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    const std::uint64_t handle = document.add_entity(CadEntity(mesh)).value();
    const PolygonMesh back = read_back_entity<PolygonMesh>(document, handle, target);
    EXPECT_EQ((std::vector<int>{back.flags, back.m_vertex_count, back.n_vertex_count, back.m_density,
                                back.n_density, back.curve_type}),
              (std::vector<int>{49, 2, 3, 7, 9, 6}));
    ASSERT_EQ(back.vertices.size(), 6u);
    // The last vertex stands for the whole list: a vertex lost or inserted earlier on would put
    // another location at index 5.
    EXPECT_EQ(back.vertices[5].location, mesh.vertices[5].location);
  }
}

// A LARGE_RADIAL_DIMENSION (a class record) comes back as dimension type 9
// with its centre, chord point, leader length, override centre and jog point.
TEST(ObjectWriterDimensions, LargeRadialComesBackWithItsPoints) {
  Dimension dimension;
  // emplace replaces the default alternative and returns a reference to the new one, which stays
  // valid until another alternative is put in. The loop below copies the dimension into each
  // entity, so `radial` can serve as the expected value throughout.
  LargeRadialDimension& radial = dimension.value.emplace<LargeRadialDimension>();
  // emplace only chooses the C++ type. The type number lives in the shared data and is set by hand
  // here, where the fixed kinds get theirs from default_of_type.
  radial.data.dimension_type = 9;
  radial.center = {1, 2, 0};
  radial.chord_point = {4, 6, 0};
  radial.leader_length = 1.5;
  radial.override_center = {-3, -4, 0};
  radial.jog_point = {2, 3, 0};
  // Agrees with the geometry: from the centre (1, 2) to the chord point (4, 6) is 3 across and 4
  // up, so the radius is 5.
  radial.data.measurement = 5.0;
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    auto [document, handle] = document_with(CadEntity(dimension));
    const Dimension back = read_back_entity<Dimension>(document, handle, version);
    const auto* read = std::get_if<LargeRadialDimension>(&back.value);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->data.dimension_type, 9);
    expect_near_named(read->center, radial.center, "centre");
    expect_near_named(read->chord_point, radial.chord_point, "chord");
    expect_near_named(read->override_center, radial.override_center, "override centre");
    expect_near_named(read->jog_point, radial.jog_point, "jog");
    EXPECT_DOUBLE_EQ(read->leader_length, 1.5);
    EXPECT_DOUBLE_EQ(read->data.measurement, 5.0);
  }
}

// A spline defined by its fit points keeps its degree, tolerance, tangents and
// points. The degree is a bit long: a degree past a byte (300) shows a
// narrower field, which would shift every field after it.
TEST(ObjectWriterCurves, FitPointSplineComesBackWithItsFields) {
  // The value 300 is 256 + 44, so a degree kept in a single byte would come back as 44. The
  // ordinary degree 3 is tried as well because compact number encodings often store small values
  // in another form than large ones.
  for (const std::int32_t degree : {3, 300}) {
    Spline spline;
    spline.degree = degree;
    spline.method_flags = 1;
    spline.fit_tolerance = 0.25;
    spline.start_tangent = {0.6, 0.8, 0.0};
    spline.end_tangent = {0.0, -1.0, 0.0};
    spline.fit_points = {{0, 0, 0}, {2, 1, 0}, {5, -1, 0}};
    for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(std::to_string(degree) + " in " + std::to_string(static_cast<int>(version)));
      auto [document, handle] = document_with(CadEntity(spline));
      const Spline back = read_back_entity<Spline>(document, handle, version);
      EXPECT_EQ(back.degree, degree);
      EXPECT_DOUBLE_EQ(back.fit_tolerance, 0.25);
      expect_near_named(back.start_tangent, spline.start_tangent, "start tangent");
      expect_near_named(back.end_tangent, spline.end_tangent, "end tangent");
      ASSERT_EQ(back.fit_points.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) expect_near_named(back.fit_points[i], spline.fit_points[i], "fit point");
    }
  }
}

// The flat records of the simple kinds with every field distinct from its
// neighbours and from its default: a field written from its neighbour, or
// one dropped, shows in the kind's own comparison.
TEST(ObjectWriterSimpleRecords, EveryFieldComesBackDistinct) {
  // The objects stay in local variables because the comparisons at the end refer to them by name.
  // Whoever changes a value here has to look there too: some fields are compared with the
  // variable, others with a literal such as 4.5 for the radius.
  Point point;
  point.location = {1.5, 2.5, 3.5};
  point.thickness = 4.5;
  point.normal = {0.0, 0.6, 0.8};
  point.x_axis_angle = 0.25;
  Circle circle;
  circle.center = {1.5, 2.5, 3.5};
  circle.radius = 4.5;
  circle.thickness = 5.5;
  circle.normal = {0.0, 0.6, 0.8};
  Arc arc;
  arc.center = {1.5, 2.5, 3.5};
  arc.radius = 4.5;
  arc.thickness = 5.5;
  arc.normal = {0.0, 0.6, 0.8};
  arc.start_angle = 0.25;
  arc.end_angle = 2.75;
  Ellipse ellipse;
  ellipse.center = {1.5, 2.5, 3.5};
  ellipse.major_axis = {4.5, 0.0, 0.0};
  // The normal points down the z axis, so a reader that left the normal at plain z would be
  // caught. It stays perpendicular to the major axis, as an ellipse needs.
  ellipse.normal = {0.0, 0.0, -1.0};
  ellipse.ratio = 0.375;
  ellipse.start_parameter = 0.5;
  ellipse.end_parameter = 5.5;
  Shape shape;
  shape.insertion_point = {1.5, 2.5, 3.5};
  shape.size = 4.5;
  shape.rotation = 0.25;
  shape.width_factor = 0.75;
  shape.oblique_angle = 0.125;
  shape.thickness = 5.5;
  // Too large for one byte, in which it would turn into 44.
  shape.shape_number = 300;
  shape.normal = {0.0, 0.6, 0.8};
  Ray ray = Ray::make({1.5, 2.5, 3.5}, {0.0, 0.6, 0.8});
  XLine xline;
  xline.base_point = {4.5, 5.5, 6.5};
  xline.direction = {0.6, 0.0, 0.8};
  Solid solid;
  // The four corners share one z. A DWG solid record holds a single elevation beside four 2D
  // corners, so corners at different heights could not all return.
  solid.corner1 = {1, 2, 7.5};
  solid.corner2 = {3, 4, 7.5};
  solid.corner3 = {5, 6, 7.5};
  solid.corner4 = {8, 9, 7.5};
  solid.thickness = 0.5;
  solid.normal = {0.0, 0.6, 0.8};
  Text text;
  text.text = "distinct";
  text.insertion_point = {1.5, 2.5, 3.5};
  // The alignment point has the same z as the insertion point, and the check below looks only at
  // its x and y. The alignments set further down are not the defaults, which is what gives a
  // second point a meaning in a text.
  text.alignment_point = Vector3{4.5, 5.5, 3.5};
  text.height = 2.25;
  text.rotation = 0.25;
  text.width_factor = 0.75;
  text.oblique_angle = 0.125;
  text.normal = {0.0, 0.6, 0.8};
  text.thickness = 0.5;
  text.generation_flags = 2;
  text.horizontal_alignment = 1;
  text.vertical_alignment = 3;
  const std::vector<CadEntity> entities = {point, circle, arc, ellipse, shape, ray, xline, solid, text};
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    for (const CadEntity& entity : entities) {
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(entity.kind()) << " as "
                                        << static_cast<int>(target));
      // Each entity gets a document of its own for each target. A record that upsets the reader
      // therefore cannot spoil the result of another kind, and the trace names the pair that
      // failed.
      auto [document, handle] = document_with(entity);
      const ReadBack back = write_and_read_back(document, target);
      EXPECT_EQ(back.outcome.records_skipped, 0u);
      const CadEntity* read = back.document.entity(handle);
      ASSERT_NE(read, nullptr);
      // Ties the result to the branches below. Each of them compares with the local variable of
      // its kind, which works because a kind occurs only once in the list. A tenth kind added to
      // the list without a branch would be held to nothing but its kind.
      ASSERT_EQ(read->kind(), entity.kind());
      if (const Point* p = read->get_if<Point>()) {
        EXPECT_EQ(p->location, point.location);
        EXPECT_EQ(p->thickness, point.thickness);
        EXPECT_EQ(p->normal, point.normal);
        EXPECT_EQ(p->x_axis_angle, point.x_axis_angle);
      } else if (const Circle* c = read->get_if<Circle>()) {
        EXPECT_EQ(c->center, circle.center);
        EXPECT_EQ((std::vector<double>{c->radius, c->thickness}), (std::vector<double>{4.5, 5.5}));
        EXPECT_EQ(c->normal, circle.normal);
      } else if (const Arc* a = read->get_if<Arc>()) {
        EXPECT_EQ(a->center, arc.center);
        EXPECT_EQ((std::vector<double>{a->radius, a->thickness, a->start_angle, a->end_angle}),
                  (std::vector<double>{4.5, 5.5, 0.25, 2.75}));
        EXPECT_EQ(a->normal, arc.normal);
      } else if (const Ellipse* e = read->get_if<Ellipse>()) {
        EXPECT_EQ((std::vector<Vector3>{e->center, e->major_axis, e->normal}),
                  (std::vector<Vector3>{ellipse.center, ellipse.major_axis, ellipse.normal}));
        EXPECT_EQ((std::vector<double>{e->ratio, e->start_parameter, e->end_parameter}),
                  (std::vector<double>{0.375, 0.5, 5.5}));
      } else if (const Shape* s = read->get_if<Shape>()) {
        EXPECT_EQ(s->insertion_point, shape.insertion_point);
        EXPECT_EQ((std::vector<double>{s->size, s->rotation, s->width_factor, s->oblique_angle, s->thickness}),
                  (std::vector<double>{4.5, 0.25, 0.75, 0.125, 5.5}));
        EXPECT_EQ(s->shape_number, 300);
        EXPECT_EQ(s->normal, shape.normal);
      } else if (const Ray* r = read->get_if<Ray>()) {
        EXPECT_EQ(r->base_point, ray.base_point);
        EXPECT_EQ(r->direction, ray.direction);
      } else if (const XLine* x = read->get_if<XLine>()) {
        EXPECT_EQ(x->base_point, xline.base_point);
        EXPECT_EQ(x->direction, xline.direction);
      } else if (const Solid* q = read->get_if<Solid>()) {
        EXPECT_EQ((std::vector<Vector3>{q->corner1, q->corner2, q->corner3, q->corner4}),
                  (std::vector<Vector3>{solid.corner1, solid.corner2, solid.corner3, solid.corner4}));
        EXPECT_EQ(q->thickness, 0.5);
        EXPECT_EQ(q->normal, solid.normal);
      } else if (const Text* t = read->get_if<Text>()) {
        EXPECT_EQ(t->insertion_point, text.insertion_point);
        ASSERT_TRUE(t->alignment_point.has_value());
        EXPECT_EQ(t->alignment_point->x, 4.5);
        // x and y are compared one by one, and z is left out because the text has just one height,
        // which the insertion point above already covers.
        EXPECT_EQ(t->alignment_point->y, 5.5);
        EXPECT_EQ((std::vector<double>{t->height, t->rotation, t->width_factor, t->oblique_angle, t->thickness}),
                  (std::vector<double>{2.25, 0.25, 0.75, 0.125, 0.5}));
        EXPECT_EQ(t->normal, text.normal);
        EXPECT_EQ(t->generation_flags, 2);
        EXPECT_EQ(t->horizontal_alignment, 1);
        EXPECT_EQ(t->vertical_alignment, 3);
      }
    }
  }
}

// Every form of the insert's scale: all 1, x of 1 with y and z their own,
// one uniform scale, and three of their own; each comes back exactly.
TEST(ObjectWriterInserts, EveryScaleFormComesBack) {
  // Several triples sit close to a compact form without being one. {1, 1, 0.5} differs from all
  // ones only in z, {2, 2, 5} shares x and y but is not uniform, and {-1, -1, -1} is uniform but
  // must not be taken for the form that stores nothing. A choice made after looking at too few
  // components would lose a value in one of them.
  for (const Vector3 scale : {Vector3{1, 1, 1}, Vector3{1, 2, 3}, Vector3{1, 1, 0.5}, Vector3{2, 2, 2},
                              Vector3{2, 3, 4}, Vector3{2, 2, 5}, Vector3{-1, -1, -1},
                              // Z equal to Y but not to X: its default is X.
                              Vector3{2, 3, 3}}) {
    SCOPED_TRACE(std::to_string(scale.x) + " " + std::to_string(scale.y) + " " + std::to_string(scale.z));
    // The insert names the model space block, so no block has to be built first. What the block
    // holds has no bearing on the scale factors.
    Insert insert = Insert::make("*Model_Space", {}, Vector3{1, 2, 0});
    insert.scale_factors = scale;
    auto [document, handle] = document_with(CadEntity(insert));
    for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
      const Insert back = read_back_entity<Insert>(document, handle, target);
      EXPECT_EQ(back.scale_factors, scale);
    }
  }
}

// Multiline text columns (static with a count, dynamic with its heights,
// dynamic with auto height) and a background fill come back at AC1032.
TEST(ObjectWriterTexts, MTextColumnsAndBackgroundComeBack) {
  // By the names of the cases, type 1 means static and type 2 dynamic columns. Only the dynamic
  // columns without auto height list their heights, one per column: two heights for a count of 2.
  // The other cases expect an empty list back, so heights made up by the reader would fail.
  struct Case {
    const char* name;
    std::int16_t type;
    bool auto_height;
    std::int32_t count;
    std::vector<double> heights;
  };
  const Case cases[] = {
      {"static columns", 1, false, 3, {}},
      {"dynamic columns with their heights", 2, false, 2, {4.0, 6.5}},
      {"dynamic columns of auto height", 2, true, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MText mtext = MText::make("columns", Vector3{1, 2, 0});
    mtext.column_type = c.type;
    mtext.column_auto_height = c.auto_height;
    mtext.column_count = c.count;
    mtext.column_heights = c.heights;
    mtext.column_width = 12.5;
    mtext.column_gutter = 1.25;
    mtext.column_flow_reversed = true;
    mtext.background_fill_flags = 1;
    mtext.background_scale = 1.75;
    mtext.background_color = CadColor::index(5);
    // The value needs more than 16 bits, so a narrower field would drop the upper part and return
    // 0x40.
    mtext.background_transparency = 0x02000040;
    // The frame sizes each distinct from its neighbours.
    mtext.reference_width = 12.75;
    mtext.height = 2.625;
    auto [document, handle] = document_with(CadEntity(mtext));
    const MText back = read_back_entity<MText>(document, handle, DwgVersion::AC1032);
    EXPECT_EQ(back.column_type, c.type);
    EXPECT_EQ(back.column_auto_height, c.auto_height);
    EXPECT_EQ(back.column_count, c.count);
    EXPECT_EQ(back.column_heights, c.heights);
    EXPECT_EQ(back.column_width, 12.5);
    EXPECT_EQ(back.column_gutter, 1.25);
    EXPECT_TRUE(back.column_flow_reversed);
    EXPECT_EQ(back.background_fill_flags, 1);
    EXPECT_EQ(back.background_scale, 1.75);
    EXPECT_EQ(back.background_color, CadColor::index(5));
    EXPECT_EQ(back.background_transparency, 0x02000040);
    EXPECT_EQ(back.reference_width, 12.75);
    EXPECT_EQ(back.height, 2.625);
  }
}

// Pins two rules that link fields of a dimension. The text in the record is the override when
// there is one and the plain `text` otherwise, and after reading either one is found in user_text:
// "12.50" without an override, "R<>" with it. The flag byte carries the text position in its
// lowest bit, inverted.
TEST(ObjectWriterDimensions, TextPositionFlagAndOverrideText) {
  struct Case {
    bool user_position;
    std::optional<std::string> override_text;
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {false, std::nullopt, "12.50", std::string("12.50")},
      {true, std::string("R<>"), "12.50", std::string("R<>")},
  };
  for (const Case& c : cases) {
    Dimension dimension = Dimension::new_aligned(Vector3{0, 0, 0}, Vector3{10, 0, 0});
    dimension.data().user_text_position = c.user_position;
    // Both cases start from the same flags with the lowest bit clear, so a difference in what
    // comes back stems from user_text_position alone.
    dimension.data().dwg_flags = 0x20;
    dimension.data().user_text = c.override_text;
    dimension.data().text = c.text;
    auto [document, handle] = document_with(CadEntity(dimension));
    const Dimension back = read_back_entity<Dimension>(document, handle, DwgVersion::AC1015);
    EXPECT_EQ(back.data().user_text_position, c.user_position);
    // The lowest bit means that the text is at its default place. With user_position false, 0x20
    // becomes 0x21; with user_position true, it stays 0x20.
    EXPECT_EQ(back.data().dwg_flags, c.user_position ? 0x20 : 0x21);
    EXPECT_EQ(back.data().user_text, c.expected);
  }
}

// The data every dimension kind shares, each field distinct from its
// neighbours and from its default, and the own fields of the linear, aligned,
// radius and arc kinds; the version byte travels from AC1024 only.
TEST(ObjectWriterDimensions, SharedDataAndKindFieldsComeBackDistinct) {
  DimensionData shared;
  shared.text_middle_point = Vector3{2.0, 3.0, 0.25};
  shared.insertion_point = Vector3{5.5, 6.5, 0.0};
  shared.text_rotation = 0.125;
  shared.horizontal_direction = 0.375;
  shared.insertion_scale = Vector3{2.0, 3.0, 4.0};
  shared.insertion_rotation = 0.625;
  shared.attachment_point = 7;
  shared.line_spacing_style = 2;
  shared.line_spacing_factor = 1.25;
  shared.measurement = 12.5;
  shared.flag_73 = true;
  // The three neighbouring flags are true, false, true. If two adjacent ones were exchanged, or
  // the group were shifted by one, flip_arrow1 would come back set.
  shared.flip_arrow1 = false;
  shared.flip_arrow2 = true;
  shared.version = 3;

  Dimension linear = Dimension::default_of_type(0);
  // `l`, and `a`, `r` and `d` below, refer into the variants of their dimensions and later supply
  // the expected values. They remain valid because the loop replaces only the shared data and does
  // not put another alternative into a variant.
  DimensionLinear& l = std::get<DimensionLinear>(linear.value);
  l.first_point = {1, 2, 0};
  l.second_point = {7, 5, 0};
  l.dimension_line_point = {3, 9, 0};
  l.oblique_angle = 0.25;
  l.rotation = 0.5;
  Dimension aligned = Dimension::default_of_type(1);
  DimensionAligned& a = std::get<DimensionAligned>(aligned.value);
  a.first_point = {1, 2, 0};
  a.second_point = {7, 5, 0};
  a.dimension_line_point = {3, 9, 0};
  a.oblique_angle = 0.75;
  Dimension radius = Dimension::default_of_type(4);
  DimensionRadius& r = std::get<DimensionRadius>(radius.value);
  r.center = {1, 2, 0};
  r.chord_point = {4, 6, 0};
  r.leader_length = 1.5;
  Dimension arc;
  ArcDimension& d = arc.value.emplace<ArcDimension>();
  d.data.dimension_type = 8;
  d.arc_point = {1, 1, 0};
  d.first_point = {2, 2, 0};
  d.second_point = {3, 3, 0};
  d.arc_center = {4, 4, 0};
  d.is_partial = true;
  d.arc_start = 0.25;
  d.arc_end = 1.75;
  // The flag is off although both leader points are set. The points are still expected back, so
  // the record has to hold them whatever the flag says.
  d.has_leader = false;
  d.leader_point1 = {5, 5, 0};
  d.leader_point2 = {6, 6, 0};

  for (Dimension* dimension : {&linear, &aligned, &radius, &arc}) {
    DimensionData& data = dimension->data();
    // The type is saved before the assignment and put back after it, because `shared` brings its
    // own dimension_type and would overwrite the one that belongs to the kind. Without this the
    // radius dimension, for example, would go out with the type of a plain DimensionData.
    const std::uint8_t type = data.dimension_type;
    data = shared;
    data.dimension_type = type;
    for (const DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(type) << " as " << static_cast<int>(target));
      auto [document, handle] = document_with(CadEntity(*dimension));
      // Only the arc dimension is a class record. The class is added to the other documents as
      // well, where an extra class must do no harm.
      add_entity_class(document, "ARC_DIMENSION", "AcDbArcDimension");
      const Dimension back = read_back_entity<Dimension>(document, handle, target);
      ASSERT_EQ(back.value.index(), dimension->value.index());
      const DimensionData& got = back.data();
      expect_near_named(got.text_middle_point, shared.text_middle_point, "text middle");
      // The insertion point is compared in x and y only, so the test says nothing about its z.
      EXPECT_EQ(got.insertion_point.x, 5.5);
      EXPECT_EQ(got.insertion_point.y, 6.5);
      EXPECT_EQ((std::vector<double>{got.text_rotation, got.horizontal_direction, got.insertion_rotation,
                                     got.line_spacing_factor, got.measurement}),
                (std::vector<double>{0.125, 0.375, 0.625, 1.25, 12.5}));
      expect_near_named(got.insertion_scale, shared.insertion_scale, "insertion scale");
      EXPECT_EQ(got.attachment_point, 7);
      EXPECT_EQ(got.line_spacing_style, 2);
      // The three flags travel from AC1021 on.
      const bool flags_kept = target >= DwgVersion::AC1021;
      EXPECT_EQ(got.flag_73, flags_kept);
      EXPECT_FALSE(got.flip_arrow1);
      EXPECT_EQ(got.flip_arrow2, flags_kept);
      EXPECT_EQ(got.version, target >= DwgVersion::AC1024 ? 3 : 0);
      if (const auto* k = std::get_if<DimensionLinear>(&back.value)) {
        expect_near_named(k->first_point, l.first_point, "first point");
        expect_near_named(k->second_point, l.second_point, "second point");
        expect_near_named(k->dimension_line_point, l.dimension_line_point, "dimension line point");
        EXPECT_EQ(k->oblique_angle, 0.25);
        EXPECT_EQ(k->rotation, 0.5);
      }
      if (const auto* k = std::get_if<DimensionAligned>(&back.value)) {
        expect_near_named(k->first_point, a.first_point, "first point");
        expect_near_named(k->second_point, a.second_point, "second point");
        EXPECT_EQ(k->oblique_angle, 0.75);
      }
      if (const auto* k = std::get_if<DimensionRadius>(&back.value)) {
        EXPECT_EQ(k->leader_length, 1.5);
      }
      if (const auto* k = std::get_if<ArcDimension>(&back.value)) {
        const std::vector<Vector3> points = {k->arc_point, k->first_point, k->second_point, k->arc_center,
                                             k->leader_point1, k->leader_point2};
        EXPECT_EQ(points, (std::vector<Vector3>{d.arc_point, d.first_point, d.second_point, d.arc_center,
                                                d.leader_point1, d.leader_point2}));
        EXPECT_TRUE(k->is_partial);
        EXPECT_FALSE(k->has_leader);
        EXPECT_EQ(k->arc_start, 0.25);
        EXPECT_EQ(k->arc_end, 1.75);
      }
    }
  }
}

// The test does not set the origin. What comes back is the first vertex of the leader, or the zero
// point when it has no vertices at all; the second case also checks that an empty vertex list is
// written and read without a failure.
TEST(ObjectWriterLeaders, OriginAndBoxByRelease) {
  struct Case {
    DwgVersion target;
    std::vector<Vector3> vertices;
    Vector3 expected_origin;
    double expected_box_height;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, {{1, 2, 0}, {5, 6, 0}}, {1, 2, 0}, 4.0},
      {DwgVersion::AC1015, {}, {0, 0, 0}, 4.0},
      // From AC1024 the box size is not in the record: the default comes back.
      {DwgVersion::AC1024, {{1, 2, 0}, {5, 6, 0}}, {1, 2, 0}, new_leader().text_height},
  };
  for (const Case& c : cases) {
    Leader leader = new_leader();
    leader.vertices = c.vertices;
    // The box size is set on each leader, also for the target whose record has no place for it.
    // There the expected value is what new_leader() gives, taken from that function so that the
    // test follows a change of the default.
    leader.text_height = 4.0;
    leader.text_width = 7.0;
    leader.annotation_offset = Vector3{0.5, 0.25, 0};
    auto [document, handle] = document_with(CadEntity(leader));
    const Leader back = read_back_entity<Leader>(document, handle, c.target);
    expect_near_named(back.origin, c.expected_origin, "origin");
    ASSERT_EQ(back.vertices.size(), c.vertices.size());
    EXPECT_DOUBLE_EQ(back.text_height, c.expected_box_height);
    expect_near_named(back.annotation_offset, leader.annotation_offset, "end-point projection");
    EXPECT_EQ(vorn::ascii_uppercase(back.dimension_style), "STANDARD");
  }
}

// Bit value 8 of the arrowhead type exists only in R13/R14 records: there the
// flag goes out and comes back; from R2000 on it is neither written nor read.
TEST(ObjectWriterLeaders, ArrowheadTypeFlagOnlyInR13AndR14) {
  // The AC1014 case with the flag off is needed beside the ones with it on: a reader that reported
  // the flag as set for each old record would pass those. The AC1015 case checks that a flag set
  // in the source is dropped.
  const struct {
    DwgVersion target;
    bool flag;
    bool expected;
  } cases[] = {
      {DwgVersion::AC1012, true, true},
      {DwgVersion::AC1014, true, true},
      {DwgVersion::AC1014, false, false},
      {DwgVersion::AC1015, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.target) << " flag " << c.flag);
    Leader leader = new_leader();
    leader.vertices = {{0, 0, 0}, {3, 4, 0}};
    leader.arrowhead_type_flag = c.flag;
    // The R13/R14 flags written before and after the arrowhead type stay apart from it.
    leader.dwg_bytes[1] = 1;
    leader.dwg_bytes[4] = 1;
    auto [document, handle] = document_with(CadEntity(leader));
    const Leader back = read_back_entity<Leader>(document, handle, c.target);
    EXPECT_EQ(back.arrowhead_type_flag, c.expected);
    EXPECT_EQ(back.dwg_bytes[1], c.target <= DwgVersion::AC1014 ? 1 : 0);
    // Byte 4 is expected in each of the releases, also where byte 1 has no place. It lies after
    // the arrowhead type, so a bit too many or too few before it would be likely to show here.
    EXPECT_EQ(back.dwg_bytes[4], 1);
  }
}

// The five kept leader bits each go out at their own place: one set alone
// comes back alone (the second and third exist only in R13/R14 records).
TEST(ObjectWriterLeaders, EachKeptBitComesBackInItsPlace) {
  for (const DwgVersion target : {DwgVersion::AC1014, DwgVersion::AC1018}) {
    const bool r13 = target <= DwgVersion::AC1014;
    // Ten round trips, one per release and bit. Setting a single bit at a time reveals an exchange
    // of two bits, which a test with all five set could not see.
    for (int set = 0; set < 5; ++set) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(target) << " bit " << set);
      Leader leader = new_leader();
      leader.vertices = {{0, 0, 0}, {3, 4, 0}};
      leader.dwg_bytes[set] = 1;
      auto [document, handle] = document_with(CadEntity(leader));
      const Leader back = read_back_entity<Leader>(document, handle, target);
      for (int i = 0; i < 5; ++i) {
        // Positions 1 and 2 are lost from AC1015 on. With bit 1 set and the target AC1018, all
        // five are expected as 0; with bit 3 set, only position 3 is expected as 1. In the
        // comparison below `&&` binds tighter than the conditional operator, so the 1 is chosen
        // when both conditions hold.
        const bool kept = r13 || (i != 1 && i != 2);
        EXPECT_EQ(back.dwg_bytes[i], i == set && kept ? 1 : 0) << "bit " << i;
      }
    }
  }
}

// -- Hatches -------------------------------------------------------------------------

HatchBoundaryPath polyline_path(std::vector<HatchPolylineVertex> vertices) {
  HatchBoundaryPath path;
  // Flag 2 marks a path that is one polyline instead of a list of edges. The path therefore gets
  // exactly one PolylineEdge, and the `true` below closes it.
  path.flags = 2;
  path.edges.emplace_back(PolylineEdge{std::move(vertices), true});
  return path;
}

// A path without the polyline flag can hold only lines, arcs, ellipses and splines in its record,
// so a polyline found among its edges has to be broken up. The polyline here is open with four
// vertices, which gives three lines; with the arc behind it the path comes back with four edges,
// in the order in which they were added.
TEST(ObjectWriterHatches, PolylineEdgeOfAnEdgePathBecomesOneLinePerSegment) {
  Hatch hatch;
  HatchBoundaryPath edges;
  edges.flags = 1;
  edges.edges.emplace_back(PolylineEdge{{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, false});
  CircularArcEdge arc;
  arc.center = {2, 3};
  arc.radius = 2;
  arc.end_angle = 3.0;
  edges.edges.emplace_back(arc);
  hatch.boundary_paths.push_back(edges);
  auto [document, handle] = document_with(CadEntity(hatch));
  const Hatch back = read_back_entity<Hatch>(document, handle, DwgVersion::AC1015);
  ASSERT_EQ(back.boundary_paths.size(), 1u);
  const auto& read = back.boundary_paths[0].edges;
  ASSERT_EQ(read.size(), 4u);
  const Point2d ends[] = {{4, 0}, {4, 3}, {0, 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* line = std::get_if<LineEdge>(&read[i]);
    ASSERT_NE(line, nullptr) << i;
    EXPECT_DOUBLE_EQ(line->end.x, ends[i].x);
    EXPECT_DOUBLE_EQ(line->end.y, ends[i].y);
  }
  // The arc follows the three lines at index 3. Its presence there shows that the edge count in
  // the record was that of the written edges, four, and not that of the source, two.
  const auto* back_arc = std::get_if<CircularArcEdge>(&read[3]);
  ASSERT_NE(back_arc, nullptr);
  EXPECT_DOUBLE_EQ(back_arc->end_angle, 3.0);
}

// Covers the parts of a hatch record that depend on counts and flags: a filled and an empty
// polyline path, the boundary handles of one path but not the other, the pattern line with its
// dashes, the pixel size and the seed points.
TEST(ObjectWriterHatches, PathsPatternPixelSizeSeedsAndHandles) {
  Hatch hatch;
  hatch.solid_fill = false;
  hatch.pattern_name = "ANSI31";
  hatch.pattern_scale = 2.0;
  hatch.pattern_angle = 0.5;
  hatch.pattern_lines.push_back({0.785, {0, 0}, {-2.2, 2.2}, {3.0, -1.5}});
  hatch.boundary_paths.push_back(polyline_path({{0, 0, 0}, {4, 0, 0.5}, {4, 3, 0}}));
  HatchBoundaryPath empty;
  // Flags 2 | 4 make a derived polyline path that has no edges. The 4 also matters for the pixel
  // size set below, for which a DWG hatch record has a place only when some path carries that bit.
  empty.flags = 2 | 4;
  // The two handles name nothing that the test creates. They are carried as numbers, and the path
  // must return both in order.
  empty.boundary_handles = {0x2A, 0x2B};
  hatch.boundary_paths.push_back(empty);
  hatch.pixel_size = 0.125;
  hatch.seed_points = {{1, 1}, {2, 2}};
  auto [document, handle] = document_with(CadEntity(hatch));
  const Hatch back = read_back_entity<Hatch>(document, handle, DwgVersion::AC1015);
  EXPECT_EQ(back.pattern_name, "ANSI31");
  EXPECT_FALSE(back.solid_fill);
  EXPECT_DOUBLE_EQ(back.pattern_scale, 2.0);
  ASSERT_EQ(back.pattern_lines.size(), 1u);
  EXPECT_EQ(back.pattern_lines[0].dashes, hatch.pattern_lines[0].dashes);
  ASSERT_EQ(back.boundary_paths.size(), 2u);
  const auto* polyline = std::get_if<PolylineEdge>(&back.boundary_paths[0].edges.front());
  ASSERT_NE(polyline, nullptr);
  ASSERT_EQ(polyline->vertices.size(), 3u);
  EXPECT_DOUBLE_EQ(polyline->vertices[1].bulge, 0.5);
  EXPECT_TRUE(polyline->closed);
  // The path went out without an edge and returns with one PolylineEdge that has no vertices. Code
  // that handles hatches after reading can therefore meet a polyline edge that is empty.
  const auto* none = std::get_if<PolylineEdge>(&back.boundary_paths[1].edges.front());
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->vertices.empty());
  EXPECT_EQ(back.boundary_paths[1].boundary_handles, (std::vector<std::uint64_t>{0x2A, 0x2B}));
  EXPECT_TRUE(back.boundary_paths[0].boundary_handles.empty());
  EXPECT_DOUBLE_EQ(back.pixel_size, 0.125);
  ASSERT_EQ(back.seed_points.size(), 2u);
  EXPECT_DOUBLE_EQ(back.seed_points[1].y, 2.0);
}

// Elliptic and spline edges keep every field; fit points and tangents exist
// only in the releases whose hatch records carry them.
TEST(ObjectWriterHatches, EllipseAndSplineEdgesComeBack) {
  Hatch hatch;
  HatchBoundaryPath edges;
  edges.flags = 1;
  EllipticArcEdge ellipse;
  ellipse.center = {5, 6};
  ellipse.major_axis_end = {3, 1};
  ellipse.minor_ratio = 0.25;
  ellipse.start_angle = 0.5;
  ellipse.end_angle = 2.5;
  ellipse.counter_clockwise = false;
  edges.edges.emplace_back(ellipse);
  SplineEdge spline;
  spline.degree = 2;
  spline.rational = true;
  // The lengths fit together: three control points and degree 2 need 3 + 2 + 1 = 6 knots. The
  // third number of each control point is its weight, and the three weights differ so that a lost
  // or shifted one is noticed.
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.control_points = {{0, 0, 1}, {1, 2, 0.5}, {3, 0, 2}};
  spline.fit_points = {{0, 0}, {3, 0}};
  spline.start_tangent = {1, 1};
  spline.end_tangent = {1, -1};
  edges.edges.emplace_back(spline);
  hatch.boundary_paths.push_back(edges);
  auto [document, handle] = document_with(CadEntity(hatch));
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const Hatch back = read_back_entity<Hatch>(document, handle, target);
    ASSERT_EQ(back.boundary_paths.size(), 1u);
    const auto& read = back.boundary_paths[0].edges;
    ASSERT_EQ(read.size(), 2u);
    const auto* e = std::get_if<EllipticArcEdge>(&read[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((std::vector<double>{e->center.x, e->center.y, e->major_axis_end.x, e->major_axis_end.y, e->minor_ratio,
                                   e->start_angle, e->end_angle}),
              (std::vector<double>{5, 6, 3, 1, 0.25, 0.5, 2.5}));
    EXPECT_FALSE(e->counter_clockwise);
    const auto* sp = std::get_if<SplineEdge>(&read[1]);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->degree, 2);
    EXPECT_TRUE(sp->rational);
    EXPECT_FALSE(sp->periodic);
    EXPECT_EQ(sp->knots, spline.knots);
    // Flattens the control points into x, y, weight triples, nine numbers in all, so that one
    // comparison covers both the order of the points and that of their fields.
    std::vector<double> points;
    for (const HatchSplineControlPoint& p : sp->control_points) points.insert(points.end(), {p.x, p.y, p.weight});
    EXPECT_EQ(points, (std::vector<double>{0, 0, 1, 1, 2, 0.5, 3, 0, 2}));
    if (target == DwgVersion::AC1015) {
      EXPECT_TRUE(sp->fit_points.empty());
    } else {
      ASSERT_EQ(sp->fit_points.size(), 2u);
      EXPECT_DOUBLE_EQ(sp->fit_points[1].x, 3.0);
      EXPECT_DOUBLE_EQ(sp->start_tangent.y, 1.0);
      EXPECT_DOUBLE_EQ(sp->end_tangent.y, -1.0);
    }
  }
}

// The gradient block (from AC1018 on) and the pattern fields of a hatch, each
// value distinct from its neighbours; before AC1018 no gradient travels.
TEST(ObjectWriterHatches, GradientAndPatternFieldsComeBackDistinct) {
  Hatch hatch;
  // Pattern angle, scale, doubling and lines belong to a hatch that is not solid. A solid one has
  // no place for them in its record, and the checks below would find defaults.
  hatch.solid_fill = false;
  hatch.pattern_name = "ANSI31";
  hatch.pattern_angle = 0.5;
  hatch.pattern_scale = 2.0;
  hatch.pattern_double = true;
  hatch.pattern_type = 2;
  hatch.hatch_style = 1;
  hatch.elevation = 3.25;
  // The offset is -2.2 and 2.4, not twice the same size, so that an exchange of its two parts
  // cannot be hidden by a sign. The base point has two different values for the same reason.
  hatch.pattern_lines.push_back({0.785, {0.125, 0.25}, {-2.2, 2.4}, {3.0, -1.5}});
  hatch.boundary_paths.push_back(polyline_path({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}));
  hatch.is_gradient = true;
  // Larger than 65,535, so a field of 16 bits would return 4471 instead.
  hatch.gradient_reserved = 70007;
  hatch.gradient_angle = 0.375;
  hatch.gradient_shift = 0.625;
  hatch.single_color_gradient = true;
  hatch.gradient_tint = 0.875;
  hatch.gradient_name = "CYLINDER";
  GradientColor first;
  first.value = 0.25;
  first.color = CadColor::index(5);
  GradientColor second;
  second.value = 0.75;
  second.color = CadColor::rgb(10, 20, 30);
  hatch.gradient_colors = {first, second};
  auto [document, handle] = document_with(CadEntity(hatch));
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const Hatch back = read_back_entity<Hatch>(document, handle, target);
    EXPECT_EQ((std::vector<double>{back.pattern_angle, back.pattern_scale, back.elevation}),
              (std::vector<double>{0.5, 2.0, 3.25}));
    EXPECT_TRUE(back.pattern_double);
    EXPECT_EQ(back.pattern_type, 2);
    EXPECT_EQ(back.hatch_style, 1);
    ASSERT_EQ(back.pattern_lines.size(), 1u);
    const HatchPatternLine& line = back.pattern_lines[0];
    EXPECT_EQ((std::vector<double>{line.angle, line.base_point.x, line.base_point.y, line.offset.x, line.offset.y}),
              (std::vector<double>{0.785, 0.125, 0.25, -2.2, 2.4}));
    // The pattern fields are checked before this point because they hold for each of the three
    // targets. For AC1015 the gradient has to be gone entirely, and the `continue` skips the
    // checks that expect it.
    if (target == DwgVersion::AC1015) {
      EXPECT_FALSE(back.is_gradient);
      EXPECT_TRUE(back.gradient_colors.empty());
      continue;
    }
    EXPECT_TRUE(back.is_gradient);
    EXPECT_EQ(back.gradient_reserved, 70007u);
    EXPECT_EQ((std::vector<double>{back.gradient_angle, back.gradient_shift, back.gradient_tint}),
              (std::vector<double>{0.375, 0.625, 0.875}));
    EXPECT_TRUE(back.single_color_gradient);
    EXPECT_EQ(back.gradient_name, "CYLINDER");
    ASSERT_EQ(back.gradient_colors.size(), 2u);
    EXPECT_EQ(back.gradient_colors[0].value, 0.25);
    EXPECT_EQ(back.gradient_colors[0].color, CadColor::index(5));
    EXPECT_EQ(back.gradient_colors[1].value, 0.75);
    EXPECT_EQ(back.gradient_colors[1].color, CadColor::rgb(10, 20, 30));
  }
}

// A hatch moved after it was read holds its new pattern origin in the parsed
// "ACAD" extended data while the bytes kept from the file still hold the old
// one: the "ACAD" data is encoded afresh, so the moved origin is written. The
// kept bytes of another application have no parsed record and go out as read.
TEST(ObjectWriterHatches, AMovedOriginIsWrittenOverTheStaleAcadBytes) {
  // Builds one item of raw extended data, 25 bytes long: a code byte and three doubles of eight
  // bytes. The code byte is the group code less 1000, so 1010 becomes 10, or 0x0A. The doubles are
  // copied in the byte order of the machine, which matches the file format on a little-endian one.
  const auto point_bytes = [](double x, double y) {
    std::vector<std::uint8_t> bytes = {0x0A};  // a 1010 point: three raw doubles
    for (const double v : {x, y, 0.0}) {
      std::uint8_t raw[8];
      std::memcpy(raw, &v, 8);
      bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
  };
  Hatch hatch;
  hatch.solid_fill = true;
  hatch.pattern_name = "SOLID";
  hatch.boundary_paths.push_back(polyline_path({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}));
  ASSERT_TRUE(set_hatch_origin_xdata(hatch, 5, 6));
  auto [document, handle] = document_with(CadEntity(hatch));
  // The raw blocks are filed under the handle of the application, not its name, so the record for
  // "ACAD" must exist before its handle can be taken on the next line.
  ASSERT_NE(document.app_ids.get("ACAD"), nullptr);
  const std::uint64_t acad_handle = document.app_ids.get("ACAD")->handle;
  AppIdRecord other;
  other.name = "VORN_APP";
  // The handle comes from the document's own counter, which keeps it from colliding with a record
  // already there. It is copied out before `other` is moved into the table and may no longer be
  // read.
  other.handle = document.take_handle();
  const std::uint64_t other_handle = other.handle;
  ASSERT_TRUE(document.app_ids.add(std::move(other)).ok());
  // The raw bytes are added once the hatch is in the document. At that point the parsed data says
  // (5, 6) and the kept bytes say (1, 2), which is the state after a move that this test is about.
  ExtendedData& xdata = document.entity_mut(handle)->common_mut().extended_data;
  xdata.raw_blocks.push_back({acad_handle, point_bytes(1, 2)});
  // The code byte 0x46 is 70, standing for 1070, and the two bytes after it are a 16-bit 7 with
  // the low byte first. The check below expects the same item in parsed form as int16(7).
  xdata.raw_blocks.push_back({other_handle, {0x46, 0x07, 0x00}});  // a 1070 item of 7
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(target));
    const Hatch back = read_back_entity<Hatch>(document, handle, target);
    EXPECT_EQ(hatch_origin_from_xdata(back), (Point2d{5, 6}));
    const ExtendedDataRecord* kept = back.common.extended_data.find_app("VORN_APP");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->items, (std::vector<ExtendedDataItem>{ExtendedDataItem::int16(7)}));
  }
}

// Two boundary paths go in and one comes out: the path made of a line edge has no form in an
// MPOLYGON record and is left out. The degenerate path travels in a list of its own and must not
// be mixed with the boundary paths.
TEST(ObjectWriterHatches, MpolygonWritesOnlyItsPolylinePaths) {
  Hatch hatch;
  hatch.is_mpolygon = true;
  hatch.boundary_paths.push_back(polyline_path({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}));
  HatchBoundaryPath edges;
  edges.edges.emplace_back(LineEdge{{0, 0}, {1, 1}});
  hatch.boundary_paths.push_back(edges);
  hatch.degenerate_paths.push_back(polyline_path({{9, 9, 0}, {8, 8, 0}}));
  hatch.fill_color = CadColor::index(3);
  hatch.x_direction = {1.0, 0.0};
  auto [document, handle] = document_with(CadEntity(hatch));
  // An MPOLYGON has no fixed type code, so its class has to be in the document for the record to
  // be written and recognised.
  add_entity_class(document, "MPOLYGON", "AcDbMPolygon");
  const Hatch back = read_back_entity<Hatch>(document, handle, DwgVersion::AC1015);
  EXPECT_TRUE(back.is_mpolygon);
  ASSERT_EQ(back.boundary_paths.size(), 1u);
  ASSERT_EQ(back.degenerate_paths.size(), 1u);
  EXPECT_EQ(back.fill_color, CadColor::index(3));
  EXPECT_DOUBLE_EQ(back.x_direction.x, 1.0);
}

// -- Viewports -----------------------------------------------------------------------

TEST(ObjectWriterViewports, StatusBitsGridMajorAndFrozenLayersByRelease) {
  struct Case {
    DwgVersion target;
    bool high_bits_kept;
    std::int16_t grid_major;
  };
  // The grid bits 18 to 21 come back in every release: AC1015 and AC1018
  // drawings hold them as well.
  const Case cases[] = {{DwgVersion::AC1015, true, 5}, {DwgVersion::AC1018, true, 5}, {DwgVersion::AC1021, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    Viewport viewport = Viewport::new_default();
    viewport.center = Vector3{100, 80, 0};
    viewport.width = 120;
    viewport.height = 60;
    viewport.view_center = Vector3{5, 6, 0};
    viewport.view_height = 33;
    // Bits 19 and 21 are set while 18 and 20 stay clear. Were the upper bits shifted by one place,
    // a clear bit would come back set and one of the four checks below would fail.
    viewport.status_flags[9] = true;
    viewport.status_flags[19] = true;
    viewport.status_flags[21] = true;
    // Zero is sent on purpose and 5 is expected back: a grid without a major line interval is
    // given the usual one on the way. The value is compared only from AC1021 on.
    viewport.grid_major = 0;
    viewport.shade_plot_mode = 2;
    auto [document, handle] = document_with(CadEntity(viewport));
    // The frozen layers are references to real layer records, so the handle can be fetched only
    // once the document exists. The viewport is then changed in place, because the copy held by
    // the test is no longer the one that gets written.
    const std::uint64_t layer = document.layers.get("0")->handle;
    document.entity_mut(handle)->get_if<Viewport>()->frozen_layers = {layer};
    const Viewport back = read_back_entity<Viewport>(document, handle, c.target);
    expect_near_named(back.center, viewport.center, "centre");
    EXPECT_DOUBLE_EQ(back.width, 120);
    EXPECT_DOUBLE_EQ(back.view_center.y, 6);
    EXPECT_DOUBLE_EQ(back.view_height, 33);
    EXPECT_TRUE(back.status_flags[9]);
    EXPECT_EQ(back.status_flags[19], c.high_bits_kept);
    EXPECT_EQ(back.status_flags[21], c.high_bits_kept);
    EXPECT_FALSE(back.status_flags[18]);
    EXPECT_FALSE(back.status_flags[20]);
    EXPECT_EQ(back.frozen_layers, (std::vector<std::uint64_t>{layer}));
    if (c.target >= DwgVersion::AC1021) {
      EXPECT_EQ(back.grid_major, c.grid_major);
    }
    if (c.target >= DwgVersion::AC1018) {
      EXPECT_EQ(back.shade_plot_mode, 2);
    }
  }
}

// The frozen layers are the first references after the common entity data:
// hard pointers (5) in AC1015, soft pointers (4) from AC1018. The reader takes
// either code, so only the written record shows it.
TEST(ObjectWriterViewports, FrozenLayerReferenceCodeByRelease) {
  const struct {
    DwgVersion target;
    std::uint8_t code;
  } cases[] = {{DwgVersion::AC1015, 5}, {DwgVersion::AC1018, 4}, {DwgVersion::AC1032, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    auto [document, handle] = document_with(CadEntity(Viewport::new_default()));
    const std::uint64_t layer = document.layers.get("0")->handle;
    document.entity_mut(handle)->get_if<Viewport>()->frozen_layers = {layer};
    const ReadBack back = write_and_read_back(document, c.target);
    // Reads the written bytes a second time at a lower level. An empty class map is enough, as a
    // VIEWPORT has a fixed type code and no other record is touched.
    auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), c.target, DwgClassMap{});
    ASSERT_TRUE(reader.ok());
    std::optional<std::uint32_t> offset;
    // The output lists handle and offset pairs, so the record's offset is searched for by handle.
    // The ASSERT below is needed before the optional is dereferenced.
    for (const auto& [written, at] : back.output.handle_offsets) {
      if (written == handle) offset = at;
    }
    ASSERT_TRUE(offset.has_value());
    auto framed = read_object_record_at(reader.value(), *offset);
    ASSERT_TRUE(framed.ok());
    // A reference into `framed`, which must outlive it. The common entity data has to be read from
    // it first, since that moves the handle source past the common references; without that step
    // the next handle would be one of those instead of the frozen layer.
    MergedReader& record = framed.value().reader;
    (void)read_entity_common_data(reader.value(), record, framed.value().type_code);
    std::uint8_t code = 0;
    // The viewport's own handle is passed as the base for references stored as offsets from it.
    // Codes 4 and 5 hold the target itself, so the result is the layer's handle, and the code
    // comes out through the last argument.
    EXPECT_EQ(MergedReader::read_handle_in(record.handle_source(), handle, code), layer);
    EXPECT_EQ(code, c.code);
  }
}

// From AC1021 on the background, visual-style, shade-plot and sun handles
// follow the UCS handles in that order, each one absent when zero.
TEST(ObjectWriterViewports, LateHandlesComeBackInTheirPlaces) {
  Viewport viewport = Viewport::new_default();
  auto [document, handle] = document_with(CadEntity(viewport));
  // Points at the entity inside the document and is read again after the round trip. That works
  // because writing takes the document as const and copies it, so the entity stays where it is.
  Viewport* stored = document.entity_mut(handle)->get_if<Viewport>();
  // The handles are borrowed from a layer, a dictionary and a block. What they refer to does not
  // matter here; they are three different handles that exist in a new document, so one that lands
  // in the wrong field is recognised.
  stored->background_handle = document.layers.get("0")->handle;
  stored->visual_style_handle = document.header.named_objects_dictionary_handle;
  stored->sun_handle = document.header.model_space_block_handle;
  const Viewport back = read_back_entity<Viewport>(document, handle, DwgVersion::AC1021);
  EXPECT_EQ(back.background_handle, stored->background_handle);
  EXPECT_EQ(back.visual_style_handle, stored->visual_style_handle);
  // The handle that was not set comes back as absent, and the sun handle after it still returns
  // its own value. A writer that left out the unset handle without keeping its place would move
  // the sun handle up into this field.
  EXPECT_EQ(back.shade_plot_handle, std::nullopt);
  EXPECT_EQ(back.sun_handle, stored->sun_handle);
}

// From AC1021 on the lighting settings come back in their places: default
// lighting, its type, brightness, contrast and the ambient colour.
TEST(ObjectWriterViewports, LightingSettingsComeBack) {
  for (DwgVersion target : {DwgVersion::AC1021, DwgVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(target));
    Viewport viewport = Viewport::new_default();
    viewport.default_lighting = false;
    viewport.default_lighting_type = 2;
    // Brightness and contrast are different values that doubles hold exactly, so neither can pass
    // for the other.
    viewport.brightness = 0.25;
    viewport.contrast = 0.75;
    viewport.ambient_color = CadColor::index(5);
    auto [document, handle] = document_with(CadEntity(viewport));
    const Viewport back = read_back_entity<Viewport>(document, handle, target);
    EXPECT_FALSE(back.default_lighting);
    EXPECT_EQ(back.default_lighting_type, 2);
    EXPECT_DOUBLE_EQ(back.brightness, 0.25);
    EXPECT_DOUBLE_EQ(back.contrast, 0.75);
    EXPECT_EQ(back.ambient_color, CadColor::index(5));
  }
}

// The view fields of a viewport record, each distinct from its neighbours and
// from its default: a field written from its neighbour shows.
TEST(ObjectWriterViewports, ViewFieldsComeBackDistinct) {
  Viewport viewport = Viewport::new_default();
  viewport.view_target = {1.5, 2.5, 3.5};
  viewport.view_direction = {0.0, 0.6, 0.8};
  viewport.twist_angle = 0.25;
  viewport.view_height = 33.5;
  viewport.lens_length = 42.5;
  viewport.front_clip = 4.5;
  viewport.back_clip = -5.5;
  viewport.snap_angle = 0.75;
  // The view centre and the snap and grid values are given with z at 0, and the check below takes
  // only x and y from them. Nothing is claimed about a third component.
  viewport.view_center = {6.5, 7.5, 0.0};
  viewport.snap_base = {8.25, 9.25, 0.0};
  viewport.snap_spacing = {1.25, 2.25, 0.0};
  viewport.grid_spacing = {3.25, 4.25, 0.0};
  // Too large for a single byte, so a narrower field would return a different number.
  viewport.circle_zoom = 1500;
  viewport.ucs_per_viewport = true;
  viewport.ucs_origin = {10.5, 11.5, 12.5};
  // The two axes are the usual ones turned by a quarter about z. They have length 1 and are
  // perpendicular to each other, which a coordinate system needs, and neither equals an axis that
  // is not turned.
  viewport.ucs_x_axis = {0.0, 1.0, 0.0};
  viewport.ucs_y_axis = {-1.0, 0.0, 0.0};
  viewport.elevation = 13.75;
  viewport.ucs_orthographic_type = 4;
  auto [document, handle] = document_with(CadEntity(viewport));
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const Viewport back = read_back_entity<Viewport>(document, handle, target);
    EXPECT_EQ((std::vector<double>{back.twist_angle, back.view_height, back.lens_length, back.front_clip,
                                   back.back_clip, back.snap_angle, back.elevation}),
              (std::vector<double>{0.25, 33.5, 42.5, 4.5, -5.5, 0.75, 13.75}));
    EXPECT_EQ((std::vector<Vector3>{back.view_target, back.view_direction, back.ucs_origin, back.ucs_x_axis,
                                    back.ucs_y_axis}),
              (std::vector<Vector3>{viewport.view_target, viewport.view_direction, viewport.ucs_origin,
                                    viewport.ucs_x_axis, viewport.ucs_y_axis}));
    EXPECT_EQ((std::vector<double>{back.view_center.x, back.view_center.y, back.snap_base.x, back.snap_base.y,
                                   back.snap_spacing.x, back.snap_spacing.y, back.grid_spacing.x,
                                   back.grid_spacing.y}),
              (std::vector<double>{6.5, 7.5, 8.25, 9.25, 1.25, 2.25, 3.25, 4.25}));
    EXPECT_EQ(back.circle_zoom, 1500);
    EXPECT_TRUE(back.ucs_per_viewport);
    EXPECT_EQ(back.ucs_orthographic_type, 4);
  }
}

// The frame of an image and the placement of an underlay, each field distinct
// from its neighbours and from its default.
TEST(ObjectWriterPictures, FrameAndPlacementFieldsComeBackDistinct) {
  RasterImage image;
  // Does not fit in 16 bits: cut to that width it would come back as 4465.
  image.class_version = 70001;
  image.insertion_point = {1.5, 2.5, 3.5};
  image.u_vector = {0.5, 0.0, 0.0};
  image.v_vector = {0.0, 0.25, 0.0};
  image.width = 640.0;
  image.height = 480.0;
  image.display_flags = 11;
  image.clipping = false;
  image.brightness = 60;
  image.contrast = 70;
  image.fade = 20;
  // Type 2 is a polygon clip, for which three vertices are valid. Type 1 is a rectangle given by
  // two corners, and ShortRectangularClipTakesEachKindsDefaultCorners covers it.
  image.clip_boundary_type = 2;
  image.clip_boundary = {{0, 0}, {4, 0}, {4, 3}};
  // Kind 0 is matched further down by the PDFUNDERLAY class. The two have to agree, because the
  // class that an underlay record belongs to depends on its kind.
  Underlay underlay = Underlay::default_of_kind(0);
  underlay.normal = {0.0, 0.6, 0.8};
  underlay.insertion_point = {4.5, 5.5, 6.5};
  underlay.rotation = 0.25;
  underlay.scale_x = 1.5;
  underlay.scale_y = 2.5;
  underlay.scale_z = 3.5;
  underlay.contrast = 80;
  underlay.fade = 30;
  underlay.clip_boundary = {{1, 1}, {2, 2}, {3, 1}};
  for (const DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    {
      auto [document, handle] = document_with(CadEntity(image));
      // An image is a class record, and the class must be in the document before it is written.
      // The two blocks in this loop each build their own document, so the image and the underlay
      // do not share a class list.
      add_entity_class(document, "IMAGE", "AcDbRasterImage");
      const RasterImage back = read_back_entity<RasterImage>(document, handle, target);
      EXPECT_EQ(back.class_version, 70001);
      EXPECT_EQ((std::vector<Vector3>{back.insertion_point, back.u_vector, back.v_vector}),
                (std::vector<Vector3>{image.insertion_point, image.u_vector, image.v_vector}));
      EXPECT_EQ((std::vector<double>{back.width, back.height}), (std::vector<double>{640.0, 480.0}));
      EXPECT_EQ(back.display_flags, 11);
      EXPECT_FALSE(back.clipping);
      EXPECT_EQ((std::vector<int>{back.brightness, back.contrast, back.fade}), (std::vector<int>{60, 70, 20}));
      EXPECT_EQ(back.clip_boundary.size(), 3u);
    }
    {
      auto [document, handle] = document_with(CadEntity(underlay));
      add_entity_class(document, "PDFUNDERLAY", "AcDbPdfReference");
      const Underlay back = read_back_entity<Underlay>(document, handle, target);
      EXPECT_EQ((std::vector<Vector3>{back.normal, back.insertion_point}),
                (std::vector<Vector3>{underlay.normal, underlay.insertion_point}));
      EXPECT_EQ((std::vector<double>{back.rotation, back.scale_x, back.scale_y, back.scale_z}),
                (std::vector<double>{0.25, 1.5, 2.5, 3.5}));
      EXPECT_EQ((std::vector<int>{back.contrast, back.fade}), (std::vector<int>{80, 30}));
      EXPECT_EQ(back.clip_boundary.size(), 3u);
    }
  }
}

// -- Images and wipeouts ------------------------------------------------------------

// A rectangular clip with fewer than two vertices: a wipeout is written with
// its default unit square, the one vertex (if any) as its first corner; an
// image with the zero rectangle.
TEST(ObjectWriterPictures, ShortRectangularClipTakesEachKindsDefaultCorners) {
  struct Case {
    bool wipeout;
    std::vector<Point2d> clip;
    Point2d first;
    Point2d second;
  };
  // A single vertex is treated differently by the two kinds. A wipeout keeps (2, 3) as its first
  // corner and adds the default second one, while an image drops the vertex and writes two zero
  // corners.
  const Case cases[] = {
      {true, {}, {-0.5, -0.5}, {0.5, 0.5}},
      {true, {{2.0, 3.0}}, {2.0, 3.0}, {0.5, 0.5}},
      {false, {}, {0.0, 0.0}, {0.0, 0.0}},
      {false, {{2.0, 3.0}}, {0.0, 0.0}, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.wipeout ? "wipeout" : "image") << " with " << c.clip.size() << " vertices");
    std::vector<Point2d> back;
    if (c.wipeout) {
      Wipeout wipeout;
      wipeout.clip_boundary_type = 1;
      wipeout.clip_boundary = c.clip;
      auto [document, handle] = document_with(CadEntity(wipeout));
      add_entity_class(document, "WIPEOUT", "AcDbWipeout");
      back = read_back_entity<Wipeout>(document, handle, DwgVersion::AC1018).clip_boundary;
    } else {
      RasterImage image;
      image.clip_boundary_type = 1;
      image.clip_boundary = c.clip;
      auto [document, handle] = document_with(CadEntity(image));
      add_entity_class(document, "IMAGE", "AcDbRasterImage");
      back = read_back_entity<RasterImage>(document, handle, DwgVersion::AC1018).clip_boundary;
    }
    // A rectangular clip returns with exactly two corners however few went in. The ASSERT is fatal
    // because both elements are read below.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_DOUBLE_EQ(back[0].x, c.first.x);
    EXPECT_DOUBLE_EQ(back[0].y, c.first.y);
    EXPECT_DOUBLE_EQ(back[1].x, c.second.x);
    EXPECT_DOUBLE_EQ(back[1].y, c.second.y);
  }
}

// -- Multileaders --------------------------------------------------------------------

TEST(ObjectWriterMultiLeaders, RootsLinesBreaksAndTextComeBack) {
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    MultiLeader leader = new_multileader();
    MultiLeaderRoot root;
    // The root's own fields, each distinct: the last leader point and the
    // dogleg vector are written one after the other.
    root.connection_point = Vector3{4, 4, 0};
    root.dogleg_direction = Vector3{0, -1, 0};
    root.has_last_line_point = true;
    root.has_dogleg_vector = false;
    root.breaks = {{{3, 3, 0}, {3.5, 3.25, 0}}};
    root.branch_index = 6;
    root.dogleg_length = 0.5;
    MultiLeaderLine line;
    line.vertices = {{0, 0, 0}, {2, 3, 0}};
    line.breaks = {{{0.5, 0.5, 0}, {0.7, 0.7, 0}}, {{1, 1, 0}, {1.2, 1.2, 0}}};
    // The source gives the segment as one number for the whole line. After reading, the same fact
    // is found in break_groups as pairs of segment and break count, here {3, 2} for the two breaks
    // set above.
    line.break_segment = 3;
    root.lines.push_back(line);
    leader.context.roots.push_back(root);
    leader.context.has_text = true;
    leader.context.text = "Note";
    leader.context.text_location = Vector3{5, 4, 0};
    // The leader's scale factor travels apart from the context's scale.
    leader.scale_factor = 2.5;
    leader.context.content_scale = 0.75;
    // The context's text frame and sizes, each distinct from its neighbours.
    leader.context.text_rotation = 0.125;
    leader.context.text_width = 7.5;
    leader.context.text_defined_height = 3.25;
    leader.context.line_spacing_factor = 1.375;
    leader.context.text_height = 0.625;
    leader.context.arrowhead_size = 0.875;
    leader.context.landing_gap = 0.3125;
    // The leader's own sizes and block placement, distinct from the context's.
    leader.dogleg_length = 0.4375;
    leader.arrowhead_size = 0.5625;
    leader.block_scale = Vector3{1.5, 2.5, 3.5};
    leader.block_rotation = 0.6875;
    // Block attributes, each field distinct, more than one byte's worth so
    // that the count needs its full width; then the fields after them.
    for (int i = 0; i < 300; ++i) {
      MultiLeaderBlockAttribute attribute;
      attribute.attdef_handle = 0x1000 + i;
      attribute.index = static_cast<std::int16_t>(i + 2);
      attribute.width = 1.25 + i;
      attribute.text = "A" + std::to_string(i);
      leader.block_attributes.push_back(attribute);
    }
    // This field follows the attributes in the record. If an attribute took one field too many or
    // too few, the error would add up over 300 of them, and this value is among the first that
    // would be read from the wrong place.
    leader.text_direction_negative = true;
    auto [document, handle] = document_with(CadEntity(leader));
    add_entity_class(document, "MULTILEADER", "AcDbMLeader");
    const MultiLeader back = read_back_entity<MultiLeader>(document, handle, target);
    // Fatal, because the loop indexes the list up to 300.
    ASSERT_EQ(back.block_attributes.size(), 300u);
    for (std::size_t i = 0; i < 300; ++i) {
      const MultiLeaderBlockAttribute& want = leader.block_attributes[i];
      const MultiLeaderBlockAttribute& got = back.block_attributes[i];
      EXPECT_EQ(got.attdef_handle, want.attdef_handle) << i;
      EXPECT_EQ(got.index, want.index) << i;
      EXPECT_DOUBLE_EQ(got.width, want.width) << i;
      EXPECT_EQ(got.text, want.text) << i;
    }
    EXPECT_TRUE(back.text_direction_negative);
    ASSERT_EQ(back.context.roots.size(), 1u);
    ASSERT_EQ(back.context.roots[0].lines.size(), 1u);
    const MultiLeaderLine& read = back.context.roots[0].lines[0];
    ASSERT_EQ(read.vertices.size(), 2u);
    expect_near_named(read.vertices[1], Vector3{2, 3, 0}, "vertex");
    using Group = std::pair<std::int32_t, std::uint32_t>;
    EXPECT_EQ(read.break_groups, (std::vector<Group>{{3, 2}}));
    ASSERT_EQ(read.breaks.size(), 2u);
    expect_near_named(read.breaks[1].end, Vector3{1.2, 1.2, 0}, "break end");
    EXPECT_EQ(back.context.text, "Note");
    expect_near_named(back.context.text_location, leader.context.text_location, "text location");
    EXPECT_DOUBLE_EQ(back.context.roots[0].dogleg_length, 0.5);
    const MultiLeaderRoot& root_back = back.context.roots[0];
    expect_near_named(root_back.connection_point, Vector3{4, 4, 0}, "last leader point");
    expect_near_named(root_back.dogleg_direction, Vector3{0, -1, 0}, "dogleg vector");
    EXPECT_TRUE(root_back.has_last_line_point);
    EXPECT_FALSE(root_back.has_dogleg_vector);
    ASSERT_EQ(root_back.breaks.size(), 1u);
    expect_near_named(root_back.breaks[0].start, Vector3{3, 3, 0}, "root break start");
    expect_near_named(root_back.breaks[0].end, Vector3{3.5, 3.25, 0}, "root break end");
    EXPECT_EQ(root_back.branch_index, 6);
    EXPECT_DOUBLE_EQ(back.scale_factor, 2.5);
    EXPECT_DOUBLE_EQ(back.context.content_scale, 0.75);
    const MultiLeaderContext& c = back.context;
    EXPECT_EQ((std::vector<double>{c.text_rotation, c.text_width, c.text_defined_height, c.line_spacing_factor,
                                   c.text_height, c.arrowhead_size, c.landing_gap}),
              (std::vector<double>{0.125, 7.5, 3.25, 1.375, 0.625, 0.875, 0.3125}));
    EXPECT_EQ((std::vector<double>{back.dogleg_length, back.arrowhead_size, back.block_rotation}),
              (std::vector<double>{0.4375, 0.5625, 0.6875}));
    expect_near_named(back.block_scale, leader.block_scale, "block scale");
  }
}

// The yes/no fields of the text content, one at a time: each comes back in its
// own place, with the column and background numbers around them.
TEST(ObjectWriterMultiLeaders, TextContentFlagsAndColumnsComeBackInTheirOwnPlaces) {
  using Flag = bool MultiLeaderContext::*;
  // A table of member pointers lets the loops below clear, set and compare the flags without
  // naming them one by one. A new flag needs only an entry here.
  const std::pair<const char*, Flag> flags[] = {
      {"background colour on", &MultiLeaderContext::background_color_on},
      {"background fill on", &MultiLeaderContext::background_fill_on},
      {"column auto height", &MultiLeaderContext::column_auto_height},
      {"column flow reversed", &MultiLeaderContext::column_flow_reversed},
      {"word break", &MultiLeaderContext::word_break},
  };
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    // Each flag gets its own document for each target, ten round trips in all. With one flag set
    // at a time, a value that lands in a neighbour's place shows both where it is absent and where
    // it turned up.
    for (const auto& [name, set] : flags) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(target) << " " << name);
      MultiLeader leader = new_multileader();
      leader.context.has_text = true;
      leader.context.text = "Columns";
      leader.context.line_spacing_style = 2;
      leader.context.text_attachment = 3;
      leader.context.flow_direction = 5;
      leader.context.background_scale = 1.25;
      leader.context.background_transparency = 7;
      leader.context.column_type = 2;
      leader.context.column_width = 4.5;
      leader.context.column_gutter = 0.75;
      leader.context.column_sizes = {2.5, 3.5};
      // A new multileader breaks words; every flag starts off here.
      for (const auto& [other, field] : flags) leader.context.*field = false;
      // Has to come after the loop that clears the flags, or the chosen one would be switched off
      // again.
      leader.context.*set = true;
      auto [document, handle] = document_with(CadEntity(leader));
      add_entity_class(document, "MULTILEADER", "AcDbMLeader");
      const MultiLeader back = read_back_entity<MultiLeader>(document, handle, target);
      const MultiLeaderContext& c = back.context;
      // Compares member pointers: `field == set` is true for the flag that was switched on and
      // false for the other four, so this line expects exactly one flag to be set. The name in the
      // message says which flag was wrong, while the trace says which one was set.
      for (const auto& [other, field] : flags) EXPECT_EQ(c.*field, field == set) << other;
      EXPECT_EQ((std::vector<int>{c.line_spacing_style, c.text_attachment, c.flow_direction, c.column_type}),
                (std::vector<int>{2, 3, 5, 2}));
      EXPECT_EQ(c.background_transparency, 7);
      EXPECT_EQ((std::vector<double>{c.background_scale, c.column_width, c.column_gutter}),
                (std::vector<double>{1.25, 4.5, 0.75}));
      EXPECT_EQ(c.column_sizes, (std::vector<double>{2.5, 3.5}));
    }
  }
}

// The three colours of a multileader (leader line, text, block content) each
// come back to their own field, in a release without and with true colours.
TEST(ObjectWriterMultiLeaders, LineTextAndBlockColoursComeBackToTheirOwnFields) {
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    MultiLeader leader = new_multileader();
    // Three different colours, so a colour written to the field of another part is recognised by
    // its index.
    leader.leader_line_color = CadColor::index(1);
    leader.text_color = CadColor::index(5);
    leader.block_color = CadColor::index(6);
    auto [document, handle] = document_with(CadEntity(leader));
    add_entity_class(document, "MULTILEADER", "AcDbMLeader");
    const MultiLeader back = read_back_entity<MultiLeader>(document, handle, target);
    EXPECT_EQ(back.leader_line_color, CadColor::index(1));
    EXPECT_EQ(back.text_color, CadColor::index(5));
    EXPECT_EQ(back.block_color, CadColor::index(6));
  }
}

// The leader line weight comes back as its kind with the 16-bit value read
// beside it.
TEST(ObjectWriterMultiLeaders, LeaderLineWeightKeepsTheValueReadBesideItsKind) {
  const struct {
    LineWeight weight;
    std::int16_t value;
  } cases[] = {
      {LineWeight::by_layer(), -1},
      {LineWeight::by_block(), -2},
      {LineWeight::by_default(), -3},
      {LineWeight::of(50), 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MultiLeader leader = new_multileader();
    leader.leader_line_weight = c.weight;
    auto [document, handle] = document_with(CadEntity(leader));
    add_entity_class(document, "MULTILEADER", "AcDbMLeader");
    const MultiLeader back = read_back_entity<MultiLeader>(document, handle, DwgVersion::AC1015);
    EXPECT_EQ(back.leader_line_weight, c.weight);
    // The test sets only the weight. The number beside it is filled in by the reader: -1, -2 and
    // -3 for the three symbolic weights, and the weight itself, 50, for a specific one.
    EXPECT_EQ(back.leader_line_weight_value, c.value);
  }
}

// Entity-level values outside their ranges, written as they stand, are
// brought back into range when the record is decoded.
TEST(ObjectWriterMultiLeaders, ValuesOutOfRangeComeBackInRange) {
  // The replacement is not the same for each field. The content type 4 and the alignment type 9
  // become 0, the line type 5 and the angle type 7 become 1, and the attachments 11, 12 and 13 as
  // well as the attachment point 4 become 2. A value out of range is thus turned into a usable one
  // without the record being skipped, which read_back_entity checks.
  MultiLeader leader = new_multileader();
  leader.content_type = 4;
  leader.text_left_attachment = 11;
  leader.text_right_attachment = 12;
  leader.leader_line_type = 5;
  leader.text_angle_type = 7;
  leader.text_alignment_type = 9;
  leader.text_attachment_point = 4;
  leader.text_top_attachment = 11;
  leader.text_bottom_attachment = 13;
  auto [document, handle] = document_with(CadEntity(leader));
  add_entity_class(document, "MULTILEADER", "AcDbMLeader");
  const MultiLeader back = read_back_entity<MultiLeader>(document, handle, DwgVersion::AC1027);
  EXPECT_EQ(back.content_type, 0);
  EXPECT_EQ(back.text_left_attachment, 2);
  EXPECT_EQ(back.text_right_attachment, 2);
  EXPECT_EQ(back.leader_line_type, 1);
  EXPECT_EQ(back.text_angle_type, 1);
  EXPECT_EQ(back.text_alignment_type, 0);
  EXPECT_EQ(back.text_attachment_point, 2);
  EXPECT_EQ(back.text_top_attachment, 2);
  EXPECT_EQ(back.text_bottom_attachment, 2);
}

// -- Lights --------------------------------------------------------------------------

// Sets the drawing's LIGHTINGUNITS variable, making the variable and its
// dictionary when the drawing has none.
void set_lighting_units(CadDocument& document, const std::string& value) {
  // Follows the path to a drawing variable: the root dictionary has an entry for the variable
  // dictionary, and that has an entry for LIGHTINGUNITS. Whichever step does not exist yet is
  // created. A failed ASSERT here returns from this helper only, and the test that called it
  // continues.
  auto* root = document.objects.find_mut_as<Dictionary>(document.header.named_objects_dictionary_handle);
  ASSERT_NE(root, nullptr);
  // Zero is no valid handle in a DWG file, so it can stand for "not found".
  std::uint64_t variables = 0;
  for (const DictionaryEntry& entry : root->entries) {
    if (entry.name == "AcDbVariableDictionary") variables = entry.handle;
  }
  if (variables == 0) {
    Dictionary dictionary;
    dictionary.common.handle = document.take_handle();
    dictionary.common.owner = document.header.named_objects_dictionary_handle;
    // The handle is copied before the dictionary is moved into the object store, as it is needed
    // for the entry in the root and for the lookups that follow.
    variables = dictionary.common.handle;
    document.objects.insert(variables, std::move(dictionary));
    // The root dictionary is looked up again instead of using `root` from above. Inserting an
    // object may move the others in the store, after which the earlier pointer could dangle.
    document.objects.find_mut_as<Dictionary>(document.header.named_objects_dictionary_handle)
        ->entries.push_back({"AcDbVariableDictionary", variables});
  }
  for (const DictionaryEntry& entry : document.objects.find_as<Dictionary>(variables)->entries) {
    if (entry.name != "LIGHTINGUNITS") continue;
    if (auto* existing = document.objects.find_mut_as<DictionaryVariable>(entry.handle)) {
      // An existing variable is changed in place and the function returns. Going on to the code
      // below would add a second entry of the same name.
      existing->value = value;
      return;
    }
  }
  DictionaryVariable variable;
  variable.common.handle = document.take_handle();
  variable.common.owner = variables;
  variable.value = value;
  // As with the dictionary above, the handle is saved before the variable is moved away. The entry
  // is added only after the object is in the store, so the dictionary does not name something that
  // does not exist.
  const std::uint64_t handle = variable.common.handle;
  document.objects.insert(handle, std::move(variable));
  document.objects.find_mut_as<Dictionary>(variables)->entries.push_back({"LIGHTINGUNITS", handle});
}

// Runs the same light with and without web data, under two values of LIGHTINGUNITS. The fixed part
// has to return unchanged in both cases, which would fail if data after it or its absence
// disturbed the record.
TEST(ObjectWriterLights, FixedPartAndPhotometricTail) {
  struct Case {
    std::string lighting_units;
    bool with_web;
    bool web_back;
  };
  // The photometric tail with web data does not come back through this
  // harness yet (the reader does not see the written LIGHTINGUNITS value);
  // these cases pin the fixed part and a tail-less record.
  const Case cases[] = {{"0", true, false}, {"2", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lighting_units + (c.with_web ? " with web data" : " without web data"));
    Light light;
    light.light_name = "Spot 1";
    // The number is no light type a drawing would use. It is carried as it stands, and cut to 16
    // bits it would return as 4468.
    light.light_type = 70004;
    light.position = Vector3{1, 2, 3};
    light.target = Vector3{4, 5, 6};
    light.hotspot_angle = 0.5;
    light.falloff_angle = 0.75;
    light.shadow_map_size = 256;
    light.shadow_softness = 3;
    light.light_color = CadColor::index(5);
    // Every other fixed field distinct from its neighbours and from the
    // defaults; the 32-bit ones past 65,535 so that a 16-bit field shows.
    light.light_version = 70001;
    light.is_on = false;
    light.plot_glyph = true;
    light.intensity = 2.25;
    light.attenuation_type = 70002;
    light.use_attenuation_limits = true;
    light.attenuation_start = 3.5;
    light.attenuation_end = 4.75;
    light.cast_shadows = true;
    light.shadow_type = 70003;
    if (c.with_web) {
      LightWebData web;
      web.web_file = "spot.ies";
      web.real_54 = 2.5;
      web.int_77 = 4;
      light.web = web;
      // The data and the flag are set together, since the flag is a separate field that assigning
      // `web` does not change.
      light.has_web = true;
    }
    auto [document, handle] = document_with(CadEntity(light));
    add_entity_class(document, "LIGHT", "AcDbLight");
    // The variable belongs to the drawing, not to the light, so it has to be in the document
    // before the record is written.
    set_lighting_units(document, c.lighting_units);
    const Light back = read_back_entity<Light>(document, handle, DwgVersion::AC1015);
    EXPECT_EQ(back.light_name, "Spot 1");
    EXPECT_EQ(back.light_type, 70004);
    expect_near_named(back.target, light.target, "target");
    EXPECT_DOUBLE_EQ(back.falloff_angle, 0.75);
    EXPECT_EQ(back.shadow_map_size, 256);
    EXPECT_EQ(back.shadow_softness, 3);
    EXPECT_EQ(back.light_color, CadColor::index(5));
    expect_near_named(back.position, light.position, "position");
    EXPECT_DOUBLE_EQ(back.hotspot_angle, 0.5);
    EXPECT_EQ(back.light_version, 70001);
    EXPECT_FALSE(back.is_on);
    EXPECT_TRUE(back.plot_glyph);
    EXPECT_DOUBLE_EQ(back.intensity, 2.25);
    EXPECT_EQ(back.attenuation_type, 70002);
    EXPECT_TRUE(back.use_attenuation_limits);
    EXPECT_DOUBLE_EQ(back.attenuation_start, 3.5);
    EXPECT_DOUBLE_EQ(back.attenuation_end, 4.75);
    EXPECT_TRUE(back.cast_shadows);
    EXPECT_EQ(back.shadow_type, 70003);
    ASSERT_EQ(back.web.has_value(), c.web_back);
    if (c.web_back) {
      EXPECT_EQ(back.web->web_file, "spot.ies");
      EXPECT_DOUBLE_EQ(back.web->real_54, 2.5);
      EXPECT_EQ(back.web->int_77, 4);
    }
  }
}

// -- Sample drawings -----------------------------------------------------------------

bool is_annotation_kind(EntityKind kind) {
  // The counterpart of is_simple_written_kind for the sample test at the end. Each kind listed has
  // its branch in expect_same_annotation, and a kind added here needs one too, as otherwise only
  // its kind would be compared.
  switch (kind) {
    case EntityKind::Dimension:
    case EntityKind::Leader:
    case EntityKind::Hatch:
    case EntityKind::Viewport:
    case EntityKind::MultiLeader:
    case EntityKind::RasterImage:
    case EntityKind::Wipeout:
    case EntityKind::Underlay: return true;
    default: return false;
  }
}

// RasterImage and Wipeout are separate types that share these field names, so one template serves
// both. The v vector and the height are not compared here; for images
// FrameAndPlacementFieldsComeBackDistinct covers them. The image definition is compared by handle,
// without looking at what it refers to.
template <class Picture>
void expect_same_picture(const Picture& a, const Picture& b) {
  expect_near_named(a.insertion_point, b.insertion_point, "insertion");
  expect_near_named(a.u_vector, b.u_vector, "u vector");
  EXPECT_DOUBLE_EQ(a.width, b.width);
  EXPECT_EQ(a.clip_boundary_type, b.clip_boundary_type);
  ASSERT_EQ(a.clip_boundary.size(), b.clip_boundary.size());
  for (std::size_t i = 0; i < a.clip_boundary.size(); ++i) {
    EXPECT_DOUBLE_EQ(a.clip_boundary[i].x, b.clip_boundary[i].x);
    EXPECT_DOUBLE_EQ(a.clip_boundary[i].y, b.clip_boundary[i].y);
  }
  EXPECT_EQ(a.image_def_handle, b.image_def_handle);
}

// Works like expect_same_geometry: the kind is asserted first, since the branches take the type
// from `a` and dereference the matching pointer of `b` unchecked. A failed ASSERT leaves this
// function, and the caller goes on with its next entity.
void expect_same_annotation(const CadEntity& a, const CadEntity& b) {
  ASSERT_EQ(a.kind(), b.kind());
  if (const Dimension* d = a.get_if<Dimension>()) {
    const Dimension& o = *b.get_if<Dimension>();
    ASSERT_EQ(d->kind(), o.kind());
    expect_near_named(d->definition_point(), o.definition_point(), "definition point");
    expect_near_named(d->data().text_middle_point, o.data().text_middle_point, "text middle");
    EXPECT_DOUBLE_EQ(d->data().measurement, o.data().measurement);
    EXPECT_EQ(d->data().user_text, o.data().user_text);
    EXPECT_EQ(vorn::ascii_uppercase(d->data().style_name), vorn::ascii_uppercase(o.data().style_name));
    EXPECT_EQ(vorn::ascii_uppercase(d->data().block_name), vorn::ascii_uppercase(o.data().block_name));
  } else if (const Leader* l = a.get_if<Leader>()) {
    const Leader& o = *b.get_if<Leader>();
    EXPECT_EQ(l->vertices, o.vertices);
    expect_near_named(l->normal, o.normal, "normal");
    EXPECT_EQ(l->annotation_handle, o.annotation_handle);
    // Holds because this comparison is used with AC1015 as the target. From AC1024 on the box size
    // is not in the record, so for such a target this line would expect too much.
    EXPECT_DOUBLE_EQ(l->text_height, o.text_height);
  } else if (const Hatch* h = a.get_if<Hatch>()) {
    const Hatch& o = *b.get_if<Hatch>();
    EXPECT_EQ(h->pattern_name, o.pattern_name);
    EXPECT_EQ(h->solid_fill, o.solid_fill);
    EXPECT_EQ(h->pattern_lines.size(), o.pattern_lines.size());
    EXPECT_EQ(h->seed_points.size(), o.seed_points.size());
    ASSERT_EQ(h->boundary_paths.size(), o.boundary_paths.size());
    for (std::size_t i = 0; i < h->boundary_paths.size(); ++i) {
      EXPECT_EQ(h->boundary_paths[i].flags, o.boundary_paths[i].flags);
      EXPECT_EQ(h->boundary_paths[i].edges.size(), o.boundary_paths[i].edges.size());
      EXPECT_EQ(h->boundary_paths[i].boundary_handles, o.boundary_paths[i].boundary_handles);
      // Looks at the first edge, which presumes that the path has one. An empty polyline path
      // fulfils this after reading, as it then holds a polyline edge without vertices.
      const auto* p = std::get_if<PolylineEdge>(&h->boundary_paths[i].edges.front());
      // A path that is not a polyline is done at this point: its flags, its number of edges and
      // its boundary handles have been compared, but not the shape of the edges.
      // EllipseAndSplineEdgesComeBack looks at those in detail.
      if (p == nullptr) continue;
      const auto* q = std::get_if<PolylineEdge>(&o.boundary_paths[i].edges.front());
      ASSERT_NE(q, nullptr);
      ASSERT_EQ(p->vertices.size(), q->vertices.size());
      for (std::size_t k = 0; k < p->vertices.size(); ++k) {
        EXPECT_DOUBLE_EQ(p->vertices[k].x, q->vertices[k].x);
        EXPECT_DOUBLE_EQ(p->vertices[k].bulge, q->vertices[k].bulge);
      }
    }
  } else if (const Viewport* v = a.get_if<Viewport>()) {
    const Viewport& o = *b.get_if<Viewport>();
    expect_near_named(v->center, o.center, "viewport centre");
    EXPECT_DOUBLE_EQ(v->width, o.width);
    EXPECT_DOUBLE_EQ(v->height, o.height);
    expect_near_named(v->view_center, o.view_center, "view centre");
    expect_near_named(v->view_target, o.view_target, "view target");
    EXPECT_DOUBLE_EQ(v->view_height, o.view_height);
    EXPECT_EQ(v->frozen_layers, o.frozen_layers);
    // All 22 bits: 2000/PolyLine2D holds grid bit 19 in an AC1015 file.
    for (std::size_t bit = 0; bit < v->status_flags.size(); ++bit) {
      EXPECT_EQ(v->status_flags[bit], o.status_flags[bit]) << bit;
    }
  } else if (const RasterImage* image = a.get_if<RasterImage>()) {
    expect_same_picture(*image, *b.get_if<RasterImage>());
  } else if (const Wipeout* wipeout = a.get_if<Wipeout>()) {
    expect_same_picture(*wipeout, *b.get_if<Wipeout>());
  } else if (const Underlay* underlay = a.get_if<Underlay>()) {
    const Underlay& o = *b.get_if<Underlay>();
    expect_near_named(underlay->insertion_point, o.insertion_point, "underlay insertion");
    EXPECT_DOUBLE_EQ(underlay->scale_y, o.scale_y);
    EXPECT_EQ(underlay->flags, o.flags);
    EXPECT_EQ(underlay->definition_handle, o.definition_handle);
    EXPECT_EQ(underlay->clip_boundary.size(), o.clip_boundary.size());
  } else if (const MultiLeader* m = a.get_if<MultiLeader>()) {
    const MultiLeader& o = *b.get_if<MultiLeader>();
    EXPECT_EQ(m->context.has_text, o.context.has_text);
    EXPECT_EQ(m->context.text, o.context.text);
    expect_near_named(m->context.text_location, o.context.text_location, "text location");
    expect_near_named(m->context.content_base_point, o.context.content_base_point, "base point");
    ASSERT_EQ(m->context.roots.size(), o.context.roots.size());
    for (std::size_t i = 0; i < m->context.roots.size(); ++i) {
      // The number of lines is asserted for each root before the lines are indexed. The vertices
      // are then compared exactly and in order.
      ASSERT_EQ(m->context.roots[i].lines.size(), o.context.roots[i].lines.size());
      for (std::size_t k = 0; k < m->context.roots[i].lines.size(); ++k) {
        EXPECT_EQ(m->context.roots[i].lines[k].vertices, o.context.roots[i].lines[k].vertices);
      }
    }
  }
}

// Follows the same pattern as the sample test above, but with a single target and the annotation
// kinds. The list of drawings is its own, chosen from the same directory, and again only files
// that exist are used.
TEST(ObjectWriterAnnotationsReadBack, SampleDrawingsAsAc1015) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path data = root / "libredwg" / "test" / "test-data";
  std::vector<std::filesystem::path> files;
  for (const char* name : {"example_2000.dwg", "example_2018.dwg", "2000/TS1.dwg", "2000/Leader.dwg",
                           "2004/HatchG.dwg", "2013/gh109_1.dwg", "2000/PolyLine2D.dwg", "2010/Leader.dwg",
                           "2004/Underlay.dwg"}) {
    if (std::filesystem::exists(data / name)) files.push_back(data / name);
  }
  ASSERT_FALSE(files.empty());
  // Gathers the kinds over all drawings, so it is declared outside the loop. The check at the end
  // asks whether the samples as a whole held each kind, which no single drawing has to do.
  std::set<EntityKind> seen;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::optional<CadDocument> source = read_sample_document(path);
    ASSERT_TRUE(source);
    const ReadBack back = write_and_read_back(*source, DwgVersion::AC1015);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    for (const ReaderDiagnostic& issue : back.outcome.issues.entries) {
      ADD_FAILURE() << issue.code << ": " << issue.message;
    }
    std::map<EntityKind, int> counts_source;
    std::map<EntityKind, int> counts_back;
    for (const auto& [key, block] : source->block_records) {
      for (std::uint64_t handle : block.entity_handles) {
        const CadEntity* entity = source->entity(handle);
        if (entity == nullptr || !is_annotation_kind(entity->kind())) continue;
        ++counts_source[entity->kind()];
        seen.insert(entity->kind());
        const CadEntity* written = back.document.entity(handle);
        // Ends the test at the first entity that did not come back, so neither the counts nor the
        // final check on kinds are reached in that case.
        ASSERT_NE(written, nullptr) << std::hex << handle;
        ++counts_back[written->kind()];
        expect_same_annotation(*entity, *written);
      }
    }
    EXPECT_EQ(counts_source, counts_back);
  }
  // The samples hold every kind these writers serve but the underlays, which
  // only one of them has.
  for (EntityKind kind : {EntityKind::Dimension, EntityKind::Leader, EntityKind::Hatch, EntityKind::Viewport,
                          EntityKind::MultiLeader, EntityKind::RasterImage, EntityKind::Wipeout}) {
    // Guards against a pass that proves nothing: without it, a kind absent from the samples would
    // simply not be compared. It also means that a reduced set of drawings can fail here although
    // each drawing present came back correctly.
    EXPECT_EQ(seen.count(kind), 1u) << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace kestrand
