// Several sheets as one PDF document: title, document information, the
// hyperlink budget, one optional-content group per layer for the whole
// document and one page per sheet in list order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/sheet_plot.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

struct PlotPage {
  Sheet sheet;
  PlotOptions options;
};

inline constexpr std::size_t kPdfLinkBudget = 100000;
inline constexpr std::size_t kPdfMaxPages = 256;

struct PdfDocumentInfo {
  std::string creator;
  std::string producer;
  std::string title;
  bool compress_streams = true;
};

// What the document assembly needs of the PDF writer: walking a sheet into
// its plotted scene and painting it as a page of the open document.
class PdfPageWriter {
 public:
  struct WalkedSheet {
    std::vector<PageLink> links;
    std::vector<std::uint32_t> item_layers;
    SheetPlot plot;  // links and layers above are the page's own
  };
  virtual ~PdfPageWriter() = default;
  virtual void create_document(const PdfDocumentInfo& info) = 0;
  virtual PlotResult<WalkedSheet> walk_sheet(const doc::Drawing& drawing, const PlotPage& page,
                                             const std::vector<HyperlinkPair>& hyperlinks) = 0;
  // Gives every layer of the list without a group one (at most 4096 in all).
  virtual void add_layer_groups(const doc::Drawing& drawing, const std::vector<std::uint32_t>& layers) = 0;
  virtual std::size_t layer_group_count() const = 0;
  virtual PlotResult<bool> paint_page(WalkedSheet sheet, bool embed_fonts) = 0;
  virtual void open_with_layers() = 0;
  // The file bytes, or the PDF library's own failure text.
  virtual PlotResult<std::vector<std::uint8_t>> finish() = 0;
};

struct PdfPagesOutcome {
  enum class Kind : std::uint8_t { Bytes, PlotFailure, LibraryFailure };
  Kind kind = Kind::Bytes;
  std::vector<std::uint8_t> bytes;
  PlotError error;
};

// The hyperlink list of a document: the options' own pairs, then, when asked,
// the links stored with entities (by handle, once each), at most 10000.
std::vector<HyperlinkPair> collect_hyperlinks(const doc::Drawing& drawing, const PlotOptions& options);

PdfPagesOutcome write_pdf_pages(PdfPageWriter& writer, const PlotOptions& document_options,
                                const doc::Drawing& drawing, const std::vector<PlotPage>& pages, bool outlines);

// The page writer over the PDF library and the page painter.
std::unique_ptr<PdfPageWriter> library_pdf_page_writer();

// Validates the page list, assembles the document and turns a library
// failure into "PDF export failed: {}" (retrying once with text as outlines).
PlotResult<std::vector<std::uint8_t>> write_pdf_document(PdfPageWriter& writer, const doc::Drawing& drawing,
                                                         const std::vector<PlotPage>& pages,
                                                         const PlotOptions& document_options);

// Every sheet with a copy of the options as one page each, written through
// the PDF library with the options as document options.
PlotResult<std::vector<std::uint8_t>> plot_sheet_pdf(const doc::Drawing& drawing, std::span<const Sheet> sheets,
                                                     const PlotOptions& options);
// Appends a page per settings, in order: its sheet and its resolved paper.
void sheet_papers(const std::vector<PlotSettings>& settings, std::vector<PlotPage>& pages);

}  // namespace vorn::plot
