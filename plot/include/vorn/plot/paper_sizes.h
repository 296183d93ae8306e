// The built-in paper sizes as the paper lists offer them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::plot {

struct PaperSize {
  std::string name;                  // display name, "ISO A4 (210.00 x 297.00 MM)"
  std::vector<std::string> aliases;  // "A4", "ISO A4"
  double width_mm = 0.0;             // portrait: width <= height
  double height_mm = 0.0;
  bool inches = false;
  friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// The paper of a name: display name or alias, compared without white space,
// "-" and "_" and ignoring ASCII case.
std::optional<PaperSize> paper_size_by_name(std::string_view name);
// For each name in order, its paper; names without one are passed over.
std::vector<PaperSize> paper_sizes_by_name(const std::vector<std::string_view>& names);
// A4, A3, A2, A1 and A0 first, then the rest of the built-in table.
std::vector<PaperSize> paper_sizes();

}  // namespace vorn::plot
