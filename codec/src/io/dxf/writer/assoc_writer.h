// Writers of the associative framework's objects (actions, action bodies,
// action parameters, dependencies, networks, variables, constraint groups,
// dimension associations and sub-entity managers). Each writes one or more
// subclass blocks of one object from its decoded record; the OBJECTS writer
// writes the head. Every writer serves text and binary DXF alike.
#pragma once

#include <string_view>

#include "io/dxf/writer/section_writer.h"
#include "objects/typed_records.h"

namespace kestrand {

// -- The action side --------------------------------------------------------------

// One group for a value, under its stored code or its kind's default; nothing
// for a value of no kind.
void write_typed_custom_value(DxfGroupWriter& writer, const AssocTypedValue& value);
void write_assoc_value_param(DxfGroupWriter& writer, const AssocValueParam& param);
void write_assoc_action(DxfGroupWriter& writer, const AssocActionData& action);
void write_assoc_action_body_marker(DxfGroupWriter& writer, std::int32_t version);
// Nothing at all for an empty body (both versions 0, no handles, no value
// parameters, closing handle 0).
void write_assoc_param_based_action_body(DxfGroupWriter& writer, const ParamBasedBodyData& body);
void write_assoc_surface_action_body(DxfGroupWriter& writer, const AssocSurfaceActionBody& body);
void write_assoc_restore_entity_state_body(DxfGroupWriter& writer, const AssocAnnotationBody& body);
// One item of an array body or of array parameters: the offset or the
// transform it holds, its first handle when it holds one and, under flag
// 0x10, its second handle (0 when absent).
void write_assoc_array_item(DxfGroupWriter& writer, const AssocArrayItem& item);
void write_assoc_array_action_body(DxfGroupWriter& writer, const AssocArrayActionBody& body);
void write_assoc_array_common_parameters(DxfGroupWriter& writer, const AssocArrayCommonParameters& parameters);

// -- The parameter side -------------------------------------------------------------

void write_assoc_action_param(DxfGroupWriter& writer, DwgVersion version, const AssocActionParamData& param);
void write_assoc_compound_action_param(DxfGroupWriter& writer, DwgVersion version, const AssocActionParamData& param);
void write_assoc_single_dependency_action_param(DxfGroupWriter& writer, DwgVersion version,
                                                const AssocSingleDependencyParam& param, std::string_view subclass);
void write_assoc_dependency(DxfGroupWriter& writer, const AssocDependencyData& dependency);
// A constraint node's id, flag byte and connections (the flag byte before the
// connections up to AC1024, after them from AC1027).
void write_assoc_constraint_node_head(DxfGroupWriter& writer, DwgVersion version, const ConstraintNode& node);
void write_assoc_constraint_nodes(DxfGroupWriter& writer, DwgVersion version, const ConstraintNodeBody& body);
void write_dim_assoc(DxfGroupWriter& writer, const DimAssocData& record);
void write_pers_subent_manager(DxfGroupWriter& writer, const PersSubentManagerData& record);

// -- Objects --------------------------------------------------------------------------

// The 2D constraint group's body after the object head; `own_handle` is the
// group's handle, which the nodes name before AC1027.
void write_assoc_constraint_group(DxfGroupWriter& writer, DwgVersion version, const ConstraintGroup& group,
                                  std::uint64_t own_handle);
// The whole object, head and body, from its decoded record; false when the
// object has no decoded record or is a purge preventer (nothing written).
bool write_associative_object(SectionWriterContext& context, const AssociativeObject& object);

}  // namespace kestrand
