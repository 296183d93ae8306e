// Scans arbitrary bytes as a fontconfig file and runs the directory search with
// every path reading as that same file, so includes, prefixes and the depth and
// visit limits are exercised.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vorn/fonts/font_directories.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)vorn::fonts::scan_config_entries(text);
  vorn::fonts::FontEnvironment env;
  env.home = "/home/fuzz";
  const vorn::fonts::ConfigReader reader =
      [&text](const std::filesystem::path&) -> vorn::fonts::ConfigSource {
    return vorn::fonts::ConfigSource::File{text};
  };
  (void)vorn::fonts::font_directories(env, reader);
  return 0;
}
