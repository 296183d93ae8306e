#include "png_filter_p.h"

#include <cstdlib>
#include <cstring>

namespace vorn::image_codecs {
namespace {

inline std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

inline std::uint64_t cost(std::uint8_t v) { return static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(v)))); }

}  // namespace

void filter_png_row(const std::uint8_t* row, const std::uint8_t* previous, std::size_t n, std::size_t bpp,
                    std::uint8_t* out) {
  // Scores first, then the winning filter is written once.
  std::uint64_t score[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const int x = row[i];
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = previous ? previous[i] : 0;
    const int c = (previous && i >= bpp) ? previous[i - bpp] : 0;
    score[0] += cost(static_cast<std::uint8_t>(x));
    score[1] += cost(static_cast<std::uint8_t>(x - a));
    score[2] += cost(static_cast<std::uint8_t>(x - b));
    score[3] += cost(static_cast<std::uint8_t>(x - ((a + b) >> 1)));
    score[4] += cost(static_cast<std::uint8_t>(x - paeth(a, b, c)));
  }
  int best = 0;
  for (int f = 1; f < 5; ++f) {
    if (score[f] < score[best]) best = f;
  }
  out[0] = static_cast<std::uint8_t>(best);
  std::uint8_t* o = out + 1;
  if (best == 0) {
    if (n) std::memcpy(o, row, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int x = row[i];
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = previous ? previous[i] : 0;
    const int c = (previous && i >= bpp) ? previous[i - bpp] : 0;
    int pred = 0;
    switch (best) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) >> 1; break;
      default: pred = paeth(a, b, c); break;
    }
    o[i] = static_cast<std::uint8_t>(x - pred);
  }
}

}  // namespace vorn::image_codecs
