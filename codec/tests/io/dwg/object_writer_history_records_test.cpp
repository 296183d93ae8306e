// Solid-history records and TABLECONTENT objects written by the DWG object
// writer: the history's graph reference, the node header's transform order,
// every node kind read back by the DWG reader as it was written, and the
// sample drawings' histories and table contents through whole files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/object_writer_record_split.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/small_sat_model.h"

namespace kestrand {
namespace {

BlockEvaluationObject solid_history_object(std::string dxf_name, std::uint8_t sub_kind, DynamicBlockData typed) {
  BlockEvaluationObject object;
  object.dxf_name = std::move(dxf_name);
  object.sub_kind = sub_kind;
  object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
  return object;
}

ShNodeHeader history_sample_header(double shift) {
  ShNodeHeader header;
  // Bit-longs past 65,535 and doubles other than 0 and 1 tell the widths
  // and the neighbours apart.
  header.expression.leading_id = -1;
  header.expression.group98 = 70033;
  header.expression.group99 = 70029;
  header.expression.expr_id = 70007;
  // No value, stored as the code -9999 as the sample drawings have it.
  header.expression.value_type = -9999;
  header.word1 = 70001;
  header.word2 = 70002;
  header.transform = {1, 0, 0, shift, 0, 1, 0, 2 * shift, 0, 0, 1, 3 * shift, 0, 0, 0, 1};
  header.color = CadColor::index(3);
  header.step_id = 70004;
  header.material = 0x4A;
  return header;
}

ShEmbeddedEntity history_line_profile() {
  Line line;
  line.start = {0, 0, 0};
  line.end = {5, 1, 0};
  ShEmbeddedEntity profile;
  profile.type_code = 19;
  profile.entity = std::make_shared<const CadEntity>(CadEntity(std::move(line)));
  return profile;
}

// One node of every kind with values that differ field by field.
std::vector<std::pair<std::string, SolidHistoryPrimitive>> history_sample_nodes() {
  std::vector<std::pair<std::string, SolidHistoryPrimitive>> nodes;
  auto add = [&](std::string name, std::uint8_t kind, auto body) {
    SolidHistoryPrimitive node;
    node.node_kind = kind;
    node.header = history_sample_header(kind);
    node.body = std::move(body);
    nodes.emplace_back(std::move(name), std::move(node));
  };
  add("ACSH_BOX_CLASS", 1, ShBoxBody{70011, 70012, {1.5, 2.5, 3.5}});
  add("ACSH_WEDGE_CLASS", 2, ShBoxBody{70013, 70014, {4.5, 5.5, 6.5}});
  add("ACSH_SPHERE_CLASS", 3, ShSphereBody{70015, 70016, 9.25});
  add("ACSH_CYLINDER_CLASS", 4, ShCylinderBody{70017, 70018, {1.5, 2.5, 3.5, 4.5}});
  add("ACSH_CONE_CLASS", 5, ShCylinderBody{70019, 70020, {5, 6, 7, 8}});
  add("ACSH_PYRAMID_CLASS", 6, ShPyramidBody{70021, 70022, 2.5, 70006, 3.5, 4.5});
  add("ACSH_TORUS_CLASS", 7, ShTorusBody{70023, 70024, {10.0, 1.5}});
  add("ACSH_BOOLEAN_CLASS", 8, ShBooleanBody{70025, 70026, 2, 70031, 70032});
  // 300 edges: counts past 255 are where a bit-long count and a bit-short one part ways.
  std::vector<std::int32_t> fillet_edges(300);
  for (std::size_t i = 0; i < fillet_edges.size(); ++i) fillet_edges[i] = 70004 + static_cast<std::int32_t>(i);
  add("ACSH_FILLET_CLASS", 10, ShFilletBody{70027, 70028, 70003, fillet_edges, {0.5}, {0.25, 0.75}, {2.5}});
  add("ACSH_CHAMFER_CLASS", 11, ShChamferBody{70029, 70030, 70006, 1.25, 2.25, {70007, 70008, 70009}, 70010});
  ShSweepBaseData sweep;
  sweep.word90 = 70041;
  sweep.word91 = 70042;
  sweep.direction = {0, 0.5, 1};
  sweep.draft_angle = 0.1;
  sweep.start_draft_distance = 0.2;
  sweep.end_draft_distance = 0.3;
  sweep.twist_angle = 0.4;
  sweep.scale_factor = 1.5;
  sweep.align_angle = 0.6;
  sweep.alignment_option = 2;
  sweep.second_option = 3;
  sweep.align_start = true;
  sweep.bank = false;
  sweep.base_point_set = true;
  sweep.path_transform_computed = true;
  sweep.twist_reference = {1, 0, 0};
  sweep.sweep_transform[3] = 9.0;
  sweep.path_transform[12] = -4.0;
  sweep.sweep_profile = history_line_profile();
  // No path entity: written as BL 0.
  add("ACSH_SWEEP_CLASS", 12, sweep);
  ShSweepBaseData extrusion = sweep;
  extrusion.solid = true;
  extrusion.path_profile = history_line_profile();
  extrusion.sweep_profile.reset();
  add("ACSH_EXTRUSION_CLASS", 13, extrusion);
  ShLoftData loft;
  loft.cross_sections = {history_line_profile(), history_line_profile()};
  loft.draft = {0.5, 0.25, 1.0, 2.0};
  loft.flags = {true, false, true, true, false, false, false, true};
  loft.lofting_type = 70003;
  add("ACSH_LOFT_CLASS", 14, loft);
  ShRevolveData revolve;
  revolve.word90 = 70051;
  revolve.word91 = 70052;
  revolve.axis_point = {1, 2, 3};
  revolve.axis_direction = {0, 1, 0};
  revolve.revolve_angle = 6.0;
  revolve.start_angle = 0.5;
  revolve.draft_angle = 0.25;
  revolve.start_draft_distance = 1.25;
  revolve.end_draft_distance = 2.25;
  revolve.twist_angle = 0.75;
  revolve.close_to_axis = true;
  revolve.profile = history_line_profile();
  add("ACSH_REVOLVE_CLASS", 15, revolve);
  return nodes;
}

TEST(SolidHistoryRecords, EveryNodeKindComesBackAsWritten) {
  CadDocument document = new_document();
  std::vector<std::pair<std::uint64_t, const SolidHistoryPrimitive*>> written;
  const auto nodes = history_sample_nodes();
  for (const auto& [name, node] : nodes) {
    const std::uint64_t handle = insert_test_object(
        document, CadObject(solid_history_object(name, BlockEvaluationObject::kShHistoryNode, DynamicBlockData{node})));
    written.emplace_back(handle, &node);
  }
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    for (const auto& [handle, node] : written) {
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handle);
      ASSERT_NE(read, nullptr) << std::hex << handle;
      ASSERT_NE(read->typed.get(), nullptr) << std::hex << handle;
      const SolidHistoryPrimitive* again = std::get_if<SolidHistoryPrimitive>(&read->typed.get()->record);
      ASSERT_NE(again, nullptr) << std::hex << handle;
      EXPECT_EQ(*again, *node) << "node kind " << int{node->node_kind};
    }
  }
}

// A loft whose profiles hold ACIS data: a body inline (types 37 to 39) as SAB
// bytes and as SAT text, a REGION entity holding SAT text, and a polyline
// behind its empty bit (type 15) as SAB bytes and as SAT text. Every profile
// comes back with its model (a body always as SAB, the only inline form the
// reader knows; type 37 as a REGION entity), and the loft's values written
// after the profiles still read as written. A body whose SAT text does not
// parse has no SAB form: held as ACIS data it is left out, held as a REGION
// entity it goes out as entity bits; either way the record still reads.
TEST(SolidHistoryRecords, LoftAcisProfilesComeBackWithTheFieldsAfterThem) {
  const AcisModel model = parse_sat(testing::kSmallSatModel).value();
  AcisData as_sab;
  as_sab.is_binary = true;
  as_sab.version = 2;
  as_sab.sab_data = write_sab(model);
  AcisData as_sat;
  as_sat.sat_text = testing::kSmallSatModel;
  AcisData bad_sat;
  bad_sat.sat_text = "not an ACIS model\n";
  // Kept as text: every byte from '!' up is mirrored, '!' and '~' included.
  AcisData marked_sat;
  marked_sat.sat_text = "not an ACIS model! ~\n";
  // A version-400 model: its SAB has none of the version-7 placeholders,
  // which the reader puts back.
  AcisData pre7_sat;
  pre7_sat.sat_text =
      "400 5 1 0\n"
      "8 kestrand 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2023\n"
      "1 9.9999999999999995e-007 1e-010\n"
      "body $-1 $1 $-1 $-1 #\n"
      "lump $-1 $-1 $2 $0 #\n"
      "shell $-1 $-1 $3 $1 #\n"
      "face $-1 $-1 $-1 $2 $-1 $4 forward single #\n"
      "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
      "End-of-ACIS-data\n";
  struct Case {
    const char* name;
    std::int32_t type_code;
    AcisData acis;
    bool region_entity;  // held as a REGION entity instead of as ACIS data
    bool kept;
    bool back_binary;
  };
  const Case cases[] = {
      {"body SAB", 38, as_sab, false, true, true},
      {"body SAT", 38, as_sat, false, true, true},
      {"body pre-7 SAT", 38, pre7_sat, false, true, true},
      {"solid SAT", 39, as_sat, false, true, true},
      {"region SAT", 37, as_sat, false, true, true},
      {"region entity SAT", 37, as_sat, true, true, true},
      {"body bad SAT", 38, bad_sat, false, false, false},
      {"region entity bad SAT", 37, bad_sat, true, true, false},
      {"polyline SAB", 15, as_sab, false, true, true},
      {"polyline SAT", 15, as_sat, false, true, false},
      {"polyline marked bad SAT", 15, marked_sat, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShEmbeddedEntity profile;
    profile.type_code = c.type_code;
    if (c.region_entity) {
      Region region;
      region.acis = c.acis;
      profile.entity = std::make_shared<const CadEntity>(CadEntity(std::move(region)));
    } else {
      profile.acis = c.acis;
    }
    ShLoftData loft;
    loft.cross_sections = {profile, history_line_profile()};
    loft.guides = {profile};
    loft.draft = {0.5, 0.25, 1.0, 2.0};
    loft.flags = {true, false, true, false, false, true, false, true};
    loft.lofting_type = 3;
    SolidHistoryPrimitive node;
    node.node_kind = 14;
    node.header = history_sample_header(3.0);
    node.body = loft;
    CadDocument document = new_document();
    const std::uint64_t handle = insert_test_object(
        document, CadObject(solid_history_object("ACSH_LOFT_CLASS", BlockEvaluationObject::kShHistoryNode,
                                                 DynamicBlockData{node})));
    for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(target));
      const ReadBack back = read_back_with_no_failure(document, target);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handle);
      ASSERT_NE(read, nullptr);
      ASSERT_NE(read->typed.get(), nullptr);
      const SolidHistoryPrimitive& again = std::get<SolidHistoryPrimitive>(read->typed.get()->record);
      const ShLoftData& got = std::get<ShLoftData>(again.body);
      ASSERT_EQ(got.cross_sections.size(), c.kept ? 2u : 1u);
      ASSERT_EQ(got.guides.size(), c.kept ? 1u : 0u);
      EXPECT_EQ(got.cross_sections.back().type_code, 19);
      if (c.kept) {
        for (const ShEmbeddedEntity* p : {&got.cross_sections[0], &got.guides[0]}) {
          EXPECT_EQ(p->type_code, c.type_code);
          const AcisData* data = p->acis ? &*p->acis : nullptr;
          if (c.type_code == 37) {
            ASSERT_NE(p->entity, nullptr);
            const Region* region = p->entity->get_if<Region>();
            ASSERT_NE(region, nullptr);
            data = &region->acis;
          }
          ASSERT_NE(data, nullptr);
          EXPECT_EQ(data->is_binary, c.back_binary);
          if (c.acis.is_binary) {
            EXPECT_EQ(data->sab_data, c.acis.sab_data);
          } else if (c.back_binary) {
            auto parsed = parse_sab(data->sab_data);
            ASSERT_TRUE(parsed.ok());
            EXPECT_EQ(write_sat(parsed->model), write_sat(parse_sat(c.acis.sat_text).value()));
          } else if (parse_sat(c.acis.sat_text).ok()) {
            auto parsed = parse_sat(data->sat_text);
            ASSERT_TRUE(parsed.ok());
            EXPECT_EQ(write_sat(parsed.value()), write_sat(model));
          } else {
            EXPECT_EQ(data->sat_text, c.acis.sat_text);
          }
        }
      }
      EXPECT_EQ(got.draft, loft.draft);
      EXPECT_EQ(got.flags, loft.flags);
      EXPECT_EQ(got.lofting_type, 3);
    }
  }
}

// The transform is kept column by column and written row by row: the
// translation kept in e3, e7 and e11 comes 13th, 14th and 15th.
TEST(SolidHistoryRecords, HeaderTransformIsWrittenRowByRow) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  ShNodeHeader header = history_sample_header(10.0);
  write_history_node_header(writer, header);

  auto second = new_object_writer(document);
  ASSERT_TRUE(second.ok());
  DwgObjectWriter expected = std::move(second).value();
  write_eval_expr(expected, header.expression);
  expected.main().write_bit_long(70001);
  expected.main().write_bit_long(70002);
  for (double value : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 10.0, 20.0, 30.0, 1.0}) {
    expected.main().write_bit_double(value);
  }
  expected.main().write_cmc_color(CadColor::index(3));
  expected.main().write_bit_long(70004);
  EXPECT_EQ(writer.main().to_bytes(), expected.main().to_bytes());
}

// The header's expression goes out in its output form: without a value its
// code 0 is written as -9999, and an id of 0 as -1; a value keeps its code.
TEST(SolidHistoryRecords, HeaderExpressionGoesOutInItsOutputForm) {
  struct Case {
    EvalExpr stored;
    std::int16_t written_type;
    std::int32_t written_id;
  };
  const Case cases[] = {
      {EvalExpr{-1, 70033, 70029, 0, {}, 0}, -9999, -1},
      {EvalExpr{-1, 70033, 70029, 0, {}, 70007}, -9999, 70007},
      {EvalExpr{-1, 70033, 70029, 40, 2.5, 0}, 40, -1},
      {EvalExpr{-1, 70033, 70029, -9999, {}, 70007}, -9999, 70007},
  };
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_type);
    auto made = new_object_writer(document);
    ASSERT_TRUE(made.ok());
    DwgObjectWriter writer = std::move(made).value();
    ShNodeHeader header = history_sample_header(1.0);
    header.expression = c.stored;
    write_history_node_header(writer, header);
    BitReader written(make_dwg_bytes(writer.main().to_bytes()), DwgVersion::AC1018);
    EXPECT_EQ(written.read_bit_long(), -1);
    EXPECT_EQ(written.read_bit_long(), 70033);
    EXPECT_EQ(written.read_bit_long(), 70029);
    EXPECT_EQ(written.read_bit_short(), c.written_type);
    if (c.written_type == 40) {
      EXPECT_EQ(written.read_bit_double(), 2.5);
    }
    EXPECT_EQ(written.read_bit_long(), c.written_id);
    EXPECT_EQ(written.read_bit_long(), 70001);
  }
}

TEST(SolidHistoryRecords, HistoryNamesItsGraphAsOwnerOnlyWhenItIsAGraph) {
  CadDocument document = new_document();
  EvaluationGraph graph;
  const std::uint64_t graph_handle = insert_test_object(
      document, CadObject(solid_history_object("ACAD_EVALUATION_GRAPH", BlockEvaluationObject::kEvaluationGraph,
                                         DynamicBlockData{DynamicBlockBody{graph}})));
  struct Case {
    std::uint64_t owner;
    std::uint8_t code;
  };
  const Case cases[] = {{graph_handle, 3}, {document.header.named_objects_dictionary_handle, 4}, {0x7FFF0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    CadDocument with_history = document;
    ShHistoryRoot root{70005, 70006, c.owner, 70008, true, false};
    const std::uint64_t handle = insert_test_object(
        with_history, CadObject(solid_history_object("ACSH_HISTORY_CLASS", BlockEvaluationObject::kShHistory,
                                               DynamicBlockData{root})));
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
      const ReadBack back = write_and_read_back(with_history, target);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handle);
      ASSERT_NE(read, nullptr);
      ASSERT_NE(read->typed.get(), nullptr);
      EXPECT_EQ(std::get<ShHistoryRoot>(read->typed.get()->record), root);
      WrittenRecord record = split_written_record(back, with_history, target, handle);
      EXPECT_EQ(record.body.read_bit_long(), 70005);
      EXPECT_EQ(record.body.read_bit_long(), 70006);
      EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{c.code, c.owner}));
    }
  }
}

// A B-rep node whose SAT text does not parse goes out before AC1021 in the
// modeler-data form with its text as it is.
TEST(SolidHistoryRecords, UnparsableBrepText) {
  CadDocument document = new_document();
  SolidHistoryPrimitive node;
  node.node_kind = 9;
  node.header = history_sample_header(1.0);
  ShBrepData brep;
  brep.acis.sat_text = "not an ACIS model\n";
  node.body = brep;
  const std::uint64_t handle = insert_test_object(
      document, CadObject(solid_history_object("ACSH_BREP_CLASS", BlockEvaluationObject::kShHistoryNode,
                                         DynamicBlockData{node})));
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const CadObject* any = back.document.objects.find(handle);
    ASSERT_NE(any, nullptr) << "not read back";
    const BlockEvaluationObject* read = any->as<BlockEvaluationObject>();
    ASSERT_NE(read, nullptr) << "kind " << static_cast<int>(any->kind());
    ASSERT_NE(read->typed.get(), nullptr);
    const SolidHistoryPrimitive& again = std::get<SolidHistoryPrimitive>(read->typed.get()->record);
    EXPECT_EQ(again.header, node.header);
    EXPECT_EQ(std::get<ShBrepData>(again.body).acis.sat_text, brep.acis.sat_text);
  }
}

// A small ACIS model: a body with one face.
constexpr const char* kHistoryBrepSat = testing::kSmallSatModel;

// From AC1021 a B-rep node's ACIS data travels as SAB bytes: SAB goes out as
// it is, SAT text converted, and data that cannot be converted as the empty
// modeler form; each reads back with the header and the data as written.
TEST(SolidHistoryRecords, BrepNodesComeBackFromAc1021) {
  const AcisModel model = parse_sat(kHistoryBrepSat).value();
  const std::vector<std::uint8_t> sab = write_sab(model);
  struct Case {
    const char* name;
    AcisData acis;
    bool comes_back_binary;
  };
  AcisData as_sab;
  as_sab.is_binary = true;
  as_sab.version = 2;
  as_sab.sab_data = sab;
  AcisData as_sat;
  as_sat.sat_text = kHistoryBrepSat;
  AcisData unparsable;
  unparsable.sat_text = "not an ACIS model\n";
  const Case cases[] = {{"SAB", as_sab, true}, {"SAT", as_sat, true}, {"unparsable", unparsable, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    SolidHistoryPrimitive node;
    node.node_kind = 9;
    node.header = history_sample_header(2.0);
    node.body = ShBrepData{c.acis};
    const std::uint64_t handle = insert_test_object(
        document, CadObject(solid_history_object("ACSH_BREP_CLASS", BlockEvaluationObject::kShHistoryNode,
                                                 DynamicBlockData{node})));
    for (DwgVersion target : {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(target));
      const ReadBack back = read_back_with_no_failure(document, target);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handle);
      ASSERT_NE(read, nullptr) << "not read back";
      ASSERT_NE(read->typed.get(), nullptr);
      const SolidHistoryPrimitive& again = std::get<SolidHistoryPrimitive>(read->typed.get()->record);
      EXPECT_EQ(again.header, node.header);
      const AcisData& acis = std::get<ShBrepData>(again.body).acis;
      EXPECT_EQ(acis.is_binary, c.comes_back_binary);
      if (c.comes_back_binary) {
        auto parsed = parse_sab(acis.sab_data);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(write_sat(parsed->model), write_sat(model));
      } else {
        EXPECT_TRUE(acis.is_empty());
      }
    }
  }
}

// -- Sample drawings ---------------------------------------------------------------

bool is_solid_history(const CadObject& object) {
  const BlockEvaluationObject* element = object.as<BlockEvaluationObject>();
  return element != nullptr && (element->sub_kind == BlockEvaluationObject::kShHistory ||
                                element->sub_kind == BlockEvaluationObject::kShHistoryNode);
}

// A cell value as a release before AC1021 carries it: without the flags,
// the unit type, the format string and the value string.
void drop_values_before_ac1021(CellValue& value) {
  value.flags = 0;
  value.raw_unit_type = 0;
  value.unit_kind = 0;
  value.format.clear();
  value.value_text.clear();
}

void drop_values_before_ac1021(std::vector<CustomDataItem>& items) {
  for (CustomDataItem& item : items) drop_values_before_ac1021(item.value);
}

// The table content a file of the release holds for the content read: from
// AC1021 all of it, before AC1021 its cell values in the older form.
TableContentData content_for_release(TableContentData content, DwgVersion version) {
  if (version_at_least(version, DwgVersion::AC1021)) return content;
  for (TableColumn& column : content.columns) drop_values_before_ac1021(column.custom_items);
  for (TableRow& row : content.rows) {
    drop_values_before_ac1021(row.custom_items);
    for (TableContentCell& cell : row.cells) {
      drop_values_before_ac1021(cell.custom_items);
      for (TableCellContent& content_item : cell.contents) drop_values_before_ac1021(content_item.value);
    }
  }
  return content;
}

// The histories and table contents of the samples go out in whole files and
// come back with the records they were read with.
TEST(SolidHistoryRecords, SampleHistoriesAndTableContentsComeBackInWholeFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2018.dwg", "example_2013.dwg", "example_2010.dwg", "example_2007.dwg",
                           "example_2004.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    const std::vector<std::uint8_t> bytes = sample_file_bytes(path);
    const std::optional<CadDocument> source = read_sample_document(bytes);
    ASSERT_TRUE(source);
    std::vector<std::uint64_t> histories;
    std::vector<std::uint64_t> contents;
    for (const auto& [handle, object] : source->objects) {
      if (is_solid_history(object)) histories.push_back(handle);
      const TableContent* content = object.as<TableContent>();
      if (content != nullptr && content->content) contents.push_back(handle);
    }
    ASSERT_FALSE(histories.empty() && contents.empty());
    for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      CadDocument document = *source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      DwgReadOptions again;
      again.input = written.value();
      auto back = read_dwg_file_entry(again);
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(back.value().report.records_skipped, 0u);
      const CadDocument& read = back.value().document;
      for (std::uint64_t handle : histories) {
        const BlockEvaluationObject* element = read.objects.find_as<BlockEvaluationObject>(handle);
        ASSERT_NE(element, nullptr) << std::hex << handle;
        EXPECT_EQ(element->typed, source->objects.find_as<BlockEvaluationObject>(handle)->typed)
            << element->dxf_name << " at 0x" << std::hex << handle;
      }
      for (std::uint64_t handle : contents) {
        const TableContent* content = read.objects.find_as<TableContent>(handle);
        ASSERT_NE(content, nullptr) << std::hex << handle;
        ASSERT_TRUE(content->content) << std::hex << handle;
        const TableContentData& want = *source->objects.find_as<TableContent>(handle)->content;
        const TableContentData& got = *content->content;
        EXPECT_EQ(got.name, want.name) << std::hex << handle;
        EXPECT_EQ(got.description, want.description) << std::hex << handle;
        EXPECT_EQ(got.columns, want.columns) << std::hex << handle;
        ASSERT_EQ(got.rows.size(), want.rows.size()) << std::hex << handle;
        for (std::size_t r = 0; r < want.rows.size(); ++r) {
          EXPECT_EQ(got.rows[r].style_id, want.rows[r].style_id) << r;
          EXPECT_EQ(got.rows[r].format, want.rows[r].format) << r;
          EXPECT_EQ(got.rows[r].custom_items, want.rows[r].custom_items) << r;
          ASSERT_EQ(got.rows[r].cells.size(), want.rows[r].cells.size()) << r;
          for (std::size_t c = 0; c < want.rows[r].cells.size(); ++c) {
            const TableContentCell& a = got.rows[r].cells[c];
            const TableContentCell& b = want.rows[r].cells[c];
            EXPECT_EQ(a.format, b.format) << r << "," << c;
            EXPECT_EQ(a.style_id, b.style_id) << r << "," << c;
          }
        }
        // Every cell whole, with its contents, custom items and geometry, as
        // the release carries them.
        const TableContentData expected = content_for_release(want, version);
        for (std::size_t r = 0; r < expected.rows.size(); ++r) {
          EXPECT_EQ(got.rows[r].custom_items, expected.rows[r].custom_items) << r;
          for (std::size_t c = 0; c < expected.rows[r].cells.size(); ++c) {
            const TableContentCell& a = got.rows[r].cells[c];
            const TableContentCell& b = expected.rows[r].cells[c];
            EXPECT_EQ(a.contents, b.contents) << r << "," << c;
            EXPECT_EQ(a.custom_items, b.custom_items) << r << "," << c;
            EXPECT_TRUE(a == b) << "cell " << r << "," << c;
          }
        }
        EXPECT_EQ(got.object_handles, want.object_handles) << std::hex << handle;
        EXPECT_EQ(got.table_format, want.table_format) << std::hex << handle;
        EXPECT_EQ(got.merged_ranges, want.merged_ranges) << std::hex << handle;
        EXPECT_EQ(got.table_style, want.table_style) << std::hex << handle;
      }
    }
  }
}

// A 2007 drawing's B-rep node: its ACIS data, read in the form the writer
// now uses, is a whole SAB model, and it comes back equal from files of the
// releases that carry it as SAB.
TEST(SolidHistoryRecords, SampleBrepNodeComesBackFromAc1021) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  constexpr std::uint64_t kBrepNode = 0x510;
  const std::optional<CadDocument> source = read_sample_document(vorn::testdata::find_sample(root, "ATMOS-DC22S.dwg"));
  ASSERT_TRUE(source);
  const BlockEvaluationObject* node = source->objects.find_as<BlockEvaluationObject>(kBrepNode);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->typed.get(), nullptr);
  const SolidHistoryPrimitive& data = std::get<SolidHistoryPrimitive>(node->typed.get()->record);
  ASSERT_EQ(data.node_kind, 9);
  const AcisData& acis = std::get<ShBrepData>(data.body).acis;
  ASSERT_TRUE(acis.is_binary);
  EXPECT_TRUE(parse_sab(acis.sab_data).ok());
  for (DwgVersion version : {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = *source;
    document.version = version;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto back = read_sample_dwg(written.value());
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back.value().report.records_skipped, 0u);
    const BlockEvaluationObject* read = back.value().document.objects.find_as<BlockEvaluationObject>(kBrepNode);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->typed, node->typed);
  }
}

}  // namespace
}  // namespace kestrand
