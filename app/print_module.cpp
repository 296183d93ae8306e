// The program's print module: the modes without a window (the printer listing
// and printing to a plot file or a printer), loaded by vorn-viewer for those
// modes. It links the readers, the plotter and the printers, none of the
// window's libraries.
#include <cstddef>

#include "modes_module_abi.h"
#include "module_entry.h"

extern "C" __attribute__((visibility("default"))) int vorn_viewer_run_mode(const void* command_line,
                                                                            std::size_t command_line_size,
                                                                            const char* version) {
  using namespace vorn::app;
  return run_module_entry(command_line, command_line_size, version, kPrintModuleFile, &run_headless_mode);
}
