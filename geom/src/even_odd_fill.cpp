/*
 * Turns closed rings into a flat list of triangle vertices covering the area inside an odd number
 * of them. Ring sides become upward edges, their distinct y values cut the plane into horizontal
 * bands, and a sweep from low to high y keeps the edges that span each band's middle. Within a
 * band, edges are sorted by x and paired into trapezoids; a band whose neighbouring edges cross is
 * first split at the crossings, and its parts go back on a stack. Edges, splits and output points
 * are capped, so a large input can give an empty or partial fill.
 */
#include "vorn/geom/even_odd_fill.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace vorn::geom {
namespace {

// Orders every double, NaN included, so the strict ordering std::stable_sort requires still holds
// where plain < would break it.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

template <typename T, typename Key>
void sort_small_or_stable(std::vector<T>& values, Key key) {
  if (values.size() <= 20) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      T v = values[i];
      std::size_t j = i;
      while (j > 0 && total_less(key(v), key(values[j - 1]))) {
        values[j] = values[j - 1];
        --j;
      }
      values[j] = v;
    }
    return;
  }
  std::stable_sort(values.begin(), values.end(), [&](const T& a, const T& b) { return total_less(key(a), key(b)); });
}

struct Edge {
  Vec2 lo;
  Vec2 hi;
  double x_at(double y) const {
    const double dy = hi.y - lo.y;
    return lo.x + (hi.x - lo.x) * ((y - lo.y) / dy);
  }
};

struct Band {
  double s;
  double r;
};

}  // namespace

void sort_total_order(std::vector<double>& values) {
  sort_small_or_stable(values, [](double v) { return v; });
}

std::vector<Vec2> fill_rings_even_odd(std::span<const std::vector<Vec2>> rings) {
  std::vector<Vec2> out;
  std::vector<Edge> edges;
  for (const auto& ring : rings) {
    if (ring.size() <= 2) continue;
    for (std::size_t j = 0; j < ring.size(); ++j) {
      const Vec2 a = ring[j];
      const Vec2 b = ring[(j + 1) % ring.size()];
      if (!a.is_finite() || !b.is_finite()) continue;
      // A near-horizontal side bounds no band from left or right, and x_at would divide by its
      // tiny height.
      if (std::fabs(b.y - a.y) <= 1e-15) continue;
      edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
      if (edges.size() > kEvenOddMaxEdges) return out;
    }
  }
  if (edges.empty()) return out;

  std::vector<double> ys;
  ys.reserve(edges.size() * 2);
  for (const Edge& e : edges) {
    ys.push_back(e.lo.y);
    ys.push_back(e.hi.y);
  }
  sort_total_order(ys);
  std::vector<double> lines;
  for (double y : ys) {
    // Compares with the last kept line, not the previous value: 0, 6e-13, 1.2e-12 keeps 0 and
    // 1.2e-12.
    if (lines.empty() || y - lines.back() >= 1e-12) lines.push_back(y);
  }
  if (lines.size() < 2) return out;
  // next_edge only moves forward, so edges must be in order of lower y. The sort also has to
  // finish before active takes pointers into the vector.
  sort_small_or_stable(edges, [](const Edge& e) { return e.lo.y; });

  std::vector<const Edge*> active;
  std::size_t next_edge = 0;
  std::size_t split_budget = kEvenOddMaxSplits;
  std::vector<Band> stack;
  struct ActiveX {
    const Edge* edge;
    double xs;
    double xr;
    double xm;
  };
  std::vector<ActiveX> sorted;
  std::vector<double> crossings;

  for (std::size_t li = 0; li + 1 < lines.size(); ++li) {
    const double y0 = lines[li];
    const double y1 = lines[li + 1];
    const double mid = (y0 + y1) / 2.0;
    while (next_edge < edges.size() && edges[next_edge].lo.y <= mid) active.push_back(&edges[next_edge++]);
    active.erase(std::remove_if(active.begin(), active.end(), [mid](const Edge* e) { return e->hi.y <= mid; }),
                 active.end());
    stack.push_back({y0, y1});
    while (!stack.empty()) {
      const Band band = stack.back();
      stack.pop_back();
      const double s = band.s;
      const double r = band.r;
      sorted.clear();
      // Sorting uses x at mid-height because edges that share a vertex tie at the band's end.
      for (const Edge* e : active) sorted.push_back({e, e->x_at(s), e->x_at(r), e->x_at((s + r) / 2.0)});
      sort_small_or_stable(sorted, [](const ActiveX& a) { return a.xm; });
      if (split_budget > 0 && sorted.size() >= 2) {
        crossings.clear();
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
          const ActiveX& a = sorted[i];
          const ActiveX& b = sorted[i + 1];
          // Neighbours ordered at mid-height but reversed at an end cross inside the band. With ds
          // = 1, dr = -3, s = 0 and r = 4, w is 0.25 and the crossing is at y = 1.
          if (a.xs > b.xs || a.xr > b.xr) {
            const double ds = a.xs - b.xs;
            const double dr = a.xr - b.xr;
            const double w = ds / (ds - dr);
            const double y = s + w * (r - s);
            if (std::isfinite(y) && s < y && y < r && y - s > 1e-12 && r - y > 1e-12) crossings.push_back(y);
          }
        }
        if (!crossings.empty()) {
          sort_total_order(crossings);
          std::vector<double> kept;
          for (double y : crossings)
            if (kept.empty() || y - kept.back() >= 1e-12) kept.push_back(y);
          if (kept.size() > split_budget) kept.resize(split_budget);
          // The budget is shared by all bands; once it reaches zero, bands are emitted unsplit,
          // which also bounds the loop.
          split_budget -= kept.size();
          // Push so that the lowest sub-band is processed first.
          std::vector<Band> subs;
          double lo = s;
          for (double y : kept) {
            subs.push_back({lo, y});
            lo = y;
          }
          subs.push_back({lo, r});
          for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(*it);
          continue;
        }
      }
      // Filled area lies between edges 0 and 1, 2 and 3, and so on; an unpaired last edge is
      // ignored.
      for (std::size_t i = 0; i + 1 < sorted.size(); i += 2) {
        const ActiveX& a = sorted[i];
        const ActiveX& b = sorted[i + 1];
        out.push_back({a.xs, s});
        out.push_back({b.xs, s});
        out.push_back({b.xr, r});
        out.push_back({a.xs, s});
        out.push_back({b.xr, r});
        out.push_back({a.xr, r});
        if (out.size() > kEvenOddMaxPoints) return out;
      }
    }
  }
  return out;
}

}  // namespace vorn::geom
