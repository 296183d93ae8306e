// Paragraph settings of multi-line text ("\p" codes: indents, paragraph spacing,
// alignment, tab stops), read by the paragraph path of the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn::fonts {

struct TabStop {
  double position = 0.0;
  std::uint8_t kind = 0;  // 0 left, 1 centre, 2 right, 3 decimal
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct ParagraphSettings {
  std::vector<TabStop> tabs;  // sorted, at most 64
  double first_indent = 0.0;
  double left_indent = 0.0;
  double right_indent = 0.0;
  double space_before = 0.0;  // multiples of the base height
  double space_after = 0.0;
  std::uint8_t align = 0;     // 0 by attachment, 1 left, 2 centre, 3 right, 4 justified, 5 distributed
  friend bool operator==(const ParagraphSettings&, const ParagraphSettings&) = default;
};

struct ParagraphScan {
  std::vector<ParagraphSettings> settings;  // entry 0 is the default
  std::vector<std::size_t> index;           // settings of each paragraph
  std::vector<std::uint8_t> column_break;   // 1 when the paragraph was ended by \N
};

ParagraphScan scan_paragraph_settings(std::string_view text);
void apply_paragraph_code(ParagraphSettings& settings, std::string_view argument);
std::optional<double> parse_finite_number(std::string_view text);

}  // namespace vorn::fonts
