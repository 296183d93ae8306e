// Matrix transforms of HATCH (boundaries, seeds, pattern and origin),
// MULTILEADER and ACAD_TABLE.
#pragma once

#include "core/matrix4.h"
#include "entities/annotation_entities.h"
#include "entities/table_entity.h"

namespace kestrand {

void transform_hatch(Hatch& hatch, const Matrix4& m);
void transform_multileader(MultiLeader& leader, const Matrix4& m);
void transform_table(TableEntity& table, const Matrix4& m);

}  // namespace kestrand
