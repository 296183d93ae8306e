// The glyph references that the text-drawing writers (PDF with embedded fonts,
// EPS, WMF) draw in place of a scene item's fill.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::plot {

// Per item, the glyphs with a font whose fill the item holds (or will hold),
// in glyph order. A glyph linked to no item had its item clipped away and is
// not drawn.
class GlyphLinks {
 public:
  explicit GlyphLinks(const render::Scene& scene) {
    if (scene.glyphs.empty()) return;
    start_.assign(scene.items.size() + 1, 0);
    for (const render::SceneGlyph& glyph : scene.glyphs) {
      if (glyph.face && glyph.item < scene.items.size()) ++start_[glyph.item + 1];
    }
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    list_.resize(start_.back());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    for (std::uint32_t g = 0; g < scene.glyphs.size(); ++g) {
      const render::SceneGlyph& glyph = scene.glyphs[g];
      if (glyph.face && glyph.item < scene.items.size()) list_[next[glyph.item]++] = g;
    }
  }

  std::span<const std::uint32_t> of_item(std::size_t index) const {
    if (index + 1 >= start_.size()) return {};
    return std::span<const std::uint32_t>(list_).subspan(start_[index], start_[index + 1] - start_[index]);
  }

 private:
  std::vector<std::uint32_t> start_;  // items + 1 offsets into list_
  std::vector<std::uint32_t> list_;
};

}  // namespace vorn::plot
