// Associative array parameters: validity and item layout.
#include "vorn/doc/array_params.h"

#include <cmath>

#include "style_text_p.h"
#include "vorn/base/angle_units.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

// count per level x levels, or none when a factor is 0 or the product is too large.
std::optional<std::uint64_t> item_count(std::uint32_t per_row, std::uint32_t rows, std::uint32_t levels) {
  if (per_row == 0 || rows == 0 || levels == 0) return std::nullopt;
  // Three 32-bit factors: the first product fits in 64 bits; check the second.
  std::uint64_t per_level = std::uint64_t{per_row} * rows;
  // The early test is needed before the next product. With per_row and rows both 2^31, per_level
  // is 2^62; times 4 levels the 64-bit result would wrap to 0 and pass the test below.
  if (per_level > kMaxArrayItems) return std::nullopt;
  std::uint64_t total = per_level * levels;
  if (total > kMaxArrayItems) return std::nullopt;
  return total;
}

bool finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

// The counts and reals of the active layout are judged first, then the fields common to both.
// items() calls this before it lays anything out, so its loops and products depend on these
// checks.
bool ArrayParams::is_valid(const ArrayParams& params) {
  bool counts_ok = false;
  bool reals_ok = false;
  if (const RectArray* rect = std::get_if<RectArray>(&params.kind)) {
    counts_ok = item_count(rect->cols, rect->rows, params.levels).has_value();
    reals_ok = finite({rect->colSpacing, rect->rowSpacing, rect->axisAngle, rect->rowElevation});
  } else {
    // A kind that is not rectangular is taken as polar; std::get throws if the variant holds
    // neither.
    const PolarArray& polar = std::get<PolarArray>(params.kind);
    counts_ok = item_count(polar.items, polar.rows, params.levels).has_value();
    reals_ok = finite({polar.center.x, polar.center.y, polar.fill, polar.rowSpacing, polar.rowElevation});
  }
  // A source of only Unicode space counts as missing, and the list of replaced items is held to
  // the same limit as the items themselves.
  return counts_ok && reals_ok && !trim_unicode_space(params.source).empty() &&
         std::isfinite(params.levelSpacing) && params.replaced.size() <= kMaxArrayItems;
}

// Levels are the outer loop, then rows, then columns or polar items. With 3 columns and 2 rows,
// level 1, row 1, column 2 is therefore at index (1 * 2 + 1) * 3 + 2 = 11.
std::optional<std::vector<ArrayItem>> ArrayParams::items(const ArrayParams& params) {
  if (!is_valid(params)) return std::nullopt;
  std::vector<ArrayItem> out;
  if (const RectArray* rect = std::get_if<RectArray>(&params.kind)) {
    // is_valid has bounded this product by kMaxArrayItems, so it is formed here without another
    // check.
    out.reserve(std::size_t{rect->cols} * rect->rows * params.levels);
    const double s = std::sin(rect->axisAngle);
    const double k = std::cos(rect->axisAngle);
    for (std::uint32_t l = 0; l < params.levels; ++l) {
      for (std::uint32_t r = 0; r < rect->rows; ++r) {
        for (std::uint32_t c = 0; c < rect->cols; ++c) {
          ArrayItem item;
          // The grid offset turned by axisAngle, which is in radians. At a quarter turn with
          // colSpacing 10, column 2 of row 0 lands at (0, 20).
          item.x = c * rect->colSpacing * k - r * rect->rowSpacing * s;
          item.y = c * rect->colSpacing * s + r * rect->rowSpacing * k;
          item.z = r * rect->rowElevation + l * params.levelSpacing;
          item.i = c;
          item.j = r;
          item.level = l;
          out.push_back(item);
        }
      }
    }
    return out;
  }
  const PolarArray& polar = std::get<PolarArray>(params.kind);
  out.reserve(std::size_t{polar.items} * polar.rows * params.levels);
  const double fill = polar.fill * kRadiansPerDegree;
  double divisor = 1.0;
  // On a full turn the last item would fall on the first, so the fill is split by the item count:
  // 360 degrees and 4 items step by 90. A partial fill has an item at both ends: 90 degrees and 4
  // items step by 30. A single item keeps divisor 1 and stays at angle 0.
  if (std::fabs(std::fabs(fill) - 6.283185307179586) < 1e-9) {
    divisor = polar.items;
  } else if (polar.items > 1) {
    divisor = polar.items - 1.0;
  }
  const double step = fill / divisor;
  const double center_length = std::hypot(polar.center.x, polar.center.y);
  // Rows move away from the center along the line to the source position. With center (10, 0) and
  // rowSpacing 5, row 1 starts at (-5, 0). A center at the source gives no such line, so +x is
  // used.
  const geom::Vec2 direction =
      center_length > 1e-9 ? geom::Vec2{-polar.center.x / center_length, -polar.center.y / center_length}
                           : geom::Vec2{1.0, 0.0};
  for (std::uint32_t l = 0; l < params.levels; ++l) {
    for (std::uint32_t r = 0; r < polar.rows; ++r) {
      const double ox = -polar.center.x + r * polar.rowSpacing * direction.x;
      const double oy = -polar.center.y + r * polar.rowSpacing * direction.y;
      const double z = r * polar.rowElevation + l * params.levelSpacing;
      for (std::uint32_t n = 0; n < polar.items; ++n) {
        const double a = n * step;
        const double ca = std::cos(a);
        const double sa = std::sin(a);
        ArrayItem item;
        // The offset is turned about the center and moved back, so item 0 of row 0 stays at (0,
        // 0).
        item.x = ox * ca - oy * sa + polar.center.x;
        item.y = ox * sa + oy * ca + polar.center.y;
        item.z = z;
        item.rotation = polar.rotate ? a : 0.0;
        item.i = n;
        item.j = r;
        item.level = l;
        out.push_back(item);
      }
    }
  }
  return out;
}

}  // namespace vorn::doc
