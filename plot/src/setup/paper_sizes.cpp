// The built-in paper sizes in the order the paper lists offer them.
#include "vorn/plot/paper_sizes.h"

#include "placeholder_render_p.h"

namespace vorn::plot {

std::optional<PaperSize> paper_size_by_name(std::string_view name) { return placeholder_paper_size_by_name(name); }

std::vector<PaperSize> paper_sizes_by_name(const std::vector<std::string_view>& names) {
  std::vector<PaperSize> out;
  for (const std::string_view name : names) {
    if (std::optional<PaperSize> paper = paper_size_by_name(name)) out.push_back(std::move(*paper));
  }
  return out;
}

std::vector<PaperSize> paper_sizes() {
  std::vector<PaperSize> out = paper_sizes_by_name({"A4", "A3", "A2", "A1", "A0"});
  for (const PaperSize& p : placeholder_paper_table()) {
    bool listed = false;
    for (const PaperSize& q : out) listed = listed || q.name == p.name;
    if (!listed) out.push_back(p);
  }
  return out;
}

}  // namespace vorn::plot
