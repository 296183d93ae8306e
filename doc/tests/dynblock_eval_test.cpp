// Evaluation of dynamic block references: the actions on small blocks with
// their expected geometry, the anonymous block and the reference's update,
// the release of old anonymous blocks, hatch snapping and the driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <cstdio>
#include <numbers>
#include <tuple>

#include "vorn/doc/drawing.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {
namespace {

using Groups = std::vector<RawGroup>;
using RV = RepresentationValue;

std::string hex(std::uint64_t h) {
  char text[32];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
  return text;
}
std::string num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

Groups eval_header(std::int32_t id, const std::string& name) {
  return {{"AcDbEvalExpr", 100}, {std::to_string(id), 90}, {"AcDbBlockElement", 100}, {name, 300}};
}

void append(Groups& g, const Groups& more) { g.insert(g.end(), more.begin(), more.end()); }

Groups point_groups(int code, Point3 p) {
  return {{num(p.x), code}, {num(p.y), code + 10}, {num(p.z), code + 20}};
}

// Two-point parameter (Linear, XY, Rotation, Flip ...).
Groups two_point_parameter(std::int32_t id, Point3 base, Point3 end, const std::string& own_section) {
  Groups g = eval_header(id, "P" + std::to_string(id));
  append(g, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock2PtParameter", 100}});
  append(g, point_groups(1010, base));
  append(g, point_groups(1011, end));
  append(g, {{"0", 170}, {own_section, 100}});
  return g;
}

Groups one_point_parameter(std::int32_t id, Point3 at, const std::string& own_section) {
  Groups g = eval_header(id, "P" + std::to_string(id));
  append(g, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock1PtParameter", 100}});
  append(g, point_groups(1010, at));
  append(g, {{own_section, 100}});
  return g;
}

Groups action_header(std::int32_t id, const std::vector<std::uint64_t>& selection) {
  Groups g = eval_header(id, "Action" + std::to_string(id));
  append(g, {{"AcDbBlockAction", 100}, {"0", 70}, {std::to_string(selection.size()), 71}});
  for (std::uint64_t h : selection) g.push_back({hex(h), 330});
  append(g, point_groups(1010, {}));
  return g;
}

Groups connections(std::int32_t node, std::vector<std::string> names) {
  Groups g;
  for (std::size_t k = 0; k < names.size(); ++k) {
    g.push_back({std::to_string(node), static_cast<std::int32_t>(92 + k)});
    g.push_back({names[k], static_cast<std::int32_t>(301 + k)});
  }
  return g;
}

// A drawing with the dynamic block "DYN" (record 0x10, dictionary 0x11, graph
// 0x12) and a reference 0x50 in model space whose stored values live under
// the dictionaries 0x60 to 0x64.
// Empty blocks of the given names in the drawing's block table.
void add_blocks(Drawing& drawing, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    Block b;
    b.name = name;
    drawing.blocks.insert(b);
  }
}

class DynEval : public ::testing::Test {
 protected:
  Drawing drawing = Drawing::new_default();
  std::vector<std::uint64_t> nodes;
  std::vector<std::pair<std::int32_t, Groups>> stored;
  std::string dyn_name = "DYN";  // the dynamic block's name

  void SetUp() override {
    drawing.handle_seed = 0x1000;
    ObjectsPart& objects = drawing.objects_mut();
    objects.record_extras[{"BLOCK_RECORD", dyn_name}] = SymbolRecordRef{Handle{0x10}, std::nullopt, {}};
    objects.referenced_records[Handle{0x10}] = SymbolName{"BLOCK_RECORD", dyn_name};
    objects.record_extras[{"BLOCK_RECORD", dyn_name}].links.extension_dictionary = Handle{0x11};
    add_object("DICTIONARY", 0x11, {{"ACAD_ENHANCEDBLOCK", 3}, {"12", 360}});
  }

  void add_object(std::string type, std::uint64_t handle, Groups groups) {
    drawing.objects_mut().kept_objects.push_back(KeptObject{std::move(type), std::move(groups), Handle{handle}});
  }
  void add_node(std::string type, std::uint64_t handle, Groups groups) {
    nodes.push_back(handle);
    add_object(std::move(type), handle, std::move(groups));
  }
  void store_points(std::int32_t id, Point3 base, Point3 end) {
    Groups g = {{num(base.x), 10}, {num(base.y), 20}, {num(base.z), 30},
                {num(end.x), 10},  {num(end.y), 20},  {num(end.z), 30}};
    stored.emplace_back(id, g);
  }
  void store_point(std::int32_t id, Point3 p) { stored.emplace_back(id, Groups{{num(p.x), 10}, {num(p.y), 20}, {num(p.z), 30}}); }
  void store_text(std::int32_t id, std::string text) { stored.emplace_back(id, Groups{{text, 1}}); }
  // A move action (id 2, node 0x21) of `target`, driven by the updated x and
  // y of parameter 1.
  void add_move_action(std::uint64_t target) {
    Groups move = action_header(2, {target});
    append(move, {{"AcDbBlockMoveAction", 100}});
    append(move, connections(1, {"UpdatedX", "UpdatedY"}));
    add_node("BLOCKMOVEACTION", 0x21, move);
  }
  // A stretch action (id 2, node 0x21) of `selection`, driven by the updated
  // x and y of parameter 1, with its frame and index groups.
  void add_stretch_action(const std::vector<std::uint64_t>& selection, const Groups& frame) {
    Groups stretch = action_header(2, selection);
    append(stretch, {{"AcDbBlockStretchAction", 100}});
    append(stretch, connections(1, {"UpdatedX", "UpdatedY"}));
    append(stretch, frame);
    add_node("BLOCKSTRETCHACTION", 0x21, stretch);
  }
  void store_flip(std::int32_t id, Point3 base, Point3 end, bool flipped) {
    Groups g = {{num(base.x), 10}, {num(base.y), 20}, {num(base.z), 30}, {num(end.x), 10},
                {num(end.y), 20},  {num(end.z), 30},  {flipped ? "1" : "0", 70}};
    stored.emplace_back(id, g);
  }

  // Block "DYN" with the given entities, the graph, the stored values and
  // `references` references in model space (0x50, 0x51, ...).
  // A linear parameter from (0, 0) to (10, 0) whose stored end moves by (5, 0),
  // driving a stretch of record 0x100 with the frame x 9 to 11, y -1 to 11
  // (the right edge of a 10 by 10 square).
  void stretch_right_edge_by_5() {
    add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    add_stretch_action({0x100},
        {{"2", 72}, {"9", 1011}, {"-1", 1021}, {"11", 1011}, {"11", 1021}, {"0", 73}, {"0", 75}});
    store_points(1, {0, 0, 0}, {15, 0, 0});  // displacement (5, 0)
  }

  void finish(std::vector<Entity> entities, int references = 1, Point3 base = {}) {
    Block block;
    block.name = dyn_name;
    block.base_point = base;
    for (Entity& e : entities) block.store.insert(std::move(e));
    drawing.blocks.insert(std::move(block));
    Groups graph = {{"AcDbEvalGraph", 100}};
    for (std::uint64_t h : nodes) graph.push_back({hex(h), 360});
    add_object("ACAD_EVALUATION_GRAPH", 0x12, graph);

    add_object("DICTIONARY", 0x61, {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}});
    add_object("ACDB_BLOCKREPRESENTATION_DATA", 0x62, {{"10", 340}});
    add_object("DICTIONARY", 0x63, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"64", 360}});
    Groups values;
    std::uint64_t value_handle = 0x70;
    for (const auto& [id, groups] : stored) {
      values.push_back({std::to_string(id), 3});
      values.push_back({hex(value_handle), 360});
      add_object("XRECORD", value_handle++, groups);
    }
    add_object("DICTIONARY", 0x64, values);
    for (int r = 0; r < references; ++r) add_reference(0x50 + r);
  }

  bool representation_added = false;
  void add_reference(std::uint64_t handle, Point3 at = {}, double rotation = 0.0) {
    if (!representation_added) add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
    representation_added = true;
    drawing.objects_mut().entity_links[Handle{handle}].extension_dictionary = Handle{0x60};
    Insert insert;
    insert.block_name = dyn_name;
    insert.insertion = at;
    insert.rotation = rotation;
    drawing.model.insert(Entity{insert, {}, Handle{handle}});
  }

  // Starts again with an empty drawing whose dynamic block has the given name.
  void restart(std::string name) {
    drawing = Drawing::new_default();
    nodes.clear();
    stored.clear();
    representation_added = false;
    dyn_name = std::move(name);
    SetUp();
  }

  static Entity line(std::uint64_t h, Point3 a, Point3 b) { return Entity{Line{a, b}, {}, Handle{h}}; }

  // Points reference 0x50 at the dynamic block again, for one more evaluation.
  void reference_to_definition() {
    drawing.model.modify_record(Handle{0x50}, [&](Entity& e) { e.get_if<Insert>()->block_name = dyn_name; });
  }

  const Insert& reference(std::uint64_t h = 0x50) { return *drawing.model.get(Handle{h})->get_if<Insert>(); }
  SharedBlock evaluated_block(std::uint64_t h = 0x50) { return drawing.blocks.find(reference(h).block_name); }
  std::vector<SharedEntity> records(std::uint64_t h = 0x50) {
    std::vector<SharedEntity> out;
    for (const SharedEntity& e : evaluated_block(h)->store) out.push_back(e);
    return out;
  }
};

TEST_F(DynEval, DrawingWithoutReferencesOrGraphsIsUnchanged) {
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 0u);
  Insert insert;
  insert.block_name = "PLAIN";
  drawing.model.insert(Entity{insert, {}, Handle{0x90}});
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 0u);
  EXPECT_EQ(dynamic_blocks_notice(0), std::nullopt);
  EXPECT_EQ(dynamic_blocks_notice(3), "3 dynamic block reference(s) evaluated to their current state");
  EXPECT_EQ(dynamic_blocks_notice(1), "1 dynamic block reference(s) evaluated to their current state");
}

TEST_F(DynEval, MoveActionMovesSelectedEntitiesIntoANewAnonymousBlock) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  store_points(1, {0, 0, 0}, {13, 4, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0}), line(0x101, {5, 5, 0}, {6, 5, 0})});

  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_EQ(reference().block_name, "*U1");
  ASSERT_TRUE(drawing.blocks.find("DYN"));  // the definition stays
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->get_if<Line>()->start, (Point3{3, 4, 0}));
  EXPECT_EQ(r[0]->get_if<Line>()->end, (Point3{4, 4, 0}));
  EXPECT_EQ(r[1]->get_if<Line>()->start, (Point3{5, 5, 0}));
  EXPECT_GE(r[0]->handle.value, 0x1000u);
  EXPECT_EQ(r[1]->handle.value, r[0]->handle.value + 1);
  // The dynamic block has its record (0x10), so the copies are the only new handles.
  EXPECT_EQ(drawing.handle_seed, r[1]->handle.value + 1);
  // The new block's record links back to the dynamic block's record.
  const auto& objects = *drawing.objects;
  auto record = objects.record_extras.find({"BLOCK_RECORD", "*U1"});
  ASSERT_NE(record, objects.record_extras.end());
  const Groups expected = {{"AcDbBlockRepBTag", 1001}, {"1", 1070}, {"10", 1005}};
  EXPECT_EQ(record->second.links.xdata, expected);
  EXPECT_EQ(objects.entity_links.count(record->second.handle), 0u);
  // The block definition's own entities are untouched.
  EXPECT_EQ(drawing.blocks.find("DYN")->store.get(Handle{0x100})->get_if<Line>()->start, (Point3{0, 0, 0}));
}

// Two parameter nodes of one id: the first in the graph's order is the one
// every stage reads, here the move's displacement (stored end minus the first
// node's definition end, 13 - 10; the second node's 25 would give -12).
TEST_F(DynEval, TheFirstParameterNodeOfARepeatedIdIsTheOneRead) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_node("BLOCKLINEARPARAMETER", 0x22, two_point_parameter(1, {0, 0, 0}, {25, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  store_points(1, {0, 0, 0}, {13, 4, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->get_if<Line>()->start, (Point3{3, 4, 0}));
}

// The new block is a copy of the definition, but anonymous, with insertion
// units 0 and without an external-reference path, its bits or array parameters.
TEST_F(DynEval, NewBlockKeepsTheDefinitionsPropertiesButItsUnitsAndLinks) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  store_points(1, {0, 0, 0}, {13, 4, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  Block definition = *drawing.blocks.find("DYN");
  definition.description = "Door";
  definition.flags = 2 | 4 | 8;  // attributes, external reference, overlay
  definition.insert_units = 4;
  definition.explodable = 0;
  definition.xref_path = "door.dwg";
  definition.array_params = ArrayParams{};
  drawing.blocks.insert(std::move(definition));
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const SharedBlock block = evaluated_block();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->name, "*U1");
  EXPECT_EQ(block->description, "Door");
  EXPECT_EQ(block->flags, 3u) << "anonymous, the attribute bit kept, both external-reference bits cleared";
  EXPECT_EQ(block->insert_units, 0u);
  EXPECT_EQ(block->explodable, 0u);
  EXPECT_FALSE(block->xref_path.has_value());
  EXPECT_FALSE(block->array_params.has_value());
}

// An untagged entity's key is 1,000,000 plus its position in storage order, so
// an entity tagged with that same number claims it: the moves recorded for the
// untagged second entity (key 1,000,001) land on the first, tagged 1000001.
TEST_F(DynEval, UntaggedEntitiesAreKeyedByTheirPosition) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x101);
  store_points(1, {0, 0, 0}, {13, 4, 0});
  Entity tagged = line(0x100, {0, 0, 0}, {1, 0, 0});
  tagged.common.set_xdata({{"AcDbBlockRepETag", 1001}, {"1000001", 1071}});
  finish({tagged, line(0x101, {5, 5, 0}, {6, 5, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->get_if<Line>()->start, (Point3{3, 4, 0}));
  EXPECT_EQ(r[1]->get_if<Line>()->start, (Point3{5, 5, 0}));
}

// Without a kept "BLOCK_RECORD" of the dynamic block's upper-case name, the
// dynamic block gets a record of its own, after the copies' handles, and the
// new block's record names it.
TEST_F(DynEval, DynamicBlockWithoutItsRecordGetsOneAfterTheCopies) {
  drawing.objects_mut().referenced_records[Handle{0x10}].name = "Dyn";  // not the upper-case name
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {12, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  const Handle registered{r[0]->handle.value + 1};
  EXPECT_EQ(drawing.objects->referenced_records.at(registered), (SymbolName{"BLOCK_RECORD", "DYN"}));
  EXPECT_EQ(drawing.handle_seed, registered.value + 1);
  const auto record = drawing.objects->record_extras.find({"BLOCK_RECORD", "*U1"});
  ASSERT_NE(record, drawing.objects->record_extras.end());
  ASSERT_EQ(record->second.links.xdata.size(), 3u);
  EXPECT_EQ(record->second.links.xdata[2], (RawGroup{hex(registered.value), 1005}));
}

// Many dynamic blocks without their own record, in a drawing of many other
// table records and blocks: each gets its record without a walk of all the
// table records and all the blocks per dynamic block.
TEST(DynEvalScale, ManyDynamicBlocksGetTheirRecordsInLinearTime) {
  Drawing drawing = Drawing::new_default();
  constexpr std::uint64_t kDynamic = 2000;
  constexpr std::uint64_t kOther = 40000;
  constexpr std::uint64_t kBase = 0x100000;
  ObjectsPart& objects = drawing.objects_mut();
  for (std::uint64_t i = 0; i < kOther; ++i) {
    objects.referenced_records[Handle{0x1000 + i}] = SymbolName{"LAYER", "L" + std::to_string(i)};
    Block plain;
    plain.name = "PLAIN" + std::to_string(i);
    drawing.blocks.insert(std::move(plain));
  }
  auto add_object = [&](std::string type, std::uint64_t handle, Groups groups) {
    drawing.objects_mut().kept_objects.push_back(KeptObject{std::move(type), std::move(groups), Handle{handle}});
  };
  for (std::uint64_t i = 0; i < kDynamic; ++i) {
    const std::uint64_t h = kBase + i * 16;
    const std::string name = "DYN" + std::to_string(i);
    ObjectsPart& o = drawing.objects_mut();
    o.record_extras[{"BLOCK_RECORD", name}] = SymbolRecordRef{Handle{h}, std::nullopt, {}};
    o.record_extras[{"BLOCK_RECORD", name}].links.extension_dictionary = Handle{h + 1};
    // Not the upper-case name: the dynamic block has no record of its own yet.
    o.referenced_records[Handle{h}] = SymbolName{"BLOCK_RECORD", "Dyn" + std::to_string(i)};
    add_object("DICTIONARY", h + 1, {{"ACAD_ENHANCEDBLOCK", 3}, {hex(h + 2), 360}});
    add_object("ACAD_EVALUATION_GRAPH", h + 2, {{"AcDbEvalGraph", 100}, {hex(h + 3), 360}});
    add_object("BLOCKLINEARPARAMETER", h + 3,
               two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    Block block;
    block.name = name;
    block.store.insert(Entity{Line{{0, 0, 0}, {1, 0, 0}}, {}, Handle{h + 4}});
    drawing.blocks.insert(std::move(block));
    add_object("DICTIONARY", h + 5, {{"AcDbBlockRepresentation", 3}, {hex(h + 6), 360}});
    add_object("DICTIONARY", h + 6, {{"AcDbRepData", 3}, {hex(h + 7), 360}, {"AppDataCache", 3}, {hex(h + 8), 360}});
    add_object("ACDB_BLOCKREPRESENTATION_DATA", h + 7, {{hex(h), 340}});
    add_object("DICTIONARY", h + 8, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {hex(h + 9), 360}});
    add_object("DICTIONARY", h + 9, {{"1", 3}, {hex(h + 10), 360}});
    add_object("XRECORD", h + 10, {{"0", 10}, {"0", 20}, {"0", 30}, {"12", 10}, {"0", 20}, {"0", 30}});
    drawing.objects_mut().entity_links[Handle{h + 11}].extension_dictionary = Handle{h + 5};
    Insert insert;
    insert.block_name = name;
    drawing.model.insert(Entity{insert, {}, Handle{h + 11}});
  }
  drawing.handle_seed = kBase + kDynamic * 16;

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t evaluated = evaluate_dynamic_blocks(drawing);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(evaluated, kDynamic);
  // Each dynamic block's record comes after its copy, and the new block's record names it.
  for (std::uint64_t i : {std::uint64_t{0}, kDynamic / 2, kDynamic - 1}) {
    const Insert& reference = *drawing.model.get(Handle{kBase + i * 16 + 11})->get_if<Insert>();
    const SharedBlock block = drawing.blocks.find(reference.block_name);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->store.size(), 1u);
    const Handle registered{(*block->store.begin())->handle.value + 1};
    EXPECT_EQ(drawing.objects->referenced_records.at(registered),
              (SymbolName{"BLOCK_RECORD", "DYN" + std::to_string(i)}));
    const auto record = drawing.objects->record_extras.find({"BLOCK_RECORD", ascii_uppercase(reference.block_name)});
    ASSERT_NE(record, drawing.objects->record_extras.end());
    ASSERT_EQ(record->second.links.xdata.size(), 3u);
    EXPECT_EQ(record->second.links.xdata[2], (RawGroup{hex(registered.value), 1005}));
  }
  // Under the sanitizers on a loaded machine it takes about 0.9 s; the old walk took 25 s.
  EXPECT_LT(seconds, 6.0);
}

TEST_F(DynEval, StoredValuesEqualToTheDefinitionStillBuildABlock) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {10, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_EQ(reference().block_name, "*U1");
  EXPECT_EQ(records()[0]->get_if<Line>()->end, (Point3{1, 0, 0}));
}

TEST_F(DynEval, ReferencesWithoutValuesOrOnOtherBlocksAreNotEvaluated) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  // No stored values: false, not counted.
  auto by_handle = evaluate_dynamic_reference_by_handle(drawing, Handle{0x50});
  ASSERT_TRUE(by_handle.ok());
  EXPECT_FALSE(by_handle.value());
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 0u);
  EXPECT_EQ(reference().block_name, "DYN");
  auto missing = evaluate_dynamic_reference_by_handle(drawing, Handle{0x999});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Not a dynamic block reference.");
}

// Each refusal of one evaluation names its cause and leaves the drawing as it was.
TEST_F(DynEval, RefusedEvaluationsNameTheirCauseAndChangeNothing) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {20, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  drawing.model.insert(line(0x55, {0, 0, 0}, {1, 0, 0}));
  Insert lost;
  lost.block_name = "GONE";
  drawing.model.insert(Entity{lost, {}, Handle{0x56}});
  const DynValueMap values = {{1, DynValue{RV::Points{{0, 0, 0}, {20, 0, 0}}}}};
  const struct {
    std::uint64_t handle;
    const char* block;
    const char* message;
  } cases[] = {
      {0x50, "PLAIN", "Not a dynamic block reference."},  // no graph for that name
      {0x100, "DYN", "No such object."},                 // only inside a block definition
      {0x55, "DYN", "Not a block reference."},
      {0x56, "DYN", "The reference's block is missing."},
  };
  const std::size_t blocks = drawing.blocks.size();
  const std::uint64_t seed = drawing.handle_seed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto done = evaluate_dynamic_reference(drawing, Handle{c.handle}, c.block, {}, values);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().message, c.message);
    EXPECT_EQ(drawing.blocks.size(), blocks);
    EXPECT_EQ(drawing.handle_seed, seed);
    EXPECT_EQ(reference().block_name, "DYN");
  }
  drawing.blocks.blocks_mut().erase("DYN");
  auto missing = evaluate_dynamic_reference(drawing, Handle{0x50}, "DYN", {}, values);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "The dynamic block is missing.");
}

// A visibility text that names no state hides every entity the parameter
// controls; entities it does not control keep their own flag.
TEST_F(DynEval, VisibilityTextOfNoStateHidesEveryControlledEntity) {
  Groups vis = eval_header(1, "Visibility");
  append(vis, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock1PtParameter", 100}});
  append(vis, point_groups(1010, {}));
  append(vis, {{"AcDbBlockVisibilityParameter", 100}, {"Vis", 301}, {"", 302}, {"2", 93}, {"100", 331},
               {"101", 331}, {"1", 92}, {"Open", 303}, {"2", 94}, {"100", 332}, {"101", 332}, {"0", 95}});
  add_node("BLOCKVISIBILITYPARAMETER", 0x20, vis);
  store_text(1, "Opened");
  finish({line(0x100, {0, 0, 0}, {1, 0, 0}), line(0x101, {0, 1, 0}, {1, 1, 0}), line(0x102, {0, 2, 0}, {1, 2, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);  // hidden entities are still copied
  EXPECT_FALSE(r[0]->common.visible);
  EXPECT_FALSE(r[1]->common.visible);
  EXPECT_TRUE(r[2]->common.visible);
}

// A reference already on an anonymous block keeps it, although its stored data
// still names the dynamic block; a reference inside a block definition is
// never evaluated.
TEST_F(DynEval, AnonymousAndNestedReferencesKeepTheirState) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {12, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  Block holder;
  holder.name = "HOLDER";
  Insert nested;
  nested.block_name = dyn_name;
  holder.store.insert(Entity{nested, {}, Handle{0x90}});
  drawing.blocks.insert(std::move(holder));
  drawing.objects_mut().entity_links[Handle{0x90}].extension_dictionary = Handle{0x60};
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  ASSERT_EQ(reference().block_name, "*U1");
  EXPECT_EQ(drawing.blocks.find("HOLDER")->store.get(Handle{0x90})->get_if<Insert>()->block_name, dyn_name);
  auto nested_result = evaluate_dynamic_reference_by_handle(drawing, Handle{0x90});
  ASSERT_FALSE(nested_result.ok());
  EXPECT_EQ(nested_result.error().message, "Not a dynamic block reference.");

  auto again = evaluate_dynamic_reference_by_handle(drawing, Handle{0x50});
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value());
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 0u);
  EXPECT_EQ(reference().block_name, "*U1");
}

// A handle held by model space and the layouts more than once names the first
// record in the order model space, then the layouts in list order, whatever
// its kind: a dynamic reference behind a LINE of that handle is not looked at,
// and nothing of the drawing changes.
TEST_F(DynEval, RepeatedHandleIsTheFirstRecordOfTheSpaces) {
  const struct {
    const char* name;
    bool line_in_model;
    bool line_first;  // among the two layouts
    std::uint64_t evaluated;
  } cases[] = {
      {"LINE in the first layout, reference in the second", false, true, 0},
      {"reference in the first layout, LINE in the second", false, false, 1},
      {"LINE in model space, reference in both layouts", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart("DYN");
    add_node("BLOCKLINEARPARAMETER", 0x20,
             two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    store_points(1, {0, 0, 0}, {12, 0, 0});
    finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
    add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
    drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
    Insert dynamic;
    dynamic.block_name = dyn_name;
    const Entity reference_record{dynamic, {}, Handle{0x50}};
    const Entity line_record = line(0x50, {0, 0, 0}, {5, 0, 0});
    if (c.line_in_model) drawing.model.insert(line_record);
    for (int k = 0; k < 2; ++k) {
      Layout layout("L" + std::to_string(k), k + 1);
      const bool holds_line = !c.line_in_model && (k == 0) == c.line_first;
      layout.store.insert(holds_line ? line_record : reference_record);
      drawing.layouts.push_back(std::move(layout));
    }
    const std::size_t blocks = drawing.blocks.size();
    EXPECT_EQ(evaluate_dynamic_blocks(drawing), c.evaluated);
    EXPECT_EQ(drawing.blocks.size(), blocks + c.evaluated);
    for (const Layout& layout : drawing.layouts) {
      const Insert* insert = layout.store.get(Handle{0x50})->get_if<Insert>();
      if (insert == nullptr) continue;
      const bool first_record = !c.line_in_model && layout.name == "L0";
      EXPECT_EQ(insert->block_name.substr(0, 2), first_record && c.evaluated ? "*U" : "DY") << layout.name;
    }
    if (c.evaluated == 0) {
      auto done = evaluate_dynamic_reference_by_handle(drawing, Handle{0x50});
      ASSERT_FALSE(done.ok());
      EXPECT_EQ(done.error().message, "Not a dynamic block reference.");
    }
  }
}

// The reference's block name matches the stored data's when they differ only
// in the case of ASCII letters; a non-ASCII letter in another case differs.
TEST_F(DynEval, BlockNameComparisonFoldsAsciiOnly) {
  const struct {
    const char* definition;
    const char* reference;
    bool evaluated;
  } cases[] = {
      {"DYN", "dyn", true},
      {"DYN\xC3\x89", "dyn\xC3\x89", true},   // "DYNÉ" named "dynÉ"
      {"DYN\xC3\x89", "DYN\xC3\xA9", false},  // "DYNÉ" named "DYNé"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    restart(c.definition);
    add_node("BLOCKLINEARPARAMETER", 0x20,
             two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    store_points(1, {0, 0, 0}, {12, 0, 0});
    finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
    add_reference(0x50);
    const std::string name = c.reference;
    drawing.model.modify_record(Handle{0x50}, [&](Entity& e) { e.get_if<Insert>()->block_name = name; });
    EXPECT_EQ(evaluate_dynamic_blocks(drawing), c.evaluated ? 1u : 0u);
    EXPECT_EQ(reference().block_name, c.evaluated ? std::string("*U1") : name);
  }
}

TEST_F(DynEval, StretchMovesOnlyPointsInsideTheFrame) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100, 0x101, 0x20},
      {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"1", 1021}, {"0", 73}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 0, 0});
  finish({line(0x100, {0, 0, 0}, {10, 0, 0}), line(0x101, {0, 5, 0}, {1, 5, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  EXPECT_EQ(r[0]->get_if<Line>()->start, (Point3{0, 0, 0}));
  EXPECT_EQ(r[0]->get_if<Line>()->end, (Point3{15, 0, 0}));
  // Nothing of the second line is inside: it moves whole.
  EXPECT_EQ(r[1]->get_if<Line>()->start, (Point3{5, 5, 0}));
}

TEST_F(DynEval, ScaleRotateAndFlip) {
  struct Case {
    const char* name;
    std::string parameter_type;
    std::string parameter_section;
    std::string action_type;
    Groups action_tail;
    bool flip;
    Point3 stored_end;
    Point3 expected_end;
  };
  Groups base_point = {{"0", 92}, {"", 301}, {"0", 93}, {"", 302}, {"0", 1011}, {"0", 1021}, {"0", 1031},
                       {"0", 280}, {"0", 1012}, {"0", 1022}, {"0", 1032}};
  Groups scale_tail = {{"AcDbBlockActionWithBasePt", 100}};
  append(scale_tail, base_point);
  scale_tail[1].text = "1";
  scale_tail[2].text = "Distance";
  append(scale_tail, {{"AcDbBlockScaleAction", 100}, {"1", 94}, {"XSCALE", 303}});
  Groups rotate_tail = {{"AcDbBlockActionWithBasePt", 100}};
  append(rotate_tail, base_point);
  append(rotate_tail, {{"AcDbBlockRotationAction", 100}, {"1", 94}, {"AngleDelta", 303}});
  Groups flip_tail = {{"AcDbBlockFlipAction", 100}};
  append(flip_tail, connections(1, {"UpdatedFlip"}));
  const std::vector<Case> cases = {
      {"scale", "BLOCKLINEARPARAMETER", "AcDbBlockLinearParameter", "BLOCKSCALEACTION", scale_tail, false,
       {20, 0, 0}, {4, 0, 0}},
      {"rotate", "BLOCKROTATIONPARAMETER", "AcDbBlockRotationParameter", "BLOCKROTATEACTION", rotate_tail, false,
       {0, 10, 0}, {0, 2, 0}},
      {"flip", "BLOCKFLIPPARAMETER", "AcDbBlockFlipParameter", "BLOCKFLIPACTION", flip_tail, true, {0, 10, 0},
       {2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    drawing = Drawing::new_default();
    nodes.clear();
    stored.clear();
    representation_added = false;
    SetUp();
    if (c.flip) {
      add_node(c.parameter_type, 0x20, two_point_parameter(1, {0, 0, 0}, {0, 10, 0}, c.parameter_section));
      store_flip(1, {0, 0, 0}, {0, 10, 0}, true);
    } else {
      add_node(c.parameter_type, 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, c.parameter_section));
      store_points(1, {0, 0, 0}, c.stored_end);
    }
    Groups action = action_header(2, {0x100});
    append(action, c.action_tail);
    add_node(c.action_type, 0x21, action);
    finish({line(0x100, {0, 0, 0}, {c.flip ? -2.0 : 2.0, 0, 0})});
    ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
    const Point3 end = records()[0]->get_if<Line>()->end;
    EXPECT_NEAR(end.x, c.expected_end.x, 1e-9);
    EXPECT_NEAR(end.y, c.expected_end.y, 1e-9);
  }
}

// A flip parameter that the definition values already show flipped, in any
// non-zero state, puts the flip action's selection among the entities flipped
// in the definition: a stretched arc then counts its inside end from the
// other side.
TEST_F(DynEval, DefinitionFlipStatesBeyondOneCountAsFlipped) {
  add_node("BLOCKFLIPPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {0, 10, 0}, "AcDbBlockFlipParameter"));
  Groups flip = action_header(2, {0x100});
  append(flip, {{"AcDbBlockFlipAction", 100}});
  append(flip, connections(1, {"UpdatedFlip"}));
  add_node("BLOCKFLIPACTION", 0x21, flip);
  add_node("BLOCKLINEARPARAMETER", 0x22, two_point_parameter(3, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  Groups stretch = action_header(4, {0x100});
  append(stretch, {{"AcDbBlockStretchAction", 100}});
  append(stretch, connections(3, {"UpdatedX", "UpdatedY"}));
  append(stretch, {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"1", 1021}, {"0", 73}, {"0", 75}});
  add_node("BLOCKSTRETCHACTION", 0x23, stretch);
  Arc arc;
  arc.radius = 10;
  arc.start_angle = 0;
  arc.end_angle = std::numbers::pi / 2;
  finish({Entity{arc, {}, Handle{0x100}}});
  const DynValueMap stored_values = {{3, DynValue{RV::Points{{0, 0, 0}, {15, 0, 0}}}}};

  auto evaluated = [&](std::optional<std::uint8_t> state) {
    DynValueMap overrides;
    if (state) overrides[1] = DynValue{RV::FlipPoints{*state, {0, 0, 0}, {0, 10, 0}}};
    reference_to_definition();
    EXPECT_TRUE(evaluate_dynamic_reference(drawing, Handle{0x50}, "DYN", overrides, stored_values).ok());
    return *records()[0]->get_if<Arc>();
  };
  const Arc unflipped = evaluated(std::nullopt);
  EXPECT_NE(unflipped, arc);
  EXPECT_EQ(evaluated(0), unflipped);
  const Arc flipped = evaluated(1);
  EXPECT_NE(flipped, unflipped);
  EXPECT_EQ(evaluated(2), flipped);
  EXPECT_EQ(evaluated(255), flipped);

  // A flip of no length is not flipped whatever its state: the arc is the one
  // of the default (state 0) definition.
  reference_to_definition();
  const DynValueMap degenerate = {{1, DynValue{RV::FlipPoints{1, {3, 4, 5}, {3, 4, 5}}}}};
  ASSERT_TRUE(evaluate_dynamic_reference(drawing, Handle{0x50}, "DYN", degenerate, stored_values).ok());
  EXPECT_EQ(*records()[0]->get_if<Arc>(), unflipped);
}

TEST_F(DynEval, ScaleFromZeroDistanceFailsAndLeavesTheReference) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {0, 0, 0}, "AcDbBlockLinearParameter"));
  Groups action = action_header(2, {0x100});
  append(action, {{"AcDbBlockActionWithBasePt", 100}, {"1", 92}, {"scale", 301}});
  add_node("BLOCKSCALEACTION", 0x21, action);
  store_points(1, {0, 0, 0}, {0, 0, 0});
  finish({line(0x100, {0, 0, 0}, {2, 0, 0})});
  auto done = evaluate_dynamic_reference_by_handle(drawing, Handle{0x50});
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().message, "Action2 can't scale objects from a distance of 0.");
  EXPECT_EQ(reference().block_name, "DYN");
  EXPECT_EQ(drawing.handle_seed, 0x1000u);
}

TEST(DynActions, ScaleFactorLimits) {
  struct Case {
    double stored_length;
    const char* error;  // null: accepted
  };
  const Case cases[] = {{1e-9, nullptr},
                        {1e9, nullptr},
                        {1e9 * 1.0000001, "S would scale objects more than 1000000000 times."},
                        {1e-10, "S would scale objects to nothing."}};
  for (const Case& c : cases) {
    DynEvalContext context;
    DynParameter p;
    p.kind = DynParameterKind::Linear;
    p.id = 1;
    p.second = {1, 0, 0};
    context.graph.parameters.push_back(p);
    context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {c.stored_length, 0, 0}}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction action;
    action.name = "S";
    action.kind = DynActionKind::Scale;
    action.connections = {{1, "Scale"}};
    action.selection = {Handle{5}};
    Result<void> done = apply_scale_stretch_action(context, action);
    if (c.error == nullptr) {
      EXPECT_TRUE(done.ok()) << c.stored_length;
      EXPECT_EQ(context.pending[Handle{5}].size(), 1u);
    } else {
      ASSERT_FALSE(done.ok());
      EXPECT_EQ(done.error().message, c.error);
      EXPECT_TRUE(context.pending.empty());
    }
  }
}

TEST(DynActions, MoveSkipsParametersWithStoredValuesAndRepeats) {
  DynEvalContext context;
  DynParameter driver;
  driver.kind = DynParameterKind::Linear;
  driver.id = 1;
  driver.handle = Handle{0x20};
  driver.second = {10, 0, 0};
  DynParameter carried;
  carried.kind = DynParameterKind::Point;
  carried.id = 2;
  carried.handle = Handle{0x22};
  carried.location = {3, 3, 1};
  context.graph.parameters = {driver, carried};
  context.parameter_handles = {{Handle{0x20}, 1}, {Handle{0x22}, 2}};
  context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {12, 1, 0}}};
  context.evaluated_values = context.stored_values;
  DynAction move;
  move.kind = DynActionKind::Move;
  move.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
  move.selection = {Handle{0x22}, Handle{0x22}, Handle{0x20}};
  ASSERT_TRUE(apply_scale_stretch_action(context, move).ok());
  EXPECT_EQ(context.evaluated_values.at(2), (RV{RV::Point{{5, 4, 1}}}));
  EXPECT_EQ(context.evaluated_values.at(1), (RV{RV::Points{{0, 0, 0}, {12, 1, 0}}}));
}

// A polar stretch turned a quarter and lengthened by 2: the polar node runs
// (0, 0)-(10, 0) in the definition and (0, 0)-(0, 12) stored, so R turns by
// 90 degrees about (0, 0) and v = (0, 12) - R(10, 0) = (0, 2). Every point of
// a selected parameter is turned; those whose definition point lies in the
// frame also move by v. Point pairs and flip values test their own base and
// end points; a flip keeps its state.
TEST(DynActions, PolarStretchTurnsParametersAndMovesThoseInTheFrame) {
  DynEvalContext context;
  DynParameter polar;
  polar.kind = DynParameterKind::Polar;
  polar.id = 1;
  polar.second = {10, 0, 0};
  context.graph.parameters.push_back(polar);
  const auto carried = [&](DynParameterKind kind, std::int32_t id, Point3 first, Point3 second) {
    DynParameter p;
    p.kind = kind;
    p.id = id;
    p.handle = Handle{static_cast<std::uint64_t>(0x20 + id)};
    p.location = first;
    p.first = first;
    p.second = second;
    context.graph.parameters.push_back(p);
    context.parameter_handles[p.handle] = id;
  };
  carried(DynParameterKind::Point, 2, {3, 0, 1}, {});
  carried(DynParameterKind::Point, 3, {8, 0, 0}, {});
  carried(DynParameterKind::Linear, 4, {1, 1, 0}, {8, 8, 0});
  carried(DynParameterKind::Flip, 5, {2, 2, 0}, {9, 0, 0});
  context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {0, 12, 0}}};
  DynAction stretch;
  stretch.kind = DynActionKind::PolarStretch;
  stretch.connections = {{1, "UpdatedDistance"}};
  stretch.frame = {{-1, -1}, {5, 5}};
  stretch.selection = {Handle{0x22}, Handle{0x23}, Handle{0x24}, Handle{0x25}};
  ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
  const auto near = [](const Point3& got, const Point3& expected) {
    return std::fabs(got.x - expected.x) < 1e-12 && std::fabs(got.y - expected.y) < 1e-12 && got.z == expected.z;
  };
  const auto* inside = std::get_if<RV::Point>(&context.evaluated_values.at(2).value);
  ASSERT_NE(inside, nullptr);
  EXPECT_TRUE(near(inside->point, {0, 5, 1})) << inside->point.x << ", " << inside->point.y;
  const auto* outside = std::get_if<RV::Point>(&context.evaluated_values.at(3).value);
  ASSERT_NE(outside, nullptr);
  EXPECT_TRUE(near(outside->point, {0, 8, 0})) << outside->point.x << ", " << outside->point.y;
  const auto* pair = std::get_if<RV::Points>(&context.evaluated_values.at(4).value);
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(near(pair->first, {-1, 3, 0})) << pair->first.x << ", " << pair->first.y;
  EXPECT_TRUE(near(pair->second, {-8, 8, 0})) << pair->second.x << ", " << pair->second.y;
  const auto* flip = std::get_if<RV::FlipPoints>(&context.evaluated_values.at(5).value);
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->state, 0);
  EXPECT_TRUE(near(flip->first, {-2, 4, 0})) << flip->first.x << ", " << flip->first.y;
  EXPECT_TRUE(near(flip->second, {0, 9, 0})) << flip->second.x << ", " << flip->second.y;
}

// A polar stretch turns about the polar node's base point and moves by what
// is left of the stored end after the turn, turned on by the angle offset:
// from (2, 1)-(12, 1) to (2, 1)-(2, 11) it is a quarter turn about (2, 1) and
// no move; from (0, 0)-(10, 0) to (0, 0)-(12, 0) with an offset of a quarter
// turn it is no turn and a move of (2, 0) turned to (0, 2).
TEST(DynActions, PolarStretchTurnsAboutTheBaseAndOffsetsTheMove) {
  struct Case {
    Point3 defined_first, defined_second, stored_second;
    double angle_offset;
    Vec2 end_after_turn;  // where the turn takes the defined end
    Vec2 move;
  };
  const Case cases[] = {
      {{2, 1, 0}, {12, 1, 0}, {2, 11, 0}, 0.0, {2, 11}, {0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {12, 0, 0}, std::numbers::pi / 2, {10, 0}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle_offset);
    DynEvalContext context;
    DynParameter polar;
    polar.kind = DynParameterKind::Polar;
    polar.id = 1;
    polar.first = c.defined_first;
    polar.location = c.defined_first;
    polar.second = c.defined_second;
    context.graph.parameters.push_back(polar);
    context.stored_values[1] = RV{RV::Points{c.defined_first, c.stored_second}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction stretch;
    stretch.kind = DynActionKind::PolarStretch;
    stretch.connections = {{1, "UpdatedDistance"}};
    stretch.angle_offset = c.angle_offset;
    stretch.selection = {Handle{5}};
    ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
    ASSERT_EQ(context.pending[Handle{5}].size(), 2u);
    const auto* turn = std::get_if<geom::Affine2>(&context.pending[Handle{5}][0].change);
    ASSERT_NE(turn, nullptr);
    const Vec2 base = turn->apply_point({c.defined_first.x, c.defined_first.y});
    EXPECT_NEAR(base.x, c.defined_first.x, 1e-9);
    EXPECT_NEAR(base.y, c.defined_first.y, 1e-9);
    const Vec2 end = turn->apply_point({c.defined_second.x, c.defined_second.y});
    EXPECT_NEAR(end.x, c.end_after_turn.x, 1e-9);
    EXPECT_NEAR(end.y, c.end_after_turn.y, 1e-9);
    const auto* move = std::get_if<PendingTransform::Move>(&context.pending[Handle{5}][1].change);
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->dx, c.move.x, 1e-9);
    EXPECT_NEAR(move->dy, c.move.y, 1e-9);
  }
}

// The moves of a polar stretch take an entity's entry as its point list,
// except for arcs and wipeouts, which always move whole.
TEST(DynActions, PolarStretchMovesArcsAndWipeoutsWhole) {
  DynEvalContext context;
  DynParameter polar;
  polar.kind = DynParameterKind::Polar;
  polar.id = 1;
  polar.second = {10, 0, 0};
  context.graph.parameters.push_back(polar);
  context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {12, 0, 0}}};
  auto block = std::make_shared<Block>();
  block->store.insert(Entity{Line{{0, 0, 0}, {1, 0, 0}}, {}, Handle{5}});
  block->store.insert(Entity{Arc{}, {}, Handle{6}});
  block->store.insert(Entity{Wipeout{}, {}, Handle{7}});
  context.block = block;
  DynAction stretch;
  stretch.kind = DynActionKind::PolarStretch;
  stretch.connections = {{1, "UpdatedDistance"}};
  stretch.selection = {Handle{5}, Handle{6}, Handle{7}};
  for (const Handle h : stretch.selection) {
    context.entity_keys[h] = h;
    stretch.entries.push_back(DynStretchEntry{h, {1}});
  }
  ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
  const struct {
    std::uint64_t handle;
    std::optional<std::vector<std::int32_t>> points;
  } cases[] = {{5, std::vector<std::int32_t>{1}}, {6, std::nullopt}, {7, std::nullopt}};
  for (const auto& c : cases) {
    const auto& list = context.pending[Handle{c.handle}];
    ASSERT_EQ(list.size(), 2u) << c.handle;
    const auto* move = std::get_if<PendingTransform::Move>(&list[1].change);
    ASSERT_NE(move, nullptr) << c.handle;
    EXPECT_EQ(move->points, c.points) << c.handle;
  }
}

// A linear parameter (id 1, its second point at (10, 0)) that drives actions,
// and a point parameter (id 2, handle 22, at (3, 1)) that they carry along;
// `more` follow them in the graph.
DynEvalContext driven_point_context(std::vector<DynParameter> more = {}) {
  DynEvalContext context;
  DynParameter driver;
  driver.kind = DynParameterKind::Linear;
  driver.id = 1;
  driver.second = {10, 0, 0};
  DynParameter carried;
  carried.kind = DynParameterKind::Point;
  carried.id = 2;
  carried.handle = Handle{0x22};
  carried.location = {3, 1, 0};
  context.graph.parameters = {driver, carried};
  for (DynParameter& p : more) context.graph.parameters.push_back(std::move(p));
  context.parameter_handles[Handle{0x22}] = 2;
  return context;
}

// The stretch frame picks the points of flat polylines and arcs only: a
// polyline or an arc whose extrusion leans out of the XY plane takes its
// entry's list (the polyline) or moves whole (the arc), while a flat polyline
// takes the vertices inside the frame.
TEST(DynActions, StretchFrameSkipsPolylinesAndArcsOutOfPlane) {
  DynEvalContext context = driven_point_context();
  context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {15, 0, 0}}};  // displacement (5, 0)
  auto block = std::make_shared<Block>();
  LwPolyline poly;
  poly.vertices = {{0, 0}, {10, 0}, {10, 10}};
  Entity flat{poly, {}, Handle{5}};
  Entity leaning{poly, {}, Handle{6}};
  leaning.common.set_extrusion({0.6, 0, 0.8});
  Arc arc;
  arc.radius = 10;
  arc.end_angle = std::numbers::pi / 2;
  Entity leaning_arc{arc, {}, Handle{7}};
  leaning_arc.common.set_extrusion({0, 0.6, 0.8});
  block->store.insert(flat);
  block->store.insert(leaning);
  block->store.insert(leaning_arc);
  context.block = block;
  DynAction stretch;
  stretch.kind = DynActionKind::Stretch;
  stretch.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
  stretch.frame = {{9, -1}, {11, 11}};
  stretch.selection = {Handle{5}, Handle{6}, Handle{7}};
  for (const Handle h : stretch.selection) {
    context.entity_keys[h] = h;
    stretch.entries.push_back(DynStretchEntry{h, {0}});
  }
  ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
  const struct {
    std::uint64_t handle;
    std::optional<std::vector<std::int32_t>> points;
  } cases[] = {{5, std::vector<std::int32_t>{1, 2}}, {6, std::vector<std::int32_t>{0}}, {7, std::nullopt}};
  for (const auto& c : cases) {
    const auto& list = context.pending[Handle{c.handle}];
    ASSERT_EQ(list.size(), 1u) << c.handle;
    const auto* move = std::get_if<PendingTransform::Move>(&list[0].change);
    ASSERT_NE(move, nullptr) << c.handle;
    EXPECT_EQ(move->dx, 5.0) << c.handle;
    EXPECT_EQ(move->points, c.points) << c.handle;
  }
}

// A stretch frame tests a carried parameter's definition point, not where an
// earlier action left it: the point defined at (3, 1) inside the frame but
// already at (20, 1) moves on by (5, 0); the one defined at (10, 10) outside
// but already at (3, 3) stays.
TEST(DynActions, StretchFrameTestsTheDefinitionPoint) {
  DynParameter outside;
  outside.kind = DynParameterKind::Point;
  outside.id = 3;
  outside.handle = Handle{0x23};
  outside.location = {10, 10, 0};
  DynEvalContext context = driven_point_context({outside});
  context.parameter_handles[Handle{0x23}] = 3;
  context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {15, 0, 0}}};  // displacement (5, 0)
  context.evaluated_values[2] = RV{RV::Point{{20, 1, 0}}};
  context.evaluated_values[3] = RV{RV::Point{{3, 3, 0}}};
  DynAction stretch;
  stretch.kind = DynActionKind::Stretch;
  stretch.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
  stretch.frame = {{0, 0}, {5, 5}};
  stretch.selection = {Handle{0x22}, Handle{0x23}};
  ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
  EXPECT_EQ(context.evaluated_values.at(2), (RV{RV::Point{{25, 1, 0}}}));
  EXPECT_EQ(context.evaluated_values.at(3), (RV{RV::Point{{3, 3, 0}}}));
}

// A scale with a dependent base point scales about the first connection's
// base point plus the offset: (1, 1) + (1, 0); otherwise about the action's
// own base point.
TEST(DynActions, DependentScaleBasePointFollowsTheConnection) {
  for (const bool dependent : {true, false}) {
    SCOPED_TRACE(dependent);
    DynEvalContext context = driven_point_context();
    context.stored_values[1] = RV{RV::Points{{1, 1, 0}, {21, 1, 0}}};  // twice the length
    DynAction scale;
    scale.kind = DynActionKind::Scale;
    scale.connections = {{1, "Scale"}};
    scale.base_point = DynActionBasePoint{{1, 0, 0}, dependent, {-1, 0, 0}};
    scale.selection = {Handle{0x22}};
    ASSERT_TRUE(apply_scale_stretch_action(context, scale).ok());
    EXPECT_EQ(context.evaluated_values.at(2), (RV{RV::Point{dependent ? Point3{4, 1, 0} : Point3{7, 2, 0}}}));
  }
  // The base point follows the action's first connection even when another
  // one drives the scale; without a stored value its definition value counts.
  DynParameter unstored;
  unstored.kind = DynParameterKind::Linear;
  unstored.id = 3;
  unstored.first = {5, 2, 0};
  unstored.second = {6, 2, 0};
  DynEvalContext context = driven_point_context({unstored});
  context.stored_values[1] = RV{RV::Points{{1, 1, 0}, {21, 1, 0}}};  // twice the length
  DynAction scale;
  scale.kind = DynActionKind::Scale;
  scale.connections = {{3, "UpdatedX"}, {1, "Scale"}};
  scale.base_point = DynActionBasePoint{{1, 0, 0}, true, {-1, 0, 0}};
  scale.selection = {Handle{0x22}};
  ASSERT_TRUE(apply_scale_stretch_action(context, scale).ok());
  EXPECT_EQ(context.evaluated_values.at(2), (RV{RV::Point{Point3{0, 0, 0}}}));  // twice as far from (6, 2)

  // The offset counts along both axes, and a factor only a little off 1 still scales.
  struct Case {
    RV stored;
    DynActionBasePoint base;
    Point3 expected;
  };
  const Case cases[] = {
      {RV{RV::Points{{1, 1, 0}, {21, 1, 0}}}, {{0, 1, 0}, true, {0, 0, 0}}, {5, 0, 0}},  // twice as far from (1, 2)
      {RV{RV::Points{{0, 0, 0}, {10.001, 0, 0}}}, {{0, 0, 0}, false, {0, 0, 0}}, {3.0003, 1.0001, 0}},
  };
  for (const Case& c : cases) {
    DynEvalContext one = driven_point_context();
    one.stored_values[1] = c.stored;
    DynAction by_case = scale;
    by_case.connections = {{1, "Scale"}};
    by_case.base_point = c.base;
    ASSERT_TRUE(apply_scale_stretch_action(one, by_case).ok());
    const Point3 p = std::get<RV::Point>(one.evaluated_values.at(2).value).point;
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_NEAR(p.y, c.expected.y, 1e-12);
  }
}

// A rotation that turns the stored vector clockwise from the definition's is
// applied too, about the action's base point or, when dependent, about the
// stored base point plus the offset; a handle listed twice turns once and a
// parameter with its own stored value is left alone.
TEST(DynActions, RotateTurnsClockwiseAboutItsBasePoint) {
  struct Case {
    bool dependent;
    RV stored;
    Point3 expected;
  };
  const Case cases[] = {
      {false, RV{RV::Points{{0, 0, 0}, {1, 0, 0}}}, {0, -2, 0}},  // a quarter turn clockwise about (0, 0)
      {true, RV{RV::Points{{1, 1, 0}, {2, 1, 0}}}, {1, 1, 0}},    // about (1, 1) + (1, 0)
      // A small turn, 0.005 radians counter-clockwise about (0, 0), still turns.
      {false, RV{RV::Points{{0, 0, 0}, {-std::sin(0.005), std::cos(0.005), 0}}},
       {2 * std::cos(0.005), 2 * std::sin(0.005), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dependent);
    DynEvalContext context;
    DynParameter driver;
    driver.kind = DynParameterKind::Rotation;
    driver.id = 1;
    driver.second = {0, 1, 0};  // the definition points along +y
    DynParameter carried;
    carried.kind = DynParameterKind::Point;
    carried.id = 2;
    carried.handle = Handle{0x22};
    carried.location = {2, 0, 0};
    DynParameter own;
    own.kind = DynParameterKind::Point;
    own.id = 3;
    own.handle = Handle{0x23};
    own.location = {5, 5, 0};
    context.graph.parameters = {driver, carried, own};
    context.parameter_handles[Handle{0x22}] = 2;
    context.parameter_handles[Handle{0x23}] = 3;
    context.stored_values[1] = c.stored;
    context.stored_values[3] = RV{RV::Point{{5, 5, 0}}};
    DynAction rotate;
    rotate.kind = DynActionKind::Rotate;
    rotate.connections = {{1, "AngleDelta"}};
    rotate.base_point = DynActionBasePoint{{1, 0, 0}, c.dependent, {0, 0, 0}};  // offset (1, 0), base point (0, 0)
    rotate.selection = {Handle{0x22}, Handle{0x23}, Handle{0x22}};
    ASSERT_TRUE(apply_scale_stretch_action(context, rotate).ok());
    ASSERT_EQ(context.evaluated_values.count(2), 1u);
    const Point3 p = std::get<RV::Point>(context.evaluated_values.at(2).value).point;
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_NEAR(p.y, c.expected.y, 1e-12);
    EXPECT_EQ(context.evaluated_values.count(3), 0u);
  }
}

// A move turns its displacement counter-clockwise by the angle offset and
// scales it by the multiplier; a multiplier of 0 means 1 with no offset.
TEST(DynActions, MoveTurnsItsDisplacementByTheAngleOffset) {
  struct Case {
    double multiplier;
    double offset;
    Point3 expected;
  };
  const double quarter = std::numbers::pi / 2;
  const Case cases[] = {
      {1, quarter, {3, 3, 0}},  // (2, 0) turned to (0, 2)
      {0, quarter, {5, 1, 0}},  // no multiplier: (2, 0) as it is
      {1.5, 0, {6, 1, 0}},
      {-1, quarter, {3, -1, 0}},  // only 0 is replaced: a negative multiplier turns and reverses
      {-0.5, 0, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    DynEvalContext context = driven_point_context();
    context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {12, 0, 0}}};  // the end moved by (2, 0)
    DynAction move;
    move.kind = DynActionKind::Move;
    move.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
    move.multiplier = c.multiplier;
    move.angle_offset = c.offset;
    move.selection = {Handle{0x22}};
    ASSERT_TRUE(apply_scale_stretch_action(context, move).ok());
    ASSERT_EQ(context.evaluated_values.count(2), 1u);
    const Point3 p = std::get<RV::Point>(context.evaluated_values.at(2).value).point;
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_NEAR(p.y, c.expected.y, 1e-12);
  }
}

TEST(DynActions, PointInFrame) {
  const std::vector<Vec2> box = {{0, 0}, {2, 1}};
  EXPECT_TRUE(point_in_frame(box, 2, 1));
  EXPECT_TRUE(point_in_frame(box, 0, 0.5));  // on the lower x edge
  EXPECT_FALSE(point_in_frame(box, 2 + 1e-15 * 4, 1));
  EXPECT_TRUE(point_in_frame(std::vector<Vec2>{{5, 5}}, -100, 100));
  const std::vector<Vec2> triangle = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(point_in_frame(triangle, 1, 1));
  EXPECT_FALSE(point_in_frame(triangle, 6, 6));
  EXPECT_TRUE(point_in_frame(triangle, 5, 5));          // on the edge
  EXPECT_TRUE(point_in_frame(triangle, 5, -1e-12));     // within |edge| x 1e-9
  const std::vector<Vec2> ends = {{1, 0}, {9, 0}};
  EXPECT_EQ(frame_point_indices(std::vector<Vec2>{{5, -1}, {10, 1}}, ends), std::vector<std::int32_t>{1});
}

TEST(DynActions, MirroredTextStaysReadable) {
  Text text;
  text.insertion = {1, 0, 2};
  const geom::Affine2 vertical = geom::Affine2::mirror_about_line({0, 0}, {0, 1});
  apply_action_transform(text, vertical);
  EXPECT_EQ(text.rotation, 0.0);
  EXPECT_EQ(text.horizontal_alignment, 2);
  ASSERT_TRUE(text.alignment_point.has_value());
  EXPECT_EQ(text.insertion, (Point3{-1, 0, 2}));
  EXPECT_EQ(*text.alignment_point, (Point3{-1, 0, 2}));

  Text baseline;
  apply_action_transform(baseline, geom::Affine2::mirror_about_line({0, 0}, {1, 0}));
  EXPECT_EQ(baseline.rotation, 0.0);
  EXPECT_EQ(baseline.vertical_alignment, 3);

  // Right-justified on the baseline, reversed: left-justified at the mirrored
  // alignment point, which is then no longer kept.
  Text right;
  right.horizontal_alignment = 2;
  right.insertion = {3, 0, 0};
  right.alignment_point = Point3{5, 0, 0};
  apply_action_transform(right, vertical);
  EXPECT_EQ(right.horizontal_alignment, 0);
  EXPECT_EQ(right.insertion, (Point3{-5, 0, 0}));
  EXPECT_FALSE(right.alignment_point.has_value());

  // Aligned and fit text, reversed: its two points exchange places.
  for (const std::uint8_t h : {std::uint8_t{3}, std::uint8_t{5}}) {
    SCOPED_TRACE(static_cast<int>(h));
    Text aligned;
    aligned.horizontal_alignment = h;
    aligned.insertion = {1, 0, 0};
    aligned.alignment_point = Point3{4, 0, 0};
    apply_action_transform(aligned, vertical);
    EXPECT_EQ(aligned.horizontal_alignment, h);
    EXPECT_EQ(aligned.rotation, 0.0);
    EXPECT_EQ(aligned.insertion, (Point3{-4, 0, 0}));
    EXPECT_EQ(aligned.alignment_point, (Point3{-1, 0, 0}));
  }

  // A mirror about y = x turns the reading direction (1, 0) into (0, 1), at
  // right angles to it: that keeps the reading direction, so the text turns
  // to 90 degrees, stays left-justified and goes from baseline to top, at the
  // mirrored insertion point.
  Text diagonal;
  diagonal.insertion = {1, 0, 0};
  apply_action_transform(diagonal, geom::Affine2{0, 1, 1, 0, 0, 0});
  EXPECT_NEAR(diagonal.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(diagonal.horizontal_alignment, 0);
  EXPECT_EQ(diagonal.vertical_alignment, 3);
  EXPECT_EQ(diagonal.insertion, (Point3{0, 1, 0}));
  EXPECT_EQ(diagonal.alignment_point, (Point3{0, 1, 0}));

  // A mirror that shrinks the reading direction to almost nothing keeps the
  // transformed fields as they are.
  Text tiny;
  tiny.insertion = {1, 0, 0};
  apply_action_transform(tiny, geom::Affine2{-1e-13, 0, 0, 1e-13, 0, 0});
  EXPECT_EQ(tiny.horizontal_alignment, 0);
  EXPECT_FALSE(tiny.alignment_point.has_value());
  EXPECT_EQ(tiny.insertion, (Point3{-1e-13, 0, 0}));
}

// A stretched arc's inside end is counted from the arc as the earlier
// transforms left it: an odd number of mirrors (unless the definition was
// already flipped) exchanges start and end; a tilted extrusion moves it whole.
TEST(DynActions, StretchedArcEndsFollowEarlierMirrors) {
  struct Case {
    int mirrors;
    bool flipped_in_definition;
    bool tilted;
    std::optional<std::vector<std::int32_t>> points;
  };
  const Case cases[] = {
      {0, false, false, std::vector<std::int32_t>{0}}, {1, false, false, std::vector<std::int32_t>{1}},
      {2, false, false, std::vector<std::int32_t>{0}}, {1, true, false, std::vector<std::int32_t>{0}},
      {0, true, false, std::vector<std::int32_t>{1}},  {0, false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    DynEvalContext context;
    DynParameter p;
    p.kind = DynParameterKind::Linear;
    p.id = 1;
    p.second = {10, 0, 0};
    context.graph.parameters.push_back(p);
    context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {15, 0, 0}}};
    Arc arc;
    arc.radius = 10;
    arc.start_angle = 0;
    arc.end_angle = std::numbers::pi / 2;
    Entity entity{arc, {}, Handle{0x100}};
    if (c.tilted) entity.common.set_extrusion({0.6, 0, 0.8});
    auto block = std::make_shared<Block>();
    block->store.insert(entity);
    context.block = block;
    context.entity_keys[Handle{0x100}] = Handle{0x200};
    if (c.flipped_in_definition) context.flipped_in_definition.insert(Handle{0x100});
    std::vector<PendingTransform> earlier;
    for (int i = 0; i < c.mirrors; ++i)
      earlier.push_back(PendingTransform::affine(geom::Affine2::mirror_about_line({0, 0}, {0, 1})));
    if (c.mirrors > 0) context.pending[Handle{0x200}] = earlier;
    DynAction stretch;
    stretch.kind = DynActionKind::Stretch;
    stretch.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
    stretch.frame = {{8, -1}, {12, 1}};  // holds the start point (10, 0) only
    stretch.selection = {Handle{0x100}};
    ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
    earlier.push_back(PendingTransform::move(5, 0, c.points));
    EXPECT_EQ(context.pending[Handle{0x200}], earlier) << c.mirrors << " " << c.flipped_in_definition << " " << c.tilted;
  }
}

// The array parameter's base point moved since the definition: every selected
// entity follows it, while a selected parameter object is no entity and is left out.
TEST(DynArrays, SelectedEntitiesFollowTheMovedBasePoint) {
  DynEvalContext context;
  DynParameter p;
  p.kind = DynParameterKind::Linear;
  p.id = 1;
  p.handle = Handle{0x20};
  p.second = {10, 0, 0};
  context.graph.parameters.push_back(p);
  context.evaluated_values[1] = RV{RV::Points{{1, 0, 0}, {11, 0, 0}}};
  context.parameter_handles[Handle{0x20}] = 1;
  context.entity_keys[Handle{0x20}] = Handle{0x20};
  context.entity_keys[Handle{5}] = Handle{5};
  DynAction array;
  array.kind = DynActionKind::Array;
  array.connections = {{1, ""}};
  array.selection = {Handle{0x20}, Handle{5}};
  array.column_spacing = 5;
  context.graph.actions.push_back(array);
  auto offsets = apply_array_actions(context);
  ASSERT_TRUE(offsets.ok());
  EXPECT_EQ(offsets->size(), 1u);
  EXPECT_EQ(offsets->at(Handle{5}), (std::vector<Vec2>{{5, 0}}));
  EXPECT_EQ(context.pending[Handle{5}], (std::vector<PendingTransform>{PendingTransform::move(1, 0)}));
  EXPECT_EQ(context.pending.count(Handle{0x20}), 0u);
}

TEST(DynValues, RepresentationTag) {
  EXPECT_EQ(block_representation_etag(Groups{{"acdbblockrepetag", 1001}, {"x", 1000}, {" 42 ", 1071}}), 42);
  EXPECT_EQ(block_representation_etag(Groups{{"AcDbBlockRepETag", 1001}, {"B", 1001}, {"42", 1071}}), std::nullopt);
  EXPECT_EQ(block_representation_etag(Groups{{"AcDbBlockRepETag", 1001}, {"+", 1071}}), std::nullopt);
  EXPECT_EQ(block_representation_etag(Groups{{"AcDbBlockRepETag", 1001}, {"99999999999999999999", 1071}}),
            std::nullopt);
  struct Case {
    Groups groups;
    std::optional<std::int64_t> tag;
  };
  const Case cases[] = {
      {{{"AcDbBlockRepETag", 1001}, {"+7", 1071}}, 7},
      {{{"AcDbBlockRepETag", 1001}, {" -3 ", 1071}}, -3},
      {{{"AcDbBlockRepETag", 1001}, {"-9223372036854775808", 1071}}, std::numeric_limits<std::int64_t>::min()},
      {{{"AcDbBlockRepETag", 1001}, {"1 2", 1071}}, std::nullopt},
      {{{"AcDbBlockRepETag", 1001}, {"", 1071}}, std::nullopt},
      {{{"AcDbBlockRepETag", 1001}, {"0x10", 1071}}, std::nullopt},
      {{{"AcDbBlockRepETag", 1001}, {"5", 1070}}, std::nullopt},
      // Only an application name of exactly 16 bytes; a longer one is another application.
      {{{"AcDbBlockRepETagX", 1001}, {"5", 1071}, {"ACDBBLOCKREPETAG", 1001}, {"6", 1071}}, 6},
      {{{"x", 1000}, {"5", 1071}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(block_representation_etag(c.groups), c.tag) << c.groups.size();
}

// Stretch frames outside 2 to 1000 points still decide which parameter points
// move, but entities then fall back: lines and other kinds to their entry's
// indexes, arcs and wipeouts to a whole move (their entries are not consulted).
TEST(DynActions, StretchFramesOutsideTheUsableRangeFallBack) {
  std::vector<Vec2> big = {{0, 0}, {4, 0}, {4, 4}};
  big.resize(1001, Vec2{0, 4});  // a square with its last corner repeated
  struct Case {
    std::vector<Vec2> frame;
    Point3 far_point;  // where the parameter point at (10, 10) ends up
  };
  const Case cases[] = {{big, {10, 10, 0}}, {{{7, 7}}, {15, 10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.size());
    DynEvalContext context;
    DynParameter driver;
    driver.kind = DynParameterKind::Linear;
    driver.id = 1;
    driver.second = {10, 0, 0};
    context.graph.parameters.push_back(driver);
    for (const auto& [id, handle, at] : {std::tuple{2, 0x22u, Point3{3, 3, 0}}, std::tuple{3, 0x23u, Point3{10, 10, 0}}}) {
      DynParameter carried;
      carried.kind = DynParameterKind::Point;
      carried.id = id;
      carried.handle = Handle{handle};
      carried.location = at;
      context.graph.parameters.push_back(carried);
      context.parameter_handles[Handle{handle}] = id;
    }
    context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {15, 0, 0}}};
    auto block = std::make_shared<Block>();
    Arc arc;
    arc.radius = 1;
    Wipeout wipeout;
    wipeout.outline = {{1, 1}, {2, 1}, {2, 2}};
    block->store.insert(Entity{Line{{1, 1, 0}, {2, 2, 0}}, {}, Handle{0x100}});
    block->store.insert(Entity{Line{{1, 1, 0}, {2, 2, 0}}, {}, Handle{0x101}});
    block->store.insert(Entity{wipeout, {}, Handle{0x102}});
    block->store.insert(Entity{arc, {}, Handle{0x103}});
    block->store.insert(Entity{Circle{}, {}, Handle{0x104}});
    context.block = block;
    for (std::uint64_t h = 0x100; h <= 0x104; ++h) context.entity_keys[Handle{h}] = Handle{h};
    DynAction stretch;
    stretch.kind = DynActionKind::Stretch;
    stretch.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
    stretch.frame = c.frame;
    stretch.entries = {{Handle{0x100}, {1}}, {Handle{0x102}, {0}}, {Handle{0x103}, {0}}, {Handle{0x104}, {}}};
    stretch.selection = {Handle{0x22}, Handle{0x23}, Handle{0x100}, Handle{0x101},
                         Handle{0x102}, Handle{0x103}, Handle{0x104}};
    ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
    EXPECT_EQ(context.evaluated_values.at(2), (RV{RV::Point{{8, 3, 0}}}));
    EXPECT_EQ(context.evaluated_values.at(3), (RV{RV::Point{c.far_point}}));
    using Points = std::optional<std::vector<std::int32_t>>;
    const std::pair<std::uint64_t, Points> expected[] = {
        {0x100, std::vector<std::int32_t>{1}}, {0x101, std::nullopt}, {0x102, std::nullopt},
        {0x103, std::nullopt}, {0x104, std::vector<std::int32_t>{}}};
    for (const auto& [h, points] : expected) {
      EXPECT_EQ(context.pending[Handle{h}], std::vector<PendingTransform>{PendingTransform::move(5, 0, points)}) << h;
    }
  }
}

// Stretch point lists of the remaining cases: a polyline under a frame that
// cannot be used takes its entry's indexes; an arc whose two ends both lie
// outside a usable frame moves whole.
TEST(DynActions, StretchedPolylineEntriesAndArcsOutsideTheFrame) {
  for (const bool usable : {false, true}) {
    SCOPED_TRACE(usable);
    DynEvalContext context;
    DynParameter driver;
    driver.kind = DynParameterKind::Linear;
    driver.id = 1;
    driver.second = {10, 0, 0};
    context.graph.parameters.push_back(driver);
    context.stored_values[1] = RV{RV::Points{{0, 0, 0}, {15, 0, 0}}};
    auto block = std::make_shared<Block>();
    LwPolyline polyline;
    polyline.vertices = {{0, 0}, {1, 0}, {1, 1}};
    Arc arc;
    arc.center = {20, 20, 0};
    arc.radius = 1;
    arc.end_angle = 1.0;
    block->store.insert(Entity{polyline, {}, Handle{0x100}});
    block->store.insert(Entity{arc, {}, Handle{0x101}});
    context.block = block;
    for (std::uint64_t h = 0x100; h <= 0x101; ++h) context.entity_keys[Handle{h}] = Handle{h};
    DynAction stretch;
    stretch.kind = DynActionKind::Stretch;
    stretch.connections = {{1, "UpdatedX"}, {1, "UpdatedY"}};
    stretch.frame = usable ? std::vector<Vec2>{{-1, -1}, {5, 5}} : std::vector<Vec2>{{7, 7}};
    stretch.entries = {{Handle{0x100}, {2}}, {Handle{0x101}, {0}}};
    stretch.selection = {Handle{0x100}, Handle{0x101}};
    ASSERT_TRUE(apply_scale_stretch_action(context, stretch).ok());
    using Points = std::optional<std::vector<std::int32_t>>;
    const Points polyline_points = usable ? Points{std::vector<std::int32_t>{0, 1, 2}} : Points{std::vector<std::int32_t>{2}};
    EXPECT_EQ(context.pending[Handle{0x100}], std::vector<PendingTransform>{PendingTransform::move(5, 0, polyline_points)});
    EXPECT_EQ(context.pending[Handle{0x101}], std::vector<PendingTransform>{PendingTransform::move(5, 0, std::nullopt)});
  }
}

// Actions that find nothing to do record nothing; a scale connection named in
// any letter case scales uniformly.
TEST(DynActions, ScaleRotateAndFlipConnectionsAndNoChangeCases) {
  struct Case {
    DynParameterKind kind;
    DynActionKind action;
    const char* connection;
    RV stored;
    std::optional<geom::Affine2> recorded;
  };
  const Case cases[] = {
      {DynParameterKind::Linear, DynActionKind::Scale, "yScale", RV{RV::Points{{0, 0, 0}, {20, 0, 0}}},
       geom::Affine2{2, 0, 0, 2, 0, 0}},
      {DynParameterKind::Linear, DynActionKind::Scale, "Distance", RV{RV::Points{{0, 0, 0}, {20, 0, 0}}},
       std::nullopt},
      {DynParameterKind::Linear, DynActionKind::Scale, "scale", RV{RV::Points{{0, 0, 0}, {10, 1e-13, 0}}},
       std::nullopt},
      {DynParameterKind::Rotation, DynActionKind::Rotate, "ANGLEdelta", RV{RV::Points{{5, 5, 0}, {6, 5, 0}}},
       std::nullopt},
      {DynParameterKind::Rotation, DynActionKind::Rotate, "ANGLEdelta", RV{RV::Points{{0, 0, 0}, {0, 10, 0}}},
       geom::Affine2::rotation_about_point({0, 0}, std::numbers::pi / 2)},
      {DynParameterKind::Flip, DynActionKind::Flip, "UpdatedFlip", RV{RV::FlipPoints{0, {0, 0, 0}, {0, 10, 0}}},
       std::nullopt},
      {DynParameterKind::Flip, DynActionKind::Flip, "UpdatedFlip", RV{RV::FlipPoints{1, {1, 1, 0}, {1, 1, 0}}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection);
    DynEvalContext context;
    DynParameter p;
    p.kind = c.kind;
    p.id = 1;
    p.second = {10, 0, 0};
    context.graph.parameters.push_back(p);
    context.stored_values[1] = c.stored;
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction action;
    action.name = "A";
    action.kind = c.action;
    action.connections = {{1, c.connection}};
    action.base_point = DynActionBasePoint{};
    action.selection = {Handle{5}};
    ASSERT_TRUE(apply_scale_stretch_action(context, action).ok());
    if (!c.recorded) {
      EXPECT_TRUE(context.pending.empty());
      continue;
    }
    ASSERT_EQ(context.pending[Handle{5}].size(), 1u);
    const auto* m = std::get_if<geom::Affine2>(&context.pending[Handle{5}][0].change);
    ASSERT_NE(m, nullptr);
    for (const auto& [got, want] : {std::pair{m->a, c.recorded->a}, std::pair{m->b, c.recorded->b},
                                    std::pair{m->c, c.recorded->c}, std::pair{m->d, c.recorded->d},
                                    std::pair{m->tx, c.recorded->tx}, std::pair{m->ty, c.recorded->ty}}) {
      EXPECT_NEAR(got, want, 1e-12);
    }
  }
}

// A flip state is any byte: 0 is the unflipped state and every other value
// the flipped one, so a flip action mirrors only when the stored and the
// definition state differ in that sense. A selected parameter node keeps its
// state byte through the mirror.
TEST(DynActions, FlipStatesBeyondOne) {
  struct Case {
    std::uint8_t stored;
    std::optional<std::uint8_t> definition;  // none: the node's own value, state 0
    bool mirrors;
  };
  const Case cases[] = {
      {2, std::nullopt, true}, {1, std::nullopt, true}, {0, std::nullopt, false}, {2, 1, false},
      {1, 2, false},           {0, 2, true},            {255, 0, true},         {1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " over " + std::to_string(c.definition.value_or(0)));
    DynEvalContext context;
    DynParameter flip;
    flip.kind = DynParameterKind::Flip;
    flip.id = 1;
    flip.second = {0, 10, 0};
    context.graph.parameters.push_back(flip);
    DynParameter selected = flip;
    selected.id = 2;
    selected.handle = Handle{0x20};
    context.graph.parameters.push_back(selected);
    context.parameter_handles[Handle{0x20}] = 2;
    context.evaluated_values[2] = RV{RV::FlipPoints{7, {1, 0, 0}, {2, 0, 0}}};
    if (c.definition) context.definition_overrides[1] = RV{RV::FlipPoints{*c.definition, {0, 0, 0}, {0, 10, 0}}};
    context.stored_values[1] = RV{RV::FlipPoints{c.stored, {0, 0, 0}, {0, 10, 0}}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction action;
    action.kind = DynActionKind::Flip;
    action.connections = {{1, "UpdatedFlip"}};
    action.selection = {Handle{0x20}, Handle{5}};
    ASSERT_TRUE(apply_scale_stretch_action(context, action).ok());
    if (!c.mirrors) {
      EXPECT_TRUE(context.pending.empty());
      continue;
    }
    const geom::Affine2 m = geom::Affine2::mirror_about_line({0, 0}, {0, 10});
    EXPECT_EQ(context.pending[Handle{5}], std::vector<PendingTransform>{PendingTransform::affine(m)});
    const auto* moved = std::get_if<RV::FlipPoints>(&context.evaluated_values[2].value);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->state, 7);
    EXPECT_NEAR(moved->first.x, -1.0, 1e-12);
    EXPECT_NEAR(moved->second.x, -2.0, 1e-12);
  }
}

TEST(DynArrays, OffsetsAndLimits) {
  auto context_for = [](DynParameterKind kind, Point3 end, double columns, double rows) {
    DynEvalContext context;
    DynParameter p;
    p.kind = kind;
    p.id = 1;
    p.second = {1, 1, 0};
    context.graph.parameters.push_back(p);
    context.evaluated_values[1] = RV{RV::Points{{0, 0, 0}, end}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction array;
    array.kind = DynActionKind::Array;
    array.connections = {{1, ""}};
    array.selection = {Handle{5}};
    array.column_spacing = columns;
    array.row_spacing = rows;
    context.graph.actions.push_back(array);
    return context;
  };
  {
    DynEvalContext c = context_for(DynParameterKind::Linear, {10, 0, 0}, 2.5, 0);
    auto offsets = apply_array_actions(c);
    ASSERT_TRUE(offsets.ok());
    const std::vector<Vec2> expected = {{2.5, 0}, {5, 0}, {7.5, 0}};
    EXPECT_EQ(offsets->at(Handle{5}), expected);
  }
  {
    DynEvalContext c = context_for(DynParameterKind::XY, {-6, 4, 0}, 2, 2);
    auto offsets = apply_array_actions(c);
    ASSERT_TRUE(offsets.ok());
    const std::vector<Vec2> expected = {{-2, 0}, {-4, 0}, {0, 2}, {-2, 2}, {-4, 2}};
    EXPECT_EQ(offsets->at(Handle{5}), expected);
  }
  {
    // Rows counted along y with the row spacing, turned down by a negative y:
    // 4 / 2 = 2 columns, 6 / 3 = 2 rows.
    DynEvalContext c = context_for(DynParameterKind::XY, {4, -6, 0}, 2, 3);
    auto offsets = apply_array_actions(c);
    ASSERT_TRUE(offsets.ok());
    const std::vector<Vec2> expected = {{2, 0}, {0, -3}, {2, -3}};
    EXPECT_EQ(offsets->at(Handle{5}), expected);
  }
  for (double spacing : {0.0, -1.0, std::nan("")}) {
    DynEvalContext c = context_for(DynParameterKind::Linear, {10, 0, 0}, spacing, 0);
    auto offsets = apply_array_actions(c);
    ASSERT_TRUE(offsets.ok());
    EXPECT_TRUE(offsets->at(Handle{5}).empty());
  }
  {
    DynEvalContext c = context_for(DynParameterKind::Linear, {2.9999999995, 0, 0}, 1, 0);
    EXPECT_EQ(apply_array_actions(c)->at(Handle{5}).size(), 2u);
  }
  {
    DynEvalContext ok = context_for(DynParameterKind::Linear, {100000, 0, 0}, 1, 0);
    EXPECT_TRUE(apply_array_actions(ok).ok());
    DynEvalContext c = context_for(DynParameterKind::Linear, {100001, 0, 0}, 1, 0);
    auto offsets = apply_array_actions(c);
    ASSERT_FALSE(offsets.ok());
    EXPECT_EQ(offsets.error().message, "The array would make more than 100000 copies.");
  }
  {
    // Two arrays of 60,000 on different entities fail; on the same entity the second replaces the first.
    DynEvalContext c = context_for(DynParameterKind::Linear, {60000, 0, 0}, 1, 0);
    c.graph.actions.push_back(c.graph.actions.front());
    ASSERT_TRUE(apply_array_actions(c).ok());
    c.graph.actions.back().selection = {Handle{6}};
    c.entity_keys[Handle{6}] = Handle{6};
    auto offsets = apply_array_actions(c);
    ASSERT_FALSE(offsets.ok());
    EXPECT_EQ(offsets.error().message, "The arrays would make more than 100000 copies.");
  }
  // Two arrays on different entities: n copies along a length n + 1, and a
  // total of exactly 100,000 passes while 100,001 fails.
  struct Pair {
    double first, second;
    bool ok;
  };
  for (const Pair& pair : {Pair{50001, 50001, true}, Pair{50002, 50001, false}}) {
    SCOPED_TRACE(pair.first);
    DynEvalContext c = context_for(DynParameterKind::Linear, {pair.first, 0, 0}, 1, 0);
    DynParameter second = c.graph.parameters.front();
    second.id = 2;
    c.graph.parameters.push_back(second);
    c.evaluated_values[2] = RV{RV::Points{{0, 0, 0}, {pair.second, 0, 0}}};
    DynAction other = c.graph.actions.front();
    other.connections = {{2, ""}};
    other.selection = {Handle{6}};
    c.graph.actions.push_back(other);
    c.entity_keys[Handle{6}] = Handle{6};
    auto offsets = apply_array_actions(c);
    ASSERT_EQ(offsets.ok(), pair.ok);
    if (!pair.ok) {
      EXPECT_EQ(offsets.error().message, "The arrays would make more than 100000 copies.");
      continue;
    }
    EXPECT_EQ(offsets->at(Handle{5}).size(), static_cast<std::size_t>(pair.first) - 1);
    EXPECT_EQ(offsets->at(Handle{6}).size(), static_cast<std::size_t>(pair.second) - 1);
  }
  {
    // Of two nodes with one id the first, a linear one, decides: 3 copies
    // along x (the XY node after it would give no rows).
    DynEvalContext c = context_for(DynParameterKind::Linear, {4, 0, 0}, 1, 1);
    DynParameter grid = c.graph.parameters.front();
    grid.kind = DynParameterKind::XY;
    c.graph.parameters.push_back(grid);
    auto offsets = apply_array_actions(c);
    ASSERT_TRUE(offsets.ok());
    const std::vector<Vec2> expected = {{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(offsets->at(Handle{5}), expected);
  }
}

// The grid limits of an XY array: more than 100,000 columns or rows, or a
// grid of more than 100,000 items, fail with the single-array text; a grid of
// exactly 100,000 items passes.
TEST(DynArrays, GridLimits) {
  struct Case {
    const char* name;
    Point3 end;
    bool ok;
    std::size_t copies;
  };
  const Case cases[] = {
      {"100,001 columns", {100001, 1, 0}, false, 0},
      {"100,001 rows", {1, 100001, 0}, false, 0},
      {"100,001 columns and no rows", {100001, 0.5, 0}, false, 0},
      {"100,001 rows and no columns", {0.5, 100001, 0}, false, 0},
      {"1000 by 101", {1000, 101, 0}, false, 0},
      {"1000 by 100", {1000, 100, 0}, true, 99999},
      {"11 by 9091, 100,001 items", {11, 9091, 0}, false, 0},
      {"100,000 columns, one row", {-100000, 1, 0}, true, 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynEvalContext context;
    DynParameter p;
    p.kind = DynParameterKind::XY;
    p.id = 1;
    context.graph.parameters.push_back(p);
    context.evaluated_values[1] = RV{RV::Points{{0, 0, 0}, c.end}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction array;
    array.kind = DynActionKind::Array;
    array.connections = {{1, ""}};
    array.selection = {Handle{5}};
    array.column_spacing = 1;
    array.row_spacing = 1;
    context.graph.actions.push_back(array);
    auto offsets = apply_array_actions(context);
    ASSERT_EQ(offsets.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(offsets.error().message, "The array would make more than 100000 copies.");
      continue;
    }
    EXPECT_EQ(offsets->at(Handle{5}).size(), c.copies);
  }
}

// Counts just below a whole number of spacings, an XY grid without columns,
// and a later array with an unusable spacing that clears earlier offsets.
TEST(DynArrays, CountsAndClearedOffsets) {
  auto context_for = [](DynParameterKind kind, Point3 end, double columns, double rows) {
    DynEvalContext context;
    DynParameter p;
    p.kind = kind;
    p.id = 1;
    context.graph.parameters.push_back(p);
    context.evaluated_values[1] = RV{RV::Points{{0, 0, 0}, end}};
    context.entity_keys[Handle{5}] = Handle{5};
    DynAction array;
    array.kind = DynActionKind::Array;
    array.connections = {{1, ""}};
    array.selection = {Handle{5}};
    array.column_spacing = columns;
    array.row_spacing = rows;
    context.graph.actions.push_back(array);
    return context;
  };
  struct Case {
    const char* name;
    DynParameterKind kind;
    Point3 end;
    double columns;
    double rows;
    std::size_t copies;
  };
  const Case cases[] = {
      {"2.999999998 counts 2", DynParameterKind::Linear, {2.999999998, 0, 0}, 1, 0, 1},
      {"7.5 over 2.5 counts 3", DynParameterKind::Linear, {0, 7.5, 0}, 2.5, 0, 2},
      {"polar like linear", DynParameterKind::Polar, {3, 4, 0}, 1, 0, 4},
      {"no columns", DynParameterKind::XY, {1, 40, 0}, 2, 2, 0},
      {"one column, three rows", DynParameterKind::XY, {2, 6, 0}, 2, 2, 2},
  };
  for (const Case& c : cases) {
    DynEvalContext context = context_for(c.kind, c.end, c.columns, c.rows);
    auto offsets = apply_array_actions(context);
    ASSERT_TRUE(offsets.ok()) << c.name;
    EXPECT_EQ(offsets->at(Handle{5}).size(), c.copies) << c.name;
  }
  DynEvalContext context = context_for(DynParameterKind::Linear, {10, 0, 0}, 2.5, 0);
  DynAction unusable = context.graph.actions.front();
  unusable.column_spacing = -1;
  context.graph.actions.push_back(unusable);
  auto offsets = apply_array_actions(context);
  ASSERT_TRUE(offsets.ok());
  ASSERT_EQ(offsets->count(Handle{5}), 1u);
  EXPECT_TRUE(offsets->at(Handle{5}).empty());
}

// Each array finds its parameter node through a map built once, not by a
// search of all parameters: a graph with many arrays and many parameters is
// handled in time that grows with their number, not with its square.
TEST(DynArrays, ManyArraysFindTheirParametersThroughAMap) {
  constexpr std::int32_t kArrays = 30000;
  DynEvalContext context;
  context.graph.parameters.reserve(kArrays);
  context.graph.actions.reserve(kArrays);
  for (std::int32_t id = 1; id <= kArrays; ++id) {
    DynParameter p;
    p.kind = DynParameterKind::Linear;
    p.id = id;
    p.second = {2, 0, 0};
    context.graph.parameters.push_back(p);
    DynAction array;
    array.kind = DynActionKind::Array;
    array.connections = {{id, ""}};
    array.column_spacing = 1;
    context.graph.actions.push_back(array);
  }
  // The last array's parameter was stretched to 4: three copies of its entity.
  context.evaluated_values[kArrays] = RV{RV::Points{{0, 0, 0}, {4, 0, 0}}};
  context.entity_keys[Handle{5}] = Handle{5};
  context.graph.actions.back().selection = {Handle{5}};
  const auto started = std::chrono::steady_clock::now();
  auto offsets = apply_array_actions(context);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(offsets.ok());
  EXPECT_EQ(offsets->at(Handle{5}), (std::vector<Vec2>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_LT(seconds, 0.5);
}

// A selection that names one entity many times, and many arrays that all
// select it, leave it one list of the last array's offsets; the work stays in
// proportion to the selections and the offsets kept, not to their product.
TEST(DynArrays, RepeatedSelectionsOfOneEntityKeepOneList) {
  DynEvalContext context;
  DynParameter p;
  p.kind = DynParameterKind::Linear;
  p.id = 1;
  context.graph.parameters.push_back(p);
  context.evaluated_values[1] = RV{RV::Points{{0, 0, 0}, {99999, 0, 0}}};
  context.entity_keys[Handle{5}] = Handle{5};
  context.entity_keys[Handle{6}] = Handle{6};
  DynAction array;
  array.kind = DynActionKind::Array;
  array.connections = {{1, ""}};
  array.selection.assign(20000, Handle{5});
  array.column_spacing = 1;
  context.graph.actions.push_back(array);
  array.selection = {Handle{5}};
  context.graph.actions.insert(context.graph.actions.end(), 99, array);
  // The last array has a wider spacing: its offsets are the ones kept.
  array.column_spacing = 3;
  array.selection = {Handle{5}, Handle{6}};
  context.graph.actions.push_back(array);
  const auto started = std::chrono::steady_clock::now();
  auto offsets = apply_array_actions(context);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(offsets.ok());
  ASSERT_EQ(offsets->size(), 2u);
  for (const Handle h : {Handle{5}, Handle{6}}) {
    const std::vector<Vec2>& kept = offsets->at(h);
    ASSERT_EQ(kept.size(), 33332u);
    EXPECT_EQ(kept.front(), (Vec2{3, 0}));
    EXPECT_EQ(kept.back(), (Vec2{99996, 0}));
  }
  EXPECT_LT(seconds, 1.0);
}

TEST_F(DynEval, ArrayCopiesAreTaggedAndFollowTheEntity) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {"", "", "", ""}));
  append(array, {{"0", 140}, {"2.5", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});
  Entity l = line(0x100, {0, 0, 0}, {1, 0, 0});
  l.common.set_xdata({{"AcDbBlockArrayActionTag", 1001}, {"1", 1070}, {"APP", 1001}, {"100", 1005}});
  finish({l});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0]->common.xdata(), (Groups{{"APP", 1001}, {hex(r[0]->handle.value), 1005}}));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(r[i]->get_if<Line>()->start.x, 2.5 * i);
    const Groups tagged = {{"APP", 1001}, {hex(r[i]->handle.value), 1005}, {"AcDbBlockArrayActionTag", 1001},
                           {"1", 1070}};
    EXPECT_EQ(r[i]->common.xdata(), tagged);
  }
}

TEST_F(DynEval, AnEntitySharingTheTagOfAnArrayedOneIsLeftOut) {
  // Two lines with one ETag: both map to the first, so the array (which
  // selects the second) copies the first, and the second is a stale copy.
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x101});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {""}));
  append(array, {{"0", 140}, {"2.5", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});
  const Groups tag = {{"AcDbBlockRepETag", 1001}, {"7", 1071}};
  Entity first = line(0x100, {0, 0, 0}, {1, 0, 0});
  Entity second = line(0x101, {0, 1, 0}, {1, 1, 0});
  first.common.set_xdata(tag);
  second.common.set_xdata(tag);
  finish({first, second});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i]->get_if<Line>()->start.y, 0.0) << i;
    EXPECT_EQ(r[i]->get_if<Line>()->start.x, 2.5 * i) << i;
  }
}

TEST_F(DynEval, TooManyCopiesFailsButLaterReferencesGoOn) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {""}));
  append(array, {{"0", 140}, {"0.0001", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {100, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 2);
  // A third reference, after the two failing ones, stores a short distance
  // of its own (dictionaries 0x160 to 0x164): it is still evaluated.
  add_object("DICTIONARY", 0x160, {{"AcDbBlockRepresentation", 3}, {"161", 360}});
  add_object("DICTIONARY", 0x161, {{"AcDbRepData", 3}, {"162", 360}, {"AppDataCache", 3}, {"163", 360}});
  add_object("ACDB_BLOCKREPRESENTATION_DATA", 0x162, {{"10", 340}});
  add_object("DICTIONARY", 0x163, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"164", 360}});
  add_object("DICTIONARY", 0x164, {{"1", 3}, {"170", 360}});
  add_object("XRECORD", 0x170, {{"0", 10}, {"0", 20}, {"0", 30}, {"0.0002", 10}, {"0", 20}, {"0", 30}});
  Insert third;
  third.block_name = dyn_name;
  drawing.model.insert(Entity{third, {}, Handle{0x52}});
  drawing.objects_mut().entity_links[Handle{0x52}].extension_dictionary = Handle{0x160};
  auto done = evaluate_dynamic_reference_by_handle(drawing, Handle{0x50});
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().message, "The array would make more than 100000 copies.");
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_EQ(reference().block_name, "DYN");
  EXPECT_EQ(reference(0x51).block_name, "DYN");
  EXPECT_EQ(reference(0x52).block_name.substr(0, 2), "*U");
}

TEST_F(DynEval, DrawingWideRecordBudgetStopsWithANotice) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {""}));
  append(array, {{"0", 140}, {"1", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});  // 10 records a reference
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 5);
  EXPECT_EQ(evaluate_dynamic_blocks(drawing, 35), 3u);
  EXPECT_EQ(reference(0x53).block_name, "DYN");
  ASSERT_FALSE(drawing.notices.empty());
  EXPECT_NE(drawing.notices.back().find("more than 35 records"), std::string::npos);
}

// The record budget counts every kept entity once and the copies of every
// arrayed entity but an attribute definition, which gets no copies: an
// attribute definition and a line, both arrayed three times, need 2 + 3 = 5
// records a reference, so a budget of 10 takes exactly two references.
TEST_F(DynEval, RecordBudgetLeavesOutCopiesOfAttributeDefinitions) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100, 0x101});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {""}));
  append(array, {{"0", 140}, {"2.5", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});  // three copies
  AttDef tag;
  tag.tag = "TAG";
  finish({Entity{tag, {}, Handle{0x100}}, line(0x101, {0, 5, 0}, {1, 5, 0})}, 3);
  EXPECT_EQ(evaluate_dynamic_blocks(drawing, 10), 2u);
  EXPECT_EQ(reference(0x51).block_name.substr(0, 2), "*U");
  EXPECT_EQ(reference(0x52).block_name, "DYN");
}

// Only the first base-point parameter of the graph shifts the reference: a
// second one, moved along y, is passed over.
TEST_F(DynEval, FirstBasePointParameterAloneShifts) {
  add_node("BLOCKBASEPOINTPARAMETER", 0x20, one_point_parameter(1, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  add_node("BLOCKBASEPOINTPARAMETER", 0x21, one_point_parameter(2, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  store_point(1, {1, 0, 0});
  store_point(2, {0, 5, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  add_reference(0x50, {10, 10, 0});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_NEAR(reference().insertion.x, 11.0, 1e-12);
  EXPECT_NEAR(reference().insertion.y, 10.0, 1e-12);
  EXPECT_EQ(records()[0]->get_if<Line>()->start, (Point3{-1, 0, 0}));
}

TEST_F(DynEval, VisibilityStatesHideControlledEntities) {
  Groups vis = eval_header(1, "Visibility");
  append(vis, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock1PtParameter", 100}});
  append(vis, point_groups(1010, {}));
  append(vis, {{"AcDbBlockVisibilityParameter", 100}, {"Vis", 301}, {"", 302}, {"2", 93}, {"100", 331},
               {"101", 331}, {"2", 92}, {"Open", 303}, {"1", 94}, {"100", 332}, {"0", 95},
               {"Closed", 303}, {"1", 94}, {"101", 332}, {"0", 95}});
  add_node("BLOCKVISIBILITYPARAMETER", 0x20, vis);
  store_text(1, "closed");
  // A second visibility parameter, of a higher node id, shows 0x101 in its
  // state and hides 0x102 in it: it decides for 0x101 over the first one.
  Groups second = eval_header(2, "Visibility 2");
  append(second, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock1PtParameter", 100}});
  append(second, point_groups(1010, {}));
  append(second, {{"AcDbBlockVisibilityParameter", 100}, {"Vis2", 301}, {"", 302}, {"1", 93}, {"100", 331},
                  {"1", 92}, {"Shown", 303}, {"1", 94}, {"100", 332}, {"0", 95}});
  add_node("BLOCKVISIBILITYPARAMETER", 0x21, second);
  store_text(2, "Shown");
  finish({line(0x100, {0, 0, 0}, {1, 0, 0}), line(0x101, {0, 1, 0}, {1, 1, 0}), line(0x102, {0, 2, 0}, {1, 2, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  EXPECT_TRUE(r[0]->common.visible);  // hidden by node 1, shown by node 2
  EXPECT_TRUE(r[1]->common.visible);
  EXPECT_TRUE(r[2]->common.visible);  // not controlled
}

TEST_F(DynEval, BasePointShiftMovesTheInsertionBack) {
  add_node("BLOCKBASEPOINTPARAMETER", 0x20, one_point_parameter(1, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  store_point(1, {1, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  add_reference(0x50, {10, 10, 0}, std::numbers::pi / 2);
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_NEAR(reference().insertion.x, 10.0, 1e-12);
  EXPECT_NEAR(reference().insertion.y, 11.0, 1e-12);
  EXPECT_EQ(records()[0]->get_if<Line>()->start, (Point3{-1, 0, 0}));
}

// The insertion moves by the shift through the reference's own scale and
// rotation: d = (1, 0) scaled by X scale, then turned.
TEST_F(DynEval, BasePointShiftFollowsTheReferencesScaleAndRotation) {
  add_node("BLOCKBASEPOINTPARAMETER", 0x20, one_point_parameter(1, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  store_point(1, {1, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  struct Case {
    std::uint64_t handle;
    double rotation;
    Point3 scale;
    Vec2 insertion;
  };
  const double quarter = std::numbers::pi / 2;
  const Case cases[] = {
      {0x50, quarter, {2, 3, 1}, {10, 12}},
      {0x51, 0.0, {2, 3, 1}, {12, 10}},
      {0x52, quarter, {-1, 1, 1}, {10, 9}},
  };
  for (const Case& c : cases) {
    add_reference(c.handle, {10, 10, 0}, c.rotation);
    drawing.model.modify_record(Handle{c.handle}, [&](Entity& e) { e.get_if<Insert>()->scale = c.scale; });
  }
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 3u);
  for (const Case& c : cases) {
    const Entity* e = drawing.model.find(Handle{c.handle});
    ASSERT_NE(e, nullptr);
    const Insert* insert = e->get_if<Insert>();
    ASSERT_NE(insert, nullptr);
    EXPECT_NEAR(insert->insertion.x, c.insertion.x, 1e-12) << c.handle;
    EXPECT_NEAR(insert->insertion.y, c.insertion.y, 1e-12) << c.handle;
  }
}

// The base-point shift moves the definition's entities back by d and the
// insertion forward by the rotated d, so an attribute whose definition has
// only that shift keeps its place in the drawing.
TEST_F(DynEval, BasePointShiftLeavesAttributesWhereTheyWere) {
  add_node("BLOCKBASEPOINTPARAMETER", 0x20, one_point_parameter(1, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  store_point(1, {1, 0, 0});
  AttDef tag;
  tag.tag = "TAG";
  tag.insertion = {2, 0, 0};
  finish({Entity{tag, {}, Handle{0x100}}}, 0);
  add_reference(0x50, {10, 10, 0}, std::numbers::pi / 2);
  drawing.model.modify_record(Handle{0x50}, [](Entity& e) {
    AttributeRecord attribute;
    attribute.tag = "tag";
    attribute.insertion = {10, 12, 0};
    e.get_if<Insert>()->attributes = {attribute};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_NEAR(reference().insertion.y, 11.0, 1e-12);
  EXPECT_EQ(records()[0]->get_if<AttDef>()->insertion, (Point3{1, 0, 0}));
  ASSERT_EQ(reference().attributes.size(), 1u);
  EXPECT_NEAR(reference().attributes[0].insertion.x, 10.0, 1e-12);
  EXPECT_NEAR(reference().attributes[0].insertion.y, 12.0, 1e-12);
}

TEST_F(DynEval, AnonymousNamesSkipTakenNumbersIgnoringCase) {
  add_blocks(drawing, {"*U1", "*U2", "*u3"});
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 2);
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 2u);
  EXPECT_EQ(reference(0x50).block_name, "*U4");
  EXPECT_EQ(reference(0x51).block_name, "*U5");
}

TEST_F(DynEval, AssociativeHatchFollowsItsStretchedLines) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100, 0x101, 0x102},
      {{"2", 72}, {"9", 1011}, {"-1", 1021}, {"11", 1011}, {"11", 1021}, {"0", 73}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 0, 0});
  Hatch hatch;
  hatch.associative = true;
  BoundaryLoop loop;
  loop.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  loop.sources = {Handle{0x100}, Handle{0x101}, Handle{0x102}, Handle{0x103}};
  hatch.loops = {loop};
  finish({line(0x100, {0, 0, 0}, {10, 0, 0}), line(0x101, {10, 0, 0}, {10, 10, 0}),
          line(0x102, {10, 10, 0}, {0, 10, 0}), line(0x103, {0, 10, 0}, {0, 0, 0}),
          Entity{hatch, {}, Handle{0x104}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  const Hatch* moved = r[4]->get_if<Hatch>();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->loops[0].vertices[1].x, 15.0);
  EXPECT_EQ(moved->loops[0].vertices[2].x, 15.0);
  EXPECT_EQ(moved->loops[0].vertices[3].x, 0.0);
  EXPECT_EQ(moved->loops[0].sources[0], r[0]->handle);
}

// Only a path of an associative hatch that lists its objects and has no
// bulge snaps; it then follows both ends of its lines in both axes: the
// triangle (0, 0), (10, 0), (10, 10) on the lines (0, 0)-(10, 0) and
// (10, 0)-(10, 10), stretched by (5, 3) at x = 10, becomes (0, 0), (15, 3),
// (15, 13). Every other path keeps its vertices.
TEST_F(DynEval, AssociativeHatchSnapsOnlyStraightPathsWithObjects) {
  struct Case {
    const char* what;
    bool associative;
    double bulge;
    bool sources;
    bool snaps;
  };
  const Case cases[] = {{"snapped", true, 0.0, true, true},
                        {"not associative", false, 0.0, true, false},
                        {"bulged", true, 0.5, true, false},
                        {"no objects", true, 0.0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart("DYN");
    add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    Groups stretch = action_header(2, {0x100, 0x101});
    append(stretch, {{"AcDbBlockStretchAction", 100}});
    append(stretch, connections(1, {"UpdatedX", "UpdatedY"}));
    append(stretch, {{"2", 72}, {"9", 1011}, {"-1", 1021}, {"11", 1011}, {"11", 1021}, {"0", 73}, {"0", 75}});
    add_node("BLOCKSTRETCHACTION", 0x21, stretch);
    store_points(1, {0, 0, 0}, {15, 3, 0});  // displacement (5, 3)
    Hatch hatch;
    hatch.associative = c.associative;
    BoundaryLoop loop;
    loop.vertices = {{0, 0}, {10, 0}, {10, 10}};
    loop.vertices[2].bulge = c.bulge;
    if (c.sources) loop.sources = {Handle{0x100}, Handle{0x101}};
    hatch.loops = {loop};
    finish({line(0x100, {0, 0, 0}, {10, 0, 0}), line(0x101, {10, 0, 0}, {10, 10, 0}), Entity{hatch, {}, Handle{0x104}}});
    ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
    const auto r = records();
    ASSERT_EQ(r.size(), 3u);
    const Hatch* h = r[2]->get_if<Hatch>();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->loops.size(), 1u);
    const std::vector<std::pair<double, double>> expected =
        c.snaps ? std::vector<std::pair<double, double>>{{0, 0}, {15, 3}, {15, 13}}
                : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(h->loops[0].vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(h->loops[0].vertices[i].x, expected[i].first) << i;
      EXPECT_EQ(h->loops[0].vertices[i].y, expected[i].second) << i;
    }
  }
}

// An associative hatch whose path names one closed LWPOLYLINE takes the
// polyline's vertices after the evaluation, bulges and widths included; a
// path that names two objects keeps its own list.
TEST_F(DynEval, AssociativeHatchTakesItsClosedPolylineVertices) {
  stretch_right_edge_by_5();
  LwPolyline poly;
  poly.closed = true;
  poly.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10, 0.5, 0.25, 0.75}};
  Hatch hatch;
  hatch.associative = true;
  BoundaryLoop own;
  own.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  own.sources = {Handle{0x100}};
  BoundaryLoop two = own;
  two.sources = {Handle{0x100}, Handle{0x101}};
  two.vertices = {{1, 1}, {2, 1}, {2, 2}};
  // Every path is looked at: the last one, naming the polyline alone with a
  // vertex list of its own, takes the polyline's vertices too.
  BoundaryLoop last = own;
  last.vertices = {{3, 3}, {4, 3}, {4, 4}};
  hatch.loops = {own, two, last};
  finish({Entity{poly, {}, Handle{0x100}}, line(0x101, {20, 20, 0}, {21, 20, 0}), Entity{hatch, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  const LwPolyline* moved = r[0]->get_if<LwPolyline>();
  ASSERT_NE(moved, nullptr);
  ASSERT_EQ(moved->vertices[1].x, 15.0);
  const Hatch* h = r[2]->get_if<Hatch>();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->loops.size(), 3u);
  for (const std::size_t j : {std::size_t{0}, std::size_t{2}}) {
    ASSERT_EQ(h->loops[j].vertices.size(), 4u) << j;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(h->loops[j].vertices[i].x, moved->vertices[i].x) << j << " " << i;
      EXPECT_EQ(h->loops[j].vertices[i].y, moved->vertices[i].y) << j << " " << i;
    }
  }
  EXPECT_EQ(h->loops[0].vertices[3].bulge, 0.5);
  EXPECT_EQ(h->loops[0].vertices[3].start_width, 0.25);
  EXPECT_EQ(h->loops[0].vertices[3].end_width, 0.75);
  EXPECT_EQ(h->loops[1].vertices.size(), 3u);
  EXPECT_EQ(h->loops[1].vertices[0].x, 1.0);
}

// A selected wipeout with no boundary point inside the stretch frame moves whole.
TEST_F(DynEval, StretchMovesAWipeoutOutsideTheFrameWhole) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100},
      {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"12", 1021}, {"0", 73}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 0, 0});  // displacement (5, 0)
  Wipeout wipeout;
  wipeout.outline = {{20, 20}, {21, 20}, {20, 21}};
  finish({Entity{wipeout, {}, Handle{0x100}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const Wipeout* w = records()[0]->get_if<Wipeout>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->outline, (std::vector<Vec2>{{25, 20}, {26, 20}, {25, 21}}));
}

// A path of an associative hatch that names no object at all keeps its own
// vertices, before and after a path that follows its closed polyline.
TEST_F(DynEval, AssociativeHatchPathWithoutSourcesKeepsItsVertices) {
  stretch_right_edge_by_5();
  LwPolyline poly;
  poly.closed = true;
  poly.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Hatch hatch;
  hatch.associative = true;
  BoundaryLoop own;
  own.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  own.sources = {Handle{0x100}};
  BoundaryLoop free_path;
  free_path.vertices = {{1, 1}, {3, 1}, {3, 3}};
  hatch.loops = {free_path, own, free_path};
  finish({Entity{poly, {}, Handle{0x100}}, Entity{hatch, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  const Hatch* h = r[1]->get_if<Hatch>();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->loops.size(), 3u);
  for (const std::size_t j : {std::size_t{0}, std::size_t{2}}) {
    ASSERT_EQ(h->loops[j].vertices.size(), 3u) << j;
    EXPECT_EQ(h->loops[j].vertices[1].x, 3.0) << j;
    EXPECT_EQ(h->loops[j].vertices[2].y, 3.0) << j;
  }
  ASSERT_EQ(h->loops[1].vertices.size(), 4u);
  EXPECT_EQ(h->loops[1].vertices[1].x, 15.0);
  EXPECT_EQ(h->loops[1].vertices[2].x, 15.0);
}

// A hatch that is not associative keeps its own path even when the path names
// a closed polyline that the evaluation moved.
TEST_F(DynEval, HatchThatIsNotAssociativeKeepsItsPath) {
  stretch_right_edge_by_5();
  LwPolyline poly;
  poly.closed = true;
  poly.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Hatch hatch;
  hatch.associative = false;
  BoundaryLoop own;
  own.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  own.sources = {Handle{0x100}};
  hatch.loops = {own};
  finish({Entity{poly, {}, Handle{0x100}}, Entity{hatch, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r[0]->get_if<LwPolyline>()->vertices[1].x, 15.0);
  const Hatch* h = r[1]->get_if<Hatch>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->loops[0].vertices[1].x, 10.0);
  EXPECT_EQ(h->loops[0].vertices[2].x, 10.0);
}

// An open polyline gives a boundary no vertices of its own: its bulges and
// widths stay out of the hatch.
TEST_F(DynEval, AssociativeHatchIgnoresAnOpenPolyline) {
  stretch_right_edge_by_5();
  LwPolyline poly;
  poly.closed = false;
  poly.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10, 0.5, 0.25, 0.75}};
  Hatch hatch;
  hatch.associative = true;
  BoundaryLoop own;
  own.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  own.sources = {Handle{0x100}};
  hatch.loops = {own};
  finish({Entity{poly, {}, Handle{0x100}}, Entity{hatch, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const Hatch* h = records()[1]->get_if<Hatch>();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->loops.size(), 1u);
  ASSERT_EQ(h->loops[0].vertices.size(), 4u);
  EXPECT_EQ(h->loops[0].vertices[3].bulge, 0.0);
  EXPECT_EQ(h->loops[0].vertices[3].start_width, 0.0);
  EXPECT_EQ(h->loops[0].vertices[3].end_width, 0.0);
}

// The kept record of every copied entity goes with its copies: 1005 groups
// naming the old entity name the copy, the array tag is set on the array
// copies and removed from the entity itself when the record carries a
// representation tag, and reactors follow the entity map (others are dropped).
TEST_F(DynEval, KeptRecordsOfCopiesAreRewritten) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {"", "", "", ""}));
  append(array, {{"0", 140}, {"2.5", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});  // three copies
  finish({line(0x100, {0, 0, 0}, {1, 0, 0}), line(0x101, {0, 5, 0}, {1, 5, 0})});
  RetainedRecordData kept;
  kept.reactors = {Handle{0x101}, Handle{0x777}};
  kept.xdata = {{"AcDbBlockRepETag", 1001}, {"7", 1071},  {"AcDbBlockArrayActionTag", 1001},
                {"1", 1070},                {"APP", 1001}, {"100", 1005}, {"101", 1005}};
  kept.extra_properties = {{"100", 1005}};
  drawing.objects_mut().entity_links[Handle{0x100}] = kept;
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 5u);  // the line, its three copies, the other line
  const Handle other = r[4]->handle;
  const auto& links = drawing.objects->entity_links;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto it = links.find(r[i]->handle);
    ASSERT_NE(it, links.end());
    Groups want = {{"AcDbBlockRepETag", 1001}, {"7", 1071}, {"APP", 1001}, {hex(r[i]->handle.value), 1005},
                   {"101", 1005}};
    if (i > 0) {
      want.push_back({"AcDbBlockArrayActionTag", 1001});
      want.push_back({"1", 1070});
    }
    EXPECT_EQ(it->second.xdata, want);
    EXPECT_EQ(it->second.extra_properties, kept.extra_properties);  // the second list as it was
    EXPECT_EQ(it->second.reactors, std::vector<Handle>{other});
  }
}

// An arrayed attribute definition is not copied and takes no copy handles:
// the copies of the entities after it get the handles that follow the
// entity handles directly, and the drawing's seed follows the last copy.
TEST_F(DynEval, ArrayedAttributeDefinitionTakesNoCopyHandles) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  Groups array = action_header(2, {0x100, 0x101});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {"", "", "", ""}));
  append(array, {{"0", 140}, {"2.5", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {10, 0, 0});  // three copies
  AttDef tag;
  tag.tag = "TAG";
  finish({Entity{tag, {}, Handle{0x100}}, line(0x101, {0, 5, 0}, {1, 5, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 5u);  // the attribute definition, the line and its three copies
  ASSERT_TRUE(r[0]->is<AttDef>());
  const std::uint64_t first = r[0]->handle.value;
  for (std::size_t i = 1; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(r[i]->is<Line>());
    EXPECT_EQ(r[i]->handle.value, first + i);
  }
  EXPECT_EQ(r[4]->get_if<Line>()->start, (Point3{7.5, 5, 0}));
  EXPECT_EQ(drawing.handle_seed, first + 5);
}

TEST(HatchSnap, GridRules) {
  std::vector<GridVertex> vertices;
  for (int i = 0; i < 17; ++i) vertices.push_back({1, 1, Handle{static_cast<std::uint64_t>(i + 1)}, 0});
  VertexGrid crowded = VertexGrid::build(vertices);
  EXPECT_EQ(crowded.nearest(1, 1), std::nullopt);
  vertices.pop_back();
  VertexGrid sixteen = VertexGrid::build(vertices);
  ASSERT_TRUE(sixteen.nearest(1, 1).has_value());
  EXPECT_EQ(sixteen.nearest(1, 1)->first, Handle{1});
  EXPECT_EQ(sixteen.nearest(1.5, 1), std::nullopt);
  EXPECT_EQ(sixteen.nearest(std::nan(""), 1), std::nullopt);
  {
    // A vertex exactly one cell (1e-9 x 1) away is within the tolerance.
    const VertexGrid one = VertexGrid::build(std::vector<GridVertex>{{0, 0, Handle{7}, 0}});
    ASSERT_TRUE(one.nearest(1e-9, 0).has_value());
    EXPECT_EQ(one.nearest(1e-9, 0)->first, Handle{7});
    EXPECT_EQ(one.nearest(0, 2e-9), std::nullopt);
  }
  {
    // A vertex with a NaN coordinate is in no cell: it is not a seventeenth candidate.
    std::vector<GridVertex> at_origin;
    for (int i = 0; i < 16; ++i) at_origin.push_back({0, 0, Handle{static_cast<std::uint64_t>(i + 1)}, 0});
    at_origin.push_back({std::nan(""), 0, Handle{99}, 0});
    const VertexGrid grid = VertexGrid::build(at_origin);
    ASSERT_TRUE(grid.nearest(0, 0).has_value());
    EXPECT_EQ(grid.nearest(0, 0)->first, Handle{1});
  }
  // The tolerance follows the largest finite coordinate magnitude of a vertex:
  // a NaN is passed over, a vertex with an infinite coordinate adds nothing.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::vector<GridVertex>, double>> cells = {
      {{{0.5, 0.2, Handle{1}, 0}}, 1e-9},
      {{{1e6, 2, Handle{1}, 0}, {inf, 5e12, Handle{2}, 0}}, 1e-3},
      {{{1e6, 2, Handle{1}, 0}, {std::nan(""), 3e6, Handle{2}, 0}}, 3e-3},
  };
  for (const auto& [points, cell] : cells) EXPECT_DOUBLE_EQ(VertexGrid::build(points).cell, cell);

  Entity poly{LwPolyline{{{1, 2}, {3, 4}}}, {}, Handle{9}};
  poly.common.set_extrusion({0, 0, -1});
  EXPECT_EQ(entity_vertex_points(poly, 0, 5).size(), 2u);
  poly.common.set_extrusion({0, 0.5, 0.8});
  EXPECT_TRUE(entity_vertex_points(poly, 0, 5).empty());
  poly.common.set_extrusion({std::nan(""), 0, 1});
  EXPECT_TRUE(entity_vertex_points(poly, 0, 5).empty());
  // Only the asked range of the vertex list, indices beyond it skipped.
  const Entity line{Line{{1, 2, 3}, {4, 5, 6}}, {}, Handle{8}};
  EXPECT_EQ(entity_vertex_points(line, 0, 2), (std::vector<Vec2>{{1, 2}, {4, 5}}));
  EXPECT_EQ(entity_vertex_points(line, 1, 7), (std::vector<Vec2>{{4, 5}}));
  EXPECT_TRUE(entity_vertex_points(line, 2, 4).empty());
  poly.common.set_extrusion({0, 0, 1});
  EXPECT_EQ(entity_vertex_points(poly, 1, 2), (std::vector<Vec2>{{3, 4}}));
  EXPECT_TRUE(entity_vertex_points(Entity{Circle{}, {}, Handle{7}}, 0, 2).empty());

  ObjectStore store;
  const VertexGrid empty;
  EXPECT_EQ(collect_snapped_vertices({}, empty, {}, store), std::vector<Vec2>{});
}

// Equally near vertices in different cells: the column before wins over a
// later column, the row before over a later row, whatever the insertion order.
// The match then reads the mapped entity's current vertex, and one vertex that
// cannot be read makes the whole path unsnappable.
TEST(HatchSnap, CellOrderAndCurrentSourceVertices) {
  const double h = 0.5e-9;  // half the tolerance of a grid near the origin
  const std::vector<GridVertex> across = {{h, 0, Handle{1}, 0}, {-h, 0, Handle{2}, 0}};
  ASSERT_EQ(VertexGrid::build(across).nearest(0, 0), (std::pair{Handle{2}, std::uint64_t{0}}));
  const std::vector<GridVertex> down = {{0, h, Handle{1}, 0}, {0, -h, Handle{2}, 0}};
  ASSERT_EQ(VertexGrid::build(down).nearest(0, 0), (std::pair{Handle{2}, std::uint64_t{0}}));

  // Source vertices before the evaluation: a LINE (0x10) and an LWPOLYLINE (0x11).
  const std::vector<GridVertex> sources = {
      {0, 0, Handle{0x10}, 0}, {4, 0, Handle{0x10}, 1}, {4, 3, Handle{0x11}, 0}, {0, 3, Handle{0x11}, 1},
      {9, 9, Handle{0x12}, 0}, {7, 7, Handle{0x13}, 5}};
  const VertexGrid grid = VertexGrid::build(sources);
  HandleMap<Handle> map = {{Handle{0x10}, Handle{0x20}}, {Handle{0x11}, Handle{0x21}}, {Handle{0x12}, Handle{0x22}},
                           {Handle{0x13}, Handle{0x21}}};
  ObjectStore store;
  store.insert(Entity{Line{{1, 1, 0}, {5, 1, 0}}, {}, Handle{0x20}});  // the moved line
  store.insert(Entity{LwPolyline{{{5, 4}, {1, 4}}}, {}, Handle{0x21}});
  const auto vertex = [](double x, double y) { return LwVertex{x, y}; };
  const std::vector<LwVertex> path = {vertex(0, 0), vertex(4, 0), vertex(4, 3), vertex(0, 3)};
  EXPECT_EQ(collect_snapped_vertices(path, grid, map, store), (std::vector<Vec2>{{1, 1}, {5, 1}, {5, 4}, {1, 4}}));
  // 0x12 maps to an entity the evaluation removed; 0x13's vertex 5 is beyond
  // the polyline's two; (2, 2) is near no source vertex.
  for (const LwVertex& bad : {vertex(9, 9), vertex(7, 7), vertex(2, 2)}) {
    EXPECT_EQ(lookup_block_records(bad, grid, map, store), std::nullopt) << bad.x;
    std::vector<LwVertex> broken = path;
    broken.insert(broken.begin() + 2, bad);
    EXPECT_EQ(collect_snapped_vertices(broken, grid, map, store), std::nullopt) << bad.x;
  }
  map.erase(Handle{0x10});  // a source without a mapped entity
  EXPECT_EQ(lookup_block_records(vertex(4, 0), grid, map, store), std::nullopt);
}

// Cell keys saturate at the ends of the 64-bit range (NaN gives 0), and so do
// the steps to the neighbouring cells: at the largest key its own cell is met
// once for each step that cannot go further.
TEST(HatchSnap, CellKeysSaturate) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  VertexGrid grid;
  EXPECT_EQ(grid.key_of(1e300, -1e300), (std::pair{top, bottom}));
  EXPECT_EQ(grid.key_of(std::nan(""), -2.5e-9), (std::pair{std::int64_t{0}, std::int64_t{-3}}));
  grid.cells[{top, top}].push_back({1, 1, Handle{1}, 0});
  grid.cells[{top - 1, top}].push_back({1, 1, Handle{2}, 0});
  const auto lists = grid.neighbour_cells(top, top);
  ASSERT_EQ(lists.size(), 6u);  // (top-1, top) twice, then (top, top) four times
  EXPECT_EQ(lists[0]->front().owner, Handle{2});
  EXPECT_EQ(lists[1]->front().owner, Handle{2});
  for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(lists[i]->front().owner, Handle{1}) << i;
}

// The entity read at the match must still be a LINE or a flat LWPOLYLINE.
TEST(HatchSnap, OnlyLinesAndFlatPolylinesAreRead) {
  const VertexGrid grid = VertexGrid::build(std::vector<GridVertex>{{2, 3, Handle{1}, 0}});
  const HandleMap<Handle> map = {{Handle{1}, Handle{0x20}}};
  const std::vector<std::pair<Entity, std::optional<Vec2>>> cases = [] {
    Entity tilted{LwPolyline{{{5, 4}, {1, 4}}}, {}, Handle{0x20}};
    tilted.common.set_extrusion({0, 0.5, 0.8});
    Entity below{LwPolyline{{{5, 4}, {1, 4}}}, {}, Handle{0x20}};
    below.common.set_extrusion({0, 0, -1});
    return std::vector<std::pair<Entity, std::optional<Vec2>>>{
        {below, Vec2{5, 4}}, {tilted, std::nullopt}, {Entity{Circle{}, {}, Handle{0x20}}, std::nullopt},
        {Entity{LwPolyline{}, {}, Handle{0x20}}, std::nullopt}};  // no vertex 0
  }();
  for (const auto& [entity, want] : cases) {
    ObjectStore store;
    store.insert(entity);
    EXPECT_EQ(lookup_block_records(LwVertex{2, 3}, grid, map, store), want);
  }
}

// New handles start at the seed and pass over every handle in use at or above
// it: a record of model space or of a block, a table record, a reserved handle.
TEST(AnonymousBlocks, SessionHandlesPassOverHandlesInUse) {
  Drawing drawing = Drawing::new_default();
  drawing.handle_seed = 0x5000;
  drawing.model.insert(Entity{Line{}, {}, Handle{0x5000}});
  Block b;
  b.name = "B";
  b.store.insert(Entity{Line{}, {}, Handle{0x5001}});
  drawing.blocks.insert(b);
  drawing.objects_mut().record_handles[Handle{0x5002}] = SymbolName{"LAYER", "L"};
  drawing.reserved_handles.insert(Handle{0x5003});
  DynEvalSession session(drawing);
  EXPECT_EQ(session.take_handle(drawing), Handle{0x5004});
  EXPECT_EQ(session.take_handle(drawing), Handle{0x5005});
}

// From a zero seed the session gives what the drawing itself would allocate,
// never the null handle.
TEST(AnonymousBlocks, SessionHandlesFromAZeroSeedAreTheDrawingsOwn) {
  Drawing drawing = Drawing::new_default();
  drawing.handle_seed = 0;
  const Handle expected = drawing.allocate_handle();
  ASSERT_NE(expected, Handle{0});
  DynEvalSession session(drawing);
  EXPECT_EQ(session.take_handle(drawing), expected);
}

// A session answers for the layouts as they are now, not as they were when it
// began: a record added to a layout later is found there, and a record moved
// to another layout is found in the one that holds it.
TEST(AnonymousBlocks, SessionFindsLayoutRecordsAsTheyAreNow) {
  Drawing drawing = Drawing::new_default();
  ASSERT_EQ(drawing.layouts.size(), 2u);
  drawing.model.insert(Entity{Line{}, {}, Handle{0x60}});
  drawing.layouts.items_mut()[0].store.insert(Entity{Line{}, {}, Handle{0x61}});
  DynEvalSession session(drawing);

  drawing.layouts.items_mut()[1].store.insert(Entity{Circle{}, {}, Handle{0x62}});
  ASSERT_NE(drawing.layouts.items_mut()[0].store.take(Handle{0x61}), nullptr);
  drawing.layouts.items_mut()[1].store.insert(Entity{Arc{}, {}, Handle{0x61}});

  const struct {
    std::uint64_t handle;
    ObjectStore* store;
    EntityType type;
  } cases[] = {{0x60, &drawing.model, EntityType::Line},
               {0x61, &drawing.layouts.items_mut()[1].store, EntityType::Arc},
               {0x62, &drawing.layouts.items_mut()[1].store, EntityType::Circle}};
  for (const auto& c : cases) {
    const SharedEntity found = session.find_in_spaces(drawing, Handle{c.handle});
    ASSERT_NE(found, nullptr) << c.handle;
    EXPECT_EQ(found->type(), c.type) << c.handle;
    EXPECT_EQ(session.store_holding(drawing, Handle{c.handle}), c.store) << c.handle;
  }
  EXPECT_EQ(session.find_in_spaces(drawing, Handle{0x63}), nullptr);
  EXPECT_EQ(session.store_holding(drawing, Handle{0x63}), nullptr);
}

// The block record of a dynamic block is the first BLOCK_RECORD of its name
// in handle order; a record of another table with that name is not one.
TEST(AnonymousBlocks, DynamicBlockRecordIsTheFirstBlockRecordOfTheName) {
  Drawing drawing = Drawing::new_default();
  ObjectsPart& objects = drawing.objects_mut();
  objects.referenced_records[Handle{0x7030}] = SymbolName{"LAYER", "DYN"};
  objects.referenced_records[Handle{0x7040}] = SymbolName{"BLOCK_RECORD", "DYN"};
  objects.referenced_records[Handle{0x7050}] = SymbolName{"BLOCK_RECORD", "DYN"};
  DynEvalSession session(drawing);
  EXPECT_EQ(session.dynamic_block_record(drawing, "dyn"), Handle{0x7040});
}

TEST(AnonymousBlocks, ReleaseOnlyUnusedAnonymousBlocks) {
  Drawing drawing = Drawing::new_default();
  Block old;
  old.name = "*U7";
  old.store.insert(Entity{Line{}, {}, Handle{0x30}});
  drawing.blocks.insert(old);
  ObjectsPart& objects = drawing.objects_mut();
  objects.record_extras[{"BLOCK_RECORD", "*U7"}] = {Handle{0x31}, std::nullopt, {}};
  objects.record_extras[{"BLOCK_RECORD", "*U7"}].links.xdata = {{"x", 1000}};
  objects.record_extras[{"BLOCK", "*U7"}] = {Handle{0x32}, std::nullopt, {}};
  objects.record_extras[{"BLOCK", "*U8"}] = {Handle{0x33}, std::nullopt, {}};
  // An entity elsewhere sharing the record's handle keeps its links.
  objects.entity_links[Handle{0x31}].xdata = {{"y", 1000}};
  objects.entity_links[Handle{0x30}].reactors = {Handle{1}};
  Insert user;
  user.block_name = "*u7";
  drawing.model.insert(Entity{user, {}, Handle{0x40}});

  release_anonymous_block(drawing, "*U7");
  EXPECT_TRUE(drawing.blocks.find("*U7"));
  release_anonymous_block(drawing, "DYN");
  release_anonymous_block(drawing, "");

  const Drawing snapshot = drawing;
  drawing.model.take(Handle{0x40});
  release_anonymous_block(drawing, "*U7");
  EXPECT_FALSE(drawing.blocks.find("*U7"));
  EXPECT_EQ(drawing.objects->record_extras.count({"BLOCK_RECORD", "*U7"}), 0u);
  EXPECT_EQ(drawing.objects->record_extras.count({"BLOCK", "*U7"}), 0u);
  EXPECT_EQ(drawing.objects->record_extras.count({"BLOCK", "*U8"}), 1u);
  EXPECT_EQ(drawing.objects->entity_links.count(Handle{0x30}), 0u);
  EXPECT_EQ(drawing.objects->entity_links.at(Handle{0x31}).xdata, (Groups{{"y", 1000}}));
  EXPECT_TRUE(snapshot.blocks.find("*U7"));
  EXPECT_EQ(snapshot.objects->entity_links.count(Handle{0x30}), 1u);
}

// Where the last user of an anonymous block sits decides whether it stays; a
// release that finds no block still drops the block table's name index.
TEST(AnonymousBlocks, ReleaseKeepsBlocksUsedAnywhere) {
  auto drawing_with = [](const std::string& user_place) {
    Drawing drawing = Drawing::new_default();
    for (int i = 0; i < 130; ++i) {
      Block filler;
      filler.name = "F" + std::to_string(i);
      drawing.blocks.insert(filler);
    }
    Block anonymous;
    anonymous.name = "*U3";
    drawing.blocks.insert(anonymous);
    Block named;
    named.name = "DYN";
    drawing.blocks.insert(named);
    Insert user;
    user.block_name = "*U3";
    Entity entity{user, {}, Handle{0x70}};
    if (user_place == "layout") {
      drawing.layouts.push_back(Layout("Sheet", 1));
      drawing.layouts.items_mut().back().store.insert(entity);
    } else if (user_place == "block") {
      drawing.blocks.block_mut("F7")->store.insert(entity);
    }
    return drawing;
  };
  for (const std::string place : {"layout", "block"}) {
    Drawing drawing = drawing_with(place);
    release_anonymous_block(drawing, "*U3");
    EXPECT_TRUE(drawing.blocks.block_by_name("*U3")) << place;
  }

  Drawing drawing = drawing_with("");
  const std::size_t blocks = drawing.blocks.size();
  release_anonymous_block(drawing, "DYN");  // a named block is never a candidate
  EXPECT_EQ(drawing.blocks.size(), blocks);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(drawing.blocks.find("f5"));
  ASSERT_TRUE(drawing.blocks.index_built());
  const auto kept_objects = drawing.objects;
  release_anonymous_block(drawing, "*U9");  // used by nobody, absent from the table
  EXPECT_FALSE(drawing.blocks.index_built());
  EXPECT_EQ(drawing.blocks.size(), blocks);
  EXPECT_EQ(drawing.objects, kept_objects);  // no retained entry touched, not even copied
  release_anonymous_block(drawing, "*U3");
  EXPECT_FALSE(drawing.blocks.block_by_name("*U3"));
  EXPECT_TRUE(drawing.blocks.block_by_name("DYN"));
}

TEST(AnonymousBlocks, RecordAndArrayTag) {
  Drawing drawing = Drawing::new_default();
  drawing.handle_seed = 0x50000;
  const Handle h = register_block_record(drawing, "door");
  EXPECT_EQ(h.value, 0x50000u);
  EXPECT_EQ(drawing.handle_seed, 0x50001u);
  EXPECT_EQ(drawing.objects->referenced_records.at(h), (SymbolName{"BLOCK_RECORD", "DOOR"}));
  // Content shared with another holder is copied first; an entry already under
  // the new handle is replaced; only ASCII letters change case.
  const auto shared = drawing.objects;
  drawing.objects_mut().referenced_records.insert_or_assign(Handle{0x50001}, SymbolName{"LAYER", "old"});
  const auto held = drawing.objects;
  const Handle again = register_block_record(drawing, "t\xC3\xBCr-\xC3\x9F_a");
  EXPECT_EQ(again.value, 0x50001u);
  EXPECT_EQ(drawing.handle_seed, 0x50002u);
  EXPECT_NE(drawing.objects, held);
  EXPECT_EQ(held->referenced_records.at(again), (SymbolName{"LAYER", "old"}));
  EXPECT_EQ(drawing.objects->referenced_records.at(again), (SymbolName{"BLOCK_RECORD", "T\xC3\xBCR-\xC3\x9F_A"}));
  EXPECT_EQ(shared->referenced_records.count(again), 0u);

  // Every tag section goes (its name in any letter case), each up to the next 1001 group.
  Groups two = {{"acdbblockarrayactiontag", 1001}, {"1", 1070}, {"A", 1001}, {"x", 1000},
                {"AcDbBlockArrayActionTag", 1001}, {"1", 1070}, {"B", 1001}, {"2", 1070}};
  array_action_tag(two, false);
  EXPECT_EQ(two, (Groups{{"A", 1001}, {"x", 1000}, {"B", 1001}, {"2", 1070}}));
  array_action_tag(two, true);
  EXPECT_EQ(two, (Groups{{"A", 1001}, {"x", 1000}, {"B", 1001}, {"2", 1070}, {"AcDbBlockArrayActionTag", 1001},
                         {"1", 1070}}));
  // Tagging an entity that carries two tag sections also leaves exactly one, at the end.
  Groups twice = {{"AcDbBlockArrayActionTag", 1001}, {"1", 1070}, {"A", 1001}, {"x", 1000},
                  {"ACDBBLOCKARRAYACTIONTAG", 1001}, {"1", 1070}};
  array_action_tag(twice, true);
  EXPECT_EQ(twice, (Groups{{"A", 1001}, {"x", 1000}, {"AcDbBlockArrayActionTag", 1001}, {"1", 1070}}));
  // Tagging an entity that carries the tag leaves exactly one section, at the end.
  array_action_tag(two, true);
  EXPECT_EQ(two, (Groups{{"A", 1001}, {"x", 1000}, {"B", 1001}, {"2", 1070}, {"AcDbBlockArrayActionTag", 1001},
                         {"1", 1070}}));
  Groups none = {{"A", 1001}};
  array_action_tag(none, false);
  EXPECT_EQ(none, (Groups{{"A", 1001}}));
}

TEST_F(DynEval, PolarStretchRotatesThenMovesAndRotateOnlyEntitiesOnlyTurn) {
  // Definition vector (10, 0), stored (0, 12): a quarter turn about the base
  // point, then the end moves on by (0, 2).
  add_node("BLOCKPOLARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockPolarParameter"));
  Groups polar = action_header(2, {0x100, 0x101});
  append(polar, {{"AcDbBlockPolarStretchAction", 100}});
  append(polar, connections(1, {"UpdatedDistance", "UpdatedAngle"}));
  append(polar, {{"0", 73}, {"2", 72}, {"102", 331}, {"100", 331}, {"1", 74}, {"100", 332}, {"1", 75},
                 {"1", 76}, {"0", 78}, {"0", 141}, {"0", 140}});
  add_node("BLOCKPOLARSTRETCHACTION", 0x21, polar);
  store_points(1, {0, 0, 0}, {0, 12, 0});
  finish({line(0x100, {10, 0, 0}, {11, 0, 0}), line(0x101, {5, 0, 0}, {6, 0, 0}),
          line(0x102, {2, 0, 0}, {3, 0, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  struct Expected {
    Point3 start;
    Point3 end;
  };
  // The entry's index list moves only the end; no entry moves the whole line;
  // the rotate-only line turns; a rotate-only line that is also selected gets
  // only the selection's pair.
  const Expected expected[] = {{{0, 10, 0}, {0, 13, 0}}, {{0, 7, 0}, {0, 8, 0}}, {{0, 2, 0}, {0, 3, 0}}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Line* l = r[i]->get_if<Line>();
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->start.x, expected[i].start.x, 1e-9);
    EXPECT_NEAR(l->start.y, expected[i].start.y, 1e-9);
    EXPECT_NEAR(l->end.x, expected[i].end.x, 1e-9);
    EXPECT_NEAR(l->end.y, expected[i].end.y, 1e-9);
  }
}

TEST_F(DynEval, StretchMovesArcEndsAndPolylineVerticesInsideTheFrame) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100, 0x101, 0x102},
      {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"12", 1021}, {"0", 73}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 0, 0});  // displacement (5, 0)
  Arc arc;
  arc.radius = 10;
  arc.start_angle = 0;
  arc.end_angle = std::numbers::pi / 2;
  LwPolyline poly;
  poly.vertices = {{0, 5}, {10, 5}, {10, 8}, {0, 8}};
  Wipeout wipeout;
  wipeout.outline = {{9, 1}, {20, 1}, {9, 2}};
  finish({Entity{arc, {}, Handle{0x100}}, Entity{poly, {}, Handle{0x101}}, Entity{wipeout, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();

  // The arc's start (10, 0) is inside and moves to (15, 0); its end (0, 10)
  // stays; the height over the chord is kept.
  const Arc* a = r[0]->get_if<Arc>();
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->center.x + a->radius * std::cos(a->start_angle), 15.0, 1e-9);
  EXPECT_NEAR(a->center.y + a->radius * std::sin(a->start_angle), 0.0, 1e-9);
  EXPECT_NEAR(a->center.x + a->radius * std::cos(a->end_angle), 0.0, 1e-9);
  EXPECT_NEAR(a->center.y + a->radius * std::sin(a->end_angle), 10.0, 1e-9);
  const double half_chord = std::hypot(15.0, 10.0) / 2;
  const double height = a->radius - std::sqrt(a->radius * a->radius - half_chord * half_chord);
  EXPECT_NEAR(height, 10.0 * (1 - std::cos(std::numbers::pi / 4)), 1e-9);

  const LwPolyline* p = r[1]->get_if<LwPolyline>();
  ASSERT_NE(p, nullptr);
  const std::vector<std::pair<double, double>> moved = {{0, 5}, {15, 5}, {15, 8}, {0, 8}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p->vertices[i].x, moved[i].first) << i;
    EXPECT_EQ(p->vertices[i].y, moved[i].second) << i;
  }
  const Wipeout* w = r[2]->get_if<Wipeout>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->outline, (std::vector<Vec2>{{14, 1}, {20, 1}, {14, 2}}));
}

// A stretch of (5, 3): an arc with both ends in the frame moves whole, a
// polyline's vertices in the frame move in both axes, and a half circle whose
// stored angles run from 3π/2 past 0 to π/2 keeps its side and its height
// over the chord when only its end moves: from (10, -5)-(10, 5) through
// (15, 0) to (10, -5)-(15, 8), its middle 5 to the right of the new chord.
TEST_F(DynEval, StretchWithBothAxesMovesArcEndsAndVertices) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100, 0x101, 0x102},
      {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"12", 1021}, {"0", 73}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 3, 0});  // displacement (5, 3)
  Arc whole;
  whole.center = {10, 5, 0};
  whole.radius = 1;
  whole.start_angle = 0;
  whole.end_angle = std::numbers::pi;
  Arc half;
  half.center = {10, 0, 0};
  half.radius = 5;
  half.start_angle = 3 * std::numbers::pi / 2;
  half.end_angle = std::numbers::pi / 2;
  LwPolyline poly;
  poly.vertices = {{0, 5}, {10, 5}, {10, 8}, {0, 8}};
  finish({Entity{whole, {}, Handle{0x100}}, Entity{half, {}, Handle{0x101}}, Entity{poly, {}, Handle{0x102}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);

  const Arc* a = r[0]->get_if<Arc>();
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->center.x, 15.0, 1e-12);
  EXPECT_NEAR(a->center.y, 8.0, 1e-12);
  EXPECT_EQ(a->radius, 1.0);

  const Arc* h = r[1]->get_if<Arc>();
  ASSERT_NE(h, nullptr);
  const auto at = [&](double angle) {
    return Vec2{h->center.x + h->radius * std::cos(angle), h->center.y + h->radius * std::sin(angle)};
  };
  const Vec2 start = at(h->start_angle);
  const Vec2 end = at(h->end_angle);
  EXPECT_NEAR(start.x, 10.0, 1e-9);
  EXPECT_NEAR(start.y, -5.0, 1e-9);
  EXPECT_NEAR(end.x, 15.0, 1e-9);
  EXPECT_NEAR(end.y, 8.0, 1e-9);
  double sweep = std::fmod(h->end_angle - h->start_angle, 2 * std::numbers::pi);
  if (sweep < 0) sweep += 2 * std::numbers::pi;
  const Vec2 middle = at(h->start_angle + sweep / 2);
  const double chord = std::hypot(5.0, 13.0);
  EXPECT_NEAR(middle.x, 12.5 + 5 * 13 / chord, 1e-9);
  EXPECT_NEAR(middle.y, 1.5 - 5 * 5 / chord, 1e-9);

  const LwPolyline* p = r[2]->get_if<LwPolyline>();
  ASSERT_NE(p, nullptr);
  const std::vector<std::pair<double, double>> moved = {{0, 5}, {15, 8}, {15, 11}, {0, 8}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p->vertices[i].x, moved[i].first) << i;
    EXPECT_EQ(p->vertices[i].y, moved[i].second) << i;
  }
}

// A stretch frame holding both ends of an arc moves the whole arc; an entity
// of another kind with an index entry moves whole as well.
TEST_F(DynEval, StretchMovesArcsWithBothEndsInsideAndOtherKindsWhole) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_stretch_action({0x100, 0x101},
      {{"2", 72}, {"8", 1011}, {"-1", 1021}, {"12", 1011}, {"12", 1021}, {"1", 73}, {"101", 331},
       {"1", 74}, {"0", 94}, {"0", 75}});
  store_points(1, {0, 0, 0}, {15, 0, 0});  // displacement (5, 0)
  Arc arc;
  arc.center = {10, 5, 0};
  arc.radius = 1;
  arc.start_angle = 0;
  arc.end_angle = std::numbers::pi;
  Circle circle;
  circle.center = {0, 50, 0};
  circle.radius = 2;
  finish({Entity{arc, {}, Handle{0x100}}, Entity{circle, {}, Handle{0x101}}});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  const Arc* a = r[0]->get_if<Arc>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->center, (Point3{15, 5, 0}));
  EXPECT_EQ(a->radius, 1.0);
  EXPECT_EQ(a->start_angle, 0.0);
  EXPECT_EQ(a->end_angle, std::numbers::pi);
  const Circle* c = r[1]->get_if<Circle>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->center, (Point3{5, 50, 0}));
}

// A flip mirrors a left-baseline text about the flip line and keeps it
// readable: the angle stays 0, the justification becomes right and both
// points lie at the mirrored insertion point. A single-line attribute
// definition does the same, and the reference's attribute of that tag follows.
TEST_F(DynEval, FlippedTextsAndAttributesStayReadable) {
  add_node("BLOCKFLIPPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {0, 10, 0}, "AcDbBlockFlipParameter"));
  store_flip(1, {0, 0, 0}, {0, 10, 0}, true);
  Groups action = action_header(2, {0x100, 0x101});
  append(action, {{"AcDbBlockFlipAction", 100}});
  append(action, connections(1, {"UpdatedFlip"}));
  add_node("BLOCKFLIPACTION", 0x21, action);
  Text text;
  text.insertion = {2, 0, 0};
  text.text = "T";
  text.height = 1;
  AttDef def;
  def.insertion = {3, 1, 0};
  def.tag = "TAG";
  def.height = 1;
  finish({Entity{text, {}, Handle{0x100}}, Entity{def, {}, Handle{0x101}}}, 0);
  add_reference(0x50);
  drawing.model.modify_record(Handle{0x50}, [](Entity& e) {
    AttributeRecord attribute;
    attribute.tag = "tag";
    attribute.insertion = {3, 1, 0};
    attribute.height = 1;
    e.get_if<Insert>()->attributes = {attribute};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  const Text* t = r[0]->get_if<Text>();
  const AttDef* d = r[1]->get_if<AttDef>();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(d, nullptr);
  const Text* mirrored[] = {t, d, &reference().attributes.at(0)};
  const Point3 expected[] = {{-2, 0, 0}, {-3, 1, 0}, {-3, 1, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(mirrored[i]->insertion.x, expected[i].x, 1e-12);
    EXPECT_NEAR(mirrored[i]->insertion.y, expected[i].y, 1e-12);
    EXPECT_NEAR(mirrored[i]->rotation, 0.0, 1e-12);
    EXPECT_EQ(mirrored[i]->horizontal_alignment, 2u);
    ASSERT_TRUE(mirrored[i]->alignment_point.has_value());
    EXPECT_NEAR(mirrored[i]->alignment_point->x, expected[i].x, 1e-12);
  }
}

// An attribute follows every change of its definition in the order the
// actions made them: a move by (3, 4) and then a doubling about (0, 0) take
// the definition at (1, 0) to (8, 8), so the attribute of the reference at
// (100, 0) goes from (101, 0) to (108, 8).
TEST_F(DynEval, AttributesFollowTheirDefinitionsChangesInOrder) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  add_node("BLOCKLINEARPARAMETER", 0x22, two_point_parameter(3, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  Groups scale = action_header(4, {0x100});
  append(scale, {{"AcDbBlockActionWithBasePt", 100}, {"3", 92}, {"Distance", 301}, {"0", 93}, {"", 302},
                 {"0", 1011}, {"0", 1021}, {"0", 1031}, {"0", 280}, {"0", 1012}, {"0", 1022}, {"0", 1032},
                 {"AcDbBlockScaleAction", 100}, {"3", 94}, {"XSCALE", 303}});
  add_node("BLOCKSCALEACTION", 0x23, scale);
  store_points(1, {0, 0, 0}, {13, 4, 0});  // displacement (3, 4)
  store_points(3, {0, 0, 0}, {20, 0, 0});  // twice the length
  AttDef def;
  def.tag = "T";
  def.insertion = {1, 0, 0};
  finish({Entity{def, {}, Handle{0x100}}}, 0);
  add_reference(0x50, {100, 0, 0});
  drawing.model.modify_record(Handle{0x50}, [](Entity& e) {
    AttributeRecord attribute;
    attribute.tag = "T";
    attribute.insertion = {101, 0, 0};
    e.get_if<Insert>()->attributes = {attribute};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const Point3 moved = records()[0]->get_if<AttDef>()->insertion;
  EXPECT_NEAR(moved.x, 8.0, 1e-12);
  EXPECT_NEAR(moved.y, 8.0, 1e-12);
  ASSERT_EQ(reference().attributes.size(), 1u);
  EXPECT_NEAR(reference().attributes[0].insertion.x, 108.0, 1e-12);
  EXPECT_NEAR(reference().attributes[0].insertion.y, 8.0, 1e-12);
}

// The reference's attributes are taken into block coordinates through the
// block's base point: with the base at (5, 0) and the reference at (100, 0),
// the definition at (1, 0) shows at (96, 0); doubled about (0, 0) it is at
// (2, 0), which shows at (97, 0).
TEST_F(DynEval, AttributesFollowThroughTheBlockBasePoint) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  Groups scale = action_header(2, {0x100});
  append(scale, {{"AcDbBlockActionWithBasePt", 100}, {"1", 92}, {"Distance", 301}, {"0", 93}, {"", 302},
                 {"0", 1011}, {"0", 1021}, {"0", 1031}, {"0", 280}, {"0", 1012}, {"0", 1022}, {"0", 1032},
                 {"AcDbBlockScaleAction", 100}, {"1", 94}, {"XSCALE", 303}});
  add_node("BLOCKSCALEACTION", 0x21, scale);
  store_points(1, {0, 0, 0}, {20, 0, 0});  // twice the length
  AttDef def;
  def.tag = "T";
  def.insertion = {1, 0, 0};
  finish({Entity{def, {}, Handle{0x100}}}, 0, {5, 0, 0});
  add_reference(0x50, {100, 0, 0});
  drawing.model.modify_record(Handle{0x50}, [](Entity& e) {
    AttributeRecord attribute;
    attribute.tag = "T";
    attribute.insertion = {96, 0, 0};
    e.get_if<Insert>()->attributes = {attribute};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_NEAR(records()[0]->get_if<AttDef>()->insertion.x, 2.0, 1e-12);
  ASSERT_EQ(reference().attributes.size(), 1u);
  EXPECT_NEAR(reference().attributes[0].insertion.x, 97.0, 1e-12);
  EXPECT_NEAR(reference().attributes[0].insertion.y, 0.0, 1e-12);
}

// A multi-line definition and the reference's multi-line attribute carry
// their MTEXT form along: a move by (3, 4) takes the definition's text at
// (1, 0) to (4, 4) and the attribute's text at (101, 0) to (104, 4).
TEST_F(DynEval, MultilineAttributesMoveTheirTextForm) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  store_points(1, {0, 0, 0}, {13, 4, 0});  // displacement (3, 4)
  AttDef def;
  def.tag = "T";
  def.insertion = {1, 0, 0};
  MTextData form;
  form.content = "a\\Pb";
  form.insertion = {1, 0, 0};
  def.multiline = std::pair{form, std::string("a b")};
  finish({Entity{def, {}, Handle{0x100}}}, 0);
  add_reference(0x50, {100, 0, 0});
  drawing.model.modify_record(Handle{0x50}, [&](Entity& e) {
    AttributeRecord attribute;
    attribute.tag = "T";
    attribute.insertion = {101, 0, 0};
    MTextData shown = form;
    shown.insertion = {101, 0, 0};
    attribute.multiline = std::pair{shown, std::string("a b")};
    e.get_if<Insert>()->attributes = {attribute};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const AttDef* moved = records()[0]->get_if<AttDef>();
  ASSERT_NE(moved, nullptr);
  ASSERT_TRUE(moved->multiline.has_value());
  EXPECT_NEAR(moved->multiline->first.insertion.x, 4.0, 1e-12);
  EXPECT_NEAR(moved->multiline->first.insertion.y, 4.0, 1e-12);
  ASSERT_EQ(reference().attributes.size(), 1u);
  const AttributeRecord& attribute = reference().attributes[0];
  ASSERT_TRUE(attribute.multiline.has_value());
  EXPECT_NEAR(attribute.multiline->first.insertion.x, 104.0, 1e-12);
  EXPECT_NEAR(attribute.multiline->first.insertion.y, 4.0, 1e-12);
  EXPECT_EQ(attribute.multiline->second, "a b");
}

TEST_F(DynEval, AttributesFollowTheirMovedDefinitionsByTag) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  add_move_action(0x100);
  store_points(1, {0, 0, 0}, {13, 4, 0});  // displacement (3, 4)
  AttDef moved;
  moved.tag = "Name";
  moved.insertion = {1, 0, 0};
  AttDef still;
  still.tag = "OTHER";
  still.insertion = {1, 1, 0};
  finish({Entity{moved, {}, Handle{0x100}}, Entity{still, {}, Handle{0x101}}}, 0);
  add_reference(0x50, {100, 0, 0});
  drawing.model.modify_record(Handle{0x50}, [](Entity& e) {
    AttributeRecord name;
    name.tag = "nAME";
    name.insertion = {101, 0, 0};
    AttributeRecord other;
    other.tag = "OTHER";
    other.insertion = {101, 1, 0};
    e.get_if<Insert>()->attributes = {name, other};
  });
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  EXPECT_EQ(records()[0]->get_if<AttDef>()->insertion, (Point3{4, 4, 0}));
  const auto& attributes = reference().attributes;
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_NEAR(attributes[0].insertion.x, 104.0, 1e-12);
  EXPECT_NEAR(attributes[0].insertion.y, 4.0, 1e-12);
  EXPECT_EQ(attributes[1].insertion, (Point3{101, 1, 0}));
}

TEST_F(DynEval, XyArrayFillsItsGridWithTaggedCopies) {
  add_node("BLOCKXYPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {1, 1, 0}, "AcDbBlockXYParameter"));
  Groups array = action_header(2, {0x100});
  append(array, {{"AcDbBlockArrayAction", 100}});
  append(array, connections(1, {""}));
  append(array, {{"2", 140}, {"2", 141}});
  add_node("BLOCKARRAYACTION", 0x21, array);
  store_points(1, {0, 0, 0}, {-4, 4, 0});  // two columns leftwards, two rows up
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const auto r = records();
  ASSERT_EQ(r.size(), 4u);
  const std::vector<Point3> starts = {{0, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {-2, 2, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i]->get_if<Line>()->start, starts[i]) << i;
    EXPECT_EQ(r[i]->common.xdata().empty(), i == 0) << i;
  }
}

TEST_F(DynEval, AnAnonymousDynamicBlockIsReleasedWhenItsLastReferenceLeavesIt) {
  restart("*U1");
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 2);
  drawing.objects_mut().entity_links[Handle{0x100}].xdata = {{"kept", 1000}};
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 2u);
  EXPECT_EQ(reference(0x50).block_name, "*U2");
  EXPECT_EQ(reference(0x51).block_name, "*U3");
  EXPECT_FALSE(drawing.blocks.find("*U1"));
  EXPECT_EQ(drawing.objects->entity_links.count(Handle{0x100}), 0u);
  EXPECT_EQ(drawing.objects->record_extras.count({"BLOCK_RECORD", "*U1"}), 0u);
  // The copies keep the kept records of the entity they came from.
  EXPECT_EQ(drawing.objects->entity_links.at(records(0x50)[0]->handle).xdata, (Groups{{"kept", 1000}}));
}

TEST(AnonymousBlocks, ReleasedNumbersAreTakenAgainLowestFirst) {
  Drawing drawing = Drawing::new_default();
  add_blocks(drawing, {"*U1", "*U2", "*u4", "*U6"});
  DynEvalSession session(drawing);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U3");
  release_anonymous_block(drawing, "*U6", &session);  // above the numbers handed out: found again in turn
  release_anonymous_block(drawing, "*U2", &session);
  release_anonymous_block(drawing, "*U1", &session);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U1");
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U2");
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U5");
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U6");
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U7");
}

// A name with a leading zero is not the name of its number: "*U01" and "*U0"
// leave "*U1" free.
TEST(AnonymousBlocks, NamesWithALeadingZeroTakeNoNumber) {
  Drawing drawing = Drawing::new_default();
  add_blocks(drawing, {"*U01", "*U0"});
  DynEvalSession session(drawing);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U1");
}

// Numbers follow the block table in either letter case: a released "*u" name
// frees its number, a lower-case name added after the session began takes
// its number, and a freed number that a block took again is passed over.
TEST(AnonymousBlocks, FreedNumbersFollowTheTableInEitherCase) {
  Drawing drawing = Drawing::new_default();
  add_blocks(drawing, {"*U1", "*u2"});
  DynEvalSession session(drawing);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U3");
  release_anonymous_block(drawing, "*u2", &session);
  EXPECT_FALSE(drawing.blocks.find("*u2"));
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U2");
  Block later;
  later.name = "*u4";
  drawing.blocks.insert(later);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U5");
  release_anonymous_block(drawing, "*U1", &session);
  Block again;
  again.name = "*U1";
  drawing.blocks.insert(again);
  EXPECT_EQ(session.next_anonymous_name(drawing), "*U6");
}

// Releasing a block gives up the uses its own references made: an anonymous
// block that only the released one referenced is unused and goes next.
TEST(AnonymousBlocks, ReleaseDropsTheUsesOfTheReleasedBlock) {
  Drawing drawing = Drawing::new_default();
  Block outer;
  outer.name = "*U1";
  Insert inner_use;
  inner_use.block_name = "*U2";
  outer.store.insert(Entity{inner_use, {}, Handle{0x90}});
  drawing.blocks.insert(outer);
  Block inner;
  inner.name = "*U2";
  drawing.blocks.insert(inner);
  DynEvalSession session(drawing);
  EXPECT_TRUE(session.name_in_use("*u2"));
  release_anonymous_block(drawing, "*U2", &session);
  EXPECT_TRUE(drawing.blocks.find("*U2"));
  release_anonymous_block(drawing, "*U1", &session);
  EXPECT_FALSE(drawing.blocks.find("*U1"));
  EXPECT_FALSE(session.name_in_use("*U2"));
  release_anonymous_block(drawing, "*U2", &session);
  EXPECT_FALSE(drawing.blocks.find("*U2"));
}

// A block record registered for a dynamic block carries the upper-case name,
// takes the first free handle at the seed, and answers again for any case.
TEST(AnonymousBlocks, RegisteredDynamicBlockRecordIsUpperCase) {
  Drawing drawing = Drawing::new_default();
  drawing.handle_seed = 0x7100;
  DynEvalSession session(drawing);
  const Handle h = session.dynamic_block_record(drawing, "Door");
  EXPECT_EQ(h, Handle{0x7100});
  ASSERT_EQ(drawing.objects->referenced_records.count(h), 1u);
  EXPECT_EQ(drawing.objects->referenced_records.at(h).type_name, "BLOCK_RECORD");
  EXPECT_EQ(drawing.objects->referenced_records.at(h).name, "DOOR");
  EXPECT_EQ(session.dynamic_block_record(drawing, "DOOR"), h);
  EXPECT_EQ(session.take_handle(drawing), Handle{0x7101});
}

TEST_F(DynEval, EvaluationCapStopsAtTenThousand) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  for (std::uint64_t i = 0; i < 10001; ++i) add_reference(0x100000 + i);
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 10000u);
  EXPECT_EQ(reference(0x100000 + 9999).block_name.substr(0, 2), "*U");
  EXPECT_EQ(reference(0x100000 + 10000).block_name, "DYN");
}

// The cap follows the walk order: model space first, then the layouts, and
// within a store the storage order rather than the handle order. With 9,999
// model references and two in a layout, the layout reference stored first is
// the 10,000th and the one stored after it keeps its state.
TEST_F(DynEval, EvaluationCapFollowsTheWalkOrder) {
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  for (std::uint64_t i = 0; i < 9999; ++i) add_reference(0x200000 + i);
  Layout layout("L1", 1);
  Insert plain;
  plain.block_name = dyn_name;
  for (const std::uint64_t h : {0x100001u, 0x100000u}) {
    layout.store.insert(Entity{plain, {}, Handle{h}});
    drawing.objects_mut().entity_links[Handle{h}].extension_dictionary = Handle{0x60};
  }
  drawing.layouts.push_back(std::move(layout));
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 10000u);
  EXPECT_EQ(reference(0x200000 + 9998).block_name.substr(0, 2), "*U");
  const ObjectStore& layout_store = drawing.layouts.items().back().store;
  EXPECT_EQ(layout_store.get(Handle{0x100001})->get_if<Insert>()->block_name.substr(0, 2), "*U");
  EXPECT_EQ(layout_store.get(Handle{0x100000})->get_if<Insert>()->block_name, "DYN");
}

// References of a dynamic block without stored data are each looked at, but
// the block's graph is read once for the pass, not once per reference: a
// large graph with many plain references stays linear.
TEST_F(DynEval, PlainReferencesOfALargeGraphAreCheckedInLinearTime) {
  for (int i = 0; i < 2000; ++i) {
    add_node("BLOCKLINEARPARAMETER", 0x20000 + i,
             two_point_parameter(i + 1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  }
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  for (std::uint64_t i = 0; i < 20000; ++i) {
    Insert insert;
    insert.block_name = dyn_name;
    drawing.model.insert(Entity{insert, {}, Handle{0x100000 + i}});
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 0u);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(reference(0x100000 + 19999).block_name, "DYN");
  EXPECT_LT(seconds, 5.0);
}

// Every reference is looked up in the spaces once per check, through an index:
// references of many layouts and references nested in a block (which are in
// no space) are checked without a walk over every layout each.
TEST_F(DynEval, ReferencesAmongManyLayoutsAreCheckedInLinearTime) {
  constexpr std::uint64_t kLayouts = 8000;
  constexpr std::uint64_t kNested = 20000;
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  Insert plain;
  plain.block_name = dyn_name;
  for (std::uint64_t i = 0; i < kLayouts; ++i) {
    Layout layout("L" + std::to_string(i), static_cast<std::int32_t>(i + 1));
    layout.store.insert(Entity{plain, {}, Handle{0x200000 + i}});
    drawing.layouts.push_back(std::move(layout));
  }
  Block holder;
  holder.name = "HOLDER";
  for (std::uint64_t i = 0; i < kNested; ++i) holder.store.insert(Entity{plain, {}, Handle{0x300000 + i}});
  drawing.blocks.insert(std::move(holder));
  // One reference with stored values, in the last layout, is still evaluated.
  Insert stored_reference = plain;
  drawing.layouts.items_mut().back().store.insert(Entity{stored_reference, {}, Handle{0x50}});
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%llu layouts and %llu nested references checked in %.3f s\n",
              static_cast<unsigned long long>(kLayouts), static_cast<unsigned long long>(kNested), seconds);
  EXPECT_EQ(drawing.layouts.items().back().store.get(Handle{0x50})->get_if<Insert>()->block_name.substr(0, 2), "*U");
  // About 0.1 s here; a walk over every layout per reference took 4.4 s with
  // half as many layouts, and grows with their count.
  EXPECT_LT(seconds, 1.5);
}

// References inside block definitions are never evaluated: the driver passes
// over them without looking for them in every layout, so many of them in a
// drawing of many layouts stay linear, and the model reference is evaluated.
TEST_F(DynEval, NestedReferencesBesideManyLayoutsArePassedInLinearTime) {
  constexpr std::uint64_t kLayouts = 5000;
  constexpr std::uint64_t kNested = 20000;
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {12, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})});
  for (std::uint64_t i = 0; i < kLayouts; ++i) drawing.layouts.push_back(Layout("S" + std::to_string(i), static_cast<std::int32_t>(i + 1)));
  Block holder;
  holder.name = "HOLDER";
  for (std::uint64_t i = 0; i < kNested; ++i) {
    Insert nested;
    nested.block_name = dyn_name;
    holder.store.insert(Entity{nested, {}, Handle{0x400000 + i}});
    drawing.objects_mut().entity_links[Handle{0x400000 + i}].extension_dictionary = Handle{0x60};
  }
  drawing.blocks.insert(std::move(holder));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%llu nested references passed in %.3f s\n", static_cast<unsigned long long>(kNested), seconds);
  EXPECT_EQ(reference().block_name, "*U1");
  EXPECT_EQ(drawing.blocks.find("HOLDER")->store.get(Handle{0x400000 + kNested - 1})->get_if<Insert>()->block_name,
            dyn_name);
  // About 0.035 s here alone and 0.13 s under load; looking for each nested
  // reference in every layout took 4.7 s.
  EXPECT_LT(seconds, 1.5);
}

// Every stage finds a parameter node through an index built once per
// evaluation, and a visibility state's handles through a set: many move
// actions, each carrying a point parameter along, a moved base point and a
// visibility parameter controlling many handles stay linear.
TEST_F(DynEval, ManyParametersActionsAndVisibleHandlesAreEvaluatedInLinearTime) {
  constexpr int kMoves = 3000;
  constexpr int kHandles = 30000;
  add_node("BLOCKBASEPOINTPARAMETER", 0x20, one_point_parameter(1, {0, 0, 0}, "AcDbBlockBasePointParameter"));
  store_point(1, {1, 0, 0});
  for (int i = 0; i < kMoves; ++i) {
    const std::int32_t linear = 2 + i;
    const std::int32_t point = 2 + kMoves + i;
    const std::uint64_t point_handle = 0x40000 + static_cast<std::uint64_t>(i);
    add_node("BLOCKLINEARPARAMETER", 0x30000 + static_cast<std::uint64_t>(i),
             two_point_parameter(linear, {0, 0, 0}, {10, 0, 0}, "AcDbBlockLinearParameter"));
    add_node("BLOCKPOINTPARAMETER", point_handle, one_point_parameter(point, {5, 5, 0}, "AcDbBlockPointParameter"));
    Groups move = action_header(2 + 2 * kMoves + i, {0x100, point_handle});
    append(move, {{"AcDbBlockMoveAction", 100}});
    append(move, connections(linear, {"UpdatedX", "UpdatedY"}));
    add_node("BLOCKMOVEACTION", 0x50000 + static_cast<std::uint64_t>(i), move);
    store_points(linear, {0, 0, 0}, {11, 0, 0});
  }
  // Controls 0x100, 0x101 and kHandles handles of no entity; "Open" shows all but 0x100.
  Groups vis = eval_header(2 + 3 * kMoves, "Visibility");
  append(vis, {{"AcDbBlockParameter", 100}, {"1", 280}, {"AcDbBlock1PtParameter", 100}});
  append(vis, point_groups(1010, {}));
  append(vis, {{"AcDbBlockVisibilityParameter", 100}, {"Vis", 301}, {"", 302},
               {std::to_string(kHandles + 2), 93}, {"100", 331}, {"101", 331}});
  for (int k = 0; k < kHandles; ++k) vis.push_back({hex(0x200000 + static_cast<std::uint64_t>(k)), 331});
  append(vis, {{"1", 92}, {"Open", 303}, {std::to_string(kHandles + 1), 94}});
  for (int k = kHandles - 1; k >= 0; --k) vis.push_back({hex(0x200000 + static_cast<std::uint64_t>(k)), 332});
  append(vis, {{"101", 332}, {"0", 95}});
  add_node("BLOCKVISIBILITYPARAMETER", 0x60000, vis);
  store_text(2 + 3 * kMoves, "Open");
  finish({line(0x100, {0, 0, 0}, {1, 0, 0}), line(0x101, {0, 1, 0}, {1, 1, 0})});

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(evaluate_dynamic_blocks(drawing), 1u);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d moves and %d visibility handles evaluated in %.3f s\n", kMoves, kHandles, seconds);
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  // Each move adds (1, 0); the base-point shift takes 1 back.
  EXPECT_EQ(r[0]->get_if<Line>()->start, (Point3{kMoves - 1.0, 0, 0}));
  EXPECT_EQ(r[1]->get_if<Line>()->start, (Point3{-1, 1, 0}));
  EXPECT_FALSE(r[0]->common.visible);
  EXPECT_TRUE(r[1]->common.visible);
  // About 0.2 s here alone and 0.85 s under a loaded parallel test run; scans of
  // every parameter per look-up and of every visible handle per controlled one took 5 s alone.
  EXPECT_LT(seconds, 3.0);
}

// Each evaluated reference is changed in the store the session's index names:
// references behind many layouts are brought to their state without a walk
// over every layout per reference.
TEST_F(DynEval, ReferencesBehindManyLayoutsAreEvaluatedInLinearTime) {
  constexpr std::uint64_t kEmptyLayouts = 50000;
  constexpr std::uint64_t kReferences = 3000;
  add_node("BLOCKLINEARPARAMETER", 0x20, two_point_parameter(1, {0, 0, 0}, {2, 0, 0}, "AcDbBlockLinearParameter"));
  store_points(1, {0, 0, 0}, {3, 0, 0});
  finish({line(0x100, {0, 0, 0}, {1, 0, 0})}, 0);
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  for (std::uint64_t i = 0; i < kEmptyLayouts; ++i)
    drawing.layouts.push_back(Layout("E" + std::to_string(i), static_cast<std::int32_t>(i + 1)));
  Insert dynamic;
  dynamic.block_name = dyn_name;
  for (std::uint64_t i = 0; i < kReferences; ++i) {
    Layout layout("R" + std::to_string(i), static_cast<std::int32_t>(kEmptyLayouts + i + 1));
    layout.store.insert(Entity{dynamic, {}, Handle{0x200000 + i}});
    drawing.layouts.push_back(std::move(layout));
    drawing.objects_mut().entity_links[Handle{0x200000 + i}].extension_dictionary = Handle{0x60};
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(evaluate_dynamic_blocks(drawing), kReferences);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%llu references behind %llu layouts evaluated in %.3f s\n",
              static_cast<unsigned long long>(kReferences), static_cast<unsigned long long>(kEmptyLayouts), seconds);
  const Insert* last = drawing.layouts.items().back().store.get(Handle{0x200000 + kReferences - 1})->get_if<Insert>();
  EXPECT_EQ(last->block_name.substr(0, 2), "*U");
  // About 0.3 s here; finding each reference's store by a walk of the layouts took 6 s.
  EXPECT_LT(seconds, 2.5);
}

}  // namespace
}  // namespace vorn::doc
