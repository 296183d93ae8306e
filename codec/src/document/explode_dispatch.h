// explode_entity: turns one entity into simpler entities that draw the same
// thing, for a writer that cannot store the entity as it is. Circles become
// arcs, splines, helices and leaders become lines; the composite kinds go to
// the explode routines of the geometry operations. The input is never changed.
#pragma once

#include <functional>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

// The explode routines of the geometry operations, by kind. Until those
// routines exist, placeholder_explode_routines() fills every slot with a
// routine that gives an empty list, and the polyline of a spline with its fit
// points (or its control points when it has none).
struct ExplodeRoutines {
  using Routine = std::function<std::vector<CadEntity>(const CadEntity&)>;
  std::function<std::vector<Vector3>(const Spline&)> spline_polyline_points;
  Routine ellipse;
  Routine polyline;
  Routine polyline_2d;
  Routine polyline_3d;
  Routine lwpolyline;
  Routine mtext;
  Routine dimension;
  Routine hatch;
  Routine solid;
  Routine face;
  Routine multileader;
  Routine mline;
  Routine mesh;
  Routine polyface_mesh;
  Routine polygon_mesh;
};

const ExplodeRoutines& placeholder_explode_routines();

// The common data of an entity made from `source`: layer, line type, colour,
// colour name, line weight, transparency, visibility, line type scale and the
// optional handles other than the extension dictionary; handle 0, no
// extension dictionary, reactors, extended data or proxy graphics.
CadEntityCommon exploded_common(const CadEntityCommon& source);

std::vector<CadEntity> explode_entity(const CadEntity& entity,
                                      const ExplodeRoutines& routines = placeholder_explode_routines());

}  // namespace kestrand
