// The program's window module: the window mode and every other mode, with the
// libraries they need, loaded by vorn-viewer only when the window opens.
#include <cstddef>

#include "modes_module_abi.h"
#include "module_entry.h"

extern "C" __attribute__((visibility("default"))) int vorn_viewer_run_mode(const void* command_line,
                                                                            std::size_t command_line_size,
                                                                            const char* version) {
  using namespace vorn::app;
  return run_module_entry(command_line, command_line_size, version, kModesModuleFile, &run_mode);
}
