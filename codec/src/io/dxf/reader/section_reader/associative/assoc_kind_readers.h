// The readers that build the associative framework's records from the pairs
// of one record collected by subclass marker. They never fail, except the
// constraint group's for a node class it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "objects/assoc_records.h"

namespace kestrand {

// The limits on the default entries a record's counts may build: 100,000 per
// list and 1,000,000 per record. `capped` tells that one of them cut a count.
struct AssocListBudget {
  static constexpr std::size_t kMaxPerList = 100000;
  static constexpr std::size_t kMaxPerRecord = 1000000;
  std::size_t entries = 0;
  bool capped = false;

  // The number of entries a read count allows: 0 for a count of 0 or less.
  std::size_t take(std::int64_t count);
};

// The value at the cursor, typed by its group code (or by the group 70 marker
// before it). With `handle_rule`, a 330 is a value only while `handle_budget`
// lasts and another 330 follows it.
AssocTypedValue read_assoc_typed_value(PairCursor& cursor, bool handle_rule, std::size_t handle_budget);

// The handle pairs (330-369) a value parameter starting at a position holds:
// those up to the next 90 that a 1 follows (the next parameter) or the
// cursor's end. Built once per list, so that reading many parameters stays
// linear in the list.
class ValueParamExtents {
 public:
  explicit ValueParamExtents(const std::vector<CollectedPair>& pairs);
  std::size_t handles_from(std::size_t from, std::size_t end) const;

 private:
  std::vector<std::size_t> boundary_;        // the next parameter start at or after each position
  std::vector<std::size_t> handles_before_;  // handle pairs before each position
};

AssocValueParam read_assoc_value_param(PairCursor& cursor, AssocListBudget& budget);
AssocValueParam read_assoc_value_param(PairCursor& cursor, AssocListBudget& budget, const ValueParamExtents& extents);

// The action fields from the cursor's position, in their stored order.
AssocActionData read_assoc_action_fields(PairCursor& cursor, AssocListBudget& budget);
AssocActionData read_assoc_action(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocDependencyData read_assoc_dependency(const PairsBySubclass& pairs);

AssocNetwork read_assoc_network(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocValueDependency read_assoc_value_dependency(const PairsBySubclass& pairs);
AssocGeomDependency read_assoc_geom_dependency(const PairsBySubclass& pairs);
AssocDimDependencyBody read_assoc_dim_dependency_body(const PairsBySubclass& pairs);

AssocVariable read_assoc_variable(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocPersSubentManager read_assoc_pers_subent_manager(const PairsBySubclass& pairs);
PersSubentManagerData read_pers_subent_mgr(const PairsBySubclass& pairs);
DimAssocData read_dim_assoc(const PairsBySubclass& pairs);

// Action parameters: the plain and compound bases and the kinds on them.
AssocActionParamData read_assoc_action_param(const PairsBySubclass& pairs);
AssocActionParamData read_assoc_compound_param(const PairsBySubclass& pairs, AssocListBudget& budget);
std::vector<AssocCurveValue> read_edge_geometry(const PairsBySubclass& pairs);
AssocEdgeActionParam read_assoc_edge_param(const PairsBySubclass& pairs);
AssocOsnapPointRefActionParam read_assoc_osnap_param(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocPathActionParam read_assoc_path_param(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocObjectActionParam read_assoc_object_param(const PairsBySubclass& pairs);
AssocVertexActionParam read_assoc_vertex_param(const PairsBySubclass& pairs);
AssocFaceActionParam read_assoc_face_param(const PairsBySubclass& pairs);
// The modeler body as SAT text only.
AssocAsmBodyActionParam read_assoc_asm_body_param(const PairsBySubclass& pairs);
// `canonical` selects the view parameter's own marker.
AssocViewActionParam read_assoc_view_param(const PairsBySubclass& pairs, std::string_view canonical);
AssocViewLabelActionParam read_assoc_view_label_param(const PairsBySubclass& pairs);
AssocViewRepHatchActionParam read_assoc_view_hatch_param(const PairsBySubclass& pairs);
AssocViewRepHatchManager read_assoc_view_hatch_manager(const PairsBySubclass& pairs, AssocListBudget& budget);

// Action bodies; the surface and annotation readers take the canonical type
// name and give none for a name outside their family.
ParamBasedBodyData read_assoc_param_based_body(const PairsBySubclass& pairs, AssocListBudget& budget);
std::optional<AssocSurfaceActionBody> read_assoc_surface_body(const PairsBySubclass& pairs, std::string_view canonical,
                                                              AssocListBudget& budget);
std::optional<AssocAnnotationBody> read_assoc_annotation_body(const PairsBySubclass& pairs, std::string_view canonical,
                                                             AssocListBudget& budget);
AssocSmartCenterActionBody read_assoc_center_mark_body(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocViewRepActionBody read_assoc_view_rep_body(const PairsBySubclass& pairs);
AssocArrayActionBody read_assoc_array_body(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocArrayModifyActionBody read_assoc_array_modify_body(const PairsBySubclass& pairs, AssocListBudget& budget);
AssocArrayCommonParameters read_assoc_array_parameters(const PairsBySubclass& pairs, AssocListBudget& budget);

// The 2D constraint group; `version` is the document's version byte (7 and
// below: AC1024 and earlier).
CadResult<ConstraintGroup> read_assoc_constraint_group(const PairsBySubclass& pairs, std::uint8_t version,
                                                       AssocListBudget& budget);

}  // namespace kestrand
