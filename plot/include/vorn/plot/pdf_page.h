// The PDF page painter: one walked sheet becomes one page of a PDF document,
// its content tagged with the optional-content groups of the drawing's layers.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/pdf/document.h"
#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

// Layer index (in the drawing's layer table) -> its optional-content group.
using LayerGroupMap = std::map<std::uint32_t, pdf::LayerId>;
inline constexpr std::size_t kMaxLayerGroups = 4096;

// State kept across the pages of one document.
struct PdfPaintContext {
  bool embed_fonts = true;  // false: glyphs are drawn as their filled outlines
  std::map<std::pair<const void*, std::uint32_t>, pdf::FontId> fonts;  // font data and face index -> font
};

// Adds a group for every listed layer that has none yet (named after the
// layer's first 1000 characters, visible when the layer is on), up to 4096.
void write_pdf_layer_groups(LayerGroupMap& groups, pdf::PdfDocument& document, const doc::Drawing& drawing,
                            std::span<const std::uint32_t> layers);

// Adds one page showing the sheet.
Result<void, PlotError> paint_pdf_page(pdf::PdfDocument& document, const SheetPlot& plot, const LayerGroupMap& groups,
                                       PdfPaintContext& context);

}  // namespace vorn::plot
