// Assembly of one PDF document from a list of sheets.
#include "vorn/plot/pdf_pages.h"

#include <algorithm>
#include <set>

#include "vorn/plot/plot_text.h"

namespace vorn::plot {

// Turns a list of sheets into the bytes of one PDF by driving a PdfPageWriter. write_pdf_document
// checks offsets and the page count, then runs write_pdf_pages, which gathers the hyperlinks once
// and walks, trims and paints each sheet in turn. The outcome kind separates a sheet that could
// not be plotted from a library that could not finish the file, and the latter can lead to a
// second run with text as outlines.
std::vector<HyperlinkPair> collect_hyperlinks(const doc::Drawing& drawing, const PlotOptions& options) {
  constexpr std::size_t kMax = 10000;
  std::vector<HyperlinkPair> out = own_hyperlinks(options.hyperlinks, kMax);
  if (!options.entity_hyperlinks || out.size() >= kMax) return out;
  // Handles that already have a link from the options are passed as the skip set, so the caller's
  // link takes precedence over the one stored in the drawing.
  std::unordered_set<doc::Handle, HandleHasher> skip;
  for (const HyperlinkPair& pair : out) skip.insert(pair.first);
  std::vector<HyperlinkPair> stored = entity_link_pairs(drawing, skip);
  // Sorting puts links of the same entity side by side for the duplicate test below, and stability
  // keeps their stored order, so the first one stored wins.
  std::stable_sort(stored.begin(), stored.end(),
                   [](const HyperlinkPair& a, const HyperlinkPair& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < stored.size() && out.size() < kMax; ++i) {
    if (i > 0 && stored[i].first == stored[i - 1].first) continue;
    out.push_back(std::move(stored[i]));
  }
  return out;
}

PdfPagesOutcome write_pdf_pages(PdfPageWriter& writer, const PlotOptions& document_options,
                                const doc::Drawing& drawing, const std::vector<PlotPage>& pages, bool outlines) {
  const std::vector<HyperlinkPair> hyperlinks = collect_hyperlinks(drawing, document_options);
  std::string title = document_options.title;
  if (title.empty() && !pages.empty()) title = pages.front().sheet ? *pages.front().sheet : std::string("Model");
  PdfDocumentInfo info;
  info.creator = "Vorn";
  info.producer = "Vorn";
  info.title = take_chars(title, 1000);
  info.compress_streams = document_options.compress_streams != 0;
  writer.create_document(info);
  std::size_t budget = kPdfLinkBudget;
  const std::vector<HyperlinkPair> none;
  for (const PlotPage& page : pages) {
    // Once the budget is used up, later sheets are walked with no links at all.
    PlotResult<PdfPageWriter::WalkedSheet> walked = writer.walk_sheet(drawing, page, budget == 0 ? none : hyperlinks);
    if (!walked) return {PdfPagesOutcome::Kind::PlotFailure, {}, walked.error()};
    PdfPageWriter::WalkedSheet sheet = std::move(walked.value());
    sanitize_page_links(sheet.links);
    // The link budget covers the whole document. With 30 left and 50 links on this sheet, the
    // first 30 stay and the budget drops to 0. Trimming follows sanitizing, so links removed there
    // cost nothing.
    if (sheet.links.size() > budget) sheet.links.resize(budget);
    budget -= sheet.links.size();
    writer.add_layer_groups(drawing, sheet.item_layers);
    // Fonts are embedded exactly when text is not drawn as outlines.
    PlotResult<bool> painted = writer.paint_page(std::move(sheet), !outlines);
    if (!painted) return {PdfPagesOutcome::Kind::PlotFailure, {}, painted.error()};
  }
  if (pages.size() == 1 && writer.layer_group_count() > 0) writer.open_with_layers();
  PlotResult<std::vector<std::uint8_t>> bytes = writer.finish();
  if (!bytes) return {PdfPagesOutcome::Kind::LibraryFailure, {}, bytes.error()};
  return {PdfPagesOutcome::Kind::Bytes, std::move(bytes.value()), {}};
}

PlotResult<std::vector<std::uint8_t>> write_pdf_document(PdfPageWriter& writer, const doc::Drawing& drawing,
                                                         const std::vector<PlotPage>& pages,
                                                         const PlotOptions& document_options) {
  for (const PlotPage& page : pages) {
    if (!page.options.offset_mm) continue;
    for (const double v : *page.options.offset_mm) {
      if (!std::isfinite(v) || std::fabs(v) > 100000.0)
        return PlotError::message("plot offset must contain two finite values within \xC2\xB1" "100000 mm");
    }
  }
  if (pages.empty()) return PlotError::message("there are no sheets to plot");
  if (pages.size() > kPdfMaxPages)
    return PlotError::message("at most " + std::to_string(kPdfMaxPages) + " sheets fit in one PDF");
  const bool outlines = document_options.text_as_outlines != 0;
  PdfPagesOutcome outcome = write_pdf_pages(writer, document_options, drawing, pages, outlines);
  // The second run starts a new document on the same writer and walks the sheets again. A
  // PlotFailure isn't retried, and neither is a run that already used outlines.
  if (outcome.kind == PdfPagesOutcome::Kind::LibraryFailure && !outlines)
    outcome = write_pdf_pages(writer, document_options, drawing, pages, true);
  switch (outcome.kind) {
    case PdfPagesOutcome::Kind::Bytes:
      return std::move(outcome.bytes);
    case PdfPagesOutcome::Kind::PlotFailure:
      return outcome.error;
    case PdfPagesOutcome::Kind::LibraryFailure:
      return PlotError::message("PDF export failed: " + outcome.error.text);
  }
  return PlotError::message("PDF export failed: " + outcome.error.text);
}

}  // namespace vorn::plot
