// Writers of the dynamic-block and solid-history records: the layered blocks
// (evaluation expression, block element, grip, action, parameter, one-point,
// two-point and constraint parameter) every dynamic-block object is built
// from, the objects themselves, the angular constraint parameter entity's
// body, and the shape-history node, sweep and embedded-entity blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/dxf/writer/section_writer.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

// -- Dynamic-block layers --------------------------------------------------------

void write_eval_expr(DxfGroupWriter& writer, const EvalExpr& expr);
void write_block_element(DxfGroupWriter& writer, const BlockElement& element);
void write_block_grip(DxfGroupWriter& writer, const BlockGrip& grip);
void write_block_action(DxfGroupWriter& writer, const BlockAction& action);
// The parameter layer takes its fields one by one: the one- and two-point records hold them
// (with their connection lists) and there is no separate parameter record.
void write_block_parameter(DxfGroupWriter& writer, const BlockElement& element, bool flag280, bool flag281);
void write_block_1pt_parameter(DxfGroupWriter& writer, const OnePointParameter& parameter);
void write_block_2pt_parameter(DxfGroupWriter& writer, const TwoPointParameter& parameter);
void write_block_constraint_parameter(DxfGroupWriter& writer, const TwoPointParameter& parameter,
                                      std::uint64_t dependency);
// The ids of the connections under consecutive codes from `first_id_code`, then
// their names under consecutive codes from `first_name_code`; no count group.
void write_connection_lists(DxfGroupWriter& writer, std::span<const Connection> connections,
                            std::int32_t first_id_code, std::int32_t first_name_code);
// A value set: `text_code` its name, `flags_code` its flags, `range_code`
// and the next two codes its minimum, maximum and increment, `count_code` the
// number of allowed values, each under `range_code` + 3.
void write_value_set_groups(DxfGroupWriter& writer, const ValueSet& set, std::int32_t flags_code,
                            std::int32_t range_code, std::int32_t count_code, std::int32_t text_code);
void write_action_with_base_point(DxfGroupWriter& writer, const ActionWithBasePoint& action);
void write_linear_constraint_parameter(DxfGroupWriter& writer, const LinearConstraintBody& body);

// A whole BLOCKVISIBILITYPARAMETER object under its fixed name, without
// reactors or extension dictionary.
void write_visibility_parameter(DxfGroupWriter& writer, std::uint64_t handle, std::uint64_t owner,
                                const VisibilityParameter& parameter);

// A dynamic-block or solid-history object: its head (type name, handle,
// exported reactors, extension dictionary, owner) and its body, or for an
// object without a typed record the groups kept with it. Always true.
bool write_dynamic_block_object(SectionWriterContext& context, const BlockEvaluationObject& object,
                                std::string_view type_name);

// The groups of an angular constraint parameter entity after its common groups.
void write_angular_constraint_entity(DxfGroupWriter& writer, const AngularConstraintBody& body);

// -- Shape history -----------------------------------------------------------------

void write_history_node(DxfGroupWriter& writer, const ShNodeHeader& header);
void write_sweep_base(SectionWriterContext& context, const ShNodeHeader& header, const ShSweepBaseData& sweep,
                      std::string_view subclass);
// An embedded entity: nothing but `type_code_group` 0 when there is none; a
// modeler body as its type code, 70 1 and its ACIS text; any other entity as
// its DWG encoding for the target release (type code, `size_group` with the
// byte count times 8, 310 chunks).
void write_embedded_profile_entity(SectionWriterContext& context, std::int32_t type_code_group,
                                   std::int32_t size_group, const ShEmbeddedEntity* entity);
// The body of a solid-history node object (kinds 0 to 15) after its head.
void write_solid_history_primitive(SectionWriterContext& context, const SolidHistoryPrimitive& node,
                                   const std::optional<LoftOptions>& loft_options);

}  // namespace kestrand
