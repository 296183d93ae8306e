// Matrix transforms of block references (INSERT/MINSERT with their attributes)
// and of the BLOCK entity that begins a block definition.
#pragma once

#include "core/matrix4.h"
#include "entities/curve_entities.h"
#include "entities/insert_entities.h"

namespace kestrand {

// Decomposes the transformed placement into insertion point, rotation, normal
// and three scale factors; attributes follow with the plain ATTRIB transform.
void transform_insert(Insert& insert, const Matrix4& m);
// The apply and mirror variant: a mirror ends as a negative X scale, spacings
// are signed, attributes follow mirror-aware with the caller's options.
void apply_matrix_insert(Insert& insert, const Matrix4& m, const TextMirrorOptions& options);
void transform_block_base(Block& block, const Matrix4& m);

// Moves the insertion point by a world vector expressed in the INSERT's OCS,
// and each attribute in the OCS of its own normal.
void translate_insert(Insert& insert, const Vector3& offset);

}  // namespace kestrand
