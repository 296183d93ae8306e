// The program's module: the window, plotting and printing modes with the
// libraries they need, loaded by vorn-viewer only when one of them runs.
#include <cstdio>
#include <string>
#include <string_view>

#include "headless_print.h"
#include "modes_module_abi.h"
#include "vorn/app/entry.h"
#include "vorn/dwg/bridge.h"

extern "C" __attribute__((visibility("default"))) int vorn_viewer_run_mode(const void* command_line,
                                                                            std::size_t command_line_size,
                                                                            const char* version) {
  using namespace vorn::app;
  if (command_line_size != sizeof(CommandLine) || version == nullptr || std::string_view(version) != kVersion) {
    write_text(stderr, std::string("vorn-viewer: ") + kModesModuleFile +
                           " belongs to another build of the program; build or install the two together\n");
    return kModesModuleFailure;
  }
  // The module has its own copy of the bridge's settings: DWG files opened
  // here are converted by this program's worker too.
  vorn::dwg::use_own_worker();
  return run_mode(*static_cast<const CommandLine*>(command_line));
}
