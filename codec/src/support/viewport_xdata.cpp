// Legacy viewport extended data.
#include "support/viewport_xdata.h"

#include <algorithm>
#include <unordered_set>

#include "support/legacy_viewport_xdata.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Status-word bits of the viewport (group 90), as kept in its flag array.
enum StatusBit : std::size_t {
  kPerspective = 0,
  kFrontClip = 1,
  kBackClip = 2,
  kUcsFollow = 3,
  kFrontNotAtEye = 4,
  kUcsIcon = 5,
  kUcsAtOrigin = 6,
  kFastZoom = 7,
  kSnap = 8,
  kGrid = 9,
  kIsometricSnap = 10,
  kHideInPlot = 11,
  kIsopairTop = 12,
  kIsopairRight = 13,
};

bool is_acad(std::string_view name) { return vorn::equals_ignoring_ascii_case(name, "ACAD"); }

}  // namespace

ExtendedDataRecord build_legacy_viewport_xdata(const Viewport& v, const std::vector<LayerTableEntry>& layers) {
  using Item = ExtendedDataItem;
  const auto flag = [&v](std::size_t bit) { return v.status_flags[bit] ? 1 : 0; };
  const auto i16 = [](int value) { return Item::int16(static_cast<std::int16_t>(value)); };
  std::vector<Item> group;
  group.reserve(40);
  group.push_back(Item::string("MVIEW"));
  group.push_back(Item::open_brace());
  group.push_back(i16(16));
  group.push_back(Item::point_value(v.view_target));
  group.push_back(Item::point_value(v.view_direction));
  group.push_back(Item::real_value(v.twist_angle * kDegreesPerRadian));
  group.push_back(Item::real_value(v.view_height));
  group.push_back(Item::real_value(v.view_center.x));
  group.push_back(Item::real_value(v.view_center.y));
  group.push_back(Item::real_value(v.lens_length));
  group.push_back(Item::real_value(v.front_clip));
  group.push_back(Item::real_value(v.back_clip));
  group.push_back(i16(flag(kPerspective) + 2 * flag(kFrontClip) + 4 * flag(kBackClip) + 8 * flag(kUcsFollow) +
                      16 * flag(kFrontNotAtEye)));
  group.push_back(i16(v.circle_zoom));
  group.push_back(i16(flag(kFastZoom)));
  group.push_back(i16(flag(kUcsIcon) + 2 * flag(kUcsAtOrigin)));
  group.push_back(i16(flag(kSnap)));
  group.push_back(i16(flag(kGrid)));
  group.push_back(i16(flag(kIsometricSnap)));
  group.push_back(i16(v.status_flags[kIsopairRight] ? 2 : flag(kIsopairTop)));
  group.push_back(Item::real_value(v.snap_angle * kDegreesPerRadian));
  group.push_back(Item::real_value(v.snap_base.x));
  group.push_back(Item::real_value(v.snap_base.y));
  group.push_back(Item::real_value(v.snap_spacing.x));
  group.push_back(Item::real_value(v.snap_spacing.y));
  group.push_back(Item::real_value(v.grid_spacing.x));
  group.push_back(Item::real_value(v.grid_spacing.y));
  group.push_back(i16(flag(kHideInPlot)));
  group.push_back(Item::open_brace());
  const std::unordered_set<std::uint64_t> frozen(v.frozen_layers.begin(), v.frozen_layers.end());
  for (const LayerTableEntry& layer : layers) {
    if (frozen.count(layer.handle) != 0) group.push_back(Item::layer_name(layer.name));
  }
  group.push_back(Item::close_brace());
  group.push_back(Item::close_brace());

  const auto existing = std::find_if(v.common.extended_data.begin(), v.common.extended_data.end(),
                                     [](const ExtendedDataRecord& r) { return is_acad(r.application); });
  if (existing == v.common.extended_data.end()) return ExtendedDataRecord("ACAD", std::move(group));
  ExtendedDataRecord record = *existing;
  std::vector<Item>& items = record.items;
  if (const auto found = find_mview_group(items)) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(found->first),
                items.begin() + static_cast<std::ptrdiff_t>(found->second));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(found->first), group.begin(), group.end());
    return record;
  }
  items.insert(items.end(), group.begin(), group.end());
  return record;
}

}  // namespace kestrand
