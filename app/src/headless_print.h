// Printing from the command line without a window: one drawing plotted to a
// PDF file or sent to a system printer.
#pragma once

#include <string>

#include "vorn/app/command_line.h"
#include "vorn/base/result.h"

namespace vorn::app {

// Plots the first drawing of the command line. On success the success line has
// been written to standard output; warnings go to standard error. The error is
// the text that follows "vorn-viewer: ".
Result<void, std::string> print_headless(const CommandLine& cl);

}  // namespace vorn::app
