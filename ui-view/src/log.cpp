/*
 * Provides one logger each for the viewer and for printing, created on first use and then kept; a
 * logger already registered with spdlog under the target name is used instead of a new one.
 */
#include "log_p.h"

#include <spdlog/spdlog.h>

#include <memory>

namespace vorn::ui {
namespace {

std::shared_ptr<spdlog::logger> logger_for(const char* target) {
  if (auto existing = spdlog::get(target)) return existing;
  auto logger = std::make_shared<spdlog::logger>(target);
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Registration throws when the name is taken, as when another thread registered it after the
    // lookup above; that logger then wins.
    if (auto existing = spdlog::get(target)) return existing;
  }
  return logger;
}

}  // namespace

spdlog::logger& viewer_log() {
  static const std::shared_ptr<spdlog::logger> logger = logger_for(kViewerLogTarget);
  return *logger;
}

spdlog::logger& print_log() {
  static const std::shared_ptr<spdlog::logger> logger = logger_for(kPrintLogTarget);
  return *logger;
}

}  // namespace vorn::ui
