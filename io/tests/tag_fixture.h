// Builds tag lists for tests from "code\nvalue\n" DXF text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "vorn/dxf/reader.h"
#include "vorn/dxf/sections.h"

namespace vorn::io::testing {

inline std::vector<dxf::DxfTag> tags_of(std::string_view text) {
  auto r = dxf::read_dxf_tags(text, 1'000'000);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
  return r.ok() ? std::move(r).value() : std::vector<dxf::DxfTag>{};
}

// The sample drawing of that file name anywhere under the test-data folder.
inline std::filesystem::path find_sample(std::string_view file_name) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(VORN_TESTDATA_DIR, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename() == file_name) return it->path();
  }
  return std::filesystem::path(VORN_TESTDATA_DIR) / file_name;
}

}  // namespace vorn::io::testing
