// read_dynamic_block_objects: a dynamic-block record collected by subclass
// and built into its typed body by type name. Solid-history records get their
// history root or node; names without a typed body keep their pairs as kept
// items.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/object_block_bodies.h"
#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "io/dxf/reader/section_reader/object_solid_history.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "objects/eval_graph_view.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Turns one dynamic-block record into a BlockEvaluationObject by one of three routes.
// Solid-history names are tried first and get a typed record with a short summary; names in the
// type table have their pairs collected by subclass and built into a typed body; the rest keep
// their pairs as items. Each route reads the stream itself, so the choice is made from the type
// name before anything is consumed. Where a typed body exists, the summaries beside it are copied
// out first, and the body is then moved into a shared, read-only holder.
struct DynamicBlockType {
  std::string_view name;
  // Given to the record when it is made and to the auxiliary reader; the parameter and constraint
  // readers name their own markers.
  std::string_view marker;
  std::uint8_t kind;  // the kind number the record is kept under
};

// Names are unique but kinds are not: two names share 1 and two share 31. The name, not the kind,
// therefore selects the body reader.
constexpr std::array<DynamicBlockType, 43> kDynamicBlockTypes = {{
    {"ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData", 1},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "AcDbDynamicBlockPurgePreventer", 1},
    {"ACDB_DYNAMICBLOCKPROXYNODE", "AcDbDynamicBlockProxyNode", 2},
    {"BLOCKGRIPLOCATIONCOMPONENT", "AcDbBlockGripExpr", 3},
    {"BLOCKALIGNMENTGRIP", "AcDbBlockAlignmentGrip", 4},
    {"BLOCKFLIPGRIP", "AcDbBlockFlipGrip", 5},
    {"BLOCKLINEARGRIP", "AcDbBlockLinearGrip", 6},
    {"BLOCKLOOKUPGRIP", "AcDbBlockLookupGrip", 7},
    {"BLOCKPOLARGRIP", "AcDbBlockPolarGrip", 8},
    {"BLOCKROTATIONGRIP", "AcDbBlockRotationGrip", 9},
    {"BLOCKVISIBILITYGRIP", "AcDbBlockVisibilityGrip", 10},
    {"BLOCKXYGRIP", "AcDbBlockXYGrip", 11},
    {"BLOCKPROPERTIESTABLEGRIP", "AcDbBlockPropertiesTableGrip", 12},
    {"BLOCKALIGNMENTPARAMETER", "AcDbBlockAlignmentParameter", 13},
    {"BLOCKBASEPOINTPARAMETER", "AcDbBlockBasepointParameter", 14},
    {"BLOCKFLIPPARAMETER", "AcDbBlockFlipParameter", 15},
    {"BLOCKLINEARPARAMETER", "AcDbBlockLinearParameter", 16},
    {"BLOCKLOOKUPPARAMETER", "AcDbBlockLookupParameter", 17},
    {"BLOCKPOINTPARAMETER", "AcDbBlockPointParameter", 18},
    {"BLOCKPOLARPARAMETER", "AcDbBlockPolarParameter", 19},
    {"BLOCKROTATIONPARAMETER", "AcDbBlockRotationParameter", 20},
    {"BLOCKUSERPARAMETER", "AcDbBlockUserParameter", 21},
    {"BLOCKVISIBILITYPARAMETER", "AcDbBlockVisibilityParameter", 22},
    {"BLOCKXYPARAMETER", "AcDbBlockXYParameter", 23},
    {"BLOCKANGULARCONSTRAINTPARAMETER", "AcDbBlockAngularConstraintParameter", 24},
    {"BLOCKDIAMETRICCONSTRAINTPARAMETER", "AcDbBlockDiametricConstraintParameter", 25},
    {"BLOCKRADIALCONSTRAINTPARAMETER", "AcDbBlockRadialConstraintParameter", 26},
    {"BLOCKALIGNEDCONSTRAINTPARAMETER", "AcDbBlockAlignedConstraintParameter", 27},
    {"BLOCKLINEARCONSTRAINTPARAMETER", "AcDbBlockLinearConstraintParameter", 28},
    {"BLOCKHORIZONTALCONSTRAINTPARAMETER", "AcDbBlockHorizontalConstraintParameter", 29},
    {"BLOCKVERTICALCONSTRAINTPARAMETER", "AcDbBlockVerticalConstraintParameter", 30},
    {"BLOCKPARAMDEPENDENCYBODY", "AcDbBlockParameterDependencyBody", 31},
    {"ACDBBLOCKPARAMDEPENDENCYBODY", "AcDbBlockParameterDependencyBody", 31},
    {"BLOCKMOVEACTION", "AcDbBlockMoveAction", 32},
    {"BLOCKFLIPACTION", "AcDbBlockFlipAction", 33},
    {"BLOCKROTATEACTION", "AcDbBlockRotationAction", 34},
    {"BLOCKSCALEACTION", "AcDbBlockScaleAction", 35},
    {"BLOCKARRAYACTION", "AcDbBlockArrayAction", 36},
    {"BLOCKLOOKUPACTION", "AcDbBlockLookupAction", 37},
    {"BLOCKSTRETCHACTION", "AcDbBlockStretchAction", 38},
    {"BLOCKPOLARSTRETCHACTION", "AcDbBlockPolarStretchAction", 39},
    {"ACAD_EVALUATION_GRAPH", "AcDbEvalGraph", BlockEvaluationObject::kEvaluationGraph},
    {"BLOCKPROPERTIESTABLE", "AcDbBlockPropertiesTable", 0},
}};

// Returns null for a name outside the table. Otherwise the pointer refers to the constant table
// and stays valid for the whole run.
const DynamicBlockType* find_dynamic_block_type(std::string_view name) {
  const auto found = std::find_if(kDynamicBlockTypes.begin(), kDynamicBlockTypes.end(),
                                  [&](const DynamicBlockType& type) { return type.name == name; });
  return found == kDynamicBlockTypes.end() ? nullptr : &*found;
}

// Copies the fields, so the collected data is still complete when the caller moves its pairs out.
ObjectCommonRx kept_dynamic_block_common(const GenericObjectData& data) {
  ObjectCommonRx common;
  common.handle = data.handle;
  common.owner = data.owner_handle;
  common.reactors = data.reactors;
  common.extension_dictionary = data.xdictionary;
  return common;
}

// Solid-history records and names without a typed body: every pair kept.
CadResult<BlockEvaluationObject> read_kept_dynamic_block(DxfPairStream& stream, std::string_view type_name) {
  GenericObjectData data = KESTRAND_TRY(collect_object_pairs(stream, type_name));
  BlockEvaluationObject record = BlockEvaluationObject::make(std::string(type_name), data.default_marker);
  record.common = kept_dynamic_block_common(data);
  record.data.items = kept_values_as_items(std::move(data.pairs), "");
  return record;
}

// Flattens the typed body into a plain view and copies its lists. The handle and owner come from
// the record, so record.common must be filled before this is called.
VisibilityParameterRecord visibility_view(const BlockEvaluationObject& record, const VisibilityParameter& body) {
  VisibilityParameterRecord out;
  out.handle = record.common.handle;
  out.owner = record.common.owner;
  out.name = body.name;
  out.description = body.description;
  out.entities = body.entities;
  // The three values are matched by position, so their order must follow the members of the state
  // type.
  for (const VisibilityStateBody& state : body.states) out.states.push_back({state.name, state.entities, state.second_handles});
  return out;
}

// Offers the record to one family reader after another; an empty result means "not mine" and the
// next one is asked. A name that none of them takes ends as an empty body, which the caller treats
// as success, not as an error.
CadResult<std::optional<DynamicBlockBody>> read_typed_body(const PairsBySubclass& pairs, const DynamicBlockType& type) {
  using Body = std::optional<DynamicBlockBody>;
  if (Body body = read_block_auxiliary_body(pairs, type.name, type.marker)) return body;
  if (Body body = read_block_grip_body(pairs, type.name)) return body;
  if (Body body = read_block_parameter_body(pairs, type.name)) return body;
  if (Body body = read_block_constraint_body(pairs, type.name)) return body;
  return read_block_action_body(pairs, type.name);
}

CadResult<BlockEvaluationObject> read_solid_history_object(DxfPairStream& stream, std::string_view type_name,
                                                          const SolidHistoryType& type, std::uint8_t version) {
  CollectedObject collected = KESTRAND_TRY(collect_pairs_by_subclass(stream));
  BlockEvaluationObject record = BlockEvaluationObject::make(std::string(type_name), std::string(type.marker));
  record.common = std::move(collected.common);
  DynamicBlockData typed =
      read_solid_history_record(collected.pairs, type.node_kind, static_cast<DwgVersion>(version));
  // The summary depends on which alternative the reader produced, a history root or a primitive
  // node. For any other, sub_kind stays as make set it and no summary is written.
  if (const auto* root = std::get_if<ShHistoryRoot>(&typed.record)) {
    record.sub_kind = BlockEvaluationObject::kShHistory;
    record.history = ShHistory{root->handle, root->node_id};
  } else if (const auto* node = std::get_if<SolidHistoryPrimitive>(&typed.record)) {
    record.sub_kind = BlockEvaluationObject::kShHistoryNode;
    ShHistoryNode summary;
    summary.node_kind = node->node_kind;
    summary.expression_id = node->header.expression.expr_id;
    summary.history_id = node->header.step_id;
    record.history_node = summary;
  }
  // Must come after the summaries, because root and node point into typed, which is moved from
  // here. Copies of the record share this one constant body.
  record.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
  return record;
}

}  // namespace

// Looks only at lookup actions: the list was cut when fewer columns are held than the record
// declares, for example 3 held of 5 declared. Other records, and those without a typed body, give
// false.
bool dynamic_block_lists_capped(const BlockEvaluationObject& record) {
  if (record.typed.get() == nullptr) return false;
  const auto* body = std::get_if<DynamicBlockBody>(&record.typed.get()->record);
  const auto* lookup = body ? std::get_if<LookupAction>(body) : nullptr;
  // The size is converted to a signed type so that a negative column_count compares as less and
  // gives false, instead of turning into a huge unsigned number.
  return lookup != nullptr && static_cast<std::int64_t>(lookup->columns.size()) < lookup->column_count;
}

CadResult<BlockEvaluationObject> read_dynamic_block_objects(DxfPairStream& stream, std::string_view type_name,
                                                            std::uint8_t version) {
  // The history check comes before the table lookup, so a name known to both would be read as
  // solid history.
  if (const std::optional<SolidHistoryType> history = find_solid_history_type(type_name)) {
    return read_solid_history_object(stream, type_name, *history, version);
  }
  const DynamicBlockType* type = find_dynamic_block_type(type_name);
  // A table entry whose kind is kShHistory or above also takes the kept route, so a new typed kind
  // has to be numbered below it.
  if (type == nullptr || type->kind >= BlockEvaluationObject::kShHistory) {
    return read_kept_dynamic_block(stream, type_name);
  }
  CollectedObject collected = KESTRAND_TRY(collect_pairs_by_subclass(stream));
  BlockEvaluationObject record = BlockEvaluationObject::make(std::string(type_name), std::string(type->marker));
  // Only the common fields are moved out; collected.pairs stays whole for the body reader.
  // visibility_view later relies on these fields being set.
  record.common = std::move(collected.common);
  record.sub_kind = type->kind;
  std::optional<DynamicBlockBody> body = KESTRAND_TRY(read_typed_body(collected.pairs, *type));
  if (!body) return record;  // the properties table keeps its common fields only
  // This check and the two after it look into the body, so they must run before it is moved into
  // the holder at the end.
  if (const auto* graph = std::get_if<EvaluationGraph>(&*body)) record.graph = eval_graph_of(*graph);
  if (const auto* visibility = std::get_if<VisibilityParameter>(&*body)) {
    record.visibility = visibility_view(record, *visibility);
  }
  if (const auto* representation = std::get_if<RepresentationData>(&*body)) {
    // read_dynamic_block_path takes the front of this list for its block representation map.
    record.data.handles.push_back(representation->handle340);
  }
  record.typed.record = std::make_shared<const DynamicBlockData>(DynamicBlockData{std::move(*body)});
  return record;
}

}  // namespace kestrand
