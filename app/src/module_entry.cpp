#include "module_entry.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "headless_print.h"
#include "modes_module_abi.h"
#include "vorn/dwg/bridge.h"

namespace vorn::app {

int run_module_entry(const void* command_line, std::size_t command_line_size, const char* version,
                     const char* module_file, ModeRunner run) {
  if (command_line_size != sizeof(CommandLine) || version == nullptr || std::string_view(version) != kVersion) {
    write_text(stderr, std::string("vorn-viewer: ") + module_file +
                           " belongs to another build of the program; build or install the two together\n");
    return kModesModuleFailure;
  }
  // The module has its own copy of the bridge's settings: DWG files opened
  // here are converted by this program's worker too.
  dwg::use_own_worker();
  return run(*static_cast<const CommandLine*>(command_line));
}

}  // namespace vorn::app
