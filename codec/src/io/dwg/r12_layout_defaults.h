// The plot settings the two default layouts of a drawing read from an AC1009
// file get: release 12 files store no plot settings of their own.
#pragma once

#include "document/cad_document.h"

namespace kestrand {

// For every LAYOUT named exactly "Model" or "Layout1": standard scale, plot
// styles, print lineweights and draw viewports first on, the model-type flag
// on for "Model" only; plot type 0 / 5, standard scale type 0 / 16, shade plot
// resolution level 2.
void set_r12_layout_plot_defaults(CadDocument& document);

}  // namespace kestrand
