// Finding the shared sample drawings of the codec tests: $VORN_TESTDATA when
// set, else the test-data folder beside the repository. A missing file skips the
// test with the reason, and fails it when CI=true.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/file.h"

namespace kestrand::testing {

inline std::filesystem::path sample_root() {
  const char* env = std::getenv("VORN_TESTDATA");
  return env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::path(VORN_TESTDATA_DIR);
}

// The sample drawing of that file name anywhere under the test-data folder
// (the first match in a name-sorted walk of the folders named by the relative
// path's parent, when it has one).
inline std::optional<std::filesystem::path> find_sample_file(std::string_view relative) {
  const std::filesystem::path wanted(relative);
  std::error_code ec;
  std::optional<std::filesystem::path> found;
  for (std::filesystem::recursive_directory_iterator it(sample_root(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (path.filename() != wanted.filename()) continue;
    if (wanted.has_parent_path() && path.parent_path().filename() != wanted.parent_path().filename()) continue;
    if (!found || path < *found) found = path;
  }
  return found;
}

inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// The bytes of a sample drawing, or none when it is absent.
inline std::optional<std::vector<std::uint8_t>> load_sample(std::string_view relative) {
  const std::optional<std::filesystem::path> path = find_sample_file(relative);
  if (!path) return std::nullopt;
  auto bytes = vorn::read_file_bounded(*path, 512u << 20);
  if (!bytes.ok()) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace kestrand::testing

// Loads a sample drawing into `var` or skips (fails under CI=true) with the reason.
#define KESTRAND_LOAD_SAMPLE_OR_SKIP(var, name)                                                        \
  auto var##_loaded = ::kestrand::testing::load_sample(name);                                         \
  if (!var##_loaded) {                                                                                 \
    if (::kestrand::testing::running_in_ci()) FAIL() << "sample drawing " << (name) << " is missing under " \
                                                     << ::kestrand::testing::sample_root();            \
    GTEST_SKIP() << "sample drawing " << (name) << " is not under " << ::kestrand::testing::sample_root(); \
  }                                                                                                    \
  const std::vector<std::uint8_t>& var = *var##_loaded
