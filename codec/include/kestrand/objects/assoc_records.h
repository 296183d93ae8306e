// The records of the associative framework as the DWG reader returns them:
// actions, dependencies, action parameters, action bodies, variables,
// networks, persistent sub-entity managers, dimension associations and 2D
// constraint groups. `AssocRecord` is one tagged union over all of them; its
// member order is shared with the DXF reader and writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/vector3.h"
#include "kestrand/entities/modeler_data.h"

namespace kestrand {

// A value with its group code: none, real, 32-bit, 16-bit, byte, text or
// handle (in that member order).
struct AssocTypedValue {
  std::int16_t group_code = 0;
  std::variant<std::monostate, double, std::int32_t, std::int16_t, std::uint8_t, std::string, std::uint64_t> value;
  friend bool operator==(const AssocTypedValue&, const AssocTypedValue&) = default;
};

struct AssocValueInput {
  AssocTypedValue value;
  std::uint64_t input = 0;  // 330
  friend bool operator==(const AssocValueInput&, const AssocValueInput&) = default;
};

struct AssocValueParam {
  std::int32_t first_integer = 0;
  std::string name;
  std::int32_t second_integer = 0;
  std::vector<AssocValueInput> values;
  std::uint64_t trailing_handle = 0;
  friend bool operator==(const AssocValueParam&, const AssocValueParam&) = default;
};

struct AssocActionLink {
  std::uint64_t handle = 0;
  bool owned = false;  // written as 360 when owned, else 330
  friend bool operator==(const AssocActionLink&, const AssocActionLink&) = default;
};

struct AssocActionData {
  std::vector<AssocActionLink> dependencies;
  std::vector<std::uint64_t> owned_parameters;
  std::vector<AssocValueParam> value_parameters;
  std::uint64_t owning_network = 0;
  std::uint64_t action_body = 0;
  std::int32_t status = 0;
  std::int32_t action_index = 0;
  std::int32_t max_dependency_index = 0;
  std::int16_t class_version = 0;
  friend bool operator==(const AssocActionData&, const AssocActionData&) = default;
};

struct AssocDependencyData {
  std::int16_t class_version = 0;
  std::int32_t status = 0;
  std::array<bool, 4> flags{};
  std::int32_t order = 0;
  std::uint64_t depended_on = 0;
  std::optional<std::string> name;
  std::array<std::uint64_t, 3> handles{};  // 330, 330, 360
  std::int32_t last = 0;
  friend bool operator==(const AssocDependencyData&, const AssocDependencyData&) = default;
};

// The action-parameter part with its compound part and, when present, the
// dependency part.
struct AssocActionParamData {
  std::int16_t class_version = 0;
  std::int32_t extra_integer = 0;  // from AC1027
  std::string name;
  std::int16_t compound_version = 0;
  std::int16_t compound_flags = 0;
  std::vector<std::uint64_t> parameters;
  bool dependency_present = false;
  std::int16_t dependency_version = 0;
  std::int32_t dependency_count = 0;
  std::uint64_t dependency = 0;
  std::uint64_t second_handle = 0;
  std::int32_t integer = 0;
  std::uint64_t third_handle = 0;
  friend bool operator==(const AssocActionParamData&, const AssocActionParamData&) = default;
};

struct AssocSingleDependencyParam {
  std::int16_t class_version = 0;
  std::int32_t extra_integer = 0;  // from AC1027
  std::string name;
  std::int32_t integer = 0;
  std::uint64_t dependency = 0;
  std::int32_t last = 0;
  friend bool operator==(const AssocSingleDependencyParam&, const AssocSingleDependencyParam&) = default;
};

struct ParamBasedBodyData {
  std::int32_t first_integer = 0;
  std::int32_t second_integer = 0;
  std::vector<std::uint64_t> parameters;
  std::int32_t value_parameter_count = 0;
  std::vector<AssocValueParam> value_parameters;
  std::int32_t extra_integer = 0;  // read before the value-parameter count
  // DXF only, when the body has no value parameters: one more integer and a
  // closing handle.
  std::int32_t fourth_int = 0;
  std::uint64_t trailing_handle = 0;
  friend bool operator==(const ParamBasedBodyData&, const ParamBasedBodyData&) = default;
};

struct AssocValueDependency {
  AssocDependencyData dependency;
  std::int32_t value_version = 0;
  std::string value_name;
  AssocTypedValue value;
  friend bool operator==(const AssocValueDependency&, const AssocValueDependency&) = default;
};

struct PersSubentId {
  std::optional<std::string> class_name;
  std::optional<std::uint32_t> kind;  // 1 single edge, 3 edge, 5 ASM-based entity
  bool compact = false;
  std::vector<std::int32_t> indices;
  bool last_flag = false;
  friend bool operator==(const PersSubentId&, const PersSubentId&) = default;
};

struct AssocGeomDependency {
  AssocDependencyData dependency;
  std::uint16_t geometry_version = 0;
  bool geometry_flag = false;
  PersSubentId subent;
  friend bool operator==(const AssocGeomDependency&, const AssocGeomDependency&) = default;
};

// The fields after the middle block of a surface action body, by kind:
// extend the byte; offset and revolved flag 0; trim flags 0-1 and the real;
// blend flags 0-4 and both shorts; fillet short 0 and the four reals (two 2D
// points).
struct AssocSurfaceTail {
  std::uint8_t byte = 0;
  std::array<bool, 5> flags{};
  std::array<std::int16_t, 2> shorts{};
  double real = 0.0;
  std::array<double, 4> reals{};
  friend bool operator==(const AssocSurfaceTail&, const AssocSurfaceTail&) = default;
};

// The kind of a surface action body: 0 plane, 1 extend, 2 extruded, 3 lofted,
// 4 network, 5 offset, 6 revolved, 7 trim, 8 blend, 9 patch, 10 fillet,
// 11 swept, 12 edge chamfer, 13 edge fillet; each writes its own subclass marker.
using SurfaceActionKind = std::uint8_t;

struct AssocSurfaceActionBody {
  SurfaceActionKind kind = 0;
  std::int32_t version = 0;
  ParamBasedBodyData params;
  bool middle_present = false;
  std::int32_t middle_first = 0;
  std::uint64_t middle_handle = 0;
  bool middle_flag1 = false;
  std::int32_t middle_second = 0;
  bool middle_flag2 = false;
  std::int16_t middle_short = 0;
  std::int32_t middle_third = 0;
  std::int32_t tail_integer = 0;  // read after a middle block
  AssocSurfaceTail tail;
  friend bool operator==(const AssocSurfaceActionBody&, const AssocSurfaceActionBody&) = default;
};

struct AssocNetwork {
  AssocActionData action;
  std::uint16_t version = 0;
  std::int32_t integer = 0;
  std::vector<AssocActionLink> actions;
  std::vector<std::uint64_t> owned_actions;
  friend bool operator==(const AssocNetwork&, const AssocNetwork&) = default;
};

struct AssocLeaderEntry {
  std::int32_t integer = 0;
  std::uint64_t handle = 0;
  friend bool operator==(const AssocLeaderEntry&, const AssocLeaderEntry&) = default;
};

// Kind 0 restore entity state, 1 multileader, 2 aligned, 3 three-point
// angular, 4 ordinate, 5 rotated dimension.
struct AssocAnnotationBody {
  std::uint8_t kind = 0;
  std::int32_t body_version = 0;
  ParamBasedBodyData params;  // before AC1027
  std::uint64_t version_handle = 0;
  std::int32_t handle_integer = 0;  // kind 2: the integer stored with the version handle
  std::int32_t second_version = 0;
  std::int32_t restore_first = 0;  // kind 0
  std::int32_t restore_second = 0;
  std::vector<AssocLeaderEntry> leaders;   // kind 1
  std::array<std::uint64_t, 3> handles{};  // kind 0: one; kinds 2, 4, 5: two; kind 3: three
  friend bool operator==(const AssocAnnotationBody&, const AssocAnnotationBody&) = default;
};

struct AssocPersSubentManager {
  std::array<std::int32_t, 4> values{};
  std::vector<std::int32_t> list;
  bool flag = false;
  friend bool operator==(const AssocPersSubentManager&, const AssocPersSubentManager&) = default;
};

// A curve value of an edge parameter: tag 0 boolean, 1 integer, 2 real, 3 point.
using AssocCurveValue = std::variant<bool, std::int32_t, double, Vector3>;

struct AssocEdgeActionParam {
  AssocSingleDependencyParam param;
  std::uint64_t edge = 0;
  bool edge_flag = false;
  std::int32_t type_code = 0;
  std::uint8_t curve_kind = 0;
  std::vector<AssocCurveValue> curve;
  // Composite curves nested past the depth kept: read through and left out.
  std::uint32_t dropped_nested_curves = 0;
  friend bool operator==(const AssocEdgeActionParam&, const AssocEdgeActionParam&) = default;
};

// One node body of a constraint group; the tag selects the class family (0
// unsupported). Named fields first, then what the body reads beyond them,
// in read order per value type.
struct ConstraintNodeBody {
  std::uint8_t tag = 0;
  std::int32_t constraint_id = 0;
  bool first_flag = false;
  bool second_flag = false;
  std::uint64_t geometry_handle = 0;
  std::int32_t geometry_integer = 0;
  bool point_present = false;     // tags 6, 8, 9
  bool integer_present = false;   // tag 5: the second integer was read
  std::vector<bool> flags;
  std::vector<std::int32_t> integers;
  std::vector<double> reals;
  std::vector<Vector3> points;
  std::vector<std::uint64_t> handles;
  std::uint8_t byte = 0;
  friend bool operator==(const ConstraintNodeBody&, const ConstraintNodeBody&) = default;
};

struct ConstraintNode {
  std::int32_t id = 0;
  std::uint8_t flag_byte = 0;
  std::vector<std::int32_t> connections;
  bool entry_flag = false;
  std::string class_name;
  ConstraintNodeBody body;
  friend bool operator==(const ConstraintNode&, const ConstraintNode&) = default;
};

struct ConstraintGroup {
  AssocActionData action;
  std::int32_t version = 2;  // a stored 0 is kept as 2
  bool flag = false;
  Vector3 plane_origin;
  Vector3 plane_x_axis;
  Vector3 plane_y_axis;
  std::uint64_t plane = 0;
  std::vector<std::uint64_t> dependencies;
  std::int32_t next_node_id = 0;
  std::vector<ConstraintNode> nodes;  // root first
  friend bool operator==(const ConstraintGroup&, const ConstraintGroup&) = default;
};

struct AssocVariable {
  AssocActionData action;
  std::int32_t integer = 0;
  std::array<std::string, 4> texts;
  AssocTypedValue value;
  bool text_flag = false;
  std::string fifth_text;
  bool second_flag = false;
  std::vector<AssocLeaderEntry> pairs;
  friend bool operator==(const AssocVariable&, const AssocVariable&) = default;
};

struct AssocActionParam {
  AssocActionParamData param;
  friend bool operator==(const AssocActionParam&, const AssocActionParam&) = default;
};
struct AssocCompoundActionParam {
  AssocActionParamData param;
  friend bool operator==(const AssocCompoundActionParam&, const AssocCompoundActionParam&) = default;
};
struct AssocOsnapPointRefActionParam {
  AssocActionParamData param;
  std::uint16_t snap_version = 0;
  std::uint8_t snap_mode = 0;
  double snap_parameter = 0.0;
  friend bool operator==(const AssocOsnapPointRefActionParam&, const AssocOsnapPointRefActionParam&) = default;
};
struct AssocPointRefActionParam {
  AssocActionParamData param;
  friend bool operator==(const AssocPointRefActionParam&, const AssocPointRefActionParam&) = default;
};
struct AssocObjectActionParam {
  AssocSingleDependencyParam param;
  friend bool operator==(const AssocObjectActionParam&, const AssocObjectActionParam&) = default;
};
struct AssocPathActionParam {
  AssocActionParamData param;
  std::int32_t integer = 0;
  friend bool operator==(const AssocPathActionParam&, const AssocPathActionParam&) = default;
};
struct AssocDimDependencyBody {
  std::uint16_t dependency_version = 0;
  std::uint16_t base_version = 0;
  std::string name;
  std::uint16_t body_version = 0;
  friend bool operator==(const AssocDimDependencyBody&, const AssocDimDependencyBody&) = default;
};
struct AssocFaceActionParam {
  AssocSingleDependencyParam param;
  std::int32_t integer = 0;
  friend bool operator==(const AssocFaceActionParam&, const AssocFaceActionParam&) = default;
};
struct AssocVertexActionParam {
  AssocSingleDependencyParam param;
  Vector3 point;
  friend bool operator==(const AssocVertexActionParam&, const AssocVertexActionParam&) = default;
};
struct AssocAsmBodyActionParam {
  AssocSingleDependencyParam param;
  ModelerData modeler;
  std::uint64_t body = 0;  // read when the modeler data's version is 2 or more
};

// One item of an array action body or of array parameters. The item holds
// either an offset or a transform: `item_point_present` says which, as read
// (in DXF data the groups present decide it; in DWG data flag 0x04 does for
// array bodies, and parameter items always hold a transform). The first
// handle is optional on its own; the second one is held under flag 0x10.
struct AssocArrayItem {
  std::array<std::int32_t, 4> words{};
  std::int32_t flags = 0;
  bool item_point_present = false;  // the offset, not the transform
  bool handle_present = false;      // `handle` was stored, even when it is 0
  std::array<double, 16> transform{};  // zeros when the item holds the offset
  Vector3 offset;
  std::optional<std::array<double, 16>> second_transform;  // flag 0x02
  std::uint64_t handle = 0;
  std::uint64_t second_handle = 0;  // flag 0x10
  friend bool operator==(const AssocArrayItem&, const AssocArrayItem&) = default;
};
struct AssocArrayCommonParameters {
  std::int32_t version = 0;
  std::string name;
  std::vector<AssocArrayItem> items;
  std::array<std::int32_t, 3> trailing{};
  friend bool operator==(const AssocArrayCommonParameters&, const AssocArrayCommonParameters&) = default;
};

struct AssocArrayActionBody {
  std::int32_t version = 0;
  ParamBasedBodyData params;
  std::int32_t first_integer = 0;
  std::string first_text;
  std::int32_t second_integer = 0;
  std::string second_text;
  std::vector<AssocArrayItem> items;
  std::array<double, 16> trailing{};
  friend bool operator==(const AssocArrayActionBody&, const AssocArrayActionBody&) = default;
};
struct AssocArrayModifyActionBody {
  AssocArrayActionBody body;
  std::uint16_t modify_version = 0;
  std::vector<std::array<std::int32_t, 3>> modified;
  friend bool operator==(const AssocArrayModifyActionBody&, const AssocArrayModifyActionBody&) = default;
};

struct OsnapPointRef {
  std::string class_name;
  std::uint8_t snap_type = 0;
  std::vector<std::uint64_t> main_objects;
  std::array<std::int32_t, 2> main_integers{};  // snap type not 0
  std::vector<std::string> main_texts;
  double geometry_parameter = 0.0;
  Vector3 snap_point;
  std::vector<std::uint64_t> intersection_objects;  // snap types 6 and 11
  std::array<std::int32_t, 2> intersection_integers{};
  std::vector<std::string> intersection_texts;
  bool has_last = false;
  friend bool operator==(const OsnapPointRef&, const OsnapPointRef&) = default;
};
struct DimAssocData {
  std::int32_t mask = 0;
  bool trans_space = false;
  std::uint8_t rotated_type = 0;
  std::uint64_t dimension = 0;
  std::array<std::vector<OsnapPointRef>, 4> points;
  friend bool operator==(const DimAssocData&, const DimAssocData&) = default;
};

struct PersSubentManagerData {
  std::array<std::int32_t, 5> values{};
  std::vector<std::int32_t> list;
  friend bool operator==(const PersSubentManagerData&, const PersSubentManagerData&) = default;
};

struct AssocViewRepActionBody {
  std::int32_t first = 0;
  std::int16_t value = 0;
  std::uint64_t handle = 0;
  std::int32_t second = 0;
  double real = 0.0;
  friend bool operator==(const AssocViewRepActionBody&, const AssocViewRepActionBody&) = default;
};
struct AssocViewActionParam {
  AssocSingleDependencyParam param;
  std::uint16_t value = 0;
  friend bool operator==(const AssocViewActionParam&, const AssocViewActionParam&) = default;
};
struct AssocHatchEntry {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::int32_t integer = 0;
  std::uint64_t handle = 0;
  friend bool operator==(const AssocHatchEntry&, const AssocHatchEntry&) = default;
};
struct AssocViewRepHatchManager {
  AssocActionParamData param;
  std::uint16_t version = 0;
  std::vector<AssocHatchEntry> hatches;
  friend bool operator==(const AssocViewRepHatchManager&, const AssocViewRepHatchManager&) = default;
};
struct AssocViewRepHatchActionParam {
  AssocSingleDependencyParam param;
  std::int16_t value = 0;
  Vector3 point;
  std::array<std::int32_t, 2> integers{};
  friend bool operator==(const AssocViewRepHatchActionParam&, const AssocViewRepHatchActionParam&) = default;
};
struct AssocViewLabelActionParam {
  AssocSingleDependencyParam param;
  std::array<std::int16_t, 2> values{};
  std::array<double, 2> point{};
  std::uint8_t byte = 0;
  friend bool operator==(const AssocViewLabelActionParam&, const AssocViewLabelActionParam&) = default;
};
struct AssocSmartCenterActionBody {
  std::int32_t version = 0;
  ParamBasedBodyData params;
  std::int32_t integer = 0;
  friend bool operator==(const AssocSmartCenterActionBody&, const AssocSmartCenterActionBody&) = default;
};

// Members 0-32 in the shared order.
struct AssocRecord {
  std::variant<std::monostate, AssocDependencyData, AssocValueDependency, AssocGeomDependency, AssocSurfaceActionBody,
               AssocActionData, AssocNetwork, AssocAnnotationBody, AssocPersSubentManager, AssocEdgeActionParam,
               ConstraintGroup, AssocVariable, AssocActionParam, AssocCompoundActionParam,
               AssocOsnapPointRefActionParam, AssocPointRefActionParam, AssocObjectActionParam, AssocPathActionParam,
               AssocDimDependencyBody, AssocFaceActionParam, AssocVertexActionParam, AssocAsmBodyActionParam,
               AssocArrayCommonParameters, AssocArrayActionBody, AssocArrayModifyActionBody, DimAssocData,
               PersSubentManagerData, AssocViewRepActionBody, AssocViewActionParam, AssocViewRepHatchManager,
               AssocViewRepHatchActionParam, AssocViewLabelActionParam, AssocSmartCenterActionBody>
      value;
};

}  // namespace kestrand
