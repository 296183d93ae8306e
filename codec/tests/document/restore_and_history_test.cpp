#include <gtest/gtest.h>

#include <chrono>

#include "document/cad_document.h"
#include "support/loft_roundtrip.h"
#include "support/roundtrip_records.h"

using namespace kestrand;

namespace {

Dictionary dictionary_record(uint64_t handle, uint64_t owner, std::vector<DictionaryEntry> entries = {}) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  return d;
}

XRecord xrecord(uint64_t handle, std::vector<DataItem> items) {
  XRecord r;
  r.common.handle = handle;
  r.items = std::move(items);
  return r;
}

DataItem text(int32_t code, const char* value) { return {code, std::string(value)}; }

}  // namespace

TEST(RestoreRecords, NothingToRestoreCopiesNothing) {
  CadDocument doc;
  doc.push_entity(CadEntity(Line{}));
  CadDocument copy = doc;
  doc.restore_extension_record_data();
  EXPECT_EQ(doc.entities[0].get(), copy.entities[0].get());
}

TEST(RestoreRecords, AttributeTags) {
  CadDocument doc;
  Insert insert;
  insert.common.handle = 0x10;
  Attrib tagged;
  tagged.common.handle = 0x11;
  tagged.tag = "OLD";
  Attrib kept = tagged;
  kept.common.handle = 0x12;
  insert.attributes = {tagged, kept};
  doc.push_entity(CadEntity(insert));
  AttDef definition;
  definition.common.handle = 0x13;
  doc.push_entity(CadEntity(definition));
  doc.objects.insert(0x20, dictionary_record(0x20, 0x11, {{"acad_mlatt", 0x21}}));
  doc.objects.insert(0x21, xrecord(0x21, {text(2, "NEWTAG")}));
  doc.objects.insert(0x22, dictionary_record(0x22, 0x12, {{"ACAD_MLATT", 0x23}}));
  doc.objects.insert(0x23, xrecord(0x23, {text(1, "x"), text(2, "IGNORED")}));
  doc.objects.insert(0x24, dictionary_record(0x24, 0x13, {{"Acad_MLatt", 0x25}}));
  doc.objects.insert(0x25, xrecord(0x25, {DataItem{70, int16_t{1}}, text(2, "DEFTAG")}));
  doc.restore_extension_record_data();
  const Insert* out = doc.entity(0x10)->get_if<Insert>();
  EXPECT_EQ(out->attributes[0].tag, "NEWTAG");
  EXPECT_EQ(out->attributes[1].tag, "OLD");
  EXPECT_EQ(doc.entity(0x13)->get_if<AttDef>()->tag, "DEFTAG");
}

// Only a dictionary's first ACAD_MLATT entry is looked at, and only an XRECORD
// whose data decoded completely gives its text.
TEST(RestoreRecords, AttributeTagsFromTheFirstEntryOnly) {
  CadDocument doc;
  for (uint64_t handle : {0x30, 0x31, 0x32}) {
    AttDef definition;
    definition.common.handle = handle;
    definition.tag = "KEPT";
    doc.push_entity(CadEntity(definition));
  }
  doc.objects.insert(0x40, dictionary_record(0x40, 0x30, {{"ACAD_MLATT", 0x99}, {"ACAD_MLATT", 0x43}}));
  doc.objects.insert(0x41, dictionary_record(0x41, 0x31, {{"ACAD_MLATT", 0x44}}));
  doc.objects.insert(0x42, dictionary_record(0x42, 0x32, {{"ACAD_MLATT", 0x43}}));
  doc.objects.insert(0x43, xrecord(0x43, {text(2, "LATER")}));
  XRecord flagged = xrecord(0x44, {text(2, "FLAGGED")});
  flagged.has_only_known_codes = false;
  doc.objects.insert(0x44, flagged);
  doc.restore_extension_record_data();
  EXPECT_EQ(doc.entity(0x30)->get_if<AttDef>()->tag, "KEPT");
  EXPECT_EQ(doc.entity(0x31)->get_if<AttDef>()->tag, "KEPT");
  EXPECT_EQ(doc.entity(0x32)->get_if<AttDef>()->tag, "LATER");
}

TEST(RestoreRecords, MaterialSettingsAndCheckerMaps) {
  CadDocument doc;
  Material material;
  material.common.handle = 0x10;
  material.common.extension_dictionary = 0x20;
  doc.objects.insert(0x10, material);
  Material plain;
  plain.common.handle = 0x11;
  doc.objects.insert(0x11, plain);
  doc.objects.insert(0x20, dictionary_record(0x20, 0x10,
                                      {{"ADVMATERIAL", 0x21}, {"diffuse", 0x22}, {"SPECULAR", 0x23},
                                       {"BUMP", 0x24}, {"BUMP", 0x25}}));
  doc.objects.insert(0x21, xrecord(0x21, {{460, 50.0}, {464, 50.0}, {270, int16_t{3}}, {271, int16_t{9}}}));
  doc.objects.insert(0x22, xrecord(0x22, {text(301, "Checker"), text(300, "map1"), {420, uint8_t{255}},
                                          text(300, "MAP2"), {420, int32_t{16711680}}}));
  doc.objects.insert(0x23, xrecord(0x23, {text(301, "checker"), text(300, "map1"), text(300, "mapper"),
                                          {420, int32_t{1}}, text(300, "map2"), {420, int32_t{2}}}));
  doc.objects.insert(0x24, xrecord(0x24, {text(300, "map1"), {420, int32_t{1}}, text(300, "map2"), {420, int32_t{2}}}));
  doc.objects.insert(0x25, xrecord(0x25, {text(301, "checker"), text(300, "map1"), {420, int32_t{1}},
                                          text(300, "map2"), {420, int32_t{2}}}));
  // Only the first colour: no map. Colours as 16-bit values are sign-extended.
  doc.objects.find_mut_as<Dictionary>(0x20)->entries.push_back({"REFLECTION", 0x26});
  doc.objects.find_mut_as<Dictionary>(0x20)->entries.push_back({"Opacity", 0x27});
  doc.objects.insert(0x26, xrecord(0x26, {text(301, "checker"), text(300, "map1"), {420, int32_t{1}}}));
  doc.objects.insert(0x27, xrecord(0x27, {text(301, "CHECKER"), text(300, "map1"), {420, int16_t{-1}},
                                          text(300, "mapx"), {420, int16_t{7}}, text(300, "map2"),
                                          {420, int16_t{9}}}));
  CadObject plain_before = *doc.objects.find(0x11);
  doc.restore_extension_record_data();
  const Material* out = doc.objects.find_as<Material>(0x10);
  EXPECT_TRUE(out->has_advanced_settings);
  EXPECT_DOUBLE_EQ(out->value_460, 0.5);
  EXPECT_DOUBLE_EQ(out->value_464, 50.0);
  EXPECT_EQ(out->value_270, 3);
  ASSERT_TRUE(out->channels[0].procedural.has_value());
  EXPECT_EQ(out->channels[0].procedural->first.value, 255);
  EXPECT_EQ(out->channels[0].procedural->second.value, 16711680);
  EXPECT_EQ(out->channels[0].procedural->source_kind, 255);
  // Each colour entry of the record built: kind 1, the colour found, the real 1.0 and the flag set;
  // the 16-bit value and the byte are 0.
  EXPECT_TRUE(out->channels[0].procedural->first == (ProceduralMapColor{1, 255, 1.0, true}));
  EXPECT_TRUE(out->channels[0].procedural->second == (ProceduralMapColor{1, 16711680, 1.0, true}));
  EXPECT_EQ(out->channels[0].procedural->value_16, 0);
  EXPECT_EQ(out->channels[0].procedural->value_8, 0);
  EXPECT_FALSE(out->channels[1].procedural.has_value());  // "mapper" disarmed slot 0
  EXPECT_FALSE(out->channels[4].procedural.has_value());  // first BUMP entry lacks "checker"
  EXPECT_TRUE(*doc.objects.find(0x11) == plain_before);
  EXPECT_FALSE(out->channels[2].procedural.has_value());
  ASSERT_TRUE(out->channels[3].procedural.has_value());
  EXPECT_EQ(out->channels[3].procedural->first.value, 7);  // "mapx" changed nothing: slot 0 took the 7
  EXPECT_EQ(out->channels[3].procedural->second.value, 9);
  // A second run gives the same result.
  const CadObject once = *doc.objects.find(0x10);
  doc.restore_extension_record_data();
  EXPECT_TRUE(*doc.objects.find(0x10) == once);

  CadDocument empty_record;
  Material m;
  m.common.extension_dictionary = 0x20;
  empty_record.objects.insert(0x10, m);
  empty_record.objects.insert(0x20, dictionary_record(0x20, 0x10, {{"ADVMATERIAL", 0x21}}));
  empty_record.objects.insert(0x21, xrecord(0x21, {}));
  empty_record.restore_extension_record_data();
  EXPECT_TRUE(empty_record.objects.find_as<Material>(0x10)->has_advanced_settings);
}

namespace {

BlockEvaluationObject history_object(uint64_t graph, int32_t number) {
  BlockEvaluationObject history = BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  history.sub_kind = BlockEvaluationObject::kShHistory;
  history.history = ShHistory{graph, number};
  return history;
}

BlockEvaluationObject node_object(uint64_t owner, int32_t id, int32_t link, uint8_t kind = 1) {
  BlockEvaluationObject node = BlockEvaluationObject::make("ACSH_BOX_CLASS", "AcDbShBox");
  node.sub_kind = BlockEvaluationObject::kShHistoryNode;
  node.common.owner = owner;
  ShHistoryNode data;
  data.node_kind = kind;
  data.history_id = id;
  data.value.id = link;
  node.history_node = data;
  return node;
}

CadDocument history_document(int32_t number, std::vector<std::pair<int32_t, int32_t>> nodes) {
  CadDocument doc;
  doc.next_handle = 0x100;
  Solid3D solid;
  solid.common.handle = 0x10;
  solid.history_handle = 0x20;
  doc.push_entity(CadEntity(solid));
  doc.objects.insert(0x20, history_object(0, number));
  uint64_t handle = 0x30;
  for (auto [id, link] : nodes) doc.objects.insert(handle++, node_object(0x20, id, link));
  return doc;
}

}  // namespace

TEST(HistoryGraph, BuildsChainOldestFirst) {
  CadDocument doc = history_document(3, {{3, 2}, {1, 0}, {2, 1}});
  auto view = doc.ensure_history_evaluation_graph(0x10);
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->graph_exists);
  EXPECT_EQ(view->graph, 0x100u);
  const auto* graph = doc.objects.find_as<BlockEvaluationObject>(0x100);
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->graph.has_value());
  ASSERT_EQ(graph->graph->nodes.size(), 3u);
  EXPECT_EQ(graph->graph->nodes[0].handle, 0x31u);  // id 1
  EXPECT_EQ(graph->graph->nodes[1].handle, 0x32u);  // id 2
  EXPECT_EQ(graph->graph->nodes[2].handle, 0x30u);  // id 3
  EXPECT_EQ(graph->graph->nodes[0].in_edges[0], -1);
  EXPECT_EQ(graph->graph->nodes[2].out_edges[1], -1);
  EXPECT_EQ(graph->graph->nodes[2].next, 3);
  ASSERT_EQ(graph->graph->edges.size(), 2u);
  EXPECT_EQ(graph->graph->edges[1].from, 1);
  EXPECT_EQ(graph->graph->edges[1].to, 2);
  EXPECT_EQ(graph->graph->counter_96, 3);
  EXPECT_EQ(graph->common.owner, 0x20u);
  EXPECT_EQ(doc.objects.find_as<BlockEvaluationObject>(0x20)->history->graph, 0x100u);
  EXPECT_EQ(doc.objects.find_as<BlockEvaluationObject>(0x20)->history->number_92, 3);
  EXPECT_TRUE(doc.classes.contains("ACAD_EVALUATION_GRAPH"));
  size_t classes = doc.classes.size();
  // An existing graph is left alone.
  EXPECT_TRUE(doc.ensure_history_evaluation_graph(0x10)->graph_exists);
  EXPECT_EQ(doc.classes.size(), classes);
  EXPECT_EQ(doc.next_handle, 0x101u);
}

// Expression ids name the nodes when they are 1 or more; the graph takes the
// header's handle seed when it is ahead of the document's counter, and a
// class already listed is kept as it is.
TEST(HistoryGraph, ExpressionIdsAndTheHandleSeed) {
  CadDocument doc = history_document(2, {{7, 1}, {8, 0}});
  doc.objects.find_mut_as<BlockEvaluationObject>(0x30)->history_node->expression_id = 2;
  doc.objects.find_mut_as<BlockEvaluationObject>(0x31)->history_node->expression_id = 1;
  doc.header.handseed = 0x400;
  // A class already listed is left as it is (inserting it again would reset
  // its instance count).
  DxfClass listed = DxfClass::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  listed.instance_count = 5;
  insert_class(doc.classes, listed);
  ASSERT_TRUE(doc.ensure_history_evaluation_graph(0x10).has_value());
  for (const DxfClass& c : doc.classes.classes) {
    if (c.dxf_name == "ACAD_EVALUATION_GRAPH") {
      EXPECT_EQ(c.instance_count, 5);
    }
  }
  EXPECT_EQ(doc.next_handle, 0x401u);
  EXPECT_EQ(doc.header.handseed, 0x401u);
  const auto& graph = *doc.objects.find_as<BlockEvaluationObject>(0x400)->graph;
  ASSERT_EQ(graph.nodes.size(), 2u);
  EXPECT_EQ(graph.nodes[0], (EvalGraphNode{0x31, {-1, -1}, {0, 0}, 0, 32, 1, std::nullopt}));
  EXPECT_EQ(graph.nodes[1], (EvalGraphNode{0x30, {0, 0}, {-1, -1}, 1, 32, 2, std::nullopt}));
  ASSERT_EQ(graph.edges.size(), 1u);
  EXPECT_EQ(graph.edges[0], (EvalGraphEdge{0, 0, 1, 0, 1, {-1, -1, -1, -1, -1}}));
  EXPECT_EQ(graph.counter_97, 2);
}

TEST(HistoryGraph, SingleNode) {
  CadDocument doc = history_document(1, {{1, 0}});
  // An object already stored under the graph's new handle gives way to the graph.
  doc.objects.insert(0x100, dictionary_record(0x100, 0));
  ASSERT_TRUE(doc.ensure_history_evaluation_graph(0x10).has_value());
  const auto& graph = *doc.objects.find_as<BlockEvaluationObject>(0x100)->graph;
  ASSERT_EQ(graph.nodes.size(), 1u);
  EXPECT_EQ(graph.nodes[0].in_edges[1], -1);
  EXPECT_EQ(graph.nodes[0].out_edges[0], -1);
  EXPECT_EQ(graph.nodes[0].next, 1);
  EXPECT_TRUE(graph.edges.empty());
}

TEST(HistoryGraph, InconsistentHistoriesGetNoGraph) {
  struct Case {
    int32_t number;
    std::vector<std::pair<int32_t, int32_t>> nodes;
    bool ordered;  // whether the nodes still order into a chain
  };
  const Case cases[] = {
      {1, {{1, 0}, {1, 0}}, false},          // ambiguous head
      {2, {{2, 7}}, false},                  // broken link
      {2, {{2, 1}, {1, 2}}, false},          // cycle
      {2, {{2, 0}, {1, 0}}, true},           // a node the chain does not reach
      {2, {{2, 1}, {1, 0}, {1, 0}}, false},  // ambiguous link
      {0, {{0, 0}}, false},                  // an id below 1
  };
  for (const auto& [number, nodes, ordered] : cases) {
    CadDocument doc = history_document(number, nodes);
    EXPECT_EQ(doc.order_history_nodes(0x10).has_value(), ordered) << number << " " << nodes.size();
    size_t objects = doc.objects.size();
    EXPECT_FALSE(doc.ensure_history_evaluation_graph(0x10).has_value());
    EXPECT_EQ(doc.objects.size(), objects);
    EXPECT_EQ(doc.next_handle, 0x100u);
    EXPECT_FALSE(doc.classes.contains("ACAD_EVALUATION_GRAPH"));
  }
  // A history handle of 0 names no history, even with a history stored under key 0.
  CadDocument zero = history_document(1, {{1, 0}});
  zero.objects.insert(0, history_object(0, 1));
  zero.entity_mut(0x10)->get_if<Solid3D>()->history_handle = 0;
  EXPECT_FALSE(zero.solid_history_view(0x10).has_value());
  EXPECT_FALSE(zero.ensure_history_evaluation_graph(0x10).has_value());
}

// A node of the empty kind has no id: it sorts after the others, the chain
// never reaches it, so the history gets no graph.
TEST(HistoryGraph, AnEmptyNodeSortsLastAndBlocksTheGraph) {
  CadDocument doc = history_document(2, {{2, 1}, {1, 0}});
  doc.objects.insert(0x2F, node_object(0x20, 0, 0, 0));
  auto view = doc.solid_history_view(0x10);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->nodes, (std::vector<uint64_t>{0x31, 0x30, 0x2F}));
  auto chain = doc.order_history_nodes(0x10);
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(chain->size(), 2u);
  EXPECT_FALSE(doc.ensure_history_evaluation_graph(0x10).has_value());
  EXPECT_EQ(doc.next_handle, 0x100u);
  EXPECT_FALSE(doc.classes.contains("ACAD_EVALUATION_GRAPH"));

  // Nodes of equal history id sort by handle, ascending, after the lower ids.
  CadDocument equal_ids = history_document(1, {{3, 0}, {3, 0}, {2, 0}});
  equal_ids.objects.insert(0x2E, node_object(0x20, 3, 0));
  auto sorted = equal_ids.solid_history_view(0x10);
  ASSERT_TRUE(sorted.has_value());
  EXPECT_EQ(sorted->nodes, (std::vector<uint64_t>{0x32, 0x2E, 0x30, 0x31}));
}

TEST(HistoryGraph, OwnerChainDepth) {
  for (int depth : {16, 17}) {
    CadDocument doc = history_document(1, {});
    // A chain of dictionaries from the node up to the history.
    uint64_t owner = 0x20;
    for (int i = 0; i < depth; ++i) {
      doc.objects.insert(0x200 + i, dictionary_record(0x200 + i, owner));
      owner = 0x200 + i;
    }
    doc.objects.insert(0x30, node_object(owner, 1, 0));
    auto view = doc.solid_history_view(0x10);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->nodes.size(), depth == 16 ? 1u : 0u) << depth;
  }
}

// A long history is walked through an index of its nodes by id: a search of
// every node at every step of the chain would grow with the square of its
// length.
TEST(HistoryGraph, ALongHistoryIsOrderedInLinearTime) {
  constexpr int32_t kNodes = 20000;
  std::vector<std::pair<int32_t, int32_t>> nodes;
  nodes.reserve(kNodes);
  for (int32_t id = kNodes; id >= 1; --id) nodes.emplace_back(id, id - 1);
  CadDocument doc = history_document(kNodes, nodes);
  doc.next_handle = 0x100000;
  const auto started = std::chrono::steady_clock::now();
  const auto view = doc.ensure_history_evaluation_graph(0x10);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(view.has_value());
  ASSERT_TRUE(view->graph_exists);
  const auto& graph = *doc.objects.find_as<BlockEvaluationObject>(view->graph)->graph;
  ASSERT_EQ(graph.nodes.size(), static_cast<size_t>(kNodes));
  // Oldest first: id 1 was inserted last.
  EXPECT_EQ(graph.nodes.front().handle, 0x30u + kNodes - 1);
  EXPECT_EQ(graph.nodes.back().handle, 0x30u);
  EXPECT_LT(seconds, 3.0);
}

// The views read through an index of the history nodes are those of the walk
// over every object: at the owner-chain depth limit, with a node of the empty
// kind, and for a history that no node reaches.
TEST(HistoryGraph, AnIndexOfTheNodesGivesTheSameViews) {
  for (int depth : {0, 15, 16, 17}) {
    CadDocument doc = history_document(1, {{2, 1}});
    uint64_t owner = 0x20;
    for (int i = 0; i < depth; ++i) {
      doc.objects.insert(0x200 + i, dictionary_record(0x200 + i, owner));
      owner = 0x200 + i;
    }
    doc.objects.insert(0x50, node_object(owner, 1, 0));
    doc.objects.insert(0x51, node_object(0x20, 0, 0, 0));
    HistoryNodeIndex index;
    EXPECT_EQ(doc.solid_history_view(0x10, &index), doc.solid_history_view(0x10)) << depth;
    EXPECT_TRUE(index.filled);
    EXPECT_EQ(doc.order_history_nodes(0x10, &index), doc.order_history_nodes(0x10)) << depth;
  }
  CadDocument lone = history_document(1, {});
  HistoryNodeIndex index;
  ASSERT_TRUE(lone.solid_history_view(0x10, &index).has_value());
  EXPECT_TRUE(lone.solid_history_view(0x10, &index)->nodes.empty());
}

// The graph's new handle displacing an object that was on a node's owner
// chain: the index is filled anew, so a later look-up no longer sees the node.
TEST(HistoryGraph, ADisplacedOwnerRefillsTheIndex) {
  CadDocument doc = history_document(1, {{1, 0}});
  Solid3D other;
  other.common.handle = 0x11;
  other.history_handle = 0x60;
  doc.push_entity(CadEntity(other));
  doc.objects.insert(0x60, history_object(0, 1));
  doc.objects.insert(0x100, dictionary_record(0x100, 0x60));  // where the first graph will go
  doc.objects.insert(0x70, node_object(0x100, 1, 0));
  HistoryNodeIndex index;
  EXPECT_EQ(doc.solid_history_view(0x11, &index)->nodes, (std::vector<uint64_t>{0x70}));
  ASSERT_TRUE(doc.ensure_history_evaluation_graph(0x10, &index).has_value());
  EXPECT_EQ(doc.solid_history_view(0x11, &index), doc.solid_history_view(0x11));
  EXPECT_TRUE(doc.solid_history_view(0x11, &index)->nodes.empty());
}

// The write preparation gives every history without a graph its graph through
// one index of the history nodes: many solids, each with a history of its
// own, take time in proportion to their number, not to its square.
TEST(HistoryGraph, ManySolidHistoriesGetTheirGraphsInLinearTime) {
  constexpr uint64_t kSolids = 20000;
  CadDocument doc;
  doc.next_handle = 0x400000;
  for (uint64_t i = 0; i < kSolids; ++i) {
    Solid3D solid;
    solid.common.handle = 0x10000 + i;
    solid.history_handle = 0x100000 + i;
    doc.push_entity(CadEntity(solid));
    doc.objects.insert(0x100000 + i, history_object(0, 1));
    doc.objects.insert(0x200000 + i, node_object(0x100000 + i, 1, 0));
  }
  const auto started = std::chrono::steady_clock::now();
  const std::optional<CadDocument> prepared = build_roundtrip_xrecords(doc, LoftCurveCodec{});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(prepared.has_value());
  for (const uint64_t i : {uint64_t{0}, kSolids / 2, kSolids - 1}) {
    const auto view = prepared->solid_history_view(0x10000 + i);
    ASSERT_TRUE(view.has_value()) << i;
    EXPECT_TRUE(view->graph_exists) << i;
    EXPECT_EQ(view->nodes, (std::vector<uint64_t>{0x200000 + i})) << i;
  }
  EXPECT_LT(seconds, 8.0);
}

// A node whose owner chain stopped at a handle no record had: once a new graph
// takes that handle, the chain goes on through the graph to its history (and
// that history's owner), and the index is filled anew to see it.
TEST(HistoryGraph, AGraphUnderAMissingOwnerRefillsTheIndex) {
  CadDocument doc = history_document(1, {{1, 0}});
  Solid3D other;
  other.common.handle = 0x11;
  other.history_handle = 0x60;
  doc.push_entity(CadEntity(other));
  doc.objects.insert(0x60, history_object(0, 1));
  doc.objects.find_mut_as<BlockEvaluationObject>(0x20)->common.owner = 0x60;
  doc.objects.insert(0x70, node_object(0x100, 2, 0));  // 0x100: where the first graph will go
  HistoryNodeIndex index;
  EXPECT_EQ(doc.solid_history_view(0x11, &index)->nodes, (std::vector<uint64_t>{0x30}));  // through 0x20
  const std::optional<SolidHistoryView> built = doc.ensure_history_evaluation_graph(0x10, &index);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->graph, 0x100u);
  EXPECT_EQ(built, doc.solid_history_view(0x10));
  EXPECT_EQ(built->nodes, (std::vector<uint64_t>{0x30, 0x70}));
  EXPECT_EQ(doc.solid_history_view(0x11, &index), doc.solid_history_view(0x11));
  EXPECT_EQ(doc.solid_history_view(0x11, &index)->nodes, (std::vector<uint64_t>{0x30, 0x70}));
}
