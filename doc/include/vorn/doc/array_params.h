// Associative arrays: the parameters of a rectangular or polar array, their
// validity test and the placement of every item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::doc {

struct RectArray {
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  double colSpacing = 0.0;
  double rowSpacing = 0.0;
  double axisAngle = 0.0;  // radians: the direction of the rows
  double rowElevation = 0.0;

  friend bool operator==(const RectArray&, const RectArray&) = default;
};

struct PolarArray {
  geom::Vec2 center;
  std::uint32_t items = 0;  // per row
  double fill = 0.0;        // degrees
  bool rotate = false;
  std::uint32_t rows = 1;
  double rowSpacing = 0.0;  // radial
  double rowElevation = 0.0;

  friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

using ArrayKind = std::variant<RectArray, PolarArray>;

struct ReplacedItem {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  std::string block;

  friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

// One laid-out item, in the array's own coordinates (item 0 of row 0 on level
// 0 at the origin).
struct ArrayItem {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double rotation = 0.0;  // radians
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;

  friend bool operator==(const ArrayItem&, const ArrayItem&) = default;
};

// The most items (count per level times levels) and replaced items accepted.
inline constexpr std::uint64_t kMaxArrayItems = 10'000'000;

struct ArrayParams {
  std::string source;
  ArrayKind kind = RectArray{};
  std::uint32_t levels = 1;
  double levelSpacing = 0.0;
  std::vector<ReplacedItem> replaced;

  // Non-zero counts with at most 10,000,000 items, a non-blank source, finite
  // reals and at most 10,000,000 replaced items.
  static bool is_valid(const ArrayParams& params);
  // Every item, level by level, row by row, column (or item) by column; none
  // when the parameters are not valid.
  static std::optional<std::vector<ArrayItem>> items(const ArrayParams& params);

  friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

}  // namespace vorn::doc
