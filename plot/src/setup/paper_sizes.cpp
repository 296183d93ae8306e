// The built-in paper sizes in the order the paper lists offer them.
#include "vorn/plot/paper_sizes.h"

#include "vorn/render/paper.h"

namespace vorn::plot {

namespace {

// Copies rows of the render library's paper table into PaperSize values, for one name, several
// names or the full list. The lookup by one name converts its row with from_row and serves the
// lookup by several.
PaperSize from_row(const render::PaperTableRow& row) {
  PaperSize paper;
  paper.name = std::string(row.name);
  for (const std::string_view alias : row.aliases) paper.aliases.emplace_back(alias);
  paper.width_mm = row.width_mm;
  paper.height_mm = row.height_mm;
  paper.inches = row.unit == 1;
  return paper;
}

}  // namespace

std::optional<PaperSize> paper_size_by_name(std::string_view name) {
  if (std::optional<render::PaperTableRow> row = render::paper_size_by_name(name)) return from_row(*row);
  return std::nullopt;
}

std::vector<PaperSize> paper_sizes_by_name(const std::vector<std::string_view>& names) {
  std::vector<PaperSize> out;
  // A name the table lacks is skipped, so the result can be shorter than the input.
  for (const std::string_view name : names) {
    if (std::optional<PaperSize> paper = paper_size_by_name(name)) out.push_back(std::move(*paper));
  }
  return out;
}

std::vector<PaperSize> paper_sizes() {
  std::vector<PaperSize> out = paper_sizes_by_name({"A4", "A3", "A2", "A1", "A0"});
  for (const render::PaperTableRow& row : render::paper_table()) {
    bool listed = false;
    // The comparison with the names already in the list keeps the A sizes placed first from
    // appearing twice.
    for (const PaperSize& q : out) listed = listed || q.name == row.name;
    if (!listed) out.push_back(from_row(row));
  }
  return out;
}

}  // namespace vorn::plot
