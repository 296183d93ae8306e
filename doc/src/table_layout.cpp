// Table fragments and table extents.
#include "vorn/doc/table_layout.h"

#include <algorithm>
#include <cmath>

namespace vorn::doc {

namespace {

constexpr std::size_t kMaxRows = 10000;
constexpr std::size_t kMaxFragments = 1000;

double clamped(double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; }
double positive_finite_or_zero(double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; }

}  // namespace

bool table_breaking_applies(const Table& table) {
  if (!table.breaks || !table.breaks->enabled) return false;
  if (std::isfinite(table.breaks->height) && table.breaks->height > 0.0) return true;
  return std::any_of(table.breaks->heights.begin(), table.breaks->heights.end(),
                     [](double h) { return std::isfinite(h) && h > 0.0; });
}

std::vector<TableFragment> table_fragments(const Table& table) {
  std::size_t n = std::min(table.row_heights.size(), kMaxRows);
  const Vec2 insertion{table.insertion.x, table.insertion.y};
  auto all_rows = [&](std::size_t count) {
    TableFragment f;
    f.rows.reserve(count);
    for (std::size_t r = 0; r < count; ++r) f.rows.push_back(r);
    f.origin = insertion;
    return std::vector<TableFragment>{std::move(f)};
  };
  if (!table_breaking_applies(table)) return all_rows(n);
  const TableBreak& br = *table.breaks;
  const std::size_t t = std::min<std::size_t>(n, static_cast<std::size_t>(table.has_title_row) + table.has_header_row);
  std::optional<std::size_t> bottom;
  double b = 0.0;
  if (br.repeat_bottom && t + 1 < n) {
    bottom = n - 1;
    b = clamped(table.row_heights[n - 1]);
    --n;
  }
  if (t >= n) return all_rows(n);

  double label_height = 0.0;
  for (std::size_t r = 0; r < t; ++r) label_height += clamped(table.row_heights[r]);

  std::vector<TableFragment> fragments;
  std::size_t next = t;
  for (std::size_t k = 0; next < n && k < kMaxFragments; ++k) {
    double limit = clamped(br.height);
    if (k < br.heights.size() && clamped(br.heights[k]) > 0.0) limit = clamped(br.heights[k]);
    TableFragment f;
    double running = 0.0;
    if (k == 0 || br.repeat_top) {
      for (std::size_t r = 0; r < t; ++r) f.rows.push_back(r);
      running = label_height;
    }
    if (limit == 0.0) {
      for (; next < n; ++next) f.rows.push_back(next);
    } else {
      if (br.repeat_bottom) running += b;
      bool has_data = false;
      while (next < n) {
        const double h = clamped(table.row_heights[next]);
        if (running + h <= limit + 1e-9 || !has_data) {
          f.rows.push_back(next++);
          running += h;
          has_data = true;
        } else {
          break;
        }
      }
    }
    fragments.push_back(std::move(f));
  }
  for (; next < n; ++next) fragments.back().rows.push_back(next);
  if (bottom) {
    for (TableFragment& f : fragments) f.rows.push_back(*bottom);
  }

  double width = clamped(br.spacing);
  for (double w : table.column_widths) width += clamped(w);
  Vec2 running = insertion;
  for (std::size_t k = 0; k < fragments.size(); ++k) {
    if (k > 0) {
      if (br.direction == TableBreakDirection::Right) {
        running.x += width;
      } else if (br.direction == TableBreakDirection::Left) {
        running.x -= width;
      } else {
        double height = clamped(br.spacing);
        for (std::uint64_t r : fragments[k - 1].rows) height += clamped(table.row_heights[static_cast<std::size_t>(r)]);
        running.y -= height;
      }
    }
    Vec2 origin = running;
    if (k >= 1 && k - 1 < br.offsets.size() && br.offsets[k - 1].is_finite()) origin += br.offsets[k - 1];
    fragments[k].origin = origin;
  }
  return fragments;
}

geom::Extents table_extents(const Table& table) {
  double width = 0.0;
  for (double w : table.column_widths) width += positive_finite_or_zero(w);
  geom::Extents box;
  for (const TableFragment& f : table_fragments(table)) {
    double height = 0.0;
    for (std::uint64_t r : f.rows) {
      if (r < table.row_heights.size()) height += positive_finite_or_zero(table.row_heights[static_cast<std::size_t>(r)]);
    }
    box.include(f.origin);
    box.include({f.origin.x + width, f.origin.y - height});
  }
  return box;
}

}  // namespace vorn::doc
