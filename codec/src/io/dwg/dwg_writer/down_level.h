// Objects of newer releases taken out for an older DWG target: the
// "ACAD_TABLESTYLE" dictionary below AC1018 and "ACAD_MLEADERSTYLE" up to
// AC1018 (unless the document has an MLEADERSTYLE class from AC1018 on), each
// with the objects it lists.
#pragma once

#include "document/cad_document.h"

namespace kestrand {

void prepare_down_level_objects(CadDocument& document);

}  // namespace kestrand
