/*
 * Leaves the document untouched; the cast only marks the parameter as used.
 */
#include "io/dwg/r12/placeholder_apply_r12_layout_plot_defaults.h"

namespace kestrand {

void placeholder_apply_r12_layout_plot_defaults(CadDocument& document) { (void)document; }

}  // namespace kestrand
