// Builds tag lists for tests from "code\nvalue\n" DXF text.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace vorn::io::testing
