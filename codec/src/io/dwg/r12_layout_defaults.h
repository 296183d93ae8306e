// The plot settings the two default layouts of a drawing read from an AC1009
// file get: release 12 files store no plot settings of their own, only the
// limits, extents and insertion base of model and paper space in the header.
#pragma once

#include "document/cad_document.h"

namespace kestrand {

// For every LAYOUT named exactly "Model" or "Layout1": standard scale, plot
// styles, print lineweights and draw viewports first on, the model-type flag
// on for "Model" only; plot type 0 / 5, standard scale type 0 / 16, shade plot
// resolution level 2. "Model" takes the header's model-space limits, extents
// and insertion base, "Layout1" the paper-space ones; a paper-space sheet
// with limits of some size gets that size as its paper, plotted in inches,
// and a paper name that gives the size ("44.00_x_34.00_Inches").
void set_r12_layout_plot_defaults(CadDocument& document);

}  // namespace kestrand
