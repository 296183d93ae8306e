// Complex linetype elements: the shapes and texts a linetype carries inside
// its dash pattern, laid out once per element and placed at every repetition.
#pragma once

#include <span>
#include <vector>

#include "linetype_p.h"
#include "text_p.h"

namespace vorn::render {

inline constexpr std::size_t kMaxLinetypeLayouts = 10'000;

std::vector<TextLayout> linetype_element_glyphs(const doc::Drawing& drawing, std::span<const Vec2> points,
                                                const doc::Linetype& linetype, DashMode mode, double scale,
                                                double threshold, double phase);

}  // namespace vorn::render
