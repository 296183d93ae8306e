// The window's start: the viewer state takes the command line's drawings (in
// the background, or loaded at once when a search or the Print dialog needs
// them), the text to find and the Print dialog's options.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "vorn/ui/viewer_state.h"
#include "vorn/ui/window.h"

namespace vorn::ui {

// Builds a fresh viewer state and applies the command line's window options to
// it; the window keeps the result as its application object.
ViewerApp create_viewer_app(const WindowRun& run);
// Loads the paths one after another on the calling thread; stops at the first failure.
void open_startup_files(ViewerApp& app, const std::vector<std::filesystem::path>& paths);
// "default" in any letter case chooses the system's default printer.
void preselect_printer(ViewerApp& app, std::string_view name);

}  // namespace vorn::ui
