// The PDF entries of the plot writers: one or more sheets that share one set
// of options, and the pages of a list of plot settings.
#include "vorn/plot/pdf_pages.h"

namespace vorn::plot {

PlotResult<std::vector<std::uint8_t>> plot_sheet_pdf(const doc::Drawing& drawing, std::span<const Sheet> sheets,
                                                     const PlotOptions& options) {
  std::vector<PlotPage> pages;
  pages.reserve(sheets.size());
  for (const Sheet& sheet : sheets) pages.push_back(PlotPage{sheet, options});
  std::unique_ptr<PdfPageWriter> writer = library_pdf_page_writer();
  return write_pdf_document(*writer, drawing, pages, options);
}

void sheet_papers(const std::vector<PlotSettings>& settings, std::vector<PlotPage>& pages) {
  pages.reserve(pages.size() + settings.size());
  for (const PlotSettings& s : settings) pages.push_back(PlotPage{s.sheet, resolve_plot_paper(s)});
}

}  // namespace vorn::plot
