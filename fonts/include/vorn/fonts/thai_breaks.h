// Word boundaries inside Thai text (which has no spaces between words), from a
// UAX #14 line-break segmenter with Thai dictionary segmentation, filtered by
// Thai rules and cached process-wide.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "vorn/fonts/inline_format.h"

namespace vorn::fonts {

using BreakList = std::shared_ptr<const std::vector<std::size_t>>;

BreakList thai_break_positions(std::string_view text);
// The parts of a word cut at its Thai word boundaries; a word without Thai comes back whole.
std::vector<std::vector<TextPiece>> split_thai_words(const std::vector<TextPiece>& pieces);

}  // namespace vorn::fonts
