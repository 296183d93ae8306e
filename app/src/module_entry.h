// The body of a module's exported entry, shared by the program's modules.
#pragma once

#include <cstddef>

#include "vorn/app/entry.h"

namespace vorn::app {

// Refuses a command line from another build of the program (a different
// record size or version) with a message naming the module file; otherwise
// makes DWG files opened here go to this program's worker and runs the mode.
int run_module_entry(const void* command_line, std::size_t command_line_size, const char* version,
                     const char* module_file, ModeRunner run);

}  // namespace vorn::app
