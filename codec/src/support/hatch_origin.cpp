// Hatch origin in extended data.
#include "support/hatch_origin.h"

#include <cmath>

namespace kestrand {

namespace {

constexpr const char* kApplication = "ACAD";

// Index of the first point item at depth 0, or items.size().
std::size_t origin_item(const std::vector<ExtendedDataItem>& items) {
  // Points inside braces are passed over: for the items "{", point, "}", point the result is 3,
  // the point after the group.
  int depth = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ExtendedDataItem& item = items[i];
    if (item.is_control("{")) {
      ++depth;
    } else if (item.is_control("}")) {
      // A closing brace with no opening one leaves the depth at 0, so points after it still count
      // as top level.
      if (depth > 0) --depth;
    } else if (item.kind == ExtendedDataItem::Kind::Point && depth == 0) {
      return i;
    }
  }
  return items.size();
}

}  // namespace

std::optional<Point2d> hatch_origin_from_xdata(const Hatch& hatch) {
  const ExtendedDataRecord* record = hatch.common.extended_data.find_app(kApplication);
  if (record == nullptr) return std::nullopt;
  const std::size_t i = origin_item(record->items);
  if (i == record->items.size()) return std::nullopt;
  const Vector3& p = record->items[i].point;
  // Only x and y have to be finite; z is neither checked nor returned.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return Point2d{p.x, p.y};
}

bool set_hatch_origin_xdata(Hatch& hatch, double x, double y) {
  ExtendedData& data = hatch.common.extended_data;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const ExtendedDataItem point = ExtendedDataItem::point_value({x, y, 0.0});
  ExtendedDataRecord record(kApplication);
  // Starting from a copy of the stored record keeps its other items, in their order, when the
  // record is set again.
  if (const ExtendedDataRecord* existing = data.find_app(kApplication)) record = *existing;
  const std::size_t i = origin_item(record.items);
  if (i < record.items.size()) {
    record.items[i] = point;
  } else {
    record.items.push_back(point);
  }
  data.set_app(std::move(record));
  return true;
}

bool move_hatch_pattern_origin(Hatch& hatch, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // With no readable origin the old one counts as (0, 0). Moving to (3, 4) then shifts the lines
  // by (3, 4), but by (2, 3) from a stored (1, 1).
  const Point2d old = hatch_origin_from_xdata(hatch).value_or(Point2d{});
  const double dx = x - old.x;
  const double dy = y - old.y;
  // Two finite values can differ by more than a double holds, as 1e308 and -1e308 do.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  // The sums are tested before the first write, so a false return leaves no line moved.
  for (const HatchPatternLine& line : hatch.pattern_lines) {
    if (!std::isfinite(line.base_point.x + dx) || !std::isfinite(line.base_point.y + dy)) return false;
  }
  for (HatchPatternLine& line : hatch.pattern_lines) {
    line.base_point.x += dx;
    line.base_point.y += dy;
  }
  return set_hatch_origin_xdata(hatch, x, y);
}

}  // namespace kestrand
