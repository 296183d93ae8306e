// Builds tag lists for tests from "code\nvalue\n" DXF text.
#pragma once

#include <gtest/gtest.h>

#include <string>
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

// Tags whose values all stay texts, the form in which a value that does not
// parse reaches a reader.
inline std::vector<dxf::DxfTag> text_tags_of(std::string_view text) {
  std::vector<dxf::DxfTag> tags;
  while (!text.empty()) {
    const std::size_t code_end = text.find('\n');
    const std::size_t value_end = text.find('\n', code_end + 1);
    dxf::DxfTag tag;
    tag.code = std::stoi(std::string(text.substr(0, code_end)));
    tag.value = dxf::DxfValue::from_text(text.substr(code_end + 1, value_end - code_end - 1));
    tags.push_back(std::move(tag));
    text.remove_prefix(value_end + 1);
  }
  return tags;
}

}  // namespace vorn::io::testing
