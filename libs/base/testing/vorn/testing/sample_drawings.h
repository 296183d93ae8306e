// Finding the shared sample drawings from a test: they live outside the
// repository, at $VORN_TESTDATA when it is set, else at ../shared/testdata
// beside the source tree. Without them a test skips with one printed reason;
// when the CI variable is "true" their absence fails the test instead.
//
//   TEST(SampleDrawings, Something) {
//     VORN_REQUIRE_SAMPLE_DRAWINGS(root);
//     ... root / "INDEX.tsv" ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#if __has_include("vorn_test_paths.h")
#include "vorn_test_paths.h"  // VORN_TESTDATA_DIR of a test build
#endif

namespace vorn::testdata {

struct SampleDrawings {
  std::optional<std::filesystem::path> root;  // none when the folder is absent
  bool required = false;                      // CI=true: absence is a failure
  std::string reason;                         // why there is no root
};

inline SampleDrawings find_sample_drawings() {
  SampleDrawings found;
  const char* ci = std::getenv("CI");
  found.required = ci != nullptr && std::string_view(ci) == "true";
  const char* variable = std::getenv("VORN_TESTDATA");
  const bool from_variable = variable != nullptr && *variable != '\0';
#ifdef VORN_TESTDATA_DIR
  const std::filesystem::path folder = from_variable ? std::filesystem::path(variable) : VORN_TESTDATA_DIR;
#else
  const std::filesystem::path folder =
      from_variable ? std::filesystem::path(variable) : std::filesystem::path();
#endif
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
    found.root = folder;
  } else {
    found.reason = "the sample drawings are not at " + folder.string() +
                   (from_variable ? " (from VORN_TESTDATA)" : " (set VORN_TESTDATA to their folder)");
  }
  return found;
}

// The file of that name anywhere below the folder (the first met), else
// root / file_name, which then does not exist.
inline std::filesystem::path find_sample(const std::filesystem::path& root, std::string_view file_name) {
  std::error_code ec;
  if (std::filesystem::exists(root / file_name, ec)) return root / file_name;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == file_name) return it->path();
  }
  return root / file_name;
}

// Every file below the folder with that extension whose first bytes are
// `magic` (a DWG release name such as "AC1009"), in path order.
inline std::vector<std::filesystem::path> find_samples_starting_with(const std::filesystem::path& root,
                                                                     std::string_view extension,
                                                                     std::string_view magic) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != extension) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string head(magic.size(), '\0');
    if (in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == magic) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vorn::testdata

// Declares `const std::filesystem::path& var` (the sample-drawing folder) or
// ends the test: skipped, or failed under CI=true.
#define VORN_REQUIRE_SAMPLE_DRAWINGS(var)                                                        \
  const ::vorn::testdata::SampleDrawings var##_found = ::vorn::testdata::find_sample_drawings(); \
  if (!var##_found.root) {                                                                       \
    if (var##_found.required) FAIL() << var##_found.reason << "; CI=true needs them";            \
    GTEST_SKIP() << var##_found.reason;                                                          \
  }                                                                                              \
  const std::filesystem::path& var = *var##_found.root
