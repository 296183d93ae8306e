#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "headless_print.h"
#include "modes_module_abi.h"
#include "vorn/app/entry.h"

namespace vorn::app {

int run_mode_from_module(const CommandLine& cl) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Only the window needs the window's libraries; the other modes load the
  // smaller module.
  const bool window = needs_window(cl);
  const std::filesystem::path module =
      (ec ? std::filesystem::path() : self.parent_path()) / (window ? kModesModuleFile : kPrintModuleFile);
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    const std::string modes = window ? "the window, plotting and printing modes" : "the plotting and printing modes";
    write_text(stderr, "vorn-viewer: " + modes + " could not be loaded from " + module.string() + " (" +
                           (why != nullptr ? why : "unknown reason") +
                           "); build the whole program, or install the module next to the executable\n");
    return kModesModuleFailure;
  }
  const auto entry = reinterpret_cast<ModesEntry>(::dlsym(handle, kModesEntrySymbol));
  if (entry == nullptr) {
    write_text(stderr, "vorn-viewer: " + module.string() + " has no " + kModesEntrySymbol +
                           "; it is not this program's module\n");
    return kModesModuleFailure;
  }
  // The module stays loaded until the process ends: its libraries may have
  // threads and exit handlers of their own.
  return entry(&cl, sizeof(CommandLine), std::string(kVersion).c_str());
}

}  // namespace vorn::app
