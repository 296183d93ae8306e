// The loaders that printing from the command line and the window's start-up
// share: a drawing opened on the calling thread, and a plot-style table or a
// plotter configuration loaded into a print job.
#pragma once

#include <filesystem>
#include <string>

#include "vorn/base/result.h"
#include "vorn/ui/print_job.h"
#include "vorn/ui/viewer_state.h"

namespace vorn::ui {

// Opens the drawing synchronously, without stage reports or cancelling; the
// error is the opening's sentence ("{path}: {reason}", or the size sentence).
Result<ViewerDocument, std::string> load_drawing_for_cli(const std::filesystem::path& path);
// Reads the .ctb/.stb file and makes it the job's plot-style table.
Result<void, std::string> load_plot_style_for_cli(PrintJob& job, const std::filesystem::path& path);
// Reads the .pc3 file and offers its paper sizes in the job.
Result<void, std::string> load_pc3_for_cli(PrintJob& job, const std::filesystem::path& path);

// The same two loaders as the window's start-up uses them, with the path it owns.
Result<void, std::string> load_plot_style_at_start(PrintJob& job, std::filesystem::path path);
Result<void, std::string> load_pc3_at_start(PrintJob& job, std::filesystem::path path);

}  // namespace vorn::ui
