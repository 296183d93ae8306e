#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "record_builders.h"

using namespace kestrand;
using kestrand::document_tests::dictionary;
using kestrand::document_tests::named;

TEST(ExtensionDictionaries, Lookups) {
  CadDocument doc = new_document();
  EXPECT_FALSE(doc.extension_dictionary_handle(0).has_value());
  doc.objects.insert(0x200, dictionary(0x200, 0));
  EXPECT_FALSE(doc.extension_dictionary_handle(0).has_value());

  Line line;
  line.common.extension_dictionary = 0;
  uint64_t entity = doc.add_entity(CadEntity(line)).value();
  doc.record_xdictionaries[entity] = 0x300;
  doc.objects.insert(0x201, dictionary(0x201, entity));
  EXPECT_FALSE(doc.extension_dictionary_handle(entity).has_value());

  // A dictionary without its own member finds no owned dictionary.
  doc.objects.insert(0x202, dictionary(0x202, 0x200));
  EXPECT_FALSE(doc.extension_dictionary_handle(0x200).has_value());
  // Any other record finds the dictionary it owns.
  EXPECT_EQ(doc.extension_dictionary_handle(0x9000), std::nullopt);
  doc.objects.insert(0x204, dictionary(0x204, 0x9000));
  doc.objects.insert(0x203, dictionary(0x203, 0x9000));
  EXPECT_EQ(doc.extension_dictionary_handle(0x9000), 0x203u);
}

TEST(ExtensionDictionaries, EnsureDictionaryAndRecord) {
  CadDocument doc = new_document();
  uint64_t layer = doc.layers.get("0")->handle;
  uint64_t seed = doc.next_handle;
  uint64_t d = doc.ensure_extension_dictionary(layer);
  EXPECT_EQ(d, seed);
  EXPECT_EQ(doc.next_handle, seed + 1);
  EXPECT_EQ(doc.header.handseed, seed + 1);
  EXPECT_EQ(doc.extension_dictionary_handle(layer), d);
  EXPECT_EQ(doc.objects.find_as<Dictionary>(d)->hard_owner, 1);
  EXPECT_EQ(doc.objects.find_as<Dictionary>(d)->cloning, 1);
  EXPECT_EQ(doc.objects.find_as<Dictionary>(d)->common.owner, layer);
  EXPECT_TRUE(doc.objects.find_as<Dictionary>(d)->entries.empty());
  EXPECT_EQ(doc.ensure_extension_dictionary(layer), d);
  EXPECT_EQ(doc.next_handle, seed + 1);

  uint64_t x = doc.ensure_extension_record(layer, "ACAD_XREC_ROUNDTRIP");
  uint64_t after = doc.next_handle;
  EXPECT_EQ(doc.ensure_extension_record(layer, "ACAD_XREC_ROUNDTRIP"), x);
  EXPECT_EQ(doc.next_handle, after);
  ASSERT_NE(doc.extension_record(layer, "acad_xrec_roundtrip"), nullptr);
  EXPECT_EQ(doc.extension_record(layer, "acad_xrec_roundtrip")->common.owner, d);

  // An entry naming a GROUP is pointed at a new XRECORD; the group stays.
  Group group;
  group.common.handle = 0x700;
  doc.objects.insert(0x700, group);
  doc.objects.find_mut_as<Dictionary>(d)->entries.push_back({"MYDATA", 0x700});
  uint64_t fresh = doc.ensure_extension_record(layer, "mydata");
  const Dictionary* dict = doc.objects.find_as<Dictionary>(d);
  EXPECT_EQ(dict->entries.back().name, "MYDATA");
  EXPECT_EQ(dict->entries.back().handle, fresh);
  ASSERT_NE(doc.objects.find_as<XRecord>(fresh), nullptr);
  EXPECT_EQ(doc.objects.find_as<XRecord>(fresh)->name, "mydata");
  EXPECT_TRUE(doc.objects.contains(0x700));

  Line line;
  uint64_t entity = doc.add_entity(CadEntity(line)).value();
  uint64_t entity_dict = doc.ensure_extension_dictionary(entity);
  EXPECT_EQ(doc.entity(entity)->common().extension_dictionary, entity_dict);
}

// Only seven object kinds answer from their own member, and only with a
// nonzero value; a zero goes on to the owned dictionaries, and every other
// kind is looked up as any record. A dictionary made for an object leaves the
// object's member as it was.
TEST(ExtensionDictionaries, OwnMemberOfSevenObjectKindsOnly) {
  CadDocument doc = new_document();
  XRecord xrecord;
  xrecord.common.handle = 0x400;
  xrecord.common.extension_dictionary = 0x401;
  doc.objects.insert(0x400, xrecord);
  EXPECT_EQ(doc.extension_dictionary_handle(0x400), 0x401u);

  Layout layout;
  layout.common.handle = 0x410;
  layout.common.extension_dictionary = 0;
  doc.objects.insert(0x410, layout);
  doc.objects.insert(0x412, dictionary(0x412, 0x410));
  EXPECT_EQ(doc.extension_dictionary_handle(0x410), 0x412u);

  Dictionary own = dictionary(0x420, 0);
  own.common.extension_dictionary = 0x421;
  doc.objects.insert(0x420, own);
  EXPECT_EQ(doc.extension_dictionary_handle(0x420), 0x421u);

  BlockEvaluationObject node = BlockEvaluationObject::make("", "AcDbShBox");
  node.common.handle = 0x430;
  node.common.extension_dictionary = 0x431;
  doc.objects.insert(0x430, node);
  EXPECT_FALSE(doc.extension_dictionary_handle(0x430).has_value());
  const uint64_t made = doc.ensure_extension_dictionary(0x430);
  EXPECT_NE(made, 0x431u);
  EXPECT_EQ(doc.extension_dictionary_handle(0x430), made);
  EXPECT_EQ(doc.objects.find_as<BlockEvaluationObject>(0x430)->common.extension_dictionary, 0x431u);
}

// The other four kinds that answer from their own nonzero member, each
// beside a dictionary it owns that the member wins over.
TEST(ExtensionDictionaries, PlotSettingsVisualStyleMaterialAndProxyAnswerFromTheirMember) {
  auto with_member = [](auto object) {
    object.common.handle = 0x500;
    object.common.extension_dictionary = 0x501;
    return CadObject(std::move(object));
  };
  const std::pair<const char*, CadObject> cases[] = {
      {"plot settings", with_member(PlotSettings{})},
      {"visual style", with_member(VisualStyle{})},
      {"material", with_member(Material{})},
      {"proxy object", with_member(ProxyObject{})},
  };
  for (const auto& [kind, object] : cases) {
    SCOPED_TRACE(kind);
    CadDocument doc = new_document();
    doc.objects.insert(0x500, object);
    doc.objects.insert(0x502, dictionary(0x502, 0x500));
    EXPECT_EQ(doc.extension_dictionary_handle(0x500), 0x501u);
  }
}

// An owned dictionary without an own handle is passed over: it cannot be
// named as anyone's extension dictionary.
TEST(ExtensionDictionaries, AnOwnedDictionaryWithoutAHandleIsNoAnswer) {
  CadDocument doc = new_document();
  doc.objects.insert(0x600, dictionary(0, 0x9000));
  EXPECT_FALSE(doc.extension_dictionary_handle(0x9000).has_value());
  doc.objects.insert(0x601, dictionary(0x601, 0x9000));
  EXPECT_EQ(doc.extension_dictionary_handle(0x9000), 0x601u);
}

// A record whose entry in record_xdictionaries is 0 has no extension
// dictionary, even when a dictionary names it as owner.
TEST(ExtensionDictionaries, AZeroRecordEntryMeansNone) {
  CadDocument doc = new_document();
  const uint64_t layer = doc.layers.get("0")->handle;
  doc.objects.insert(0x610, dictionary(0x610, layer));
  ASSERT_EQ(doc.extension_dictionary_handle(layer), 0x610u);
  doc.record_xdictionaries[layer] = 0;
  EXPECT_FALSE(doc.extension_dictionary_handle(layer).has_value());
}

// Only the first entry of a name counts: when it names no XRECORD a new
// record is made and that entry points at it, even though a later entry of
// the same name (in other letter case) names an XRECORD.
TEST(ExtensionDictionaries, TheFirstEntryOfANameDecides) {
  CadDocument doc = new_document();
  const uint64_t layer = doc.layers.get("0")->handle;
  const uint64_t d = doc.ensure_extension_dictionary(layer);
  Group group;
  group.common.handle = 0x700;
  doc.objects.insert(0x700, group);
  XRecord later;
  later.common.handle = 0x710;
  doc.objects.insert(0x710, later);
  doc.objects.find_mut_as<Dictionary>(d)->entries = {{"DATA", 0x700}, {"data", 0x710}};
  const uint64_t x = doc.ensure_extension_record(layer, "Data");
  EXPECT_NE(x, 0x710u);
  const Dictionary* dict = doc.objects.find_as<Dictionary>(d);
  ASSERT_EQ(dict->entries.size(), 2u);
  EXPECT_EQ(dict->entries[0].handle, x);
  EXPECT_EQ(dict->entries[1].handle, 0x710u);
}

// Giving an entity its dictionary changes the entity, so the preserved DWG
// record that no longer matches it is dropped.
TEST(ExtensionDictionaries, EnsuringAnEntitysDictionaryDropsItsPreservedRecord) {
  CadDocument doc = new_document();
  const uint64_t entity = doc.add_entity(CadEntity(Line{})).value();
  // As a DWG read leaves it: the decoded record keeps the bytes it came from.
  doc.entities[doc.entity_index.find(entity)->second]->common_mut().raw_record =
      std::make_shared<const SourceRecord>();
  ASSERT_NE(doc.entity(entity)->common().raw_record, nullptr);
  const uint64_t d = doc.ensure_extension_dictionary(entity);
  EXPECT_EQ(doc.entity(entity)->common().raw_record, nullptr);
  EXPECT_EQ(doc.record_xdictionaries.at(entity), d);
}

TEST(ExtensionDictionaries, OwnerAndHistoryNodeLookups) {
  CadDocument doc;
  UnderlayDefinition underlay;
  underlay.common.owner = 5;
  doc.objects.insert(0x10, underlay);
  doc.objects.insert(0x11, dictionary(0x11, 0));
  EXPECT_FALSE(doc.object_owner(0x10).has_value());
  EXPECT_EQ(doc.object_owner(0x11), 0u);
  EXPECT_FALSE(doc.object_owner(0x12).has_value());
  BlockEvaluationObject history = BlockEvaluationObject::make("", "AcDbShHistory");
  history.sub_kind = BlockEvaluationObject::kShHistory;
  history.history = ShHistory{};
  doc.objects.insert(0x13, history);
  EXPECT_EQ(doc.history_node(0x13), nullptr);
  BlockEvaluationObject graph = BlockEvaluationObject::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  graph.sub_kind = BlockEvaluationObject::kEvaluationGraph;
  graph.graph = EvalGraph{};
  doc.objects.insert(0x14, graph);
  EXPECT_EQ(doc.history_node(0x14), nullptr);
  // A history node of any node kind, the empty one included, is found.
  for (uint8_t node_kind : {0, 1, 15}) {
    BlockEvaluationObject node = BlockEvaluationObject::make("", "AcDbShBox");
    node.sub_kind = BlockEvaluationObject::kShHistoryNode;
    node.history_node = ShHistoryNode{};
    node.history_node->node_kind = node_kind;
    doc.objects.insert(0x15, node);
    const BlockEvaluationObject* found = doc.history_node(0x15);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->history_node->node_kind, node_kind);
  }
  EXPECT_EQ(doc.history_node(0x99), nullptr);
}

TEST(Layouts, ModelLayoutCreatedWhenMissing) {
  struct Case {
    bool with_layout_dictionary;
    uint64_t layout;
    uint64_t seed;
  };
  for (const Case& c : {Case{true, 0x100, 0x101}, Case{false, 0x101, 0x102}}) {
    CadDocument doc;
    doc.next_handle = 0x100;
    doc.header.handseed = 0x100;
    doc.header.named_objects_dictionary_handle = 0xC;
    doc.objects.insert(0xC, dictionary(0xC, 0));
    if (c.with_layout_dictionary) {
      doc.objects.insert(0x1A, dictionary(0x1A, 0xC));
      doc.header.layouts_dictionary_handle = 0x1A;
    }
    ASSERT_TRUE(doc.block_records.add(named<BlockRecord>("*Model_Space", 0x1F)).ok());
    BlockRecord paper = named<BlockRecord>("*Paper_Space", 0x20);
    paper.layout = 0x55;
    ASSERT_TRUE(doc.block_records.add(paper).ok());
    doc.ensure_layouts();
    const BlockRecord* model = doc.block_records.get("*Model_Space");
    EXPECT_EQ(model->layout, c.layout);
    const Layout* layout = doc.objects.find_as<Layout>(c.layout);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->name, "Model");
    EXPECT_EQ(layout->block_record, 0x1Fu);
    // Both handle counters end one above the last handle taken.
    EXPECT_EQ(doc.next_handle, c.seed);
    EXPECT_EQ(doc.header.handseed, c.seed);
    EXPECT_EQ(doc.block_records.get("*Paper_Space")->layout, 0u);
    const Dictionary* layouts = doc.objects.find_as<Dictionary>(doc.header.layouts_dictionary_handle);
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->entries.back().name, "Model");
    EXPECT_EQ(layout->common.owner, doc.header.layouts_dictionary_handle);
    // The values of a new document's "Model" layout: flags 1, tab order 0,
    // limits (0, 0) to (0, 0) and extents up to (12, 9, 0).
    EXPECT_EQ(layout->flags, 1);
    EXPECT_EQ(layout->tab_order, 0);
    EXPECT_EQ(layout->limits_max, Point2Value{});
    EXPECT_EQ(layout->extents_max, (Vector3{12, 9, 0}));
    if (!c.with_layout_dictionary) {
      EXPECT_EQ(doc.objects.find_as<Dictionary>(0xC)->entries.back().name, "ACAD_LAYOUT");
      EXPECT_EQ(layouts->common.owner, 0xCu);
      EXPECT_EQ(layouts->hard_owner, 0);
      EXPECT_EQ(layouts->cloning, 1);
    }
    // Idempotent.
    size_t count = doc.objects.size();
    doc.ensure_layouts();
    EXPECT_EQ(doc.objects.size(), count);
  }
}

// Without a named-objects dictionary the new layout dictionary is stored and
// named by the header, but no dictionary lists it; a model-space name of
// another length or case rule is not taken for *Model_Space.
TEST(Layouts, LayoutDictionaryWithoutARootAndTheModelSpaceName) {
  CadDocument doc;
  doc.next_handle = 0x100;
  doc.header.handseed = 0x100;
  doc.header.named_objects_dictionary_handle = 0xC;  // names nothing
  ASSERT_TRUE(doc.block_records.add(named<BlockRecord>("*Model_Space2", 0x1E)).ok());
  doc.ensure_layouts();
  EXPECT_EQ(doc.objects.size(), 0u);
  ASSERT_TRUE(doc.block_records.add(named<BlockRecord>("*MODEL_SPACE", 0x1F)).ok());
  doc.ensure_layouts();
  ASSERT_EQ(doc.objects.size(), 2u);
  const Dictionary* layouts = doc.objects.find_as<Dictionary>(0x100);
  ASSERT_NE(layouts, nullptr);
  EXPECT_EQ(doc.header.layouts_dictionary_handle, 0x100u);
  EXPECT_EQ(layouts->common.owner, 0xCu);
  ASSERT_EQ(layouts->entries.size(), 1u);
  EXPECT_EQ(layouts->entries[0].handle, 0x101u);
  EXPECT_EQ(doc.block_records.get("*MODEL_SPACE")->layout, 0x101u);
  EXPECT_EQ(doc.block_records.get("*Model_Space2")->layout, 0u);
}

TEST(Layouts, RelinkingRules) {
  CadDocument doc;
  BlockRecord relinked = named<BlockRecord>("A", 0x30);
  relinked.layout = 0x99;  // missing object
  BlockRecord not_layout = named<BlockRecord>("B", 0x31);
  not_layout.layout = 0x40;
  BlockRecord self = named<BlockRecord>("C", 0x32);
  self.layout = 0x32;
  for (auto* r : {&relinked, &not_layout, &self}) ASSERT_TRUE(doc.block_records.add(*r).ok());
  Layout layout;
  layout.common.handle = 0x50;
  layout.block_record = 0x30;
  doc.objects.insert(0x50, layout);
  doc.objects.insert(0x40, dictionary(0x40, 0));
  doc.ensure_layouts();
  EXPECT_EQ(doc.block_records.get("A")->layout, 0x50u);
  EXPECT_EQ(doc.block_records.get("B")->layout, 0u);
  EXPECT_EQ(doc.block_records.get("C")->layout, 0x32u);
  EXPECT_EQ(doc.objects.size(), 2u);
}

// A block record whose layout is the handle of an existing LAYOUT keeps that
// link even when the layout names another block record.
TEST(Layouts, AnExistingLayoutLinkStays) {
  CadDocument doc;
  BlockRecord kept = named<BlockRecord>("K", 0x30);
  kept.layout = 0x51;
  ASSERT_TRUE(doc.block_records.add(kept).ok());
  Layout elsewhere;
  elsewhere.common.handle = 0x51;
  elsewhere.block_record = 0x77;
  doc.objects.insert(0x51, elsewhere);
  doc.ensure_layouts();
  EXPECT_EQ(doc.block_records.get("K")->layout, 0x51u);
}

TEST(ExportPreparation, RekeyCarriesLayerAndLineTypeNames) {
  CadDocument doc = new_document();
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Walls", 0x100)).ok());
  ASSERT_TRUE(doc.line_types.add(named<LineTypeRecord>("Dash", 0x101)).ok());
  LayerRecord dashed = named<LayerRecord>("Dashed", 0x102);
  dashed.line_type = "dash";
  ASSERT_TRUE(doc.layers.add(dashed).ok());
  ASSERT_TRUE(doc.text_styles.add(named<TextStyleRecord>("Notes", 0x103)).ok());
  ASSERT_TRUE(doc.dim_styles.add(named<DimStyleRecord>("Dim", 0x104)).ok());
  doc.header.clayer = "Walls";
  doc.header.textstyle = "notes";
  Line on_walls;
  on_walls.common.layer = "walls";
  on_walls.common.linetype = "DASH";
  uint64_t a = doc.add_entity(CadEntity(on_walls)).value();
  Line other;
  uint64_t b = doc.add_entity(CadEntity(other)).value();
  // Both entities carry a preserved record, as entities read from DWG do.
  auto record = std::make_shared<const SourceRecord>();
  for (SharedEntity& slot : doc.entities) make_entity_unique(slot).common_mut().raw_record = record;
  CadDocument original = doc;
  EXPECT_FALSE(doc.tables_need_rekey());
  EXPECT_EQ(doc.rekey_tables(), 0u);

  doc.layers.get_mut("Walls")->name = "Walls-A";
  doc.line_types.get_mut("Dash")->name = "Dash2";
  doc.text_styles.get_mut("Notes")->name = "Notes2";
  doc.dim_styles.get_mut("Dim")->name = "Dim2";
  EXPECT_TRUE(doc.tables_need_rekey());
  EXPECT_EQ(doc.rekey_tables(), 4u);
  EXPECT_FALSE(doc.tables_need_rekey());
  EXPECT_EQ(doc.header.clayer, "Walls-A");
  EXPECT_EQ(doc.header.textstyle, "Notes2");
  EXPECT_EQ(doc.entity(a)->common().layer, "Walls-A");
  EXPECT_EQ(doc.entity(a)->common().linetype, "Dash2");
  EXPECT_EQ(doc.layers.get("Dashed")->line_type, "Dash2");
  EXPECT_EQ(doc.entities[1].get(), original.entities[1].get());  // untouched entity not copied
  EXPECT_EQ(doc.entity(b)->common().layer, "0");
  EXPECT_EQ(original.entity(a)->common().layer, "walls");
  // The renamed entity is encoded anew; the untouched one keeps its record.
  EXPECT_EQ(doc.entity(a)->common().raw_record, nullptr);
  EXPECT_NE(original.entity(a)->common().raw_record, nullptr);
  EXPECT_NE(doc.entity(b)->common().raw_record, nullptr);
  EXPECT_EQ(doc.rekey_tables(), 0u);
}

TEST(ExportPreparation, RenamedIntoAnOldName) {
  CadDocument doc;
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Walls", 1)).ok());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Floor", 2)).ok());
  Line on_walls;
  on_walls.common.layer = "Walls";
  Line on_floor;
  on_floor.common.layer = "Floor";
  uint64_t w = doc.add_entity(CadEntity(on_walls)).value();
  uint64_t f = doc.add_entity(CadEntity(on_floor)).value();
  doc.layers.entries_mut()[0].second.name = "Walls-A";
  doc.layers.entries_mut()[1].second.name = "Walls";
  doc.rekey_tables();
  EXPECT_EQ(doc.entity(w)->common().layer, "Walls");
  EXPECT_EQ(doc.entity(f)->common().layer, "Walls");
}

// A name and its duplicate (kept under a suffixed key) both renamed: the later
// record in table order decides where the old name points. A renamed line type
// moves "$CELTYPE"; a renamed text style moves "$TEXTSTYLE" only, not the
// style names of text entities.
TEST(ExportPreparation, DuplicateOldNamesAndTextStyles) {
  CadDocument doc;
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Walls", 1)).ok());
  doc.layers.add_disambiguated(named<LayerRecord>("Walls", 2));
  ASSERT_TRUE(doc.line_types.add(named<LineTypeRecord>("Dash", 3)).ok());
  ASSERT_TRUE(doc.text_styles.add(named<TextStyleRecord>("Notes", 4)).ok());
  doc.header.celtype = "DASH";
  doc.header.textstyle = "Notes";
  Line on_walls;
  on_walls.common.layer = "walls";
  Text note;
  note.style_name = "Notes";
  uint64_t w = doc.add_entity(CadEntity(on_walls)).value();
  uint64_t t = doc.add_entity(CadEntity(note)).value();
  doc.layers.entries_mut()[0].second.name = "First";
  doc.layers.entries_mut()[1].second.name = "Second";
  doc.line_types.entries_mut()[0].second.name = "Dash2";
  doc.text_styles.entries_mut()[0].second.name = "Notes2";
  EXPECT_EQ(doc.rekey_tables(), 4u);
  EXPECT_EQ(doc.entity(w)->common().layer, "Second");
  EXPECT_EQ(doc.header.celtype, "Dash2");
  EXPECT_EQ(doc.header.textstyle, "Notes2");
  EXPECT_EQ(doc.entity(t)->get_if<Text>()->style_name, "Notes");
}

TEST(ExportPreparation, AssignMissingHandles) {
  CadDocument doc;
  doc.next_handle = 256;
  doc.header.handseed = 128;
  EXPECT_FALSE(doc.has_unassigned_handles());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("A")).ok());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("B")).ok());
  ASSERT_TRUE(doc.block_records.add(named<BlockRecord>("X")).ok());
  doc.vports.add_disambiguated(named<VPortRecord>("*Active", 7));
  doc.vports.add_disambiguated(named<VPortRecord>("*Active", 0));
  EXPECT_TRUE(doc.has_unassigned_handles());
  doc.assign_missing_handles();
  EXPECT_EQ(doc.layers.get("A")->handle, 256u);
  EXPECT_EQ(doc.layers.get("B")->handle, 257u);
  EXPECT_EQ(doc.vports.entries()[0].second.handle, 7u);
  EXPECT_EQ(doc.vports.entries()[1].second.handle, 258u);
  EXPECT_EQ(doc.block_records.get("X")->handle, 259u);
  EXPECT_EQ(doc.next_handle, 260u);
  EXPECT_EQ(doc.header.handseed, 260u);
  EXPECT_FALSE(doc.has_unassigned_handles());
}

#include "document/codec_helpers.h"
#include "document/export_view.h"

// Missing handles are given table by table in the fixed order (layers, line
// types, text styles, dimension styles, applications, views, viewports, UCSs,
// viewport entity headers, block records), whatever order the records were
// added in.
TEST(ExportPreparation, MissingHandlesFollowTheTableOrder) {
  CadDocument doc;
  doc.next_handle = 0x100;
  doc.header.handseed = 0x100;
  ASSERT_TRUE(doc.block_records.add(named<BlockRecord>("B")).ok());
  ASSERT_TRUE(doc.vx_table.add(named<VxRecord>("X")).ok());
  ASSERT_TRUE(doc.ucss.add(named<UcsRecord>("U")).ok());
  ASSERT_TRUE(doc.vports.add(named<VPortRecord>("P")).ok());
  ASSERT_TRUE(doc.views.add(named<ViewRecord>("V")).ok());
  ASSERT_TRUE(doc.app_ids.add(named<AppIdRecord>("A")).ok());
  ASSERT_TRUE(doc.dim_styles.add(named<DimStyleRecord>("D")).ok());
  ASSERT_TRUE(doc.text_styles.add(named<TextStyleRecord>("T")).ok());
  ASSERT_TRUE(doc.line_types.add(named<LineTypeRecord>("L")).ok());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Y")).ok());
  doc.assign_missing_handles();
  const uint64_t given[] = {doc.layers.get("Y")->handle,     doc.line_types.get("L")->handle,
                            doc.text_styles.get("T")->handle, doc.dim_styles.get("D")->handle,
                            doc.app_ids.get("A")->handle,     doc.views.get("V")->handle,
                            doc.vports.get("P")->handle,      doc.ucss.get("U")->handle,
                            doc.vx_table.get("X")->handle,    doc.block_records.get("B")->handle};
  for (size_t i = 0; i < std::size(given); ++i) EXPECT_EQ(given[i], 0x100u + i) << "table " << i;
  EXPECT_EQ(doc.next_handle, 0x10Au);
  EXPECT_EQ(doc.header.handseed, 0x10Au);
}

TEST(ExportPreparation, ViewCopiesOnlyWhenNeeded) {
  CadDocument doc = new_document();
  doc.add_entity(CadEntity(Line{})).value();
  ExportView current(doc);
  prepare_tables_for_export(current);
  EXPECT_FALSE(current.copied());

  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Other", 0x300)).ok());
  doc.layers.get_mut("Other")->name = "Zero";
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("New")).ok());
  ExportView stale(doc);
  prepare_tables_for_export(stale);
  EXPECT_TRUE(stale.copied());
  EXPECT_NE(stale.get().layers.get("zero"), nullptr);
  EXPECT_NE(stale.get().layers.get("new")->handle, 0u);
  EXPECT_EQ(doc.layers.get("zero"), nullptr);
  // The entity's layer kept its name, so the copy still shares the entity.
  EXPECT_EQ(doc.layers.get("new")->handle, 0u);
  EXPECT_EQ(stale.get().entities[0].get(), doc.entities[0].get());
}

TEST(CodecHelpers, LoftOptionsInHandleOrder) {
  ObjectMap objects;
  for (uint64_t h : {0x30, 0x10, 0x20}) objects.insert(h, Dictionary{});
  auto found = collect_loft_options(objects, [](const ObjectMap&, uint64_t key, const CadObject&) {
    return key != 0x20 ? std::optional<std::pair<uint64_t, int>>({key, 1}) : std::nullopt;
  });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first, 0x10u);
  EXPECT_EQ(found[1].first, 0x30u);
}

TEST(ObjectMapIndex, FollowsChangesInPlaceAndRemovals) {
  ObjectMap objects;
  objects.insert(0x10, dictionary(0x10, 0x99));
  EXPECT_EQ(objects.dictionaries_owned_by(0x99), std::vector<uint64_t>{0x10});
  objects.find_mut(0x10)->set_owner(0x98);
  EXPECT_TRUE(objects.dictionaries_owned_by(0x99).empty());
  EXPECT_EQ(objects.dictionaries_owned_by(0x98), std::vector<uint64_t>{0x10});
  objects.insert(0x10, Group{});  // replaced by an object of another kind
  EXPECT_TRUE(objects.dictionaries_owned_by(0x98).empty());
  objects.insert(0x11, dictionary(0x11, 0x98));
  ObjectMap copy = objects;
  EXPECT_EQ(copy.dictionaries_owned_by(0x98), std::vector<uint64_t>{0x11});
  objects.remove(0x11);
  EXPECT_TRUE(objects.dictionaries_owned_by(0x98).empty());
  for (uint64_t h = 0x100; h < 0x140; ++h) objects.insert(h, dictionary(h, 0x77));
  for (uint64_t h = 0x100; h < 0x140; ++h) objects.find_mut(h)->set_owner(0x78);
  EXPECT_EQ(objects.dictionaries_owned_by(0x78).size(), 0x40u);
  EXPECT_TRUE(objects.dictionaries_owned_by(0x77).empty());
}

// Only dictionaries are listed by owner, and owners changed inside a
// for_each_mut walk are followed by the next query.
TEST(ObjectMapIndex, ListsOnlyDictionariesAndFollowsAWalk) {
  ObjectMap objects;
  XRecord record;
  record.common.handle = 0x20;
  record.common.owner = 0x99;
  objects.insert(0x20, record);
  objects.insert(0x21, dictionary(0x21, 0x99));
  EXPECT_EQ(objects.dictionaries_owned_by(0x99), std::vector<uint64_t>{0x21});
  objects.for_each_mut([](uint64_t, CadObject& object) { object.set_owner(0x55); });
  EXPECT_TRUE(objects.dictionaries_owned_by(0x99).empty());
  EXPECT_EQ(objects.dictionaries_owned_by(0x55), std::vector<uint64_t>{0x21});
}
