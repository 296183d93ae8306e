// Hatch pattern origin kept in extended data.
#include "entities/hatch_origin.h"

#include <cmath>

namespace kestrand {
namespace {

constexpr std::string_view kAcadApplication = "ACAD";

// The first point item at brace depth 0 ("{" opens a level, "}" closes one,
// never below 0), or null.
template <class Record>
auto* first_top_level_point(Record& record) {
  int depth = 0;
  for (auto& item : record.items) {
    if (item.is_control("{")) {
      ++depth;
    } else if (item.is_control("}")) {
      if (depth > 0) --depth;
    } else if (depth == 0 && item.kind == ExtendedDataItem::Kind::Point) {
      return &item;
    }
  }
  // The cast gives both returns the same pointer type, const or not as the record is. decltype
  // does not evaluate front(), so an empty item list is fine.
  return static_cast<decltype(&record.items.front())>(nullptr);
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

std::optional<Point2d> hatch_origin_from_xdata(const CadEntityCommon& common) {
  const ExtendedDataRecord* record = common.extended_data.find_app(kAcadApplication);
  if (record == nullptr) return std::nullopt;
  const ExtendedDataItem* point = first_top_level_point(*record);
  if (point == nullptr || !finite(point->point.x, point->point.y)) return std::nullopt;
  return Point2d{point->point.x, point->point.y};
}

std::optional<Point2d> hatch_origin_from_xdata(const Hatch& hatch) { return hatch_origin_from_xdata(hatch.common); }

bool set_hatch_origin_xdata(CadEntityCommon& common, double x, double y) {
  if (!finite(x, y)) return false;
  // A stored point is overwritten whole, so any z it had becomes 0.
  const ExtendedDataItem origin = ExtendedDataItem::point_value({x, y, 0.0});
  ExtendedDataRecord* record = common.extended_data.find_app(kAcadApplication);
  if (record == nullptr) {
    common.extended_data.push_record(ExtendedDataRecord(std::string(kAcadApplication), {origin}));
    return true;
  }
  // The record is not const here, so the pointer leads to the stored item and the assignment
  // changes it in place.
  if (ExtendedDataItem* point = first_top_level_point(*record)) {
    *point = origin;
  } else {
    record->items.push_back(origin);
  }
  return true;
}

bool set_hatch_origin_xdata(Hatch& hatch, double x, double y) { return set_hatch_origin_xdata(hatch.common, x, y); }

bool translate_hatch_with_origin(Hatch& hatch, double x, double y) {
  if (!finite(x, y)) return false;
  const Point2d old_origin = hatch_origin_from_xdata(hatch.common).value_or(Point2d{});
  const double dx = x - old_origin.x;
  const double dy = y - old_origin.y;
  // Two finite coordinates can still differ by too much: 1e308 minus -1e308 overflows to infinity.
  if (!finite(dx, dy)) return false;
  // All lines are checked before the first one moves; with a single loop a refusal could leave the
  // pattern half moved.
  for (const auto& line : hatch.pattern_lines) {
    if (!finite(line.base_point.x + dx, line.base_point.y + dy)) return false;
  }
  for (auto& line : hatch.pattern_lines) {
    // With a stored origin of (1, 2) and a target of (4, 6), each base point moves by (3, 4).
    line.base_point.x += dx;
    line.base_point.y += dy;
  }
  // Cannot refuse at this point, as x and y were checked on entry. It comes last because the old
  // origin was needed for the change.
  return set_hatch_origin_xdata(hatch.common, x, y);
}

}  // namespace kestrand
