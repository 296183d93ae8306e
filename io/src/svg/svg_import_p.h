// SVG import internals, exposed to the tests: the state of one import and the
// mapping of shapes to drawing entities.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vorn/doc/entity.h"
#include "vorn/io/open.h"
#include "vorn/svg/reader.h"

namespace vorn::io::svg_import {

inline constexpr std::uint64_t kMaxElements = 500'000;
inline constexpr std::uint64_t kPointBudget = 8'000'000;
inline constexpr std::size_t kMaxPendingPoints = 100'001;
inline constexpr std::uint64_t kSvgzLimit = 67'108'864;

struct SvgImportState {
  doc::Drawing drawing;
  svg::Transform transform;
  std::string layer = "0";
  std::uint64_t element_count = 0;
  std::uint64_t point_budget = kPointBudget;
  std::map<std::uint8_t, std::uint64_t> left_out;
  std::uint64_t invalid_count = 0;
};

struct SvgVisitorEnv {
  SvgImportState state;
  std::uint8_t layer_color = 1;
  std::optional<OpenError> error;
};

enum class Added { Ok, Skipped };

Result<void> map_svg_shape(SvgVisitorEnv& env, const svg::SvgEvent& event);
std::variant<Added, OpenError> add_svg_ellipse(SvgImportState& state, double cx, double cy, double rx, double ry);
std::optional<OpenError> add_svg_entity(SvgImportState& state, doc::EntityKind payload);
bool bulge_arcs_are_finite(const doc::LwPolyline& polyline);
// The closing warnings of an import, in order.
std::vector<std::string> svg_warnings(const std::map<std::uint8_t, std::uint64_t>& left_out,
                                      std::uint64_t invalid_count);

}  // namespace vorn::io::svg_import
