// The one function each of the program's modules exports, and the modules. The
// program passes the command line's size and the version so that a module
// left from another build refuses it.
#pragma once

#include <cstddef>

namespace vorn::app {

// The window mode, with every mode besides.
inline constexpr const char* kModesModuleFile = "vorn-viewer-modes.so";
// The modes without a window: plotting and printing only, none of the window's
// libraries.
inline constexpr const char* kPrintModuleFile = "vorn-viewer-print.so";
inline constexpr const char* kModesEntrySymbol = "vorn_viewer_run_mode";
// The exit status of a mode that could not be started from the module.
inline constexpr int kModesModuleFailure = 1;

using ModesEntry = int (*)(const void* command_line, std::size_t command_line_size, const char* version);

}  // namespace vorn::app
