// The desktop portal's file chooser, used when a session bus and a portal answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::ui {

struct PortalRequest {
  std::string title;
  bool save = false;
  bool multiple = false;
  std::string suggested_name;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, glob patterns
};

// The chosen paths (empty when cancelled), or none when no session bus or no
// portal answers.
std::optional<std::vector<std::filesystem::path>> portal_file_dialog(const PortalRequest& request);

}  // namespace vorn::ui
