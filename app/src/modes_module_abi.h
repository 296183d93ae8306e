// The one function the program's module exports: the modes that need the
// window, the plotter or the printers. The program passes the command line's
// size and the version so that a module left from another build refuses it.
#pragma once

#include <cstddef>

namespace vorn::app {

inline constexpr const char* kModesModuleFile = "vorn-viewer-modes.so";
inline constexpr const char* kModesEntrySymbol = "vorn_viewer_run_mode";
// The exit status of a mode that could not be started from the module.
inline constexpr int kModesModuleFailure = 1;

using ModesEntry = int (*)(const void* command_line, std::size_t command_line_size, const char* version);

}  // namespace vorn::app
