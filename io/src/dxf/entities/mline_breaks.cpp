// Break ranges of MLINE elements from their parameter lists.
#include "dxf/entities/mline_breaks_p.h"

namespace vorn::io {

std::vector<doc::MlineVertex> collect_mline_break_ranges(const std::vector<MlineVertexParameters>& vertices) {
  constexpr std::size_t kMaxBreaks = 1000;
  constexpr double kOpenEnd = 1e12;
  std::vector<doc::MlineVertex> out;
  out.reserve(vertices.size());
  for (const auto& vertex : vertices) {
    doc::MlineVertex v;
    v.position = vertex.position;
    for (std::size_t i = 0; i < vertex.elements.size() && v.breaks.size() < kMaxBreaks; ++i) {
      const auto& p = vertex.elements[i];
      if (p.size() < 2) continue;
      const double s = p[1];
      auto add = [&](double from, double to) {
        // A break must run forward; NaN bounds fail the test and are dropped.
        if (to > from && v.breaks.size() < kMaxBreaks) v.breaks.push_back({i, from, to});
      };
      if (s > 1e-12) add(0.0, s);
      std::size_t k = 2;
      for (; k + 1 < p.size(); k += 2) add(p[k] + s, p[k + 1] + s);
      if (k < p.size()) add(p[k] + s, kOpenEnd);
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace vorn::io
