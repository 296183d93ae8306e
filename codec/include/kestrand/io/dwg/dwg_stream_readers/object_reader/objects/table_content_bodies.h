// The TABLECONTENT data as the DWG readers return it; the records are the
// codec model's own (shared with ACAD_TABLE entities).
#pragma once

#include "kestrand/entities/table_content.h"
