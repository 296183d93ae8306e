// The viewer's log targets. No sink is installed: a line reaches an output
// only when someone attaches one (tests do).
#pragma once

#include <spdlog/logger.h>

namespace vorn::ui {

inline constexpr const char* kViewerLogTarget = "vorn_ui_view";
inline constexpr const char* kPrintLogTarget = "vorn_ui_view::print";

spdlog::logger& viewer_log();
spdlog::logger& print_log();

}  // namespace vorn::ui
