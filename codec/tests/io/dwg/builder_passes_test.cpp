// The document passes of the DWG builder: names given by handle, block
// entity handles and the handle seed, the root dictionary, block entity lists
// rebuilt from owners and file order, the entity chains of R2000 blocks, the
// ACIS data order, the repair of symbol-table handles, the LAYOUT starting
// values and the handle lists of complex line-style components.
#include "io/dwg/dwg_builder_passes.h"
#include "io/dwg/block_entity_chain.h"
#include "io/dwg/object_decoders.h"
#include "document/new_document.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <chrono>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrand {
namespace {

Dictionary dictionary(std::uint64_t handle, std::uint64_t owner, std::vector<DictionaryEntry> entries) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  return d;
}

BlockRecord block(std::string name, std::uint64_t handle, std::uint64_t begin, std::uint64_t end) {
  BlockRecord record;
  record.name = std::move(name);
  record.handle = handle;
  record.block_entity = begin;
  record.end_block_entity = end;
  return record;
}

TEST(BuilderPasses, GroupsAndXrecordsTakeTheirDictionaryNames) {
  CadDocument document;
  Group group;
  group.common.handle = 0x40;
  document.objects.insert(0x40, group);
  XRecord xrecord;
  xrecord.common.handle = 0x41;
  document.objects.insert(0x41, xrecord);
  document.objects.insert(0x30, dictionary(0x30, 0x0C, {{"DOORS", 0x40}, {"DATA", 0x41}, {"MISSING", 0x99}}));
  link_object_names(document);
  EXPECT_EQ(document.objects.find_as<Group>(0x40)->name, "DOORS");
  EXPECT_EQ(document.objects.find_as<XRecord>(0x41)->name, "DATA");
}

// A TOLERANCE takes the name of the dimension style filed under its style
// handle; of two styles under one handle the later in table order stands.
TEST(BuilderPasses, TolerancesTakeTheLaterStyleNameOfTheirHandle) {
  CadDocument document;
  DimStyleRecord first;
  first.name = "FIRST";
  first.handle = 0x50;
  DimStyleRecord later = first;
  later.name = "LATER";
  ASSERT_TRUE(document.dim_styles.add(first).ok());
  ASSERT_TRUE(document.dim_styles.add(later).ok());
  Tolerance known;
  known.common.handle = 0x60;
  known.dimension_style_handle = 0x50;
  Tolerance unknown = known;
  unknown.common.handle = 0x61;
  unknown.dimension_style_handle = 0x51;
  unknown.dimension_style_name = "KEPT";
  // A style record without a handle is not the style of a TOLERANCE whose
  // style handle is unset.
  DimStyleRecord unhandled;
  unhandled.name = "NO HANDLE";
  unhandled.handle = 0;
  ASSERT_TRUE(document.dim_styles.add(unhandled).ok());
  Tolerance unset = known;
  unset.common.handle = 0x62;
  unset.dimension_style_handle = 0;
  unset.dimension_style_name = "DECODED";
  document.push_entity(CadEntity(known));
  document.push_entity(CadEntity(unknown));
  document.push_entity(CadEntity(unset));
  link_object_names(document);
  EXPECT_EQ(document.entity(0x60)->get_if<Tolerance>()->dimension_style_name, "LATER");
  EXPECT_EQ(document.entity(0x61)->get_if<Tolerance>()->dimension_style_name, "KEPT");
  EXPECT_EQ(document.entity(0x62)->get_if<Tolerance>()->dimension_style_name, "DECODED");
}

// An MLINE takes the name of the MLINESTYLE its handle names, and an IMAGE
// without a file path the path of its definition; a handle naming no such
// object, or an IMAGE that has a path, keeps what was decoded.
TEST(BuilderPasses, MultilinesAndImagesTakeTheNamesTheirHandlesGive) {
  CadDocument document;
  MLineStyle style;
  style.common.handle = 0x70;
  style.name = "WALL2";
  document.objects.insert(0x70, style);
  ImageDefinition definition;
  definition.common.handle = 0x80;
  definition.file_name = "site.png";
  document.objects.insert(0x80, definition);

  const auto mline = [&](std::uint64_t handle, std::uint64_t style_handle) {
    MLine m;
    m.common.handle = handle;
    m.style_handle = style_handle;
    m.mline_style_name = "DECODED";
    document.push_entity(CadEntity(m));
  };
  mline(0x60, 0x70);
  mline(0x61, 0x99);
  const auto image = [&](std::uint64_t handle, std::uint64_t definition_handle, std::string path) {
    RasterImage i;
    i.common.handle = handle;
    i.image_def_handle = definition_handle;
    i.file_path = std::move(path);
    document.push_entity(CadEntity(i));
  };
  image(0x62, 0x80, "");
  image(0x63, 0x80, "own.png");
  image(0x64, 0x99, "");
  link_object_names(document);
  EXPECT_EQ(document.entity(0x60)->get_if<MLine>()->mline_style_name, "WALL2");
  EXPECT_EQ(*document.entity(0x60)->get_if<MLine>()->style_handle, 0x70u);
  EXPECT_EQ(document.entity(0x61)->get_if<MLine>()->mline_style_name, "DECODED");
  EXPECT_EQ(document.entity(0x62)->get_if<RasterImage>()->file_path, "site.png");
  EXPECT_EQ(document.entity(0x63)->get_if<RasterImage>()->file_path, "own.png");
  EXPECT_EQ(document.entity(0x64)->get_if<RasterImage>()->file_path, "");
}

TEST(BuilderPasses, BlockHandlesAndSeed) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.block_records.insert(block("A", 0x10, 0x20, 0x21));
  document.block_records.insert(block("B", 0x11, 0x20, 0));  // shares A's BLOCK handle, lacks an ENDBLK
  Scale scale;
  scale.common.handle = 0x1F5;
  document.objects.insert(0x1F5, scale);  // takes the first handle above the file's
  settle_block_handles(document, 0x1F4, FileTableHandles{});
  const BlockRecord* a = document.block_records.get("A");
  const BlockRecord* b = document.block_records.get("B");
  EXPECT_EQ(a->block_entity, 0x20u);
  EXPECT_EQ(a->end_block_entity, 0x21u);
  EXPECT_EQ(b->block_entity, 0x1F6u);
  EXPECT_EQ(b->end_block_entity, 0x1F7u);
  EXPECT_EQ(document.header.handseed, 0x1F8u);

  CadDocument empty;
  empty.header.handseed = 0;
  settle_block_handles(empty, std::nullopt, FileTableHandles{});
  EXPECT_EQ(empty.header.handseed, 1u);
}

// A BLOCK or ENDBLK read from the file keeps its handle where only a table
// record holds it too (the table repair moves that record), but not where an
// object or another entity of the file holds it: no two records share one.
TEST(BuilderPasses, FileBlockHandlesYieldToObjectsAndEntities) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.block_records.insert(block("A", 0x10, 0x20, 0x21));
  document.block_records.insert(block("B", 0x11, 0x30, 0x31));
  LayerRecord layer;
  layer.name = "L";
  layer.handle = 0x20;
  document.layers.insert(layer);
  Scale scale;
  scale.common.handle = 0x30;
  document.objects.insert(0x30, scale);
  std::vector<SharedEntity> list;
  for (const std::uint64_t handle : {0x20, 0x30}) {
    Block begin = Block::make("X", Vector3{0.0, 0.0, 0.0});
    begin.common.handle = handle;
    list.push_back(std::make_shared<CadEntity>(begin));
  }
  for (const std::uint64_t handle : {0x21, 0x31}) {
    BlockEnd end;
    end.common.handle = handle;
    list.push_back(std::make_shared<CadEntity>(end));
  }
  Line line;
  line.common.handle = 0x31;
  list.push_back(std::make_shared<CadEntity>(line));
  document.append_entities(list);
  // The layer is a default record on a handle of the file: the repair moves it.
  FileTableHandles file;
  file.catalog = {0x20, 0x21, 0x30, 0x31};
  settle_block_handles(document, 0x40, file);
  const BlockRecord* a = document.block_records.get("A");
  const BlockRecord* b = document.block_records.get("B");
  EXPECT_EQ(a->block_entity, 0x20u);
  EXPECT_EQ(a->end_block_entity, 0x21u);
  EXPECT_EQ(b->block_entity, 0x100u);
  EXPECT_EQ(b->end_block_entity, 0x101u);
  EXPECT_EQ(document.header.handseed, 0x102u);
}

// Table records read from the file, tables, block records and VX records are
// never moved by the later repair, so a BLOCK or ENDBLK sharing a handle with
// one of them takes a fresh handle.
TEST(BuilderPasses, FileBlockHandlesYieldToRecordsTheRepairKeeps) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.block_records.insert(block("A", 0x10, 0x20, 0x21));
  document.block_records.insert(block("B", 0x11, 0x30, 0x31));
  document.block_records.insert(block("C", 0x30, 0x40, 0x41));  // its own handle is B's BLOCK
  LayerRecord layer;
  layer.name = "FROM_FILE";
  layer.handle = 0x20;
  document.layers.insert(layer);
  VxRecord vx;
  vx.handle = 0x31;
  document.vx_table.add_disambiguated(vx);
  document.layers.handle = 0x40;
  std::vector<SharedEntity> list;
  for (const std::uint64_t handle : {0x20, 0x30, 0x40}) {
    Block begin = Block::make("X", Vector3{0.0, 0.0, 0.0});
    begin.common.handle = handle;
    list.push_back(std::make_shared<CadEntity>(begin));
  }
  for (const std::uint64_t handle : {0x21, 0x31, 0x41}) {
    BlockEnd end;
    end.common.handle = handle;
    list.push_back(std::make_shared<CadEntity>(end));
  }
  document.append_entities(list);
  FileTableHandles file;
  file.catalog = {0x20, 0x21, 0x30, 0x31, 0x40, 0x41};
  file.layers = {0x20};
  settle_block_handles(document, 0x50, file);
  EXPECT_EQ(document.block_records.get("A")->block_entity, 0x100u);  // a layer of the file
  EXPECT_EQ(document.block_records.get("A")->end_block_entity, 0x21u);
  EXPECT_EQ(document.block_records.get("B")->block_entity, 0x101u);  // a block record
  EXPECT_EQ(document.block_records.get("B")->end_block_entity, 0x102u);  // a VX record
  EXPECT_EQ(document.block_records.get("C")->block_entity, 0x103u);  // the layer table
  EXPECT_EQ(document.block_records.get("C")->end_block_entity, 0x41u);
}

TEST(BuilderPasses, RootDictionaryKeptOrSubstituted) {
  CadDocument document;
  document.header.named_objects_dictionary_handle = 0x0C;
  document.objects.insert(0x0C, dictionary(0x0C, 0, {}));
  settle_root_dictionary(document);
  EXPECT_EQ(document.header.named_objects_dictionary_handle, 0x0Cu);

  // The root was lost: the unowned dictionary with the most entries stands in.
  CadDocument lost;
  lost.header.named_objects_dictionary_handle = 0x0C;
  std::vector<DictionaryEntry> twelve(12, DictionaryEntry{"X", 0x70});
  lost.objects.insert(0x50, dictionary(0x50, 0, twelve));
  lost.objects.insert(0x51, dictionary(0x51, 0, {{"A", 1}, {"B", 2}, {"C", 3}}));
  lost.objects.insert(0x52, dictionary(0x52, 0x50, twelve));
  const std::size_t before = lost.objects.size();
  settle_root_dictionary(lost);
  EXPECT_EQ(lost.header.named_objects_dictionary_handle, 0x50u);
  EXPECT_EQ(lost.objects.size(), before);

  // Of two unowned dictionaries with as many entries, the larger handle wins.
  CadDocument tie;
  tie.header.named_objects_dictionary_handle = 0x0C;
  tie.objects.insert(0x61, dictionary(0x61, 0, {{"A", 1}, {"B", 2}}));
  tie.objects.insert(0x60, dictionary(0x60, 0, {{"C", 3}, {"D", 4}}));
  tie.objects.insert(0x62, dictionary(0x62, 0x61, {{"E", 5}, {"F", 6}, {"G", 7}}));
  settle_root_dictionary(tie);
  EXPECT_EQ(tie.header.named_objects_dictionary_handle, 0x61u);
}

TEST(BuilderPasses, RootDictionaryRebuilt) {
  CadDocument document;
  document.header.named_objects_dictionary_handle = 0x0C;
  document.header.handseed = 0x200;
  document.next_handle = 0x10;
  Layout layout;
  layout.common.handle = 0x60;
  document.objects.insert(0x60, layout);
  Group group;
  group.common.handle = 0x61;
  document.objects.insert(0x61, group);
  // The header's layout dictionary, and two orphans of the lost root: one
  // holding a layout (the name is taken, so it is recovered by handle), one
  // holding a group and a layout.
  document.header.layouts_dictionary_handle = 0x1A;
  document.objects.insert(0x1A, dictionary(0x1A, 0x0C, {{"Model", 0x60}}));
  document.objects.insert(0x2A, dictionary(0x2A, 0x0C, {{"Layout2", 0x60}}));
  document.objects.insert(0x2B, dictionary(0x2B, 0, {{"G", 0x61}, {"L", 0x60}}));
  document.objects.insert(0x2C, dictionary(0x2C, 0x0C, {}));
  for (std::uint64_t handle : {0x1A, 0x2A, 0x2B, 0x2C}) document.record_reactors[handle] = {0x0C};
  // Everything unowned would stand in as root: give 0x2B an owner that is
  // not a dictionary, so a root must be built.
  document.objects.find_mut_as<Dictionary>(0x2B)->common.owner = 0x0C;
  settle_root_dictionary(document);
  const std::uint64_t root = document.header.named_objects_dictionary_handle;
  EXPECT_EQ(root, 0x200u);
  EXPECT_EQ(document.header.handseed, 0x201u);
  const Dictionary* rebuilt = document.objects.find_as<Dictionary>(root);
  ASSERT_NE(rebuilt, nullptr);
  const std::vector<DictionaryEntry> expected = {
      {"ACAD_LAYOUT", 0x1A}, {"RECOVERED_2A", 0x2A}, {"RECOVERED_2B", 0x2B}, {"RECOVERED_2C", 0x2C}};
  EXPECT_EQ(rebuilt->entries, expected);
  EXPECT_EQ(rebuilt->cloning, 1);
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x2A)->common.owner, root);
  EXPECT_EQ(document.record_reactors[0x2A], std::vector<std::uint64_t>{root});
}

// Many orphans that would take one standard name are checked against the
// names given so far with a look-up each: the first takes the name, the
// others are recovered by handle. The first half hold a layout, the second
// a visual style, so the visual style name is given behind many others.
TEST(BuilderPasses, ManyOrphansOfOneNameAreRecoveredInLinearTime) {
  constexpr std::uint64_t kCount = 100'000;
  constexpr std::uint64_t kFirst = 0x100000;
  CadDocument document;
  document.header.named_objects_dictionary_handle = 0x0C;
  document.header.handseed = 0x1000000;
  document.next_handle = 0x10;
  VisualStyle style;
  style.common.handle = 0x60;
  document.objects.insert(0x60, style);
  Layout layout;
  layout.common.handle = 0x61;
  document.objects.insert(0x61, layout);
  document.objects.reserve(kCount + 8);
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const std::uint64_t held = i < kCount / 2 ? 0x61 : 0x60;
    document.objects.insert(kFirst + i, dictionary(kFirst + i, 0x0C, {{"Held", held}}));
    document.record_reactors[kFirst + i] = {0x0C};
  }
  const auto started = std::chrono::steady_clock::now();
  settle_root_dictionary(document);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const Dictionary* rebuilt = document.objects.find_as<Dictionary>(document.header.named_objects_dictionary_handle);
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->entries.size(), kCount);
  EXPECT_EQ(rebuilt->entries[0], (DictionaryEntry{"ACAD_LAYOUT", kFirst}));
  EXPECT_EQ(rebuilt->entries[1], (DictionaryEntry{"RECOVERED_100001", kFirst + 1}));
  EXPECT_EQ(rebuilt->entries[kCount / 2], (DictionaryEntry{"ACAD_VISUALSTYLE", kFirst + kCount / 2}));
  EXPECT_EQ(rebuilt->entries[kCount / 2 + 1],
            (DictionaryEntry{fmt::format("RECOVERED_{:X}", kFirst + kCount / 2 + 1), kFirst + kCount / 2 + 1}));
  EXPECT_EQ(rebuilt->entries.back(), (DictionaryEntry{fmt::format("RECOVERED_{:X}", kFirst + kCount - 1),
                                                      kFirst + kCount - 1}));
}

// The lost root is the handle that dictionaries name most often as reactor,
// not the header's handle: its orphans are gathered under the new root, which
// takes over their owner only where that was the lost root. A standard
// dictionary with default is listed and owned by the new root.
TEST(BuilderPasses, RootRebuiltAroundTheMostNamedReactor) {
  CadDocument document;
  document.header.named_objects_dictionary_handle = 0x0C;
  document.header.handseed = 0x300;
  document.next_handle = 0x10;
  DictionaryWithDefault styles;
  styles.common.handle = 0x1B;
  styles.common.owner = 0x0D;
  document.objects.insert(0x1B, styles);
  document.header.plotstyles_dictionary_handle = 0x1B;
  document.objects.insert(0x30, dictionary(0x30, 0x0D, {}));
  document.objects.insert(0x31, dictionary(0x31, 0x77, {}));
  document.objects.insert(0x32, dictionary(0x32, 0x0C, {}));
  document.record_reactors[0x1B] = {0x0D};
  document.record_reactors[0x30] = {0x0D};
  document.record_reactors[0x31] = {0x0D, 0x30};  // 0x30 is a dictionary: not counted
  document.record_reactors[0x32] = {0x0C};
  settle_root_dictionary(document);
  const std::uint64_t root = document.header.named_objects_dictionary_handle;
  EXPECT_EQ(root, 0x300u);
  const Dictionary* rebuilt = document.objects.find_as<Dictionary>(root);
  ASSERT_NE(rebuilt, nullptr);
  const std::vector<DictionaryEntry> expected = {
      {"ACAD_PLOTSTYLENAME", 0x1B}, {"RECOVERED_30", 0x30}, {"RECOVERED_31", 0x31}};
  EXPECT_EQ(rebuilt->entries, expected);
  EXPECT_EQ(rebuilt->common.owner, 0u);
  EXPECT_EQ(rebuilt->hard_owner, 0);
  EXPECT_EQ(document.objects.find(0x1B)->owner(), root);
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x30)->common.owner, root);
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x31)->common.owner, 0x77u);
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x32)->common.owner, 0x0Cu);
  EXPECT_EQ(document.record_reactors[0x1B], std::vector<std::uint64_t>{root});
  EXPECT_EQ(document.record_reactors[0x31], (std::vector<std::uint64_t>{root, 0x30}));
  EXPECT_EQ(document.record_reactors[0x32], std::vector<std::uint64_t>{0x0C});
}

TEST(BuilderPasses, OrphanNamesFollowRuleOrder) {
  CadDocument document;
  Layout layout;
  document.objects.insert(0x60, layout);
  Group group;
  document.objects.insert(0x61, group);
  Scale scale;
  document.objects.insert(0x62, scale);
  struct Case {
    std::vector<DictionaryEntry> entries;
    const char* name;
  };
  const Case cases[] = {
      {{{"G", 0x61}, {"L", 0x60}}, "ACAD_LAYOUT"},
      {{{"S", 0x62}, {"G", 0x61}}, "ACAD_SCALELIST"},
      {{{"acdsrecords", 0x99}}, "ACAD_ACDSRECORDS"},
      {{{"cannoscale", 0x99}}, "AcDbVariableDictionary"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orphan_dictionary_name(document, dictionary(0x70, 0, c.entries)), c.name) << c.name;
  }
}


// ---- Space blocks, annotation scale, BLOCK entities, viewport numbers -------

SharedEntity owned_line(std::uint64_t handle, std::uint64_t owner) {
  Line line;
  line.common.handle = handle;
  line.common.owner_handle = owner;
  line.common.raw_record = std::make_shared<SourceRecord>();
  return std::make_shared<CadEntity>(line);
}

TEST(BuilderPasses, MissingModelSpaceRecordIsMadeUnderTheHeaderHandle) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.header.model_space_block_handle = 0x1F;
  Layout layout;
  layout.block_record = 0x1F;
  document.objects.insert(0x22, layout);
  std::vector<SharedEntity> list{owned_line(0x30, 0x1F)};
  document.append_entities(list);
  EXPECT_TRUE(repair_space_block_records(document));
  const BlockRecord* model = document.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->handle, 0x1Fu);
  EXPECT_EQ(model->block_entity, 0x100u);
  EXPECT_EQ(model->end_block_entity, 0x101u);
  EXPECT_EQ(model->layout, 0x22u);
  EXPECT_EQ(model->entity_handles, std::vector<std::uint64_t>{0x30});
  // Nothing to do the second time.
  EXPECT_FALSE(repair_space_block_records(document));
}

TEST(BuilderPasses, SpaceRecordWhoseHandleIsALayerTakesAFreshOne) {
  CadDocument document;
  document.header.handseed = 0x100;
  LayerRecord layer;
  layer.name = "WALLS";
  layer.handle = 0x1F;
  document.layers.insert(layer);
  document.header.model_space_block_handle = 0x1F;
  Layout layout;
  layout.block_record = 0x1F;
  document.objects.insert(0x22, layout);
  std::vector<SharedEntity> list{owned_line(0x30, 0x1F)};
  document.append_entities(list);
  EXPECT_TRUE(repair_space_block_records(document));
  const std::uint64_t fresh = document.header.model_space_block_handle;
  EXPECT_NE(fresh, 0x1Fu);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->handle, fresh);
  EXPECT_EQ(model->block_entity, fresh + 1);
  EXPECT_EQ(model->end_block_entity, fresh + 2);
  EXPECT_EQ(document.objects.find_as<Layout>(0x22)->block_record, fresh);
  // The layout that followed the new handle is the record's layout.
  EXPECT_EQ(model->layout, 0x22u);
  const CadEntity* line = document.entity(0x30);
  EXPECT_EQ(line->common().owner_handle, fresh);
  EXPECT_EQ(line->common().raw_record, nullptr);
  EXPECT_EQ(model->entity_handles, std::vector<std::uint64_t>{0x30});
}

// The handle of a layer, line type, text style or dimension style table
// control is taken as well: the space record gets a fresh handle; a handle
// of another table's control is free.
TEST(BuilderPasses, SpaceRecordWhoseHandleIsATableControlTakesAFreshOne) {
  struct Case {
    const char* table;
    void (*set)(CadDocument&);
    bool taken;
  };
  const Case cases[] = {
      {"layers", [](CadDocument& d) { d.layers.handle = 0x1F; }, true},
      {"line types", [](CadDocument& d) { d.line_types.handle = 0x1F; }, true},
      {"text styles", [](CadDocument& d) { d.text_styles.handle = 0x1F; }, true},
      {"dimension styles", [](CadDocument& d) { d.dim_styles.handle = 0x1F; }, true},
      {"views", [](CadDocument& d) { d.views.handle = 0x1F; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    CadDocument document;
    document.header.handseed = 0x100;
    c.set(document);
    document.header.model_space_block_handle = 0x1F;
    EXPECT_TRUE(repair_space_block_records(document));
    const BlockRecord* model = document.block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->handle == 0x1Fu, !c.taken);
    EXPECT_EQ(document.header.model_space_block_handle, model->handle);
  }
}

TEST(BuilderPasses, SpaceRecordOfATakenNameIsRefused) {
  CadDocument document;
  document.block_records.insert(block("*Paper_Space", 0x40, 0x41, 0x42));
  document.header.paper_space_block_handle = 0x50;
  EXPECT_TRUE(repair_space_block_records(document));
  EXPECT_EQ(document.block_records.size(), 1u);
  EXPECT_EQ(document.block_records.get("*Paper_Space")->handle, 0x40u);
}

TEST(BuilderPasses, AnnotationScaleComesFromTheNamedScale) {
  struct Case {
    const char* value;
    const char* scale_name;
    double drawing_units;
    const char* expected_name;
    double expected_value;
    double paper_units = 1.0;
  };
  const Case cases[] = {
      {"1:50 ", "1:50", 50.0, "1:50 ", 0.02},     // trailing blank kept in the header
      {"2:25", "2:25", 25.0, "2:25", 0.08, 2.0},  // paper units over drawing units
      {"1:50", "1:50", 0.0, "1:50", 1.0},         // drawing units 0: never chosen
      {"1:10xx", "1:10XX", 10.0, "1:10xx", 0.1},  // letter case ignored
      {"  ", "1:1", 1.0, "1:1", 1.0},             // an empty value changes nothing
      {"1:50", " 1:50", 50.0, "1:50", 1.0},       // the scale's own name is not trimmed
  };
  for (const Case& c : cases) {
    CadDocument document;
    document.header.annotation_scale = "1:1";
    document.header.cannoscale_value = 1.0;
    document.objects.insert(0x30, dictionary(0x30, 0x0C, {{"cannoscale", 0x31}}));
    DictionaryVariable variable;
    variable.value = c.value;
    document.objects.insert(0x31, variable);
    Scale scale;
    scale.name = c.scale_name;
    scale.paper_units = c.paper_units;
    scale.drawing_units = c.drawing_units;
    document.objects.insert(0x32, scale);
    apply_annotation_scale(document);
    EXPECT_EQ(document.header.annotation_scale, c.expected_name) << c.value;
    EXPECT_DOUBLE_EQ(document.header.cannoscale_value, c.expected_value) << c.value;
  }
}

// The CANNOSCALE entry must name a DICTIONARYVAR: an entry naming the SCALE
// itself, or a name of other length ("CANNOSCALE2"), changes nothing.
TEST(BuilderPasses, AnnotationScaleNeedsADictionaryVariableUnderTheExactName) {
  for (const bool variable_target : {false, true}) {
    CadDocument document;
    document.header.annotation_scale = "1:1";
    document.header.cannoscale_value = 1.0;
    const std::string entry_name = variable_target ? "CANNOSCALE2" : "CANNOSCALE";
    document.objects.insert(0x30, dictionary(0x30, 0x0C, {{entry_name, variable_target ? 0x31u : 0x32u}}));
    DictionaryVariable variable;
    variable.value = "1:50";
    document.objects.insert(0x31, variable);
    Scale scale;
    scale.name = "1:50";
    scale.paper_units = 1.0;
    scale.drawing_units = 50.0;
    document.objects.insert(0x32, scale);
    apply_annotation_scale(document);
    EXPECT_EQ(document.header.annotation_scale, "1:1") << entry_name;
    EXPECT_DOUBLE_EQ(document.header.cannoscale_value, 1.0) << entry_name;
  }
}

TEST(BuilderPasses, BlockEntitiesFollowTheirRecords) {
  CadDocument document;
  BlockRecord record = block("DOOR", 0x40, 0x41, 0x42);
  record.base_point = {1.0, 2.0, 3.0};
  document.block_records.insert(record);
  document.block_records.insert(block("OTHER", 0x50, 0x51, 0x52));
  Block stale;
  stale.common.handle = 0x41;
  stale.name = "OLD";
  Line not_a_block;
  not_a_block.common.handle = 0x51;
  not_a_block.common.raw_record = std::make_shared<SourceRecord>();
  std::vector<SharedEntity> list{std::make_shared<CadEntity>(stale), std::make_shared<CadEntity>(not_a_block)};
  document.append_entities(list);
  fix_block_entities(document);
  const Block* fixed = document.entity(0x41)->get_if<Block>();
  EXPECT_EQ(fixed->name, "DOOR");
  EXPECT_EQ(fixed->base_point, Vector3(1.0, 2.0, 3.0));
  EXPECT_EQ(fixed->common.owner_handle, 0x40u);
  // Another kind only loses its source record.
  EXPECT_NE(document.entity(0x51)->get_if<Line>(), nullptr);
  EXPECT_EQ(document.entity(0x51)->common().raw_record, nullptr);
}

TEST(BuilderPasses, ViewportsGetTheLowestFreeNumbersMainFirst) {
  constexpr std::size_t kNone = SIZE_MAX;
  struct Case {
    std::vector<std::int16_t> numbers;  // in block-list order
    std::size_t main;                   // the layout's first viewport
    std::vector<std::int16_t> expected;
    std::size_t last_active = kNone;  // the layout's last active viewport
  };
  const Case cases[] = {
      {{0, 2, 0}, 0, {1, 2, 3}},
      {{0, 2, 0}, 2, {3, 2, 1}},
      {{4, 5}, 0, {4, 5}},
      {{0, 32766, 0, 0}, 0, {1, 32766, 2, 3}},
      // No first viewport in the layout's list: the last active one leads.
      {{0, 0, 0}, kNone, {2, 1, 3}, 1},
      // A listed viewport that is not the block's gives way to the last active one.
      {{0, 0, 0}, 7, {2, 3, 1}, 2},
      // Neither names one of the block's viewports: the first one leads.
      {{0, 0}, 7, {1, 2}, 9},
  };
  for (const Case& c : cases) {
    CadDocument document;
    BlockRecord paper = block("*Paper_Space0", 0x40, 0x41, 0x42);
    std::vector<SharedEntity> list;
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      Viewport viewport;
      viewport.common.handle = 0x100 + i;
      viewport.common.owner_handle = 0x40;
      viewport.common.raw_record = std::make_shared<SourceRecord>();
      viewport.viewport_id = c.numbers[i];
      paper.entity_handles.push_back(0x100 + i);
      list.push_back(std::make_shared<CadEntity>(viewport));
    }
    document.block_records.insert(paper);
    document.append_entities(list);
    Layout layout;
    layout.block_record = 0x40;
    if (c.main != kNone) layout.viewports = {0x100 + c.main};
    if (c.last_active != kNone) layout.last_active_viewport = 0x100 + c.last_active;
    document.objects.insert(0x60, layout);
    number_viewports(document);
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      const CadEntity* entity = document.entity(0x100 + i);
      EXPECT_EQ(entity->get_if<Viewport>()->viewport_id, c.expected[i]) << i;
      EXPECT_EQ(entity->common().raw_record, nullptr);
    }
  }
}

// Each paper-space block takes its main viewport from its own layout (the one
// of lowest handle when two name it), not from another block's.
TEST(BuilderPasses, EachPaperSpaceBlockUsesItsOwnLayout) {
  CadDocument document;
  std::vector<SharedEntity> list;
  const auto add_block = [&](const char* name, std::uint64_t handle, std::uint64_t first_viewport) {
    BlockRecord paper = block(name, handle, handle + 1, handle + 2);
    for (std::uint64_t i = 0; i < 3; ++i) {
      Viewport viewport;
      viewport.common.handle = first_viewport + i;
      viewport.common.owner_handle = handle;
      paper.entity_handles.push_back(first_viewport + i);
      list.push_back(std::make_shared<CadEntity>(viewport));
    }
    document.block_records.insert(paper);
  };
  add_block("*Paper_Space", 0x40, 0x100);
  add_block("*Paper_Space0", 0x50, 0x200);
  document.append_entities(list);
  const auto layout_of = [&](std::uint64_t key, std::uint64_t block_handle, std::uint64_t main) {
    Layout layout;
    layout.block_record = block_handle;
    layout.viewports = {main};
    document.objects.insert(key, layout);
  };
  layout_of(0x70, 0x50, 0x202);
  layout_of(0x60, 0x40, 0x101);
  layout_of(0x80, 0x40, 0x102);  // a second layout of the first block: not taken
  number_viewports(document);
  const auto number = [&](std::uint64_t handle) { return document.entity(handle)->get_if<Viewport>()->viewport_id; };
  EXPECT_EQ(number(0x101), 1);
  EXPECT_EQ(number(0x100), 2);
  EXPECT_EQ(number(0x102), 3);
  EXPECT_EQ(number(0x202), 1);
  EXPECT_EQ(number(0x200), 2);
  EXPECT_EQ(number(0x201), 3);
}

// With every number below 32767 in use the first unnumbered viewport takes
// 32767 and the rest keep 0; with 32767 in use too, all of them keep 0.
TEST(BuilderPasses, ViewportNumbersStopAtTheLastNumber) {
  for (const std::int16_t highest_used : {std::int16_t{32766}, std::int16_t{32767}}) {
    CadDocument document;
    BlockRecord paper = block("*PAPER_SPACE", 0x40, 0x41, 0x42);
    std::vector<SharedEntity> list;
    const std::size_t total = static_cast<std::size_t>(highest_used) + 3;
    for (std::size_t i = 0; i < total; ++i) {
      Viewport viewport;
      viewport.common.handle = 0x100 + i;
      viewport.common.owner_handle = 0x40;
      viewport.viewport_id =
          i < static_cast<std::size_t>(highest_used) ? static_cast<std::int16_t>(i + 1) : 0;
      paper.entity_handles.push_back(0x100 + i);
      list.push_back(std::make_shared<CadEntity>(viewport));
    }
    document.block_records.insert(paper);
    document.append_entities(list);
    number_viewports(document);
    const auto number = [&](std::size_t i) {
      return document.entity(0x100 + i)->get_if<Viewport>()->viewport_id;
    };
    const std::size_t first_free = static_cast<std::size_t>(highest_used);
    EXPECT_EQ(number(first_free), highest_used == 32766 ? 32767 : 0) << highest_used;
    EXPECT_EQ(number(first_free + 1), 0) << highest_used;
    EXPECT_EQ(number(first_free + 2), 0) << highest_used;
    EXPECT_EQ(number(0), 1);
  }
}

// An MVIEW group of a DWG file: twist 90 degrees, the layer "WALLS" frozen.
std::vector<ExtendedDataItem> legacy_test_group() {
  using Item = ExtendedDataItem;
  std::vector<Item> items = {Item::string("MVIEW"), Item::open_brace(), Item::int16(16),
                             Item::point_value({0, 0, 0}), Item::point_value({0, 0, 1}), Item::real_value(90.0)};
  for (int i = 0; i < 6; ++i) items.push_back(Item::real_value(10.0));
  for (int i = 0; i < 8; ++i) items.push_back(Item::int16(0));
  for (int i = 0; i < 7; ++i) items.push_back(Item::real_value(1.0));
  items.push_back(Item::int16(0));
  items.push_back(Item::open_brace());
  items.push_back(Item::layer_name("WALLS"));
  items.push_back(Item::close_brace());
  items.push_back(Item::close_brace());
  return items;
}

// R13/R14 viewports: the MVIEW data of a DWG file holds its angles in degrees,
// and the VX table's entry list numbers the viewports it names, with their on
// flags; a listed handle without a VX record still takes its place.
TEST(BuilderPasses, LegacyViewportsTakeTheirDataAndVxNumbers) {
  using Item = ExtendedDataItem;
  CadDocument document;
  LayerRecord layer;
  layer.name = "Walls";
  layer.handle = 0x70;
  document.layers.insert(layer);
  const std::vector<Item> items = legacy_test_group();
  std::vector<SharedEntity> list;
  for (const std::uint64_t handle : {0x100u, 0x101u, 0x102u}) {
    Viewport viewport;
    viewport.common.handle = handle;
    viewport.common.owner_handle = 0x1E;
    if (handle == 0x100) {
      viewport.common.extended_data.push_record(ExtendedDataRecord("ACAD", items));
    }
    list.push_back(std::make_shared<CadEntity>(viewport));
  }
  document.append_entities(list);
  const auto vx = [](std::uint64_t handle, std::uint64_t viewport, bool on) {
    VxRecord record;
    record.name = "VX" + std::to_string(handle);
    record.handle = handle;
    record.viewport_entity = viewport;
    record.dwg_flag_1 = on;
    return record;
  };
  document.vx_table.insert(vx(0x90, 0x101, false));
  document.vx_table.insert(vx(0x91, 0x102, true));
  document.vx_entry_handles = {0x91, 0x99, 0x90};
  complete_legacy_viewports(document);
  const Viewport& first = *document.entity(0x100)->get_if<Viewport>();
  EXPECT_NEAR(first.twist_angle, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(first.frozen_layers, std::vector<std::uint64_t>{0x70});
  EXPECT_EQ(first.viewport_id, 0);
  const Viewport& second = *document.entity(0x101)->get_if<Viewport>();
  EXPECT_EQ(second.viewport_id, 2);
  EXPECT_FALSE(second.is_on);
  const Viewport& third = *document.entity(0x102)->get_if<Viewport>();
  EXPECT_EQ(third.viewport_id, 0);
  EXPECT_TRUE(third.is_on);
}

TEST(BuilderPasses, LegacyViewportPassTouchesOnlyViewportsItChanges) {
  CadDocument document = new_document();
  LayerRecord walls;
  walls.name = "Walls";
  walls.handle = 0x20;
  document.layers.insert(walls);
  Viewport with_group;
  with_group.common.extended_data.push_record(ExtendedDataRecord("acad", legacy_test_group()));
  with_group.common.handle = 0x50;
  Viewport plain;
  plain.common.handle = 0x51;
  document.push_entity(with_group);
  document.push_entity(plain);
  const CadEntity* plain_before = document.entity(0x51);
  complete_legacy_viewports(document);
  const Viewport* changed = document.entity(0x50)->get_if<Viewport>();
  EXPECT_DOUBLE_EQ(changed->twist_angle, std::numbers::pi / 2);
  EXPECT_EQ(changed->frozen_layers, (std::vector<std::uint64_t>{0x20}));
  EXPECT_EQ(document.entity(0x51), plain_before);
}

// ----- block entity lists, ACIS order, table handle repair -------------------

SharedEntity repair_test_line(std::uint64_t handle, std::uint64_t owner, std::optional<std::uint8_t> mode = {}) {
  Line line;
  line.common.handle = handle;
  line.common.owner_handle = owner;
  line.common.entity_mode = mode;
  return std::make_shared<CadEntity>(line);
}

BlockRecord repair_test_block(std::string name, std::uint64_t handle) {
  BlockRecord record;
  record.name = std::move(name);
  record.handle = handle;
  return record;
}

// Model space 0x1F, paper space 0x1E (when `with_paper`), block "B" 0x40.
CadDocument repair_test_document(bool with_paper) {
  CadDocument document;
  document.header.model_space_block_handle = 0x1F;
  document.header.paper_space_block_handle = 0x1E;
  document.block_records.insert(repair_test_block("*Model_Space", 0x1F));
  if (with_paper) document.block_records.insert(repair_test_block("*Paper_Space", 0x1E));
  document.block_records.insert(repair_test_block("B", 0x40));
  return document;
}

TEST(BuilderRepairs, BlockListsFollowTheFileOrderThenTheEntityList) {
  CadDocument document = repair_test_document(true);
  std::vector<SharedEntity> list{repair_test_line(0x51, 0x40), repair_test_line(0x52, 0x40), repair_test_line(0x53, 0x40),
                                 repair_test_line(0x54, 0x40), repair_test_line(0x60, 0)};
  document.append_entities(list);
  // A stale list goes: model space owns nothing but 0x60 afterwards.
  document.block_records.get_mut("*Model_Space")->entity_handles = {0x99};
  // The file lists E3, E1, E2; E4 is found only through its own owner.
  document.block_entity_order[0x40] = {0x53, 0x51, 0x52};
  rebuild_block_entity_lists(document, nullptr, nullptr);
  EXPECT_EQ(document.block_records.get("B")->entity_handles, (std::vector<std::uint64_t>{0x53, 0x51, 0x52, 0x54}));
  EXPECT_EQ(document.block_records.get("*Model_Space")->entity_handles, std::vector<std::uint64_t>{0x60});
  EXPECT_TRUE(document.block_records.get("*Paper_Space")->entity_handles.empty());
  EXPECT_EQ(document.entity(0x60)->common().owner_handle, 0x1Fu);
  // Twice in a row gives the same lists.
  rebuild_block_entity_lists(document, nullptr, nullptr);
  EXPECT_EQ(document.block_records.get("B")->entity_handles, (std::vector<std::uint64_t>{0x53, 0x51, 0x52, 0x54}));
}

// The entities of an R2000 block: the next-entity chain from its first entity
// up to and including its last, stopping early at a repeat, a missing link,
// a link to 0 or an entity another block's chain took.
TEST(BuilderRepairs, BlockEntityChainsRunFromTheFirstToTheLastEntity) {
  using Links = std::unordered_map<std::uint64_t, std::uint64_t>;
  using Handles = std::vector<std::uint64_t>;
  const Links straight = {{0x51, 0x52}, {0x52, 0x53}, {0x53, 0x54}, {0x54, 0x55}, {0x55, 0}};
  struct Case {
    const char* name;
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> last;
    Links links;
    Handles chain;
    Handles taken = {};  // by other chains
  } cases[] = {
      {"the links past the last entity are not taken", 0x51, 0x53, straight, {0x51, 0x52, 0x53}},
      {"a block of one entity", 0x52, 0x52, straight, {0x52}},
      {"a last entity the chain never reaches ends at the link to 0", 0x53, 0x99, straight, {0x53, 0x54, 0x55}},
      {"a loop lists each entity once", 0x51, 0x99, {{0x51, 0x52}, {0x52, 0x51}}, {0x51, 0x52}},
      {"no last entity", 0x51, std::nullopt, straight, {}},
      {"a last entity of 0", 0x51, 0, straight, {}},
      {"no first entity", std::nullopt, 0x53, straight, {}},
      {"a first entity without a link", 0x60, 0x60, straight, {}},
      {"a missing link ends the chain before its entity", 0x51, 0x54, {{0x51, 0x52}, {0x53, 0x54}}, {0x51}},
      {"no links at all", 0x51, 0x53, {}, {}},
      {"an entity another chain took ends the chain", 0x51, 0x55, straight, {0x51, 0x52}, {0x53}},
      {"a first entity another chain took", 0x51, 0x55, straight, {}, {0x51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unordered_set<std::uint64_t> taken(c.taken.begin(), c.taken.end());
    EXPECT_EQ(block_entity_chain(c.first, c.last, c.links, taken), c.chain);
    // The chain's entities are taken from now on, besides the earlier ones.
    std::unordered_set<std::uint64_t> expected(c.taken.begin(), c.taken.end());
    expected.insert(c.chain.begin(), c.chain.end());
    EXPECT_EQ(taken, expected);
  }
}

TEST(BuilderRepairs, OwnerLinksDefaultOwnersAndTheOrderMap) {
  struct Case {
    bool with_paper;
    std::optional<std::uint8_t> mode;
    std::uint64_t expected_owner;
  };
  // An entity without an owner goes to paper space only when it is a
  // paper-space entity and the paper-space record exists.
  const Case cases[] = {{true, 1, 0x1E}, {false, 1, 0x1F}, {true, std::nullopt, 0x1F}, {true, 2, 0x1F}};
  for (const Case& c : cases) {
    CadDocument document = repair_test_document(c.with_paper);
    std::vector<SharedEntity> list{repair_test_line(0x70, 0, c.mode)};
    document.append_entities(list);
    rebuild_block_entity_lists(document, nullptr, nullptr);
    EXPECT_EQ(document.entity(0x70)->common().owner_handle, c.expected_owner);
  }

  CadDocument document = repair_test_document(true);
  std::vector<SharedEntity> list{repair_test_line(0x51, 0x1F), repair_test_line(0x52, 0x1F), repair_test_line(0x53, 0x99),
                                 repair_test_line(0x54, 0x1F)};
  document.append_entities(list);
  // The links move 0x51 and 0x52 into "B"; a link to 0 means the default owner.
  const std::unordered_map<std::uint64_t, std::uint64_t> links{{0x51, 0x40}, {0x52, 0x40}, {0x54, 0}};
  // An empty file order leaves the order to the order map.
  document.block_entity_order[0x40] = {};
  const std::unordered_map<std::uint64_t, std::uint64_t> order{{0x51, 900}, {0x52, 100}};
  rebuild_block_entity_lists(document, &links, &order);
  EXPECT_EQ(document.block_records.get("B")->entity_handles, (std::vector<std::uint64_t>{0x52, 0x51}));
  EXPECT_EQ(document.block_records.get("*Model_Space")->entity_handles, std::vector<std::uint64_t>{0x54});
  // An owner that is no block record keeps the entity out of every list.
  EXPECT_EQ(document.entity(0x53)->common().owner_handle, 0x99u);
  EXPECT_EQ(document.entity(0x51)->common().owner_handle, 0x40u);
}

// BLOCK, ENDBLK and ATTRIB entities keep the owner they were read with and
// are listed by no block record; an ordinary entity that is still shared
// elsewhere gets its owner on a copy, so the other holder sees no change.
TEST(BuilderRepairs, OwnerPassLeavesBlockBracketsAndAttributesAndCopiesSharedEntities) {
  CadDocument document = repair_test_document(true);
  Block block = Block::make("B", Vector3{0.0, 0.0, 0.0});
  block.common.handle = 0x41;
  block.common.owner_handle = 0x40;
  BlockEnd end;
  end.common.handle = 0x42;
  Attrib attribute;
  attribute.common.handle = 0x43;
  const SharedEntity shared = repair_test_line(0x44, 0);
  std::vector<SharedEntity> list{std::make_shared<CadEntity>(block), std::make_shared<CadEntity>(end),
                                 std::make_shared<CadEntity>(attribute), shared};
  document.append_entities(list);
  rebuild_block_entity_lists(document, nullptr, nullptr);
  EXPECT_TRUE(document.block_records.get("B")->entity_handles.empty());
  EXPECT_EQ(document.block_records.get("*Model_Space")->entity_handles, std::vector<std::uint64_t>{0x44});
  EXPECT_EQ(document.entity(0x42)->common().owner_handle, 0u);
  EXPECT_EQ(document.entity(0x43)->common().owner_handle, 0u);
  EXPECT_EQ(document.entity(0x44)->common().owner_handle, 0x1Fu);
  EXPECT_EQ(shared->common().owner_handle, 0u);
}

template <class Kind>
SharedEntity repair_test_modeler(std::uint64_t handle, bool in_data_storage) {
  Kind entity;
  entity.common.handle = handle;
  entity.common.reserved_flag = in_data_storage ? 1 : 0;
  return std::make_shared<CadEntity>(entity);
}

TEST(BuilderRepairs, AcisOrderListsModelerEntitiesOfTheDataStorageAscending) {
  CadDocument document;
  Line flagged_line;
  flagged_line.common.handle = 0x10;
  flagged_line.common.reserved_flag = 1;
  std::vector<SharedEntity> list{repair_test_modeler<Solid3D>(0x90, true), repair_test_modeler<Region>(0x80, true),
                                 repair_test_modeler<Body>(0x70, false), repair_test_modeler<Surface>(0x60, true),
                                 std::make_shared<CadEntity>(flagged_line)};
  document.append_entities(list);
  document.acis_entity_order = {0x5};
  record_acis_entity_order(document);
  EXPECT_EQ(document.acis_entity_order, (std::vector<std::uint64_t>{0x60, 0x80, 0x90}));

  CadDocument none;
  none.acis_entity_order = {0x5};
  record_acis_entity_order(none);
  EXPECT_TRUE(none.acis_entity_order.empty());
}

LineTypeRecord repair_test_line_type(std::string name, std::uint64_t handle) {
  LineTypeRecord record;
  record.name = std::move(name);
  record.handle = handle;
  return record;
}

TEST(BuilderRepairs, DefaultTableRecordsMoveOffTheFilesHandles) {
  CadDocument document;
  document.header.handseed = 0x200;
  LayerRecord zero;
  zero.name = "0";
  zero.handle = 0x10;
  document.layers.insert(zero);
  LayerRecord walls;
  walls.name = "WALLS";
  walls.handle = 0x30;
  document.layers.insert(walls);
  document.header.clayer_handle = 0x10;
  // Two default line types share a handle the file gives to something else;
  // a third has handle 0 and never collides.
  document.line_types.insert(repair_test_line_type("ByLayer", 0x14));
  document.line_types.insert(repair_test_line_type("ByBlock", 0x14));
  document.line_types.insert(repair_test_line_type("Dashed", 0));
  document.line_types.insert(repair_test_line_type("Center", 0x31));
  // Every line-type reference of the header that holds the old handle follows it.
  HeaderVariables& h = document.header;
  const std::vector<std::uint64_t*> references = {&h.bylayer_linetype_handle, &h.byblock_linetype_handle,
                                                  &h.continuous_linetype_handle, &h.dimltype_handle,
                                                  &h.dimltex1_handle, &h.dimltex2_handle};
  for (std::uint64_t* reference : references) *reference = 0x14;
  document.header.celtype_handle = 0x31;

  FileTableHandles file;
  file.catalog = {0x10, 0x14, 0x30, 0x31, 0x0};
  file.layers = {0x30};
  file.line_types = {0x31};
  repair_table_handles(document, file);

  EXPECT_EQ(document.layers.get("0")->handle, 0x200u);
  EXPECT_EQ(document.header.clayer_handle, 0x200u);
  EXPECT_EQ(document.header.clayer, "0");
  EXPECT_EQ(document.layers.get("WALLS")->handle, 0x30u);
  // Both ByLayer and ByBlock take the first fresh handle; the second collected
  // handle uses up one more.
  EXPECT_EQ(document.line_types.get("ByLayer")->handle, 0x201u);
  EXPECT_EQ(document.line_types.get("ByBlock")->handle, 0x201u);
  EXPECT_EQ(document.line_types.get("Dashed")->handle, 0u);
  for (std::size_t i = 0; i < references.size(); ++i) EXPECT_EQ(*references[i], 0x201u) << i;
  EXPECT_EQ(document.header.celtype_handle, 0x31u);
  EXPECT_EQ(document.header.handseed, 0x203u);
}

// Text styles move with both of their header references; views, UCSs and
// viewports move with none. Fresh handles go out in table order: text
// styles, then views, UCSs and viewports.
TEST(BuilderRepairs, TextStylesViewsUcssAndViewportsMoveInTableOrder) {
  CadDocument document;
  document.header.handseed = 0x500;
  TextStyleRecord standard;
  standard.name = "Standard";
  standard.handle = 0x11;
  document.text_styles.insert(standard);
  document.header.textstyle_handle = 0x11;
  document.header.dimtxsty_handle = 0x11;
  VPortRecord active;
  active.name = "*Active";
  active.handle = 0x13;
  document.vports.insert(active);
  UcsRecord ucs;
  ucs.name = "U";
  ucs.handle = 0x14;
  document.ucss.insert(ucs);
  ViewRecord view;
  view.name = "V";
  view.handle = 0x15;
  document.views.insert(view);
  FileTableHandles file;
  file.catalog = {0x11, 0x13, 0x14, 0x15};
  repair_table_handles(document, file);
  EXPECT_EQ(document.text_styles.get("Standard")->handle, 0x500u);
  EXPECT_EQ(document.header.textstyle_handle, 0x500u);
  EXPECT_EQ(document.header.dimtxsty_handle, 0x500u);
  EXPECT_EQ(document.views.get("V")->handle, 0x501u);
  EXPECT_EQ(document.ucss.get("U")->handle, 0x502u);
  EXPECT_EQ(document.vports.get("*Active")->handle, 0x503u);
  EXPECT_EQ(document.header.handseed, 0x504u);
}

TEST(BuilderRepairs, ApplicationIdsAndDimensionStylesMove) {
  CadDocument document;
  document.header.handseed = 0x300;
  AppIdRecord acad;
  acad.name = "ACAD";
  acad.handle = 0x12;
  document.app_ids.insert(acad);
  AppIdRecord other;
  other.name = "OtherApp";
  other.handle = 0x12;  // the file gives 0x12 to "ACAD"
  document.app_ids.insert(other);
  AppIdRecord clash;
  clash.name = "Clash";
  clash.handle = 0x20;  // a file record of another kind has 0x20
  document.app_ids.insert(clash);
  DimStyleRecord standard;
  standard.name = "Standard";
  standard.handle = 0x1F;
  document.dim_styles.insert(standard);
  document.header.dimstyle_handle = 0x1F;
  document.block_records.insert(repair_test_block("*Model_Space", 0x1F));
  document.header.clayer_handle = 0x77;

  FileTableHandles file;
  file.catalog = {0x12, 0x20, 0x1F};
  file.app_ids = {0x12};
  file.app_id_names = {{0x12, "ACAD"}};
  file.dim_styles = {0x1F};
  repair_table_handles(document, file);

  EXPECT_EQ(document.app_ids.get("ACAD")->handle, 0x12u);
  EXPECT_EQ(document.app_ids.get("OtherApp")->handle, 0x300u);
  EXPECT_EQ(document.app_ids.get("Clash")->handle, 0x301u);
  EXPECT_EQ(document.dim_styles.get("Standard")->handle, 0x302u);
  EXPECT_EQ(document.header.dimstyle_handle, 0x302u);
  // No layer has the current layer handle.
  EXPECT_EQ(document.header.clayer, "");
}

// Many dimension styles that each carry a block record's handle move in one
// pass: the time stays in proportion to the table, not to its square.
TEST(BuilderRepairs, ManyDimensionStylesOnBlockHandlesMoveInLinearTime) {
  constexpr std::uint64_t kCount = 60000;
  constexpr std::uint64_t kFirst = 0x1000;
  CadDocument document;
  document.header.handseed = 0x100000;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    document.block_records.insert(repair_test_block(fmt::format("B{}", i), kFirst + i));
    DimStyleRecord style;
    style.name = fmt::format("S{}", i);
    style.handle = kFirst + i;
    document.dim_styles.insert(style);
  }
  document.header.dimstyle_handle = kFirst + 7;
  FileTableHandles file;
  const auto started = std::chrono::steady_clock::now();
  repair_table_handles(document, file);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(document.dim_styles.get("S0")->handle, 0x100000u);
  EXPECT_EQ(document.dim_styles.get("S7")->handle, 0x100007u);
  EXPECT_EQ(document.header.dimstyle_handle, 0x100007u);
  EXPECT_EQ(document.dim_styles.get(fmt::format("S{}", kCount - 1))->handle, 0x100000u + kCount - 1);
}

// A fresh handle can equal a handle collected later (a block record of the
// file at the handle seed): whatever moved there moves on with that handle, so
// both styles, and the header reference, end where the last move put them.
TEST(BuilderRepairs, RecordsMovedOntoALaterCollectedHandleMoveOnWithIt) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.block_records.insert(repair_test_block("A", 0x50));
  document.block_records.insert(repair_test_block("B", 0x100));
  DimStyleRecord first;
  first.name = "First";
  first.handle = 0x50;
  document.dim_styles.insert(first);
  DimStyleRecord second;
  second.name = "Second";
  second.handle = 0x100;
  document.dim_styles.insert(second);
  document.header.dimstyle_handle = 0x50;
  repair_table_handles(document, FileTableHandles{});
  EXPECT_EQ(document.dim_styles.get("First")->handle, 0x101u);
  EXPECT_EQ(document.dim_styles.get("Second")->handle, 0x101u);
  EXPECT_EQ(document.header.dimstyle_handle, 0x101u);
  EXPECT_EQ(document.header.handseed, 0x102u);
}

// The repair as the plain per-handle form: each collected handle in turn takes
// a fresh handle, and every record and reference holding it then moves.
template <class T>
void rehandle_one_handle_at_a_time(CadDocument& document, Table<T>& table, const std::vector<std::uint64_t>& collected,
                                   const std::vector<std::uint64_t*>& references) {
  for (const std::uint64_t old_handle : collected) {
    const std::uint64_t fresh = document.take_handle();
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table.record_keeping_keys(i).handle == old_handle) table.record_keeping_keys(i).handle = fresh;
    }
    for (std::uint64_t* reference : references) {
      if (*reference == old_handle) *reference = fresh;
    }
  }
}

// Random layers, dimension styles and block records on a few handles, with
// the handle seed among them so that fresh handles meet collected ones and
// handles repeat: the one-pass repair ends exactly where the per-handle form
// does, records, references and seed alike.
TEST(BuilderRepairs, OnePassRepairMatchesTheRepairOneHandleAtATime) {
  std::mt19937 random(521);
  const auto pick = [&random](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    CadDocument document;
    document.header.handseed = pick(1, 24);
    FileTableHandles file;
    for (std::uint64_t h = 1; h <= 24; ++h) {
      if (pick(0, 2) != 0) file.catalog.insert(h);
      if (pick(0, 3) == 0) file.layers.insert(h);
      if (pick(0, 3) == 0) file.dim_styles.insert(h);
    }
    for (std::uint64_t i = 0, n = pick(0, 10); i < n; ++i) {
      LayerRecord layer;
      layer.name = fmt::format("L{}", i);
      layer.handle = pick(0, 24);
      document.layers.insert(layer);
      DimStyleRecord style;
      style.name = fmt::format("S{}", i);
      style.handle = pick(0, 24);
      document.dim_styles.insert(style);
      document.block_records.insert(repair_test_block(fmt::format("B{}", i), pick(1, 24)));
    }
    document.header.clayer_handle = pick(0, 24);
    document.header.dimstyle_handle = pick(0, 24);
    ASSERT_TRUE(document.app_ids.empty());

    CadDocument expected = document;
    HeaderVariables& h = expected.header;
    const auto colliding = [&file](const auto& table, const std::unordered_set<std::uint64_t>& own) {
      std::vector<std::uint64_t> handles;
      for (const auto& entry : table) {
        if (collides_with_file_handle(entry.second.handle, file.catalog, own)) handles.push_back(entry.second.handle);
      }
      return handles;
    };
    rehandle_one_handle_at_a_time(expected, expected.layers, colliding(expected.layers, file.layers), {&h.clayer_handle});
    rehandle_one_handle_at_a_time(expected, expected.dim_styles, colliding(expected.dim_styles, file.dim_styles),
                                  {&h.dimstyle_handle});
    std::unordered_set<std::uint64_t> blocks;
    for (const auto& entry : expected.block_records) blocks.insert(entry.second.handle);
    std::vector<std::uint64_t> clashing;
    for (const auto& entry : expected.dim_styles) {
      if (blocks.count(entry.second.handle) != 0) clashing.push_back(entry.second.handle);
    }
    rehandle_one_handle_at_a_time(expected, expected.dim_styles, clashing, {&h.dimstyle_handle});

    repair_table_handles(document, file);
    const auto handles = [](const auto& table) {
      std::vector<std::uint64_t> out;
      for (const auto& entry : table) out.push_back(entry.second.handle);
      return out;
    };
    EXPECT_EQ(handles(document.layers), handles(expected.layers));
    EXPECT_EQ(handles(document.dim_styles), handles(expected.dim_styles));
    EXPECT_EQ(document.header.clayer_handle, h.clayer_handle);
    EXPECT_EQ(document.header.dimstyle_handle, h.dimstyle_handle);
    EXPECT_EQ(document.header.handseed, h.handseed);
    EXPECT_EQ(document.next_handle, expected.next_handle);
  }
}

TEST(BuilderRepairs, FilterRules) {
  const std::unordered_set<std::uint64_t> catalog{0x10, 0x11};
  EXPECT_FALSE(collides_with_file_handle(0, catalog, {}));
  EXPECT_FALSE(collides_with_file_handle(0, {0, 0x10}, {}));
  EXPECT_FALSE(collides_with_file_handle(0x12, catalog, {}));
  EXPECT_FALSE(collides_with_file_handle(0x10, catalog, {0x10}));
  EXPECT_TRUE(collides_with_file_handle(0x11, catalog, {0x10}));

  FileTableHandles file;
  file.catalog = catalog;
  file.app_ids = {0x10};
  file.app_id_names = {{0x10, "ACAD"}};
  AppIdRecord record;
  record.name = "acad";
  record.handle = 0x10;
  EXPECT_FALSE(application_id_needs_new_handle(record, file));
  record.name = "ACADX";
  EXPECT_TRUE(application_id_needs_new_handle(record, file));
  record.name = "ACAD";
  record.handle = 0x11;
  EXPECT_TRUE(application_id_needs_new_handle(record, file));
}

// The summary counts catalog failures among the records skipped but lists
// only the table and entity/object counts; nothing is said when no record was
// skipped, and the processed count never goes below zero.
TEST(BuilderSummary, MessageFromTheCounters) {
  struct Case {
    std::uint64_t total, catalog, table, entity_object;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {10000, 2, 3, 5, "DWG build summary: 9990 of 10000 handles processed, 10 records skipped (3 table, 5 entity/object)"},
      {10000, 0, 0, 0, std::nullopt},
      {1, 1, 1, 0, "DWG build summary: 0 of 1 handles processed, 2 records skipped (1 table, 0 entity/object)"},
      {UINT64_MAX, UINT64_MAX, 1, 0,
       "DWG build summary: 0 of 18446744073709551615 handles processed, 18446744073709551615 records skipped "
       "(1 table, 0 entity/object)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build_summary_message(c.total, c.catalog, c.table, c.entity_object), c.message) << c.total;
  }
}

// A NOLOAD mark is a record of the application whose only item is the string
// NOLOAD in any letter case: a second item, another item kind, another text or
// another application leave no mark.
TEST(BuilderNoLoad, MarkRecognition) {
  using Item = ExtendedDataItem;
  struct Case {
    const char* name;
    ExtendedDataRecord record;
    bool marked;
  };
  const Case cases[] = {
      {"mixed case", {"ACAD", {Item::string("NoLoad")}}, true},
      {"application in lower case", {"acad", {Item::string("noload")}}, true},
      {"a second item", {"ACAD", {Item::string("noload"), Item::int16(1)}}, false},
      {"a layer name", {"ACAD", {Item::layer_name("NOLOAD")}}, false},
      {"a longer text", {"ACAD", {Item::string("NOLOADED")}}, false},
      {"another application", {"QUORVANE", {Item::string("NOLOAD")}}, false},
      {"no items", {"ACAD", {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unordered_map<std::uint64_t, ExtendedData> eed;
    eed[0x40].records.push_back(ExtendedDataRecord("QUORVANE", {Item::int16(7)}));
    eed[0x40].records.push_back(c.record);
    EXPECT_EQ(has_noload_mark(eed, 0x40, "ACAD"), c.marked);
    EXPECT_FALSE(has_noload_mark(eed, 0x41, "ACAD"));
  }
}

// Marked underlay definitions become not loaded and lose only the mark; an
// unmarked one, and a marked object of another kind, stay as they are.
TEST(BuilderNoLoad, MarkedUnderlayDefinitionsAreNotLoaded) {
  using Item = ExtendedDataItem;
  const ExtendedDataRecord mark("ACAD", {Item::string("noload")});
  const ExtendedDataRecord note("ACAD", {Item::string("Sheet"), Item::int16(2)});
  const ExtendedDataRecord other("QUORVANE", {Item::string("NOLOAD")});
  CadDocument document = new_document();
  for (const std::uint64_t handle : {0x40ull, 0x41ull, 0x42ull}) {
    UnderlayDefinition definition;
    definition.common.handle = handle;
    definition.format = static_cast<std::uint8_t>(handle - 0x40);
    document.objects.insert(handle, definition);
  }
  XRecord xrecord;
  xrecord.common.handle = 0x43;
  document.objects.insert(0x43, xrecord);
  document.record_xdata[0x40].records = {other, mark, note, mark};
  document.record_xdata[0x41].records = {ExtendedDataRecord("ACAD", {Item::string("NOLOAD"), Item::int16(1)})};
  document.record_xdata[0x42].records = {mark};
  document.record_xdata[0x43].records = {mark};
  const ExtendedData unmarked = document.record_xdata[0x41];
  EXPECT_EQ(collect_marked_underlay_definitions(document, "ACAD"), (std::vector<std::uint64_t>{0x40, 0x42}));

  apply_underlay_noload_marks(document);
  EXPECT_TRUE(document.objects.find_as<UnderlayDefinition>(0x40)->not_loaded);
  EXPECT_FALSE(document.objects.find_as<UnderlayDefinition>(0x41)->not_loaded);
  EXPECT_TRUE(document.objects.find_as<UnderlayDefinition>(0x42)->not_loaded);
  EXPECT_EQ(document.record_xdata[0x40].records, (std::vector<ExtendedDataRecord>{other, note}));
  EXPECT_EQ(document.record_xdata[0x41], unmarked);
  // A definition left without extended data keeps no empty entry.
  EXPECT_EQ(document.record_xdata.count(0x42), 0u);
  EXPECT_EQ(document.record_xdata[0x43].records, (std::vector<ExtendedDataRecord>{mark}));
}

// Without an "ACAD" application record nothing is marked.
TEST(BuilderNoLoad, NothingWithoutTheApplication) {
  CadDocument document;  // no application records at all
  ASSERT_EQ(document.app_ids.get("ACAD"), nullptr);
  UnderlayDefinition definition;
  definition.common.handle = 0x40;
  document.objects.insert(0x40, definition);
  document.record_xdata[0x40].records = {ExtendedDataRecord("ACAD", {ExtendedDataItem::string("NOLOAD")})};
  apply_underlay_noload_marks(document);
  EXPECT_FALSE(document.objects.find_as<UnderlayDefinition>(0x40)->not_loaded);
  EXPECT_EQ(document.record_xdata[0x40].size(), 1u);
}

TEST(BuilderRepairs, LayoutStartingValues) {
  const Layout layout = Layout::with_name("Sheet 1");
  EXPECT_EQ(layout.name, "Sheet 1");
  EXPECT_EQ(layout.extents_max, (Vector3{12.0, 9.0, 0.0}));
  EXPECT_EQ(layout.ucs_x_axis, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(layout.ucs_y_axis, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(layout.plot.scale_numerator, 1.0);
  EXPECT_EQ(layout.plot.scale_denominator, 1.0);
  EXPECT_EQ(layout.plot.scale_factor, 1.0);
  EXPECT_EQ(layout.plot.plot_type, 5);
  EXPECT_EQ(layout.plot.shade_plot_resolution, 0);
  EXPECT_EQ(layout.plot.shade_plot_custom_dpi, 300);
  EXPECT_EQ(layout.block_record, 0u);
  EXPECT_TRUE(layout.plot.printer_name.empty());
}

// A new SCALE is a unit scale only when its two values lie within 1e-10.
TEST(BuilderRepairs, ScaleStartingValues) {
  struct Case {
    double paper;
    double drawing;
    bool unit;
  };
  for (const Case& c : {Case{1.0, 1.0 + 1e-12, true}, Case{1.0, 1.001, false}, Case{4.0, 4.0, true}}) {
    SCOPED_TRACE(c.drawing);
    const Scale scale = Scale::make("1:1", c.paper, c.drawing);
    EXPECT_EQ(scale.name, "1:1");
    EXPECT_EQ(scale.paper_units, c.paper);
    EXPECT_EQ(scale.drawing_units, c.drawing);
    EXPECT_EQ(scale.unit_scale, c.unit);
  }
}

TEST(BuilderRepairs, LineStyleComponentHandleLists) {
  struct Case {
    LinetypeComponentBody body;
    std::vector<std::uint64_t> expected;
  };
  LinetypeComponentBody symbol;
  symbol.body = LinetypeSymbolBody{{}, {}, 0x51};
  LinetypeComponentBody compound;
  compound.body = LinetypeCompoundBody{{{0x61, 1.0}, {0x62, 2.0}}};
  LinetypeComponentBody point;
  LinetypePointBody points;
  points.entries.resize(2);
  points.entries[0].handle = 0x72;
  points.entries[1].handle = 0x73;
  points.further_handle = 0x71;
  point.body = points;
  LinetypeComponentBody pattern;
  pattern.body = LinetypePatternBlock{};
  const Case cases[] = {{symbol, {0x51}}, {compound, {0x61, 0x62}}, {point, {0x71, 0x72, 0x73}}, {pattern, {}}};
  for (const Case& c : cases) EXPECT_EQ(record_handle_list(c.body), c.expected);
}

// Break segments: groups are picked by key in order; each segment becomes its
// interval along the axis, clamped to [0, 1], with empty intervals left out.
TEST(BuilderSegments, GroupsByKeyAndIntervalsAlongTheAxis) {
  const PointPair first{{0, 0, 0}, {1, 0, 0}};
  const PointPair second{{2, 0, 0}, {3, 0, 0}};
  const PointPair third{{4, 0, 0}, {5, 0, 0}};
  const std::vector<SegmentGroup> groups{{7, {first, second}}, {8, {third}}, {7, {third}}};
  const auto starts = [](const std::vector<PointPair>& list) {
    std::vector<double> xs;
    for (const PointPair& p : list) xs.push_back(p.start.x);
    return xs;
  };
  EXPECT_EQ(starts(collect_group_segments(groups, 7)), (std::vector<double>{0, 2, 4}));
  EXPECT_TRUE(collect_group_segments(groups, 9).empty());

  using Intervals = std::vector<std::pair<double, double>>;
  const Vector3 origin{10, 0, 0};
  const Vector3 axis{1, 0, 0};
  const std::vector<PointPair> segments{
      {{2, 0, 0}, {5, 0, 0}},     // wholly before the origin: (0, 0), left out
      {{0, 0, 0}, {30, 0, 0}},    // across the whole range: (0, 1)
      {{15, 0, 0}, {12, 0, 0}},   // reversed: ordered
      {{13, 5, 0}, {13, -5, 0}},  // across the axis: empty, left out
  };
  EXPECT_EQ(segment_parameter_intervals(segments, origin, axis, 10.0), (Intervals{{0.0, 1.0}, {0.2, 0.5}}));
  EXPECT_TRUE(segment_parameter_intervals(segments, origin, axis, 0.0).empty());
}

}  // namespace
}  // namespace kestrand
