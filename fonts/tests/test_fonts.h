// Fonts for the tests: the catalogue is built from the Debian font folders that
// scripts/setup.sh installs, never from whatever else the machine has.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::fonts::testing {

inline const std::filesystem::path kDejaVuDir = "/usr/share/fonts/truetype/dejavu";
inline const std::filesystem::path kThaiDir = "/usr/share/fonts/truetype/tlwg";
inline const std::filesystem::path kLiberationDir = "/usr/share/fonts/truetype/liberation";
// A folder of the test catalogue holding cour.ttf, a link to DejaVu Sans Mono:
// a standard font that is installed.
std::filesystem::path installed_standard_font_dir();

inline bool ci() {
  const char* v = std::getenv("CI");
  return v != nullptr && std::string(v) == "true";
}

}  // namespace vorn::fonts::testing

// Skips (or fails under CI=true) when a font folder of the setup script is missing.
#define VORN_REQUIRE_FONT_DIR(dir)                                                                  \
  do {                                                                                               \
    if (!std::filesystem::exists((dir) / "")) {                                                      \
      if (::vorn::fonts::testing::ci()) FAIL() << "missing test fonts in " << (dir);                 \
      GTEST_SKIP() << "test fonts not installed (run scripts/setup.sh): " << (dir);                  \
    }                                                                                                \
  } while (false)
