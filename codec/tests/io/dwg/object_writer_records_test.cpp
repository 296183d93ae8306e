// The class-based object records of the DWG object writer (materials,
// geographic data, styles, definitions and the other non-graphical kinds)
// written and read back by the codec's DWG document builder: every record
// decodes and comes back equal to the object it was written from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "objects/stub_objects/visual_style_properties.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"

namespace kestrand {
namespace {

// The tests below split the releases at AC1018, AC1021, AC1024 and AC1027, and these three targets
// fall on both sides of each split. None of them is AC1021 or AC1024 itself, so a rule that holds
// for one of those alone needs a test that names the release, as the material, visual style and
// table style tests do.
const DwgVersion kRecordTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032};

// Writes the document and reads it back, and turns a skipped record or any reader diagnostic into
// a test failure. The checks do not stop the test: the result is returned even after a failure, so
// callers still have to check that the object they look up is there. Tests that only care whether
// a record is found call write_and_read_back directly and leave the diagnostics uncounted.
ReadBack read_back_clean(const CadDocument& document, DwgVersion target) {
  ReadBack back = write_and_read_back(document, target);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  return back;
}

// The object of that handle after the document went out as `target` and came back.
template <class T>
T read_back_object(const CadDocument& document, std::uint64_t handle, DwgVersion target) {
  // A full write and read runs on each call, so a test that checks several objects of one document
  // is cheaper with a single read_back_clean and its own lookups.
  const ReadBack back = read_back_clean(document, target);
  const T* object = back.document.objects.find_as<T>(handle);
  // A missing object and an object of another kind both end here. The failure is recorded and a
  // default T goes back, so the caller's comparisons still run and may report further mismatches
  // that follow from this one.
  if (object == nullptr) {
    ADD_FAILURE() << "no object of the kind at 0x" << std::hex << handle;
    return T{};
  }
  // The object is returned by value because `back` owns the document that holds it and is
  // destroyed when this function returns; a reference or pointer would dangle.
  return *object;
}

// New documents register every class the writer needs; these tests take one away.
void remove_object_class(CadDocument& document, std::string_view name) {
  // Removes each class entry whose DXF name matches, and does nothing when none does. The vector
  // is edited directly and later entries move up, so reindex() has to run after it and before the
  // document is written.
  std::erase_if(document.classes.classes, [&](const DxfClass& c) { return c.dxf_name == name; });
  document.classes.reindex();
}

// Gives the object the next free handle, makes the named objects dictionary its owner and stores
// it. The parameter is a copy, so the caller's own object keeps its old handle and owner. A test
// that compares whole objects must therefore first take `common` from the stored or the read
// object, or the comparison fails on those two values alone.
std::uint64_t add_object(CadDocument& document, CadObject object) {
  const std::uint64_t handle = document.take_handle();
  object.set_handle(handle);
  object.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(object));
  return handle;
}

// -- Sample drawings ---------------------------------------------------------------

// The source object as the target release can carry it: fields the release's
// record has no place for take what the reader gives them.
CadObject as_release_carries(const CadObject& source, const CadObject& back, DwgVersion target) {
  // Works on a copy of the source and overwrites just the fields the target cannot carry with what
  // was read. Those fields then compare equal whatever the reader gave, so each condition here
  // must stay as narrow as the release rule it stands for: a condition that is too wide hides a
  // real difference. `back` must be of the same kind as `source`, because its casts are
  // dereferenced unchecked; the caller asserts this first.
  CadObject expected = source;
  // The family number grows with the release. In the conditions here, below 3 means before AC1018,
  // below 4 before AC1021 and below 5 before AC1024. AC1024 and AC1027 are not told apart by the
  // tests on 5, which is why the AC1027 rules compare `target` itself.
  const DwgVersionClass family = dwg_version_class(target);
  if (Material* material = expected.as<Material>(); material && family < 4) {
    auto& values = material->colors_and_factors.values;
    const auto& read = back.as<Material>()->colors_and_factors.values;
    // The first 12 values are three colours of three entries each (0 to 8) and three factors (9 to
    // 11), which travel in every release. The advanced values start at 12 and have no place before
    // AC1021. The second bound keeps the loop inside a shorter list; the length difference then
    // still fails the comparison.
    for (std::size_t i = 12; i < values.size() && i < read.size(); ++i) values[i] = read[i];
  } else if (MLeaderStyle* style = expected.as<MLeaderStyle>()) {
    const MLeaderStyle& read = *back.as<MLeaderStyle>();
    // Items are matched by group code, not by position. For AC1018 the codes 272, 273 and 298 all
    // take the value read; a release from AC1024 up to but not including AC1027 would replace 298
    // alone. When the reader gives no item of the code, the source item stays and the comparison
    // fails.
    for (DataItem& item : style->extra.items) {
      const bool absent = (family < 5 && (item.code == 272 || item.code == 273)) ||
                          (target < DwgVersion::AC1027 && item.code == 298);
      if (!absent) continue;
      for (const DataItem& other : read.extra.items) {
        if (other.code == item.code) item = other;
      }
    }
    if (family < 5) style->text_attachment_direction = read.text_attachment_direction;
  } else if (PlotSettings* settings = expected.as<PlotSettings>()) {
    PlotSettingsData& plot = settings->plot;
    const PlotSettingsData& read = back.as<PlotSettings>()->plot;
    // The plot view travels as a name before AC1018 and as a handle from AC1018 on, so one of the
    // two is always taken from the object read: the name here, the handle further down.
    if (family >= 3) plot.plot_view_name = read.plot_view_name;
    if (family < 3) {
      plot.shade_plot_mode = read.shade_plot_mode;
      plot.shade_plot_resolution = read.shade_plot_resolution;
      plot.shade_plot_custom_dpi = read.shade_plot_custom_dpi;
    }
    // A source handle of 0 means that the view was not given by handle, so whatever the reader
    // supplies is accepted. A non-zero handle has to survive from AC1018 on.
    if (family < 3 || plot.plot_view_handle == 0) plot.plot_view_handle = read.plot_view_handle;
    if (family < 4) plot.shade_plot_handle = read.shade_plot_handle;
  } else if (CadTableStyle* style = expected.as<CadTableStyle>(); style && family < 5) {
    style->named_cell_styles = back.as<CadTableStyle>()->named_cell_styles;
    style->version = back.as<CadTableStyle>()->version;
  }
  return expected;
}

// Table styles keep three rows before AC1024 and named cell styles from
// AC1024; the rows' number formats travel from AC1021 only.
void expect_same_table_style(const CadTableStyle& source, const CadTableStyle& back, DwgVersion target) {
  // Compares field by field instead of with ==, because the writer adds or drops parts of a table
  // style by release. The ASSERT lines return from this helper only; the calling test goes on with
  // its next object.
  const DwgVersionClass family = dwg_version_class(target);
  EXPECT_EQ(back.name, source.name);
  EXPECT_EQ(back.suppress_title, source.suppress_title);
  EXPECT_EQ(back.suppress_header, source.suppress_header);
  // Bit 3 is masked on both sides since it is not written. The suppression switches are ORed into
  // the expected word because they go out as bits 0 and 1. For example, source flags of 8 with the
  // title suppressed expect (8 & ~8) | 1 = 1.
  EXPECT_EQ(back.flags & ~8, (source.flags & ~8) | (source.suppress_title ? 1 : 0) | (source.suppress_header ? 2 : 0));
  EXPECT_DOUBLE_EQ(back.horizontal_margin, source.horizontal_margin);
  EXPECT_DOUBLE_EQ(back.vertical_margin, source.vertical_margin);
  if (family < 5) {
    EXPECT_EQ(back.flow_direction, source.flow_direction);
  }
  // The loop below indexes both lists with one counter, so the sizes have to match before it
  // starts.
  ASSERT_EQ(back.cell_styles.size(), source.cell_styles.size());
  for (std::size_t i = 0; i < source.cell_styles.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const CellStyle& want = source.cell_styles[i];
    const CellStyle& got = back.cell_styles[i];
    EXPECT_DOUBLE_EQ(got.text_height, want.text_height);
    EXPECT_EQ(got.alignment, want.alignment);
    EXPECT_EQ(got.text_color, want.text_color);
    EXPECT_EQ(got.text_style, want.text_style);
    // The value type and number format of a row are compared for AC1021 alone. AC1018 and older
    // have no place for them, and from AC1024 the formats belong to the named cell styles.
    if (family == 4) {
      EXPECT_EQ(got.data_type, want.data_type);
      EXPECT_EQ(got.format, want.format);
    }
    // A cell style has six borders, compared by position, so two borders that changed places show
    // up as a mismatch in colour, weight or visibility.
    for (std::size_t b = 0; b < 6; ++b) {
      EXPECT_EQ(got.borders[b].visible, want.borders[b].visible) << b;
      EXPECT_EQ(got.borders[b].line_weight, want.borders[b].line_weight) << b;
      EXPECT_EQ(got.borders[b].color, want.borders[b].color) << b;
    }
  }
  // A source without named cell styles is left out on purpose: the writer then builds three from
  // the rows, and an empty source list would not match them. TableStyleRowsAndBuiltCellStyles
  // checks those built ones.
  if (family >= 5 && !source.named_cell_styles.empty()) {
    ASSERT_EQ(back.named_cell_styles.size(), source.named_cell_styles.size());
    for (std::size_t i = 0; i < source.named_cell_styles.size(); ++i) {
      EXPECT_EQ(back.named_cell_styles[i].name, source.named_cell_styles[i].name);
      EXPECT_EQ(back.named_cell_styles[i].id, source.named_cell_styles[i].id);
      EXPECT_EQ(back.named_cell_styles[i].class_id, source.named_cell_styles[i].class_id);
      EXPECT_DOUBLE_EQ(back.named_cell_styles[i].text_height, source.named_cell_styles[i].text_height);
      EXPECT_EQ(back.named_cell_styles[i].text_color, source.named_cell_styles[i].text_color);
    }
  }
}

// Visual styles change layout with the release (24 legacy values, 28, then
// 58): they compare by the properties every layout derives.
void expect_same_visual_style(const VisualStyle& source, const VisualStyle& back, DwgVersion target) {
  // The head values are the same in each layout and are compared directly. The property lists have
  // different lengths by release, so both styles go through visual_style_properties first, which
  // brings a list of 24 and a list of 28 to the same form.
  EXPECT_EQ(back.name, source.name);
  EXPECT_EQ(back.style_type, source.style_type);
  EXPECT_EQ(back.value_71, source.value_71);
  EXPECT_EQ(back.value_72, source.value_72);
  EXPECT_EQ(back.value_73, source.value_73);
  EXPECT_EQ(back.bits_90, source.bits_90);
  EXPECT_EQ(back.value_74, source.value_74);
  EXPECT_EQ(back.value_91, source.value_91);
  EXPECT_EQ(back.flag_291, source.flag_291);
  EXPECT_EQ(back.common, source.common);
  const bool legacy = dwg_version_class(target) < 5;
  // Applies the same reductions to source and result, so that the comparison asks for what the
  // target can hold and no more. It changes a fresh list for each style and leaves the styles as
  // they are.
  auto properties = [&](const VisualStyle& style) {
    std::vector<VisualStyleProperty> list = visual_style_properties(style);
    for (VisualStyleProperty& property : list) {
      // Before AC1024 the operation flag of a property is not compared: both sides are set to 1,
      // so that the values alone decide.
      if (legacy) property.flag = 1;
      // Before AC1018 a colour goes out as its palette number.
      if (CadColor* color = std::get_if<CadColor>(&property.value); color && target < DwgVersion::AC1018) {
        *color = cad_color_from_number(cad_color_to_number(*color));
      }
    }
    return list;
  };
  EXPECT_EQ(properties(back), properties(source)) << source.name;
  // The extended properties exist in the record from AC1027 on. For an older target the source may
  // well have them while the result does not, so they are compared from that release only.
  if (target >= DwgVersion::AC1027) {
    EXPECT_EQ(visual_style_extended_properties(back), visual_style_extended_properties(source)) << source.name;
  }
}

// The filter for the sample test. A kind added here is compared with full equality through
// as_release_carries, unless the loop has a branch of its own for it; a kind whose record drops
// fields in some release needs one or the other. Objects of kinds not listed are passed over
// without a message.
const std::set<ObjectKind> kRecordKinds = {
    ObjectKind::Material,        ObjectKind::VisualStyle,          ObjectKind::MLeaderStyle,
    ObjectKind::PlotSettings,    ObjectKind::ImageDefinition,      ObjectKind::ImageDefinitionReactor,
    ObjectKind::RasterVariables, ObjectKind::WipeoutVariables,     ObjectKind::SpatialFilter,
    ObjectKind::UnderlayDefinition, ObjectKind::DictionaryVariable, ObjectKind::SortEntsTable,
    ObjectKind::DictionaryWithDefault, ObjectKind::BlockVisibilityParameter, ObjectKind::LinetypeStyleObject,
    ObjectKind::GeoData,         ObjectKind::TableStyle,           ObjectKind::ObjectContextData,
    ObjectKind::BlockEvaluationObject};

// Every object of the kinds above that the writer wrote comes back with the
// fields the release carries, for AC1015, AC1018 and AC1032.
TEST(ObjectRecordsReadBack, SampleDrawingObjectsComeBackEqual) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path data = root / "libredwg" / "test" / "test-data";
  std::vector<std::filesystem::path> files;
  // The list mixes source releases from 2000 to 2018, so objects are both upgraded and downgraded
  // on their way to the three targets.
  for (const char* name : {"2004/material.dwg", "example_2018.dwg", "example_2007.dwg", "example_2013.dwg",
                           "example_2000.dwg", "2018/Dynblocks.dwg", "2013/gh109_1.dwg", "2004/Underlay.dwg",
                           "2010/Constraints.dwg", "2007/ATMOS-DC22S.dwg", "2018/LiveSection1.dwg"}) {
    // A sample that is not there is left out and does not fail the test. At least one must exist,
    // and those that do must together hold the five kinds checked at the end, or the test fails
    // there.
    if (std::filesystem::exists(data / name)) files.push_back(data / name);
  }
  ASSERT_FALSE(files.empty());
  // Filled across all files and targets, with a kind entered only when one of its objects had a
  // record to compare. Without the check of this set at the end, a writer that stopped writing a
  // kind would leave the loop with nothing to compare and the test would still pass.
  std::set<ObjectKind> seen;
  for (const auto& path : files) {
    const std::optional<CadDocument> source = read_sample_document(path);
    ASSERT_TRUE(source) << path;
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(path.filename().string() + " as " + std::to_string(static_cast<int>(target)));
      const ReadBack back = read_back_clean(*source, target);
      // The handles that received a record. Objects the writer leaves out, for instance for want
      // of a class, are not expected back, so the loop over the source asks this set first.
      std::unordered_set<std::uint64_t> written;
      for (const auto& [handle, offset] : back.output.handle_offsets) written.insert(handle);
      for (const auto& [handle, object] : source->objects) {
        if (kRecordKinds.count(object.kind()) == 0 || written.count(handle) == 0) continue;
        seen.insert(object.kind());
        const CadObject* other = back.document.objects.find(handle);
        // Both checks must come before the branches below, which dereference the cast of `other`
        // to the kind of `object`. ASSERT is used so that a wrong kind ends the test and does not
        // become a null dereference.
        ASSERT_NE(other, nullptr) << std::hex << handle;
        ASSERT_EQ(other->kind(), object.kind()) << std::hex << handle;
        // Visual styles and table styles change shape with the release and have their own
        // comparisons. Each branch ends in `continue`; without it the object would also reach the
        // strict equality at the end of the loop and fail there.
        if (const VisualStyle* style = object.as<VisualStyle>()) {
          expect_same_visual_style(*style, *other->as<VisualStyle>(), target);
          continue;
        }
        if (const CadTableStyle* style = object.as<CadTableStyle>()) {
          SCOPED_TRACE(style->name);
          expect_same_table_style(*style, *other->as<CadTableStyle>(), target);
          continue;
        }
        // Only these five members are compared for a dynamic-block element. Its typed body is the
        // main part: a difference in any value the body holds fails there, and the class name in
        // the message tells which element kind it was.
        if (const BlockEvaluationObject* element = object.as<BlockEvaluationObject>()) {
          // Dynamic-block elements come back with the body they were read with.
          const BlockEvaluationObject& read = *other->as<BlockEvaluationObject>();
          EXPECT_EQ(read.dxf_name, element->dxf_name);
          EXPECT_EQ(read.sub_kind, element->sub_kind);
          EXPECT_EQ(read.typed, element->typed) << element->dxf_name << " at 0x" << std::hex << handle;
          EXPECT_EQ(read.visibility, element->visibility);
          EXPECT_EQ(read.graph, element->graph);
          continue;
        }
        // The strict path for the remaining kinds. The object read is passed in too, so that
        // fields without a place in the target can be taken from it before the comparison.
        EXPECT_TRUE(*other == as_release_carries(object, *other, target))
            << "kind " << static_cast<int>(object.kind()) << " at 0x" << std::hex << handle;
      }
    }
  }
  // The samples hold these kinds; the others are covered by the documents below.
  for (ObjectKind kind : {ObjectKind::Material, ObjectKind::VisualStyle, ObjectKind::MLeaderStyle,
                          ObjectKind::TableStyle, ObjectKind::BlockEvaluationObject}) {
    // A failure here means that no sample held a written object of that kind, which points at a
    // missing sample file or at the writer, not at a wrong field.
    EXPECT_EQ(seen.count(kind), 1u) << static_cast<int>(kind);
  }
}

// -- MATERIAL ------------------------------------------------------------------------

Material sample_material() {
  // Builds the material that most tests in this section start from. Slot 0 holds a file map, slot
  // 3 a procedural map, and slots 1, 2, 4 and 5 use the current scene. The order in which `values`
  // is filled is its layout: three entries for each of the three colours, six reals, then three
  // integers, 18 entries in all. Tests below overwrite entries by index, so a value inserted in
  // the middle would break them.
  Material material;
  material.name = "Brushed";
  material.description = "steel";
  auto& values = material.colors_and_factors.values;
  // Ambient by method 1 with a value, diffuse by method 0, specular by method 1.
  for (auto [method, factor, value] : {std::tuple<int, double, std::optional<std::int32_t>>{1, 0.5, 0x00FF8040},
                                       {0, 0.75, std::nullopt},
                                       {1, 1.0, 0x00102030}}) {
    // Each colour adds exactly three entries, and the stored types matter, since equality also
    // covers the type: a 16-bit method, a real factor, and a 32-bit colour or an empty value. The
    // empty entry of the method-0 colour keeps the later indices fixed, so colour n always starts
    // at 3 * n.
    values.emplace_back(static_cast<std::int16_t>(method));
    values.emplace_back(factor);
    values.emplace_back(value ? TypedValue(*value) : TypedValue());
  }
  // These six reals take the indices 9 to 14. The first three, at 9 to 11, are written in each
  // release; 0.1, 0.2 and 0.3 at 12 to 14 are advanced values and are lost before AC1021, as are
  // the three integers at 15 to 17.
  for (double value : {0.4, 0.9, 1.5, 0.1, 0.2, 0.3}) values.emplace_back(value);
  // Illumination model, channel flags and mode: full BLs, past 16 bits.
  for (std::int32_t value : {70001, 0x1003F, 0x20002}) values.emplace_back(value);
  MaterialMap file_map;
  file_map.blend_factor = 0.25;
  file_map.projection = 1;
  file_map.tiling = 3;
  file_map.auto_transform = 4;
  file_map.file_name = "rust.png";
  // The matrix is not symmetric: the 5 and the 6 sit at the indices 3 and 7, at the end of the
  // first two rows. If writer and reader disagreed on row and column order, the 5 would come back
  // at index 12.
  file_map.transform = std::array<double, 16>{2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 1, 0, 0, 0, 0, 1};
  material.channels[0] = file_map;
  MaterialMap procedural;
  procedural.transform = std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  procedural.procedural = ProceduralMap{};
  procedural.procedural->first = {1, 0x00ABCDEF, 0.5, true};
  // A colour with method 0 whose flag is set all the same. It comes back with the flag cleared,
  // which is why MaterialFieldsByRelease changes its expected copy for this one colour.
  procedural.procedural->second = {0, 0, 0.125, true};
  material.channels[3] = procedural;
  MaterialMap scene;
  scene.use_current_scene = true;
  scene.transform = procedural.transform;
  // The same map goes into all four remaining slots with the flag for the current scene set. A
  // test that puts a procedural map into slot 4 or 5 has to clear that flag again, or the slot
  // would name two sources.
  for (std::size_t i : {1, 2, 4, 5}) material.channels[i] = scene;
  return material;
}

// Colours by method (a value only for method 1), the three map sources and
// the advanced values from AC1021; before AC1021 those read back as zero.
TEST(ObjectRecordsReadBack, MaterialFieldsByRelease) {
  CadDocument document = new_document();
  const Material material = sample_material();
  // The material is copied into the document, so one document serves all four releases and each
  // pass starts from the same source values.
  const std::uint64_t handle = add_object(document, material);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    Material expected = material;
    // The stored copy has the handle and owner that add_object gave it, while `material` has not.
    // With `common` taken from the stored copy, the equality below also checks that both came
    // back.
    expected.common = document.objects.find_as<Material>(handle)->common;
    if (target < DwgVersion::AC1021) {
      // The advanced values read back as the reader's defaults.
      auto& values = expected.colors_and_factors.values;
      // For the releases before AC1021 the expected values are the reader's defaults: 0.0 for the
      // three reals at 12 to 14, then 0, 127 and 0 for the three integers. The integers are given
      // as 32-bit values because a TypedValue of another type would not compare equal.
      for (std::size_t i = 12; i < 15; ++i) values[i] = 0.0;
      values[15] = std::int32_t{0};
      values[16] = std::int32_t{127};
      values[17] = std::int32_t{0};
    }
    // A method-0 colour keeps no value, so it reads back as holding none; the
    // procedural colours keep theirs.
    expected.channels[3].procedural->second.value = 0;
    // The expected copy drops the flag that sample_material set on the method-0 colour. This holds
    // for each target, so it stands outside the condition on the release.
    expected.channels[3].procedural->second.flag = false;
    EXPECT_EQ(read_back_object<Material>(document, handle, target), expected);
  }
}

// A procedural texture as the DXF reader gives it from `groups`.
ProceduralMap texture_from_dxf(const std::string& groups) {
  // `groups` is DXF text with one group code or value on each line, so the tests below can state a
  // texture as a DXF file would hold it. On a failed open or read the failure is recorded and an
  // empty texture comes back. The caller must check the result before it indexes into the
  // children.
  auto opened = open_dxf_pair_stream(groups);
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return {};
  CadResult<std::optional<ProceduralMap>> node = read_procedural_node(*opened.value(), 0);
  // The order of the two conditions matters: value() is asked for only after ok() holds.
  EXPECT_TRUE(node.ok() && node.value().has_value()) << groups;
  return node.ok() && node.value() ? *node.value() : ProceduralMap{};
}

// Before AC1018 a texture colour is a colour number: a true colour comes back
// as its nearest index.
void drop_true_colours(ProceduralMap& node) {
  // Kind 3 is a colour, which may hold both a true colour (420) and an index (62). Removing the
  // 420 item leaves the index as the expected value. A node of another kind, or one whose source
  // is not an item list, is left as it is.
  if (auto* items = std::get_if<std::vector<DataItem>>(&node.source); items && node.source_kind == 3) {
    std::erase_if(*items, [](const DataItem& item) { return item.code == 420; });
  }
  // Colours can sit at any depth of a nested list, so each child is visited as well.
  for (ProceduralChild& child : node.children) drop_true_colours(child.node);
}

// A generic texture read from DXF goes out in a DWG record and comes back
// whole: each kind of value, a wood texture, another texture type, a nested
// list with its flag and a value-less child.
TEST(ObjectRecordsReadBack, MaterialGenericTexturesComeBack) {
  // The index that the codec itself finds for black is put into the text. With any other index
  // beside the true colour 0, the texture read from DXF would differ from the one read from DWG,
  // where the index is derived from the true colour.
  const std::string black = std::to_string(cad_color_to_number(CadColor::rgb(0, 0, 0)));
  const ProceduralMap tree = texture_from_dxf(
      "277\n2\n300\nFlag\n277\n2\n291\n1\n300\nCount\n277\n2\n271\n-4\n300\nScale\n277\n2\n469\n0.25\n"
      "300\nIndex\n277\n2\n62\n5\n300\nRed\n277\n2\n62\n1\n420\n16711680\n300\nBlack\n277\n2\n62\n" +
      black +
      "\n420\n0\n300\nPlain\n277\n2\n420\n65280\n300\nLabel\n277\n2\n301\nGrain\n"
      "300\nRings\n277\n1\n280\n1\n465\n0.75\n97\n255\n281\n0\n466\n0.5\n300\nOther\n277\n3\n"
      "300\nNested\n277\n2\n300\nDepth\n277\n2\n271\n7\n292\n0\n300\nEmpty\n277\n2\n292\n1\n");
  // Counts the entries of the outer list from "Flag" to "Empty"; "Depth" belongs to the list under
  // "Nested" and is not among them. The check also guards the access to children[6] below, which
  // must be "Plain".
  ASSERT_EQ(tree.children.size(), 12u);
  CadDocument document = new_document();
  Material material = sample_material();
  material.channels[5].procedural = tree;
  // sample_material made this slot use the current scene, so the flag is cleared to leave the
  // procedural map as the slot's one source.
  material.channels[5].use_current_scene = false;
  const std::uint64_t handle = add_object(document, material);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const Material back = read_back_object<Material>(document, handle, target);
    ProceduralMap expected = tree;
    // A true colour read from a lone 420 comes back with its nearest index too.
    expected.children[6].node.source = std::vector<DataItem>{
        {420, std::int32_t{0x00FF00}}, {62, cad_color_to_number(CadColor::rgb(0, 255, 0))}};
    // This has to run after the line that sets children[6]. For AC1015 "Plain" then loses its 420
    // item and keeps the derived index; in the other order the true colour would be put back and
    // the comparison would fail.
    if (target < DwgVersion::AC1018) drop_true_colours(expected);
    ASSERT_TRUE(back.channels[5].procedural.has_value());
    EXPECT_EQ(*back.channels[5].procedural, expected);
  }
}

// A texture value of a kind whose value the texture does not hold goes out as
// type 0 and comes back as no value; the gloss, opacity and refraction values
// stored as integers go out as their doubles, one of no number kind as 0.
TEST(ObjectRecordsReadBack, MaterialValuesMissingOrHeldAsIntegers) {
  Material material = sample_material();
  auto& values = material.colors_and_factors.values;
  // Entries 9 to 11 are the gloss, opacity and refraction. They are replaced by a 32-bit integer,
  // a negative 16-bit integer and a text, and must come back as the reals 3.0, -2.0 and 0.0.
  values[9] = std::int32_t{3};
  values[10] = std::int16_t{-2};
  values[11] = TypedValue(std::string("x"));
  ProceduralMap list;
  list.value_16 = 2;
  list.source_kind = 5;
  list.value_8 = 1;
  // One child for each value kind from 0 to 4, with the source left empty. Kind 5 is the list
  // itself and is left out. The child's name, "k0" to "k4", tells in a failure message which kind
  // was at fault.
  for (std::uint8_t kind = 0; kind <= 4; ++kind) {
    ProceduralMap empty;
    empty.value_16 = 2;
    empty.source_kind = kind;
    list.children.push_back({"k" + std::to_string(kind), empty});
  }
  material.channels[5].procedural = list;
  material.channels[5].use_current_scene = false;
  CadDocument document = new_document();
  const std::uint64_t handle = add_object(document, material);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const Material back = read_back_object<Material>(document, handle, target);
    ASSERT_GE(back.colors_and_factors.values.size(), 12u);
    EXPECT_EQ(back.colors_and_factors.values[9], TypedValue(3.0));
    EXPECT_EQ(back.colors_and_factors.values[10], TypedValue(-2.0));
    EXPECT_EQ(back.colors_and_factors.values[11], TypedValue(0.0));
    ASSERT_TRUE(back.channels[5].procedural.has_value());
    ASSERT_EQ(back.channels[5].procedural->children.size(), 5u);
    for (const ProceduralChild& child : back.channels[5].procedural->children) {
      SCOPED_TRACE(child.name);
      EXPECT_EQ(child.node.value_16, 2);
      // 255 is what the reader gives for a value of type 0, together with an empty source. The
      // kind the child was built with is therefore not kept, though the child itself, its name and
      // its place in the list are.
      EXPECT_EQ(child.node.source_kind, 255);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(child.node.source));
    }
  }
}

// A material that keeps no colours or factors writes its colours as method 0
// with the factor 1.0.
TEST(ObjectRecordsReadBack, MaterialWithoutKeptValuesWritesFactorsOfOne) {
  Material material = sample_material();
  // Clearing the list removes the colours and the factors together, so the writer has nothing to
  // take an index from and must supply its own values.
  material.colors_and_factors.values.clear();
  CadDocument document = new_document();
  const std::uint64_t handle = add_object(document, material);
  const Material back = read_back_object<Material>(document, handle, DwgVersion::AC1032);
  const auto& values = back.colors_and_factors.values;
  ASSERT_GE(values.size(), 9u);
  // The result again has three entries for each colour. With colour = 2 the method is read at
  // index 6 and the factor at 7, so ASSERT_GE with 9 covers the highest index used.
  for (std::size_t colour = 0; colour < 3; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(values[colour * 3], TypedValue(std::int16_t{0}));
    EXPECT_EQ(values[colour * 3 + 1], TypedValue(1.0));
  }
}

// Generic texture values of each kind come back as written: both flags, a
// short past a byte, a real, a text; a list of 40000 entries keeps the first
// 32767.
TEST(ObjectRecordsReadBack, MaterialTextureValuesAndTheListLimit) {
  // Builds a generic texture node that holds one item. The group code has to suit the kind, as in
  // the calls below: 291 for a flag (kind 0), 271 for a short (1) and 469 for a real (2).
  const auto value_node = [](std::uint8_t kind, std::int32_t code, DataItem::Value value) {
    ProceduralMap node;
    node.value_16 = 2;
    node.source_kind = kind;
    node.source = std::vector<DataItem>{{code, std::move(value)}};
    return node;
  };
  ProceduralMap list;
  list.value_16 = 2;
  list.source_kind = 5;
  // The entries include both states of a flag, since a lost flag would look like `false`, and
  // -300, which fits neither in a byte nor in an unsigned value.
  list.children = {{"off", value_node(0, 291, false)},
                   {"on", value_node(0, 291, true)},
                   {"short", value_node(1, 271, std::int16_t{-300})},
                   {"real", value_node(2, 469, 0.3)}};
  ProceduralMap text;
  text.value_16 = 2;
  text.source_kind = 4;
  // A text is held as a plain string and not as an item list, unlike the other kinds, so
  // value_node cannot build it.
  text.source = std::string("grain");
  list.children.push_back({"text", text});
  ProceduralMap big;
  big.value_16 = 2;
  big.source_kind = 5;
  big.value_8 = 1;
  // 32767 is the largest signed 16-bit value. Of the 40000 entries the first 32767 are written and
  // 7233 are dropped. The count written must be the reduced one as well, or the reader would run
  // past the list into the data that follows.
  big.children.assign(40000, ProceduralChild{"e", value_node(2, 469, 0.5)});
  Material material = sample_material();
  material.channels[5].procedural = list;
  material.channels[5].use_current_scene = false;
  material.channels[4].procedural = big;
  material.channels[4].use_current_scene = false;
  CadDocument document = new_document();
  const std::uint64_t handle = add_object(document, material);
  const Material back = read_back_object<Material>(document, handle, DwgVersion::AC1032);
  ASSERT_TRUE(back.channels[5].procedural.has_value());
  EXPECT_EQ(back.channels[5].procedural->source_kind, 5);
  ASSERT_EQ(back.channels[5].procedural->children.size(), list.children.size());
  for (std::size_t i = 0; i < list.children.size(); ++i) {
    const ProceduralChild& got = back.channels[5].procedural->children[i];
    SCOPED_TRACE(got.name);
    EXPECT_EQ(got.name, list.children[i].name);
    EXPECT_EQ(got.node.source_kind, list.children[i].node.source_kind);
    EXPECT_EQ(got.node.source, list.children[i].node.source);
  }
  ASSERT_TRUE(back.channels[4].procedural.has_value());
  EXPECT_EQ(back.channels[4].procedural->children.size(), 32767u);
  // The list's own flag has to survive the cut. If the writer's count and its entries disagreed,
  // this value and the channel after it would be read from the wrong place.
  EXPECT_EQ(back.channels[4].procedural->value_8, 1);
}

// Lists nested past the eighth are written without their entries.
TEST(ObjectRecordsReadBack, MaterialTextureListsPastTheLimitComeBackEmpty) {
  // Each pass of the first loop opens a list with one entry named "level", whose value is the next
  // list. The tenth list holds the real 0.5, and the ten 292 groups close the lists from the
  // inside out, each with its flag set to 1.
  std::string groups;
  for (int level = 0; level < 10; ++level) groups += "277\n2\n300\nlevel\n";
  groups += "277\n2\n469\n0.5\n";
  for (int level = 0; level < 10; ++level) groups += "292\n1\n";
  Material material = sample_material();
  material.channels[5].procedural = texture_from_dxf(groups);
  material.channels[5].use_current_scene = false;
  CadDocument document = new_document();
  const std::uint64_t handle = add_object(document, material);
  const Material back = read_back_object<Material>(document, handle, DwgVersion::AC1032);
  ASSERT_TRUE(back.channels[5].procedural.has_value());
  const ProceduralMap* node = &*back.channels[5].procedural;
  // Walks down through the eight lists that keep their entry. The ASSERT on the size is needed
  // before children[0] is used. After the loop `node` is the ninth list, which comes back as a
  // node without a value, so the tenth list and the 0.5 are gone.
  for (int level = 0; level < 8; ++level) {
    ASSERT_EQ(node->source_kind, 5) << level;
    ASSERT_EQ(node->children.size(), 1u) << level;
    EXPECT_EQ(node->value_8, 1) << level;
    node = &node->children[0].node;
  }
  EXPECT_EQ(node->value_16, 2);
  EXPECT_EQ(node->source_kind, 255);
  EXPECT_TRUE(node->children.empty());
}

// Without a MATERIAL class the material gets no record and no handle entry.
TEST(ObjectRecordsReadBack, MaterialWithoutClassIsNotWritten) {
  CadDocument document = new_document();
  remove_object_class(document, "MATERIAL");
  const std::uint64_t handle = add_object(document, sample_material());
  const ReadBack back = read_back_clean(document, DwgVersion::AC1032);
  // A lookup in the document read back would also fail if the record had been written and then not
  // understood. Checking the handle entries as well shows that the record was never written.
  for (const auto& [written, offset] : back.output.handle_offsets) EXPECT_NE(written, handle);
  EXPECT_EQ(back.document.objects.find(handle), nullptr);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// -- GEODATA -------------------------------------------------------------------------

std::vector<DataItem> geodata_items_of(std::int32_t layout, Vector3 north) {
  // Lists the items in the order in which the reader gives them, because the test compares
  // position by position. Layout 1 repeats the 0.3048 of code 40 under 41 and the 70011 of code 91
  // under 92, while the other layouts have values of their own there. The integers from 70011 on
  // need more than 16 bits. Each count must match what follows it: 93 = 2 goes with two pairs of
  // 13 and 14, and 96 = 1 with one group of 97, 98 and 99.
  std::vector<DataItem> items = {
      {90, layout},
      {70, std::int16_t{300}},
      {10, Vector3{100.0, 200.0, 0.0}},
      {11, Vector3{7.5, 51.25, 0.0}},
      {40, 0.3048},
      {91, std::int32_t{70011}},
      {41, layout == 1 ? 0.3048 : 1.5},
      {92, std::int32_t{layout == 1 ? 70011 : 70012}},
      {210, Vector3{0.0, 0.0, 1.0}},
      {12, north},
      {95, std::int32_t{70013}},
      {141, 0.9996},
      {294, true},
      {142, 12.5},
      {143, 6378137.0},
      {301, std::string("<CoordinateSystem/>")},
      {302, std::string("rss")},
      {305, std::string("from")},
      {306, std::string("to")},
      {307, std::string("cover")},
      {93, std::int32_t{2}},
      {13, Vector3{1.0, 2.0, 0.0}},
      {14, Vector3{3.0, 4.0, 0.0}},
      {13, Vector3{5.0, 6.0, 0.0}},
      {14, Vector3{7.0, 8.0, 0.0}},
      {96, std::int32_t{1}},
      {97, std::int32_t{70014}},
      {98, std::int32_t{1}},
      {99, std::int32_t{70016}},
  };
  return items;
}

// Both layouts carry every modelled value; layout 1 keeps the north
// direction as an angle, which the unit vectors below survive.
TEST(ObjectRecordsReadBack, GeoDataLayoutsKeepTheirValues) {
  struct Case {
    std::int32_t layout;
    Vector3 north;
  };
  // Layouts 2 and 3 keep the direction as a vector, so (0.6, 0.8), of length 1, can be used.
  // Layout 1 goes through an angle and is tried with three axis directions; (0, -1) shows that the
  // sign is kept, which a plain arc cosine of x would lose.
  for (const Case& c : {Case{2, {0.6, 0.8, 0.0}}, Case{3, {1.0, 0.0, 0.0}}, Case{1, {0.0, 1.0, 0.0}},
                        Case{1, {1.0, 0.0, 0.0}}, Case{1, {0.0, -1.0, 0.0}}}) {
    CadDocument document = new_document();
    GeoData geodata;
    geodata.host_block = document.header.model_space_block_handle;
    geodata.data.items = geodata_items_of(c.layout, c.north);
    // These fields have no place in the records of layouts 2 and 3, so they are set and compared
    // for layout 1 only.
    if (c.layout == 1) {
      // The values only a version-1 record carries, each distinct.
      geodata.version1_text_303 = "t303";
      geodata.version1_text_304 = "t304";
      geodata.version1_second_point = {11.5, 12.5, 13.5};
      geodata.version1_scale = {2.5, 3.5, 4.5};
      geodata.civil_flag_292 = true;
      geodata.civil_flag_second = false;
      geodata.civil_flag_293 = true;
      geodata.civil_flag_fourth = true;
      geodata.civil_point_14 = {14.25, -14.5};
      geodata.civil_point_15 = {15.25, -15.5};
      geodata.civil_point_16 = {16.25, -16.5};
      geodata.civil_point_17 = {17.25, -17.5};
      geodata.civil_count_93 = 70093;
      geodata.civil_count_94 = 70094;
      geodata.civil_real_54 = 54.5;
      geodata.civil_real_140 = 140.5;
    }
    const std::uint64_t handle = add_object(document, geodata);
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(std::to_string(c.layout) + " as " + std::to_string(static_cast<int>(target)));
      const GeoData back = read_back_object<GeoData>(document, handle, target);
      EXPECT_EQ(back.host_block, geodata.host_block);
      if (c.layout == 1) {
        EXPECT_EQ(back.version1_text_303, geodata.version1_text_303);
        EXPECT_EQ(back.version1_text_304, geodata.version1_text_304);
        EXPECT_EQ(back.version1_second_point, geodata.version1_second_point);
        EXPECT_EQ(back.version1_scale, geodata.version1_scale);
        // The four flags are compared as one list. With the pattern true, false, true, true, a
        // failure message shows the whole row, and so does the list of the four points below.
        const bool flags[] = {back.civil_flag_292, back.civil_flag_second, back.civil_flag_293,
                              back.civil_flag_fourth};
        EXPECT_EQ(std::vector<bool>(std::begin(flags), std::end(flags)),
                  (std::vector<bool>{true, false, true, true}));
        const Point2Value points[] = {back.civil_point_14, back.civil_point_15, back.civil_point_16,
                                      back.civil_point_17};
        EXPECT_EQ(std::vector<Point2Value>(std::begin(points), std::end(points)),
                  (std::vector<Point2Value>{geodata.civil_point_14, geodata.civil_point_15,
                                            geodata.civil_point_16, geodata.civil_point_17}));
        EXPECT_EQ(back.civil_count_93, 70093);
        EXPECT_EQ(back.civil_count_94, 70094);
        EXPECT_EQ(back.civil_real_54, 54.5);
        EXPECT_EQ(back.civil_real_140, 140.5);
      }
      // The items are indexed together below. A reader that left out or added one item would
      // otherwise shift all the later comparisons.
      ASSERT_EQ(back.data.items.size(), geodata.data.items.size());
      for (std::size_t i = 0; i < back.data.items.size(); ++i) {
        const DataItem& want = geodata.data.items[i];
        const DataItem& got = back.data.items[i];
        EXPECT_EQ(got.code, want.code);
        // Points are compared with a tolerance because the north direction of layout 1 passes
        // through sine and cosine: (0, 1) can come back with an x of about 6e-17 instead of 0.
        // Only x and y are compared. Values of other kinds must be equal exactly, reals included.
        if (const Vector3* point = std::get_if<Vector3>(&want.value)) {
          const Vector3* other = std::get_if<Vector3>(&got.value);
          ASSERT_NE(other, nullptr) << want.code;
          EXPECT_NEAR(other->x, point->x, 1e-12) << want.code;
          EXPECT_NEAR(other->y, point->y, 1e-12) << want.code;
        } else {
          EXPECT_EQ(got, want) << want.code;
        }
      }
    }
  }
}

// -- SPATIAL_FILTER ------------------------------------------------------------------

TEST(ObjectRecordsReadBack, SpatialFilterClipsByPresence) {
  struct Case {
    std::optional<double> front;
    std::optional<double> back;
    int points = 3;  // past 255 the count's width shows
  };
  // The cases give no distance, the front one, the back one and both, and then both again with 300
  // boundary points.
  for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{2.5, std::nullopt}, Case{std::nullopt, -1.5},
                        Case{4.0, -3.0}, Case{4.0, -3.0, 300}}) {
    CadDocument document = new_document();
    SpatialFilter filter;
    auto& items = filter.data.items;
    // The count goes first and has to equal the number of 10 items that follow: three fixed points
    // and, for the last case, another 297 with x running from 1.5 to 149.5.
    items.push_back({70, static_cast<std::int16_t>(c.points)});
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{10, 5, 0}}) items.push_back({10, p});
    for (int i = 3; i < c.points; ++i) items.push_back({10, Vector3{i * 0.5, 7.0, 0}});
    items.push_back({210, Vector3{0, 0, 1}});
    items.push_back({11, Vector3{1, 2, 3}});
    items.push_back({71, std::int16_t{1}});
    // A distance item follows its flag only when the flag is 1. For the case with a back distance
    // alone the sequence is 72 = 0, 73 = 1, 41 = -1.5, with no 40 between the two flags.
    items.push_back({72, static_cast<std::int16_t>(c.front ? 1 : 0)});
    if (c.front) items.push_back({40, *c.front});
    items.push_back({73, static_cast<std::int16_t>(c.back ? 1 : 0)});
    if (c.back) items.push_back({41, *c.back});
    // Two matrices of 16 values each, under the same code 40 as the front distance, so position
    // alone tells them apart. The first holds 0 to 11 and the second 100 to 111, each followed by
    // the row 0, 0, 0, 1; exchanged matrices or a value read twice would show.
    for (int matrix = 0; matrix < 2; ++matrix) {
      for (int i = 0; i < 12; ++i) items.push_back({40, matrix * 100.0 + i});
      for (double value : {0.0, 0.0, 0.0, 1.0}) items.push_back({40, value});
    }
    const std::uint64_t handle = add_object(document, filter);
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(static_cast<int>(target));
      EXPECT_EQ(read_back_object<SpatialFilter>(document, handle, target).data.items, items);
    }
  }
}

// A clip distance counts only under its flag: a front value while the front
// flag is 0, or a back value while the back flag is 0, is not written.
TEST(ObjectRecordsReadBack, SpatialFilterDistancesNeedTheirFlags) {
  CadDocument document = new_document();
  SpatialFilter filter;
  std::vector<DataItem> expected;
  expected.push_back({70, std::int16_t{3}});
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{10, 5, 0}}) expected.push_back({10, p});
  expected.push_back({210, Vector3{0, 0, 1}});
  expected.push_back({11, Vector3{1, 2, 3}});
  expected.push_back({71, std::int16_t{1}});
  expected.push_back({72, std::int16_t{0}});
  auto& items = filter.data.items;
  // Up to the front flag the two lists are the same, so the copy is taken here. From this point
  // both are extended side by side, and `items` alone receives the two distances that must not be
  // written.
  items = expected;
  // This is the harder case of the two, because the matrices use code 40 as well. A writer that
  // took the first 40 after the flags as matrix data would put 9.0 in front and move all the
  // matrix values by one place.
  items.push_back({40, 9.0});  // a front distance without the front flag
  items.push_back({73, std::int16_t{0}});
  items.push_back({41, -9.0});  // a back distance without the back flag
  expected.push_back({73, std::int16_t{0}});
  // The matrix values go into both lists, so the comparison also shows that dropping the two stray
  // distances left the matrices where they were.
  for (int matrix = 0; matrix < 2; ++matrix) {
    for (int i = 0; i < 12; ++i) {
      items.push_back({40, matrix * 100.0 + i});
      expected.push_back({40, matrix * 100.0 + i});
    }
    for (double value : {0.0, 0.0, 0.0, 1.0}) {
      items.push_back({40, value});
      expected.push_back({40, value});
    }
  }
  const std::uint64_t handle = add_object(document, filter);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    EXPECT_EQ(read_back_object<SpatialFilter>(document, handle, target).data.items, expected);
  }
}

// -- Image, wipeout and underlay definitions -----------------------------------------

TEST(ObjectRecordsReadBack, DefinitionRecordsKeepTheirFields) {
  CadDocument document = new_document();
  // Each add_object call stores a copy, so the local objects stay free to serve as the expected
  // values inside the loop over the releases.
  ImageDefinition image;
  image.file_name = "photo.png";
  image.class_version = 0;
  image.size = {640.0, 480.0};
  image.pixel_size = {0.5, 0.25};
  image.loaded = false;
  image.resolution_units = 2;
  const std::uint64_t image_handle = add_object(document, image);
  const std::uint64_t reactor_handle = add_object(document, ImageDefinitionReactor{});
  RasterVariables raster;
  raster.display_frame = 1;
  raster.display_quality = 0;
  raster.units = 5;
  const std::uint64_t raster_handle = add_object(document, raster);
  WipeoutVariables wipeout;
  wipeout.display_frame = 1;
  const std::uint64_t wipeout_handle = add_object(document, wipeout);
  DictionaryVariable variable;
  variable.value = "2.5";
  const std::uint64_t variable_handle = add_object(document, variable);
  // A second set with every value past a byte and each field distinct, so that
  // a field written at another width, or from its neighbour, reads back wrong.
  ImageDefinition wide_image = image;
  wide_image.class_version = 70000;
  wide_image.loaded = true;
  const std::uint64_t wide_image_handle = add_object(document, wide_image);
  RasterVariables wide_raster;
  wide_raster.class_version = 70001;
  wide_raster.display_frame = 300;
  wide_raster.display_quality = 301;
  wide_raster.units = 302;
  const std::uint64_t wide_raster_handle = add_object(document, wide_raster);
  WipeoutVariables wide_wipeout;
  wide_wipeout.display_frame = 303;
  const std::uint64_t wide_wipeout_handle = add_object(document, wide_wipeout);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_clean(document, target);
    const auto* image_back = back.document.objects.find_as<ImageDefinition>(image_handle);
    ASSERT_NE(image_back, nullptr);
    // Here `common` is taken from the object read, so the comparison covers the definition's own
    // fields and not its owner or reactors. The handle is still covered, because the object was
    // found under it. The assignment changes the local copy only and is repeated for each release.
    image.common = image_back->common;
    EXPECT_EQ(*image_back, image);
    const auto* wide_image_back = back.document.objects.find_as<ImageDefinition>(wide_image_handle);
    ASSERT_NE(wide_image_back, nullptr);
    wide_image.common = wide_image_back->common;
    EXPECT_EQ(*wide_image_back, wide_image);
    const auto* wide_raster_back = back.document.objects.find_as<RasterVariables>(wide_raster_handle);
    ASSERT_NE(wide_raster_back, nullptr);
    wide_raster.common = wide_raster_back->common;
    EXPECT_EQ(*wide_raster_back, wide_raster);
    const auto* wide_wipeout_back = back.document.objects.find_as<WipeoutVariables>(wide_wipeout_handle);
    ASSERT_NE(wide_wipeout_back, nullptr);
    EXPECT_EQ(wide_wipeout_back->display_frame, 303);
    // The reactor's class version is written as 0 and not kept.
    EXPECT_NE(back.document.objects.find_as<ImageDefinitionReactor>(reactor_handle), nullptr);
    const auto* raster_back = back.document.objects.find_as<RasterVariables>(raster_handle);
    ASSERT_NE(raster_back, nullptr);
    EXPECT_EQ(raster_back->units, 5);
    EXPECT_EQ(raster_back->display_frame, 1);
    EXPECT_EQ(raster_back->display_quality, 0);
    const auto* wipeout_back = back.document.objects.find_as<WipeoutVariables>(wipeout_handle);
    ASSERT_NE(wipeout_back, nullptr);
    EXPECT_EQ(wipeout_back->display_frame, 1);
    const auto* variable_back = back.document.objects.find_as<DictionaryVariable>(variable_handle);
    ASSERT_NE(variable_back, nullptr);
    EXPECT_EQ(variable_back->value, "2.5");
  }
}

// An unloaded definition carries the ACAD "NOLOAD" mark, which the reader
// turns back into the flag; a loaded one carries none.
TEST(ObjectRecordsReadBack, UnderlayDefinitionKindsAndLoadState) {
  // The same file name is used for all three formats, so the format that comes back cannot have
  // been taken from the name's ending.
  for (std::uint8_t format : {0, 1, 2}) {
    for (bool unloaded : {false, true}) {
      CadDocument document = new_document();
      // The mark is stored under the application name ACAD, so the new document has to have that
      // entry. Checking it first tells a missing name apart from a flag that was not written.
      ASSERT_NE(document.app_ids.get("ACAD"), nullptr);
      UnderlayDefinition definition;
      definition.format = format;
      definition.file_name = "sheet.pdf";
      definition.page_name = "2";
      // Both states are tested for each format: `false` has to come back as well, which shows that
      // the mark is not written for each definition.
      definition.not_loaded = unloaded;
      const std::uint64_t handle = add_object(document, definition);
      for (DwgVersion target : kRecordTargets) {
        SCOPED_TRACE(std::to_string(format) + (unloaded ? " unloaded as " : " as ") +
                     std::to_string(static_cast<int>(target)));
        const UnderlayDefinition back = read_back_object<UnderlayDefinition>(document, handle, target);
        EXPECT_EQ(back.format, format);
        EXPECT_EQ(back.file_name, "sheet.pdf");
        EXPECT_EQ(back.page_name, "2");
        EXPECT_EQ(back.not_loaded, unloaded);
      }
    }
  }
}

// -- SORTENTSTABLE, ACDBDICTIONARYWDFLT ----------------------------------------------

TEST(ObjectRecordsReadBack, SortTableAndDefaultDictionary) {
  CadDocument document = new_document();
  SortEntsTable table;
  table.block_record = document.header.model_space_block_handle;
  // The handles of each pair differ from one another, so a pair read in the other order does not
  // compare equal.
  table.entries = {{0x30, 0x90}, {0x31, 0x32}, {0x33, 0x91}};
  const std::uint64_t table_handle = add_object(document, table);
  // Stored before the dictionary because its handle is needed for an entry and for the default. As
  // an object with a record of its own it is a target that the writer keeps.
  const std::uint64_t placeholder = add_object(document, PlaceHolder{});
  DictionaryWithDefault dictionary;
  dictionary.cloning = 1;
  dictionary.hard_owner = 1;
  // The entry of a handle without a record is left out; a 0 target is kept.
  dictionary.entries = {{"Normal", placeholder}, {"Gone", 0x7777}, {"Empty", 0}};
  dictionary.default_entry = placeholder;
  const std::uint64_t dictionary_handle = add_object(document, dictionary);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_clean(document, target);
    const auto* table_back = back.document.objects.find_as<SortEntsTable>(table_handle);
    ASSERT_NE(table_back, nullptr);
    EXPECT_EQ(table_back->block_record, table.block_record);
    EXPECT_EQ(table_back->entries, table.entries);
    const auto* dictionary_back = back.document.objects.find_as<DictionaryWithDefault>(dictionary_handle);
    ASSERT_NE(dictionary_back, nullptr);
    // Of the three entries "Normal" and "Empty" remain, in their old order. "Gone" points at
    // 0x7777, for which there is no record. A 0 is an empty reference and not a missing object, so
    // it does not count as gone.
    const std::vector<DictionaryEntry> kept = {{"Normal", placeholder}, {"Empty", 0}};
    EXPECT_EQ(dictionary_back->entries, kept);
    EXPECT_EQ(dictionary_back->default_entry, placeholder);
    EXPECT_EQ(dictionary_back->cloning, 1);
    EXPECT_EQ(dictionary_back->hard_owner, 1);
  }
}

// -- VISUALSTYLE ---------------------------------------------------------------------

// Before AC1024 the face opacity and specular carry their sign from bits 0
// and 1 of the face modifier; the brightness goes out as a truncated BL.
TEST(ObjectRecordsReadBack, VisualStyleLegacySignsAndBrightness) {
  // Runs through the four combinations of the two low bits, so each sign is seen with the other
  // bit both clear and set.
  for (std::uint32_t modifier : {0u, 1u, 2u, 3u}) {
    CadDocument document = new_document();
    VisualStyle style;
    style.name = "Shaded";
    // Bits past the first byte and distinct head values past a byte, so that
    // a field written at another width or from its neighbour reads back wrong.
    style.bits_90 = modifier | 0x10000u;
    style.style_type = 300;
    style.value_71 = 301;
    style.value_72 = 302;
    style.value_73 = 303;
    style.value_74 = 70000;
    style.value_91 = 70001;
    // Gives the style its full list of 28 properties, so that a single one can be changed by its
    // index. Without this line the list would have no entry 26 to assign to.
    style.properties = visual_style_properties(style);
    style.properties[26].value = 2.75;  // display brightness
    const std::uint64_t handle = add_object(document, style);
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018}) {
      SCOPED_TRACE(std::to_string(modifier) + " as " + std::to_string(static_cast<int>(target)));
      const VisualStyle back = read_back_object<VisualStyle>(document, handle, target);
      // The old layout gives 24 properties, so positions differ from the list above: the
      // brightness set at index 26 is read back at index 21.
      ASSERT_EQ(back.properties.size(), 24u);
      // The bit set means positive. With modifier 1 the opacity is 0.6 and the specular -30.0,
      // with modifier 2 they are -0.6 and 30.0, and with 0 both are negative.
      EXPECT_EQ(back.properties[0].value, VisualStyleProperty::Value((modifier & 1) ? 0.6 : -0.6));
      EXPECT_EQ(back.properties[1].value, VisualStyleProperty::Value((modifier & 2) ? 30.0 : -30.0));
      // 2.75 becomes 2, which tells truncation from rounding, since rounding would give 3.
      EXPECT_EQ(back.properties[21].value, VisualStyleProperty::Value(std::int32_t{2}));
      EXPECT_EQ(back.bits_90, modifier | 0x10000u);
      EXPECT_EQ(back.style_type, 300);
      EXPECT_EQ(back.value_71, 301);
      EXPECT_EQ(back.value_72, 302);
      EXPECT_EQ(back.value_73, 303);
      EXPECT_EQ(back.value_74, 70000);
      EXPECT_EQ(back.value_91, 70001);
    }
  }
}

// A colour position whose property holds another kind (a text, a number)
// writes ByLayer, in the legacy layout and from AC1024 alike; a number is
// not taken as a colour index.
TEST(ObjectRecordsReadBack, VisualStyleColourPositionsOfAnotherKindWriteByLayer) {
  CadDocument document = new_document();
  VisualStyle style;
  style.name = "Odd";
  style.properties = visual_style_properties(style);
  // The default at this position is ByBlock. A result of ByLayer therefore shows that the writer
  // chose it for a value of the wrong kind and did not fall back to the default.
  style.properties[10].value = std::string("red");  // edge obscured colour, ByBlock by default
  // A 5 could be taken for the colour with index 5. It must come back as ByLayer like the text
  // does.
  style.properties[15].value = std::int32_t{5};     // edge colour
  const std::uint64_t handle = add_object(document, style);
  const VisualStyleProperty::Value by_layer = CadColor::by_layer();
  struct Case {
    DwgVersion target;
    std::size_t obscured, edge;  // where the two colours sit in the list read back
  };
  // The same two properties sit at the indices 4 and 8 in the list of 24 and at 10 and 15 in the
  // lists from AC1024 on, so each case names its own positions.
  for (const Case& c : {Case{DwgVersion::AC1015, 4, 8}, Case{DwgVersion::AC1018, 4, 8},
                        Case{DwgVersion::AC1024, 10, 15}, Case{DwgVersion::AC1032, 10, 15}}) {
    SCOPED_TRACE(static_cast<int>(c.target));
    const VisualStyle back = read_back_object<VisualStyle>(document, handle, c.target);
    ASSERT_GT(back.properties.size(), std::max(c.obscured, c.edge));
    EXPECT_EQ(back.properties[c.obscured].value, by_layer);
    EXPECT_EQ(back.properties[c.edge].value, by_layer);
  }
}

// From AC1024 the 28 properties go out in the encodings their positions
// take, whatever kind the model holds them in; AC1027 adds the 30 more.
TEST(ObjectRecordsReadBack, VisualStylePropertiesFromAc1024) {
  CadDocument document = new_document();
  VisualStyle style;
  style.name = "Wire";
  style.value_71 = 2;
  style.value_74 = 1;
  style.value_177 = 300;
  style.style_type = 301;
  // Has to come before the changes below, which address the list by index. The properties not
  // changed here keep the values that the function derives for a new style.
  style.properties = visual_style_properties(style);
  style.properties[17].value = std::int16_t{3};  // edge width held as a short
  style.properties[11].value = std::int32_t{70000};  // a BL past a short
  // The two flag values are 0 and one past 255. A flag written as a single bit or byte would lose
  // the 302, and one that was always written as 1 would lose the 0.
  style.properties[4].flag = 0;
  style.properties[5].flag = 302;  // an operation past a byte
  const std::uint64_t handle = add_object(document, style);
  for (DwgVersion target : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const VisualStyle back = read_back_object<VisualStyle>(document, handle, target);
    std::vector<VisualStyleProperty> expected = visual_style_properties(style);
    // The short 3 is written in the encoding that the position takes and so comes back as a 32-bit
    // 3. The expected entry has to be given the new type, because values of different types do not
    // compare equal.
    expected[17].value = std::int32_t{3};
    // From AC1027 the list read back is the 28 properties followed by the 30 extended ones, 58 in
    // all. For AC1024 the expected list stays at 28.
    if (target >= DwgVersion::AC1027) {
      const std::vector<VisualStyleProperty> extended = visual_style_extended_properties(style);
      expected.insert(expected.end(), extended.begin(), extended.end());
    }
    EXPECT_EQ(back.properties, expected);
    EXPECT_EQ(back.value_71, 2);
    EXPECT_EQ(back.value_74, 1);
    EXPECT_EQ(back.value_177, 300);
    EXPECT_EQ(back.style_type, 301);
  }
}

// -- BLOCKVISIBILITYPARAMETER --------------------------------------------------------

TEST(ObjectRecordsReadBack, VisibilityParameterStatesAndExpression) {
  // The value type decides which kind of value follows in the record. 0 stands for no value; 1 is
  // a text, 10 a point, 40 a real, 70 a short and 90 a 32-bit integer.
  for (std::int16_t value_type : {0, 1, 10, 40, 70, 90}) {
    CadDocument document = new_document();
    VisibilityParameter body;
    body.parameter.element.name = "Visibility1";
    // Bit-longs past 65,535 and lists past 255 entries tell the widths and
    // the neighbours apart.
    body.parameter.element.expr.leading_id = 70024;
    body.parameter.element.expr.group98 = 70025;
    body.parameter.element.expr.group99 = 70026;
    body.parameter.element.group98 = 70027;
    body.parameter.element.group99 = 70028;
    body.parameter.element.group1071 = 70029;
    body.parameter.element.expr.value_type = value_type;
    // The value stored must be of the kind that value_type names, or type and value in the record
    // would contradict each other. For 0 the value stays empty.
    switch (value_type) {
      case 1: body.parameter.element.expr.value = std::string("text"); break;
      case 10: body.parameter.element.expr.value = Point2Value{1.5, -2.5}; break;
      case 40: body.parameter.element.expr.value = 0.125; break;
      case 70: body.parameter.element.expr.value = std::int16_t{-4}; break;
      case 90: body.parameter.element.expr.value = std::int32_t{70000}; break;
      default: break;
    }
    body.parameter.element.expr.expr_id = 70009;
    body.parameter.flag281 = true;
    body.parameter.point = {1, 2, 3};
    // The two connection lists have different lengths and ids that are not in rising order, so
    // exchanged lists or exchanged entries show up.
    body.parameter.connections[0] = {{"UpdatedBase", 70003}, {"UpdatedY", 70005}};
    body.parameter.connections[1] = {{"UpdatedX", 70004}};
    body.parameter.value93 = 70011;
    body.first_flag = true;
    body.name = "Visibility State";
    body.description = "states";
    // The 300 handles run from 0x400 to 0x52B, all different, so that a lost or repeated handle
    // changes the comparison.
    for (std::uint64_t h = 0; h < 300; ++h) body.entities.push_back(0x400 + h);
    body.states = {{"A", {0x40, 0x41, 0x42}, {}}, {"B", {0x42}, {0x43, 0x44}}};
    // Past 255 states the count shows its width.
    for (int i = 0; i < 300; ++i) body.states.push_back({"S" + std::to_string(i), {0x40}, {}});
    BlockVisibilityParameter parameter;
    // The body is copied into a shared, constant record at this point. Changes to `body` after
    // this line would not reach the object that is written.
    parameter.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody(body)});
    // The visibility part is held twice, in the typed body and in `data`. Both copies are filled
    // from the same body here, so that the write does not depend on which of them it prefers; two
    // tests below look at that choice.
    parameter.data.name = body.name;
    parameter.data.description = body.description;
    parameter.data.entities = body.entities;
    for (const VisibilityStateBody& state : body.states) {
      parameter.data.states.push_back({state.name, state.entities, state.second_handles});
    }
    // These two values are the first and the second visibility flag. They have to agree with the
    // body, where the first is true and the second was left as it is.
    parameter.data.extra.values = {std::int16_t{1}, std::int16_t{0}};
    // The reader also keeps the layers under the visibility block as the
    // record's own values, for writing it without its typed body.
    VisibilityParameterRecord& own = parameter.data;
    const OnePointParameter& one = body.parameter;
    own.node_id = one.element.expr.expr_id;
    own.eval_98 = one.element.expr.group98;
    own.eval_99 = one.element.expr.group99;
    own.value_code = one.element.expr.value_type;
    own.value = one.element.expr.value;
    own.element_name = one.element.name;
    own.flag_280 = one.flag280;
    own.flag_281 = one.flag281;
    own.point = one.point;
    own.value_93 = one.value93;
    own.element_98 = one.element.group98;
    own.element_99 = one.element.group99;
    own.element_1071 = one.element.group1071;
    // The record holds each connection with the id first and the name second, the reverse of the
    // body's order. The values are those of connections[0] and connections[1] above.
    own.first_entries = {{70003, "UpdatedBase"}, {70005, "UpdatedY"}};
    own.second_entries = {{70004, "UpdatedX"}};
    own.visibility_281 = body.first_flag;
    own.visibility_91 = body.second_flag;
    const std::uint64_t handle = add_object(document, parameter);
    // The handle is known only after add_object has run. The two assignments change the local
    // expected copy and not the stored object; the record read back carries its own handle and
    // owner, which the comparison covers.
    parameter.data.handle = handle;
    parameter.data.owner = document.header.named_objects_dictionary_handle;
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(std::to_string(value_type) + " as " + std::to_string(static_cast<int>(target)));
      const ReadBack read = read_back_clean(document, target);
      const BlockVisibilityParameter* back = read.document.objects.find_as<BlockVisibilityParameter>(handle);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->data, parameter.data);
      EXPECT_EQ(back->typed, parameter.typed);
      // The read also keeps the record in the document's visibility side table, as a DXF read does.
      const auto kept = read.document.object_side_table.find(handle);
      // The entry is dereferenced in the next line, so a missing one must end the test here.
      ASSERT_NE(kept, read.document.object_side_table.end());
      EXPECT_EQ(kept->second, parameter.data);
    }
  }
}

// An element built without its visibility record is written from its typed
// body alone, states included.
TEST(ObjectRecordsReadBack, VisibilityBodyWithoutRecordKeepsItsStates) {
  CadDocument document = new_document();
  VisibilityParameter body;
  body.parameter.element.name = "Visibility1";
  body.first_flag = true;
  body.name = "Visibility State";
  body.entities = {0x40, 0x41};
  body.states = {{"A", {0x40, 0x41}, {}}, {"B", {0x41}, {0x42}}};
  // The object is built as a general evaluation element and not as a BlockVisibilityParameter. The
  // lookup after the read asks for the latter kind, so the test also shows that the class name and
  // sub kind lead the reader to it.
  BlockEvaluationObject element = BlockEvaluationObject::make("BLOCKVISIBILITYPARAMETER", "AcDbBlockVisibilityParameter");
  element.sub_kind = BlockEvaluationObject::kVisibilityParameter;
  element.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody(body)});
  const std::uint64_t handle = add_object(document, element);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack read = read_back_clean(document, target);
    const BlockVisibilityParameter* got = read.document.objects.find_as<BlockVisibilityParameter>(handle);
    ASSERT_NE(got, nullptr);
    // The body must come back unchanged, and the states must also have been copied into `data`,
    // which the source object never had.
    EXPECT_EQ(got->typed, element.typed);
    ASSERT_EQ(got->data.states.size(), 2u);
    EXPECT_EQ(got->data.states[1].name, "B");
    EXPECT_EQ(got->data.states[1].entities, std::vector<std::uint64_t>{0x41});
  }
}

// An element that carries its visibility record is written with the
// record's name, entities and states, each state's entities before its
// nodes.
TEST(ObjectRecordsReadBack, VisibilityBodyTakesItsStatesFromTheRecord) {
  CadDocument document = new_document();
  VisibilityParameter body;
  body.parameter.element.name = "Visibility1";
  // The body and the record disagree on purpose in name, entities and states. Anything of "As
  // read" or "Old" in the result would mean that the writer had used the body for that field.
  body.name = "As read";
  body.states = {{"Old", {0x40}, {}}};
  BlockEvaluationObject element = BlockEvaluationObject::make("BLOCKVISIBILITYPARAMETER", "AcDbBlockVisibilityParameter");
  element.sub_kind = BlockEvaluationObject::kVisibilityParameter;
  element.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody(body)});
  VisibilityParameterRecord record;
  record.name = "Visibility State";
  record.description = "changed";
  record.entities = {0x40, 0x41, 0x42};
  // Each state has both entities and second handles, and in different numbers: two and one for
  // "Open", one and two for "Closed". If the two lists were written in the wrong order, the counts
  // as well as the handles would differ.
  record.states = {{"Open", {0x40, 0x41}, {0x50}}, {"Closed", {0x42}, {0x51, 0x52}}};
  element.visibility = record;
  const std::uint64_t handle = add_object(document, element);
  for (DwgVersion target : kRecordTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack read = read_back_clean(document, target);
    const BlockVisibilityParameter* got = read.document.objects.find_as<BlockVisibilityParameter>(handle);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->data.name, "Visibility State");
    EXPECT_EQ(got->data.description, "changed");
    EXPECT_EQ(got->data.entities, record.entities);
    EXPECT_EQ(got->data.states, record.states);
  }
}

// The two visibility flags come from the record's further values, any
// non-zero value counting as set, and from the body as read where the record
// has no such value.
TEST(ObjectRecordsReadBack, VisibilityFlagsFromTheRecordOrTheBody) {
  struct Case {
    std::vector<TypedValue> extra;
    bool first_as_read;
    bool second_as_read;
    bool first;
    bool second;
  };
  // In the first case the record's 2 sets the first flag against a false in the body, and its 0
  // clears the second against a true, so a zero that is present counts as a value. The second case
  // is the reverse, with -1 as the non-zero value. With no values both flags come from the body.
  // With one value the first comes from the record and the second from the body.
  const Case cases[] = {
      {{std::int16_t{2}, std::int16_t{0}}, false, true, true, false},
      {{std::int16_t{0}, std::int16_t{-1}}, true, false, false, true},
      {{}, true, true, true, true},
      {{std::int16_t{1}}, false, true, true, true},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    VisibilityParameter body;
    body.parameter.element.name = "Visibility1";
    body.first_flag = c.first_as_read;
    body.second_flag = c.second_as_read;
    BlockVisibilityParameter parameter;
    parameter.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{DynamicBlockBody(body)});
    parameter.data.name = "Visibility State";
    parameter.data.extra.values = c.extra;
    const std::uint64_t handle = add_object(document, parameter);
    const ReadBack read = read_back_clean(document, DwgVersion::AC1032);
    const BlockVisibilityParameter* back = read.document.objects.find_as<BlockVisibilityParameter>(handle);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->typed.get(), nullptr);
    // The body is taken out through two variants. std::get throws if the record holds another
    // kind, which the test framework reports as a failure of this test.
    const auto& got = std::get<VisibilityParameter>(std::get<DynamicBlockBody>(back->typed.get()->record));
    EXPECT_EQ(got.first_flag, c.first) << c.extra.size();
    EXPECT_EQ(got.second_flag, c.second) << c.extra.size();
  }
}

// -- Linetype styles ------------------------------------------------------------------

TEST(ObjectRecordsReadBack, LinetypeStyleKindsKeepTheirReferences) {
  struct Case {
    const char* class_name;
    std::uint8_t sub_kind;
    std::uint8_t component;
    std::vector<std::uint64_t> references;
  };
  // Sub kind 0 is the definition; sub kind 1 is a component, whose number selects the kind. The
  // class name is used here for the object's name and the messages only, so the writer has to find
  // the class from the two numbers. Two kinds have no references at all, and the point component
  // is tried with one and with three.
  const Case cases[] = {
      {"LSDEFINITION", 0, 0, {0x61}},
      {"LSSYMBOLCOMPONENT", 1, 0, {0x62}},
      {"LSCOMPOUNDCOMPONENT", 1, 1, {0x63, 0x64}},
      {"LSSTROKEPATTERNCOMPONENT", 1, 2, {}},
      {"LSPOINTCOMPONENT", 1, 3, {0x65}},
      {"LSPOINTCOMPONENT", 1, 3, {0x65, 0x66, 0x67}},
      {"LSINTERNALCOMPONENT", 1, 4, {}},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    LinetypeStyleObject style;
    style.sub_kind = c.sub_kind;
    style.component = c.component;
    style.name = std::string("part of ") + c.class_name;
    style.references = c.references;
    // The reader gives the definition's reference in both places, so the source must hold it in
    // both as well. For the components the field keeps its default, which is compared too.
    if (c.sub_kind == 0) style.definition_handle = c.references.front();
    // The dictionary that owns the style also reacts to it: both come back.
    const std::uint64_t owner = document.header.named_objects_dictionary_handle;
    style.common.reactors = {owner};
    const std::uint64_t handle = add_object(document, style);
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(std::string(c.class_name) + " as " + std::to_string(static_cast<int>(target)));
      const LinetypeStyleObject back = read_back_object<LinetypeStyleObject>(document, handle, target);
      EXPECT_EQ(back.common.handle, handle);
      EXPECT_EQ(back.common.owner, owner);
      EXPECT_EQ(back.common.reactors, std::vector<std::uint64_t>{owner});
      EXPECT_EQ(back.sub_kind, style.sub_kind);
      EXPECT_EQ(back.component, style.component);
      EXPECT_EQ(back.name, style.name);
      EXPECT_EQ(back.definition_handle, style.definition_handle);
      EXPECT_EQ(back.references, style.references);
    }
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// -- TABLESTYLE ------------------------------------------------------------------------

CadTableStyle sample_table_style(const CadDocument& document) {
  CadTableStyle style = CadTableStyle::make("Plain");
  const TextStyleRecord* standard = document.text_styles.get("Standard");
  // The handle is looked up in the document so that it names a text style that exists there; 0 is
  // passed when the document has no "Standard".
  style.set_text_style("Standard", standard ? standard->handle : 0);
  // The rows are stored in the order data, header, title, the reverse of the order in which the
  // built cell styles come back. All three heights differ, so a row in the wrong place is noticed.
  const double heights[] = {0.1, 0.2, 0.3};  // data, header, title
  const std::int16_t alignments[] = {4, 6, 8};
  for (std::size_t i = 0; i < 3; ++i) {
    style.cell_styles[i].text_height = heights[i];
    style.cell_styles[i].alignment = alignments[i];
    style.cell_styles[i].text_color = CadColor::index(static_cast<std::uint8_t>(i + 1));
    // Each row hides a different border and gives another one the weight 35: row 0 uses the
    // borders 0 and 3, row 1 the borders 1 and 4, row 2 the borders 2 and 5. A border written at
    // its neighbour's position changes the result.
    style.cell_styles[i].borders[i].visible = false;
    style.cell_styles[i].borders[i + 3].line_weight = 35;
    // Every border of every row a colour of its own.
    for (std::size_t b = 0; b < 6; ++b) {
      // Gives the indices 10 to 15 for the data row, 20 to 25 for the header and 30 to 35 for the
      // title, so a wrong colour read back tells which row and border it came from.
      style.cell_styles[i].borders[b].color = CadColor::index(static_cast<std::uint8_t>(10 * (i + 1) + b));
    }
  }
  style.cell_styles[1].fill_on = true;  // the header row
  style.cell_styles[1].fill_color = CadColor::index(3);
  style.horizontal_margin = 0.04;
  style.vertical_margin = 0.07;
  // Bit 3 is never written; a stored bit 1 is kept without the header flag.
  style.flags = 8 | 2;
  return style;
}

TEST(ObjectRecordsReadBack, TableStyleRowsAndBuiltCellStyles) {
  CadDocument document = new_document();
  CadTableStyle style = sample_table_style(document);
  // The version serves as the source of the leading byte checked below, so a value other than 0 is
  // needed.
  style.version = 2;
  const std::uint64_t handle = add_object(document, style);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const CadTableStyle back = read_back_object<CadTableStyle>(document, handle, target);
    EXPECT_EQ(back.name, "Plain");
    // The stored word was 8 | 2. The 8 is dropped and the 2 stays, and the reader takes the header
    // switch from that bit, so suppress_header is true although the source never set it.
    EXPECT_EQ(back.flags, 2);
    EXPECT_TRUE(back.suppress_header);
    EXPECT_FALSE(back.suppress_title);
    EXPECT_DOUBLE_EQ(back.horizontal_margin, 0.04);
    EXPECT_DOUBLE_EQ(back.vertical_margin, 0.07);
    ASSERT_EQ(back.cell_styles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const CellStyle& want = style.cell_styles[i];
      const CellStyle& got = back.cell_styles[i];
      EXPECT_DOUBLE_EQ(got.text_height, want.text_height);
      EXPECT_EQ(got.alignment, want.alignment);
      EXPECT_EQ(got.text_color, want.text_color);
      EXPECT_EQ(got.text_style, want.text_style);
      for (std::size_t b = 0; b < 6; ++b) {
        EXPECT_EQ(got.borders[b].visible, want.borders[b].visible) << b;
        EXPECT_EQ(got.borders[b].line_weight, want.borders[b].line_weight) << b;
        EXPECT_EQ(got.borders[b].color, want.borders[b].color) << b;
      }
    }
    // From AC1024 the title comes first, so index 0 here is row 2 of the source and index 2 is row
    // 0. The expected heights are therefore 0.3, 0.2 and 0.1.
    if (target >= DwgVersion::AC1024) {
      // Without named cell styles the rows become "_TITLE", "_HEADER" and "_DATA".
      ASSERT_EQ(back.named_cell_styles.size(), 3u);
      const char* names[] = {"_TITLE", "_HEADER", "_DATA"};
      const double heights[] = {0.3, 0.2, 0.1};
      const std::int32_t class_ids[] = {1, 1, 2};
      // Only the title carries the merge bit 0x8000.
      const std::int32_t merge_flags[] = {0x8000, 0, 0};
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.named_cell_styles[i].name, names[i]);
        EXPECT_EQ(back.named_cell_styles[i].id, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(back.named_cell_styles[i].class_id, class_ids[i]);
        EXPECT_DOUBLE_EQ(back.named_cell_styles[i].text_height, heights[i]);
        ASSERT_TRUE(back.named_cell_styles[i].map_data.has_value());
        EXPECT_EQ(back.named_cell_styles[i].map_data->table_92, merge_flags[i]);
        // Only the header row fills: the others' background is the special colour.
        EXPECT_EQ(back.named_cell_styles[i].fill_color, i == 1 ? CadColor::index(3) : CadColor::special());
      }
      // A style that never came from DWG carries the writer's own values:
      // the leading byte from its version, zeros, the default "Table" cell
      // style and entry numbers from 1.
      EXPECT_EQ(back.leading_byte, std::optional<std::uint8_t>(2));
      EXPECT_EQ(back.raw_flags, std::optional<std::int32_t>(2));
      EXPECT_EQ(back.second_word, 0);
      EXPECT_EQ(back.style_handle, 0u);
      ASSERT_TRUE(back.table_cell_style.has_value());
      EXPECT_EQ(back.table_cell_style->name, "Table");
      EXPECT_EQ(back.table_cell_style->id, 4);
      EXPECT_EQ(back.table_cell_style->class_id, 2);
      ASSERT_TRUE(back.table_cell_style->map_data.has_value());
      // The first four margins are the style's vertical and horizontal ones in turn, 0.07 and 0.04
      // twice over. The last two are 0.18 whatever the style holds.
      EXPECT_EQ(back.table_cell_style->map_data->margins,
                (std::array<double, 6>{0.07, 0.04, 0.07, 0.04, 0.18, 0.18}));
      EXPECT_EQ(back.cell_style_entry_numbers, (std::vector<std::int32_t>{1, 2, 3}));
    } else {
      // Before AC1024 the record has no place for these members. They have to stay empty, so that
      // a later write does not take them for stored values.
      EXPECT_FALSE(back.leading_byte.has_value());
      EXPECT_FALSE(back.table_cell_style.has_value());
      EXPECT_TRUE(back.cell_style_entry_numbers.empty());
      EXPECT_TRUE(back.named_cell_styles.empty());
    }
  }
}

// The title and header suppression flags go out as bits 0 and 1 of the flag
// word (and, before AC1024, as their own bits), each on its own.
TEST(ObjectRecordsReadBack, TableStyleSuppressionFlagsKeepTheirBits) {
  const struct {
    bool title;
    bool header;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "title " << c.title << " header " << c.header);
    CadDocument document = new_document();
    CadTableStyle style = sample_table_style(document);
    // sample_table_style leaves bit 1 set in the flags. Without this reset the header bit would be
    // there in each case, and the case with the title alone would expect 1 and get 3.
    style.flags = 0;
    style.suppress_title = c.title;
    style.suppress_header = c.header;
    const std::uint64_t handle = add_object(document, style);
    for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(target));
      const CadTableStyle back = read_back_object<CadTableStyle>(document, handle, target);
      EXPECT_EQ(back.suppress_title, c.title);
      EXPECT_EQ(back.suppress_header, c.header);
      EXPECT_EQ(back.flags, (c.title ? 1 : 0) | (c.header ? 2 : 0));
    }
  }
}

// From AC1024 a cell style built from a row without a text style handle takes
// the text style of the row's text style name; the style's own table cell
// style without a text style goes out with none.
TEST(ObjectRecordsReadBack, TableStyleTextStylesOfBuiltAndOwnCellStyles) {
  CadDocument document = new_document();
  TextStyleRecord mine;
  mine.name = "Mine";
  mine.handle = document.take_handle();
  // The handle is kept apart to compare with later. The text style has to be in the document
  // before the write, because the writer finds it by its name.
  const std::uint64_t mine_handle = mine.handle;
  ASSERT_TRUE(document.text_styles.add(mine).ok());
  CadTableStyle style = sample_table_style(document);
  // With the handle removed, the name is the only link to a text style. The title row is index 2
  // among the rows and becomes index 0 among the built cell styles, where the result is checked.
  style.cell_styles[2].text_style.reset();  // the title row
  style.cell_styles[2].text_style_name = "Mine";
  CellStyle own;
  own.name = "Table";
  style.table_cell_style = own;
  const std::uint64_t handle = add_object(document, style);
  const CadTableStyle back = read_back_object<CadTableStyle>(document, handle, DwgVersion::AC1032);
  ASSERT_EQ(back.named_cell_styles.size(), 3u);
  EXPECT_EQ(back.named_cell_styles[0].name, "_TITLE");
  EXPECT_EQ(back.named_cell_styles[0].text_style, std::optional<std::uint64_t>(mine_handle));
  ASSERT_TRUE(back.table_cell_style.has_value());
  // An absent handle and a handle of 0 are both accepted, since both mean that no text style is
  // named.
  EXPECT_EQ(back.table_cell_style->text_style.value_or(0), 0u);
}

// The words of a table style in both layouts come back: flags, an alignment
// and unit types past a byte or 16 bits, each row's fill switch; from AC1024
// the second word, the flags' high half, the entry numbers and every stored
// value of a named cell style, and the style's own cell margins.
TEST(ObjectRecordsReadBack, TableStyleStoredWordsComeBack) {
  CadDocument document = new_document();
  CadTableStyle style = sample_table_style(document);
  style.flags = 0x30B;  // bits 0, 1, 3, 8 and 9: bit 3 is dropped
  style.flow_direction = 0x102;  // a BS past a byte: not 1, so not bottom to top
  style.cell_styles[0].alignment = 300;  // a BS past a byte; read back as 5
  style.cell_styles[1].fill_on = true;
  style.cell_styles[1].fill_color = CadColor::index(3);
  style.cell_styles[2].data_type = 0x10004;
  style.cell_styles[2].unit_type = 0x20002;
  // Holds the high half of the flag word; the low half comes from `flags`. From AC1024 they are
  // joined: 0x30B without bit 3 is 0x303, and 0x70000 | 0x303 gives the 0x70303 expected below.
  style.raw_flags = 0x70000;
  style.second_word = 0x50005;
  // Each word has a value of its own, and most are past 16 bits, so that a word cut short or read
  // from its neighbour's place is found by the one comparison of the whole structure further down.
  MapCellStyleData data;
  data.table_90 = 0x10001;
  data.value_170 = 0x102;
  data.table_91 = 0x20002;
  data.table_92 = 0x30003;
  data.table_93 = 0x40004;
  data.content_90 = 0x50005;
  data.content_91 = 0x60006;
  data.content_rotation = 0.25;
  data.content_scale = 1.5;
  data.value_171 = 0x103;
  data.margins = {0.11, 0.12, 0.13, 0.14, 0.15, 0.16};
  // A single grid format with no member left at a value that could pass by chance. A style that
  // stores its formats keeps exactly these, while one that stores none gets six, one for each
  // border.
  MapGridFormat grid;
  grid.linetype_handle = 0;
  grid.spacing = 0.035;
  grid.line_weight = LineWeight::of(70);
  grid.color = CadColor::index(9);
  grid.line_type = 0x70007;
  grid.kind_91 = 2;
  grid.flag_93 = true;
  grid.edge_flags = 0x10010;
  data.grid_formats = {grid};
  // This named style carries stored values in map_data, and they must be written as they are, not
  // derived from the style's other members.
  CellStyle named;
  named.name = "Mine";
  named.id = 0x80008;
  named.class_id = 0x90009;
  named.data_type = 0x10004;
  named.unit_type = 0x20002;
  named.map_data = data;
  // A named style without stored values gives its further handles to its
  // borders as their linetypes, in border order.
  CellStyle plain;
  plain.name = "Plain";
  plain.handles = {0x41, 0x42};
  style.named_cell_styles = {named, plain};
  style.cell_style_entry_numbers = {0x10001, 0x10002};
  // Prepared here but not yet given to the style. The loop runs without a table cell style of its
  // own, so that the writer's default one can be checked; the last part of the test then uses this
  // one.
  CellStyle own;
  MapCellStyleData own_data;
  own_data.value_170 = 1;
  own_data.value_171 = 1;
  own.map_data = own_data;
  const std::uint64_t handle = add_object(document, style);
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const CadTableStyle back = read_back_object<CadTableStyle>(document, handle, target);
    EXPECT_EQ(back.flags, 0x303);
    EXPECT_TRUE(back.suppress_title);
    EXPECT_TRUE(back.suppress_header);
    ASSERT_EQ(back.cell_styles.size(), 3u);
    // The older layout knows the three rows only. Its checks end in `continue`, since the members
    // tested after this block exist from AC1024 on.
    if (target < DwgVersion::AC1024) {
      EXPECT_EQ(back.flow_direction, 0);
      for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(back.cell_styles[i].text_height, style.cell_styles[i].text_height);
        EXPECT_EQ(back.cell_styles[i].text_color, style.cell_styles[i].text_color);
        for (std::size_t b = 0; b < 6; ++b) EXPECT_EQ(back.cell_styles[i].borders[b].color, style.cell_styles[i].borders[b].color) << b;
      }
      // The 300 does not name an alignment and is read back as 5. Cut to a byte it would have been
      // 44, so the row after it is checked too, to show that the record stayed in step.
      EXPECT_EQ(back.cell_styles[0].alignment, 5);
      EXPECT_EQ(back.cell_styles[1].alignment, style.cell_styles[1].alignment);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back.cell_styles[i].fill_on, i == 1) << i;
      // AC1018 has no place for a row's value type and unit type, so the reader's 512 and 0 are
      // expected. AC1021 returns the stored values.
      const bool typed = target == DwgVersion::AC1021;
      EXPECT_EQ(back.cell_styles[2].data_type, typed ? 0x10004 : 512);
      EXPECT_EQ(back.cell_styles[2].unit_type, typed ? 0x20002 : 0);
      continue;
    }
    EXPECT_EQ(back.raw_flags, std::optional<std::int32_t>(0x70303));
    EXPECT_EQ(back.second_word, 0x50005);
    EXPECT_EQ(back.cell_style_entry_numbers, (std::vector<std::int32_t>{0x10001, 0x10002}));
    ASSERT_EQ(back.named_cell_styles.size(), 2u);
    ASSERT_TRUE(back.named_cell_styles[1].map_data.has_value());
    const std::vector<MapGridFormat>& grids = back.named_cell_styles[1].map_data->grid_formats;
    // "Plain" stores no grid formats, so six are made, one for each border. Its two handles become
    // the linetypes of the first two borders and the others get 0.
    ASSERT_EQ(grids.size(), 6u);
    EXPECT_EQ(grids[0].linetype_handle, 0x41u);
    EXPECT_EQ(grids[1].linetype_handle, 0x42u);
    EXPECT_EQ(grids[2].linetype_handle, 0u);
    EXPECT_EQ(back.named_cell_styles[0].name, "Mine");
    EXPECT_EQ(back.named_cell_styles[0].id, 0x80008);
    EXPECT_EQ(back.named_cell_styles[0].class_id, 0x90009);
    EXPECT_EQ(back.named_cell_styles[0].data_type, 0x10004);
    EXPECT_EQ(back.named_cell_styles[0].unit_type, 0x20002);
    ASSERT_TRUE(back.named_cell_styles[0].map_data.has_value());
    // Compares the whole set of stored values at once, including the margins and the one grid
    // format.
    EXPECT_EQ(*back.named_cell_styles[0].map_data, data);
    // The default "Table" cell style: data type 512, text height 0.18.
    ASSERT_TRUE(back.table_cell_style.has_value());
    EXPECT_EQ(back.table_cell_style->data_type, 512);
    EXPECT_DOUBLE_EQ(back.table_cell_style->text_height, 0.18);
  }
  // A cell style of the style's own that stores margins takes the style's
  // vertical and horizontal margins as its first two.
  style.table_cell_style = own;
  CadDocument with_own = new_document();
  const std::uint64_t own_handle = add_object(with_own, style);
  const CadTableStyle back = read_back_object<CadTableStyle>(with_own, own_handle, DwgVersion::AC1032);
  ASSERT_TRUE(back.table_cell_style.has_value() && back.table_cell_style->map_data.has_value());
  // The stored margins were left at their defaults, so 0.07 and 0.04 can only come from the
  // style's vertical and horizontal margins. The reader must also give both back to the style, as
  // the two lines after these check.
  EXPECT_EQ(back.table_cell_style->map_data->margins[0], 0.07);
  EXPECT_EQ(back.table_cell_style->map_data->margins[1], 0.04);
  EXPECT_DOUBLE_EQ(back.vertical_margin, 0.07);
  EXPECT_DOUBLE_EQ(back.horizontal_margin, 0.04);
}

// The cell styles built from the rows take a text style the drawing has: a
// handle or name that names none falls back to Standard, and without Standard
// to the first text style with a handle. Rows the style lacks are written as
// default rows.
TEST(ObjectRecordsReadBack, BuiltCellStylesFallBackToAWrittenTextStyle) {
  for (const bool with_standard : {true, false}) {
    SCOPED_TRACE(with_standard ? "Standard" : "no Standard");
    CadDocument document = new_document();
    // Read before the style may be removed. The lookup is dereferenced without a check, so this
    // relies on a new document having the "Standard" text style.
    std::uint64_t expected = document.text_styles.get("Standard")->handle;
    if (!with_standard) {
      // Leaves the document without "Standard" and adds one text style that has a handle, which is
      // then the only one that the fallback can find.
      ASSERT_TRUE(document.text_styles.remove_key("STANDARD"));
      TextStyleRecord notes;
      notes.name = "Notes";
      notes.handle = document.take_handle();
      ASSERT_TRUE(document.text_styles.add(notes).ok());
      expected = notes.handle;
    }
    CadTableStyle style = CadTableStyle::make("Plain");
    // Keeps the data row alone. The header and title rows are missing, so the writer has to fill
    // them in before it builds the three cell styles.
    style.cell_styles.resize(1);
    // Neither this handle nor the name in the next line belongs to a text style of the document,
    // so both ways to find one fail and the fallback has to act.
    style.cell_styles[0].text_style = 0xDEAD;
    style.cell_styles[0].text_style_name = "Missing";
    style.cell_styles[0].text_height = 0.5;
    const std::uint64_t handle = add_object(document, style);
    const CadTableStyle back = read_back_object<CadTableStyle>(document, handle, DwgVersion::AC1024);
    ASSERT_EQ(back.named_cell_styles.size(), 3u);
    for (const CellStyle& built : back.named_cell_styles) {
      SCOPED_TRACE(built.name);
      EXPECT_EQ(built.text_style, std::optional<std::uint64_t>(expected));
    }
    EXPECT_DOUBLE_EQ(back.named_cell_styles[2].text_height, 0.5);  // "_DATA" is the stored row
    // The title row did not exist in the source, so its cell style shows the height of a newly
    // made CellStyle and not the 0.5 of the data row.
    EXPECT_DOUBLE_EQ(back.named_cell_styles[0].text_height, CellStyle{}.text_height);
  }
}

// A TABLECONTENT record in a drawing without the class takes the fixed type
// 105 and still reads back as table content.
TEST(ObjectRecordsReadBack, TableContentWithoutClassTakesItsFixedType) {
  CadDocument document = new_document();
  remove_object_class(document, "TABLECONTENT");
  TableContent content;
  TableContentData data;
  data.name = "Linked";
  // The content refers to no table style, so the record does not depend on another object of the
  // document.
  data.table_style = 0;
  content.content = data;
  const std::uint64_t handle = add_object(document, content);
  // Skipped records and diagnostics are not counted here. The test asks only that the object is
  // found under its handle as table content and with its name.
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1032);
  const TableContent* read = back.document.objects.find_as<TableContent>(handle);
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->content.has_value());
  EXPECT_EQ(read->content->name, "Linked");
}

// Image definitions, their reactors and the raster and wipeout variables of a
// document without their classes go out under their fixed types 124, 125, 128
// and 130, and read back as the same kinds with their fields.
TEST(ObjectRecordsReadBack, ImageRecordsWithoutClassTakeTheirFixedTypes) {
  CadDocument document = new_document();
  // All four classes are removed before the write, so none of the records can take its type from a
  // class entry.
  for (const char* name : {"IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES", "WIPEOUTVARIABLES"}) {
    remove_object_class(document, name);
  }
  ImageDefinition image;
  image.file_name = "scan.tif";
  image.size = {800.0, 600.0};
  const std::uint64_t image_handle = add_object(document, image);
  const std::uint64_t reactor_handle = add_object(document, ImageDefinitionReactor{});
  RasterVariables raster;
  raster.units = 5;
  const std::uint64_t raster_handle = add_object(document, raster);
  WipeoutVariables wipeout;
  wipeout.display_frame = 1;
  const std::uint64_t wipeout_handle = add_object(document, wipeout);
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1032);
  const auto* image_back = back.document.objects.find_as<ImageDefinition>(image_handle);
  ASSERT_NE(image_back, nullptr);
  // Name and size show that the record's own data was decoded under the fixed type, and not merely
  // that an object of the kind was created.
  EXPECT_EQ(image_back->file_name, "scan.tif");
  EXPECT_EQ(image_back->size.x, 800.0);
  EXPECT_EQ(image_back->size.y, 600.0);
  EXPECT_NE(back.document.objects.find_as<ImageDefinitionReactor>(reactor_handle), nullptr);
  const auto* raster_back = back.document.objects.find_as<RasterVariables>(raster_handle);
  ASSERT_NE(raster_back, nullptr);
  EXPECT_EQ(raster_back->units, 5);
  const auto* wipeout_back = back.document.objects.find_as<WipeoutVariables>(wipeout_handle);
  ASSERT_NE(wipeout_back, nullptr);
  EXPECT_EQ(wipeout_back->display_frame, 1);
}

// A document without the TABLESTYLE class gets no table style record.
TEST(ObjectRecordsReadBack, TableStyleWithoutClassIsNotWritten) {
  CadDocument document = new_document();
  remove_object_class(document, "TABLESTYLE");
  const std::uint64_t handle = add_object(document, sample_table_style(document));
  const ReadBack back = read_back_clean(document, DwgVersion::AC1018);
  // Unlike the image records and TABLECONTENT, a table style has no fixed type to fall back on.
  // The class is therefore needed for the record, and the handle must be missing from the entries.
  for (const auto& [written, offset] : back.output.handle_offsets) EXPECT_NE(written, handle);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// -- Object context data -------------------------------------------------------------

ObjectContextData context_of(std::uint8_t sub_kind, ObjectContextData::Payload payload) {
  // Sets the head values that all the cases share, and neither is left at zero. `sub_kind` and the
  // payload's type must belong together, which this helper does not check. The scale and the
  // dimension kind are filled in later by the test.
  ObjectContextData context;
  context.sub_kind = sub_kind;
  context.version = 4;
  context.default_flag = true;
  context.payload = std::move(payload);
  return context;
}

// Each context kind comes back with its payload, its head values and its
// scale, for AC1015, AC1018 and AC1032.
TEST(ObjectRecordsReadBack, ObjectContextDataKinds) {
  MTextContext mtext;
  mtext.attachment = 5;
  mtext.insertion = {1, 2, 3};
  mtext.direction = {0, 1, 0};
  mtext.sizes[0] = 10.0;
  mtext.sizes[3] = 2.5;
  mtext.column_type = 2;
  // The column count of 2 matches the two heights in the list. The variant after it turns the
  // first flag on and has no heights, since they are then not stored.
  mtext.columns = MTextContextColumns{2, 4.0, 0.5, false, true, {1.5, 2.5}};
  MTextContext auto_columns = mtext;
  auto_columns.columns = MTextContextColumns{3, 4.0, 0.5, true, false, {}};
  DimensionContext dimension;
  dimension.block = 0x1F;
  dimension.text_position = {3.5, 4.5};
  dimension.value_140 = 2.0;
  // Ten flags without a regular pattern, so that flags in exchanged places or moved by one do not
  // compare equal.
  dimension.flags = {true, false, true, false, false, true, false, false, true, true};
  dimension.value_280 = 3;
  dimension.first_point = {1, 1, 0};
  dimension.second_point = {2, 2, 0};
  DimensionContext one_point = dimension;
  // For the dimension kinds that store one point only, the second comes back as zero. The source
  // has to hold zero as well, or the equality would fail for a value that was never written.
  one_point.second_point = {};
  LeaderContext leader;
  leader.vertices = {{0, 0, 0}, {5, 5, 0}};
  leader.point_11 = {1, 0, 0};
  leader.flag_290 = true;
  leader.point_12 = {0.5, 0, 0};
  leader.point_13 = {0, 0.5, 0};
  MTextAttributeContext attribute;
  attribute.value_70 = 1;
  attribute.rotation = 0.5;
  attribute.insertion = {1, 2};
  attribute.alignment = {3, 4};
  MTextAttributeContext embedded = attribute;
  embedded.embedded_flag = true;
  embedded.embedded = EmbeddedMTextContext{2, true, 0, mtext};
  HatchContextData hatch;
  HatchPatternLine line;
  line.angle = 0.25;
  line.base_point = {1, 2};
  line.offset = {0.5, 0.75};
  line.dashes = {1.0, -0.5};
  hatch.pattern_lines = {line};
  hatch.base_point = {1, 2, 0};
  hatch.scale_factor = 2.0;
  // The two loops cover both forms: one that leaves its edges out and says so, and one with a
  // closed polyline of three points.
  HatchContextLoop omitted;
  omitted.flags = 1;
  omitted.edges_omitted = true;
  HatchContextLoop polyline;
  polyline.flags = 2;
  polyline.edges = std::vector<HatchEdge>{PolylineEdge{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, true}};
  hatch.loops = {omitted, polyline};
  // The view form adds three values to the same hatch data. They are set for sub kind 10 alone,
  // because sub kind 9 does not carry them and would return defaults.
  HatchContextData view = hatch;
  view.view_point = {7, 8, 9};
  view.view_angle = 1.25;
  view.view_flag = true;

  struct Case {
    const char* what;
    ObjectContextData context;
  };
  std::vector<Case> cases = {
      {"annotation scale", context_of(0, std::monostate{})},
      {"block reference", context_of(1, BlockRefContext{0.5, {1, 2, 3}, {2, 2, 1}})},
      {"text", context_of(2, TextContext{2, 0.25, {1, 2}, {3, 4}})},
      {"mtext with heights", context_of(3, mtext)},
      {"mtext with auto height", context_of(3, auto_columns)},
      {"attribute", context_of(6, attribute)},
      {"attribute with mtext", context_of(6, embedded)},
      {"leader", context_of(7, leader)},
      {"tolerance", context_of(8, ToleranceContext{{1, 2, 3}, {0, 1, 0}})},
      {"hatch scale", context_of(9, hatch)},
      {"hatch view", context_of(10, view)},
  };
  // Counts and values past a byte, so that a field written at another width
  // reads back wrong.
  MTextContext wide_mtext = auto_columns;
  wide_mtext.attachment = 70000;
  wide_mtext.column_type = 1;
  // The count of 70001 can stand without a list of that length, because the automatic height means
  // that no heights are stored.
  wide_mtext.columns = MTextContextColumns{70001, 4.5, 0.25, true, false, {}};
  MTextAttributeContext wide_attribute = embedded;
  wide_attribute.value_70 = 300;
  wide_attribute.embedded = EmbeddedMTextContext{301, true, 0, wide_mtext};
  LeaderContext wide_leader = leader;
  for (int i = 0; i < 300; ++i) wide_leader.vertices.push_back({i * 1.5, 2.0, 0});
  HatchContextData wide_hatch = hatch;
  wide_hatch.pattern_lines.assign(300, line);
  wide_hatch.loops[0].flags = 0x10001;
  cases.push_back({"wide text", context_of(2, TextContext{300, 0.25, {1, 2}, {3, 4}})});
  cases.push_back({"wide mtext", context_of(3, wide_mtext)});
  cases.push_back({"wide attribute", context_of(6, wide_attribute)});
  cases.push_back({"wide leader", context_of(7, wide_leader)});
  cases.push_back({"wide hatch", context_of(9, wide_hatch)});
  // Applies to the last case pushed so far, "wide hatch". A case added between the two lines would
  // receive the version 302 instead.
  cases.back().context.version = 302;
  for (std::uint8_t kind = 0; kind < 6; ++kind) {
    // The kinds 2, 4 and 5 store two points and the others one, so each kind is given the context
    // whose points it can carry.
    const bool two = kind == 2 || kind == 4 || kind == 5;
    Case c{"dimension", context_of(4, two ? dimension : one_point)};
    c.context.dimension_kind = kind;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    CadDocument document = new_document();
    Scale scale;
    scale.name = "1:2";
    scale.drawing_units = 2.0;
    // The scale must be a stored object before the context refers to it, so that the reference has
    // a handle to point at.
    const std::uint64_t scale_handle = add_object(document, scale);
    ObjectContextData context = c.context;
    context.scale = scale_handle;
    // The embedded text has a scale reference of its own beside the one in the head. Both name the
    // same object, and both have to be set for the result to compare equal.
    if (MTextAttributeContext* a = std::get_if<MTextAttributeContext>(&context.payload); a && a->embedded) {
      a->embedded->scale = scale_handle;
    }
    // Only the view form refers to a block, here the model space block. For sub kind 9 the
    // reference stays 0, as the reader leaves it.
    if (HatchContextData* h = std::get_if<HatchContextData>(&context.payload); h && c.context.sub_kind == 10) {
      h->view = document.header.model_space_block_handle;
    }
    const std::uint64_t handle = add_object(document, context);
    // Taken from the stored copy and not from the result, so that the handle and owner are part of
    // the comparison.
    context.common = document.objects.find_as<ObjectContextData>(handle)->common;
    for (DwgVersion target : kRecordTargets) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.context.dimension_kind) + " as " +
                   std::to_string(static_cast<int>(target)));
      EXPECT_EQ(read_back_object<ObjectContextData>(document, handle, target), context);
    }
  }
}

}  // namespace
}  // namespace kestrand
