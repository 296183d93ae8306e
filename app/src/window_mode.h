// The window mode's start: what the window is asked to do for a command line.
#pragma once

#include "vorn/app/command_line.h"
#include "vorn/ui/window.h"

namespace vorn::app {

// The window's run for the command line: the files it opens, the search, the
// Print dialog and what that prints.
ui::WindowRun window_run_for(const CommandLine& cl);

}  // namespace vorn::app
