// Plane affine transforms of entities (move, rotate, scale, mirror), the
// companion for the multi-line form of attributes, the array-copy and stretch
// iterators of dynamic blocks, and the model-to-paper transform of viewports.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vorn/doc/entity.h"
#include "vorn/doc/store.h"
#include "vorn/geom/affine.h"

namespace vorn::doc {

struct Drawing;

// The angle normalisation N: a non-finite angle gives 0; otherwise the angle
// modulo 2*pi in [0, 2*pi).
double normalize_angle_n(double angle);

// Applies the transform to the entity in place, kind by kind. Sizes follow the
// uniform scale sqrt(|det|); z values and the common part are untouched.
void transform_entity(Entity& entity, const geom::Affine2& m);

// The transformed copy of an attribute's multi-line form.
std::pair<MTextData, std::string> transform_embedded_mtext(const std::pair<MTextData, std::string>& form,
                                                           const geom::Affine2& m);
// Replaces the attribute's multi-line form (when present) by its transformed copy.
void transform_attribute_mtext(AttributeRecord& attribute, const geom::Affine2& m);

// The model-to-paper transform of a layout viewport: model space turned by the
// twist (0 when not finite) about the view centre, scaled by height /
// view_height, with the view centre on the viewport centre. The scale is not
// guarded: a zero view height gives an infinite or undefined factor, so callers
// check the view height first.
geom::Affine2 viewport_transform(const Viewport& viewport);

// Offsets of array items: rows (outer, increasing) by columns (inner).
std::vector<Vec2> array_offsets(std::uint64_t first_row, std::uint64_t end_row, std::uint64_t columns,
                                double column_spacing, double row_spacing);

// The copies of one source entity for an array action, in offset order.
struct ArrayCopyInput {
  const Entity* source = nullptr;
  std::span<const Vec2> offsets;
  // (source handle, copy index) -> handle given earlier.
  const std::map<std::pair<Handle, std::size_t>, Handle>* given_handles = nullptr;
  // boundary-object handle -> the offset at which it was copied, per copy index.
  const std::map<Handle, std::vector<Vec2>>* boundary_offsets = nullptr;
  Handle repoint;  // 1005 groups naming this handle get the new handle
};
// One copy of the source: copy `index`, with the pair (source handle, copy
// handle) appended to `new_handles`; the source must be set.
Entity next_array_copy(const ArrayCopyInput& input, std::size_t index, Drawing& drawing,
                       std::vector<std::pair<Handle, Handle>>& new_handles);
std::vector<Entity> array_copies(const ArrayCopyInput& input, Drawing& drawing,
                                 std::vector<std::pair<Handle, Handle>>& new_handles);

// Removes every "AcDbBlockArrayActionTag" section (name compared ignoring
// ASCII case); when `tagged`, appends 1001 "AcDbBlockArrayActionTag" and 1070 "1".
void array_action_tag(std::vector<RawGroup>& groups, bool tagged);

struct StretchVertex {
  Vec2 point;
  Handle handle;
  std::size_t index = 0;
  friend bool operator==(const StretchVertex&, const StretchVertex&) = default;
};
// The stretchable vertices of the listed records of a store: a Line's start and
// end, the vertices of a flat LwPolyline (extrusion x and y exactly 0).
std::vector<StretchVertex> stretch_vertices(const ObjectStore& store, std::span<const Handle> handles);

}  // namespace vorn::doc
