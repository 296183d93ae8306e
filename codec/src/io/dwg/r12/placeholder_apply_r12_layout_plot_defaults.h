// The plot settings of the default layouts of a document read from an AC1009
// file, set by the DWG document builder. Until that is merged this stand-in
// leaves the layouts as the DXF read made them.
#pragma once

#include "document/cad_document.h"

namespace kestrand {

void placeholder_apply_r12_layout_plot_defaults(CadDocument& document);

}  // namespace kestrand
