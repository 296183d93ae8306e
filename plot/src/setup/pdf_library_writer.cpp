// The page writer of the document assembly over the PDF library: sheets are
// walked into their plotted scene on the sheet's paper and painted as pages.
#include <cmath>

#include "vorn/pdf/document.h"
#include "vorn/plot/pdf_page.h"
#include "vorn/plot/pdf_pages.h"
#include "walk_sheet_p.h"

namespace vorn::plot {

namespace {

// Holds one PDF document at a time and feeds it sheet by sheet. The expected order is
// create_document, then for each sheet walk_sheet, add_layer_groups and paint_page, and last
// finish. The layer groups and the paint context are shared by the pages of a document, so
// create_document resets both. Calls between create_document and finish dereference m_document
// without checking it.
class LibraryPdfPageWriter final : public PdfPageWriter {
 public:
  void create_document(const PdfDocumentInfo& info) override {
    pdf::WriterSettings settings;
    settings.compress_streams = info.compress_streams;
    pdf::DocumentInfo doc_info;
    doc_info.creator = info.creator;
    doc_info.producer = info.producer;
    doc_info.title = info.title;
    // emplace drops a document left from an earlier run, so the same writer can start over when
    // write_pdf_document makes a second attempt.
    m_document.emplace(pdf::create_pdf_document(settings, doc_info, std::nullopt));
    m_groups.clear();
    m_context = PdfPaintContext{};
  }

  PlotResult<WalkedSheet> walk_sheet(const doc::Drawing& drawing, const PlotPage& page,
                                     const std::vector<HyperlinkPair>& hyperlinks) override {
    PlotResult<SheetPlot> plot = walk_plot_sheet(drawing, page.sheet, page.options, hyperlinks);
    if (!plot) return plot.error();
    WalkedSheet sheet;
    sheet.links = std::move(plot->links);
    // Copied before the plot is moved on the next line. The links travel apart from the plot so
    // that the caller can trim them; paint_page puts them back.
    sheet.item_layers = plot->scene.item_layers;
    sheet.plot = std::move(plot.value());
    return sheet;
  }

  void add_layer_groups(const doc::Drawing& drawing, const std::vector<std::uint32_t>& layers) override {
    write_pdf_layer_groups(m_groups, *m_document, drawing, layers);
  }
  std::size_t layer_group_count() const override { return m_groups.size(); }

  PlotResult<bool> paint_page(WalkedSheet sheet, bool embed_fonts) override {
    sheet.plot.links = std::move(sheet.links);
    m_context.embed_fonts = embed_fonts;
    Result<void, PlotError> painted = paint_pdf_page(*m_document, sheet.plot, m_groups, m_context);
    if (!painted.ok()) return painted.error();
    return true;
  }

  void open_with_layers() override { m_document->set_pdf_open_with_layers(true); }

  PlotResult<std::vector<std::uint8_t>> finish() override {
    Result<std::vector<std::uint8_t>, pdf::PdfError> bytes = pdf::finish_pdf_document(std::move(*m_document));
    // Moving from the optional leaves it engaged, so it is emptied here whether or not finishing
    // worked.
    m_document.reset();
    if (!bytes.ok()) return PlotError::message(bytes.error().message);
    return std::move(bytes).value();
  }

 private:
  std::optional<pdf::PdfDocument> m_document;
  LayerGroupMap m_groups;
  PdfPaintContext m_context;
};

}  // namespace

std::unique_ptr<PdfPageWriter> library_pdf_page_writer() { return std::make_unique<LibraryPdfPageWriter>(); }

}  // namespace vorn::plot
