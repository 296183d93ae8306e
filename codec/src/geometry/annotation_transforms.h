// Matrix transforms of HATCH (boundaries, seeds, pattern and origin),
// MULTILEADER and ACAD_TABLE.
#pragma once

#include "core/matrix4.h"
#include "entities/annotation_entities.h"
#include "entities/table_entity.h"

namespace kestrand {

void transform_hatch(Hatch& hatch, const Matrix4& m);
// The matrix operations of HATCH: an ineffective matrix changes nothing; a
// mirroring one keeps the pattern unless the options ask to mirror it.
void apply_matrix_hatch(Hatch& hatch, const Matrix4& m, const TextMirrorOptions& options);
// Position and target move as points, the web direction as a vector.
void transform_light(Light& light, const Matrix4& m);
void transform_multileader(MultiLeader& leader, const Matrix4& m);
void transform_table(TableEntity& table, const Matrix4& m);

// Moves the boundary, seeds, elevation and pattern origin by a world vector
// expressed in the hatch's OCS.
void translate_hatch(Hatch& hatch, const Vector3& offset);
// Adds the world vector to every stored point of the context, roots and lines.
void translate_multileader(MultiLeader& leader, const Vector3& offset);

}  // namespace kestrand
