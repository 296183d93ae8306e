// Treats arbitrary bytes as an outline font file: its faces, their names and
// metrics, glyph outlines by character and by id, and shaped text.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/outline_text.h"
#include "vorn/fonts/shaping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const vorn::fonts::FontBytes>(data, data + size);
  std::vector<vorn::fonts::FontFace> faces = vorn::fonts::font_faces(bytes);
  faces.push_back({bytes, 0});
  for (const auto& face : faces) {
    (void)vorn::fonts::face_names(face);
    (void)vorn::fonts::FontFace::family_name(face);
    (void)vorn::fonts::FontFace::cap_height(face);
    (void)vorn::fonts::FontFace::has_joining_features(face);
    for (std::uint32_t c : {0x41u, 0x627u, 0x5D0u, 0xE01u})
      (void)vorn::fonts::FontFace::glyph_outline(face, vorn::fonts::GlyphKey::character(c));
    for (std::uint32_t g = 0; g < 8; ++g)
      (void)vorn::fonts::FontFace::glyph_outline(face, vorn::fonts::GlyphKey::glyph(g));
    (void)vorn::fonts::outline_text_polylines(face, "Fi %%uAV", 0, 2.0, 1.0, 0.1);
    (void)vorn::fonts::shape_text_run(face, "abc \u05D0\u05D1 \u0628\u0644\u0627", 2, 2.0, 1.0, 0.0);
  }
  return 0;
}
