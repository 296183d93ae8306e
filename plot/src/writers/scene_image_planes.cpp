/*
 * Splits a scene image's four-byte pixels into colour and alpha planes, undoing premultiplied
 * alpha before intensity changes the colour and fade the alpha.
 */
#include <algorithm>

#include "placement_p.h"

namespace vorn::plot {

std::optional<RasterPlanes> scene_image_planes(const render::SceneImage& image) {
  if (!image.pixels) return std::nullopt;
  const render::PixelBuffer& px = *image.pixels;
  const std::size_t n = static_cast<std::size_t>(px.width) * px.height;
  // A buffer too short for its stated size yields nothing, so the loop cannot read past its end;
  // extra bytes are ignored.
  if (n == 0 || px.bytes.size() < n * 4) return std::nullopt;
  RasterPlanes out;
  out.width = px.width;
  out.height = px.height;
  out.rgb.resize(n * 3);
  out.alpha.resize(n);
  bool opaque = true;
  const unsigned keep = 100u - std::min<unsigned>(image.fade, 100u);
  const unsigned intensity = std::min<unsigned>(image.intensity, 100u);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &px.bytes[i * 4];
    const unsigned a = p[3];
    for (int k = 0; k < 3; ++k) {
      unsigned c = p[k];
      if (px.premultiplied && a > 0 && a < 255) c = std::min(255u, (c * 255u + a / 2) / a);
      // Lowered intensity fades toward grey.
      c = (c * intensity + 128u * (100u - intensity) + 50u) / 100u;
      out.rgb[i * 3 + k] = static_cast<std::uint8_t>(c);
    }
    // Fade 25 keeps 75: alpha 200 becomes (200 * 75 + 50) / 100 = 150.
    out.alpha[i] = static_cast<std::uint8_t>((a * keep + 50u) / 100u);
    opaque = opaque && out.alpha[i] == 255;
  }
  if (opaque) out.alpha.clear();
  return out;
}

}  // namespace vorn::plot
